/*
 * Drives the main window through its frame-level commands and checks what the user would see: menu
 * and toolbar contents, which commands are enabled, and how close, close-all, exit and session end
 * treat editors that refuse and the settings file. Each test starts from init, which makes a new
 * program folder and writes a stampel.ini that turns the tip off. makeWindow then shows the
 * window, and addEditor puts TestEditor children into its MDI frame, each logging how its close
 * went into the shared m_closeLog. Command states are refreshed at idle, so tests call idle()
 * between a change and the check. cleanup destroys the window and then gives write access back to
 * the settings file, which one test takes away.
 */
#include "app/aboutbox.h"
#include "app/frmmain.h"
#include "desktop/helpfile.h"
#include "desktop/helpwindow.h"
#include "editor/frmeigenschappen.h"
#include "mainwindowtest.h"
#include "desktop/modaldriver.h"
#include "platform/inifile.h"
#include "support/files.h"
#include "desktop/testeditor.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

// The main window's frame: its menus and toolbar, the command states, and
// the commands that need nothing but the frame (close, close all, exit,
// help, about).
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void menusAsListed();
    void toolbarAsListed();
    void commandStates_data();
    void commandStates();
    void saveFollowsTheStampelAtIdle();
    void commandsFollowTheActiveChild();

    void closeClosesTheActiveEditor();
    void closeAllFromLastToFirst();
    void closeAllStopsAtRefusal();
    void exitWithRefusalLeavesSettingsUntouched_data();
    void exitWithRefusalLeavesSettingsUntouched();
    void closeWritesSettingsOnceEveryEditorClosed();
    void exitClosesEverything();
    void failedSettingsWriteIsReportedAndProgramEnds_data();
    void failedSettingsWriteIsReportedAndProgramEnds();
    void sessionEndWithoutLeaveToAskStillWritesSettings();

    void windowMenuListsTheEditors();
    void windowMenuSaysWhenNoStampelIsOpen();
    void brandmerkOpenComparesExactly();
    void helpOpensTheContents();
    void aboutShowsTheAboutBox();

    void propertiesShowOneWindowForTheActiveStampel();
    void propertiesFollowTheActiveEditorAtIdle();
    void propertiesHideWithTheLastEditor();

private:
    QString iniPath() const { return m_folder->filePath(QStringLiteral("stampel.ini")); }
    QByteArray readIni() const;
    void writeIni(const QByteArray &content);
    TfrmMain *makeWindow();
    TestEditor *addEditor(const QString &name, bool refuse = false);
    QAction *action(const char *name) const;
    QStringList menuTexts(const char *menuName) const;
    QMdiArea *frame() const { return m_window->findChild<QMdiArea *>(); }
    // Lets the program be idle once, as it is between the user's actions.
    static void idle();

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<TfrmMain> m_window;
    QStringList m_closeLog;
};

void TestMainWindow::init()
{
    // Replaced for each test, so every test's stampel.ini starts from what writeIni puts there.
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
    // No tip dialog in the way of these tests; the start-up tests show it.
    writeIni("[setting]\ntip=0\n");
    // Each TestEditor appends its "closed" or "refused" line here in order; clearing it keeps an
    // earlier test's lines out of the comparisons.
    m_closeLog.clear();
}

void TestMainWindow::cleanup()
{
    m_window.reset();
    // Gives owner write access back, which failedSettingsWriteIsReportedAndProgramEnds takes away,
    // so the file can be written or removed afterwards.
    QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
}

QByteArray TestMainWindow::readIni() const
{
    return readAll(iniPath());
}

void TestMainWindow::writeIni(const QByteArray &content)
{
    writeFile(iniPath(), content);
}

TfrmMain *TestMainWindow::makeWindow()
{
    // A window that fails to show only gives a warning, not a failure; the owned pointer is
    // returned either way.
    if (!showMainWindow(m_window))
        qWarning("main window not exposed");
    return m_window.get();
}

TestEditor *TestMainWindow::addEditor(const QString &name, bool refuse)
{
    // The editor gets the shared close log and its refuse flag; a refusing editor logs "refused"
    // and stays open when asked to close.
    auto *editor = new TestEditor(name, &m_closeLog, refuse);
    QMdiSubWindow *window = m_window->addEditorWindow(editor);
    window->resize(300, 200);
    window->show();
    // Activating it makes the newest editor the active one; tests that need another editor active
    // call setActiveSubWindow again.
    frame()->setActiveSubWindow(window);
    return editor;
}

