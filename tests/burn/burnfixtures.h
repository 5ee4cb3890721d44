#pragma once

// Small pictures and stampels for the burn tests (engine and command line),
// made in the test itself so that every case shows what it depends on.

#include "model/brandmerk.h"
#include "model/codecs/codecs.h"
#include "model/imagefiles.h"
#include "model/tsbitmap.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace burnfixtures {

// A picture with a different colour at nearly every pixel; `seed` varies it.
inline TSBitmap photo(int width, int height, int seed = 0)
{
    TSBitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        unsigned char *row = b.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = (unsigned char)((x + y + seed * 40) & 255);
            row[3 * x + 1] = (unsigned char)((y * 5 + seed * 17) & 255);
            row[3 * x + 2] = (unsigned char)((x * 7 + seed * 90) & 255);
        }
    }
    return b;
}

// An 8-bit palette picture of 16 colours in bands.
inline TSBitmap palettePhoto(int width, int height)
{
    TSBitmap b(width, height, TSBitmap::pf8bit);
    QList<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette << qRgb(i * 16, 255 - i * 16, (i * 53) & 255);
    b.setPalette(palette);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.scanLine(y)[x] = (unsigned char)((x / 3 + y / 2) % 16);
    return b;
}

constexpr TColor kKey = 0x0000FF00;    // green: the stampel's keyed-out background
constexpr TColor kInk = 0x000000DC;    // red ink
constexpr TColor kInk2 = 0x00C80000;   // blue ink

// A logo stampel of `width` × `height`: green background (keyed out when
// `transparent`), a red block and a blue bar, so that keying, the blend and
// clipping all show. Font-free, so its pixels are the same everywhere.
inline void logoStampel(TBrandmerk &stampel, int width, int height, TAnchors anchor, int offset = 2,
                        int seeThrough = 30, bool transparent = true)
{
    stampel.SetColor(kKey);
    TSBitmap logo(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            TColor c = kKey;
            if (x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4)
                c = kInk;
            else if (y == height / 8 || x == width - 2)
                c = kInk2;
            logo.setPixel(x, y, c);
        }
    stampel.MarkType = 1;
    stampel.SetLogo(logo);
    stampel.SetWidth(width);
    stampel.SetHeight(height);
    stampel.SetAnchor(anchor);
    stampel.SetLeft(offset);
    stampel.SetRight(offset);
    stampel.SetTop(offset);
    stampel.SetBottom(offset);
    stampel.SetSeeThrough(seeThrough);
    stampel.SetTransparent(transparent);
    stampel.Changed(1);
}

// Writes `bitmap` in the type its path names by the burn's rules (BMP for
// none and for the types these fixtures do not use), as the codecs write it.
inline void writePicture(const QString &path, const TSBitmap &bitmap)
{
    switch (imageKindOfPath(path)) {
    case ImageKind::Png: Png::writeFile(bitmap, path); break;
    case ImageKind::Gif: Gif::writeFile(bitmap, path); break;
    case ImageKind::Jpeg: Jpeg::writeFile(bitmap, path); break;
    default: Bmp::writeFile(bitmap, path); break;
    }
}

inline void writeGrayJpeg(const QString &path, const TSBitmap &bitmap)
{
    writeFile(path, Jpeg::writeGrayMemory(bitmap, 95));
}

// A JPEG segment with an EXIF block that holds only the orientation.
inline QByteArray exifSegment(int orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                               // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);             // Orientation, SHORT, 1
    tiff += char(orientation), tiff += QByteArray(3, '\0');
    tiff += QByteArray(4, '\0');                                   // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

// `stored` as a camera writes a photo it holds on its side: the pixels as
// they are, with the EXIF orientation that turns them upright.
inline void writeSidewaysJpeg(const QString &path, const TSBitmap &stored, int orientation)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Jpeg::write(stored, buffer, path, 95);
    const QByteArray jpeg = buffer.data();
    writeFile(path, jpeg.left(2) + exifSegment(orientation) + jpeg.mid(2));
}

// A JPEG cut short: the first `fraction` of a valid file, so that decoding
// fails after some rows.
inline void writeTruncatedJpeg(const QString &path, const TSBitmap &bitmap, double fraction = 0.6)
{
    QFile::remove(path);
    Jpeg::writeFile(bitmap, path, 95);
    const QByteArray whole = readAll(path);
    writeFile(path, whole.left(qsizetype(double(whole.size()) * fraction)));
}

// Every entry of a folder, hidden ones included, sorted.
inline QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace burnfixtures
