#include "uninstaller/global_registry.h"

#include "fakeinstallation.h"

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
    void shortcutNames_data();
    void shortcutNames();
    void removesDesktopShortcut();
    void removesProgramGroup_data();
    void removesProgramGroup();
};

void TestGlobalRegistry::init()
{
    reset();
}

void TestGlobalRegistry::readInstallPath_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing recorded") << QString() << QString() << QString() << QString();
    QTest::newRow("recorded") << productKey << "Path" << "/opt/Korvel/Stampelier/" << "/opt/Korvel/Stampelier/";
    QTest::newRow("name in other letter case") << QStringLiteral("software\\korvel software\\STAMPELIER") << "path"
                                               << "/opt/S/" << "/opt/S/";
    QTest::newRow("key without the value") << productKey << "Version" << "1.5" << QString();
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

    const QString removed = entry ? uninstallEntry : productKey;
    const QString kept = entry ? productKey : uninstallEntry;
    if (entry)
        DeleteUninstallEntry(QStringLiteral("Stampelier"));
    else
        DeleteProductKey(QStringLiteral("Stampelier"));

    QVERIFY(!keyExists(removed));
    QVERIFY(!keyExists(removed + (entry ? "\\Extra" : "\\Options")));
    QVERIFY(keyExists(kept));
    QVERIFY(keyExists(other));
    QVERIFY(keyExists(otherEntry));

    // An empty product name names no key: its parent stays whole.
    DeleteUninstallEntry(QString());
    DeleteProductKey(QStringLiteral(" "));
    QVERIFY(keyExists(kept));
    QVERIFY(keyExists(other));
    QVERIFY(keyExists(otherEntry));
}

void TestGlobalRegistry::missingParentKeyIsNotCreated()
{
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
    QTest::newRow("same program, other spelling") << "/opt/S/./Stampelier" << true;
    QTest::newRow("taken over by another program") << "/opt/T/Stampelier" << false;
}

void TestGlobalRegistry::deletesAssociationOfTheProgram()
{
    QFETCH(QString, opens);
    QFETCH(bool, removed);
    writeAssociation(opens);
    writeDefault(Registry::ClassesRoot, QStringLiteral(".jpg"), QStringLiteral("jpegfile"));

    DeleteFileAssociation(QStringLiteral("bmk"), QStringLiteral("/opt/S/Stampelier"));

    QCOMPARE(associationExists(), !removed);
    if (!removed) {
        QVERIFY(QFileInfo::exists(mimePackage()));
        QVERIFY(QFileInfo::exists(associationEntry()));
    }
    QVERIFY(Registry(Registry::ClassesRoot).keyExists(QStringLiteral(".jpg")));
}

void TestGlobalRegistry::shortcutNames_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::newRow("program") << "/opt/S/Stampelier" << "Stampelier.desktop" << "Stampelier";
    QTest::newRow("uninstaller") << "/opt/S/UnInstall" << "UnInstall.desktop" << "UnInstall";
    QTest::newRow("manual") << "/opt/S/Stampelier Manual" << "Stampelier Manual.desktop" << "Stampelier Manual";
    QTest::newRow("last dot only") << "/opt/S/Stampelier 1.5.sh" << "Stampelier 1.5.desktop" << "Stampelier 1.5";
}

void TestGlobalRegistry::shortcutNames()
{
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QCOMPARE(ShortcutFileName(target), name);
    QCOMPARE(ShortcutFolder(target, ShortcutPlace::Desktop), ShellFolders::desktop());
    QCOMPARE(ShortcutFolder(target, ShortcutPlace::ProgramGroup), groupsFolder() + "/" + group);
}

void TestGlobalRegistry::removesDesktopShortcut()
{
    writeLink(desktopLink(), "/opt/S/Stampelier");
    writeLink(group() + "/Stampelier.desktop", "/opt/S/Stampelier");
    const QString own = ShellFolders::desktop() + "/Holiday photos.desktop";
    const QString renamed = ShellFolders::desktop() + "/My Stampelier.desktop";
    writeLink(own, "/usr/bin/true");
    writeLink(renamed, "/opt/S/Stampelier");

    RemoveShortcut(QStringLiteral("/opt/S/Stampelier"), ShortcutPlace::Desktop);

    QVERIFY(!QFileInfo::exists(desktopLink()));
    QVERIFY(QFileInfo::exists(own));
    // A link the user renamed is not found; nothing else goes with it.
    QVERIFY(QFileInfo::exists(renamed));
    QVERIFY(QFileInfo::exists(group() + "/Stampelier.desktop"));
}

void TestGlobalRegistry::removesProgramGroup_data()
{
    QTest::addColumn<bool>("otherProduct");
    QTest::newRow("only product of the maker") << false;
    QTest::newRow("beside another product") << true;
}

void TestGlobalRegistry::removesProgramGroup()
{
    QFETCH(bool, otherProduct);
    const QString otherGroup = groupsFolder() + "/Stampelier Pro";
    if (otherProduct)
        writeLink(otherGroup + "/Stampelier Pro.desktop", "/opt/P/Stampelier Pro");
    writeLink(group() + "/Stampelier.desktop", "/opt/S/Stampelier");
    writeLink(group() + "/UnInstall.desktop", "/opt/S/UnInstall");
    writeLink(group() + "/Read me.desktop", "/opt/S/readme.txt");

    // The program's link empties and removes the whole group.
    RemoveShortcut(QStringLiteral("/opt/S/Stampelier"), ShortcutPlace::ProgramGroup);
    QVERIFY(!QFileInfo::exists(group()));
    QCOMPARE(QFileInfo::exists(groupsFolder()), otherProduct);
    QCOMPARE(QFileInfo::exists(otherGroup + "/Stampelier Pro.desktop"), otherProduct);

    // The later calls find nothing left and change nothing.
    RemoveShortcut(QStringLiteral("/opt/S/UnInstall"), ShortcutPlace::ProgramGroup);
    RemoveShortcut(QStringLiteral("/opt/S/Stampelier Manual"), ShortcutPlace::ProgramGroup);
    QCOMPARE(QFileInfo::exists(otherGroup + "/Stampelier Pro.desktop"), otherProduct);
    QVERIFY(QFileInfo::exists(ShellFolders::programs()));
}

QTEST_GUILESS_MAIN(TestGlobalRegistry)
#include "tst_globalregistry.moc"
