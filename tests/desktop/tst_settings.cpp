/*
 * Tests how Settings reads and writes stampel.ini in a ProgramFolder made fresh for every test.
 * Settings::defaultFile is expected to point into that folder. On reading, missing values get
 * defaults and fileN keys form each list in number order, with empty values skipped. The reopen
 * list drops duplicates that differ only in letter case; the example list keeps them. Writing is
 * expected to store at most ten entries per list and keep keys and lines that Settings does not
 * write. Writing to a read-only file must throw StampelError and leave the file as it was. Adding
 * to either list moves a matching entry to the front, ignoring letter case.
 */
#include "desktop/settings.h"
#include "model/imagefiles.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "support/files.h"

#include <QFile>
#include <QTest>

// "stampel.ini": what a run reads, what it writes back, and the two lists'
// rules in between.
class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void noFileGivesDefaults();
    void reading_data();
    void reading();
    void writesEveryValue();
    void twelveEntriesAreStoredAsTen();
    void storedReopenEntryLosesLeadingAmpersand_data();
    void storedReopenEntryLosesLeadingAmpersand();
    void keysBeyondTheListAndOtherLinesStay();
    void emptyListsWriteNoKeys();
    void unwritableFileKeepsItsContent();
    void addToHeropenListMovesToFront();
    void addToExampleListMovesToFront();

private:
    QString iniPath() const { return m_folder->filePath(QStringLiteral("stampel.ini")); }
    void writeIni(const QByteArray &content);
    QByteArray readIni() const;

    // Replaced in init, so every test starts with no stampel.ini at all.
    std::unique_ptr<ProgramFolder> m_folder;
};

void TestSettings::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
}

void TestSettings::writeIni(const QByteArray &content)
{
    writeFile(iniPath(), content);
}

QByteArray TestSettings::readIni() const
{
    return readAll(iniPath());
}

void TestSettings::noFileGivesDefaults()
{
    // The default settings file is stampel.ini inside the current program folder.
    QCOMPARE(Settings::defaultFile(), iniPath());
    Settings settings;
    settings.ReadSettings(Settings::defaultFile());
    // With no file, the burn destination defaults to the pictures folder.
    QVERIFY(!GetMyPicturesFolder().isEmpty());  // the test's HOME has one
    QCOMPARE(settings.BurnDestination, GetMyPicturesFolder());
    QCOMPARE(settings.BurnSearchPath, QString());
    QVERIFY(settings.ExampleList.isEmpty());
    QVERIFY(settings.HeropenList.isEmpty());
    QCOMPARE(settings.ShowTips, true);
    QVERIFY(!QFile::exists(iniPath()));  // reading creates nothing
}

