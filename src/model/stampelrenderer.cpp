#include "model/stampelrenderer.h"

#include "model/keyedimage.h"
#include "model/resize.h"
#include "model/textlayout.h"
#include "model/tscanvas.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

namespace {

void rotate(TSBitmap &bitmap, int angle)
{
    switch (angle) {
    case 1: bitmap.RotateRight(); break;
    case 2: bitmap.Rotate180(); break;
    case 3: bitmap.RotateLeft(); break;
    default: break;
    }
}

// Lays the foreground `layer` over `background` by its `coverage` (the same
// size; coverage in the first byte of each pixel, 0..255).
void flatten(TSBitmap &background, const TSBitmap &layer, const TSBitmap &coverage)
{
    const int width = background.width();
    for (int y = 0; y < background.height(); ++y) {
        unsigned char *out = background.scanLine(y);
        const unsigned char *fg = layer.scanLine(y);
        const unsigned char *cover = coverage.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int a = cover[3 * x];
            if (a == 0)
                continue;
            for (int c = 3 * x; c < 3 * x + 3; ++c)
                out[c] = static_cast<unsigned char>((fg[c] * a + out[c] * (255 - a) + 127) / 255);
        }
    }
}

// Everything the drawn raster depends on, as one value: while it equals
// what the kept raster was drawn from, rendering only blends again.
auto lookOf(const StampelSettings &s)
{
    TSFont font = s.font;
    font.color = drawnColor(font.color);
    font.size = 0;
    auto text = std::tuple(s.tekst, font, s.alignment, s.outline, drawnColor(s.outlineColor), s.outlineTransparent,
                           s.shadow, drawnColor(s.shadowColor), s.horzShadow, s.vertShadow, s.shadowDepth,
                           s.smoothEdges);
    return std::tuple(s.markType, s.width, s.height, s.drawScale, s.angle, drawnColor(s.color), s.border,
                      drawnColor(s.borderColor), s.markType == 0 ? text : decltype(text)(),
                      s.markType == 1 ? s.logo.revision : quint64(0));
}
using Look = decltype(lookOf(std::declval<const StampelSettings &>()));

// The frame scales with a stampel drawn larger than designed, and stays one
// pixel at the designed size and below.
int frameWidth(const StampelSettings &s)
{
    return std::max(1, int(std::lround(s.drawScale)));
}

} // namespace

struct StampelRenderer::Kept
{
    bool valid = false;
    Look look;
    TSBitmap raster;    // as drawn and rotated, not blended
    TSBitmap coverage;  // foreground coverage, rotated alike
    // With smooth edges: the foreground's own colours, rotated alike (the
    // raster holds its edges mixed with the background colour); empty
    // otherwise.
    TSBitmap foreground;
    // The background colour as drawn, resolved once here: resolving the
    // window-text colour reads the application's palette, which worker
    // threads must not do.
    TColor keyColor = clWhite;
};

StampelRenderer::StampelRenderer()
    : m_kept(std::make_unique<Kept>())
{
}

StampelRenderer::~StampelRenderer() = default;

bool StampelRenderer::isCurrent(const StampelSettings &settings) const
{
    return m_kept->valid && m_kept->look == lookOf(settings);
}

void StampelRenderer::update(const StampelSettings &settings)
{
    if (!isCurrent(settings))
        draw(settings);
}

const TSBitmap &StampelRenderer::raster() const
{
    return m_kept->raster;
}

const TSBitmap &StampelRenderer::coverage() const
{
    return m_kept->coverage;
}

const TSBitmap &StampelRenderer::foreground() const
{
    return m_kept->foreground;
}

SmoothEdgeLayers StampelRenderer::edgeLayers(QPoint origin) const
{
    const Kept &kept = *m_kept;
    SmoothEdgeLayers edges;
    edges.coverage = &kept.coverage;
    edges.foreground = &kept.foreground;
    edges.origin = origin;
    // Letters are only ever drawn on a text stampel, over its background
    // colour; a logo's frame is crisp, so a logo has no partly covered pixel.
    edges.under = kept.keyColor;
    return edges;
}

