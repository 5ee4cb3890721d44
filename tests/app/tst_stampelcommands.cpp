/*
 * Drives the main window's stampel commands from end to end by triggering their actions and
 * answering the dialogs they open: New through the wizard, Save, Save As, Close All or Exit, and
 * Burn. Each dialog answer is registered with whenModalIs before the action or click that opens
 * it, because the trigger blocks inside the dialog's own event loop; a dialog that never appears
 * sets `missed`. Results are read back from the editor, from the mark file on disk through
 * IniFile, from its lock flag through lockOf, and from the Reopen list in the settings.
 * FreshEditor supplies an editor whose stampel never had a file.
 */
#include "app/frmmain.h"
#include "burnwindows/frmbrandwizard.h"
#include "desktop/editorwindow.h"
#include "desktop/explorerfixture.h"
#include "desktop/frmexplorer.h"
#include "desktop/stampelwatch.h"
#include "editor/frmeigenschappen.h"
#include "editor/frmwizard.h"
#include "mainwindowtest.h"
#include "model/brandmerk.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "support/files.h"
#include "support/idle.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using explorerfixture::lockOf;
using explorerfixture::whenModalIs;
using explorerfixture::writeTextStampel;

// An editor window holding a stampel that never had a file, as an editor
// that made one of its own would.
class FreshEditor : public TEditorWindow
{
public:
    FreshEditor()
    {
        m_brandmerk.SetTekst(QStringLiteral("Fresh"));
        RefreshView();
    }
    // Both members are mutable because these const overrides hand out non-const pointers to them.
    TBrandmerk *Brandmerk() const override { return &m_brandmerk; }
    StampelWatch *Watch() const override { return &m_watch; }

protected:
    // This editor always agrees to close, so tearing down the window never meets a save question
    // for it.
    bool queryClose() override { return true; }

private:
    mutable TBrandmerk m_brandmerk;
    // This member is declared after m_brandmerk, so the stampel already exists when the watch is
    // built around its address. Swapping the two declarations would hand the watch an object that
    // is not yet constructed.
    mutable StampelWatch m_watch{&m_brandmerk};
};

// The main window's commands that make and store stampels: New through the
// wizard, Save and Save As, and what the editor shows afterwards.
class TestStampelCommands : public QObject, protected MainWindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newThroughTheWizard();
    void newGivenUpChangesNothing();
    void saveWritesWhatTheUserSees();
    void saveFailureKeepsTheChanges();
    void saveAsNamesTheFile_data();
    void saveAsNamesTheFile();
    void saveAsRefusesAnEmptyName();
    void closeAllAsksAboutEachStampelInFront_data();
    void closeAllAsksAboutEachStampelInFront();
    void burnSavesFirstWhenAsked();

private:
    QString markFile(const QString &name) const
    {
        // The path is built on Files::stampelFolder rather than a fixed folder name, so it follows
        // whichever stampel folder the program uses.
        return Files::withSeparator(Files::stampelFolder()) + name + QStringLiteral(".bmk");
    }
    // Opens a text stampel stored as `name` and moves it 9 pixels from the
    // left, unsaved.
    TBrandmerk *openChanged(const QString &name);
    // The default of -1 keeps a missing file or key apart from any position that was stored.
    static int storedLeft(const QString &markFile)
    {
        return IniFile(markFile).readInteger(QStringLiteral("position"), QStringLiteral("left"), -1);
    }
    // The action is looked up by object name; a name the window lacks gives null.
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }
    // Lets the program be idle once, as it is between the user's actions.
    static void idle() { letProgramIdle(); }
};

void TestStampelCommands::init()
{
    newProgramFolder();
}

void TestStampelCommands::cleanup()
{
    closeProgram();
}

