/*
 * Checks the about box: its fixed texts, fonts, picture and size, and how maker.ini beside the
 * program replaces the maker's name, years and web address. It also checks that only http and
 * https addresses are accepted, that clicking the link hands the address to the browser, and that
 * one box can be shown several times. All tests share one program folder. init deletes maker.ini
 * before each test, so a test starts from the built-in maker unless it writes its own. Both web
 * schemes are routed to BrowserStandIn for the whole run, so no real browser opens.
 */
#include "app/aboutbox.h"
#include "desktop/modaldriver.h"
#include "support/files.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Stands in for the user's browser: records the addresses it is asked to open.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this slot by the name given to setUrlHandler, so the name must stay
    // "open".
    void open(const QUrl &url) { opened.append(url); }
};

class TestAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void showsProductVersionAndMaker();
    void makerFileSetsNameYearsAndAddress();
    void makerAddress_data();
    void makerAddress();
    void linkOpensWebSiteInBrowser();
    void closesWithOkAndEscAndIsReused();

private:
    void writeMaker(const QByteArray &text);
    static QLabel *label(const TAboutBox &box, const char *name)
    {
        return box.findChild<QLabel *>(QLatin1String(name));
    }

    ProgramFolder m_programFolder;
    BrowserStandIn m_browser;
};

void TestAbout::initTestCase()
{
    QVERIFY(m_programFolder.isValid());
    // Both schemes are routed here because a maker address may use either.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
}

void TestAbout::cleanupTestCase()
{
    // The handlers are removed before the test object, and with it m_browser, is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestAbout::init()
{
    // Deleting a missing file fails harmlessly, so this works before any test has written one.
    QFile::remove(m_programFolder.filePath(QStringLiteral("maker.ini")));
    m_browser.opened.clear();
}

void TestAbout::writeMaker(const QByteArray &text)
{
    writeFile(m_programFolder.filePath(QStringLiteral("maker.ini")), text);
}

void TestAbout::showsProductVersionAndMaker()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(label(box, "lblProduct")->text(), QStringLiteral("Stampelier Pro"));
    QVERIFY(label(box, "lblProduct")->font().bold());
    // The product name must be more than one and a half times the dialog's own font size.
    QVERIFY(label(box, "lblProduct")->font().pointSizeF() > box.font().pointSizeF() * 1.5);
    QCOMPARE(label(box, "lblVersion")->text(), QStringLiteral("Version 1.5"));
    QCOMPARE(label(box, "lblCopyright")->text(), QStringLiteral("Copyright \u00A9 2004-2026 Korvel Software"));
    QCOMPARE(label(box, "lblRights")->text(), QStringLiteral("All rights reserved."));
    QCOMPARE(label(box, "lblWebAddress")->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(label(box, "lblWebAddress")->text().contains(QLatin1String(">www.korvel-software.com<")));
    QCOMPARE(label(box, "imgPhoto")->pixmap().size(), QSize(204, 305));
    auto *ok = box.findChild<QPushButton *>(QStringLiteral("btnOK"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    // Equal minimum and maximum sizes mean the box cannot be resized.
    QCOMPARE(box.minimumSize(), box.maximumSize());
}

void TestAbout::makerFileSetsNameYearsAndAddress()
{
    // Years replaces the whole year range. The address has no scheme, so https is added, and the
    // link text drops the trailing slash.
    writeMaker("[Maker]\nName=Visser Foto\nYears=2026\nWebAddress=fotovisser.example/\n");
    TAboutBox box;
    QCOMPARE(label(box, "lblCopyright")->text(), QStringLiteral("Copyright \u00A9 2026 Visser Foto"));
    QCOMPARE(box.maker().webAddress, QUrl(QStringLiteral("https://fotovisser.example/")));
    QVERIFY(label(box, "lblWebAddress")->text().contains(QLatin1String(">fotovisser.example<")));
}

// Only http and https addresses are kept as given, and a bare host gets https. Any other scheme,
// and an empty value, leave the built-in address in place.
void TestAbout::makerAddress_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QUrl>("expected");
    const QUrl fallback(QStringLiteral("https://www.korvel-software.com/"));
    QTest::newRow("https kept") << QByteArray("https://a.example/x") << QUrl(QStringLiteral("https://a.example/x"));
    QTest::newRow("http kept") << QByteArray("http://a.example") << QUrl(QStringLiteral("http://a.example"));
    QTest::newRow("bare host gets https") << QByteArray("www.a.example") << QUrl(QStringLiteral("https://www.a.example"));
    QTest::newRow("local file refused") << QByteArray("file:///etc/passwd") << fallback;
    QTest::newRow("script refused") << QByteArray("javascript://alert(1)") << fallback;
    QTest::newRow("empty keeps default") << QByteArray("") << fallback;
}

void TestAbout::makerAddress()
{
    QFETCH(QByteArray, value);
    QFETCH(QUrl, expected);
    writeMaker("[Maker]\nWebAddress=" + value + "\n");
    // The address is read through MakerInfo directly, so no window is needed.
    QCOMPARE(MakerInfo::load(MakerInfo::fileBesideProgram()).webAddress, expected);
}

void TestAbout::linkOpensWebSiteInBrowser()
{
    writeMaker("[Maker]\nWebAddress=https://fotovisser.example/contact\n");
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QLabel *link = label(box, "lblWebAddress");
    // The label holds nothing but the link, starting at its left edge.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://fotovisser.example/contact"))});
}

void TestAbout::closesWithOkAndEscAndIsReused()
{
    TAboutBox box;
    // Escape must end exec with Rejected and hide the box.
    whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QCOMPARE(box.exec(), int(QDialog::Rejected));
    QVERIFY(!box.isVisible());

    // The same box is shown again after being rejected; a click on OK must accept it.
    whenModal([&](QWidget *) { QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton); });
    QCOMPARE(box.exec(), int(QDialog::Accepted));

    // The position is recorded inside the callback and checked after exec returns, so Return still
    // closes the box. For example, a 500×400 box on a 1920×1080 screen is expected at (710, 340).
    bool centred = false;
    whenModal([&](QWidget *modal) {
        const QRect screen = modal->screen()->geometry();
        centred = modal->pos() == QPoint(screen.width() / 2 - modal->width() / 2, screen.height() / 2 - modal->height() / 2);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QVERIFY(centred);
}

// The test class is declared in this file, so its moc output is included below.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
