/*
 * Drives the burn wizard (TfrmBrandWizard) and the output-format dialog (TfrmFormaatDialog)
 * through their real widgets, which it finds by object name, so renaming a widget in either form
 * breaks these tests. initTestCase makes a temporary program folder holding a markfile stampel
 * folder with one mark file, and m_dir and m_mark then feed both the data functions and the tests.
 * Steps for modal windows and message boxes are queued in a ModalScript before the blocking
 * Execute() or click() that opens them. The message texts the script collects are compared
 * afterwards. Most tests set up a state with setChecked, setText or SetPage and then read enabled,
 * checked and focus states or the dialog's results.
 */
#include "burnwindows/frmbrandwizard.h"
#include "burnwindows/frmformaatdialog.h"
#include "burnwindows/modalscript.h"
#include "desktop/frmexplorer.h"
#include "platform/files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

// The two dialogs around a burn: the burn wizard (its forward button's
// rules, the destination question, Cancel with and without its question)
// and the output-format dialog (its defaults, what each choice yields, which
// choices a type allows, and its keyboard use).

class TestBrandWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void forwardNeedsAnExistingMarkFile_data();
    void forwardNeedsAnExistingMarkFile();
    void stampelShowsByItsNameInTheStampelFolder_data();
    void stampelShowsByItsNameInTheStampelFolder();
    void pagesAndTheirButtons();
    void pickedStampelTakesTheFocusForward();
    void picksTheStampelInTheBrowser();
    void finishesOnAnExistingFolder();
    void missingDestination_data();
    void missingDestination();
    void typedDestinationBecomesAbsolute_data();
    void typedDestinationBecomesAbsolute();
    void cancel_data();
    void cancel();
    void closeBoxEndsWithoutQuestion();

    void formatDefaults_data();
    void formatDefaults();
    void formatTypesOnlyWithSaveAs();
    void formatQualityAndResize();
    void formatChoicesFollowTheType_data();
    void formatChoicesFollowTheType();
    void formatByKeyboard_data();
    void formatByKeyboard();
    void formatTabReachesEveryChoice();

private:
    // Names are relative to the temporary folder; QDir::filePath accepts forward slashes, so a
    // nested name such as markfile/Holiday works as one argument.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Clicks a radio button or check box on its indicator, where a user
    // clicks it.
    static void clickRadio(QWidget *window, const QString &name)
    {
        // QAbstractButton covers both QRadioButton and QCheckBox, so one helper clicks either. A
        // failed QVERIFY2 here returns only from this helper: the test is still marked failed, but
        // its caller goes on.
        auto *radio = window->findChild<QAbstractButton *>(name);
        QVERIFY2(radio, qPrintable(name));
        // A disabled button ignores this click, and the rows about greyed-out choices rely on
        // that.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    static QPushButton *button(QWidget *window, const char *name)
    {
        // Returns null when no push button has that name; callers use the result directly.
        return window->findChild<QPushButton *>(QLatin1String(name));
    }
    // Removed with the test object at the end of the run, together with every file the tests made
    // in it.
    QTemporaryDir m_dir;
    // Set in initTestCase, which Qt Test runs before any _data function, so the rows can use it.
    QString m_mark;
};

void TestBrandWizard::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tests expect the markfile folder below the program folder to be the stampel folder the
    // wizard and its explorer use.
    Files::setProgramFolder(m_dir.path());
    // Typed relative destinations land in here.
    QDir::setCurrent(m_dir.path());
    // mkpath makes markfile and Holiday in one call; the subfolder checks that a stampel's shown
    // name keeps its folder below markfile.
    QDir().mkpath(path(QStringLiteral("markfile/Holiday")));
    m_mark = path(QStringLiteral("markfile/Holiday/Credit line.bmk"));
    QFile file(m_mark);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file only has to exist as a regular file; QFile's destructor closes it when initTestCase
    // returns.
    file.write("[brandmerk]\ntekst=(c) Test\n");
}

void TestBrandWizard::forwardNeedsAnExistingMarkFile_data()
{
    QTest::addColumn<QString>("markFile");
    QTest::addColumn<bool>("enabled");
    // With no stampel chosen, Next stays disabled.
    QTest::newRow("no stampel") << QString() << false;
    QTest::newRow("mark file") << m_mark << true;
    // The companion bitmap's path names the same stampel.
    QTest::newRow("by its bitmap") << path(QStringLiteral("markfile/Holiday/Credit line.bmp")) << true;
    // A path that names no file and a path that names a folder both leave Next disabled, so the
    // stampel must be an existing regular file.
    QTest::newRow("gone") << path(QStringLiteral("markfile/Gone.bmk")) << false;
    QTest::newRow("a folder") << path(QStringLiteral("markfile/Holiday")) << false;
}

