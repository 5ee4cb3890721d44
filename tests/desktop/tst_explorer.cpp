/*
 * Drives TfrmExplorer against a real temporary folder that init() rebuilds for each test, with
 * fixed modification times so names, types and date texts are known. Modeless tests show a browser
 * through makeExplorer() and then click or press keys in its list. Modal tests arm whenModalIs
 * before Execute() blocks; nested whenModalIs and answerBox calls then answer the lock prompt,
 * message boxes and input dialogs that open inside that loop. The sort column is static state
 * shared by every browser of the run, so init() resets it. Paths made read-only are noted in
 * m_readOnly so cleanup() can restore them before the folder goes.
 */
#include "desktop/frmbrandmerkexample.h"
#include "desktop/frmbrandmerklock.h"
#include "desktop/frmexplorer.h"
#include "desktop/helpfile.h"
#include "desktop/helpwindow.h"
#include "explorerfixture.h"
#include "model/imagefiles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

using namespace explorerfixture;

// The stampel browser as its callers and its users drive it: both modes,
// the list and its order, the example, folders, removing, the checks when
// it closes, help and the keyboard.
//
// The folder every test starts from:
//   alpha.bmk        text stampel          1/2/20
//   Clients/         folder                3/10/19
//   Credit.bmk       text stampel          2/3/18
//   Logo.v2.bmk      logo stampel (.bmp)   12/25/21
class TestExplorer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void modeStates_data();
    void modeStates();
    void sortsByEachColumn_data();
    void sortsByEachColumn();
    void stampelWithInnerDots();
    void previewNeverTouchesTheLock();
    void damagedStampelPreviewSaysSo();
    void previewOpensTheExampleWindow();

    void selectedFileInSaveMode_data();
    void selectedFileInSaveMode();
    void savingAsksBeforeOverwriting_data();
    void savingAsksBeforeOverwriting();
    void lockedStampel_data();
    void lockedStampel();
    void lockThatCannotBeClearedEndsTheChoice();

    void upStopsAtTheRoot();
    void newFolder_data();
    void newFolder();
    void removeFolderAsksAndRefreshes();
    void removeFolderThatCannotGoEntirelySaysSo();
    void removeNeverReachesOutside();
    void companionInAnyLetterCase();

    void helpOpensTheCallersTopic_data();
    void helpOpensTheCallersTopic();
    void keyboardReachesEverything();
    void everyControlHasAName();

private:
    // The stampel folder "markfile" inside a private temporary folder, so
    // that what lands beside it can be seen.
    QString stampels() const { return m_root->filePath(QStringLiteral("markfile")); }
    // Joins with '/', so nested paths such as "Clients/2024/Shop.bmk" work. rootFolder() keeps the
    // trailing '/', the form Folder() and Edit1 are compared against.
    QString at(const QString &relative) const { return stampels() + QLatin1Char('/') + relative; }
    QString rootFolder() const { return stampels() + QLatin1Char('/'); }
    // Sets folder and mode, shows the browser and waits for it to be exposed. A failure only
    // warns, leaving the test's own checks to report.
    std::unique_ptr<TfrmExplorer> makeExplorer(int mode);
    // The browser's entry list, found by object name; every helper below goes through it.
    static QTreeWidget *list(TfrmExplorer *explorer) { return explorer->findChild<QTreeWidget *>(QStringLiteral("ListView1")); }
    static QStringList listed(TfrmExplorer *explorer);
    static QTreeWidgetItem *item(TfrmExplorer *explorer, const QString &name);
    static void click(TfrmExplorer *explorer, const QString &name);
    static void doubleClick(TfrmExplorer *explorer, const QString &name);
    static QAction *action(TfrmExplorer *explorer, const char *name)
    {
        return explorer->findChild<QAction *>(QLatin1String(name));
    }
    template <class T = QWidget>
    static T *control(TfrmExplorer *explorer, const char *name)
    {
        return explorer->findChild<T *>(QLatin1String(name));
    }
    // Answers the next message box with `button`, noting its text.
    static void answerBox(QMessageBox::StandardButton button, QString *text, bool *missed);

    // Recreated by init() and reset by cleanup(), which removes the folder and everything in it.
    std::unique_ptr<QTemporaryDir> m_root;
    // Paths whose permissions a test lowered. cleanup() gives them owner read, write and execute
    // back before m_root is reset.
    QStringList m_readOnly;
};

