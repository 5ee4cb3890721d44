/*
 * Tests the help viewer, in which a THelpFile built on a manual folder shows pages, topics and
 * notices in one THelpWindow that has a browser and a contents tree. initTestCase writes a small
 * manual into a temporary folder once. The manual has pages and a contents.ini with [Contents] and
 * [Topics] sections. initTestCase also routes https and mailto URLs to a recorder. init builds a
 * fresh THelpFile before every test and clears that record. Each test calls ShowContents,
 * ShowTopic or followLink and checks the browser source, notice heading, window title and current
 * contents item. The last three tests check the manual kept in the source tree and its copy in the
 * build output folder.
 */
#include "desktop/helpfile.h"
#include "desktop/helpwindow.h"
#include "modaldriver.h"
#include "platform/files.h"
#include "support/files.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextImageFormat>
#include <QTimer>
#include <QTreeWidget>

// Receives the https and mailto URLs that QDesktopServices hands on, so link tests can see them
// without starting another program.
class MailAndWebStandIn : public QObject
{
    Q_OBJECT
public:
    // Every URL passed to open, in order of arrival; cleared in init so each test sees only its
    // own.
    QList<QUrl> opened;
public Q_SLOTS:
    // Found by name through setUrlHandler, so it must stay a slot taking a QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class TestHelpFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void contentsOpensIndexWithContentsList();
    void topicOpensItsPage_data();
    void topicOpensItsPage();
    void missingTopicSaysSo_data();
    void missingTopicSaysSo();
    void missingManualSaysSo();
    void windowIsReusedAndRecovers();
    void linksOpenHereOrInBrowser();
    void backAndForward();
    void picturesFitThePage();
    void helpFromModalDialogIsUsable();
    void firstInstanceIsTheProgramsHelpFile();
    void openManualDoesNotKeepProgramRunning();

    void shippedManualHasEveryTopic_data();
    void shippedManualHasEveryTopic();
    void shippedManualLinksResolve();
    void shippedManualIsLaidBesidePrograms();

private:
    // The manual's folder name contains a blank, so every test also runs on a path with a space.
    QString manualPath() const { return m_folder.filePath(QStringLiteral("Stampelier Manual")); }
    QUrl page(const QString &relative) const
    {
        // The trailing slash makes resolved treat the manual as a folder, so "saving.html#folders"
        // becomes that file inside it with the fragment kept; without it the folder name itself
        // would be replaced.
        return QUrl::fromLocalFile(manualPath() + QLatin1Char('/')).resolved(QUrl(relative));
    }
    void writeFile(const QString &relative, const QByteArray &text);
    static QString shippedManual()
    {
        // The macro is joined by literal concatenation, so the build must define it as a quoted
        // string.
        return QStringLiteral(STAMPELIER_SOURCE_DIR "/resources/Stampelier Manual");
    }

    // Holds the test manual for the whole run and is removed with the test object.
    QTemporaryDir m_folder;
    MailAndWebStandIn m_desktop;
    // Replaced in init before every test; reset in cleanupTestCase before the URL handlers are
    // removed.
    std::unique_ptr<THelpFile> m_help;
};

// The leading :: reaches the free writeFile, which this member hides; the path is made relative to
// the manual folder.
void TestHelpFile::writeFile(const QString &relative, const QByteArray &text)
{
    ::writeFile(QDir(manualPath()).filePath(relative), text);
}

// A small manual of its own, so that the tests say exactly what they expect.
void TestHelpFile::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The index links to a page, a web address, a mail address and a page that does not exist.
    writeFile(QStringLiteral("index.html"),
              "<html><head><title>Contents</title></head><body><h1>Contents</h1>"
              "<p><a href=\"saving.html\">Saving</a> <a href=\"https://example.org/photo\">web</a>"
              " <a href=\"mailto:help@example.org\">mail</a> <a href=\"gone.html\">gone</a></p></body></html>");
    writeFile(QStringLiteral("saving.html"),
              "<html><head><title>Saving</title></head><body><h1>Saving</h1><p>first</p>"
              "<h2><a name=\"folders\"></a>Folders</h2><p>second</p></body></html>");
    writeFile(QStringLiteral("burning.html"), "<html><body><h1>Burning</h1></body></html>");
    // Entry 5 is absent, so entry 6 lies beyond a gap, and the test expects it not to be read.
    // Entry 3 is a section of entry 2's page. Topic 07 is not listed. Topic 08 is listed, but its
    // page does not exist.
    writeFile(QStringLiteral("contents.ini"),
              "[Contents]\n1=Contents|index.html\n2=Saving|saving.html\n3=Folders|saving.html#folders\n"
              "4=Burning|burning.html\n6=Never read|burning.html\n"
              "[Topics]\n04=saving.html#folders\n05=saving.html\n06=burning.html\n08=nowhere.html\n");
    // Both schemes go to m_desktop's open slot, so following such a link only records it.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_desktop, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_desktop, "open");
}

