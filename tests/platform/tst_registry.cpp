/*
 * Checks a registry kept in an ini file, with one section per key named by its root and full path,
 * and key and value names looked up without regard to letter case. Each case points
 * STAMPELIER_REGISTRY at a file in a fresh temporary folder in init and puts the variable back in
 * cleanup, so no case sees another's keys. A Registry object opens a key below its root or below
 * the key already open, then reads, writes, lists and deletes values and subkeys there; opening
 * without creating writes nothing. The Shell Folders key under the current user answers from the
 * desktop's standard folders instead of the file, and a write that cannot reach the disk throws
 * StampelError.
 */
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"
#include "support/isolation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Spelled with mixed case on purpose; lookups ignore case, as the row with the key spelled
// otherwise shows.
const QString kShellFolders = QStringLiteral("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void filePath();
    void openWithoutCreating();
    void createAndWrite();
    void values_data();
    void values();
    void rootsAreSeparate();
    void deleteKeyWithSubtree();
    void deleteKeyRelativeToOpenKey();
    void enumerates();
    void deleteValue();
    void shellFolders_data();
    void shellFolders();
    void shellFoldersFollowUserDirs();
    void failedWrite();

private:
    // Made in init and deleted in cleanup, so each case gets a new folder that QTemporaryDir
    // removes on deletion.
    QTemporaryDir *m_dir = nullptr;
    // The variable's value before the case, put back in cleanup.
    QByteArray m_savedRegistry;
};

void TestRegistry::init()
{
    // Every case starts from its own empty registry.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_savedRegistry = qgetenv("STAMPELIER_REGISTRY");
    qputenv("STAMPELIER_REGISTRY", QFile::encodeName(m_dir->filePath("registry.ini")));
}

void TestRegistry::cleanup()
{
    qputenv("STAMPELIER_REGISTRY", m_savedRegistry);
    delete m_dir;
    m_dir = nullptr;
}

