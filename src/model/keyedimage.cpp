#include "model/keyedimage.h"

#include "model/color.h"
#include "model/tsbitmap.h"

QImage keyedImage(const TSBitmap &bitmap)
{
    QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (!bitmap.transparent() || image.isNull())
        return image;
    // The key as the canvas compares it: a system colour resolved, flag bits
    // dropped.
    const QRgb key = toQColor(bitmap.transparentColor()).rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & RGB_MASK) == key)
                row[x] = 0;
        }
    }
    return image;
}
