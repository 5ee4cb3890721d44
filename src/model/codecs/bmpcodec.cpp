// Windows and OS/2 bitmap files, read and written with our own code.
//
// Reading checks the headers and the amount of pixel data against the file
// size before the target is touched, then fills the target's rows directly:
// 8- and 24-bit rows are read straight into them, the other depths are
// unpacked row by row. RLE pictures are decoded aside and handed over only
// when the whole stream was valid.

#include "model/codecs/codecs.h"

#include <QStringList>

#include "model/codecs/codecio.h"

#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace Bmp {
namespace {

enum Compression : quint32 {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6,
};

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;   // OS/2 1.x BITMAPCOREHEADER
constexpr int kInfoHeaderSize = 40;   // BITMAPINFOHEADER
constexpr int kOs2v2HeaderSize = 64;  // OS/2 2.x, also written shortened (16..64)
constexpr int kLargestHeader = 124;   // BITMAPV5HEADER

using CodecIO::failRead;
using CodecIO::failWrite;

[[noreturn]] void truncated(const QString &name, const char *what)
{
    failRead(name, QStringLiteral("the file is truncated (%1)").arg(QLatin1String(what)));
}

[[noreturn]] void damaged(const QString &name, const QString &what)
{
    failRead(name, QStringLiteral("the file is damaged (%1)").arg(what));
}

[[noreturn]] void unsupported(const QString &name, const QString &what)
{
    failRead(name, QStringLiteral("this kind of BMP file is not supported (%1)").arg(what));
}

quint16 u16(const unsigned char *p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 u32(const unsigned char *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Where the bytes come from: a block of memory, or a file read piece by
// piece (never whole) so that pixel rows land in the target directly.
class Input
{
public:
    virtual ~Input() = default;
    qint64 size() const { return m_size; }
    // Copies `n` bytes at `pos` to `dst`; false when they are not all there.
    virtual bool copy(qint64 pos, unsigned char *dst, qint64 n) = 0;
    // The `n` bytes at `pos`, in place when the input is memory, else read
    // into `scratch` (of at least n bytes); nullptr when not all there.
    virtual const unsigned char *view(qint64 pos, qint64 n, unsigned char *scratch) = 0;

protected:
    qint64 m_size = 0;
};

class MemoryInput : public Input
{
public:
    explicit MemoryInput(const QByteArray &data) : m_data(reinterpret_cast<const unsigned char *>(data.constData()))
    {
        m_size = data.size();
    }
    bool copy(qint64 pos, unsigned char *dst, qint64 n) override
    {
        const unsigned char *p = view(pos, n, nullptr);
        if (!p)
            return false;
        std::memcpy(dst, p, size_t(n));
        return true;
    }
    const unsigned char *view(qint64 pos, qint64 n, unsigned char *) override
    {
        if (pos < 0 || n < 0 || pos > m_size || n > m_size - pos)
            return nullptr;
        return m_data + pos;
    }

private:
    const unsigned char *m_data;
};

class FileInput : public Input
{
public:
    explicit FileInput(const QString &path) : m_file(path)
    {
        // Unbuffered: rows go from the system straight into the target.
        QString error;
        if (!Files::openRegularFile(m_file, path, &error, QIODevice::Unbuffered))
            failRead(path, error);
        m_size = m_file.size();
    }
    bool copy(qint64 pos, unsigned char *dst, qint64 n) override
    {
        if (pos < 0 || n < 0 || pos > m_size || n > m_size - pos)
            return false;
        if (m_file.pos() != pos && !m_file.seek(pos))
            return false;
        qint64 done = 0;
        while (done < n) {
            const qint64 got = m_file.read(reinterpret_cast<char *>(dst) + done, n - done);
            if (got <= 0)
                return false;
            done += got;
        }
        return true;
    }
    const unsigned char *view(qint64 pos, qint64 n, unsigned char *scratch) override
    {
        return copy(pos, scratch, n) ? scratch : nullptr;
    }

private:
    QFile m_file;
};

// One colour channel of a bit-field pixel: value = table[(pixel & mask) >> shift],
// the table spreading the field's range over 0..255.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    unsigned char table[256] = {};

    void setMask(quint32 m)
    {
        mask = m;
        if (m == 0) {
            shift = 0;
            return;
        }
        int low = std::countr_zero(m);
        int bits = 32 - std::countl_zero(m) - low;
        // Fields wider than 8 bits keep their top 8.
        if (bits > 8) {
            low += bits - 8;
            bits = 8;
            mask = m & (quint32(0xFF) << low);
        }
        shift = low;
        const int max = (1 << bits) - 1;
        for (int v = 0; v <= max; ++v)
            table[v] = (unsigned char)((v * 255 + max / 2) / max);
    }
    unsigned char operator()(quint32 pixel) const { return table[(pixel & mask) >> shift]; }
};

struct Header
{
    qint64 width = 0;
    qint64 height = 0; // negative: top-down
    int bitCount = 0;
    quint32 compression = BI_RGB;
    quint32 masks[3] = {};
    quint32 alphaMask = 0; // declared by a V3 to V5 header or ALPHABITFIELDS
    bool hasMasks = false;
    QList<QRgb> palette;
    qint64 dataOffset = 0;
};

Header readHeader(Input &in, const QString &name)
{
    unsigned char buffer[kFileHeaderSize + kLargestHeader + 16];
    const qint64 size = in.size();
    if (size < 2)
        failRead(name, QStringLiteral("the file is empty or not a BMP file"));
    const unsigned char *p = in.view(0, std::min<qint64>(size, sizeof buffer), buffer);
    if (!p)
        failRead(name, QStringLiteral("the file cannot be read"));
    if (p[0] != 'B' || p[1] != 'M')
        failRead(name, QStringLiteral("it is not a BMP file"));
    if (size < kFileHeaderSize + 4)
        truncated(name, "header");

    Header h;
    const quint32 offBits = u32(p + 10);
    const quint32 headerSize = u32(p + 14);
    const unsigned char *info = p + kFileHeaderSize;
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && (headerSize < 16 || headerSize > 4096))
        damaged(name, QStringLiteral("header size %1").arg(headerSize));
    if (qint64(kFileHeaderSize) + headerSize > size)
        truncated(name, "header");
    // Only the fields up to the V5 header are read; a longer header is
    // skipped.
    const qint64 known = std::min<qint64>(headerSize, kLargestHeader);
    unsigned char fields[kLargestHeader] = {};
    std::memcpy(fields, info, size_t(known));

    // OS/2 2.x headers are 16 to 64 bytes with the fields of the Windows
    // header where they exist; sizes 40, 52 and 56 are Windows ones.
    const bool os2v2 = !core && headerSize != kInfoHeaderSize && headerSize != 52 && headerSize != 56
        && headerSize <= kOs2v2HeaderSize;
    quint32 clrUsed = 0;
    if (core) {
        h.width = u16(fields + 4);
        h.height = u16(fields + 6);
        h.bitCount = u16(fields + 10);
    } else {
        h.width = qint32(u32(fields + 4));
        h.height = qint32(u32(fields + 8));
        h.bitCount = u16(fields + 14);
        h.compression = headerSize >= 20 ? u32(fields + 16) : BI_RGB;
        clrUsed = headerSize >= 36 ? u32(fields + 32) : 0;
    }
    if (os2v2 && (h.compression == 3 || h.compression == 4))
        unsupported(name, h.compression == 3 ? QStringLiteral("OS/2 Huffman compression")
                                             : QStringLiteral("OS/2 RLE24 compression"));

    if (h.width < 0)
        damaged(name, QStringLiteral("negative width %1").arg(h.width));
    const qint64 rows = h.height < 0 ? -h.height : h.height;
    CodecIO::checkSize(name, h.width, rows);

    // Such a file holds a whole JPEG or PNG file as its pixel data, and
    // says 0 bits per pixel: what it holds is the news.
    if (h.compression == BI_JPEG || h.compression == BI_PNG)
        unsupported(name, h.compression == BI_JPEG ? QStringLiteral("a JPEG picture inside a BMP file")
                                                   : QStringLiteral("a PNG picture inside a BMP file"));
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: unsupported(name, QStringLiteral("%1 bits per pixel").arg(h.bitCount));
    }
    switch (h.compression) {
    case BI_RGB: break;
    case BI_RLE8:
        if (h.bitCount != 8)
            damaged(name, QStringLiteral("RLE8 compression with %1 bits per pixel").arg(h.bitCount));
        break;
    case BI_RLE4:
        if (h.bitCount != 4)
            damaged(name, QStringLiteral("RLE4 compression with %1 bits per pixel").arg(h.bitCount));
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (h.bitCount != 16 && h.bitCount != 32)
            damaged(name, QStringLiteral("bit-field masks with %1 bits per pixel").arg(h.bitCount));
        h.hasMasks = true;
        break;
    case BI_JPEG: unsupported(name, QStringLiteral("embedded JPEG"));
    case BI_PNG: unsupported(name, QStringLiteral("embedded PNG"));
    default: unsupported(name, QStringLiteral("compression %1").arg(h.compression));
    }

