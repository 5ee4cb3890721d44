/*
 * Checks the text layout against fixed pixel figures from Liberation Serif, the face that Times
 * New Roman resolves to here. initTestCase stops the run first if that substitution or the
 * 70-point line height differs. wrapText is driven with 20-point metrics and box widths measured
 * from sample strings, so its rows state break rules rather than exact advances. layoutText gets
 * an 8-point font and a box; each row fixes the point size it must pick, the line height, the
 * wrapped lines and each line's position, plus the shadow's position when a shadow depth is set. A
 * further test re-derives the fit rule to confirm the chosen size is the largest even size that
 * fits.
 */
#include "model/textlayout.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

// Line placements are given as "x,y" or "x,y/sx,sy" with the shadow's place.
using Placements = QStringList;
Q_DECLARE_METATYPE(Placements)

static TSFont times(int points = 8, TFontStyles style = 0)
{
    // Only name, size and style are set; every other field keeps TSFont's defaults. The 8-point
    // default is the starting font that layoutText and lineHeightAt are given here.
    TSFont font;
    font.name = QStringLiteral("Times New Roman");
    font.size = points;
    font.style = style;
    return font;
}

// Qt Test runs initTestCase before the other slots, so a wrong font fails early instead of failing
// every table row.
class TestTextLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wrap_data();
    void wrap();
    void layout_data();
    void layout();
    void chosenSizeIsTheLargestThatFits_data();
    void chosenSizeIsTheLargestThatFits();
    void emptyTextHasNoLines();
};

void TestTextLayout::initTestCase()
{
    // The tables below hold Liberation Serif's measures.
    QCOMPARE(QFontInfo(times(70).toQFont()).family(), QStringLiteral("Liberation Serif"));
    // 103 is the cell height at 70 points that the layout rows below expect for the largest size.
    QCOMPARE(lineHeightAt(times(), 70), 103);
}

void TestTextLayout::wrap_data()
{
    // Box widths are given as the width of a sample string at 20 points, so
    // the cases hold whatever the exact advances are; "-1" means one pixel
    // less than the sample.
    QTest::addColumn<QString>("text");
    // Names the sample whose 20-point advance becomes the box width; adjust is added to that width
    // in pixels.
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<int>("adjust");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits on one line") << "two words" << "two words" << 0 << QStringList{"two words"};
    // One pixel short of "two words" forces a break at the blank, and the blank stays at the end
    // of the first line.
    QTest::newRow("soft break between words") << "two words" << "two words" << -1 << QStringList{"two ", "words"};
    // The box is only as wide as "ab", yet the first line keeps all three blanks, so blanks at a
    // break need not fit.
    QTest::newRow("blanks hang at the break") << "ab   cd" << "ab" << 0 << QStringList{"ab   ", "cd"};
    QTest::newRow("several words a line") << "aa bb cc dd" << "aa bb" << 0 << QStringList{"aa bb ", "cc dd"};
    // Each CR LF pair is one break, so two pairs in a row leave an empty line between "a" and "b".
    QTest::newRow("hard breaks") << "a\r\n\r\nb" << "abcdef" << 0 << QStringList{"a", "", "b"};
    // A break at the very end still opens a last, empty line.
    QTest::newRow("ends with a break") << "a\r\n" << "abcdef" << 0 << QStringList{"a", ""};
    QTest::newRow("lone LF and CR") << "a\nb\rc" << "abcdef" << 0 << QStringList{"a", "b", "c"};
    // A word wider than the box is split at the last letter that fits: a box three letters wide
    // gives pieces of three.
    QTest::newRow("long word broken inside") << "abcdefgh" << "abc" << 0 << QStringList{"abc", "def", "gh"};
    // The long word does not start after "x "; it goes to a fresh line and is split there.
    QTest::newRow("long word after a short one") << "x abcdefgh" << "abcd" << 0 << QStringList{"x ", "abcd", "efgh"};
    // A zero-width box still takes one letter per line, so wrapping moves forward.
    QTest::newRow("narrower than a letter") << "abc" << "" << 0 << QStringList{"a", "b", "c"};
    QTest::newRow("leading blanks stay") << "  ab cd" << "  ab" << 0 << QStringList{"  ab ", "cd"};
    QTest::newRow("only blanks") << "   " << "abc" << 0 << QStringList{"   "};
    // wrapText returns one empty line for an empty text, while layoutText gives no lines at all
    // (see emptyTextHasNoLines).
    QTest::newRow("empty") << "" << "abc" << 0 << QStringList{""};
}

void TestTextLayout::wrap()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(int, adjust);
    QFETCH(QStringList, lines);
    // The same 20-point metrics measure the box width and do the wrapping, so sample widths line
    // up exactly with the break points.
    const QFontMetrics metrics(times(20).toQFont());
    QCOMPARE(wrapText(text, metrics, metrics.horizontalAdvance(widthOf) + adjust), lines);
}

