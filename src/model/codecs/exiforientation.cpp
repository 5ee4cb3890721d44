/*
 * Reads the orientation tag out of an untrusted EXIF payload, checking every offset before it is
 * read. It also builds an EXIF block carrying only an orientation. It maps points and rectangles
 * between the stored and upright frames of a picture, and all of that mapping goes through the one
 * orientation table. uprightPoint transposes and then mirrors, while storedPoint mirrors in the
 * upright frame and then transposes, so each undoes the other.
 */
#include "model/codecs/exiforientation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct TiffReader
{
    const unsigned char *data;
    std::uint64_t size;
    bool littleEndian;

    // Checking offset <= size first keeps size - offset from wrapping, and comparing against it
    // avoids computing offset + bytes, which could overflow.
    bool has(std::uint64_t offset, std::uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    unsigned u16(std::uint64_t at) const
    {
        const unsigned char *p = data + at;
        return littleEndian ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
    }
    std::uint32_t u32(std::uint64_t at) const
    {
        const unsigned char *p = data + at;
        return littleEndian ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24
                            : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
    }
};

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kTypeShort = 3;
constexpr unsigned kTypeLong = 4;

} // namespace

int exifOrientation(const unsigned char *data, std::size_t size)
{
    static const unsigned char signature[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!data || size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return 1;
    // The byte order here is a placeholder until the 'II' or 'MM' mark below has been checked.
    TiffReader tiff{data + sizeof signature, size - sizeof signature, true};
    if (!tiff.has(0, 8))
        return 1;
    if (tiff.data[0] == 'I' && tiff.data[1] == 'I')
        tiff.littleEndian = true;
    else if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
        tiff.littleEndian = false;
    else
        return 1;
    // 42 is the fixed TIFF marker; anything else is not a TIFF header.
    if (tiff.u16(2) != 42)
        return 1;
    // The IFD offset counts from the TIFF header, just past "Exif\0\0".
    const std::uint64_t ifd = tiff.u32(4);
    if (!tiff.has(ifd, 2))
        return 1;
    const unsigned entries = tiff.u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        // Entries are 12 bytes each after the 2-byte count; 64-bit arithmetic keeps a 32-bit
        // offset plus 65,535 entries from wrapping.
        const std::uint64_t entry = ifd + 2 + 12 * std::uint64_t(i);
        if (!tiff.has(entry, 12))
            return 1;
        if (tiff.u16(entry) != kOrientationTag)
            continue;
        const unsigned type = tiff.u16(entry + 2);
        // A count of zero means the tag holds no value.
        if (tiff.u32(entry + 4) < 1)
            return 1;
        // A value of at most four bytes sits in the entry itself.
        const std::uint32_t value = type == kTypeShort ? tiff.u16(entry + 8)
                                  : type == kTypeLong  ? tiff.u32(entry + 8)
                                                       : 0;
        // Any other type yields 0, so it and out-of-range values fall back to 1.
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

QByteArray exifWithOrientationOnly(int orientation)
{
    // Big-endian TIFF: header, the IFD at offset 8 with one SHORT entry
    // (its value in the entry itself), no next IFD.
    static const unsigned char block[] = {
        'M', 'M', 0, 42, 0, 0, 0, 8,                  // byte order, 42, first IFD
        0, 1,                                         // one entry
        0x01, 0x12, 0, kTypeShort, 0, 0, 0, 1, 0, 0, 0, 0, // Orientation, SHORT, count 1, value
        0, 0, 0, 0,                                   // no next IFD
    };
    QByteArray data(reinterpret_cast<const char *>(block), sizeof block);
    // The SHORT value starts at 8 + 2 + 8 = 18 and is big-endian, so byte 19 holds it: orientation
    // 6 becomes 0, 6. Only the low byte is written.
    data[8 + 2 + 8 + 1] = char(orientation);
    return data;
}

OrientationTurn orientationTurn(int orientation)
{
    switch (orientation) {
    // For example, orientation 6 with a stored size of 4 × 3 gives an upright size of 3 × 4.
    // Stored (0, 0) is transposed to (0, 0) and then mirrored to x = 3 − 1 − 0 = 2, so it shows at
    // upright (2, 0).
    case 2: return {false, true, false};
    case 3: return {false, true, true};
    case 4: return {false, false, true};
    case 5: return {true, false, false};
    case 6: return {true, true, false};
    case 7: return {true, true, true};
    case 8: return {true, false, true};
    default: return {};
    }
}

QSize uprightSize(int orientation, QSize stored)
{
    return orientationTurn(orientation).transposed ? stored.transposed() : stored;
}

QPoint uprightPoint(int orientation, QSize stored, QPoint point)
{
    const OrientationTurn turn = orientationTurn(orientation);
    const QSize upright = turn.transposed ? stored.transposed() : stored;
    QPoint p = turn.transposed ? point.transposed() : point;
    if (turn.mirrorX)
        p.setX(upright.width() - 1 - p.x());
    if (turn.mirrorY)
        p.setY(upright.height() - 1 - p.y());
    return p;
}

QPoint storedPoint(int orientation, QSize stored, QPoint point)
{
    const OrientationTurn turn = orientationTurn(orientation);
    // The mirroring uses the upright size because the point is in upright coordinates: upright (2,
    // 0) for orientation 6 mirrors back to (0, 0) before the transpose.
    const QSize upright = turn.transposed ? stored.transposed() : stored;
    QPoint p = point;
    if (turn.mirrorX)
        p.setX(upright.width() - 1 - p.x());
    if (turn.mirrorY)
        p.setY(upright.height() - 1 - p.y());
    return turn.transposed ? p.transposed() : p;
}

namespace {

// The rectangle with these two opposite corners. (QRect::normalized() would
// move them by a pixel: it takes the corners as lying outside.)
QRect spanning(QPoint a, QPoint b)
{
    // A mirror can swap the corners, so each coordinate takes its min and max; the corners are
    // inclusive pixels.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

QRect uprightRect(int orientation, QSize stored, const QRect &rect)
{
    // An empty rectangle's bottomRight lies left of or above its topLeft, so mapping it would give
    // a one-pixel rectangle instead of an empty one.
    if (rect.isEmpty())
        return QRect();
    return spanning(uprightPoint(orientation, stored, rect.topLeft()),
                    uprightPoint(orientation, stored, rect.bottomRight()));
}

QRect storedRect(int orientation, QSize stored, const QRect &rect)
{
    if (rect.isEmpty())
        return QRect();
    return spanning(storedPoint(orientation, stored, rect.topLeft()),
                    storedPoint(orientation, stored, rect.bottomRight()));
}
