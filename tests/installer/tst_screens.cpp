// The installer's windows, driven as a user would: the folder choice and its
// questions, copying with cancel, the notices, the completion window with
// "Run program", the background and its start timer.

#include "installer/installfixture.h"
#include "installer/screendriver.h"

#include "installer/frminstallcompleted.h"
#include "installer/frminstalloptions.h"
#include "installer/frmmain.h"
#include "installer/frmprogress.h"
#include "installer/frmregister.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/installmanifest.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace InstallFixture;

namespace {

template<typename T>
T *child(QWidget *window, const char *name)
{
    // In builds where Q_ASSERT is compiled out, a missing name gives back null here and the
    // caller's next call on it is the first place it fails.
    T *found = window->findChild<T *>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

// Used as a step condition: null means "not there yet", so a step waits until the options window
// is modal and shows exactly this page; page 0 is the folder entry and page 1 the confirmation
// with the "Install" button.
QWidget *optionsOnPage(int page)
{
    auto *options = ScreenDriver::modal<TfrmInstallOptions>();
    return options && options->page() == page ? options : nullptr;
}

// The progress window once `files` entries have been started.
QWidget *progressAt(int files)
{
    // Ready once the total bar has reached `files`, so progressAt(1) passes as soon as the first
    // entry is started and progressAt(2) only when the second one is.
    auto *progress = ScreenDriver::visible<TfrmProgress>();
    return progress && child<QProgressBar>(progress, "pbTotal")->value() >= files ? progress : nullptr;
}

// Both notices use the same window class, so the text is what tells "Create shortcut" apart from
// "Update register" and keeps the two steps in order.
QWidget *notice(const QString &text)
{
    auto *window = ScreenDriver::modal<TfrmRegister>();
    return window && window->notice() == text ? window : nullptr;
}

QStringList filesIn(const QString &folder)
{
    // Only files, hidden ones included, sorted by name so a literal list compares in a fixed
    // order; subfolders such as markfile are left out, and a folder that does not exist gives an
    // empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each test gets a fresh scratch folder from init, builds its windows, queues the expected windows
// on a ScreenDriver in the order a user meets them, and only then calls run, which shows the
// background and waits until every step has happened.
class TestScreens : public QObject
{
    Q_OBJECT

private:
    // Every path the tests use lies under the per-test temporary folder, so nothing outside it is
    // touched.
    QString scratch(const QString &relative) const { return m_scratch->path() + u'/' + relative; }
    // The installation source: layOutExample fills it, and Files::setProgramFolder points the
    // installer at it.
    QString medium() const { return scratch(QStringLiteral("medium")); }
    // The folder page 0 should offer: the DefaultPath set in init, scratch "Apps/", joined with
    // the program name.
    QString offered() const { return scratch(QStringLiteral("Apps/Stampelier")); }
    void setProgram(const QString &key, const QString &value)
    {
        // Writes one key of the [Program] section in the medium's Install.ini, which the installer
        // reads when its windows are built, so calls must come before TfrmMain is constructed.
        IniFile::writeValue(medium() + QStringLiteral("/Install.ini"), QStringLiteral("Program"), key, value);
    }

    // The steps through the options window with the offered folder.
    static void acceptOffered(ScreenDriver &driver, const QString &folder)
    {
        // Page 0: the offered folder is filled in, Back cannot be pressed on the first page and
        // Next still reads "Next >".
        driver.then(QStringLiteral("options"), [] { return optionsOnPage(0); }, [folder](QWidget *window) {
            QCOMPARE(child<QLineEdit>(window, "edtInstallDir")->text(), folder);
            QVERIFY(!child<QPushButton>(window, "btnBack")->isEnabled());
            QCOMPARE(child<QPushButton>(window, "btnNext")->text(), QStringLiteral("Next >"));
            ScreenDriver::click(child<QPushButton>(window, "btnNext"));
        });
        // Page 1 repeats the folder in a second, disabled field, so it can only be changed by
        // going back; Next has turned into "Install".
        driver.then(QStringLiteral("options page 1"), [] { return optionsOnPage(1); }, [folder](QWidget *window) {
            QCOMPARE(child<QLineEdit>(window, "edtInstallDir_")->text(), folder);
            QVERIFY(!child<QLineEdit>(window, "edtInstallDir_")->isEnabled());
            QVERIFY(child<QPushButton>(window, "btnBack")->isEnabled());
            QCOMPARE(child<QPushButton>(window, "btnNext")->text(), QStringLiteral("Install"));
            ScreenDriver::click(child<QPushButton>(window, "btnNext"));
        });
    }

    // The completion window: checks "Run program" and leaves it `tick`ed.
    static void complete(ScreenDriver &driver, bool autoStart, bool tick)
    {
        // A clean install gives the title "Information"; the "Run program" box is shown and
        // pre-ticked only when AutoStart is on, and `tick` is its state when Close is pressed, so
        // false keeps the program from being started.
        driver.then(QStringLiteral("completed"), [] { return ScreenDriver::modal<TfrmInstallCompleted>(); },
                    [autoStart, tick](QWidget *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Information"));
            auto *run = child<QCheckBox>(window, "cbRunProgram");
            QCOMPARE(run->isVisible(), autoStart);
            QCOMPARE(run->isChecked(), autoStart);
            run->setChecked(tick);
            ScreenDriver::click(child<QPushButton>(window, "btnClose"));
        });
    }

    // Types `folder` on page 0 and goes on to page 1, then presses "Install".
    static void typeFolder(ScreenDriver &driver, const QString &folder)
    {
        // Replaces whatever folder was offered, then moves on; pressInstall then checks that page
        // 1 repeats exactly the typed text.
        driver.then(QStringLiteral("type a folder"), [] { return optionsOnPage(0); }, [folder](QWidget *window) {
            child<QLineEdit>(window, "edtInstallDir")->setText(folder);
            ScreenDriver::click(child<QPushButton>(window, "btnNext"));
        });
        pressInstall(driver, folder);
    }

    static void pressInstall(ScreenDriver &driver, const QString &folder)
    {
        driver.then(QStringLiteral("install"), [] { return optionsOnPage(1); }, [folder](QWidget *window) {
            QCOMPARE(child<QLineEdit>(window, "edtInstallDir_")->text(), folder);
            ScreenDriver::click(child<QPushButton>(window, "btnNext"));
        });
    }

    // "Exit" on page `page`, and the question answered with `answer`.
    static void exitOptions(ScreenDriver &driver, int page, QMessageBox::StandardButton answer)
    {
        driver.then(QStringLiteral("exit"), [page] { return optionsOnPage(page); },
                    [](QWidget *window) { ScreenDriver::click(child<QPushButton>(window, "btnExit")); });
        // Queued right after the click step, so the question must be the next thing the user sees;
        // No keeps the options window open, Yes ends the installer.
        driver.answer(QStringLiteral("Do you really want to cancel the installation?"), answer, QMessageBox::Question);
    }

    // Runs the installer's windows until they end.
    static void run(TfrmMain &window, ScreenDriver &driver)
    {
        // Showing the background is what starts the sequence of windows.
        window.showMaximized();
        // Waits up to 30 s for every queued step to have run and for no modal window to remain, so
        // the checks after run see the final state.
        QTRY_VERIFY_WITH_TIMEOUT(driver.done() && !QApplication::activeModalWidget(), 30000);
    }

    void verifyInstalled(const QString &folder)
    {
        // Three files at the top and two in markfile make up the example program; anything extra
        // or missing fails the comparison.
        QCOMPARE(filesIn(folder), (QStringList{"Stampelier", "Stampelier Manual.html", "UnInstall"}));
        QCOMPARE(filesIn(folder + QStringLiteral("/markfile")), (QStringList{"Copyright.bmk", "Copyright.bmp"}));
        // The desktop entry lands under the scratch home that init installed with useHome.
        QVERIFY(QFileInfo::exists(scratch(QStringLiteral("home/Desktop/Stampelier.desktop"))));
        Registry registry(Registry::LocalMachine);
        QVERIFY(registry.openKeyReadOnly(QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier")));
        // The stored path ends with a slash: for ".../Apps/Stampelier" the value read back is
        // ".../Apps/Stampelier/".
        QCOMPARE(registry.readString(QStringLiteral("Path")), folder + u'/');
    }

    // Recreated in init and reset in cleanup, which removes the folder and everything the test
    // installed into it.
    std::unique_ptr<QTemporaryDir> m_scratch;

private Q_SLOTS:
    void init()
    {
        // Order matters: the scratch folder must exist before home, medium and DefaultPath are
        // placed inside it, and the program folder is set last so it points at a laid-out medium.
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        useHome(scratch(QStringLiteral("home")));
        layOutExample(medium());
        setProgram(QStringLiteral("DefaultPath"), scratch(QStringLiteral("Apps/")));
        Files::setProgramFolder(medium());
    }

    void cleanup()
    {
        // Cleared before the scratch folder goes, so the next test never starts with a program
        // folder that has been deleted.
        Files::setProgramFolder(QString());
        m_scratch.reset();
    }

    // The whole path with the offered folder: background, both option pages, progress, the two
    // notices in order and the completion window.
    void acceptingTheOfferedFolder()
    {
        // With a logo on the background, as the distribution has one.
        QImage logo(240, 120, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QPainter painter(&logo);
        painter.setPen(QColor(0, 0, 0x80));
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 24, QFont::Bold));
        painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Stampelier"));
        painter.end();
        // A real PNG in the medium, so the background has a valid logo to show.
        QVERIFY(logo.save(medium() + QStringLiteral("/logo.png")));
        setProgram(QStringLiteral("Logo"), medium() + QStringLiteral("/logo.png"));

        TfrmMain window;
        // The logo is read when the window is built, which is why Logo is set before the
        // constructor.
        QVERIFY(window.hasLogo());
        QCOMPARE(window.windowTitle(), QStringLiteral("Installation Stampelier"));
        ScreenDriver driver;
        // No action: this step only passes once the options window shows page 0 and is queued
        // first, so the background has come up before any later step can run.
        driver.then(QStringLiteral("background"), [&window]() -> QWidget * { return optionsOnPage(0) ? &window : nullptr; });
        acceptOffered(driver, offered());
        driver.then(QStringLiteral("progress"), [] { return progressAt(1); }, [](QWidget *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Installation in progress"));
            // The progress window stays above the maximized background while copying.
            QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        });
        // The shortcut notice must come before the registry notice, since the steps are queued in
        // that order.
        driver.then(QStringLiteral("notice shortcuts"), [] { return notice(QStringLiteral("Create shortcut")); });
        driver.then(QStringLiteral("notice registry"), [] { return notice(QStringLiteral("Update register")); });
        // Run program is shown and ticked, as AutoStart is on in the example, but it is unticked
        // before Close.
        complete(driver, true, false);
        run(window, driver);

        // The background goes away once the completion window has closed.
        QVERIFY(!window.isVisible());
        verifyInstalled(offered());
        // The started program writes started.txt; the short wait gives it time, so its absence
        // shows that unticking kept it from running.
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(offered() + QStringLiteral("/started.txt")));
    }

    // A typed folder that does not exist brings a "Create directory" question; No returns to page
    // 0 with nothing made, and the second attempt with Yes creates it and installs.
    void newFolderAnsweredNoThenYes()
    {
        const QString typed = scratch(QStringLiteral("Other/Place"));
        TfrmMain window;
        ScreenDriver driver;
        typeFolder(driver, typed);
        // Answered No: the folder must not exist afterwards and page 0 must look as on first
        // entry.
        driver.answer(QStringLiteral("Create directory ") + typed, QMessageBox::No, QMessageBox::Information);
        driver.then(QStringLiteral("back on page 0"), [] { return optionsOnPage(0); }, [typed](QWidget *window) {
            QVERIFY(!QFileInfo::exists(typed));
            QVERIFY(!child<QPushButton>(window, "btnBack")->isEnabled());
            QCOMPARE(child<QPushButton>(window, "btnNext")->text(), QStringLiteral("Next >"));
            QCOMPARE(child<QLineEdit>(window, "edtInstallDir")->text(), typed);
            ScreenDriver::click(child<QPushButton>(window, "btnNext"));
        });
        pressInstall(driver, typed);
        driver.answer(QStringLiteral("Create directory ") + typed, QMessageBox::Yes, QMessageBox::Information);
        complete(driver, true, false);
        run(window, driver);

        verifyInstalled(typed);
        // Typing a folder replaces the offered one, so that one is never created.
        QVERIFY(!QFileInfo::exists(offered()));
    }

    void existingFolderIsTakenWithoutQuestion()
    {
        // The folder exists already, so no answer is queued for a "Create directory" question.
        const QString typed = scratch(QStringLiteral("Existing"));
        QDir().mkpath(typed);
        TfrmMain window;
        ScreenDriver driver;
        typeFolder(driver, typed);
        complete(driver, true, false);
        run(window, driver);
        verifyInstalled(typed);
    }

    void folderThatCannotBeCreatedAndExit()
    {
        // A file where a parent folder should be, so creating "blocker/Place" fails after the user
        // agrees.
        writeFile(scratch(QStringLiteral("blocker")), "a file in the way");
        const QString typed = scratch(QStringLiteral("blocker/Place"));
        TfrmMain window;
        ScreenDriver driver;
        typeFolder(driver, typed);
        driver.answer(QStringLiteral("Create directory ") + typed, QMessageBox::Yes, QMessageBox::Information);
        driver.answer(QStringLiteral("Can't create directory %1.").arg(typed), QMessageBox::Ok, QMessageBox::Critical);
        // The first exit is answered No and leaves the options window on page 0; the second,
        // answered Yes, ends the installer.
        exitOptions(driver, 0, QMessageBox::No);
        exitOptions(driver, 0, QMessageBox::Yes);
        // A watch only records whether the window ever appears, so the check below can prove that
        // copying never started.
        driver.watch(QStringLiteral("progress"), [] { return ScreenDriver::visible<TfrmProgress>(); });
        run(window, driver);

        QVERIFY(!window.isVisible());
        QVERIFY(!driver.seen().contains(QStringLiteral("progress")));
        QVERIFY(!QFileInfo::exists(offered()));
        // Nothing was written to the registry file, as no install took place.
        QVERIFY(!QFileInfo::exists(Registry::filePath()));
    }

    void folderHoldingOtherFiles_data()
    {
        QTest::addColumn<bool>("intoSubfolder");
        QTest::newRow("install into its subfolder") << true;
        QTest::newRow("choose another folder") << false;
    }

    // A folder holding files the installer did not put there brings a choice: install into a
    // "Stampelier" subfolder, or go back and pick another folder.
    void folderHoldingOtherFiles()
    {
        QFETCH(bool, intoSubfolder);
        const QString typed = scratch(QStringLiteral("Documents"));
        const QString subfolder = typed + QStringLiteral("/Stampelier");
        writeFile(typed + QStringLiteral("/letter.txt"), "dear sirs");
        TfrmMain window;
        ScreenDriver driver;
        typeFolder(driver, typed);
        const QString question =
            QStringLiteral("The folder %1 already holds files that were not installed with Stampelier.").arg(typed);
        if (intoSubfolder) {
            // Picks a button by its text in the question window.
            driver.choose(question, QStringLiteral("Install into Subfolder"));
            // The subfolder is made without another question.
            complete(driver, true, false);
        } else {
            driver.choose(question, QStringLiteral("Choose Another Folder"));
            // Back on page 0 the field keeps the typed folder, has focus and holds it all
            // selected, ready to be typed over.
            driver.then(QStringLiteral("back on page 0"), [] { return optionsOnPage(0); }, [typed](QWidget *window) {
                auto *edit = child<QLineEdit>(window, "edtInstallDir");
                QCOMPARE(edit->text(), typed);
                QCOMPARE(window->focusWidget(), edit);
                QCOMPARE(edit->selectedText(), typed);
            });
            exitOptions(driver, 0, QMessageBox::Yes);
        }
        // A "Create directory" question for the subfolder would be recorded here; the check after
        // run requires it never to appear.
        driver.watch(QStringLiteral("create question"), [] {
            auto *box = ScreenDriver::modal<QMessageBox>();
            return box && box->text().startsWith(QLatin1String("Create directory")) ? box : nullptr;
        });
        run(window, driver);

        QVERIFY(!driver.seen().contains(QStringLiteral("create question")));
        // The file that was already there is left alone in either case.
        QCOMPARE(filesIn(typed), QStringList{"letter.txt"});
        if (intoSubfolder)
            verifyInstalled(subfolder);
        else
            QVERIFY(!QFileInfo::exists(subfolder));
    }

    void completionTellsWhatFailed()
    {
        // A file named Desktop makes the shortcut step fail while the copying itself still
        // succeeds.
        writeFile(scratch(QStringLiteral("home/Desktop")), "a file where the desktop should be");
        TfrmMain window;
        ScreenDriver driver;
        acceptOffered(driver, offered());
        driver.then(QStringLiteral("completed"), [] { return ScreenDriver::modal<TfrmInstallCompleted>(); },
                    [](QWidget *window) {
            // With a failed step the completion window is titled "Warning" and lists the failures
            // in memProblems.
            QCOMPARE(window->windowTitle(), QStringLiteral("Warning"));
            QCOMPARE(child<QLabel>(window, "lblCompleted")->text(),
                     QStringLiteral("Installation has been completed, but these steps failed:"));
            auto *problems = child<QPlainTextEdit>(window, "memProblems");
            QVERIFY(problems->isVisible());
            QVERIFY2(problems->toPlainText().startsWith(QStringLiteral("Can not make the link ")),
                     qPrintable(problems->toPlainText()));
            // One failed step gives one line, with no line break.
            QVERIFY(!problems->toPlainText().contains(u'\n'));
            child<QCheckBox>(window, "cbRunProgram")->setChecked(false);
            ScreenDriver::click(child<QPushButton>(window, "btnClose"));
        });
        run(window, driver);
        // Installed and recorded all the same, so that it can be uninstalled.
        QVERIFY(QFileInfo::exists(offered() + QStringLiteral("/Stampelier")));
        // The manifest is written even though a step failed.
        QVERIFY(QFileInfo::exists(InstallManifest::location(QStringLiteral("Stampelier"))));
    }

    void emptyFolderIsRefused()
    {
        TfrmMain window;
        ScreenDriver driver;
        // An empty folder is typed; the warning comes before any other question and the options
        // window stays open.
        typeFolder(driver, QString());
        driver.answer(QStringLiteral("Please enter the directory to install to."), QMessageBox::Ok, QMessageBox::Warning);
        exitOptions(driver, 0, QMessageBox::Yes);
        run(window, driver);
        // No registry file means nothing was installed or recorded.
        QVERIFY(!QFileInfo::exists(Registry::filePath()));
    }

    void cancelDuringCopying_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("answered No") << false;
        QTest::newRow("answered Yes") << true;
    }

    // The cancel question while copying: No lets copying finish and complete as usual, Yes stops
    // it, tells the user and skips every later step.
    void cancelDuringCopying()
    {
        QFETCH(bool, stop);
        TfrmMain window;
        ScreenDriver driver;
        acceptOffered(driver, offered());
        // Cancel while the second entry is started: the first is copied by then.
        driver.then(QStringLiteral("cancel"), [] { return progressAt(2); },
                    [](QWidget *window) { child<QPushButton>(window, "btnCancel")->click(); });
        // The cancel question has its own text, which must match exactly for the answer to be
        // given.
        driver.answer(QStringLiteral("Wilt u de installatie afbreken?"), stop ? QMessageBox::Yes : QMessageBox::No,
                      QMessageBox::Question);
        if (stop)
            driver.answer(QStringLiteral("Install has been canceled"), QMessageBox::Ok, QMessageBox::Information);
        else
            complete(driver, true, false);
        // Records whether a shortcut or registry notice ever appears after the cancel.
        driver.watch(QStringLiteral("notice"), [] { return ScreenDriver::modal<TfrmRegister>(); });
        run(window, driver);

        QVERIFY(!window.isVisible());
        if (!stop) {
            verifyInstalled(offered());
            return;
        }
        // Only the first entry has been copied when the second is started and Cancel is pressed.
        QCOMPARE(filesIn(offered()).size(), 1);
        // Every destination folder is made before the first copy.
        QCOMPARE(filesIn(offered() + QStringLiteral("/markfile")), QStringList());
        // After stopping, no notice, no desktop entry and no registry file follow.
        QVERIFY(!driver.seen().contains(QStringLiteral("notice")));
        QVERIFY(!QFileInfo::exists(scratch(QStringLiteral("home/Desktop/Stampelier.desktop"))));
        QVERIFY(!QFileInfo::exists(Registry::filePath()));
    }

    void autoStart_data()
    {
        QTest::addColumn<int>("autoStart");
        QTest::newRow("AutoStart 0") << 0;
        QTest::newRow("AutoStart 1") << 1;
    }

    void autoStart()
    {
        QFETCH(int, autoStart);
        // Written as "0" or "1" into [Program] before the window is built.
        setProgram(QStringLiteral("AutoStart"), QString::number(autoStart));
        TfrmMain window;
        ScreenDriver driver;
        acceptOffered(driver, offered());
        // The box is shown and ticked only for AutoStart 1, and then left ticked so the program
        // runs.
        complete(driver, autoStart != 0, autoStart != 0);
        run(window, driver);

        // The started program writes its working directory into this file, so its contents show
        // where it ran.
        const QString started = offered() + QStringLiteral("/started.txt");
        if (autoStart) {
            // The shell creates the file before pwd writes into it: wait for the text.
            QTRY_COMPARE(readText(started).trimmed(), offered());
        } else {
            // Long enough for a wrongly started program to write the file.
            QTest::qWait(300);
            QVERIFY(!QFileInfo::exists(started));
        }
    }

    void noNoticeWithoutShortcutsAndRegistry()
    {
        // Overwrites the whole Install.ini with a minimal one that has no shortcut or registry
        // entries, which also drops the DefaultPath set in init.
        writeFile(medium() + QStringLiteral("/Install.ini"),
                  "[Install]\nSource=Program\nDestination=INSTALLDIR\n[Program]\nTitle=Stampelier\n");
        // Restores DefaultPath so page 0 still offers the expected folder.
        setProgram(QStringLiteral("DefaultPath"), scratch(QStringLiteral("Apps/")));
        TfrmMain window;
        ScreenDriver driver;
        acceptOffered(driver, offered());
        // Without AutoStart in this Install.ini the Run program box is hidden and unticked.
        complete(driver, false, false);
        driver.watch(QStringLiteral("notice"), [] { return ScreenDriver::modal<TfrmRegister>(); });
        run(window, driver);
        // With no shortcut or registry entries, neither notice is shown.
        QVERIFY(!driver.seen().contains(QStringLiteral("notice")));
        QVERIFY(QFileInfo::exists(offered() + QStringLiteral("/Stampelier")));
    }

    // A destination folder that cannot be made stops the sequence with an error and shows no later
    // window, while the background stays open.
    void destinationThatCannotBeCreatedEndsTheSequence()
    {
        // An earlier installation whose stampel folder a file has replaced.
        writeFile(offered() + QStringLiteral("/markfile"), "a file in the way");
        QVERIFY(QDir().mkpath(scratch(QStringLiteral("home"))));
        // The saved manifest points at the offered folder, standing for the earlier installation.
        InstallManifest(QStringLiteral("Stampelier"), offered()).save();
        TfrmMain window;
        ScreenDriver driver;
        acceptOffered(driver, offered());
        // The error names the path and says a file is in the way.
        driver.answer(QStringLiteral("Can not create directory %1/markfile: a file is in the way at %1/markfile").arg(offered()),
                      QMessageBox::Ok, QMessageBox::Critical);
        driver.watch(QStringLiteral("progress"), [] { return ScreenDriver::visible<TfrmProgress>(); });
        // Any notice or completion window after the error would be recorded here.
        driver.watch(QStringLiteral("later"), []() -> QWidget * {
            if (auto *w = ScreenDriver::modal<TfrmRegister>())
                return w;
            return ScreenDriver::modal<TfrmInstallCompleted>();
        });
        run(window, driver);

        // The windows of the sequence are gone; the background stays until
        // the user closes it.
        QVERIFY(window.isVisible());
        QVERIFY(!ScreenDriver::visible<TfrmProgress>());
        QVERIFY(!driver.seen().contains(QStringLiteral("later")));
        QVERIFY(!QFileInfo::exists(Registry::filePath()));
        // Closing it by hand hides it.
        window.close();
        QVERIFY(!window.isVisible());
    }

    // The options window on its own, run through Execute, without the background.
    void browse()
    {
        const QString chosen = scratch(QStringLiteral("Chosen"));
        QDir().mkpath(chosen);
        TfrmInstallOptions options;
        // Offers scratch "Apps/" joined with the name, as TfrmMain does from DefaultPath.
        options.setOfferedFolder(scratch(QStringLiteral("Apps/")), QStringLiteral("Stampelier"));
        ScreenDriver driver;
        driver.then(QStringLiteral("browse"), [] { return optionsOnPage(0); },
                    [](QWidget *window) { ScreenDriver::click(child<QPushButton>(window, "btnBrowse")); });
        driver.then(QStringLiteral("folder chooser"), [] { return ScreenDriver::modal<QFileDialog>(); },
                    [chosen](QWidget *window) {
            auto *dialog = static_cast<QFileDialog *>(window);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Installation directory:"));
            // Typed into the chooser's own field, as a user may.
            auto *typed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(typed);
            typed->setText(chosen);
            // Accepting is queued so this callback returns first and the dialog closes from its
            // own event loop.
            QMetaObject::invokeMethod(dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); }, Qt::QueuedConnection);
        });
        // The chooser has closed and "Browse" has put the folder in place.
        driver.then(QStringLiteral("chosen"), [chosen]() -> QWidget * {
            auto *window = optionsOnPage(0);
            return window && child<QLineEdit>(window, "edtInstallDir")->text() == chosen ? window : nullptr;
        }, [](QWidget *window) { ScreenDriver::click(child<QPushButton>(window, "btnNext")); });
        driver.then(QStringLiteral("page 1"), [chosen]() -> QWidget * {
            auto *window = optionsOnPage(1);
            return window && child<QLineEdit>(window, "edtInstallDir_")->text() == chosen ? window : nullptr;
        });
        exitOptions(driver, 1, QMessageBox::Yes);
        // Execute returns false when the user exits with Yes.
        QVERIFY(!options.Execute());
        QVERIFY(driver.done());
        // The chooser leaves nothing of its own in the home folder, which an
        // uninstall would leave behind.
        const QStringList home = treeOf(QDir::homePath());
        // No QtProject folder under home, which is where Qt keeps its own settings files.
        QVERIFY2(!home.join(u'\n').contains(QLatin1String("QtProject")), qPrintable(home.join(u'\n')));
    }

