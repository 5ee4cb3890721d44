// libFuzzer target for the GIF reader.
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The target takes the logical screen's size (bytes 6 to 9) before the
    // first row is read; skip large screens, and empty ones (which make the
    // first image's extent the size), as they cost seconds per input.
    if (size >= 10) {
        const unsigned width = data[6] | data[7] << 8, height = data[8] | data[9] << 8;
        if (width == 0 || height == 0 || std::uint64_t(width) * height > 2'000'000)
            return 0;
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TSBitmap target;
        Gif::readMemory(bytes, QStringLiteral("fuzz.gif"), target);
    } catch (const StampelError &) {
    }
    return 0;
}
