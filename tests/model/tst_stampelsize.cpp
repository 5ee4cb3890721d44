#include "model/markfile.h"
#include "model/stampelrastercache.h"
#include "model/stampelrenderer.h"
#include "model/stampelsize.h"
#include "support/files.h"
#include "support/pixels.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// A stampel drawn at the size it has on a photo: letters laid out at that
// size (crisp, only the stampel's own colours), the frame scaled, the rasters
// of a burn kept per size under a budget, and the size stored in the mark
// file only when it is relative.

namespace {

constexpr TColor kBackground = 0x0000FF00;
constexpr TColor kRed = 0x000000FF;
constexpr TColor kBlue = 0x00FF0000;
constexpr TColor kFrame = 0x00000000;

StampelSettings textSettings()
{
    StampelSettings s;
    s.tekst = QStringLiteral("Stampel 2026\r\nall rights");
    s.width = 400;
    s.height = 120;
    s.color = kBackground;
    s.font.name = QStringLiteral("Liberation Sans");
    s.font.color = kRed;
    s.shadow = true;
    s.shadowColor = kBlue;
    s.shadowDepth = 2;
    s.border = true;
    s.borderColor = kFrame;
    return s;
}

// The settings placed at `scale` × the designed width (a photo whose width
// is that, the stampel 100 % of it).
StampelSettings atScale(StampelSettings s, double scale)
{
    s.sizeOf = SizeOfWidth;
    s.sizeHundredths = 10000;
    return StampelSize::placedOn(s, QSize(int(s.width * scale), 10000));
}

} // namespace

class TestStampelSize : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textAtAnotherSizeIsCrisp_data();
    void textAtAnotherSizeIsCrisp();
    void percentTextRoundTrips_data();
    void percentTextRoundTrips();
    void cacheDrawsEachSizeOnceWithinItsBudget();
    void markFileHoldsTheSizeOnlyWhenRelative();
};

void TestStampelSize::textAtAnotherSizeIsCrisp_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("4 x") << 4.0;
    QTest::newRow("1/4") << 0.25;
}

void TestStampelSize::textAtAnotherSizeIsCrisp()
{
    QFETCH(double, scale);
    StampelRenderer designed, placed;
    designed.update(textSettings());
    const StampelSettings on = atScale(textSettings(), scale);
    placed.update(on);
    const TSBitmap &raster = placed.raster();
    QCOMPARE(raster.width(), int(400 * scale));
    QCOMPARE(raster.height(), int(120 * scale));

    // Without smooth edges nothing is resampled: every pixel is one of the
    // stampel's own colours.
    QSet<TColor> colours;
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            colours.insert(raster.pixel(x, y) & 0xFFFFFF);
    QVERIFY(colours.contains(kRed));
    QVERIFY2((colours - QSet<TColor>{kBackground, kRed, kBlue, kFrame}).isEmpty(), "a blended colour");

    // The letters fill about the same share of the stampel as designed
    // (they would stay at the designed size under a fixed letter-size
    // limit, a sixteenth of the share at 4 x).
    const double share = double(countPixels(designed.raster(), kRed)) / (400 * 120);
    const double placedShare = double(countPixels(raster, kRed)) / (raster.width() * raster.height());
    QVERIFY2(placedShare > share * 0.5 && placedShare < share * 2,
             qPrintable(QStringLiteral("%1 against %2").arg(placedShare).arg(share)));

    // The frame scales and stays at least one pixel.
    const int frame = std::max(1, int(std::lround(scale)));
    QCOMPARE(raster.pixel(frame - 1, raster.height() / 2) & 0xFFFFFF, kFrame);
    QVERIFY((raster.pixel(frame, raster.height() / 2) & 0xFFFFFF) != kFrame);
}

