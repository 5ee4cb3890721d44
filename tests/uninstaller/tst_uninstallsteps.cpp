// The uninstall's steps on an installation laid out by hand, in a home of its
// own below a scratch folder: what is removed, what stays and is listed, and
// the recorded folders and records that are refused before anything is
// touched. Every case ends by checking that nothing outside the installation
// changed.

#include "uninstaller/uninstallsteps.h"

#include "platform/error.h"
#include "platform/inifile.h"

#include "fakeinstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace FakeInstallation;

namespace {

// Every path below `folder`, with the size of each file: what a test
// compares before and after to see that nothing was touched.
QStringList snapshot(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found << path + u' ' + QString::number(it.fileInfo().isFile() ? it.fileInfo().size() : -1);
    }
    found.sort();
    return found;
}

} // namespace

class TestUninstallSteps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void removesTheInstallation_data();
    void removesTheInstallation();
    void secondRunFindsItRemovedAlready();
    void blankPathRemovesNothing();
    void refusedBeforeAnythingIsRemoved_data();
    void refusedBeforeAnythingIsRemoved();
    void otherFilesStayAndAreListed();
    void linksOfOthersStay();
    void editedRecordKeepsWhatIsNotAsInstalled_data();
    void editedRecordKeepsWhatIsNotAsInstalled();
    void foldersThatWereThereStay();
    void recordOfTheEarlierFormatUninstalls();
    void whatCannotBeRemovedIsReportedAndCanBeRetried_data();
    void whatCannotBeRemovedIsReportedAndCanBeRetried();
    void programFolderGuard_data();
    void programFolderGuard();

private:
    void verifyRecordsRemoved();
    void verifyNothingRemoved();
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
    QString m_program;
};

void TestUninstallSteps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A home of this test's own, so that a recorded path naming the home or
    // an ancestor of it can only ever reach scratch folders.
    m_home = PathGuard::resolved(m_dir->filePath(QStringLiteral("home")));
    useHome(m_home);
    reset();

    m_program = m_home + QStringLiteral("/Applications/Korvel/Stampelier");
    writeFile(m_home + QStringLiteral("/Applications/Korvel/Other program/keep.txt"));
    writeFile(m_home + QStringLiteral("/Photos/holiday.jpg"));
    writeValue(QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier Pro"), "Path", "/opt/Pro/");
    writeLink(ShellFolders::desktop() + "/Holiday photos.desktop", "/usr/bin/true");
}

