/*
 * Exercises the file layer: attribute flags, listing, writability, deletion, folder removal, the
 * program and mark-file folders, separator handling and name comparison, bounded reading of
 * regular files, byte-exact name coding, and folder-path creation with reasons. makeEntries fills
 * one shared temporary folder, and tests that only look at it use that folder. Tests that delete
 * entries build their own QTemporaryDir so the shared entries survive. Qt Test runs the slots in
 * declaration order, and the exact-listing check must run before readRegularFile, namesAreBytes
 * and createFolderPathGivesTheReason add their own entries to the shared folder.
 */
#include "platform/files.h"
#include "support/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Owner may read and enter but not write; group and others may only read. The execute bit keeps a
// folder with these permissions listable.
const QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther;

// A folder of every kind of entry the attribute rules tell apart.
void makeEntries(const QString &root)
{
    QDir dir(root);
    QVERIFY(dir.mkdir("plain"));
    QVERIFY(dir.mkdir("readonly"));
    // Dropping write permission makes "readonly" the folder that should report ReadOnly, count as
    // unwritable and be refused by removeFolder.
    QVERIFY(QFile::setPermissions(dir.filePath("readonly"), kReadOnly));
    QVERIFY(dir.mkdir(".hidden"));
    // Five bytes, the size listGivesEveryEntry expects for this file.
    writeFile(dir.filePath("file.bmk"), "12345");
    writeFile(dir.filePath("locked.bmk"));
    // Owner read only: this is the file isWritable and deleteFile expect to be refused.
    QVERIFY(QFile::setPermissions(dir.filePath("locked.bmk"), QFile::ReadOwner));
    writeFile(dir.filePath(".dotfile"));
    // Four symbolic links: to a plain folder, to the read-only folder, to a file, and to
    // "nowhere", which is never made, so "dangling" has no target.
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
    void readRegularFile_data();
    void readRegularFile();
    void namesAreBytes_data();
    void namesAreBytes();
    void createFolderPathGivesTheReason();

private:
    // Lives as long as the test object, so whatever one test leaves in it is seen by the tests
    // after it.
    QTemporaryDir m_dir;
};

void TestFiles::init()
{
    QVERIFY(m_dir.isValid());
    // init runs before every test function; the check on "plain" builds the shared entries only
    // once, since the second mkdir of "plain" in makeEntries would fail.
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
    // A link to a folder reports both Directory and ReparsePoint, and its plainFolder is false, so
    // isPlainFolder also turns links down, besides read-only and hidden folders.
    QTest::newRow("link to a folder") << "dirlink" << unsigned(Files::Directory | Files::ReparsePoint) << false;
    QTest::newRow("link to a folder, separator at the end")
        << "dirlink/" << unsigned(Files::Directory | Files::ReparsePoint) << false;
    // The link's own status counts, not its target's.
    QTest::newRow("link to a read-only folder")
        << "readonlylink" << unsigned(Files::Directory | Files::ReparsePoint) << false;
    // A link to a file, or a link with no target, carries only ReparsePoint; a missing target does
    // not make the link itself read as absent.
    QTest::newRow("link to a file") << "filelink" << unsigned(Files::ReparsePoint) << false;
    QTest::newRow("dangling link") << "dangling" << unsigned(Files::ReparsePoint) << false;
    // "plain/." must be taken as the folder itself, with the same flags as "plain".
    QTest::newRow("the folder itself as \".\"") << "plain/." << unsigned(Files::Directory) << true;
}

void TestFiles::attributes()
{
    QFETCH(QString, name);
    QFETCH(unsigned, expected);
    QFETCH(bool, plainFolder);
    bool exists = false;
    // exists starts false, so the check after the call shows attributes() reporting the entry as
    // present.
    QCOMPARE(Files::attributes(m_dir.filePath(name), &exists), expected);
    QVERIFY(exists);

    const QList<Files::Entry> entries = Files::list(m_dir.path());
    // The listing holds bare names, so a row such as "plain/" or "plain/." is looked up by its
    // first component, "plain"; listing and attributes() must agree flag for flag.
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
        // Each entry's path is the listed folder, one "/" and the name.
        QCOMPARE(entry.path, m_dir.path() + '/' + entry.name);
        if (entry.name == "file.bmk") {
            QCOMPARE(entry.size, 5);
            // The modification time is only required to lie within 600 seconds of now, either way.
            QVERIFY(qAbs(entry.modified.secsTo(QDateTime::currentDateTime())) < 600);
        }
    }
    // Exactly the ten names makeEntries creates, with no "." or "..".
    const QSet<QString> expected{"plain", "readonly", ".hidden", "file.bmk", "locked.bmk", ".dotfile",
                                 "dirlink", "readonlylink", "filelink", "dangling"};
    QCOMPARE(names, expected);
    // The counts are compared as well, because the set comparison would fold a duplicated entry
    // into one.
    QCOMPARE(entries.size(), expected.size());

    // exists starts true, so the check below shows attributes() clearing it for a missing path
    // while returning no flags.
    bool exists = true;
    QCOMPARE(Files::attributes(m_dir.filePath("missing"), &exists), 0u);
    QVERIFY(!exists);
    // A missing path, a file and an empty string all give an empty list.
    QVERIFY(Files::list(m_dir.filePath("missing")).isEmpty());
    QVERIFY(Files::list(m_dir.filePath("file.bmk")).isEmpty());
    QVERIFY(Files::list(QString()).isEmpty());
}

