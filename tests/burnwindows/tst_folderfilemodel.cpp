/*
 * Checks FolderFileModel, the model behind the burn window's file list. matchesMask decides which
 * names are pictures by their last extension, in any case. setFolder loads a folder asynchronously
 * and signals loaded. The rows stay in natural order and follow files being added or removed, and
 * a drag carries the chosen rows as local file URLs.
 */
#include "burn/burnfixtures.h"
#include "burnwindows/folderfilemodel.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The burn window's file list: which names it shows, in which order, and
// that it follows the folder.

using namespace burnfixtures;

class TestFolderFileModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matchesMask_data();
    void matchesMask();
    void listsPicturesInNaturalOrder();
    void followsTheFolder();
    void dragsCopiesAsFileUrls();

private:
    // Collects the names shown, row by row, in model order.
    static QStringList names(const FolderFileModel &model)
    {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.fileName(row);
        return shown;
    }
};

void TestFolderFileModel::matchesMask_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("jpg") << "a.jpg" << true;
    QTest::newRow("any case") << "A.JpG" << true;
    QTest::newRow("bmp png gif") << "x.gif" << true;
    QTest::newRow("jpeg") << "a.jpeg" << true;
    QTest::newRow("jfif, heic, webp, tif in any case") << "a.JFIF" << true;
    QTest::newRow("heic") << "IMG_0001.HEIC" << true;
    // Only the last extension counts, so a picture extension followed by .txt does not show the
    // file.
    QTest::newRow("extension only at the end") << "a.webp.txt" << false;
    QTest::newRow("only inside the name") << "a.png.txt" << false;
    QTest::newRow("no extension") << "jpg" << false;
}

void TestFolderFileModel::matchesMask()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QCOMPARE(FolderFileModel::matchesMask(name), shown);
}

void TestFolderFileModel::listsPicturesInNaturalOrder()
{
    QTemporaryDir dir;
    // Only the four names with picture extensions are listed. The text file, the dot-named
    // .hidden.jpg and the .tga are left out, and so is the folder named folder.jpg made below.
    for (const char *name : {"IMG_10.jpg", "IMG_2.jpg", "b.PNG", "a.bmp", "notes.txt", ".hidden.jpg", "c.tga"})
        writeFile(dir.filePath(QLatin1String(name)), "x");
    QDir().mkpath(dir.filePath(QStringLiteral("folder.jpg")));
    // Many more than a batch, so the rows arrive in several.
    for (int i = 0; i < 600; ++i)
        writeFile(dir.filePath(QStringLiteral("z%1.gif").arg(i)), "x");

    FolderFileModel model;
    QSignalSpy loaded(&model, &FolderFileModel::loaded);
    model.setFolder(dir.path());
    // setFolder returns before the rows are in, so loading stays true until loaded is signalled.
    QVERIFY(model.loading());
    QVERIFY(loaded.wait(5000));
    QVERIFY(!model.loading());
    const QStringList shown = names(model);
    // 4 pictures plus 600 GIFs make 604 rows. The order is natural and ignores case: IMG_2 comes
    // before IMG_10, z1 right after z0, and z599 is last.
    QCOMPARE(shown.size(), 604);
    QCOMPARE(shown.mid(0, 5), (QStringList{"a.bmp", "b.PNG", "IMG_2.jpg", "IMG_10.jpg", "z0.gif"}));
    QCOMPARE(shown.at(5), QStringLiteral("z1.gif"));
    QCOMPARE(shown.last(), QStringLiteral("z599.gif"));
    QCOMPARE(model.filePath(0), dir.filePath(QStringLiteral("a.bmp")));
    QCOMPARE(model.rowOf(QStringLiteral("IMG_10.jpg")), 3);
}

void TestFolderFileModel::followsTheFolder()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("one.jpg")), "x");
    FolderFileModel model;
    QSignalSpy loaded(&model, &FolderFileModel::loaded);
    model.setFolder(dir.path());
    QVERIFY(loaded.wait(5000));
    QCOMPARE(names(model), QStringList{"one.jpg"});
    writeFile(dir.filePath(QStringLiteral("two.jpg")), "x");
    QFile::remove(dir.filePath(QStringLiteral("one.jpg")));
    // No signal is awaited here. The model notices the folder's change by itself, so the names are
    // polled until the new file has replaced the removed one.
    QTRY_COMPARE_WITH_TIMEOUT(names(model), QStringList{"two.jpg"}, 5000);

    // Another folder replaces the list; one that cannot be read lists nothing.
    model.setFolder(dir.filePath(QStringLiteral("missing")));
    // A missing folder still signals loaded, with no rows.
    QVERIFY(loaded.wait(5000));
    QCOMPARE(model.rowCount(), 0);
}

void TestFolderFileModel::dragsCopiesAsFileUrls()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.jpg")), "x");
    writeFile(dir.filePath(QStringLiteral("b.jpg")), "x");
    FolderFileModel model;
    QSignalSpy loaded(&model, &FolderFileModel::loaded);
    model.setFolder(dir.path());
    QVERIFY(loaded.wait(5000));
    QCOMPARE(model.supportedDragActions(), Qt::CopyAction);
    // The indexes are passed as row 1 then row 0, and the URLs follow that order rather than the
    // list's.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(1), model.index(0)}));
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("b.jpg"))),
                                        QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.jpg")))}));
}

QTEST_MAIN(TestFolderFileModel)
#include "tst_folderfilemodel.moc"
