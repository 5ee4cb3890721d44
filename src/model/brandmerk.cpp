/*
 * Implements the stampel document. A setter compares the new value with the one held, stores it
 * and calls Changed(1). Outside loading and saving, Changed marks the raster stale and calls
 * OnModified. Bitmap renders only when stale: Render copies the renderer's drawn raster, blends it
 * with what OnGetBackground paints and finishes it with the transparent flag. Loading and saving
 * set m_updating, so Changed neither marks stale nor notifies, and ApplySeeThrough and BlendOver
 * skip the blend. The mark-file helpers pass straight through to MarkFile.
 */
#include "model/brandmerk.h"

#include "model/markfile.h"
#include "model/stampelsize.h"
#include "model/tscanvas.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr TColor kWhite = 16777215;
constexpr TColor kAlmostWhite = 16711422; // RGB 254, 254, 254

// Stores `value` unless the field already holds it; whether it did.
template <class T>
bool store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

TBrandmerk::TBrandmerk() = default;

TBrandmerk::~TBrandmerk() = default;

// --- setters --------------------------------------------------------------

void TBrandmerk::SetTekst(const QString &value)
{
    // Unlike the other setters, while loading or saving the text is stored without calling
    // Changed, so Modified keeps its value.
    if (value == m_settings.tekst)
        return;
    m_settings.tekst = value;
    if (m_updating)
        return;
    Changed(1);
}

void TBrandmerk::SetAlignment(int value)
{
    // Only the low byte is kept and compared: 258 is stored as 2, and -1 as 255.
    if (store(m_settings.alignment, int(quint8(value))))
        Changed(1);
}

void TBrandmerk::SetWidth(int value)
{
    if (store(m_settings.width, value))
        Changed(1);
}

void TBrandmerk::SetHeight(int value)
{
    if (store(m_settings.height, value))
        Changed(1);
}

void TBrandmerk::SetAnchor(TAnchors value)
{
    if (store(m_settings.anchor, value & (akLeft | akRight | akTop | akBottom | akCenter)))
        Changed(1);
}

// The offsets compare the value as passed, so setting 0 while 0 is held (as
// a mark file may hold it) keeps the 0.
bool TBrandmerk::setOffset(int &field, int value)
{
    if (value == field)
        return false;
    // With 5 held, setting 0 or -3 stores 1. With 0 held, setting 0 changes nothing and the 0
    // stays.
    field = value <= 0 ? 1 : value;
    return true;
}

void TBrandmerk::SetLeft(int value)
{
    if (setOffset(m_settings.left, value))
        Changed(1);
}

void TBrandmerk::SetRight(int value)
{
    if (setOffset(m_settings.right, value))
        Changed(1);
}

void TBrandmerk::SetTop(int value)
{
    if (setOffset(m_settings.top, value))
        Changed(1);
}

void TBrandmerk::SetBottom(int value)
{
    if (setOffset(m_settings.bottom, value))
        Changed(1);
}

void TBrandmerk::SetAngle(int value)
{
    if (store(m_settings.angle, int(quint8(value))))
        Changed(1);
}

void TBrandmerk::SetColor(TColor value)
{
    const TColor asPassed = value;
    // White becomes almost white before the comparison, so setting white while almost white is
    // held does nothing, to the logo as well.
    if (value == kWhite)
        value = kAlmostWhite;
    if (value == m_settings.color)
        return;
    if (MarkType == 1) {
        // The logo's background is taken to be the colour at (5, 5); it is
        // refilled from (1, 1), with white itself (not 254) when white was
        // asked for. Nothing is filled when (1, 1) has another colour.
        const TColor background = Logo.pixel(5, 5);
        // The fill is skipped when (5, 5) reads as clNone; the colour is stored all the same.
        if (background != clNone) {
            TSBitmap logo(Logo);
            // The bitmap's brush colour is put back after the canvas's scope ends, so the stored
            // logo carries the brush colour it was copied with.
            const TColor keepBrush = logo.brushColor();
            {
                TSCanvas canvas(logo);
                canvas.setBrushStyle(bsSolid);
                canvas.setBrushColor(drawnColor(asPassed));
                canvas.FloodFill(1, 1, background, fsSurface);
            }
            logo.setBrushColor(keepBrush);
            m_settings.logo = StampelLogo(logo);
        }
    }
    m_settings.color = value;
    Changed(1);
}

void TBrandmerk::SetTransparent(bool value)
{
    if (store(m_settings.transparent, value))
        Changed(1);
}

void TBrandmerk::SetSeeThrough(int value)
{
    if (store(m_settings.seeThrough, value))
        Changed(1);
}

