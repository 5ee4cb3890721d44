#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class TSBitmap;
struct PhotoMetadata;

// HEIF pictures through libheif: HEIC (HEVC) and AVIF (AV1). The picture is
// the file's primary image, with the file's rotation, mirror and crop applied
// (they take the place of EXIF's orientation in these files, whose EXIF is
// then no longer followed) and the tiles of a grid image joined. Deeper
// pictures (10 and 12 bits) are reduced to 8 bits as round(v × 255 / max);
// alpha is laid over white, as a PNG's is. Errors as the other codecs'
// (codecs.h).
namespace Heif {

struct Info
{
    int width = 0;  // as decoded (upright)
    int height = 0;
    int bits = 8;   // bits a channel in the file
    bool alpha = false;
};

// With `metadata`, the file's EXIF, XMP and colour profile are read into it.
Info readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata = nullptr);
Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata = nullptr);

// Whether this build of libheif can encode HEIC (false) or AVIF (true).
bool canWrite(bool avif);

// Lossy, 8 bits, at `quality` (1 to 100); `metadata` as it stands: EXIF,
// XMP and the colour profile.
void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, bool avif, int quality,
           const PhotoMetadata *metadata = nullptr);

} // namespace Heif
