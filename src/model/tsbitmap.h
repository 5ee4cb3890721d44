#pragma once

#include "model/color.h"
#include "platform/pixelmemory.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

#include <memory>

class TSCanvas;

// The program's raster. Two kinds of pixel storage:
//  - pf24bit: rows of 3-byte pixels in the order blue, green, red;
//  - pf1bit, pf4bit, pf8bit: palette pictures, one palette index per byte in
//    memory (whatever the depth), so that the depth and the palette survive a
//    read and a write while every pixel stays directly addressable.
// Row 0 is the top row. Rows are padded to a multiple of 4 bytes, so a view as
// QImage needs no copy. A new or grown area is filled with the brush colour
// (white unless changed), for a palette picture with its nearest entry.
class TSBitmap
{
public:
    enum PixelFormat { pf1bit = 1, pf4bit = 4, pf8bit = 8, pf24bit = 24 };

    // The largest picture any reader accepts: 30,000 pixels on a side and
    // 2^28 pixels in all (768 MiB at 24 bits). Decoders refuse larger headers
    // before allocating anything.
    static constexpr int kMaxSide = 30000;
    static constexpr qint64 kMaxPixels = qint64(1) << 28;
    static bool sizeAllowed(qint64 width, qint64 height)
    {
        return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide
            && width * height <= kMaxPixels;
    }

    TSBitmap();
    TSBitmap(int width, int height, PixelFormat format = pf24bit);
    ~TSBitmap();
    // Copies are made with Assign; the copy gets a canvas of its own with
    // the default pen and font.
    TSBitmap(const TSBitmap &other);
    TSBitmap &operator=(const TSBitmap &other);
    // A move takes the canvas along (bound to the new object).
    TSBitmap(TSBitmap &&other) noexcept;
    TSBitmap &operator=(TSBitmap &&other) noexcept;

    // Copies pixels, size, pixel format, palette, transparent flag and colour.
    void Assign(const TSBitmap &source);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    QRect rect() const { return QRect(0, 0, m_width, m_height); }
    PixelFormat pixelFormat() const { return m_format; }
    bool isPalette() const { return m_format != pf24bit; }
    int bytesPerLine() const { return m_stride; }

    // Changing the size keeps the content at the top left and fills new area
    // with the brush colour.
    void setWidth(int width) { setSize(width, m_height); }
    void setHeight(int height) { setSize(m_width, height); }
    void setSize(int width, int height);

    // Discards the content and makes the bitmap width × height in `format`,
    // reusing its memory when large enough. With `fill` the pixels become the
    // brush colour; without, their content is unspecified (for decoders that
    // write every row).
    void reset(int width, int height, PixelFormat format, bool fill = true);
    // Fills row `y` with the brush colour: for decoders that reset without
    // filling and lay a picture with transparent parts over the background
    // a row at a time, as the file delivers the rows.
    void fillRow(int y) { fillRect(0, y, m_width, y + 1); }

    // Takes over the pixels, size, pixel format and palette of `source`
    // (which is left empty); keeps this bitmap's brush colour, transparency
    // and canvas. For decoders that build a picture aside and replace the
    // target only when the whole file was read.
    void adoptPixels(TSBitmap &&source);

    // Converts the pixels: palette to 24 bits by lookup; 24 bits to a palette
    // format by nearest entry of the current palette (or a grey ramp when the
    // bitmap has none).
    void setPixelFormat(PixelFormat format);

    unsigned char *scanLine(int y) { return m_memory.data() + qsizetype(y) * m_stride; }
    const unsigned char *scanLine(int y) const { return m_memory.data() + qsizetype(y) * m_stride; }

    // A true-colour picture read from a 16- or 32-bit BMP file keeps what it
    // needs to be written back as one: the file's depth and channel masks
    // and, where its pixels hold bits beside the three colours (the alpha of
    // a 32-bit file, the spare bit of a 16-bit one), those bits, one byte a
    // pixel next to the 24-bit pixels. Replacing or converting the pixels
    // (reset, a new size, another pixel format, a rotation) forgets it;
    // copies and moves keep it.
    struct StoredLayout
    {
        int bits = 0; // 16 or 32; 0: none
        quint32 redMask = 0, greenMask = 0, blueMask = 0;
        quint32 alphaMask = 0; // the bits the file declares as alpha; 0 when it declares none
        bool operator==(const StoredLayout &) const = default;
        // The bits of a pixel that are none of the three colours.
        quint32 otherBits() const
        {
            const quint32 all = bits >= 32 ? 0xFFFFFFFFu : (quint32(1) << bits) - 1;
            return all & ~(redMask | greenMask | blueMask);
        }
    };
    const StoredLayout &storedLayout() const { return m_layout; }
    // Sets the layout of the current pixels; with `otherBits` a byte a pixel
    // is kept for the bits beside the colours (its content is the caller's
    // to write).
    void setStoredLayout(const StoredLayout &layout, bool otherBits);
    bool hasOtherBits() const { return m_hasOther; }
    unsigned char *otherBitsLine(int y) { return m_other.data() + qsizetype(y) * m_width; }
    const unsigned char *otherBitsLine(int y) const { return m_other.data() + qsizetype(y) * m_width; }

    // Palette entries as 0xAARRGGBB; at most 2, 16 or 256 entries by depth.
    const QList<QRgb> &palette() const { return m_palette; }
    void setPalette(const QList<QRgb> &palette) { m_palette = palette; }
    int nearestPaletteIndex(TColor color) const;

    TColor brushColor() const { return m_brushColor; }
    void setBrushColor(TColor color) { m_brushColor = color; }

    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }
    // A colour that was never set reads as the bottom-left pixel's colour;
    // for a 1-bit (monochrome) bitmap as white.
    TColor transparentColor() const;
    void setTransparentColor(TColor color);
    void resetTransparentColor() { m_hasTransparentColor = false; }

    // The colour at (x, y); clNone for a point outside the bitmap.
    TColor pixel(int x, int y) const;
    void setPixel(int x, int y, TColor color);

    // A QImage that shares this bitmap's pixels (BGR888 or Indexed8 with the
    // palette as colour table). Valid until the bitmap is resized or reset.
    QImage image();
    QImage image() const;
    // A copy in a format QPainter draws from directly.
    QImage toImage() const;
    // Replaces the content with `image`, converted to 24 bits.
    void fromImage(const QImage &image);

    void RotateRight();
    void Rotate180();
    void RotateLeft();

    // The bitmap's own canvas, created on first use; its pen, font and brush
    // style stay set between uses. The brush colour is the bitmap's.
    TSCanvas &canvas();

private:
    void fillRect(int x0, int y0, int x1, int y1);

    std::unique_ptr<TSCanvas> m_canvas;

    void forgetLayout()
    {
        m_layout = StoredLayout();
        m_hasOther = false;
    }

    PixelMemory m_memory;
    StoredLayout m_layout;
    PixelMemory m_other; // kept between pictures, like m_memory
    bool m_hasOther = false;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    PixelFormat m_format = pf24bit;
    QList<QRgb> m_palette;
    TColor m_brushColor = clWhite;
    bool m_transparent = false;
    bool m_hasTransparentColor = false;
    TColor m_transparentColor = clWhite;
};
