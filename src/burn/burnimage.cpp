#include "burn/burnimage.h"

#include "burn/outputformat.h"
#include "model/codecs/codecio.h"
#include "model/codecs/codecs.h"
#include "model/codecs/heifcodec.h"
#include "model/codecs/tiffcodec.h"
#include "model/codecs/webpcodec.h"
#include "model/codecs/jpegdecoder.h"
#include "model/photometadata.h"
#include "model/stampelrastercache.h"
#include "model/stampelsize.h"
#include "model/tsbitmap.h"
#include "model/tscanvas.h"
#include "platform/error.h"

#include <QRect>

#include <algorithm>
#include <bit>

QPoint BurnPosition(TAnchors anchor, int left, int right, int top, int bottom, QSize picture, QSize stampel)
{
    // In 64 bits: offsets from a mark file may be as large as an int holds,
    // and picture − stampel − offset must not wrap round.
    qint64 x = -1;
    qint64 y = -1;
    if (anchor & akLeft)
        x = left;
    if (anchor & akRight)
        x = qint64(picture.width()) - stampel.width() - right;
    if (anchor & akTop)
        y = top;
    if (anchor & akBottom)
        y = qint64(picture.height()) - stampel.height() - bottom;
    if (anchor & akCenter) {
        if (x == -1)
            x = picture.width() / 2 - stampel.width() / 2;
        if (y == -1)
            y = picture.height() / 2 - stampel.height() / 2;
    }
    if (x == -1)
        x = 0;
    if (y == -1)
        y = 0;
    // Far beyond any picture the position only has to stay outside it; the
    // clip leaves room to add any picture's or stampel's size to it.
    const auto clip = [](qint64 v) { return int(std::clamp<qint64>(v, -kBurnPositionLimit, kBurnPositionLimit)); };
    return QPoint(clip(x), clip(y));
}

QPoint BurnPosition(const TBrandmerk &stampel, QSize picture, QSize raster)
{
    return BurnPosition(stampel.Anchor(), stampel.Left(), stampel.Right(), stampel.Top(), stampel.Bottom(), picture,
                        raster);
}

QSize PlacedStampel::rasterSize() const
{
    const TSBitmap &raster = renderer->raster();
    return QSize(raster.width(), raster.height());
}

PlacedStampel placedAsDesigned(const TBrandmerk &stampel)
{
    PlacedStampel placed;
    placed.renderer = &stampel.Renderer();
    placed.anchor = stampel.Anchor();
    placed.left = stampel.Left();
    placed.right = stampel.Right();
    placed.top = stampel.Top();
    placed.bottom = stampel.Bottom();
    placed.transparent = stampel.Transparent();
    placed.seeThrough = stampel.SeeThrough();
    return placed;
}

bool dependsOnPhoto(const StampelSettings &settings)
{
    return StampelSize::isRelative(settings) || settings.portraitPlacement;
}

PlacedStampel placeStampel(const TBrandmerk &stampel, QSize photo, StampelRasterCache &cache)
{
    PlacedStampel placed = placedAsDesigned(stampel);
    const StampelSettings &designed = stampel.Settings();
    if (!dependsOnPhoto(designed))
        return placed;
    const StampelSettings on = StampelSize::placedOn(designed, photo);
    placed.anchor = on.anchor;
    placed.left = on.left;
    placed.right = on.right;
    placed.top = on.top;
    placed.bottom = on.bottom;
    if (StampelSize::isRelative(designed)) {
        placed.kept = cache.renderer(on);
        placed.renderer = placed.kept.get();
        // Past the size limit or the memory left on this photo: an error
        // for the photo, not a photo written without its stampel.
        if (placed.renderer->raster().isEmpty())
            throw StampelError(QStringLiteral("the stampel cannot be drawn at %1 × %2 pixels on this %3 × %4 photo")
                                   .arg(on.width)
                                   .arg(on.height)
                                   .arg(photo.width())
                                   .arg(photo.height()));
    }
    return placed;
}

QPoint BurnPosition(const PlacedStampel &stampel, QSize picture)
{
    return BurnPosition(stampel.anchor, stampel.left, stampel.right, stampel.top, stampel.bottom, picture,
                        stampel.rasterSize());
}

