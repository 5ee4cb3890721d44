/*
 * Tests the new-stampel wizard as a user drives it, one fresh program folder per test. Most tests
 * show the wizard without a modal loop, fill its name and click "Next >" and "< Back", calling
 * idle() where the wizard updates its buttons between user actions. Tests that need its own
 * Execute loop, the image file dialog, the stampel browser or a message box register a whenModalIs
 * callback first, because the triggering call blocks until that window closes. The missed flag
 * reports a window that never appeared. Page numbers run from the name page (0) through kind (1)
 * and text (2) to the last page (3), and a logo skips the text page.
 */
#include "desktop/frmexplorer.h"
#include "editor/frmwizard.h"
#include "desktop/explorerfixture.h"
#include "model/brandmerk.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "support/filedialog.h"
#include "support/files.h"
#include "support/idle.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using explorerfixture::whenModalIs;

// The new-stampel wizard as a user drives it: its pages and the buttons
// that move between them, the logo's picture, the abort question and the
// last page's saving through the stampel browser.
class TestWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nameEnablesNext_data();
    void nameEnablesNext();
    void pagesFollowTheKind_data();
    void pagesFollowTheKind();
    void kindPageStates();
    void textPageBorrowsTheTextPanel_data();
    void textPageBorrowsTheTextPanel();
    void saveAsThroughTheBrowser_data();
    void saveAsThroughTheBrowser();
    void previewFitsTheFrame_data();
    void previewFitsTheFrame();
    void selectImageThroughTheDialog();
    void unreadableImageIsReported_data();
    void unreadableImageIsReported();
    void escapeAsksBeforeAborting_data();
    void escapeAsksBeforeAborting();
    void closeBoxAsksToo();
    void focusGoesToTheName();
    void everyControlHasAName();

private:
    // All stampel files of a test are written into this folder, which init creates and the cancel
    // tests expect to stay empty.
    QString stampels() const { return m_root->filePath(QStringLiteral("markfile")); }
    QString picture(const QString &name) const { return m_root->filePath(name); }
    // A wizard shown without a modal loop of its own, as the tests drive it.
    std::unique_ptr<TfrmWizard> showWizard();
    // qFatal stops the whole run on a renamed or missing control, instead of letting a null
    // pointer crash a later step.
    template <class T>
    static T *control(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    static QPushButton *button(QWidget *window, const char *name) { return control<QPushButton>(window, name); }
    // Lets the program be idle once, as it is between the user's actions.
    static void idle();
    // A picture file of `size` in the type its name says.
    void writePicture(const QString &name, QSize size);

    // Recreated in init and destroyed in cleanup, so every test function starts from an empty
    // program folder.
    std::unique_ptr<ProgramFolder> m_root;
};

void TestWizard::init()
{
    // The stampel folder has to exist before any test reaches the "Save as" browser or checks that
    // nothing was written.
    m_root = std::make_unique<ProgramFolder>();
    QVERIFY(QDir().mkpath(stampels()));
}

void TestWizard::cleanup()
{
    m_root.reset();
}

std::unique_ptr<TfrmWizard> TestWizard::showWizard()
{
    auto wizard = std::make_unique<TfrmWizard>();
    wizard->show();
    // The wait keeps focus and visibility checks from running before the window manager has put
    // the window on screen.
    if (!QTest::qWaitForWindowExposed(wizard.get()))
        qFatal("wizard not shown");
    idle();
    return wizard;
}

void TestWizard::idle()
{
    letProgramIdle();
}

void TestWizard::writePicture(const QString &name, QSize size)
{
    // QImage::save picks the file format from the name's suffix, so "logo.png" becomes a PNG of
    // one flat colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QVERIFY(image.save(picture(name)));
}

void TestWizard::nameEnablesNext_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("problemShown");
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("one character") << QStringLiteral("a") << true << false;
    QTest::newRow("with spaces and dots") << QStringLiteral("Credit line 2026") << true << false;
    // A name is no path into another folder.
    QTest::newRow("slash") << QStringLiteral("../elsewhere") << false << true;
}

