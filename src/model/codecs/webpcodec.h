#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class TSBitmap;
struct PhotoMetadata;

// WebP pictures through libwebp: lossy and lossless, alpha laid over white
// as a PNG's is. An animated WebP is refused with an error saying so.
// Errors as the other codecs' (codecs.h).
namespace Webp {

struct Info
{
    int width = 0;
    int height = 0;
    bool alpha = false;
};

// With `metadata`, the file's EXIF, XMP and colour profile are read into it.
Info readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata = nullptr);
Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata = nullptr);

// WebP holds at most 16383 pixels on a side.
constexpr int kMaxSide = 16383;

// Lossy at `quality` (1 to 100); `metadata` as it stands: EXIF, XMP and the
// colour profile.
void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, int quality,
           const PhotoMetadata *metadata = nullptr);

} // namespace Webp
