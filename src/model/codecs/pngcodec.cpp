#include "model/codecs/codecs.h"

#include "model/codecs/codecio.h"
#include "model/codecs/exiforientation.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "platform/pixelmemory.h"
#include "platform/files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringDecoder>

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// libpng reports errors through a callback that must not return; ours
// longjmps back to a setjmp taken in pngGuard around the libpng calls, and
// the C++ caller throws. Between the two there are only libpng's C frames and
// our read and write callbacks, which hold no objects with destructors.

namespace {

// Chunks of information that libpng warned about (and so may have skipped).
enum DamagedChunk : unsigned { DamagedIccp = 1, DamagedExif = 2, DamagedText = 4, DamagedTooLarge = 8 };

// The colour chunks carried over as they stand: libpng is asked to treat
// them as unknown, so that it neither checks them against each other (it
// would drop a gamma that disagrees with sRGB) nor needs to know cICP.
const png_byte kColourChunks[] = "gAMA\0cHRM\0sRGB\0cICP";
constexpr int kColourChunkCount = 4;

// The largest ancillary chunk read (a larger one is refused before
// anything of its size is allocated), and the most a compressed one may
// expand to (beyond it, it is left out): well beyond the largest ICC
// profile or XMP packet that cameras and editors write.
constexpr png_alloc_size_t kMaxChunkBytes = 32u << 20;

struct PngContext
{
    QIODevice *device = nullptr;
    char message[256] = {};
    unsigned damaged = 0; // DamagedChunk flags
};

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    auto *context = static_cast<PngContext *>(png_get_error_ptr(png));
    if (!context->message[0])
        std::snprintf(context->message, sizeof context->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp png, png_const_charp message)
{
    // Warnings concern ancillary chunks that libpng skipped; the picture is
    // whole. Those about information chunks start with the chunk's name; the
    // reader says which it lost.
    auto *context = static_cast<PngContext *>(png_get_error_ptr(png));
    if (std::strncmp(message, "iCCP", 4) == 0)
        context->damaged |= DamagedIccp;
    else if (std::strncmp(message, "eXIf", 4) == 0)
        context->damaged |= DamagedExif;
    else if (std::strncmp(message, "tEXt", 4) == 0 || std::strncmp(message, "zTXt", 4) == 0
             || std::strncmp(message, "iTXt", 4) == 0)
        context->damaged |= DamagedText;
    // A chunk longer than the limit is refused before libpng allocates it:
    // it would otherwise go on to take what the chunk claims.
    if (std::strstr(message, "chunk data is too large")) {
        std::snprintf(context->message, sizeof context->message,
                      "a chunk claims more than the %u MB an information chunk may hold",
                      unsigned(kMaxChunkBytes >> 20));
        png_error(png, context->message);
    }
    // Compressed text or a profile that would expand beyond the limit is
    // left out.
    if (std::strstr(message, "too large") || std::strstr(message, "out of memory")
        || std::strstr(message, "exceeds"))
        context->damaged |= DamagedTooLarge;
}

void pngRead(png_structp png, png_bytep data, size_t length)
{
    auto *context = static_cast<PngContext *>(png_get_io_ptr(png));
    const qint64 got = context->device->read(reinterpret_cast<char *>(data), qint64(length));
    if (got != qint64(length))
        png_error(png, got < 0 ? "the file could not be read" : "the file is truncated");
}

void pngWrite(png_structp png, png_bytep data, size_t length)
{
    auto *context = static_cast<PngContext *>(png_get_io_ptr(png));
    if (context->device->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length)) {
        // The device's own reason ("No space left on device"); the copy ends
        // before png_error jumps away.
        {
            const QByteArray reason = context->device->errorString().toLocal8Bit();
            std::snprintf(context->message, sizeof context->message, "%s", reason.constData());
        }
        png_error(png, "the file could not be written");
    }
}

void pngFlush(png_structp) {}

template <class Step>
bool pngGuard(png_structp png, const Step &step)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    step();
    return true;
}

// a·source + (1 − a)·background, exact at a = 0 and a = 255.
inline unsigned char blend(unsigned source, unsigned background, unsigned alpha)
{
    return (unsigned char)((source * alpha + background * (255 - alpha) + 127) / 255);
}

