// libFuzzer target for "Keep JPEG quality" (JpegBlockEditor): open, read the
// blocks, decode, burn and replace the MCUs of one corner, write; the corner
// and whether an EXIF block goes along are taken from the input's length,
// so that the seeds are plain JPEG files. Both the coded-data path and the coefficient path are
// reached: which one a file takes is the editor's choice. Where the coded
// data was copied, the file written must read back with libjpeg, every
// block outside the area the same as the source's.
#include "model/codecs/jpegblockeditor.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "support/jpegcoefficients.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts unless every block of `written` outside `area` (stored pixels,
// whole MCUs) is the same as the source's.
void checkBlocksKept(const QByteArray &source, const QByteArray &written, const QRect &area)
{
    const Coefficients before = readCoefficientsOf(source);
    if (before.components.empty() || before.warnings)
        return; // libjpeg finds fault with the source itself
    const Coefficients after = readCoefficientsOf(written);
    if (!sameLayout(before, after) || after.warnings) {
        std::fprintf(stderr, "the file written does not read back as the source's layout\n");
        std::abort();
    }
    int inside = 0, outside = 0;
    countChangedBlocks(before, after, area, inside, outside);
    if (outside) {
        std::fprintf(stderr, "%d blocks outside the area changed\n", outside);
        std::abort();
    }
}

} // namespace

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
        const bool copied = editor.usedCodedDataCopy();
        editor.finish();
        if (copied)
            checkBlocksKept(bytes, out.data(), area);
    } catch (const StampelError &) {
    }
    return 0;
}
