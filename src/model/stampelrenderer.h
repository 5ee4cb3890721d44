#pragma once

#include "model/blend.h"
#include "model/stampelsettings.h"

#include <QImage>
#include <QRect>

#include <memory>

class TSCanvas;
struct TextLayout;

// Draws a stampel from its settings and keeps what it drew (laid out,
// rotated, not yet blended) together with its foreground coverage, until
// the settings it is asked for differ from those it drew: rendering the same
// stampel over many pictures costs only the blend of its area per picture.
//
// The const members only read, so several threads may blend at once once
// the kept raster is current (see isCurrent) and nobody draws.
class StampelRenderer
{
public:
    StampelRenderer();
    ~StampelRenderer();
    StampelRenderer(const StampelRenderer &) = delete;
    StampelRenderer &operator=(const StampelRenderer &) = delete;

    // Whether the kept raster was drawn from settings that look like these.
    // Colours count as drawn (a system colour follows the desktop), the text
    // settings only on a text stampel, the font's size not at all (the
    // layout chooses it).
    bool isCurrent(const StampelSettings &settings) const;
    // Draws when not current.
    void update(const StampelSettings &settings);

    // As drawn and rotated, before any blend.
    const TSBitmap &raster() const;
    // How much of each pixel of raster() is foreground, 0..255 in every
    // channel (see TBrandmerk::ForegroundCoverage).
    const TSBitmap &coverage() const;
    // With smooth edges, the foreground's own colours; empty otherwise.
    const TSBitmap &foreground() const;
    quint64 drawCount() const { return m_drawCount; }

    // `out` := the kept raster blended with `background` whose top left lies
    // at (x, y) of `background` (white beyond its edges), keyed and seen
    // through as `transparent` and `seeThrough` say.
    void blendOver(const TSBitmap &background, int x, int y, bool transparent, int seeThrough, TSBitmap &out) const;
    // Only the rectangle `part` of the same (clipped to the raster); returns
    // the part given.
    QRect blendOverPart(const TSBitmap &background, int x, int y, const QRect &part, bool transparent,
                        int seeThrough, TSBitmap &out) const;
    // `bitmap`, of the raster's size, blended in place with `background` of
    // the same size.
    void blendInPlace(TSBitmap &bitmap, const TSBitmap &background, bool transparent, int seeThrough) const;
    // The kept raster alone: the keyed-out background fully transparent,
    // smoothed edges as transparent as their coverage leaves them, all else
    // opaque. 32 bits, straight alpha.
    QImage keyedImage(bool transparent) const;
    // Sets the key colour and flag a rendered raster carries.
    void finish(TSBitmap &bitmap, bool transparent) const;

private:
    struct Kept;

    void draw(const StampelSettings &s);
    void drawForeground(const StampelSettings &s, TSBitmap &layer, bool coverage, const TextLayout &layout) const;
    void drawTextLine(const StampelSettings &s, TSCanvas &canvas, bool coverage, int x, int y, bool shadowPass,
                      const QString &line) const;
    void drawSmoothForeground(const StampelSettings &s, TSBitmap &layer, TSBitmap &coverage,
                              const TextLayout &layout) const;
    SmoothEdgeLayers edgeLayers(QPoint origin) const;

    std::unique_ptr<Kept> m_kept;
    quint64 m_drawCount = 0;
};
