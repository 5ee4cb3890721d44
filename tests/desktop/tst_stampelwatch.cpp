#include "desktop/stampelwatch.h"
#include "model/brandmerk.h"
#include "platform/inifile.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The editing side of a stampel: the edit lock in its mark file follows its
// changes and saves, and the editor hears once after a burst of changes.
namespace {

QString statusModified(const QString &markFile)
{
    return IniFile(markFile).readString(QStringLiteral("status"), QStringLiteral("modified"));
}

} // namespace

class TestStampelWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void oneNotificationAfterABurst();
    void notificationWaitsForTheLastChange();
    void destroyingDiscardsAPendingNotification();
    void ownerMayDestroyTheStampelOnTheNotice();
    void lockFlagFollowsChangesAndSaves();
    void unsavedStampelWritesNothing();
    void lockOnAReadOnlyFileIsKeptForTheCaller();
    void lockIsWrittenOnlyWhenItsValueChanges();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestStampelWatch::init()
{
    QVERIFY(m_dir.isValid());
}

void TestStampelWatch::oneNotificationAfterABurst()
{
    TBrandmerk b;
    StampelWatch watch(&b);
    QCOMPARE(watch.delay(), 500);
    QCOMPARE(watch.stampel(), &b);
    QSignalSpy changed(&watch, &StampelWatch::changed);
    watch.setDelay(20);
    b.SetLeft(5);
    b.SetTop(6);
    b.SetTekst(QStringLiteral("five changes"));
    b.SetAngle(2);
    b.SetColor(rgbColor(0, 0, 255));
    QVERIFY(watch.isPending());
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!watch.isPending());
}

void TestStampelWatch::notificationWaitsForTheLastChange()
{
    TBrandmerk b;
    StampelWatch watch(&b);
    QSignalSpy changed(&watch, &StampelWatch::changed);
    // A delay no test machine reaches between two statements: the second
    // change comes while the first one's notice is still to come.
    watch.setDelay(60 * 60 * 1000);
    b.SetLeft(5);
    QVERIFY(watch.isPending());
    b.SetLeft(6);
    QCOMPARE(changed.count(), 0);
    // The timer runs from the last change: shortened now, it fires once.
    watch.setDelay(20);
    b.SetLeft(7);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.count(), 1);

    // A change made after the notification starts a new one.
    b.SetLeft(8);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.count(), 2);
}

void TestStampelWatch::destroyingDiscardsAPendingNotification()
{
    TBrandmerk b;
    int calls = 0;
    {
        StampelWatch watch(&b);
        connect(&watch, &StampelWatch::changed, this, [&] { ++calls; });
        b.SetLeft(5);
        QVERIFY(watch.isPending());
    }
    QVERIFY(!b.OnModified); // the stampel no longer points at it
    b.SetLeft(6);           // and changes on without it
    QCOMPARE(calls, 0);
}

void TestStampelWatch::ownerMayDestroyTheStampelOnTheNotice()
{
    auto b = std::make_unique<TBrandmerk>();
    auto watch = std::make_unique<StampelWatch>(b.get());
    watch->setDelay(10);
    bool called = false;
    connect(watch.get(), &StampelWatch::changed, this, [&] {
        called = true;
        watch.reset();
        b.reset();
    });
    b->SetLeft(5);
    QTRY_VERIFY_WITH_TIMEOUT(called, 5000);
    QVERIFY(!b);
}

