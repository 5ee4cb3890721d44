/*
 * Reads and writes still WebP pictures with libwebp, carrying EXIF, XMP and ICC blocks through
 * libwebp's demuxer and muxer. Reading first asks for the bitstream's features, rejecting
 * truncated, non-WebP and animated input. A picture without alpha decodes straight into the
 * bitmap's BGR rows; one with alpha goes through an RGBA buffer laid over white. Writing encodes
 * the BGR rows at a quality clamped to 1..100 and, only when some block is present, rebuilds the
 * file through the muxer so those chunks sit beside the image.
 */
#include "model/codecs/webpcodec.h"

#include "model/codecs/codecio.h"
#include "model/codecs/codecsupport.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"

#include <QIODevice>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace {

// Takes the first chunk with the given four-character code, or an empty array when there is none.
// The bytes are copied because the iterator points into memory the demuxer owns.
QByteArray chunk(WebPDemuxer *demux, const char *fourcc)
{
    WebPChunkIterator iterator;
    QByteArray data;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &iterator)) {
        data = QByteArray(reinterpret_cast<const char *>(iterator.chunk.bytes), qsizetype(iterator.chunk.size));
        WebPDemuxReleaseChunkIterator(&iterator);
    }
    return data;
}

void readMetadata(const QByteArray &file, PhotoMetadata &metadata)
{
    WebPData data{reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size())};
    WebPDemuxer *demux = WebPDemux(&data);
    // A file the demuxer cannot parse leaves the metadata as the caller reset it.
    if (!demux)
        return;
    metadata.exif = chunk(demux, "EXIF");
    // Some writers keep JPEG's "Exif\0\0" in front of the TIFF structure.
    if (metadata.exif.startsWith(QByteArrayLiteral("Exif\0\0")))
        metadata.exif.remove(0, 6);
    metadata.xmp = chunk(demux, "XMP ");
    metadata.icc = chunk(demux, "ICCP");
    WebPDemuxDelete(demux);
}

} // namespace

namespace Webp {

Info readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata)
{
    return readMemory(CodecSupport::readWholeFile(path), path, target, metadata);
}

Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    const size_t size = size_t(data.size());
    WebPBitstreamFeatures features;
    // Reads only the headers, so truncation and animation are caught before any pixel work.
    const VP8StatusCode status = WebPGetFeatures(bytes, size, &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        CodecIO::failRead(name, QStringLiteral("the file is truncated"));
    if (status != VP8_STATUS_OK)
        CodecIO::failRead(name, QStringLiteral("not a WebP picture, or a damaged one"));
    if (features.has_animation)
        CodecIO::failRead(name, QStringLiteral("an animated WebP is not supported (convert its first frame first)"));
    Info info;
    info.width = features.width;
    info.height = features.height;
    info.alpha = features.has_alpha != 0;
    CodecIO::checkSize(name, info.width, info.height);

    TSBitmap picture;
    picture.reset(info.width, info.height, TSBitmap::pf24bit, false);
    if (info.alpha) {
        // Four bytes a pixel, rows packed. Example: width 100 gives 400-byte rows and a 400 ×
        // height buffer.
        const qsizetype stride = qsizetype(info.width) * 4;
        std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(stride) * size_t(info.height)]);
        if (!WebPDecodeRGBAInto(bytes, size, rgba.get(), size_t(stride) * size_t(info.height), int(stride)))
            CodecIO::failRead(name, QStringLiteral("the picture data is damaged or truncated"));
        for (int y = 0; y < info.height; ++y)
            CodecSupport::rgbaOverWhite(rgba.get() + stride * y, picture.scanLine(y), info.width);
    } else {
        // The bitmap's rows lie one after the other, so libwebp decodes
        // straight into them.
        if (!WebPDecodeBGRInto(bytes, size, picture.scanLine(0),
                               size_t(picture.bytesPerLine()) * size_t(info.height), picture.bytesPerLine()))
            CodecIO::failRead(name, QStringLiteral("the picture data is damaged or truncated"));
    }
    // Read after the pixels decode, so a damaged picture fails before the metadata is touched.
    if (metadata) {
        *metadata = PhotoMetadata();
        readMetadata(data, *metadata);
    }
    target.adoptPixels(std::move(picture));
    return info;
}

void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, int quality,
           const PhotoMetadata *metadata)
{
    TSBitmap converted;
    const TSBitmap *source = &bitmap;
    if (bitmap.isPalette()) {
        converted.Assign(bitmap);
        converted.setPixelFormat(TSBitmap::pf24bit);
        source = &converted;
    }
    // Checked before encoding so the message can give the actual size.
    if (source->width() > kMaxSide || source->height() > kMaxSide)
        CodecIO::failWrite(name, QStringLiteral("a WebP picture holds at most %1 pixels on a side, this one is %2 × %3")
                                     .arg(kMaxSide)
                                     .arg(source->width())
                                     .arg(source->height()));
    if (source->isEmpty())
        CodecIO::failWrite(name, QStringLiteral("the picture is empty"));
    uint8_t *output = nullptr;
    // Like the reader, this relies on the rows lying one after another from scanLine(0) at
    // bytesPerLine apart. A result of 0 means failure.
    const size_t size = WebPEncodeBGR(source->scanLine(0), source->width(), source->height(),
                                      source->bytesPerLine(), float(std::clamp(quality, 1, 100)), &output);
    if (size == 0 || !output)
        CodecIO::failWrite(name, QStringLiteral("the WebP encoder failed"));
    // The output belongs to libwebp, so it is copied before WebPFree.
    QByteArray encoded(reinterpret_cast<const char *>(output), qsizetype(size));
    WebPFree(output);

    // Without any block the plain bitstream is written and no muxer is made.
    const bool blocks = metadata && (!metadata->exif.isEmpty() || !metadata->xmp.isEmpty() || !metadata->icc.isEmpty());
    if (blocks) {
        WebPMux *mux = WebPMuxNew();
        const WebPData image{reinterpret_cast<const uint8_t *>(encoded.constData()), size_t(encoded.size())};
        // Copy flag 0: the muxer refers to encoded's bytes, so they must stay unchanged until
        // assembly. Each later step runs only while every earlier one succeeded.
        bool ok = mux && WebPMuxSetImage(mux, &image, 0) == WEBP_MUX_OK;
        // Empty blocks are skipped; copy flag 1 makes the muxer keep its own copy of each block.
        const auto add = [&](const char *fourcc, const QByteArray &block) {
            if (!ok || block.isEmpty())
                return;
            const WebPData data{reinterpret_cast<const uint8_t *>(block.constData()), size_t(block.size())};
            ok = WebPMuxSetChunk(mux, fourcc, &data, 1) == WEBP_MUX_OK;
        };
        add("ICCP", metadata->icc);
        add("EXIF", metadata->exif);
        add("XMP ", metadata->xmp);
        // Starts empty so it can be cleared on every path, including when assembly never ran.
        WebPData assembled{nullptr, 0};
        if (ok)
            ok = WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
        if (ok)
            encoded = QByteArray(reinterpret_cast<const char *>(assembled.bytes), qsizetype(assembled.size));
        WebPDataClear(&assembled);
        WebPMuxDelete(mux);
        // Any failed step fails the whole write rather than writing the picture without its
        // blocks.
        if (!ok)
            CodecIO::failWrite(name, QStringLiteral("the information blocks could not be added"));
    }
    CodecSupport::writeAll(device, encoded, name);
}

} // namespace Webp
