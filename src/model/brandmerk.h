#pragma once

#include "model/color.h"
#include "model/stampelrenderer.h"
#include "model/stampelsettings.h"
#include "model/tsbitmap.h"
#include "model/tsfont.h"

#include <QString>

#include <functional>

class QImage;

// The stampel document: every setting of one stampel (a StampelSettings
// value), the raster they render into (drawn and kept by a StampelRenderer)
// and the mark file they are stored in (MarkFile).
//
// Settings with a setter (SetLeft, SetColor, ...) are read through the getter
// of the same name; a setter ignores a value equal to the one held, otherwise
// it stores the value and calls Changed(1). The settings without a setter
// (MarkType, Font, Outline, OutlineColor, OutlineTransparent, Shadow,
// ShadowColor) are public fields: callers assign them and then call
// Changed(1) once. The logo is read through Logo and replaced with SetLogo.
//
// Setters never throw and write nothing: Changed marks the stampel modified
// or clean and tells its owner through OnModified. The edit lock in the
// mark file and the notice after a burst of changes are the editor's (see
// StampelWatch). The raster is rendered again before anyone reads Bitmap()
// after a change.
//
// Single-threaded except BlendOver and BlendOverPart, which only read.
class TBrandmerk
{
    // First: the public fields below refer into it.
    StampelSettings m_settings;

public:
    TBrandmerk();
    ~TBrandmerk();
    TBrandmerk(const TBrandmerk &) = delete;
    TBrandmerk &operator=(const TBrandmerk &) = delete;

    // --- settings with setters ------------------------------------------

    QString Tekst() const { return m_settings.tekst; }              // lines separated by CR LF
    int Alignment() const { return m_settings.alignment; }          // 0 left, 1 right, 2 centred (a byte)
    int Width() const { return m_settings.width; }                  // pixels, before rotation
    int Height() const { return m_settings.height; }
    TAnchors Anchor() const { return m_settings.anchor; }
    int Left() const { return m_settings.left; }                    // pixels from the picture's edges
    int Right() const { return m_settings.right; }
    int Top() const { return m_settings.top; }
    int Bottom() const { return m_settings.bottom; }
    int Angle() const { return m_settings.angle; }                  // 1 right, 2 half, 3 left turn (a byte)
    TColor Color() const { return m_settings.color; }               // background; keyed out when Transparent
    bool Transparent() const { return m_settings.transparent; }
    int SeeThrough() const { return m_settings.seeThrough; }        // percent of the picture showing through
    bool Border() const { return m_settings.border; }
    TColor BorderColor() const { return m_settings.borderColor; }
    int HorzShadow() const { return m_settings.horzShadow; }        // 0 to the left, otherwise to the right
    int VertShadow() const { return m_settings.vertShadow; }        // 0 upwards, otherwise downwards
    int ShadowDepth() const { return m_settings.shadowDepth; }      // pixels, 1..15
    // Letters, outlines and shadow drawn with smoothed edges, each edge pixel
    // composed over the photo by how much of it the letter covers; the frame
    // stays crisp. Off for every mark file written before the setting existed.
    bool SmoothEdges() const { return m_settings.smoothEdges; }
    QString FileName() const { return m_fileName; }        // the .bmk path; empty while never stored