    qint64 paletteStart = kFileHeaderSize + qint64(headerSize);
    if (h.hasMasks) {
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = u32(fields + 40 + 4 * i);
            if (headerSize >= 56)
                h.alphaMask = u32(fields + 52);
        } else {
            // A plain info header is followed by the masks.
            const int count = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
            unsigned char maskBytes[16];
            if (!in.copy(paletteStart, maskBytes, 4 * count))
                truncated(name, "bit-field masks");
            for (int i = 0; i < 3; ++i)
                h.masks[i] = u32(maskBytes + 4 * i);
            if (count == 4)
                h.alphaMask = u32(maskBytes + 12);
            paletteStart += 4 * count;
        }
        if (h.masks[0] == 0 && h.masks[1] == 0 && h.masks[2] == 0)
            damaged(name, QStringLiteral("the bit-field masks are empty"));
    }

    if (h.bitCount <= 8) {
        const qint64 entrySize = core ? 3 : 4;
        qint64 entries = 1 << h.bitCount;
        if (clrUsed != 0 && clrUsed < quint32(entries))
            entries = clrUsed;
        // A palette that would run into the pixel data is shorter than the
        // header says.
        if (offBits != 0 && offBits >= paletteStart && offBits < paletteStart + entries * entrySize)
            entries = (offBits - paletteStart) / entrySize;
        std::vector<unsigned char> bytes(static_cast<size_t>(entries * entrySize));
        if (entries > 0 && !in.copy(paletteStart, bytes.data(), entries * entrySize))
            truncated(name, "palette");
        h.palette.reserve(entries);
        for (qint64 i = 0; i < entries; ++i) {
            const unsigned char *e = bytes.data() + i * entrySize;
            h.palette.append(qRgb(e[2], e[1], e[0]));
        }
        if (offBits == 0)
            h.dataOffset = paletteStart + entries * entrySize;
    } else if (offBits == 0) {
        h.dataOffset = paletteStart;
    }
    if (offBits != 0) {
        if (offBits < paletteStart)
            damaged(name, QStringLiteral("pixel data offset %1 lies inside the header").arg(offBits));
        h.dataOffset = offBits;
    }
    if (h.dataOffset > size)
        truncated(name, "pixel data");
    return h;
}

