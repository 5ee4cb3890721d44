// End to end: the installer's runner installs a medium into a fresh scratch
// home, then the built `UnInstall` removes the installation again, run as
// the list of installed programs runs it, with "--silent". Afterwards the
// home holds nothing but the uninstaller's own copy in the private temporary
// folder: no file, and no folder that existed only because of the
// installation. A recorded program folder that is not the installation's is
// refused with exit status 1, touching nothing, and a later run still
// uninstalls.

#include "installer/installrunner.h"
#include "uninstaller/restart.h"

#include "platform/privatetemp.h"
#include "platform/registry.h"

#include "fakeinstallation.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using FakeInstallation::writeFile;

namespace {

struct Run {
    int exitCode = -1;
    QString output;
    QString errors;
};

Run runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(QFileInfo(program).path());
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every path below `folder`, relative to it, with each file's size.
QStringList snapshot(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(folder.size() + 1);
        found << (it.fileInfo().isFile() && !it.fileInfo().isSymLink()
                      ? path + u' ' + QString::number(it.fileInfo().size())
                      : path);
    }
    found.sort();
    return found;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void installThenUninstall_data();
    void installThenUninstall();
    void refusedFolderTouchesNothing_data();
    void refusedFolderTouchesNothing();

private:
    void install();

    QTemporaryDir m_scratch;
    QString m_home;
    QString m_medium;
    QString m_installDir;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_medium = m_scratch.filePath(QStringLiteral("medium"));
    m_home = m_scratch.filePath(QStringLiteral("home"));
    m_installDir = m_home + QStringLiteral("/Applications/Korvel/Stampelier");

    // The medium: the script, the built uninstaller, the main program (a
    // stand-in when it is not built) and its settings, sample stampels.
    QVERIFY(QDir().mkpath(m_medium + "/Program"));
    QVERIFY(QFile::copy(QStringLiteral(STAMPELIER_TEST_DATA "/uninstaller/Install.ini"), m_medium + "/Install.ini"));
    QVERIFY(QFile::copy(QStringLiteral(STAMPELIER_BIN_DIR "/UnInstall"), m_medium + "/Program/UnInstall"));
    if (!QFile::copy(QStringLiteral(STAMPELIER_BIN_DIR "/Stampelier"), m_medium + "/Program/Stampelier"))
        writeFile(m_medium + "/Program/Stampelier", "#!/bin/sh\n");
    writeFile(m_medium + "/Program/stampel.ini", "[Settings]\n");
    writeFile(m_medium + "/Markfile/Copyright.bmk", "[Stampel]\nTekst=(c) Studio\n");
    writeFile(m_medium + "/Markfile/Copyright.bmp", "BM");
}

void TestEndToEnd::init()
{
    // A fresh home for the runner here and for the uninstaller it starts.
    Isolation::requireInside(m_home, "the test's home");
    QDir(m_home).removeRecursively();
    QVERIFY(QDir().mkpath(m_home));
    Isolation::useHome(m_home, m_home + "/.config/Korvel Software/registry.ini");
}

void TestEndToEnd::install()
{
    TInstallRunner runner;
    QStringList errors;
    runner.setOnScriptError([&errors](const QString &message) { errors << message; });
    runner.LoadScript(m_medium + "/Install.ini");
    QCOMPARE(errors, QStringList());
    runner.SetInstallDir(m_installDir);
    runner.InstallFiles();
    runner.CreateShortCuts();
    runner.UpdateRegister();

    // What the uninstaller is to find.
    QCOMPARE(Registry(Registry::LocalMachine).keyExists(FakeInstallation::productKey), true);
    QVERIFY(QFileInfo::exists(m_installDir + "/UnInstall"));
    QVERIFY(QFileInfo::exists(m_installDir + "/markfile/Copyright.bmk"));
    QVERIFY(QFileInfo::exists(FakeInstallation::desktopLink()));
    QVERIFY(QFileInfo::exists(FakeInstallation::group() + "/UnInstall.desktop"));
    QVERIFY(FakeInstallation::associationExists());

    // Stampels the user saved since, in folders of their own.
    writeFile(m_installDir + "/markfile/Logos/Studio.bmk");
    writeFile(m_installDir + "/markfile/Logos/Old/Studio 2019.bmk");
}

