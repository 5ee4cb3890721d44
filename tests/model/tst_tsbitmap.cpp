/*
 * Checks TSBitmap's geometry and pixel storage: the three rotations checked by their pixel
 * formulas, resizing with brush fill, the default transparent colour, palette formats kept through
 * copies, adoptPixels taking pixels but keeping settings, and the size limit. The numbered helper
 * gives each pixel a colour built from its own coordinates, so after a rotation every pixel's
 * colour tells where it came from.
 */
#include "model/tsbitmap.h"

#include <QTest>

// Marks each pixel of a W × H bitmap with its own colour, so a rotation's
// mapping can be read back pixel by pixel.
static TSBitmap numbered(int w, int h)
{
    // Pixel (2, 1) holds rgbColor(2, 1, 7), so comparing colours compares origins.
    TSBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, rgbColor(x, y, 7));
    return b;
}

class TestTSBitmap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rotations_data();
    void rotations();
    void resizeKeepsContentAndFillsWithBrush();
    void transparentColourDefaultsToBottomLeft();
    void paletteBitmapKeepsDepthAndPalette();
    void monochromeTransparentColourIsWhite();
    void adoptPixelsKeepsTransparencyAndBrush();
    void sizeLimit_data();
    void sizeLimit();
};

void TestTSBitmap::rotations_data()
{
    // 1 turns right, 2 turns by 180, 3 turns left; see the switch in rotations.
    QTest::addColumn<int>("turn");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("newHeight");
    // Where the old top-left pixel lands.
    QTest::addColumn<QPoint>("topLeftGoesTo");
    QTest::newRow("right: top-left to top-right") << 1 << 2 << 3 << QPoint(1, 0);
    QTest::newRow("180: top-left to bottom-right") << 2 << 3 << 2 << QPoint(2, 1);
    QTest::newRow("left: top-left to bottom-left") << 3 << 2 << 3 << QPoint(0, 2);
}

void TestTSBitmap::rotations()
{
    QFETCH(int, turn);
    QFETCH(int, newWidth);
    QFETCH(int, newHeight);
    QFETCH(QPoint, topLeftGoesTo);

    const int W = 3, H = 2;
    const TSBitmap original = numbered(W, H);
    // b is turned while original stays as it was, to be read back.
    TSBitmap b = original;
    switch (turn) {
    case 1: b.RotateRight(); break;
    case 2: b.Rotate180(); break;
    case 3: b.RotateLeft(); break;
    }
    QCOMPARE(b.width(), newWidth);
    QCOMPARE(b.height(), newHeight);
    QCOMPARE(b.pixel(topLeftGoesTo.x(), topLeftGoesTo.y()), original.pixel(0, 0));

    // Every pixel by the defining formulas.
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            QPoint from;
            // For a right turn, new (x, y) comes from old (y, H − 1 − x): new (1, 0) ← old (0, 0).
            // For a left turn, new (0, 2) ← old (W − 1 − 2, 0) = (0, 0). For 180, new (2, 1) ← old
            // (0, 0).
            if (turn == 1)
                from = QPoint(y, H - 1 - x);
            else if (turn == 3)
                from = QPoint(W - 1 - y, x);
            else
                from = QPoint(W - 1 - x, H - 1 - y);
            QCOMPARE(b.pixel(x, y), original.pixel(from.x(), from.y()));
        }
    }
}

void TestTSBitmap::resizeKeepsContentAndFillsWithBrush()
{
    TSBitmap b = numbered(4, 3);
    b.setBrushColor(rgbColor(10, 20, 30));
    // Growing from 4×3 to 6×5 keeps the old pixels and paints the new columns and rows with the
    // brush colour.
    b.setSize(6, 5);
    QCOMPARE(b.pixel(3, 2), rgbColor(3, 2, 7));
    QCOMPARE(b.pixel(5, 0), rgbColor(10, 20, 30));
    QCOMPARE(b.pixel(0, 4), rgbColor(10, 20, 30));
    // Shrinking to 2×2 keeps the top-left corner. Pixel (2, 1) now lies outside and reads as
    // clNone.
    b.setSize(2, 2);
    QCOMPARE(b.pixel(1, 1), rgbColor(1, 1, 7));
    QCOMPARE(b.pixel(2, 1), clNone);
    // A fresh bitmap starts white.
    QCOMPARE(TSBitmap(3, 3).pixel(1, 1), clWhite);
}

