/*
 * Tests the restart of the uninstaller from a private temporary folder, together with PrivateTemp,
 * which makes that folder below the user's cache location. Restart::mustRestart decides whether
 * the running folder differs from the temporary one. copyProgram puts a fresh copy there, and
 * restartFrom starts it with that folder as its working folder. init gives each case a new scratch
 * QTemporaryDir and removes the private folder and its parent, so every PrivateTemp::folder() call
 * builds them anew. The cases check that paths are compared after resolving, that the copy
 * replaces files and links rather than writing through them, and that folder() enforces owner-only
 * rights.
 */
#include "uninstaller/restart.h"

#include "platform/error.h"
#include "platform/privatetemp.h"

#include "fakeinstallation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using FakeInstallation::writeFile;

namespace {
// Owner read, write and execute bits; masking with their complement shows any right given to group
// or others.
constexpr QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
}

class TestRestart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void mustRestart_data();
    void mustRestart();
    void copyReplacesEarlierCopy();
    void copyNeverWritesThroughALink();
    void copyStartsInTheFolder();
    void privateFolderIsTheUsersAlone();
    void privateFolderTakesBackLooseRights();
    void privateFolderRefusesWhatIsNotAFolderOfItsOwn_data();
    void privateFolderRefusesWhatIsNotAFolderOfItsOwn();

private:
    // Held by pointer so init can replace it each case; the old directory's destructor deletes its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRestart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The parent of the private location, cleared too so the maker-level refusal rows start with
    // nothing in its place.
    const QString maker = QFileInfo(PrivateTemp::location()).path();
    Isolation::requireInside(maker, "the private temporary folder");
    // QFile::remove takes away a file or link planted by the refusal rows without following it;
    // removeRecursively then takes a real folder.
    QFile::remove(PrivateTemp::location());
    QFile::remove(maker);
    QDir(maker).removeRecursively();
}

void TestRestart::mustRestart_data()
{
    // Paths relative to the scratch folder, which holds Temp, Temp/Sub,
    // "Link to Temp" -> Temp and Korvel/Stampelier.
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("restart");
    QTest::newRow("same spelling") << "Temp" << false;
    QTest::newRow("trailing separator") << "Temp/" << false;
    // Resolves to Temp itself, so no restart is needed.
    QTest::newRow("dot parts") << "Temp/Sub/../." << false;
    // The link is resolved to Temp before comparing.
    QTest::newRow("through a link") << "Link to Temp" << false;
    QTest::newRow("program folder") << "Korvel/Stampelier" << true;
    // A folder below Temp is not Temp, so the program must restart.
    QTest::newRow("a folder below it") << "Temp/Sub" << true;
    // On a file system that keeps letter case this names another folder, so the comparison must
    // not ignore case.
    QTest::newRow("other letter case") << "TEMP" << true;
}

void TestRestart::mustRestart()
{
    QFETCH(QString, running);
    QFETCH(bool, restart);
    QVERIFY(QDir().mkpath(m_dir->filePath("Temp/Sub")));
    QVERIFY(QDir().mkpath(m_dir->filePath("Korvel/Stampelier")));
    QVERIFY(QFile::link(m_dir->filePath("Temp"), m_dir->filePath("Link to Temp")));
    QCOMPARE(Restart::mustRestart(m_dir->filePath(running), m_dir->filePath("Temp")), restart);
}

void TestRestart::copyReplacesEarlierCopy()
{
    const QString program = m_dir->filePath("Korvel/Stampelier/UnInstall");
    const QString folder = m_dir->filePath("Temp");
    writeFile(program, "new uninstaller");
    writeFile(folder + "/UnInstall", "old uninstaller");
    // An earlier copy that its owner cannot write is replaced all the same.
    QVERIFY(QFile::setPermissions(folder + "/UnInstall", QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // Returns the path of the copy, named after the program's file, inside the folder.
    QCOMPARE(Restart::copyProgram(program, folder), folder + "/UnInstall");

    QFile copy(folder + "/UnInstall");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("new uninstaller"));
    // All owner bits set, and nobody else may write or run the copy.
    QCOMPARE(copy.permissions() & (OwnerOnly | QFileDevice::ExeOther | QFileDevice::WriteOther), OwnerOnly);
    // Hidden entries are listed too, so a leftover dot-named temporary file would fail this check.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("UnInstall")});

    // A missing source gives an empty path.
    QCOMPARE(Restart::copyProgram(m_dir->filePath("missing"), folder), QString());
}

void TestRestart::copyNeverWritesThroughALink()
{
    const QString program = m_dir->filePath("Korvel/Stampelier/UnInstall");
    const QString folder = m_dir->filePath("Temp");
    const QString victim = m_dir->filePath("victim");
    writeFile(program, "new uninstaller");
    writeFile(victim, "someone's file");
    QVERIFY(QDir().mkpath(folder));
    // A link planted at the copy's name, leading to a file the copy must not overwrite.
    QVERIFY(QFile::link(victim, folder + "/UnInstall"));

    QCOMPARE(Restart::copyProgram(program, folder), folder + "/UnInstall");

    // The link is replaced by a plain file rather than followed.
    QVERIFY(!QFileInfo(folder + "/UnInstall").isSymLink());
    QFile copy(folder + "/UnInstall");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("new uninstaller"));
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("someone's file"));

    // A folder in the way is reported, not written into.
    QVERIFY(QFile::remove(folder + "/UnInstall"));
    QVERIFY(QDir().mkpath(folder + "/UnInstall/inside"));
    QString error;
    // The third argument receives the reason when the copy fails.
    QCOMPARE(Restart::copyProgram(program, folder, &error), QString());
    QVERIFY2(error.contains(folder + "/UnInstall"), qPrintable(error));
    QVERIFY(QFileInfo::exists(folder + "/UnInstall/inside"));
}