void TestHelpFile::cleanupTestCase()
{
    m_help.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestHelpFile::init()
{
    // Every test starts from a new THelpFile on the test manual and an empty record of opened
    // URLs.
    m_help = std::make_unique<THelpFile>(manualPath());
    m_desktop.opened.clear();
}

void TestHelpFile::contentsOpensIndexWithContentsList()
{
    m_help->ShowContents();
    THelpWindow *window = m_help->window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->browser()->source(), page(QStringLiteral("index.html")));
    QVERIFY(window->noticeHeading().isEmpty());
    QVERIFY(window->browser()->toPlainText().contains(QLatin1String("Contents")));
    QCOMPARE(window->windowTitle(), QStringLiteral("Stampelier Manual - Contents"));

    // Entries 1 to 4; the section is a child of its page; 6 follows a gap.
    QTreeWidget *list = window->contentsList();
    // Three top-level items: Contents, Saving with Folders under it, and Burning; "Never read" is
    // missing because it follows the gap.
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Saving"));
    QCOMPARE(list->topLevelItem(1)->childCount(), 1);
    QCOMPARE(list->topLevelItem(1)->child(0)->text(0), QStringLiteral("Folders"));
    // Opening the contents selects the Contents item.
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
}

void TestHelpFile::topicOpensItsPage_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("selected");
    // For an anchor the current item is the section's own entry, Folders, not the entry for its
    // page.
    QTest::newRow("04, an anchor") << "04" << "saving.html#folders" << "Folders";
    QTest::newRow("05, a page") << "05" << "saving.html" << "Saving";
    QTest::newRow("06") << "06" << "burning.html" << "Burning";
}

void TestHelpFile::topicOpensItsPage()
{
    QFETCH(QString, topic);
    QFETCH(QString, expected);
    QFETCH(QString, selected);
    m_help->ShowTopic(topic);
    THelpWindow *window = m_help->window();
    QVERIFY(window->isVisible());
    QVERIFY(window->noticeHeading().isEmpty());
    QCOMPARE(window->browser()->source(), page(expected));
    QCOMPARE(window->contentsList()->currentItem()->text(0), selected);
}

void TestHelpFile::missingTopicSaysSo_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("line");
    // An unlisted or empty topic quotes the topic as given; a listed topic whose page is missing
    // names the file instead.
    QTest::newRow("not listed") << "07" << "Help topic not found" << "The manual has no help topic \"07\".";
    QTest::newRow("empty") << "" << "Help topic not found" << "The manual has no help topic \"\".";
    QTest::newRow("listed, page missing") << "08" << "Page not found" << "nowhere.html";
}

void TestHelpFile::missingTopicSaysSo()
{
    QFETCH(QString, topic);
    QFETCH(QString, heading);
    QFETCH(QString, line);
    m_help->ShowTopic(topic);
    THelpWindow *window = m_help->window();
    QVERIFY(window->isVisible());
    QCOMPARE(window->noticeHeading(), heading);
    QCOMPARE(window->windowTitle(), QStringLiteral("Stampelier Manual - ") + heading);
    // On failure the whole page text is printed, to show what the notice said.
    QVERIFY2(window->browser()->toPlainText().contains(line), qPrintable(window->browser()->toPlainText()));
    // Every notice for a missing topic or page offers a way back to the contents.
    QVERIFY(window->browser()->toPlainText().contains(QLatin1String("Go to the contents of the manual")));
}

