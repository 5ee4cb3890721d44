/*
 * Tests IniFile, which turns a file or byte buffer into sections and keys matched without regard
 * to case. It covers trimming and unquoting, the UTF-8 or Windows-1252 decoding choice, integer
 * and boolean parsing, and edits that keep the file's layout and line ends. Saving goes through
 * links, keeps permissions, and reports failure as StampelError. A file that could not be read,
 * such as a named pipe, a device or one over MaxFileSize, reads as empty and is not overwritten.
 * The fuzz target's source is compiled in so its entry point can replay stored inputs.
 */
#include "platform/error.h"
#include "platform/inifile.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include <climits>

// The fuzz target itself replays the inputs it once failed on.
#include "fuzz/fuzz_ini.cpp"

class TestIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reading_data();
    void reading();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
    void writing_data();
    void writing();
    void deleting();
    void listsSectionsAndKeys();
    void writeFailures_data();
    void writeFailures();
    void failedSaveKeepsChanges();
    void saveKeepsPermissions();
    void writesThroughLink();
    void writeValueAlwaysWrites();
    void missingFileReadsEmpty();
    void specialOrHugeFileReadsEmptyAndStays_data();
    void specialOrHugeFileReadsEmptyAndStays();
    void fuzzRegressions_data();
    void fuzzRegressions();
};