void TestBrandWizard::forwardNeedsAnExistingMarkFile()
{
    QFETCH(QString, markFile);
    QFETCH(bool, enabled);
    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(markFile);
    // The test refreshes the buttons by calling UpdateButtons directly rather than waiting for an
    // idle pass.
    wizard.UpdateButtons();
    QPushButton *next = button(&wizard, "btnNext");
    QCOMPARE(next->text(), QStringLiteral("Next >"));
    QCOMPARE(next->isEnabled(), enabled);
    QVERIFY(next->isDefault());
    // Back is disabled on the first page.
    QVERIFY(!button(&wizard, "btnBack")->isEnabled());
    // Pressed anyway (as an idle update may lag), it does not move on.
    next->click();
    // Only the enabled rows reach the destination page; the others stay on the stampel page.
    QCOMPARE(wizard.page(), enabled ? int(TfrmBrandWizard::DestinationPage) : int(TfrmBrandWizard::StampelPage));
}

void TestBrandWizard::stampelShowsByItsNameInTheStampelFolder_data()
{
    QTest::addColumn<QString>("markFile");
    QTest::addColumn<QString>("shown");
    // Below the stampel folder, the name is shown relative to that folder and without its .bmk
    // extension.
    QTest::newRow("in a subfolder") << m_mark << "Holiday/Credit line";
    // The folder is spelt MarkFile here and Logo.bmk was never made, yet it still shows as Logo,
    // so the shown name does not need the file to be there.
    QTest::newRow("another spelling of the folder") << path(QStringLiteral("MarkFile/Logo.bmk")) << "Logo";
    // Outside the stampel folder, the full path is shown, still without the extension.
    QTest::newRow("outside the stampel folder") << "/elsewhere/Own.bmk" << "/elsewhere/Own";
    // Only a dot in the file name counts as an extension; this path has none, so it is shown as
    // given.
    QTest::newRow("dot in a folder name") << "/my.stampels/Own" << "/my.stampels/Own";
    QTest::newRow("none") << QString() << QString();
}

void TestBrandWizard::stampelShowsByItsNameInTheStampelFolder()
{
    QFETCH(QString, markFile);
    QFETCH(QString, shown);
    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(markFile);
    QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("edtBrandmerkFilename"))->text(), shown);
    // Whatever is shown, BrandmerkFile returns the path exactly as it was set.
    QCOMPARE(wizard.BrandmerkFile(), markFile);
}

void TestBrandWizard::pagesAndTheirButtons()
{
    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(m_mark);
    // An empty destination keeps Continue disabled on the second page.
    wizard.SetDestinationFolder(QString());
    QPushButton *next = button(&wizard, "btnNext");
    QPushButton *back = button(&wizard, "btnBack");
    next->click();
    QCOMPARE(wizard.page(), int(TfrmBrandWizard::DestinationPage));
    QCOMPARE(next->text(), QStringLiteral("Continue"));
    QVERIFY(back->isEnabled());
    QVERIFY(!next->isEnabled()); // nothing typed yet
    // Typing a destination enables Continue once the buttons are refreshed; the folder does not
    // have to exist at this point.
    wizard.findChild<QLineEdit *>(QStringLiteral("edtBestemming"))->setText(path(QStringLiteral("out")));
    wizard.UpdateButtons();
    QVERIFY(next->isEnabled());
    back->click();
    QCOMPARE(wizard.page(), int(TfrmBrandWizard::StampelPage));
    QCOMPARE(next->text(), QStringLiteral("Next >"));
    QVERIFY(!back->isEnabled());
    // The caller may open it at the destination page.
    wizard.SetPage(TfrmBrandWizard::DestinationPage);
    QCOMPARE(next->text(), QStringLiteral("Continue"));
}

void TestBrandWizard::pickedStampelTakesTheFocusForward()
{
    TfrmBrandWizard wizard;
    // Focus only moves within an active window, so the wizard is shown and activated before
    // QApplication::focusWidget is read.
    wizard.show();
    QApplication::setActiveWindow(&wizard);
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    QPushButton *next = button(&wizard, "btnNext");
    QVERIFY(!next->isEnabled());
    // Focus starts on the select button, as it would after picking a stampel with it; setting a
    // valid stampel then enables Next and moves the focus onto it.
    wizard.findChild<QWidget *>(QStringLiteral("btnSelectStampel"))->setFocus();
    wizard.SetBrandmerkFile(m_mark);
    QVERIFY(next->isEnabled());
    QCOMPARE(QApplication::focusWidget(), next);
}

