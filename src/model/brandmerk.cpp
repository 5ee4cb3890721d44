#include "model/brandmerk.h"

#include "model/blend.h"
#include "model/codecs/codecs.h"
#include "model/keyedimage.h"
#include "model/textlayout.h"
#include "model/tscanvas.h"
#include "platform/error.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

namespace {

constexpr int kChangeDelay = 500; // ms from the last change to OnChange
constexpr TColor kWhite = 16777215;
constexpr TColor kAlmostWhite = 16711422; // RGB 254, 254, 254

const QString kBrandmerk = QStringLiteral("brandmerk");
const QString kPosition = QStringLiteral("position");
const QString kSize = QStringLiteral("size");
const QString kFont = QStringLiteral("font");
const QString kStatus = QStringLiteral("status");

// `path` with the text after the last "." of its file name replaced by `ext`
// (which starts with "."); a name without "." gets `ext` appended.
QString changeFileExt(const QString &path, const QString &ext)
{
    const int slash = path.lastIndexOf(u'/');
    const int dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + ext;
}

// `path` with its extension replaced by `ext` (".bmk", ".bmp"). Mark files
// come from desktops whose file names ignore letter case, so when no file
// of exactly that name exists but one whose extension differs only in case
// does ("Logo.BMP" beside "Logo.BMK"), that one is meant.
QString withExtension(const QString &path, const QString &ext)
{
    const QString wanted = changeFileExt(path, ext);
    if (QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString name = info.fileName();
    const QString base = name.chopped(ext.size());
    const QStringList entries = info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.size() == name.size() && entry.startsWith(base) && entry.endsWith(ext, Qt::CaseInsensitive))
            return info.dir().filePath(entry);
    }
    return wanted;
}

// The mark file for `path`: its extension replaced by ".bmk", unless it
// already is ".bmk" in another letter case.
QString markFilePath(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("bmk"), Qt::CaseInsensitive) == 0)
        return path;
    return withExtension(path, QStringLiteral(".bmk"));
}

QString companionPath(const QString &markFile)
{
    return withExtension(markFile, QStringLiteral(".bmp"));
}

// Stores `value` unless the field already holds it; whether it did.
template <class T>
bool store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

bool samePicture(const TSBitmap &a, const TSBitmap &b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.pixelFormat() != b.pixelFormat()
        || a.palette() != b.palette() || a.transparent() != b.transparent())
        return false;
    if (a.transparent() && a.transparentColor() != b.transparentColor())
        return false;
    if (a.isEmpty())
        return true;
    const size_t rowBytes = size_t(a.width()) * (a.isPalette() ? 1 : 3);
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.scanLine(y), b.scanLine(y), rowBytes) != 0)
            return false;
    }
    return true;
}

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

// Everything the drawn raster depends on besides the logo, as one value:
// while it equals what the kept raster was drawn from, rendering only blends
// again. It is read from the settings each time, so a public field assigned
// without Changed is noticed too. Colours count as drawn (a system colour
// follows the desktop), the text settings only on a text stampel, and the
// font's size not at all (the layout chooses it).
auto lookOf(const TBrandmerk &b)
{
    TSFont font = b.Font;
    font.color = TBrandmerk::drawnColor(font.color);
    font.size = 0;
    auto text = std::tuple(b.Tekst(), font, b.Alignment(), b.Outline, TBrandmerk::drawnColor(b.OutlineColor),
                           b.OutlineTransparent, b.Shadow, TBrandmerk::drawnColor(b.ShadowColor), b.HorzShadow(),
                           b.VertShadow(), b.ShadowDepth(), b.SmoothEdges());
    return std::tuple(b.MarkType, b.Width(), b.Height(), b.Angle(), TBrandmerk::drawnColor(b.Color()), b.Border(),
                      TBrandmerk::drawnColor(b.BorderColor()), b.MarkType == 0 ? text : decltype(text)());
}
using Look = decltype(lookOf(std::declval<const TBrandmerk &>()));

} // namespace

struct TBrandmerk::Kept
{
    bool valid = false;
    Look look;
    TSBitmap logo;      // the logo it was drawn with (logo stampels only)
    TSBitmap raster;    // as drawn and rotated, not blended
    TSBitmap coverage;  // foreground coverage, rotated alike
    // With smooth edges: the foreground's own colours, rotated alike (the
    // raster holds its edges mixed with Color); empty otherwise.
    TSBitmap foreground;
    // Color as drawn, resolved once here: resolving the window-text colour
    // reads the application's palette, which worker threads must not do.
    TColor keyColor = clWhite;
};

