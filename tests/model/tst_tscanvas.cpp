/*
 * Checks TSCanvas drawing on TSBitmap pixel by pixel: rectangles with pen and brush styles, font
 * sizes and face aliases, text placement, widths, clipping and outlines, Draw, StretchDraw and
 * CopyRect with transparency, single pixels, flood fills, and the canvas a bitmap owns. Most tests
 * fill a bitmap with kBackground through the filled helper, draw, then read the result back either
 * as a character grid, with one letter per wanted colour, or as the set of colours present; the
 * set catches any blended colour left by smoothing. On palette bitmaps the tests read raw indices
 * with scanLine, showing that drawn colours go to their nearest entry and untouched pixels keep
 * theirs.
 */
#include "model/tscanvas.h"
#include "model/tsbitmap.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLine>
#include <QSet>
#include <QTest>

namespace {

// TColor keeps red in the low byte and blue in the third, so red is 0x0000FF; it matches qRgb(255,
// 0, 0) in the palettes below.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
// Near-white rather than clWhite, so untouched pixels are told apart from pixels drawn white.
constexpr TColor kBackground = 0xFEFEFE;

TSBitmap filled(int w, int h, TColor color, TSBitmap::PixelFormat format = TSBitmap::pf24bit)
{
    TSBitmap b;
    if (format != TSBitmap::pf24bit) {
        // white, black, red, green, blue, and red once more (same colour,
        // another index)
        b.setPalette({ qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                       qRgb(255, 0, 0) });
    }
    b.setBrushColor(color);
    // reset's last argument fills the new pixels with the brush colour, which is why the brush
    // colour is set first.
    b.reset(w, h, format, true);
    return b;
}

QSet<TColor> coloursOf(const TSBitmap &b, QRect area = QRect())
{
    // A default QRect is null, so no area means the whole bitmap.
    if (area.isNull())
        area = b.rect();
    QSet<TColor> colours;
    // QRect's right() and bottom() are inclusive, hence the <= bounds.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(b.pixel(x, y));
    return colours;
}

// The rows [first, last] holding any pixel of `color`; (-1, -1) when none.
QPair<int, int> inkRows(const TSBitmap &b, TColor color)
{
    int first = -1, last = -1;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == color) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return { first, last };
}

TSFont fontOf(const QString &face, int points, TColor color = clBlack)
{
    TSFont font;
    font.name = face;
    font.size = points;
    font.color = color;
    return font;
}

// One character per pixel: the letter given for its colour, '.' for any
// other colour.
QStringList grid(const TSBitmap &b, const QHash<TColor, QChar> &letters)
{
    QStringList rows;
    for (int y = 0; y < b.height(); ++y) {
        QString row;
        for (int x = 0; x < b.width(); ++x)
            row += letters.value(b.pixel(x, y), QLatin1Char('.'));
        rows << row;
    }
    return rows;
}

} // namespace

class TestTSCanvas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rectangle_data();
    void rectangle();
    void rectangleOnPaletteKeepsOtherIndices();
    void fontPixelSizes_data();
    void fontPixelSizes();
    void mulDivRoundsHalvesAwayFromZero();
    void faceAliases_data();
    void faceAliases();
    void textCellOfLiberationSerifAt93Pixels();
    void textIsPlacedByItsCellAndNotSmoothed();
    void textWidthsAddUp();
    void textRectClipsAndFills();
    void textOnPaletteBitmap();
    void outlineIsOnePixelAndHollow();
    void draw_data();
    void draw();
    void drawPaletteAndMonochromeSources();
    void stretchDrawAndCopyRect();
    void pixels();
    void floodFill_data();
    void floodFill();
    void floodFillComparesPaletteByColour();
    void bitmapCanvasKeepsStateAndFollowsMoves();
};

