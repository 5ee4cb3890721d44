/*
 * Pixel-by-pixel comparisons of two bitmaps by colour value, and a count of one colour's pixels.
 */
#include "support/pixels.h"

#include "model/tsbitmap.h"

bool samePixels(const TSBitmap &a, const TSBitmap &b)
{
    // Different sizes are never alike; otherwise the first differing pixel ends the scan.
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

int countPixels(const TSBitmap &bitmap, TColor c)
{
    int n = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            n += bitmap.pixel(x, y) == c;
    return n;
}
