/*
 * Reads and writes TIFF pictures wholly in memory by giving libtiff client procedures over a
 * MemoryFile, so no temporary file is made. Reading opens the bytes and checks the size and
 * whether libtiff's RGBA interface can handle the layout. It then copies out the ICC and XMP
 * blocks, decodes to a 32-bit raster and flattens that to 24-bit BGR over white. Writing builds
 * the whole TIFF in a MemoryFile row by row, and hands its bytes to the device only after libtiff
 * has closed it. The first error libtiff reports is kept in the MemoryFile and becomes the failure
 * message.
 */
#include "model/codecs/tiffcodec.h"

#include "model/codecs/codecio.h"
#include "model/codecs/codecsupport.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"

#include <QIODevice>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A TIFF in memory, read or written through libtiff's client procedures;
// libtiff's messages go into it rather than to standard error, so several
// threads may read at once.
struct MemoryFile
{
    QByteArray bytes;
    qint64 position = 0;
    // First error text from libtiff, empty until one arrives; onError fills it only while it is
    // still empty, so later messages never overwrite the first.
    char message[256] = {};
};

tmsize_t memoryRead(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *file = static_cast<MemoryFile *>(handle);
    // Reads stop at the end of the bytes; a position left past the end by a seek gives zero bytes.
    // Example: 100 bytes, position 90, 16 asked for, so 10 are copied and position becomes 100.
    const qint64 available = std::max<qint64>(0, file->bytes.size() - file->position);
    const qint64 count = std::min<qint64>(available, size);
    if (count > 0)
        std::memcpy(buffer, file->bytes.constData() + file->position, size_t(count));
    file->position += count;
    return tmsize_t(count);
}

tmsize_t memoryWrite(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *file = static_cast<MemoryFile *>(handle);
    // Writing past the end grows the array and zero-fills any gap a seek left. Example: 10 bytes,
    // position 20, 4 written, so the array becomes 24 bytes and bytes 10 to 19 are zero.
    const qint64 end = file->position + size;
    if (end > file->bytes.size())
        file->bytes.resize(qsizetype(end), '\0');
    std::memcpy(file->bytes.data() + file->position, buffer, size_t(size));
    file->position = end;
    return size;
}

toff_t memorySeek(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<MemoryFile *>(handle);
    // SEEK_SET keeps base 0; a seek beyond the end is allowed and only a negative result is
    // refused, leaving the position unchanged.
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    const qint64 position = base + qint64(offset);
    if (position < 0)
        return toff_t(-1);
    file->position = position;
    return toff_t(position);
}

// The MemoryFile belongs to the caller, so closing frees nothing; the map procedure returns 0, so
// libtiff reads through memoryRead instead of mapping.
int memoryClose(thandle_t) { return 0; }
toff_t memorySize(thandle_t handle) { return toff_t(static_cast<MemoryFile *>(handle)->bytes.size()); }
int memoryMap(thandle_t, void **, toff_t *) { return 0; }
void memoryUnmap(thandle_t, void *, toff_t) {}

// Returning non-zero tells libtiff the message was handled, so its process-wide handlers are not
// called.
int onError(TIFF *, void *userData, const char *, const char *format, va_list arguments)
{
    auto *file = static_cast<MemoryFile *>(userData);
    if (!file->message[0])
        std::vsnprintf(file->message, sizeof file->message, format, arguments);
    return 1;
}

// Warnings are dropped.
int onWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct TiffClose
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

// The options are needed only while opening, so they are freed straight away. The handle is null
// on failure. The MemoryFile must outlive the handle, because libtiff keeps its address for I/O
// and messages.
TiffHandle open(MemoryFile &file, const char *mode)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &file);
    TIFF *tiff = TIFFClientOpenExt("memory", mode, &file, memoryRead, memoryWrite, memorySeek, memoryClose,
                                   memorySize, memoryMap, memoryUnmap, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tiff);
}

QString why(const MemoryFile &file, const char *fallback)
{
    return QString::fromLocal8Bit(file.message[0] ? file.message : fallback);
}

} // namespace

