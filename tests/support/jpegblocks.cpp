#include "support/jpegblocks.h"

#include "support/files.h"

#include <QTest>

#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstring>

#include <jpeglib.h>

static_assert(sizeof(JCOEF) == sizeof(std::int16_t) && sizeof(JBLOCK) == 64 * sizeof(std::int16_t));

Coefficients readCoefficients(const QString &path)
{
    return readCoefficientsOf(readAll(path));
}

Coefficients readCoefficientsOf(const QByteArray &data)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&cinfo);
    Coefficients result;
    result.maxH = cinfo.max_h_samp_factor;
    result.maxV = cinfo.max_v_samp_factor;
    result.progressive = cinfo.progressive_mode;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info &info = cinfo.comp_info[ci];
        Coefficients::Component component;
        component.h = info.h_samp_factor;
        component.v = info.v_samp_factor;
        component.widthInBlocks = int(info.width_in_blocks);
        component.heightInBlocks = int(info.height_in_blocks);
        for (int y = 0; y < component.heightInBlocks; ++y) {
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[ci],
                                                               JDIMENSION(y), 1, FALSE);
            const JCOEF *first = row[0][0];
            component.coefficients.insert(component.coefficients.end(), first,
                                          first + size_t(component.widthInBlocks) * DCTSIZE2);
        }
        result.components.push_back(std::move(component));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

void compareBlocks(const Coefficients &a, const Coefficients &b, const QRect &inside, int &changedInside,
                   int &changedOutside)
{
    changedInside = changedOutside = 0;
    QCOMPARE(a.components.size(), b.components.size());
    for (size_t ci = 0; ci < a.components.size(); ++ci) {
        const auto &ca = a.components[ci], &cb = b.components[ci];
        QCOMPARE(cb.h, ca.h);
        QCOMPARE(cb.v, ca.v);
        QCOMPARE(cb.widthInBlocks, ca.widthInBlocks);
        QCOMPARE(cb.heightInBlocks, ca.heightInBlocks);
        const int spanX = 8 * a.maxH / ca.h, spanY = 8 * a.maxV / ca.v;
        for (int y = 0; y < ca.heightInBlocks; ++y)
            for (int x = 0; x < ca.widthInBlocks; ++x) {
                if (std::memcmp(ca.at(x, y), cb.at(x, y), sizeof(JBLOCK)) == 0)
                    continue;
                if (inside.intersects(QRect(x * spanX, y * spanY, spanX, spanY)))
                    ++changedInside;
                else
                    ++changedOutside;
            }
    }
}

QRect mcuAligned(const QRect &rect, QSize mcu)
{
    const int left = rect.left() / mcu.width() * mcu.width(), top = rect.top() / mcu.height() * mcu.height();
    const int right = (rect.right() / mcu.width() + 1) * mcu.width(), bottom = (rect.bottom() / mcu.height() + 1) * mcu.height();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
