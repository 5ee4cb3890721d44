/*
 * Checks the drive list a folder browser offers and the lookup of the drive that holds a path.
 * listsRootAndHome runs on the real system and pins the order: root "/" first, the cleaned home
 * folder second. driveOf uses a fixed three-drive table and expects the most specific matching
 * root, or -1 for a relative path.
 */
#include "platform/drives.h"

#include <QDir>
#include <QTest>

// The drives a folder browser offers, and which of them holds a folder.

class TestDrives : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsRootAndHome();
    void driveOf_data();
    void driveOf();
};

void TestDrives::listsRootAndHome()
{
    const QList<Drives::Drive> drives = Drives::list();
    QVERIFY(drives.size() >= 2);
    QCOMPARE(drives.at(0).root, QStringLiteral("/"));
    QCOMPARE(drives.at(1).root, QDir::cleanPath(QDir::homePath()));
    QCOMPARE(drives.at(1).kind, Drives::Home);
    QVERIFY(Drives::readable(drives.at(0)));
    for (const Drives::Drive &drive : drives) {
        QVERIFY(!drive.name.isEmpty());
        QVERIFY(drive.root == QLatin1String("/") || !drive.root.endsWith(QLatin1Char('/')));
    }
    QVERIFY(!Drives::readable({QStringLiteral("Gone"), QStringLiteral("/no/such/volume"), Drives::Removable}));
}

void TestDrives::driveOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("drive");
    QTest::newRow("the root") << "/" << 0;
    QTest::newRow("a system folder") << "/usr/share" << 0;
    QTest::newRow("home itself") << "/home/ann" << 1;
    QTest::newRow("under home") << "/home/ann/Pictures/" << 1;
    // "/home/anna" starts with the text "/home/ann" but is not inside that folder, so matching
    // must go by whole path components; here it falls back to "/".
    QTest::newRow("a name that only starts like home") << "/home/anna" << 0;
    QTest::newRow("a stick under home's media") << "/media/ann/STICK/DCIM" << 2;
    // The ".." step must be resolved before matching, which leaves "/media/ann/STICK".
    QTest::newRow("unclean path") << "/media/ann/STICK/../STICK" << 2;
    QTest::newRow("relative") << "Pictures" << -1;
}

void TestDrives::driveOf()
{
    QFETCH(QString, path);
    QFETCH(int, drive);
    const QList<Drives::Drive> drives = {{QStringLiteral("File system"), QStringLiteral("/"), Drives::Fixed},
                                         {QStringLiteral("Home folder"), QStringLiteral("/home/ann"), Drives::Home},
                                         {QStringLiteral("STICK"), QStringLiteral("/media/ann/STICK"), Drives::Removable}};
    QCOMPARE(Drives::driveOf(drives, path), drive);
}

QTEST_APPLESS_MAIN(TestDrives)
#include "tst_drives.moc"
