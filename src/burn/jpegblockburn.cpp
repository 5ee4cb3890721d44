#include "burn/jpegblockburn.h"

#include "burn/burnimage.h"
#include "model/brandmerk.h"
#include "model/codecs/jpegblockeditor.h"
#include "model/tsbitmap.h"

#include <algorithm>
#include <cstring>

namespace {

QSize turned(int orientation, QSize size)
{
    return orientation >= 5 ? size.transposed() : size;
}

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

// The rectangle with these two opposite corners. (QRect::normalized() would
// move them by a pixel: it takes the corners as lying outside.)
QRect spanning(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

QPoint uprightPoint(int orientation, QSize stored, QPoint point)
{
    const int sx = point.x(), sy = point.y(), ws = stored.width(), hs = stored.height();
    switch (orientation) {
    case 2: return QPoint(ws - 1 - sx, sy);
    case 3: return QPoint(ws - 1 - sx, hs - 1 - sy);
    case 4: return QPoint(sx, hs - 1 - sy);
    case 5: return QPoint(sy, sx);
    case 6: return QPoint(hs - 1 - sy, sx);
    case 7: return QPoint(hs - 1 - sy, ws - 1 - sx);
    case 8: return QPoint(sy, ws - 1 - sx);
    default: return point;
    }
}

QPoint storedPoint(int orientation, QSize stored, QPoint point)
{
    const int ux = point.x(), uy = point.y(), ws = stored.width(), hs = stored.height();
    switch (orientation) {
    case 2: return QPoint(ws - 1 - ux, uy);
    case 3: return QPoint(ws - 1 - ux, hs - 1 - uy);
    case 4: return QPoint(ux, hs - 1 - uy);
    case 5: return QPoint(uy, ux);
    case 6: return QPoint(uy, hs - 1 - ux);
    case 7: return QPoint(ws - 1 - uy, hs - 1 - ux);
    case 8: return QPoint(ws - 1 - uy, ux);
    default: return point;
    }
}

QRect uprightRect(int orientation, QSize stored, const QRect &rect)
{
    if (rect.isEmpty())
        return QRect();
    return spanning(uprightPoint(orientation, stored, rect.topLeft()), uprightPoint(orientation, stored, rect.bottomRight()));
}

QRect storedRect(int orientation, QSize stored, const QRect &rect)
{
    if (rect.isEmpty())
        return QRect();
    return spanning(storedPoint(orientation, stored, rect.topLeft()), storedPoint(orientation, stored, rect.bottomRight()));
}

QSize uprightSize(const JpegBlockEditor &editor)
{
    return turned(editor.orientation(), QSize(editor.storedWidth(), editor.storedHeight()));
}

QRect burnJpegBlocks(const PlacedStampel &stampel, JpegBlockEditor &editor, const JpegBlockBuffers &buffers,
                     const QString &name)
{
    const int o = editor.orientation();
    const QSize stored(editor.storedWidth(), editor.storedHeight());
    const QSize upright = turned(o, stored);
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