void TestStampelCommands::newThroughTheWizard()
{
    makeWindow();
    QString browserTitle;
    QString actionText;
    QString proposed;
    bool missed = false;
    // The browser's handler is registered only once the wizard is up, right before the Next click
    // that opens the browser.
    whenModalIs<TfrmWizard>(
        [&](TfrmWizard *wizard) {
            wizard->findChild<QLineEdit *>(QStringLiteral("edtNewPictureName"))->setText(QStringLiteral("Studio"));
            auto *next = wizard->findChild<QPushButton *>(QStringLiteral("btnNext"));
            next->click();  // kind: Text
            next->click();
            wizard->Brandmerk()->SetTekst(QStringLiteral("Photo: Studio"));
            idle();  // "Next >" follows the text when the program is idle
            next->click();
            whenModalIs<TfrmExplorer>(
                [&](TfrmExplorer *explorer) {
                    browserTitle = explorer->windowTitle();
                    auto *finish = explorer->findChild<QPushButton *>(QStringLiteral("btnAction"));
                    actionText = finish->text();
                    proposed = explorer->SelectedFile();
                    finish->click();
                },
                &missed);
            next->click();  // "Save as"
        },
        &missed);
    // This call blocks until the wizard closes; both handlers run inside its modal loop before the
    // checks below.
    action("actNewBrandmerk")->trigger();
    QVERIFY(!missed);
    QCOMPARE(browserTitle, QStringLiteral("Save stampel"));
    QCOMPARE(actionText, QStringLiteral("Finish"));
    // The browser proposes the name typed on the wizard's first page, placed in the stampel folder
    // and given the .bmk extension.
    QCOMPARE(proposed, markFile(QStringLiteral("Studio")));

    // The new stampel is shown as saved, not new, and listed for Reopen.
    QCOMPARE(m_window->childCount(), 1);
    TEditorWindow *editor = m_window->activeEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Stampel - Studio"));
    TBrandmerk *stampel = editor->Brandmerk();
    QCOMPARE(stampel->FileName(), markFile(QStringLiteral("Studio")));
    QCOMPARE(stampel->Tekst(), QStringLiteral("Photo: Studio"));
    QVERIFY(!stampel->IsNew());
    QCOMPARE(stampel->Modified(), 0);
    QCOMPARE(m_window->settings().HeropenList, QStringList{markFile(QStringLiteral("Studio"))});
    QVERIFY(QFileInfo(markFile(QStringLiteral("Studio"))).isFile());
    // The lock flag is 0 although the editor is still open, because nothing in it is unsaved.
    QCOMPARE(lockOf(markFile(QStringLiteral("Studio"))), QStringLiteral("0"));

    // Stored as it was made, the white background as the 254 a stampel
    // holds it as (pure white is kept for what is keyed out).
    const IniFile stored(markFile(QStringLiteral("Studio")));
    QCOMPARE(stored.readString(QStringLiteral("brandmerk"), QStringLiteral("tekst")), QStringLiteral("Photo: Studio"));
    QCOMPARE(stored.readInteger(QStringLiteral("brandmerk"), QStringLiteral("color"), 0), 0x00FEFEFE);
}

void TestStampelCommands::newGivenUpChangesNothing()
{
    makeWindow();
    bool missed = false;
    // Cancel with a name already typed asks a question. Its Yes handler is registered before the
    // Cancel click, so the question is answered and the wizard closes.
    whenModalIs<TfrmWizard>(
        [&](TfrmWizard *wizard) {
            wizard->findChild<QLineEdit *>(QStringLiteral("edtNewPictureName"))->setText(QStringLiteral("Studio"));
            whenModalIs<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }, &missed);
            wizard->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        },
        &missed);
    action("actNewBrandmerk")->trigger();
    QVERIFY(!missed);
    QCOMPARE(m_window->childCount(), 0);
    QVERIFY(m_window->settings().HeropenList.isEmpty());
    QVERIFY(QDir(Files::stampelFolder()).isEmpty());
}

TBrandmerk *TestStampelCommands::openChanged(const QString &name)
{
    writeTextStampel(markFile(name));
    m_window->OpenBrandmerk(markFile(name));
    TBrandmerk *stampel = m_window->activeBrandmerk();
    // qFatal is used rather than QVERIFY because QVERIFY returns from the function and so works
    // only in a void one. A wrong stampel here would make every later check meaningless.
    if (!stampel || stampel->FileName() != markFile(name))
        qFatal("stampel %s not opened", qPrintable(name));
    // Moving the stampel leaves exactly one unsaved change. Later checks see this as Modified() ==
    // 1, with the stored left still at its default.
    stampel->SetLeft(9);
    // The idle turn lets the window enable Save for the change before the caller checks it.
    idle();
    return stampel;
}

