/*
 * Checks the stampel blend against a long double formula written out here, then pins its behaviour
 * on worked examples. Single channels are tested through BlendTable, blendChannel and blendDelta.
 * Whole rows are tested with blendRow, whole rasters with BlendWithBackground and blendOnto, and
 * smooth edges with composeRow and SmoothEdgeLayers. Throughout, colour keying removes only pixels
 * exactly equal to the key and lets the background show. Expected row and raster bytes are
 * single-channel results worked out with the same formula, so the row tests build on the channel
 * tests.
 */
#include "model/blend.h"
#include "model/tsbitmap.h"

#include <QTest>

#include <vector>

// The defining expression, written out here on its own so the table is
// checked against the arithmetic and not against itself.
static int defined(int s, int b, int p)
{
    // Dividing by 100 before multiplying by p rounds q on its own. The product can then land just
    // short of a whole number, and the truncation below drops a full unit. For 0 over 237 at 100,
    // q is about 2.37 and t comes out just under 237, so the result is 236.
    const long double q = static_cast<long double>(b - s) / 100.0L;
    const long double t = q * static_cast<long double>(p);
    // The cast truncates towards zero, so a half step stays on the stampel's side: 255 over 0 at
    // 50 gives t = -127.5, cut to -127, hence 128. The mask wraps any sum into 0..255, turning
    // -127 into 129.
    return int((s + static_cast<long long>(t)) & 0xFF);
}

class TestBlend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void extendedPrecisionIsAvailable();
    void tableMatchesDefinition_data();
    void tableMatchesDefinition();
    void examples_data();
    void examples();
    void oneUnitCasesAreExactly64();
    void rowKeysOutOnlyTheExactKeyColour();
    void wholeRasterBlendsEveryRow();
    void paletteBackgroundCountsByItsColours();
    void blendOntoReadsTheAreaUnderTheStampel_data();
    void blendOntoReadsTheAreaUnderTheStampel();
    void fullAndNoCoverageBlendExactlyAsBefore_data();
    void fullAndNoCoverageBlendExactlyAsBefore();
    void partialCoverage_data();
    void partialCoverage();
    void edgeLayersFollowThePartBlended();
};

// The expected one-unit results depend on long double carrying at least 64 significand bits. These
// are the 236 for 0 over 237 at 100 and the count of 64. This check states that precondition as a
// test of its own.
void TestBlend::extendedPrecisionIsAvailable()
{
    // The one-unit cases only come out with a 64-bit significand.
    QVERIFY(std::numeric_limits<long double>::digits >= 64);
}

void TestBlend::tableMatchesDefinition_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("0..100") << 0 << 100;
    // Percentages past 100 overshoot the background and wrap through the mask, and negative ones
    // push away from it. The far range checks that large p still matches the formula.
    QTest::newRow("above 100 wraps") << 101 << 260;
    QTest::newRow("negative") << -120 << -1;
    QTest::newRow("far out") << 1000000 << 1000003;
}

void TestBlend::tableMatchesDefinition()
{
    QFETCH(int, from);
    QFETCH(int, to);
    for (int p = from; p <= to; ++p) {
        const BlendTable table(p);
        for (int d = -255; d <= 255; ++d) {
            // Two stampel values per difference: the table must not depend
            // on where the difference comes from.
            for (int s : {std::max(0, -d), std::min(255, 255 - d)}) {
                const int b = s + d;
                const int expected = defined(s, b, p);
                // Both the precomputed table and the direct channel function must give the
                // formula's value, and the failure message prints all three.
                if (table.blend(s, b) != expected || blendChannel(s, b, p) != expected)
                    QFAIL(qPrintable(QStringLiteral("s %1 b %2 p %3: table %4, channel %5, defined %6")
                                         .arg(s).arg(b).arg(p).arg(table.blend(s, b))
                                         .arg(blendChannel(s, b, p)).arg(expected)));
            }
        }
    }
}