QAction *TestMainWindow::action(const char *name) const
{
    // Looks up by object name among all the window's descendants, so the menu entry and the
    // toolbar button for a command share this one QAction.
    return m_window->findChild<QAction *>(QLatin1String(name));
}

// A menu's entries as the user reads them ("-" for a separator).
QStringList TestMainWindow::menuTexts(const char *menuName) const
{
    QStringList texts;
    const auto *menu = m_window->findChild<QMenu *>(QLatin1String(menuName));
    // Entries come in display order, so the comparisons check order as well as content.
    for (const QAction *entry : menu->actions())
        texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    return texts;
}

void TestMainWindow::idle()
{
    // A nested loop quit by a 20 ms single-shot timer, so queued events and timers due by then,
    // such as the window's idle update, run before the test checks.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

void TestMainWindow::menusAsListed()
{
    makeWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Stampelier 1.5"));

    QStringList titles;
    for (const QAction *menu : m_window->menuBar()->actions())
        titles << menu->text().remove(QLatin1Char('&'));
    QCOMPARE(titles, (QStringList{"Stampel", "Properties", "Window", "Help"}));

    // Each menu is found by its object name; separators appear as "-".
    QCOMPARE(menuTexts("Bestand1"), (QStringList{"New...", "Open...", "Reopen", "Save", "Save As...", "-", "Close",
                                                 "Close All", "-", "Burn...", "-", "Exit"}));
    QCOMPARE(menuTexts("Branden1"), QStringList{"Edit"});
    QCOMPARE(menuTexts("Help1"), (QStringList{"Help", "-", "About"}));

    // With no recent files in the settings, the reopen submenu holds a single disabled placeholder
    // entry.
    const auto *reopen = m_window->findChild<QMenu *>(QStringLiteral("Heropen1"));
    QCOMPARE(reopen->actions().size(), 1);
    QCOMPARE(reopen->actions().first()->text(), QStringLiteral("leeg"));
    QVERIFY(!reopen->actions().first()->isEnabled());

    // Only Help has a keyboard shortcut; every other listed command has none.
    QCOMPARE(action("actHelp")->shortcut(), QKeySequence(Qt::Key_F1));
    for (const char *name : {"actNewBrandmerk", "actOpenBrandmerk", "actSaveBrandmerk", "actSaveAs", "actClose",
                             "actCloseAll", "actBrand", "actBrandmerkEigenschappen"})
        QVERIFY2(action(name)->shortcut().isEmpty(), name);

    // Nothing writes to the status bar; menu entries have no status text.
    QVERIFY(m_window->statusBar()->isVisible());
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
    for (const QAction *entry : m_window->findChild<QMenu *>(QStringLiteral("Bestand1"))->actions())
        QCOMPARE(entry->statusTip(), QString());
}

void TestMainWindow::toolbarAsListed()
{
    makeWindow();
    auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(toolBar && toolBar->isVisible());
    // Text under the icon, so each button shows both, as the loop below checks.
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    struct Button { const char *text; const char *hint; };
    // Null entries stand for separators; an empty hint means that button's tooltip is not
    // compared.
    const QList<Button> expected = {{"New...", "Create new stampel"}, {"Open...", "Open stampel"}, {"Save", "Save stampel"},
                                    {nullptr, nullptr}, {"Properties", "Stampel properties"}, {nullptr, nullptr},
                                    {"Burn...", "Burn stampel"}, {nullptr, nullptr}, {"Help", ""}};
    const QList<QAction *> actions = toolBar->actions();
    // Equal counts are checked first, so indexing expected in the loop cannot run past its end.
    QCOMPARE(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        if (!expected[i].text) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(actions[i]));
        QVERIFY(button);
        QCOMPARE(button->text(), QString::fromLatin1(expected[i].text));
        QVERIFY2(!actions[i]->icon().isNull(), expected[i].text);
        // A 24x24 pixmap must actually come out of the icon, not only a non-null icon object.
        QVERIFY(!actions[i]->icon().pixmap(24, 24).isNull());
        if (*expected[i].hint)
            QCOMPARE(button->toolTip(), QString::fromLatin1(expected[i].hint));
    }

    // Hovering shows the hint on the Save button, and nothing on Help.
    QWidget *saveButton = toolBar->widgetForAction(action("actSaveBrandmerk"));
    // A ToolTip help event at the button's corner, as the mouse resting there would send.
    QHelpEvent onSave(QEvent::ToolTip, QPoint(2, 2), saveButton->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(saveButton, &onSave);
    // QTRY because the tooltip appears after the event is handled, not within sendEvent.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Save stampel"));
    // Hidden and waited for, so the Help check below cannot see this tip still up.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    QWidget *helpButton = toolBar->widgetForAction(action("actHelp"));
    QHelpEvent onHelp(QEvent::ToolTip, QPoint(2, 2), helpButton->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(helpButton, &onHelp);
    // A fixed wait rather than QTRY: an absent tip can only be judged after giving it time to
    // appear.
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
}

void TestMainWindow::commandStates_data()
{
    QTest::addColumn<int>("editors");       // how many editors are open
    QTest::addColumn<bool>("modified");     // the active editor's stampel
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("editorCommands");  // Save As, Close, Close All, Edit
    // Save needs an open editor whose stampel is modified; the other editor commands need only an
    // open editor.
    QTest::newRow("no editor") << 0 << false << false << false;
    QTest::newRow("editor, not modified") << 1 << false << false << true;
    QTest::newRow("editor, modified") << 1 << true << true << true;
    QTest::newRow("two editors, active modified") << 2 << true << true << true;
}

void TestMainWindow::commandStates()
{
    QFETCH(int, editors);
    QFETCH(bool, modified);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, editorCommands);

    makeWindow();
    TestEditor *active = nullptr;
    for (int i = 0; i < editors; ++i)
        active = addEditor(QStringLiteral("E%1").arg(i));
    // SetLeft modifies the active editor's stampel; with no editor there is nothing to modify.
    if (active && modified)
        active->Brandmerk()->SetLeft(42);
    // Command states change at idle, so without this the checks would see the states from before
    // the editors were added.
    idle();

    QCOMPARE(action("actSaveBrandmerk")->isEnabled(), saveEnabled);
    for (const char *name : {"actSaveAs", "actClose", "actCloseAll", "actBrandmerkEigenschappen"})
        QVERIFY2(action(name)->isEnabled() == editorCommands, name);
    // Commands that stay enabled whether or not an editor is open.
    for (const char *name : {"actNewBrandmerk", "actOpenBrandmerk", "actBrand", "actHelp"})
        QVERIFY2(action(name)->isEnabled(), name);
    // The Exit entry, found by its object name.
    QVERIFY(m_window->findChild<QAction *>(QStringLiteral("Afsluiten1"))->isEnabled());
}

void TestMainWindow::saveFollowsTheStampelAtIdle()
{
    makeWindow();
    TestEditor *editor = addEditor(QStringLiteral("A"));
    idle();
    QVERIFY(!action("actSaveBrandmerk")->isEnabled());
    // No signal tells the main window; the next idle moment does.
    editor->Brandmerk()->SetTop(17);
    idle();
    QVERIFY(action("actSaveBrandmerk")->isEnabled());
    // Changed(0) clears the modified state; again only the next idle turns Save off.
    editor->Brandmerk()->Changed(0);
    idle();
    QVERIFY(!action("actSaveBrandmerk")->isEnabled());
}

void TestMainWindow::commandsFollowTheActiveChild()
{
    makeWindow();
    TestEditor *first = addEditor(QStringLiteral("A"));
    TestEditor *second = addEditor(QStringLiteral("B"));
    // Modifies the inactive editor, so Save stays off while B is the active one.
    first->Brandmerk()->SetLeft(3);
    idle();
    QCOMPARE(m_window->activeEditor(), second);
    QVERIFY(!action("actSaveBrandmerk")->isEnabled());
    // Unlike a stampel edit, activating another subwindow updates the commands without waiting for
    // idle.
    frame()->setActiveSubWindow(first->subWindow());
    QCOMPARE(m_window->activeBrandmerk(), first->Brandmerk());
    QVERIFY(action("actSaveBrandmerk")->isEnabled());  // switching updates at once

    // Closing the last editor switches them off again.
    first->subWindow()->close();
    second->subWindow()->close();
    // Both closed first; the idle then lets the frame and the commands catch up.
    idle();
    QCOMPARE(m_window->childCount(), 0);
    QCOMPARE(m_window->activeEditor(), nullptr);
    QVERIFY(!action("actClose")->isEnabled());
    QVERIFY(!action("actSaveBrandmerk")->isEnabled());
}

void TestMainWindow::closeClosesTheActiveEditor()
{
    makeWindow();
    addEditor(QStringLiteral("A"));
    TestEditor *second = addEditor(QStringLiteral("B"));
    addEditor(QStringLiteral("C"));
    // B is made active, so Close is seen to act on the active editor rather than the newest.
    frame()->setActiveSubWindow(second->subWindow());
    action("actClose")->trigger();
    // Only B is asked; A and C stay in their order.
    QCOMPARE(m_closeLog, QStringList{"Stampel - B: closed"});
    QCOMPARE(m_window->childCount(), 2);
    QCOMPARE(m_window->child(0)->windowTitle(), QStringLiteral("Stampel - A"));
    QCOMPARE(m_window->child(1)->windowTitle(), QStringLiteral("Stampel - C"));
}

void TestMainWindow::closeAllFromLastToFirst()
{
    makeWindow();
    // Each QPointer turns null when its editor is destroyed, which the last check relies on.
    QPointer<TestEditor> editors[] = {addEditor(QStringLiteral("A")), addEditor(QStringLiteral("B")),
                                      addEditor(QStringLiteral("C"))};
    frame()->setActiveSubWindow(editors[0]->subWindow());  // the order is the frame's, not the stacking
    action("actCloseAll")->trigger();
    QCOMPARE(m_closeLog, (QStringList{"Stampel - C: closed", "Stampel - B: closed", "Stampel - A: closed"}));
    QCOMPARE(m_window->childCount(), 0);
    // QTRY gives the event loop time, in case the deletion is deferred.
    QTRY_VERIFY(!editors[0] && !editors[1] && !editors[2]);  // destroyed, not only hidden
}

void TestMainWindow::closeAllStopsAtRefusal()
{
    makeWindow();
    TestEditor *first = addEditor(QStringLiteral("A"));
    TestEditor *second = addEditor(QStringLiteral("B"), true);
    addEditor(QStringLiteral("C"));
    // Close All works from C backwards: C closes, B refuses, and A is never asked.
    action("actCloseAll")->trigger();

    QCOMPARE(m_closeLog, (QStringList{"Stampel - C: closed", "Stampel - B: refused"}));
    QCOMPARE(m_window->childCount(), 2);
    QCOMPARE(m_window->child(0), first);
    QCOMPARE(m_window->child(1), second);
    QCOMPARE(first->closeRequests(), 0);  // before the refusal: never asked
    // The refusing editor is left minimized; the one never asked is not.
    QVERIFY(second->subWindow()->isMinimized());
    QVERIFY(!first->subWindow()->isMinimized());
}

void TestMainWindow::exitWithRefusalLeavesSettingsUntouched_data()
{
    QTest::addColumn<QString>("wayOut");
    QTest::newRow("Exit") << "Exit";
    QTest::newRow("close box") << "close box";
    QTest::newRow("end of the session") << "session end";
}

void TestMainWindow::exitWithRefusalLeavesSettingsUntouched()
{
    QFETCH(QString, wayOut);
    // One recent file before; the window then adds a second, so any settings write would change
    // these bytes.
    const QByteArray before("[setting]\ntip=0\n[brandmerkfile]\nfile1=/m/one.bmk\n");
    writeIni(before);
    makeWindow();
    m_window->AddToHeropenList(QStringLiteral("/m/two.bmk"));
    QSignalSpy closed(m_window.get(), &TfrmMain::closed);
    addEditor(QStringLiteral("A"));
    addEditor(QStringLiteral("B"), true);
    addEditor(QStringLiteral("C"));

    if (wayOut == QLatin1String("Exit"))
        m_window->findChild<QAction *>(QStringLiteral("Afsluiten1"))->trigger();
    else if (wayOut == QLatin1String("close box"))
        QVERIFY(!m_window->windowHandle()->close());
    else
        QVERIFY(!m_window->sessionEnding(true)); // which cancels the end of the session

    QCOMPARE(m_closeLog, (QStringList{"Stampel - C: closed", "Stampel - B: refused"}));
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->childCount(), 2);
    QCOMPARE(closed.count(), 0);
    // Byte for byte unchanged: a refused exit writes nothing, not even the new recent file.
    QCOMPARE(readIni(), before);
}

