/*
 * Tests ClearFolder on a scratch program folder that init builds fresh before every test: a file,
 * a hidden file, nested stampel subfolders, an empty folder, and a file beside the program folder
 * that must survive. Each test calls ClearFolder on that folder, on a link to it, or on a blank
 * name. It then checks the list of problems returned and what is left on disk. The cases cover
 * both values of the second argument, a read-only or hidden subfolder, symbolic links inside the
 * tree, a link passed as the folder itself, and blank input.
 */
#include "uninstaller/global_files.h"

#include "fakeinstallation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using FakeInstallation::writeFile;

class TestClearFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void removesNestedStampelFolders();
    void withoutSubfoldersKeepsThemAndTheFolder();
    void folderThatIsNotPlainIsKeptWithItsParent_data();
    void folderThatIsNotPlainIsKeptWithItsParent();
    void linksAreRemovedNotFollowed_data();
    void linksAreRemovedNotFollowed();
    void folderThatIsALinkIsLeftAlone();
    void blankFolderClearsNothing_data();
    void blankFolderClearsNothing();

private:
    // Replaced in every init, so removals in one test never reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program; // a program folder inside m_dir
};

void TestClearFolder::init()
{
    // Replacing the pointer destroys the previous test's QTemporaryDir, which by default deletes
    // its folder and everything in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(QStringLiteral("Stampelier"));
    writeFile(m_program + "/Stampelier");
    writeFile(m_program + "/.hidden-file");
    writeFile(m_program + "/markfile/Copyright.bmk");
    writeFile(m_program + "/markfile/Logos/Studio.bmk");
    writeFile(m_program + "/markfile/Logos/Old/Studio 2019.bmp");
    // An empty folder, to show that folders holding nothing are removed as well.
    QVERIFY(QDir().mkpath(m_program + "/markfile/Empty"));
    // Lies beside the program folder, to prove that clearing stays inside the folder it is given.
    writeFile(m_dir->filePath(QStringLiteral("beside.txt")));
}

void TestClearFolder::removesNestedStampelFolders()
{
    // No problems are reported, the program folder itself is gone, and its sibling is untouched.
    QCOMPARE(ClearFolder(m_program + "/", true).size(), 0);
    QVERIFY(!QFileInfo::exists(m_program));
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("beside.txt"))));

    // Also without the final separator.
    writeFile(m_program + "/markfile/Logos/Studio.bmk");
    // One nested file brings the folder back; only the removal is checked here, not the returned
    // problems.
    ClearFolder(m_program, true);
    QVERIFY(!QFileInfo::exists(m_program));
}

// With false, only files directly inside the folder go, hidden ones included. Subfolders and their
// contents stay, so the folder itself must stay too.
void TestClearFolder::withoutSubfoldersKeepsThemAndTheFolder()
{
    // Subfolders kept on purpose, and the folder with them, are no failure.
    QCOMPARE(ClearFolder(m_program, false).size(), 0);
    QVERIFY(!QFileInfo::exists(m_program + "/Stampelier"));
    QVERIFY(!QFileInfo::exists(m_program + "/.hidden-file"));
    QVERIFY(QFileInfo::exists(m_program + "/markfile/Copyright.bmk"));
    QVERIFY(QFileInfo::exists(m_program + "/markfile/Logos/Old/Studio 2019.bmp"));
}

void TestClearFolder::folderThatIsNotPlainIsKeptWithItsParent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    // The reason text is compared exactly with the reason of the reported problem.
    QTest::newRow("read-only") << QStringLiteral("Locked") << true << QStringLiteral("it is a read-only folder");
    QTest::newRow("hidden") << QStringLiteral(".cache") << false << QStringLiteral("it is a hidden folder");
}