void TestTextLayout::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("shadowDepth"); // 0: no shadow
    QTest::addColumn<int>("horzShadow");
    QTest::addColumn<int>("vertShadow");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Placements>("places");

    const QSize standard(300, 200);
    // Alignment 0 puts lines at x = 1; the block is centred vertically, here 200 div 2 − 103 div 2
    // = 100 − 51 = 49.
    QTest::newRow("a word that fits at 70")
        << "Hi" << standard << 0 << 0 << 1 << 1 << false
        << 70 << 103 << QStringList{"Hi"} << Placements{"1,49"}; // 100 - 103 div 2
    // Alignment 1 is right: x = 300 − w − 1 = 112, so bold "Bold" is 187 pixels wide at 70 points.
    QTest::newRow("bold changes the measures")
        << "Bold" << standard << 1 << 0 << 1 << 1 << true
        << 70 << 103 << QStringList{"Bold"} << Placements{"112,49"};
    // "Stampel" is too wide at 70, and 68 fits with a 101-pixel line: y = 100 − 101 div 2 = 50.
    QTest::newRow("a word too wide at 70 steps down")
        << "Stampel" << standard << 0 << 0 << 1 << 1 << false
        << 68 << 101 << QStringList{"Stampel"} << Placements{"1,50"};
    // Four lines of 47 make 188 rows, so the top is 100 − 94 = 6 and each next line starts 47
    // lower.
    QTest::newRow("a long text steps down and wraps")
        << "Photograph by Anna de Vries, all rights reserved" << standard << 0 << 0 << 1 << 1 << false
        << 32 << 47 << QStringList{"Photograph by", "Anna de Vries,", "all rights", "reserved"}
        << Placements{"1,6", "1,53", "1,100", "1,147"};
    QTest::newRow("a word broken inside")
        << "Supercalifragilistic" << QSize(100, 200) << 0 << 0 << 1 << 1 << false
        << 32 << 47 << QStringList{"Super", "califr", "agilis", "tic"}
        << Placements{"1,6", "1,53", "1,100", "1,147"};
    // Two lines of 97: top 100 − 194 div 2 = 3, the empty second line at 100.
    QTest::newRow("a text ending with a break keeps its empty line")
        << "Hello\r\n" << standard << 0 << 0 << 1 << 1 << false
        << 66 << 97 << QStringList{"Hello", ""} << Placements{"1,3", "1,100"};
    // Leading blanks are dropped from "  one". Three lines of 62 start at 100 − 93 = 7; x uses 150
    // − w div 2: 150 − 40 = 110.
    QTest::newRow("centred on the trimmed width")
        << "  one\r\ntwo words\r\nthree" << standard << 2 << 0 << 1 << 1 << false
        << 42 << 62 << QStringList{"one", "two words", "three"}
        << Placements{"110,7", "34,69", "94,131"}; // 150 - w div 2 for 81, 233, 113
    QTest::newRow("right: last column one before the edge")
        << "  one\r\ntwo words\r\nthree" << standard << 1 << 0 << 1 << 1 << false
        << 42 << 62 << QStringList{"one", "two words", "three"}
        << Placements{"218,7", "66,69", "186,131"}; // 300 - w - 1
    // horzShadow and vertShadow of 1 put the shadow shadowDepth right and below; y = 100 − 97 div
    // 2 = 52, shadow at 57.
    QTest::newRow("shadow right past the edge moves the line left")
        << "Stampel" << standard << 1 << 5 << 1 << 1 << false
        // x = 300 - 287 - 1 = 12, shadow 17 + 287 runs 4 past: both move 4 left
        << 66 << 97 << QStringList{"Stampel"} << Placements{"8,52/13,57"};
    // The left-aligned line at 1 would put the shadow at −2; both move 2 right, and the shadow now
    // at 0 is drawn at 1.
    QTest::newRow("shadow left of x = 1 moves the line right")
        << "Stampel" << standard << 0 << 3 << 0 << 1 << false
        << 66 << 97 << QStringList{"Stampel"} << Placements{"3,52/1,55"};
    // Horizontally the same: the line at 1 puts the shadow at −14, both move 14 right, and the
    // shadow at 0 is drawn at 1.
    QTest::newRow("shadow up past the top moves this and later lines down")
        << "A\r\nB" << QSize(300, 215) << 0 << 15 << 0 << 0 << false
        // first top 107 - 97 = 10; shadow at -5 becomes 1 and the lines move 5 down
        << 66 << 97 << QStringList{"A", "B"} << Placements{"15,15/1,1", "15,112/1,97"};
    // Each shadow sits 4 right and 4 below its own line.
    QTest::newRow("shadow right on right-aligned lines")
        << "Short\r\nA longer line\r\nmid" << standard << 1 << 4 << 1 << 1 << false
        << 42 << 62 << QStringList{"Short", "A longer line", "mid"}
        << Placements{"175,7/179,11", "4,69/8,73", "210,131/214,135"};
    QTest::newRow("unknown alignment keeps x")
        << "Short\r\nA longer line\r\nmid" << standard << 3 << 4 << 0 << 1 << false
        // the left shadow moves the first line to 4; the others keep that x,
        // where a shadow at 0 is put at 1 without moving the line
        << 42 << 62 << QStringList{"Short", "A longer line", "mid"}
        << Placements{"4,7/1,11", "4,69/1,73", "4,131/1,135"};
    // Even 6 points is too big, so 4 points is used anyway; 20 lines of 5 make 100 rows, centred
    // at 15 − 50 = −35, so lines run past both edges.
    QTest::newRow("nothing fits even at 6: drawn at 4, overflowing")
        << QString(400, u'x') << QSize(60, 30) << 0 << 0 << 1 << 1 << false
        << 4 << 5 << QStringList(20, QString(20, u'x'))
        << Placements{"1,-35", "1,-30", "1,-25", "1,-20", "1,-15", "1,-10", "1,-5", "1,0", "1,5", "1,10",
                      "1,15", "1,20", "1,25", "1,30", "1,35", "1,40", "1,45", "1,50", "1,55", "1,60"};
}

