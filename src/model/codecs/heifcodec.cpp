/*
 * Decodes the primary image of a HEIF or AVIF file through libheif into a 24-bit TSBitmap,
 * optionally gathering its EXIF, XMP and ICC data, and encodes a TSBitmap back through libheif's
 * HEVC or AV1 encoder. Each libheif object is held in a std::unique_ptr with a small deleter, so
 * it is released however a function is left. Reading runs from bytes to a context, then the
 * primary handle, then a decoded interleaved RGB plane, then row-by-row conversion into the
 * target. Writing runs the other way: BGR rows go into an RGB heif_image, which is encoded with
 * EXIF and XMP attached and streamed to a QIODevice through a writer callback.
 */
#include "model/codecs/heifcodec.h"

#include "model/codecs/codecio.h"
#include "model/codecs/codecsupport.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"

#include <QIODevice>

#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace {

// Each deleter hands its libheif object to the release call that matches it.
struct ContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleFree
{
    void operator()(const heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageFree
{
    void operator()(const heif_image *image) const { heif_image_release(image); }
};
struct EncoderFree
{
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<const heif_image_handle, HandleFree>;
using Image = std::unique_ptr<const heif_image, ImageFree>;
using Encoder = std::unique_ptr<heif_encoder, EncoderFree>;

QString reason(const heif_error &error)
{
    // A null or empty message from libheif falls back to a generic text.
    return QString::fromUtf8(error.message && *error.message ? error.message : "the file is damaged");
}

// libheif reports a file that is no HEIF in several ways; all say the same
// to the user.
void checkRead(const heif_error &error, const QString &name)
{
    // Any code other than heif_error_Ok becomes a read failure that names the file.
    if (error.code != heif_error_Ok)
        CodecIO::failRead(name, reason(error));
}

// Returns the first block of `type` whose content type matches (any, when `contentType` is null),
// whose size is 1 byte to 64 MiB, and that libheif hands over without error; otherwise an empty
// array.
QByteArray metadataBlock(const heif_image_handle *handle, const char *type, const char *contentType)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
    if (count <= 0)
        return QByteArray();
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    for (heif_item_id id : ids) {
        if (contentType && QByteArray(heif_image_handle_get_metadata_content_type(handle, id)) != contentType)
            continue;
        const size_t size = heif_image_handle_get_metadata_size(handle, id);
        // size_t(64) << 20 is 67108864 bytes; larger blocks are skipped rather than allocated.
        if (size == 0 || size > size_t(64) << 20)
            continue;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(handle, id, data.data()).code == heif_error_Ok)
            return data;
    }
    return QByteArray();
}

void readMetadata(const heif_image_handle *handle, PhotoMetadata &metadata)
{
    // HEIF's EXIF item starts with the offset of the TIFF header behind it.
    const QByteArray exif = metadataBlock(handle, "Exif", nullptr);
    if (exif.size() >= 4) {
        // Big-endian 32-bit offset: bytes 00 00 00 06 give 6, so the TIFF data starts at byte 10.
        const quint32 offset = (quint32(quint8(exif[0])) << 24) | (quint32(quint8(exif[1])) << 16)
            | (quint32(quint8(exif[2])) << 8) | quint32(quint8(exif[3]));
        // exif.size() is at least 4 here; the strict comparison leaves at least one byte after the
        // skipped offset.
        if (offset < quint32(exif.size() - 4))
            metadata.exif = exif.mid(4 + qsizetype(offset));
        else
            metadata.dropped << QStringLiteral("the EXIF block is damaged and was left out");
    }
    metadata.xmp = metadataBlock(handle, "mime", "application/rdf+xml");
    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(handle);
    // The same 64 MiB cap guards the colour profile's allocation.
    if (iccSize > 0 && iccSize < size_t(64) << 20) {
        QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            metadata.icc = icc;
    }
}

} // namespace