void TestBrandWizard::picksTheStampelInTheBrowser()
{
    // Root.bmk sits directly in the stampel folder, so the explorer lists it as Root, with no
    // folder in front.
    const QString root = path(QStringLiteral("markfile/Root.bmk"));
    QFile file(root);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[brandmerk]\ntekst=Root\n");
    file.close();

    TfrmBrandWizard wizard;
    QString rootFolder;
    bool checksLock = false;
    // This step runs when the explorer opens from btnSelectStampel. It records the root folder and
    // whether the explorer is in open mode with CheckLock set, then selects Root and presses the
    // action button.
    ModalScript script({ModalScript::on<TfrmExplorer>([&](TfrmExplorer *explorer) {
        rootFolder = explorer->RootFolder();
        checksLock = explorer->CheckLock && explorer->mode() == TfrmExplorer::OpenMode;
        auto *list = explorer->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        const QList<QTreeWidgetItem *> found = list->findItems(QStringLiteral("Root"), Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        list->setCurrentItem(found.first());
        explorer->findChild<QPushButton *>(QStringLiteral("btnAction"))->click();
    })});
    wizard.findChild<QAbstractButton *>(QStringLiteral("btnSelectStampel"))->click();
    // No remaining steps shows that the explorer did open and the step ran.
    QCOMPARE(script.remaining(), 0);
    // The explorer is rooted at the stampel folder, written with the trailing separator that
    // Files::withSeparator gives.
    QCOMPARE(rootFolder, Files::withSeparator(path(QStringLiteral("markfile"))));
    QVERIFY(checksLock);
    // The picked file comes back as a full path, while the line edit shows only the short name.
    QCOMPARE(wizard.BrandmerkFile(), root);
    QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("edtBrandmerkFilename"))->text(), QStringLiteral("Root"));
    QVERIFY(button(&wizard, "btnNext")->isEnabled());
}

void TestBrandWizard::finishesOnAnExistingFolder()
{
    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(m_mark);
    wizard.SetDestinationFolder(m_dir.path());
    // The first Next goes to the destination page. The second finishes, because the folder already
    // exists, so no message box appears.
    ModalScript script({ModalScript::on<TfrmBrandWizard>([](TfrmBrandWizard *w) {
        button(w, "btnNext")->click();
        button(w, "btnNext")->click();
    })});
    QVERIFY(wizard.Execute());
    QVERIFY(script.messages().isEmpty());
    QCOMPARE(wizard.BrandmerkFile(), m_mark);
    // The existing folder comes back unchanged.
    QCOMPARE(wizard.GetDestinationFolder(), m_dir.path());
}

void TestBrandWizard::missingDestination_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("messages");
    // Two missing levels: answering Yes must make both, which the answered Yes row checks with
    // made/deeper.
    const QString missing = path(QStringLiteral("new/deeper"));
    const QString question = QStringLiteral("Directory %1 does not exist. Create?");
    // Answering No leaves the wizard open and creates nothing.
    QTest::newRow("answered No") << missing << QMessageBox::No << false << QStringList{question.arg(missing)};
    QTest::newRow("answered Yes") << path(QStringLiteral("made/deeper")) << QMessageBox::Yes << true
                                  << QStringList{question.arg(path(QStringLiteral("made/deeper")))};
    // A file where a folder should be made: it cannot be created, and the
    // message names the level that failed and why.
    const QString blocked = path(QStringLiteral("blocker/sub"));
    // Two messages come in this row: the question, then the error, which the test dismisses with
    // OK.
    QTest::newRow("cannot be created")
        << blocked << QMessageBox::Yes << false
        << QStringList{question.arg(blocked),
                       QStringLiteral("Unable to create directory %1: Not a directory").arg(path(QStringLiteral("blocker")))};
}

