/*
 * Draws on a TSBitmap through a canvas that keeps the pen, brush style and font, while the brush
 * colour stays on the bitmap. Solid and hatched fills, rectangle frames and flood fills write row
 * bytes directly through ColorWriter. Text and outlines are rendered by QPainter through paint(),
 * which for a palette bitmap paints a true-colour copy and maps only the changed pixels back to
 * indices. Pictures are drawn by blit, which scales by nearest pixel, honours a transparent colour
 * and converts between true-colour and palette rasters.
 */
#include "model/tscanvas.h"

#include "model/tsbitmap.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The colour as drawn: the system text colour resolved, flag bits dropped.
TColor plain(TColor color)
{
    return fromQColor(toQColor(color));
}

// Hatches repeat every 8 pixels: bsBDiagonal sets pixels where x + y is a multiple of 8, such as
// (0, 0), (3, 5) and (8, 0), bsFDiagonal where x − y is, and bsDiagCross both. Any other style,
// bsSolid included, sets every pixel.
bool hatchHit(TBrushStyle style, int x, int y)
{
    switch (style) {
    case bsBDiagonal: return ((x + y) & 7) == 0;
    case bsFDiagonal: return ((x - y) & 7) == 0;
    case bsDiagCross: return ((x + y) & 7) == 0 || ((x - y) & 7) == 0;
    default: return true;
    }
}

// Writes one colour into either kind of row: three bytes, or the nearest
// palette index worked out once.
class ColorWriter
{
public:
    ColorWriter(const TSBitmap &bitmap, TColor color)
        : m_palette(bitmap.isPalette())
    {
        // The colour's bytes, and for a palette bitmap its index, are worked out once, so writing
        // each pixel is a plain store.
        const TColor c = plain(color);
        m_bgr[0] = (unsigned char)colorBlue(c);
        m_bgr[1] = (unsigned char)colorGreen(c);
        m_bgr[2] = (unsigned char)colorRed(c);
        if (m_palette)
            m_index = (unsigned char)bitmap.nearestPaletteIndex(c);
    }
    void set(unsigned char *row, int x) const
    {
        if (m_palette) {
            row[x] = m_index;
        } else {
            unsigned char *p = row + 3 * x;
            p[0] = m_bgr[0];
            p[1] = m_bgr[1];
            p[2] = m_bgr[2];
        }
    }
    // Fills the half-open range [x0, x1); a palette row takes a single memset.
    void fill(unsigned char *row, int x0, int x1) const
    {
        if (m_palette) {
            std::memset(row + x0, m_index, size_t(x1 - x0));
        } else {
            for (int x = x0; x < x1; ++x)
                set(row, x);
        }
    }

private:
    bool m_palette;
    unsigned char m_index = 0;
    unsigned char m_bgr[3];
};

// Nearest palette entry of true colours, remembered per colour: pictures
// drawn into a palette bitmap repeat few colours.
class NearestIndex
{
public:
    explicit NearestIndex(const TSBitmap &bitmap) : m_bitmap(bitmap) {}
    unsigned char operator()(int r, int g, int b)
    {
        // The three channels packed as 0xRRGGBB form the key, so each distinct colour searches the
        // palette once; the bitmap's palette must not change while the object is in use.
        const quint32 key = quint32(r) << 16 | quint32(g) << 8 | quint32(b);
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        const auto index = (unsigned char)m_bitmap.nearestPaletteIndex(rgbColor(r, g, b));
        m_cache.insert(key, index);
        return index;
    }

private:
    const TSBitmap &m_bitmap;
    QHash<quint32, unsigned char> m_cache;
};