void TestHelpFile::missingManualSaysSo()
{
    const QString missing = m_folder.filePath(QStringLiteral("No Such Manual"));
    // A separate THelpFile on a folder that does not exist; m_help is left alone.
    THelpFile help(missing);
    QVERIFY(!help.manualExists());
    help.ShowContents();
    QVERIFY(help.window()->isVisible());
    QCOMPARE(help.window()->noticeHeading(), QStringLiteral("The manual is missing"));
    QVERIFY(help.window()->browser()->toPlainText().contains(QDir::toNativeSeparators(missing)));
    // With no manual there is nothing to list.
    QCOMPARE(help.window()->contentsList()->topLevelItemCount(), 0);

    help.ShowTopic(QStringLiteral("04"));
    QCOMPARE(help.window()->noticeHeading(), QStringLiteral("The manual is missing"));
    // Here the notice has no link to the contents, because there are no contents to go to.
    QVERIFY(!help.window()->browser()->toPlainText().contains(QLatin1String("Go to the contents")));
}

void TestHelpFile::windowIsReusedAndRecovers()
{
    // An unknown topic shows a notice; the next call must reuse the same window and replace the
    // notice with the page.
    m_help->ShowTopic(QStringLiteral("07"));
    THelpWindow *window = m_help->window();
    m_help->ShowTopic(QStringLiteral("05"));
    QCOMPARE(m_help->window(), window);
    QVERIFY(window->noticeHeading().isEmpty());
    QVERIFY(window->browser()->toPlainText().contains(QLatin1String("first")));

    // The same page again after a notice shows the page, not the notice.
    m_help->ShowTopic(QStringLiteral("99"));
    m_help->ShowTopic(QStringLiteral("05"));
    QVERIFY(window->noticeHeading().isEmpty());
    QVERIFY(window->browser()->toPlainText().contains(QLatin1String("first")));

    // Closed by the user, it comes back on the next call.
    window->close();
    QVERIFY(!window->isVisible());
    m_help->ShowContents();
    QCOMPARE(m_help->window(), window);
    QVERIFY(window->isVisible());
}

void TestHelpFile::linksOpenHereOrInBrowser()
{
    m_help->ShowContents();
    THelpWindow *window = m_help->window();

    // External links go to the URL handlers, in order, and leave the shown page unchanged.
    window->followLink(QUrl(QStringLiteral("https://example.org/photo")));
    window->followLink(QUrl(QStringLiteral("mailto:help@example.org")));
    QCOMPARE(m_desktop.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/photo")),
                                            QUrl(QStringLiteral("mailto:help@example.org"))}));
    QCOMPARE(window->browser()->source(), page(QStringLiteral("index.html")));

    window->followLink(QUrl(QStringLiteral("saving.html")));
    QCOMPARE(window->browser()->source(), page(QStringLiteral("saving.html")));

    // A file URL outside the manual is not shown; it gives the Page not found notice.
    window->followLink(QUrl(QStringLiteral("file:///etc/hostname-or-anything")));
    QCOMPARE(window->noticeHeading(), QStringLiteral("Page not found"));

    // The count stays at two, so an ftp link reaches neither recorded handler.
    window->followLink(QUrl(QStringLiteral("ftp://example.org/file")));
    QCOMPARE(m_desktop.opened.size(), 2);
}

void TestHelpFile::backAndForward()
{
    m_help->ShowContents();
    THelpWindow *window = m_help->window();
    // A relative name resolves against the current page and adds a history step, so Back becomes
    // available.
    window->followLink(QUrl(QStringLiteral("burning.html")));
    QVERIFY(window->browser()->isBackwardAvailable());
    window->browser()->backward();
    QCOMPARE(window->browser()->source(), page(QStringLiteral("index.html")));
    // Moving back through the history also moves the contents selection.
    QCOMPARE(window->contentsList()->currentItem()->text(0), QStringLiteral("Contents"));
    window->browser()->forward();
    QCOMPARE(window->browser()->source(), page(QStringLiteral("burning.html")));
}