namespace Heif {

Info readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata)
{
    return readMemory(CodecSupport::readWholeFile(path), path, target, metadata);
}

Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata)
{
    Context context(heif_context_alloc());
    if (!context)
        CodecIO::failRead(name, QStringLiteral("out of memory"));
    // The limit is set before reading, so libheif refuses pictures wider or taller than TSBitmap
    // allows.
    heif_context_set_maximum_image_size_limit(context.get(), TSBitmap::kMaxSide);
    // Without copy, the context reads from `data`'s own buffer, so `data` must outlive the
    // context; both last until this function returns.
    checkRead(heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()),
                                                         nullptr),
              name);
    heif_image_handle *rawHandle = nullptr;
    checkRead(heif_context_get_primary_image_handle(context.get(), &rawHandle), name);
    Handle handle(rawHandle);

    Info info;
    info.width = heif_image_handle_get_width(handle.get());
    info.height = heif_image_handle_get_height(handle.get());
    // Clamped up to 8, so a smaller or negative report counts as an 8-bit picture.
    info.bits = std::max(heif_image_handle_get_luma_bits_per_pixel(handle.get()), 8);
    info.alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    if (info.width <= 0 || info.height <= 0)
        CodecIO::failRead(name, QStringLiteral("the picture has no size"));
    CodecIO::checkSize(name, info.width, info.height);

    const bool deep = info.bits > 8;
    // Deep pictures decode to 16-bit little-endian words a channel, e.g. 10 bits with alpha give
    // RRGGBBAA_LE; others give one byte a channel.
    const heif_chroma chroma = deep ? (info.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (info.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image *rawImage = nullptr;
    checkRead(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, nullptr), name);
    Image image(rawImage);
    // The transforms may have turned the picture: its size is the decoded one.
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        CodecIO::failRead(name, QStringLiteral("the picture could not be decoded"));
    CodecIO::checkSize(name, width, height);
    info.width = width;
    info.height = height;
    const int bits = deep ? heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) : 8;
    // For 10 bits, maximum is 1023; a word of 512 maps to (512 × 255 + 511) / 1023 = 128, and 1023
    // maps to 255.
    const unsigned maximum = (1u << std::clamp(bits, 8, 16)) - 1;

    TSBitmap picture;
    picture.reset(width, height, TSBitmap::pf24bit, false);
    const int channels = info.alpha ? 4 : 3;
    // Four bytes a pixel is room for the 8-bit channels of a deep row, with or without alpha.
    std::vector<unsigned char> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        // The stride can exceed the row's bytes, so each row starts at its own offset in the
        // plane.
        const uint8_t *in = plane + qsizetype(y) * stride;
        unsigned char *out = picture.scanLine(y);
        const unsigned char *rgb = in;
        if (deep) {
            const auto *words = reinterpret_cast<const uint16_t *>(in);
            for (int i = 0; i < width * channels; ++i)
                row[size_t(i)] = (unsigned char)((std::min<unsigned>(words[i], maximum) * 255 + maximum / 2) / maximum);
            rgb = row.data();
        }
        if (info.alpha) {
            CodecSupport::rgbaOverWhite(rgb, out, width);
        } else {
            for (int x = 0; x < width; ++x) {
                // Scanlines of pf24bit hold blue first, so red and blue trade places.
                out[3 * x] = rgb[3 * x + 2];
                out[3 * x + 1] = rgb[3 * x + 1];
                out[3 * x + 2] = rgb[3 * x];
            }
        }
    }
    if (metadata) {
        *metadata = PhotoMetadata();
        readMetadata(handle.get(), *metadata);
    }
    // `target` changes only once the whole picture has decoded.
    target.adoptPixels(std::move(picture));
    return info;
}

bool canWrite(bool avif)
{
    return heif_have_encoder_for_format(avif ? heif_compression_AV1 : heif_compression_HEVC) != 0;
}