void TestBlend::examples_data()
{
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("result");
    // 200 over 100 at 30: q = -1 and t = -30, so 170. 0 over 255 at 50: t = 127.5 truncates to
    // 127.
    QTest::newRow("200 over 100 at 30") << 200 << 100 << 30 << 170;
    QTest::newRow("0 over 100 at 30") << 0 << 100 << 30 << 30;
    QTest::newRow("0 over 255 at 50") << 0 << 255 << 50 << 127;
    QTest::newRow("255 over 0 at 50") << 255 << 0 << 50 << 128;
    QTest::newRow("solid") << 77 << 200 << 0 << 77;
    QTest::newRow("invisible") << 77 << 200 << 100 << 200;
    QTest::newRow("one unit: 0 over 237 at 100") << 0 << 237 << 100 << 236;
    QTest::newRow("one unit: 237 over 0 at 100") << 237 << 0 << 100 << 1;
    QTest::newRow("one unit: 0 over 236 at 25") << 0 << 236 << 25 << 58;
    QTest::newRow("wraps: 0 over 200 at 150") << 0 << 200 << 150 << 44;   // 300 mod 256
    QTest::newRow("wraps below: 255 over 0 at 150") << 255 << 0 << 150 << 129; // 255 - 382 = -127
    // 10 over 0 at -20: q = -0.1 and t = 2, so 12, a step away from the background.
    QTest::newRow("negative percentage") << 10 << 0 << -20 << 12;
}

void TestBlend::examples()
{
    QFETCH(int, s);
    QFETCH(int, b);
    QFETCH(int, p);
    QFETCH(int, result);
    QCOMPARE(BlendTable(p).blend(s, b), result);
    QCOMPARE(blendChannel(s, b, p), result);
}

void TestBlend::oneUnitCasesAreExactly64()
{
    int differ = 0;
    int total = 0;
    for (int p = 0; p <= 100; ++p) {
        for (int d = -255; d <= 255; ++d) {
            ++total;
            // Integer division truncates towards zero, like the cast in defined(), so exact is the
            // result without the long double rounding of q.
            const long long exact = (long long)d * p / 100; // integer division truncates too
            if (blendDelta(d, p) != exact) {
                ++differ;
                // Every deviation must be exactly one unit. The 101 percentages times 511
                // differences make the 51611 cases checked below, and exactly 64 of them may
                // deviate.
                QCOMPARE(std::llabs(blendDelta(d, p) - exact), 1LL);
                QVERIFY(std::llabs(blendDelta(d, p)) < std::llabs(exact)); // nearer the stampel
            }
        }
    }
    QCOMPARE(total, 51611);
    QCOMPARE(differ, 64);
}

void TestBlend::rowKeysOutOnlyTheExactKeyColour()
{
    const TColor key = rgbColor(10, 20, 30);
    // Pixels as blue, green, red.
    const unsigned char stampel[] = {30, 20, 10, 30, 20, 11, 0, 0, 0};
    const unsigned char background[] = {1, 2, 3, 100, 100, 100, 200, 200, 200};
    unsigned char out[9];

    // At 0 % the table returns the stampel byte, so only the first pixel changes. It matches the
    // key in all three bytes and takes the background's 1, 2, 3. The second pixel differs from the
    // key by one in red and is kept.
    blendRow(stampel, background, out, 3, BlendTable(0), true, key);
    const unsigned char keyed[] = {1, 2, 3, 30, 20, 11, 0, 0, 0};
    QCOMPARE(QByteArray((const char *)out, 9), QByteArray((const char *)keyed, 9));

    // Without keying, the key colour blends like any other.
    blendRow(stampel, background, out, 3, BlendTable(50), false, key);
    // Worked per channel at 50 %: 30 over 1 gives t = -14.5, cut to -14, so 16. 10 over 3 gives
    // -3.5, so 7. 0 over 200 gives 100.
    const unsigned char blended[] = {16, 11, 7, 65, 60, 55, 100, 100, 100};
    QCOMPARE(QByteArray((const char *)out, 9), QByteArray((const char *)blended, 9));

    // In place over the stampel's own row.
    unsigned char row[9];
    memcpy(row, stampel, 9);
    // Passing one buffer as both stampel and output must give the same bytes as separate buffers
    // did.
    blendRow(row, background, row, 3, BlendTable(50), false, key);
    QCOMPARE(QByteArray((const char *)row, 9), QByteArray((const char *)blended, 9));
}

