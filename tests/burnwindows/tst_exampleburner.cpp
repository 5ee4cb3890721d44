/*
 * Checks ExampleBurner, which burns the stampel into one picture and hands back a result once. A
 * later request replaces an earlier one, clear() drops a pending result, and an unreadable file
 * yields an error naming it. The static shrink averages the source pixels each output pixel
 * covers, and a palette picture is averaged by its colours.
 */
#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "burnwindows/exampleburner.h"
#include "support/pixels.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The burn window's example off the window's thread: the latest request
// wins, a damaged file comes back as an error, and the shrunk picture
// averages what it covers.

using namespace burnfixtures;

class TestExampleBurner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void latestRequestWins();
    void damagedFileGivesItsError();
    void shrink_data();
    void shrink();
};

void TestExampleBurner::latestRequestWins()
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    const QString small = dir.filePath(QStringLiteral("small.bmp"));
    writePicture(big, photo(1200, 900));
    writePicture(small, palettePhoto(40, 30));
    TBrandmerk stampel;
    logoStampel(stampel, 16, 10, akRight | akBottom);

    ExampleBurner burner;
    QSignalSpy ready(&burner, &ExampleBurner::ready);
    // Two requests back to back: only the second one's result comes back, and ready is signalled
    // once.
    burner.request(&stampel, big, 218);
    burner.request(&stampel, small, 218);
    burner.wait();
    QVERIFY(!burner.busy());
    // ready is awaited with QTRY because it may need the event loop to arrive after wait() has
    // returned.
    QTRY_COMPARE(ready.count(), 1);
    std::optional<ExampleBurner::Result> result = burner.takeResult();
    QVERIFY(result);
    QCOMPARE(result->path, small);
    QVERIFY(result->error.isEmpty());
    // Burnt as a batch burns: the stampel is in it, the palette kept.
    QCOMPARE(result->picture.pixelFormat(), TSBitmap::pf8bit);
    TSBitmap plain;
    decodeImage(small, plain);
    QVERIFY(!samePixels(result->picture, plain));
    // Small enough to show as it is.
    QCOMPARE(result->thumbnail.size(), QSize(40, 30));
    // takeResult hands a result over once; a second call gets nothing.
    QVERIFY(!burner.takeResult());

    // A request cleared before its result arrives leaves nothing.
    burner.request(&stampel, big, 218);
    burner.clear();
    burner.wait();
    QVERIFY(!burner.takeResult());
}

void TestExampleBurner::damagedFileGivesItsError()
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
    writeTruncatedJpeg(damaged, photo(200, 150), 0.3);
    ExampleBurner burner;
    burner.request(nullptr, damaged, 218);
    burner.wait();
    std::optional<ExampleBurner::Result> result = burner.takeResult();
    QVERIFY(result);
    // The error text names the damaged path, and neither the picture nor the thumbnail is filled.
    QVERIFY2(result->error.contains(damaged), qPrintable(result->error));
    QVERIFY(result->picture.isEmpty());
    QVERIFY(result->thumbnail.isNull());
}

void TestExampleBurner::shrink_data()
{
    QTest::addColumn<TSBitmap>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("topLeft");
    TSBitmap gray(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            gray.setPixel(x, y, 0x00808080);
    QTest::newRow("one colour stays") << gray << QSize(30, 20) << qRgb(128, 128, 128);
    // Black and white columns average to mid gray.
    TSBitmap stripes(400, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x)
            stripes.setPixel(x, y, x % 2 ? 0x00FFFFFF : 0x00000000);
    // Shrinking 400 columns to 50 puts 8 columns under each output pixel, 4 black and 4 white.
    // That averages to 127.5 on each channel, within 1 of 128.
    QTest::newRow("stripes blend") << stripes << QSize(50, 12) << qRgb(128, 128, 128);
    TSBitmap palette(64, 64, TSBitmap::pf8bit);
    palette.setPalette({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            palette.scanLine(y)[x] = (unsigned char)(x >= 32);
    // The left 32 columns use palette index 0, red. The top-left pixel of a 2 × 2 result covers
    // only those, so it comes out pure red.
    QTest::newRow("palette by its colours") << palette << QSize(2, 2) << qRgb(255, 0, 0);
}

void TestExampleBurner::shrink()
{
    QFETCH(TSBitmap, picture);
    QFETCH(QSize, size);
    QFETCH(QRgb, topLeft);
    const QImage shrunk = ExampleBurner::shrink(picture, size);
    QCOMPARE(shrunk.size(), size);
    const QRgb pixel = shrunk.pixel(0, 0);
    // Each channel may differ by 1 from the expected colour, to allow for how the averages are
    // rounded.
    QVERIFY2(qAbs(qRed(pixel) - qRed(topLeft)) <= 1 && qAbs(qGreen(pixel) - qGreen(topLeft)) <= 1
                 && qAbs(qBlue(pixel) - qBlue(topLeft)) <= 1,
             qPrintable(QString::number(pixel, 16)));
}

QTEST_MAIN(TestExampleBurner)
#include "tst_exampleburner.moc"