void TestBrandWizard::missingDestination()
{
    QFETCH(QString, folder);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, finished);
    QFETCH(QStringList, messages);
    // Each row first makes sure a plain file called blocker exists, so making blocker/sub fails at
    // the blocker level; opening it WriteOnly creates the file when it is missing.
    QFile blocker(path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(m_mark);
    wizard.SetDestinationFolder(folder);
    wizard.SetPage(TfrmBrandWizard::DestinationPage);
    // The steps run in order: press Next on the wizard, answer the create question, dismiss the
    // error if one is expected, and, when the wizard should stay open, check it and close it.
    ModalScript script;
    script.add(ModalScript::on<TfrmBrandWizard>([](TfrmBrandWizard *w) { button(w, "btnNext")->click(); }));
    script.add(ModalScript::press(answer));
    // Only the row whose folder cannot be made has a second message.
    if (messages.size() > 1)
        script.add(ModalScript::press(QMessageBox::Ok));
    // Still open on the destination page: the test closes it.
    bool stayed = false;
    if (!finished) {
        script.add(ModalScript::on<TfrmBrandWizard>([&stayed](TfrmBrandWizard *w) {
            stayed = w->isVisible() && w->page() == TfrmBrandWizard::DestinationPage;
            w->close();
        }));
    }
    // Execute returns true only in the Yes row that made the folder.
    QCOMPARE(wizard.Execute(), finished);
    QCOMPARE(script.messages(), messages);
    QCOMPARE(stayed, !finished);
    // The folder exists afterwards only in the finished row: No makes nothing, and in the failing
    // row blocker stays a file.
    QCOMPARE(QFileInfo(folder).isDir(), finished);
}

void TestBrandWizard::typedDestinationBecomesAbsolute_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    // The current folder is the temporary folder set in initTestCase, and out/../typed is cleaned
    // to typed inside it.
    QTest::newRow("relative") << "out/../typed" << QDir::current().absoluteFilePath(QStringLiteral("typed"));
    QTest::newRow("home") << "~" << QDir::homePath();
    // ~ expands to the home folder, and the trailing slash is dropped.
    QTest::newRow("under home") << "~/burnt/" << QDir::homePath() + QStringLiteral("/burnt");
}

void TestBrandWizard::typedDestinationBecomesAbsolute()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    // The expected folder is made first, so the wizard finishes at once without the create
    // question.
    QDir().mkpath(folder);
    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(m_mark);
    wizard.SetDestinationFolder(typed);
    wizard.SetPage(TfrmBrandWizard::DestinationPage);
    ModalScript script({ModalScript::on<TfrmBrandWizard>([](TfrmBrandWizard *w) { button(w, "btnNext")->click(); })});
    QVERIFY(wizard.Execute());
    // The folder comes back absolute and cleaned, not as it was typed.
    QCOMPARE(wizard.GetDestinationFolder(), folder);
}

void TestBrandWizard::cancel_data()
{
    // confirmAbort is passed to SetConfirmAbort; staysOpen says whether the wizard should still be
    // shown after the answer.
    QTest::addColumn<bool>("confirmAbort");
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("asked, answered No") << true << false << QMessageBox::No << true;
    QTest::newRow("asked, answered Yes") << true << false << QMessageBox::Yes << false;
    QTest::newRow("Escape asks too") << true << true << QMessageBox::Yes << false;
    // With no question shown, nothing is answered, so this row's answer column is not used.
    QTest::newRow("from the burn window: no question") << false << false << QMessageBox::NoButton << false;
}

void TestBrandWizard::cancel()
{
    QFETCH(bool, confirmAbort);
    QFETCH(bool, byEscape);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, staysOpen);
    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(m_mark);
    wizard.SetConfirmAbort(confirmAbort);
    ModalScript script;
    script.add(ModalScript::on<TfrmBrandWizard>([byEscape](TfrmBrandWizard *w) {
        // Even a finished first page is left by Cancel.
        button(w, "btnNext")->click();
        // Escape and the Cancel button must lead to the same question.
        if (byEscape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            button(w, "btnCancel")->click();
    }));
    // The answer step is only queued when the question is expected.
    if (confirmAbort)
        script.add(ModalScript::press(answer));
    bool stayed = false;
    // When No keeps the wizard open, this step records that it is visible and closes it with the
    // close box, which ends it without asking again.
    if (staysOpen)
        script.add(ModalScript::on<TfrmBrandWizard>([&stayed](TfrmBrandWizard *w) {
            stayed = w->isVisible();
            w->close();
        }));
    // Execute returns false in every row, whether the wizard ended by Cancel or by the close box.
    QVERIFY(!wizard.Execute());
    QCOMPARE(stayed, staysOpen);
    // Exactly one question with this text appears when it is asked for, and none otherwise.
    QCOMPARE(script.messages(), confirmAbort ? QStringList{"Do you wish to abort the burning process?"} : QStringList());
}

void TestBrandWizard::closeBoxEndsWithoutQuestion()
{
    TfrmBrandWizard wizard;
    wizard.SetBrandmerkFile(m_mark);
    wizard.SetDestinationFolder(m_dir.path());
    // The question is on by default, yet the close box does not ask it.
    QVERIFY(wizard.ConfirmAbort());
    ModalScript script({ModalScript::on<TfrmBrandWizard>([](TfrmBrandWizard *w) { w->close(); })});
    QVERIFY(!wizard.Execute());
    QVERIFY(script.messages().isEmpty());
}

