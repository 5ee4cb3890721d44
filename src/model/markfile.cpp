#include "model/markfile.h"

#include "model/codecs/codecs.h"
#include "model/stampelsize.h"
#include "platform/error.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr TColor kWhite = 16777215;
constexpr TColor kAlmostWhite = 16711422; // RGB 254, 254, 254

const QString kBrandmerk = QStringLiteral("brandmerk");
const QString kPosition = QStringLiteral("position");
const QString kSize = QStringLiteral("size");
const QString kFont = QStringLiteral("font");
const QString kStatus = QStringLiteral("status");
const QString kModified = QStringLiteral("modified");
const QString kPortrait = QStringLiteral("portrait");
const QString kRelative = QStringLiteral("relative");
const QString kPercent = QStringLiteral("percent");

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

// The size relative to the photo and the portrait placement: keys of their
// own, written only when set, so a stampel without them keeps the file it
// always had and older readers, which ignore them, draw it as designed.
void readRelative(const IniFile &ini, StampelSettings &s);
void writeRelative(IniFile &ini, const StampelSettings &s);

// A stored offset: 0 stays 0 (files of old versions hold it), anything else
// below 1 is 1, as the setter stores it.
int offset(int stored)
{
    return stored < 0 ? 1 : stored;
}

constexpr int kAnchorBits[][2] = {
    {akLeft, 0x10000000}, {akRight, 0x01000000}, {akTop, 0x00100000}, {akBottom, 0x00010000}, {akCenter, 0x00001000},
};
constexpr int kStyleBits[][2] = {
    {fsBold, 0x10000000}, {fsItalic, 0x01000000}, {fsUnderline, 0x00100000}, {fsStrikeOut, 0x00010000},
};

void readRelative(const IniFile &ini, StampelSettings &s)
{
    const int side = StampelSize::sideFromName(ini.readString(kSize, kRelative).trimmed().toLower());
    const int hundredths = StampelSize::parsePercent(ini.readString(kSize, kPercent));
    // A value this version cannot read leaves the stampel as designed.
    s.sizeOf = side != SizeAsDesigned && hundredths > 0 ? side : SizeAsDesigned;
    s.sizeHundredths = s.sizeOf != SizeAsDesigned ? hundredths : 0;
    s.portraitPlacement = ini.sectionExists(kPortrait);
    if (s.portraitPlacement) {
        auto integer = [&](const char *key, int byDefault) {
            return ini.readInteger(kPortrait, QLatin1String(key), byDefault);
        };
        s.portraitAnchor = MarkFile::anchorsFromWord(integer("anchor", MarkFile::anchorWord(s.anchor)));
        s.portraitLeft = offset(integer("left", s.left));
        s.portraitRight = offset(integer("right", s.right));
        s.portraitTop = offset(integer("top", s.top));
        s.portraitBottom = offset(integer("bottom", s.bottom));
    }
}

void writeRelative(IniFile &ini, const StampelSettings &s)
{
    if (StampelSize::isRelative(s)) {
        ini.writeString(kSize, kRelative, StampelSize::sideName(s.sizeOf));
        ini.writeString(kSize, kPercent, StampelSize::percentText(s.sizeHundredths));
    } else {
        for (const QString &key : {kRelative, kPercent})
            if (ini.valueExists(kSize, key))
                ini.deleteKey(kSize, key);
    }
    if (s.portraitPlacement) {
        ini.writeInteger(kPortrait, QStringLiteral("anchor"), MarkFile::anchorWord(s.portraitAnchor));
        ini.writeInteger(kPortrait, QStringLiteral("left"), s.portraitLeft);
        ini.writeInteger(kPortrait, QStringLiteral("right"), s.portraitRight);
        ini.writeInteger(kPortrait, QStringLiteral("top"), s.portraitTop);
        ini.writeInteger(kPortrait, QStringLiteral("bottom"), s.portraitBottom);
    } else if (ini.sectionExists(kPortrait)) {
        ini.eraseSection(kPortrait);
    }
}

} // namespace

namespace MarkFile {

QString markFilePath(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("bmk"), Qt::CaseInsensitive) == 0)
        return path;
    return withExtension(path, QStringLiteral(".bmk"));
}

QString companionFile(const QString &markFile)
{
    return withExtension(markFile, QStringLiteral(".bmp"));
}

