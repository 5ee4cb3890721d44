// libFuzzer target for the PNG reader. The checksum of every whole chunk is
// made right before the input is read: a mutated chunk would otherwise be
// refused for its checksum before the reader looks at it, and a changed
// width, say, would never be tried. A chunk cut short is left as it is.
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QByteArray>

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace {

void fixChecksums(QByteArray &png)
{
    auto u32 = [&png](qsizetype at) {
        return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint32_t(std::uint8_t(png[at + 1])) << 16
             | std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint8_t(png[at + 3]);
    };
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = u32(at);
        if (length > std::uint32_t(png.size() - at - 12))
            break;
        const auto *chunk = reinterpret_cast<const Bytef *>(png.constData() + at + 4);
        const std::uint32_t crc = std::uint32_t(crc32(crc32(0, nullptr, 0), chunk, uInt(length + 4)));
        const qsizetype end = at + 8 + qsizetype(length);
        for (int i = 0; i < 4; ++i)
            png[end + i] = char(crc >> (24 - 8 * i));
        at = end + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    fixChecksums(bytes);
    try {
        TSBitmap target;
        Png::readMemory(bytes, QStringLiteral("fuzz.png"), target);
    } catch (const StampelError &) {
    }
    return 0;
}