void TestStampelCommands::saveWritesWhatTheUserSees()
{
    makeWindow();
    TBrandmerk *stampel = openChanged(QStringLiteral("Credit"));
    QVERIFY(action("actSaveBrandmerk")->isEnabled());
    // While changes are unsaved, the mark file's lock flag is 1.
    QCOMPARE(lockOf(markFile(QStringLiteral("Credit"))), QStringLiteral("1"));

    // Typed in the properties window a moment ago, and saved straight away.
    action("actBrandmerkEigenschappen")->trigger();
    auto *memo = m_window->propertiesWindow()->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Photo: Studio"));
    // The stored text below can only match if Save reads the memo at once, with no idle turn
    // between typing and saving.
    action("actSaveBrandmerk")->trigger();

    QCOMPARE(storedLeft(markFile(QStringLiteral("Credit"))), 9);
    QCOMPARE(IniFile(markFile(QStringLiteral("Credit"))).readString(QStringLiteral("brandmerk"), QStringLiteral("tekst")),
             QStringLiteral("Photo: Studio"));
    QCOMPARE(lockOf(markFile(QStringLiteral("Credit"))), QStringLiteral("0"));
    QCOMPARE(stampel->Modified(), 0);
    // Save becomes disabled only after the next idle turn, not through the save itself.
    idle();
    QVERIFY(!action("actSaveBrandmerk")->isEnabled());
    QCOMPARE(m_window->settings().HeropenList, QStringList{markFile(QStringLiteral("Credit"))});
}

void TestStampelCommands::saveFailureKeepsTheChanges()
{
    makeWindow();
    TBrandmerk *stampel = openChanged(QStringLiteral("Credit"));
    // Something else took the mark file's place: it cannot be written.
    QVERIFY(QFile::remove(markFile(QStringLiteral("Credit"))));
    // A directory at the file's path makes the write fail whatever the user's permissions, so this
    // setup holds even when tests run with full rights.
    QVERIFY(QDir().mkpath(markFile(QStringLiteral("Credit"))));
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool missed = false;
    whenModalIs<QMessageBox>(
        [&](QMessageBox *box) {
            text = box->text();
            icon = box->icon();
            box->accept();
        },
        &missed);
    action("actSaveBrandmerk")->trigger();
    QVERIFY(!missed);
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY2(text.contains(markFile(QStringLiteral("Credit"))), qPrintable(text));
    // A failed save keeps the change and the unsaved count, and the editor stays open.
    QCOMPARE(stampel->Modified(), 1);
    QCOMPARE(stampel->Left(), 9);
    QCOMPARE(m_window->childCount(), 1);
}

void TestStampelCommands::saveAsNamesTheFile_data()
{
    QTest::addColumn<bool>("neverSaved");  // Save on such a stampel is Save As
    QTest::addColumn<bool>("confirm");
    QTest::newRow("another name") << false << true;
    QTest::newRow("cancelled") << false << false;
    QTest::newRow("never saved: Save asks for a name") << true << true;
    QTest::newRow("never saved, cancelled") << true << false;
}