// Everything recorded about the installation is gone; nothing of others is.
void TestUninstallSteps::verifyRecordsRemoved()
{
    QVERIFY(!keyExists(productKey));
    QVERIFY(!keyExists(uninstallEntry));
    QVERIFY(!QFileInfo::exists(InstallManifest::location(QStringLiteral("Stampelier"))));
    QVERIFY(!QFileInfo::exists(desktopLink()));
    QVERIFY(!QFileInfo::exists(group()));
    QVERIFY(!QFileInfo::exists(groupsFolder()));
    QVERIFY(!associationExists());
    QVERIFY(keyExists(QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier Pro")));
    QVERIFY(QFileInfo::exists(ShellFolders::desktop() + "/Holiday photos.desktop"));
    QVERIFY(QFileInfo::exists(m_home + QStringLiteral("/Applications/Korvel/Other program/keep.txt")));
    QVERIFY(QFileInfo::exists(m_home + QStringLiteral("/Photos/holiday.jpg")));
}

// The installation is as it was laid out, registry entries and record included.
void TestUninstallSteps::verifyNothingRemoved()
{
    for (const QString &file : files())
        QVERIFY2(QFileInfo::exists(m_program + "/" + file), qPrintable(file));
    QVERIFY(keyExists(productKey));
    QVERIFY(keyExists(uninstallEntry));
    QVERIFY(QFileInfo::exists(InstallManifest::location(QStringLiteral("Stampelier"))));
    QVERIFY(QFileInfo::exists(desktopLink()));
    QVERIFY(QFileInfo::exists(group() + "/UnInstall.desktop"));
    QVERIFY(QFileInfo::exists(mimePackage()));
}

void TestUninstallSteps::removesTheInstallation_data()
{
    QTest::addColumn<QString>("recorded"); // %1 stands for the program folder
    QTest::newRow("as the installer writes it") << QStringLiteral("%1/");
    QTest::newRow("without the final separator") << QStringLiteral("%1");
    QTest::newRow("with spaces and control characters around") << QStringLiteral(" \t%1/\r\n");
}

void TestUninstallSteps::removesTheInstallation()
{
    QFETCH(QString, recorded);
    install(m_program, recorded.arg(m_program));

    const Uninstall::Result result = Uninstall::run();

    QCOMPARE(result.outcome, Uninstall::Outcome::Uninstalled);
    QCOMPARE(result.failures, QStringList());
    QCOMPARE(result.kept, QStringList());
    QCOMPARE(Uninstall::details(result), QString());
    verifyRecordsRemoved();
    // The program folder with the stampels saved since, and nothing above it
    // that holds something else.
    QVERIFY(!QFileInfo::exists(m_program));
    QVERIFY(QFileInfo::exists(m_home + QStringLiteral("/Applications/Korvel")));
}

void TestUninstallSteps::secondRunFindsItRemovedAlready()
{
    install(m_program);
    QCOMPARE(Uninstall::run().outcome, Uninstall::Outcome::Uninstalled);
    QCOMPARE(Uninstall::run().outcome, Uninstall::Outcome::RemovedAlready);
    QCOMPARE(Uninstall::message(Uninstall::Outcome::RemovedAlready),
             QStringLiteral("Stampelier has been removed already."));
    QCOMPARE(Uninstall::message(Uninstall::Outcome::Uninstalled), QStringLiteral("Stampelier has been uninstalled"));
}

void TestUninstallSteps::blankPathRemovesNothing()
{
    install(m_program, QStringLiteral(" \t "));
    QCOMPARE(Uninstall::run().outcome, Uninstall::Outcome::RemovedAlready);
    verifyNothingRemoved();
}

void TestUninstallSteps::refusedBeforeAnythingIsRemoved_data()
{
    // How the recorded path or the record is spoiled; %h stands for the home
    // folder, %p for the program folder.
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("record"); // "intact", "missing", "damaged" or an entry added to it
    QTest::addColumn<QString>("why");    // part of the reason given

    QTest::newRow("root") << "/" << "intact" << "root of the file system";
    QTest::newRow("home") << "%h/" << "intact" << "your home folder";
    QTest::newRow("home spelled with ..") << "%h/Photos/../" << "intact" << "not written plainly";
    QTest::newRow("an ancestor of home") << "%h/../" << "intact" << "not written plainly";
    QTest::newRow("the parent of home") << "%P/" << "intact" << "holds your home folder";
    QTest::newRow("a folder without the program") << "%h/Photos/" << "intact" << "not for the recorded";
    QTest::newRow("relative path") << "Applications/Korvel/Stampelier/" << "intact" << "not an absolute path";
    QTest::newRow("path with ..") << "%p/../Stampelier/" << "intact" << "not written plainly";
    QTest::newRow("through a link") << "%h/Linked/" << "intact" << "reached through a link";
    QTest::newRow("a folder of the desktop") << "%h/Desktop/" << "intact" << "desktop's own folders";
    QTest::newRow("no record") << "%p/" << "missing" << "it is missing";
    QTest::newRow("damaged record") << "%p/" << "damaged" << "is damaged";
    QTest::newRow("record that is JSON but no object") << "%p/" << "array" << "damaged: it holds JSON, but not an object";
    QTest::newRow("record with a hash that is none") << "%p/" << "bad hash" << "is not a SHA-256";
    QTest::newRow("record naming a file outside") << "%p/" << "%h/Photos/holiday.jpg" << "outside the folders";
    QTest::newRow("record naming home as its folder") << "%p/" << "folder:%h" << "home folder";
    QTest::newRow("record naming a file through a link") << "%p/" << "%p/markfile/Linked/holiday.jpg"
                                                          << "reached through a link";
}

void TestUninstallSteps::refusedBeforeAnythingIsRemoved()
{
    QFETCH(QString, recorded);
    QFETCH(QString, record);
    QFETCH(QString, why);
    const auto expand = [this](QString text) {
        return text.replace("%h", m_home).replace("%p", m_program).replace("%P", QFileInfo(m_home).path());
    };
    install(m_program, expand(recorded));
    writeFile(m_home + "/Stampelier");  // a "program" in the home, as the old guard looked for
    QVERIFY(QFile::link(m_program, m_home + "/Linked"));
    QVERIFY(QFile::link(m_home + "/Photos", m_program + "/markfile/Linked"));
    const QString location = InstallManifest::location(QStringLiteral("Stampelier"));
    if (record == QLatin1String("missing")) {
        QVERIFY(QFile::remove(location));
    } else if (record == QLatin1String("damaged")) {
        writeFile(location, "{\"product\": \"Stampelier\", \"folder\": ");
    } else if (record == QLatin1String("array")) {
        writeFile(location, "[\"Stampelier\"]");
    } else if (record == QLatin1String("bad hash")) {
        InstallManifest manifest = manifestOf(m_program);
        manifest.addFile(m_program + "/Stampelier", {QStringLiteral("not a hash")});
        manifest.save();
    } else if (record != QLatin1String("intact")) {
        InstallManifest manifest = manifestOf(m_program);
        if (record.startsWith(QLatin1String("folder:")))
            manifest.addFolder(expand(record.mid(7)));
        else
            manifest.addFile(expand(record));
        manifest.save();
    }
    const QStringList before = snapshot(m_dir->path());

    // A relative path would be taken from the current folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_home));
    const Uninstall::Result result = Uninstall::run();
    QDir::setCurrent(previous);

    QCOMPARE(result.outcome, Uninstall::Outcome::Refused);
    QVERIFY2(result.refusal.contains(why), qPrintable(result.refusal));
    QVERIFY(Uninstall::details(result).contains(result.refusal));
    QCOMPARE(snapshot(m_dir->path()), before);

    // Once the recorded path and the record are right again, it uninstalls.
    // (The link in the stampel folder goes as a link; what it leads to stays.)
    install(m_program);
    QCOMPARE(Uninstall::run().outcome, Uninstall::Outcome::Uninstalled);
    verifyRecordsRemoved();
    QVERIFY(QFileInfo::exists(m_home + "/Stampelier"));
    QVERIFY(QFileInfo(m_home + "/Linked").isSymLink());
}

void TestUninstallSteps::otherFilesStayAndAreListed()
{
    install(m_program);
    writeFile(m_program + "/notes.txt");
    writeFile(m_program + "/Stampelier Manual/my notes.txt");
    QVERIFY(QDir().mkpath(m_program + "/Exports"));
    QVERIFY(QFile::link(m_home + "/Photos", m_program + "/Photos"));
    // The stampels the program keeps go, whatever their names.
    writeFile(m_program + "/markfile/Saved since/New.bmk");

    const Uninstall::Result result = Uninstall::run();

    QCOMPARE(result.outcome, Uninstall::Outcome::Uninstalled);
    QStringList kept = result.kept;
    kept.sort();
    QCOMPARE(kept, (QStringList{"Exports/", "Photos", "Stampelier Manual/my notes.txt", "notes.txt"}));
    QVERIFY(Uninstall::details(result).contains(QStringLiteral("stay in ") + m_program));
    verifyRecordsRemoved();
    QVERIFY(QFileInfo::exists(m_program + "/notes.txt"));
    QVERIFY(QFileInfo::exists(m_program + "/Stampelier Manual/my notes.txt"));
    QVERIFY(!QFileInfo::exists(m_program + "/Stampelier Manual/index.html"));
    QVERIFY(!QFileInfo::exists(m_program + "/markfile"));
    QVERIFY(!QFileInfo::exists(m_program + "/Stampelier"));
    QVERIFY(QFileInfo::exists(m_home + "/Photos/holiday.jpg"));
}

void TestUninstallSteps::editedRecordKeepsWhatIsNotAsInstalled_data()
{
    QTest::addColumn<QString>("file");    // %h: home, %p: program folder, %a: applications folder
    QTest::addColumn<QByteArray>("bytes"); // what the file holds
    QTest::addColumn<QByteArray>("recorded"); // the bytes whose hash the record gives; empty: those of the file
    QTest::addColumn<QString>("why");
    QTest::newRow("a document on the desktop") << "%h/Desktop/important.odt" << QByteArray("my work") << QByteArray()
                                               << "not a file the installer makes";
    QTest::newRow("another program's launcher") << "%a/other.desktop"
                                                << QByteArray("[Desktop Entry]\nExec=\"/usr/bin/other\" %f\n")
                                                << QByteArray() << "does not start a program of";
    QTest::newRow("a launcher of ours, edited") << "%h/Desktop/Stampelier.desktop"
                                                << QByteArray("[Desktop Entry]\nExec=/usr/bin/other\n")
                                                << QByteArray() << "does not start a program of";
    QTest::newRow("an installed stampel the user changed") << "%p/markfile/Copyright.bmk"
                                                           << QByteArray("[Stampel]\nTekst=mine\n")
                                                           << QByteArray("x") << "changed since it was installed";
    QTest::newRow("an installed file changed since") << "%p/Stampelier Manual/index.html"
                                                     << QByteArray("<p>my notes</p>") << QByteArray("x")
                                                     << "changed since it was installed";
}

// A file is removed only while it holds what was installed, and outside the
// program folder only when it is of a kind the installer makes: a record
// edited to name the user's files, with their right hashes, removes none.
void TestUninstallSteps::editedRecordKeepsWhatIsNotAsInstalled()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, recorded);
    QFETCH(QString, why);
    install(m_program);
    const QString path = PathGuard::resolved(QString(file).replace("%h", m_home).replace("%p", m_program)
                                                 .replace("%a", ShellFolders::programs()));
    writeFile(path, bytes);
    InstallManifest manifest = manifestOf(m_program);
    manifest.addFile(path, {InstallManifest::hashOf(recorded.isEmpty() ? bytes : recorded)});
    manifest.save();

    const Uninstall::Result result = Uninstall::run();

    QCOMPARE(result.outcome, Uninstall::Outcome::Uninstalled);
    QCOMPARE(result.changed.size(), 1);
    QVERIFY2(result.changed.first().startsWith(path + ": ") && result.changed.first().contains(why),
             qPrintable(result.changed.first()));
    QVERIFY(Uninstall::details(result).contains(path));
    QCOMPARE(readAll(path), bytes);
    QVERIFY(!keyExists(productKey));
    QVERIFY(!QFileInfo::exists(InstallManifest::location(QStringLiteral("Stampelier"))));
    QVERIFY(!QFileInfo::exists(m_program + "/Stampelier"));
}