// Corners are exclusive on the far side: (2, 1)–(8, 6) frames columns 2–7 and rows 1–5.
void TestTSCanvas::rectangle_data()
{
    QTest::addColumn<int>("pen");
    QTest::addColumn<int>("brush");
    QTest::addColumn<QLine>("corners"); // (x1, y1) and (x2, y2)
    QTest::addColumn<QStringList>("expected");

    const QLine inner(2, 1, 8, 6);
    const QStringList solid{ "..........", "..PPPPPP..", "..PBBBBP..", "..PBBBBP..",
                             "..PBBBBP..", "..PPPPPP..", ".........." };
    QTest::newRow("solid pen, solid brush") << int(psSolid) << int(bsSolid) << inner << solid;
    QTest::newRow("corners in any order") << int(psSolid) << int(bsSolid) << QLine(8, 6, 2, 1) << solid;
    QTest::newRow("clear brush: frame only") << int(psSolid) << int(bsClear) << inner
                                             << QStringList{ "..........", "..PPPPPP..", "..P....P..",
                                                             "..P....P..", "..P....P..", "..PPPPPP..",
                                                             ".........." };
    // Without a pen the fill covers columns 2–6 and rows 1–4, one short of the frame's 7 and 5.
    QTest::newRow("clear pen: fill one short right and below") << int(psClear) << int(bsSolid) << inner
                                                               << QStringList{ "..........", "..BBBBB...",
                                                                               "..BBBBB...", "..BBBBB...",
                                                                               "..BBBBB...", "..........",
                                                                               ".........." };
    // Walking clockwise from the top-left: top columns 2–4 on, 5–7 off; right side rows 2–4 on,
    // then row 5 and bottom columns 6–5 off; columns 4–2 on; left side rows 4–2 off.
    QTest::newRow("dotted pen: 3 on, 3 off, clockwise") << int(psDot) << int(bsClear) << inner
                                                        << QStringList{ "..........", "..PPP.....", ".......P..",
                                                                        ".......P..", ".......P..", "..PPP.....",
                                                                        ".........." };
    // The pen's off pixels take the brush colour, even along the right and bottom edges that a
    // fill without a pen leaves out.
    QTest::newRow("dotted pen gaps take a solid brush") << int(psDot) << int(bsSolid) << inner
                                                        << QStringList{ "..........", "..PPPBBB..", "..BBBBBP..",
                                                                        "..BBBBBP..", "..BBBBBP..", "..PPPBBB..",
                                                                        ".........." };
    // Inside the frame, brush pixels lie where x + y = 8: (7, 1) down to (3, 5).
    QTest::newRow("hatch: brush lines where x + y is a multiple of 8")
        << int(psSolid) << int(bsBDiagonal) << QLine(0, 0, 10, 7)
        << QStringList{ "PPPPPPPPPP", "P......B.P", "P.....B..P", "P....B...P", "P...B....P", "P..B.....P",
                        "PPPPPPPPPP" };
    // Only the frame's right column 3 and bottom row 2 land on the bitmap; the brush fills columns
    // 0–2 of rows 0–1.
    QTest::newRow("cut by the bitmap's edges") << int(psSolid) << int(bsSolid) << QLine(-3, -2, 4, 3)
                                               << QStringList{ "BBBP......", "BBBP......", "PPPP......",
                                                               "..........", "..........", "..........",
                                                               ".........." };
    // From row 3 to row 4 is one row, drawn as a pen line over columns 1–4.
    QTest::newRow("one pixel high: a line") << int(psSolid) << int(bsSolid) << QLine(1, 3, 5, 4)
                                            << QStringList{ "..........", "..........", "..........",
                                                            ".PPPP.....", "..........", "..........",
                                                            ".........." };
    QTest::newRow("no height: nothing") << int(psSolid) << int(bsSolid) << QLine(4, 2, 8, 2)
                                        << QStringList{ "..........", "..........", "..........", "..........",
                                                        "..........", "..........", ".........." };
}

void TestTSCanvas::rectangle()
{
    QFETCH(int, pen);
    QFETCH(int, brush);
    QFETCH(QLine, corners);
    QFETCH(QStringList, expected);

    TSBitmap b = filled(10, 7, kBackground);
    TSCanvas canvas(b);
    canvas.setPenColor(kRed);
    canvas.setPenStyle(TPenStyle(pen));
    canvas.setBrushColor(kBlue);
    canvas.setBrushStyle(TBrushStyle(brush));
    canvas.Rectangle(corners.x1(), corners.y1(), corners.x2(), corners.y2());
    QCOMPARE(grid(b, { { kRed, 'P' }, { kBlue, 'B' } }), expected);
    // Only pen, brush and background may remain: no edge is smoothed into a blend.
    QVERIFY(coloursOf(b).subtract({ kRed, kBlue, kBackground }).isEmpty());
}