void TestFiles::listDoesNotFollowWhenAsked()
{
    // Gives "plain" one entry, which "dirlink" shows when links are followed.
    writeFile(m_dir.filePath("plain/inside"));
    QCOMPARE(Files::list(m_dir.filePath("dirlink")).size(), 1);
    QCOMPARE(Files::list(m_dir.filePath("dirlink/")).size(), 1);
    // With following turned off, a link to a folder is not entered, with or without a trailing
    // separator, while the real folder "plain" still lists its one entry.
    QVERIFY(Files::list(m_dir.filePath("dirlink"), false).isEmpty());
    QVERIFY(Files::list(m_dir.filePath("dirlink/"), false).isEmpty());
    QCOMPARE(Files::list(m_dir.filePath("plain"), false).size(), 1);
    // Removed again so the shared folder holds only what makeEntries made.
    QVERIFY(QFile::remove(m_dir.filePath("plain/inside")));
}

void TestFiles::isWritable()
{
    // Whoever runs the tests (also a privileged user), read-only stays read-only.
    QVERIFY(Files::isWritable(m_dir.filePath("file.bmk")));
    QVERIFY(Files::isWritable(m_dir.filePath("plain")));
    QVERIFY(!Files::isWritable(m_dir.filePath("locked.bmk")));
    QVERIFY(!Files::isWritable(m_dir.filePath("readonly")));
    // "readonlylink" points at the read-only folder and counts as unwritable, although its own
    // attributes carry no ReadOnly flag.
    QVERIFY(!Files::isWritable(m_dir.filePath("readonlylink")));
    // A link without a target and a missing path both count as unwritable.
    QVERIFY(!Files::isWritable(m_dir.filePath("dangling")));
    QVERIFY(!Files::isWritable(m_dir.filePath("missing")));
}

void TestFiles::deleteFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("file") << "file.bmk" << true;
    // A read-only file is kept even though the folder holding it is writable.
    QTest::newRow("read-only file") << "locked.bmk" << false;
    QTest::newRow("folder") << "plain" << false;
    // Links are deleted as files, whether they point at a folder or at a file.
    QTest::newRow("link to a folder") << "dirlink" << true;
    QTest::newRow("link to a file") << "filelink" << true;
    QTest::newRow("missing") << "missing" << false;
}

void TestFiles::deleteFile()
{
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    // Each row gets fresh entries, because a successful deletion would otherwise change what later
    // rows and later tests find.
    QTemporaryDir dir;
    makeEntries(dir.path());
    QCOMPARE(Files::deleteFile(dir.filePath(name)), deleted);
    bool exists = true;
    Files::attributes(dir.filePath(name), &exists);
    // The entry should still exist only when it existed before and deletion failed; "missing"
    // never existed, so it is expected absent either way.
    QCOMPARE(exists, name != "missing" && !deleted);
    // A link goes, never what it points to.
    QVERIFY(QFileInfo::exists(dir.filePath("plain")));
    // "file.bmk" has to survive every row but its own, which shows that deleting "filelink"
    // removed only the link.
    if (name != "file.bmk")
        QVERIFY(QFileInfo::exists(dir.filePath("file.bmk")));
}