// Makes sure every index in the picture has a palette entry: indices past a
// short palette show black, and get that entry, so that writers and lookups
// never meet an index without a colour. A palette is never left empty.
void completePalette(TSBitmap &bitmap)
{
    const int entries = 1 << int(bitmap.pixelFormat());
    QList<QRgb> palette = bitmap.palette();
    if (palette.size() >= entries)
        return;
    int highest = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const unsigned char *row = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x)
            highest = std::max<int>(highest, row[x]);
    }
    if (highest < palette.size())
        return;
    palette.resize(highest + 1, qRgb(0, 0, 0));
    bitmap.setPalette(palette);
}

void readUncompressed(Input &in, const QString &name, const Header &h, TSBitmap &target)
{
    const int width = int(h.width);
    const int height = int(h.height < 0 ? -h.height : h.height);
    const bool bottomUp = h.height > 0;
    const qint64 stride = (h.width * h.bitCount + 31) / 32 * 4;
    const qint64 rowBytes = (h.width * h.bitCount + 7) / 8;
    // All the rows must be there (the last one may lack its padding) before
    // anything of the picture's size is allocated.
    if (height > 0 && width > 0 && h.dataOffset + (height - 1) * stride + rowBytes > in.size())
        truncated(name, "pixel data");

    const TSBitmap::PixelFormat format = h.bitCount <= 8 ? TSBitmap::PixelFormat(h.bitCount) : TSBitmap::pf24bit;
    target.setPalette(format == TSBitmap::pf24bit ? QList<QRgb>() : h.palette);
    target.reset(width, height, format, false);
    if (target.isEmpty()) {
        if (format != TSBitmap::pf24bit)
            completePalette(target);
        return;
    }

    Channel red, green, blue;
    bool plain32 = h.bitCount == 32;
    bool is555 = h.bitCount == 16;
    if (h.hasMasks) {
        red.setMask(h.masks[0]);
        green.setMask(h.masks[1]);
        blue.setMask(h.masks[2]);
        plain32 = h.bitCount == 32 && h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF;
        is555 = h.bitCount == 16 && h.masks[0] == 0x7C00 && h.masks[1] == 0x3E0 && h.masks[2] == 0x1F;
    } else if (h.bitCount == 16) {
        red.setMask(0x7C00);
        green.setMask(0x3E0);
        blue.setMask(0x1F);
    }
    unsigned char spread5[32];
    for (int v = 0; v < 32; ++v)
        spread5[v] = (unsigned char)((v * 255 + 15) / 31);

    // 16 and 32 bits: the layout is kept for writing the picture back in
    // it, with the bits beside the colours (alpha, or spare) a byte a pixel.
    quint32 otherBits = 0;
    int otherShift = 0;
    if (h.bitCount == 16 || h.bitCount == 32) {
        TSBitmap::StoredLayout layout;
        layout.bits = h.bitCount;
        if (h.hasMasks) {
            layout.redMask = h.masks[0];
            layout.greenMask = h.masks[1];
            layout.blueMask = h.masks[2];
            layout.alphaMask = h.alphaMask & layout.otherBits();
        } else if (h.bitCount == 16) {
            layout.redMask = 0x7C00, layout.greenMask = 0x3E0, layout.blueMask = 0x1F;
        } else {
            layout.redMask = 0xFF0000, layout.greenMask = 0xFF00, layout.blueMask = 0xFF;
        }
        otherBits = layout.otherBits();
        otherShift = otherBits ? std::countr_zero(otherBits) : 0;
        target.setStoredLayout(layout, otherBits != 0);
    }

    std::vector<unsigned char> scratch(static_cast<size_t>(rowBytes));
    for (int i = 0; i < height; ++i) {
        const int y = bottomUp ? height - 1 - i : i;
        unsigned char *dst = target.scanLine(y);
        const qint64 pos = h.dataOffset + i * stride;
        switch (h.bitCount) {
        case 8:
        case 24:
            if (!in.copy(pos, dst, rowBytes))
                truncated(name, "pixel data");
            continue;
        default: break;
        }
        const unsigned char *src = in.view(pos, rowBytes, scratch.data());
        if (!src)
            truncated(name, "pixel data");
        switch (h.bitCount) {
        case 1:
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
            break;
        case 16:
            if (otherBits) {
                unsigned char *other = target.otherBitsLine(y);
                for (int x = 0; x < width; ++x)
                    other[x] = (unsigned char)(((src[2 * x] | src[2 * x + 1] << 8) & otherBits) >> otherShift);
            }
            if (is555) {
                for (int x = 0; x < width; ++x) {
                    const unsigned v = src[2 * x] | src[2 * x + 1] << 8;
                    dst[3 * x] = spread5[v & 0x1F];
                    dst[3 * x + 1] = spread5[(v >> 5) & 0x1F];
                    dst[3 * x + 2] = spread5[(v >> 10) & 0x1F];
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    const quint32 v = src[2 * x] | src[2 * x + 1] << 8;
                    dst[3 * x] = blue(v);
                    dst[3 * x + 1] = green(v);
                    dst[3 * x + 2] = red(v);
                }
            }
            break;
        case 32:
            if (otherBits) {
                unsigned char *other = target.otherBitsLine(y);
                for (int x = 0; x < width; ++x)
                    other[x] = (unsigned char)((u32(src + 4 * x) & otherBits) >> otherShift);
            }
            if (plain32) {
                for (int x = 0; x < width; ++x) {
                    dst[3 * x] = src[4 * x];
                    dst[3 * x + 1] = src[4 * x + 1];
                    dst[3 * x + 2] = src[4 * x + 2];
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    const quint32 v = u32(src + 4 * x);
                    dst[3 * x] = blue(v);
                    dst[3 * x + 1] = green(v);
                    dst[3 * x + 2] = red(v);
                }
            }
            break;
        }
    }
    if (format != TSBitmap::pf24bit)
        completePalette(target);
}