void TestWizard::nameEnablesNext()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QFETCH(bool, problemShown);
    const auto wizard = showWizard();
    auto *edit = control<QLineEdit>(wizard.get(), "edtNewPictureName");
    edit->setFocus();
    QTest::keyClicks(edit, name);
    idle();
    // The Next state is only refreshed when the program is idle, which is why idle() comes between
    // typing and this check.
    QCOMPARE(button(wizard.get(), "btnNext")->isEnabled(), enabled);
    // Only a name the wizard refuses shows the problem label; an empty name disables Next without
    // it.
    QCOMPARE(control<QLabel>(wizard.get(), "lblNameProblem")->isVisible(), problemShown);
    QVERIFY(!button(wizard.get(), "btnBack")->isEnabled());
    // Typing a name writes nothing anywhere: the stampel has no file yet.
    QVERIFY(wizard->Brandmerk()->FileName().isEmpty());

    // Enter presses "Next >" when it may be pressed.
    QTest::keyClick(edit, Qt::Key_Return);
    // Return moves to the kind page only where Next was enabled; elsewhere the wizard stays on the
    // name page.
    QCOMPARE(wizard->page(), enabled ? int(TfrmWizard::KindPage) : int(TfrmWizard::NamePage));
}

void TestWizard::pagesFollowTheKind_data()
{
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QList<int>>("forward");
    QTest::addColumn<QList<int>>("back");
    // The text kind visits all four pages, while the logo kind jumps from kind (1) straight to the
    // last page (3), both going and coming back.
    QTest::newRow("text") << false << QList<int>{0, 1, 2, 3} << QList<int>{3, 2, 1, 0};
    QTest::newRow("logo") << true << QList<int>{0, 1, 3} << QList<int>{3, 1, 0};
}

void TestWizard::pagesFollowTheKind()
{
    QFETCH(bool, logo);
    QFETCH(QList<int>, forward);
    QFETCH(QList<int>, back);
    writePicture(QStringLiteral("logo.png"), QSize(60, 40));
    const auto wizard = showWizard();
    control<QLineEdit>(wizard.get(), "edtNewPictureName")->setText(QStringLiteral("Mine"));
    QPushButton *next = button(wizard.get(), "btnNext");
    QPushButton *backButton = button(wizard.get(), "btnBack");

    QList<int> pages{wizard->page()};
    // The cap of 6 ends the walk if Next never reaches the last page, so a broken route fails the
    // comparison instead of looping forever.
    while (wizard->page() != TfrmWizard::FinishPage && pages.size() < 6) {
        if (wizard->page() == TfrmWizard::KindPage) {
            if (logo) {
                control<QRadioButton>(wizard.get(), "rbImage")->click();
                QVERIFY(wizard->SelectImage(picture(QStringLiteral("logo.png"))));
            }
        } else if (wizard->page() == TfrmWizard::TextPage) {
            idle();
            // The text page is the one place where Next starts disabled, until the stampel has
            // text.
            QVERIFY(!next->isEnabled());  // no text yet
            wizard->Brandmerk()->SetTekst(QStringLiteral("Photo: A. Tester"));
        }
        idle();
        // The page number is printed on failure, to show which page left Next disabled.
        QVERIFY2(next->isEnabled(), qPrintable(QString::number(wizard->page())));
        QCOMPARE(next->text(), QStringLiteral("Next >"));
        next->click();
        pages << wizard->page();
    }
    QCOMPARE(pages, forward);
    idle();
    QCOMPARE(next->text(), QStringLiteral("Save as"));
    QVERIFY(next->isEnabled());
    // MarkType is 1 for a logo and 0 for text, as chosen on the kind page.
    QCOMPARE(wizard->Brandmerk()->MarkType, logo ? 1 : 0);

    pages = {wizard->page()};
    // The same cap guards the way back, which must end on the name page with Back disabled.
    while (wizard->page() != TfrmWizard::NamePage && pages.size() < 6) {
        idle();
        QVERIFY(backButton->isEnabled());
        backButton->click();
        pages << wizard->page();
    }
    QCOMPARE(pages, back);
    idle();
    QVERIFY(!backButton->isEnabled());
    QCOMPARE(next->text(), QStringLiteral("Next >"));
}

