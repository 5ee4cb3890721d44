#include "platform/files.h"
#include "support/files.h"
#include "support/isolation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// Where the program's files are: beside the program, or, for a program in
// <prefix>/bin beside <prefix>/share/stampelier, shared files there and each
// user's stampels and settings in the XDG folders, the samples copied at the
// first start, whole or not at all. The test's XDG folders point into its
// scratch home.

namespace {

QString userData()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/stampelier");
}

QString userConfig()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/stampelier");
}

// Every entry below `folder`, as relative paths, sorted; hidden ones too.
QStringList tree(const QString &folder)
{
    QStringList found;
    const QDir root(folder);
    std::function<void(const QString &)> walk = [&](const QString &path) {
        for (const QFileInfo &info :
             QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            found << root.relativeFilePath(info.filePath());
            if (info.isDir() && !info.isSymLink())
                walk(info.filePath());
        }
    };
    walk(folder);
    found.sort();
    return found;
}

} // namespace

class TestProgramPlaces : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void firstStartCopiesTheSamples();
    void laterStartsKeepTheUsersStampels();
    void failedCopyLeavesNothing();

private:
    // A package installation under m_root: <root>/usr/bin and
    // <root>/usr/share/stampelier with two samples, one in a subfolder.
    void makePackage();
    QString m_bin;
    QString m_shared;
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestProgramPlaces::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_bin = m_root->filePath(QStringLiteral("usr/bin"));
    m_shared = m_root->filePath(QStringLiteral("usr/share/stampelier"));
    Isolation::requireInside(userData(), "the user's data folder");
    Isolation::requireInside(userConfig(), "the user's config folder");
    QVERIFY(QDir(userData()).removeRecursively());
    QVERIFY(QDir(userConfig()).removeRecursively());
}

void TestProgramPlaces::cleanup()
{
    Files::setProgramFolder(QString());
}