// On an 8-bit palette bitmap, pen and brush map to their nearest entries: the frame pixel (1, 1)
// gets black 1 and the inside (2, 2) gets red 2.
void TestTSCanvas::rectangleOnPaletteKeepsOtherIndices()
{
    TSBitmap b = filled(6, 5, clWhite, TSBitmap::pf8bit);
    b.scanLine(0)[0] = 5; // the second red entry, outside the rectangle
    TSCanvas canvas(b);
    canvas.setPenColor(rgbColor(0, 0, 10)); // nearest: black
    canvas.setBrushColor(rgbColor(250, 5, 0)); // nearest: the first red
    canvas.Rectangle(1, 1, 5, 5);
    QCOMPARE(b.pixelFormat(), TSBitmap::pf8bit);
    QCOMPARE(b.scanLine(1)[1], 1);
    QCOMPARE(b.scanLine(2)[2], 2);
    // Index 5 stays even though it is as red as entry 2, and (1, 0) outside the rectangle keeps 0.
    QCOMPARE(b.scanLine(0)[0], 5);
    QCOMPARE(b.scanLine(0)[1], 0);
}

void TestTSCanvas::fontPixelSizes_data()
{
    // Every row equals points × 96 ÷ 72 rounded to nearest: 70 → 93.3 → 93, 8 → 10.7 → 11, 4 → 5.3
    // → 5; 0 is raised to 1.
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::newRow("70 pt") << 70 << 93;
    QTest::newRow("8 pt") << 8 << 11;
    QTest::newRow("9 pt") << 9 << 12;
    QTest::newRow("12 pt") << 12 << 16;
    QTest::newRow("4 pt") << 4 << 5;
    QTest::newRow("0 pt: at least a pixel") << 0 << 1;
}

void TestTSCanvas::fontPixelSizes()
{
    QFETCH(int, points);
    QFETCH(int, pixels);
    TSFont font;
    font.size = points;
    QCOMPARE(font.pixelSize(), pixels);
    // The QFont built from the TSFont carries the same pixel size.
    QCOMPARE(font.toQFont().pixelSize(), pixels);
}

void TestTSCanvas::mulDivRoundsHalvesAwayFromZero()
{
    // Each call rounds a × b ÷ c to nearest with halves away from zero: 1.5 → 2, −1.5 → −2, 5 ÷ −2
    // = −2.5 → −3, 2.33 → 2, 2.67 → 3.
    QCOMPARE(mulDiv(3, 1, 2), 2);
    QCOMPARE(mulDiv(-3, 1, 2), -2);
    QCOMPARE(mulDiv(5, 1, -2), -3);
    QCOMPARE(mulDiv(7, 1, 3), 2);
    QCOMPARE(mulDiv(8, 1, 3), 3);
}

void TestTSCanvas::faceAliases_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
    QTest::newRow("MS Sans Serif, the mark files' default") << "MS Sans Serif" << "Liberation Sans";
}

void TestTSCanvas::faceAliases()
{
    QFETCH(QString, face);
    QFETCH(QString, resolved);
    TSFont font;
    font.name = face;
    font.size = 12;
    // QFontInfo reports the family actually matched, not the one requested.
    QCOMPARE(QFontInfo(font.toQFont()).family(), resolved);
}

void TestTSCanvas::textCellOfLiberationSerifAt93Pixels()
{
    // Liberation Serif (Times New Roman's metrics): ascent 1825 and descent
    // 443 of 2048 units; at 93 pixels 82.9 + 20.1, a cell of 103 pixels with
    // 10 pixels of internal leading.
    TSBitmap b(10, 10);
    TSCanvas canvas(b);
    canvas.setFont(fontOf(QStringLiteral("Times New Roman"), 70));
    QCOMPARE(canvas.TextHeight(QStringLiteral("Ag")), 103);
    // The height is that of the full cell, not of the ink, so an empty string measures 103 too.
    QCOMPARE(canvas.TextHeight(QString()), 103);
    QCOMPARE(canvas.TextExtent(QStringLiteral("x")).height(), 103);
}

