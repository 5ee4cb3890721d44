/*
 * Checks how a stampel sized in proportion to the photo lands on it. Each data row gives a photo
 * size, a size basis and a share in hundredths of a percent, and the placed raster with its burn
 * position must give the expected rectangle, which the burn then fills and nowhere else. A second
 * test gives portrait photos their own anchor and offsets. The last runs a three-worker batch
 * whose written files must equal the single-file preview.
 */
#include "burn/burnengine.h"
#include "burn/burnimage.h"
#include "support/burnoracle.h"
#include "burn/burnfixtures.h"
#include "model/stampelrastercache.h"
#include "model/stampelrenderer.h"
#include "model/stampelsize.h"
#include "support/pixels.h"

#include <QTemporaryDir>
#include <QtTest>

// A stampel whose size follows the photo: its rectangle on photos of several
// sizes and both orientations, exact to the pixel by the rounding rule; a
// batch draws each distinct size once and writes what the preview shows.

using namespace burnfixtures;

namespace {

// A 300 × 200 text stampel without text (a plain block, no font needed) at
// the bottom right, 20 from the right edge and 10 from the bottom.
void blockStampel(TBrandmerk &stampel)
{
    stampel.MarkType = 0;
    stampel.SetColor(kInk);
    stampel.SetTransparent(false);
    stampel.SetWidth(300);
    stampel.SetHeight(200);
    // Anchored right and bottom, so the offsets count from those edges. As designed on 1200 × 800
    // that gives x = 1200 − 300 − 20 = 880 and y = 800 − 200 − 10 = 590, the first data row.
    stampel.SetAnchor(akRight | akBottom);
    stampel.SetRight(20);
    stampel.SetBottom(10);
    stampel.Changed(1);
}

} // namespace

class TestRelativeSize : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rectangleOnThePhoto_data();
    void rectangleOnThePhoto();
    void portraitPlacementOnTallPhotos();
    void batchDrawsEachSizeOnceAndMatchesThePreview();
};

// hundredths is the share in hundredths of a percent, so 1000 is 10 %. The margins scale with the
// block. For 10 % of 4000 the factor is 400 / 300: height 266.7 → 267, right 26.7 → 27 and x =
// 6000 − 400 − 27 = 5573; bottom 13.3 → 13 and y = 4000 − 267 − 13 = 3720.
void TestRelativeSize::rectangleOnThePhoto_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("sizeOf");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QRect>("expected");

    // The README's table. Designed 300 × 200, right 20, bottom 10.
    QTest::newRow("as designed") << QSize(1200, 800) << int(SizeAsDesigned) << 0 << QRect(880, 590, 300, 200);
    QTest::newRow("24 MP, 10 % short") << QSize(6000, 4000) << int(SizeOfShorterSide) << 1000
                                        << QRect(5573, 3720, 400, 267);
    QTest::newRow("24 MP portrait, 10 % short") << QSize(4000, 6000) << int(SizeOfShorterSide) << 1000
                                                 << QRect(3573, 5720, 400, 267);
    // 10 % of 800 is 80 wide. Height 53.3 → 53, right 5.3 → 5 (x = 1200 − 80 − 5 = 1115) and
    // bottom 2.7 → 3 (y = 800 − 53 − 3 = 744).
    QTest::newRow("web size, 10 % short") << QSize(1200, 800) << int(SizeOfShorterSide) << 1000
                                           << QRect(1115, 744, 80, 53);
    QTest::newRow("24 MP, 10 % long") << QSize(6000, 4000) << int(SizeOfLongerSide) << 1000
                                       << QRect(5360, 3580, 600, 400);
    QTest::newRow("portrait, 12.5 % width") << QSize(4000, 6000) << int(SizeOfWidth) << 1250
                                             << QRect(3467, 5650, 500, 333);
    // 15 % of 750 is 112.5, which becomes 113. Bottom 3.75 → 4 gives y = 750 − 75 − 4 = 671, and
    // right 7.5 → 8 gives x = 1000 − 113 − 8 = 879.
    QTest::newRow("half rounds away from zero") << QSize(1000, 750) << int(SizeOfShorterSide) << 1500
                                                 << QRect(879, 671, 113, 75);
    QTest::newRow("100 % short") << QSize(1200, 800) << int(SizeOfShorterSide) << 10000
                                 << QRect(347, 240, 800, 533);
    // 1 % of 10 is 0.1, yet the block stays 1 × 1. The margins, far below half a pixel, come to 0,
    // so the block sits in the last pixel, at 19, 9.
    QTest::newRow("tiny photo keeps one pixel") << QSize(20, 10) << int(SizeOfShorterSide) << 100
                                                << QRect(19, 9, 1, 1);
}