namespace Tiff {

Info readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata)
{
    return readMemory(CodecSupport::readWholeFile(path), path, target, metadata);
}

Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata)
{
    MemoryFile file;
    file.bytes = data;
    // "r" reads; "m" tells libtiff not to try mapping the file.
    TiffHandle tiff = open(file, "rm");
    if (!tiff)
        CodecIO::failRead(name, why(file, "not a TIFF file, or a damaged one"));
    Info info;
    // Width and height start at 0, so a missing tag fails the check below; bits falls back to
    // libtiff's default.
    uint32_t width = 0, height = 0;
    uint16_t bits = 8;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    if (width == 0 || height == 0)
        CodecIO::failRead(name, QStringLiteral("the picture has no size"));
    // Checked before the raster of width × height words is allocated.
    CodecIO::checkSize(name, width, height);
    info.width = int(width);
    info.height = int(height);
    info.bits = bits;
    char reason[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), reason))
        CodecIO::failRead(name, QStringLiteral("this kind of TIFF is not supported (%1)").arg(QString::fromLocal8Bit(reason)));

    if (metadata) {
        *metadata = PhotoMetadata();
        uint32_t count = 0;
        void *block = nullptr;
        // The block belongs to libtiff and is gone once the handle closes, so it is copied into
        // the metadata.
        if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &count, &block) && block && count > 0)
            metadata->icc = QByteArray(static_cast<const char *>(block), qsizetype(count));
        if (TIFFGetField(tiff.get(), TIFFTAG_XMLPACKET, &count, &block) && block && count > 0)
            metadata->xmp = QByteArray(static_cast<const char *>(block), qsizetype(count));
    }

    // libtiff's RGBA interface reads every layout and compression it knows;
    // its alpha comes premultiplied.
    std::vector<uint32_t> raster;
    raster.resize(size_t(width) * size_t(height));
    // ORIENTATION_TOPLEFT makes raster row 0 the top of the picture whatever the file's
    // orientation; the final 1 stops at the first error.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        CodecIO::failRead(name, why(file, "the picture data is damaged or truncated"));
    TSBitmap picture;
    picture.reset(info.width, info.height, TSBitmap::pf24bit, false);
    for (int y = 0; y < info.height; ++y) {
        const uint32_t *in = raster.data() + size_t(y) * width;
        unsigned char *out = picture.scanLine(y);
        for (int x = 0; x < info.width; ++x, out += 3) {
            const uint32_t p = in[x];
            // The colour is premultiplied, so adding 255 − A lays it over white. Example: red 128
            // with A 128 gives 128 + 127 = 255, and blue 0 gives 127. The min caps sums above 255.
            const unsigned white = 255 - TIFFGetA(p);
            // Bytes go out in B, G, R order.
            out[0] = (unsigned char)std::min(255u, TIFFGetB(p) + white);
            out[1] = (unsigned char)std::min(255u, TIFFGetG(p) + white);
            out[2] = (unsigned char)std::min(255u, TIFFGetR(p) + white);
        }
    }
    // Frees the raster before the picture is handed over, lowering peak memory.
    raster = std::vector<uint32_t>();
    // Every directory counts as a page; only the first was decoded.
    info.pages = std::max<int>(1, int(TIFFNumberOfDirectories(tiff.get())));
    target.adoptPixels(std::move(picture));
    return info;
}

void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, const PhotoMetadata *metadata)
{
    TSBitmap converted;
    const TSBitmap *source = &bitmap;
    // A palette bitmap is written from a 24-bit copy; any other bitmap is read as it stands.
    if (bitmap.isPalette()) {
        converted.Assign(bitmap);
        converted.setPixelFormat(TSBitmap::pf24bit);
        source = &converted;
    }
    if (source->isEmpty())
        CodecIO::failWrite(name, QStringLiteral("the picture is empty"));
    MemoryFile file;
    {
        TiffHandle tiff = open(file, "w");
        if (!tiff)
            CodecIO::failWrite(name, why(file, "libtiff could not start the file"));
        TIFF *t = tiff.get();
        const uint32_t width = uint32_t(source->width());
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(source->height()));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
        TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
        // Called after the size and sample tags are set, because libtiff derives its default strip
        // height from them.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        if (metadata && !metadata->icc.isEmpty())
            TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(metadata->icc.size()), metadata->icc.constData());
        if (metadata && !metadata->xmp.isEmpty())
            TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(metadata->xmp.size()), metadata->xmp.constData());
        std::vector<unsigned char> row(size_t(width) * 3);
        for (int y = 0; y < source->height(); ++y) {
            // libtiff takes RGB samples for PHOTOMETRIC_RGB, while the bitmap rows are BGR.
            CodecSupport::bgrToRgb(source->scanLine(y), row.data(), int(width));
            // Rows are passed in increasing order, which compressed scanline writing requires.
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
                CodecIO::failWrite(name, why(file, "libtiff could not write a row"));
        }
        // Writes the directory holding the tags set above; without it the file has no readable
        // picture.
        if (!TIFFWriteDirectory(t))
            CodecIO::failWrite(name, why(file, "libtiff could not finish the file"));
    }
    CodecSupport::writeAll(device, file.bytes, name);
}

} // namespace Tiff