void TestExplorer::initTestCase()
{
    // Date texts in one known form, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestExplorer::init()
{
    // The sort column outlives each browser (sortsByEachColumn checks that the next one inherits
    // it), so every test starts sorted by name.
    TfrmExplorer::SetSortColumn(0);
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    writeTextStampel(at(QStringLiteral("alpha.bmk")), QStringLiteral("alpha"), 200, 200);
    QDir().mkdir(at(QStringLiteral("Clients")));
    writeTextStampel(at(QStringLiteral("Credit.bmk")), QStringLiteral("Photo: Credit"), 600, 150);
    writeLogoStampel(at(QStringLiteral("Logo.v2.bmk")));
    // The times are set after all files are written, since writing a file or adding to a folder
    // would move them again.
    setModified(at(QStringLiteral("alpha.bmk")), QDateTime(QDate(2020, 1, 2), QTime(12, 0)));
    setModified(at(QStringLiteral("Clients")), QDateTime(QDate(2019, 3, 10), QTime(12, 0)));
    setModified(at(QStringLiteral("Credit.bmk")), QDateTime(QDate(2018, 2, 3), QTime(12, 0)));
    setModified(at(QStringLiteral("Logo.v2.bmk")), QDateTime(QDate(2021, 12, 25), QTime(12, 0)));
}

void TestExplorer::cleanup()
{
    // Restored first, so that removing the temporary folder meets no read-only entries.
    for (const QString &path : std::as_const(m_readOnly))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_readOnly.clear();
    m_root.reset();
}

std::unique_ptr<TfrmExplorer> TestExplorer::makeExplorer(int mode)
{
    auto explorer = std::make_unique<TfrmExplorer>();
    explorer->SetFolder(stampels());
    explorer->SetMode(mode);
    explorer->show();
    if (!QTest::qWaitForWindowExposed(explorer.get()))
        qWarning("browser not exposed");
    return explorer;
}

// Column 0 of each top-level row in displayed order, so the result reflects the current sort.
QStringList TestExplorer::listed(TfrmExplorer *explorer)
{
    QStringList names;
    QTreeWidget *view = list(explorer);
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        names << view->topLevelItem(i)->text(0);
    return names;
}

// First exact match in the name column, or null when absent.
QTreeWidgetItem *TestExplorer::item(TfrmExplorer *explorer, const QString &name)
{
    const QList<QTreeWidgetItem *> found = list(explorer)->findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// Scrolls the row into view first so its visual rect lies inside the viewport, then clicks its
// centre. A failing QVERIFY2 returns only from this helper, not from the calling test.
void TestExplorer::click(TfrmExplorer *explorer, const QString &name)
{
    QTreeWidgetItem *entry = item(explorer, name);
    QVERIFY2(entry, qPrintable(name));
    QTreeWidget *view = list(explorer);
    view->scrollToItem(entry);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(entry).center());
}

// A single click before the double click selects the row first, as a real double click would
// deliver.
void TestExplorer::doubleClick(TfrmExplorer *explorer, const QString &name)
{
    QTreeWidgetItem *entry = item(explorer, name);
    QVERIFY2(entry, qPrintable(name));
    QTreeWidget *view = list(explorer);
    view->scrollToItem(entry);
    const QPoint point = view->visualItemRect(entry).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
}

// Must be called before the action that opens the box, because the watcher only polls from then
// on. The text is stored before the click, so the caller can read it after the box is gone.
void TestExplorer::answerBox(QMessageBox::StandardButton button, QString *text, bool *missed)
{
    whenModalIs<QMessageBox>(
        [button, text](QMessageBox *box) {
            if (text)
                *text = box->text();
            // Every question the browser asks removes or overwrites: No is
            // what Enter answers.
            if (box->button(QMessageBox::No))
                QVERIFY2(box->defaultButton() == box->button(QMessageBox::No), qPrintable(box->text()));
            // The requested button has to exist in that box.
            box->button(button)->click();
        },
        missed);
}

// --- modes, list, example ---------------------------------------------------------

void TestExplorer::modeStates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("actionText");
    QTest::addColumn<bool>("actionAtStart");
    // Enum values are stored as int so the data column has one plain type. Only save mode starts
    // with the action enabled.
    QTest::newRow("open") << int(TfrmExplorer::OpenMode) << "Open stampel" << "Open" << false;
    QTest::newRow("save") << int(TfrmExplorer::SaveMode) << "Save stampel" << "Save" << true;
}

void TestExplorer::modeStates()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, actionText);
    QFETCH(bool, actionAtStart);
    const auto explorer = makeExplorer(mode);
    const bool saving = mode == TfrmExplorer::SaveMode;
    QCOMPARE(explorer->windowTitle(), title);
    auto *btnAction = control<QPushButton>(explorer.get(), "btnAction");
    QCOMPARE(btnAction->text(), actionText);
    QVERIFY(btnAction->isDefault());
    // Open needs a selection first; save can act on a typed name.
    QCOMPARE(btnAction->isEnabled(), actionAtStart);
    // Edit2 and Label1, the name field and its label, exist only for saving.
    QCOMPARE(control(explorer.get(), "Edit2")->isVisible(), saving);
    QCOMPARE(control(explorer.get(), "Label1")->isVisible(), saving);
    QCOMPARE(control<QLineEdit>(explorer.get(), "Edit1")->text(), rootFolder());
    QVERIFY(control<QLineEdit>(explorer.get(), "Edit1")->isReadOnly());
    QVERIFY(!action(explorer.get(), "actUp")->isEnabled());
    QVERIFY(!action(explorer.get(), "actRemove")->isEnabled());
    QVERIFY(action(explorer.get(), "actNewFolder")->isEnabled());
    // With no name typed, save mode already yields the root folder plus ".bmk" (the same empty
    // case as in selectedFileInSaveMode).
    QCOMPARE(explorer->SelectedFile(), saving ? rootFolder() + QStringLiteral(".bmk") : QString());

    click(explorer.get(), QStringLiteral("Credit"));
    QVERIFY(btnAction->isEnabled());
    QVERIFY(action(explorer.get(), "actRemove")->isEnabled());
    // Clicking a stampel copies its name without ".bmk" into Edit2 in save mode only, while
    // SelectedFile() follows the click in both modes.
    QCOMPARE(control<QLineEdit>(explorer.get(), "Edit2")->text(), saving ? QStringLiteral("Credit") : QString());
    QCOMPARE(explorer->SelectedFile(), at(QStringLiteral("Credit.bmk")));
    // A folder clicked in save mode leaves the name as it is.
    click(explorer.get(), QStringLiteral("Clients"));
    QCOMPARE(control<QLineEdit>(explorer.get(), "Edit2")->text(), saving ? QStringLiteral("Credit") : QString());

    // A caller's own text replaces the mode's.
    explorer->SetActionText(QStringLiteral("Finish"));
    // Checked last because it overrides the text the mode chose.
    QCOMPARE(btnAction->text(), QStringLiteral("Finish"));
}