void TestRelativeSize::rectangleOnThePhoto()
{
    QFETCH(QSize, photo);
    QFETCH(int, sizeOf);
    QFETCH(int, hundredths);
    QFETCH(QRect, expected);

    TBrandmerk stampel;
    blockStampel(stampel);
    stampel.SetRelativeSize(sizeOf, hundredths);
    stampel.UnblendedBitmap();
    StampelRasterCache cache;
    const PlacedStampel placed = placeStampel(stampel, photo, cache);
    // BurnPosition plus the raster size is the rectangle on the photo, both taken from the same
    // PlacedStampel the burn is given below.
    QCOMPARE(QRect(BurnPosition(placed, photo), placed.rasterSize()), expected);

    // The burn writes exactly that rectangle.
    TSBitmap picture(photo.width(), photo.height()); // white
    TSBitmap scratch;
    burnStampel(placed, picture, BurnPosition(placed, photo), false, scratch, QStringLiteral("photo"));
    // The count of ink pixels equals the rectangle's area, so no ink lands outside it, and the two
    // corner checks pin where it lies. The mask drops the pixel's top byte before comparing with
    // kInk.
    QCOMPARE(countPixels(picture, kInk), expected.width() * expected.height());
    QCOMPARE(picture.pixel(expected.left(), expected.top()) & 0xFFFFFF, kInk);
    QCOMPARE(picture.pixel(expected.right(), expected.bottom()) & 0xFFFFFF, kInk);
}

void TestRelativeSize::portraitPlacementOnTallPhotos()
{
    TBrandmerk stampel;
    blockStampel(stampel);
    stampel.SetRelativeSize(SizeOfShorterSide, 1000);
    stampel.SetPortraitPlacement(true, akLeft | akTop, 30, 1, 60, 1);
    stampel.UnblendedBitmap();
    StampelRasterCache cache;

    // Landscape keeps the designed placement, portrait takes its own, both
    // scaled by the same factor (400 / 300).
    const PlacedStampel wide = placeStampel(stampel, QSize(6000, 4000), cache);
    QCOMPARE(QRect(BurnPosition(wide, QSize(6000, 4000)), wide.rasterSize()), QRect(5573, 3720, 400, 267));
    const PlacedStampel tall = placeStampel(stampel, QSize(4000, 6000), cache);
    // The portrait offsets 30 and 60 scale by 400 / 300 to 40 from the left and 80 from the top.
    QCOMPARE(QRect(BurnPosition(tall, QSize(4000, 6000)), tall.rasterSize()), QRect(40, 80, 400, 267));
    // A square photo is not taller than wide.
    const PlacedStampel square = placeStampel(stampel, QSize(3000, 3000), cache);
    // 10 % of 3000 is 300 wide, a factor of 1, so the designed right and bottom offsets stand
    // unscaled.
    QCOMPARE(BurnPosition(square, QSize(3000, 3000)), QPoint(3000 - 300 - 20, 3000 - 200 - 10));
    // Landscape and portrait share one 400 × 267 raster and the square needs 300 × 200, so the
    // cache draws twice.
    QCOMPARE(cache.drawCount(), quint64(2));
}

void TestRelativeSize::batchDrawsEachSizeOnceAndMatchesThePreview()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Three cameras: 24 × 16, portrait 16 × 24 (the same shorter side) and
    // half size, four photos each, burnt by three workers at once.
    const QList<QSize> sizes{QSize(240, 160), QSize(160, 240), QSize(120, 80)};
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        const QString f = dir.filePath(QStringLiteral("in/p%1.png").arg(i));
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        const QSize size = sizes.at(i % 3);
        Png::writeFile(photo(size.width(), size.height(), i), f);
        files << f;
    }
    TBrandmerk stampel;
    logoStampel(stampel, 40, 20, akRight | akBottom, 4);
    // 25.5 % of the shorter side is 40.8 for the two 160-pixel cameras and 20.4 for the 120 × 80
    // one. That makes two distinct sizes, hence sizesDrawn of 2.
    stampel.SetRelativeSize(SizeOfShorterSide, 2550);
    BurnEngine engine(stampel);
    engine.setDestination(dir.filePath(QStringLiteral("out")));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    engine.setJobs(3);
    engine.setFormat(OutputFormat::Png);
    const BurnResult result = engine.run(files);
    QCOMPARE(result.status, BurnResult::Completed);
    QCOMPARE(result.written, 12);
    QCOMPARE(engine.sizesDrawn(), quint64(2));

    // Photos 0, 1 and 2 cover the three cameras. Each written file, with its extension in
    // capitals, must match the preview of its source pixel for pixel and differ from the source,
    // so the stampel is in it.
    for (int i : {0, 1, 2}) {
        TSBitmap preview, written;
        BurnImage(&stampel, files.at(i), preview);
        Png::readFile(dir.filePath(QStringLiteral("out/p%1.PNG").arg(i)), written);
        QVERIFY2(samePixels(written, preview), qPrintable(files.at(i)));
        TSBitmap original;
        Png::readFile(files.at(i), original);
        QVERIFY(!samePixels(written, original));
    }
}

QTEST_MAIN(TestRelativeSize)
#include "tst_relativesize.moc"
