#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class TSBitmap;
struct PhotoMetadata;

// TIFF pictures through libtiff: 1 to 16 bits a channel, RGB, grey, palette,
// YCbCr, CMYK, with or without alpha, in the usual compressions (none,
// LZW, Deflate, PackBits, JPEG). A picture deeper than 8 bits is reduced to
// 8; alpha is laid over white as a PNG's is. A file of several pages gives
// its first. Errors as the other codecs' (codecs.h).
namespace Tiff {

struct Info
{
    int width = 0;
    int height = 0;
    int bits = 8;  // bits a sample in the file
    int pages = 1; // pictures in the file, of which only the first is read
};

// With `metadata`, the file's XMP and colour profile are read into it (its
// EXIF directory is not).
Info readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata = nullptr);
Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata = nullptr);

// RGB, 8 bits, Deflate with the horizontal predictor (lossless); the colour
// profile and XMP of `metadata` as they stand.
void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, const PhotoMetadata *metadata = nullptr);

} // namespace Tiff
