/*
 * Tests TBrandmerk, a stampel's settings and the mark file that stores them. Numeric setters are
 * driven through the Property enum by setValue and value, with OnModified recording each change
 * notice; static helpers turn text, anchors and font styles into the words the file holds and
 * back. SaveToFile writes a .bmk ini file plus a companion .bmp of the same base name, and
 * LoadFromFile reads both, taking defaults of its own for absent keys. All tests share one
 * temporary folder made with the test object, so each uses its own file names.
 */
#include "model/brandmerk.h"
#include "model/codecs/codecs.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "support/files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The document side of a stampel: setters, change handling, the mark file.
// Rendering has its own test; the edit lock and the change notice are the
// editor's (StampelWatch).

namespace {

// Names one numeric setting, so data rows can pick a setter with setValue and read it back with
// value.
enum Property { pLeft, pRight, pTop, pBottom, pShadowDepth, pColor, pAlignment, pAngle, pWidth, pSeeThrough, pHorzShadow };

void setValue(TBrandmerk &b, Property p, int v)
{
    switch (p) {
    case pLeft: b.SetLeft(v); break;
    case pRight: b.SetRight(v); break;
    case pTop: b.SetTop(v); break;
    case pBottom: b.SetBottom(v); break;
    case pShadowDepth: b.SetShadowDepth(v); break;
    case pColor: b.SetColor(v); break;
    case pAlignment: b.SetAlignment(v); break;
    case pAngle: b.SetAngle(v); break;
    case pWidth: b.SetWidth(v); break;
    case pSeeThrough: b.SetSeeThrough(v); break;
    case pHorzShadow: b.SetHorzShadow(v); break;
    }
}

int value(const TBrandmerk &b, Property p)
{
    switch (p) {
    case pLeft: return b.Left();
    case pRight: return b.Right();
    case pTop: return b.Top();
    case pBottom: return b.Bottom();
    case pShadowDepth: return b.ShadowDepth();
    case pColor: return b.Color();
    case pAlignment: return b.Alignment();
    case pAngle: return b.Angle();
    case pWidth: return b.Width();
    case pSeeThrough: return b.SeeThrough();
    case pHorzShadow: return b.HorzShadow();
    }
    // Reached only for a value outside the enum.
    return 0;
}

// Reads the modified flag as written on disk, not as the object holds it.
QString statusModified(const QString &markFile)
{
    return IniFile(markFile).readString(QStringLiteral("status"), QStringLiteral("modified"));
}

// A stampel whose every setting differs from what Create and the reader give.
void makeUnusual(TBrandmerk &b)
{
    b.SetAlignment(2);
    b.SetAnchor(akLeft | akCenter);
    b.SetLeft(17);
    b.SetTop(18);
    b.SetRight(19);
    b.SetBottom(20);
    // A bar and a CR LF pair, so the round trip also goes through the text encoding.
    b.SetTekst(QStringLiteral("© Korvel | all rights\r\nreserved"));
    b.Font.name = QStringLiteral("Liberation Sans");
    b.Font.color = rgbColor(10, 20, 30);
    b.Font.style = fsBold | fsItalic | fsStrikeOut;
    b.SetWidth(321);
    b.SetHeight(123);
    b.SetColor(rgbColor(1, 2, 3));
    b.SetTransparent(false);
    b.SetBorderColor(rgbColor(4, 5, 6));
    b.SetBorder(true);
    b.SetAngle(3);
    b.SetSeeThrough(40);
    b.Outline = true;
    b.OutlineColor = rgbColor(7, 8, 9);
    b.OutlineTransparent = false;
    b.Shadow = true;
    b.ShadowColor = rgbColor(11, 12, 13);
    b.SetHorzShadow(0);
    b.SetVertShadow(0);
    b.SetShadowDepth(9);
    b.SetSmoothEdges(true);
    // Font, outline and shadow members are written directly, past any setter; Changed(1) follows,
    // the kind a setter reports in setters().
    b.Changed(1);
}

// Compares every setting but leaves out file name, logo and the new and modified state, which each
// test checks on its own terms.
void compareSettings(const TBrandmerk &a, const TBrandmerk &b)
{
    QCOMPARE(a.MarkType, b.MarkType);
    QCOMPARE(a.Tekst(), b.Tekst());
    QCOMPARE(a.Font.name, b.Font.name);
    QCOMPARE(a.Font.color, b.Font.color);
    QCOMPARE(a.Font.style, b.Font.style);
    QCOMPARE(a.Alignment(), b.Alignment());
    QCOMPARE(a.Width(), b.Width());
    QCOMPARE(a.Height(), b.Height());
    QCOMPARE(a.Anchor(), b.Anchor());
    QCOMPARE(a.Left(), b.Left());
    QCOMPARE(a.Right(), b.Right());
    QCOMPARE(a.Top(), b.Top());
    QCOMPARE(a.Bottom(), b.Bottom());
    QCOMPARE(a.Angle(), b.Angle());
    QCOMPARE(a.Color(), b.Color());
    QCOMPARE(a.Transparent(), b.Transparent());
    QCOMPARE(a.SeeThrough(), b.SeeThrough());
    QCOMPARE(a.Border(), b.Border());
    QCOMPARE(a.BorderColor(), b.BorderColor());
    QCOMPARE(a.Outline, b.Outline);
    QCOMPARE(a.OutlineColor, b.OutlineColor);
    QCOMPARE(a.OutlineTransparent, b.OutlineTransparent);
    QCOMPARE(a.Shadow, b.Shadow);
    QCOMPARE(a.ShadowColor, b.ShadowColor);
    QCOMPARE(a.HorzShadow(), b.HorzShadow());
    QCOMPARE(a.VertShadow(), b.VertShadow());
    QCOMPARE(a.ShadowDepth(), b.ShadowDepth());
    QCOMPARE(a.SmoothEdges(), b.SmoothEdges());
}

} // namespace

