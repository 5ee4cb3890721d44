#pragma once

#include "model/color.h"

#include <QPoint>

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

// A stampel drawn with smooth edges: besides its raster (edge pixels mixed
// with its background colour, as it looks alone), how much of each pixel is
// foreground and the foreground's own colour there. A pixel of coverage c
// (0..255) is composed over the picture as
//
//     under + (over - under) × c / 255, rounded to nearest,
//
// per channel, where `over` is what the blend above gives the foreground's
// colour and `under` what it gives the colour the foreground lies on (the
// picture's own pixel where that colour is keyed out). So coverage 255 gives
// exactly the blended pixel of an unsmoothed stampel, coverage 0 the picture
// (or the blended background) untouched, and a keyed-out background colour
// never tints an edge: there is no halo, over any picture, at any
// percentage.
struct SmoothEdgeLayers
{
    const TSBitmap *coverage = nullptr;   // 24 bits, 0..255 in each pixel's first byte
    const TSBitmap *foreground = nullptr; // 24 bits, the foreground's colour where coverage is partial
    QPoint origin;                        // where the blended raster's top left lies in the two
    TColor under = clWhite;               // the colour under every partly covered pixel
};

// One row as blendRow, with `coverage` (3 bytes a pixel, the first counting)
// and `foreground` (24 bits) the matching rows of the layers. Pixels of
// coverage 0 or 255 come out exactly as blendRow gives them.
void composeRow(const unsigned char *stampel, const unsigned char *coverage, const unsigned char *foreground,
                const unsigned char *background, unsigned char *out, int width, const BlendTable &table, bool keyOut,
                TColor key, TColor under);

// The whole stampel over a background of the same size, as a new 24-bit
// raster. A palette background counts by its palette colours; where the
// background is smaller than the stampel, the missing part counts as white.
// With `edges`, smooth edges are composed by their coverage.
TSBitmap BlendWithBackground(bool keyOut, TColor keyColor, const TSBitmap &stampel,
                             const TSBitmap &background, int percent, const SmoothEdgeLayers *edges = nullptr);

// The same blend in place: `stampel` (24 bits) over the pixels of
// `background` whose top left lies at (x, y) of `background`, so a stampel
// can be blended straight over the picture it will be drawn into. Pixels
// beyond the background's edges count as white. Reads only the stampel's
// area of the background.
// With `edges`, smooth edges are composed by their coverage.
void blendOnto(TSBitmap &stampel, const TSBitmap &background, int x, int y,
               bool keyOut, TColor keyColor, int percent, const SmoothEdgeLayers *edges = nullptr);

// A row of `background` (any pixel format) as 24-bit pixels: `count` pixels
// from column `x`; columns outside the bitmap are white. `row` must lie inside.
void backgroundRow24(const TSBitmap &background, int row, int x, int count, unsigned char *out);