// Folders are removed only when the installer created them: an empty folder
// the user made and chose for the installation stays.
void TestUninstallSteps::foldersThatWereThereStay()
{
    install(m_program);
    const QString resolved = PathGuard::resolved(m_program);
    const InstallManifest full = manifestOf(m_program);
    InstallManifest manifest(full.product(), full.installFolder());
    for (const InstallManifest::Entry &entry : full.entries()) {
        if (entry.folder)
            manifest.addFolder(entry.path, entry.path != resolved);
        else
            manifest.addFile(entry.path, entry.hashes);
    }
    manifest.save();

    const Uninstall::Result result = Uninstall::run();

    QCOMPARE(result.outcome, Uninstall::Outcome::Uninstalled);
    verifyRecordsRemoved();
    QVERIFY(QFileInfo(m_program).isDir());
    QVERIFY(QDir(m_program).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// An installation made by the earlier version, whose record holds no hashes
// and no versions, still uninstalls completely.
void TestUninstallSteps::recordOfTheEarlierFormatUninstalls()
{
    install(m_program);
    QByteArray entries;
    const InstallManifest current = manifestOf(m_program);
    for (const InstallManifest::Entry &entry : current.entries()) {
        entries += (entries.isEmpty() ? "" : ",") + QByteArray(entry.folder ? "{\"folder\": \"" : "{\"file\": \"")
            + entry.path.toUtf8() + "\"}";
    }
    writeFile(InstallManifest::location(QStringLiteral("Stampelier")),
              "{\"product\": \"Stampelier\", \"folder\": \"" + PathGuard::resolved(m_program).toUtf8()
                  + "\", \"entries\": [" + entries + "]}");
    try {
        QCOMPARE(InstallManifest::load(InstallManifest::location(QStringLiteral("Stampelier"))).version(), 1);
    } catch (const StampelError &error) {
        QFAIL(qPrintable(error.message()));
    }

    const Uninstall::Result result = Uninstall::run();

    QVERIFY2(result.outcome == Uninstall::Outcome::Uninstalled, qPrintable(Uninstall::details(result)));
    QCOMPARE(Uninstall::details(result), QString());
    verifyRecordsRemoved();
    QVERIFY(!QFileInfo::exists(m_program));
}

void TestUninstallSteps::linksOfOthersStay()
{
    install(m_program);
    // A link the user renamed, another product's group, a link the user put
    // into the program group: none was installed, so all stay.
    const QString renamed = ShellFolders::desktop() + "/My Stampelier.desktop";
    writeLink(renamed, m_program + "/Stampelier");
    const QString otherGroup = groupsFolder() + "/Stampelier Pro";
    writeLink(otherGroup + "/Stampelier Pro.desktop", "/opt/Pro/Stampelier Pro");
    writeLink(group() + "/Read me.desktop", m_program + "/readme.txt");

    QCOMPARE(Uninstall::run().outcome, Uninstall::Outcome::Uninstalled);

    QVERIFY(!QFileInfo::exists(desktopLink()));
    QVERIFY(!QFileInfo::exists(group() + "/Stampelier.desktop"));
    QVERIFY(!QFileInfo::exists(group() + "/UnInstall.desktop"));
    QVERIFY(QFileInfo::exists(renamed));
    QVERIFY(QFileInfo::exists(group() + "/Read me.desktop"));
    QVERIFY(QFileInfo::exists(otherGroup + "/Stampelier Pro.desktop"));
    QVERIFY(!keyExists(productKey));
}

void TestUninstallSteps::whatCannotBeRemovedIsReportedAndCanBeRetried_data()
{
    QTest::addColumn<QString>("blocker"); // what cannot be removed
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only stampel") << "markfile/Logos/Studio.bmk" << "read-only";
    QTest::newRow("read-only stampel folder") << "markfile/Logos/Old" << "read-only folder";
    QTest::newRow("read-only installed file") << "empty.gif" << "read-only";
    QTest::newRow("read-only sample stampel") << "markfile/Copyright.bmk" << "read-only";
    QTest::newRow("registry that cannot be written") << "registry" << "Unable to write to";
}

void TestUninstallSteps::whatCannotBeRemovedIsReportedAndCanBeRetried()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    install(m_program);
    const QString path = blocker == QLatin1String("registry") ? Registry::filePath() : m_program + "/" + blocker;
    const QFile::Permissions permissions = QFile::permissions(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));

    const Uninstall::Result first = Uninstall::run();

    QCOMPARE(first.outcome, Uninstall::Outcome::Incomplete);
    QCOMPARE(first.failures.size(), 1);
    QVERIFY2(first.failures.first().contains(reason), qPrintable(first.failures.first()));
    if (blocker != QLatin1String("registry"))
        QVERIFY(first.failures.first().startsWith(path + ": "));
    QVERIFY(Uninstall::details(first).contains(first.failures.first()));
    QCOMPARE(first.kept, QStringList());
    // The rest is gone; the installation stays recorded for another run,
    // with the uninstaller and its link to start it.
    QVERIFY(!QFileInfo::exists(m_program + "/Stampelier"));
    QVERIFY(!QFileInfo::exists(desktopLink()));
    QVERIFY(keyExists(productKey));
    QVERIFY(QFileInfo::exists(InstallManifest::location(QStringLiteral("Stampelier"))));
    QVERIFY(QFileInfo::exists(m_program + "/UnInstall"));
    QVERIFY(QFileInfo::exists(group() + "/UnInstall.desktop"));

    QVERIFY(QFile::setPermissions(path, permissions));
    const Uninstall::Result second = Uninstall::run();
    QCOMPARE(second.outcome, Uninstall::Outcome::Uninstalled);
    verifyRecordsRemoved();
    QVERIFY(!QFileInfo::exists(m_program));
}