void TestExplorer::sortsByEachColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("order");
    // Name order ignores letter case: "alpha" comes before "Clients", where a case-sensitive order
    // would put both capitals first.
    QTest::newRow("Name") << 0 << QStringList{"alpha", "Clients", "Credit", "Logo.v2"};
    // "Directory" < "Image" < "Text"; two texts: by name.
    QTest::newRow("Type") << 1 << QStringList{"Clients", "Logo.v2", "alpha", "Credit"};
    // The date texts as texts: "1/2/20" < "12/25/21" < "2/3/18" < "3/10/19".
    QTest::newRow("Modified") << 2 << QStringList{"alpha", "Logo.v2", "Credit", "Clients"};
}

void TestExplorer::sortsByEachColumn()
{
    QFETCH(int, column);
    QFETCH(QStringList, order);
    {
        const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
        QHeaderView *header = list(explorer.get())->header();
        // 10 pixels into the column's header section, halfway down, so the click lands on that
        // section.
        const QPoint onHeader(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onHeader);
        QCOMPARE(listed(explorer.get()), order);
        // The same header again: the same order, never descending.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onHeader);
        QCOMPARE(listed(explorer.get()), order);
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    // The next browser of the run opens in that order, also after a refill.
    QCOMPARE(TfrmExplorer::SortColumn(), column);
    // A browser in the other mode still opens in the inherited order.
    const auto next = makeExplorer(TfrmExplorer::SaveMode);
    QCOMPARE(listed(next.get()), order);
    // Written after `next` filled its list, so it shows only because entering Clients reads the
    // folder again.
    writeTextStampel(at(QStringLiteral("Clients/inner.bmk")));
    doubleClick(next.get(), QStringLiteral("Clients"));
    QCOMPARE(listed(next.get()), QStringList{"inner"});
}

void TestExplorer::stampelWithInnerDots()
{
    // Locked first, so the byte comparison below would catch a preview that rewrote the lock or
    // anything else.
    setLock(at(QStringLiteral("Logo.v2.bmk")), true);
    const QByteArray before = readFile(at(QStringLiteral("Logo.v2.bmk")));
    {
        // Previewed: the logo (60 × 40) fits the panel as it is, centred.
        const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
        click(explorer.get(), QStringLiteral("Logo.v2"));
        auto *picture = control(explorer.get(), "Image1");
        QVERIFY(picture->isVisible());
        // Preview panel 89 × 81. The 60 × 40 logo needs no scaling and is centred at x (89 − 60) /
        // 2 = 14 and y (81 − 40) / 2 = 20.
        QCOMPARE(picture->geometry(), fitImageInPanel(QSize(60, 40), QSize(89, 81)));
        QCOMPARE(picture->geometry(), QRect(14, 20, 60, 40));
        QCOMPARE(readFile(at(QStringLiteral("Logo.v2.bmk"))), before);
    }
    {
        // Opened under its own name (no lock check asked for).
        TfrmExplorer explorer;
        explorer.SetFolder(stampels());
        explorer.SetMode(TfrmExplorer::OpenMode);
        // Without the lock check the locked file opens with no prompt, so the watcher only has to
        // double-click.
        explorer.CheckLock = false;
        bool missed = false;
        // Armed before Execute(), because the double-click has to happen inside the browser's own
        // loop.
        whenModalIs<TfrmExplorer>([&](TfrmExplorer *shown) { doubleClick(shown, QStringLiteral("Logo.v2")); }, &missed);
        QVERIFY(explorer.Execute());
        QVERIFY(!missed);
        QCOMPARE(explorer.SelectedFile(), at(QStringLiteral("Logo.v2.bmk")));
    }
    {
        // Removed: the mark file and its picture, and gone from the list.
        const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
        click(explorer.get(), QStringLiteral("Logo.v2"));
        QString question;
        bool missed = false;
        answerBox(QMessageBox::Yes, &question, &missed);
        action(explorer.get(), "actRemove")->trigger();
        QVERIFY(!missed);
        // Only ".bmk" is cut from the name: "Logo.v2" keeps its inner dot, both in the question
        // and in the companion ".bmp" removed with it.
        QCOMPARE(question, QStringLiteral("Do you really want to delete stampel Logo.v2"));
        QVERIFY(!QFile::exists(at(QStringLiteral("Logo.v2.bmk"))));
        QVERIFY(!QFile::exists(at(QStringLiteral("Logo.v2.bmp"))));
        QCOMPARE(listed(explorer.get()), (QStringList{"alpha", "Clients", "Credit"}));
        // Nothing is selected after the removal, so Remove is off again.
        QVERIFY(!action(explorer.get(), "actRemove")->isEnabled());
    }
}

void TestExplorer::previewNeverTouchesTheLock()
{
    // Moving through the list with the keyboard previews each stampel, and
    // not one of them is written.
    setLock(at(QStringLiteral("Credit.bmk")), true);
    QMap<QString, QByteArray> before;
    for (const QString &name : {QStringLiteral("alpha.bmk"), QStringLiteral("Credit.bmk"), QStringLiteral("Logo.v2.bmk")})
        before[name] = readFile(at(name));
    // The first Down selects the first entry.
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    QTreeWidget *view = list(explorer.get());
    view->setFocus();
    auto *picture = control(explorer.get(), "Image1");
    // Collects the distinct preview rectangles. Entries whose picture is hidden add nothing.
    QSet<QRect> shapes;
    // The list has the focus but no current row yet, so this Down lands on the first entry.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->selectedItems().value(0), item(explorer.get(), QStringLiteral("alpha")));
    shapes << picture->geometry();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view, Qt::Key_Down);
        if (picture->isVisible())
            shapes << picture->geometry();
    }
    // 200 × 200, 600 × 150 and 60 × 40 fitted into 89 × 81.
    QCOMPARE(shapes.size(), 3);
    QVERIFY(shapes.contains(fitImageInPanel(QSize(600, 150), QSize(89, 81))));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(at(it.key())), it.value());
    // The lock written before the browser opened is still "1".
    QCOMPARE(lockOf(at(QStringLiteral("Credit.bmk"))), QStringLiteral("1"));
}