TBrandmerk::TBrandmerk()
    : m_kept(std::make_unique<Kept>())
{
    Font.name = QStringLiteral("Times New Roman");
    Font.color = clWindowText;
    Font.style = 0;
}

TBrandmerk::~TBrandmerk()
{
    // A pending notification dies with the object, unfired.
    delete m_changeTimer;
}

// --- setters --------------------------------------------------------------

void TBrandmerk::SetTekst(const QString &value)
{
    if (value == m_tekst)
        return;
    m_tekst = value;
    if (m_updating && !m_changeTimer)
        return;
    Changed(1);
}

void TBrandmerk::SetAlignment(int value)
{
    if (store(m_alignment, int(quint8(value))))
        Changed(1);
}

void TBrandmerk::SetWidth(int value)
{
    if (store(m_width, value))
        Changed(1);
}

void TBrandmerk::SetHeight(int value)
{
    if (store(m_height, value))
        Changed(1);
}

void TBrandmerk::SetAnchor(TAnchors value)
{
    if (store(m_anchor, value & (akLeft | akRight | akTop | akBottom | akCenter)))
        Changed(1);
}

// The offsets compare the value as passed, so setting 0 while 0 is held (as
// after the reset of LoadFromFile) keeps the 0.
bool TBrandmerk::setOffset(int &field, int value)
{
    if (value == field)
        return false;
    field = value <= 0 ? 1 : value;
    return true;
}

void TBrandmerk::SetLeft(int value)
{
    if (setOffset(m_left, value))
        Changed(1);
}

void TBrandmerk::SetRight(int value)
{
    if (setOffset(m_right, value))
        Changed(1);
}

void TBrandmerk::SetTop(int value)
{
    if (setOffset(m_top, value))
        Changed(1);
}

void TBrandmerk::SetBottom(int value)
{
    if (setOffset(m_bottom, value))
        Changed(1);
}

void TBrandmerk::SetAngle(int value)
{
    if (store(m_angle, int(quint8(value))))
        Changed(1);
}

void TBrandmerk::SetColor(TColor value)
{
    const TColor asPassed = value;
    if (value == kWhite)
        value = kAlmostWhite;
    if (value == m_color)
        return;
    if (MarkType == 1) {
        // The logo's background is taken to be the colour at (5, 5); it is
        // refilled from (1, 1), with white itself (not 254) when white was
        // asked for. Nothing is filled when (1, 1) has another colour.
        const TColor background = Logo.pixel(5, 5);
        if (background != clNone) {
            const TColor keepBrush = Logo.brushColor();
            TSCanvas canvas(Logo);
            canvas.setBrushStyle(bsSolid);
            canvas.setBrushColor(drawnColor(asPassed));
            canvas.FloodFill(1, 1, background, fsSurface);
            Logo.setBrushColor(keepBrush);
        }
        m_bitmapStale = true;
    }
    m_color = value;
    Changed(1);
}

void TBrandmerk::SetTransparent(bool value)
{
    if (store(m_transparent, value))
        Changed(1);
}

void TBrandmerk::SetSeeThrough(int value)
{
    if (store(m_seeThrough, value))
        Changed(1);
}

void TBrandmerk::SetBorder(bool value)
{
    if (store(m_border, value))
        Changed(1);
}

void TBrandmerk::SetBorderColor(TColor value)
{
    if (store(m_borderColor, value))
        Changed(1);
}

void TBrandmerk::SetHorzShadow(int value)
{
    if (store(m_horzShadow, value))
        Changed(1);
}

void TBrandmerk::SetVertShadow(int value)
{
    if (store(m_vertShadow, value))
        Changed(1);
}

void TBrandmerk::SetShadowDepth(int value)
{
    if (value == m_shadowDepth)
        return;
    m_shadowDepth = value <= 0 ? 1 : value >= 16 ? 15 : value;
    Changed(1);
}

void TBrandmerk::SetSmoothEdges(bool value)
{
    if (store(m_smoothEdges, value))
        Changed(1);
}

void TBrandmerk::UseSmoothEdges(bool value)
{
    m_smoothEdges = value;
    m_bitmapStale = true;
}

void TBrandmerk::SetFileName(const QString &value)
{
    if (store(m_fileName, value))
        Changed(1);
}