void blendRow(const unsigned char *bgra, unsigned char *bgr, int width)
{
    for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        const unsigned a = bgra[3];
        if (a == 255) {
            bgr[0] = bgra[0];
            bgr[1] = bgra[1];
            bgr[2] = bgra[2];
        } else if (a != 0) {
            bgr[0] = blend(bgra[0], bgr[0], a);
            bgr[1] = blend(bgra[1], bgr[1], a);
            bgr[2] = blend(bgra[2], bgr[2], a);
        }
    }
}

// Everything that lives across a longjmp is here, in the caller's frame.
struct PngReader
{
    PngContext context;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0;
    int channels = 3;
    int passes = 1;
    PixelMemory alphaRows; // one row, or the whole picture when interlaced

    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

const char kXmpKeyword[] = "XML:com.adobe.xmp";
const char kRawProfile[] = "Raw profile type ";

// The "raw profile" texts other programs store blocks in: a newline, the
// profile's type, a newline, its length in bytes, then its bytes in
// hexadecimal over lines of 72 digits. Sets `ok` to whether all of it was
// there.
QByteArray fromRawProfile(const QByteArray &text, bool &ok)
{
    ok = false;
    qsizetype at = 0;
    while (at < text.size() && std::isspace(uchar(text[at])))
        ++at;
    at = text.indexOf('\n', at); // past the type
    if (at < 0)
        return QByteArray();
    while (at < text.size() && std::isspace(uchar(text[at])))
        ++at;
    qint64 length = 0;
    while (at < text.size() && std::isdigit(uchar(text[at])) && length <= text.size())
        length = length * 10 + (text[at++] - '0');
    if (length <= 0 || length > text.size())
        return QByteArray();
    QByteArray data;
    data.reserve(qsizetype(length));
    int high = -1;
    for (; at < text.size() && data.size() < length; ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (std::isspace(uchar(c)))
            continue;
        else
            return QByteArray();
        if (high < 0) {
            high = digit;
        } else {
            data += char(high << 4 | digit);
            high = -1;
        }
    }
    ok = data.size() == length;
    return data;
}

QByteArray toRawProfile(const char *type, const QByteArray &data)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(data.size() * 2 + data.size() / 36 + 32);
    text += '\n';
    text += type;
    text += '\n';
    text += QByteArray::number(data.size()).rightJustified(8, ' ');
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i % 36 == 0)
            text += '\n';
        text += hex[uchar(data[i]) >> 4];
        text += hex[uchar(data[i]) & 15];
    }
    text += '\n';
    return text;
}

QByteArray withoutExifSignature(const QByteArray &exif)
{
    return exif.startsWith(QByteArray("Exif\0\0", 6)) ? exif.mid(6) : exif;
}