void TestBlend::wholeRasterBlendsEveryRow()
{
    TSBitmap stampel(3, 2);
    TSBitmap background(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            stampel.setPixel(x, y, rgbColor(200, 0, 0));
            background.setPixel(x, y, rgbColor(100, 100, 100));
        }
    stampel.setPixel(2, 1, rgbColor(9, 9, 9));
    // 200 over 100 at 30 gives 170, and 0 over 100 gives 30. Pixel (2, 1) equals the key, so it
    // shows the background's grey 100.
    const TSBitmap result = BlendWithBackground(true, rgbColor(9, 9, 9), stampel, background, 30);
    QCOMPARE(result.width(), 3);
    QCOMPARE(result.height(), 2);
    QCOMPARE(result.pixelFormat(), TSBitmap::pf24bit);
    QCOMPARE(result.pixel(0, 0), rgbColor(170, 30, 30));
    QCOMPARE(result.pixel(1, 1), rgbColor(170, 30, 30));
    QCOMPARE(result.pixel(2, 1), rgbColor(100, 100, 100)); // keyed out
    // The inputs stay as they were.
    QCOMPARE(stampel.pixel(0, 0), rgbColor(200, 0, 0));
}

void TestBlend::paletteBackgroundCountsByItsColours()
{
    // The results show that a palette background is read by the colour each index names, not by
    // the index value. Index 2 is grey 100, so 0 over 100 at 50 gives 50. Index 1 is white, so 0
    // over 255 at 50 gives 127.
    TSBitmap background(2, 1, TSBitmap::pf8bit);
    background.setPalette({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(100, 100, 100)});
    background.scanLine(0)[0] = 2;
    background.scanLine(0)[1] = 1;
    TSBitmap stampel(2, 1);
    stampel.setPixel(0, 0, rgbColor(0, 0, 0));
    stampel.setPixel(1, 0, rgbColor(0, 0, 0));
    const TSBitmap result = BlendWithBackground(false, clWhite, stampel, background, 50);
    QCOMPARE(result.pixel(0, 0), rgbColor(50, 50, 50));
    QCOMPARE(result.pixel(1, 0), rgbColor(127, 127, 127));
}

void TestBlend::blendOntoReadsTheAreaUnderTheStampel_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("inside") << QPoint(1, 1);
    QTest::newRow("past the bottom right") << QPoint(3, 2);
    QTest::newRow("before the top left") << QPoint(-2, -1);
    // At this offset the stampel overlaps nothing, so the whole piece is white. The key
    // rgbColor(7, 200, 90) matches stampel pixel (1, 1), so every row also has a keyed pixel to
    // check.
    QTest::newRow("far away") << QPoint(2000000000, -2000000000);
}

// Blending in place over a picture at an offset equals blending over the
// piece of the picture under the stampel, white beyond its edges.
void TestBlend::blendOntoReadsTheAreaUnderTheStampel()
{
    QFETCH(QPoint, at);
    TSBitmap picture(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, rgbColor(40 * x, 60 * y, 255 - 30 * x));
    TSBitmap stampel(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            stampel.setPixel(x, y, rgbColor(7 * x, 200, 90 * y));
    const TColor key = rgbColor(7, 200, 90);

    TSBitmap piece(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The test takes clNone from pixel() as lying outside the picture and substitutes
            // white, which blendOnto must match there.
            const TColor c = picture.pixel(at.x() + x, at.y() + y);
            piece.setPixel(x, y, c == clNone ? clWhite : c);
        }
    const TSBitmap expected = BlendWithBackground(true, key, stampel, piece, 35);

    // blendOnto writes its result into the stampel itself, which is why the expectation was
    // computed beforehand from separate copies.
    blendOnto(stampel, picture, at.x(), at.y(), true, key, 35);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(stampel.pixel(x, y), expected.pixel(x, y));
}

void TestBlend::fullAndNoCoverageBlendExactlyAsBefore_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("keyOut");
    QTest::newRow("solid, keyed") << 0 << true;
    QTest::newRow("half, keyed") << 50 << true;
    QTest::newRow("37, not keyed") << 37 << false;
    QTest::newRow("invisible") << 100 << true;
    QTest::newRow("past 100 wraps") << 150 << false;
}