// RLE8 and RLE4: runs of one index (RLE4: two alternating), literal runs
// padded to 16 bits, and escapes for end of line, end of picture and a jump
// (delta). Pixels no code sets keep index 0. Runs past the right edge are
// cut off; a jump or line past the last row ends the picture.
void readRle(Input &in, const QString &name, const Header &h, TSBitmap &target, QStringList *warnings)
{
    const bool rle8 = h.compression == BI_RLE8;
    const int width = int(h.width);
    const int height = int(h.height < 0 ? -h.height : h.height);
    const bool bottomUp = h.height > 0;

    const qint64 length = in.size() - h.dataOffset;
    std::vector<unsigned char> buffer(static_cast<size_t>(std::max<qint64>(length, 0)));
    const unsigned char *data = in.view(h.dataOffset, length, buffer.data());
    if (!data)
        truncated(name, "pixel data");

    TSBitmap picture;
    picture.setPalette(h.palette);
    picture.reset(width, height, rle8 ? TSBitmap::pf8bit : TSBitmap::pf4bit, false);
    for (int y = 0; y < height && width > 0; ++y)
        std::memset(picture.scanLine(y), 0, size_t(width));

    qint64 p = 0;
    int x = 0, line = 0;
    bool pastRow = false; // a run or jump beyond the row or the picture
    auto row = [&]() { return picture.scanLine(bottomUp ? height - 1 - line : line); };
    bool ended = width == 0 || height == 0;
    while (!ended) {
        if (p + 2 > length)
            truncated(name, "pixel data ends before the end-of-bitmap code");
        const int count = data[p];
        const int value = data[p + 1];
        p += 2;
        if (count > 0) {
            pastRow = pastRow || count > width - x;
            const int n = std::min(count, width - x);
            unsigned char *r = row();
            if (rle8) {
                std::memset(r + x, value, size_t(std::max(n, 0)));
            } else {
                for (int i = 0; i < n; ++i)
                    r[x + i] = (i & 1) ? (value & 0x0F) : (value >> 4);
            }
            x = std::min(x + count, width);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ended = ++line >= height;
            break;
        case 1: // end of picture
            ended = true;
            break;
        case 2: // jump right and down
            if (p + 2 > length)
                truncated(name, "pixel data ends inside a jump");
            pastRow = pastRow || data[p] > width - x || data[p + 1] > height - line;
            x = std::min(x + data[p], width);
            line += data[p + 1];
            p += 2;
            ended = line >= height;
            break;
        default: { // literal run
            const qint64 bytes = rle8 ? value : (value + 1) / 2;
            const qint64 padded = (bytes + 1) & ~qint64(1);
            if (p + bytes > length)
                truncated(name, "pixel data ends inside a run");
            pastRow = pastRow || value > width - x;
            const int n = std::min(value, width - x);
            unsigned char *r = row();
            const unsigned char *s = data + p;
            if (rle8) {
                std::memcpy(r + x, s, size_t(std::max(n, 0)));
            } else {
                for (int i = 0; i < n; ++i)
                    r[x + i] = (i & 1) ? (s[i >> 1] & 0x0F) : (s[i >> 1] >> 4);
            }
            x = std::min(x + value, width);
            p = std::min(p + padded, length);
            break;
        }
        }
    }
    if (pastRow && warnings)
        *warnings << QStringLiteral("the run-length coded pixels are damaged (they run past the end of a row or "
                                    "of the picture); what lies beyond was left out");
    completePalette(picture);
    target.adoptPixels(std::move(picture));
}