void TestExplorer::damagedStampelPreviewSaysSo()
{
    for (const QString &name : {QStringLiteral("damaged.bmk"), QStringLiteral("damaged.bmp")})
        QVERIFY(QFile::copy(QStringLiteral(STAMPELIER_TEST_DATA "/stampel/") + name, at(name)));
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    // A good stampel first, so Image1 is visible and the damaged one must hide it.
    click(explorer.get(), QStringLiteral("Credit"));
    QVERIFY(control(explorer.get(), "Image1")->isVisible());
    click(explorer.get(), QStringLiteral("damaged"));
    auto *error = control<QLabel>(explorer.get(), "lblPreviewError");
    QVERIFY(error->isVisible());
    QVERIFY(!control(explorer.get(), "Image1")->isVisible());
    // The tooltip names the companion picture's full path.
    QVERIFY2(error->toolTip().contains(at(QStringLiteral("damaged.bmp"))), qPrintable(error->toolTip()));
    // The next good one shows again.
    click(explorer.get(), QStringLiteral("alpha"));
    QVERIFY(!error->isVisible());
    QVERIFY(control(explorer.get(), "Image1")->isVisible());
}

void TestExplorer::previewOpensTheExampleWindow()
{
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    click(explorer.get(), QStringLiteral("Credit"));
    QString caption;
    QSize shown;
    bool missed = false;
    // Armed before the click, because clicking Image1 blocks in the example window's own loop.
    whenModalIs<TfrmBrandmerkExample>(
        [&](TfrmBrandmerkExample *example) {
            caption = example->windowTitle();
            shown = example->picture()->pixmap().size();
            example->closeButton()->click();
        },
        &missed);
    QTest::mouseClick(control(explorer.get(), "Image1"), Qt::LeftButton);
    QVERIFY(!missed);
    QCOMPARE(caption, QStringLiteral("Stampel example Credit"));
    // The example shows the full 600 × 150 picture, not the fitted preview size.
    QCOMPARE(shown, QSize(600, 150));

    // With a folder selected the example stays shut.
    click(explorer.get(), QStringLiteral("Clients"));
    QVERIFY(control(explorer.get(), "Image1")->isVisible());
    QTest::mouseClick(control(explorer.get(), "Image1"), Qt::LeftButton);
    // No modal window means the click on a folder's preview opened nothing.
    QVERIFY(!QApplication::activeModalWidget());
}

// --- the result and the checks when the browser closes ------------------------------

void TestExplorer::selectedFileInSaveMode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain name") << "Watermark" << "Watermark.bmk";
    // A typed ".bmk" is not doubled.
    QTest::newRow("own extension") << "Watermark.bmk" << "Watermark.bmk";
    // The part after the last dot is replaced: "Credit.v2" becomes "Credit.bmk" and "a.b.c"
    // becomes "a.b.bmk".
    QTest::newRow("cut at the last dot") << "Credit.v2" << "Credit.bmk";
    QTest::newRow("three parts") << "a.b.c" << "a.b.bmk";
    // An empty name still yields a path: ".bmk" in the root folder.
    QTest::newRow("empty") << "" << ".bmk";
}

void TestExplorer::selectedFileInSaveMode()
{
    QFETCH(QString, typed);
    QFETCH(QString, file);
    const auto explorer = makeExplorer(TfrmExplorer::SaveMode);
    control<QLineEdit>(explorer.get(), "Edit2")->setText(typed);
    QCOMPARE(explorer->SelectedFile(), rootFolder() + file);
}

void TestExplorer::savingAsksBeforeOverwriting_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");  // 0: no question expected
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("file");
    // Saving under the initial file's own name overwrites without a question; only another
    // existing stampel asks.
    QTest::newRow("its own file") << "Credit" << 0 << true << "Credit.bmk";
    QTest::newRow("a new name") << "Fresh" << 0 << true << "Fresh.bmk";
    QTest::newRow("another stampel, Yes") << "alpha" << int(QMessageBox::Yes) << true << "alpha.bmk";
    QTest::newRow("another stampel, No") << "alpha" << int(QMessageBox::No) << false << "alpha.bmk";
}

void TestExplorer::savingAsksBeforeOverwriting()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, file);
    TfrmExplorer explorer;
    explorer.SetFolder(stampels());
    explorer.SetMode(TfrmExplorer::SaveMode);
    // The initial file fills Edit2 with its name even before the browser is shown.
    explorer.SetInitialFile(at(QStringLiteral("Credit.bmk")));
    QCOMPARE(control<QLineEdit>(&explorer, "Edit2")->text(), QStringLiteral("Credit"));

    QString question;
    bool stayedOpen = false;
    bool missed = false;
    whenModalIs<TfrmExplorer>(
        [&](TfrmExplorer *shown) {
            control<QLineEdit>(shown, "Edit2")->setText(typed);
            // Armed inside the browser's loop before the click, because the question opens from
            // btnAction and blocks it.
            if (answer)
                answerBox(QMessageBox::StandardButton(answer), &question, &missed);
            control<QPushButton>(shown, "btnAction")->click();
            // Visible right after the click only when the answer was No. The browser is then
            // cancelled, so Execute() returns false.
            stayedOpen = shown->isVisible();
            if (stayedOpen)
                control<QPushButton>(shown, "btnCancel")->click();
        },
        &missed);
    QCOMPARE(explorer.Execute(), accepted);
    QVERIFY(!missed);
    QCOMPARE(question, answer ? QStringLiteral("Stampel alpha already exists. Overwrite?") : QString());
    QCOMPARE(stayedOpen, answer == QMessageBox::No);
    if (accepted)
        QCOMPARE(explorer.SelectedFile(), at(file));
}