// Where a pixel is wholly background or wholly foreground the composition
// is the plain blend of the raster, byte for byte, whatever the foreground
// layer and the colour under it hold: a stampel without smooth edges burns
// as it always did.
void TestBlend::fullAndNoCoverageBlendExactlyAsBefore()
{
    QFETCH(int, percent);
    QFETCH(bool, keyOut);
    const TColor key = rgbColor(10, 20, 30);
    const int width = 256;
    std::vector<unsigned char> stampel(3 * width), background(3 * width), foreground(3 * width);
    for (int i = 0; i < 3 * width; ++i) {
        stampel[i] = static_cast<unsigned char>((i * 37 + 11) & 255);
        background[i] = static_cast<unsigned char>((i * 91 + 5) & 255);
        foreground[i] = static_cast<unsigned char>((i * 13 + 200) & 255);
    }
    // Every fifth pixel is set to the key in blue, green, red byte order, so keyOut has pixels to
    // act on in both data rows that key.
    for (int x = 0; x < width; x += 5) { // some pixels of exactly the key colour
        stampel[3 * x] = 30;
        stampel[3 * x + 1] = 20;
        stampel[3 * x + 2] = 10;
    }
    const BlendTable table(percent);
    std::vector<unsigned char> plain(3 * width), composed(3 * width);
    blendRow(stampel.data(), background.data(), plain.data(), width, table, keyOut, key);
    // Coverage 0 and coverage 255 must both reproduce blendRow byte for byte. The under colour
    // rgbColor(1, 2, 3) and the foreground bytes then make no difference.
    for (int c : {0, 255}) {
        const std::vector<unsigned char> coverage(3 * width, static_cast<unsigned char>(c));
        composeRow(stampel.data(), coverage.data(), foreground.data(), background.data(), composed.data(), width,
                   table, keyOut, key, rgbColor(1, 2, 3));
        QVERIFY2(composed == plain, qPrintable(QStringLiteral("coverage %1").arg(c)));
    }
}

void TestBlend::partialCoverage_data()
{
    QTest::addColumn<TColor>("foreground");
    QTest::addColumn<TColor>("picture");
    QTest::addColumn<int>("coverage");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("keyOut");
    QTest::addColumn<TColor>("expected");
    // The colour under the edge is the stampel's background, (10, 200, 30);
    // keyed out it leaves the picture's pixel, otherwise it is blended too.
    // Expected values worked out by hand from
    //     under + (over − under) × c / 255, rounded to nearest.
    const TColor black = rgbColor(0, 0, 0), white = rgbColor(255, 255, 255);
    QTest::newRow("black edge over black: black, no trace of the key")
        << black << black << 128 << 0 << true << black;
    // Keyed out, the under colour gives way to the white picture, and coverage 64 moves it towards
    // black: 255 + (0 − 255) × 64 / 255 = 191.
    QTest::newRow("black edge over white, a quarter")
        << black << white << 64 << 0 << true << rgbColor(191, 191, 191);
    QTest::newRow("blue edge over a photo pixel")
        << rgbColor(0, 0, 255) << rgbColor(200, 100, 50) << 64 << 0 << true << rgbColor(150, 75, 101);
    // At 50 %, black over the picture blends to (100, 50, 25). With coverage 170, red goes 200 +
    // (100 − 200) × 170 / 255 = 133.3, so 133.
    QTest::newRow("towards the see-through blend at 50 %")
        << black << rgbColor(200, 100, 50) << 170 << 50 << true << rgbColor(133, 67, 33);
    QTest::newRow("at 100 % the picture shows")
        << black << rgbColor(200, 100, 50) << 200 << 100 << true << rgbColor(200, 100, 50);
    // Not keyed and at 0 %, the under colour stays (10, 200, 30). Coverage 51 is a fifth, so red
    // is 10 + 210 / 5 = 52, green 200 − 40 = 160 and blue 30 − 6 = 24.
    QTest::newRow("background not keyed: between it and the letter")
        << rgbColor(220, 0, 0) << black << 51 << 0 << false << rgbColor(52, 160, 24);
    QTest::newRow("a foreground of the key colour is keyed out too")
        << rgbColor(10, 200, 30) << rgbColor(77, 88, 99) << 100 << 0 << true << rgbColor(77, 88, 99);
    // 127 / 255 lies just below one half and 128 / 255 just above, so the single unit of
    // difference rounds down in this row and up in the next.
    QTest::newRow("just under half a unit rounds down")
        << rgbColor(1, 1, 1) << black << 127 << 0 << true << black;
    QTest::newRow("just over half a unit rounds up")
        << rgbColor(1, 1, 1) << black << 128 << 0 << true << rgbColor(1, 1, 1);
    QTest::newRow("the least coverage moves white one unit")
        << white << black << 1 << 0 << true << rgbColor(1, 1, 1);
}