void TestMainWindow::closeWritesSettingsOnceEveryEditorClosed()
{
    writeIni("[setting]\ntip=0\n[brandmerkfile]\nfile1=/m/one.bmk\n");
    makeWindow();
    QSignalSpy closed(m_window.get(), &TfrmMain::closed);
    TestEditor *refusing = addEditor(QStringLiteral("A"), true);
    addEditor(QStringLiteral("B"));
    m_window->AddToHeropenList(QStringLiteral("/m/two.bmk"));
    // B, added last, closes and A refuses, so the close fails and file1 still holds the old entry.
    QVERIFY(!m_window->close());
    QCOMPARE(IniFile(iniPath()).readString("brandmerkfile", "file1"), QStringLiteral("/m/one.bmk"));

    // Once the user lets the last editor go, the close goes through.
    refusing->setRefuse(false);
    // With nothing refusing, the same close now succeeds.
    QVERIFY(m_window->close());
    QCOMPARE(m_window->childCount(), 0);
    QCOMPARE(closed.count(), 1);
    const IniFile ini(iniPath());
    // The newly added file goes first and the old one moves down to file2.
    QCOMPARE(ini.readString("brandmerkfile", "file1"), QStringLiteral("/m/two.bmk"));
    QCOMPARE(ini.readString("brandmerkfile", "file2"), QStringLiteral("/m/one.bmk"));
    QCOMPARE(ini.readString("setting", "tip"), QStringLiteral("0"));
    // The write also adds a burning destination, which the settings written before had not.
    QVERIFY(ini.valueExists("burning", "destination"));
}

