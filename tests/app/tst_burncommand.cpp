/*
 * Drives the main window's Burn action (actBrand) through ModalScript, which answers each modal
 * window in turn with the steps it was given. Each test builds a fresh main window over a
 * temporary program folder, adds TestEditor windows as needed and triggers the action. It then
 * checks what the scripted steps recorded and what the main window's settings hold afterwards.
 * init must run before makeWindow, because the window reads the folder and the stampel.ini that
 * init writes. cleanup destroys the window before the next init replaces the folder.
 */
#include "app/frmmain.h"
#include "burn/burnfixtures.h"
#include "burnwindows/frmbranden.h"
#include "burnwindows/frmbrandwizard.h"
#include "burnwindows/modalscript.h"
#include "mainwindowtest.h"
#include "platform/files.h"
#include "desktop/testeditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

// The main window's Burn: the question about unsaved changes and its three
// answers, the stampel the wizard proposes, and the destination and folder
// the settings keep after the burn window closed.

namespace {

// Ends whatever window comes up as Escape would, noting its kind; for
// flows whose windows belong to other commands (Save, Save As).
ModalScript::Step dismissNoting(QStringList *seen)
{
    // The returned step keeps only the pointer, so the list must outlive every window the script
    // reaches. Before the window is ended, its class name is appended to the list. A QDialog is
    // rejected and any other widget is just closed.
    return [seen](QWidget *modal) {
        seen->append(QString::fromLatin1(modal->metaObject()->className()));
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

} // namespace

class TestBurnCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void modifiedStampel_data();
    void modifiedStampel();
    void noEditorProposesNoStampel();
    void keepsDestinationAndFolder();

private:
    TfrmMain *makeWindow();
    TestEditor *addEditor(const QString &name);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TfrmMain> m_window;
};

void TestBurnCommand::init()
{
    // A new temporary folder for each test, so no test sees another's ini or stampel files.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    Files::setProgramFolder(m_folder->path());
    QFile ini(m_folder->filePath(QStringLiteral("stampel.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // tip=0 keeps the start-up tip away. The burning destination, <folder>/last, is what the
    // wizard must offer when no other destination was chosen (checked in
    // noEditorProposesNoStampel).
    ini.write("[setting]\ntip=0\n[burning]\ndestination=" + m_folder->path().toUtf8() + "/last\n");
    ini.close();
    // Relative paths the program uses then resolve inside the temporary folder.
    QDir::setCurrent(m_folder->path());
}

void TestBurnCommand::cleanup()
{
    // Only the window is reset here; the old folder is replaced by the next init's make_unique.
    m_window.reset();
}

TfrmMain *TestBurnCommand::makeWindow()
{
    // Only a warning: QVERIFY returns without a value, so it cannot be used in a function that
    // returns a pointer.
    if (!showMainWindow(m_window))
        qWarning("main window not exposed");
    return m_window.get();
}

TestEditor *TestBurnCommand::addEditor(const QString &name)
{
    auto *editor = new TestEditor(name);
    QMdiSubWindow *window = m_window->addEditorWindow(editor);
    window->show();
    // The Burn command works on the active editor, so the new one is made active explicitly.
    m_window->findChild<QMdiArea *>()->setActiveSubWindow(window);
    return editor;
}

void TestBurnCommand::modifiedStampel_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("wizardShown");
    // For each answer, the test expects whether the burn wizard appears.
    QTest::newRow("Cancel: nothing is burnt") << QMessageBox::Cancel << false;
    QTest::newRow("No: the stored file is burnt") << QMessageBox::No << true;
    // Save does not get the stampel saved here (the test's stampel has no
    // writable mark file): still modified, nothing is burnt.
    QTest::newRow("Yes, still modified after Save") << QMessageBox::Yes << false;
}

void TestBurnCommand::modifiedStampel()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, wizardShown);
    makeWindow();
    TestEditor *editor = addEditor(QStringLiteral("A"));
    editor->Brandmerk()->SetLeft(9);
    QVERIFY(editor->Brandmerk()->Modified());

    QString proposed;
    bool wizard = false;
    QStringList others;
    // The first step presses the fetched answer on the "modified" question. Four more steps
    // follow, each taking whatever window comes next: a burn wizard is recorded and closed, and
    // any other window is dismissed, with its class noted in others.
    ModalScript script({ModalScript::press(answer)});
    for (int i = 0; i < 4; ++i) {
        script.add([&](QWidget *modal) {
            if (auto *w = qobject_cast<TfrmBrandWizard *>(modal)) {
                wizard = true;
                proposed = w->BrandmerkFile();
                w->close();
            } else {
                dismissNoting(&others)(modal);
            }
        });
    }
    // trigger() runs the whole flow, including every modal window the script answers, before it
    // returns.
    m_window->findChild<QAction *>(QStringLiteral("actBrand"))->trigger();
    QCOMPARE(script.messages().value(0), QStringLiteral("Stampel has been modified. Save changes?"));
    QCOMPARE(wizard, wizardShown);
    if (wizardShown)
        QCOMPARE(proposed, QStringLiteral("/stampels/A.bmk"));
    // Under every answer the stampel is still modified: Cancel and No never save, and Save fails
    // for this stampel.
    QCOMPARE(editor->Brandmerk()->Modified(), 1);
}

void TestBurnCommand::noEditorProposesNoStampel()
{
    makeWindow();
    QString proposed = QStringLiteral("unset");
    QString destination;
    // A single step, which must be used: no question comes first, because no editor is open.
    ModalScript script({ModalScript::on<TfrmBrandWizard>([&](TfrmBrandWizard *w) {
        proposed = w->BrandmerkFile();
        destination = w->GetDestinationFolder();
        // ConfirmAbort must succeed for the wizard to be closed without burning.
        QVERIFY(w->ConfirmAbort());
        w->close();
    })});
    m_window->findChild<QAction *>(QStringLiteral("actBrand"))->trigger();
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(proposed, QString());
    // The destination comes straight from the ini written in init.
    QCOMPARE(destination, m_folder->path() + QStringLiteral("/last"));
}

void TestBurnCommand::keepsDestinationAndFolder()
{
    makeWindow();
    TestEditor *editor = addEditor(QStringLiteral("Mark"));
    const QString mark = m_folder->filePath(QStringLiteral("markfile/Mark.bmk"));
    QDir().mkpath(QFileInfo(mark).path());
    TBrandmerk stored;
    burnfixtures::logoStampel(stored, 16, 10, akRight | akBottom);
    // The stampel is written to a real mark file, so the burn window has a file to load.
    stored.SaveToFile(mark);
    editor->Brandmerk()->SetFileName(mark);
    // Marked unmodified, so Burn asks no question and the script starts with the wizard.
    editor->Brandmerk()->Changed(0);
    const QString chosen = m_folder->filePath(QStringLiteral("chosen"));
    const QString later = m_folder->filePath(QStringLiteral("later"));
    const QString browsed = m_folder->filePath(QStringLiteral("photos"));
    QDir().mkpath(browsed);
    // "later" exists before it is chosen, so setting it raises no creation question; "chosen" does
    // not, hence the Yes step that follows.
    QDir().mkpath(later);

    QString loaded;
    ModalScript script({ModalScript::on<TfrmBrandWizard>([&](TfrmBrandWizard *w) {
                            // The first Next goes to the destination page, and the second one,
                            // after the folder is set, finishes the wizard.
                            w->findChild<QAbstractButton *>(QStringLiteral("btnNext"))->click();
                            w->SetDestinationFolder(chosen);
                            w->findChild<QAbstractButton *>(QStringLiteral("btnNext"))->click();
                        }),
                        ModalScript::press(QMessageBox::Yes), // create "chosen"
                        ModalScript::on<TfrmBranden>([&](TfrmBranden *window) {
                            loaded = window->brandmerkFile();
                            QCOMPARE(window->destination(), chosen);
                            // The settings already hold the wizard's destination while the burn
                            // window is open.
                            QCOMPARE(m_window->settings().BurnDestination, chosen);
                            window->setCurrentFolder(browsed);
                            window->SetDestination(later);
                            // Button1 closes the burn window. The destination and folder changed
                            // inside it must reach the settings by then.
                            window->findChild<QAbstractButton *>(QStringLiteral("Button1"))->click();
                        })});
    m_window->findChild<QAction *>(QStringLiteral("actBrand"))->trigger();
    // All three steps were used, so each expected window came up in this order.
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(loaded, mark);
    QVERIFY(QFileInfo(chosen).isDir());
    QCOMPARE(m_window->settings().BurnDestination, later);
    QCOMPARE(m_window->settings().BurnSearchPath, browsed);
}

QTEST_MAIN(TestBurnCommand)
#include "tst_burncommand.moc"
