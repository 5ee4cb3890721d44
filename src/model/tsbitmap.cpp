/*
 * Manages the pixel memory of a TSBitmap. reset sizes the rows with strideFor and can fill them
 * with the brush colour, and setSize keeps the top-left content. setPixelFormat and the rotations
 * build the new raster in a scratch TSBitmap. Palette pictures store one index byte a pixel, and
 * colours are written into them through nearestPaletteIndex. Changing the size, format or
 * orientation forgets the stored BMP layout, while copies and moves carry it along. The QImage
 * views from image() point into the same memory, so they last only until a call replaces it.
 */
#include "model/tsbitmap.h"

#include "model/tscanvas.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Bytes per row rounded up to a multiple of 4: a 24-bit row 5 pixels wide needs 15 bytes and gets
// 16, and an 8-bit one gets 8. Palette formats use one byte a pixel whatever their depth.
int strideFor(int width, TSBitmap::PixelFormat format)
{
    const qsizetype bytes = format == TSBitmap::pf24bit ? qsizetype(width) * 3 : qsizetype(width);
    return int((bytes + 3) & ~qsizetype(3));
}

} // namespace

TSBitmap::TSBitmap() = default;

TSBitmap::TSBitmap(int width, int height, PixelFormat format)
{
    m_format = format;
    // A new bitmap starts filled with the brush colour, white by default; a palette format with no
    // palette yet is filled with index 0.
    reset(width, height, format, true);
}

TSBitmap::~TSBitmap() = default;

// Assign copies pixels and colours but not m_canvas, so the copy creates its own canvas on first
// use.
TSBitmap::TSBitmap(const TSBitmap &other)
{
    Assign(other);
}

TSBitmap &TSBitmap::operator=(const TSBitmap &other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

// Members are default-initialised first, so the move assignment starts from an empty bitmap with
// no canvas.
TSBitmap::TSBitmap(TSBitmap &&other) noexcept
{
    *this = std::move(other);
}

TSBitmap &TSBitmap::operator=(TSBitmap &&other) noexcept
{
    if (this == &other)
        return *this;
    // adoptPixels moves the memory, size, format, palette and stored layout; the colour settings
    // and the canvas are taken over here.
    adoptPixels(std::move(other));
    m_brushColor = other.m_brushColor;
    m_transparent = other.m_transparent;
    m_hasTransparentColor = other.m_hasTransparentColor;
    m_transparentColor = other.m_transparentColor;
    m_canvas = std::move(other.m_canvas);
    // The canvas holds a pointer to its bitmap, so after the move it must point at this object
    // instead of the moved-from one.
    if (m_canvas)
        m_canvas->rebind(*this);
    return *this;
}

// Created lazily; the unique_ptr keeps the canvas at one address for as long as this bitmap holds
// it.
TSCanvas &TSBitmap::canvas()
{
    if (!m_canvas)
        m_canvas = std::make_unique<TSCanvas>(*this);
    return *m_canvas;
}

void TSBitmap::adoptPixels(TSBitmap &&source)
{
    if (this == &source)
        return;
    m_memory = std::move(source.m_memory);
    // std::exchange leaves the source zero-sized and without a stored layout, so isEmpty() is true
    // for it afterwards; its pixel format stays as it was.
    m_layout = std::exchange(source.m_layout, StoredLayout());
    m_other = std::move(source.m_other);
    m_hasOther = std::exchange(source.m_hasOther, false);
    m_width = std::exchange(source.m_width, 0);
    m_height = std::exchange(source.m_height, 0);
    m_stride = std::exchange(source.m_stride, 0);
    m_format = source.m_format;
    m_palette = std::move(source.m_palette);
    source.m_palette.clear();
}

void TSBitmap::Assign(const TSBitmap &source)
{
    if (this == &source)
        return;
    // The palette is copied before reset. Reset runs without filling, because every byte of the
    // rows, padding included, is copied over next.
    m_palette = source.m_palette;
    reset(source.m_width, source.m_height, source.m_format, false);
    if (!isEmpty())
        std::memcpy(m_memory.data(), source.m_memory.data(), size_t(m_stride) * size_t(m_height));
    // Must come after reset, which forgets the layout. It sizes the other-bits buffer from the
    // width and height just set, and the bytes are copied only when the source kept them.
    setStoredLayout(source.m_layout, source.m_hasOther);
    if (m_hasOther && !isEmpty())
        std::memcpy(m_other.data(), source.m_other.data(), size_t(m_width) * size_t(m_height));
    m_brushColor = source.m_brushColor;
    m_transparent = source.m_transparent;
    m_hasTransparentColor = source.m_hasTransparentColor;
    m_transparentColor = source.m_transparentColor;
}

void TSBitmap::reset(int width, int height, PixelFormat format, bool fill)
{
    // Negative sizes are clamped to 0, giving an empty bitmap.
    width = std::max(width, 0);
    height = std::max(height, 0);
    forgetLayout();
    m_format = format;
    m_width = width;
    m_height = height;
    m_stride = strideFor(width, format);
    // Room for stride × height bytes: width 5 and height 2 at 24 bits need 16 × 2 = 32.
    m_memory.reserve(size_t(m_stride) * size_t(height));
    if (fill)
        fillRect(0, 0, width, height);
}

void TSBitmap::setSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Same size: nothing changes, and the stored layout is kept.
    if (width == m_width && height == m_height)
        return;
    forgetLayout();
    if (isEmpty()) {
        // Nothing to keep: the memory held is reused (a decoder's target
        // from picture to picture).
        reset(width, height, m_format);
        return;
    }
    // Otherwise the picture is copied into fresh memory, rows up to the smaller height and bytes
    // up to the smaller stride.
    const int stride = strideFor(width, m_format);
    PixelMemory fresh;
    fresh.reserve(size_t(stride) * size_t(height));
    const int keepRows = std::min(height, m_height);
    const int keepBytes = std::min(stride, m_stride);
    for (int y = 0; y < keepRows; ++y)
        std::memcpy(fresh.data() + qsizetype(y) * stride, scanLine(y), size_t(keepBytes));
    const int oldWidth = m_width;
    const int oldHeight = m_height;
    m_memory = std::move(fresh);
    m_width = width;
    m_height = height;
    m_stride = stride;
    // Worked case: 4 × 3 grown to 6 × 5 keeps rows 0 to 2; the first call fills columns 4 and 5 of
    // those rows and the second fills rows 3 and 4 across the full width. Shrunk to 6 × 2, the
    // second call covers rows 2 to 2 and fills nothing.
    fillRect(std::min(oldWidth, width), 0, width, std::min(oldHeight, height));
    fillRect(0, std::min(oldHeight, height), width, height);
}

