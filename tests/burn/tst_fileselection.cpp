#include "burn/fileselection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The selection of a burn: names taken for pictures, each path kept once,
// compared exactly, also after removals, and folder scans that take regular
// files only.

class TestFileSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isImageFile_data();
    void isImageFile();
    void keepsEachPathOnceComparedExactly();
    void scanTakesRegularFilesOnly_data();
    void scanTakesRegularFilesOnly();
};

void TestFileSelection::isImageFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("jpg") << "photo.jpg" << true;
    QTest::newRow("upper case") << "PHOTO.JPG" << true;
    QTest::newRow("bmp, png, gif") << "a.Bmp" << true;
    QTest::newRow("anywhere in the name") << "photo.png.txt" << true;
    QTest::newRow("jpeg") << "photo.jpeg" << true;
    QTest::newRow("jpe and jfif, upper case") << "PHOTO.JPE" << true;
    QTest::newRow("jfif") << "scan.Jfif" << true;
    QTest::newRow("heic, webp, tif, avif") << "IMG_0001.HEIC" << true;
    QTest::newRow("tiff") << "scan.tiff" << true;
    QTest::newRow("jpeg only as the extension") << "photo.jpeg.txt" << false;
    QTest::newRow("no dot") << "photojpg" << false;
    QTest::newRow("text") << "notes.txt" << false;
}

void TestFileSelection::isImageFile()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(FileSelection::IsImageFile(name), expected);
}

void TestFileSelection::keepsEachPathOnceComparedExactly()
{
    FileSelection selection;
    QVERIFY(selection.AddToSelection(QStringLiteral("/photos/a.jpg")));
    QVERIFY(selection.AddToSelection(QStringLiteral("/photos/b.jpg")));
    QVERIFY(!selection.AddToSelection(QStringLiteral("/photos/a.jpg")));
    // Another letter case names another file here: both are photos to burn.
    QVERIFY(selection.AddToSelection(QStringLiteral("/photos/A.jpg")));
    QVERIFY(selection.AddToSelection(QStringLiteral("/Photos/a.jpg")));
    QCOMPARE(selection.files(), (QStringList{"/photos/a.jpg", "/photos/b.jpg", "/photos/A.jpg", "/Photos/a.jpg"}));

    // Removed, a path may come back; the others stay taken.
    selection.removeAt(0);
    QVERIFY(!selection.contains(QStringLiteral("/photos/a.jpg")));
    QVERIFY(selection.AddToSelection(QStringLiteral("/photos/a.jpg")));
    QVERIFY(!selection.AddToSelection(QStringLiteral("/photos/A.jpg")));
    QCOMPARE(selection.files(), (QStringList{"/photos/b.jpg", "/photos/A.jpg", "/Photos/a.jpg", "/photos/a.jpg"}));
    selection.clear();
    QVERIFY(selection.isEmpty());
    QVERIFY(selection.AddToSelection(QStringLiteral("/photos/b.jpg")));
}

void TestFileSelection::scanTakesRegularFilesOnly_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("folder only") << false << QStringList{"a.jpg", "link.jpg"};
    QTest::newRow("with subfolders") << true << QStringList{"a.jpg", "album.jpg/inner.gif", "link.jpg", "sub/b.png"};
}

// A named pipe called like a picture would hang the burn that reads it, and
// a folder called like one is no picture: neither is taken, while a link to
// a picture is.
void TestFileSelection::scanTakesRegularFilesOnly()
{
    QFETCH(bool, subfolders);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QDir root(dir.path());
    const auto touch = [&](const QString &name) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    touch("a.jpg");
    QCOMPARE(mkfifo(QFile::encodeName(root.filePath("pipe.jpg")).constData(), 0600), 0);
    QVERIFY(root.mkpath("album.jpg"));
    touch("album.jpg/inner.gif");
    QVERIFY(root.mkpath("sub"));
    touch("sub/b.png");
    QVERIFY(QFile::link(root.filePath("a.jpg"), root.filePath("link.jpg")));
    QVERIFY(QFile::link(root.filePath("nowhere.jpg"), root.filePath("dangling.jpg")));

    FileSelection selection;
    selection.ScanFolder(dir.path(), subfolders);
    QStringList found;
    for (const QString &path : selection.files())
        found << root.relativeFilePath(path);
    found.sort();
    QCOMPARE(found, expected);
}

QTEST_APPLESS_MAIN(TestFileSelection)
#include "tst_fileselection.moc"