void TestBrandWizard::formatDefaults_data()
{
    // choose lists object names, separated by spaces, that are clicked in order; burn picks the
    // Burn or the Cancel button.
    QTest::addColumn<QString>("choose");
    QTest::addColumn<bool>("burn");
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<MetadataPolicy>("metadata");
    QTest::addColumn<bool>("keepJpegQuality");
    const auto keep = MetadataPolicy::Keep;
    QTest::newRow("untouched") << QString() << true << OutputFormat::KeepFileType << keep << false;
    // Switching to save as without picking a type yields JPG.
    QTest::newRow("save as alone gives JPG") << "rbSaveAs" << true << OutputFormat::Jpg << keep << false;
    QTest::newRow("save as BMP") << "rbSaveAs rbBMP" << true << OutputFormat::Bmp << keep << false;
    QTest::newRow("save as PNG") << "rbSaveAs rbPNG" << true << OutputFormat::Png << keep << false;
    QTest::newRow("save as GIF") << "rbSaveAs rbGIF" << true << OutputFormat::Gif << keep << false;
    QTest::newRow("save as TIFF") << "rbSaveAs rbTIFF" << true << OutputFormat::Tiff << keep << false;
    QTest::newRow("save as WebP") << "rbSaveAs rbWEBP" << true << OutputFormat::Webp << keep << false;
    QTest::newRow("save as AVIF") << "rbSaveAs rbAVIF" << true << OutputFormat::Avif << keep << false;
    QTest::newRow("save as HEIC") << "rbSaveAs rbHEIC" << true << OutputFormat::Heic << keep << false;
    // Going back to keep after picking a type yields the file's own type again.
    QTest::newRow("type chosen, then keep") << "rbSaveAs rbGIF rbKeep" << true << OutputFormat::KeepFileType << keep
                                            << false;
    // The choices stay readable after Cancel: FileFormat still reports the JPG picked before it.
    QTest::newRow("cancelled") << "rbSaveAs" << false << OutputFormat::Jpg << keep << false;

    QTest::newRow("without location") << "rbInfoNoLocation" << true << OutputFormat::KeepFileType
                                      << MetadataPolicy::NoLocation << false;
    QTest::newRow("remove all") << "rbInfoStrip" << true << OutputFormat::KeepFileType << MetadataPolicy::Strip
                                << false;
    QTest::newRow("remove all, then keep all") << "rbInfoStrip rbInfoKeep" << true << OutputFormat::KeepFileType
                                               << keep << false;
    QTest::newRow("remove all, as PNG") << "rbSaveAs rbPNG rbInfoStrip" << true << OutputFormat::Png
                                        << MetadataPolicy::Strip << false;
    QTest::newRow("keep JPEG quality, own type") << "cbKeepJpegQuality" << true << OutputFormat::KeepFileType
                                                 << keep << true;
    QTest::newRow("keep JPEG quality, as JPG") << "rbSaveAs cbKeepJpegQuality" << true << OutputFormat::Jpg << keep
                                               << true;
    // The check box toggles, so a second click leaves it off.
    QTest::newRow("keep JPEG quality ticked twice") << "cbKeepJpegQuality cbKeepJpegQuality" << true
                                                    << OutputFormat::KeepFileType << keep << false;
    // A tick greyed out by another type is no answer; back at JPG it is.
    QTest::newRow("keep JPEG quality, then PNG") << "cbKeepJpegQuality rbSaveAs rbPNG" << true << OutputFormat::Png
                                                 << keep << false;
    QTest::newRow("keep JPEG quality, PNG, then JPG") << "cbKeepJpegQuality rbSaveAs rbPNG rbJPG" << true
                                                      << OutputFormat::Jpg << keep << true;
    // A disabled choice does not take a click.
    QTest::newRow("GIF, then remove all") << "rbSaveAs rbGIF rbInfoStrip" << true << OutputFormat::Gif << keep
                                          << false;
    // BMP greys out the check box, so its click is lost, and it is still unticked after choosing
    // JPG.
    QTest::newRow("BMP, then keep JPEG quality") << "rbSaveAs rbBMP cbKeepJpegQuality rbJPG" << true
                                                 << OutputFormat::Jpg << keep << false;
}

