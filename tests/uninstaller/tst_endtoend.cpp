// End to end: the installer's runner installs a medium into a fresh scratch
// home, then the built `UnInstall` removes the installation again, run as
// the list of installed programs runs it, with "--silent". Afterwards the
// home holds nothing but the uninstaller's own copy in the private temporary
// folder: no file, and no folder that existed only because of the
// installation. A recorded program folder that is not the installation's is
// refused with exit status 1, touching nothing, and a later run still
// uninstalls.

#include "installer/installfolder.h"
#include "installer/installrunner.h"
#include "installer/silentinstall.h"
#include "uninstaller/restart.h"
#include "uninstaller/uninstallsteps.h"

#include "platform/privatetemp.h"
#include "platform/registry.h"

#include "fakeinstallation.h"

#include <QCryptographicHash>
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

// Every path below `folder`, relative to it, with each file's size and the
// SHA-256 of its bytes, and each link's target.
QStringList snapshot(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(folder.size() + 1);
        QString hash;
        if (it.fileInfo().isFile() && !it.fileInfo().isSymLink()) {
            QFile file(it.filePath());
            if (file.open(QIODevice::ReadOnly))
                hash = u' ' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        } else if (it.fileInfo().isSymLink()) {
            hash = QStringLiteral(" -> ") + it.fileInfo().symLinkTarget();
        }
        found << (it.fileInfo().isFile() && !it.fileInfo().isSymLink()
                      ? path + u' ' + QString::number(it.fileInfo().size()) + hash
                      : path + hash);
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
    void silentCycleLeavesHomeAsItWas_data();
    void silentCycleLeavesHomeAsItWas();
    void cancelledInstallation_data();
    void cancelledInstallation();
    void editedSampleIsKept();
    void lostRecordAdviceWorks();
    void helpWithoutDisplay();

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
                      ".cache/Korvel Software/Temp/UnInstall " + QString::number(QFileInfo(uninstaller).size()) + u' '
                          + InstallManifest::hashOf(uninstaller)}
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

void TestEndToEnd::silentCycleLeavesHomeAsItWas_data()
{
    QTest::addColumn<QString>("folder"); // below the home
    QTest::newRow("plain") << "Applications/Korvel/Stampelier";
    QTest::newRow("quotes") << "Apps/It's \"mine\"";
    QTest::newRow("dollar and backquote") << "Apps/$HOME `id` ${X}";
    QTest::newRow("shell operators") << "Apps/a;b&c|d >e <f (1)";
    QTest::newRow("percent, backslash, star") << "Apps/100% \\n *?";
}

// What a silent installation writes, a silent uninstall takes away again,
// byte for byte: the home is as it was, whatever characters the folder's
// name holds (the association of mark files included).
void TestEndToEnd::silentCycleLeavesHomeAsItWas()
{
    QFETCH(QString, folder);
    writeFile(m_home + "/Documents/letter.txt", "dear sirs");
    writeFile(m_home + "/.local/share/applications/other.desktop", "[Desktop Entry]\nExec=/usr/bin/true\n");
    const QStringList before = snapshot(m_home);
    const QString installDir = m_home + u'/' + folder;

    QString messages;
    QTextStream errors(&messages);
    QCOMPARE(runSilentInstall(m_medium + "/Install.ini", installDir, errors), 0);
    QVERIFY2(messages.isEmpty(), qPrintable(messages));
    QVERIFY(QFileInfo::exists(installDir + "/markfile/Copyright.bmk"));
    QVERIFY(FakeInstallation::associationExists());

    const Uninstall::Result result = Uninstall::run();
    QVERIFY2(result.outcome == Uninstall::Outcome::Uninstalled, qPrintable(Uninstall::details(result)));
    QCOMPARE(Uninstall::details(result), QString());
    QVERIFY(!FakeInstallation::associationExists());
    const QStringList after = snapshot(m_home);
    QVERIFY2(after == before, qPrintable(after.join(u'\n') + QStringLiteral("\n-- before --\n") + before.join(u'\n')));
}

void TestEndToEnd::cancelledInstallation_data()
{
    QTest::addColumn<bool>("resume");
    QTest::newRow("then uninstalled") << false;
    QTest::newRow("then resumed and uninstalled") << true;
}