Q_DECLARE_METATYPE(Property)

class TestBrandmerk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void valuesAfterCreate();
    void setters_data();
    void setters();
    void setTekstWhileUpdatingOnlyStores();
    void tekstEncoding_data();
    void tekstEncoding();
    void tekstDecoding_data();
    void tekstDecoding();
    void anchorWords_data();
    void anchorWords();
    void styleWords_data();
    void styleWords();
    void freshFileKeyOrder();
    void existingFileIsUpdatedInPlace();
    void roundTrip();
    void readerDefaults();
    void readerValues_data();
    void readerValues();
    void zeroOffsetsSurviveLoading();
    void logoSizeComesFromTheCompanion();
    void logoWithoutCompanionIsEmpty();
    void textStampelDoesNotNeedItsPreview();
    void damagedCompanionReachesTheCaller();
    void unwritableFolderReachesTheCaller();
    void upperCaseExtensions();
    void assignCopiesAndEndsClean();
    void smoothEdgesKeyOnlyWhenOn();
    void smoothEdgesForOneUseLeaveTheFileAlone();

private:
    // Created once with the test object and shared by every test; init only checks that it exists.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestBrandmerk::init()
{
    QVERIFY(m_dir.isValid());
}

// The constructor's defaults, which differ from those LoadFromFile takes for absent keys (see
// readerDefaults): offsets of 1 instead of 3 and 0, a right-bottom anchor, Times New Roman.
void TestBrandmerk::valuesAfterCreate()
{
    TBrandmerk b;
    QCOMPARE(b.MarkType, 0);
    QVERIFY(b.Tekst().isEmpty());
    QCOMPARE(b.Font.name, QStringLiteral("Times New Roman"));
    QCOMPARE(b.Font.color, clWindowText);
    QCOMPARE(b.Font.style, 0);
    QCOMPARE(b.Alignment(), 0);
    QCOMPARE(b.Width(), 300);
    QCOMPARE(b.Height(), 200);
    QCOMPARE(b.Anchor(), akRight | akBottom);
    QCOMPARE(b.Left(), 1);
    QCOMPARE(b.Right(), 1);
    QCOMPARE(b.Top(), 1);
    QCOMPARE(b.Bottom(), 1);
    QCOMPARE(b.Angle(), 0);
    QCOMPARE(b.Color(), 16777215); // set directly, not through SetColor
    QVERIFY(b.Transparent());
    QCOMPARE(b.SeeThrough(), 0);
    QVERIFY(!b.Border());
    QCOMPARE(b.BorderColor(), 0);
    QVERIFY(!b.Outline);
    QCOMPARE(b.OutlineColor, 16777215);
    QVERIFY(b.OutlineTransparent);
    QVERIFY(!b.Shadow);
    QCOMPARE(b.ShadowColor, 8421504);
    QCOMPARE(b.HorzShadow(), 1);
    QCOMPARE(b.VertShadow(), 1);
    QCOMPARE(b.ShadowDepth(), 2);
    QVERIFY(b.Logo.isEmpty());
    QVERIFY(b.FileName().isEmpty());
    QVERIFY(b.IsNew());
    QCOMPARE(b.Modified(), 0);
    QVERIFY(!b.Updating());
    QVERIFY(!b.OnModified);
}

