// libFuzzer target for the photo information a burn carries: the JPEG and
// PNG readers with metadata on, then metadataFor for both written types
// under every policy (libexiv2 parsing the EXIF, XMP and IPTC the file
// holds), then the writers, whose JPEGs must read back with the very blocks
// written; a small JPEG also goes through the block editor, with its own
// orientation, as "Keep JPEG quality" writes it. The first byte chooses how
// the rest is taken: even, as a JPEG or PNG file; odd, as a bare EXIF block.
#include "model/codecs/codecs.h"
#include "model/codecs/jpegblockeditor.h"
#include "model/codecs/jpegdecoder.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A JPEG written with `blocks` holds them: read back, the same bytes (an
// empty comment is not written).
void checkWritten(const QByteArray &jpeg, const PhotoMetadata &blocks)
{
    PhotoMetadata read;
    try {
        JpegDecoder decoder;
        decoder.setReadMetadata(true);
        decoder.openMemory(jpeg, QStringLiteral("out.jpg"));
        read = decoder.metadata();
    } catch (const StampelError &) {
        std::abort(); // a file of our own that does not read
    }
    if (read.exif != blocks.exif || read.icc != blocks.icc || read.xmp != blocks.xmp || read.iptc != blocks.iptc)
        std::abort();
    QList<QByteArray> comments;
    for (const PhotoText &text : blocks.texts)
        if (!text.text.isEmpty())
            comments << text.text;
    if (read.texts.size() != comments.size())
        std::abort();
    for (qsizetype i = 0; i < comments.size(); ++i)
        if (read.texts[i].text != comments[i])
            std::abort();
}

void throughTheBlockEditor(const QByteArray &bytes, MetadataPolicy policy)
{
    JpegBlockEditor editor;
    editor.setReadMetadata(true);
    editor.openMemory(bytes, QStringLiteral("fuzz.jpg"));
    if (!editor.unsupported().isEmpty() || qint64(editor.storedWidth()) * editor.storedHeight() > (1 << 20))
        return;
    editor.readBlocks();
    const PhotoMetadata blocks = metadataFor(ImageKind::Jpeg, editor.metadata(), policy, editor.orientation(),
                                             editor.storedWidth(), editor.storedHeight());
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    editor.write(buffer, QStringLiteral("out.jpg"), blocks);
    checkWritten(out, blocks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    PhotoMetadata source;
    try {
        if (data[0] & 1) {
            source.exif = bytes;
        } else if (bytes.startsWith("\x89PNG")) {
            TSBitmap picture;
            Png::readMemory(bytes, QStringLiteral("fuzz.png"), picture, &source);
        } else {
            JpegDecoder decoder;
            decoder.setReadMetadata(true);
            decoder.openMemory(bytes, QStringLiteral("fuzz.jpg"));
            source = decoder.metadata();
        }
    } catch (const StampelError &) {
        return 0;
    }
    TSBitmap picture(8, 8);
    for (ImageKind kind : {ImageKind::Jpeg, ImageKind::Png}) {
        for (MetadataPolicy policy : {MetadataPolicy::Keep, MetadataPolicy::NoLocation}) {
            const PhotoMetadata blocks = metadataFor(kind, source, policy, 1 + data[0] % 8, 8, 8);
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            try {
                if (kind == ImageKind::Jpeg) {
                    Jpeg::write(picture, buffer, QStringLiteral("out.jpg"), 90, &blocks);
                    checkWritten(out, blocks);
                } else {
                    Png::write(picture, buffer, QStringLiteral("out.png"), &blocks);
                }
            } catch (const StampelError &) {
            }
        }
    }
    if (!(data[0] & 1) && !bytes.startsWith("\x89PNG")) {
        try {
            throughTheBlockEditor(bytes, data[0] & 2 ? MetadataPolicy::Keep : MetadataPolicy::NoLocation);
        } catch (const StampelError &) {
        }
    }
    return 0;
}