void TSBitmap::setStoredLayout(const StoredLayout &layout, bool otherBits)
{
    m_layout = layout;
    // Other bits are kept only for a real layout, since bits 0 means none. The buffer holds width
    // × height bytes, one a pixel with no row padding, matching otherBitsLine.
    m_hasOther = otherBits && layout.bits != 0;
    if (m_hasOther)
        m_other.reserve(size_t(m_width) * size_t(m_height));
}

void TSBitmap::fillRect(int x0, int y0, int x1, int y1)
{
    // Half-open rectangle [x0, x1) × [y0, y1), not clipped, so callers pass coordinates inside the
    // bitmap; an empty or inverted range does nothing.
    if (x0 >= x1 || y0 >= y1)
        return;
    if (m_format == pf24bit) {
        const unsigned char b = colorBlue(m_brushColor), g = colorGreen(m_brushColor), r = colorRed(m_brushColor);
        for (int y = y0; y < y1; ++y) {
            unsigned char *p = scanLine(y) + x0 * 3;
            for (int x = x0; x < x1; ++x) {
                *p++ = b;
                *p++ = g;
                *p++ = r;
            }
        }
    } else {
        // The brush's palette index is found once for the whole area; with no palette at all,
        // index 0 is written.
        const unsigned char index = m_palette.isEmpty() ? 0 : (unsigned char)nearestPaletteIndex(m_brushColor);
        for (int y = y0; y < y1; ++y)
            std::memset(scanLine(y) + x0, index, size_t(x1 - x0));
    }
}

// Uses squared RGB distance. On a tie the lower index wins, an exact match ends the search, and an
// empty palette gives 0. Example: palette black, white and colour (200, 200, 200) give 120000
// against 9075, so index 1.
int TSBitmap::nearestPaletteIndex(TColor color) const
{
    const int r = colorRed(color), g = colorGreen(color), b = colorBlue(color);
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < m_palette.size(); ++i) {
        const QRgb p = m_palette[i];
        const int dr = qRed(p) - r, dg = qGreen(p) - g, db = qBlue(p) - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}