void TestWizard::kindPageStates()
{
    writePicture(QStringLiteral("logo.png"), QSize(300, 200));
    const auto wizard = showWizard();
    control<QLineEdit>(wizard.get(), "edtNewPictureName")->setText(QStringLiteral("Mine"));
    QPushButton *next = button(wizard.get(), "btnNext");
    QPushButton *select = button(wizard.get(), "btnSelect");
    auto *preview = control<QLabel>(wizard.get(), "Image7");
    next->click();
    idle();
    QCOMPARE(control<QGroupBox>(wizard.get(), "rgBMtype")->title(), QStringLiteral("Type of stampel"));
    QVERIFY(control<QRadioButton>(wizard.get(), "rbText")->isChecked());
    QVERIFY(!select->isEnabled());
    QVERIFY(next->isEnabled());

    // A logo without its picture cannot go on.
    control<QRadioButton>(wizard.get(), "rbImage")->click();
    idle();
    QVERIFY(select->isEnabled());
    // Choosing a logo enables Select and disables Next until a picture has been read.
    QVERIFY(!next->isEnabled());
    QCOMPARE(wizard->Brandmerk()->MarkType, 1);

    QVERIFY(wizard->SelectImage(picture(QStringLiteral("logo.png"))));
    idle();
    QVERIFY(next->isEnabled());
    QVERIFY(preview->isVisible());
    // Reading the picture sets the stampel's size from it, 300 × 200 here.
    QCOMPARE(wizard->Brandmerk()->Width(), 300);
    QCOMPARE(wizard->Brandmerk()->Height(), 200);
    QCOMPARE(wizard->Brandmerk()->Logo.width(), 300);
    QCOMPARE(wizard->Brandmerk()->LogoFileName, picture(QStringLiteral("logo.png")));

    // Back to text: the picture's size stays the stampel's.
    control<QRadioButton>(wizard.get(), "rbText")->click();
    idle();
    QVERIFY(!select->isEnabled());
    QVERIFY(!preview->isVisible());
    QVERIFY(next->isEnabled());
    QCOMPARE(wizard->Brandmerk()->MarkType, 0);
    // Switching back to text keeps the picture's width instead of resetting it.
    QCOMPARE(wizard->Brandmerk()->Width(), 300);
    next->click();
    QCOMPARE(wizard->page(), int(TfrmWizard::TextPage));
}

void TestWizard::textPageBorrowsTheTextPanel_data()
{
    QTest::addColumn<QSize>("picture");  // chosen as logo first, then Text again; empty for none
    QTest::addColumn<QSize>("shown");
    const TBrandmerk fresh;
    // Without a picture the spin boxes show whatever a default-constructed TBrandmerk holds, so
    // the expected size is read from one.
    QTest::newRow("a new stampel's size") << QSize() << QSize(fresh.Width(), fresh.Height());
    QTest::newRow("the picture's size, kept") << QSize(300, 200) << QSize(300, 200);
}

