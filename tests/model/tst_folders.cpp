/*
 * Runs DeleteFolder, CreateFolderPath and GetMyPicturesFolder against real trees in temporary
 * folders. Each case builds its tree with makeTree, makes the call, then compares a sorted listing
 * from treeOf with what the row expects, so any entry left or made by mistake shows up. Read-only
 * entries get write access back at the end so the temporary folder can remove them. Links are made
 * with QFile::link, to folders, to a file and to paths that do not exist.
 */
#include "model/imagefiles.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"
#include "support/files.h"
#include "support/isolation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Folders are made first, each with any missing parents, so the files listed after them can be
// written inside those folders.
void makeTree(const QString &root, const QStringList &folders, const QStringList &files)
{
    for (const QString &folder : folders)
        QVERIFY(QDir(root).mkpath(folder));
    for (const QString &file : files)
        writeFile(QDir(root).filePath(file));
}

// Every path below `root`, relative and sorted; links are not followed.
QStringList treeOf(const QString &root)
{
    QStringList paths;
    // Hidden and system entries are asked for, so dot files such as d/.w and .cache show up in the
    // listing.
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        paths.append(entry.fileName());
        // A link to a folder is listed by its own name but not entered, so what it points to is
        // not counted as part of this tree.
        if (entry.isDir() && !entry.isSymLink()) {
            for (const QString &below : treeOf(entry.filePath()))
                paths.append(entry.fileName() + '/' + below);
        }
    }
    // Sorting makes the result independent of the order the file system lists entries in, so rows
    // can give their expected listings sorted.
    paths.sort();
    return paths;
}

// The owner may list and enter such a folder but not add or remove entries in it, which keeps its
// contents from being deleted.
const QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner;

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deleteFolder_data();
    void deleteFolder();
    void deleteFolderNeverFollowsLinks();
    void deleteFolderOnALink();
    void deleteFolderEmptyPath();
    void createFolderPath_data();
    void createFolderPath();
    void createFolderPathBareRoot();
    void myPicturesFolder();
};

void TestFolders::deleteFolder_data()
{
    QTest::addColumn<QStringList>("folders");   // below the folder to delete
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("readOnly");  // entries made read-only
    QTest::addColumn<bool>("withSeparator");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("left");      // what remains below the folder

    QTest::newRow("nested tree")
        << QStringList{"a/b/c", "d"} << QStringList{"x.bmk", "x.bmp", "a/y.bmk", "a/b/c/z.bmk", "d/.w"}
        << QStringList() << false << true << QStringList();
    QTest::newRow("separator at the end")
        << QStringList{"a"} << QStringList{"a/y"} << QStringList() << true << true << QStringList();
    QTest::newRow("empty folder") << QStringList() << QStringList() << QStringList() << false << true << QStringList();
    // When a sub-folder cannot be emptied, DeleteFolder returns false and keeps every folder on
    // the way up to it. The rest of the tree, here x.bmk and open with its file, is still removed.
    QTest::newRow("read-only sub-folder kept with its parent")
        << QStringList{"locked", "open"} << QStringList{"x.bmk", "locked/kept.bmk", "open/gone.bmk"}
        << QStringList{"locked"} << false << false << QStringList{"locked", "locked/kept.bmk"};
    QTest::newRow("empty read-only sub-folder kept too")
        << QStringList{"locked"} << QStringList{"x.bmk"} << QStringList{"locked"} << false << false
        << QStringList{"locked"};
    // A dot-named sub-folder is left with its contents, and, as with a read-only one, the folder
    // above it stays and the call returns false.
    QTest::newRow("hidden sub-folder is not entered")
        << QStringList{".cache"} << QStringList{".cache/kept", "x.bmk"} << QStringList() << false << false
        << QStringList{".cache", ".cache/kept"};
    QTest::newRow("read-only file stays")
        << QStringList{"a"} << QStringList{"a/locked.bmk", "a/gone.bmk", "gone.bmp"}
        << QStringList{"a/locked.bmk"} << false << false << QStringList{"a", "a/locked.bmk"};
}

void TestFolders::deleteFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QStringList, readOnly);
    QFETCH(bool, withSeparator);
    QFETCH(bool, removed);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    const QString target = dir.filePath("stampels");
    QVERIFY(QDir().mkdir(target));
    makeTree(target, folders, files);
    for (const QString &entry : readOnly) {
        const QString path = QDir(target).filePath(entry);
        // Folders lose write access but keep execute so they can still be listed and entered;
        // files are made read-only for the owner.
        QVERIFY(QFile::setPermissions(path, QFileInfo(path).isDir() ? kReadOnlyFolder : QFile::ReadOwner));
    }

    QCOMPARE(DeleteFolder(withSeparator ? target + '/' : target), removed);
    QCOMPARE(QFileInfo::exists(target), !removed);
    // Only a kept folder can be listed; in that case what remains must match the row exactly.
    if (!removed)
        QCOMPARE(treeOf(target), left);
    // Write access is given back so the temporary folder can delete the tree when it goes out of
    // scope.
    for (const QString &entry : readOnly)
        QFile::setPermissions(QDir(target).filePath(entry), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFolders::deleteFolderNeverFollowsLinks()
{
    QTemporaryDir dir;
    makeTree(dir.path(), {"outside/deep", "stampels/sub"}, {"outside/keep.jpg", "outside/deep/keep.bmk", "stampels/a.bmk"});
    // Links to a folder at the top and one level down, a link to a file and one to a path that
    // does not exist. DeleteFolder must remove each of them without reaching into a target.
    QVERIFY(QFile::link(dir.filePath("outside"), dir.filePath("stampels/folderlink")));
    QVERIFY(QFile::link(dir.filePath("outside"), dir.filePath("stampels/sub/folderlink")));
    QVERIFY(QFile::link(dir.filePath("outside/keep.jpg"), dir.filePath("stampels/filelink")));
    QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("stampels/dangling")));

    // The links go like files; what they point to stays whole.
    QVERIFY(DeleteFolder(dir.filePath("stampels")));
    QVERIFY(!QFileInfo::exists(dir.filePath("stampels")));
    QCOMPARE(treeOf(dir.filePath("outside")), (QStringList{"deep", "deep/keep.bmk", "keep.jpg"}));
}

