/*
 * Builds the main window directly in a fresh program folder for each test and checks what its
 * construction and first activation do. These are: finding or making the stampel folder, resetting
 * the lock flag in the mark files, loading settings, reporting a mark file it cannot write, and
 * showing the tip once. Settings are written to stampel.ini before construction, most of them with
 * tip=0 to keep the tip dialog away. Modal windows are answered through whenModal handlers or
 * collected by modalsDuring. runProgram starts the built program as a separate process to check
 * its command-line answers.
 */
#include "app/frmmain.h"
#include "app/showtipdialog.h"
#include "desktop/appresources.h"
#include "desktop/helpfile.h"
#include "desktop/modaldriver.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "support/files.h"
#include "support/isolation.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QTimer>

// What happens while the program starts: the stampel folder, the unlocking
// of the mark files, the settings, the tip at the first activation, and the
// program's answers on the command line.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stampelFolderIsFoundOrMade_data();
    void stampelFolderIsFoundOrMade();
    void markFilesAreUnlocked();
    void unwritableMarkFileIsReportedAndWindowComplete();
    void packageInstallationKeepsUserFilesInTheirFolders();
    void tipAtFirstActivationOnly_data();
    void tipAtFirstActivationOnly();
    void noTipWhenTipsAreOff();
    void programAnswersHelpAndVersion();
    void programWithoutDisplaySaysSo();
    void messageBoxesTakeTheIconTheme();

private:
    QString path(const QString &relative) const { return m_folder->filePath(relative); }
    void writeFile(const QString &relative, const QByteArray &content);
    void activate(QWidget *window);
    // The class names of the modal windows that come up while the event
    // loop runs for `ms`.
    static QStringList modalsDuring(int ms);
    static QProcess *runProgram(const QStringList &arguments, const QProcessEnvironment &environment);

    // init replaces this, so each test starts from an empty program folder.
    std::unique_ptr<ProgramFolder> m_folder;
    // This holds the mark file a test made read-only. cleanup gives back owner write permission,
    // and cleanup runs even when a test fails midway.
    QString m_readOnly;
};

void TestStartup::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
}

void TestStartup::cleanup()
{
    if (!m_readOnly.isEmpty())
        QFile::setPermissions(m_readOnly, QFile::ReadOwner | QFile::WriteOwner);
    m_readOnly.clear();
}

// The global :: is needed because this member of the same name hides the free helper.
void TestStartup::writeFile(const QString &relative, const QByteArray &content)
{
    ::writeFile(path(relative), content);
}

void TestStartup::activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    // The test fails if the window never becomes active, since the tip and the write report wait
    // for activation.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

QStringList TestStartup::modalsDuring(int ms)
{
    // Polled from a timer, since a modal window runs its own event loop;
    // each one seen is closed again so that the test goes on.
    QStringList seen;
    // poll lives in this stack frame, so it stops when the function returns.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            seen.append(QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    });
    poll.start();
    // qWait runs the event loop, which is what lets the timer fire.
    QTest::qWait(ms);
    return seen;
}

void TestStartup::stampelFolderIsFoundOrMade_data()
{
    QTest::addColumn<QString>("existing");  // empty: none
    QTest::addColumn<QString>("expected");
    // An existing folder is used whatever its spelling in upper and lower case; only when there is
    // none is MarkFile made. Comparing the whole listing shows that no second folder appears.
    QTest::newRow("none: MarkFile is made") << "" << "MarkFile";
    QTest::newRow("markfile") << "markfile" << "markfile";
    QTest::newRow("Markfile") << "Markfile" << "Markfile";
    QTest::newRow("MARKFILE") << "MARKFILE" << "MARKFILE";
}

void TestStartup::stampelFolderIsFoundOrMade()
{
    QFETCH(QString, existing);
    QFETCH(QString, expected);
    writeFile(QStringLiteral("stampel.ini"), "[setting]\ntip=0\n");
    if (!existing.isEmpty())
        QVERIFY(QDir(m_folder->path()).mkdir(existing));

    TfrmMain window;
    const QStringList folders = QDir(m_folder->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders, QStringList{expected});
}

void TestStartup::markFilesAreUnlocked()
{
    writeFile(QStringLiteral("stampel.ini"), "[setting]\ntip=0\n");
    // A mark file with an upper-case extension inside a subfolder is still found and unlocked.
    writeFile(QStringLiteral("Markfile/Clients/anna.BMK"), "[status]\nmodified=1\n");
    TfrmMain window;
    QCOMPARE(IniFile(path(QStringLiteral("Markfile/Clients/anna.BMK"))).readString("status", "modified"),
             QStringLiteral("0"));
}

