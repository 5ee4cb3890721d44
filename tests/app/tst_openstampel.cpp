/*
 * Checks the main window's Open command end to end over a temporary program folder. runOpen
 * triggers the Open action and hands the stampel browser, which comes up as a modal, to a per-test
 * callback that inspects it and then picks an entry by double-click or cancels. init writes a
 * settings file and two mark files under the folder's markfile directory. The tests then compare
 * the frame's subwindow titles, the active editor, the recent-file list in the window's settings
 * and, for a damaged file, the error box text.
 */
#include "app/frmmain.h"
#include "desktop/editorwindow.h"
#include "desktop/explorerfixture.h"
#include "desktop/frmexplorer.h"
#include "editor/dragobject.h"
#include "editor/frmbrandmerk.h"
#include "mainwindowtest.h"
#include "model/brandmerk.h"
#include "platform/files.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace explorerfixture;

// The main window's Open: the stampel browser over the stampel folder, and
// the stampel chosen shown in a window of the frame.
class TestOpenStampel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void openThroughTheBrowser();
    void openAgainBringsItsWindowToTheFront();
    void cancelledBrowserChangesNothing();
    void unreadableStampelIsReported();

private:
    QString markFile(const QString &name) const
    {
        return m_folder->filePath(QStringLiteral("markfile/") + name + QStringLiteral(".bmk"));
    }
    void makeWindow();
    // Chooses Stampel > Open..., lets `act` work in the browser, and returns
    // what the browser showed.
    void runOpen(const std::function<void(TfrmExplorer *)> &act);
    QStringList titles() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TfrmMain> m_window;
};

void TestOpenStampel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Set before any window is made, so the stampel folder and stampel.ini are found inside the
    // temporary folder.
    Files::setProgramFolder(m_folder->path());
    writeFile(m_folder->filePath(QStringLiteral("stampel.ini")), "[setting]\ntip=0\n");
    // A text stampel of 400 by 60, the size the editor's mark control is checked against later.
    writeTextStampel(markFile(QStringLiteral("Credit line")), QStringLiteral("Photo: A. Tester"), 400, 60);
    writeLogoStampel(markFile(QStringLiteral("Logo")));
}

void TestOpenStampel::cleanup()
{
    // The window goes first, then the folder it was made over.
    m_window.reset();
    m_folder.reset();
}

void TestOpenStampel::makeWindow()
{
    QVERIFY(showMainWindow(m_window));
}

void TestOpenStampel::runOpen(const std::function<void(TfrmExplorer *)> &act)
{
    bool missed = false;
    whenModalIs<TfrmExplorer>([&](TfrmExplorer *explorer) { act(explorer); }, &missed);
    m_window->findChild<QAction *>(QStringLiteral("actOpenBrandmerk"))->trigger();
    // Fails the test when the helper reports through missed that it did not get the browser.
    QVERIFY(!missed);
}

QStringList TestOpenStampel::titles() const
{
    QStringList titles;
    for (int i = 0; i < m_window->childCount(); ++i)
        titles << m_window->child(i)->windowTitle();
    return titles;
}

static void chooseByDoubleClick(TfrmExplorer *explorer, const QString &name)
{
    auto *list = explorer->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    // Exact match on the first column; an empty result fails with the name in the message.
    const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchExactly, 0);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    const QPoint point = list->visualItemRect(found.first()).center();
    // A click selects the item, then the double-click opens it, as a user would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
}

void TestOpenStampel::openThroughTheBrowser()
{
    makeWindow();
    // Someone else's unsaved changes (set after the start cleared every
    // lock) do not stop an editor from opening.
    setLock(markFile(QStringLiteral("Credit line")), true);
    // Filled inside the callback, since the browser exists only while it is modal.
    QString title;
    QString helpTopic;
    // Starts true, so the check below proves the browser turned lock checking off.
    bool checkLock = true;
    QString root;
    runOpen([&](TfrmExplorer *explorer) {
        title = explorer->windowTitle();
        helpTopic = explorer->HelpTopic;
        checkLock = explorer->CheckLock;
        root = explorer->RootFolder();
        chooseByDoubleClick(explorer, QStringLiteral("Credit line"));
    });
    QCOMPARE(title, QStringLiteral("Open stampel"));
    QCOMPARE(helpTopic, QStringLiteral("05"));
    QVERIFY(!checkLock);
    // The browser is rooted at the stampel folder, with a trailing separator.
    QCOMPARE(root, Files::withSeparator(Files::stampelFolder()));

    QCOMPARE(titles(), QStringList{"Stampel - Credit line"});
    TEditorWindow *editor = m_window->activeEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->Brandmerk()->FileName(), markFile(QStringLiteral("Credit line")));
    QCOMPARE(editor->Brandmerk()->Width(), 400);
    // The stampel's editor window, with its context menu's commands.
    auto *stampelEditor = qobject_cast<TfrmBrandmerk *>(editor);
    QVERIFY(stampelEditor);
    QVERIFY(stampelEditor->MarkControl()->isVisible());
    QCOMPARE(stampelEditor->MarkControl()->size(), QSize(400, 60));
    auto *menu = editor->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    // The editor's context menu shares the main window's properties and burn actions, first and
    // last.
    QCOMPARE(menu->actions().constFirst(), m_window->propertiesAction());
    QCOMPARE(menu->actions().constLast(), m_window->burnAction());
    QCOMPARE(m_window->settings().HeropenList, QStringList{markFile(QStringLiteral("Credit line"))});
    // The lock reads "1" after the open, the value it was set to before it.
    QCOMPARE(lockOf(markFile(QStringLiteral("Credit line"))), QStringLiteral("1"));
    QVERIFY(m_window->findChild<QAction *>(QStringLiteral("actClose"))->isEnabled());
}

