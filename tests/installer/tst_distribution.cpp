// End to end: the built `setup` installs a medium into a scratch home in
// silent mode, and the distribution folder of this build installs a working
// program. Files, links, registry values and the association are checked as
// the desktop and the uninstaller will find them.

#include "installer/installfixture.h"

#include "platform/registry.h"
#include "support/files.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace InstallFixture;

namespace {

// exitCode stays -1 when setup did not finish within the wait or did not exit normally. errors
// holds its standard error.
struct Result {
    int exitCode = -1;
    QString errors;
};

} // namespace

class TestDistribution : public QObject
{
    Q_OBJECT

private:
    // scratch(QString()) gives the scratch root with a trailing slash; runSetup uses it as setup's
    // working folder.
    QString scratch(const QString &relative) const { return m_scratch->path() + u'/' + relative; }
    QString home() const { return scratch(QStringLiteral("home")); }
    QString medium() const { return scratch(QStringLiteral("medium")); }

    // Runs `setup` (copied onto the medium, where it finds its script) with
    // the scratch home.
    Result runSetup(const QString &setup, const QStringList &arguments)
    {
        // setup sees the same home, XDG folders and registry file that useHome set for this
        // process in init(), so this test reads back exactly what setup wrote.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("STAMPELIER_REGISTRY"), home() + QStringLiteral("/registry.ini"));
        // With no display variables passed on, the silent runs have no window system to show a
        // window on.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess process;
        process.setProcessEnvironment(environment);
        // The working folder is the scratch root, not the medium, so setup has to find Install.ini
        // from where it lies. Anything it writes relative to its working folder still lands inside
        // the scratch tree that treeOf compares.
        process.setWorkingDirectory(scratch(QString()));
        process.start(setup, arguments);
        Result result;
        // On a timeout the result keeps exitCode -1 and empty errors, which fails every exit-code
        // comparison below.
        if (!process.waitForFinished(60000))
            return result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    void copySetupTo(const QString &folder)
    {
        // STAMPELIER_BIN_DIR is fixed at build time, so the test runs the setup that was just
        // built.
        const QString built = QStringLiteral(STAMPELIER_BIN_DIR "/setup");
        QVERIFY(QFileInfo(built).isExecutable());
        QVERIFY(QFile::copy(built, folder + QStringLiteral("/setup")));
    }

    QString registryValue(Registry::Root root, const QString &key, const QString &name)
    {
        Registry registry(root);
        // A missing key gives "<no key>" instead of an empty string, so a failed comparison shows
        // that the key itself is missing.
        return registry.openKeyReadOnly(key) ? registry.readString(name) : QStringLiteral("<no key>");
    }

    std::unique_ptr<QTemporaryDir> m_scratch;

private Q_SLOTS:
    void init()
    {
        // Each test function, and each data row, gets a fresh scratch folder holding the home, the
        // medium and the install folders. cleanup() deletes it again.
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        // This process reads what the installer wrote through the same paths.
        useHome(home());
    }

    void cleanup() { m_scratch.reset(); }

    void silentInstallOfAMedium()
    {
        layOutExample(medium());
        // The icon file is added so the links below can be checked for an Icon key that points
        // into the install folder.
        writeFile(medium() + QStringLiteral("/Program/Stampelier.png"), "icon");
        copySetupTo(medium());
        // The space and the double quotes in the name exercise the quoting in Exec and the
        // escaping in Path.
        const QString installDir = scratch(QStringLiteral("inst/My \"Stampelier\""));
        const Result result = runSetup(medium() + QStringLiteral("/setup"), {"--silent", "--dir", installDir});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        // The example script must install without any error on standard error, even though the
        // exit code is already 0.
        QCOMPARE(result.errors, QString());

        // Files, the programs still executable, the stampels in markfile/.
        QCOMPARE(QDir(installDir).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Stampelier", "Stampelier Manual.html", "Stampelier.png", "UnInstall"}));
        QVERIFY(QFileInfo(installDir + QStringLiteral("/Stampelier")).isExecutable());
        QCOMPARE(QDir(installDir + QStringLiteral("/markfile")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Copyright.bmk", "Copyright.bmp"}));
        // The starter program writes started.txt into the folder it runs in. Its absence here
        // shows that the silent install did not run the program in its folder.
        QVERIFY(!QFileInfo::exists(installDir + QStringLiteral("/started.txt"))); // not started

        // Links on the desktop and in the program group.
        const QString desktopLink = home() + QStringLiteral("/Desktop/Stampelier.desktop");
        const QString group = home() + QStringLiteral("/.local/share/applications/Korvel software/Stampelier");
        for (const QString &link : {desktopLink, group + QStringLiteral("/Stampelier.desktop")}) {
            const auto keys = readDesktopEntry(link);
            // Read back by the desktop's rules, Exec must be exactly one argument: the program
            // path with its space and quotes intact.
            QCOMPARE(execArguments(keys.value(QStringLiteral("Exec"))), QStringList{installDir + QStringLiteral("/Stampelier")});
            QCOMPARE(keys.value(QStringLiteral("Path")), installDir);
            QCOMPARE(keys.value(QStringLiteral("Icon")), installDir + QStringLiteral("/Stampelier.png"));
        }
        QVERIFY(QFileInfo::exists(group + QStringLiteral("/UnInstall.desktop")));

        // What the uninstaller reads and removes.
        QCOMPARE(registryValue(Registry::LocalMachine, QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier"),
                               QStringLiteral("Path")),
                 installDir + u'/');
        QCOMPARE(registryValue(Registry::LocalMachine,
                               QStringLiteral("\\software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier"),
                               QStringLiteral("UninstallString")),
                 installDir + QStringLiteral("/UnInstall Stampelier"));

        // The association, in the registry and for the desktop.
        QCOMPARE(registryValue(Registry::ClassesRoot, QStringLiteral("bmk_auto_file\\Shell\\Open\\Command"), QString()),
                 u'"' + installDir + QStringLiteral("/Stampelier\" \"%1\""));
        // This is the XDG data home that runSetup set, so the association files are looked up
        // where the desktop would find them.
        const QString data = home() + QStringLiteral("/.local/share");
        QVERIFY(readText(data + QStringLiteral("/mime/packages/bmk_auto_file.xml")).contains(QLatin1String("*.bmk")));
        const auto association = readDesktopEntry(data + QStringLiteral("/applications/bmk_auto_file.desktop"));
        QCOMPARE(association.value(QStringLiteral("MimeType")), QStringLiteral("application/x-bmk;"));
        // The association runs the program with the literal field code %f as a second argument,
        // which the desktop replaces with the opened file.
        QCOMPARE(execArguments(association.value(QStringLiteral("Exec"))),
                 (QStringList{installDir + QStringLiteral("/Stampelier"), QStringLiteral("%f")}));
        // The generated MIME and desktop caches are checked only when their tools are on the PATH,
        // since only then can they have been written.
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QVERIFY(readText(data + QStringLiteral("/mime/globs2")).contains(QLatin1String("application/x-bmk:*.bmk")));
        if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
            QVERIFY(readText(data + QStringLiteral("/applications/mimeinfo.cache")).contains(QLatin1String("bmk_auto_file.desktop")));

        // Nothing else was written into the home.
        QStringList written;
        // Only files are listed, hidden ones included, so directories that were created but hold
        // nothing are not counted.
        QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cutting off the home path and its slash leaves paths relative to the home, as in the
            // expected list.
            const QString path = it.next().mid(home().size() + 1);
            // Everything under .local/share/mime/ is dropped except packages/, leaving out the
            // database files that update-mime-database generates.
            if (!path.startsWith(QLatin1String(".local/share/mime/")) || path.startsWith(QLatin1String(".local/share/mime/packages/")))
                written.append(path);
        }
        written.sort();
        QCOMPARE(written, (QStringList{
                               ".local/share/applications/Korvel software/Stampelier/Stampelier.desktop",
                               ".local/share/applications/Korvel software/Stampelier/UnInstall.desktop",
                               ".local/share/applications/bmk_auto_file.desktop",
                               ".local/share/applications/mimeinfo.cache",
                               ".local/share/mime/packages/bmk_auto_file.xml",
                               "Desktop/Stampelier.desktop",
                               "Stampelier.manifest",
                               "registry.ini",
                           }));
    }

    void silentInstallIntoTheOfferedFolder()
    {
        layOutExample(medium());
        copySetupTo(medium());
        // Without --dir, setup installs into the folder the script offers, which for the example
        // lies at Applications/Korvel/Stampelier in the home.
        const Result result = runSetup(medium() + QStringLiteral("/setup"), {"--silent"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        QVERIFY(QFileInfo(home() + QStringLiteral("/Applications/Korvel/Stampelier/Stampelier")).isExecutable());
    }

    void silentFailures_data()
    {
        // A script of "-" makes the row run with no Install.ini on the medium.
        QTest::addColumn<QString>("script");        // "-": none
        // "%1" in an argument is replaced with the scratch path before setup runs.
        QTest::addColumn<QStringList>("arguments"); // %1: the scratch folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");       // the start of standard error

        // The rows patch the example script's text with replace. A replaced string that is not
        // found leaves the script unchanged, so those rows depend on the exact lines of the
        // example.
        const QString example = readText(exampleScript());
        QTest::newRow("no script") << "-" << QStringList{"--silent"} << 1 << "setup: no install script ";
        // "blocker" is a plain file written before each run, so no folder can be created below it.
        QTest::newRow("folder that cannot be created")
            << example << QStringList{"--silent", "--dir", "%1/blocker/inst"} << 1 << "Can't create directory ";
        const QString destinations = QStringLiteral("Destination=INSTALLDIR;INSTALLDIR/markfile");
        // A name longer than any folder may have.
        QTest::newRow("destination that cannot be created")
            << QString(example).replace(destinations, "Destination=INSTALLDIR;INSTALLDIR/" + QString(300, u'x'))
            << QStringList{"--silent", "--dir", "%1/inst"} << 1 << "Can not create directory ";
        // INSTALLDIR/../x would be scratch/x; the last check of every row shows that it was never
        // created.
        QTest::newRow("destination outside")
            << QString(example).replace(destinations, "Destination=INSTALLDIR;INSTALLDIR/../x")
            << QStringList{"--silent", "--dir", "%1/inst"} << 1 << "Can not install into ";
        // This script offers no installation folder, and --dir is not given either, so setup has
        // nowhere to install.
        QTest::newRow("no folder offered")
            << "[Install]\nSource=Program\nDestination=INSTALLDIR\n" << QStringList{"--silent"} << 1
            << "setup: no installation directory";
        // A shortcut line without a ';' is reported on standard error, but setup still exits with
        // 0.
        QTest::newRow("script errors are reported, the installation goes on")
            << QString(example).replace("ShortCut3=INSTALLDIR/UnInstall;STARTMENU",
                                        "ShortCut3=INSTALLDIR/UnInstall;STARTMENU\nShortCut4=no separator")
            << QStringList{"--silent", "--dir", "%1/inst"} << 0
            << "Install Error (ReadShortcut): No ;-Seperator found in inifile\n";
        // --dir without --silent is an error of the command line and ends with exit code 2, unlike
        // the other failures.
        QTest::newRow("--dir without --silent") << example << QStringList{"--dir", "%1/inst"} << 2 << "setup: --dir";
        QTest::newRow("unknown option") << example << QStringList{"--silent", "--bogus"} << 1 << "setup: Unknown option";
    }

    void silentFailures()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        layOutExample(medium());
        // The copied example is removed so that the "no script" row has none; every other row
        // writes its own script.
        QFile::remove(medium() + QStringLiteral("/Install.ini"));
        if (script != QLatin1String("-"))
            writeFile(medium() + QStringLiteral("/Install.ini"), script.toUtf8());
        writeFile(scratch(QStringLiteral("blocker")), "a file in the way");
        copySetupTo(medium());
        for (QString &argument : arguments)
            argument.replace(QLatin1String("%1"), m_scratch->path());

        const Result result = runSetup(medium() + QStringLiteral("/setup"), arguments);
        QCOMPARE(result.exitCode, exitCode);
        // The message only has to begin standard error, so any text that follows it is not
        // checked.
        QVERIFY2(result.errors.startsWith(message), qPrintable(result.errors));
        QVERIFY(!QFileInfo::exists(scratch(QStringLiteral("x"))));
    }

    // The folder given with --dir: a folder of the user's is refused, an
    // earlier installation is installed over, and a link planted in one
    // stops the installation before anything is written.
    void silentFolderChecks_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // part of standard error; "" for none
        // An empty Documents folder is accepted and installed into without any message.
        QTest::newRow("empty folder") << "empty" << 0 << "";
        QTest::newRow("folder holding files of the user") << "user files" << 1
                                                           << "already holds files that were not installed with Stampelier";
        QTest::newRow("home") << "home" << 1 << "it is your home folder";
        QTest::newRow("earlier installation") << "earlier" << 0 << "";
        QTest::newRow("earlier installation with a linked stampel folder") << "linked" << 1 << "/markfile is a link";
        QTest::newRow("link that cannot be made") << "desktop file" << 1 << "Can not make the link";
        // One rule for the system's folders, and an offer that is accepted.
        QTest::newRow("below /etc") << "/etc/Stampelier" << 1
                                    << "it is a folder of the system; give a folder of its own with --dir, such as "
                                       "%h/Applications/Stampelier\n";
        QTest::newRow("below /usr/local") << "/usr/local/Stampelier" << 1
                                          << "such as %h/Applications/Stampelier\n";
        QTest::newRow("below /usr/share") << "/usr/share/Korvel" << 1 << "such as %h/Applications/Stampelier\n";
        QTest::newRow("a line break in its name") << "line break" << 1 << "a line break";
        // "%d" stands for the folder of the first installation; it is filled in when the row sets
        // that installation up.
        QTest::newRow("installed already elsewhere") << "other" << 1 << "Stampelier is installed already in %d.";
    }

    void silentFolderChecks()
    {
        QFETCH(QString, situation);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        layOutExample(medium());
        copySetupTo(medium());
        // Rows that set no folder of their own install into this empty Documents folder.
        QString folder = scratch(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(folder));
        if (situation == QLatin1String("user files")) {
            writeFile(folder + QStringLiteral("/letter.txt"), "dear sirs");
        } else if (situation == QLatin1String("home")) {
            folder = home();
            writeFile(folder + QStringLiteral("/notes.txt"), "mine");
        } else if (situation == QLatin1String("earlier") || situation == QLatin1String("linked")) {
            // A first install makes the folder an earlier installation of Stampelier, so the run
            // under test installs over it.
            QCOMPARE(runSetup(medium() + QStringLiteral("/setup"), {"--silent", "--dir", folder}).exitCode, 0);
            if (situation == QLatin1String("linked")) {
                QVERIFY(QDir(folder + QStringLiteral("/markfile")).removeRecursively());
                QVERIFY(QDir().mkpath(scratch(QStringLiteral("elsewhere"))));
                // markfile becomes a link to scratch/elsewhere; the last check shows that nothing
                // was written through that link.
                QVERIFY(QFile::link(scratch(QStringLiteral("elsewhere")), folder + QStringLiteral("/markfile")));
            }
        } else if (situation == QLatin1String("desktop file")) {
            // A file where the Desktop folder would be keeps the desktop link from being made. The
            // program files are copied first, since the executable is found afterwards.
            writeFile(home() + QStringLiteral("/Desktop"), "a file where the desktop should be");
        } else if (situation.startsWith(u'/')) {
            // The system folders are passed as they are and never created, so they are refused by
            // their path alone.
            folder = situation;
        } else if (situation == QLatin1String("line break")) {
            folder = scratch(QStringLiteral("Apps/Stampelier\nrm -rf"));
        } else if (situation == QLatin1String("other")) {
            // The first installation goes into Documents, and the run under test then aims at a
            // second folder, Programs/Stampelier.
            QCOMPARE(runSetup(medium() + QStringLiteral("/setup"), {"--silent", "--dir", folder}).exitCode, 0);
            message.replace(QLatin1String("%d"), folder);
            folder = scratch(QStringLiteral("Programs/Stampelier"));
        }
        message.replace(QLatin1String("%h"), home());
        // The tree is taken after the setup of each row and before the run under test, so earlier
        // installs do not count as changes.
        const QStringList before = treeOf(m_scratch->path());

        const Result result = runSetup(medium() + QStringLiteral("/setup"), {"--silent", "--dir", folder});

        QCOMPARE(result.exitCode, exitCode);
        if (message.isEmpty())
            QCOMPARE(result.errors, QString());
        else
            QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
        // The "desktop file" row fails after the files are copied, and the "other" row fails
        // before anything is written; both need checks of their own.
        if (exitCode == 0 || situation == QLatin1String("desktop file") || situation == QLatin1String("other")) {
            if (situation == QLatin1String("other")) {
                // The second folder must not be created, and nothing else in the scratch tree may
                // change.
                QVERIFY(!QFileInfo::exists(folder));
                QCOMPARE(treeOf(m_scratch->path()), before);
                return;
            }
            QVERIFY(QFileInfo(folder + QStringLiteral("/Stampelier")).isExecutable());
            return;
        }
        // Refused: nothing was written anywhere.
        QCOMPARE(treeOf(m_scratch->path()), before);
        // In the "linked" row, the folder the link points to must stay empty.
        QVERIFY(QDir(scratch(QStringLiteral("elsewhere"))).isEmpty());
    }

    void distributionFolderInstallsAWorkingProgram()
    {
        // dist/ lies beside the build's bin folder and holds the medium as the build lays it out.
        const QString dist = QDir::cleanPath(QStringLiteral(STAMPELIER_BIN_DIR "/../dist"));
        QVERIFY2(QFileInfo(dist + QStringLiteral("/setup")).isExecutable(), "the build lays out dist/");
        QVERIFY(QFileInfo(dist + QStringLiteral("/Install.ini")).isFile());
        QVERIFY(QFileInfo(dist + QStringLiteral("/Markfile")).isDir());
        // The executables found in dist/Program are the ones that must come out executable in the
        // install folder.
        const QStringList programs = QDir(dist + QStringLiteral("/Program")).entryList(QDir::Files | QDir::Executable);
        // setup and stampel.ini must not be in Program/; setup itself belongs at the medium's
        // root, beside Install.ini.
        QVERIFY(!QFileInfo::exists(dist + QStringLiteral("/Program/setup")));
        QVERIFY(!QFileInfo::exists(dist + QStringLiteral("/Program/stampel.ini")));

        // Installed from a copy, as from a medium that may be read-only.
        QVERIFY(QDir().mkpath(medium()));
        QProcess copy;
        // cp -a keeps the mode bits, so the programs stay executable. "dist/." copies the folder's
        // contents, hidden files included, rather than the folder itself.
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), dist + QStringLiteral("/."), medium()});
        QVERIFY(copy.waitForFinished());
        QCOMPARE(copy.exitCode(), 0);

        const QString installDir = scratch(QStringLiteral("inst/Stampelier"));
        const Result result = runSetup(medium() + QStringLiteral("/setup"), {"--silent", "--dir", installDir});
        QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
        QCOMPARE(result.errors, QString());

        for (const QString &program : programs)
            QVERIFY2(QFileInfo(installDir + u'/' + program).isExecutable(), qPrintable(program));
        const QStringList samples = QDir(dist + QStringLiteral("/Markfile")).entryList(QDir::Files);
        // Both lists use QDir's default sort, so equal contents compare equal.
        QCOMPARE(QDir(installDir + QStringLiteral("/markfile")).entryList(QDir::Files), samples);
        QCOMPARE(registryValue(Registry::LocalMachine, QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier"),
                               QStringLiteral("Path")),
                 installDir + u'/');
        // What is checked depends on which programs the build put into dist/Program.
        if (programs.contains(QStringLiteral("Stampelier"))) {
            QVERIFY(QFileInfo::exists(home() + QStringLiteral("/Desktop/Stampelier.desktop")));
            QVERIFY(QFileInfo::exists(home() + QStringLiteral("/.local/share/applications/bmk_auto_file.desktop")));
        }
        if (programs.contains(QStringLiteral("UnInstall")))
            QCOMPARE(registryValue(Registry::LocalMachine,
                                   QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier"),
                                   QStringLiteral("UninstallString")),
                     installDir + QStringLiteral("/UnInstall Stampelier"));
        if (programs.contains(QStringLiteral("stampel"))) {
            QProcess stampel;
            // Running the installed stampel with --help and getting exit code 0 shows that the
            // program works from its new folder.
            stampel.start(installDir + QStringLiteral("/stampel"), {QStringLiteral("--help")});
            QVERIFY(stampel.waitForFinished());
            QCOMPARE(stampel.exitCode(), 0);
        }
    }
};

QTEST_MAIN(TestDistribution)
#include "tst_distribution.moc"