void read(const QString &markFile, StampelSettings &s)
{
    const IniFile ini(markFile);
    auto integer = [&](const QString &section, const char *key, int byDefault) {
        return ini.readInteger(section, QLatin1String(key), byDefault);
    };

    s.markType = quint8(integer(kBrandmerk, "type", 0));
    s.angle = int(quint8(integer(kBrandmerk, "angle", 0)));
    s.transparent = integer(kBrandmerk, "transparant", 1) != 0;
    s.seeThrough = integer(kBrandmerk, "watermerk", 0);
    const TColor color = integer(kBrandmerk, "color", kWhite);
    s.color = color == kWhite ? kAlmostWhite : color;
    s.border = integer(kBrandmerk, "border", 0) != 0;
    s.borderColor = integer(kBrandmerk, "bordercolor", kWhite);
    s.tekst = decodeTekst(ini.readString(kBrandmerk, QStringLiteral("tekst")));
    s.left = offset(integer(kPosition, "left", 3));
    s.top = offset(integer(kPosition, "top", 3));
    s.bottom = offset(integer(kPosition, "bottom", 0));
    s.right = offset(integer(kPosition, "right", 0));
    s.alignment = int(quint8(integer(kPosition, "alignment", 0)));
    s.width = integer(kSize, "width", 300);
    s.height = integer(kSize, "height", 200);
    s.font.name = ini.readString(kFont, QStringLiteral("name"), QStringLiteral("MS Sans Serif"));
    s.font.color = integer(kFont, "color", 0);
    s.outline = integer(kFont, "outline", 0) != 0;
    s.outlineColor = integer(kFont, "outlinecolor", kWhite);
    s.outlineTransparent = integer(kFont, "outlinetransparent", 0) != 0;
    s.shadow = integer(kFont, "shadow", 0) != 0;
    s.shadowColor = integer(kFont, "shadowcolor", 8421504);
    s.horzShadow = integer(kFont, "horzshadow", 1);
    s.vertShadow = integer(kFont, "vertshadow", 1);
    const int depth = integer(kFont, "shadowdepth", 2);
    s.shadowDepth = depth <= 0 ? 1 : depth >= 16 ? 15 : depth;
    s.smoothEdges = integer(kFont, "smooth", 0) != 0;
    s.anchor = anchorsFromWord(integer(kPosition, "anchor", 0));

    // The companion bitmap holds the picture of a logo stampel. For a text
    // stampel it is only a preview for other tools, so it is not read (a
    // damaged preview does not keep a stampel from loading).
    if (s.markType == 1) {
        const QString picture = companionFile(markFile);
        TSBitmap logo;
        // No picture: the logo is empty, not whatever was shown before.
        if (QFileInfo(picture).isFile())
            Bmp::readFile(picture, logo);
        logo.setTransparent(false);
        logo.resetTransparentColor();
        s.logo = StampelLogo(logo);
        s.width = logo.width();
        s.height = logo.height();
    }
    s.font.style = styleFromWord(integer(kFont, "style", 0));
    readRelative(ini, s);
}

void write(const QString &markFile, const StampelSettings &s, const TSBitmap &preview)
{
    IniFile ini(markFile);
    auto integer = [&](const QString &section, const char *key, int value) {
        ini.writeInteger(section, QLatin1String(key), value);
    };
    integer(kBrandmerk, "alignment", s.alignment);
    integer(kBrandmerk, "type", s.markType);
    integer(kBrandmerk, "angle", s.angle);
    integer(kBrandmerk, "transparant", s.transparent);
    integer(kBrandmerk, "watermerk", s.seeThrough);
    integer(kBrandmerk, "color", s.color);
    integer(kBrandmerk, "border", s.border);
    integer(kBrandmerk, "bordercolor", s.borderColor);
    ini.writeString(kBrandmerk, QStringLiteral("tekst"), encodeTekst(s.tekst));
    integer(kPosition, "left", s.left);
    integer(kPosition, "top", s.top);
    integer(kPosition, "bottom", s.bottom);
    integer(kPosition, "right", s.right);
    integer(kPosition, "alignment", s.alignment);
    integer(kSize, "width", s.width);
    integer(kSize, "height", s.height);
    ini.writeString(kFont, QStringLiteral("name"), s.font.name);
    integer(kFont, "color", s.font.color);
    integer(kFont, "outline", s.outline);
    integer(kFont, "outlinecolor", s.outlineColor);
    integer(kFont, "outlinetransparent", s.outlineTransparent);
    integer(kFont, "shadow", s.shadow);
    integer(kFont, "shadowcolor", s.shadowColor);
    integer(kFont, "horzshadow", s.horzShadow);
    integer(kFont, "vertshadow", s.vertShadow);
    integer(kFont, "shadowdepth", s.shadowDepth);
    integer(kFont, "style", styleWord(s.font.style));
    integer(kPosition, "anchor", anchorWord(s.anchor));
    // Written only when on: a stampel without smooth edges keeps the file it
    // always had, and readers that predate the key lose nothing.
    if (s.smoothEdges)
        integer(kFont, "smooth", 1);
    else if (ini.valueExists(kFont, QStringLiteral("smooth")))
        ini.deleteKey(kFont, QStringLiteral("smooth"));
    writeRelative(ini, s);
    ini.save();

    const QString picture = companionFile(markFile);
    const TSBitmap &companion = s.markType == 1 ? s.logo.picture : preview;
    if (!companion.isEmpty()) {
        Bmp::writeFile(companion, picture);
    } else if (QFileInfo(picture).isFile() && !QFile::remove(picture)) {
        // An old picture left beside an empty stampel would come back as
        // its logo.
        throw StampelError(QStringLiteral("Unable to write to %1").arg(picture));
    }
    writeLock(markFile, false);
}

QString encodeTekst(const QString &text)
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

QString decodeTekst(const QString &stored)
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

int anchorWord(TAnchors anchors)
{
    int word = 0;
    for (const auto &bit : kAnchorBits)
        if (anchors & bit[0])
            word += bit[1];
    return word;
}

TAnchors anchorsFromWord(int word)
{
    TAnchors anchors = 0;
    for (const auto &bit : kAnchorBits)
        if (word & bit[1])
            anchors |= bit[0];
    return anchors;
}

int styleWord(TFontStyles style)
{
    int word = 0;
    for (const auto &bit : kStyleBits)
        if (style & bit[0])
            word += bit[1];
    return word;
}

TFontStyles styleFromWord(int word)
{
    TFontStyles style = 0;
    for (const auto &bit : kStyleBits)
        if (word & bit[1])
            style |= bit[0];
    return style;
}

bool isLocked(const QString &markFile)
{
    if (markFile.isEmpty() || !QFileInfo(markFile).isFile())
        return false;
    return IniFile(markFile).readInteger(kStatus, kModified, 0) != 0;
}

void writeLock(const QString &markFile, bool locked)
{
    if (markFile.isEmpty() || !QFileInfo(markFile).isFile())
        return;
    IniFile::writeValue(markFile, kStatus, kModified, locked ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace MarkFile