    void startTimer_data()
    {
        // A good image, a broken PNG or no file at all, all under the same Logo key.
        QTest::addColumn<QString>("logo"); // "good", "damaged" or "missing"
        QTest::newRow("without a logo") << "missing";
        QTest::newRow("with a logo") << "good";
        QTest::newRow("with a damaged logo") << "damaged";
    }

    void startTimer()
    {
        QFETCH(QString, logo);
        const QString file = medium() + QStringLiteral("/logo.png");
        if (logo == QLatin1String("good")) {
            QImage picture(120, 80, QImage::Format_RGB32);
            picture.fill(Qt::yellow);
            QVERIFY(picture.save(file));
        } else if (logo == QLatin1String("damaged")) {
            // A PNG signature followed by 40 bytes of filler, so the file exists but cannot be
            // read as an image.
            writeFile(file, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
        }
        setProgram(QStringLiteral("Logo"), file);
        const bool shown = logo == QLatin1String("good");
        if (logo == QLatin1String("damaged"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("logo\\.png")));
        TfrmMain window;
        QCOMPARE(window.hasLogo(), shown);
        // With a logo shown the background waits StartIntervalWithLogo before starting, otherwise
        // StartInterval.
        QCOMPARE(window.startInterval(), shown ? TfrmMain::StartIntervalWithLogo : TfrmMain::StartInterval);
        if (shown) {
            auto *label = window.findChild<QLabel *>();
            QVERIFY(label);
            const QSize screen = window.screen()->geometry().size();
            // The logo is centred on the screen, e.g. on 1920 by 1080 the 120 by 80 label sits at
            // 900, 500.
            QCOMPARE(label->geometry(), QRect(screen.width() / 2 - 60, screen.height() / 2 - 40, 120, 80));
        }

        ScreenDriver driver;
        // Waits for the start timer to open page 0, then exits with Yes.
        exitOptions(driver, 0, QMessageBox::Yes);
        run(window, driver);
    }

    void gradient()
    {
        // An empty program folder, so the background has no logo and its gradient is drawn alone.
        Files::setProgramFolder(scratch(QStringLiteral("empty")));
        auto *window = new TfrmMain;
        const QSize screen = window->screen()->geometry().size();
        window->resize(screen);
        const QImage image = window->grab().toImage();
        // Deleted straight after grabbing, so the options window never opens.
        delete window; // before its start timer can fire
        QCOMPARE(image.size(), screen);
        const int h = screen.height();
        const auto blueAt = [&image](int y) { return qBlue(image.pixel(image.width() / 2, y)); };
        // The bottom rows are full blue while i * 255 / H is below 1...
        const int band = int(std::ceil(h / 255.0));
        for (int i = 0; i < band; ++i)
            QCOMPARE(blueAt(h - 1 - i), 255);
        // ...then the gradient starts from black...
        QVERIFY(blueAt(h - 1 - band) <= 1);
        // ...and rises to almost full blue at the top, one line per row.
        QCOMPARE(blueAt(0), int(255 + (h - 1) * 255.0 / h) & 0xff);
        QVERIFY(blueAt(0) >= 252);
        // From the top down to the band, blue never grows.
        for (int y = 1; y < h - band; ++y)
            QVERIFY(blueAt(y) <= blueAt(y - 1));
        // Red and green stay zero, and a row has one colour from left edge to right edge.
        QCOMPARE(qRed(image.pixel(3, h / 2)), 0);
        QCOMPARE(qGreen(image.pixel(image.width() - 3, h / 2)), 0);
        QCOMPARE(image.pixel(0, h / 3), image.pixel(image.width() - 1, h / 3));
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