void TestOpenStampel::openAgainBringsItsWindowToTheFront()
{
    makeWindow();
    runOpen([](TfrmExplorer *explorer) { chooseByDoubleClick(explorer, QStringLiteral("Credit line")); });
    // Opened directly by path; the newest file goes to the head of the recent list.
    m_window->OpenBrandmerk(markFile(QStringLiteral("Logo")));
    QCOMPARE(titles(), (QStringList{"Stampel - Credit line", "Stampel - Logo"}));
    QCOMPARE(m_window->activeEditor()->windowTitle(), QStringLiteral("Stampel - Logo"));
    const QStringList recent{markFile(QStringLiteral("Logo")), markFile(QStringLiteral("Credit line"))};
    QCOMPARE(m_window->settings().HeropenList, recent);

    // Chosen again: its window comes to the front, nothing else changes.
    runOpen([](TfrmExplorer *explorer) { chooseByDoubleClick(explorer, QStringLiteral("Credit line")); });
    // No second window for the same file.
    QCOMPARE(m_window->childCount(), 2);
    QCOMPARE(m_window->activeEditor()->windowTitle(), QStringLiteral("Stampel - Credit line"));
    QCOMPARE(m_window->settings().HeropenList, recent);

    // A mark file that is gone opens as one with every value at its default.
    m_window->OpenBrandmerk(markFile(QStringLiteral("Gone")));
    QCOMPARE(m_window->activeEditor()->windowTitle(), QStringLiteral("Stampel - Gone"));
    // The missing file still goes to the head of the recent list.
    QCOMPARE(m_window->settings().HeropenList.first(), markFile(QStringLiteral("Gone")));
}

void TestOpenStampel::cancelledBrowserChangesNothing()
{
    makeWindow();
    runOpen([](TfrmExplorer *explorer) {
        chooseByDoubleClick(explorer, QStringLiteral("Logo"));
    });
    m_window->activeEditor()->subWindow()->close();
    QCOMPARE(m_window->childCount(), 0);
    // Cleared by hand so the cancelled open can be checked against an empty list.
    m_window->settings().HeropenList.clear();
    runOpen([](TfrmExplorer *explorer) {
        auto *list = explorer->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        // An item is selected before Cancel, so an empty frame afterwards shows that Cancel
        // ignores the selection.
        list->setCurrentItem(list->topLevelItem(0));
        explorer->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    QCOMPARE(m_window->childCount(), 0);
    QVERIFY(m_window->settings().HeropenList.isEmpty());
}

void TestOpenStampel::unreadableStampelIsReported()
{
    // A damaged .bmk and the .bmp beside it, copied from the test data into the mark folder.
    for (const QString &name : {QStringLiteral("damaged.bmk"), QStringLiteral("damaged.bmp")})
        QVERIFY(QFile::copy(QStringLiteral(STAMPELIER_TEST_DATA "/stampel/") + name,
                            m_folder->filePath(QStringLiteral("markfile/") + name)));
    makeWindow();
    QString error;
    bool missed = false;
    runOpen([&](TfrmExplorer *explorer) {
        // Set from inside the browser callback, because the error box comes up while the browser
        // is still modal.
        whenModalIs<QMessageBox>(
            [&](QMessageBox *box) {
                error = box->text();
                box->accept();
            },
            &missed);
        // The list shows the stampel by name without its extension.
        chooseByDoubleClick(explorer, QStringLiteral("damaged"));
    });
    QVERIFY(!missed);
    // The error names the image file, not the mark file.
    QVERIFY2(error.contains(m_folder->filePath(QStringLiteral("markfile/damaged.bmp"))), qPrintable(error));
    QCOMPARE(m_window->childCount(), 0);
    // A failed open leaves no window and adds nothing to the recent list.
    QVERIFY(m_window->settings().HeropenList.isEmpty());
}

QTEST_MAIN(TestOpenStampel)
#include "tst_openstampel.moc"