void TestWizard::textPageBorrowsTheTextPanel()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    const auto wizard = showWizard();
    // The window is activated so that the memo can really receive focus on the text page.
    wizard->activateWindow();
    control<QLineEdit>(wizard.get(), "edtNewPictureName")->setText(QStringLiteral("Mine"));
    QPushButton *next = button(wizard.get(), "btnNext");
    next->click();
    if (picture.isValid()) {
        writePicture(QStringLiteral("logo.png"), picture);
        control<QRadioButton>(wizard.get(), "rbImage")->click();
        QVERIFY(wizard->SelectImage(this->picture(QStringLiteral("logo.png"))));
        control<QRadioButton>(wizard.get(), "rbText")->click();
    }
    next->click();
    QCOMPARE(wizard->page(), int(TfrmWizard::TextPage));

    // The properties window's own controls, on the page and acting on the
    // wizard's stampel.
    auto *memo = control<QPlainTextEdit>(wizard.get(), "Memo1");
    auto *width = control<QSpinBox>(wizard.get(), "edtWidth");
    auto *height = control<QSpinBox>(wizard.get(), "edtHeight");
    QVERIFY(memo->isVisible());
    // QTRY_COMPARE retries for a while, since focus reaches the memo after the page switch.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(memo));
    QCOMPARE(QSize(width->value(), height->value()), shown);
    idle();
    QVERIFY(!next->isEnabled());

    QTest::keyClicks(memo, QStringLiteral("Photo:"));
    QTest::keyClick(memo, Qt::Key_Return);  // a new line, not "Next >"
    QTest::keyClicks(memo, QStringLiteral("A. Tester"));
    QCOMPARE(wizard->page(), int(TfrmWizard::TextPage));
    idle();
    QVERIFY(next->isEnabled());
    // Lines are kept as the mark file stores them.
    QCOMPARE(wizard->Brandmerk()->Tekst(), QStringLiteral("Photo:\r\nA. Tester"));
    // The spin box writes straight through to the wizard's stampel, without waiting for an idle
    // pass.
    width->setValue(420);
    QCOMPARE(wizard->Brandmerk()->Width(), 420);

    // Typed and gone on at once: the text goes with it.
    memo->selectAll();
    // Next is clicked without idle() in between, so the wizard must take the memo's text when it
    // leaves the page.
    QTest::keyClicks(memo, QStringLiteral("X"));
    next->click();
    QCOMPARE(wizard->page(), int(TfrmWizard::FinishPage));
    QCOMPARE(wizard->Brandmerk()->Tekst(), QStringLiteral("X"));
    button(wizard.get(), "btnBack")->click();
    QCOMPARE(memo->toPlainText(), QStringLiteral("X"));
}

void TestWizard::saveAsThroughTheBrowser_data()
{
    QTest::addColumn<bool>("logo");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("text, saved") << false << true;
    QTest::newRow("logo, saved") << true << true;
    QTest::newRow("browser cancelled") << false << false;
}

void TestWizard::saveAsThroughTheBrowser()
{
    QFETCH(bool, logo);
    QFETCH(bool, confirm);
    writePicture(QStringLiteral("logo.png"), QSize(60, 40));
    const auto wizard = showWizard();
    // The name holds a space and an ampersand, and it comes back unchanged as the proposed file
    // name.
    control<QLineEdit>(wizard.get(), "edtNewPictureName")->setText(QStringLiteral("Studio & Sons"));
    QPushButton *next = button(wizard.get(), "btnNext");
    next->click();
    // A logo stays on the kind page, where the next click leads to the last page; text takes one
    // more click to reach the text page first.
    if (logo) {
        control<QRadioButton>(wizard.get(), "rbImage")->click();
        QVERIFY(wizard->SelectImage(picture(QStringLiteral("logo.png"))));
    } else {
        next->click();
        control<QPlainTextEdit>(wizard.get(), "Memo1")->setPlainText(QStringLiteral("Photo: Studio"));
        idle();
    }
    next->click();
    QCOMPARE(wizard->page(), int(TfrmWizard::FinishPage));
    idle();
    QCOMPARE(next->text(), QStringLiteral("Save as"));

    // Files::withSeparator adds the separator to the folder path before the name and the ".bmk"
    // suffix are appended.
    const QString markFile = Files::withSeparator(stampels()) + QStringLiteral("Studio & Sons.bmk");
    QString actionText;
    QString proposed;
    bool missed = false;
    // The browser is modal, so its callback is registered before the key press that opens it.
    whenModalIs<TfrmExplorer>(
        [&](TfrmExplorer *explorer) {
            actionText = explorer->findChild<QPushButton *>(QStringLiteral("btnAction"))->text();
            proposed = explorer->SelectedFile();
            explorer->findChild<QPushButton *>(QLatin1String(confirm ? "btnAction" : "btnCancel"))->click();
        },
        &missed);
    // Space on the focused "Save as" button presses it, the way a keyboard user would.
    QTest::keyClick(next, Qt::Key_Space);
    QVERIFY(!missed);
    QCOMPARE(actionText, QStringLiteral("Finish"));
    QCOMPARE(proposed, markFile);

    if (!confirm) {
        // Still on the last page, ready to try again; nothing written.
        idle();
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->page(), int(TfrmWizard::FinishPage));
        QVERIFY(next->isEnabled());
        QCOMPARE(next->text(), QStringLiteral("Save as"));
        QVERIFY(!wizard->Finished());
        QVERIFY(QDir(stampels()).isEmpty());
        return;
    }
    QVERIFY(wizard->Finished());
    QVERIFY(!wizard->isVisible());
    QCOMPARE(wizard->result(), int(QDialog::Accepted));
    const TBrandmerk *stampel = wizard->Brandmerk();
    QCOMPARE(stampel->FileName(), markFile);
    QVERIFY(!stampel->IsNew());
    QCOMPARE(stampel->Modified(), 0);

    // What a later open reads back: the kind, the text or the picture's
    // size, and the white background as the 254 a stampel keeps it as.
    TBrandmerk stored;
    stored.LoadFromFile(markFile);
    QCOMPARE(stored.MarkType, logo ? 1 : 0);
    QCOMPARE(stored.Tekst(), logo ? QString() : QStringLiteral("Photo: Studio"));
    QCOMPARE(stored.Color(), TColor(0x00FEFEFE));
    if (logo)
        QCOMPARE(QSize(stored.Logo.width(), stored.Logo.height()), QSize(60, 40));
    // The stored status has its modified key written as "0", matching Modified() on the saved
    // stampel.
    QCOMPARE(IniFile(markFile).readString(QStringLiteral("status"), QStringLiteral("modified")), QStringLiteral("0"));
}