void TestProgramPlaces::makePackage()
{
    QVERIFY(QDir().mkpath(m_bin));
    writeFile(m_shared + QStringLiteral("/markfile/Credit line.bmk"), "[brandmerk]\ntekst=credit\n");
    writeFile(m_shared + QStringLiteral("/markfile/Logos/Logo.bmk"), "[brandmerk]\nsoort=1\n");
    writeFile(m_shared + QStringLiteral("/markfile/Logos/Logo.bmp"), "BM picture");
    // Shipped read-only: the user's copy must still be theirs to change.
    QVERIFY(QFile::setPermissions(m_shared + QStringLiteral("/markfile/Credit line.bmk"),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
}

void TestProgramPlaces::layout_data()
{
    QTest::addColumn<QString>("program");  // the folder the program lies in, under the root
    QTest::addColumn<QStringList>("folders"); // made under the root first
    QTest::addColumn<QString>("file");     // a plain file made under the root
    QTest::addColumn<bool>("package");
    QTest::newRow("setup's installation folder") << "Apps/Stampelier" << QStringList() << QString() << false;
    QTest::newRow("a bin folder with no shared folder") << "bin" << QStringList() << QString() << false;
    QTest::newRow("prefix/bin beside prefix/share/stampelier")
        << "usr/bin" << QStringList{"usr/share/stampelier"} << QString() << true;
    QTest::newRow("another prefix") << "opt/local/bin" << QStringList{"opt/local/share/stampelier"} << QString()
                                    << true;
    QTest::newRow("shared folder beside a folder not named bin")
        << "usr/libexec" << QStringList{"usr/share/stampelier"} << QString() << false;
    QTest::newRow("shared folder is a file") << "usr/bin" << QStringList{"usr/share"} << "usr/share/stampelier"
                                             << false;
}

void TestProgramPlaces::layout()
{
    QFETCH(QString, program);
    QFETCH(QStringList, folders);
    QFETCH(QString, file);
    QFETCH(bool, package);
    const QString programFolder = m_root->filePath(program);
    QVERIFY(QDir().mkpath(programFolder));
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(m_root->filePath(folder)));
    if (!file.isEmpty())
        writeFile(m_root->filePath(file));

    Files::setProgramFolder(programFolder);
    QCOMPARE(Files::isPackageInstallation(), package);
    const QString shared = QDir::cleanPath(programFolder + QStringLiteral("/../share/stampelier"));
    QCOMPARE(Files::programFolder(), package ? shared : programFolder);
    QCOMPARE(Files::settingsFile(), (package ? userConfig() : programFolder) + QStringLiteral("/stampel.ini"));
    QCOMPARE(Files::stampelFolder(), (package ? userData() : programFolder) + QStringLiteral("/MarkFile"));
    // Asking makes nothing; the user's folders stay as they were.
    QVERIFY(!QFileInfo::exists(userData()));
    QVERIFY(!QFileInfo::exists(userConfig()));
}

void TestProgramPlaces::firstStartCopiesTheSamples()
{
    makePackage();
    Files::setProgramFolder(m_bin);
    const QString folder = Files::stampelFolder(true);
    QCOMPARE(folder, userData() + QStringLiteral("/MarkFile"));
    QCOMPARE(tree(folder), (QStringList{"Credit line.bmk", "Logos", "Logos/Logo.bmk", "Logos/Logo.bmp"}));
    QCOMPARE(readAll(folder + QStringLiteral("/Logos/Logo.bmp")), QByteArray("BM picture"));
    // The copies are the user's: a stampel shipped read-only can be edited
    // and unlocked, and nothing is left of the copy's temporary name.
    QVERIFY(Files::isWritable(folder + QStringLiteral("/Credit line.bmk")));
    QCOMPARE(QFileInfo(folder).permissions() & QFile::ReadOther, QFile::ReadOther);
    QCOMPARE(tree(userData()).filter(QStringLiteral(".MarkFile")), QStringList());
    // The shared folder is only read.
    QCOMPARE(tree(m_shared), (QStringList{"markfile", "markfile/Credit line.bmk", "markfile/Logos",
                                          "markfile/Logos/Logo.bmk", "markfile/Logos/Logo.bmp"}));
}

void TestProgramPlaces::laterStartsKeepTheUsersStampels()
{
    makePackage();
    Files::setProgramFolder(m_bin);
    // A user folder in another spelling is the one folder: nothing is copied.
    writeFile(userData() + QStringLiteral("/markfile/Mine.bmk"), "[brandmerk]\ntekst=mine\n");
    QCOMPARE(Files::stampelFolder(true), userData() + QStringLiteral("/markfile"));
    QCOMPARE(tree(userData()), (QStringList{"markfile", "markfile/Mine.bmk"}));

    // A sample the user deleted stays deleted, and changed ones stay changed.
    QVERIFY(QDir(userData()).removeRecursively());
    const QString folder = Files::stampelFolder(true);
    QVERIFY(QFile::remove(folder + QStringLiteral("/Credit line.bmk")));
    writeFile(folder + QStringLiteral("/Logos/Logo.bmk"), "[brandmerk]\nsoort=1\nlinks=9\n");
    QCOMPARE(Files::stampelFolder(true), folder);
    QCOMPARE(tree(folder), (QStringList{"Logos", "Logos/Logo.bmk", "Logos/Logo.bmp"}));
    QCOMPARE(readAll(folder + QStringLiteral("/Logos/Logo.bmk")), QByteArray("[brandmerk]\nsoort=1\nlinks=9\n"));
}

// A copy that cannot be put in place leaves no stampel folder and no part of
// one, so the next start tries again and finds the samples whole.
void TestProgramPlaces::failedCopyLeavesNothing()
{
    makePackage();
    Files::setProgramFolder(m_bin);
    writeFile(userData() + QStringLiteral("/MarkFile"), "in the way");
    QCOMPARE(Files::stampelFolder(true), userData() + QStringLiteral("/MarkFile"));
    QCOMPARE(tree(userData()), QStringList{"MarkFile"});
    QCOMPARE(readAll(userData() + QStringLiteral("/MarkFile")), QByteArray("in the way"));

    QVERIFY(QFile::remove(userData() + QStringLiteral("/MarkFile")));
    const QString folder = Files::stampelFolder(true);
    QCOMPARE(tree(folder), (QStringList{"Credit line.bmk", "Logos", "Logos/Logo.bmk", "Logos/Logo.bmp"}));
}

QTEST_GUILESS_MAIN(TestProgramPlaces)
#include "tst_programplaces.moc"
