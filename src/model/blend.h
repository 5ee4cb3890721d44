#pragma once

#include "model/color.h"

#include <cstdint>

class TSBitmap;

// The see-through blend of a stampel over the photograph under it. For each
// colour channel, with s the stampel's value, b the photograph's and p the
// see-through percentage:
//
//     s := (s + trunc((b - s) / 100 × p)) mod 256
//
// evaluated in 80-bit extended precision, the division before the
// multiplication. That order matters: in 64 of the 51,611 combinations of
// difference and percentage 0..100 the result lands one unit nearer the
// stampel than exact arithmetic would (0 over 237 at 100 gives 236), and
// stored stampels must burn identically everywhere. Percentages outside
// 0..100 (a hand-edited mark file) are allowed and wrap modulo 256.

// trunc((difference / 100) × percent), evaluated as described above.
std::int64_t blendDelta(int difference, int percent);

// One channel by the defining expression; 0..255 in and out.
int blendChannel(int stampel, int background, int percent);

// The blend for one percentage as a table over the differences -255..255, so
// that the per-pixel work is an index and an add, with no floating point.
class BlendTable
{
public:
    explicit BlendTable(int percent);

    int percent() const { return m_percent; }
    unsigned char blend(int stampel, int background) const
    {
        return static_cast<unsigned char>(stampel + m_delta[background - stampel + 255]);
    }

private:
    int m_percent;
    unsigned char m_delta[511]; // the delta modulo 256, by difference + 255
};

// Blends one row of `width` 24-bit pixels (blue, green, red). With `keyOut`, a
// stampel pixel of exactly `key` (its red, green and blue) becomes the
// background pixel. `out` may be the same row as `stampel` or `background`.
void blendRow(const unsigned char *stampel, const unsigned char *background, unsigned char *out,
              int width, const BlendTable &table, bool keyOut, TColor key);

// The whole stampel over a background of the same size, as a new 24-bit
// raster. A palette background counts by its palette colours; where the
// background is smaller than the stampel, the missing part counts as white.
TSBitmap BlendWithBackground(bool keyOut, TColor keyColor, const TSBitmap &stampel,
                             const TSBitmap &background, int percent);

// The same blend in place: `stampel` (24 bits) over the pixels of
// `background` whose top left lies at (x, y) of `background`, so a stampel
// can be blended straight over the picture it will be drawn into. Pixels
// beyond the background's edges count as white. Reads only the stampel's
// area of the background.
void blendOnto(TSBitmap &stampel, const TSBitmap &background, int x, int y,
               bool keyOut, TColor keyColor, int percent);

// A row of `background` (any pixel format) as 24-bit pixels: `count` pixels
// from column `x`; columns outside the bitmap are white. `row` must lie inside.
void backgroundRow24(const TSBitmap &background, int row, int x, int count, unsigned char *out);