void TestWizard::previewFitsTheFrame_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown");
    // y 12 is (89 − 64) / 2 = 12.5 truncated, so the preview is centred in the frame's height.
    QTest::newRow("300 x 200 in 1 % steps") << QSize(300, 200) << QRect(0, 12, 97, 64);
    QTest::newRow("exactly the frame") << QSize(97, 89) << QRect(0, 0, 97, 89);
    // A picture one pixel over the frame's width is shrunk in both directions, its height from 89
    // to 88.
    QTest::newRow("one pixel too wide") << QSize(98, 89) << QRect(0, 0, 97, 88);
    // A picture smaller than the frame keeps its size and is centred with truncation: (97 − 40) /
    // 2 = 28 and (89 − 30) / 2 = 29.
    QTest::newRow("small stays, centred") << QSize(40, 30) << QRect(28, 29, 40, 30);
    // Shrinking 100 × 1000 to 89 pixels high would leave well under one pixel of width, yet one
    // column stays, placed at (97 − 1) / 2 = 48.
    QTest::newRow("tall and thin keeps a line") << QSize(100, 1000) << QRect(48, 0, 1, 89);
}

void TestWizard::previewFitsTheFrame()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);
    QCOMPARE(TfrmWizard::previewRect(picture), shown);
}

void TestWizard::selectImageThroughTheDialog()
{
    writePicture(QStringLiteral("logo.png"), QSize(300, 200));
    const auto wizard = showWizard();
    control<QLineEdit>(wizard.get(), "edtNewPictureName")->setText(QStringLiteral("Mine"));
    button(wizard.get(), "btnNext")->click();
    control<QRadioButton>(wizard.get(), "rbImage")->click();
    idle();

    QString title;
    QStringList filters;
    bool missed = false;
    whenModalIs<QFileDialog>(
        [&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            chooseInFileDialog(dialog, picture(QStringLiteral("logo.png")));
        },
        &missed);
    button(wizard.get(), "btnSelect")->click();
    QVERIFY(!missed);
    QCOMPARE(title, QStringLiteral("Select image"));
    // The dialog's filters must equal the list the wizard publishes; this test takes the first of
    // the 11 to be the catch-all entry.
    QCOMPARE(filters, TfrmWizard::pictureFilters());
    QCOMPARE(filters.size(), 11);
    QVERIFY(filters.first().startsWith(QStringLiteral("All (")));

    QCOMPARE(wizard->Brandmerk()->LogoFileName, picture(QStringLiteral("logo.png")));
    QCOMPARE(wizard->Brandmerk()->Width(), 300);
    auto *preview = control<QLabel>(wizard.get(), "Image7");
    auto *frame = control<QWidget>(wizard.get(), "Panel2");
    // The preview lies in the frame's 97 × 89 inside, as the steps fit it.
    const QRect inside = frame->contentsRect();
    // previewRect works inside the frame's contents, so the widget's geometry is that rectangle
    // moved by the contents' top-left corner.
    QCOMPARE(preview->geometry(), QRect(0, 12, 97, 64).translated(inside.topLeft()));
    QCOMPARE(inside.size(), QSize(97, 89));

    // A cancelled dialog changes nothing.
    whenModalIs<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); }, &missed);
    button(wizard.get(), "btnSelect")->click();
    QVERIFY(!missed);
    QCOMPARE(wizard->Brandmerk()->LogoFileName, picture(QStringLiteral("logo.png")));
}

