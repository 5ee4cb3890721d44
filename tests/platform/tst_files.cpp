#include "platform/files.h"
#include "support/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther;

// A folder of every kind of entry the attribute rules tell apart.
void makeEntries(const QString &root)
{
    QDir dir(root);
    QVERIFY(dir.mkdir("plain"));
    QVERIFY(dir.mkdir("readonly"));
    QVERIFY(QFile::setPermissions(dir.filePath("readonly"), kReadOnly));
    QVERIFY(dir.mkdir(".hidden"));
    writeFile(dir.filePath("file.bmk"), "12345");
    writeFile(dir.filePath("locked.bmk"));
    QVERIFY(QFile::setPermissions(dir.filePath("locked.bmk"), QFile::ReadOwner));
    writeFile(dir.filePath(".dotfile"));
    QVERIFY(QFile::link(dir.filePath("plain"), dir.filePath("dirlink")));
    QVERIFY(QFile::link(dir.filePath("readonly"), dir.filePath("readonlylink")));
    QVERIFY(QFile::link(dir.filePath("file.bmk"), dir.filePath("filelink")));
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void attributes_data();
    void attributes();
    void listGivesEveryEntry();
    void listDoesNotFollowWhenAsked();
    void isWritable();
    void deleteFile_data();
    void deleteFile();
    void removeFolderRemovesLinkNotTarget();
    void programFolder();
    void stampelFolder_data();
    void stampelFolder();
    void separatorsAndNames_data();
    void separatorsAndNames();

private:
    QTemporaryDir m_dir;
};

void TestFiles::init()
{
    QVERIFY(m_dir.isValid());
    if (!QFileInfo::exists(m_dir.filePath("plain")))
        makeEntries(m_dir.path());
}

void TestFiles::attributes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("expected");
    QTest::addColumn<bool>("plainFolder");
    QTest::newRow("plain folder") << "plain" << unsigned(Files::Directory) << true;
    QTest::newRow("plain folder, separator at the end") << "plain/" << unsigned(Files::Directory) << true;
    QTest::newRow("read-only folder") << "readonly" << unsigned(Files::Directory | Files::ReadOnly) << false;
    QTest::newRow("hidden folder") << ".hidden" << unsigned(Files::Directory | Files::Hidden) << false;
    QTest::newRow("file") << "file.bmk" << 0u << false;
    QTest::newRow("read-only file") << "locked.bmk" << unsigned(Files::ReadOnly) << false;
    QTest::newRow("hidden file") << ".dotfile" << unsigned(Files::Hidden) << false;
    QTest::newRow("link to a folder") << "dirlink" << unsigned(Files::Directory | Files::ReparsePoint) << false;
    QTest::newRow("link to a folder, separator at the end")
        << "dirlink/" << unsigned(Files::Directory | Files::ReparsePoint) << false;
    // The link's own status counts, not its target's.
    QTest::newRow("link to a read-only folder")
        << "readonlylink" << unsigned(Files::Directory | Files::ReparsePoint) << false;
    QTest::newRow("link to a file") << "filelink" << unsigned(Files::ReparsePoint) << false;
    QTest::newRow("dangling link") << "dangling" << unsigned(Files::ReparsePoint) << false;
    QTest::newRow("the folder itself as \".\"") << "plain/." << unsigned(Files::Directory) << true;
}

void TestFiles::attributes()
{
    QFETCH(QString, name);
    QFETCH(unsigned, expected);
    QFETCH(bool, plainFolder);
    bool exists = false;
    QCOMPARE(Files::attributes(m_dir.filePath(name), &exists), expected);
    QVERIFY(exists);

    const QList<Files::Entry> entries = Files::list(m_dir.path());
    const QString bare = name.section('/', 0, 0);
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Files::Entry &e) { return e.name == bare; });
    QVERIFY(entry != entries.end());
    QCOMPARE(entry->attributes, expected);
    QCOMPARE(entry->isPlainFolder(), plainFolder);
}

void TestFiles::listGivesEveryEntry()
{
    const QList<Files::Entry> entries = Files::list(m_dir.path());
    QSet<QString> names;
    for (const Files::Entry &entry : entries) {
        names.insert(entry.name);
        QCOMPARE(entry.path, m_dir.path() + '/' + entry.name);
        if (entry.name == "file.bmk") {
            QCOMPARE(entry.size, 5);
            QVERIFY(qAbs(entry.modified.secsTo(QDateTime::currentDateTime())) < 600);
        }
    }
    const QSet<QString> expected{"plain", "readonly", ".hidden", "file.bmk", "locked.bmk", ".dotfile",
                                 "dirlink", "readonlylink", "filelink", "dangling"};
    QCOMPARE(names, expected);
    QCOMPARE(entries.size(), expected.size());

    bool exists = true;
    QCOMPARE(Files::attributes(m_dir.filePath("missing"), &exists), 0u);
    QVERIFY(!exists);
    QVERIFY(Files::list(m_dir.filePath("missing")).isEmpty());
    QVERIFY(Files::list(m_dir.filePath("file.bmk")).isEmpty());
    QVERIFY(Files::list(QString()).isEmpty());
}

void TestFiles::listDoesNotFollowWhenAsked()
{
    writeFile(m_dir.filePath("plain/inside"));
    QCOMPARE(Files::list(m_dir.filePath("dirlink")).size(), 1);
    QCOMPARE(Files::list(m_dir.filePath("dirlink/")).size(), 1);
    QVERIFY(Files::list(m_dir.filePath("dirlink"), false).isEmpty());
    QVERIFY(Files::list(m_dir.filePath("dirlink/"), false).isEmpty());
    QCOMPARE(Files::list(m_dir.filePath("plain"), false).size(), 1);
    QVERIFY(QFile::remove(m_dir.filePath("plain/inside")));
}

