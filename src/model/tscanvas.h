#pragma once

#include "model/color.h"
#include "model/tsfont.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class TSBitmap;

// Brush styles. Hatches are lines of the brush colour, 8 pixels apart,
// aligned to the bitmap's origin; the gaps between them are left as they
// were.
enum TBrushStyle { bsSolid, bsClear, bsBDiagonal, bsFDiagonal, bsDiagCross };
// Pen styles of the one-pixel pen. psDot runs 3 pixels on, 3 off.
enum TPenStyle { psSolid, psDot, psClear };
// FloodFill: fsSurface fills the connected area of the given colour,
// fsBorder the connected area of any other colour up to a border of it.
enum TFillStyle { fsSurface, fsBorder };

// Drawing on a TSBitmap. Rectangles, fills and picture drawing write the
// bitmap's rows directly; text goes through QPainter with unsmoothed edges,
// so every pixel drawn is exactly the pen, brush or text colour. On a palette
// bitmap every colour drawn becomes its nearest palette entry, and pixels not
// drawn keep their index.
//
// Rectangles are given as QRect position and size; the right and bottom
// edges are x + width and y + height, exclusive.
//
// Text needs a QGuiApplication (the font database).
class TSCanvas
{
public:
    explicit TSCanvas(TSBitmap &bitmap);

    TSBitmap &bitmap() const { return *m_bitmap; }

    // The brush colour is the bitmap's own (it also fills new area when the
    // bitmap grows).
    TColor brushColor() const;
    void setBrushColor(TColor color);
    TBrushStyle brushStyle() const { return m_brushStyle; }
    void setBrushStyle(TBrushStyle style) { m_brushStyle = style; }

    TColor penColor() const { return m_penColor; }
    void setPenColor(TColor color) { m_penColor = color; }
    TPenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(TPenStyle style) { m_penStyle = style; }

    const TSFont &font() const { return m_font; }
    TSFont &font() { return m_font; }
    void setFont(const TSFont &font) { m_font = font; }
    // The font as drawn.
    QFont qfont() const;

    // Fills the rectangle (x1, y1)–(x2, y2) with the brush and frames it with
    // the pen, right and bottom exclusive: the frame is the outermost ring of
    // pixels, the brush fills what lies inside it. With the clear pen there is
    // no frame and the filled area ends one pixel before the right and bottom
    // edges, as Windows draws it. Corners may come in any order.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const QRect &rect);
    // Fills the rectangle with the brush only.
    void FillRect(const QRect &rect);

    // Draws text in the font's colour with the top left of its line cell at
    // (x, y). With a solid brush the cell (text width × text height) is
    // filled with the brush first; with any other brush the background stays.
    void TextOut(int x, int y, const QString &text);
    // As TextOut, clipped to `clip`; a solid brush fills `clip` first.
    void TextRect(const QRect &clip, int x, int y, const QString &text);
    // Records the outlines of `text` placed as TextOut places it and strokes
    // them with the pen (one pixel, unsmoothed). Nothing is filled.
    void TextOutline(int x, int y, const QString &text);

    // Advance width of the text in pixels.
    int TextWidth(const QString &text) const;
    // Height of one line: the font's full cell, ascent plus descent
    // (internal leading included), whatever the text.
    int TextHeight(const QString &text) const;
    QSize TextExtent(const QString &text) const;

    // Draws `picture` at its own size with its top left at (x, y). With the
    // picture's transparent flag set, its pixels of exactly its transparent
    // colour are not drawn.
    void Draw(int x, int y, const TSBitmap &picture);
    // Draws `picture` scaled into `dest` (nearest pixel), honouring its
    // transparency as Draw does.
    void StretchDraw(const QRect &dest, const TSBitmap &picture);
    // Copies the source rectangle into the destination rectangle, scaled when
    // the sizes differ; transparency plays no part. Destination pixels whose
    // source lies outside the source bitmap stay as they were.
    void CopyRect(const QRect &dest, const TSBitmap &source, const QRect &sourceRect);
    void CopyRect(const QRect &dest, const TSCanvas &source, const QRect &sourceRect);

    // The colour at (x, y); clNone outside the bitmap.
    TColor Pixels(int x, int y) const;
    // Sets one pixel; a point outside the bitmap is ignored.
    void SetPixel(int x, int y, TColor color);

    // Fills, with the brush, the area connected to (x, y) through its four
    // neighbours: with fsSurface the pixels of exactly `color`, with fsBorder
    // the pixels of any other colour. Nothing happens when the seed itself
    // does not qualify or lies outside.
    void FloodFill(int x, int y, TColor color, TFillStyle style);

private:
    friend class TSBitmap;
    void rebind(TSBitmap &bitmap) { m_bitmap = &bitmap; }

    template <class Paint>
    void paint(const QRect &bounds, const Paint &draw);
    QRect textBounds(int x, int y, const QString &text) const;
    void fillWithBrush(const QRect &rect);

    TSBitmap *m_bitmap;
    TBrushStyle m_brushStyle = bsSolid;
    TColor m_penColor = clBlack;
    TPenStyle m_penStyle = psSolid;
    TSFont m_font;
    mutable TSFont m_cachedFor;
    mutable QFont m_cachedFont;
    mutable bool m_hasCachedFont = false;
};