// `value` is passed to the setter, `stored` is what the getter returns, and `changes` says whether
// the call marks the stampel modified and sends one notice of kind 1.
void TestBrandmerk::setters_data()
{
    QTest::addColumn<Property>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("changes");

    QTest::newRow("left") << pLeft << 40 << 40 << true;
    // Offsets at or below 0 are stored as 1, yet the setter compares the value passed: Right is
    // already 1, 0 differs from it, so setting 0 still counts as a change.
    QTest::newRow("left -5 gives 1") << pLeft << -5 << 1 << true;
    QTest::newRow("right 0 gives 1, compared as passed") << pRight << 0 << 1 << true;
    QTest::newRow("top equal: nothing") << pTop << 1 << 1 << false;
    QTest::newRow("bottom -1") << pBottom << -1 << 1 << true;
    QTest::newRow("shadow depth 0 gives 1") << pShadowDepth << 0 << 1 << true;
    // Shadow depth is clamped to 1..15: 40 and 16 both give 15, and 15 still changes from the
    // default 2.
    QTest::newRow("shadow depth 40 gives 15") << pShadowDepth << 40 << 15 << true;
    QTest::newRow("shadow depth 16 gives 15") << pShadowDepth << 16 << 15 << true;
    QTest::newRow("shadow depth 15") << pShadowDepth << 15 << 15 << true;
    QTest::newRow("shadow depth equal") << pShadowDepth << 2 << 2 << false;
    // 16777215 is 0xFFFFFF; each channel is lowered to 254, giving 0xFEFEFE, which is 16711422.
    QTest::newRow("white is held as 254") << pColor << 16777215 << 16711422 << true;
    // A high byte of 0x02 is kept with the colour, not masked off.
    QTest::newRow("colour with the picker's flag") << pColor << 0x02123456 << 0x02123456 << true;
    QTest::newRow("alignment equal") << pAlignment << 0 << 0 << false;
    // Alignment and angle keep only the low byte: 258 is 0x102, leaving 2; 257 leaves 1.
    QTest::newRow("alignment is a byte") << pAlignment << 258 << 2 << true;
    QTest::newRow("angle is a byte") << pAngle << 257 << 1 << true;
    QTest::newRow("width") << pWidth << 640 << 640 << true;
    // Width and see-through take any value, with no clamp.
    QTest::newRow("width may be negative") << pWidth << -3 << -3 << true;
    QTest::newRow("see-through is not clamped") << pSeeThrough << 150 << 150 << true;
    QTest::newRow("horizontal shadow any value") << pHorzShadow << 7 << 7 << true;
}

void TestBrandmerk::setters()
{
    QFETCH(Property, property);
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(bool, changes);

    TBrandmerk b;
    QList<int> notices;
    // Each notice must come from b itself; its kind is recorded in order.
    b.OnModified = [&](TBrandmerk *sender, int kind) {
        QCOMPARE(sender, &b);
        notices << kind;
    };
    setValue(b, property, value);
    QCOMPARE(::value(b, property), stored);
    QCOMPARE(b.Modified(), changes ? 1 : 0);
    QCOMPARE(notices, changes ? QList<int>{1} : QList<int>{});

    // The same value again changes nothing (for the offsets: the stored
    // value, since 0 and below never compare equal with the 1 they become).
    TBrandmerk again;
    setValue(again, property, stored);
    setValue(again, property, stored);
    // Changed(0) clears the modified state, so the third equal set must leave it at 0.
    again.Changed(0);
    setValue(again, property, stored);
    QCOMPARE(again.Modified(), 0);
}

void TestBrandmerk::setTekstWhileUpdatingOnlyStores()
{
    // Loading stores the text without a change; loading while a change is
    // pending goes the usual way and still ends clean.
    const QString file = path(QStringLiteral("tekst.bmk"));
    // The stored text decodes to "one", CR LF, "two", as tekstEncoding describes.
    writeFile(file, "[brandmerk]\ntekst=one|1|2two\n");
    TBrandmerk b;
    int notices = 0;
    b.OnModified = [&](TBrandmerk *, int) { ++notices; };
    b.LoadFromFile(file);
    QCOMPARE(b.Tekst(), QStringLiteral("one\r\ntwo"));
    QCOMPARE(b.Modified(), 0);
    QCOMPARE(notices, 0);

    TBrandmerk pending;
    // SetLeft(9) leaves a change pending; the load afterwards must still end with Modified at 0.
    pending.SetLeft(9);
    QCOMPARE(pending.Modified(), 1);
    pending.LoadFromFile(file);
    QCOMPARE(pending.Tekst(), QStringLiteral("one\r\ntwo"));
    QCOMPARE(pending.Modified(), 0);
}