void TestExplorer::lockedStampel_data()
{
    QTest::addColumn<bool>("checkLock");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("answer");  // empty: no prompt expected
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("lockAfter");
    QTest::newRow("not locked") << true << false << "" << true << "0";
    // OK with "Do not open" keeps the browser open and the lock untouched; the test then rejects
    // it.
    QTest::newRow("OK, do not open") << true << true << "OK keep" << false << "1";
    QTest::newRow("OK, discard the changes") << true << true << "OK open" << true << "0";
    // Cancel in the prompt still accepts the choice and keeps the lock, so the stored version is
    // opened.
    QTest::newRow("Cancel opens as stored") << true << true << "Cancel" << true << "1";
    // Closing the prompt's window behaves as Cancel.
    QTest::newRow("close box as Cancel") << true << true << "close" << true << "1";
    // With the check off there is no prompt even for a locked stampel, and the lock stays.
    QTest::newRow("lock check off") << false << true << "" << true << "1";
}

void TestExplorer::lockedStampel()
{
    QFETCH(bool, checkLock);
    QFETCH(bool, locked);
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, lockAfter);
    setLock(at(QStringLiteral("Credit.bmk")), locked);

    TfrmExplorer explorer;
    explorer.SetFolder(stampels());
    explorer.SetMode(TfrmExplorer::OpenMode);
    explorer.CheckLock = checkLock;
    bool missed = false;
    bool prompted = false;
    bool noPrompt = false;
    bool stayedOpen = false;
    QStringList promptTexts;
    whenModalIs<TfrmExplorer>(
        [&](TfrmExplorer *shown) {
            // Watched also where no prompt may come: a prompt then fails the
            // test instead of waiting for an answer.
            whenModalIs<TfrmBrandmerkLock>(
                [&](TfrmBrandmerkLock *lock) {
                    prompted = true;
                    // Title and question label, compared below once Execute() has returned.
                    promptTexts = {lock->windowTitle(), lock->findChild<QLabel *>(QStringLiteral("Label1"))->text()};
                    QVERIFY(lock->findChild<QRadioButton *>(QStringLiteral("rbDoNotOpen"))->isChecked());
                    if (answer == QLatin1String("OK open"))
                        lock->findChild<QRadioButton *>(QStringLiteral("rbOpenAnyway"))->click();
                    if (answer.startsWith(QLatin1String("OK")))
                        lock->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
                    else if (answer == QLatin1String("close"))
                        lock->close();
                    else
                        lock->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                },
                &noPrompt, answer.isEmpty() ? 20 : 500);
            click(shown, QStringLiteral("Credit"));
            control<QPushButton>(shown, "btnAction")->click();
            // Read right after the click: false when the choice was accepted and the browser
            // closed.
            stayedOpen = shown->isVisible();
            if (stayedOpen) {
                // Still open, with the list as it was.
                QCOMPARE(listed(shown), (QStringList{"alpha", "Clients", "Credit", "Logo.v2"}));
                // Ends the browser's loop after "OK keep" so Execute() can return.
                shown->reject();
            }
        },
        &missed);
    QCOMPARE(explorer.Execute(), accepted);
    // QTRY because the short watcher may still be polling after Execute() has returned.
    QTRY_VERIFY(noPrompt || prompted);
    QVERIFY(!missed);
    // A prompt appears exactly in the rows that give an answer.
    QCOMPARE(prompted, !answer.isEmpty());
    QCOMPARE(stayedOpen, answer == QLatin1String("OK keep"));
    if (prompted)
        QCOMPARE(promptTexts, (QStringList{"Melding", "The stampel you selected for opening has been modified and "
                                                      "last changes have not yet been saved."}));
    // Only "OK open" clears the lock, to "0".
    QCOMPARE(lockOf(at(QStringLiteral("Credit.bmk"))), lockAfter);
    if (accepted)
        QCOMPARE(explorer.SelectedFile(), at(QStringLiteral("Credit.bmk")));
}

void TestExplorer::lockThatCannotBeClearedEndsTheChoice()
{
    const QString credit = at(QStringLiteral("Credit.bmk"));
    setLock(credit, true);
    // Owner-read only, so clearing the lock on "open anyway" cannot write the file.
    QVERIFY(QFile::setPermissions(credit, QFile::ReadOwner));
    m_readOnly << credit;

    TfrmExplorer explorer;
    explorer.SetFolder(stampels());
    explorer.SetMode(TfrmExplorer::OpenMode);
    QString error;
    bool missed = false;
    whenModalIs<TfrmExplorer>(
        [&](TfrmExplorer *shown) {
            whenModalIs<TfrmBrandmerkLock>(
                [&](TfrmBrandmerkLock *lock) {
                    // Armed from within the prompt before OK, because the write error box opens
                    // after OK.
                    answerBox(QMessageBox::Ok, &error, &missed);
                    lock->findChild<QRadioButton *>(QStringLiteral("rbOpenAnyway"))->click();
                    lock->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
                },
                &missed);
            doubleClick(shown, QStringLiteral("Credit"));
        },
        &missed);
    // The failed write ends the choice: Execute() is false and the lock stays "1".
    QVERIFY(!explorer.Execute());
    QVERIFY(!missed);
    QCOMPARE(error, QStringLiteral("Unable to write to ") + credit);
    QCOMPARE(lockOf(credit), QStringLiteral("1"));
}

// --- folders and removing ---------------------------------------------------------