void TestSettings::reading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("searchPath");
    QTest::addColumn<QStringList>("examples");
    QTest::addColumn<QStringList>("reopen");
    QTest::addColumn<bool>("tips");

    // A marker that reading() replaces with GetMyPicturesFolder, which is the default destination.
    const QString pictures = QStringLiteral("<pictures>");
    QTest::newRow("all values")
        << QByteArray("[burning]\ndestination=/out\nsearchpath=/photos/2024\n"
                      "[examplefile]\nfile1=/a.jpg\nfile2=/b.png\n"
                      "[brandmerkfile]\nfile1=/m/one.bmk\nfile2=/m/two.bmk\n[setting]\ntip=1\n")
        << "/out" << "/photos/2024" << QStringList{"/a.jpg", "/b.png"} << QStringList{"/m/one.bmk", "/m/two.bmk"} << true;
    // Keys are read in number order, whatever their order in the file, and gaps are allowed: 1, 2,
    // then 5.
    QTest::newRow("file1, file2 and file5 give three entries in order")
        << QByteArray("[brandmerkfile]\nfile5=/m/five.bmk\nfile1=/m/one.bmk\nfile2=/m/two.bmk\n"
                      "[examplefile]\nfile2=/b.jpg\nfile5=/e.jpg\nfile1=/a.jpg\n")
        << pictures << "" << QStringList{"/a.jpg", "/b.jpg", "/e.jpg"}
        << QStringList{"/m/one.bmk", "/m/two.bmk", "/m/five.bmk"} << true;
    // The first spelling keeps its place; "/M/ONE.BMK" and "/m/one.bmk" match "/m/One.bmk"
    // ignoring case and are dropped.
    QTest::newRow("reopen duplicates in other case: one entry, first place")
        << QByteArray("[brandmerkfile]\nfile1=/m/One.bmk\nfile2=/m/two.bmk\nfile3=/M/ONE.BMK\nfile4=/m/one.bmk\n")
        << pictures << "" << QStringList() << QStringList{"/m/One.bmk", "/m/two.bmk"} << true;
    QTest::newRow("example duplicates stay")
        << QByteArray("[examplefile]\nfile1=/a.jpg\nfile2=/a.jpg\nfile3=/A.JPG\n")
        << pictures << "" << QStringList{"/a.jpg", "/a.jpg", "/A.JPG"} << QStringList() << true;
    // file1 is empty and skipped. file10 is read, but file11 is not, so keys above ten are not
    // read.
    QTest::newRow("empty values are skipped, later keys read")
        << QByteArray("[brandmerkfile]\nfile1=\nfile2=/m/two.bmk\nfile10=/m/ten.bmk\nfile11=/m/eleven.bmk\n")
        << pictures << "" << QStringList() << QStringList{"/m/two.bmk", "/m/ten.bmk"} << true;
    // Section and key names match in any letter case; TIP=0 gives false.
    QTest::newRow("names in any letter case")
        << QByteArray("[BURNING]\nDestination=/out\n[BrandMerkFile]\nFILE1=/m/one.bmk\n[Setting]\nTIP=0\n")
        << "/out" << "" << QStringList() << QStringList{"/m/one.bmk"} << false;
    // A destination that is present but empty stays empty instead of falling back to the pictures
    // folder.
    QTest::newRow("empty destination stays empty")
        << QByteArray("[burning]\ndestination=\n")
        << "" << "" << QStringList() << QStringList() << true;
    // 0 gives false and other numbers give true. The forms $0 and 0x0 are read as zero. Text that
    // is not a number gives the default, true.
    QTest::newRow("tip 0") << QByteArray("[setting]\ntip=0\n") << pictures << "" << QStringList() << QStringList() << false;
    QTest::newRow("tip 2 is true") << QByteArray("[setting]\ntip=2\n") << pictures << "" << QStringList() << QStringList() << true;
    QTest::newRow("tip $0 is false") << QByteArray("[setting]\ntip=$0\n") << pictures << "" << QStringList() << QStringList() << false;
    QTest::newRow("tip 0x0 is false") << QByteArray("[setting]\ntip=0x0\n") << pictures << "" << QStringList() << QStringList() << false;
    QTest::newRow("tip not a number: default") << QByteArray("[setting]\ntip=no\n") << pictures << "" << QStringList() << QStringList() << true;
    // Values are taken whole, blanks and '&' included.
    QTest::newRow("paths with blanks and &")
        << QByteArray("[brandmerkfile]\nfile1=/home/anna/My Stampels/Smith & Sons.bmk\n")
        << pictures << "" << QStringList() << QStringList{"/home/anna/My Stampels/Smith & Sons.bmk"} << true;
}

void TestSettings::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, destination);
    QFETCH(QString, searchPath);
    QFETCH(QStringList, examples);
    QFETCH(QStringList, reopen);
    QFETCH(bool, tips);
    writeIni(content);
    // Replaces the marker with the real default before comparing.
    if (destination == QLatin1String("<pictures>"))
        destination = GetMyPicturesFolder();

    Settings settings;
    settings.ReadSettings(iniPath());
    QCOMPARE(settings.BurnDestination, destination);
    QCOMPARE(settings.BurnSearchPath, searchPath);
    QCOMPARE(settings.ExampleList, examples);
    QCOMPARE(settings.HeropenList, reopen);
    QCOMPARE(settings.ShowTips, tips);
}

