/*
 * Checks the splash window: its placement, worked out by TfrmSplash::windowGeometry from a picture
 * size and a screen rectangle; its size, taken from a JPEG logo in a fresh program folder, or a
 * fixed design size when the logo is missing or unreadable; and that its own 2000 ms timer deletes
 * it once events are handled. Each test writes the logo, if any, before constructing the splash,
 * because the size is checked straight after construction.
 */
#include "app/splash.h"
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "support/files.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

class TestSplash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void geometry_data();
    void geometry();
    void takesItsSizeFromTheLogo();
    void keepsDesignSizeWithoutLogo();
    void damagedLogoLooksLikeNoLogo();
    void closesItselfOnceTheEventLoopRuns();

private:
    QString logoPath() const { return m_folder->filePath(QStringLiteral("logo.jpg")); }
    void writeLogo(int width, int height);
    static QRect primaryScreen() { return QGuiApplication::primaryScreen()->geometry(); }

    // init makes this anew for each test and drops the previous folder, so no logo carries over
    // from one test to the next.
    std::unique_ptr<ProgramFolder> m_folder;
};

void TestSplash::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
}

void TestSplash::writeLogo(int width, int height)
{
    // Each pixel's value changes with both x and y, so the encoded JPEG is not a flat colour.
    // Width and height must not be zero, since both are used as divisors.
    TSBitmap logo(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            logo.setPixel(x, y, TColor((x * 255 / width) | ((y * 255 / height) << 8) | (0x80 << 16)));
    Jpeg::writeFile(logo, logoPath());
}

void TestSplash::geometry_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    // The window is the picture plus 2 in each direction, centred by halving the screen and window
    // sizes separately toward zero. A 400 x 300 logo gives 402 x 302 at 1024/2 - 402/2 = 311 and
    // 768/2 - 302/2 = 233. With no logo, 575 x 471 gives 512 - 287 = 225 and 384 - 235 = 149.
    QTest::newRow("400 x 300 logo on 1024 x 768") << QSize(400, 300) << QRect(0, 0, 1024, 768) << QRect(311, 233, 402, 302);
    QTest::newRow("no logo on 1024 x 768") << QSize() << QRect(0, 0, 1024, 768) << QRect(225, 149, 575, 471);
    QTest::newRow("odd sizes halve toward zero") << QSize(401, 301) << QRect(0, 0, 1025, 769) << QRect(311, 233, 403, 303);
    QTest::newRow("second screen") << QSize(400, 300) << QRect(1920, 0, 1024, 768) << QRect(2231, 233, 402, 302);
    QTest::newRow("logo larger than the screen") << QSize(1200, 900) << QRect(0, 0, 1024, 768) << QRect(-89, -67, 1202, 902);
}

void TestSplash::geometry()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    QCOMPARE(TfrmSplash::windowGeometry(picture, screen), expected);
}

void TestSplash::takesItsSizeFromTheLogo()
{
    writeLogo(400, 300);
    QPointer<TfrmSplash> splash = new TfrmSplash;
    QCOMPARE(splash->picture().size(), QSize(400, 300));
    QCOMPARE(splash->geometry(), TfrmSplash::windowGeometry(QSize(400, 300), primaryScreen()));
    QCOMPARE(splash->size(), QSize(402, 302));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    delete splash;
}

void TestSplash::keepsDesignSizeWithoutLogo()
{
    TfrmSplash splash;
    QVERIFY(splash.picture().isNull());
    QCOMPARE(splash.geometry(), TfrmSplash::windowGeometry(QSize(), primaryScreen()));
    QCOMPARE(splash.size(), QSize(575, 471));
}

void TestSplash::damagedLogoLooksLikeNoLogo()
{
    writeLogo(400, 300);
    QFile logo(logoPath());
    QVERIFY(logo.open(QIODevice::ReadWrite));
    const QByteArray start = logo.read(600);
    logo.resize(0);
    logo.write(start);  // the header and a little of the picture, then nothing
    logo.close();

    TfrmSplash splash;
    // Whether a truncated JPEG yields a partial image depends on the decoder, so either outcome
    // passes as long as the window size matches it.
    if (!splash.picture().isNull())
        QCOMPARE(splash.size(), splash.picture().size() + QSize(2, 2));  // a decoder that shows what it could read
    else
        QCOMPARE(splash.size(), QSize(575, 471));

    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.write("not a picture at all");
    logo.close();
    TfrmSplash garbage;
    QVERIFY(garbage.picture().isNull());
    QCOMPARE(garbage.size(), QSize(575, 471));
}

// The program pauses 2000 ms without handling events after creating its
// windows; the splash must outlive that pause and go at the loop's first turn.
void TestSplash::closesItselfOnceTheEventLoopRuns()
{
    writeLogo(40, 30);
    QPointer<TfrmSplash> splash = new TfrmSplash;
    auto *timer = splash->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 2000);
    QVERIFY(timer->isActive());
    splash->showAndPaint();
    QVERIFY(splash->isVisible());

    // Blocking the thread keeps the overdue timeout from being delivered, as happens during the
    // program's own pause.
    QThread::msleep(2100);
    QVERIFY(splash);
    // The QPointer turns null only when the splash object is deleted, so a splash that was only
    // hidden would fail here.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 1000);
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