// A bar is written as two bars, CR as |1 and LF as |2, so a CR LF pair becomes |1|2; each row
// checks the encoding and that decoding gives the text back.
void TestBrandmerk::tekstEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("bar and line break") << QStringLiteral("a|b\r\nc") << QStringLiteral("a||b|1|2c");
    QTest::newRow("plain") << QStringLiteral("Photo © 2024") << QStringLiteral("Photo © 2024");
    QTest::newRow("lone LF and CR") << QStringLiteral("\na\r") << QStringLiteral("|2a|1");
    QTest::newRow("bars only") << QStringLiteral("||") << QStringLiteral("||||");
    QTest::newRow("empty") << QString() << QString();
}

void TestBrandmerk::tekstEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(TBrandmerk::EncodeTekst(text), stored);
    QCOMPARE(TBrandmerk::DecodeTekst(stored), text);
}

// Decoding undoes the encoding; a bar followed by anything else drops both, and a lone bar at the
// end is dropped. In "|||" the first two give one bar and the last is lost.
void TestBrandmerk::tekstDecoding_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("a single bar at the end is lost") << QStringLiteral("abc|") << QStringLiteral("abc");
    QTest::newRow("bar x disappears") << QStringLiteral("a|xb") << QStringLiteral("ab");
    QTest::newRow("three bars") << QStringLiteral("|||") << QStringLiteral("|");
    QTest::newRow("break") << QStringLiteral("a|1|2b") << QStringLiteral("a\r\nb");
}

void TestBrandmerk::tekstDecoding()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QCOMPARE(TBrandmerk::DecodeTekst(stored), text);
}

// The rows show one nibble per anchor: left 0x10000000, right 0x01000000, top 0x00100000, bottom
// 0x00010000, centre 0x00001000. So right-bottom is 0x01010000, that is 16842752, and left-right
// 0x11000000, that is 285212672.
void TestBrandmerk::anchorWords_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("anchors");
    QTest::addColumn<bool>("writtenAlike");
    QTest::newRow("right bottom") << 16842752 << (akRight | akBottom) << true;
    QTest::newRow("left and right both kept") << 285212672 << (akLeft | akRight) << true;
    QTest::newRow("top centre") << (0x00100000 | 0x00001000) << (akTop | akCenter) << true;
    QTest::newRow("all five") << 0x11111000 << (akLeft | akRight | akTop | akBottom | akCenter) << true;
    QTest::newRow("none") << 0 << 0 << true;
    // Bits outside those nibbles are dropped on reading, so writing the anchors back cannot give
    // this word again.
    QTest::newRow("other bits ignored") << (16842752 | 0x2 | 0x20000000) << (akRight | akBottom) << false;
}

void TestBrandmerk::anchorWords()
{
    QFETCH(int, word);
    QFETCH(int, anchors);
    QFETCH(bool, writtenAlike);
    QCOMPARE(TBrandmerk::anchorsFromWord(word), anchors);
    if (writtenAlike)
        QCOMPARE(TBrandmerk::anchorWord(anchors), word);

    // The same word must also come through the [position] anchor key of a loaded file.
    const QString file = path(QStringLiteral("anchor.bmk"));
    writeFile(file, "[position]\nanchor=" + QByteArray::number(word) + "\n");
    TBrandmerk b;
    b.LoadFromFile(file);
    QCOMPARE(b.Anchor(), anchors);
}

// Bold and italic together are 0x11000000, underline 0x00100000, strike-out 0x00010000; all four
// fill the top four nibbles.
void TestBrandmerk::styleWords_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("style");
    QTest::newRow("bold italic") << 285212672 << (fsBold | fsItalic);
    QTest::newRow("underline") << 0x00100000 << int(fsUnderline);
    QTest::newRow("strike-out") << 0x00010000 << int(fsStrikeOut);
    QTest::newRow("all") << 0x11110000 << (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    QTest::newRow("none") << 0 << 0;
}

void TestBrandmerk::styleWords()
{
    QFETCH(int, word);
    QFETCH(int, style);
    QCOMPARE(TBrandmerk::styleWord(style), word);
    QCOMPARE(TBrandmerk::styleFromWord(word), style);
    // The low 16 bits and bit 29 lie outside the style nibbles and must not change the result.
    QCOMPARE(TBrandmerk::styleFromWord(word | 0x0000FFFF | 0x20000000), style);

    const QString file = path(QStringLiteral("style.bmk"));
    TBrandmerk b;
    b.Font.style = style;
    // The word is what [font] style holds on disk, and loading it must give the style back.
    b.SaveToFile(file);
    QCOMPARE(IniFile(file).readInteger(QStringLiteral("font"), QStringLiteral("style"), -1), word);
    TBrandmerk c;
    c.LoadFromFile(file);
    QCOMPARE(c.Font.style, style);
}