void TestSettings::writesEveryValue()
{
    Settings settings;
    settings.BurnDestination = QStringLiteral("/out/stamped");
    settings.BurnSearchPath = QString();
    settings.ExampleList = {QStringLiteral("/a.jpg"), QStringLiteral("/a.jpg")};
    settings.HeropenList = {QStringLiteral("/m/one.bmk")};
    settings.ShowTips = false;
    settings.WriteSettings(iniPath());

    const IniFile ini(iniPath());
    QCOMPARE(ini.readString("burning", "destination"), QStringLiteral("/out/stamped"));
    // The key is present even when empty: the default "unset" is not returned.
    QVERIFY(ini.valueExists("burning", "searchpath"));  // written also when empty
    QCOMPARE(ini.readString("burning", "searchpath", "unset"), QString());
    QCOMPARE(ini.readString("examplefile", "file1"), QStringLiteral("/a.jpg"));
    QCOMPARE(ini.readString("examplefile", "file2"), QStringLiteral("/a.jpg"));
    QCOMPARE(ini.readString("brandmerkfile", "file1"), QStringLiteral("/m/one.bmk"));
    // Booleans are written as 0 or 1.
    QCOMPARE(ini.readString("setting", "tip"), QStringLiteral("0"));

    Settings again;
    again.ReadSettings(iniPath());
    QCOMPARE(again.BurnDestination, settings.BurnDestination);
    QCOMPARE(again.BurnSearchPath, settings.BurnSearchPath);
    QCOMPARE(again.ExampleList, settings.ExampleList);
    QCOMPARE(again.HeropenList, settings.HeropenList);
    QCOMPARE(again.ShowTips, false);

    again.ShowTips = true;
    again.WriteSettings(iniPath());
    QCOMPARE(IniFile(iniPath()).readString("setting", "tip"), QStringLiteral("1"));
}

void TestSettings::twelveEntriesAreStoredAsTen()
{
    Settings run;
    run.ReadSettings(iniPath());
    // Each add goes to the front, so the twelfth path ends up first.
    for (int i = 1; i <= 12; ++i) {
        run.AddToHeropenList(QStringLiteral("/m/stampel%1.bmk").arg(i));
        run.AddToExampleList(QStringLiteral("/p/photo%1.jpg").arg(i));
    }
    QCOMPARE(run.HeropenList.size(), 12);  // no limit while the program runs
    QCOMPARE(run.HeropenList.first(), QStringLiteral("/m/stampel12.bmk"));
    run.WriteSettings(iniPath());

    Settings next;
    next.ReadSettings(iniPath());
    // Only ten are stored, newest first: position i holds entry 12 − i, so 0 holds 12 and 9 holds
    // 3.
    QCOMPARE(next.HeropenList.size(), 10);
    QCOMPARE(next.ExampleList.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(next.HeropenList.at(i), QStringLiteral("/m/stampel%1.bmk").arg(12 - i));
        QCOMPARE(next.ExampleList.at(i), QStringLiteral("/p/photo%1.jpg").arg(12 - i));
    }
    // Nothing beyond file10 is written.
    QVERIFY(!IniFile(iniPath()).valueExists("brandmerkfile", "file11"));
}

void TestSettings::storedReopenEntryLosesLeadingAmpersand_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stored");
    // Only the first character is removed: "&&/m/one.bmk" is stored as "&/m/one.bmk".
    QTest::newRow("leading &") << "&/m/one.bmk" << "/m/one.bmk";
    QTest::newRow("only the first character") << "&&/m/one.bmk" << "&/m/one.bmk";
    QTest::newRow("& inside stays") << "/m/Smith & Sons.bmk" << "/m/Smith & Sons.bmk";
}

void TestSettings::storedReopenEntryLosesLeadingAmpersand()
{
    QFETCH(QString, entry);
    QFETCH(QString, stored);
    Settings settings;
    settings.HeropenList = {entry};
    settings.ExampleList = {entry};
    settings.WriteSettings(iniPath());
    const IniFile ini(iniPath());
    QCOMPARE(ini.readString("brandmerkfile", "file1"), stored);
    // The same entry in the example list is stored unchanged.
    QCOMPARE(ini.readString("examplefile", "file1"), entry);  // the rule is the reopen list's alone
}