// An installation cancelled half-way (no links, no registry entries yet)
// leaves a record of what it copied: setup takes the folder again and
// finishes it, and UnInstall removes it, leaving the home as it was.
void TestEndToEnd::cancelledInstallation()
{
    QFETCH(bool, resume);
    const QStringList before = snapshot(m_home);
    {
        TInstallRunner runner;
        runner.LoadScript(m_medium + "/Install.ini");
        runner.SetInstallDir(m_installDir);
        int started = 0;
        runner.SetOnFileStart([&runner, &started](TInstallObject &) {
            if (++started == 3)
                runner.Cancel();
        });
        runner.InstallFiles();
        QVERIFY(runner.isCancelled());
    }
    QVERIFY(QFileInfo::exists(m_installDir + "/UnInstall") || QFileInfo::exists(m_installDir + "/Stampelier"));
    QVERIFY(!QFileInfo::exists(m_installDir + "/markfile/Copyright.bmk"));
    QVERIFY(QFileInfo::exists(InstallManifest::location("Stampelier")));

    if (resume) {
        QCOMPARE(InstallFolder::check(m_installDir, "Stampelier"), InstallFolder::State::EarlierInstallation);
        QString messages;
        QTextStream errors(&messages);
        QCOMPARE(runSilentInstall(m_medium + "/Install.ini", m_installDir, errors), 0);
        QVERIFY2(messages.isEmpty(), qPrintable(messages));
        QVERIFY(QFileInfo::exists(m_installDir + "/markfile/Copyright.bmk"));
    }
    const Uninstall::Result result = Uninstall::run();
    QVERIFY2(result.outcome == Uninstall::Outcome::Uninstalled, qPrintable(Uninstall::details(result)));
    QCOMPARE(snapshot(m_home), before);
}

// A sample stampel the user edited is theirs: installing again puts the
// new sample beside it, and uninstalling keeps it and says so.
void TestEndToEnd::editedSampleIsKept()
{
    QString messages;
    QTextStream errors(&messages);
    QCOMPARE(runSilentInstall(m_medium + "/Install.ini", m_installDir, errors), 0);
    const QString sample = m_installDir + "/markfile/Copyright.bmk";
    writeFile(sample, "[Stampel]\nTekst=(c) My own studio\n");

    QCOMPARE(runSilentInstall(m_medium + "/Install.ini", m_installDir, errors), 0);
    QVERIFY2(messages.contains(sample + " was changed since it was installed and is kept"), qPrintable(messages));
    QCOMPARE(readAll(sample), QByteArray("[Stampel]\nTekst=(c) My own studio\n"));
    QCOMPARE(readAll(m_installDir + "/markfile/Copyright (new).bmk"), readAll(m_medium + "/Markfile/Copyright.bmk"));

    const Uninstall::Result result = Uninstall::run();
    QCOMPARE(result.outcome, Uninstall::Outcome::Uninstalled);
    QCOMPARE(result.changed, QStringList{sample + ": it was changed since it was installed"});
    QVERIFY(Uninstall::details(result).contains(sample));
    QCOMPARE(readAll(sample), QByteArray("[Stampel]\nTekst=(c) My own studio\n"));
    QVERIFY(!QFileInfo::exists(m_installDir + "/markfile/Copyright (new).bmk"));
    QVERIFY(!QFileInfo::exists(m_installDir + "/UnInstall"));
    QVERIFY(!QFileInfo::exists(InstallManifest::location("Stampelier")));
}

// Without its record the uninstaller removes nothing and advises to install
// again into the same folder; setup takes that folder (the registry still
// names it), and UnInstall then removes the installation.
void TestEndToEnd::lostRecordAdviceWorks()
{
    QString messages;
    QTextStream errors(&messages);
    QCOMPARE(runSilentInstall(m_medium + "/Install.ini", m_installDir, errors), 0);
    writeFile(m_installDir + "/markfile/Logos/Studio.bmk");
    QVERIFY(QFile::remove(InstallManifest::location("Stampelier")));

    const Uninstall::Result refused = Uninstall::run();
    QCOMPARE(refused.outcome, Uninstall::Outcome::Refused);
    QVERIFY2(refused.refusal.contains("Run setup and install Stampelier again into " + m_installDir),
             qPrintable(refused.refusal));

    QCOMPARE(InstallFolder::check(m_installDir, "Stampelier"), InstallFolder::State::EarlierInstallation);
    QCOMPARE(runSilentInstall(m_medium + "/Install.ini", m_installDir, errors), 0);
    QVERIFY2(messages.isEmpty(), qPrintable(messages));
    const Uninstall::Result result = Uninstall::run();
    QVERIFY2(result.outcome == Uninstall::Outcome::Uninstalled, qPrintable(Uninstall::details(result)));
    // Every file of the installation is gone, the stampels saved since with
    // them. (The folders the lost record named as made by the installation,
    // the program folder among them, stay, empty: nothing tells any more
    // that they were.)
    QVERIFY(QDir(m_installDir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(!FakeInstallation::associationExists());
    QVERIFY(!QFileInfo::exists(FakeInstallation::desktopLink()));
    QVERIFY(!QFileInfo::exists(FakeInstallation::group() + "/Stampelier.desktop"));
    QVERIFY(!QFileInfo::exists(FakeInstallation::group() + "/UnInstall.desktop"));
    QVERIFY(!QFileInfo::exists(InstallManifest::location("Stampelier")));
    QVERIFY(!Registry(Registry::LocalMachine).keyExists(FakeInstallation::productKey));
}

// Help is read before any window is needed: it works without a display.
void TestEndToEnd::helpWithoutDisplay()
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(STAMPELIER_BIN_DIR "/UnInstall"), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(QLatin1String("--silent")));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