void TestExplorer::upStopsAtTheRoot()
{
    // writeTextStampel makes the missing folders Clients/2024 on the way.
    writeTextStampel(at(QStringLiteral("Clients/2024/Shop.bmk")));
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    QAction *up = action(explorer.get(), "actUp");
    QVERIFY(!up->isEnabled());
    doubleClick(explorer.get(), QStringLiteral("Clients"));
    // Folder() ends in '/', like rootFolder().
    QCOMPARE(explorer->Folder(), at(QStringLiteral("Clients/")));
    QCOMPARE(control<QLineEdit>(explorer.get(), "Edit1")->text(), at(QStringLiteral("Clients/")));
    QCOMPARE(listed(explorer.get()), QStringList{"2024"});
    QVERIFY(up->isEnabled());
    doubleClick(explorer.get(), QStringLiteral("2024"));
    QCOMPARE(listed(explorer.get()), QStringList{"Shop"});
    // ToolButton8 goes up one level, here from Clients/2024/ back to Clients/.
    QTest::mouseClick(control(explorer.get(), "ToolButton8"), Qt::LeftButton);
    QCOMPARE(explorer->Folder(), at(QStringLiteral("Clients/")));
    QVERIFY(up->isEnabled());
    // Backspace in the list goes up too, and stops at the root.
    QTest::keyClick(list(explorer.get()), Qt::Key_Backspace);
    QCOMPARE(explorer->Folder(), rootFolder());
    QVERIFY(!up->isEnabled());
    // A second Backspace at the root changes nothing and leaves the root as it was.
    QTest::keyClick(list(explorer.get()), Qt::Key_Backspace);
    QCOMPARE(explorer->Folder(), rootFolder());
    QCOMPARE(explorer->RootFolder(), rootFolder());

    // A save that starts at a file below the root may go up from there.
    TfrmExplorer saving;
    saving.SetFolder(stampels());
    saving.SetMode(TfrmExplorer::SaveMode);
    // An initial file below the root starts the browser in that file's folder while the root stays
    // the same, so Up is enabled at once.
    saving.SetInitialFile(at(QStringLiteral("Clients/2024/Shop.bmk")));
    QCOMPARE(saving.Folder(), at(QStringLiteral("Clients/2024/")));
    QCOMPARE(saving.RootFolder(), rootFolder());
    QVERIFY(action(&saving, "actUp")->isEnabled());
    QCOMPARE(control<QLineEdit>(&saving, "Edit2")->text(), QStringLiteral("Shop"));
}

void TestExplorer::newFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("created");
    QTest::newRow("plain name") << "Clients 2024" << true;
    // A dot inside a name is allowed. Separators, "." and ".." are refused, including
    // "../escaped", which would land in m_root.
    QTest::newRow("name with a dot") << "v1.5" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("exists") << "Clients" << false;
    QTest::newRow("path") << "Clients/deeper" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("outside") << "../escaped" << false;
}

void TestExplorer::newFolder()
{
    QFETCH(QString, typed);
    QFETCH(bool, created);
    // Snapshot of the folder above the stampel folder, compared at the end to prove nothing was
    // made outside.
    const QStringList outside = QDir(m_root->path()).entryList();
    // Includes hidden entries, so a refused name that made a dot entry would still show up.
    const QStringList before = QDir(stampels()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    QString prompt;
    QString error;
    bool missed = false;
    whenModalIs<QInputDialog>(
        [&](QInputDialog *input) {
            // Recorded before the typed text is set: title, label and the starting text, which is
            // empty.
            prompt = input->windowTitle() + QLatin1Char('|') + input->labelText() + QLatin1Char('|') + input->textValue();
            // The error box opens after accept(), so it is armed first.
            if (!created)
                answerBox(QMessageBox::Ok, &error, &missed);
            input->setTextValue(typed);
            input->accept();
        },
        &missed);
    QTest::mouseClick(control(explorer.get(), "ToolButton9"), Qt::LeftButton);
    QVERIFY(!missed);
    QCOMPARE(prompt, QStringLiteral("Create new directory|Name|"));
    QCOMPARE(error, created ? QString() : QStringLiteral("Can not create directory"));
    QStringList after = before;
    if (created) {
        after << typed;
        QVERIFY(QFileInfo(at(typed)).isDir());
        QVERIFY(listed(explorer.get()).contains(typed));
    }
    const QStringList now = QDir(stampels()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Compared as sets, because entryList order is not what is tested.
    QCOMPARE(QSet<QString>(now.cbegin(), now.cend()), QSet<QString>(after.cbegin(), after.cend()));
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("Clients/deeper"))));
    QCOMPARE(QDir(m_root->path()).entryList(), outside);
}

void TestExplorer::removeFolderAsksAndRefreshes()
{
    writeTextStampel(at(QStringLiteral("Clients/Shop.bmk")));
    QDir().mkpath(at(QStringLiteral("Clients/2024/old")));
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    click(explorer.get(), QStringLiteral("Clients"));

    // No: everything stays, and the list is read again.
    writeTextStampel(at(QStringLiteral("Late.bmk")));
    QString question;
    bool missed = false;
    answerBox(QMessageBox::No, &question, &missed);
    QTest::mouseClick(control(explorer.get(), "ToolButton10"), Qt::LeftButton);
    QVERIFY(!missed);
    QCOMPARE(question, QStringLiteral("Do you really want to remove directory Clients?"));
    QVERIFY(QFile::exists(at(QStringLiteral("Clients/Shop.bmk"))));
    QCOMPARE(listed(explorer.get()), (QStringList{"alpha", "Clients", "Credit", "Late", "Logo.v2"}));

    // Yes: the folder with everything in it.
    click(explorer.get(), QStringLiteral("Clients"));
    // The same missed flag, still false, is reused for the second box.
    answerBox(QMessageBox::Yes, nullptr, &missed);
    QTest::mouseClick(control(explorer.get(), "ToolButton10"), Qt::LeftButton);
    QVERIFY(!missed);
    // The whole tree goes: Shop.bmk and Clients/2024/old with it.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("Clients"))));
    QCOMPARE(listed(explorer.get()), (QStringList{"alpha", "Credit", "Late", "Logo.v2"}));
}