void TestEndToEnd::installThenUninstall_data()
{
    QTest::addColumn<bool>("fromTemporaryCopy");
    QTest::newRow("copy in the private temporary folder") << true;
    QTest::newRow("program in the installation") << false;
}

void TestEndToEnd::installThenUninstall()
{
    QFETCH(bool, fromTemporaryCopy);
    install();
    if (QTest::currentTestFailed())
        return;

    // The copy the uninstaller's start makes of itself.
    QString uninstaller = m_installDir + "/UnInstall";
    if (fromTemporaryCopy) {
        uninstaller = Restart::copyProgram(uninstaller, PrivateTemp::folder());
        QVERIFY(!uninstaller.isEmpty());
    }

    const Run first = runProgram(uninstaller, {QStringLiteral("--silent"), QStringLiteral("Stampelier")});
    QVERIFY2(first.exitCode == 0, qPrintable(first.errors));
    QCOMPARE(first.output, QStringLiteral("Stampelier has been uninstalled\n"));
    QCOMPARE(first.errors, QString());

    // Nothing is left but the uninstaller's own copy, in folders it made.
    const QStringList expected = fromTemporaryCopy
        ? QStringList{".cache", ".cache/Korvel Software", ".cache/Korvel Software/Temp",
                      ".cache/Korvel Software/Temp/UnInstall " + QString::number(QFileInfo(uninstaller).size())}
        : QStringList{};
    QCOMPARE(snapshot(m_home), expected);

    if (fromTemporaryCopy) {
        const Run second = runProgram(uninstaller, {QStringLiteral("--silent"), QStringLiteral("Stampelier")});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.output, QStringLiteral("Stampelier has been removed already.\n"));
    }
}

void TestEndToEnd::refusedFolderTouchesNothing_data()
{
    QTest::addColumn<QString>("recorded"); // %h: the home folder, %s: the scratch folder holding it
    QTest::addColumn<QString>("why");
    QTest::newRow("root") << "/" << "root of the file system";
    QTest::newRow("home") << "%h/" << "your home folder";
    QTest::newRow("an ancestor of home") << "%s/" << "holds your home folder";
    QTest::newRow("a folder without the program") << "%h/Documents/Letters/" << "not for the recorded";
    QTest::newRow("relative path") << "Applications/Korvel/Stampelier/" << "not an absolute path";
    QTest::newRow("path with ..") << "%h/Applications/Korvel/Stampelier/../Stampelier/" << "not written plainly";
}

void TestEndToEnd::refusedFolderTouchesNothing()
{
    QFETCH(QString, recorded);
    QFETCH(QString, why);
    install();
    if (QTest::currentTestFailed())
        return;
    writeFile(m_home + "/Documents/Letters/to the bank.txt", "dear sirs");
    writeFile(m_home + "/Stampelier", "not the program");
    {
        Registry registry(Registry::LocalMachine);
        QVERIFY(registry.openKey(FakeInstallation::productKey, false));
        registry.writeString(QStringLiteral("Path"),
                             QString(recorded).replace("%h", m_home).replace("%s", m_scratch.path()));
    }
    const QStringList before = snapshot(m_scratch.path());

    const QString uninstaller = m_installDir + "/UnInstall";
    const Run refused = runProgram(uninstaller, {QStringLiteral("--silent"), QStringLiteral("Stampelier")});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.output, QString());
    QVERIFY2(refused.errors.startsWith(QLatin1String("Stampelier has not been uninstalled: nothing was removed.\n")),
             qPrintable(refused.errors));
    QVERIFY2(refused.errors.contains(why), qPrintable(refused.errors));
    QCOMPARE(snapshot(m_scratch.path()), before);

    // With the right folder recorded again, the next run uninstalls.
    {
        Registry registry(Registry::LocalMachine);
        QVERIFY(registry.openKey(FakeInstallation::productKey, false));
        registry.writeString(QStringLiteral("Path"), m_installDir + u'/');
    }
    const Run second = runProgram(uninstaller, {QStringLiteral("--silent"), QStringLiteral("Stampelier")});
    QVERIFY2(second.exitCode == 0, qPrintable(second.errors));
    QVERIFY(!QFileInfo::exists(m_installDir));
    QVERIFY(QFileInfo::exists(m_home + "/Documents/Letters/to the bank.txt"));
    QVERIFY(QFileInfo::exists(m_home + "/Stampelier"));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
