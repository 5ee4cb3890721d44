// libFuzzer target for the photo information a burn carries: the JPEG and
// PNG readers with metadata on, then metadataFor for both written types
// under every policy (libexiv2 parsing the EXIF, XMP and IPTC the file
// holds), then the writers. The first byte chooses how the rest is taken:
// even, as a JPEG or PNG file; odd, as a bare EXIF block.
#include "model/codecs/codecs.h"
#include "model/codecs/jpegdecoder.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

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
                if (kind == ImageKind::Jpeg)
                    Jpeg::write(picture, buffer, QStringLiteral("out.jpg"), 90, &blocks);
                else
                    Png::write(picture, buffer, QStringLiteral("out.png"), &blocks);
            } catch (const StampelError &) {
            }
        }
    }
    return 0;
}