void TestBlend::partialCoverage()
{
    QFETCH(TColor, foreground);
    QFETCH(TColor, picture);
    QFETCH(int, coverage);
    QFETCH(int, percent);
    QFETCH(bool, keyOut);
    QFETCH(TColor, expected);
    // The same colour serves as key and as under colour, so keyOut decides whether the under
    // colour gives way to the picture's pixel.
    const TColor under = rgbColor(10, 200, 30);
    const auto bgr = [](TColor c, unsigned char *p) {
        p[0] = static_cast<unsigned char>(colorBlue(c));
        p[1] = static_cast<unsigned char>(colorGreen(c));
        p[2] = static_cast<unsigned char>(colorRed(c));
    };
    // What the raster holds at an edge pixel (the edge mixed with the
    // background) plays no part.
    unsigned char stampel[3] = {99, 99, 99}, fg[3], background[3], out[3];
    // Only the first of the pixel's three coverage bytes is set. The expected values follow from
    // that byte alone.
    const unsigned char cover[3] = {static_cast<unsigned char>(coverage), 0, 0};
    bgr(foreground, fg);
    bgr(picture, background);
    composeRow(stampel, cover, fg, background, out, 1, BlendTable(percent), keyOut, under, under);
    QCOMPARE(rgbColor(out[2], out[1], out[0]), expected);
}

// blendOnto takes the layers' rows and columns from the origin given, so a
// part of a stampel composes as the same part of the whole.
void TestBlend::edgeLayersFollowThePartBlended()
{
    TSBitmap stampel(6, 4), coverage(6, 4), foreground(6, 4), picture(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            stampel.setPixel(x, y, rgbColor(10, 200, 30));
            // Coverage changes from pixel to pixel, so reading the layers at a wrong origin would
            // change the result.
            const int c = (x * 50 + y * 20) % 256;
            coverage.setPixel(x, y, rgbColor(c, c, c));
            foreground.setPixel(x, y, rgbColor(20 * x, 40 * y, 0));
            picture.setPixel(x, y, rgbColor(255 - 9 * x, 100, 9 * y));
        }
    SmoothEdgeLayers edges;
    edges.coverage = &coverage;
    edges.foreground = &foreground;
    edges.under = rgbColor(10, 200, 30);
    // The whole stampel is blended on a copy, and the part is cut from the untouched original.
    TSBitmap whole(stampel);
    blendOnto(whole, picture, 0, 0, true, edges.under, 20, &edges);

    TSBitmap part(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            part.setPixel(x, y, stampel.pixel(2 + x, 1 + y));
    // The part covers columns 2..4 and rows 1..2. Its origin in the layers makes it read coverage
    // and foreground at the same spots the whole blend read.
    edges.origin = QPoint(2, 1);
    blendOnto(part, picture, 2, 1, true, edges.under, 20, &edges);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(part.pixel(x, y), whole.pixel(2 + x, 1 + y));
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestBlend)
#include "tst_blend.moc"