void TestTSCanvas::textIsPlacedByItsCellAndNotSmoothed()
{
    TSBitmap b = filled(300, 140, kBackground);
    TSCanvas canvas(b);
    canvas.setFont(fontOf(QStringLiteral("Times New Roman"), 70, clWindowText)); // draws black
    canvas.setBrushStyle(bsClear);
    const int ascent = QFontMetrics(canvas.qfont()).ascent();
    // The y given to TextOut is the top of the cell; the baseline lies ascent rows lower.
    canvas.TextOut(7, 11, QStringLiteral("HEH"));

    // Only black and background: the glyph edges are not smoothed into grey.
    QCOMPARE(coloursOf(b), (QSet<TColor>{ kBackground, clBlack }));
    // "H" sits on the baseline: its lowest ink row is the last above it.
    const auto rows = inkRows(b, clBlack);
    // The lowest ink row of a flat-bottomed "H" is the row just above the baseline, 11 + ascent.
    QCOMPARE(rows.second, 11 + ascent - 1);
    QVERIFY(rows.first > 11);
    // Nothing left of the cell's start.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < 7; ++x)
            QCOMPARE(b.pixel(x, y), kBackground);

    // A solid brush fills the cell behind the text.
    TSBitmap opaque = filled(300, 140, kBackground);
    TSCanvas c2(opaque);
    c2.setFont(canvas.font());
    // c2 keeps the default brush style, which fills the cell with green behind the text.
    c2.setBrushColor(kGreen);
    c2.TextOut(7, 11, QStringLiteral("HEH"));
    // The cell is the text width by the 103-pixel cell height found in
    // textCellOfLiberationSerifAt93Pixels.
    const QRect cell(7, 11, c2.TextWidth(QStringLiteral("HEH")), 103);
    QCOMPARE(coloursOf(opaque, cell), (QSet<TColor>{ kGreen, clBlack }));
    // One pixel past the right and bottom edges stays background, so the fill is exactly the cell.
    QCOMPARE(opaque.pixel(cell.right() + 1, cell.top()), kBackground);
    QCOMPARE(opaque.pixel(cell.left(), cell.bottom() + 1), kBackground);
}

void TestTSCanvas::textWidthsAddUp()
{
    TSBitmap a = filled(400, 60, kBackground);
    TSCanvas canvas(a);
    canvas.setFont(fontOf(QStringLiteral("Arial"), 24));
    canvas.setBrushStyle(bsClear);
    // No kerning and no ligatures: a string is as wide as its letters.
    for (const char *pair : { "AV", "To", "fi", "HH" }) {
        const QString s = QLatin1String(pair);
        // Pairs such as "AV" and "fi" are the usual kerning and ligature cases; equality shows
        // neither is applied.
        QCOMPARE(canvas.TextWidth(s), canvas.TextWidth(s.left(1)) + canvas.TextWidth(s.mid(1)));
    }
    // Drawing a string equals drawing its pieces at their advances, which
    // is what a line laid out word by word relies on.
    canvas.TextOut(3, 5, QStringLiteral("AVfi To"));
    TSBitmap b = filled(400, 60, kBackground);
    TSCanvas pieces(b);
    pieces.setFont(canvas.font());
    pieces.setBrushStyle(bsClear);
    int x = 3;
    for (const QString &piece : { QStringLiteral("AV"), QStringLiteral("fi "), QStringLiteral("To") }) {
        pieces.TextOut(x, 5, piece);
        x += pieces.TextWidth(piece);
    }
    // The two pictures must match pixel for pixel.
    QCOMPARE(b.image(), a.image());
}

void TestTSCanvas::textRectClipsAndFills()
{
    TSBitmap b = filled(200, 80, kBackground);
    TSCanvas canvas(b);
    canvas.setFont(fontOf(QStringLiteral("Arial"), 30));
    canvas.setBrushColor(clWhite);
    const QRect clip(20, 10, 30, 25);
    // The origin (15, 5) lies left of and above the clip, so the text starts outside it and is cut
    // to the clip rectangle.
    canvas.TextRect(clip, 15, 5, QStringLiteral("WWWW"));
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (!clip.contains(x, y))
                QCOMPARE(b.pixel(x, y), kBackground);
        }
    }
    // Inside the clip only the white brush and the default black font colour appear, so the brush
    // covers the whole clip rectangle.
    QCOMPARE(coloursOf(b, clip), (QSet<TColor>{ clWhite, clBlack }));
}

void TestTSCanvas::textOnPaletteBitmap()
{
    TSBitmap b = filled(120, 50, clWhite, TSBitmap::pf4bit);
    b.scanLine(49)[119] = 5; // far from the text: must keep its index
    TSCanvas canvas(b);
    // The text colour's nearest entry is red (index 2).
    canvas.setFont(fontOf(QStringLiteral("Arial"), 20, rgbColor(240, 10, 10)));
    canvas.setBrushStyle(bsClear);
    canvas.TextOut(2, 2, QStringLiteral("Mark"));
    QSet<int> indices;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            indices.insert(b.scanLine(y)[x]);
    // Exactly indices 0, 2 and 5: the far pixel set to 5 keeps its index, with no other entries
    // added.
    QCOMPARE(indices, (QSet<int>{ 0, 2, 5 }));
    QCOMPARE(b.pixelFormat(), TSBitmap::pf4bit);
}

