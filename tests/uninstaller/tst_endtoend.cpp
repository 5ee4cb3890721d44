// End to end: the installer's runner installs a medium into a scratch home,
// then the built `UnInstall` removes the installation again, run as the
// list of installed programs runs it, with "--silent". Afterwards nothing of
// the installation is left in the home but the uninstaller's own copy in the
// private temporary folder.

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
    return run;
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

private:
    void install();
    QStringList leftovers(const QString &except) const;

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
    QVERIFY(!leftovers(QString()).isEmpty());

    // Stampels the user saved since, in folders of their own.
    writeFile(m_installDir + "/markfile/Logos/Studio.bmk");
    writeFile(m_installDir + "/markfile/Logos/Old/Studio 2019.bmk");
}

// Every file or folder in the home that belongs to the installation, but
// `except`: named after the program, its links, its association or its
// program group, or holding the installation folder's path.
QStringList TestEndToEnd::leftovers(const QString &except) const
{
    QStringList found;
    QDirIterator it(m_home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == except)
            continue;
        const QString name = it.fileName();
        bool ours = name.contains(QLatin1String("Stampelier")) || name.contains(QLatin1String("UnInstall"))
            || name.contains(QLatin1String("bmk")) || name == QLatin1String("Korvel software");
        QFile file(path);
        if (!ours && it.fileInfo().isFile() && !it.fileInfo().isSymLink() && file.open(QIODevice::ReadOnly))
            ours = file.readAll().contains(QFile::encodeName(m_installDir));
        if (ours)
            found << path;
    }
    return found;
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
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.output, QStringLiteral("Stampelier has been uninstalled\n"));
    const QStringList left = leftovers(uninstaller);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    QVERIFY(!QFileInfo::exists(m_installDir));
    QVERIFY(QFileInfo::exists(m_home + "/Applications/Korvel"));
    QCOMPARE(QFileInfo::exists(uninstaller), fromTemporaryCopy);

    if (fromTemporaryCopy) {
        const Run second = runProgram(uninstaller, {QStringLiteral("--silent"), QStringLiteral("Stampelier")});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.output, QStringLiteral("Stampelier has been removed already.\n"));
    }
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