void TestIniFile::reading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<default>" when the key is missing

    // Two sections; the "tekst" value has blanks at both ends so trimming shows.
    const QByteArray mark = "[brandmerk]\ntype=1\ntekst=  Hello world  \n[Status]\nModified=1\n";
    QTest::newRow("plain") << mark << "brandmerk" << "type" << "1";
    QTest::newRow("section and key ignore case") << mark << "STATUS" << "modified" << "1";
    QTest::newRow("value trimmed") << mark << "brandmerk" << "tekst" << "Hello world";
    QTest::newRow("missing key") << mark << "brandmerk" << "angle" << "<default>";
    QTest::newRow("missing section") << mark << "font" << "type" << "<default>";
    // "type" exists only under [brandmerk], so the lookup is confined to the section named.
    QTest::newRow("key of another section") << mark << "status" << "type" << "<default>";
    // An empty value still counts as present: valueExists is true and the default is not returned.
    QTest::newRow("empty value is not the default") << QByteArray("[s]\nk=\n") << "s" << "k" << "";
    QTest::newRow("blanks around name and equals") << QByteArray("[ s ]\n  k  =  v\n") << "s" << "k" << "v";
    QTest::newRow("equals sign inside value") << QByteArray("[s]\nk=a=b\n") << "s" << "k" << "a=b";
    // Outer blanks are trimmed first, then one surrounding pair of matching quotes is removed;
    // blanks inside the quotes stay.
    QTest::newRow("double quotes removed") << QByteArray("[s]\nk=  \" a b \"  \n") << "s" << "k" << " a b ";
    QTest::newRow("single quotes removed") << QByteArray("[s]\nk='x'\n") << "s" << "k" << "x";
    // Only one pair is stripped, so a doubly quoted x keeps its inner quotes.
    QTest::newRow("one pair only") << QByteArray("[s]\nk=\"\"x\"\"\n") << "s" << "k" << "\"x\"";
    // A double quote at the start and a single quote at the end do not form a pair, and both stay.
    QTest::newRow("unmatched quotes kept") << QByteArray("[s]\nk=\"x'\n") << "s" << "k" << "\"x'";
    QTest::newRow("lone quote kept") << QByteArray("[s]\nk=\"\n") << "s" << "k" << "\"";
    // The value starts with a quote but ends with "x", so nothing is stripped.
    QTest::newRow("quote pair inside kept") << QByteArray("[s]\nk=\"a\" \"%1\"x\n") << "s" << "k" << "\"a\" \"%1\"x";
    QTest::newRow("CR LF line ends") << QByteArray("[a]\r\nk=1\r\n[b]\r\nk=2\r\n") << "b" << "k" << "2";
    // Among keys that differ only in case the first wins; among same-named sections the first wins
    // too, and a later one's keys are not seen at all.
    QTest::newRow("first of two keys") << QByteArray("[s]\nk=1\nK=2\n") << "s" << "k" << "1";
    QTest::newRow("first of two sections") << QByteArray("[s]\nk=1\n[S]\nk=2\nj=3\n") << "s" << "k" << "1";
    QTest::newRow("second section unseen") << QByteArray("[s]\nk=1\n[S]\nj=3\n") << "s" << "j" << "<default>";
    QTest::newRow("comment is no key") << QByteArray("[s]\n;k=1\n") << "s" << ";k" << "<default>";
    // A key before any section header belongs to no section.
    QTest::newRow("key before any section") << QByteArray("k=1\n[s]\n") << "s" << "k" << "<default>";
    // A header line without its closing bracket does not start a section, so "j" stays in [s].
    QTest::newRow("broken header is no section") << QByteArray("[s]\nk=1\n[t\nj=2\n") << "s" << "j" << "2";
    // The name keeps the inner bracket: everything between the outer brackets.
    QTest::newRow("name holding a bracket") << QByteArray("[a]b]\nk=1\n") << "a]b" << "k" << "1";
    QTest::newRow("no final line break") << QByteArray("[s]\nk=last") << "s" << "k" << "last";
    QTest::newRow("UTF-8") << QByteArray("[s]\nk=\xC2\xA9 Korvel\n") << "s" << "k" << u8"\u00A9 Korvel";
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF[s]\nk=\xE2\x82\xAC\n") << "s" << "k"
                                                << u8"\u20AC";
    // A repeated byte-order mark is skipped too, so the header is still found.
    QTest::newRow("byte-order mark twice") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[s]\nk=1\n") << "s" << "k" << "1";
    QTest::newRow("Windows-1252") << QByteArray("[s]\nk=\xA9 Korvel \x80\x93\n") << "s" << "k"
                                  << u8"\u00A9 Korvel \u20AC\u201C";
    // The section name is decoded before the case-insensitive match, so a request in upper case
    // finds it.
    QTest::newRow("Windows-1252 name") << QByteArray("[caf\xE9]\nk=1\n") << u8"CAF\u00C9" << "k" << "1";
    // An incomplete UTF-8 sequence sends the whole file down the Windows-1252 path.
    QTest::newRow("truncated UTF-8 is Windows-1252") << QByteArray("[s]\nk=\xC3\n") << "s" << "k" << u8"\u00C3";
    // A byte-order mark does not force UTF-8: the invalid byte after it still makes the file fall
    // back to Windows-1252.
    QTest::newRow("byte-order mark, then Windows-1252")
        << QByteArray("\xEF\xBB\xBF[burning]\ndestination=caf\xE9\n") << "burning" << "destination" << u8"caf\u00E9";

    const QString longValue = QString(3000, QLatin1Char('x'));
    // Values are cut to their first 2047 characters.
    QTest::newRow("long value cut at 2047") << ("[s]\nk=" + longValue.toLatin1() + "\n") << "s" << "k"
                                            << longValue.left(2047);
    // The cut comes after unquoting, so the opening quote does not use up one of the 2047
    // characters.
    QTest::newRow("quotes removed before the cut") << ("[s]\nk=\"" + longValue.toLatin1() + "\"\n") << "s" << "k"
                                                   << longValue.left(2047);
}

void TestIniFile::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("test.ini");
    writeFile(path, content);
    // The constructor reads the file at once; the object is const, so reading needs no mutable
    // access.
    const IniFile ini(path);
    QCOMPARE(ini.readString(section, key, "<default>"), expected);
    QCOMPARE(ini.valueExists(section, key), expected != "<default>");
}