void TestRegistry::filePath()
{
    // With the variable set, filePath is exactly the file it names.
    QCOMPARE(Registry::filePath(), m_dir->filePath("registry.ini"));
    const Isolation::UserLocations locations;
    qunsetenv("STAMPELIER_REGISTRY");
    const QString expected = QDir(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config"))
                                 .filePath("Korvel Software/registry.ini");
    QCOMPARE(Registry::filePath(), expected);
    QCOMPARE(Registry::rootName(Registry::ClassesRoot), "HKEY_CLASSES_ROOT");
    QCOMPARE(Registry::rootName(Registry::CurrentUser), "HKEY_CURRENT_USER");
    QCOMPARE(Registry::rootName(Registry::LocalMachine), "HKEY_LOCAL_MACHINE");

    // The default file's folder is made on the first write.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
    Registry registry(Registry::LocalMachine);
    QVERIFY(registry.openKey("SOFTWARE\\Korvel Software\\Stampelier", true));
    registry.writeString("Path", "/opt/stampelier/");
    // A single writeString, with no closeKey, already puts the file and its new folder on disk.
    QVERIFY(QFileInfo::exists(m_dir->filePath("config/Korvel Software/registry.ini")));
}

void TestRegistry::openWithoutCreating()
{
    Registry registry(Registry::LocalMachine);
    // Opening a missing key without create fails and leaves no key open, so currentPath is empty
    // and reads give an empty string.
    QVERIFY(!registry.openKey("SOFTWARE\\Korvel Software\\", false));
    QVERIFY(registry.currentPath().isEmpty());
    QVERIFY(!registry.keyExists("SOFTWARE"));
    QCOMPARE(registry.readString("Path"), QString());
    // A failed open writes nothing, so the file does not exist yet.
    QVERIFY(!QFile::exists(Registry::filePath()));
    // A root always opens.
    QVERIFY(registry.openKeyReadOnly(""));
    // An empty subkey opens the root itself, named as rootName gives it.
    QCOMPARE(registry.currentPath(), "HKEY_LOCAL_MACHINE");
}

void TestRegistry::createAndWrite()
{
    Registry registry(Registry::LocalMachine);
    // Leading and trailing backslashes are dropped: the stored path has neither.
    QVERIFY(registry.openKey("\\SOFTWARE\\Korvel Software\\Stampelier\\", true));
    QCOMPARE(registry.currentPath(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvel Software\\Stampelier");
    registry.writeString("Path", "/opt/Korvel/Stampelier/");
    // Once the key is closed, keyExists below resolves from the root.
    registry.closeKey();

    // Keys on the way exist; letter case does not matter.
    QVERIFY(registry.keyExists("software"));
    QVERIFY(registry.keyExists("SOFTWARE\\korvel software"));
    // Only whole key names match, so SOFTWARE\Korvel is not found as the start of a longer name.
    QVERIFY(!registry.keyExists("SOFTWARE\\Korvel"));
    Registry other(Registry::LocalMachine);
    QVERIFY(other.openKeyReadOnly("software\\KORVEL SOFTWARE\\stampelier"));
    QCOMPARE(other.readString("path"), "/opt/Korvel/Stampelier/");

    // One section per key, named by its full path.
    const IniFile file(Registry::filePath());
    // Only the leaf key has a section, in the spelling it was created with; the keys on the way
    // are found without sections of their own.
    QCOMPARE(file.sections(), QStringList{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvel Software\\Stampelier"});
    QCOMPARE(file.readString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvel Software\\Stampelier", "Path"),
             "/opt/Korvel/Stampelier/");

    // Creating a key that holds no value still records it.
    Registry classes(Registry::ClassesRoot);
    QVERIFY(classes.openKey(".bmk", true));
    classes.closeKey();
    QVERIFY(Registry(Registry::ClassesRoot).keyExists(".BMK"));
}

void TestRegistry::values_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "DisplayName" << "Stampelier";
    // An empty name is the key's default value.
    QTest::newRow("default value") << "" << "bmk_auto_file";
    QTest::newRow("quoted command") << "" << "\"/opt/s/Stampelier\" \"%1\"";
    QTest::newRow("quoted icon") << "" << "\"/opt/s/Stampelier.ico\"";
    QTest::newRow("blanks kept") << "Path" << "  /opt/s/  ";
    QTest::newRow("empty") << "Path" << "";
    // Non-Latin text must come back unchanged from the file.
    QTest::newRow("non-Latin") << "Path" << u8"/home/Zoë/Фото/";
}

void TestRegistry::values()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    Registry registry(Registry::ClassesRoot);
    QVERIFY(registry.openKey("bmk_auto_file\\Shell\\Open\\Command", true));
    registry.writeString(name, value);
    QVERIFY(registry.valueExists(name));
    Registry reader(Registry::ClassesRoot);
    QVERIFY(reader.openKeyReadOnly("BMK_AUTO_FILE\\shell\\open\\command"));
    QCOMPARE(reader.readString(name), value);
    // The reader lists exactly the one name written, an empty default name included.
    QCOMPARE(reader.valueNames(), QStringList{name});
    // The default value is stored in the file under the name @.
    if (name.isEmpty())
        QVERIFY(IniFile(Registry::filePath()).valueExists("HKEY_CLASSES_ROOT\\bmk_auto_file\\Shell\\Open\\Command", "@"));
}

void TestRegistry::rootsAreSeparate()
{
    Registry machine(Registry::LocalMachine);
    QVERIFY(machine.openKey("SOFTWARE\\Korvel Software\\Stampelier", true));
    machine.writeString("Path", "/machine/");
    Registry user(Registry::CurrentUser);
    // The same path under another root is not found, even though the file holds it.
    QVERIFY(!user.openKey("SOFTWARE\\Korvel Software\\Stampelier", false));
    // setRootKey moves an existing object to another root, after which the same path opens.
    user.setRootKey(Registry::LocalMachine);
    QVERIFY(user.openKey("SOFTWARE\\Korvel Software\\Stampelier", false));
    QCOMPARE(user.readString("Path"), "/machine/");
}

void TestRegistry::deleteKeyWithSubtree()
{
    Registry registry(Registry::LocalMachine);
    // A value is written into each key, so each gets its own section, and the nested Sub\Deeper
    // key must go with its parent.
    for (const char *key : {"software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier",
                            "software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier\\Sub\\Deeper",
                            "software\\microsoft\\windows\\currentversion\\uninstall\\StampelierPro",
                            "SOFTWARE\\Korvel Software\\Stampelier"}) {
        QVERIFY(registry.openKey(key, true));
        registry.writeString("DisplayName", key);
    }
    registry.closeKey();

    // Case and a leading backslash do not matter, and the whole subtree goes with the key.
    QVERIFY(registry.deleteKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\STAMPELIER"));
    QVERIFY(!registry.keyExists("software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier"));
    QVERIFY(!registry.keyExists("software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier\\Sub\\Deeper"));
    // A sibling whose name merely starts the same stays, and so does the rest.
    QVERIFY(registry.keyExists("software\\microsoft\\windows\\currentversion\\uninstall\\StampelierPro"));
    QVERIFY(registry.keyExists("SOFTWARE\\Korvel Software\\Stampelier"));
    // Deleting a key that is already gone returns false.
    QVERIFY(!registry.deleteKey("software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier"));
    // A root is never deleted.
    QVERIFY(!registry.deleteKey(""));
    QVERIFY(!registry.deleteKey("\\"));
    // The failed root deletions touched nothing.
    QVERIFY(registry.keyExists("SOFTWARE\\Korvel Software\\Stampelier"));
}

void TestRegistry::deleteKeyRelativeToOpenKey()
{
    Registry registry(Registry::LocalMachine);
    QVERIFY(registry.openKey("SOFTWARE\\Korvel Software\\Stampelier", true));
    registry.writeString("Path", "/opt/s/");
    // A second openKey while another key is open still starts at the root, so Other lands beside
    // Stampelier.
    QVERIFY(registry.openKey("SOFTWARE\\Korvel Software\\Other", true));
    registry.writeString("Path", "/opt/o/");

    // As the uninstaller does it: open the maker's key, delete the product.
    Registry uninstaller(Registry::LocalMachine);
    QVERIFY(uninstaller.openKey("SOFTWARE\\Korvel Software\\", false));
    // With a key open, a name without a leading backslash is looked up below it.
    QVERIFY(uninstaller.keyExists("stampelier"));
    QVERIFY(uninstaller.deleteKey("Stampelier"));
    QVERIFY(!uninstaller.keyExists("Stampelier"));
    QVERIFY(uninstaller.keyExists("Other"));
    // A leading backslash starts from the root even while a key is open.
    QVERIFY(uninstaller.keyExists("\\SOFTWARE\\Korvel Software\\Other"));
}

void TestRegistry::enumerates()
{
    Registry registry(Registry::ClassesRoot);
    for (const char *key : {"bmk_auto_file", "bmk_auto_file\\DefaultIcon", "bmk_auto_file\\Shell\\Open\\Command"}) {
        QVERIFY(registry.openKey(key, true));
        registry.writeString("", key);
    }
    // Reopening an existing key in another spelling without create writes into that same key.
    QVERIFY(registry.openKey("BMK_auto_file", false));
    registry.writeString("Extra", "1");
    registry.writeString("", "Stampelier");
    // Only direct children are listed, so Shell appears and Shell\Open does not.
    QCOMPARE(registry.subKeys(), (QStringList{"DefaultIcon", "Shell"}));
    // The default value is listed under an empty name.
    QCOMPARE(registry.valueNames(), (QStringList{"", "Extra"}));
    // The second write to the default value replaced the first.
    QCOMPARE(registry.readString(""), "Stampelier");
    QVERIFY(registry.openKey("bmk_auto_file\\Shell", false));
    QCOMPARE(registry.subKeys(), QStringList{"Open"});
    // Shell has no value of its own, though its child does.
    QVERIFY(registry.valueNames().isEmpty());
}

void TestRegistry::deleteValue()
{
    Registry registry(Registry::LocalMachine);
    QVERIFY(registry.openKey("SOFTWARE\\Korvel Software\\Stampelier", true));
    registry.writeString("Path", "/opt/s/");
    registry.writeString("Version", "1.5");
    // Value names ignore case, and deleting one that is already gone returns false.
    QVERIFY(registry.deleteValue("PATH"));
    QVERIFY(!registry.deleteValue("Path"));
    QVERIFY(!registry.valueExists("Path"));
    QCOMPARE(registry.readString("Version"), "1.5");
    // Deleting a value leaves its key in place.
    QVERIFY(registry.keyExists("\\SOFTWARE\\Korvel Software\\Stampelier"));
}

void TestRegistry::shellFolders_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    // Kept as an int so the row data can carry it, and turned back into the enum in shellFolders.
    QTest::addColumn<int>("location"); // QStandardPaths::StandardLocation
    QTest::newRow("desktop") << kShellFolders << "Desktop" << int(QStandardPaths::DesktopLocation);
    QTest::newRow("programs") << kShellFolders << "Programs" << int(QStandardPaths::ApplicationsLocation);
    QTest::newRow("pictures") << kShellFolders << "My Pictures" << int(QStandardPaths::PicturesLocation);
    QTest::newRow("key spelled otherwise")
        << "\\software\\microsoft\\windows\\currentversion\\explorer\\shell folders\\" << "my pictures"
        << int(QStandardPaths::PicturesLocation);
}

void TestRegistry::shellFolders()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(int, location);
    // The expected folder comes from QStandardPaths, so the case holds wherever this desktop keeps
    // its folders.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ShellFolders::byName(name), expected);

    Registry registry(Registry::CurrentUser);
    // The key opens without create even in an empty registry.
    QVERIFY(registry.openKey(key, false));
    QVERIFY(registry.valueExists(name));
    QCOMPARE(registry.readString(name), expected);
    QVERIFY(registry.valueNames().contains(name, Qt::CaseInsensitive));
    // These answers are made without touching the file: it is still not there.
    QVERIFY(!QFile::exists(Registry::filePath()));

    // Only the current user's key answers them.
    Registry machine(Registry::LocalMachine);
    QVERIFY(!machine.openKey(key, false));
}

void TestRegistry::shellFoldersFollowUserDirs()
{
    // XDG_CONFIG_HOME/user-dirs.dirs names the desktop's folders.
    const Isolation::UserLocations locations;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("data")));
    QVERIFY(QDir().mkpath(m_dir->filePath("config")));
    QFile dirs(m_dir->filePath("config/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Fotos\"\nXDG_DESKTOP_DIR=\"$HOME/Bureaublad\"\n");
    dirs.close();

    // $HOME in user-dirs.dirs expands to the home folder.
    QCOMPARE(ShellFolders::pictures(), QDir::homePath() + "/Fotos");
    QCOMPARE(ShellFolders::desktop(), QDir::homePath() + "/Bureaublad");
    // Programs comes from XDG_DATA_HOME/applications, not from user-dirs.dirs.
    QCOMPARE(ShellFolders::programs(), m_dir->filePath("data/applications"));
    QCOMPARE(ShellFolders::byName("MY PICTURES"), QDir::homePath() + "/Fotos");
    // A name outside the known ones gives an empty string.
    QCOMPARE(ShellFolders::byName("Favorites"), QString());
}

void TestRegistry::failedWrite()
{
    Registry registry(Registry::LocalMachine);
    QVERIFY(registry.openKey("SOFTWARE\\Korvel Software\\Stampelier", true));
    // openKey with create has already written the file, so making it readable by its owner only
    // makes the next write fail.
    QVERIFY(QFile::setPermissions(Registry::filePath(), QFile::ReadOwner));
    try {
        registry.writeString("Path", "/opt/s/");
        QFAIL("the write did not fail");
    } catch (const StampelError &error) {
        // The message names the registry file that could not be written.
        QCOMPARE(error.message(), "Unable to write to " + Registry::filePath());
    }
    // The failed write leaves no value behind in memory either.
    QVERIFY(!registry.valueExists("Path"));

    Registry closed(Registry::LocalMachine);
    // Writing with no key open throws as well.
    QVERIFY_THROWS_EXCEPTION(StampelError, closed.writeString("Path", "/opt/s/"));
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