void TestBrandWizard::formatDefaults()
{
    QFETCH(QString, choose);
    QFETCH(bool, burn);
    QFETCH(OutputFormat, format);
    QFETCH(MetadataPolicy, metadata);
    QFETCH(bool, keepJpegQuality);
    TfrmFormaatDialog dialog;
    // choose and burn are captured by value because the step runs later, inside Execute.
    ModalScript script({ModalScript::on<TfrmFormaatDialog>([choose, burn](TfrmFormaatDialog *d) {
        // SkipEmptyParts makes the empty choose of the untouched row click nothing.
        for (const QString &name : choose.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            clickRadio(d, name);
        button(d, burn ? "btnBurn" : "btnCancel")->click();
    })});
    // Execute's result follows the last button: true for Burn, false for Cancel.
    QCOMPARE(dialog.Execute(), burn);
    QCOMPARE(dialog.FileFormat(), format);
    QCOMPARE(dialog.metadataPolicy(), metadata);
    QCOMPARE(dialog.keepJpegQuality(), keepJpegQuality);
}

void TestBrandWizard::formatTypesOnlyWithSaveAs()
{
    TfrmFormaatDialog dialog;
    // Reads the enabled state of the eight type radio buttons in a fixed order.
    const auto typesEnabled = [&dialog] {
        QList<bool> states;
        for (const char *name : {"rbBMP", "rbJPG", "rbPNG", "rbGIF", "rbTIFF", "rbWEBP", "rbAVIF", "rbHEIC"})
            states << dialog.findChild<QRadioButton *>(QLatin1String(name))->isEnabled();
        return states;
    };
    const QList<bool> none(8, false), all(8, true);
    // While keep is chosen, all eight types start greyed out.
    QCOMPARE(typesEnabled(), none);
    // The dialog is shown outside Execute for the click, and hidden again before Execute opens it.
    dialog.show();
    clickRadio(&dialog, QStringLiteral("rbSaveAs"));
    QCOMPARE(typesEnabled(), all);
    // The keyboard moves the choice back without a click.
    dialog.findChild<QRadioButton *>(QStringLiteral("rbKeep"))->setChecked(true);
    QCOMPARE(typesEnabled(), none);
    // The close box leaves the result false.
    ModalScript script({[](QWidget *w) { w->close(); }});
    dialog.hide();
    QVERIFY(!dialog.Execute());
}

// Quality and resize start at each type's default and off; a resize takes
// back "Keep JPEG quality", whose blocks keep their size; quality applies
// to the lossy types only.
void TestBrandWizard::formatQualityAndResize()
{
    TfrmFormaatDialog dialog;
    // All three controls must exist under these names before any step uses them.
    auto *quality = dialog.findChild<QSpinBox *>(QStringLiteral("seQuality"));
    auto *resize = dialog.findChild<QSpinBox *>(QStringLiteral("seResize"));
    auto *keepJpeg = dialog.findChild<QCheckBox *>(QStringLiteral("cbKeepJpegQuality"));
    QVERIFY(quality && resize && keepJpeg);
    QVERIFY(!quality->accessibleName().isEmpty() && !resize->accessibleName().isEmpty());
    QCOMPARE(dialog.quality(), 0);
    QCOMPARE(dialog.resizeLongerSide(), 0);
    ModalScript script({ModalScript::on<TfrmFormaatDialog>([](TfrmFormaatDialog *d) {
        // Keep JPEG quality is ticked first so that the resize below can be seen to take it back.
        clickRadio(d, QStringLiteral("cbKeepJpegQuality"));
        d->findChild<QSpinBox *>(QStringLiteral("seQuality"))->setValue(72);
        d->findChild<QSpinBox *>(QStringLiteral("seResize"))->setValue(2048);
        // A resize of 2048 greys out the check box, and the box is reported unticked at the end.
        QVERIFY(!d->findChild<QCheckBox *>(QStringLiteral("cbKeepJpegQuality"))->isEnabled());
        clickRadio(d, QStringLiteral("rbSaveAs"));
        clickRadio(d, QStringLiteral("rbTIFF"));
        QVERIFY(!d->findChild<QSpinBox *>(QStringLiteral("seQuality"))->isEnabled());
        clickRadio(d, QStringLiteral("rbWEBP"));
        QVERIFY(d->findChild<QSpinBox *>(QStringLiteral("seQuality"))->isEnabled());
        button(d, "btnBurn")->click();
    })});
    QVERIFY(dialog.Execute());
    // Quality and resize survive the type changes: 72 and 2048 are read back after burning as
    // WebP.
    QCOMPARE(dialog.FileFormat(), OutputFormat::Webp);
    QCOMPARE(dialog.quality(), 72);
    QCOMPARE(dialog.resizeLongerSide(), 2048);
    QVERIFY(!dialog.keepJpegQuality());
}

void TestBrandWizard::formatChoicesFollowTheType_data()
{
    QTest::addColumn<QString>("type"); // empty: "Keep original fileformat"
    QTest::addColumn<bool>("jpegQuality");
    QTest::addColumn<bool>("information");
    // Keeping the file's own type leaves both choices available, since JPEG and PNG files may come
    // out.
    QTest::newRow("own type") << QString() << true << true;
    // BMP and GIF allow neither choice; PNG, TIFF, WebP, AVIF and HEIC allow only the photo
    // information choice.
    QTest::newRow("BMP") << "rbBMP" << false << false;
    QTest::newRow("JPG") << "rbJPG" << true << true;
    QTest::newRow("PNG") << "rbPNG" << false << true;
    QTest::newRow("GIF") << "rbGIF" << false << false;
    QTest::newRow("TIFF") << "rbTIFF" << false << true;
    QTest::newRow("WebP") << "rbWEBP" << false << true;
    QTest::newRow("AVIF") << "rbAVIF" << false << true;
    QTest::newRow("HEIC") << "rbHEIC" << false << true;
}

// Keep JPEG quality applies while JPEG files may come out; the photo
// information choice while JPEG or PNG files may. Each type is reached
// from another, by the arrow keys' way (checked without a click), so a
// state left behind by the type before shows.
void TestBrandWizard::formatChoicesFollowTheType()
{
    QFETCH(QString, type);
    QFETCH(bool, jpegQuality);
    QFETCH(bool, information);
    TfrmFormaatDialog dialog;
    // Reads the check box first and then the three photo information radios, matching the order of
    // the expected list below.
    const auto states = [&dialog] {
        QList<bool> result{dialog.findChild<QCheckBox *>(QStringLiteral("cbKeepJpegQuality"))->isEnabled()};
        for (const char *name : {"rbInfoKeep", "rbInfoNoLocation", "rbInfoStrip"})
            result << dialog.findChild<QRadioButton *>(QLatin1String(name))->isEnabled();
        return result;
    };
    const auto radio = [&dialog](const QString &name) { return dialog.findChild<QRadioButton *>(name); };
    dialog.show();
    // BMP as the type before greys out both choices and PNG leaves information on, so each row is
    // checked after both a fully and a partly greyed state.
    for (const char *before : {"rbBMP", "rbPNG"}) {
        // Save as is checked first, because the type radios are only enabled with it.
        radio(QStringLiteral("rbSaveAs"))->setChecked(true);
        radio(QLatin1String(before))->setChecked(true);
        if (type.isEmpty())
            radio(QStringLiteral("rbKeep"))->setChecked(true);
        else
            radio(type)->setChecked(true);
        // The three photo information radios always share one enabled state.
        QCOMPARE(states(), QList<bool>({jpegQuality, information, information, information}));
    }
    // The note says why a greyed-out choice is greyed out: it is never
    // greyed out itself.
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("Label2"))->isEnabled());
}

