/*
 * Tests the uninstaller's registry functions against the fake registry from FakeInstallation,
 * which init resets before each case. Each case writes keys with writeValue, writeAssociation or
 * writeDefault, calls one of ReadInstallPath, DeleteUninstallEntry, DeleteProductKey or
 * DeleteFileAssociation, and then checks with keyExists which keys remain. The cases expect
 * lookups that ignore letter case. They expect only the named product's keys and subkeys to go,
 * parent keys never to be created, and a file association to go only when it still opens this
 * program. When the registry file cannot be written, each deletion must throw StampelError and
 * leave every key in place.
 */
#include "uninstaller/global_registry.h"

#include "fakeinstallation.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace FakeInstallation;

class TestGlobalRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readInstallPath_data();
    void readInstallPath();
    void deletesOnlyTheProductsKeys_data();
    void deletesOnlyTheProductsKeys();
    void missingParentKeyIsNotCreated();
    void deletesAssociationOfTheProgram_data();
    void deletesAssociationOfTheProgram();
    void registryThatCannotBeWrittenIsReported();
};

void TestGlobalRegistry::init()
{
    // Clears the fake registry, so keys written by one row are never seen by the next.
    reset();
}

void TestGlobalRegistry::readInstallPath_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // With an empty key nothing is written, so the read must yield an empty string when nothing is
    // recorded.
    QTest::newRow("nothing recorded") << QString() << QString() << QString() << QString();
    QTest::newRow("recorded") << productKey << "Path" << "/opt/Korvel/Stampelier/" << "/opt/Korvel/Stampelier/";
    QTest::newRow("name in other letter case") << QStringLiteral("software\\korvel software\\STAMPELIER") << "path"
                                               << "/opt/S/" << "/opt/S/";
    // The product key exists but holds only Version, so there is no Path value and the result
    // stays empty.
    QTest::newRow("key without the value") << productKey << "Version" << "1.5" << QString();
    // A product whose name merely begins with the asked name must not match: the whole key name is
    // compared.
    QTest::newRow("another product") << QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier Pro") << "Path"
                                     << "/opt/Pro/" << QString();
}

void TestGlobalRegistry::readInstallPath()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    if (!key.isEmpty())
        writeValue(key, name, value);
    QCOMPARE(ReadInstallPath(QStringLiteral("Stampelier")), expected);
}

void TestGlobalRegistry::deletesOnlyTheProductsKeys_data()
{
    QTest::addColumn<bool>("entry"); // which of the two removals runs: the uninstall entry or the product key
    QTest::newRow("uninstall entry") << true;
    QTest::newRow("product key") << false;
}

void TestGlobalRegistry::deletesOnlyTheProductsKeys()
{
    QFETCH(bool, entry);
    const QString other = QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier Pro");
    const QString otherEntry = QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier Pro");
    writeValue(productKey, "Path", "/opt/Korvel/Stampelier/");
    writeValue(productKey + "\\Options", "Language", "English");
    writeValue(uninstallEntry, "DisplayName", "Stampelier");
    writeValue(uninstallEntry + "\\Extra", "Size", "12");
    writeValue(other, "Path", "/opt/Korvel/Pro/");
    writeValue(otherEntry, "DisplayName", "Stampelier Pro");

    // Choosing both names from one flag lets a single test check that each deletion spares the
    // other's key.
    const QString removed = entry ? uninstallEntry : productKey;
    const QString kept = entry ? productKey : uninstallEntry;
    if (entry)
        DeleteUninstallEntry(QStringLiteral("Stampelier"));
    else
        DeleteProductKey(QStringLiteral("Stampelier"));

    QVERIFY(!keyExists(removed));
    // The subkey must go too, so the deletion takes the whole tree below the key.
    QVERIFY(!keyExists(removed + (entry ? "\\Extra" : "\\Options")));
    QVERIFY(keyExists(kept));
    QVERIFY(keyExists(other));
    QVERIFY(keyExists(otherEntry));

    // An empty product name names no key: its parent stays whole.
    DeleteUninstallEntry(QString());
    // One space is held to the same rule as an empty name; deleting the parent here would take the
    // other product's keys with it.
    DeleteProductKey(QStringLiteral(" "));
    QVERIFY(keyExists(kept));
    QVERIFY(keyExists(other));
    QVERIFY(keyExists(otherEntry));
}

