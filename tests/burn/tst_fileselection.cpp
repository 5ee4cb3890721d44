#include "burn/fileselection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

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
    void naturalCompare_data();
    void naturalCompare();
    void scanGoesInNameOrderWithoutHiddenOrTemporaryFiles();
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

void TestFileSelection::naturalCompare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("numbers by value") << "p2.jpg" << "p10.jpg" << -1;
    QTest::newRow("numbers within names") << "img9-b.jpg" << "img10-a.jpg" << -1;
    QTest::newRow("letter case ignored first") << "B.jpg" << "a.jpg" << 1;
    QTest::newRow("letter case decides a tie") << "A.jpg" << "a.jpg" << -1;
    QTest::newRow("leading zeros decide a tie") << "p02.jpg" << "p2.jpg" << 1;
    QTest::newRow("leading zeros count no value") << "p007.jpg" << "p10.jpg" << -1;
    QTest::newRow("prefix first") << "p.jpg" << "p.jpg.jpg" << -1;
    QTest::newRow("equal") << "p1.jpg" << "p1.jpg" << 0;
    QTest::newRow("huge numbers") << "p99999999999999999999999.jpg" << "p100000000000000000000000.jpg" << -1;
}

void TestFileSelection::naturalCompare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(FileSelection::NaturalCompare(a, b), order);
    QCOMPARE(FileSelection::NaturalCompare(b, a), -order);
}

// A folder is taken in the order a file manager shows it, whatever order
// the file system lists it in, so that progress, listings and the parts of
// a sharded burn are the same on every run; hidden files (a killed burn's
// temporary files among them) and files still being copied are no photos.
void TestFileSelection::scanGoesInNameOrderWithoutHiddenOrTemporaryFiles()
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QStringList photos{"p1.jpg", "P2.png", "p3.gif", "p10.jpg", "p11.bmp", "q.jpg"};
    const QStringList skipped{".p4.jpg", ".p5.JPG.a1b2c3d4.tmp", "p6.jpg~", "p7.jpg.part", "p8.JPG.crdownload",
                              "p9.jpg.tmp"};
    // Made in an order of their own, so the listing is not by chance sorted.
    QStringList all = skipped + photos;
    std::reverse(all.begin(), all.end());
    for (const QString &name : std::as_const(all)) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(root.mkpath("p5"));
    QFile inner(root.filePath("p5/inner.jpg"));
    QVERIFY(inner.open(QIODevice::WriteOnly));

    FileSelection selection;
    selection.ScanFolder(dir.path(), true);
    QStringList found;
    for (const QString &path : selection.files())
        found << root.relativeFilePath(path);
    QCOMPARE(found, (QStringList{"p1.jpg", "P2.png", "p3.gif", "p5/inner.jpg", "p10.jpg", "p11.bmp", "q.jpg"}));
    for (const QString &name : skipped)
        QVERIFY2(FileSelection::IsTemporaryName(name), qPrintable(name));
}

QTEST_APPLESS_MAIN(TestFileSelection)
#include "tst_fileselection.moc"
