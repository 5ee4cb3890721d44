#include "app/editorwindow.h"
#include "app/frmmain.h"
#include "editor/explorerfixture.h"
#include "editor/frmexplorer.h"
#include "editor/frmwizard.h"
#include "model/brandmerk.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "support/files.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using explorerfixture::lockOf;
using explorerfixture::whenModalIs;

// The main window's commands that make and store stampels: New through the
// wizard, and what the editor shows afterwards.
class TestStampelCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newThroughTheWizard();
    void newGivenUpChangesNothing();

private:
    QString markFile(const QString &name) const
    {
        return Files::withSeparator(Files::stampelFolder()) + name + QStringLiteral(".bmk");
    }
    void makeWindow();
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }
    // Lets the program be idle once, as it is between the user's actions.
    static void idle()
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<TfrmMain> m_window;
};

void TestStampelCommands::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    writeFile(m_folder->filePath(QStringLiteral("stampel.ini")), "[setting]\ntip=0\n");
}

void TestStampelCommands::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void TestStampelCommands::makeWindow()
{
    m_window = std::make_unique<TfrmMain>();
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestStampelCommands::newThroughTheWizard()
{
    makeWindow();
    QString browserTitle;
    QString actionText;
    QString proposed;
    bool missed = false;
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
    action("actNewBrandmerk")->trigger();
    QVERIFY(!missed);
    QCOMPARE(browserTitle, QStringLiteral("Save stampel"));
    QCOMPARE(actionText, QStringLiteral("Finish"));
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

QTEST_MAIN(TestStampelCommands)
#include "tst_stampelcommands.moc"