void TestIniFile::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // A default unlikely to appear in any row, so a rejected text is easy to tell.
    const int def = 12345;
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("leading zeros") << "0009" << 9;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("negative") << "-15" << -15;
    // The same 32-bit pattern is accepted as signed decimal or as hex with "$" or "0x"; hex above
    // INT_MAX wraps to a negative int.
    QTest::newRow("system text colour, decimal") << "-2147483640" << int(0x80000008u);
    QTest::newRow("system text colour, $hex") << "$80000008" << int(0x80000008u);
    QTest::newRow("system text colour, 0x") << "0x80000008" << int(0x80000008u);
    QTest::newRow("0X and mixed case") << "0XfF" << 255;
    // Hex takes any 32-bit pattern, so "$FFFFFFFF" gives -1, while "$100000000" needs 33 bits and
    // is rejected.
    QTest::newRow("all bits") << "$FFFFFFFF" << -1;
    QTest::newRow("negative hex") << "-$10" << -16;
    QTest::newRow("largest") << "2147483647" << INT_MAX;
    QTest::newRow("smallest") << "-2147483648" << INT_MIN;
    // Decimal is range-checked as signed: 2147483648 is rejected although it would fit 32 bits
    // unsigned.
    QTest::newRow("decimal overflow") << "2147483648" << def;
    QTest::newRow("negative overflow") << "-2147483649" << def;
    QTest::newRow("far overflow") << "99999999999999999999999" << def;
    QTest::newRow("hex overflow") << "$100000000" << def;
    // Leading zeros do not count towards overflow.
    QTest::newRow("hex with leading zeros") << "$0000000000ff" << 255;
    QTest::newRow("empty") << "" << def;
    // A sign or prefix needs at least one digit after it.
    QTest::newRow("sign alone") << "-" << def;
    QTest::newRow("dollar alone") << "$" << def;
    QTest::newRow("0x alone") << "0x" << def;
    // The whole text must be the number: no trailing text, inner blanks, fractions, hex digits
    // without a prefix, a second sign or non-ASCII digits.
    QTest::newRow("trailing text") << "12abc" << def;
    QTest::newRow("inner blank") << "1 2" << def;
    QTest::newRow("fraction") << "1.5" << def;
    QTest::newRow("hex digits in decimal") << "1f" << def;
    QTest::newRow("word") << "true" << def;
    QTest::newRow("two signs") << "--1" << def;
    QTest::newRow("Arabic-Indic digits") << u8"\u0661" << def;
}

void TestIniFile::integers()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(IniFile::parseInteger(text, 12345), expected);

    // Through a file the value is trimmed and unquoted first.
    IniFile ini;
    // The value is wrapped in blanks and quotes, so readInteger has to trim and unquote before
    // parsing; the "empty" row becomes an empty quoted value and still gives the default.
    ini.loadFromData("[s]\nk= \"" + text.toUtf8() + "\" \n");
    QCOMPARE(ini.readInteger("s", "k", 12345), expected);
}

void TestIniFile::booleans_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("[s]\nb=1\n") << false << true;
    QTest::newRow("0") << QByteArray("[s]\nb=0\n") << true << false;
    // Any parsed non-zero number is true, including hex.
    QTest::newRow("any other number") << QByteArray("[s]\nb=$10\n") << false << true;
    // Text that is no number gives the default, like a missing key.
    QTest::newRow("not a number, default true") << QByteArray("[s]\nb=yes\n") << true << true;
    QTest::newRow("not a number, default false") << QByteArray("[s]\nb=yes\n") << false << false;
    QTest::newRow("missing") << QByteArray("[s]\n") << true << true;
}

void TestIniFile::booleans()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    IniFile ini;
    ini.loadFromData(content);
    QCOMPARE(ini.readBool("s", "b", defaultValue), expected);
}