void read(Input &in, const QString &name, TSBitmap &target, QStringList *warnings)
{
    const Header h = readHeader(in, name);
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4)
        readRle(in, name, h, target, warnings);
    else
        readUncompressed(in, name, h, target);
}

void put16(unsigned char *p, quint16 v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

void put32(unsigned char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}

constexpr int kV4HeaderSize = 108;      // BITMAPV4HEADER: masks with alpha
constexpr quint32 kSrgb = 0x73524742;   // LCS_sRGB, "sRGB"

// A colour value 0..255 as the field `mask` holds it: the reverse of the
// reader's Channel, so a value read from a field of up to 8 bits comes back
// unchanged.
std::array<quint32, 256> fieldValues(quint32 mask)
{
    std::array<quint32, 256> values{};
    if (mask == 0)
        return values;
    const int shift = std::countr_zero(mask);
    const int bits = 32 - std::countl_zero(mask) - shift;
    const quint64 max = (quint64(1) << bits) - 1;
    for (int c = 0; c < 256; ++c)
        values[size_t(c)] = quint32(((quint64(c) * max + 127) / 255) << shift) & mask;
    return values;
}

// A true-colour picture read from a 16- or 32-bit file, written back in its
// layout: plain (BI_RGB) where the masks are the standard ones, else with
// its masks, in a V4 header when it declares alpha.
void writeDeep(const TSBitmap &bitmap, QIODevice &device, const QString &name)
{
    const TSBitmap::StoredLayout &layout = bitmap.storedLayout();
    const int bits = layout.bits;
    const int width = bitmap.width(), height = bitmap.height();
    const qint64 stride = (qint64(width) * bits + 31) / 32 * 4;
    const bool standard = layout.alphaMask == 0
        && (bits == 16 ? layout.redMask == 0x7C00 && layout.greenMask == 0x3E0 && layout.blueMask == 0x1F
                       : layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00 && layout.blueMask == 0xFF);
    const bool v4 = !standard && layout.alphaMask != 0;
    const int infoSize = v4 ? kV4HeaderSize : kInfoHeaderSize;
    const qint64 maskBytes = standard || v4 ? 0 : 12;
    const qint64 dataOffset = kFileHeaderSize + infoSize + maskBytes;
    const qint64 imageBytes = stride * height;
    if (dataOffset + imageBytes > qint64(0xFFFFFFFF))
        failWrite(name, QStringLiteral("the picture is too large for a BMP file"));

    std::vector<unsigned char> header(size_t(dataOffset), 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(header.data() + 2, quint32(dataOffset + imageBytes));
    put32(header.data() + 10, quint32(dataOffset));
    unsigned char *info = header.data() + kFileHeaderSize;
    put32(info, quint32(infoSize));
    put32(info + 4, quint32(width));
    put32(info + 8, quint32(height)); // positive: bottom-up
    put16(info + 12, 1);
    put16(info + 14, quint16(bits));
    put32(info + 16, standard ? BI_RGB : BI_BITFIELDS);
    put32(info + 20, quint32(imageBytes));
    put32(info + 24, 3780); // 96 dots per inch, in dots per metre
    put32(info + 28, 3780);
    if (!standard) {
        unsigned char *masks = info + kInfoHeaderSize; // in the V4 header, or right after the info header
        put32(masks, layout.redMask);
        put32(masks + 4, layout.greenMask);
        put32(masks + 8, layout.blueMask);
        if (v4) {
            put32(masks + 12, layout.alphaMask);
            put32(masks + 16, kSrgb);
        }
    }
    auto put = [&](const void *data, qint64 n) {
        if (device.write(static_cast<const char *>(data), n) != n)
            failWrite(name, device.errorString());
    };
    put(header.data(), qint64(header.size()));
    if (stride == 0)
        return;

    const std::array<quint32, 256> red = fieldValues(layout.redMask), green = fieldValues(layout.greenMask),
                                   blue = fieldValues(layout.blueMask);
    const quint32 other = layout.otherBits();
    const int otherShift = other ? std::countr_zero(other) : 0;
    std::vector<unsigned char> row(size_t(stride), 0);
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char *src = bitmap.scanLine(y);
        const unsigned char *extra = bitmap.hasOtherBits() ? bitmap.otherBitsLine(y) : nullptr;
        for (int x = 0; x < width; ++x, src += 3) {
            quint32 v = blue[src[0]] | green[src[1]] | red[src[2]];
            if (extra)
                v |= (quint32(extra[x]) << otherShift) & other;
            if (bits == 16)
                put16(row.data() + 2 * x, quint16(v));
            else
                put32(row.data() + 4 * x, v);
        }
        put(row.data(), stride);
    }
}

} // namespace