void TestFiles::removeFolderRemovesLinkNotTarget()
{
    QTemporaryDir dir;
    makeEntries(dir.path());
    writeFile(dir.filePath("plain/inside"));
    // A folder that still holds "inside" is not removed.
    QVERIFY(!Files::removeFolder(dir.filePath("plain")));   // not empty
    // Given with a trailing separator, the link is still removed as a link, and the contents of
    // its target "plain" stay.
    QVERIFY(Files::removeFolder(dir.filePath("dirlink/")));
    QVERIFY(!QFileInfo(dir.filePath("dirlink")).isSymLink());
    QVERIFY(QFileInfo::exists(dir.filePath("plain/inside")));
    // A file is not a folder and is refused; the read-only folder is refused and stays a folder.
    QVERIFY(!Files::removeFolder(dir.filePath("file.bmk")));
    QVERIFY(!Files::removeFolder(dir.filePath("readonly")));
    QVERIFY(QFileInfo(dir.filePath("readonly")).isDir());
    // A hidden empty folder is removed like any other.
    QVERIFY(Files::removeFolder(dir.filePath(".hidden")));
    QVERIFY(!QFileInfo::exists(dir.filePath(".hidden")));
}

void TestFiles::programFolder()
{
    QCOMPARE(Files::programFolder(), QCoreApplication::applicationDirPath());
    // The override is process-wide; an empty string restores the application's own folder, which
    // is why stampelFolder resets it straight after use.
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
    // Any case spelling of "markfile" that exists as a folder is returned as spelled, and nothing
    // is made, whether or not create is set.
    QTest::newRow("markfile") << QStringList{"markfile"} << QString() << false << "markfile" << true;
    QTest::newRow("Markfile") << QStringList{"Markfile"} << QString() << true << "Markfile" << true;
    QTest::newRow("MARKFILE") << QStringList{"MARKFILE"} << QString() << false << "MARKFILE" << true;
    // With no such folder, "MarkFile" in the program folder is returned, and it is made only when
    // create is true.
    QTest::newRow("none, created") << QStringList() << QString() << true << "MarkFile" << true;
    QTest::newRow("none, not created") << QStringList() << QString() << false << "MarkFile" << false;
    // A plain file named "markfile" is passed over, and "MarkFile" is made as a folder beside it.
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
    // Points the lookup at the temporary folder, then restores the default so the other tests see
    // the application's folder again.
    Files::setProgramFolder(dir.path());
    const QString folder = Files::stampelFolder(create);
    Files::setProgramFolder(QString());
    QCOMPARE(folder, dir.filePath(expected));
    QCOMPARE(QFileInfo(folder).isDir(), exists);
    // Nothing is made when a spelling exists.
    const int made = exists && !folders.contains(expected) ? 1 : 0;
    // For "none, created" no folders were made beforehand and "MarkFile" is new, so one folder is
    // expected; for "Markfile" create is true but the folder already exists, so the count stays
    // one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), folders.size() + made);
}

void TestFiles::separatorsAndNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withSeparator");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");
    // withSeparator appends "/" unless one is there already, and leaves "" and "/" as they are.
    // sameName ignores letter case, a trailing separator and doubled separators.
    QTest::newRow("folder") << "/a/b" << "/a/b/" << "/A/B" << true;
    QTest::newRow("already ends in one") << "/a/b/" << "/a/b/" << "/a/b" << true;
    QTest::newRow("root") << "/" << "/" << "/" << true;
    // An empty path matches neither the root nor anything else.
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
    // Both argument orders are checked, so the comparison has to be symmetric.
    QCOMPARE(Files::sameName(other, path), same);
}

void TestFiles::readRegularFile_data()
{
    QTest::addColumn<QString>("setup");
    // For failing rows this holds the exact reason text; "missing" expects the system's own
    // message for a missing file.
    QTest::addColumn<QString>("error"); // empty: read
    QTest::newRow("file") << "file" << "";
    QTest::newRow("link to a file") << "link" << "";
    QTest::newRow("at the limit") << "limit" << "";
    QTest::newRow("past the limit") << "large" << "larger than 64 bytes";
    QTest::newRow("named pipe") << "pipe" << "a named pipe, not a file";
    QTest::newRow("link to /dev/zero") << "zero" << "a device, not a file";
    QTest::newRow("folder") << "folder" << "a folder, not a file";
    QTest::newRow("missing") << "missing" << "No such file or directory";
}