void TestMainWindow::exitClosesEverything()
{
    makeWindow();
    QSignalSpy closed(m_window.get(), &TfrmMain::closed);
    addEditor(QStringLiteral("A"));
    addEditor(QStringLiteral("B"));
    // Calls the Exit handler directly, not through its action.
    m_window->Afsluiten1Click();
    // Closed from the last editor to the first.
    QCOMPARE(m_closeLog, (QStringList{"Stampel - B: closed", "Stampel - A: closed"}));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(closed.count(), 1);
    // Expects searchpath present with an empty value; for a missing key the "unset" default would
    // come back instead.
    QCOMPARE(IniFile(iniPath()).readString("burning", "searchpath", "unset"), QString());
}

void TestMainWindow::failedSettingsWriteIsReportedAndProgramEnds_data()
{
    QTest::addColumn<QString>("wayOut");
    QTest::newRow("closed by the program") << "close";
    // As the window system delivers the close box's click.
    QTest::newRow("close box") << "close box";
    QTest::newRow("Exit") << "Exit";
    QTest::newRow("end of the session") << "session end";
}

// Every way out reports a settings file that cannot be written, and the
// program still ends.
void TestMainWindow::failedSettingsWriteIsReportedAndProgramEnds()
{
    QFETCH(QString, wayOut);
    // What init wrote; the recent file added below must never reach the read-only file.
    const QByteArray before("[setting]\ntip=0\n");
    makeWindow();
    QSignalSpy closed(m_window.get(), &TfrmMain::closed);
    m_window->AddToHeropenList(QStringLiteral("/m/one.bmk"));
    // Owner read only, so the settings write fails; cleanup gives write access back.
    QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner));

    QString reported;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Records a message box's text and icon, and closes whatever modal it gets so the way out is
    // not held up waiting for the user.
    whenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            reported = box->text();
            icon = box->icon();
        }
        modal->close();
    });
    if (wayOut == QLatin1String("close box"))
        QVERIFY(m_window->windowHandle()->close());
    else if (wayOut == QLatin1String("Exit"))
        action("Afsluiten1")->trigger();
    else if (wayOut == QLatin1String("session end"))
        QVERIFY(m_window->sessionEnding(true));
    else
        QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    // The message names the settings file by its full path.
    QCOMPARE(reported, QStringLiteral("Unable to write to %1").arg(iniPath()));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(closed.count(), 1);
    // The file keeps its bytes, so nothing was partly written.
    QCOMPARE(readIni(), before);
}

