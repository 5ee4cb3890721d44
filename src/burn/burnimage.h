#pragma once

#include "model/brandmerk.h"
#include "model/imagefiles.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class StampelRasterCache;
class TSBitmap;
struct PhotoMetadata;

// Burning one picture: decoding it, placing the stampel, blending and
// drawing it in, and writing the result. These functions hold no state; the
// batch (BurnEngine) and the burn window's preview both build on them.

// The top-left pixel of a stampel raster of size `stampel` on a picture of
// size `picture`. −1 stands for "not set": Right wins over Left, Bottom over
// Top, Center centres only a coordinate still unset (integer halves), and
// what is still −1 at the end becomes 0 — also when the Right or Bottom rule
// itself gave exactly −1. The result may be negative or lie past the picture;
// it is computed without overflow and clipped to ±kBurnPositionLimit, so
// that adding a picture's or a stampel's size to it cannot overflow either.
constexpr int kBurnPositionLimit = 1 << 30;
QPoint BurnPosition(TAnchors anchor, int left, int right, int top, int bottom, QSize picture, QSize stampel);
QPoint BurnPosition(const TBrandmerk &stampel, QSize picture, QSize raster);

// A stampel as it lies on one photo: its raster drawn at the size it has
// there, and the anchor and offsets it is placed by there.
struct PlacedStampel
{
    const StampelRenderer *renderer = nullptr; // current; only read
    std::shared_ptr<const StampelRenderer> kept; // holds a raster drawn for this photo
    TAnchors anchor = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    bool transparent = true;
    int seeThrough = 0;

    QSize rasterSize() const;
};

// The stampel as designed, from its own kept raster (drawn first if not
// current; not thread-safe unless it is).
PlacedStampel placedAsDesigned(const TBrandmerk &stampel);
// The stampel on a photo of `photo` pixels (upright): as designed when its
// size and placement do not depend on the photo, otherwise drawn at its size
// there (StampelSize::placedOn) through `cache`. Thread-safe once the
// stampel's own raster is current. Throws StampelError when it cannot be
// drawn at that size (past the size limit, out of memory).
PlacedStampel placeStampel(const TBrandmerk &stampel, QSize photo, StampelRasterCache &cache);
// Whether the stampel's size or placement depends on the photo.
bool dependsOnPhoto(const StampelSettings &settings);

QPoint BurnPosition(const PlacedStampel &stampel, QSize picture);

// The background provider of a burn: `target` (at the stampel's size) takes
// the pixel format and palette of `snapshot` and gets the rectangle of
// `snapshot` whose top left is `position`, one to one. Parts beyond the
// picture's edges are white (nearest palette entry).
void CopyBackground(const TSBitmap &snapshot, QPoint position, TSBitmap &target);

// What decoding a file found out.
struct DecodedImage
{
    bool grayscale = false; // a grayscale JPEG
    int frames = 1;         // images in the file (an animated GIF, a TIFF of
                            // several pages has more)
    ImageKind kind = ImageKind::None; // the type the file was decoded as
    QStringList notices;    // damage the picture survived, for the user
};

// Decodes a file by its kind (decodedKind: its content, else its name) into
// `bitmap`, which is emptied first (its memory is reused where the decoder
// can): PNG, GIF, JPEG, TIFF, WebP, HEIC and AVIF become 24 bits, with
// transparent parts white; a BMP (or a file of no kind) is read as BMP in its
// own pixel format. Throws StampelError naming the file. With `metadata`, the
// file's information blocks are read into it as the file holds them
// (model/photometadata.h); BMP and GIF files carry none.
DecodedImage decodeImage(const QString &path, TSBitmap &bitmap, PhotoMetadata *metadata = nullptr);

// A stampel raster turned gray as a grayscale JPEG at quality 90 holds it:
// encoded and decoded in memory. Size and transparency stay. `name` is used
// in error messages.
void grayStampel(TSBitmap &raster, const QString &name);

// Burns the stampel into `picture` at `position`: the stampel blended with
// the pixels under it (BlendOver), turned gray for a grayscale source, then
// drawn in, clipped, with its keyed-out colour skipped and, on a palette
// picture, every colour taken to its nearest palette entry. `raster` is the
// caller's scratch bitmap, reused between pictures. Only reads `stampel`, so
// several threads may burn at once once its UnblendedBitmap() is current.
void burnStampel(const TBrandmerk &stampel, TSBitmap &picture, QPoint position, bool grayscale, TSBitmap &raster,
                 const QString &name);
void burnStampel(const PlacedStampel &stampel, TSBitmap &picture, QPoint position, bool grayscale, TSBitmap &raster,
                 const QString &name);

// A picture that keeps bits beside its colours (the alpha of a 32-bit BMP,
// the spare bit of a 16-bit one) gets them set where the stampel was drawn
// at `at`: the stampel is solid, and the picture keeps its own alpha
// elsewhere, in the stampel's keyed-out pixels too. `drawn` is what was
// drawn (blended, its part `part` of the stampel); `unblended` the stampel
// as drawn before the blend, which tells the keyed-out pixels. Bits the
// picture leaves at zero everywhere (a byte no program used) are left so.
// (burnStampel does this itself.)
void stampelIsOpaque(TSBitmap &picture, QPoint at, const TSBitmap &drawn, const TSBitmap &unblended, QPoint part);

// Writes `bitmap` to `device` in the given type: BMP in its own pixel format;
// JPEG baseline in colour; PNG RGB or, for a palette bitmap, with its
// palette; GIF with its palette or reduced to 216 colours; WebP, AVIF and
// HEIC lossy; TIFF RGB, Deflate. `quality` (1 to 100) for JPEG, WebP, AVIF
// and HEIC; 0 takes the type's default (defaultQuality). `name` names the
// destination in error messages. `metadata` (from metadataFor, for this
// type) goes into the file as it stands, where the type carries it.
void writeImage(ImageKind kind, const TSBitmap &bitmap, QIODevice &device, const QString &name,
                const PhotoMetadata *metadata = nullptr, int quality = 0);