// Copies the source rectangle of `source` into the destination rectangle of
// `target`, each destination pixel taking the source pixel its position maps
// to (nearest, rounding down). With `keyed`, source pixels of exactly `key`
// are skipped. Pixels whose source lies outside `source` stay.
void blit(TSBitmap &target, const QRect &dest, const TSBitmap &sourceIn, const QRect &sourceRect, bool keyed,
          TColor key)
{
    // Nothing is drawn when either rectangle or either bitmap is empty; this also keeps the
    // divisions by dw and dh below from dividing by zero.
    if (dest.width() <= 0 || dest.height() <= 0 || sourceRect.width() <= 0 || sourceRect.height() <= 0
        || sourceIn.isEmpty() || target.isEmpty())
        return;
    // Drawing a bitmap onto itself reads from a copy, so overlapping areas
    // come out as if copied at once.
    TSBitmap copy;
    const TSBitmap *source = &sourceIn;
    if (source == &target) {
        // The copy carries the palette as well, so the palette comparisons below still hold.
        copy.Assign(sourceIn);
        source = &copy;
    }

    const int dw = dest.width(), dh = dest.height();
    const int sw = sourceRect.width(), sh = sourceRect.height();
    // The destination is clipped to the target in qint64, so x + width cannot overflow int.
    const int x0 = std::max(dest.x(), 0), x1 = std::min(qint64(dest.x()) + dw, qint64(target.width()));
    const int y0 = std::max(dest.y(), 0), y1 = std::min(qint64(dest.y()) + dh, qint64(target.height()));
    if (x0 >= x1 || y0 >= y1)
        return;

    // Source column of every destination column in [x0, x1); the valid ones
    // form one run because the mapping only grows.
    std::vector<int> columns(size_t(x1 - x0));
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x) {
        // Nearest mapping: with dw = 4 and sw = 2, destination offsets 0, 1, 2 and 3 read source
        // offsets 0, 0, 1 and 1. The offset x − dest.x() is never negative, since x0 ≥ dest.x(),
        // so the division rounds down. A column outside the source is marked −1.
        const qint64 sx = sourceRect.x() + (qint64(x) - dest.x()) * sw / dw;
        const bool inside = sx >= 0 && sx < source->width();
        columns[size_t(x - x0)] = inside ? int(sx) : -1;
        if (inside) {
            if (first < 0)
                first = x - x0;
            last = x - x0;
        }
    }
    if (first < 0)
        return;
    // Equal widths give one source column per destination column, which allows whole-row memcpy.
    const bool identity = sw == dw;

    // The key is resolved as drawn colours are, then compared byte by byte with stored pixels.
    const TColor k = plain(key);
    const unsigned char kb = (unsigned char)colorBlue(k), kg = (unsigned char)colorGreen(k),
                        kr = (unsigned char)colorRed(k);

    // Palette sources: colour and key per index.
    unsigned char lut[256][3] = {};
    bool keyedIndex[256] = {};
    // Each of the 256 index values gets a colour, with indices past the palette reading as black,
    // and is flagged when that colour equals the key. A keyed palette pixel is then skipped by a
    // table lookup.
    if (source->isPalette()) {
        const QList<QRgb> &palette = source->palette();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
            lut[i][0] = (unsigned char)qBlue(c);
            lut[i][1] = (unsigned char)qGreen(c);
            lut[i][2] = (unsigned char)qRed(c);
            keyedIndex[i] = keyed && lut[i][0] == kb && lut[i][1] == kg && lut[i][2] == kr;
        }
    }
    unsigned char indexMap[256];
    bool samePalette = false;
    // Palette to palette: identical palettes copy indices unchanged; otherwise each source index
    // maps to the target entry nearest its colour.
    if (source->isPalette() && target.isPalette()) {
        samePalette = source->palette() == target.palette();
        for (int i = 0; i < 256; ++i)
            indexMap[i] = samePalette ? (unsigned char)i
                                      : (unsigned char)target.nearestPaletteIndex(rgbColor(lut[i][2], lut[i][1], lut[i][0]));
    }
    NearestIndex nearest(target);
    // A palette target's own colours, so that a pixel already showing the
    // colour drawn keeps its index (palettes may hold a colour twice).
    quint32 targetColor[256] = {};
    if (target.isPalette()) {
        const QList<QRgb> &palette = target.palette();
        for (int i = 0; i < 256; ++i)
            targetColor[i] = (i < palette.size() ? palette[i] : qRgb(0, 0, 0)) & 0xFFFFFF;
    }
    auto colorOf = [](const unsigned char *bgr) { return quint32(bgr[2]) << 16 | quint32(bgr[1]) << 8 | bgr[0]; };

    for (int y = y0; y < y1; ++y) {
        const qint64 sy = sourceRect.y() + (qint64(y) - dest.y()) * sh / dh;
        // Source rows outside the source bitmap leave the destination row unchanged.
        if (sy < 0 || sy >= source->height())
            continue;
        const unsigned char *s = source->scanLine(int(sy));
        unsigned char *d = target.scanLine(y);
        // Offset so that col can be indexed by destination x directly, and [xa, xb) is the run of
        // columns with a valid source found above.
        const int *col = columns.data() - x0;
        const int xa = x0 + first, xb = x0 + last + 1;

        // Four cases by format follow: true colour to true colour, palette to true colour, palette
        // to palette, and true colour to palette.
        if (!target.isPalette() && !source->isPalette()) {
            if (identity && !keyed) {
                std::memcpy(d + 3 * xa, s + 3 * col[xa], size_t(xb - xa) * 3);
                continue;
            }
            for (int x = xa; x < xb; ++x) {
                const unsigned char *p = s + 3 * col[x];
                if (keyed && p[0] == kb && p[1] == kg && p[2] == kr)
                    continue;
                unsigned char *q = d + 3 * x;
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            }
        } else if (!target.isPalette()) {
            for (int x = xa; x < xb; ++x) {
                const unsigned char i = s[col[x]];
                if (keyedIndex[i])
                    continue;
                unsigned char *q = d + 3 * x;
                q[0] = lut[i][0];
                q[1] = lut[i][1];
                q[2] = lut[i][2];
            }
        } else if (source->isPalette()) {
            if (identity && !keyed && samePalette) {
                std::memcpy(d + xa, s + col[xa], size_t(xb - xa));
                continue;
            }
            for (int x = xa; x < xb; ++x) {
                const unsigned char i = s[col[x]];
                // A pixel already showing the source colour keeps its index; any other takes the
                // mapped index.
                if (!keyedIndex[i] && targetColor[d[x]] != colorOf(lut[i]))
                    d[x] = indexMap[i];
            }
        } else {
            for (int x = xa; x < xb; ++x) {
                const unsigned char *p = s + 3 * col[x];
                if (keyed && p[0] == kb && p[1] == kg && p[2] == kr)
                    continue;
                // Same rule for a true-colour source: only pixels whose colour differs take the
                // cached nearest index.
                if (targetColor[d[x]] != colorOf(p))
                    d[x] = nearest(p[2], p[1], p[0]);
            }
        }
    }
}

} // namespace