void TestExplorer::removeFolderThatCannotGoEntirelySaysSo()
{
    writeTextStampel(at(QStringLiteral("Clients/Shop.bmk")));
    QDir().mkdir(at(QStringLiteral("Clients/archive")));
    // Owner write is taken from the empty archive folder; cleanup() restores it.
    QVERIFY(QFile::setPermissions(at(QStringLiteral("Clients/archive")), QFile::ReadOwner | QFile::ExeOwner));
    m_readOnly << at(QStringLiteral("Clients/archive"));
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    click(explorer.get(), QStringLiteral("Clients"));
    QString error;
    bool missed = false;
    // The outer watcher takes the Yes/No question and arms answerBox for the error that follows,
    // before clicking Yes.
    whenModalIs<QMessageBox>(
        [&](QMessageBox *question) {
            answerBox(QMessageBox::Ok, &error, &missed);
            question->button(QMessageBox::Yes)->click();
        },
        &missed);
    QTest::mouseClick(control(explorer.get(), "ToolButton10"), Qt::LeftButton);
    QVERIFY(!missed);
    // The error names the folder's full path.
    QVERIFY2(error.contains(at(QStringLiteral("Clients"))) && error.contains(QStringLiteral("could not be removed")),
             qPrintable(error));
    // What could go went; the folder stays listed.
    QVERIFY(!QFile::exists(at(QStringLiteral("Clients/Shop.bmk"))));
    QVERIFY(listed(explorer.get()).contains(QStringLiteral("Clients")));
}

void TestExplorer::removeNeverReachesOutside()
{
    QTemporaryDir outside;
    writeTextStampel(outside.filePath(QStringLiteral("Keep.bmk")));
    QDir().mkdir(outside.filePath(QStringLiteral("Precious")));
    // Links inside the stampel folder point to a stampel and a folder outside it; the stampel's
    // companion picture is not linked.
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Keep.bmk")), at(QStringLiteral("Linked.bmk"))));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Precious")), at(QStringLiteral("Elsewhere"))));
    {
        // A linked folder is not listed; a linked stampel is, and removing it
        // removes the link.
        const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
        QVERIFY(!listed(explorer.get()).contains(QStringLiteral("Elsewhere")));
        click(explorer.get(), QStringLiteral("Linked"));
        bool missed = false;
        answerBox(QMessageBox::Yes, nullptr, &missed);
        // Delete in the list removes just as actRemove does.
        QTest::keyClick(list(explorer.get()), Qt::Key_Delete);
        QVERIFY(!missed);
        // The link is gone, while its target and the target's picture outside remain.
        QVERIFY(!QFileInfo(at(QStringLiteral("Linked.bmk"))).isSymLink());
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("Keep.bmk"))));
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("Keep.bmp"))));
    }
    {
        // A save that starts at a stampel stored elsewhere lists that folder,
        // but removes nothing there.
        TfrmExplorer explorer;
        explorer.SetFolder(stampels());
        explorer.SetMode(TfrmExplorer::SaveMode);
        // An initial file outside the root lists its folder, where Remove stays disabled and
        // Delete asks nothing.
        explorer.SetInitialFile(outside.filePath(QStringLiteral("Keep.bmk")));
        explorer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&explorer));
        click(&explorer, QStringLiteral("Keep"));
        QVERIFY(!action(&explorer, "actRemove")->isEnabled());
        QTest::keyClick(list(&explorer), Qt::Key_Delete);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("Keep.bmk"))));
    }
}

void TestExplorer::companionInAnyLetterCase()
{
    // Written as tmp.bmk with its tmp.bmp companion, then both renamed to upper-case extensions.
    writeLogoStampel(at(QStringLiteral("tmp.bmk")), 30, 20);
    QVERIFY(QFile::rename(at(QStringLiteral("tmp.bmk")), at(QStringLiteral("Gamma.BMK"))));
    QVERIFY(QFile::rename(at(QStringLiteral("tmp.bmp")), at(QStringLiteral("Gamma.BMP"))));
    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    click(explorer.get(), QStringLiteral("Gamma"));
    // Type "Image" shows that the upper-case ".BMP" was taken as the companion.
    QCOMPARE(item(explorer.get(), QStringLiteral("Gamma"))->text(1), QStringLiteral("Image"));
    // The logo was found: the example has its size.
    QCOMPARE(control(explorer.get(), "Image1")->geometry(), fitImageInPanel(QSize(30, 20), QSize(89, 81)));
    // The chosen path keeps the file's own ".BMK" case.
    QCOMPARE(explorer->SelectedFile(), at(QStringLiteral("Gamma.BMK")));
    bool missed = false;
    answerBox(QMessageBox::Yes, nullptr, &missed);
    action(explorer.get(), "actRemove")->trigger();
    QVERIFY(!missed);
    QVERIFY(!QFile::exists(at(QStringLiteral("Gamma.BMK"))));
    // Removal finds and deletes the upper-case companion too.
    QVERIFY(!QFile::exists(at(QStringLiteral("Gamma.BMP"))));
}

// --- help and keyboard ------------------------------------------------------------

void TestExplorer::helpOpensTheCallersTopic_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("page");
    QTest::newRow("default, F1") << "" << true << "saving.html";
    QTest::newRow("the main window's Open, button") << "05" << false << "opening.html";
}