void TestUninstallSteps::programFolderGuard_data()
{
    QTest::addColumn<QString>("recorded"); // %h: the home folder
    QTest::addColumn<bool>("allowed");
    QTest::newRow("program folder") << "%h/Applications/Korvel/Stampelier/" << true;
    QTest::newRow("program folder on another disk") << "/mnt/data/Korvel/Stampelier" << true;
    // One rule for the system's folders, however deep.
    QTest::newRow("below /opt") << "/opt/Korvel/Stampelier" << false;
    QTest::newRow("below /etc") << "/etc/Stampelier" << false;
    QTest::newRow("below /usr/share") << "/usr/share/Korvel/Stampelier" << false;
    QTest::newRow("below /usr/local") << "/usr/local/Stampelier" << false;
    QTest::newRow("a line break in its name") << "%h/Applications/Stampelier\n/etc" << false;
    QTest::newRow("root") << "/" << false;
    QTest::newRow("a folder of the system") << "/usr" << false;
    QTest::newRow("a shared folder of the system") << "/usr/share" << false;
    QTest::newRow("home") << "%h" << false;
    QTest::newRow("the documents") << "%h/Documents" << false;
    QTest::newRow("the settings") << "%h/.config" << false;
    QTest::newRow("doubled separator") << "%h/Applications//Stampelier" << false;
    QTest::newRow("dot part") << "%h/./Stampelier" << false;
}

void TestUninstallSteps::programFolderGuard()
{
    QFETCH(QString, recorded);
    QFETCH(bool, allowed);
    QCOMPARE(Uninstall::checkProgramFolder(recorded.replace("%h", m_home)).isEmpty(), allowed);
}

QTEST_GUILESS_MAIN(TestUninstallSteps)
#include "tst_uninstallsteps.moc"
