#include "burn/jpegblockburn.h"

#include "burn/burnimage.h"
#include "model/brandmerk.h"
#include "model/codecs/exiforientation.h"
#include "model/codecs/jpegblockeditor.h"
#include "model/tsbitmap.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies `from` into `to` pixel by pixel through `map` (a pixel of `to` to
// the pixel of `from` it shows).
template <class Map>
void remap(const TSBitmap &from, TSBitmap &to, QSize size, const Map &map)
{
    to.reset(size.width(), size.height(), TSBitmap::pf24bit, false);
    for (int y = 0; y < size.height(); ++y) {
        unsigned char *line = to.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const QPoint p = map(QPoint(x, y));
            std::memcpy(line + 3 * x, from.scanLine(p.y()) + 3 * p.x(), 3);
        }
    }
}

} // namespace

QSize uprightSize(const JpegBlockEditor &editor)
{
    return uprightSize(editor.orientation(), QSize(editor.storedWidth(), editor.storedHeight()));
}

QRect burnJpegBlocks(const PlacedStampel &stampel, JpegBlockEditor &editor, const JpegBlockBuffers &buffers,
                     const QString &name)
{
    const int o = editor.orientation();
    const QSize stored(editor.storedWidth(), editor.storedHeight());
    const QSize upright = uprightSize(o, stored);
    const QSize raster = stampel.rasterSize();
    const QPoint position = BurnPosition(stampel, upright);
    const QRect covered = QRect(position, raster) & QRect(QPoint(0, 0), upright);
    if (covered.isEmpty())
        return QRect();

    const QRect changed = storedRect(o, stored, covered);
    const QRect area = editor.blockArea(changed);
    TSBitmap &pixels = *buffers.stored;
    editor.decode(area, pixels);
    if (o == 1) {
        burnStampel(stampel, pixels, position - area.topLeft(), editor.grayscale(), *buffers.raster, name);
    } else {
        // The stampel is burnt into the area turned upright, as into the
        // upright photo, and the area is turned back: the photo stays in
        // the frame it was stored in, and its orientation tag with it.
        // Within the area the turn is the photo's own, as any part of a
        // flipped or transposed picture is flipped or transposed alike.
        const QRect areaUpright = uprightRect(o, stored, area);
        const QPoint origin = area.topLeft();
        const QPoint originUpright = areaUpright.topLeft();
        remap(pixels, *buffers.upright, areaUpright.size(), [&](QPoint p) {
            return storedPoint(o, stored, p + originUpright) - origin;
        });
        burnStampel(stampel, *buffers.upright, position - originUpright, editor.grayscale(), *buffers.raster, name);
        remap(*buffers.upright, pixels, area.size(), [&](QPoint p) {
            return uprightPoint(o, stored, p + origin) - originUpright;
        });
    }
    editor.replace(pixels, area, changed);
    return changed;
}