void readFile(const QString &path, TSBitmap &target, QStringList *warnings)
{
    FileInput in(path);
    read(in, path, target, warnings);
}

void readMemory(const QByteArray &data, const QString &name, TSBitmap &target, QStringList *warnings)
{
    MemoryInput in(data);
    read(in, name, target, warnings);
}

void write(const TSBitmap &bitmap, QIODevice &device, const QString &name)
{
    if (!bitmap.isPalette() && bitmap.storedLayout().bits != 0) {
        writeDeep(bitmap, device, name);
        return;
    }
    const int bits = int(bitmap.pixelFormat());
    const int width = bitmap.width(), height = bitmap.height();
    const qint64 stride = (qint64(width) * bits + 31) / 32 * 4;
    QList<QRgb> palette;
    if (bitmap.isPalette()) {
        palette = bitmap.palette().mid(0, 1 << bits);
        // An index past the palette shows black; a palette bitmap without
        // any palette is written with a black one so the file stays valid.
        if (palette.isEmpty())
            palette.resize(1 << bits, qRgb(0, 0, 0));
    }
    const qint64 paletteBytes = qint64(palette.size()) * 4;
    const qint64 dataOffset = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    const qint64 imageBytes = stride * height;
    if (dataOffset + imageBytes > qint64(0xFFFFFFFF))
        failWrite(name, QStringLiteral("the picture is too large for a BMP file"));

    unsigned char header[kFileHeaderSize + kInfoHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, quint32(dataOffset + imageBytes));
    put32(header + 10, quint32(dataOffset));
    unsigned char *info = header + kFileHeaderSize;
    put32(info, kInfoHeaderSize);
    put32(info + 4, quint32(width));
    put32(info + 8, quint32(height)); // positive: bottom-up
    put16(info + 12, 1);
    put16(info + 14, quint16(bits));
    put32(info + 16, BI_RGB);
    put32(info + 20, quint32(imageBytes));
    put32(info + 24, 3780); // 96 dots per inch, in dots per metre
    put32(info + 28, 3780);
    put32(info + 32, quint32(palette.size()));
    put32(info + 36, 0);

    auto put = [&](const void *data, qint64 n) {
        if (device.write(static_cast<const char *>(data), n) != n)
            failWrite(name, device.errorString());
    };
    put(header, sizeof header);
    if (!palette.isEmpty()) {
        std::vector<unsigned char> entries(static_cast<size_t>(paletteBytes));
        for (qsizetype i = 0; i < palette.size(); ++i) {
            entries[size_t(4 * i)] = (unsigned char)qBlue(palette[i]);
            entries[size_t(4 * i + 1)] = (unsigned char)qGreen(palette[i]);
            entries[size_t(4 * i + 2)] = (unsigned char)qRed(palette[i]);
        }
        put(entries.data(), paletteBytes);
    }

    if (stride == 0)
        return; // no pixel data: a picture without width
    std::vector<unsigned char> row(size_t(stride), 0);
    const unsigned char mask = (unsigned char)((1 << bits) - 1);
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char *src = bitmap.scanLine(y);
        switch (bits) {
        case 24:
        case 8: std::memcpy(row.data(), src, size_t(width) * size_t(bits / 8)); break;
        case 4:
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x)
                row[size_t(x >> 1)] |= (unsigned char)((src[x] & mask) << ((x & 1) ? 0 : 4));
            break;
        case 1:
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x)
                row[size_t(x >> 3)] |= (unsigned char)((src[x] & mask) << (7 - (x & 7)));
            break;
        }
        put(row.data(), stride);
    }
}

void writeFile(const TSBitmap &bitmap, const QString &path)
{
    CodecIO::writeFile(path, [&](QIODevice &device, const QString &name) { write(bitmap, device, name); });
}

} // namespace Bmp