void CopyBackground(const TSBitmap &snapshot, QPoint position, TSBitmap &target)
{
    const int width = target.width();
    const int height = target.height();
    target.setPalette(snapshot.palette());
    target.setBrushColor(clWhite);
    target.reset(width, height, snapshot.pixelFormat());
    // Wholly off the picture it stays white; its far edge may lie beyond the
    // range of an int, so this is decided before a rectangle is made of it.
    if (qint64(position.x()) + width <= 0 || position.x() >= snapshot.width() || qint64(position.y()) + height <= 0
        || position.y() >= snapshot.height())
        return;
    TSCanvas(target).CopyRect(QRect(0, 0, width, height), snapshot, QRect(position, QSize(width, height)));
}

DecodedImage decodeImage(const QString &path, TSBitmap &bitmap, PhotoMetadata *metadata)
{
    DecodedImage decoded;
    // PNG and GIF readers draw over what the target holds; an empty 24-bit
    // target gives transparent parts white, as a fresh bitmap would.
    decoded.kind = decodedKind(path);
    switch (decoded.kind) {
    case ImageKind::Tiff:
        decoded.frames = Tiff::readFile(path, bitmap, metadata).pages;
        break;
    case ImageKind::Webp:
        Webp::readFile(path, bitmap, metadata);
        break;
    case ImageKind::Heic:
    case ImageKind::Avif:
        Heif::readFile(path, bitmap, metadata);
        break;
    case ImageKind::Png:
        bitmap.reset(0, 0, TSBitmap::pf24bit);
        Png::readFile(path, bitmap, metadata);
        break;
    case ImageKind::Gif:
        bitmap.reset(0, 0, TSBitmap::pf24bit);
        decoded.frames = Gif::readFile(path, bitmap).frames;
        break;
    case ImageKind::Jpeg: {
        JpegDecoder decoder;
        decoder.setReadMetadata(metadata != nullptr);
        decoder.openFile(path);
        decoder.readImage(bitmap);
        decoder.finish();
        decoded.grayscale = decoder.grayscale();
        if (metadata)
            *metadata = decoder.metadata();
        break;
    }
    case ImageKind::Bmp:
    case ImageKind::None:
        Bmp::readFile(path, bitmap, &decoded.notices);
        break;
    }
    return decoded;
}

void grayStampel(TSBitmap &raster, const QString &name)
{
    if (raster.isEmpty())
        return;
    // The decoder makes the raster 24 bits of the same size; its transparent
    // flag and colour are left alone.
    Jpeg::readMemory(Jpeg::writeGrayMemory(raster, 90),
                     QStringLiteral("the gray stampel of %1").arg(name), raster);
}

void stampelIsOpaque(TSBitmap &picture, QPoint at, const TSBitmap &drawn, const TSBitmap &unblended, QPoint part)
{
    if (!picture.hasOtherBits() || drawn.isEmpty())
        return;
    const int width = picture.width();
    bool used = picture.storedLayout().alphaMask != 0;
    for (int y = 0; !used && y < picture.height(); ++y) {
        const unsigned char *other = picture.otherBitsLine(y);
        used = std::any_of(other, other + width, [](unsigned char v) { return v != 0; });
    }
    if (!used)
        return;
    const bool keyed = drawn.transparent();
    const TColor key = drawn.transparentColor() & 0xFFFFFF;
    const int x0 = std::max(at.x(), 0), x1 = int(std::min<qint64>(qint64(at.x()) + drawn.width(), width));
    const int y0 = std::max(at.y(), 0), y1 = int(std::min<qint64>(qint64(at.y()) + drawn.height(), picture.height()));
    for (int y = y0; y < y1; ++y) {
        unsigned char *other = picture.otherBitsLine(y);
        for (int x = x0; x < x1; ++x) {
            const int i = x - at.x(), j = y - at.y();
            if (!keyed
                || ((unblended.pixel(part.x() + i, part.y() + j) & 0xFFFFFF) != key
                    && (drawn.pixel(i, j) & 0xFFFFFF) != key))
                other[x] = 0xFF;
        }
    }
}

void burnStampel(const TBrandmerk &stampel, TSBitmap &picture, QPoint position, bool grayscale, TSBitmap &raster,
                 const QString &name)
{
    burnStampel(placedAsDesigned(stampel), picture, position, grayscale, raster, name);
}

