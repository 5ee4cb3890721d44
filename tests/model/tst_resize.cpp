// Resizing for output: the sizes it gives, never enlarging, and a filter
// that neither aliases a fine pattern nor shifts a smooth one.

#include "model/resize.h"
#include "model/tsbitmap.h"

#include <QTest>

#include <cmath>

class TestResize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void flatStaysFlat();
    void finePatternDoesNotAlias_data();
    void finePatternDoesNotAlias();
    void gradientKeepsItsPlace();
};

void TestResize::sizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("longer");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("landscape") << QSize(6000, 4000) << 2048 << QSize(2048, 1365);
    QTest::newRow("portrait") << QSize(3024, 4032) << 2048 << QSize(1536, 2048);
    QTest::newRow("square") << QSize(500, 500) << 100 << QSize(100, 100);
    QTest::newRow("never enlarged") << QSize(800, 600) << 2048 << QSize(800, 600);
    QTest::newRow("exactly the size") << QSize(2048, 10) << 2048 << QSize(2048, 10);
    QTest::newRow("a thin strip keeps a pixel") << QSize(10000, 2) << 100 << QSize(100, 1);
    QTest::newRow("no resize asked") << QSize(6000, 4000) << 0 << QSize(6000, 4000);
}

void TestResize::sizes()
{
    QFETCH(QSize, size);
    QFETCH(int, longer);
    QFETCH(QSize, expected);
    QCOMPARE(Resize::fitLongerSide(size, longer), expected);
}

// The weights of every output pixel add up to exactly one.
void TestResize::flatStaysFlat()
{
    TSBitmap source;
    source.setBrushColor(0x00336699);
    source.reset(97, 61, TSBitmap::pf24bit);
    for (QSize size : {QSize(30, 19), QSize(97, 61), QSize(11, 7), QSize(1, 1)}) {
        TSBitmap target;
        Resize::lanczos3(source, size, target);
        QCOMPARE(target.width(), size.width());
        QCOMPARE(target.height(), size.height());
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                QCOMPARE(target.pixel(x, y), TColor(0x00336699));
    }
}

void TestResize::finePatternDoesNotAlias_data()
{
    QTest::addColumn<int>("target");
    QTest::newRow("by 3.3") << 100;
    QTest::newRow("by 2") << 165;
    QTest::newRow("by 7.9") << 42;
}

// A one-pixel checkerboard has nothing a smaller picture can show: it must
// come out an even grey (a filter that only picks or averages a few pixels
// gives stripes and moiré). Bound: 6 levels from mid-grey, away from the
// edges, whose lobes see the pattern's end.
void TestResize::finePatternDoesNotAlias()
{
    QFETCH(int, target);
    const int side = 330;
    TSBitmap source(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const unsigned char v = (x + y) % 2 ? 255 : 0;
            unsigned char *p = source.scanLine(y) + 3 * x;
            p[0] = p[1] = p[2] = v;
        }
    TSBitmap resized;
    Resize::lanczos3(source, QSize(target, target), resized);
    int worst = 0;
    for (int y = 3; y < target - 3; ++y)
        for (int x = 3; x < target - 3; ++x)
            worst = std::max(worst, std::abs(colorRed(resized.pixel(x, y)) - 128));
    QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
}

// A ramp resized stays the same ramp: the pixel centres are mapped, not the
// corners (which would shift it by half a pixel).
void TestResize::gradientKeepsItsPlace()
{
    const int width = 400, shrunk = 100;
    TSBitmap source(width, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *p = source.scanLine(y) + 3 * x;
            p[0] = p[1] = p[2] = (unsigned char)(x * 255 / (width - 1));
        }
    TSBitmap resized;
    Resize::lanczos3(source, QSize(shrunk, 1), resized);
    for (int x = 5; x < shrunk - 5; ++x) {
        const double centre = (x + 0.5) * width / shrunk - 0.5;
        const double expected = centre * 255.0 / (width - 1);
        QVERIFY2(std::abs(colorRed(resized.pixel(x, 0)) - expected) <= 1.0,
                 qPrintable(QStringLiteral("%1: %2 for %3").arg(x).arg(colorRed(resized.pixel(x, 0))).arg(expected)));
    }
}

QTEST_GUILESS_MAIN(TestResize)
#include "tst_resize.moc"
