#pragma once

#include <QSize>

class TSBitmap;

// Resizing a picture for a burn's output: Lanczos-3 (three lobes, widened by
// the scale when shrinking, so a fine pattern averages out instead of
// aliasing), separable, in 8-bit fixed point.
namespace Resize {

// The size of a picture of `size` whose longer side becomes `longerSide`
// pixels, the other side in proportion (rounded, at least 1). The size
// itself when it is not larger: a picture is never enlarged.
QSize fitLongerSide(QSize size, int longerSide);

// `source` resampled to `size` into `target` (24 bits; a palette picture is
// taken as its colours). `target` may not be `source`.
void lanczos3(const TSBitmap &source, QSize size, TSBitmap &target);

} // namespace Resize