void TestBrandWizard::formatByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys"); // letters pressed with Alt
    QTest::addColumn<QString>("focused");
    QTest::addColumn<MetadataPolicy>("metadata");
    QTest::addColumn<bool>("keepJpegQuality");
    // The metadata radios answer to R, L and A, and the check box to Q.
    QTest::newRow("Alt+R") << QList<int>{Qt::Key_R} << "rbInfoStrip" << MetadataPolicy::Strip << false;
    QTest::newRow("Alt+L") << QList<int>{Qt::Key_L} << "rbInfoNoLocation" << MetadataPolicy::NoLocation << false;
    QTest::newRow("Alt+R, Alt+A") << QList<int>{Qt::Key_R, Qt::Key_A} << "rbInfoKeep" << MetadataPolicy::Keep
                                  << false;
    // Alt+Q ticks the check box and leaves the focus on it.
    QTest::newRow("Alt+Q") << QList<int>{Qt::Key_Q} << "cbKeepJpegQuality" << MetadataPolicy::Keep << true;
    // A second Alt+Q unticks it.
    QTest::newRow("Alt+Q twice") << QList<int>{Qt::Key_Q, Qt::Key_Q} << "cbKeepJpegQuality" << MetadataPolicy::Keep
                                 << false;
    // The two groups are independent: Q ticks the box, then R picks remove all.
    QTest::newRow("Alt+Q, Alt+R") << QList<int>{Qt::Key_Q, Qt::Key_R} << "rbInfoStrip" << MetadataPolicy::Strip
                                  << true;
    // The group's title takes the focus to its checked choice.
    QTest::newRow("Alt+L, Alt+I") << QList<int>{Qt::Key_L, Qt::Key_I} << "rbInfoNoLocation"
                                  << MetadataPolicy::NoLocation << false;
}