void TestIniFile::writing_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The null buffer means no file exists before the write, and writeValue creates it.
    QTest::newRow("new file") << QByteArray() << "status" << "modified" << "0"
                              << QByteArray("[status]\nmodified=0\n");
    // The line is replaced where it stands, keeping the spelling of both section and key; the
    // blanks around "=" are not kept.
    QTest::newRow("replaced in place, spelling kept")
        << QByteArray("; mark\n[Position]\nLeft = 3\ntop=3\n") << "position" << "left" << "10"
        << QByteArray("; mark\n[Position]\nLeft=10\ntop=3\n");
    // A new key goes straight after the section's last key, ahead of the blank line before the
    // next section.
    QTest::newRow("new key after the section's last key")
        << QByteArray("[position]\nleft=1\n\n[size]\nwidth=300\n") << "POSITION" << "anchor" << "16842752"
        << QByteArray("[position]\nleft=1\nanchor=16842752\n\n[size]\nwidth=300\n");
    // It also goes ahead of a comment that comes before the next section.
    QTest::newRow("new key before a trailing comment")
        << QByteArray("[a]\nx=1\n; about b\n[b]\n") << "a" << "y" << "2"
        << QByteArray("[a]\nx=1\ny=2\n; about b\n[b]\n");
    QTest::newRow("new key in an empty section")
        << QByteArray("[a]\n\n[b]\nx=1\n") << "a" << "y" << "2"
        << QByteArray("[a]\ny=2\n\n[b]\nx=1\n");
    // A last line without a break gets one before the new key, and the file then ends in a break.
    QTest::newRow("new key in the last section")
        << QByteArray("[a]\nx=1") << "a" << "y" << "2"
        << QByteArray("[a]\nx=1\ny=2\n");
    QTest::newRow("new section at the end")
        << QByteArray("[a]\nx=1\n\n") << "font" << "name" << "Arial"
        << QByteArray("[a]\nx=1\n\n[font]\nname=Arial\n");
    // Duplicate sections: the key is added to the first [a], matching reads that see only the
    // first section, even though the later [A] holds a "y".
    QTest::newRow("key only in a later duplicate section")
        << QByteArray("[a]\nx=1\n[A]\ny=2\n") << "a" << "y" << "3"
        << QByteArray("[a]\nx=1\ny=3\n[A]\ny=2\n");
    // The file's CR LF line ends are used for the added line too.
    QTest::newRow("CR LF kept")
        << QByteArray("[a]\r\nx=1\r\n") << "a" << "y" << "2"
        << QByteArray("[a]\r\nx=1\r\ny=2\r\n");
    // The whole file is written back as UTF-8, old lines included.
    QTest::newRow("Windows-1252 file written as UTF-8")
        << QByteArray("[s]\nc=\xA9 me\n") << "s" << "x" << u8"\u20AC"
        << QByteArray("[s]\nc=\xC2\xA9 me\nx=\xE2\x82\xAC\n");
    // The byte-order mark is not written back.
    QTest::newRow("byte-order mark dropped")
        << QByteArray("\xEF\xBB\xBF[s]\nx=1\n") << "s" << "x" << "2"
        << QByteArray("[s]\nx=2\n");
    QTest::newRow("byte-order mark, then Windows-1252: the section is found")
        << QByteArray("\xEF\xBB\xBF[burning]\ndestination=caf\xE9\n") << "burning" << "searchpath" << "/p"
        << QByteArray("[burning]\ndestination=caf\xC3\xA9\nsearchpath=/p\n");
    // Each CR and LF in a value becomes a blank, so "a\r\n[evil]\nk=1" is saved as the one line "a
    // [evil] k=1" with no new section.
    QTest::newRow("line breaks cannot add keys")
        << QByteArray("[s]\n") << "s" << "tekst" << "a\r\n[evil]\nk=1"
        << QByteArray("[s]\ntekst=a  [evil] k=1\n");
}

void TestIniFile::writing()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("test.bmk");
    if (!before.isNull())
        writeFile(path, before);
    // Loads, changes and saves in one call.
    IniFile::writeValue(path, section, key, value);
    QCOMPARE(readAll(path), after);
    // Hidden files are listed too: the save must leave no temporary or backup file beside the
    // target.
    const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(leftovers, QStringList{"test.bmk"});
}

