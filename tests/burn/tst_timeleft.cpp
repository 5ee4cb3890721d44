/*
 * Checks the two helpers behind the batch progress text. formatDuration gives m:ss, or h:mm:ss
 * from an hour on, rounds to whole seconds and shows negatives as 0:00. estimateSecondsLeft
 * extrapolates from the pace so far and returns −1 while it has no estimate.
 */
#include "burn/timeleft.h"

#include <QTest>

// How long a batch took and how long it will still take, as the progress
// displays show it.

class TestTimeLeft : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatDuration_data();
    void formatDuration();
    void estimate_data();
    void estimate();
};

void TestTimeLeft::formatDuration_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0.0 << "0:00";
    QTest::newRow("rounded") << 59.5 << "1:00";
    QTest::newRow("minutes") << 754.2 << "12:34";
    QTest::newRow("an hour on") << 3600.0 << "1:00:00";
    QTest::newRow("hours") << 45296.0 << "12:34:56";
    QTest::newRow("never negative") << -3.0 << "0:00";
}

void TestTimeLeft::formatDuration()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(::formatDuration(seconds), text);
}

void TestTimeLeft::estimate_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("left");
    QTest::newRow("too early") << 2 << 100 << 4.0 << -1.0;
    // 6 s for 3 files is 2 s each; with 97 files left that makes 194 s.
    QTest::newRow("a few done") << 3 << 100 << 6.0 << 194.0;
    // A finished batch gives 0 even after only two files, while one of two is still too early to
    // estimate.
    QTest::newRow("small batch, all done") << 2 << 2 << 1.0 << 0.0;
    QTest::newRow("small batch, one of two") << 1 << 2 << 1.0 << -1.0;
    QTest::newRow("no time yet") << 5 << 10 << 0.0 << -1.0;
}

void TestTimeLeft::estimate()
{
    QFETCH(int, done);
    QFETCH(int, count);
    QFETCH(double, elapsed);
    QFETCH(double, left);
    QCOMPARE(estimateSecondsLeft(done, count, elapsed), left);
}

QTEST_APPLESS_MAIN(TestTimeLeft)
#include "tst_timeleft.moc"
