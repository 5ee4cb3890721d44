// libFuzzer target for the PNG reader.
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Headers may claim up to 2^28 pixels, and the target takes that size
    // before the first row is read: skip large ones (IHDR is always first,
    // width and height at bytes 16 to 23), as they cost seconds per input.
    if (size >= 24) {
        auto be32 = [&](std::size_t at) {
            return std::uint64_t(data[at]) << 24 | std::uint64_t(data[at + 1]) << 16 | std::uint64_t(data[at + 2]) << 8
                 | data[at + 3];
        };
        if (be32(16) * be32(20) > 2'000'000)
            return 0;
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TSBitmap target;
        Png::readMemory(bytes, QStringLiteral("fuzz.png"), target);
    } catch (const StampelError &) {
    }
    return 0;
}
