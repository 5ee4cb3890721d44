/*
 * Reads JPEGs into a TSBitmap and writes a TSBitmap out as a JPEG, in colour or grayscale, through
 * JpegDecoder and JpegEncoder. Reading opens a file or a block of memory, lets the decoder fill
 * the bitmap upright, finishes it, and copies width, height, grayscale and orientation into
 * Jpeg::Info. Writing hands the encoder the bitmap's rows kChunkRows at a time; a palette bitmap
 * is first expanded into 3-byte blue-green-red rows through a 256-entry table. writeFile goes
 * through CodecIO::writeFile, which supplies the device and the name, and writeGrayMemory encodes
 * into a QByteArray.
 */
#include "model/codecs/codecs.h"

#include "model/codecs/codecio.h"
#include "model/codecs/jpegdecoder.h"
#include "model/codecs/jpegencoder.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Rows handed to the encoder per call; the row-pointer array on the stack has this many slots.
constexpr int kChunkRows = 16;

Jpeg::Info readWith(JpegDecoder &decoder, TSBitmap &target)
{
    decoder.readImage(target);
    decoder.finish();
    // The size reported is the upright one, so orientations 5 to 8 give the stored height as the
    // width.
    Jpeg::Info info;
    info.width = decoder.width();
    info.height = decoder.height();
    info.grayscale = decoder.grayscale();
    info.orientation = decoder.orientation();
    return info;
}

void encode(const TSBitmap &bitmap, QIODevice &device, const QString &name, int quality, JpegEncoder::ColorMode mode,
            const PhotoMetadata *metadata = nullptr)
{
    JpegEncoder encoder;
    encoder.begin(device, name, bitmap.width(), bitmap.height(), quality, mode, metadata);
    const unsigned char *rows[kChunkRows];
    if (!bitmap.isPalette()) {
        for (int y = 0; y < bitmap.height();) {
            // The last chunk may be shorter: a height of 40 gives chunks of 16, 16 and 8 rows.
            const int n = std::min(kChunkRows, bitmap.height() - y);
            for (int i = 0; i < n; ++i)
                rows[i] = bitmap.scanLine(y + i);
            encoder.writeRows(rows, n);
            y += n;
        }
    } else {
        // Palette rows are expanded a chunk at a time through a lookup table;
        // an index past the palette reads as black, as TSBitmap::pixel has it.
        std::array<unsigned char, 256 * 3> lookup{};
        const QList<QRgb> &palette = bitmap.palette();
        // A one-byte index reaches only 256 entries, so a longer palette is cut there.
        for (int i = 0; i < std::min<int>(256, int(palette.size())); ++i) {
            // Entries are stored blue, green, red, the order the encoder takes its input in.
            lookup[size_t(3 * i)] = (unsigned char)qBlue(palette[i]);
            lookup[size_t(3 * i + 1)] = (unsigned char)qGreen(palette[i]);
            lookup[size_t(3 * i + 2)] = (unsigned char)qRed(palette[i]);
        }
        const size_t rowBytes = size_t(bitmap.width()) * 3;
        // One buffer holds a whole chunk; it is refilled for each chunk after writeRows has taken
        // the previous one.
        std::vector<unsigned char> buffer(rowBytes * kChunkRows);
        for (int y = 0; y < bitmap.height();) {
            const int n = std::min(kChunkRows, bitmap.height() - y);
            for (int i = 0; i < n; ++i) {
                unsigned char *out = buffer.data() + rowBytes * size_t(i);
                const unsigned char *in = bitmap.scanLine(y + i);
                // Each index byte picks three bytes of the table: index 5 copies lookup[15] to
                // lookup[17].
                for (int x = 0; x < bitmap.width(); ++x, out += 3)
                    std::copy_n(&lookup[size_t(in[x]) * 3], 3, out);
                rows[i] = buffer.data() + rowBytes * size_t(i);
            }
            encoder.writeRows(rows, n);
            y += n;
        }
    }
    // Throws when fewer rows than the bitmap's height reached the encoder.
    encoder.finish();
}

} // namespace

namespace Jpeg {

Info readFile(const QString &path, TSBitmap &target)
{
    JpegDecoder decoder;
    decoder.openFile(path);
    return readWith(decoder, target);
}

Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target)
{
    JpegDecoder decoder;
    decoder.openMemory(data, name);
    return readWith(decoder, target);
}

void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, int quality, const PhotoMetadata *metadata)
{
    encode(bitmap, device, name, quality, JpegEncoder::Color, metadata);
}

void writeFile(const TSBitmap &bitmap, const QString &path, int quality)
{
    CodecIO::writeFile(path, [&](QIODevice &device, const QString &name) { write(bitmap, device, name, quality); });
}

QByteArray writeGrayMemory(const TSBitmap &bitmap, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The name only appears in error messages.
    encode(bitmap, buffer, QStringLiteral("a grayscale JPEG in memory"), quality, JpegEncoder::Grayscale);
    return data;
}

} // namespace Jpeg