void TestFiles::isWritable()
{
    // Whoever runs the tests (also a privileged user), read-only stays read-only.
    QVERIFY(Files::isWritable(m_dir.filePath("file.bmk")));
    QVERIFY(Files::isWritable(m_dir.filePath("plain")));
    QVERIFY(!Files::isWritable(m_dir.filePath("locked.bmk")));
    QVERIFY(!Files::isWritable(m_dir.filePath("readonly")));
    QVERIFY(!Files::isWritable(m_dir.filePath("readonlylink")));
    QVERIFY(!Files::isWritable(m_dir.filePath("dangling")));
    QVERIFY(!Files::isWritable(m_dir.filePath("missing")));
}

void TestFiles::deleteFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("file") << "file.bmk" << true;
    QTest::newRow("read-only file") << "locked.bmk" << false;
    QTest::newRow("folder") << "plain" << false;
    QTest::newRow("link to a folder") << "dirlink" << true;
    QTest::newRow("link to a file") << "filelink" << true;
    QTest::newRow("missing") << "missing" << false;
}

void TestFiles::deleteFile()
{
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    QTemporaryDir dir;
    makeEntries(dir.path());
    QCOMPARE(Files::deleteFile(dir.filePath(name)), deleted);
    bool exists = true;
    Files::attributes(dir.filePath(name), &exists);
    QCOMPARE(exists, name != "missing" && !deleted);
    // A link goes, never what it points to.
    QVERIFY(QFileInfo::exists(dir.filePath("plain")));
    if (name != "file.bmk")
        QVERIFY(QFileInfo::exists(dir.filePath("file.bmk")));
}

void TestFiles::removeFolderRemovesLinkNotTarget()
{
    QTemporaryDir dir;
    makeEntries(dir.path());
    writeFile(dir.filePath("plain/inside"));
    QVERIFY(!Files::removeFolder(dir.filePath("plain")));   // not empty
    QVERIFY(Files::removeFolder(dir.filePath("dirlink/")));
    QVERIFY(!QFileInfo(dir.filePath("dirlink")).isSymLink());
    QVERIFY(QFileInfo::exists(dir.filePath("plain/inside")));
    QVERIFY(!Files::removeFolder(dir.filePath("file.bmk")));
    QVERIFY(!Files::removeFolder(dir.filePath("readonly")));
    QVERIFY(QFileInfo(dir.filePath("readonly")).isDir());
    QVERIFY(Files::removeFolder(dir.filePath(".hidden")));
    QVERIFY(!QFileInfo::exists(dir.filePath(".hidden")));
}

void TestFiles::programFolder()
{
    QCOMPARE(Files::programFolder(), QCoreApplication::applicationDirPath());
    Files::setProgramFolder(m_dir.path());
    QCOMPARE(Files::programFolder(), m_dir.path());
    Files::setProgramFolder(QString());
    QCOMPARE(Files::programFolder(), QCoreApplication::applicationDirPath());
}

void TestFiles::stampelFolder_data()
{
    QTest::addColumn<QStringList>("folders"); // made in the program folder first
    QTest::addColumn<QString>("file");        // a plain file made there too
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("expected");    // name of the folder returned
    QTest::addColumn<bool>("exists");
    QTest::newRow("markfile") << QStringList{"markfile"} << QString() << false << "markfile" << true;
    QTest::newRow("Markfile") << QStringList{"Markfile"} << QString() << true << "Markfile" << true;
    QTest::newRow("MARKFILE") << QStringList{"MARKFILE"} << QString() << false << "MARKFILE" << true;
    QTest::newRow("none, created") << QStringList() << QString() << true << "MarkFile" << true;
    QTest::newRow("none, not created") << QStringList() << QString() << false << "MarkFile" << false;
    QTest::newRow("a file of that name is no folder")
        << QStringList{"other"} << "markfile" << true << "MarkFile" << true;
}

void TestFiles::stampelFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, file);
    QFETCH(bool, create);
    QFETCH(QString, expected);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    for (const QString &folder : folders)
        QVERIFY(QDir(dir.path()).mkdir(folder));
    if (!file.isEmpty())
        writeFile(dir.filePath(file));
    Files::setProgramFolder(dir.path());
    const QString folder = Files::stampelFolder(create);
    Files::setProgramFolder(QString());
    QCOMPARE(folder, dir.filePath(expected));
    QCOMPARE(QFileInfo(folder).isDir(), exists);
    // Nothing is made when a spelling exists.
    const int made = exists && !folders.contains(expected) ? 1 : 0;
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), folders.size() + made);
}

void TestFiles::separatorsAndNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withSeparator");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");
    QTest::newRow("folder") << "/a/b" << "/a/b/" << "/A/B" << true;
    QTest::newRow("already ends in one") << "/a/b/" << "/a/b/" << "/a/b" << true;
    QTest::newRow("root") << "/" << "/" << "/" << true;
    QTest::newRow("empty") << "" << "" << "/" << false;
    QTest::newRow("mark files") << "/m/Logo.BMK" << "/m/Logo.BMK/" << "/m/logo.bmk" << true;
    QTest::newRow("different names") << "/m/a.bmk" << "/m/a.bmk/" << "/m/b.bmk" << false;
    QTest::newRow("doubled separators") << "/m//a.bmk" << "/m//a.bmk/" << "/m/a.bmk" << true;
}

void TestFiles::separatorsAndNames()
{
    QFETCH(QString, path);
    QFETCH(QString, withSeparator);
    QFETCH(QString, other);
    QFETCH(bool, same);
    QCOMPARE(Files::withSeparator(path), withSeparator);
    QCOMPARE(Files::sameName(path, other), same);
    QCOMPARE(Files::sameName(other, path), same);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
