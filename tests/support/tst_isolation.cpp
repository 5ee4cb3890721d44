// Every test program runs in its own scratch world (support/isolation.h):
// whatever the code under test finds through HOME, XDG, QStandardPaths, the
// temporary folder or the emulated registry lies inside it, also when the
// program is started by hand rather than by CTest.

#include "platform/registry.h"
#include "platform/shellfolders.h"
#include "support/isolation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestIsolation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyLocationLiesInside_data();
    void everyLocationLiesInside();
    void containsResolvesLinks();
    void userLocationsFollowTheVariablesAndComeBack();
};

void TestIsolation::everyLocationLiesInside_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("home") << QDir::homePath();
    QTest::newRow("temporary folder") << QDir::tempPath();
    QTest::newRow("a temporary folder") << QTemporaryDir().path();
    QTest::newRow("registry") << Registry::filePath();
    QTest::newRow("desktop") << ShellFolders::desktop();
    QTest::newRow("menu folder") << ShellFolders::programs();
    QTest::newRow("pictures") << ShellFolders::pictures();
    QTest::newRow("settings") << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QTest::newRow("data") << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QTest::newRow("cache") << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        QTest::newRow(name) << qEnvironmentVariable(name);
}

void TestIsolation::everyLocationLiesInside()
{
    QFETCH(QString, path);
    QVERIFY(QStandardPaths::isTestModeEnabled());
    QVERIFY2(Isolation::contains(path), qPrintable(path + QStringLiteral(" is outside ") + Isolation::root()));
}

void TestIsolation::containsResolvesLinks()
{
    QVERIFY(!Isolation::contains(QStringLiteral("/")));
    QVERIFY(!Isolation::contains(Isolation::root()));
    QVERIFY(!Isolation::contains(Isolation::root() + QStringLiteral("/../elsewhere")));
    QVERIFY(Isolation::contains(Isolation::root() + QStringLiteral("/not/made/yet")));

    // A link inside that leads out is outside, and so is what lies below it.
    const QString link = QDir::homePath() + QStringLiteral("/out");
    QVERIFY(QFile::link(QStringLiteral("/usr"), link));
    QVERIFY(!Isolation::contains(link + QStringLiteral("/share")));
    QVERIFY(!Isolation::contains(link));
    QVERIFY(QFile::remove(link));
}

void TestIsolation::userLocationsFollowTheVariablesAndComeBack()
{
    const QString before = ShellFolders::programs();
    QTemporaryDir data;
    {
        const Isolation::UserLocations locations;
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        QCOMPARE(ShellFolders::programs(), data.filePath(QStringLiteral("applications")));
    }
    QVERIFY(QStandardPaths::isTestModeEnabled());
    QCOMPARE(ShellFolders::programs(), before);
}

QTEST_GUILESS_MAIN(TestIsolation)
#include "tst_isolation.moc"