void TestTSBitmap::transparentColourDefaultsToBottomLeft()
{
    TSBitmap b = numbered(4, 3);
    // With no key set, the transparent colour is the bottom-left pixel, (0, h − 1) = (0, 2). Once
    // set, it holds and Assign carries it over.
    QCOMPARE(b.transparentColor(), rgbColor(0, 2, 7));
    b.setTransparentColor(rgbColor(1, 2, 3));
    QCOMPARE(b.transparentColor(), rgbColor(1, 2, 3));
    TSBitmap copy;
    copy.Assign(b);
    QCOMPARE(copy.transparentColor(), rgbColor(1, 2, 3));
}

void TestTSBitmap::paletteBitmapKeepsDepthAndPalette()
{
    // Palette entry i is (16i, 0, 255 − 16i), so the colour set at (4, 1) matches entry 5 exactly,
    // and index 5 is what gets stored.
    TSBitmap b(5, 2, TSBitmap::pf4bit);
    QList<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette << qRgb(i * 16, 0, 255 - i * 16);
    b.setPalette(palette);
    b.setPixel(4, 1, rgbColor(0x50, 0, 0xAF));
    QCOMPARE(b.scanLine(1)[4], 5);
    TSBitmap copy = b;
    QCOMPARE(copy.pixelFormat(), TSBitmap::pf4bit);
    QCOMPARE(copy.palette(), palette);
    QCOMPARE(copy.pixel(4, 1), rgbColor(0x50, 0, 0xAF));
    QCOMPARE(copy.image().pixel(4, 1), qRgb(0x50, 0, 0xAF));
}

void TestTSBitmap::monochromeTransparentColourIsWhite()
{
    // The bottom-left pixel reads black, yet a 1-bit bitmap's default transparent colour is white
    // rather than that pixel.
    TSBitmap b(2, 2, TSBitmap::pf1bit);
    b.setPalette({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    QCOMPARE(b.pixel(0, 1), clBlack);
    QCOMPARE(b.transparentColor(), clWhite);
    b.setTransparentColor(clBlack);
    QCOMPARE(b.transparentColor(), clBlack);
}

void TestTSBitmap::adoptPixelsKeepsTransparencyAndBrush()
{
    // adoptPixels takes decoded's size, format and pixels, keeps target's transparency flag, key
    // and brush, and leaves decoded empty. With a one-entry palette the new pixels show that
    // entry's colour.
    TSBitmap target(1, 1);
    target.setTransparent(true);
    target.setTransparentColor(rgbColor(1, 2, 3));
    target.setBrushColor(rgbColor(9, 9, 9));
    TSBitmap decoded(3, 2, TSBitmap::pf8bit);
    decoded.setPalette({ qRgb(10, 20, 30) });
    target.adoptPixels(std::move(decoded));
    QCOMPARE(target.width(), 3);
    QCOMPARE(target.pixelFormat(), TSBitmap::pf8bit);
    QCOMPARE(target.pixel(2, 1), rgbColor(10, 20, 30));
    QVERIFY(target.transparent());
    QCOMPARE(target.transparentColor(), rgbColor(1, 2, 3));
    QCOMPARE(target.brushColor(), rgbColor(9, 9, 9));
    QVERIFY(decoded.isEmpty());
}

void TestTSBitmap::sizeLimit_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<bool>("allowed");
    // A side may be up to 30000 pixels and the area up to 2^28 = 16384 × 16384; one more column
    // exceeds it, and a negative side is refused. qint64 keeps the product from overflowing int.
    QTest::newRow("largest side") << qint64(30000) << qint64(1) << true;
    QTest::newRow("side too long") << qint64(30001) << qint64(1) << false;
    QTest::newRow("2^28 pixels") << qint64(16384) << qint64(16384) << true;
    QTest::newRow("past 2^28 pixels") << qint64(16385) << qint64(16384) << false;
    QTest::newRow("negative") << qint64(-1) << qint64(5) << false;
}

void TestTSBitmap::sizeLimit()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(bool, allowed);
    QCOMPARE(TSBitmap::sizeAllowed(width, height), allowed);
}

QTEST_GUILESS_MAIN(TestTSBitmap)
#include "tst_tsbitmap.moc"