    void SetTekst(const QString &value);
    void SetAlignment(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    void SetAnchor(TAnchors value);
    // 0 or less is stored as 1 (but a 0 held is kept when 0 is set).
    void SetLeft(int value);
    void SetRight(int value);
    void SetTop(int value);
    void SetBottom(int value);
    void SetAngle(int value);
    // White is held as RGB 254, 254, 254: pure white is left for the pixels
    // outside a logo. On a logo stampel the logo's background (the colour at
    // (5, 5), filled from (1, 1)) is recoloured first.
    void SetColor(TColor value);
    void SetTransparent(bool value);
    void SetSeeThrough(int value);
    void SetBorder(bool value);
    void SetBorderColor(TColor value);
    void SetHorzShadow(int value);
    void SetVertShadow(int value);
    // Clamped to 1..15.
    void SetShadowDepth(int value);
    void SetSmoothEdges(bool value);
    // Smooth edges for this use only (a command line that asks for them):
    // the stampel stays unmodified, nothing is written into its mark file
    // and no change is notified.
    void UseSmoothEdges(bool value);
    void SetFileName(const QString &value);

    // --- size relative to the photo, portrait placement -------------------
    // (see model/stampelsize.h)
    int SizeOf() const { return m_settings.sizeOf; }                 // StampelSizeOf
    int SizeHundredths() const { return m_settings.sizeHundredths; } // P × 100 when relative
    // As designed for SizeAsDesigned; otherwise P clamped to 1..100 %.
    void SetRelativeSize(int sizeOf, int hundredths);
    // The same for this use only (a command line's --size): the stampel
    // stays unmodified and nothing is written into its mark file.
    void UseRelativeSize(int sizeOf, int hundredths);
    bool PortraitPlacement() const { return m_settings.portraitPlacement; }
    TAnchors PortraitAnchor() const { return m_settings.portraitAnchor; }
    // Offsets as SetLeft stores them.
    void SetPortraitPlacement(bool on, TAnchors anchor, int left, int right, int top, int bottom);

    // --- settings without setters: assign, then Changed(1) ---------------
    // (fields of the settings value, under their own names)

    quint8 &MarkType = m_settings.markType;                 // 0 text, 1 logo
    TSFont &Font = m_settings.font;                         // face, colour and style; the size is the renderer's
    bool &Outline = m_settings.outline;                     // letters drawn as contours in the font colour
    TColor &OutlineColor = m_settings.outlineColor;         // fill of outlined letters
    bool &OutlineTransparent = m_settings.outlineTransparent; // outlined letters left hollow
    bool &Shadow = m_settings.shadow;
    TColor &ShadowColor = m_settings.shadowColor;
    QString LogoFileName;                                   // where the user picked it; not stored

    // The picture of a logo stampel: read here, replaced with SetLogo (then
    // Changed(1)), never changed in place, so that whether the kept raster
    // is current is one comparison of settings, not of pixels.
    const TSBitmap &Logo = m_settings.logo.picture;
    void SetLogo(const TSBitmap &picture);

    // All settings as one value.
    const StampelSettings &Settings() const { return m_settings; }
    // Takes every setting from `value` as held (an earlier state of this
    // stampel, as undo brings back); Changed(1) unless equal.
    void SetSettings(const StampelSettings &value);

    // --- state ----------------------------------------------------------

    bool IsNew() const { return m_isNew; }          // never loaded or saved
    int Modified() const { return m_modified; }     // 0 clean, 1 modified
    bool Updating() const { return m_updating; }    // while loading or saving

    // Called by Changed outside loading and saving, with its kind. Must not
    // throw.
    std::function<void(TBrandmerk *sender, int kind)> OnModified;
    // Asked by Render for the part of the picture the stampel will cover:
    // paint it into `target`, which has the size of the rendered raster.
    // Called synchronously from within Render.
    std::function<void(TBrandmerk *sender, TSBitmap &target)> OnGetBackground;

    // --- operations -----------------------------------------------------

    // The rendered stampel: rotated and, when OnGetBackground is set, blended
    // with the picture under it. Its transparent colour is Color and its
    // transparent flag Transparent. Rendered first if a change is pending.
    const TSBitmap &Bitmap();

    // Rebuilds Bitmap from the settings, asking OnGetBackground for the
    // background. Lays out and draws again only when a setting changed since
    // the last time.
    void Render();

    // Change handling: kind 0 = clean, 1 = modified. Outside loading and
    // saving it marks the raster for rendering and calls OnModified.
    void Changed(int kind);

    // Reads a mark file (the extension of `path` is replaced by .bmk) and its
    // companion bitmap. A missing file or key takes the reader's default.
    // Throws StampelError when the companion bitmap cannot be read; what was
    // read so far stays, and the stampel is rendered either way.
    void LoadFromFile(const QString &path);
    // Writes the mark file and the companion bitmap (the logo, or the
    // stampel as rendered without the blend). Throws StampelError when a file
    // cannot be written.
    void SaveToFile(const QString &path);
    // Copies another stampel's settings (a copy of the value) and file name;
    // ends clean.
    void Assign(const TBrandmerk &source);

    // --- rendering for a burn --------------------------------------------

    // The stampel as drawn and rotated, before any blend; current after the
    // call.
    const TSBitmap &UnblendedBitmap();
    // The same as last drawn, without drawing: for readers on other threads
    // once UnblendedBitmap() is current.
    const TSBitmap &DrawnBitmap() const;
    // How much of each pixel of UnblendedBitmap is foreground (frame,
    // shadow, letters, outlines) rather than background (Color or the logo),
    // 0..255, the same in every channel: only 0 and 255 unless SmoothEdges
    // is on, when the edges of letters, outlines and shadow lie in between.
    // UnblendedBitmap holds those edge pixels mixed with Color, as they look
    // on the stampel's own background; every blend composes them over the
    // picture by their coverage instead (see blend.h), so that no trace of a
    // keyed-out Color shows round the letters.
    const TSBitmap &ForegroundCoverage();
    // The stampel as drawn, alone, as a window shows it over its own
    // background or a PNG holds it: the keyed-out background fully
    // transparent, smoothed edges over it as transparent as their coverage
    // leaves them, all else opaque; no see-through blend. 32 bits, straight
    // alpha.
    QImage KeyedImage();
    // Bitmap := exactly what Render gives when OnGetBackground paints the
    // pixels of `picture` from (x, y) on: the stampel blended with the area
    // of `picture` it covers (white beyond the picture's edges). Reads only
    // that area; lays out nothing when no setting changed.
    void RenderOver(const TSBitmap &picture, int x, int y);
    // The same into `out`, from the kept raster. Only reads this object, so
    // several threads may call it at once once UnblendedBitmap() is current
    // and while no setting changes.
    void BlendOver(const TSBitmap &picture, int x, int y, TSBitmap &out) const;
    // Only the rectangle `part` of what BlendOver gives (in the stampel's
    // own pixels; clipped to the stampel, so `out` may come out smaller or
    // empty): what a burn needs of a stampel that reaches past the picture,
    // without copying the rest of a large raster. Returns the part given.
    // Reads as BlendOver does.
    QRect BlendOverPart(const TSBitmap &picture, int x, int y, const QRect &part, TSBitmap &out) const;
    // How many times the stampel was laid out and drawn (not blended): for
    // diagnostics and tests of the kept raster.
    quint64 DrawCount() const { return m_renderer.drawCount(); }
    // The renderer of the kept raster, for readers that blend it themselves
    // (a burn); current after UnblendedBitmap().
    const StampelRenderer &Renderer() const { return m_renderer; }

    // The `tekst` value of a mark file: LF as "|2", CR as "|1", "|" as "||".
    static QString EncodeTekst(const QString &text);
    // The reverse; "|" with any other character after it (or none) is
    // dropped together with that character.
    static QString DecodeTekst(const QString &stored);

    // The companion picture of the mark file `markFile`: its extension
    // replaced by ".bmp", or the file beside it whose extension differs from
    // that only in letter case when no file of exactly that name exists.
    static QString CompanionFile(const QString &markFile);

    // The anchor word and style word of a mark file.
    static int anchorWord(TAnchors anchors);
    static TAnchors anchorsFromWord(int word);
    static int styleWord(TFontStyles style);
    static TFontStyles styleFromWord(int word);

    // The RGB a stored colour draws as (system colour resolved, flag bits
    // dropped).
    static TColor drawnColor(TColor color);

private:
    void ApplySeeThrough();
    bool setOffset(int &field, int value);

    QString m_fileName;

    bool m_isNew = true;
    int m_modified = 0;
    bool m_updating = false;

    TSBitmap m_bitmap;
    bool m_bitmapStale = false;
    StampelRenderer m_renderer;
};