// --- change handling ------------------------------------------------------

void TBrandmerk::Changed(int kind)
{
    m_modified = kind;
    if (m_updating)
        return;
    // Rendering waits until someone reads Bitmap, so a row of setter calls
    // lays the text out once.
    m_bitmapStale = true;
    if (kind == 0)
        updateStatusModified(false);
    else if (kind == 1)
        updateStatusModified(true);
    if (!m_changeTimer) {
        m_changeTimer = new QTimer;
        m_changeTimer->setSingleShot(true);
        m_changeTimer->setTimerType(Qt::PreciseTimer); // never early
        m_changeTimer->setInterval(kChangeDelay);
        QObject::connect(m_changeTimer, &QTimer::timeout, m_changeTimer, [this] { changeTimerTicked(); });
    }
    m_changeTimer->start(); // restarts a running timer
}

void TBrandmerk::changeTimerTicked()
{
    // The timer goes before the owner hears of the change: the owner may
    // change the stampel again (a new timer) or destroy it.
    QTimer *timer = m_changeTimer;
    m_changeTimer = nullptr;
    timer->deleteLater();
    if (OnChange)
        OnChange(this);
}

void TBrandmerk::discardChangeTimer()
{
    delete m_changeTimer;
    m_changeTimer = nullptr;
}

// A drag or a typed word changes the stampel dozens of times a second, and
// every write replaces and syncs the whole mark file; reading the one key
// first costs a read from the page cache. The file is asked each time rather
// than remembered, since another copy of the program may have changed it.
void TBrandmerk::updateStatusModified(bool modified)
{
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile())
        return;
    if ((IniFile(m_fileName).readInteger(kStatus, QStringLiteral("modified"), 0) != 0) == modified)
        return;
    WriteStatusModified(modified);
}

void TBrandmerk::WriteStatusModified(bool modified)
{
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile())
        return;
    IniFile::writeValue(m_fileName, kStatus, QStringLiteral("modified"),
                        modified ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- mark file ------------------------------------------------------------

QString TBrandmerk::EncodeTekst(const QString &text)
{
    QString stored;
    stored.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (c == u'\n')
            stored += QLatin1String("|2");
        else if (c == u'\r')
            stored += QLatin1String("|1");
        else if (c == u'|')
            stored += QLatin1String("||");
        else
            stored += c;
    }
    return stored;
}

QString TBrandmerk::CompanionFile(const QString &markFile)
{
    return companionPath(markFile);
}

QString TBrandmerk::DecodeTekst(const QString &stored)
{
    QString text;
    text.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c != u'|') {
            text += c;
            continue;
        }
        ++i; // "|" takes the next character with it
        if (i >= stored.size())
            break;
        const QChar next = stored.at(i);
        if (next == u'1')
            text += u'\r';
        else if (next == u'2')
            text += u'\n';
        else if (next == u'|')
            text += u'|';
    }
    return text;
}

namespace {
constexpr int kAnchorBits[][2] = {
    {akLeft, 0x10000000}, {akRight, 0x01000000}, {akTop, 0x00100000}, {akBottom, 0x00010000}, {akCenter, 0x00001000},
};
constexpr int kStyleBits[][2] = {
    {fsBold, 0x10000000}, {fsItalic, 0x01000000}, {fsUnderline, 0x00100000}, {fsStrikeOut, 0x00010000},
};
} // namespace

int TBrandmerk::anchorWord(TAnchors anchors)
{
    int word = 0;
    for (const auto &bit : kAnchorBits)
        if (anchors & bit[0])
            word += bit[1];
    return word;
}

TAnchors TBrandmerk::anchorsFromWord(int word)
{
    TAnchors anchors = 0;
    for (const auto &bit : kAnchorBits)
        if (word & bit[1])
            anchors |= bit[0];
    return anchors;
}

int TBrandmerk::styleWord(TFontStyles style)
{
    int word = 0;
    for (const auto &bit : kStyleBits)
        if (style & bit[0])
            word += bit[1];
    return word;
}

TFontStyles TBrandmerk::styleFromWord(int word)
{
    TFontStyles style = 0;
    for (const auto &bit : kStyleBits)
        if (word & bit[1])
            style |= bit[0];
    return style;
}

