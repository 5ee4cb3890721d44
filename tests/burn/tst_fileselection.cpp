#include "burn/fileselection.h"

#include <QTest>

// The selection of a burn: names taken for pictures, and each path kept
// once, compared exactly, also after removals.

class TestFileSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isImageFile_data();
    void isImageFile();
    void keepsEachPathOnceComparedExactly();
};

void TestFileSelection::isImageFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("jpg") << "photo.jpg" << true;
    QTest::newRow("upper case") << "PHOTO.JPG" << true;
    QTest::newRow("bmp, png, gif") << "a.Bmp" << true;
    QTest::newRow("anywhere in the name") << "photo.png.txt" << true;
    QTest::newRow("jpeg is not jpg") << "photo.jpeg" << false;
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

QTEST_APPLESS_MAIN(TestFileSelection)
#include "tst_fileselection.moc"