void StampelRenderer::blendOver(const TSBitmap &background, int x, int y, bool transparent, int seeThrough,
                                TSBitmap &out) const
{
    out.Assign(m_kept->raster);
    if (!out.isEmpty()) {
        const SmoothEdgeLayers edges = edgeLayers(QPoint(0, 0));
        blendOnto(out, background, x, y, transparent, m_kept->keyColor, seeThrough,
                  m_kept->foreground.isEmpty() ? nullptr : &edges);
    }
    finish(out, transparent);
}

QRect StampelRenderer::blendOverPart(const TSBitmap &background, int x, int y, const QRect &part, bool transparent,
                                     int seeThrough, TSBitmap &out) const
{
    const TSBitmap &raster = m_kept->raster;
    const QRect clipped = part & raster.rect();
    out.reset(clipped.width(), clipped.height(), raster.pixelFormat(), false);
    const size_t rowBytes = size_t(clipped.width()) * 3;
    for (int row = 0; row < clipped.height(); ++row)
        std::memcpy(out.scanLine(row), raster.scanLine(clipped.y() + row) + size_t(clipped.x()) * 3, rowBytes);
    if (!out.isEmpty()) {
        const SmoothEdgeLayers edges = edgeLayers(clipped.topLeft());
        blendOnto(out, background, x + clipped.x(), y + clipped.y(), transparent, m_kept->keyColor, seeThrough,
                  m_kept->foreground.isEmpty() ? nullptr : &edges);
    }
    finish(out, transparent);
    return clipped;
}

void StampelRenderer::blendInPlace(TSBitmap &bitmap, const TSBitmap &background, bool transparent,
                                   int seeThrough) const
{
    const SmoothEdgeLayers edges = edgeLayers(QPoint(0, 0));
    blendOnto(bitmap, background, 0, 0, transparent, m_kept->keyColor, seeThrough,
              m_kept->foreground.isEmpty() ? nullptr : &edges);
}

void StampelRenderer::finish(TSBitmap &bitmap, bool transparent) const
{
    bitmap.setTransparentColor(m_kept->keyColor);
    bitmap.setTransparent(transparent);
}

QImage StampelRenderer::keyedImage(bool transparent) const
{
    TSBitmap raster(m_kept->raster);
    finish(raster, transparent);
    QImage image = ::keyedImage(raster);
    const Kept &kept = *m_kept;
    if (kept.foreground.isEmpty() || image.isNull())
        return image;
    // A partly covered pixel lies over Color: where that is keyed out the
    // pixel is the foreground's colour, as opaque as its coverage (unless the
    // foreground itself has the key colour, which is keyed out whole).
    if (!transparent)
        return image;
    const QRgb key = toQColor(kept.keyColor).rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const unsigned char *cover = kept.coverage.scanLine(y);
        const unsigned char *fg = kept.foreground.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int c = cover[3 * x];
            if (c == 0 || c == 255)
                continue;
            const QRgb colour = qRgb(fg[3 * x + 2], fg[3 * x + 1], fg[3 * x]);
            row[x] = (colour & RGB_MASK) == key ? 0 : qRgba(qRed(colour), qGreen(colour), qBlue(colour), c);
        }
    }
    return image;
}