void TBrandmerk::LoadFromFile(const QString &path)
{
    m_updating = true;
    try {
        m_fileName.clear();
        m_left = m_right = m_top = m_bottom = 0;
        m_anchor = 0;
        m_modified = 0;
        m_isNew = false;

        SetFileName(markFilePath(path));
        const IniFile ini(m_fileName);
        auto integer = [&](const QString &section, const char *key, int byDefault) {
            return ini.readInteger(section, QLatin1String(key), byDefault);
        };

        MarkType = quint8(integer(kBrandmerk, "type", 0)); // first: SetColor asks for it
        SetAngle(integer(kBrandmerk, "angle", 0));
        SetTransparent(integer(kBrandmerk, "transparant", 1) != 0);
        SetSeeThrough(integer(kBrandmerk, "watermerk", 0));
        SetColor(integer(kBrandmerk, "color", kWhite));
        SetBorder(integer(kBrandmerk, "border", 0) != 0);
        SetBorderColor(integer(kBrandmerk, "bordercolor", kWhite));
        SetTekst(DecodeTekst(ini.readString(kBrandmerk, QStringLiteral("tekst"))));
        SetLeft(integer(kPosition, "left", 3));
        SetTop(integer(kPosition, "top", 3));
        SetBottom(integer(kPosition, "bottom", 0));
        SetRight(integer(kPosition, "right", 0));
        SetAlignment(integer(kPosition, "alignment", 0));
        SetWidth(integer(kSize, "width", 300));
        SetHeight(integer(kSize, "height", 200));
        Font.name = ini.readString(kFont, QStringLiteral("name"), QStringLiteral("MS Sans Serif"));
        Font.color = integer(kFont, "color", 0);
        Outline = integer(kFont, "outline", 0) != 0;
        OutlineColor = integer(kFont, "outlinecolor", kWhite);
        OutlineTransparent = integer(kFont, "outlinetransparent", 0) != 0;
        Shadow = integer(kFont, "shadow", 0) != 0;
        ShadowColor = integer(kFont, "shadowcolor", 8421504);
        SetHorzShadow(integer(kFont, "horzshadow", 1));
        SetVertShadow(integer(kFont, "vertshadow", 1));
        SetShadowDepth(integer(kFont, "shadowdepth", 2));
        SetSmoothEdges(integer(kFont, "smooth", 0) != 0);
        SetAnchor(anchorsFromWord(integer(kPosition, "anchor", 0)));

        // The companion bitmap holds the picture of a logo stampel. For a
        // text stampel it is only a preview for other tools, so it is not
        // read (a damaged preview does not keep a stampel from loading).
        if (MarkType == 1) {
            const QString picture = companionPath(m_fileName);
            if (QFileInfo(picture).isFile()) {
                Bmp::readFile(picture, m_bitmap);
            } else {
                // No picture: the logo is empty, not whatever was rendered
                // last.
                m_bitmap = TSBitmap();
            }
            Logo.Assign(m_bitmap);
            Logo.setTransparent(false);
            Logo.resetTransparentColor();
            SetWidth(Logo.width());
            SetHeight(Logo.height());
        }

        Font.name = ini.readString(kFont, QStringLiteral("name"), QStringLiteral("MS Sans Serif"));
        Font.color = integer(kFont, "color", 0);
        Font.style = styleFromWord(integer(kFont, "style", 0));

        Changed(0);
        discardChangeTimer();
    } catch (...) {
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
        SetFileName(markFilePath(path));

        IniFile ini(m_fileName);
        auto integer = [&](const QString &section, const char *key, int value) {
            ini.writeInteger(section, QLatin1String(key), value);
        };
        integer(kBrandmerk, "alignment", m_alignment);
        integer(kBrandmerk, "type", MarkType);
        integer(kBrandmerk, "angle", m_angle);
        integer(kBrandmerk, "transparant", m_transparent);
        integer(kBrandmerk, "watermerk", m_seeThrough);
        integer(kBrandmerk, "color", m_color);
        integer(kBrandmerk, "border", m_border);
        integer(kBrandmerk, "bordercolor", m_borderColor);
        ini.writeString(kBrandmerk, QStringLiteral("tekst"), EncodeTekst(m_tekst));
        integer(kPosition, "left", m_left);
        integer(kPosition, "top", m_top);
        integer(kPosition, "bottom", m_bottom);
        integer(kPosition, "right", m_right);
        integer(kPosition, "alignment", m_alignment);
        integer(kSize, "width", m_width);
        integer(kSize, "height", m_height);
        ini.writeString(kFont, QStringLiteral("name"), Font.name);
        integer(kFont, "color", Font.color);
        integer(kFont, "outline", Outline);
        integer(kFont, "outlinecolor", OutlineColor);
        integer(kFont, "outlinetransparent", OutlineTransparent);
        integer(kFont, "shadow", Shadow);
        integer(kFont, "shadowcolor", ShadowColor);
        integer(kFont, "horzshadow", m_horzShadow);
        integer(kFont, "vertshadow", m_vertShadow);
        integer(kFont, "shadowdepth", m_shadowDepth);
        integer(kFont, "style", styleWord(Font.style));
        integer(kPosition, "anchor", anchorWord(m_anchor));
        // Written only when on: a stampel without smooth edges keeps the
        // file it always had, and readers that predate the key lose nothing.
        if (m_smoothEdges)
            integer(kFont, "smooth", 1);
        else if (ini.valueExists(kFont, QStringLiteral("smooth")))
            ini.deleteKey(kFont, QStringLiteral("smooth"));
        ini.save();

        const QString picture = companionPath(m_fileName);
        const TSBitmap &companion = MarkType == 1 ? Logo : m_bitmap;
        if (!companion.isEmpty()) {
            Bmp::writeFile(companion, picture);
        } else if (QFileInfo(picture).isFile() && !QFile::remove(picture)) {
            // An old picture left beside an empty stampel would come back
            // as its logo.
            throw StampelError(QStringLiteral("Unable to write to %1").arg(picture));
        }

        Changed(0);
        WriteStatusModified(false);
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TBrandmerk::Assign(const TBrandmerk &source)
{
    SetAlignment(source.m_alignment);
    SetAnchor(source.m_anchor);
    SetLeft(source.m_left);
    SetTop(source.m_top);
    SetRight(source.m_right);
    SetBottom(source.m_bottom);
    SetTekst(source.m_tekst);
    Font = source.Font;
    SetWidth(source.m_width);
    SetHeight(source.m_height);
    SetColor(source.m_color);
    SetTransparent(source.m_transparent);
    // Not in the copy's original list, but a copy that ends clean must burn
    // as its source does.
    SetSeeThrough(source.m_seeThrough);
    SetBorderColor(source.m_borderColor);
    SetBorder(source.m_border);
    MarkType = source.MarkType;
    SetAngle(source.m_angle);
    SetFileName(source.m_fileName);
    Outline = source.Outline;
    OutlineColor = source.OutlineColor;
    OutlineTransparent = source.OutlineTransparent;
    Shadow = source.Shadow;
    ShadowColor = source.ShadowColor;
    SetHorzShadow(source.m_horzShadow);
    SetVertShadow(source.m_vertShadow);
    SetShadowDepth(source.m_shadowDepth);
    SetSmoothEdges(source.m_smoothEdges);
    Logo.Assign(source.Logo);
    m_isNew = false;
    Render();
    Changed(0);
}

// --- rendering ------------------------------------------------------------

TColor TBrandmerk::drawnColor(TColor color)
{
    return fromQColor(toQColor(color));
}

bool TBrandmerk::lookIsCurrent() const
{
    const Kept &kept = *m_kept;
    return kept.valid && kept.look == lookOf(*this) && (MarkType != 1 || samePicture(kept.logo, Logo));
}

const TSBitmap &TBrandmerk::Bitmap()
{
    if (m_bitmapStale)
        Render();
    return m_bitmap;
}

const TSBitmap &TBrandmerk::UnblendedBitmap()
{
    if (!lookIsCurrent())
        drawUnblended();
    return m_kept->raster;
}

const TSBitmap &TBrandmerk::DrawnBitmap() const
{
    return m_kept->raster;
}

const TSBitmap &TBrandmerk::ForegroundCoverage()
{
    if (!lookIsCurrent())
        drawUnblended();
    return m_kept->coverage;
}

void TBrandmerk::Render()
{
    m_bitmapStale = false;
    m_bitmap.Assign(UnblendedBitmap());
    ApplySeeThrough();
    finishBitmap(m_bitmap);
}

void TBrandmerk::RenderOver(const TSBitmap &picture, int x, int y)
{
    m_bitmapStale = false;
    UnblendedBitmap();
    BlendOver(picture, x, y, m_bitmap);
}

SmoothEdgeLayers TBrandmerk::edgeLayers(QPoint origin) const
{
    const Kept &kept = *m_kept;
    SmoothEdgeLayers edges;
    edges.coverage = &kept.coverage;
    edges.foreground = &kept.foreground;
    edges.origin = origin;
    // Letters are only ever drawn on a text stampel, over Color; a logo's
    // frame is crisp, so a logo has no partly covered pixel.
    edges.under = kept.keyColor;
    return edges;
}

void TBrandmerk::BlendOver(const TSBitmap &picture, int x, int y, TSBitmap &out) const
{
    out.Assign(m_kept->raster);
    if (!m_updating && !out.isEmpty()) {
        const SmoothEdgeLayers edges = edgeLayers(QPoint(0, 0));
        blendOnto(out, picture, x, y, m_transparent, m_kept->keyColor, m_seeThrough,
                  m_kept->foreground.isEmpty() ? nullptr : &edges);
    }
    finishBitmap(out);
}

QRect TBrandmerk::BlendOverPart(const TSBitmap &picture, int x, int y, const QRect &part, TSBitmap &out) const
{
    const TSBitmap &raster = m_kept->raster;
    const QRect clipped = part & raster.rect();
    out.reset(clipped.width(), clipped.height(), raster.pixelFormat(), false);
    const size_t rowBytes = size_t(clipped.width()) * 3;
    for (int row = 0; row < clipped.height(); ++row)
        std::memcpy(out.scanLine(row), raster.scanLine(clipped.y() + row) + size_t(clipped.x()) * 3, rowBytes);
    if (!m_updating && !out.isEmpty()) {
        const SmoothEdgeLayers edges = edgeLayers(clipped.topLeft());
        blendOnto(out, picture, x + clipped.x(), y + clipped.y(), m_transparent, m_kept->keyColor, m_seeThrough,
                  m_kept->foreground.isEmpty() ? nullptr : &edges);
    }
    finishBitmap(out);
    return clipped;
}

void TBrandmerk::ApplySeeThrough()
{
    if (m_updating || !OnGetBackground || m_bitmap.isEmpty())
        return;
    TSBitmap background(m_bitmap.width(), m_bitmap.height());
    OnGetBackground(this, background);
    const SmoothEdgeLayers edges = edgeLayers(QPoint(0, 0));
    blendOnto(m_bitmap, background, 0, 0, m_transparent, m_kept->keyColor, m_seeThrough,
              m_kept->foreground.isEmpty() ? nullptr : &edges);
}

QImage TBrandmerk::KeyedImage()
{
    TSBitmap raster(UnblendedBitmap());
    finishBitmap(raster);
    QImage image = keyedImage(raster);
    const Kept &kept = *m_kept;
    if (kept.foreground.isEmpty() || image.isNull())
        return image;
    // A partly covered pixel lies over Color: where that is keyed out the
    // pixel is the foreground's colour, as opaque as its coverage (unless the
    // foreground itself has the key colour, which is keyed out whole).
    if (!m_transparent)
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

void TBrandmerk::finishBitmap(TSBitmap &bitmap) const
{
    bitmap.setTransparentColor(m_kept->keyColor);
    bitmap.setTransparent(m_transparent);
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
void TBrandmerk::drawUnblended()
{
    Kept &kept = *m_kept;
    ++m_drawCount;
    kept.valid = true;
    kept.look = lookOf(*this);
    kept.keyColor = drawnColor(m_color);
    if (MarkType == 1)
        kept.logo.Assign(Logo);
    else
        kept.logo = TSBitmap();
    kept.raster = TSBitmap();
    kept.coverage = TSBitmap();
    kept.foreground = TSBitmap();

    const int width = m_width, height = m_height;
    if (width <= 0 || height <= 0 || !TSBitmap::sizeAllowed(width, height))
        return;
    try {
        TSBitmap raster(width, height); // white
        {
            TSCanvas canvas(raster);
            if (MarkType == 1) {
                canvas.Draw(0, 0, Logo);
            } else {
                canvas.setBrushStyle(bsSolid);
                canvas.setBrushColor(drawnColor(m_color));
                canvas.FillRect(QRect(0, 0, width, height));
            }
        }

        TextLayout layout;
        if (MarkType == 0 && !m_tekst.isEmpty()) {
            TextLayoutInput input;
            input.text = m_tekst;
            input.font = Font;
            input.width = width;
            input.height = height;
            input.alignment = m_alignment;
            input.shadow = Shadow;
            input.shadowDepth = m_shadowDepth;
            input.horzShadow = m_horzShadow;
            input.vertShadow = m_vertShadow;
            layout = layoutText(input);
        }

        TSBitmap layer(width, height);
        TSBitmap coverage;
        coverage.setBrushColor(clBlack);
        coverage.reset(width, height, TSBitmap::pf24bit, true);
        const bool smooth = m_smoothEdges && MarkType == 0;
        if (smooth) {
            drawSmoothForeground(layer, coverage, layout);
        } else {
            drawForeground(layer, false, layout);
            drawForeground(coverage, true, layout);
        }
        flatten(raster, layer, coverage);

        rotate(raster, m_angle);
        rotate(coverage, m_angle);
        if (smooth) {
            rotate(layer, m_angle);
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
void TBrandmerk::drawForeground(TSBitmap &layer, bool coverage, const TextLayout &layout) const
{
    TSCanvas canvas(layer);
    canvas.setBrushStyle(bsClear);
    canvas.setPenStyle(psSolid);
    canvas.setPenColor(coverage ? clWhite : drawnColor(m_border ? m_borderColor : m_color));
    canvas.Rectangle(0, 0, layer.width(), layer.height());

    if (layout.isEmpty())
        return;
    TSFont font = Font;
    font.size = layout.points;
    canvas.setFont(font);
    for (const TextLayoutLine &line : layout.lines) {
        if (Shadow)
            DrawTextLine(canvas, coverage, line.shadowPosition.x(), line.shadowPosition.y(), true, line.text);
        DrawTextLine(canvas, coverage, line.position.x(), line.position.y(), false, line.text);
    }
}

void TBrandmerk::DrawTextLine(TSCanvas &canvas, bool coverage, int x, int y, bool shadowPass,
                              const QString &line) const
{
    TColor textColor = Font.color;
    TColor penColor = Font.color;
    if (shadowPass) {
        textColor = penColor = ShadowColor;
    } else if (Outline) {
        textColor = OutlineColor;
        penColor = Font.color;
    }
    canvas.setPenStyle(psSolid);
    canvas.setPenColor(coverage ? clWhite : drawnColor(penColor));
    canvas.font().color = coverage ? clWhite : drawnColor(textColor);
    canvas.setBrushStyle(bsClear);
    if (!Outline) {
        canvas.TextOut(x, y, line);
        return;
    }
    if (!OutlineTransparent)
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
void TBrandmerk::drawSmoothForeground(TSBitmap &layer, TSBitmap &coverage, const TextLayout &layout) const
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
        const TColor background = drawnColor(m_color);
        // The colour to paint with; for the background's colour the
        // painter erases instead.
        const auto paintIn = [&](TColor color) {
            const TColor drawnAs = drawnColor(color);
            p.setCompositionMode(drawnAs == background ? QPainter::CompositionMode_DestinationOut
                                                       : QPainter::CompositionMode_SourceOver);
            return toQColor(drawnAs);
        };
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor frame = paintIn(m_border ? m_borderColor : m_color);
        p.fillRect(QRect(0, 0, width, 1), frame);
        p.fillRect(QRect(0, height - 1, width, 1), frame);
        p.fillRect(QRect(0, 0, 1, height), frame);
        p.fillRect(QRect(width - 1, 0, 1, height), frame);

        if (!layout.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing, true);
            TSFont font = Font;
            font.size = layout.points;
            const QFont qfont = font.toQFont();
            const int ascent = QFontMetrics(qfont).ascent();
            const auto drawLine = [&](QPoint at, bool shadowPass, const QString &text) {
                TColor textColor = Font.color;
                TColor penColor = Font.color;
                if (shadowPass) {
                    textColor = penColor = ShadowColor;
                } else if (Outline) {
                    textColor = OutlineColor;
                    penColor = Font.color;
                }
                QPainterPath path;
                path.addText(QPointF(at.x(), at.y() + ascent), qfont, text);
                if (!Outline || !OutlineTransparent)
                    p.fillPath(path, paintIn(textColor));
                if (Outline) {
                    QPen pen(paintIn(penColor));
                    pen.setWidth(1);
                    pen.setCosmetic(true);
                    p.strokePath(path, pen);
                }
            };
            for (const TextLayoutLine &line : layout.lines) {
                if (Shadow)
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