// The session manager may forbid questions and reports: the settings are
// still written, without a window in the way.
void TestMainWindow::sessionEndWithoutLeaveToAskStillWritesSettings()
{
    makeWindow();
    m_window->AddToHeropenList(QStringLiteral("/m/one.bmk"));
    // False tells the window it may not ask or report; a true result lets the session end.
    QVERIFY(m_window->sessionEnding(false));
    QCOMPARE(IniFile(iniPath()).readString("brandmerkfile", "file1"), QStringLiteral("/m/one.bmk"));
    // No modal window is left open after the write.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::windowMenuListsTheEditors()
{
    makeWindow();
    TestEditor *first = addEditor(QStringLiteral("A"));
    addEditor(QStringLiteral("Smith & Sons"));
    auto *menu = m_window->findChild<QMenu *>(QStringLiteral("Windows1"));
    // The menu is filled when about to show, so the signal is emitted by hand.
    Q_EMIT menu->aboutToShow();
    const QList<QAction *> entries = menu->actions();
    // A separator first, then one entry for each editor in frame order.
    QCOMPARE(entries.size(), 3);
    QVERIFY(entries[0]->isSeparator());
    QCOMPARE(entries[1]->text(), QStringLiteral("Stampel - A"));
    QCOMPARE(entries[2]->text(), QStringLiteral("Stampel - Smith && Sons"));  // shown with its "&"
    QVERIFY(!entries[1]->isChecked());
    // Only the active editor, the one added last, is checked.
    QVERIFY(entries[2]->isChecked());

    // Triggering an entry activates its editor.
    entries[1]->trigger();
    QCOMPARE(m_window->activeEditor(), first);
}

void TestMainWindow::windowMenuSaysWhenNoStampelIsOpen()
{
    // Also before it was ever shown: an empty menu would not open at all.
    makeWindow();
    auto *menu = m_window->findChild<QMenu *>(QStringLiteral("Windows1"));
    // The non-separator entries, each disabled one marked " (disabled)".
    const auto entries = [menu] {
        QStringList texts;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return texts;
    };
    QCOMPARE(entries(), QStringList{QStringLiteral("No stampel open (disabled)")});

    addEditor(QStringLiteral("A"));
    Q_EMIT menu->aboutToShow();
    QCOMPARE(entries(), QStringList{QStringLiteral("Stampel - A")});

    action("actCloseAll")->trigger();
    // QTRY until the frame has no subwindows left before filling the menu again.
    QTRY_VERIFY(frame()->subWindowList().isEmpty());
    Q_EMIT menu->aboutToShow();
    QCOMPARE(entries(), QStringList{QStringLiteral("No stampel open (disabled)")});
}

void TestMainWindow::brandmerkOpenComparesExactly()
{
    makeWindow();
    TestEditor *first = addEditor(QStringLiteral("A"));
    TestEditor *second = addEditor(QStringLiteral("B"));
    // Editor A's file is /stampels/A.bmk; the lookup is case-sensitive, so "a.bmk" finds nothing
    // and B stays active.
    QVERIFY(!m_window->BrandmerkOpen(QStringLiteral("/stampels/a.bmk")));
    QCOMPARE(m_window->activeEditor(), second);
    // The exact name finds A and brings it to the front.
    QVERIFY(m_window->BrandmerkOpen(QStringLiteral("/stampels/A.bmk")));
    QCOMPARE(m_window->activeEditor(), first);

    // Already shown: brought to the front, and the reopen list stays as it was.
    m_window->OpenBrandmerk(QStringLiteral("/stampels/B.bmk"));
    QCOMPARE(m_window->activeEditor(), second);
    QVERIFY(m_window->settings().HeropenList.isEmpty());
}

void TestMainWindow::helpOpensTheContents()
{
    makeWindow();
    // HelpFile is a global that exists once the window is made; its file lies in the program
    // folder.
    QVERIFY(HelpFile);
    QCOMPARE(HelpFile->fileName(), m_folder->filePath(QStringLiteral("Stampelier Manual")));
    // No help window yet, or a hidden one.
    QVERIFY(!HelpFile->window() || !HelpFile->window()->isVisible());
    action("actHelp")->trigger();
    QVERIFY(HelpFile->window() && HelpFile->window()->isVisible());
    // No manual in this program folder: the window says so.
    QCOMPARE(HelpFile->window()->noticeHeading(), QStringLiteral("The manual is missing"));
    HelpFile->window()->close();

    m_window->activateWindow();
    // F1 reaches its shortcut only while the main window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    QTRY_VERIFY(HelpFile->window()->isVisible());
    HelpFile->window()->close();
}

void TestMainWindow::aboutShowsTheAboutBox()
{
    makeWindow();
    // The test supplies the about box so it can compare the modal shown against it.
    auto *about = new TAboutBox(m_window.get());
    m_window->setAboutBox(about);
    QWidget *shown = nullptr;
    whenModal([&](QWidget *modal) {
        shown = modal;
        modal->close();
    });
    m_window->findChild<QAction *>(QStringLiteral("Uitgever1"))->trigger();
    QCOMPARE(shown, about);
    QVERIFY(!about->isVisible());  // hidden, kept for the next time

    // Shown again: the same box.
    whenModal([&](QWidget *modal) {
        shown = modal;
        modal->close();
    });
    // Cleared so a pointer left from the first showing cannot pass the check.
    shown = nullptr;
    m_window->findChild<QAction *>(QStringLiteral("Uitgever1"))->trigger();
    QCOMPARE(shown, about);
}

void TestMainWindow::propertiesShowOneWindowForTheActiveStampel()
{
    makeWindow();
    // No properties window exists before the command is first used.
    QVERIFY(!m_window->propertiesWindow());
    addEditor(QStringLiteral("A"));
    TestEditor *b = addEditor(QStringLiteral("B"));
    action("actBrandmerkEigenschappen")->trigger();
    TfrmEigenschappen *properties = m_window->propertiesWindow();
    QVERIFY(properties);
    QVERIFY(properties->isVisible());
    // Bound to the active editor's stampel, B's.
    QCOMPARE(properties->Brandmerk(), b->Brandmerk());
    // Showing the window leaves the stampel unmodified.
    QCOMPARE(b->Brandmerk()->Modified(), 0);

    // Closed, it is only hidden; the command shows the same window again.
    properties->close();
    QVERIFY(!properties->isVisible());
    action("actBrandmerkEigenschappen")->trigger();
    QCOMPARE(m_window->propertiesWindow(), properties);
    QVERIFY(properties->isVisible());
}

void TestMainWindow::propertiesFollowTheActiveEditorAtIdle()
{
    makeWindow();
    TestEditor *a = addEditor(QStringLiteral("A"));
    TestEditor *b = addEditor(QStringLiteral("B"));
    action("actBrandmerkEigenschappen")->trigger();
    TfrmEigenschappen *properties = m_window->propertiesWindow();

    frame()->setActiveSubWindow(a->subWindow());
    idle();
    // The next idle moves the visible window over to A's stampel.
    QCOMPARE(properties->Brandmerk(), a->Brandmerk());
    QVERIFY(properties->isVisible());

    // A hidden window is not bound again until it is shown.
    properties->hide();
    frame()->setActiveSubWindow(b->subWindow());
    idle();
    QCOMPARE(properties->Brandmerk(), a->Brandmerk());
    QVERIFY(!properties->isVisible());

    // The editor of the bound stampel closes: the window lets go of it and
    // shows the stampel that is active now.
    properties->ShowFor(a->Brandmerk());
    a->subWindow()->close();
    idle();
    QCOMPARE(properties->Brandmerk(), b->Brandmerk());
    QVERIFY(properties->isVisible());
}

void TestMainWindow::propertiesHideWithTheLastEditor()
{
    makeWindow();
    addEditor(QStringLiteral("A"));
    action("actBrandmerkEigenschappen")->trigger();
    TfrmEigenschappen *properties = m_window->propertiesWindow();
    QVERIFY(properties->isVisible());

    // Called directly rather than through the action.
    m_window->actCloseAllExecute();
    idle();
    QCOMPARE(m_window->childCount(), 0);
    QVERIFY(!properties->isVisible());
    // Once the last editor is gone the window is hidden and holds no stampel.
    QCOMPARE(properties->Brandmerk(), nullptr);

    TestEditor *next = addEditor(QStringLiteral("Next"));
    idle();
    // A new editor does not show the window by itself; only the command does.
    QVERIFY(!properties->isVisible());
    action("actBrandmerkEigenschappen")->trigger();
    QVERIFY(properties->isVisible());
    QCOMPARE(properties->Brandmerk(), next->Brandmerk());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