void TestRestart::copyStartsInTheFolder()
{
    // A stand-in program that notes the folder it runs in and its arguments.
    const QString program = m_dir->filePath("Korvel/Stampelier/UnInstall");
    // Writes its working folder and argument count under a temporary name, then renames it, so the
    // test never reads a half-written file.
    writeFile(program, "#!/bin/sh\necho \"$(pwd) $#\" > started.tmp && mv started.tmp started\n");
    // The script must be executable to be started.
    QVERIFY(QFile::setPermissions(program, OwnerOnly));
    const QString folder = PrivateTemp::folder();

    QVERIFY(Restart::restartFrom(program, folder));

    // The program starts asynchronously; polls for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/started"), 10000);
    QFile started(folder + "/started");
    QVERIFY(started.open(QIODevice::ReadOnly));
    // pwd reports the resolved path, hence canonicalFilePath; "0" means it was started with no
    // arguments.
    QCOMPARE(QString::fromLocal8Bit(started.readAll()).trimmed(), QFileInfo(folder).canonicalFilePath() + " 0");
    // The program being restarted is left where it was.
    QVERIFY(QFileInfo::exists(program));
}

void TestRestart::privateFolderIsTheUsersAlone()
{
    const QString folder = PrivateTemp::folder();
    QCOMPARE(folder, PrivateTemp::location());
    // Below the user's cache folder, never in a shared one.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QVERIFY2(folder.startsWith(cache + "/"), qPrintable(folder));
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    QVERIFY(!info.isSymLink());
    writeFile(m_dir->filePath("mine"));
    // Compared with a file the test just wrote, so the folder must belong to the current user.
    QCOMPARE(info.ownerId(), QFileInfo(m_dir->filePath("mine")).ownerId());
    QCOMPARE(QFile::permissions(folder) & ~OwnerOnly, QFileDevice::Permissions());
    // A second call returns the same folder.
    QCOMPARE(PrivateTemp::folder(), folder);
}

void TestRestart::privateFolderTakesBackLooseRights()
{
    QVERIFY(QDir().mkpath(PrivateTemp::location()));
    // Rights for others given beforehand must be taken back by folder().
    QVERIFY(QFile::setPermissions(PrivateTemp::location(), OwnerOnly | QFileDevice::ReadOther
                                                               | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString folder = PrivateTemp::folder();
    QCOMPARE(QFile::permissions(folder) & ~OwnerOnly, QFileDevice::Permissions());
}

void TestRestart::privateFolderRefusesWhatIsNotAFolderOfItsOwn_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("makerLevel"); // in place of "Korvel Software" rather than "Temp"
    QTest::newRow("a link planted in its place") << true << false;
    QTest::newRow("a file in its place") << false << false;
    QTest::newRow("a link planted for the maker's folder") << true << true;
    QTest::newRow("a file for the maker's folder") << false << true;
}

void TestRestart::privateFolderRefusesWhatIsNotAFolderOfItsOwn()
{
    QFETCH(bool, link);
    QFETCH(bool, makerLevel);
    // Either the private location itself or its parent, the maker's folder.
    const QString place = makerLevel ? QFileInfo(PrivateTemp::location()).path() : PrivateTemp::location();
    // The planted link or file needs its own parent to exist.
    QVERIFY(QDir().mkpath(QFileInfo(place).path()));
    if (link) {
        QVERIFY(QDir().mkpath(m_dir->filePath("elsewhere")));
        QVERIFY(QFile::link(m_dir->filePath("elsewhere"), place));
    } else {
        writeFile(place);
    }
    QVERIFY_THROWS_EXCEPTION(StampelError, PrivateTemp::folder());
    // Checked before anything was made inside it.
    QVERIFY(QDir(m_dir->filePath("elsewhere")).isEmpty());
    if (link)
        QVERIFY(QFileInfo(place).isSymLink());
    QFile::remove(place);
}

QTEST_GUILESS_MAIN(TestRestart)
#include "tst_restart.moc"