void TestSettings::keysBeyondTheListAndOtherLinesStay()
{
    // A hand-written comment, ten old reopen keys and a section Settings does not know.
    QByteArray content("; written by hand\n[brandmerkfile]\n");
    for (int i = 1; i <= 10; ++i)
        content += QByteArray("file") + QByteArray::number(i) + "=/old/" + QByteArray::number(i) + ".bmk\n";
    content += "[window]\nleft=10\n";
    writeIni(content);

    Settings settings;
    settings.ReadSettings(iniPath());
    QCOMPARE(settings.HeropenList.size(), 10);
    // Three new entries overwrite file1 to file3; file4 to file10 keep their old values rather
    // than being deleted.
    settings.HeropenList = {QStringLiteral("/new/a.bmk"), QStringLiteral("/new/b.bmk"), QStringLiteral("/new/c.bmk")};
    settings.WriteSettings(iniPath());

    const IniFile ini(iniPath());
    QCOMPARE(ini.readString("brandmerkfile", "file1"), QStringLiteral("/new/a.bmk"));
    QCOMPARE(ini.readString("brandmerkfile", "file3"), QStringLiteral("/new/c.bmk"));
    for (int i = 4; i <= 10; ++i)
        QCOMPARE(ini.readString("brandmerkfile", QStringLiteral("file%1").arg(i)), QStringLiteral("/old/%1.bmk").arg(i));
    QCOMPARE(ini.readString("window", "left"), QStringLiteral("10"));
    // The comment and the order of lines are kept, and file1 is rewritten in place.
    QVERIFY(readIni().startsWith("; written by hand\n[brandmerkfile]\nfile1=/new/a.bmk\n"));
}

void TestSettings::emptyListsWriteNoKeys()
{
    Settings settings;
    settings.ReadSettings(iniPath());
    settings.WriteSettings(iniPath());
    const IniFile ini(iniPath());
    // Empty lists create no sections, while destination and tip are still written with their
    // defaults.
    QVERIFY(!ini.sectionExists("examplefile"));
    QVERIFY(!ini.sectionExists("brandmerkfile"));
    QCOMPARE(ini.readString("burning", "destination"), GetMyPicturesFolder());
    QCOMPARE(ini.readString("setting", "tip"), QStringLiteral("1"));
}

void TestSettings::unwritableFileKeepsItsContent()
{
    const QByteArray before("[setting]\ntip=1\n");
    writeIni(before);
    // Read-only for everyone, so writing must fail.
    QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    Settings settings;
    settings.ReadSettings(iniPath());
    settings.ShowTips = false;
    settings.HeropenList = {QStringLiteral("/m/one.bmk")};
    try {
        settings.WriteSettings(iniPath());
        QFAIL("a read-only settings file was written");
    } catch (const StampelError &error) {
        // The error names the file that could not be written.
        QCOMPARE(error.message(), QStringLiteral("Unable to write to %1").arg(iniPath()));
    }
    // Not a byte of the file changed.
    QCOMPARE(readIni(), before);
    // Gives write permission back so the folder can be removed later.
    QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
}

void TestSettings::addToHeropenListMovesToFront()
{
    Settings settings;
    settings.HeropenList = {QStringLiteral("/m/a.bmk"), QStringLiteral("/m/b.bmk"), QStringLiteral("/m/c.bmk")};
    // A match ignoring case is removed from its old place, and the new spelling goes first.
    settings.AddToHeropenList(QStringLiteral("/M/C.bmk"));
    QCOMPARE(settings.HeropenList, (QStringList{"/M/C.bmk", "/m/a.bmk", "/m/b.bmk"}));
    settings.AddToHeropenList(QStringLiteral("/m/d.bmk"));
    QCOMPARE(settings.HeropenList, (QStringList{"/m/d.bmk", "/M/C.bmk", "/m/a.bmk", "/m/b.bmk"}));
    // Adding the front entry again leaves four entries, with no duplicate.
    settings.AddToHeropenList(QStringLiteral("/m/d.bmk"));
    QCOMPARE(settings.HeropenList.size(), 4);
}

void TestSettings::addToExampleListMovesToFront()
{
    Settings settings;
    settings.ExampleList = {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")};
    // The example list also matches ignoring case when adding, although reading keeps its
    // duplicates.
    settings.AddToExampleList(QStringLiteral("/P/B.JPG"));
    QCOMPARE(settings.ExampleList, (QStringList{"/P/B.JPG", "/p/a.jpg"}));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