void TSBitmap::setPixelFormat(PixelFormat format)
{
    if (format == m_format)
        return;
    forgetLayout();
    TSBitmap converted;
    converted.m_palette = m_palette;
    converted.m_brushColor = m_brushColor;
    // A palette format with no palette gets a grey ramp of 2, 16 or 256 entries with v = i × 255 /
    // (entries − 1), so the 16-entry ramp steps by 17 and the 2-entry one is black and white.
    if (format != pf24bit && converted.m_palette.isEmpty()) {
        const int entries = 1 << int(format);
        for (int i = 0; i < entries; ++i) {
            const int v = entries == 1 ? 0 : i * 255 / (entries - 1);
            converted.m_palette.append(qRgb(v, v, v));
        }
    }
    // A palette longer than the new depth allows is cut to 2, 16 or 256 entries.
    if (format != pf24bit && converted.m_palette.size() > (1 << int(format)))
        converted.m_palette.resize(1 << int(format));
    // No fill is needed, because the loop below writes every pixel of every row.
    converted.reset(m_width, m_height, format, false);
    for (int y = 0; y < m_height; ++y) {
        const unsigned char *src = scanLine(y);
        unsigned char *dst = converted.scanLine(y);
        for (int x = 0; x < m_width; ++x) {
            const TColor c = pixel(x, y);
            if (format == pf24bit) {
                dst[3 * x] = colorBlue(c);
                dst[3 * x + 1] = colorGreen(c);
                dst[3 * x + 2] = colorRed(c);
            } else if (m_format != pf24bit && src[x] < converted.m_palette.size()) {
                dst[x] = src[x];
            } else {
                dst[x] = (unsigned char)converted.nearestPaletteIndex(c);
            }
        }
    }
    // Width and height are unchanged; only the memory, palette, stride and format are taken from
    // the scratch bitmap.
    m_memory = std::move(converted.m_memory);
    m_palette = converted.m_palette;
    m_stride = converted.m_stride;
    m_format = format;
}

TColor TSBitmap::transparentColor() const
{
    if (m_hasTransparentColor)
        return m_transparentColor;
    // A 1-bit bitmap with no colour set reads as white. Any other reads pixel (0, height − 1), the
    // bottom-left corner, each time it is asked, so the result follows later drawing.
    if (isEmpty() || m_format == pf1bit)
        return clWhite;
    return pixel(0, m_height - 1);
}

void TSBitmap::setTransparentColor(TColor color)
{
    m_transparentColor = color;
    m_hasTransparentColor = true;
}

TColor TSBitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return clNone;
    const unsigned char *row = scanLine(y);
    if (m_format == pf24bit)
        return rgbColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const int index = row[x];
    // An index past the end of the palette reads as black, as the colour tables built in image()
    // also pad with black.
    if (index >= m_palette.size())
        return clBlack;
    const QRgb p = m_palette[index];
    return rgbColor(qRed(p), qGreen(p), qBlue(p));
}

void TSBitmap::setPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    unsigned char *row = scanLine(y);
    if (m_format == pf24bit) {
        row[3 * x] = colorBlue(color);
        row[3 * x + 1] = colorGreen(color);
        row[3 * x + 2] = colorRed(color);
    } else {
        // A palette bitmap stores the nearest entry, so reading back may give a different colour
        // from the one set.
        row[x] = (unsigned char)nearestPaletteIndex(color);
    }
}

// The view wraps m_memory directly with the padded stride and no copy, so a QPainter on it changes
// the bitmap. The colour table is padded to 256 entries with black so that every byte value has a
// colour.
QImage TSBitmap::image()
{
    if (isEmpty())
        return QImage();
    if (m_format == pf24bit)
        return QImage(m_memory.data(), m_width, m_height, m_stride, QImage::Format_BGR888);
    QImage view(m_memory.data(), m_width, m_height, m_stride, QImage::Format_Indexed8);
    QList<QRgb> table = m_palette;
    table.resize(256, qRgb(0, 0, 0));
    view.setColorTable(table);
    return view;
}