void TestFolders::deleteFolderOnALink()
{
    QTemporaryDir dir;
    makeTree(dir.path(), {"outside"}, {"outside/keep.jpg"});
    QVERIFY(QFile::link(dir.filePath("outside"), dir.filePath("link")));
    // With a separator after it the path names the linked folder, yet afterwards no link stands at
    // that name and the folder it pointed to still holds keep.jpg.
    QVERIFY(DeleteFolder(dir.filePath("link") + '/'));
    QVERIFY(!QFileInfo(dir.filePath("link")).isSymLink());
    QCOMPARE(treeOf(dir.filePath("outside")), QStringList{"keep.jpg"});
}

void TestFolders::deleteFolderEmptyPath()
{
    // An empty path, a path that does not exist and a plain file all make DeleteFolder return
    // false, and the file is not removed.
    QVERIFY(!DeleteFolder(QString()));
    QTemporaryDir dir;
    QVERIFY(!DeleteFolder(dir.filePath("missing")));
    writeFile(dir.filePath("file"));
    QVERIFY(!DeleteFolder(dir.filePath("file")));
    QVERIFY(QFileInfo::exists(dir.filePath("file")));
}

void TestFolders::createFolderPath_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");     // below the scratch folder
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("made"); // folders that exist afterwards
    QTest::newRow("a exists, b and c made")
        << QStringList{"a"} << QStringList() << "a/b/c" << true << QStringList{"a/b", "a/b/c"};
    QTest::newRow("separator at the end")
        << QStringList{"a"} << QStringList() << "a/b/c/" << true << QStringList{"a/b/c"};
    QTest::newRow("all exist") << QStringList{"a/b"} << QStringList() << "a/b" << true << QStringList{"a/b"};
    QTest::newRow("doubled separator") << QStringList() << QStringList() << "a//b" << true << QStringList{"a/b"};
    // The link made in every row points at a, so link/b creates a/b.
    QTest::newRow("a link to a folder is a folder")
        << QStringList{"a"} << QStringList() << "link/b" << true << QStringList{"a/b"};
    // A file on the path makes the call fail, and the reason given names that file.
    QTest::newRow("a file in the way")
        << QStringList{"a"} << QStringList{"a/file"} << "a/file/c" << false << QStringList{"a"};
    QTest::newRow("stops at the first failure")
        << QStringList() << QStringList{"file"} << "file/b/c" << false << QStringList();
}

void TestFolders::createFolderPath()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(QStringList, made);
    QTemporaryDir dir;
    makeTree(dir.path(), existing, files);
    // Made before the call in every row; where a does not exist yet, the link points to nothing
    // until a is made.
    QVERIFY(QFile::link(dir.filePath("a"), dir.filePath("link")));

    QString why;
    QCOMPARE(CreateFolderPath(dir.filePath(path), &why), ok);
    for (const QString &folder : made)
        QVERIFY2(QFileInfo(dir.filePath(folder)).isDir(), qPrintable(folder));
    if (!ok) {
        // The reason names the level that failed: here always a file.
        QVERIFY2(why.endsWith(QStringLiteral(": Not a directory")), qPrintable(why));
        // The text before the first ': ' is the path that failed, and it must be one of the files
        // made for the row.
        QVERIFY2(QFileInfo(why.section(QStringLiteral(": "), 0, 0)).isFile(), qPrintable(why));
        // Nothing was made.
        QStringList before = existing + files;
        before.append("link");
        before.sort();
        QCOMPARE(treeOf(dir.path()), before);
    }
}

void TestFolders::createFolderPathBareRoot()
{
    // The root alone, an empty path and a relative path are all refused; the reason argument is
    // left out here.
    QVERIFY(!CreateFolderPath("/"));
    QVERIFY(!CreateFolderPath(QString()));
    QVERIFY(!CreateFolderPath("relative/path"));
}

void TestFolders::myPicturesFolder()
{
    // It comes through the registry's "Shell Folders" key of the current user.
    QCOMPARE(GetMyPicturesFolder(), ShellFolders::pictures());
    QVERIFY(!GetMyPicturesFolder().isEmpty());

    // locations stays alive until the end of the test, across the change to XDG_CONFIG_HOME below.
    const Isolation::UserLocations locations;
    QTemporaryDir config;
    QFile dirs(config.filePath("user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // $HOME in the user-dirs line stands for the home folder, so the expected result is the home
    // path followed by /Fotos.
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    dirs.close();
    // Pointing XDG_CONFIG_HOME at the scratch folder makes the user-dirs.dirs written here the one
    // that is read.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCOMPARE(GetMyPicturesFolder(), QDir::homePath() + "/Fotos");
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
