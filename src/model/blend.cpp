/*
 * Blends a stampel over the picture under it. blendDelta evaluates the defining expression in long
 * double, BlendTable caches it for each difference at one percentage, and blendRow and composeRow
 * apply the table pixel by pixel. blendOnto walks the stampel row by row: backgroundRow24 turns
 * the matching background row into 24-bit pixels, white outside the bitmap, and the stampel is
 * blended in place, composed by coverage when smooth-edge layers are given. BlendWithBackground
 * does this on a copy at (0, 0).
 */
#include "model/blend.h"

#include "model/tsbitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Divides first, then multiplies, then truncates toward zero: difference 7 at 33 gives 0.07 × 33 =
// 2.31, so 2; difference -7 gives -2.31, so -2, not -3.
std::int64_t blendDelta(int difference, int percent)
{
    // long double is the x87 80-bit format here (64-bit significand). Kept in
    // two statements so no compiler contracts the division and the
    // multiplication into anything else.
    const long double fraction = static_cast<long double>(difference) / 100.0L;
    const long double product = fraction * static_cast<long double>(percent);
    return static_cast<std::int64_t>(product); // truncates toward zero
}

int blendChannel(int stampel, int background, int percent)
{
    // Stampel 200 over 10 at 50: the delta is trunc(-1.9 × 50) = -95, so the sum is 105. At a
    // hand-edited 150 the delta is -285, the sum -85, and its low byte 171.
    const std::int64_t sum = stampel + blendDelta(background - stampel, percent);
    return int(sum & 0xFF); // modulo 256, also for a negative sum
}

BlendTable::BlendTable(int percent)
    : m_percent(percent)
{
    // There are 511 differences, stored at index d + 255. Keeping only the low byte loses nothing,
    // because blend adds it and keeps the low byte again: d = -190 at 50 gives -95, stored as 161,
    // and blend(200, 10) = 361, whose low byte is 105.
    for (int d = -255; d <= 255; ++d)
        m_delta[d + 255] = static_cast<unsigned char>(blendDelta(d, percent) & 0xFF);
}

void blendRow(const unsigned char *stampel, const unsigned char *background, unsigned char *out,
              int width, const BlendTable &table, bool keyOut, TColor key)
{
    const unsigned char kb = colorBlue(key), kg = colorGreen(key), kr = colorRed(key);
    for (int x = 0; x < width; ++x) {
        const unsigned char *s = stampel + 3 * x;
        const unsigned char *b = background + 3 * x;
        unsigned char *o = out + 3 * x;
        // A keyed pixel takes the background unblended at any percentage.
        if (keyOut && s[0] == kb && s[1] == kg && s[2] == kr) {
            o[0] = b[0];
            o[1] = b[1];
            o[2] = b[2];
        } else {
            // All three channels are read before any output byte is written, so an out row that is
            // the stampel row gives the same result.
            const unsigned char s0 = s[0], s1 = s[1], s2 = s[2];
            o[0] = table.blend(s0, b[0]);
            o[1] = table.blend(s1, b[1]);
            o[2] = table.blend(s2, b[2]);
        }
    }
}