// The information chunks libpng has read into `info` (those after the
// picture data too, once png_read_end has run).
void readPngMetadata(png_structp png, png_infop info, unsigned damaged, PhotoMetadata &metadata)
{
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileLength) && profile)
        metadata.icc = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileLength));

    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) && exif)
        metadata.exif = withoutExifSignature(QByteArray(reinterpret_cast<const char *>(exif), qsizetype(exifLength)));

    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    bool damagedProfile = false;
    for (int i = 0; i < count; ++i) {
        const png_text &t = texts[i];
        const QByteArray keyword(t.key);
        const bool international = t.compression == PNG_ITXT_COMPRESSION_NONE || t.compression == PNG_ITXT_COMPRESSION_zTXt;
        const QByteArray bytes(t.text, qsizetype(international ? t.itxt_length : t.text_length));
        if (keyword == kXmpKeyword) {
            if (metadata.xmp.isEmpty())
                metadata.xmp = bytes;
            continue;
        }
        if (keyword.startsWith(kRawProfile)) {
            const QByteArray type = keyword.mid(qsizetype(sizeof kRawProfile - 1)).toLower();
            bool ok = false;
            const QByteArray data = fromRawProfile(bytes, ok);
            if (!ok) {
                damagedProfile = damagedProfile || type == "exif" || type == "app1" || type == "iptc" || type == "xmp";
                continue;
            }
            if ((type == "exif" || type == "app1") && metadata.exif.isEmpty()) {
                metadata.exif = withoutExifSignature(data);
            } else if (type == "iptc" && metadata.iptc.isEmpty()) {
                // Photoshop's resources, or the datasets themselves.
                bool resourcesDamaged = false;
                metadata.iptc = data.startsWith("8BIM") ? iptcFromPhotoshopResources(data, resourcesDamaged) : data;
                damagedProfile = damagedProfile || resourcesDamaged;
            } else if (type == "xmp" && metadata.xmp.isEmpty()) {
                metadata.xmp = data;
            }
            continue;
        }
        PhotoText text{keyword, international ? bytes : QString::fromLatin1(bytes).toUtf8(), {}, {}};
        if (international) {
            text.language = QByteArray(t.lang ? t.lang : "");
            text.translatedKeyword = QByteArray(t.lang_key ? t.lang_key : "");
        }
        metadata.texts << text;
    }

    png_unknown_chunkp unknown = nullptr;
    const int unknowns = png_get_unknown_chunks(png, info, &unknown);
    for (int i = 0; i < unknowns; ++i) {
        const png_unknown_chunk &chunk = unknown[i];
        const quint32 type = quint32(chunk.name[0]) << 24 | quint32(chunk.name[1]) << 16 | quint32(chunk.name[2]) << 8
                           | quint32(chunk.name[3]);
        metadata.pngChunks << PhotoSegment{int(type), QByteArray(reinterpret_cast<const char *>(chunk.data),
                                                                 qsizetype(chunk.size))};
    }

    png_uint_32 xDensity = 0, yDensity = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xDensity, &yDensity, &unit) && xDensity > 0 && yDensity > 0) {
        if (unit == PNG_RESOLUTION_METER) {
            // Dots per metre to dots per inch, as JFIF and print programs
            // count them.
            metadata.densityUnit = 1;
            metadata.xDensity = int(std::clamp<double>(xDensity * 0.0254 + 0.5, 1, 65535));
            metadata.yDensity = int(std::clamp<double>(yDensity * 0.0254 + 0.5, 1, 65535));
        } else if (xDensity <= 65535 && yDensity <= 65535) {
            metadata.densityUnit = 0;
            metadata.xDensity = int(xDensity);
            metadata.yDensity = int(yDensity);
        }
    }

    if ((damaged & DamagedIccp) && metadata.icc.isEmpty())
        metadata.dropped << QStringLiteral("the colour profile is damaged and was left out");
    if ((damaged & DamagedExif) && metadata.exif.isEmpty())
        metadata.dropped << QStringLiteral("the EXIF block is damaged and was left out");
    if (damaged & DamagedText)
        metadata.dropped << QStringLiteral("a text chunk (XMP or a comment) is damaged and was left out");
    if (damagedProfile)
        metadata.dropped << QStringLiteral("a raw profile text (EXIF, IPTC or XMP) is damaged and was left out");
    if (damaged & DamagedTooLarge)
        metadata.dropped << QStringLiteral("a chunk of information beyond %1 MB was left out").arg(kMaxChunkBytes >> 20);
}

// What Png::write sets on its info before the picture: the texts point
// into `storage`, which lives as long as they do.
struct PngMetadataChunks
{
    QByteArrayList storage;
    std::vector<png_text> texts;