void TestIniFile::deleting()
{
    IniFile ini;
    ini.loadFromData("[a]\nx=1\nX=2\ny=3\n[b]\nz=4\n; note\n[B]\nw=5\n[c]\nv=6\n");
    // Every case spelling of the key in the section goes: both "x" and "X" are removed.
    ini.deleteKey("A", "x");
    // Every section named "b" in any case is erased with all of its lines, the comment under [b]
    // included.
    ini.eraseSection("b");
    QVERIFY(ini.isDirty());
    QCOMPARE(ini.toData(), QByteArray("[a]\ny=3\n[c]\nv=6\n"));

    IniFile untouched;
    untouched.loadFromData("[a]\nx=1\n");
    // Deletions that match nothing leave the data unchanged and not dirty.
    untouched.deleteKey("a", "missing");
    untouched.deleteKey("missing", "x");
    untouched.eraseSection("missing");
    QVERIFY(!untouched.isDirty());
}

void TestIniFile::listsSectionsAndKeys()
{
    IniFile ini;
    ini.loadFromData("k=0\n[One]\na=1\n;c=3\nB=2\nA=9\n[two]\n[ONE]\nz=1\n");
    // Each section name is listed once, in its first spelling; a key before any header adds no
    // section.
    QCOMPARE(ini.sections(), (QStringList{"One", "two"}));
    // Keys come from the first matching section only, without comments, and a later key differing
    // only in case ("A" after "a") is not listed again.
    QCOMPARE(ini.keys("one"), (QStringList{"a", "B"}));
    QCOMPARE(ini.keys("two"), QStringList());
    QVERIFY(ini.sectionExists("TWO"));
    QVERIFY(!ini.sectionExists("three"));
    // Creating a section that exists in any case changes nothing; a new one is appended at the end
    // as a bare header.
    ini.createSection("two");
    QVERIFY(!ini.isDirty());
    ini.createSection("Three");
    QVERIFY(ini.toData().endsWith("[ONE]\nz=1\n[Three]\n"));
}

void TestIniFile::writeFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("read-only file") << "read-only file";
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("a folder in the way") << "folder";
    QTest::newRow("dangling link") << "dangling link";
    QTest::newRow("link to a read-only file") << "read-only link";
}

void TestIniFile::writeFailures()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    QString path = dir.filePath("locked.bmk");
    const QByteArray original("[status]\nmodified=0\n");
    if (setup == "read-only file") {
        writeFile(path, original);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (setup == "read-only folder") {
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        path = dir.filePath("sub/locked.bmk");
        writeFile(path, original);
        // The file itself stays writable, but with its folder read-only the write still has to
        // fail.
        QVERIFY(QFile::setPermissions(dir.filePath("sub"), QFile::ReadOwner | QFile::ExeOwner));
    } else if (setup == "missing folder") {
        path = dir.filePath("missing/locked.bmk");
    } else if (setup == "dangling link") {
        // A link whose target is missing must not be written through or replaced.
        QVERIFY(QFile::link(dir.filePath("nowhere.bmk"), path));
    } else if (setup == "read-only link") {
        writeFile(dir.filePath("target.bmk"), original);
        QVERIFY(QFile::setPermissions(dir.filePath("target.bmk"), QFile::ReadOwner));
        QVERIFY(QFile::link(dir.filePath("target.bmk"), path));
    } else {
        // A folder sits where the file should be.
        QVERIFY(QDir(dir.path()).mkdir("locked.bmk"));
    }

    try {
        IniFile::writeValue(path, "status", "modified", "1");
        QFAIL("the write did not fail");
    } catch (const StampelError &error) {
        // The message carries the path as given, the link's own path in the link rows.
        QCOMPARE(error.message(), "Unable to write to " + path);
    }
    // A refused write leaves the old content in place.
    if (setup.startsWith("read-only"))
        QCOMPARE(readAll(path), original);
    if (setup.endsWith("link"))
        QVERIFY(QFileInfo(path).isSymLink());
    // Restores write permission on "sub" so QTemporaryDir can remove it; in rows without "sub" the
    // call just fails.
    QFile::setPermissions(dir.filePath("sub"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestIniFile::failedSaveKeepsChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/settings.ini");
    IniFile ini(path);
    ini.writeString("burning", "destination", "/photos");
    // Saving into a missing folder throws, yet the change is kept and the object stays dirty, so
    // the save after the folder is made writes it.
    QVERIFY_THROWS_EXCEPTION(StampelError, ini.save());
    QVERIFY(ini.isDirty());
    QVERIFY(QDir(dir.path()).mkdir("missing"));
    ini.save();
    QVERIFY(!ini.isDirty());
    QCOMPARE(IniFile(path).readString("burning", "destination"), "/photos");
}

void TestIniFile::saveKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.ini");
    writeFile(path, "[s]\nk=1\n");
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));
    IniFile::writeValue(path, "s", "k", "2");
    // The User bits describe the current user's access rather than the stored mode, so they are
    // masked out before comparing; the group read bit must survive the save.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), permissions);
    QCOMPARE(IniFile(path).readString("s", "k"), "2");
}