void TestClearFolder::folderThatIsNotPlainIsKeptWithItsParent()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    const QString odd = m_program + "/markfile/Logos/" + name;
    writeFile(odd + "/inside.bmk");
    if (readOnly)
        QVERIFY(QFile::setPermissions(odd, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const RemovalProblems problems = ClearFolder(m_program, true);

    // Reported once, by itself: the folders kept above it are no news.
    QCOMPARE(problems.size(), 1);
    // Only the odd folder is named; markfile/Logos, markfile and the program folder stay only
    // because they hold it, and are not reported.
    QCOMPARE(problems.first().path, odd);
    QCOMPARE(problems.first().reason, reason);
    // Write permission is given back so the temporary folder can be deleted at the next init or at
    // exit.
    if (readOnly)
        QFile::setPermissions(odd, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The odd folder is left whole, with every folder above it; all else goes.
    QVERIFY(QFileInfo::exists(odd + "/inside.bmk"));
    QVERIFY(!QFileInfo::exists(m_program + "/Stampelier"));
    QVERIFY(!QFileInfo::exists(m_program + "/markfile/Copyright.bmk"));
    QVERIFY(!QFileInfo::exists(m_program + "/markfile/Logos/Studio.bmk"));
    QVERIFY(!QFileInfo::exists(m_program + "/markfile/Logos/Old"));
    QVERIFY(!QFileInfo::exists(m_program + "/markfile/Empty"));
    // The program folder holds only markfile, and markfile holds only Logos: every sibling, hidden
    // ones included, was removed.
    QCOMPARE(QDir(m_program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("markfile")});
    QCOMPARE(QDir(m_program + "/markfile").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Logos")});
}

void TestClearFolder::linksAreRemovedNotFollowed_data()
{
    QTest::addColumn<bool>("toFolder");
    QTest::newRow("link to a folder") << true;
    QTest::newRow("link to a file") << false;
}

void TestClearFolder::linksAreRemovedNotFollowed()
{
    QFETCH(bool, toFolder);
    const QString outside = m_dir->filePath(QStringLiteral("Photos"));
    writeFile(outside + "/holiday.jpg");
    writeFile(outside + "/Best/beach.jpg");
    const QString target = toFolder ? outside : outside + "/holiday.jpg";
    const QString link = m_program + "/markfile/Logos/Photos";
    // The link sits inside the tree but points outside it, to the whole Photos folder or to one
    // file in it.
    QVERIFY(QFile::link(target, link));

    QCOMPARE(ClearFolder(m_program, true).size(), 0);

    // isSymLink looks at the link itself, while exists would follow it to a target that is still
    // there.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(m_program));
    QVERIFY(QFileInfo::exists(outside + "/holiday.jpg"));
    QVERIFY(QFileInfo::exists(outside + "/Best/beach.jpg"));
}

void TestClearFolder::folderThatIsALinkIsLeftAlone()
{
    const QString link = m_dir->filePath(QStringLiteral("Shortcut to Stampelier"));
    QVERIFY(QFile::link(m_program, link));
    // Both spellings, with and without the final separator, are tried; their results go unchecked,
    // and only the link and everything behind it surviving counts.
    ClearFolder(link, true);
    ClearFolder(link + "/", true);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(m_program + "/Stampelier"));
    QVERIFY(QFileInfo::exists(m_program + "/markfile/Logos/Old/Studio 2019.bmp"));
}

void TestClearFolder::blankFolderClearsNothing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << QString();
    // Whitespace alone counts as blank, the same as an empty string.
    QTest::newRow("spaces and a tab") << QStringLiteral("  \t ");
}

void TestClearFolder::blankFolderClearsNothing()
{
    QFETCH(QString, folder);
    // A blank name must not stand for the current folder.
    const QString previous = QDir::currentPath();
    // The program folder is made the current folder, so a blank name resolved against it would
    // clear the program folder; the checks show it did not.
    QVERIFY(QDir::setCurrent(m_program));
    ClearFolder(folder, true);
    // Restored before the checks, because a failing QVERIFY returns from the test at once.
    QDir::setCurrent(previous);
    QVERIFY(QFileInfo::exists(m_program + "/Stampelier"));
    QVERIFY(QFileInfo::exists(m_program + "/markfile/Copyright.bmk"));
}

QTEST_GUILESS_MAIN(TestClearFolder)
#include "tst_clearfolder.moc"