namespace {

// Carries the device into the callback and the device's error text back out of it.
struct WriteTarget
{
    QIODevice *device;
    QString error;
};

// libheif calls this with encoded bytes; a short write records the device's message and returns an
// error so that libheif stops writing.
heif_error writeToDevice(heif_context *, const void *data, size_t size, void *userdata)
{
    auto *target = static_cast<WriteTarget *>(userdata);
    if (target->device->write(static_cast<const char *>(data), qint64(size)) != qint64(size)) {
        target->error = target->device->errorString();
        return heif_error{heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
    }
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void checkWrite(const heif_error &error, const QString &name)
{
    if (error.code != heif_error_Ok)
        CodecIO::failWrite(name, QString::fromUtf8(error.message ? error.message : "the encoder failed"));
}

} // namespace

void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, bool avif, int quality,
           const PhotoMetadata *metadata)
{
    const char *format = avif ? "AVIF" : "HEIC";
    // Checked before any work, so a missing encoder gives a clear message instead of a libheif
    // error.
    if (!canWrite(avif))
        CodecIO::failWrite(name, QStringLiteral("this system's libheif has no %1 encoder").arg(QLatin1String(format)));
    TSBitmap converted;
    const TSBitmap *source = &bitmap;
    // Palette pictures are converted in a copy; all others are read straight from `bitmap`.
    if (bitmap.isPalette()) {
        converted.Assign(bitmap);
        converted.setPixelFormat(TSBitmap::pf24bit);
        source = &converted;
    }
    const int width = source->width();
    const int height = source->height();
    if (width <= 0 || height <= 0)
        CodecIO::failWrite(name, QStringLiteral("the picture is empty"));

    heif_image *rawImage = nullptr;
    checkWrite(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage), name);
    std::unique_ptr<heif_image, ImageFree> image(rawImage);
    // One interleaved 8-bit plane holds three bytes a pixel in RGB order.
    checkWrite(heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8), name);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        CodecSupport::bgrToRgb(source->scanLine(y), plane + qsizetype(y) * stride, width);
    if (metadata && !metadata->icc.isEmpty())
        heif_image_set_raw_color_profile(image.get(), "prof", metadata->icc.constData(), size_t(metadata->icc.size()));

    Context context(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    checkWrite(heif_context_get_encoder_for_format(context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC,
                                                   &rawEncoder),
               name);
    Encoder encoder(rawEncoder);
    // Quality is clamped to libheif's range: 0 becomes 1, 150 becomes 100.
    checkWrite(heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 1, 100)), name);
    // The encoders' default settings take many seconds for a photo; faster
    // ones cost little in size. An encoder that does not know the parameter
    // keeps its default.
    if (avif)
        heif_encoder_set_parameter_integer(encoder.get(), "speed", 6);
    else
        heif_encoder_set_parameter_string(encoder.get(), "preset", "fast");
    heif_image_handle *rawHandle = nullptr;
    // The image is encoded first, because EXIF and XMP attach to the handle it yields.
    checkWrite(heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle), name);
    Handle handle(rawHandle);
    if (metadata && !metadata->exif.isEmpty())
        checkWrite(heif_context_add_exif_metadata(context.get(), handle.get(), metadata->exif.constData(),
                                                  int(metadata->exif.size())),
                   name);
    if (metadata && !metadata->xmp.isEmpty())
        checkWrite(heif_context_add_XMP_metadata(context.get(), handle.get(), metadata->xmp.constData(),
                                                 int(metadata->xmp.size())),
                   name);
    WriteTarget target{&device, QString()};
    // Version 1 of heif_writer, whose only callback is writeToDevice.
    heif_writer writer{1, writeToDevice};
    const heif_error error = heif_context_write(context.get(), &writer, &target);
    // The device's own error is reported ahead of libheif's, which after a failed write only
    // repeats "write failed".
    if (!target.error.isEmpty())
        CodecIO::failWrite(name, target.error);
    checkWrite(error, name);
}

} // namespace Heif