void TestGlobalRegistry::missingParentKeyIsNotCreated()
{
    // These calls run on an empty registry, so none of them may create the parent keys it looks
    // under.
    DeleteUninstallEntry(QStringLiteral("Stampelier"));
    DeleteProductKey(QStringLiteral("Stampelier"));
    QCOMPARE(ReadInstallPath(QStringLiteral("Stampelier")), QString());
    QVERIFY(!keyExists(QStringLiteral("SOFTWARE\\Korvel Software")));
    QVERIFY(!keyExists(QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall")));
}

void TestGlobalRegistry::deletesAssociationOfTheProgram_data()
{
    QTest::addColumn<QString>("opens");
    QTest::addColumn<bool>("removed");
    QTest::newRow("opens the program") << "/opt/S/Stampelier" << true;
    // The dot part must be normalized away before the opening program is compared with the one
    // being uninstalled.
    QTest::newRow("same program, other spelling") << "/opt/S/./Stampelier" << true;
    // The association now opens a program in another folder, so it belongs to that program and
    // stays.
    QTest::newRow("taken over by another program") << "/opt/T/Stampelier" << false;
}

void TestGlobalRegistry::deletesAssociationOfTheProgram()
{
    QFETCH(QString, opens);
    QFETCH(bool, removed);
    writeAssociation(opens);
    // An unrelated extension that must survive the deletion.
    writeDefault(Registry::ClassesRoot, QStringLiteral(".jpg"), QStringLiteral("jpegfile"));

    DeleteFileAssociation(QStringLiteral("bmk"), QStringLiteral("/opt/S/Stampelier"));

    QCOMPARE(Registry(Registry::ClassesRoot).keyExists(QStringLiteral(".bmk")), !removed);
    QCOMPARE(Registry(Registry::ClassesRoot).keyExists(QStringLiteral("bmk_auto_file")), !removed);
    QVERIFY(Registry(Registry::ClassesRoot).keyExists(QStringLiteral(".jpg")));
    // The desktop's files are the record's to remove, never by their names.
    QVERIFY(QFileInfo::exists(mimePackage()));
    QVERIFY(QFileInfo::exists(associationEntry()));
}

void TestGlobalRegistry::registryThatCannotBeWrittenIsReported()
{
    writeValue(productKey, QStringLiteral("Path"), QStringLiteral("/opt/S/"));
    writeValue(uninstallEntry, QStringLiteral("DisplayName"), QStringLiteral("Stampelier"));
    writeAssociation(QStringLiteral("/opt/S/Stampelier"));
    // A read-only registry file makes every write fail.
    QVERIFY(QFile::setPermissions(Registry::filePath(), QFile::ReadOwner));

    // The uninstall must learn that the keys are still there, to keep its
    // record for another run.
    QVERIFY_THROWS_EXCEPTION(StampelError, DeleteUninstallEntry(QStringLiteral("Stampelier")));
    QVERIFY_THROWS_EXCEPTION(StampelError, DeleteProductKey(QStringLiteral("Stampelier")));
    QVERIFY_THROWS_EXCEPTION(StampelError,
                             DeleteFileAssociation(QStringLiteral("bmk"), QStringLiteral("/opt/S/Stampelier")));
    // Write permission is given back so later cases can write the registry again.
    QVERIFY(QFile::setPermissions(Registry::filePath(), QFile::ReadOwner | QFile::WriteOwner));
    // The reads confirm that the failed calls removed nothing.
    QCOMPARE(ReadInstallPath(QStringLiteral("Stampelier")), QStringLiteral("/opt/S/"));
    QVERIFY(keyExists(uninstallEntry));
    QVERIFY(Registry(Registry::ClassesRoot).keyExists(QStringLiteral(".bmk")));
}

QTEST_GUILESS_MAIN(TestGlobalRegistry)
#include "tst_globalregistry.moc"