void TestTSCanvas::outlineIsOnePixelAndHollow()
{
    const TSFont font = fontOf(QStringLiteral("Times New Roman"), 70);

    TSBitmap solid = filled(120, 120, kBackground);
    TSCanvas fill(solid);
    fill.setFont(font);
    fill.setBrushStyle(bsClear);
    fill.TextOut(10, 5, QStringLiteral("I"));

    TSBitmap outline = filled(120, 120, kBackground);
    TSCanvas stroke(outline);
    stroke.setFont(font);
    stroke.setBrushStyle(bsClear);
    stroke.setPenColor(kRed);
    stroke.TextOutline(10, 5, QStringLiteral("I"));

    QCOMPARE(coloursOf(outline), (QSet<TColor>{ kBackground, kRed }));
    // Across the stem at mid-height: the filled letter is a run of black,
    // the outline marks its two edges and leaves its middle empty.
    const int y = 5 + QFontMetrics(fill.qfont()).ascent() / 2;
    int left = -1, right = -1;
    for (int x = 0; x < solid.width(); ++x) {
        if (solid.pixel(x, y) == clBlack) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    // The stem must be wider than 6 pixels for a hollow middle to show between two edges.
    QVERIFY(right - left > 6);
    QCOMPARE(outline.pixel((left + right) / 2, y), kBackground);
    QList<int> edges;
    for (int x = 0; x < outline.width(); ++x)
        if (outline.pixel(x, y) == kRed)
            edges << x;
    QCOMPARE(edges.size(), 2);
    // Each outline pixel lies within one pixel of the filled letter's edge on that side.
    QVERIFY(qAbs(edges[0] - left) <= 1);
    QVERIFY(qAbs(edges[1] - right) <= 1);

    // A clear pen strokes nothing.
    TSBitmap none = filled(120, 120, kBackground);
    TSCanvas clear(none);
    clear.setFont(font);
    clear.setPenStyle(psClear);
    clear.TextOutline(10, 5, QStringLiteral("I"));
    QCOMPARE(coloursOf(none), QSet<TColor>{ kBackground });
}

void TestTSCanvas::draw_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<TColor>("key"); // clNone: never set
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QStringList>("expected");
    // The picture: R G R / B R B ; '.' is the untouched background.
    QTest::newRow("opaque") << false << clNone << QPoint(1, 1) << QStringList{ "....", ".RGR", ".BRB", "...." };
    QTest::newRow("keyed red") << true << kRed << QPoint(1, 1) << QStringList{ "....", "..G.", ".B.B", "...." };
    // With no key set, the bottom-left pixel is blue, so both blue pixels are left out.
    QTest::newRow("key unset: bottom-left pixel") << true << clNone << QPoint(1, 1)
                                                  << QStringList{ "....", ".RGR", "..R.", "...." };
    // The high flag byte 0x02 is ignored when matching, so this key behaves as red.
    QTest::newRow("key with flag bits") << true << TColor(0x02000000 | kRed) << QPoint(0, 0)
                                        << QStringList{ ".G..", "B.B.", "....", "...." };
    // At (−1, −1) only picture pixels (1, 1) and (2, 1), R and B, land on the bitmap.
    QTest::newRow("cut at the top left") << false << clNone << QPoint(-1, -1)
                                         << QStringList{ "RB..", "....", "....", "...." };
    // At (2, 3) only the picture's top row, R and G, falls inside, and its last pixel is cut.
    QTest::newRow("cut at the bottom right") << false << clNone << QPoint(2, 3)
                                             << QStringList{ "....", "....", "....", "..RG" };
}