    void addText(const QByteArray &keyword, const QByteArray &utf8, bool compress, const QByteArray &language = {},
                 const QByteArray &translatedKeyword = {})
    {
        // A text ends at its first NUL, in PNG as in C.
        QByteArray text = utf8.left(utf8.indexOf('\0') < 0 ? utf8.size() : utf8.indexOf('\0'));
        png_text t{};
        const QString decoded = QString::fromUtf8(text);
        // A language tag or translated keyword has a place in iTXt only.
        const bool latin1 = language.isEmpty() && translatedKeyword.isEmpty()
                         && std::all_of(decoded.begin(), decoded.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (latin1) {
            text = decoded.toLatin1();
            t.compression = compress ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        } else {
            t.compression = compress ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
        }
        storage << keyword << text;
        t.key = storage[storage.size() - 2].data();
        t.text = storage.last().data();
        if (latin1) {
            t.text_length = size_t(storage.last().size());
        } else {
            t.itxt_length = size_t(storage.last().size());
            storage << language << translatedKeyword;
            t.lang = storage[storage.size() - 2].data();
            t.lang_key = storage.last().data();
        }
        texts.push_back(t);
    }

    explicit PngMetadataChunks(const PhotoMetadata &metadata)
    {
        // Room for all, so that the pointers into `storage` stay put.
        storage.reserve(4 * (metadata.texts.size() + 2));
        if (!metadata.xmp.isEmpty()) {
            // Uncompressed, so that programs that scan for the packet find it.
            storage << QByteArray(kXmpKeyword) << metadata.xmp;
            png_text t{};
            t.compression = PNG_ITXT_COMPRESSION_NONE;
            t.key = storage[storage.size() - 2].data();
            t.text = storage.last().data();
            t.itxt_length = size_t(storage.last().size());
            texts.push_back(t);
        }
        if (!metadata.iptc.isEmpty())
            addText(QByteArray(kRawProfile) + "iptc", toRawProfile("iptc", photoshopResourceOfIptc(metadata.iptc)), true);
        for (const PhotoText &text : metadata.texts)
            addText(text.keyword, text.text, text.text.size() > 1024, text.language, text.translatedKeyword);
    }
};

// Turns a picture stored in EXIF orientation `o` upright. Stored pixel
// (sx, sy) goes to
//   2: (ws-1-sx, sy)  3: (ws-1-sx, hs-1-sy)  4: (sx, hs-1-sy)
//   5: (sy, sx)       6: (hs-1-sy, sx)       7: (hs-1-sy, ws-1-sx)  8: (sy, ws-1-sx).
void turnUpright(TSBitmap &picture, int o)
{
    const TSBitmap stored(picture);
    const int ws = stored.width(), hs = stored.height();
    const bool side = o >= 5;
    picture.reset(side ? hs : ws, side ? ws : hs, TSBitmap::pf24bit, false);
    for (int sy = 0; sy < hs; ++sy) {
        const unsigned char *from = stored.scanLine(sy);
        for (int sx = 0; sx < ws; ++sx) {
            int x = sx, y = sy;
            switch (o) {
            case 2: x = ws - 1 - sx; break;
            case 3: x = ws - 1 - sx; y = hs - 1 - sy; break;
            case 4: y = hs - 1 - sy; break;
            case 5: x = sy; y = sx; break;
            case 6: x = hs - 1 - sy; y = sx; break;
            case 7: x = hs - 1 - sy; y = ws - 1 - sx; break;
            case 8: x = sy; y = ws - 1 - sx; break;
            default: break;
            }
            std::memcpy(picture.scanLine(y) + 3 * x, from + 3 * sx, 3);
        }
    }
}

bool isGray(const TSBitmap &bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        const unsigned char *p = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    return true;
}

void readPng(QIODevice &device, const QString &name, TSBitmap &target, PhotoMetadata *metadata)
{
    if (device.size() == 0)
        CodecIO::failRead(name, QStringLiteral("the file is empty"));
    PngReader r;
    r.context.device = &device;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.context, pngError, pngWarning);
    if (!r.png || !(r.info = png_create_info_struct(r.png)))
        CodecIO::failRead(name, QStringLiteral("out of memory"));
    png_set_read_fn(r.png, &r.context, pngRead);
    const auto fail = [&] { CodecIO::failRead(name, QString::fromLocal8Bit(r.context.message)); };
    // A few bytes of file may claim a gigabyte of text: see pngWarning.
    // Picture data is limited by the picture's size instead.
    png_set_chunk_malloc_max(r.png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(r.png, metadata ? PNG_HANDLE_CHUNK_ALWAYS : PNG_HANDLE_CHUNK_NEVER, kColourChunks,
                                kColourChunkCount);

    if (!pngGuard(r.png, [&] {
            png_read_info(r.png, r.info);
            r.width = png_get_image_width(r.png, r.info);
            r.height = png_get_image_height(r.png, r.info);
        }))
        fail();
    CodecIO::checkSize(name, r.width, r.height);
    // The orientation of an eXIf chunk before the picture data, as JPEG's:
    // the picture is turned upright once read.
    int orientation = 1;
    {
        png_bytep exif = nullptr;
        png_uint_32 exifLength = 0;
        if (png_get_eXIf_1(r.png, r.info, &exifLength, &exif) && exif) {
            QByteArray block("Exif\0\0", 6);
            block += withoutExifSignature(QByteArray(reinterpret_cast<const char *>(exif), qsizetype(exifLength)));
            orientation = exifOrientation(reinterpret_cast<const unsigned char *>(block.constData()), size_t(block.size()));
        }
    }

    if (!pngGuard(r.png, [&] {
            const int colorType = png_get_color_type(r.png, r.info);
            const int bitDepth = png_get_bit_depth(r.png, r.info);
            if (colorType == PNG_COLOR_TYPE_PALETTE)
                png_set_palette_to_rgb(r.png);
            if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
                png_set_expand_gray_1_2_4_to_8(r.png);
            if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
                png_set_tRNS_to_alpha(r.png);
            if (bitDepth == 16)
                png_set_scale_16(r.png);
            if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
                png_set_gray_to_rgb(r.png);
            png_set_bgr(r.png);
            r.passes = png_set_interlace_handling(r.png);
            png_read_update_info(r.png, r.info);
            r.channels = png_get_channels(r.png, r.info);
        }))
        fail();
    if (r.channels != 3 && r.channels != 4)
        CodecIO::failRead(name, QStringLiteral("unsupported PNG pixel layout"));

    // The picture is drawn over the target: a palette target becomes true
    // colour, and the target takes the picture's size, new area in its brush
    // colour. An empty target (a burn's, a new bitmap) is not filled first:
    // its rows are filled (where alpha needs the background) as the file
    // delivers them, so that a file whose header claims a huge picture it
    // does not hold fails before it costs that memory.
    const int width = int(r.width), height = int(r.height);
    const bool fresh = target.isEmpty();
    if (fresh) {
        target.reset(width, height, TSBitmap::pf24bit, false);
    } else {
        if (target.isPalette())
            target.setPixelFormat(TSBitmap::pf24bit);
        target.setSize(width, height);
    }
    const auto background = [&](int y) {
        if (fresh)
            target.fillRow(y);
        return target.scanLine(y);
    };
    const size_t alphaRowBytes = size_t(width) * 4;
    if (r.channels == 4)
        r.alphaRows.reserve(alphaRowBytes * (r.passes > 1 ? size_t(height) : 1));

    // Opaque pictures are decoded straight into the target's rows; the
    // passes of an interlaced one fill in the same rows in turn.
    if (!pngGuard(r.png, [&] {
            for (int pass = 0; pass < r.passes; ++pass) {
                for (int y = 0; y < height; ++y) {
                    unsigned char *row = r.channels == 3 ? target.scanLine(y)
                                       : r.alphaRows.data() + (r.passes > 1 ? alphaRowBytes * size_t(y) : 0);
                    png_read_row(r.png, row, nullptr);
                    if (r.channels == 4 && r.passes == 1)
                        blendRow(row, background(y), width);
                }
            }
        }))
        fail();
    if (r.channels == 4 && r.passes > 1)
        for (int y = 0; y < height; ++y)
            blendRow(r.alphaRows.data() + alphaRowBytes * size_t(y), background(y), width);

    // Every pixel is in: a damaged or missing trailer cannot harm them. The
    // information chunks after the picture data come with it.
    (void)pngGuard(r.png, [&] { png_read_end(r.png, metadata ? r.info : nullptr); });
    if (metadata)
        readPngMetadata(r.png, r.info, r.context.damaged, *metadata);
    if (orientation != 1)
        turnUpright(target, orientation);
}

struct PngWriter
{
    PngContext context;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

} // namespace

namespace Png {

void readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata)
{
    QFile file;
    QString error;
    if (!Files::openRegularFile(file, path, &error))
        CodecIO::failRead(path, error);
    readPng(file, path, target, metadata);
}

void readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    readPng(buffer, name, target, metadata);
}