// The canvas does not own the bitmap; a bitmap that is moved calls rebind so this pointer follows
// it.
TSCanvas::TSCanvas(TSBitmap &bitmap) : m_bitmap(&bitmap) {}

TColor TSCanvas::brushColor() const
{
    return m_bitmap->brushColor();
}

void TSCanvas::setBrushColor(TColor color)
{
    m_bitmap->setBrushColor(color);
}

QFont TSCanvas::qfont() const
{
    // The QFont is rebuilt only when the font settings differ from those it was last built for.
    if (!m_hasCachedFont || !(m_cachedFor == m_font)) {
        m_cachedFont = m_font.toQFont();
        m_cachedFor = m_font;
        m_hasCachedFont = true;
    }
    return m_cachedFont;
}

void TSCanvas::fillWithBrush(const QRect &rect)
{
    TSBitmap &b = *m_bitmap;
    // Clipped to the bitmap first, so callers may pass rectangles partly or wholly outside it. A
    // clear brush draws nothing, and a hatch sets only its pattern's pixels, leaving the rest.
    const QRect area = rect.intersected(b.rect());
    if (area.isEmpty() || m_brushStyle == bsClear)
        return;
    const ColorWriter brush(b, b.brushColor());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        unsigned char *row = b.scanLine(y);
        if (m_brushStyle == bsSolid) {
            brush.fill(row, area.left(), area.right() + 1);
        } else {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (hatchHit(m_brushStyle, x, y))
                    brush.set(row, x);
            }
        }
    }
}

void TSCanvas::FillRect(const QRect &rect)
{
    // normalized() turns a rectangle with negative width or height into the same area with
    // positive sizes.
    fillWithBrush(rect.normalized());
}

