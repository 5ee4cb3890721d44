/*
 * Reads a JPEG's quantized DCT blocks through libjpeg's coefficient interface, without decoding
 * pixels, into one flat array per component, then compares two such reads block by block.
 * installQuietErrors must be set up before any libjpeg call so that a damaged file ends in an
 * empty Coefficients and not in an exit. sameLayout is the precondition of countChangedBlocks,
 * which indexes both files with the first one's geometry.
 */
#include "support/jpegcoefficients.h"

#include <cstring>

// The row copy below and the memcmp of sizeof(JBLOCK) bytes both rely on a block being exactly 64
// int16 values, the stride Component::at uses.
static_assert(sizeof(JCOEF) == sizeof(std::int16_t) && sizeof(JBLOCK) == 64 * sizeof(std::int16_t));

jpeg_error_mgr *installQuietErrors(QuietJpegErrors &errors)
{
    jpeg_std_error(&errors.pub);
    // The cast from c->err back to QuietJpegErrors holds because pub is its first member; longjmp
    // replaces libjpeg's default exit.
    errors.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<QuietJpegErrors *>(c->err)->jump, 1); };
    errors.pub.output_message = [](j_common_ptr) {};
    return &errors.pub;
}

Coefficients readCoefficientsOf(const QByteArray &data)
{
    QuietJpegErrors errors;
    jpeg_decompress_struct cinfo;
    cinfo.err = installQuietErrors(errors);
    jpeg_create_decompress(&cinfo);
    Coefficients result; // before the jump's target, so that it ends as ever
    // Set after jpeg_create_decompress, so the jump target can always destroy a valid
    // decompressor; any error from here on returns an empty result.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return Coefficients();
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&cinfo);
    result.maxH = cinfo.max_h_samp_factor;
    result.maxV = cinfo.max_v_samp_factor;
    result.progressive = cinfo.progressive_mode;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info &info = cinfo.comp_info[ci];
        // Filled in place: an error jumps out of here, past no destructor.
        Coefficients::Component &component = result.components.emplace_back();
        component.h = info.h_samp_factor;
        component.v = info.v_samp_factor;
        component.widthInBlocks = int(info.width_in_blocks);
        component.heightInBlocks = int(info.height_in_blocks);
        for (int y = 0; y < component.heightInBlocks; ++y) {
            // One block row at a time, read-only; row[0] is that row's blocks in one run, so
            // width_in_blocks × 64 coefficients are appended in order.
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[ci],
                                                               JDIMENSION(y), 1, FALSE);
            const JCOEF *first = row[0][0];
            component.coefficients.insert(component.coefficients.end(), first,
                                          first + size_t(component.widthInBlocks) * DCTSIZE2);
        }
    }
    // Finished before num_warnings is read, so that warnings about the rest of the data are
    // counted too.
    jpeg_finish_decompress(&cinfo);
    result.warnings = int(errors.pub.num_warnings);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

bool sameLayout(const Coefficients &a, const Coefficients &b)
{
    if (a.components.size() != b.components.size())
        return false;
    for (size_t ci = 0; ci < a.components.size(); ++ci) {
        const auto &ca = a.components[ci], &cb = b.components[ci];
        if (ca.h != cb.h || ca.v != cb.v || ca.widthInBlocks != cb.widthInBlocks
            || ca.heightInBlocks != cb.heightInBlocks)
            return false;
    }
    return true;
}

void countChangedBlocks(const Coefficients &a, const Coefficients &b, const QRect &inside, int &changedInside,
                        int &changedOutside)
{
    changedInside = changedOutside = 0;
    for (size_t ci = 0; ci < a.components.size(); ++ci) {
        const auto &ca = a.components[ci], &cb = b.components[ci];
        // Pixels one block covers: with maximum factors 2 × 2, a 1 × 1 chroma block spans 16 × 16
        // pixels, so block (3, 1) covers (48, 16) to (63, 31); a 2 × 2 luma block spans 8 × 8.
        const int spanX = 8 * a.maxH / ca.h, spanY = 8 * a.maxV / ca.v;
        for (int y = 0; y < ca.heightInBlocks; ++y)
            for (int x = 0; x < ca.widthInBlocks; ++x) {
                if (std::memcmp(ca.at(x, y), cb.at(x, y), sizeof(JBLOCK)) == 0)
                    continue;
                // A block counts as inside when it shares at least one pixel with `inside`, so a
                // block only partly inside still counts as inside.
                if (inside.intersects(QRect(x * spanX, y * spanY, spanX, spanY)))
                    ++changedInside;
                else
                    ++changedOutside;
            }
    }
}