void TestWizard::unreadableImageIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // The file begins like a PNG but is cut short after its header bytes, so reading it fails.
    QTest::newRow("damaged PNG") << QStringLiteral("broken.png") << QByteArray("\x89PNG\r\n\x1a\nnot really");
    // Offered by the filters, but not a kind the program reads.
    QTest::newRow("icon") << QStringLiteral("logo.ico") << QByteArray(64, '\0');
}

void TestWizard::unreadableImageIsReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    writeFile(picture(name), content);
    writePicture(QStringLiteral("good.png"), QSize(50, 50));
    const auto wizard = showWizard();
    control<QLineEdit>(wizard.get(), "edtNewPictureName")->setText(QStringLiteral("Mine"));
    button(wizard.get(), "btnNext")->click();
    control<QRadioButton>(wizard.get(), "rbImage")->click();
    QVERIFY(wizard->SelectImage(picture(QStringLiteral("good.png"))));

    QString text;
    QString detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool missed = false;
    whenModalIs<QMessageBox>(
        [&](QMessageBox *box) {
            text = box->text();
            detail = box->informativeText();
            icon = box->icon();
            box->accept();
        },
        &missed);
    // SelectImage returns false after showing the box, which the callback has already accepted by
    // the time the call returns.
    QVERIFY(!wizard->SelectImage(picture(name)));
    QVERIFY(!missed);
    QCOMPARE(text, QStringLiteral("Error reading image"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY2(detail.contains(picture(name)), qPrintable(detail));
    // The picture chosen before stays, and so does the page.
    QCOMPARE(wizard->Brandmerk()->LogoFileName, picture(QStringLiteral("good.png")));
    QCOMPARE(wizard->Brandmerk()->Width(), 50);
    QCOMPARE(wizard->page(), int(TfrmWizard::KindPage));
}

void TestWizard::escapeAsksBeforeAborting_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("name") << int(TfrmWizard::NamePage);
    QTest::newRow("kind") << int(TfrmWizard::KindPage);
    QTest::newRow("text") << int(TfrmWizard::TextPage);
    QTest::newRow("finish") << int(TfrmWizard::FinishPage);
}