// The new choices by their underlined letters, and Enter burns: the whole
// dialog from the keyboard.
void TestBrandWizard::formatByKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, focused);
    QFETCH(MetadataPolicy, metadata);
    QFETCH(bool, keepJpegQuality);
    TfrmFormaatDialog dialog;
    QString focus;
    ModalScript script({ModalScript::on<TfrmFormaatDialog>([&](TfrmFormaatDialog *d) {
        // The dialog is activated so that the focus and the Alt shortcuts work.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        for (int key : keys) {
            // Each letter goes to whichever widget has the focus; with Alt, it acts as a shortcut
            // for the dialog rather than as text.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
            // A button's letter presses it for a moment before it clicks.
            auto *pressed = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            // Waits until the button is released before sending the next key; QTRY_VERIFY retries
            // until the check holds or times out.
            QTRY_VERIFY(!pressed || !pressed->isDown());
        }
        // The focused widget's name is saved before Return ends the dialog.
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // Return on a radio button or check box must still burn: Execute is expected to return
        // true.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    })});
    QVERIFY(dialog.Execute());
    QCOMPARE(focus, focused);
    QCOMPARE(dialog.metadataPolicy(), metadata);
    QCOMPARE(dialog.keepJpegQuality(), keepJpegQuality);
    // None of the keys touches the type, so the format stays KeepFileType.
    QCOMPARE(dialog.FileFormat(), OutputFormat::KeepFileType);
}

// Tab goes through the format choice, Keep JPEG quality, the photo
// information choice and the buttons, in the order they are shown; a choice
// greyed out by the type is passed over.
void TestBrandWizard::formatTabReachesEveryChoice()
{
    TfrmFormaatDialog dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const auto tabRound = [&dialog] {
        QStringList names;
        // Presses Tab at most 20 times and stops at the first widget seen twice, so names holds
        // one round from the starting widget.
        for (int i = 0; i < 20; ++i) {
            QWidget *focus = QApplication::focusWidget();
            QString name = focus ? focus->objectName() : QStringLiteral("(none)");
            if (names.contains(name))
                break;
            names << name;
            // With no focus widget, the Tab goes to the dialog itself.
            QTest::keyClick(focus ? focus : static_cast<QWidget *>(&dialog), Qt::Key_Tab);
        }
        return names;
    };
    // Each round starts at rbKeep, so positions are compared from the same start.
    dialog.findChild<QRadioButton *>(QStringLiteral("rbKeep"))->setFocus();
    const QStringList all = tabRound();
    // indexOf gives the place in the round at which Tab reached each widget.
    const auto position = [](const QStringList &names, const char *name) { return names.indexOf(QLatin1String(name)); };
    QVERIFY2(position(all, "rbKeep") < position(all, "cbKeepJpegQuality"), qPrintable(all.join(' ')));
    QVERIFY2(position(all, "cbKeepJpegQuality") < position(all, "rbInfoKeep"), qPrintable(all.join(' ')));
    QVERIFY2(position(all, "rbInfoKeep") < position(all, "btnBurn"), qPrintable(all.join(' ')));

    // As GIF: neither new choice is in the way.
    dialog.findChild<QRadioButton *>(QStringLiteral("rbSaveAs"))->setChecked(true);
    // GIF is reached by setChecked without a click; save as comes first because the types need it.
    dialog.findChild<QRadioButton *>(QStringLiteral("rbGIF"))->setChecked(true);
    dialog.findChild<QRadioButton *>(QStringLiteral("rbKeep"))->setFocus();
    const QStringList asGif = tabRound();
    QVERIFY2(!asGif.contains(QStringLiteral("cbKeepJpegQuality")), qPrintable(asGif.join(' ')));
    // Joining the names lets one contains check catch any of the three rbInfo radios.
    QVERIFY2(!asGif.join(' ').contains(QStringLiteral("rbInfo")), qPrintable(asGif.join(' ')));
    // The buttons are still in the round, so the greyed-out choices do not cut it short.
    QVERIFY2(asGif.contains(QStringLiteral("btnBurn")), qPrintable(asGif.join(' ')));
}

QTEST_MAIN(TestBrandWizard)
#include "tst_frmbrandwizard.moc"