void TestStartup::unwritableMarkFileIsReportedAndWindowComplete()
{
    writeFile(QStringLiteral("stampel.ini"),
              "[burning]\ndestination=/out\n[brandmerkfile]\nfile1=/m/one.bmk\n[examplefile]\nfile1=/p/a.jpg\n"
              "[setting]\ntip=0\n");
    // z.bmk, checked below, is still unlocked despite the read-only file beside it.
    writeFile(QStringLiteral("markfile/a.bmk"), "[status]\nmodified=1\n");
    writeFile(QStringLiteral("markfile/frozen.bmk"), "[status]\nmodified=1\n");
    writeFile(QStringLiteral("markfile/z.bmk"), "[status]\nmodified=1\n");
    m_readOnly = path(QStringLiteral("markfile/frozen.bmk"));
    // The file is left readable by its owner only, so the unlocking cannot write it.
    QVERIFY(QFile::setPermissions(m_readOnly, QFile::ReadOwner));

    TfrmMain window;
    // Complete in spite of the file: help object, lists and settings are there.
    QVERIFY(HelpFile);
    QCOMPARE(HelpFile->parent(), &window);
    QCOMPARE(window.settings().BurnDestination, QStringLiteral("/out"));
    QCOMPARE(window.settings().HeropenList, QStringList{"/m/one.bmk"});
    QCOMPARE(window.settings().ExampleList, QStringList{"/p/a.jpg"});
    QCOMPARE(IniFile(path(QStringLiteral("markfile/z.bmk"))).readString("status", "modified"), QStringLiteral("0"));

    // The report comes once the window is up, and only once.
    QString reported;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Every modal is closed so that none holds up the test; only a message box's text and icon are
    // recorded.
    whenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            reported = box->text();
            icon = box->icon();
        }
        modal->close();
    });
    activate(&window);
    // QTRY is used because the report appears only after activation, through the event loop.
    QTRY_COMPARE(reported, QStringLiteral("Unable to write to %1").arg(m_readOnly));
    QCOMPARE(icon, QMessageBox::Critical);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QWidget other;
    activate(&other);
    activate(&window);
    QVERIFY(modalsDuring(200).isEmpty());
}

// Installed from a package, the program folder (<prefix>/share/stampelier)
// is only read: the first start gives the user a copy of the samples, which
// it unlocks there, and the settings come from and go to the user's config
// folder.
void TestStartup::packageInstallationKeepsUserFilesInTheirFolders()
{
    // A package layout is imitated inside the test folder: shared files under
    // usr/share/stampelier, and an empty usr/bin that becomes the program folder.
    const QString shared = path(QStringLiteral("usr/share/stampelier"));
    ::writeFile(shared + QStringLiteral("/markfile/Sample.bmk"), "[status]\nmodified=1\n");
    ::writeFile(shared + QStringLiteral("/Stampelier Manual/index.html"), "<html></html>");
    QVERIFY(QDir().mkpath(path(QStringLiteral("usr/bin"))));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/stampelier";
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/stampelier";
    // This guards the removal below, which deletes the user's data folder outright.
    Isolation::requireInside(data, "the user's data folder");
    // The folder is removed so that this start counts as the first one and copies the samples.
    QVERIFY(QDir(data).removeRecursively());
    ::writeFile(config + QStringLiteral("/stampel.ini"), "[burning]\ndestination=/out\n[setting]\ntip=0\n");
    // With usr/bin as the program folder, the window takes usr/share/stampelier as its shared
    // folder, as the help path check shows.
    Files::setProgramFolder(path(QStringLiteral("usr/bin")));
    {
        TfrmMain window;
        QCOMPARE(window.settings().BurnDestination, QStringLiteral("/out"));
        QCOMPARE(HelpFile->fileName(), shared + QStringLiteral("/Stampelier Manual"));
        QCOMPARE(IniFile(data + QStringLiteral("/MarkFile/Sample.bmk")).readString("status", "modified"),
                 QStringLiteral("0"));
        window.settings().BurnSearchPath = QStringLiteral("/photos");
        // Closing writes the settings, which is why the search path set here shows up in the
        // config file below.
        QVERIFY(window.close());
    }
    // The program folder is restored before the checks so that later tests use the test folder
    // again.
    Files::setProgramFolder(m_folder->path());
    QCOMPARE(IniFile(config + QStringLiteral("/stampel.ini")).readString("burning", "searchpath"),
             QStringLiteral("/photos"));
    QCOMPARE(readAll(shared + QStringLiteral("/markfile/Sample.bmk")), QByteArray("[status]\nmodified=1\n"));
    // The shared folder gains nothing, not even a settings file.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"markfile", "Stampelier Manual"}));
}

void TestStartup::tipAtFirstActivationOnly_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("tick");  // "Do not show tips again"
    QTest::addColumn<QString>("storedTip");
    // Without a settings file tips are on; ticking the box turns them off, and 0 is stored.
    QTest::newRow("no settings file, ticked") << QByteArray() << true << "0";
    QTest::newRow("tip 1, not ticked") << QByteArray("[setting]\ntip=1\n") << false << "1";
}