namespace {

// Writes `height` rows of `width` RGBA pixels (8 bits a channel, in the
// order blue, green, red, alpha), each filled into the buffer by `fillRow`.
template <class FillRow>
void writeRgba(int width, int height, QIODevice &device, const QString &name, const FillRow &fillRow)
{
    if (width <= 0 || height <= 0)
        CodecIO::failWrite(name, QStringLiteral("the picture is empty"));
    PngWriter w;
    w.context.device = &device;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.context, pngError, pngWarning);
    if (!w.png || !(w.info = png_create_info_struct(w.png)))
        CodecIO::failWrite(name, QStringLiteral("out of memory"));
    png_set_write_fn(w.png, &w.context, pngWrite, pngFlush);
    std::vector<unsigned char> row(size_t(width) * 4);
    if (!pngGuard(w.png, [&] {
            png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(w.png, w.info);
            png_set_bgr(w.png);
            for (int y = 0; y < height; ++y) {
                fillRow(y, row.data());
                png_write_row(w.png, row.data());
            }
            png_write_end(w.png, nullptr);
        }))
        CodecIO::failWrite(name, QString::fromLocal8Bit(w.context.message));
}

void writeKeyed(const TSBitmap &bitmap, QIODevice &device, const QString &name)
{
    const TColor key = bitmap.transparentColor() & 0xFFFFFF;
    writeRgba(bitmap.width(), bitmap.height(), device, name, [&](int y, unsigned char *row) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const TColor c = bitmap.pixel(x, y);
            unsigned char *p = row + 4 * x;
            p[0] = (unsigned char)colorBlue(c);
            p[1] = (unsigned char)colorGreen(c);
            p[2] = (unsigned char)colorRed(c);
            p[3] = (c & 0xFFFFFF) == key ? 0 : 255;
        }
    });
}

} // namespace

