/*
 * Holds the whole-buffer helpers for the memory-based codecs. Reading and writing go through Qt
 * devices and report failures as StampelError naming the file. The pixel converters each handle
 * one row, leaving row stride to the caller.
 */
#include "model/codecs/codecsupport.h"

#include "model/codecs/codecio.h"

#include <QFile>
#include <QIODevice>

namespace CodecSupport {

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        CodecIO::failRead(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll can stop partway, so the device's error is checked after it rather than trusting the
    // returned bytes.
    if (file.error() != QFileDevice::NoError)
        CodecIO::failRead(path, file.errorString());
    return bytes;
}

void writeAll(QIODevice &device, const QByteArray &bytes, const QString &name)
{
    if (device.write(bytes) != bytes.size())
        CodecIO::failWrite(name, device.errorString());
}

void rgbaOverWhite(const unsigned char *rgba, unsigned char *bgr, int width)
{
    for (int x = 0; x < width; ++x, rgba += 4, bgr += 3) {
        const unsigned a = rgba[3];
        const unsigned white = 255 * (255 - a);
        // Output is blue first, so it takes the RGBA red channel last. The added 127 rounds to
        // nearest: red 0 at alpha 128 gives (0 + 255·127 + 127) / 255 = 127.
        bgr[0] = (unsigned char)((rgba[2] * a + white + 127) / 255);
        bgr[1] = (unsigned char)((rgba[1] * a + white + 127) / 255);
        bgr[2] = (unsigned char)((rgba[0] * a + white + 127) / 255);
    }
}

void bgrToRgb(const unsigned char *bgr, unsigned char *rgb, int width)
{
    for (int x = 0; x < width; ++x, bgr += 3, rgb += 3) {
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
    }
}

} // namespace CodecSupport