void TestHelpFile::picturesFitThePage()
{
    // A picture wider than the page (as the main window's picture is in a
    // window of the usual size) is drawn as wide as the page, in
    // proportion; in a wide window it has its own size again. A picture
    // the page gives a size keeps that size where it fits.
    QImage wide(900, 300, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    QVERIFY(wide.save(QDir(manualPath()).filePath(QStringLiteral("wide.png"))));
    writeFile(QStringLiteral("pictures.html"),
              "<html><body><p><img src=\"wide.png\"></p><p><img src=\"wide.png\" width=\"150\"></p></body></html>");
    m_help->ShowContents();
    THelpWindow *window = m_help->window();
    window->resize(700, 500);
    // The pictures page is not in the contents, so it is shown directly by its URL.
    window->showPage(page(QStringLiteral("pictures.html")));
    window->show();
    // The layout needs an exposed window before the viewport has its real width.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTextBrowser *browser = window->browser();

    // Reads the width and height set on each image format in the document, in document order.
    const auto pictureSizes = [browser] {
        QList<QSize> sizes;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
                    sizes << QSize(qRound(format.width()), qRound(format.height()));
                }
        return sizes;
    };
    // Waits until layout leaves nothing wider than the viewport, which shows that scaling has
    // happened.
    QTRY_COMPARE(browser->horizontalScrollBar()->maximum(), 0);
    QList<QSize> sizes = pictureSizes();
    QCOMPARE(sizes.size(), 2);
    // The first picture is narrowed to the viewport but stays wider than 300; the message gives
    // both widths.
    QVERIFY2(sizes[0].width() <= browser->viewport()->width() && sizes[0].width() > 300,
             qPrintable(QStringLiteral("%1 wide on a page of %2").arg(sizes[0].width()).arg(browser->viewport()->width())));
    // Proportion is kept within rounding: a width of 660 needs a height of 220, and 220 × 3 − 660
    // = 0.
    QVERIFY(qAbs(sizes[0].height() * 3 - sizes[0].width()) <= 3);
    // The page gives only the width, 150; the height follows the 3:1 ratio, 150 / 3 = 50.
    QCOMPARE(sizes[1], QSize(150, 50));

    // At 1500 wide the page has room, so the first picture returns to its own 900 by 300.
    window->resize(1500, 700);
    QTRY_COMPARE(pictureSizes().value(0), QSize(900, 300));
    QCOMPARE(pictureSizes().value(1), QSize(150, 50));
    window->hide();
}

// A wizard's Help button runs while the wizard is modal; the help window must
// not be blocked by it.
void TestHelpFile::helpFromModalDialogIsUsable()
{
    QDialog wizard;
    Qt::WindowModality modality = Qt::NonModal;
    bool shown = false;
    // Captures by reference; it records the help window's state, closes it and rejects the wizard
    // so that exec returns.
    whenModal([&](QWidget *) {
        m_help->ShowTopic(QStringLiteral("04"));
        shown = m_help->window()->isVisible();
        modality = m_help->window()->windowModality();
        m_help->window()->close();
        wizard.reject();
    });
    wizard.exec();
    QVERIFY(shown);
    // Shown while a modal dialog runs, the help window is made application modal itself, so it
    // still takes input.
    QCOMPARE(modality, Qt::ApplicationModal);

    m_help->ShowContents();
    // Shown again with no modal dialog running, it goes back to being non-modal.
    QCOMPARE(m_help->window()->windowModality(), Qt::NonModal);
}

void TestHelpFile::firstInstanceIsTheProgramsHelpFile()
{
    // With the program folder set to the temporary folder, the manual beside the program is the
    // test manual.
    Files::setProgramFolder(m_folder.path());
    QCOMPARE(THelpFile::manualBesideProgram(), manualPath());

    m_help.reset();
    // m_help is destroyed first, so no instance exists when the check starts.
    QVERIFY(!HelpFile);
    {
        THelpFile first(manualPath());
        THelpFile second(manualPath());
        // The second instance does not take over; HelpFile stays on the first.
        QCOMPARE(HelpFile, &first);
    }
    // Both are gone at the end of the scope, and HelpFile is cleared again.
    QVERIFY(!HelpFile);
}

void TestHelpFile::openManualDoesNotKeepProgramRunning()
{
    QWidget mainWindow;
    mainWindow.show();
    m_help->ShowContents();
    QVERIFY(m_help->window()->isVisible());
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // If the event loop is still running after five seconds, exit with 1 so the comparison fails
    // instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    // Passes only if closing the main window ends the loop while the help window is still visible.
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestHelpFile::shippedManualHasEveryTopic_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    // Each topic number the program uses, and the file it must open in the shipped manual.
    QTest::newRow("04, saving and organising") << "04" << "organising.html";
    QTest::newRow("05, opening") << "05" << "opening.html";
    QTest::newRow("06, burning") << "06" << "burning.html";
    QTest::newRow("07, fonts and properties") << "07" << "properties.html";
}

