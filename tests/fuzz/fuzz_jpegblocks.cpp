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

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

// A file's blocks as libjpeg reads them, by component: 64 coefficients a
// block, row by row. Empty when libjpeg refuses the file or warns.
struct Blocks
{
    int maxH = 1, maxV = 1;
    struct Component
    {
        int h = 1, v = 1, across = 0, down = 0;
        std::vector<JCOEF> coefficients;
    };
    std::vector<Component> components;
};

Blocks readBlocks(const QByteArray &file)
{
    struct Manager
    {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    } manager;
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Manager *>(c->err)->jump, 1); };
    manager.pub.emit_message = [](j_common_ptr c, int level) {
        if (level < 0)
            std::longjmp(reinterpret_cast<Manager *>(c->err)->jump, 1);
    };
    Blocks blocks;
    jpeg_create_decompress(&cinfo);
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return Blocks();
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(file.constData()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&cinfo);
    blocks.maxH = cinfo.max_h_samp_factor;
    blocks.maxV = cinfo.max_v_samp_factor;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info &component = cinfo.comp_info[ci];
        Blocks::Component c;
        c.h = component.h_samp_factor, c.v = component.v_samp_factor;
        c.across = int(component.width_in_blocks), c.down = int(component.height_in_blocks);
        c.coefficients.resize(size_t(c.across) * size_t(c.down) * DCTSIZE2);
        for (int y = 0; y < c.down; ++y) {
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[ci],
                                                               JDIMENSION(y), 1, FALSE);
            std::memcpy(c.coefficients.data() + size_t(y) * size_t(c.across) * DCTSIZE2, row[0],
                        sizeof(JBLOCK) * size_t(c.across));
        }
        blocks.components.push_back(std::move(c));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return blocks;
}

// Aborts unless every block of `written` outside `area` (stored pixels,
// whole MCUs) is the same as the source's.
void checkBlocksKept(const QByteArray &source, const QByteArray &written, const QRect &area)
{
    const Blocks before = readBlocks(source);
    if (before.components.empty())
        return; // libjpeg finds fault with the source itself
    const Blocks after = readBlocks(written);
    if (after.components.size() != before.components.size()) {
        std::fprintf(stderr, "the file written does not read back\n");
        std::abort();
    }
    for (size_t ci = 0; ci < before.components.size(); ++ci) {
        const Blocks::Component &a = before.components[ci], &b = after.components[ci];
        if (a.across != b.across || a.down != b.down)
            std::abort();
        const int spanX = 8 * before.maxH / a.h, spanY = 8 * before.maxV / a.v;
        for (int y = 0; y < a.down; ++y)
            for (int x = 0; x < a.across; ++x) {
                if (QRect(x * spanX, y * spanY, spanX, spanY).intersects(area))
                    continue;
                const size_t at = (size_t(y) * size_t(a.across) + size_t(x)) * DCTSIZE2;
                if (std::memcmp(a.coefficients.data() + at, b.coefficients.data() + at, sizeof(JBLOCK)) != 0) {
                    std::fprintf(stderr, "block %d,%d of component %zu changed\n", x, y, ci);
                    std::abort();
                }
            }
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
