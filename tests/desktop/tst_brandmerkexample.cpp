/*
 * Tests the stampel example window on bitmaps built here: prepare() sizes, titles and centres the
 * window from a picture and a caption, the picture's key colour decides whether those pixels get
 * alpha 0, a picture wider than the screen is clamped and scrolled, and ShowExampleOf() blocks in
 * its own event loop until Close or Esc ends it. Each test makes its own window. closeAndEscClose
 * queues its timers before the modal call so that they fire inside that loop.
 */
#include "desktop/frmbrandmerkexample.h"
#include "model/tsbitmap.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

// The stampel example window: the stampel at its own size, its keyed-out
// parts showing the window, placed in the middle of the screen.
class TestBrandmerkExample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeAndPlace();
    void keyedPixelsShowTheWindow_data();
    void keyedPixelsShowTheWindow();
    void largerThanTheScreenScrolls();
    void closeAndEscClose();

private:
    // The red square holds the pixels within 4 of the centre on both axes. For 60 × 40 that is x
    // 26..34 and y 16..24, so (2, 2) is always the green key and (30, 20) is always red.
    static TSBitmap picture(int width, int height, bool transparent);
};

// Green background (the key) with a red square in the middle.
TSBitmap TestBrandmerkExample::picture(int width, int height, bool transparent)
{
    TSBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, qAbs(x - width / 2) < 5 && qAbs(y - height / 2) < 5 ? 0x000000DC : 0x0000FF00);
    bitmap.setTransparentColor(0x0000FF00);
    bitmap.setTransparent(transparent);
    return bitmap;
}

void TestBrandmerkExample::sizeAndPlace()
{
    TfrmBrandmerkExample example;
    example.prepare(picture(400, 120, true), QStringLiteral("Credit line"));
    QCOMPARE(example.windowTitle(), QStringLiteral("Stampel example Credit line"));
    const int bar = example.findChild<QWidget *>(QStringLiteral("Panel1"))->sizeHint().height();
    // Expected size is the picture width plus 5 and the picture height plus Panel1's hint plus 30.
    // For example, 400 × 120 with a 40-pixel bar gives 405 × 190.
    QCOMPARE(example.size(), QSize(400 + 5, 120 + bar + 30));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred horizontally on the expected width 405 and vertically on the actual height. On a
    // 1920-wide screen starting at x 0, x is 960 − 202 = 758.
    QCOMPARE(example.pos(), QPoint(screen.x() + screen.width() / 2 - 405 / 2,
                                   screen.y() + screen.height() / 2 - example.height() / 2));
    example.show();
    QVERIFY(QTest::qWaitForWindowExposed(&example));
    // "Close" keeps 5 pixels from the right edge; the picture is all there.
    QCOMPARE(example.width() - example.closeButton()->geometry().right() - 1, 5);
    QCOMPARE(example.picture()->pixmap().size(), QSize(400, 120));
    QVERIFY(example.findChild<QScrollArea *>()->viewport()->rect().contains(QRect(0, 0, 400, 120)));

    // A tiny stampel still leaves room for the button.
    TfrmBrandmerkExample tiny;
    tiny.prepare(picture(8, 8, false), QStringLiteral("dot"));
    // At 8 × 8 the size rule alone would give a 13-pixel-wide window, so the width must be lifted
    // to fit the button and its margins.
    QVERIFY(tiny.width() >= tiny.closeButton()->sizeHint().width() + 10);
}

void TestBrandmerkExample::keyedPixelsShowTheWindow_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::newRow("transparent") << true;
    QTest::newRow("opaque") << false;
}

void TestBrandmerkExample::keyedPixelsShowTheWindow()
{
    QFETCH(bool, transparent);
    TfrmBrandmerkExample example;
    example.prepare(picture(60, 40, transparent), QStringLiteral("logo"));
    const QImage shown = example.picture()->pixmap().toImage();
    // Transparent: the keyed corner pixel becomes fully see-through. Opaque: it keeps alpha 255.
    // The red centre is unchanged either way.
    QCOMPARE(qAlpha(shown.pixel(2, 2)), transparent ? 0 : 255);
    QCOMPARE(shown.pixel(30, 20), qRgb(0xDC, 0, 0));
}

void TestBrandmerkExample::largerThanTheScreenScrolls()
{
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    TfrmBrandmerkExample example;
    // 300 pixels wider than the available area, so the width is clamped to the screen and the rest
    // is reached by the scroll bar.
    example.prepare(picture(screen.width() + 300, 200, false), QStringLiteral("banner"));
    QCOMPARE(example.width(), screen.width());
    example.show();
    QVERIFY(QTest::qWaitForWindowExposed(&example));
    QVERIFY(example.closeButton()->isVisible());
    QVERIFY(example.closeButton()->geometry().right() < example.width());
    QVERIFY(example.findChild<QScrollArea *>()->horizontalScrollBar()->maximum() > 0);
}

void TestBrandmerkExample::closeAndEscClose()
{
    for (const bool byKey : {false, true}) {
        TfrmBrandmerkExample example;
        // Both timers have the window as context, so one still pending when the window is
        // destroyed at the end of the iteration never fires. The 50 ms one runs inside
        // ShowExampleOf's loop.
        QTimer::singleShot(50, &example, [&] {
            if (byKey)
                QTest::keyClick(&example, Qt::Key_Escape);
            else
                example.closeButton()->click();
        });
        // A window that ignores Esc or Close is ended here with 99, which then fails the result
        // check instead of hanging.
        QTimer::singleShot(5000, &example, [&] { example.done(99); });
        example.ShowExampleOf(picture(30, 30, true), QStringLiteral("x"));
        QVERIFY(!example.isVisible());
        QVERIFY(example.result() != 99);
    }
}

QTEST_MAIN(TestBrandmerkExample)
#include "tst_brandmerkexample.moc"