void TestIniFile::writesThroughLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/stampel.ini");
    const QString link = dir.filePath("stampel.ini");
    writeFile(target, "[setting]\ntip=1\n");
    QVERIFY(QFile::link(target, link));
    IniFile::writeValue(link, "setting", "tip", "0");
    // The link stays a link, and only its target's content changes.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("[setting]\ntip=0\n"));
}

void TestIniFile::writeValueAlwaysWrites()
{
    // Resetting a lock flag that already reads 0 must still report a file
    // that cannot be written.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bmk");
    writeFile(path, "[status]\nmodified=0\n");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // writeValue writes even when the value would not change, so a read-only file still throws.
    QVERIFY_THROWS_EXCEPTION(StampelError, IniFile::writeValue(path, "status", "modified", "0"));

    IniFile ini(path);
    QCOMPARE(ini.readInteger("status", "modified", 5), 0);
    // Writing the value the key already holds still marks the object dirty.
    ini.writeInteger("status", "modified", 0);
    QVERIFY(ini.isDirty());
}

void TestIniFile::missingFileReadsEmpty()
{
    QTemporaryDir dir;
    const IniFile ini(dir.filePath("none.ini"));
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readInteger("size", "width", 300), 300);
    // Reading a missing file does not create it.
    QVERIFY(!QFile::exists(dir.filePath("none.ini")));
}

void TestIniFile::specialOrHugeFileReadsEmptyAndStays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("past the size limit") << "huge";
}

// A named pipe under a settings or mark file's name used to hang the
// program, a link to /dev/zero to eat its memory: neither is read, and like
// any file that could not be read, it is never written.
void TestIniFile::specialOrHugeFileReadsEmptyAndStays()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("stampel.ini");
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("[size]\nwidth=5\n") > 0);
        // The file starts with a valid section but is one byte over MaxFileSize, so it reads as
        // empty.
        QVERIFY(file.resize(IniFile::MaxFileSize + 1));
    }
    IniFile ini(path);
    QVERIFY(ini.sections().isEmpty());
    ini.writeInteger("size", "width", 7);
    // The save is refused because the file was never read.
    QVERIFY_THROWS_EXCEPTION(StampelError, ini.save());
    const QFileInfo after(path);
    // The /dev/zero link must still be a link, and the oversized file keeps its exact size.
    QCOMPARE(after.isSymLink(), kind == QLatin1String("zero"));
    if (kind == QLatin1String("huge"))
        QCOMPARE(after.size(), IniFile::MaxFileSize + 1);
}

void TestIniFile::fuzzRegressions_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(STAMPELIER_TEST_DATA "/fuzz/ini"));
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
    // With no input files a single row with an empty path is added, so the test has a row to fail
    // on.
    if (names.isEmpty())
        QTest::newRow("no inputs") << QString();
}

void TestIniFile::fuzzRegressions()
{
    QFETCH(QString, path);
    // A missing or emptied folder fails rather than replaying nothing.
    QVERIFY2(!path.isEmpty(), STAMPELIER_TEST_DATA "/fuzz/ini holds no inputs");
    const QByteArray data = readAll(path);
    // LLVMFuzzerTestOneInput comes from the included fuzz source; each stored input has to return
    // 0, and a crash inside it ends the run.
    QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())), 0);
}

// Gives the tests a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