void TestStampelSize::percentTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QString>("written");
    QTest::newRow("whole") << QStringLiteral("10") << 1000 << QStringLiteral("10");
    QTest::newRow("one decimal") << QStringLiteral("12.5") << 1250 << QStringLiteral("12.5");
    QTest::newRow("two decimals") << QStringLiteral("7.05") << 705 << QStringLiteral("7.05");
    QTest::newRow("trailing dot") << QStringLiteral("100.") << 10000 << QStringLiteral("100");
    QTest::newRow("below 1") << QStringLiteral("0.5") << -1 << QString();
    QTest::newRow("above 100") << QStringLiteral("100.01") << -1 << QString();
    QTest::newRow("three decimals") << QStringLiteral("5.125") << -1 << QString();
    QTest::newRow("not a number") << QStringLiteral("ten") << -1 << QString();
    QTest::newRow("negative") << QStringLiteral("-5") << -1 << QString();
}

void TestStampelSize::percentTextRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(int, hundredths);
    QFETCH(QString, written);
    QCOMPARE(StampelSize::parsePercent(text), hundredths);
    if (hundredths > 0)
        QCOMPARE(StampelSize::percentText(hundredths), written);
}

void TestStampelSize::cacheDrawsEachSizeOnceWithinItsBudget()
{
    StampelSettings s = textSettings();
    s.tekst.clear();
    s.sizeOf = SizeOfShorterSide;
    s.sizeHundredths = 5000;
    const StampelSettings a = StampelSize::placedOn(s, QSize(400, 300)); // 150 × 45
    const StampelSettings b = StampelSize::placedOn(s, QSize(300, 400)); // the same size
    const StampelSettings c = StampelSize::placedOn(s, QSize(200, 100)); // 50 × 15

    StampelRasterCache roomy;
    const auto first = roomy.renderer(a);
    QCOMPARE(roomy.renderer(b), first);
    roomy.renderer(c);
    roomy.renderer(a);
    QCOMPARE(roomy.drawCount(), quint64(2));
    QCOMPARE(roomy.keptSizes(), 2);

    // Room for one raster: the least recently used size goes, and is drawn
    // again when asked for; one still in use stays valid for its holder.
    StampelRasterCache tight(150 * 45 * 3 * 2);
    const auto held = tight.renderer(a);
    tight.renderer(c);
    QCOMPARE(tight.keptSizes(), 1);
    QVERIFY(tight.heldBytes() <= 150 * 45 * 3 * 2);
    QCOMPARE(held->raster().width(), 150);
    tight.renderer(a);
    QCOMPARE(tight.drawCount(), quint64(3));
}

void TestStampelSize::markFileHoldsTheSizeOnlyWhenRelative()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("mark.bmk"));
    StampelSettings s = textSettings();
    MarkFile::write(file, s, TSBitmap());
    const QByteArray designed = readAll(file);
    QVERIFY(!designed.contains("relative"));
    QVERIFY(!designed.contains("[portrait]"));

    s.sizeOf = SizeOfLongerSide;
    s.sizeHundredths = 1250;
    s.portraitPlacement = true;
    s.portraitAnchor = akLeft | akTop;
    s.portraitLeft = 7;
    s.portraitTop = 9;
    MarkFile::write(file, s, TSBitmap());
    QVERIFY(readText(file).contains(QStringLiteral("relative=long")));
    QVERIFY(readText(file).contains(QStringLiteral("percent=12.5")));
    StampelSettings read;
    MarkFile::read(file, read);
    QCOMPARE(read.sizeOf, int(SizeOfLongerSide));
    QCOMPARE(read.sizeHundredths, 1250);
    QVERIFY(read.portraitPlacement);
    QCOMPARE(read.portraitAnchor, akLeft | akTop);
    QCOMPARE(read.portraitLeft, 7);
    QCOMPARE(read.portraitTop, 9);

    // Back to as designed: the file is the one it was.
    s = textSettings();
    MarkFile::write(file, s, TSBitmap());
    QCOMPARE(readAll(file), designed);
}

QTEST_MAIN(TestStampelSize)
#include "tst_stampelsize.moc"