void TestStampelCommands::saveAsNamesTheFile()
{
    QFETCH(bool, neverSaved);
    QFETCH(bool, confirm);
    makeWindow();
    TBrandmerk *stampel = nullptr;
    if (neverSaved) {
        // A FreshEditor has no file, so Save on it goes to the browser just as Save As does.
        auto *editor = new FreshEditor;
        m_window->addEditorWindow(editor)->show();
        stampel = editor->Brandmerk();
        idle();
    } else {
        stampel = openChanged(QStringLiteral("Credit"));
    }
    // These are kept to show that a cancelled browser changes neither the file name nor the
    // editor's title.
    const QString before = stampel->FileName();
    const QString title = m_window->activeEditor()->windowTitle();

    QString browserTitle;
    QString proposed;
    bool missed = false;
    whenModalIs<TfrmExplorer>(
        [&](TfrmExplorer *explorer) {
            browserTitle = explorer->windowTitle();
            proposed = explorer->SelectedFile();
            // Edit2 takes the bare name, with no folder or extension; markFile adds both for the
            // checks below.
            explorer->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("Copy"));
            explorer->findChild<QPushButton *>(QLatin1String(confirm ? "btnAction" : "btnCancel"))->click();
        },
        &missed);
    action(neverSaved ? "actSaveBrandmerk" : "actSaveAs")->trigger();
    QVERIFY(!missed);
    QCOMPARE(browserTitle, QStringLiteral("Save stampel"));
    // The browser starts at the stampel's own file.
    if (!neverSaved)
        QCOMPARE(proposed, markFile(QStringLiteral("Credit")));

    if (!confirm) {
        QCOMPARE(stampel->FileName(), before);
        QCOMPARE(stampel->Modified(), 1);
        // A cancelled browser leaves a never-saved stampel still new.
        QCOMPARE(stampel->IsNew(), neverSaved);
        QCOMPARE(m_window->activeEditor()->windowTitle(), title);
        QVERIFY(!QFileInfo::exists(markFile(QStringLiteral("Copy"))));
        return;
    }
    QCOMPARE(stampel->FileName(), markFile(QStringLiteral("Copy")));
    QCOMPARE(stampel->Modified(), 0);
    QVERIFY(!stampel->IsNew());
    QCOMPARE(m_window->activeEditor()->windowTitle(), QStringLiteral("Stampel - Copy"));
    // The fresh stampel was never moved, so it stores the default left; the opened one stores the
    // 9 set by openChanged.
    QCOMPARE(storedLeft(markFile(QStringLiteral("Copy"))), neverSaved ? TBrandmerk().Left() : 9);
    QCOMPARE(lockOf(markFile(QStringLiteral("Copy"))), QStringLiteral("0"));
    if (!neverSaved) {
        // The first file is as it was stored; the reopen list still holds
        // the file that was opened, not the copy.
        QCOMPARE(storedLeft(markFile(QStringLiteral("Credit"))), TBrandmerk().Left());
        QCOMPARE(m_window->settings().HeropenList, QStringList{markFile(QStringLiteral("Credit"))});
        // No editor holds the first file any more: its next opener is not
        // warned of edits.
        QCOMPARE(lockOf(markFile(QStringLiteral("Credit"))), QStringLiteral("0"));
    } else {
        // A stampel without a file of its own had nothing in the list, and naming it does not add
        // the copy either.
        QVERIFY(m_window->settings().HeropenList.isEmpty());
    }
}

void TestStampelCommands::saveAsRefusesAnEmptyName()
{
    makeWindow();
    TBrandmerk *stampel = openChanged(QStringLiteral("Credit"));
    QString warning;
    bool browserStayed = false;
    bool missed = false;
    whenModalIs<TfrmExplorer>(
        [&](TfrmExplorer *explorer) {
            // A name of two spaces counts as empty, so the browser warns instead of saving.
            explorer->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("  "));
            whenModalIs<QMessageBox>(
                [&, explorer](QMessageBox *box) {
                    warning = box->text();
                    box->accept();
                    whenModalIs<TfrmExplorer>(
                        [&, explorer](TfrmExplorer *again) {
                            // Pointer equality shows that the same browser came back after the
                            // warning, not a new one.
                            browserStayed = again == explorer;
                            again->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                        },
                        &missed);
                },
                &missed);
            explorer->findChild<QPushButton *>(QStringLiteral("btnAction"))->click();
        },
        &missed);
    action("actSaveAs")->trigger();
    QVERIFY(!missed);
    QVERIFY2(warning.contains(QStringLiteral("name")), qPrintable(warning));
    QVERIFY(browserStayed);
    QCOMPARE(stampel->FileName(), markFile(QStringLiteral("Credit")));
    QCOMPARE(stampel->Modified(), 1);
    // QDir::Hidden is needed because ".bmk" starts with a dot and would otherwise not be listed.
    const QStringList stored = QDir(Files::stampelFolder()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(!stored.contains(QStringLiteral(".bmk")) && !stored.contains(QStringLiteral("  .bmk")),
             qPrintable(stored.join(u' ')));
}

void TestStampelCommands::closeAllAsksAboutEachStampelInFront_data()
{
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("minimized");  // the stampel asked about first lies minimized
    QTest::newRow("Close All") << false << false;
    QTest::newRow("Close All, one minimized") << false << true;
    QTest::newRow("Exit") << true << false;
}