// Built on a const pointer, so Qt copies the data before any write through the returned image and
// the bitmap stays unchanged.
QImage TSBitmap::image() const
{
    if (isEmpty())
        return QImage();
    const uchar *data = m_memory.data();
    if (m_format == pf24bit)
        return QImage(data, m_width, m_height, m_stride, QImage::Format_BGR888);
    QImage view(data, m_width, m_height, m_stride, QImage::Format_Indexed8);
    QList<QRgb> table = m_palette;
    table.resize(256, qRgb(0, 0, 0));
    view.setColorTable(table);
    return view;
}

QImage TSBitmap::toImage() const
{
    // The view is never RGB32, so the conversion produces new pixel data that outlives later
    // changes to the bitmap.
    return image().convertToFormat(QImage::Format_RGB32);
}

void TSBitmap::fromImage(const QImage &source)
{
    // Any source format is first converted to BGR888, the byte order of a 24-bit bitmap.
    const QImage rgb = source.convertToFormat(QImage::Format_BGR888);
    m_palette.clear();
    reset(rgb.width(), rgb.height(), pf24bit, false);
    // Only width × 3 bytes a row are copied, so the row padding of either image does not matter.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(scanLine(y), rgb.constScanLine(y), size_t(m_width) * 3);
}

// Rotations move only the three colour bytes; they work on 24-bit rasters.

void TSBitmap::RotateRight()
{
    // A palette bitmap is converted to 24 bits first and stays true colour afterwards.
    if (m_format != pf24bit)
        setPixelFormat(pf24bit);
    forgetLayout();
    TSBitmap rotated;
    // Width and height swap. For a 3 × 2 picture the result is 2 × 3, and new (0, 0) takes old (0,
    // 1), the bottom-left pixel, which turns the picture clockwise.
    rotated.reset(m_height, m_width, pf24bit, false);
    const int h = m_height;
    for (int y = 0; y < rotated.m_height; ++y) {
        unsigned char *dst = rotated.scanLine(y);
        for (int x = 0; x < rotated.m_width; ++x) {
            // new (x, y) = old (y, H - 1 - x)
            const unsigned char *src = scanLine(h - 1 - x) + 3 * y;
            std::memcpy(dst + 3 * x, src, 3);
        }
    }
    m_memory = std::move(rotated.m_memory);
    m_width = rotated.m_width;
    m_height = rotated.m_height;
    m_stride = rotated.m_stride;
}

void TSBitmap::RotateLeft()
{
    if (m_format != pf24bit)
        setPixelFormat(pf24bit);
    forgetLayout();
    TSBitmap rotated;
    // For a 3 × 2 picture, new (0, 0) takes old (2, 0), the top-right pixel, which turns the
    // picture anticlockwise.
    rotated.reset(m_height, m_width, pf24bit, false);
    const int w = m_width;
    for (int y = 0; y < rotated.m_height; ++y) {
        unsigned char *dst = rotated.scanLine(y);
        for (int x = 0; x < rotated.m_width; ++x) {
            // new (x, y) = old (W - 1 - y, x)
            const unsigned char *src = scanLine(x) + 3 * (w - 1 - y);
            std::memcpy(dst + 3 * x, src, 3);
        }
    }
    m_memory = std::move(rotated.m_memory);
    m_width = rotated.m_width;
    m_height = rotated.m_height;
    m_stride = rotated.m_stride;
}

void TSBitmap::Rotate180()
{
    if (m_format != pf24bit)
        setPixelFormat(pf24bit);
    forgetLayout();
    TSBitmap rotated;
    // Each pixel (x, y) lands at (W − 1 − x, H − 1 − y). Size and stride stay the same, so the
    // rows are copied back into the bitmap's own memory.
    rotated.reset(m_width, m_height, pf24bit, false);
    for (int y = 0; y < m_height; ++y) {
        const unsigned char *src = scanLine(y);
        unsigned char *dst = rotated.scanLine(m_height - 1 - y);
        for (int x = 0; x < m_width; ++x)
            std::memcpy(dst + 3 * (m_width - 1 - x), src + 3 * x, 3);
    }
    for (int y = 0; y < m_height; ++y)
        std::memcpy(scanLine(y), rotated.scanLine(y), size_t(m_width) * 3);
}
