// libFuzzer target for the GIF reader.
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the fuzzer's buffer without copying it, so bytes is only valid during this
    // call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A StampelError is the reader refusing bad input and is swallowed; any other exception or
    // crash ends the run as a finding.
    try {
        TSBitmap target;
        Gif::readMemory(bytes, QStringLiteral("fuzz.gif"), target);
    } catch (const StampelError &) {
    }
    return 0;
}