// A named pipe would keep the reader waiting for a writer for ever, and
// /dev/zero would fill its memory: only regular files are read, up to a
// limit.
void TestFiles::readRegularFile()
{
    QFETCH(QString, setup);
    QFETCH(QString, error);
    // Each row uses its own "read-" name in the shared folder, so rows never collide.
    const QString path = m_dir.filePath(QStringLiteral("read-") + setup);
    QByteArray expected("content");
    if (setup == QLatin1String("file")) {
        writeFile(path, expected);
    } else if (setup == QLatin1String("link")) {
        writeFile(path + QStringLiteral(".target"), expected);
        QVERIFY(QFile::link(path + QStringLiteral(".target"), path));
    } else if (setup == QLatin1String("limit") || setup == QLatin1String("large")) {
        // The limit passed is 64, so "limit" writes exactly 64 bytes, which are read, and "large"
        // writes 65, which are refused: the limit is inclusive.
        expected = QByteArray(setup == QLatin1String("limit") ? 64 : 65, 'x');
        writeFile(path, expected);
    } else if (setup == QLatin1String("pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (setup == QLatin1String("zero")) {
        // The link is followed, and the reason names what it points to, a device.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (setup == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    QByteArray data;
    QString why;
    // why is compared only when reading fails; data only when it succeeds.
    const bool read = Files::readRegularFile(path, 64, &data, &why);
    QCOMPARE(read, error.isEmpty());
    if (read)
        QCOMPARE(data, expected);
    else
        QCOMPARE(why, error);
}

void TestFiles::namesAreBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    // The rows other than "ASCII" and "UTF-8" hold bytes that are not valid UTF-8, each named for
    // the kind of sequence it holds.
    QTest::newRow("ASCII") << QByteArray("photo.jpg");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x93\xb7.jpg");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.bmp");
    QTest::newRow("lone continuation bytes") << QByteArray("\x80\xbf\xff.png");
    QTest::newRow("truncated sequence") << QByteArray("a\xe6\x97.gif");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf.jpg");
    QTest::newRow("UTF-8 of a surrogate") << QByteArray("\xed\xb3\xa9.jpg");
}

// Whatever bytes a name holds, it is listed, written and read back under
// those bytes; valid UTF-8 reads as the text Qt gives it.
void TestFiles::namesAreBytes()
{
    QFETCH(QByteArray, name);
    const QString decoded = Files::decodeName(name);
    // Decoding then encoding must give back the very same bytes, including bytes that are not
    // valid UTF-8.
    QCOMPARE(Files::encodeName(decoded), name);
    // A name counts as valid UTF-8 when it survives a round trip through QString; only then must
    // decodeName agree with Qt's own decoding.
    if (QString::fromUtf8(name).toUtf8() == name)
        QCOMPARE(decoded, QString::fromUtf8(name));

    const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("bytes")));
    QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
    const QByteArray native = folder + '/' + name;
    // The file is made with fopen under its raw bytes, so Qt's name conversion takes no part in
    // creating it.
    FILE *made = std::fopen(native.constData(), "w");
    QVERIFY(made);
    std::fclose(made);
    const QList<Files::Entry> listed = Files::list(QFile::decodeName(folder));
    // The "bytes" folder holds one entry because each row deletes its file at the end.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(Files::encodeName(listed.first().name), name);
    QVERIFY(listed.first().regularFile);
    // Null output pointers are accepted when only success matters.
    QVERIFY(Files::readRegularFile(listed.first().path, 16, nullptr, nullptr));
    QVERIFY(Files::deleteFile(listed.first().path));
    QVERIFY(Files::list(QFile::decodeName(folder)).isEmpty());
}

// Every level that cannot be made is named, with the system's reason.
void TestFiles::createFolderPathGivesTheReason()
{
    const QString deep = m_dir.filePath(QStringLiteral("made/a/b"));
    QString why;
    // Makes all three missing levels.
    QVERIFY(Files::createFolderPath(deep, &why));
    QVERIFY(QFileInfo(deep).isDir());
    // A path that already exists counts as success.
    QVERIFY(Files::createFolderPath(deep, &why)); // nothing to do

    writeFile(m_dir.filePath(QStringLiteral("plain-file")), "a file");
    const QString below = m_dir.filePath(QStringLiteral("plain-file/sub/deeper"));
    QVERIFY(!Files::createFolderPath(below, &why));
    // The reason reads "path: system message" and names "plain-file", the existing file the deeper
    // levels would need to be made in.
    QCOMPARE(why, QStringLiteral("%1: %2").arg(m_dir.filePath(QStringLiteral("plain-file")), qt_error_string(ENOTDIR)));

    QVERIFY(!Files::createFolderPath(QStringLiteral("/proc/stampelier-test"), &why));
    // Only the path prefix and some text after it are checked, not the system's wording.
    QVERIFY2(why.startsWith(QStringLiteral("/proc/stampelier-test: ")), qPrintable(why));
    QVERIFY(why.size() > int(qstrlen("/proc/stampelier-test: ")));
}

// Unlike the drives test this one needs an application object, because programFolder falls back to
// QCoreApplication::applicationDirPath.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