void TestStampelWatch::lockFlagFollowsChangesAndSaves()
{
    const QString file = path(QStringLiteral("lock.bmk"));
    TBrandmerk b;
    StampelWatch watch(&b);
    b.SetTekst(QStringLiteral("lock"));
    b.SaveToFile(file);
    QCOMPARE(statusModified(file), QStringLiteral("0"));
    QCOMPARE(b.Modified(), 0);

    b.SetLeft(50);
    QCOMPARE(statusModified(file), QStringLiteral("1")); // at once, not after the timer
    QCOMPARE(b.Modified(), 1);

    b.SaveToFile(file);
    QCOMPARE(statusModified(file), QStringLiteral("0"));

    b.SetTop(12);
    QCOMPARE(statusModified(file), QStringLiteral("1"));
    b.Changed(0); // closing without saving releases the lock
    QCOMPARE(statusModified(file), QStringLiteral("0"));

    b.SetSmoothEdges(true);
    QCOMPARE(statusModified(file), QStringLiteral("1"));
    b.Changed(0);

    // Loading never touches the flag: another program's lock stays.
    IniFile::writeValue(file, QStringLiteral("status"), QStringLiteral("modified"), QStringLiteral("1"));
    const QByteArray before = readAll(file);
    TBrandmerk reader;
    StampelWatch readerWatch(&reader);
    reader.LoadFromFile(file);
    QCOMPARE(readAll(file), before);
    QCOMPARE(reader.Modified(), 0);
}

void TestStampelWatch::unsavedStampelWritesNothing()
{
    QTemporaryDir empty;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(empty.path());
    TBrandmerk b;
    StampelWatch watch(&b);
    b.SetLeft(5);
    b.Changed(0);
    QDir::setCurrent(cwd);
    QVERIFY(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(watch.lockError().isEmpty());
}

// A setter never throws: the value is stored and the failed write is kept
// for the one who made the change to report.
void TestStampelWatch::lockOnAReadOnlyFileIsKeptForTheCaller()
{
    const QString file = path(QStringLiteral("readonly.bmk"));
    TBrandmerk b;
    StampelWatch watch(&b);
    b.SaveToFile(file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    b.SetLeft(33);
    QCOMPARE(watch.lockError(), QStringLiteral("Unable to write to %1").arg(file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(b.Left(), 33); // stored before the write failed
    QCOMPARE(statusModified(file), QStringLiteral("0"));
    b.SetLeft(34);
    QVERIFY(watch.lockError().isEmpty()); // the last write's outcome
}

// A drag or a typed word calls setters dozens of times a second: only the
// first change of a clean stampel may write the mark file. A read-only file
// shows whether a write was attempted.
void TestStampelWatch::lockIsWrittenOnlyWhenItsValueChanges()
{
    const QString file = path(QStringLiteral("burst.bmk"));
    const auto setReadOnly = [&](bool readOnly) {
        QFile::setPermissions(file, readOnly ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
    };
    TBrandmerk b;
    StampelWatch watch(&b);
    b.SaveToFile(file);
    b.SetLeft(40);
    QCOMPARE(statusModified(file), QStringLiteral("1"));

    setReadOnly(true);
    for (int left = 41; left < 60; ++left) {
        b.SetLeft(left);
        QVERIFY2(watch.lockError().isEmpty(), qPrintable(QStringLiteral("the lock was written again: ") + watch.lockError()));
    }
    b.SetTekst(QStringLiteral("typed"));
    b.Changed(1);
    QVERIFY2(watch.lockError().isEmpty(), qPrintable(QStringLiteral("the lock was written again: ") + watch.lockError()));
    QCOMPARE(b.Left(), 59);

    // Releasing it is a change of value: written, and refused on a read-only file.
    b.Changed(0);
    QVERIFY(!watch.lockError().isEmpty());
    setReadOnly(false);
    b.Changed(0);
    QCOMPARE(statusModified(file), QStringLiteral("0"));
    setReadOnly(true);
    b.Changed(0); // already released: nothing to write
    QVERIFY(watch.lockError().isEmpty());
    setReadOnly(false);

    // Another program's lock in the file counts: releasing writes 0 over it,
    // and a change after another program released it writes 1 again.
    TBrandmerk other;
    StampelWatch otherWatch(&other);
    other.LoadFromFile(file);
    other.SetTop(9);
    b.Changed(0);
    QCOMPARE(statusModified(file), QStringLiteral("0"));
    other.SetTop(10);
    QCOMPARE(statusModified(file), QStringLiteral("1"));
}

QTEST_MAIN(TestStampelWatch)
#include "tst_stampelwatch.moc"