void TBrandmerk::SetBorder(bool value)
{
    if (store(m_settings.border, value))
        Changed(1);
}

void TBrandmerk::SetBorderColor(TColor value)
{
    if (store(m_settings.borderColor, value))
        Changed(1);
}

void TBrandmerk::SetHorzShadow(int value)
{
    if (store(m_settings.horzShadow, value))
        Changed(1);
}

void TBrandmerk::SetVertShadow(int value)
{
    if (store(m_settings.vertShadow, value))
        Changed(1);
}

void TBrandmerk::SetShadowDepth(int value)
{
    if (value == m_settings.shadowDepth)
        return;
    // The value is compared as passed, then clamped: 0 or less gives 1, and 20 gives 15.
    m_settings.shadowDepth = value <= 0 ? 1 : value >= 16 ? 15 : value;
    Changed(1);
}

void TBrandmerk::SetSmoothEdges(bool value)
{
    if (store(m_settings.smoothEdges, value))
        Changed(1);
}

void TBrandmerk::UseSmoothEdges(bool value)
{
    // Marks the raster for rendering without calling Changed, so Modified and OnModified are
    // untouched.
    m_settings.smoothEdges = value;
    m_bitmapStale = true;
}

namespace {

void relativeSize(StampelSettings &s, int sizeOf, int hundredths)
{
    // A sizeOf outside the relative range falls back to SizeAsDesigned with hundredths 0. A
    // relative one has its hundredths clamped to StampelSize's limits.
    const bool relative = sizeOf >= SizeOfShorterSide && sizeOf <= SizeOfWidth;
    s.sizeOf = relative ? sizeOf : SizeAsDesigned;
    s.sizeHundredths = relative ? std::clamp(hundredths, StampelSize::kMinHundredths, StampelSize::kMaxHundredths) : 0;
}

} // namespace

void TBrandmerk::SetRelativeSize(int sizeOf, int hundredths)
{
    // Normalised on a copy first, so a request that clamps to what is already held changes nothing
    // and notifies no one.
    StampelSettings s = m_settings;
    relativeSize(s, sizeOf, hundredths);
    if (s.sizeOf == m_settings.sizeOf && s.sizeHundredths == m_settings.sizeHundredths)
        return;
    relativeSize(m_settings, sizeOf, hundredths);
    Changed(1);
}

void TBrandmerk::UseRelativeSize(int sizeOf, int hundredths)
{
    relativeSize(m_settings, sizeOf, hundredths);
    m_bitmapStale = true;
}

void TBrandmerk::SetPortraitPlacement(bool on, TAnchors anchor, int left, int right, int top, int bottom)
{
    // Offsets of 0 or less become 1 before the whole settings are compared, so, unlike setOffset,
    // a held 0 is not kept.
    const auto stored = [](int value) { return value <= 0 ? 1 : value; };
    StampelSettings s = m_settings;
    s.portraitPlacement = on;
    s.portraitAnchor = anchor & (akLeft | akRight | akTop | akBottom | akCenter);
    s.portraitLeft = stored(left);
    s.portraitRight = stored(right);
    s.portraitTop = stored(top);
    s.portraitBottom = stored(bottom);
    if (s == m_settings)
        return;
    m_settings = s;
    Changed(1);
}

void TBrandmerk::SetFileName(const QString &value)
{
    if (store(m_fileName, value))
        Changed(1);
}

void TBrandmerk::SetLogo(const TSBitmap &picture)
{
    // Only marks the raster stale; the caller calls Changed(1).
    m_settings.logo = StampelLogo(picture);
    m_bitmapStale = true;
}

void TBrandmerk::SetSettings(const StampelSettings &value)
{
    if (value == m_settings)
        return;
    m_settings = value;
    Changed(1);
}

// --- change handling ------------------------------------------------------

void TBrandmerk::Changed(int kind)
{
    // Modified is recorded even while loading or saving. Only the stale mark and the notice are
    // skipped then.
    m_modified = kind;
    if (m_updating)
        return;
    // Rendering waits until someone reads Bitmap, so a row of setter calls
    // lays the text out once.
    m_bitmapStale = true;
    if (OnModified)
        OnModified(this, kind);
}

// --- mark file ------------------------------------------------------------

QString TBrandmerk::EncodeTekst(const QString &text)
{
    return MarkFile::encodeTekst(text);
}

QString TBrandmerk::DecodeTekst(const QString &stored)
{
    return MarkFile::decodeTekst(stored);
}

QString TBrandmerk::CompanionFile(const QString &markFile)
{
    return MarkFile::companionFile(markFile);
}

