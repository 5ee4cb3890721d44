// libFuzzer target for "Keep JPEG quality" (JpegBlockEditor): open, read the
// blocks, decode, burn and replace the MCUs of one corner, write; the corner
// and whether an EXIF block goes along are taken from the input's length,
// so that the seeds are plain JPEG files. Both the coded-data path and the coefficient path are
// reached: which one a file takes is the editor's choice.
#include "model/codecs/jpegblockeditor.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int choice = int(size % 10);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        JpegBlockEditor editor;
        editor.openMemory(bytes, QStringLiteral("fuzz.jpg"));
        if (!editor.unsupported().isEmpty())
            return 0;
        editor.readBlocks();
        const int width = editor.storedWidth(), height = editor.storedHeight();
        // A 20 × 12 stampel in one of the corners, or across the middle.
        const int w = std::min(width, 20), h = std::min(height, 12);
        const QPoint corners[] = {{0, 0}, {width - w, 0}, {0, height - h}, {width - w, height - h},
                                  {width / 2, height / 2}};
        const QRect changed(corners[choice % 5], QSize(w, h));
        const QRect area = editor.blockArea(changed);
        if (!area.isEmpty()) {
            TSBitmap pixels;
            editor.decode(area, pixels);
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width() * 3; ++x)
                    pixels.scanLine(y)[x] = static_cast<unsigned char>(pixels.scanLine(y)[x] ^ (x + y));
            editor.replace(pixels, area, changed);
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        PhotoMetadata metadata;
        if (choice >= 5)
            metadata.exif = QByteArray("MM\0*\0\0\0\x08\0\0", 10);
        editor.write(out, QStringLiteral("out.jpg"), metadata);
        editor.finish();
    } catch (const StampelError &) {
    }
    return 0;
}