void writeKeyedFile(const TSBitmap &bitmap, const QString &path)
{
    if (!bitmap.transparent()) {
        writeFile(bitmap, path);
        return;
    }
    CodecIO::writeFile(path, [&](QIODevice &device, const QString &name) { writeKeyed(bitmap, device, name); });
}

void writeImageFile(const QImage &image, const QString &path)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    CodecIO::writeFile(path, [&](QIODevice &device, const QString &name) {
        writeRgba(straight.width(), straight.height(), device, name, [&](int y, unsigned char *row) {
            const auto *from = reinterpret_cast<const QRgb *>(straight.constScanLine(y));
            for (int x = 0; x < straight.width(); ++x) {
                row[4 * x] = static_cast<unsigned char>(qBlue(from[x]));
                row[4 * x + 1] = static_cast<unsigned char>(qGreen(from[x]));
                row[4 * x + 2] = static_cast<unsigned char>(qRed(from[x]));
                row[4 * x + 3] = static_cast<unsigned char>(qAlpha(from[x]));
            }
        });
    });
}

void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, const PhotoMetadata *metadata)
{
    if (bitmap.isEmpty())
        CodecIO::failWrite(name, QStringLiteral("the picture is empty"));
    PngWriter w;
    w.context.device = &device;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.context, pngError, pngWarning);
    if (!w.png || !(w.info = png_create_info_struct(w.png)))
        CodecIO::failWrite(name, QStringLiteral("out of memory"));
    png_set_write_fn(w.png, &w.context, pngWrite, pngFlush);

    // A palette PNG gets as many entries as its pixels use (padded with
    // black, which is what an index past the palette reads as), at most
    // what its depth holds.
    std::vector<png_color> palette;
    const int depth = bitmap.isPalette() ? int(bitmap.pixelFormat()) : 8;
    if (bitmap.isPalette()) {
        int highest = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            const unsigned char *row = bitmap.scanLine(y);
            highest = std::max(highest, int(*std::max_element(row, row + bitmap.width())));
        }
        const int entries = std::min(1 << depth, std::max<int>(highest + 1, int(bitmap.palette().size())));
        palette.resize(size_t(std::max(entries, 1)), png_color{0, 0, 0});
        for (int i = 0; i < std::min<int>(entries, int(bitmap.palette().size())); ++i) {
            const QRgb c = bitmap.palette()[i];
            palette[size_t(i)] = png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))};
        }
    }

    // zlib's level 3 with libpng's adaptive filters: for photos about three
    // times as fast as libpng's default level 6, and no larger (the longer
    // matches of the higher levels are rare in filtered photo rows).
    png_set_compression_level(w.png, 3);

    // A picture of grays only (a gray photo with a gray stampel) is written
    // as one channel, as gray photos are, unless a colour profile of RGB
    // pixels goes with it.
    const bool gray = !bitmap.isPalette() && (!metadata || metadata->icc.isEmpty()) && isGray(bitmap);
    std::vector<unsigned char> grayRow(gray ? size_t(bitmap.width()) : 0);

    const PhotoMetadata none;
    const PngMetadataChunks chunks(metadata ? *metadata : none);
    // The colour chunks, before the palette, as the format places them.
    std::vector<png_unknown_chunk> colour;
    for (const PhotoSegment &chunk : metadata ? metadata->pngChunks : none.pngChunks) {
        png_unknown_chunk c{};
        for (int i = 0; i < 4; ++i)
            c.name[i] = png_byte(quint32(chunk.marker) >> (24 - 8 * i));
        c.data = reinterpret_cast<png_bytep>(const_cast<char *>(chunk.payload.constData()));
        c.size = size_t(chunk.payload.size());
        c.location = PNG_HAVE_IHDR;
        colour.push_back(c);
    }
    if (!pngGuard(w.png, [&] {
            if (bitmap.isPalette()) {
                png_set_IHDR(w.png, w.info, png_uint_32(bitmap.width()), png_uint_32(bitmap.height()), depth,
                             PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                             PNG_FILTER_TYPE_DEFAULT);
                png_set_PLTE(w.png, w.info, palette.data(), int(palette.size()));
            } else {
                png_set_IHDR(w.png, w.info, png_uint_32(bitmap.width()), png_uint_32(bitmap.height()), 8,
                             gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            }
            if (metadata) {
                // A profile libpng finds fault with is left out, not a
                // failed burn (metadataFor has already left out the
                // damaged ones).
                png_set_benign_errors(w.png, 1);
                if (!metadata->icc.isEmpty())
                    png_set_iCCP(w.png, w.info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                                 reinterpret_cast<png_const_bytep>(metadata->icc.constData()),
                                 png_uint_32(metadata->icc.size()));
                if (!metadata->exif.isEmpty())
                    png_set_eXIf_1(w.png, w.info, png_uint_32(metadata->exif.size()),
                                   reinterpret_cast<png_bytep>(const_cast<char *>(metadata->exif.constData())));
                if (!chunks.texts.empty())
                    png_set_text(w.png, w.info, chunks.texts.data(), int(chunks.texts.size()));
                if (!colour.empty()) {
                    png_set_keep_unknown_chunks(w.png, PNG_HANDLE_CHUNK_ALWAYS, kColourChunks, kColourChunkCount);
                    png_set_unknown_chunks(w.png, w.info, colour.data(), int(colour.size()));
                }
                if (metadata->xDensity > 0 && metadata->yDensity > 0) {
                    // Inches and centimetres in dots per metre.
                    const double perMetre = metadata->densityUnit == 1 ? 1 / 0.0254
                                          : metadata->densityUnit == 2 ? 100 : 1;
                    png_set_pHYs(w.png, w.info, png_uint_32(metadata->xDensity * perMetre + 0.5),
                                 png_uint_32(metadata->yDensity * perMetre + 0.5),
                                 metadata->densityUnit == 0 ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
                }
            }
            png_write_info(w.png, w.info);
            if (bitmap.isPalette()) {
                // One index per byte in memory; libpng packs them to the depth.
                if (depth < 8)
                    png_set_packing(w.png);
            } else {
                png_set_bgr(w.png);
            }
            for (int y = 0; y < bitmap.height(); ++y) {
                if (gray) {
                    const unsigned char *from = bitmap.scanLine(y);
                    for (size_t x = 0; x < grayRow.size(); ++x)
                        grayRow[x] = from[3 * x];
                    png_write_row(w.png, grayRow.data());
                } else {
                    png_write_row(w.png, const_cast<png_bytep>(bitmap.scanLine(y)));
                }
            }
            png_write_end(w.png, nullptr);
        }))
        CodecIO::failWrite(name, QString::fromLocal8Bit(w.context.message));
}

void writeFile(const TSBitmap &bitmap, const QString &path)
{
    CodecIO::writeFile(path, [&](QIODevice &device, const QString &name) { write(bitmap, device, name); });
}

} // namespace Png