void TestHelpFile::shippedManualHasEveryTopic()
{
    QFETCH(QString, topic);
    QFETCH(QString, page);
    THelpFile help(shippedManual());
    help.ShowTopic(topic);
    QVERIFY(help.window()->noticeHeading().isEmpty());
    // Only the file name is compared, so the manual's location does not matter.
    QCOMPARE(help.window()->browser()->source().fileName(), page);
    QVERIFY(!help.window()->browser()->toPlainText().trimmed().isEmpty());
}

namespace {
// Collects the values of <a name="..."> targets. The name must be the first attribute and in
// double quotes, and matching is case sensitive.
QSet<QString> anchorsOf(const QString &html)
{
    QSet<QString> anchors;
    static const QRegularExpression names(QStringLiteral("<a\\s+name=\"([^\"]+)\""));
    for (const QRegularExpressionMatch &match : names.globalMatch(html))
        anchors.insert(match.captured(1));
    return anchors;
}
} // namespace

// Every page, picture and anchor the manual or its contents list points to is
// there, so that no Help button and no link leads nowhere.
void TestHelpFile::shippedManualLinksResolve()
{
    const QDir manual(shippedManual());
    QHash<QString, QSet<QString>> anchors;
    QHash<QString, QString> pages;
    // Only .html files at the top of the folder are read, each keyed by file name.
    for (const QString &name : manual.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QFile file(manual.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        pages[name] = QString::fromUtf8(file.readAll());
        anchors[name] = anchorsOf(pages[name]);
    }
    QVERIFY(pages.contains(QStringLiteral("index.html")));

    // Splits at the first '#'. An empty file part means an anchor on the same page. A failing
    // check returns from the lambda only, but the test is still marked failed.
    auto check = [&](const QString &from, const QString &target) {
        const QString file = target.section(QLatin1Char('#'), 0, 0);
        const QString anchor = target.section(QLatin1Char('#'), 1);
        const QString resolved = file.isEmpty() ? from : file;
        QVERIFY2(manual.exists(resolved), qPrintable(from + QStringLiteral(" -> ") + target));
        if (!anchor.isEmpty())
            QVERIFY2(anchors.value(resolved).contains(anchor), qPrintable(from + QStringLiteral(" -> ") + target));
    };

    // Covers href and src, so pictures are checked as well as page links.
    static const QRegularExpression links(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    QSet<QString> linkedPages;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        for (const QRegularExpressionMatch &match : links.globalMatch(it.value())) {
            const QString target = match.captured(1);
            // Links with a scheme and mail links leave the manual, so they are skipped.
            if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
                continue;
            check(it.key(), target);
            // Only the file part counts as reached; a same-page "#x" adds an empty name, which
            // matches no page.
            linkedPages.insert(target.section(QLatin1Char('#'), 0, 0));
        }
    }
    // Every page is reachable from some other page.
    for (const QString &name : pages.keys())
        QVERIFY2(name == QLatin1String("index.html") || linkedPages.contains(name), qPrintable(name));

    THelpFile help(shippedManual());
    const QList<HelpContentsEntry> contents = help.contents();
    // More than 20 entries guards against reading the contents list stopping early.
    QVERIFY(contents.size() > 20);
    QSet<QString> listed;
    for (const HelpContentsEntry &entry : contents) {
        // Each entry's local file is made relative to the manual, and the fragment is put back so
        // its anchor is checked too.
        const QString relative = manual.relativeFilePath(entry.url.toLocalFile());
        check(QStringLiteral("contents.ini"), entry.url.hasFragment() ? relative + QLatin1Char('#') + entry.url.fragment() : relative);
        listed.insert(relative);
    }
    // Every page must also appear somewhere in the contents list.
    for (const QString &name : pages.keys())
        QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(" is not in the contents list")));
}

void TestHelpFile::shippedManualIsLaidBesidePrograms()
{
    // Every file at the top of the source manual, and an images entry, must be present in the
    // build output folder.
    const QDir besidePrograms(QStringLiteral(STAMPELIER_BIN_DIR "/Stampelier Manual"));
    for (const QString &name : QDir(shippedManual()).entryList(QDir::Files))
        QVERIFY2(besidePrograms.exists(name), qPrintable(name));
    QVERIFY(besidePrograms.exists(QStringLiteral("images")));
}

QTEST_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