void TestTextLayout::layout()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(int, shadowDepth);
    QFETCH(int, horzShadow);
    QFETCH(int, vertShadow);
    QFETCH(bool, bold);
    QFETCH(int, points);
    QFETCH(int, lineHeight);
    QFETCH(QStringList, lines);
    QFETCH(Placements, places);

    TextLayoutInput input;
    input.text = text;
    // The input font is 8 points whatever the row expects; layout.points is the size layoutText
    // picks itself.
    input.font = times(8, bold ? fsBold : 0);
    input.width = size.width();
    input.height = size.height();
    input.alignment = alignment;
    // A depth of 0 in the table means no shadow, so the flag follows the depth.
    input.shadow = shadowDepth > 0;
    input.shadowDepth = shadowDepth;
    input.horzShadow = horzShadow;
    input.vertShadow = vertShadow;
    const TextLayout layout = layoutText(input);

    QCOMPARE(layout.points, points);
    QCOMPARE(layout.lineHeight, lineHeight);
    QStringList texts;
    Placements got;
    for (const TextLayoutLine &line : layout.lines) {
        texts << line.text;
        QString place = QStringLiteral("%1,%2").arg(line.position.x()).arg(line.position.y());
        // Only shadowed rows get the "/sx,sy" part, matching how Placements are written in the
        // table.
        if (input.shadow)
            place += QStringLiteral("/%1,%2").arg(line.shadowPosition.x()).arg(line.shadowPosition.y());
        got << place;
    }
    QCOMPARE(texts, lines);
    QCOMPARE(got, places);
}

void TestTextLayout::chosenSizeIsTheLargestThatFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("shadowDepth");
    QTest::newRow("credit line") << "Photo: Anna de Vries" << QSize(300, 200) << 0;
    QTest::newRow("low and wide") << "Rights reserved" << QSize(400, 40) << 2;
    QTest::newRow("narrow with a shadow") << "A small stampel with some words" << QSize(120, 300) << 7;
    QTest::newRow("three lines") << "one\r\ntwo\r\nthree" << QSize(200, 100) << 0;
}

// The size search against the fit rule itself, for texts whose sizes are not
// listed above.
void TestTextLayout::chosenSizeIsTheLargestThatFits()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(int, shadowDepth);
    TextLayoutInput input;
    input.text = text;
    input.font = times();
    input.width = size.width();
    input.height = size.height();
    input.shadow = shadowDepth > 0;
    input.shadowDepth = shadowDepth;
    const TextLayout layout = layoutText(input);

    // The box shrinks by the shadow depth in both directions, leaving room for the shadow.
    const int boxWidth = size.width() - shadowDepth, boxHeight = size.height() - shadowDepth;
    // The fit rule: wrap at this size to boxWidth, then the line count times one more than the
    // line height must be under boxHeight. For "three lines" in 100 rows that needs 3 × (h + 1) <
    // 100, so h ≤ 32.
    auto fits = [&](int points) {
        const QFontMetrics metrics(times(points).toQFont());
        return wrapText(text, metrics, boxWidth).size() * (lineHeightAt(times(), points) + 1) < boxHeight;
    };
    // Sizes tried are the even numbers from 6 to 70.
    QVERIFY(layout.points >= 6 && layout.points <= 70 && layout.points % 2 == 0);
    QVERIFY(fits(layout.points));
    // Every even size above the chosen one must fail the rule; that is what makes the chosen size
    // the largest.
    for (int bigger = layout.points + 2; bigger <= 70; bigger += 2)
        QVERIFY2(!fits(bigger), qPrintable(QString::number(bigger)));
    // Each laid-out line's width also stays within the shadow-reduced box.
    for (const TextLayoutLine &line : layout.lines)
        QVERIFY(line.width <= boxWidth);
}

void TestTextLayout::emptyTextHasNoLines()
{
    TextLayoutInput input;
    input.font = times();
    input.width = 300;
    input.height = 200;
    QVERIFY(layoutText(input).isEmpty());
}

QTEST_MAIN(TestTextLayout)
#include "tst_textlayout.moc"