// Draws the stampel in two layers: the background (Color, or the logo on
// white) and the foreground (frame, shadow, letters, outlines) in its own
// layer with its coverage beside it, and lays the one over the other. With
// unsmoothed letters the coverage is all or nothing, so every foreground
// pixel is exactly its colour and every background pixel exactly Color,
// which keying relies on. With smooth edges the flattened raster mixes the
// edges with Color (how the stampel looks on its own background); the
// foreground layer is kept beside it so that every blend can compose the
// edges over the picture instead.
void StampelRenderer::draw(const StampelSettings &s)
{
    Kept &kept = *m_kept;
    ++m_drawCount;
    kept.valid = true;
    kept.look = lookOf(s);
    kept.keyColor = drawnColor(s.color);
    kept.raster = TSBitmap();
    kept.coverage = TSBitmap();
    kept.foreground = TSBitmap();

    const int width = s.width, height = s.height;
    if (width <= 0 || height <= 0 || !TSBitmap::sizeAllowed(width, height))
        return;
    try {
        TSBitmap raster(width, height); // white
        {
            TSCanvas canvas(raster);
            if (s.markType == 1 && !s.logo.picture.isEmpty() && s.drawScale != 1.0) {
                // Placed at another size than designed: resampled from the
                // original picture, never from a drawn raster.
                const QSize size(std::max(1, int(std::lround(s.logo.picture.width() * s.drawScale))),
                                 std::max(1, int(std::lround(s.logo.picture.height() * s.drawScale))));
                TSBitmap resampled;
                Resize::lanczos3(s.logo.picture, size, resampled);
                canvas.Draw(0, 0, resampled);
            } else if (s.markType == 1) {
                canvas.Draw(0, 0, s.logo.picture);
            } else {
                canvas.setBrushStyle(bsSolid);
                canvas.setBrushColor(drawnColor(s.color));
                canvas.FillRect(QRect(0, 0, width, height));
            }
        }

        TextLayout layout;
        if (s.markType == 0 && !s.tekst.isEmpty()) {
            TextLayoutInput input;
            input.text = s.tekst;
            input.font = s.font;
            input.width = width;
            input.height = height;
            input.alignment = s.alignment;
            input.shadow = s.shadow;
            input.shadowDepth = s.shadowDepth;
            input.horzShadow = s.horzShadow;
            input.vertShadow = s.vertShadow;
            input.scale = s.drawScale;
            layout = layoutText(input);
        }

        TSBitmap layer(width, height);
        TSBitmap coverage;
        coverage.setBrushColor(clBlack);
        coverage.reset(width, height, TSBitmap::pf24bit, true);
        const bool smooth = s.smoothEdges && s.markType == 0;
        if (smooth) {
            drawSmoothForeground(s, layer, coverage, layout);
        } else {
            drawForeground(s, layer, false, layout);
            drawForeground(s, coverage, true, layout);
        }
        flatten(raster, layer, coverage);

        rotate(raster, s.angle);
        rotate(coverage, s.angle);
        if (smooth) {
            rotate(layer, s.angle);
            kept.foreground = std::move(layer);
        }
        kept.raster = std::move(raster);
        kept.coverage = std::move(coverage);
    } catch (const std::bad_alloc &) {
        // A stampel too large for the memory left renders as nothing.
        kept.raster = TSBitmap();
        kept.coverage = TSBitmap();
        kept.foreground = TSBitmap();
    }
}

// Draws the frame ring and the text onto `layer`: in their colours, or with
// `coverage` all in white, as the coverage of the same drawing.
void StampelRenderer::drawForeground(const StampelSettings &s, TSBitmap &layer, bool coverage, const TextLayout &layout) const
{
    TSCanvas canvas(layer);
    canvas.setBrushStyle(bsClear);
    canvas.setPenStyle(psSolid);
    canvas.setPenColor(coverage ? clWhite : drawnColor(s.border ? s.borderColor : s.color));
    for (int ring = 0; ring < frameWidth(s); ++ring)
        canvas.Rectangle(ring, ring, layer.width() - ring, layer.height() - ring);

    if (layout.isEmpty())
        return;
    TSFont font = s.font;
    font.size = layout.points;
    canvas.setFont(font);
    for (const TextLayoutLine &line : layout.lines) {
        if (s.shadow)
            drawTextLine(s, canvas, coverage, line.shadowPosition.x(), line.shadowPosition.y(), true, line.text);
        drawTextLine(s, canvas, coverage, line.position.x(), line.position.y(), false, line.text);
    }
}

void StampelRenderer::drawTextLine(const StampelSettings &s, TSCanvas &canvas, bool coverage, int x, int y, bool shadowPass,
                                   const QString &line) const
{
    TColor textColor = s.font.color;
    TColor penColor = s.font.color;
    if (shadowPass) {
        textColor = penColor = s.shadowColor;
    } else if (s.outline) {
        textColor = s.outlineColor;
        penColor = s.font.color;
    }
    canvas.setPenStyle(psSolid);
    canvas.setPenColor(coverage ? clWhite : drawnColor(penColor));
    canvas.font().color = coverage ? clWhite : drawnColor(textColor);
    canvas.setBrushStyle(bsClear);
    if (!s.outline) {
        canvas.TextOut(x, y, line);
        return;
    }
    if (!s.outlineTransparent)
        canvas.TextOut(x, y, line);
    canvas.TextOutline(x, y, line);
}