void TestBrandmerk::freshFileKeyOrder()
{
    const QString file = path(QStringLiteral("fresh.bmk"));
    TBrandmerk b;
    b.SetTekst(QStringLiteral("a|b\r\nc"));
    b.SetColor(16777215);
    b.Font.style = fsBold | fsItalic;
    b.SaveToFile(file);

    QStringList order;
    QString section;
    QMap<QString, QString> values;
    // Lines split on LF or CR LF; a bracketed line sets the section, and any other is recorded as
    // section/key in file order with its value.
    for (const QString &line : QString::fromUtf8(readAll(file)).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        if (line.startsWith(u'[')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const QString key = line.section(u'=', 0, 0);
        order << section + u'/' + key;
        values[section + u'/' + key] = line.section(u'=', 1);
    }
    const QStringList expected = {
        "brandmerk/alignment", "brandmerk/type", "brandmerk/angle", "brandmerk/transparant",
        "brandmerk/watermerk", "brandmerk/color", "brandmerk/border", "brandmerk/bordercolor",
        "brandmerk/tekst",
        "position/left", "position/top", "position/bottom", "position/right", "position/alignment",
        "position/anchor",
        "size/width", "size/height",
        "font/name", "font/color", "font/outline", "font/outlinecolor", "font/outlinetransparent",
        "font/shadow", "font/shadowcolor", "font/horzshadow", "font/vertshadow", "font/shadowdepth",
        "font/style",
        "status/modified",
    };
    QCOMPARE(order, expected);
    QCOMPARE(values["brandmerk/tekst"], QStringLiteral("a||b|1|2c"));
    // White passed to SetColor is written in its 254 form.
    QCOMPARE(values["brandmerk/color"], QStringLiteral("16711422"));
    QCOMPARE(values["brandmerk/transparant"], QStringLiteral("1"));
    QCOMPARE(values["position/anchor"], QStringLiteral("16842752"));
    QCOMPARE(values["font/name"], QStringLiteral("Times New Roman"));
    // Font.color is still clWindowText from the constructor, written as a signed integer.
    QCOMPARE(values["font/color"], QStringLiteral("-2147483640"));
    QCOMPARE(values["font/style"], QStringLiteral("285212672"));
    QCOMPARE(values["font/outlinetransparent"], QStringLiteral("1"));
    QCOMPARE(values["status/modified"], QStringLiteral("0"));
    // After the save the object is bound to the file and no longer new.
    QVERIFY(!b.IsNew());
    QCOMPARE(b.FileName(), file);
    // A text stampel's companion is its unblended raster, as a preview.
    TSBitmap preview;
    Bmp::readFile(path(QStringLiteral("fresh.bmp")), preview);
    // The preview has the default 300 × 200 size.
    QCOMPARE(preview.width(), 300);
    QCOMPARE(preview.height(), 200);
}

void TestBrandmerk::existingFileIsUpdatedInPlace()
{
    // Keys keep their lines, unknown lines stay, a new key goes to the end of
    // its section.
    const QString file = path(QStringLiteral("inplace.bmk"));
    writeFile(file, "; written by hand\n[size]\nheight=5\nwidth=6\n[extra]\nnote=kept\n[brandmerk]\ntype=0\n");
    TBrandmerk b;
    b.LoadFromFile(file);
    b.SaveToFile(file);
    const QString text = QString::fromUtf8(readAll(file));
    // The whole hand-written text is still the file's start: keys keep their lines and values, and
    // the sections the writer adds come after it.
    QVERIFY(text.startsWith(QStringLiteral("; written by hand\n[size]\nheight=5\nwidth=6\n[extra]\nnote=kept\n[brandmerk]\ntype=0\n")));
    QVERIFY(text.contains(QStringLiteral("[position]")));
}

void TestBrandmerk::roundTrip()
{
    const QString file = path(QStringLiteral("round.bmk"));
    TBrandmerk b;
    makeUnusual(b);
    // Saved under any extension, the settings go to round.bmk and the companion to round.bmp.
    b.SaveToFile(path(QStringLiteral("round.anything")));
    QCOMPARE(b.FileName(), file); // the extension becomes .bmk
    QVERIFY(QFile::exists(path(QStringLiteral("round.bmp"))));

    TBrandmerk c;
    c.LoadFromFile(file);
    compareSettings(b, c);
    QVERIFY(!c.IsNew());
    QCOMPARE(c.Modified(), 0);
    QVERIFY(!c.Updating());
    QCOMPARE(c.FileName(), file);

    // Loading through the picture's name finds the mark file too.
    TBrandmerk d;
    // Loading by the .bmp name finds the .bmk beside it.
    d.LoadFromFile(path(QStringLiteral("round.bmp")));
    compareSettings(b, d);
}

void TestBrandmerk::readerDefaults()
{
    const QString file = path(QStringLiteral("bare.bmk"));
    writeFile(file, "[brandmerk]\ntype=0\n");
    TBrandmerk b;
    // Values set before loading must be replaced by the reader's defaults, not kept.
    b.SetLeft(40);
    b.SetRight(41);
    b.SetBorderColor(rgbColor(1, 1, 1));
    b.LoadFromFile(file);
    // Reader defaults for absent keys: left and top 3, right and bottom 0, no anchor, MS Sans
    // Serif in colour 0, and an outline that is not transparent.
    QCOMPARE(b.Left(), 3);
    QCOMPARE(b.Top(), 3);
    QCOMPARE(b.Right(), 0);
    QCOMPARE(b.Bottom(), 0);
    QCOMPARE(b.Anchor(), 0);
    QCOMPARE(b.BorderColor(), 16777215);
    QCOMPARE(b.Color(), 16711422); // the default white goes through SetColor
    QVERIFY(b.Transparent());
    QVERIFY(!b.OutlineTransparent);
    QCOMPARE(b.Font.name, QStringLiteral("MS Sans Serif"));
    QCOMPARE(b.Font.color, 0);
    QCOMPARE(b.Width(), 300);
    QCOMPARE(b.Height(), 200);
    QCOMPARE(b.ShadowDepth(), 2);
    QCOMPARE(b.ShadowColor, 8421504);
    QCOMPARE(b.OutlineColor, 16777215);

    // A missing file reads the same.
    TBrandmerk missing;
    missing.LoadFromFile(path(QStringLiteral("nothing-here.bmk")));
    QCOMPARE(missing.Left(), 3);
    QCOMPARE(missing.Font.name, QStringLiteral("MS Sans Serif"));
    // Loading from a missing file still leaves the stampel no longer new.
    QVERIFY(!missing.IsNew());
}

void TestBrandmerk::readerValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Property>("property");
    QTest::addColumn<int>("value");
    // An unreadable number takes the key's default; $ and 0x both mark hexadecimal; quotes and
    // blanks around a value are stripped.
    QTest::newRow("garbage width takes the default") << QByteArray("[size]\nwidth=wide\n") << pWidth << 300;
    QTest::newRow("hex with $") << QByteArray("[size]\nwidth=$FF\n") << pWidth << 255;
    QTest::newRow("hex with 0x") << QByteArray("[brandmerk]\ncolor=0x00FF00\n") << pColor << 0xFF00;
    QTest::newRow("white loads as 254") << QByteArray("[brandmerk]\ncolor=16777215\n") << pColor << 16711422;
    QTest::newRow("see-through past 100 is kept") << QByteArray("[brandmerk]\nwatermerk=150\n") << pSeeThrough << 150;
    // Loaded values go through the setters' clamps: 99 gives 15, and -7 for left gives 1.
    QTest::newRow("shadow depth clamped") << QByteArray("[font]\nshadowdepth=99\n") << pShadowDepth << 15;
    QTest::newRow("negative left") << QByteArray("[position]\nleft=-7\n") << pLeft << 1;
    QTest::newRow("quoted and padded") << QByteArray("[position]\nleft=  \"12\"  \n") << pLeft << 12;
    QTest::newRow("huge width") << QByteArray("[size]\nwidth=2000000000\n") << pWidth << 2000000000;
}

