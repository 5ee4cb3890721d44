#include "model/codecs/exiforientation.h"

#include <QTest>

// The one table of the eight EXIF orientations, as the decoder turns a photo
// upright and the block burn turns an area back.

class TestExifOrientation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void turnedUpright_data();
    void turnedUpright();
};

void TestExifOrientation::turnedUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("upright");
    // Where the stored picture's top-left and top-right pixels show.
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("topRight");

    // A picture stored 4 wide and 3 high.
    QTest::newRow("1: as stored") << 1 << QSize(4, 3) << QPoint(0, 0) << QPoint(3, 0);
    QTest::newRow("2: mirrored") << 2 << QSize(4, 3) << QPoint(3, 0) << QPoint(0, 0);
    QTest::newRow("3: turned half round") << 3 << QSize(4, 3) << QPoint(3, 2) << QPoint(0, 2);
    QTest::newRow("4: upside down") << 4 << QSize(4, 3) << QPoint(0, 2) << QPoint(3, 2);
    QTest::newRow("5: transposed") << 5 << QSize(3, 4) << QPoint(0, 0) << QPoint(0, 3);
    QTest::newRow("6: turned right") << 6 << QSize(3, 4) << QPoint(2, 0) << QPoint(2, 3);
    QTest::newRow("7: transversed") << 7 << QSize(3, 4) << QPoint(2, 3) << QPoint(2, 0);
    QTest::newRow("8: turned left") << 8 << QSize(3, 4) << QPoint(0, 3) << QPoint(0, 0);
    QTest::newRow("out of range: as stored") << 9 << QSize(4, 3) << QPoint(0, 0) << QPoint(3, 0);
}

void TestExifOrientation::turnedUpright()
{
    QFETCH(int, orientation);
    QFETCH(QSize, upright);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, topRight);

    const QSize stored(4, 3);
    QCOMPARE(uprightSize(orientation, stored), upright);
    QCOMPARE(uprightPoint(orientation, stored, QPoint(0, 0)), topLeft);
    QCOMPARE(uprightPoint(orientation, stored, QPoint(3, 0)), topRight);
    // Every pixel goes back where it came from, and rectangles with it.
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QPoint p = uprightPoint(orientation, stored, QPoint(x, y));
            QVERIFY(QRect(QPoint(0, 0), upright).contains(p));
            QCOMPARE(storedPoint(orientation, stored, p), QPoint(x, y));
        }
    const QRect area(1, 0, 2, 2);
    const QRect turned = uprightRect(orientation, stored, area);
    QCOMPARE(turned.width() * turned.height(), 4);
    QCOMPARE(storedRect(orientation, stored, turned), area);
    QVERIFY(uprightRect(orientation, stored, QRect()).isEmpty());
}

QTEST_APPLESS_MAIN(TestExifOrientation)
#include "tst_exiforientation.moc"
