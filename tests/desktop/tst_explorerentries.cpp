#include "desktop/explorerentries.h"
#include "explorerfixture.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace explorerfixture;

// What the stampel browser lists and in which order, without a window.
class TestExplorerEntries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void compareListTexts_data();
    void compareListTexts();
    void listsPlainFoldersAndMarkFiles();
    void unreadableFolderListsNothing();
    void equalTextsKeepOneOrder();
    void dateTextIsShortDateAndLongTime();
};

void TestExplorerEntries::compareListTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("letter case ignored") << "credit LINE" << "Credit line" << 0;
    QTest::newRow("a before B") << "a" << "B" << -1;
    QTest::newRow("prefix first") << "Logo" << "logo 2" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    // Upper-cased letters compare by their codes: "_" (95) comes after "Z"
    // (90), "[" (91) too, digits (48-57) before letters.
    QTest::newRow("underscore after letters") << "_draft" << "zebra" << 1;
    QTest::newRow("digits before letters") << "2024" << "a" << -1;
    QTest::newRow("bracket after lower z") << "[old]" << "zz" << 1;
    // No locale rules: an accented letter is its own code, after every
    // ASCII letter.
    QTest::newRow("no locale for accents") << "\u00C9t\u00E9" << "Zomer" << 1;
    QTest::newRow("date texts as text") << "10/3/19 1:00:00 PM" << "2/3/18 1:00:00 PM" << -1;
}

void TestExplorerEntries::compareListTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int forward = ::compareListTexts(a, b);
    const int backward = ::compareListTexts(b, a);
    QCOMPARE((forward > 0) - (forward < 0), sign);
    QCOMPARE((backward > 0) - (backward < 0), -sign);
}

void TestExplorerEntries::listsPlainFoldersAndMarkFiles()
{
    QTemporaryDir root;
    const auto at = [&](const QString &name) { return root.filePath(name); };
    QDir().mkdir(at(QStringLiteral("Clients")));
    QDir().mkdir(at(QStringLiteral("version.2")));
    QDir().mkdir(at(QStringLiteral(".cache")));
    QDir().mkdir(at(QStringLiteral("locked.bmk")));
    QFile::setPermissions(at(QStringLiteral("locked.bmk")), QFile::ReadOwner | QFile::ExeOwner);
    QVERIFY(QFile::link(at(QStringLiteral("Clients")), at(QStringLiteral("shortcut"))));
    QDir().mkdir(at(QStringLiteral("folder.bmk")));
    writeTextStampel(at(QStringLiteral("Credit.bmk")));
    writeLogoStampel(at(QStringLiteral("Logo.v2.bmk")));
    writeFile(at(QStringLiteral("SHOUT.BMK")), "[brandmerk]\ntype=1\n");
    writeFile(at(QStringLiteral("Future.bmk")), "[brandmerk]\ntype=7\n");
    writeFile(at(QStringLiteral("notes.txt")), "not a stampel");
    writeFile(at(QStringLiteral("Credit.bmk.bak")), "[brandmerk]\n");

    QStringList listed;
    for (const ExplorerEntry &entry : listExplorerFolder(root.path())) {
        listed << entry.name + QLatin1Char('|') + entry.fileName + QLatin1Char('|') + entry.typeText;
        QVERIFY2(!entry.dateText.isEmpty(), qPrintable(entry.name));
    }
    listed.sort();
    QFile::setPermissions(at(QStringLiteral("locked.bmk")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Hidden, read-only and linked folders are left out; a folder named like
    // a mark file is a folder, or nothing, never a stampel; a mark file of an
    // unknown type has no type.
    QCOMPARE(listed, (QStringList{"Clients|Clients|Directory", "Credit|Credit.bmk|Text", "Future|Future.bmk|",
                                  "Logo.v2|Logo.v2.bmk|Image", "SHOUT|SHOUT.BMK|Image",
                                  "folder.bmk|folder.bmk|Directory", "version.2|version.2|Directory"}));
}

void TestExplorerEntries::unreadableFolderListsNothing()
{
    QTemporaryDir root;
    QVERIFY(listExplorerFolder(root.filePath(QStringLiteral("missing"))).isEmpty());
    writeFile(root.filePath(QStringLiteral("file.bmk")), "[brandmerk]\n");
    // A file is no folder to list.
    QVERIFY(listExplorerFolder(root.filePath(QStringLiteral("file.bmk"))).isEmpty());
}

void TestExplorerEntries::equalTextsKeepOneOrder()
{
    ExplorerEntry a{ExplorerEntry::TextStampel, QStringLiteral("Beta"), QStringLiteral("Beta.bmk"),
                    QStringLiteral("Text"), QStringLiteral("1/1/20 1:00:00 PM")};
    ExplorerEntry b = a;
    b.name = QStringLiteral("alpha");
    b.fileName = QStringLiteral("alpha.bmk");
    // Same type text: the name decides, so the order never follows the file
    // system's.
    QVERIFY(explorerLess(b, a, 1));
    QVERIFY(!explorerLess(a, b, 1));
    // Names equal but for their letter case: the name on disk decides.
    ExplorerEntry c = a;
    c.name = QStringLiteral("BETA");
    c.fileName = QStringLiteral("BETA.bmk");
    QVERIFY(explorerLess(c, a, 0) != explorerLess(a, c, 0));
    QVERIFY(!explorerLess(a, a, 2));
}

void TestExplorerEntries::dateTextIsShortDateAndLongTime()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime when(QDate(2020, 1, 2), QTime(15, 4, 5));
    const QString text = listDateText(when);
    QVERIFY2(text.startsWith(QStringLiteral("1/2/20 3:04:05\u202FPM")) || text.startsWith(QStringLiteral("1/2/20 3:04:05 PM")),
             qPrintable(text));
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    QVERIFY2(listDateText(when).startsWith(QStringLiteral("02-01-2020 15:04:05")), qPrintable(listDateText(when)));
    QLocale::setDefault(QLocale::system());
}

QTEST_MAIN(TestExplorerEntries)
#include "tst_explorerentries.moc"