void TestBrandmerk::readerValues()
{
    QFETCH(QByteArray, content);
    QFETCH(Property, property);
    QFETCH(int, value);
    const QString file = path(QStringLiteral("values.bmk"));
    writeFile(file, content);
    TBrandmerk b;
    b.LoadFromFile(file);
    QCOMPARE(::value(b, property), value);
}

void TestBrandmerk::zeroOffsetsSurviveLoading()
{
    const QString file = path(QStringLiteral("zero.bmk"));
    writeFile(file, "[position]\nleft=0\ntop=0\nbottom=0\nright=0\n");
    TBrandmerk b;
    b.LoadFromFile(file);
    // A loaded 0 stays 0, while SetLeft(0) gives 1 and a loaded -7 gives 1 (readerValues).
    QCOMPARE(b.Left(), 0);
    QCOMPARE(b.Top(), 0);
    QCOMPARE(b.Bottom(), 0);
    QCOMPARE(b.Right(), 0);

    // Text with blanks or quotes around it comes back without them.
    writeFile(file, "[brandmerk]\ntekst=  \"quoted\"  \n");
    b.LoadFromFile(file);
    QCOMPARE(b.Tekst(), QStringLiteral("quoted"));
}

void TestBrandmerk::logoSizeComesFromTheCompanion()
{
    const QString file = path(QStringLiteral("logo.bmk"));
    // The file claims 300 × 200, but a logo stampel takes its size from the 120 × 80 companion.
    writeFile(file, "[brandmerk]\ntype=1\n[size]\nwidth=300\nheight=200\n");
    TSBitmap picture(120, 80, TSBitmap::pf8bit);
    picture.setPalette({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    Bmp::writeFile(picture, path(QStringLiteral("logo.bmp")));

    TBrandmerk b;
    b.LoadFromFile(file);
    QCOMPARE(b.MarkType, 1);
    QCOMPARE(b.Width(), 120);
    QCOMPARE(b.Height(), 80);
    QCOMPARE(b.Logo.width(), 120);
    QCOMPARE(b.Logo.pixelFormat(), TSBitmap::pf8bit); // in its own format
    QVERIFY(!b.Logo.transparent());
    // Taking the size from the logo is no change to the stampel.
    QCOMPARE(b.Modified(), 0);

    // Saved again, the logo is the companion.
    b.SaveToFile(path(QStringLiteral("logo2.bmk")));
    TSBitmap back;
    Bmp::readFile(path(QStringLiteral("logo2.bmp")), back);
    QCOMPARE(back.pixelFormat(), TSBitmap::pf8bit);
    QCOMPARE(back.width(), 120);
}

void TestBrandmerk::logoWithoutCompanionIsEmpty()
{
    const QString file = path(QStringLiteral("lost.bmk"));
    writeFile(file, "[brandmerk]\ntype=1\n[size]\nwidth=300\nheight=200\n");
    TBrandmerk b;
    // A rendered text stampel first, so the load below must drop the old rendering along with the
    // text settings.
    b.SetTekst(QStringLiteral("rendered before"));
    b.Render();
    b.LoadFromFile(file);
    QVERIFY(b.Logo.isEmpty());
    // Without a companion the size is 0, not the 300 in the file.
    QCOMPARE(b.Width(), 0);
    QVERIFY(b.Bitmap().isEmpty());
}

void TestBrandmerk::textStampelDoesNotNeedItsPreview()
{
    const QString file = path(QStringLiteral("preview.bmk"));
    TBrandmerk b;
    b.SetTekst(QStringLiteral("text"));
    b.SaveToFile(file);
    // The companion is overwritten with bytes that are no bitmap; a text stampel loads without
    // reading it.
    writeFile(path(QStringLiteral("preview.bmp")), "BM damaged");
    TBrandmerk c;
    c.LoadFromFile(file);
    QCOMPARE(c.Tekst(), QStringLiteral("text"));
}

void TestBrandmerk::damagedCompanionReachesTheCaller()
{
    const QString file = path(QStringLiteral("damaged.bmk"));
    // The colour is read before the companion, so it is in place when the damaged logo throws.
    writeFile(file, "[brandmerk]\ntype=1\ncolor=255\n");
    writeFile(path(QStringLiteral("damaged.bmp")), "BM this is no bitmap");
    TBrandmerk b;
    QVERIFY_THROWS_EXCEPTION(StampelError, b.LoadFromFile(file));
    // The throw must not leave the stampel in its updating state.
    QVERIFY(!b.Updating());
    QCOMPARE(b.Color(), 255); // what was read so far stays
    QCOMPARE(b.FileName(), file);
    b.SetLeft(4); // and the stampel works on
    QCOMPARE(b.Modified(), 1);
}

void TestBrandmerk::unwritableFolderReachesTheCaller()
{
    TBrandmerk b;
    // A path under folders that do not exist, so the write fails.
    const QString file = path(QStringLiteral("no/such/folder/x.bmk"));
    try {
        b.SaveToFile(file);
        QFAIL("no error");
    } catch (const StampelError &e) {
        // The message names the file that could not be written.
        QVERIFY(e.message().contains(file));
    }
    QVERIFY(!b.Updating());
}

void TestBrandmerk::upperCaseExtensions()
{
    // A stampel copied from a desktop that ignores letter case.
    writeFile(path(QStringLiteral("Upper.BMK")), "[brandmerk]\ntype=1\n");
    TSBitmap picture(30, 20);
    Bmp::writeFile(picture, path(QStringLiteral("Upper.BMP")));
    TBrandmerk b;
    b.LoadFromFile(path(QStringLiteral("Upper.BMK")));
    QCOMPARE(b.FileName(), path(QStringLiteral("Upper.BMK")));
    QCOMPARE(b.Width(), 30);
    b.SaveToFile(path(QStringLiteral("Upper.BMK")));
    QVERIFY(!QFile::exists(path(QStringLiteral("Upper.bmp")))); // the picture went to Upper.BMP
    TBrandmerk c;
    c.LoadFromFile(path(QStringLiteral("Upper.jpg"))); // found by its extension in any case
    QCOMPARE(c.FileName(), path(QStringLiteral("Upper.BMK")));
    QCOMPARE(c.Width(), 30);
}

void TestBrandmerk::assignCopiesAndEndsClean()
{
    TBrandmerk source;
    makeUnusual(source);
    source.MarkType = 1;
    // A logo and a logo file name are set on the source; Assign copies the logo but not
    // LogoFileName.
    source.SetLogo(TSBitmap(12, 9));
    source.LogoFileName = QStringLiteral("/somewhere/logo.png");
    const QString file = path(QStringLiteral("assign.bmk"));
    source.SaveToFile(file);

    TBrandmerk copy;
    QList<int> notices;
    copy.OnModified = [&](TBrandmerk *, int kind) { notices << kind; };
    // The copy's own OnModified stays in place and receives exactly one notice, of kind 0.
    copy.Assign(source);
    compareSettings(source, copy);
    QCOMPARE(copy.FileName(), file);
    QCOMPARE(copy.Logo.width(), 12);
    QVERIFY(copy.LogoFileName.isEmpty());
    QVERIFY(!copy.IsNew());
    QCOMPARE(copy.Modified(), 0);
    // The file saved from the source still says it is unmodified.
    QCOMPARE(statusModified(file), QStringLiteral("0"));
    QVERIFY(!source.OnModified); // callbacks stay with their owners
    QCOMPARE(notices, QList<int>{0});
}

// The key is written only when the setting is on, so a stampel that never
// had smooth edges keeps the very file it always had, and switching them off
// again gives that file back.
void TestBrandmerk::smoothEdgesKeyOnlyWhenOn()
{
    const QString file = path(QStringLiteral("smooth.bmk"));
    TBrandmerk b;
    b.SetTekst(QStringLiteral("Soft"));
    b.SaveToFile(file);
    // The file as first written, with smooth edges never set.
    const QByteArray without = readAll(file);
    QVERIFY(!IniFile(file).valueExists(QStringLiteral("font"), QStringLiteral("smooth")));

    b.SetSmoothEdges(true);
    b.SaveToFile(file);
    QCOMPARE(IniFile(file).readString(QStringLiteral("font"), QStringLiteral("smooth")), QStringLiteral("1"));
    TBrandmerk c;
    c.LoadFromFile(file);
    QVERIFY(c.SmoothEdges());

    b.SetSmoothEdges(false);
    b.SaveToFile(file);
    QCOMPARE(readAll(file), without);
    c.LoadFromFile(file); // the same object again: the absent key switches it off
    QVERIFY(!c.SmoothEdges());
}

void TestBrandmerk::smoothEdgesForOneUseLeaveTheFileAlone()
{
    const QString file = path(QStringLiteral("once.bmk"));
    writeFile(file, "[brandmerk]\ntype=0\ntekst=Once\n[status]\nmodified=0\n");
    const QByteArray before = readAll(file);
    TBrandmerk b;
    b.LoadFromFile(file);
    int notices = 0;
    b.OnModified = [&](TBrandmerk *, int) { ++notices; };
    // UseSmoothEdges turns the setting on for one rendering: the bitmap is made, but nothing is
    // marked modified, no notice goes out and the file keeps its bytes.
    b.UseSmoothEdges(true);
    QVERIFY(b.SmoothEdges());
    QCOMPARE(b.Modified(), 0);
    QVERIFY(!b.Bitmap().isEmpty());
    QCOMPARE(notices, 0);
    QCOMPARE(readAll(file), before);
}

QTEST_MAIN(TestBrandmerk)
#include "tst_brandmerk.moc"