void burnStampel(const PlacedStampel &stampel, TSBitmap &picture, QPoint position, bool grayscale, TSBitmap &raster,
                 const QString &name)
{
    // Only the part of the stampel that lies on the picture is blended and
    // drawn: a stampel far larger than the photo costs no more than the photo.
    QRect part = QRect(-position.x(), -position.y(), picture.width(), picture.height());
    if (grayscale) {
        // The gray stampel is the stampel's own grayscale JPEG, whose 8 × 8
        // blocks start at its top left and are coded each on its own: the
        // part widened to whole blocks (and the stampel's edges, where the
        // encoder repeats the last pixels) turns gray exactly as the whole.
        const int left = part.left() & ~7, top = part.top() & ~7;
        part.setCoords(std::max(left, 0), std::max(top, 0), (part.right() | 7), (part.bottom() | 7));
    }
    const QPoint offset = stampel.renderer
                              ->blendOverPart(picture, position.x(), position.y(), part, stampel.transparent,
                                              stampel.seeThrough, raster)
                              .topLeft();
    const QPoint at = position + offset;
    if (raster.isEmpty())
        return;
    if (grayscale)
        grayStampel(raster, name);
    TSCanvas(picture).Draw(at.x(), at.y(), raster);
    stampelIsOpaque(picture, at, raster, stampel.renderer->raster(), offset);
}

namespace {

// A picture read from a BMP file with alpha, composed over white as a PNG
// source's alpha is; empty when it has none to compose (no alpha declared,
// or alpha bits left at zero everywhere, which no program meant).
TSBitmap composedOverWhite(const TSBitmap &picture)
{
    const TSBitmap::StoredLayout &layout = picture.storedLayout();
    if (!picture.hasOtherBits() || layout.alphaMask == 0 || layout.otherBits() == 0)
        return TSBitmap();
    const quint32 other = layout.otherBits();
    const int shift = std::countr_zero(other);
    const unsigned opaque = std::min<quint32>(other >> shift, 255);
    const unsigned alphaShift = unsigned(std::countr_zero(layout.alphaMask)) - unsigned(shift);
    const unsigned alphaMax = std::min<quint32>(layout.alphaMask >> std::countr_zero(layout.alphaMask), 255);
    bool used = false;
    for (int y = 0; !used && y < picture.height(); ++y) {
        const unsigned char *a = picture.otherBitsLine(y);
        used = std::any_of(a, a + picture.width(), [](unsigned char v) { return v != 0; });
    }
    if (!used || opaque == 0 || alphaMax == 0)
        return TSBitmap();
    TSBitmap composed;
    composed.reset(picture.width(), picture.height(), TSBitmap::pf24bit, false);
    for (int y = 0; y < picture.height(); ++y) {
        const unsigned char *from = picture.scanLine(y);
        const unsigned char *a = picture.otherBitsLine(y);
        unsigned char *to = composed.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            // The stampel's pixels have every other bit set.
            const unsigned alpha = a[x] >= opaque ? 255 : ((a[x] >> alphaShift) & alphaMax) * 255 / alphaMax;
            for (int c = 0; c < 3; ++c)
                to[3 * x + c] = (unsigned char)((from[3 * x + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return composed;
}

} // namespace

void writeImage(ImageKind kind, const TSBitmap &bitmap, QIODevice &device, const QString &name,
                const PhotoMetadata *metadata, int quality)
{
    if (quality <= 0)
        quality = defaultQuality(kind);
    if (kind != ImageKind::Bmp) {
        // Only a BMP file keeps alpha beside the colours.
        const TSBitmap composed = composedOverWhite(bitmap);
        if (!composed.isEmpty()) {
            writeImage(kind, composed, device, name, metadata, quality);
            return;
        }
    }
    switch (kind) {
    case ImageKind::Bmp:
        Bmp::write(bitmap, device, name);
        break;
    case ImageKind::Jpeg:
        Jpeg::write(bitmap, device, name, quality, metadata);
        break;
    case ImageKind::Webp:
        Webp::write(bitmap, device, name, quality, metadata);
        break;
    case ImageKind::Avif:
    case ImageKind::Heic:
        Heif::write(bitmap, device, name, kind == ImageKind::Avif, quality, metadata);
        break;
    case ImageKind::Tiff:
        Tiff::write(bitmap, device, name, metadata);
        break;
    case ImageKind::Png:
        Png::write(bitmap, device, name, metadata);
        break;
    case ImageKind::Gif:
        Gif::write(bitmap, device, name);
        break;
    case ImageKind::None:
        break;
    }
}