void TestStartup::tipAtFirstActivationOnly()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, tick);
    QFETCH(QString, storedTip);
    if (!settings.isEmpty())
        writeFile(QStringLiteral("stampel.ini"), settings);

    TfrmMain window;
    // Construction alone shows no tip; the tip waits for the first activation.
    QVERIFY(!window.tipShown());
    QStringList shown;  // class names: the dialogs are gone when they are checked
    whenModal([&](QWidget *modal) {
        shown.append(QString::fromLatin1(modal->metaObject()->className()));
        if (auto *tip = qobject_cast<TShowTipDialog *>(modal)) {
            tip->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(tick);
            tip->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        } else {
            modal->close();
        }
    });
    activate(&window);
    QTRY_VERIFY(window.tipShown());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(shown, QStringList{"TShowTipDialog"});
    // The tick is stored inverted: a ticked box means ShowTips is false.
    QCOMPARE(window.settings().ShowTips, !tick);

    // Switching to another window and back shows nothing more.
    QWidget other;
    activate(&other);
    activate(&window);
    QVERIFY(modalsDuring(200).isEmpty());

    QVERIFY(window.close());
    // Closing stores the choice in stampel.ini, writing it even when no settings file existed
    // before.
    QCOMPARE(IniFile(path(QStringLiteral("stampel.ini"))).readString("setting", "tip"), storedTip);
}

void TestStartup::noTipWhenTipsAreOff()
{
    writeFile(QStringLiteral("stampel.ini"), "[setting]\ntip=0\n");
    TfrmMain window;
    activate(&window);
    QVERIFY(modalsDuring(200).isEmpty());
    QVERIFY(!window.tipShown());
}

QProcess *TestStartup::runProgram(const QStringList &arguments, const QProcessEnvironment &environment)
{
    // The caller owns the returned process; these tests wrap it in std::unique_ptr.
    auto *program = new QProcess;
    program->setProcessEnvironment(environment);
    program->start(QStringLiteral(STAMPELIER_BIN_DIR "/Stampelier"), arguments);
    // A program still running after 20 seconds is killed so the test does not hang; its exit
    // status then fails the checks.
    if (!program->waitForFinished(20000))
        program->kill();
    return program;
}

void TestStartup::programAnswersHelpAndVersion()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QProcess> help(runProgram({QStringLiteral("--help")}, environment));
    QCOMPARE(help->exitStatus(), QProcess::NormalExit);
    QCOMPARE(help->exitCode(), 0);
    const QByteArray usage = help->readAllStandardOutput();
    QVERIFY2(usage.startsWith("Usage: Stampelier"), usage.constData());
    QVERIFY(usage.contains("--version"));

    // --version wins over a file argument given before it and prints nothing but the version line.
    std::unique_ptr<QProcess> version(runProgram({QStringLiteral("some.bmk"), QStringLiteral("--version")}, environment));
    QCOMPARE(version->exitCode(), 0);
    QCOMPARE(version->readAllStandardOutput(), QByteArray("Stampelier 1.5\n"));
}

void TestStartup::programWithoutDisplaySaysSo()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables no display platform is available. The program must then stop with
    // exit code 3 and a single line on standard error, printing nothing on standard output.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    std::unique_ptr<QProcess> program(runProgram({QStringLiteral("/home/anna/Credit line.bmk")}, environment));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 3);
    const QByteArray message = program->readAllStandardError();
    QCOMPARE(message.count('\n'), 1);
    QVERIFY2(message.startsWith("Stampelier: no display available"), message.constData());
    QVERIFY(program->readAllStandardOutput().isEmpty());
}

void TestStartup::messageBoxesTakeTheIconTheme()
{
    // Where the desktop names no icon theme (a bare X session leaves Qt with
    // "hicolor"), the message boxes and the help toolbar take Adwaita's
    // icons rather than the dated ones Qt draws itself. The search paths are
    // those a desktop session gives; the tests' offscreen platform gives none.
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // With the theme still hicolor, useStandardIconTheme switches the icon theme, so these
    // standard icons are named by the theme.
    useStandardIconTheme();
    const QStyle *style = QApplication::style();
    QCOMPARE(style->standardIcon(QStyle::SP_MessageBoxCritical).name(), QStringLiteral("dialog-error"));
    QCOMPARE(style->standardIcon(QStyle::SP_MessageBoxQuestion).name(), QStringLiteral("dialog-question"));
    QCOMPARE(style->standardIcon(QStyle::SP_ArrowBack).name(), QStringLiteral("go-previous"));
    // A non-null pixmap at 32 pixels shows that the warning icon is actually found in the search
    // path.
    QVERIFY(!style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).isNull());

    // A theme the desktop names is its own choice.
    QIcon::setThemeName(QStringLiteral("HighContrast"));
    useStandardIconTheme();
    QCOMPARE(QIcon::themeName(), QStringLiteral("HighContrast"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