void TestExplorer::helpOpensTheCallersTopic()
{
    QFETCH(QString, topic);
    QFETCH(bool, byKey);
    QFETCH(QString, page);
    const QString manual = at(QStringLiteral("Manual"));
    // Topics 04 and 05 map to pages. The browser's default topic opens saving.html, and the main
    // window's "05" opens opening.html.
    writeFile(manual + QStringLiteral("/contents.ini"), "[Contents]\n1=Contents|index.html\n"
                                                          "[Topics]\n04=saving.html\n05=opening.html\n");
    for (const char *name : {"index.html", "saving.html", "opening.html"})
        writeFile(manual + QLatin1Char('/') + QLatin1String(name), "<html><body><h1>page</h1></body></html>");
    THelpFile help(manual);
    // Constructing a THelpFile makes it the global HelpFile, which the browser uses.
    QCOMPARE(HelpFile, &help);

    const auto explorer = makeExplorer(TfrmExplorer::OpenMode);
    if (!topic.isEmpty())
        explorer->HelpTopic = topic;
    // F1 is only delivered once the browser is the active window.
    explorer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(explorer.get()));
    if (byKey)
        QTest::keyClick(list(explorer.get()), Qt::Key_F1);
    else
        QTest::mouseClick(control(explorer.get(), "tbHelp"), Qt::LeftButton);
    // QTRY because the help window can appear only after events are processed.
    QTRY_VERIFY(help.window() && help.window()->isVisible());
    QCOMPARE(help.window()->browser()->source().fileName(), page);
    // Closed, so the help window does not outlive `help` and linger into later tests.
    help.window()->close();
}

void TestExplorer::keyboardReachesEverything()
{
    const auto explorer = makeExplorer(TfrmExplorer::SaveMode);
    click(explorer.get(), QStringLiteral("Credit"));

    // Tab follows the layout: toolbar, path, list, example, name, buttons.
    QStringList chain;
    QWidget *widget = control(explorer.get(), "ToolButton8");
    // Walks the focus chain once around, starting and stopping at ToolButton8. Only visible, named
    // widgets that take Tab are kept.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() && widget->isVisible())
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != control(explorer.get(), "ToolButton8"));
    QCOMPARE(chain, (QStringList{"ToolButton8", "ToolButton9", "ToolButton10", "tbHelp", "Edit1", "ListView1",
                                 "Image1", "Edit2", "btnAction", "btnCancel"}));

    // The sort column from the list's context menu.
    action(explorer.get(), "actSortBy1")->trigger();
    QCOMPARE(TfrmExplorer::SortColumn(), 1);
    QCOMPARE(listed(explorer.get()), (QStringList{"Clients", "Logo.v2", "alpha", "Credit"}));

    // Space on the example shows it at its own size.
    bool missed = false;
    bool exampleShown = false;
    whenModalIs<TfrmBrandmerkExample>(
        [&](TfrmBrandmerkExample *example) {
            exampleShown = true;
            QTest::keyClick(example, Qt::Key_Escape);
        },
        &missed);
    // Armed before Space, because Image1 opens the example in its own modal loop.
    QTest::keyClick(control(explorer.get(), "Image1"), Qt::Key_Space);
    QVERIFY(!missed && exampleShown);

    // Enter on a folder goes into it; on a stampel it chooses it.
    QTreeWidget *view = list(explorer.get());
    view->setFocus();
    view->setCurrentItem(item(explorer.get(), QStringLiteral("Clients")));
    // Return on a folder enters it.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(explorer->Folder(), at(QStringLiteral("Clients/")));
    // Backspace goes back to the root so "alpha" is listed again.
    QTest::keyClick(view, Qt::Key_Backspace);
    view->setCurrentItem(item(explorer.get(), QStringLiteral("alpha")));
    QString question;
    // In save mode, choosing another existing stampel asks to overwrite, and Yes accepts the
    // browser.
    answerBox(QMessageBox::Yes, &question, &missed);
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(!missed);
    QCOMPARE(question, QStringLiteral("Stampel alpha already exists. Overwrite?"));
    QVERIFY(!explorer->isVisible());
    QCOMPARE(explorer->result(), int(QDialog::Accepted));
    QCOMPARE(explorer->SelectedFile(), at(QStringLiteral("alpha.bmk")));

    // Esc cancels.
    const auto second = makeExplorer(TfrmExplorer::OpenMode);
    click(second.get(), QStringLiteral("Credit"));
    // Esc in the list rejects the browser.
    QTest::keyClick(list(second.get()), Qt::Key_Escape);
    QVERIFY(!second->isVisible());
    QCOMPARE(second->result(), int(QDialog::Rejected));
}

void TestExplorer::everyControlHasAName()
{
    const auto explorer = makeExplorer(TfrmExplorer::SaveMode);
    click(explorer.get(), QStringLiteral("Credit"));
    const QList<QWidget *> widgets = explorer->findChildren<QWidget *>();
    int named = 0;
    for (QWidget *widget : widgets) {
        // Only visible controls that take Tab are counted; at least 10 of them, matching the tab
        // chain above.
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        ++named;
    }
    QVERIFY(named >= 10);
    // Icon buttons are named by their tooltips.
    for (const char *name : {"ToolButton8", "ToolButton9", "ToolButton10", "tbHelp", "Image1"}) {
        QWidget *button = control(explorer.get(), name);
        // The accessible name of each icon-only control must be its tooltip.
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), button->toolTip());
    }
    // The list's entries are named by their names.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list(explorer.get()));
    QStringList cells;
    // The list's accessible children may include more than the entry cells, so names are searched
    // for rather than compared as a whole.
    for (int i = 0; i < table->childCount(); ++i)
        cells << table->child(i)->text(QAccessible::Name);
    QVERIFY2(cells.contains(QStringLiteral("Credit")) && cells.contains(QStringLiteral("Logo.v2")),
             qPrintable(cells.join(QLatin1Char(','))));
}

QTEST_MAIN(TestExplorer)
#include "tst_explorer.moc"