// The foreground with smooth edges, into `layer` (its colours) and
// `coverage`: drawn once with antialiasing onto a transparent layer, whose
// alpha is the coverage. The frame is drawn without it, so it stays one
// crisp pixel. Letters are filled from their outlines in the font as laid
// out, so they take exactly the places and advances of unsmoothed letters.
//
// Whatever is drawn in Color (a frame when there is none, a fill or a shadow
// of the background's colour) is taken out of the layer instead of painted
// on it: over a text stampel's background it looks the same, but an edge
// drawn over it then stays the edge's own colour with partial coverage, not
// a mix with a colour that is about to be keyed out.
void StampelRenderer::drawSmoothForeground(const StampelSettings &s, TSBitmap &layer, TSBitmap &coverage, const TextLayout &layout) const
{
    const int width = layer.width(), height = layer.height();
    // 16 bits a channel: an edge's colour divided out of its coverage keeps
    // 8 good bits even where the coverage is small.
    QImage drawn(width, height, QImage::Format_RGBA64_Premultiplied);
    if (drawn.isNull())
        throw std::bad_alloc();
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        const TColor background = drawnColor(s.color);
        // The colour to paint with; for the background's colour the
        // painter erases instead.
        const auto paintIn = [&](TColor color) {
            const TColor drawnAs = drawnColor(color);
            p.setCompositionMode(drawnAs == background ? QPainter::CompositionMode_DestinationOut
                                                       : QPainter::CompositionMode_SourceOver);
            return toQColor(drawnAs);
        };
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor frame = paintIn(s.border ? s.borderColor : s.color);
        const int t = frameWidth(s);
        p.fillRect(QRect(0, 0, width, t), frame);
        p.fillRect(QRect(0, height - t, width, t), frame);
        p.fillRect(QRect(0, 0, t, height), frame);
        p.fillRect(QRect(width - t, 0, t, height), frame);

        if (!layout.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing, true);
            TSFont font = s.font;
            font.size = layout.points;
            const QFont qfont = font.toQFont();
            const int ascent = QFontMetrics(qfont).ascent();
            const auto drawLine = [&](QPoint at, bool shadowPass, const QString &text) {
                TColor textColor = s.font.color;
                TColor penColor = s.font.color;
                if (shadowPass) {
                    textColor = penColor = s.shadowColor;
                } else if (s.outline) {
                    textColor = s.outlineColor;
                    penColor = s.font.color;
                }
                QPainterPath path;
                path.addText(QPointF(at.x(), at.y() + ascent), qfont, text);
                if (!s.outline || !s.outlineTransparent)
                    p.fillPath(path, paintIn(textColor));
                if (s.outline) {
                    QPen pen(paintIn(penColor));
                    pen.setWidth(1);
                    pen.setCosmetic(true);
                    p.strokePath(path, pen);
                }
            };
            for (const TextLayoutLine &line : layout.lines) {
                if (s.shadow)
                    drawLine(line.shadowPosition, true, line.text);
                drawLine(line.position, false, line.text);
            }
        }
    }

    // Coverage and colour rounded to 8 bits each, the colour no longer
    // multiplied by the coverage.
    const auto eight = [](quint64 value, quint64 alpha) {
        return static_cast<unsigned char>(std::min<quint64>(255, (value * 255 + alpha / 2) / alpha));
    };
    for (int y = 0; y < height; ++y) {
        const auto *from = reinterpret_cast<const QRgba64 *>(drawn.constScanLine(y));
        unsigned char *colour = layer.scanLine(y);
        unsigned char *cover = coverage.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgba64 v = from[x];
            const quint64 alpha = v.alpha();
            const unsigned char a = static_cast<unsigned char>((alpha * 255 + 32767) / 65535);
            cover[3 * x] = cover[3 * x + 1] = cover[3 * x + 2] = a;
            if (alpha == 0) {
                colour[3 * x] = colour[3 * x + 1] = colour[3 * x + 2] = 0;
                continue;
            }
            colour[3 * x] = eight(v.blue(), alpha);
            colour[3 * x + 1] = eight(v.green(), alpha);
            colour[3 * x + 2] = eight(v.red(), alpha);
        }
    }
}