void TestTSCanvas::draw()
{
    QFETCH(bool, transparent);
    QFETCH(TColor, key);
    QFETCH(QPoint, at);
    QFETCH(QStringList, expected);

    TSBitmap pic(3, 2);
    const TColor row0[] = { kRed, kGreen, kRed }, row1[] = { kBlue, kRed, kBlue };
    for (int x = 0; x < 3; ++x) {
        pic.setPixel(x, 0, row0[x]);
        pic.setPixel(x, 1, row1[x]);
    }
    pic.setTransparent(transparent);
    if (key != clNone)
        pic.setTransparentColor(key);

    TSBitmap b = filled(4, 4, kBackground);
    TSCanvas(b).Draw(at.x(), at.y(), pic);
    QCOMPARE(grid(b, { { kRed, 'R' }, { kGreen, 'G' }, { kBlue, 'B' } }), expected);
}

void TestTSCanvas::drawPaletteAndMonochromeSources()
{
    // A palette picture on true colour, keyed by colour.
    TSBitmap pic = filled(2, 1, clWhite, TSBitmap::pf8bit);
    pic.scanLine(0)[0] = 3; // green
    pic.scanLine(0)[1] = 2; // red
    pic.setTransparent(true);
    pic.setTransparentColor(kRed);
    TSBitmap b = filled(3, 1, kBackground);
    TSCanvas(b).Draw(1, 0, pic);
    QCOMPARE(b.pixel(1, 0), kGreen);
    QCOMPARE(b.pixel(2, 0), kBackground);

    // A monochrome picture's transparent colour defaults to white.
    TSBitmap mono(2, 2, TSBitmap::pf1bit);
    mono.setPalette({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    mono.scanLine(0)[0] = 0;
    mono.scanLine(0)[1] = 1;
    mono.scanLine(1)[0] = 0; // bottom-left black, yet white is the key
    mono.scanLine(1)[1] = 1;
    mono.setTransparent(true);
    QCOMPARE(mono.transparentColor(), clWhite);
    TSBitmap m = filled(2, 2, kBackground);
    TSCanvas(m).Draw(0, 0, mono);
    // Black is drawn and white is skipped.
    QCOMPARE(m.pixel(0, 0), clBlack);
    QCOMPARE(m.pixel(1, 0), kBackground);

    // True colour onto a palette bitmap: nearest entries.
    TSBitmap target = filled(2, 1, clWhite, TSBitmap::pf8bit);
    TSBitmap src(2, 1);
    src.setPixel(0, 0, rgbColor(10, 240, 20));
    src.setPixel(1, 0, rgbColor(20, 20, 30));
    TSCanvas(target).Draw(0, 0, src);
    // (10, 240, 20) is nearest to green 3, and (20, 20, 30) to black 1.
    QCOMPARE(target.scanLine(0)[0], 3);
    QCOMPARE(target.scanLine(0)[1], 1);

    // A pixel already of the colour drawn keeps its index, also where the
    // palette holds that colour twice (red: 2 and 5).
    target.scanLine(0)[0] = 5;
    target.scanLine(0)[1] = 0;
    TSBitmap red(2, 1);
    red.setBrushColor(kRed);
    red.reset(2, 1, TSBitmap::pf24bit, true);
    TSCanvas(target).Draw(0, 0, red);
    // The pixel already red at index 5 keeps 5; the white pixel gets the first red, index 2.
    QCOMPARE(target.scanLine(0)[0], 5);
    QCOMPARE(target.scanLine(0)[1], 2);
}

void TestTSCanvas::stretchDrawAndCopyRect()
{
    TSBitmap pic(2, 2);
    pic.setPixel(0, 0, kRed);
    pic.setPixel(1, 0, kGreen);
    pic.setPixel(0, 1, kBlue);
    pic.setPixel(1, 1, clBlack);

    TSBitmap b = filled(5, 5, kBackground);
    TSCanvas canvas(b);
    // Each source pixel becomes a 2×2 block: red at columns 1–2 and rows 1–2, green to its right,
    // blue below, black at the bottom right.
    canvas.StretchDraw(QRect(1, 1, 4, 4), pic);
    QCOMPARE(b.pixel(0, 0), kBackground);
    QCOMPARE(b.pixel(1, 1), kRed);
    QCOMPARE(b.pixel(2, 2), kRed);
    QCOMPARE(b.pixel(3, 1), kGreen);
    QCOMPARE(b.pixel(4, 2), kGreen);
    QCOMPARE(b.pixel(1, 4), kBlue);
    QCOMPARE(b.pixel(4, 4), clBlack);

    pic.setTransparent(true);
    pic.setTransparentColor(kGreen);
    TSBitmap keyed = filled(4, 4, kBackground);
    // The green key leaves the top-right block as background.
    TSCanvas(keyed).StretchDraw(QRect(0, 0, 4, 4), pic);
    QCOMPARE(keyed.pixel(3, 0), kBackground);
    QCOMPARE(keyed.pixel(0, 0), kRed);

    // CopyRect ignores transparency; a source area reaching past the source
    // leaves those destination pixels alone.
    TSBitmap copy = filled(4, 4, kBackground);
    // The source rectangle starts at (−1, −1), so destination (x, y) reads source (x − 1, y − 1).
    // Row 0 and column 0 read outside and stay background, and green is copied even though it is
    // the key.
    TSCanvas(copy).CopyRect(QRect(0, 0, 3, 3), pic, QRect(-1, -1, 3, 3));
    QCOMPARE(copy.pixel(0, 0), kBackground);
    QCOMPARE(copy.pixel(1, 0), kBackground);
    QCOMPARE(copy.pixel(1, 1), kRed);
    QCOMPARE(copy.pixel(2, 1), kGreen);
    QCOMPARE(copy.pixel(2, 2), clBlack);
    QCOMPARE(copy.pixel(3, 3), kBackground);

    // Copying within one bitmap over an overlapping area.
    TSBitmap strip(4, 1);
    for (int x = 0; x < 4; ++x)
        strip.setPixel(x, 0, rgbColor(x, 0, 0));
    // Copying one pixel right within the same strip gives (3, 0) = 2 rather than 0, so each source
    // pixel is read before it is overwritten.
    TSCanvas(strip).CopyRect(QRect(1, 0, 3, 1), strip, QRect(0, 0, 3, 1));
    QCOMPARE(strip.pixel(1, 0), rgbColor(0, 0, 0));
    QCOMPARE(strip.pixel(3, 0), rgbColor(2, 0, 0));
}

void TestTSCanvas::pixels()
{
    TSBitmap b = filled(3, 2, kBackground);
    TSCanvas canvas(b);
    QCOMPARE(canvas.Pixels(2, 1), kBackground);
    // Reads outside the bitmap return clNone.
    QCOMPARE(canvas.Pixels(3, 0), clNone);
    QCOMPARE(canvas.Pixels(-1, 0), clNone);
    canvas.SetPixel(1, 1, clWindowText);
    // clWindowText is stored as black, and the flag byte of 0x02000000 is dropped.
    QCOMPARE(canvas.Pixels(1, 1), clBlack);
    canvas.SetPixel(0, 0, 0x02000000 | kGreen);
    QCOMPARE(canvas.Pixels(0, 0), kGreen);
    canvas.SetPixel(5, 5, kRed); // ignored
}

void TestTSCanvas::floodFill_data()
{
    QTest::addColumn<QStringList>("before"); // '.' background, 'X' red, 'G' green
    QTest::addColumn<QPoint>("seed");
    QTest::addColumn<QChar>("colour");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("brush");
    QTest::addColumn<QStringList>("after"); // 'F' filled with the blue brush
    const QStringList ring{ "........", ".XXXXX..", ".X...X..", ".X...X..", ".XXXXX..", "........" };
    // fsSurface fills the 4-connected area of the given colour around the seed, here the ring's
    // inside.
    QTest::newRow("inside a ring") << ring << QPoint(3, 2) << QChar('.') << int(fsSurface) << int(bsSolid)
                                   << QStringList{ "........", ".XXXXX..", ".XFFFX..", ".XFFFX..", ".XXXXX..",
                                                   "........" };
    QTest::newRow("outside a ring") << ring << QPoint(0, 0) << QChar('.') << int(fsSurface) << int(bsSolid)
                                    << QStringList{ "FFFFFFFF", "FXXXXXFF", "FX...XFF", "FX...XFF", "FXXXXXFF",
                                                    "FFFFFFFF" };
    QTest::newRow("the ring itself") << ring << QPoint(1, 1) << QChar('X') << int(fsSurface) << int(bsSolid)
                                     << QStringList{ "........", ".FFFFF..", ".F...F..", ".F...F..", ".FFFFF..",
                                                     "........" };
    // Only four neighbours count, so the diagonal line of X closes off the corner.
    QTest::newRow("four neighbours: a diagonal gap stops the fill")
        << QStringList{ "..X.", ".X..", "X...", "...." } << QPoint(0, 0) << QChar('.') << int(fsSurface)
        << int(bsSolid) << QStringList{ "FFX.", "FX..", "X...", "...." };
    // fsBorder fills until it reaches the given colour, painting over the green pixel inside as
    // well.
    QTest::newRow("up to a border of the colour")
        << QStringList{ ".XXX.", "X.G.X", "X...X", ".XXX." } << QPoint(1, 1) << QChar('X') << int(fsBorder)
        << int(bsSolid) << QStringList{ ".XXX.", "XFFFX", "XFFFX", ".XXX." };
    // The seed at (2, 2) is background, not red, so nothing changes.
    QTest::newRow("seed of another colour: nothing") << ring << QPoint(2, 2) << QChar('X') << int(fsSurface)
                                                     << int(bsSolid) << ring;
    // Only pixels where x − y is a multiple of 8 take the brush, so lines run down and right from
    // columns 0 and 8.
    QTest::newRow("a hatch brush fills only its lines")
        << QStringList{ "..........", "..........", "..........", ".........." } << QPoint(5, 2) << QChar('.')
        << int(fsSurface) << int(bsFDiagonal)
        << QStringList{ "F.......F.", ".F.......F", "..F.......", "...F......" };
}

void TestTSCanvas::floodFill()
{
    QFETCH(QStringList, before);
    QFETCH(QPoint, seed);
    QFETCH(QChar, colour);
    QFETCH(int, style);
    QFETCH(int, brush);
    QFETCH(QStringList, after);

    // Letters other than X and G, including '.', mean background.
    auto colourOf = [](QChar c) { return c == 'X' ? kRed : c == 'G' ? kGreen : kBackground; };
    const int w = int(before[0].size()), h = int(before.size());
    TSBitmap b = filled(w, h, kBackground);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, colourOf(before[y][x]));
    TSCanvas canvas(b);
    canvas.setBrushColor(kBlue);
    canvas.setBrushStyle(TBrushStyle(brush));
    canvas.FloodFill(seed.x(), seed.y(), colourOf(colour), TFillStyle(style));
    QCOMPARE(grid(b, { { kBlue, 'F' }, { kRed, 'X' }, { kGreen, 'G' } }), after);
}

void TestTSCanvas::floodFillComparesPaletteByColour()
{
    // Indices 2 and 5 are both red: one surface.
    TSBitmap b = filled(4, 1, clWhite, TSBitmap::pf8bit);
    b.scanLine(0)[0] = 2;
    b.scanLine(0)[1] = 5;
    b.scanLine(0)[2] = 2;
    TSCanvas canvas(b);
    canvas.setBrushColor(kGreen);
    // Indices 2 and 5 are both red, so the fill from (0, 0) crosses both and turns them green,
    // index 3; the white pixel at index 0 stays.
    canvas.FloodFill(0, 0, kRed, fsSurface);
    QCOMPARE(b.scanLine(0)[0], 3);
    QCOMPARE(b.scanLine(0)[1], 3);
    QCOMPARE(b.scanLine(0)[2], 3);
    QCOMPARE(b.scanLine(0)[3], 0);
}

void TestTSCanvas::bitmapCanvasKeepsStateAndFollowsMoves()
{
    TSBitmap b = filled(4, 4, kBackground);
    // canvas() returns the same canvas on each call, so pen, font and brush set through it
    // persist.
    b.canvas().setPenColor(kRed);
    // font() gives a reference: raising the size to 70 changes pixelSize to 93, as in
    // fontPixelSizes.
    b.canvas().font().size = 70;
    QCOMPARE(b.canvas().font().pixelSize(), 93);
    QCOMPARE(b.canvas().penColor(), kRed);
    b.canvas().setBrushColor(kGreen);
    // The canvas brush and the bitmap's brushColor are one setting.
    QCOMPARE(b.brushColor(), kGreen);

    TSBitmap moved = std::move(b);
    // The moved-to bitmap's canvas keeps the red pen and green brush and draws on moved: red
    // frame, green inside.
    moved.canvas().Rectangle(0, 0, 4, 4);
    QCOMPARE(moved.pixel(0, 0), kRed);
    QCOMPARE(moved.pixel(1, 1), kGreen);

    TSBitmap copy = moved;
    QCOMPARE(copy.canvas().penColor(), clBlack); // a copy draws with a fresh canvas
    // The copy's canvas draws on the copy, not on moved.
    QCOMPARE(&copy.canvas().bitmap(), &copy);
}

QTEST_MAIN(TestTSCanvas)
#include "tst_tscanvas.moc"