// Each question is about the editor in front, which it names; the answer No
// discards that stampel's changes and no other's.
void TestStampelCommands::closeAllAsksAboutEachStampelInFront()
{
    QFETCH(bool, exit);
    QFETCH(bool, minimized);
    makeWindow();
    openChanged(QStringLiteral("Credit"));
    openChanged(QStringLiteral("Studio"));
    auto *frame = m_window->findChild<QMdiArea *>(QStringLiteral("frame"));
    // Credit, opened first, is put in front before closing, yet the first question is still
    // expected to be about Studio. When minimized is set, Studio's editor is the one minimized.
    frame->setActiveSubWindow(m_window->child(0)->subWindow());
    if (minimized)
        m_window->child(1)->subWindow()->showMinimized();
    idle();

    QStringList asked;  // "question | title of the editor in front | minimized"
    // The handler is a std::function so it can name itself and register again for the second
    // question. It stops after two, so no handler is left waiting.
    std::function<void(QMessageBox *)> answer = [&](QMessageBox *box) {
        TEditorWindow *front = m_window->activeEditor();
        // The expected entries carry no " | minimized", so an editor that was minimized must be
        // brought back before its question.
        asked << box->text() + QStringLiteral(" | ") + (front ? front->windowTitle() : QString())
                     + (front && front->subWindow()->isMinimized() ? QStringLiteral(" | minimized") : QString());
        box->button(QMessageBox::No)->click();
        if (asked.size() < 2)
            whenModalIs<QMessageBox>(answer);
    };
    whenModalIs<QMessageBox>(answer);
    action(exit ? "Afsluiten1" : "actCloseAll")->trigger();
    // QTRY_COMPARE is used because the editors may close only after the trigger returns to the
    // event loop.
    QTRY_COMPARE(m_window->childCount(), 0);
    QCOMPARE(asked, (QStringList{
                        QStringLiteral("Stampel \"Studio\" has been modified. Save changes? | Stampel - Studio"),
                        QStringLiteral("Stampel \"Credit\" has been modified. Save changes? | Stampel - Credit"),
                    }));
    // Answering No cleared Credit's lock flag and left Studio's file with the default left, its
    // move discarded.
    QCOMPARE(lockOf(markFile(QStringLiteral("Credit"))), QStringLiteral("0"));
    QCOMPARE(storedLeft(markFile(QStringLiteral("Studio"))), TBrandmerk().Left());
}

void TestStampelCommands::burnSavesFirstWhenAsked()
{
    makeWindow();
    TBrandmerk *stampel = openChanged(QStringLiteral("Credit"));
    QString question;
    QString proposed;
    int leftOnDiskAtTheWizard = -1;
    bool missed = false;
    whenModalIs<QMessageBox>(
        [&](QMessageBox *box) {
            question = box->text();
            // The wizard handler is registered inside the message box handler before Yes is
            // clicked, because Yes leads on to the burn wizard.
            whenModalIs<TfrmBrandWizard>(
                [&](TfrmBrandWizard *wizard) {
                    proposed = wizard->BrandmerkFile();
                    // Reading the disk while the wizard is up shows whether the save came before
                    // the wizard opened.
                    leftOnDiskAtTheWizard = storedLeft(markFile(QStringLiteral("Credit")));
                    // Turning off the abort confirmation lets reject close the wizard without
                    // another question.
                    wizard->SetConfirmAbort(false);
                    wizard->reject();
                },
                &missed);
            box->button(QMessageBox::Yes)->click();
        },
        &missed);
    action("actBrand")->trigger();
    QVERIFY(!missed);
    QCOMPARE(question, QStringLiteral("Stampel \"Credit\" has been modified. Save changes?"));
    // Saved before the burn wizard came up, which proposes that file.
    QCOMPARE(leftOnDiskAtTheWizard, 9);
    QCOMPARE(proposed, markFile(QStringLiteral("Credit")));
    QCOMPARE(stampel->Modified(), 0);
    QCOMPARE(lockOf(markFile(QStringLiteral("Credit"))), QStringLiteral("0"));
}

QTEST_MAIN(TestStampelCommands)
#include "tst_stampelcommands.moc"
