#include "burn/burnshard.h"

#include <QSet>
#include <QTest>

// Splitting a burn into N parts: the K/N form, every file in exactly one
// part with the selection's order kept, sources that write one name sharing
// a part, and a split that never changes (machines running different builds
// must agree on it).

class TestBurnShard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void everyFileInExactlyOnePart();
    void sameDestinationNameSamePart_data();
    void sameDestinationNameSamePart();
    void splitIsFixed_data();
    void splitIsFixed();
};

void TestBurnShard::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::newRow("whole") << "1/1" << true << 1 << 1;
    QTest::newRow("first") << "1/3" << true << 1 << 3;
    QTest::newRow("last") << "3/3" << true << 3 << 3;
    QTest::newRow("spaces around") << " 2/5 " << true << 2 << 5;
    QTest::newRow("leading zeros") << "02/05" << true << 2 << 5;
    QTest::newRow("part 0") << "0/3" << false << 0 << 0;
    QTest::newRow("beyond the count") << "4/3" << false << 0 << 0;
    QTest::newRow("no parts") << "1/0" << false << 0 << 0;
    QTest::newRow("negative") << "-1/3" << false << 0 << 0;
    QTest::newRow("plus sign") << "+1/3" << false << 0 << 0;
    QTest::newRow("count alone") << "3" << false << 0 << 0;
    QTest::newRow("three numbers") << "1/2/3" << false << 0 << 0;
    QTest::newRow("spaces inside") << "1 / 3" << false << 0 << 0;
    QTest::newRow("words") << "one/three" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("too large") << "1/99999999999" << false << 0 << 0;
}

void TestBurnShard::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, index);
    QFETCH(int, count);
    BurnShard shard{7, 9};
    QCOMPARE(BurnShard::parse(text, shard), valid);
    if (valid) {
        QCOMPARE(shard.index, index);
        QCOMPARE(shard.count, count);
    } else {
        QCOMPARE(shard.index, 7); // left as it was
        QCOMPARE(shard.count, 9);
    }
}

// For N from 1 to 8, the N parts of a selection together hold every file
// exactly once, each part keeps the selection's order, and no part is left
// empty by a hash that puts everything in one place.
void TestBurnShard::everyFileInExactlyOnePart()
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << QStringLiteral("/photos/day%1/IMG_%2.%3").arg(i % 4).arg(1000 + i).arg(i % 3 ? "jpg" : "png");
    for (int count = 1; count <= 8; ++count) {
        QStringList seen;
        for (int index = 1; index <= count; ++index) {
            const QStringList part = BurnShard{index, count}.filter(files, OutputFormat::KeepFileType);
            QVERIFY2(!part.isEmpty(), qPrintable(QStringLiteral("part %1 of %2").arg(index).arg(count)));
            // In selection order: positions in `files` only increase.
            qsizetype previous = -1;
            for (const QString &file : part) {
                const qsizetype at = files.indexOf(file);
                QVERIFY(at > previous);
                previous = at;
            }
            seen += part;
        }
        QCOMPARE(seen.size(), files.size());
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), files.size());
    }
}

void TestBurnShard::sameDestinationNameSamePart_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("name"); // the name the first is written under
    QTest::newRow("same name in two folders") << "keep" << "/a/beach.jpg" << "/b/c/beach.jpg" << "beach.JPG";
    QTest::newRow("extensions in other letter cases") << "keep" << "/a/beach.jpg" << "/b/beach.JPG" << "beach.JPG";
    QTest::newRow("two types written as one") << "jpg" << "/a/beach.png" << "/b/beach.gif" << "beach.JPG";
    QTest::newRow("bmp and jpeg written as bmp") << "bmp" << "/a/x.BMP" << "/a/x.jpg" << "x.bmp";
    // On a destination that ignores letter case (a network share) these
    // are one file: the later must still win.
    QTest::newRow("names differing in letter case") << "keep" << "/a/Beach.png" << "/a/BEACH.png" << "Beach.PNG";
    QTest::newRow("kind decided by a folder") << "keep" << "/shots.png/a.jpg" << "/b/a.png" << "a.PNG";
    QTest::newRow("a file not written counts by its name") << "keep" << "/a/readme" << "/b/readme" << "readme";
}

void TestBurnShard::sameDestinationNameSamePart()
{
    QFETCH(QString, format);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, name);
    OutputFormat outputFormat;
    QVERIFY(outputFormatFromName(format, outputFormat));
    QCOMPARE(BurnShard::destinationName(first, outputFormat), name);
    for (int count = 2; count <= 9; ++count) {
        QCOMPARE(BurnShard::partOf(BurnShard::destinationName(second, outputFormat), count),
                 BurnShard::partOf(name, count));
        // The part of each shows up in exactly one filter, the same one.
        for (int index = 1; index <= count; ++index) {
            const QStringList part = BurnShard{index, count}.filter({first, second}, outputFormat);
            QVERIFY(part.isEmpty() || part == (QStringList{first, second}));
        }
    }
}

// Pinned parts: a change here would have machines running different builds
// of the program burn some files twice and others not at all.
void TestBurnShard::splitIsFixed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("part");
    QTest::newRow("IMG_0001.JPG of 3") << "IMG_0001.JPG" << 3 << 1;
    QTest::newRow("IMG_0002.JPG of 3") << "IMG_0002.JPG" << 3 << 3;
    QTest::newRow("IMG_0004.JPG of 3") << "IMG_0004.JPG" << 3 << 2;
    QTest::newRow("beach.PNG of 7") << "beach.PNG" << 7 << 6;
    QTest::newRow("folder ignored") << "/mnt/out/beach.PNG" << 7 << 6;
    QTest::newRow("letter case ignored") << "BEACH.png" << 7 << 6;
    QTest::newRow("non-ASCII name") << QStringLiteral("Zürich.gif") << 4 << 1;
}

void TestBurnShard::splitIsFixed()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(int, part);
    QCOMPARE(BurnShard::partOf(name, count), part);
}

QTEST_GUILESS_MAIN(TestBurnShard)
#include "tst_burnshard.moc"