void TSCanvas::Rectangle(const QRect &rect)
{
    // Converted to exclusive far corners: QRect(0, 0, 4, 4) becomes Rectangle(0, 0, 4, 4),
    // covering pixels 0 to 3.
    Rectangle(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

void TSCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Corners given in either order were swapped above; a zero-width or zero-height rectangle
    // draws nothing.
    if (x1 == x2 || y1 == y2)
        return;
    if (m_penStyle == psClear) {
        // With no pen, the brush covers one pixel less on the right and bottom: Rectangle(0, 0, 4,
        // 4) fills columns and rows 0 to 2.
        fillWithBrush(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
        return;
    }
    // With a pen, the brush fills inside the one-pixel frame, rows and columns 1 and 2 for (0, 0,
    // 4, 4). A rectangle 2 pixels or less across has no inside.
    if (x2 - x1 > 2 && y2 - y1 > 2)
        fillWithBrush(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2));

    TSBitmap &b = *m_bitmap;
    const ColorWriter pen(b, m_penColor);
    const ColorWriter gap(b, b.brushColor());
    // A dotted frame's gaps take the brush colour under a solid brush and
    // are left alone otherwise.
    const bool fillGaps = m_brushStyle == bsSolid;
    int step = 0;
    auto frame = [&](int x, int y) {
        // Dotted frames run 3 pixels on and 3 off. The step counts every frame pixel, including
        // those off the bitmap, so clipping does not shift the pattern.
        const bool on = m_penStyle == psSolid || step % 6 < 3;
        ++step;
        if (x < 0 || y < 0 || x >= b.width() || y >= b.height())
            return;
        if (on)
            pen.set(b.scanLine(y), x);
        else if (fillGaps)
            gap.set(b.scanLine(y), x);
    };
    // Clockwise from the top left, so a dotted pattern runs on round the
    // corners.
    const int right = x2 - 1, bottom = y2 - 1;
    if (m_penStyle == psSolid) {
        // Only the visible part of long edges needs walking.
        const int xa = std::max(x1, 0), xb = std::min(right, b.width() - 1);
        const int ya = std::max(y1, 0), yb = std::min(bottom, b.height() - 1);
        // Top and bottom edges are row fills clipped to the bitmap, then the left and right
        // columns are set over the clipped height; corners get the pen colour twice.
        for (int y : { y1, bottom }) {
            if (y >= 0 && y < b.height() && xa <= xb)
                pen.fill(b.scanLine(y), xa, xb + 1);
        }
        for (int x : { x1, right }) {
            if (x >= 0 && x < b.width()) {
                for (int y = ya; y <= yb; ++y)
                    pen.set(b.scanLine(y), x);
            }
        }
        return;
    }
    // Each edge starts one pixel after the previous one ends, so no pixel is stepped twice. The
    // bottom and left edges are skipped for a rectangle one pixel high or wide, where they would
    // repeat the top or right edge.
    for (int x = x1; x <= right; ++x)
        frame(x, y1);
    for (int y = y1 + 1; y <= bottom; ++y)
        frame(right, y);
    if (bottom > y1) {
        for (int x = right - 1; x >= x1; --x)
            frame(x, bottom);
    }
    if (right > x1) {
        for (int y = bottom - 1; y > y1; --y)
            frame(x1, y);
    }
}

// Runs a QPainter over the bitmap. A true-colour bitmap is painted in place.
// A palette bitmap is painted through a true-colour copy of `bounds`, which
// must hold everything drawn; the pixels that changed take their nearest
// palette entry, the others keep their index.
template <class Paint>
void TSCanvas::paint(const QRect &bounds, const Paint &draw)
{
    TSBitmap &b = *m_bitmap;
    const QRect area = bounds.intersected(b.rect());
    if (area.isEmpty())
        return;
    // Antialiasing is off so that edges take only the pen or font colour, never blends that a
    // palette bitmap would have to map to further entries.
    auto prepare = [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    };
    if (!b.isPalette()) {
        // True colour: draws straight into the bitmap's shared QImage view.
        QImage view = b.image();
        QPainter p(&view);
        prepare(p);
        draw(p);
        return;
    }
    const QList<QRgb> &palette = b.palette();
    QImage work(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const unsigned char *src = b.scanLine(area.y() + y) + area.x();
        auto *dst = reinterpret_cast<QRgb *>(work.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            dst[x] = (src[x] < palette.size() ? palette[src[x]] : qRgb(0, 0, 0)) | 0xFF000000u;
    }
    // Kept unchanged, to find afterwards which pixels the drawing touched.
    const QImage before = work.copy();
    {
        QPainter p(&work);
        prepare(p);
        // Callbacks draw in bitmap coordinates, and the translation moves them into the copy,
        // whose origin is the area's top left; anything drawn outside the area is lost.
        p.translate(-area.topLeft());
        draw(p);
    }
    NearestIndex nearest(b);
    for (int y = 0; y < area.height(); ++y) {
        unsigned char *dst = b.scanLine(area.y() + y) + area.x();
        const auto *now = reinterpret_cast<const QRgb *>(work.constScanLine(y));
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            // Only changed pixels are remapped, so an untouched pixel keeps its index even where
            // the palette lists its colour twice.
            if (now[x] != was[x])
                dst[x] = nearest(qRed(now[x]), qGreen(now[x]), qBlue(now[x]));
        }
    }
}

QRect TSCanvas::textBounds(int x, int y, const QString &text) const
{
    const QFontMetrics metrics(qfont());
    // Glyphs may reach past their advance (italics, overhangs) and past the
    // cell (accents); a margin of one em on every side holds them.
    const int em = m_font.pixelSize();
    // The cell has its top left at (x, y); the ink rectangle is measured from the baseline, which
    // lies at y + ascent.
    const QRect cell(x, y, metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    const QRect ink = metrics.boundingRect(text).translated(x, y + metrics.ascent());
    return cell.united(ink).adjusted(-em, -em, em, em);
}

void TSCanvas::TextOut(int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    const QFont font = qfont();
    const QFontMetrics metrics(font);
    // A solid brush first paints the text cell as background: advance width by ascent plus
    // descent, starting at (x, y).
    if (m_brushStyle == bsSolid)
        fillWithBrush(QRect(x, y, metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()));
    const QColor color = toQColor(m_font.color);
    paint(textBounds(x, y, text), [&](QPainter &p) {
        p.setFont(font);
        p.setPen(color);
        // y is the cell's top, while drawText takes the baseline, hence + ascent.
        p.drawText(QPoint(x, y + metrics.ascent()), text);
    });
}

void TSCanvas::TextRect(const QRect &clip, int x, int y, const QString &text)
{
    const QRect area = clip.normalized();
    // The clip area is filled with a solid brush even when there is no text to draw.
    if (m_brushStyle == bsSolid)
        fillWithBrush(area);
    if (text.isEmpty() || area.isEmpty())
        return;
    const QFont font = qfont();
    const QFontMetrics metrics(font);
    const QColor color = toQColor(m_font.color);
    // Both the bounds given to paint and setClipRect hold the text inside the area; the clip
    // matters for a true-colour bitmap, where paint draws on the whole view.
    paint(textBounds(x, y, text).intersected(area), [&](QPainter &p) {
        p.setClipRect(area);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QPoint(x, y + metrics.ascent()), text);
    });
}

void TSCanvas::TextOutline(int x, int y, const QString &text)
{
    if (text.isEmpty() || m_penStyle == psClear)
        return;
    const QFont font = qfont();
    const QFontMetrics metrics(font);
    QPainterPath path;
    // The glyph outlines are stroked, not filled, so the insides of the letters keep their pixels.
    path.addText(QPointF(x, y + metrics.ascent()), font, text);
    QPen pen(toQColor(m_penColor));
    pen.setWidth(1);
    // A cosmetic pen stays one pixel wide whatever the painter's transform, including the
    // translation paint applies.
    pen.setCosmetic(true);
    if (m_penStyle == psDot)
        pen.setDashPattern({ 3, 3 });
    // The bounds grow by 2 pixels on every side so the stroke along the path's edge stays inside
    // them.
    paint(path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2), [&](QPainter &p) { p.strokePath(path, pen); });
}