int TBrandmerk::anchorWord(TAnchors anchors)
{
    return MarkFile::anchorWord(anchors);
}

TAnchors TBrandmerk::anchorsFromWord(int word)
{
    return MarkFile::anchorsFromWord(word);
}

int TBrandmerk::styleWord(TFontStyles style)
{
    return MarkFile::styleWord(style);
}

TFontStyles TBrandmerk::styleFromWord(int word)
{
    return MarkFile::styleFromWord(word);
}

void TBrandmerk::LoadFromFile(const QString &path)
{
    m_updating = true;
    m_modified = 0;
    m_isNew = false;
    // The file name and IsNew are set before reading, so they stay even when the read throws.
    m_fileName = MarkFile::markFilePath(path);
    try {
        MarkFile::read(m_fileName, m_settings);
    } catch (...) {
        // The lock is cleared before Render on the error path too, so the stampel is rendered with
        // the see-through blend before the error reaches the caller.
        m_updating = false;
        Render();
        throw;
    }
    m_updating = false;
    Render();
}

void TBrandmerk::SaveToFile(const QString &path)
{
    m_updating = true;
    try {
        Render(); // without the blend: the preview holds the stampel as drawn
        m_isNew = false;
        m_fileName = MarkFile::markFilePath(path);
        MarkFile::write(m_fileName, m_settings, m_bitmap);
        // The stampel becomes clean only after the write succeeds. On a throw, the file name and
        // IsNew, already changed, stay changed.
        m_modified = 0;
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TBrandmerk::Assign(const TBrandmerk &source)
{
    m_settings = source.m_settings;
    m_fileName = source.m_fileName;
    m_isNew = false;
    Render();
    // Records clean and sends kind 0. It also marks the raster stale again, so the next Bitmap
    // renders once more.
    Changed(0);
}

// --- rendering ------------------------------------------------------------

TColor TBrandmerk::drawnColor(TColor color)
{
    return ::drawnColor(color);
}

const TSBitmap &TBrandmerk::Bitmap()
{
    if (m_bitmapStale)
        Render();
    return m_bitmap;
}

const TSBitmap &TBrandmerk::UnblendedBitmap()
{
    m_renderer.update(m_settings);
    return m_renderer.raster();
}

const TSBitmap &TBrandmerk::DrawnBitmap() const
{
    return m_renderer.raster();
}

const TSBitmap &TBrandmerk::ForegroundCoverage()
{
    m_renderer.update(m_settings);
    return m_renderer.coverage();
}

void TBrandmerk::Render()
{
    // The stale mark is cleared first. The drawn raster is copied into m_bitmap, blended there and
    // then finished with the transparent flag.
    m_bitmapStale = false;
    m_bitmap.Assign(UnblendedBitmap());
    ApplySeeThrough();
    m_renderer.finish(m_bitmap, m_settings.transparent);
}

void TBrandmerk::RenderOver(const TSBitmap &picture, int x, int y)
{
    m_bitmapStale = false;
    // Called only to bring the renderer's raster current; BlendOver then writes straight into
    // m_bitmap.
    UnblendedBitmap();
    BlendOver(picture, x, y, m_bitmap);
}

void TBrandmerk::BlendOver(const TSBitmap &picture, int x, int y, TSBitmap &out) const
{
    // While loading or saving, out is the raster finished without the blend, as Render gives it
    // then.
    if (m_updating) {
        out.Assign(m_renderer.raster());
        m_renderer.finish(out, m_settings.transparent);
        return;
    }
    m_renderer.blendOver(picture, x, y, m_settings.transparent, m_settings.seeThrough, out);
}

QRect TBrandmerk::BlendOverPart(const TSBitmap &picture, int x, int y, const QRect &part, TSBitmap &out) const
{
    return m_renderer.blendOverPart(picture, x, y, part, m_settings.transparent, m_settings.seeThrough, out);
}

void TBrandmerk::ApplySeeThrough()
{
    // There is no blend while loading or saving, without a background callback, or for an empty
    // raster. Otherwise the callback paints into a bitmap of the raster's size.
    if (m_updating || !OnGetBackground || m_bitmap.isEmpty())
        return;
    TSBitmap background(m_bitmap.width(), m_bitmap.height());
    OnGetBackground(this, background);
    m_renderer.blendInPlace(m_bitmap, background, m_settings.transparent, m_settings.seeThrough);
}

QImage TBrandmerk::KeyedImage()
{
    m_renderer.update(m_settings);
    return m_renderer.keyedImage(m_settings.transparent);
}
