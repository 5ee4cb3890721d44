// libFuzzer target for the JPEG reader: open (header, EXIF), then the whole
// upright picture, as Jpeg::readMemory does.
#include "model/codecs/jpegdecoder.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        JpegDecoder decoder;
        decoder.openMemory(bytes, QStringLiteral("fuzz.jpg"));
        TSBitmap target;
        decoder.readImage(target);
        decoder.finish();
    } catch (const StampelError &) {
    }
    return 0;
}