int TSCanvas::TextWidth(const QString &text) const
{
    return QFontMetrics(qfont()).horizontalAdvance(text);
}

int TSCanvas::TextHeight(const QString &) const
{
    // Same for any text: the cell height of the font.
    const QFontMetrics metrics(qfont());
    return metrics.ascent() + metrics.descent();
}

QSize TSCanvas::TextExtent(const QString &text) const
{
    const QFontMetrics metrics(qfont());
    return QSize(metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
}

void TSCanvas::Draw(int x, int y, const TSBitmap &picture)
{
    // A picture wholly off the bitmap draws nothing; its far edge may lie
    // beyond the range of an int (a stampel placed near the largest
    // distance), so this is decided before a rectangle is made of it.
    if (qint64(x) + picture.width() <= 0 || x >= m_bitmap->width() || qint64(y) + picture.height() <= 0
        || y >= m_bitmap->height())
        return;
    // Drawn at its own size; the picture's transparent flag and transparent colour decide the key.
    blit(*m_bitmap, QRect(x, y, picture.width(), picture.height()), picture, picture.rect(), picture.transparent(),
         picture.transparentColor());
}

void TSCanvas::StretchDraw(const QRect &dest, const TSBitmap &picture)
{
    // Stretched to dest with nearest-pixel scaling, keyed by the picture's transparent colour when
    // transparent() is set.
    blit(*m_bitmap, dest.normalized(), picture, picture.rect(), picture.transparent(), picture.transparentColor());
}

void TSCanvas::CopyRect(const QRect &dest, const TSBitmap &source, const QRect &sourceRect)
{
    // No colour key; sourceRect is scaled when dest has another size.
    blit(*m_bitmap, dest, source, sourceRect, false, clNone);
}

void TSCanvas::CopyRect(const QRect &dest, const TSCanvas &source, const QRect &sourceRect)
{
    CopyRect(dest, source.bitmap(), sourceRect);
}

TColor TSCanvas::Pixels(int x, int y) const
{
    return m_bitmap->pixel(x, y);
}

void TSCanvas::SetPixel(int x, int y, TColor color)
{
    // The colour is resolved as other drawn colours are before it is stored.
    m_bitmap->setPixel(x, y, plain(color));
}

void TSCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    TSBitmap &b = *m_bitmap;
    // A start point outside the bitmap or a clear brush does nothing.
    if (x < 0 || y < 0 || x >= b.width() || y >= b.height() || m_brushStyle == bsClear)
        return;
    const TColor c = plain(color);
    const unsigned char cb = (unsigned char)colorBlue(c), cg = (unsigned char)colorGreen(c),
                        cr = (unsigned char)colorRed(c);
    // fsSurface fills the connected area of pixels having the colour; any other style fills the
    // area of pixels not having it, bounded by it.
    const bool surface = style == fsSurface;
    // Whether a palette index has the colour, so palette pixels compare by
    // colour as true-colour ones do.
    bool indexHasColor[256] = {};
    if (b.isPalette()) {
        const QList<QRgb> &palette = b.palette();
        for (int i = 0; i < 256; ++i) {
            const QRgb p = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
            indexHasColor[i] = qRed(p) == cr && qGreen(p) == cg && qBlue(p) == cb;
        }
    }
    const bool palette = b.isPalette();
    const int w = b.width(), h = b.height();
    // One bit a pixel records pixels already filled. Without it, pixels that still qualify after
    // painting, such as those a hatch leaves unchanged, or all of them when a surface fill uses
    // its own colour as brush, would be queued again and again.
    std::vector<quint64> visited((size_t(w) * size_t(h) + 63) / 64);
    auto seen = [&](int px, int py) {
        const size_t i = size_t(py) * size_t(w) + size_t(px);
        return (visited[i >> 6] >> (i & 63)) & 1;
    };
    auto mark = [&](int px, int py) {
        const size_t i = size_t(py) * size_t(w) + size_t(px);
        visited[i >> 6] |= quint64(1) << (i & 63);
    };
    auto qualifies = [&](const unsigned char *row, int px) {
        bool same;
        if (palette) {
            same = indexHasColor[row[px]];
        } else {
            const unsigned char *p = row + 3 * px;
            same = p[0] == cb && p[1] == cg && p[2] == cr;
        }
        return same == surface;
    };
    auto open = [&](int px, int py) { return !seen(px, py) && qualifies(b.scanLine(py), px); };

    if (!open(x, y))
        return;
    const ColorWriter brush(b, b.brushColor());
    const bool solid = m_brushStyle == bsSolid;
    // A vector serves as the stack, so the fill's depth does not depend on the call stack.
    std::vector<QPoint> stack{ QPoint(x, y) };
    while (!stack.empty()) {
        const QPoint seed = stack.back();
        stack.pop_back();
        const int sy = seed.y();
        // A seed may already have been filled by another run after it was pushed.
        if (!open(seed.x(), sy))
            continue;
        int left = seed.x(), right = seed.x();
        // The seed is extended left and right to the whole run of open pixels, which is then
        // marked and painted: every pixel, or only the hatch pixels.
        while (left > 0 && open(left - 1, sy))
            --left;
        while (right < w - 1 && open(right + 1, sy))
            ++right;
        unsigned char *row = b.scanLine(sy);
        for (int px = left; px <= right; ++px) {
            mark(px, sy);
            if (solid || hatchHit(m_brushStyle, px, sy))
                brush.set(row, px);
        }
        // One seed per run of open pixels in the rows above and below.
        for (int ny : { sy - 1, sy + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            // A seed is pushed at the first open pixel of each run within [left, right]; that
            // seed's own expansion finds the run's full extent, which may reach past left or
            // right.
            for (int px = left; px <= right; ++px) {
                const bool o = open(px, ny);
                if (o && !inRun)
                    stack.push_back(QPoint(px, ny));
                inRun = o;
            }
        }
    }
}
