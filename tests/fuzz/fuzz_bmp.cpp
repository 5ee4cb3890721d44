// Feeds arbitrary bytes to the BMP reader. Anything it accepts must survive
// a write and read back unchanged.

#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzz.bmp");
    TSBitmap picture;
    try {
        Bmp::readMemory(bytes, name, picture);
    } catch (const StampelError &) {
        return 0;
    }

    // The round trip holds the picture three times over (read, written,
    // read again); past a few megapixels that only measures this harness.
    if (qint64(picture.width()) * picture.height() > qint64(1) << 22)
        return 0;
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