void TestWizard::escapeAsksBeforeAborting()
{
    QFETCH(int, page);
    TfrmWizard wizard;
    control<QLineEdit>(&wizard, "edtNewPictureName")->setText(QStringLiteral("Mine"));
    // Text is set beforehand so that Next works on the text page and the loop below can reach the
    // last page.
    wizard.Brandmerk()->SetTekst(QStringLiteral("Photo"));
    QStringList questions;
    int pageAfterNo = -1;
    bool visibleAfterNo = false;
    bool missed = false;
    whenModalIs<TfrmWizard>(
        [&](TfrmWizard *shown) {
            // Inside the wizard's own modal loop, Next is clicked until the row's page is reached.
            while (shown->page() < page)
                button(shown, "btnNext")->click();
            // Esc, answered No: the wizard stays where it was.
            whenModalIs<QMessageBox>(
                [&](QMessageBox *box) {
                    questions << box->text();
                    QTest::keyClick(box, Qt::Key_Escape);
                },
                &missed);
            // Escape goes to the focused widget if there is one, otherwise to the wizard itself;
            // the answer box's callback is already in place.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Escape);
            pageAfterNo = shown->page();
            visibleAfterNo = shown->isVisible();
            // Esc again, answered Yes.
            whenModalIs<QMessageBox>(
                [&](QMessageBox *box) {
                    questions << box->text();
                    box->button(QMessageBox::Yes)->click();
                },
                &missed);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Escape);
        },
        &missed);
    // Execute returns false once the abort is confirmed.
    QVERIFY(!wizard.Execute());
    QVERIFY(!missed);
    QCOMPARE(questions, (QStringList{"Do you really want to abort?", "Do you really want to abort?"}));
    QCOMPARE(pageAfterNo, page);
    QVERIFY(visibleAfterNo);
    QVERIFY(!wizard.Finished());
    QVERIFY(QDir(stampels()).isEmpty());
}

void TestWizard::closeBoxAsksToo()
{
    const auto wizard = showWizard();
    int asked = 0;
    bool missed = false;
    whenModalIs<QMessageBox>(
        [&](QMessageBox *box) {
            ++asked;
            box->button(QMessageBox::No)->click();
        },
        &missed);
    // close() returns false because the No answer keeps the close event from closing the window.
    QVERIFY(!wizard->close());
    QVERIFY(!missed);
    QCOMPARE(asked, 1);
    QVERIFY(wizard->isVisible());

    whenModalIs<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }, &missed);
    // The Cancel button asks the same question; only Yes hides the wizard with a Rejected result.
    button(wizard.get(), "btnCancel")->click();
    QVERIFY(!missed);
    QVERIFY(!wizard->isVisible());
    QCOMPARE(wizard->result(), int(QDialog::Rejected));
}

void TestWizard::focusGoesToTheName()
{
    TfrmWizard wizard;
    QWidget *focused = nullptr;
    bool missed = false;
    whenModalIs<TfrmWizard>(
        [&](TfrmWizard *shown) {
            // The timer gives the focus a moment after the window came up.
            QTest::qWait(300);
            focused = QApplication::focusWidget();
            // reject() asks whether to abort as well, so a Yes answer is registered before it is
            // called.
            whenModalIs<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }, &missed);
            shown->reject();
        },
        &missed);
    wizard.Execute();
    QVERIFY(!missed);
    QCOMPARE(focused, control<QLineEdit>(&wizard, "edtNewPictureName"));
}

void TestWizard::everyControlHasAName()
{
    writePicture(QStringLiteral("logo.png"), QSize(60, 40));
    const auto wizard = showWizard();
    control<QLineEdit>(wizard.get(), "edtNewPictureName")->setText(QStringLiteral("Mine"));
    // Each pass checks the controls visible on one page, then sets the page up so that Next can
    // leave it; the last page is checked and not left.
    for (int page = TfrmWizard::NamePage; page <= TfrmWizard::FinishPage; ++page) {
        idle();
        for (QWidget *widget : wizard->findChildren<QWidget *>()) {
            // Only controls a user can reach with Tab need a name for a screen reader.
            if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
                continue;
            // A spin box's inner edit is part of the spin box, which a
            // screen reader names.
            if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        }
        // Choosing a logo and going back to text leaves the text route, while the Select button
        // and the preview have still been used once.
        if (page == TfrmWizard::KindPage) {
            control<QRadioButton>(wizard.get(), "rbImage")->click();
            QVERIFY(wizard->SelectImage(picture(QStringLiteral("logo.png"))));
            control<QRadioButton>(wizard.get(), "rbText")->click();
        }
        if (page == TfrmWizard::TextPage)
            wizard->Brandmerk()->SetTekst(QStringLiteral("Photo"));
        if (page != TfrmWizard::FinishPage)
            button(wizard.get(), "btnNext")->click();
    }
}

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
