#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class TSBitmap;

// What the HEIF, WebP and TIFF codecs share: their libraries read from and
// write to memory, so a file is read whole and a picture is written whole.
namespace CodecSupport {

// The whole file; throws StampelError naming it when it cannot be read.
QByteArray readWholeFile(const QString &path);

// Writes `bytes` to `device`; throws StampelError naming `name` with the
// device's own reason when they do not all go.
void writeAll(QIODevice &device, const QByteArray &bytes, const QString &name);

// One row of RGBA pixels (straight alpha, 8 bits a channel) laid over white
// into a 24-bit row (blue, green, red), as a PNG with alpha is.
void rgbaOverWhite(const unsigned char *rgba, unsigned char *bgr, int width);

// One row of a 24-bit bitmap (blue, green, red) as red, green, blue.
void bgrToRgb(const unsigned char *bgr, unsigned char *rgb, int width);

} // namespace CodecSupport
