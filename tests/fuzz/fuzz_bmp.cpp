// Feeds arbitrary bytes to the BMP reader. Anything it accepts must survive
// a write and read back unchanged.

#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>

#include <cstdlib>
#include <cstring>

namespace {

// The pixels a header claims, roughly (0 when too short to tell).
qint64 claimedPixels(const uint8_t *data, size_t size)
{
    if (size < 26)
        return 0;
    auto u16 = [&](size_t at) { return qint64(data[at] | data[at + 1] << 8); };
    auto i32 = [&](size_t at) { return qint64(qint32(quint32(u16(at)) | quint32(u16(at + 2)) << 16)); };
    if (u16(14) == 12)
        return u16(18) * u16(20);
    return std::llabs(i32(18)) * std::llabs(i32(22));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Run-length files may legitimately claim pictures of hundreds of
    // megabytes; filling those makes every run slow without reaching new
    // code. Claims beyond the limit still run, as the reader refuses them
    // before allocating.
    const qint64 pixels = claimedPixels(data, size);
    if (pixels > (qint64(1) << 22) && pixels <= TSBitmap::kMaxPixels)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzz.bmp");
    TSBitmap picture;
    try {
        Bmp::readMemory(bytes, name, picture);
    } catch (const StampelError &) {
        return 0;
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Bmp::write(picture, buffer, name);
    TSBitmap again;
    Bmp::readMemory(buffer.data(), name, again);
    if (again.width() != picture.width() || again.height() != picture.height()
        || again.pixelFormat() != picture.pixelFormat() || again.palette() != picture.palette())
        std::abort();
    const size_t rowBytes = size_t(picture.width()) * (picture.isPalette() ? 1 : 3);
    for (int y = 0; y < picture.height(); ++y) {
        if (std::memcmp(again.scanLine(y), picture.scanLine(y), rowBytes) != 0)
            std::abort();
    }
    return 0;
}