void composeRow(const unsigned char *stampel, const unsigned char *coverage, const unsigned char *foreground,
                const unsigned char *background, unsigned char *out, int width, const BlendTable &table, bool keyOut,
                TColor key, TColor under)
{
    const unsigned char kb = colorBlue(key), kg = colorGreen(key), kr = colorRed(key);
    const unsigned char under3[3] = {static_cast<unsigned char>(colorBlue(under)),
                                     static_cast<unsigned char>(colorGreen(under)),
                                     static_cast<unsigned char>(colorRed(under))};
    // When the colour under the edges is itself the key, the lower layer is the background pixel
    // as it stands, not the blended under colour.
    const bool underKeyed = keyOut && (under & 0xFFFFFF) == (key & 0xFFFFFF);
    for (int x = 0; x < width; ++x) {
        const int c = coverage[3 * x];
        const unsigned char *b = background + 3 * x;
        unsigned char *o = out + 3 * x;
        if (c == 0 || c == 255) {
            // Wholly background or wholly foreground: the raster holds the
            // colour itself, blended as an unsmoothed stampel is.
            const unsigned char *s = stampel + 3 * x;
            if (keyOut && s[0] == kb && s[1] == kg && s[2] == kr) {
                o[0] = b[0];
                o[1] = b[1];
                o[2] = b[2];
            } else {
                const unsigned char s0 = s[0], s1 = s[1], s2 = s[2];
                o[0] = table.blend(s0, b[0]);
                o[1] = table.blend(s1, b[1]);
                o[2] = table.blend(s2, b[2]);
            }
            continue;
        }
        const unsigned char *f = foreground + 3 * x;
        const bool overKeyed = keyOut && f[0] == kb && f[1] == kg && f[2] == kr;
        for (int ch = 0; ch < 3; ++ch) {
            // Coverage 128 between lower 10 and upper 200 gives (10 × 127 + 200 × 128 + 127) / 255
            // = 26997 / 255, which truncates to 105, the nearest whole number to the exact 105.37.
            const int lower = underKeyed ? b[ch] : table.blend(under3[ch], b[ch]);
            const int upper = overKeyed ? b[ch] : table.blend(f[ch], b[ch]);
            // 255 is odd, so the quotient is never exactly half way: adding
            // 127 before the division rounds to nearest.
            o[ch] = static_cast<unsigned char>((lower * (255 - c) + upper * c + 127) / 255);
        }
    }
}

void backgroundRow24(const TSBitmap &background, int row, int x, int count, unsigned char *out)
{
    std::memset(out, 0xFF, size_t(count) * 3);
    const int from = std::max(x, 0);
    // Clipped to the bitmap's columns in 64 bits, so x + count cannot overflow. With x = -2, count
    // 5 and width 10, from is 0 and to is 3; columns 0..2 land at out pixels 2..4, and the rest
    // stay white from the memset.
    const int to = int(std::min(qint64(x) + count, qint64(background.width())));
    if (from >= to)
        return;
    const unsigned char *src = background.scanLine(row);
    unsigned char *dst = out + 3 * (from - x);
    // Any format other than a palette is copied as three bytes per pixel. A palette row holds one
    // index byte per pixel, and an index past the palette's end reads as black.
    if (!background.isPalette()) {
        std::memcpy(dst, src + 3 * from, size_t(to - from) * 3);
        return;
    }
    const QList<QRgb> &palette = background.palette();
    for (int c = from; c < to; ++c, dst += 3) {
        const int index = src[c];
        const QRgb p = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        dst[0] = qBlue(p);
        dst[1] = qGreen(p);
        dst[2] = qRed(p);
    }
}

void blendOnto(TSBitmap &stampel, const TSBitmap &background, int x, int y,
               bool keyOut, TColor keyColor, int percent, const SmoothEdgeLayers *edges)
{
    // Converted first so that its rows hold the three bytes per pixel that the row functions
    // index.
    if (stampel.isPalette())
        stampel.setPixelFormat(TSBitmap::pf24bit);
    const BlendTable table(percent);
    const int width = stampel.width();
    std::vector<unsigned char> backgroundPixels(size_t(std::max(width, 0)) * 3);
    for (int row = 0; row < stampel.height(); ++row) {
        const qint64 from = qint64(y) + row;
        if (from >= 0 && from < background.height())
            backgroundRow24(background, int(from), x, width, backgroundPixels.data());
        else
            std::fill(backgroundPixels.begin(), backgroundPixels.end(), 0xFF);
        unsigned char *pixels = stampel.scanLine(row);
        if (edges) {
            // Stampel row r reads layer row origin.y() + r, starting origin.x() pixels in.
            const int at = edges->origin.y() + row;
            const size_t skip = size_t(edges->origin.x()) * 3;
            composeRow(pixels, edges->coverage->scanLine(at) + skip, edges->foreground->scanLine(at) + skip,
                       backgroundPixels.data(), pixels, width, table, keyOut, keyColor, edges->under);
        } else {
            blendRow(pixels, backgroundPixels.data(), pixels, width, table, keyOut, keyColor);
        }
    }
}

TSBitmap BlendWithBackground(bool keyOut, TColor keyColor, const TSBitmap &stampel,
                             const TSBitmap &background, int percent, const SmoothEdgeLayers *edges)
{
    TSBitmap result(stampel);
    blendOnto(result, background, 0, 0, keyOut, keyColor, percent, edges);
    return result;
}
