#include "platform/error.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

void makeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every entry of a folder, hidden ones too: a temporary file left behind
// shows here.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The message of the StampelError `write` throws; empty when it throws none.
template <class Write>
QString failureOf(const Write &write)
{
    try {
        write();
    } catch (const StampelError &error) {
        return error.message();
    }
    return QString();
}

// Makes writes beyond `bytes` fail for this process, as a full disk does:
// the system refuses them with its own reason.
struct FileSizeLimit
{
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // The limit is reported as a signal that ends the process unless
        // ignored; ignored, the write fails with EFBIG.
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
};

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesWhatIsAtTheName_data();
    void replacesWhatIsAtTheName();
    void refusals_data();
    void refusals();
    void systemReasonAndNothingLeft();
    void permissions();
    void streamingDiscardsUnlessCommitted();
    void failedWriteIsRemembered();
};

void TestSafeFile::replacesWhatIsAtTheName_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("a link to a read-only file elsewhere") << "read-only link";
    QTest::newRow("a dangling link") << "dangling";
}

// Whatever the name held, it ends as a plain file with the new content, and
// a file a link pointed to is never written through.
void TestSafeFile::replacesWhatIsAtTheName()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("out"));
    QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
    const QString path = dir.filePath("out/photo.JPG");
    const QString target = dir.filePath("elsewhere/precious.JPG");
    makeFile(target, "precious");
    if (setup == "file")
        makeFile(path, "old content");
    else if (setup == "link" || setup == "read-only link")
        QVERIFY(QFile::link(target, path));
    else if (setup == "dangling")
        QVERIFY(QFile::link(dir.filePath("elsewhere/nowhere.JPG"), path));
    if (setup == "read-only link")
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));

    SafeWrite::writeFile(path, "new content");

    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readFile(path), QByteArray("new content"));
    QCOMPARE(readFile(target), QByteArray("precious"));
    QVERIFY(!QFile::exists(dir.filePath("elsewhere/nowhere.JPG")));
    QCOMPARE(entries(dir.filePath("out")), QStringList{"photo.JPG"});
}

void TestSafeFile::refusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "read-only" << "the file is read-only";
    QTest::newRow("read-only file, no permission at all") << "mode 0" << "the file is read-only";
    QTest::newRow("a folder at the name") << "folder" << QString::fromLocal8Bit(std::strerror(EISDIR));
    QTest::newRow("missing folder") << "missing" << QString::fromLocal8Bit(std::strerror(ENOENT));
}

// A read-only file is refused for every user, root too (who could otherwise
// rename over it), and stays as it was.
void TestSafeFile::refusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath("photo.JPG");
    if (setup == "read-only") {
        makeFile(path, "kept");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (setup == "mode 0") {
        makeFile(path, "kept");
        QVERIFY(QFile::setPermissions(path, {}));
    } else if (setup == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("photo.JPG"));
    } else {
        path = dir.filePath("missing/photo.JPG");
    }

    QCOMPARE(failureOf([&] { SafeWrite::writeFile(path, "new"); }),
             QStringLiteral("Unable to write to %1: %2").arg(path, reason));
    if (setup == "read-only" || setup == "mode 0") {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(readFile(path), QByteArray("kept"));
        QCOMPARE(entries(dir.path()), QStringList{"photo.JPG"});
    }
}

// A disk that refuses the bytes: the error gives the system's reason and the
// name, the old file stays, and no temporary file is left behind.
void TestSafeFile::systemReasonAndNothingLeft()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bmp");
    makeFile(path, "the old picture");
    const QByteArray data(256 * 1024, 'x');
    QString message;
    {
        FileSizeLimit limit(64 * 1024);
        message = failureOf([&] { SafeWrite::writeFile(path, data); });
    }
    QCOMPARE(message, QStringLiteral("Unable to write to %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    QCOMPARE(readFile(path), QByteArray("the old picture"));
    QCOMPARE(entries(dir.path()), QStringList{"big.bmp"});
}

void TestSafeFile::permissions()
{
    QTemporaryDir dir;
    // A replaced file keeps its permission bits.
    const QString shared = dir.filePath("shared.ini");
    makeFile(shared, "old");
    const QFile::Permissions groupRead = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(shared, groupRead));
    SafeWrite::writeFile(shared, "new");
    QCOMPARE(QFile::permissions(shared) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), groupRead);

    // Given bits win, for a new name and for a replaced file alike.
    const QString launcher = dir.filePath("program.desktop");
    SafeWrite::writeFile(launcher, "[Desktop Entry]\n", 0755);
    QCOMPARE(QFileInfo(launcher).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                 | QFile::ReadOther | QFile::ExeOther);
    SafeWrite::writeFile(shared, "newer", 0600);
    QCOMPARE(QFile::permissions(shared) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestSafeFile::streamingDiscardsUnlessCommitted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.JPG");
    makeFile(path, "old");
    {
        SafeFile file(path);
        file.begin();
        QCOMPARE(file.write("half a pic"), qint64(10));
        // Written without a name until it is complete: a process killed now
        // leaves nothing in the folder.
        QCOMPARE(entries(dir.path()), QStringList{"photo.JPG"});
        QCOMPARE(readFile(path), QByteArray("old"));
    }
    QCOMPARE(entries(dir.path()), QStringList{"photo.JPG"});

    SafeFile file(path);
    file.begin();
    file.write("discarded");
    file.discard();
    QCOMPARE(entries(dir.path()), QStringList{"photo.JPG"});
    QCOMPARE(readFile(path), QByteArray("old"));

    // Many small writes and one large one arrive in order.
    SafeFile streamed(path);
    streamed.begin();
    QByteArray expected;
    for (int i = 0; i < 5000; ++i) {
        const QByteArray row = QByteArray::number(i) + ',';
        streamed.write(row);
        expected += row;
    }
    const QByteArray block(200 * 1024, 'b');
    streamed.write(block);
    expected += block;
    streamed.commit();
    QCOMPARE(readFile(path), expected);
    QCOMPARE(entries(dir.path()), QStringList{"photo.JPG"});
}

// A writer that ignores a failed write still cannot commit the file.
void TestSafeFile::failedWriteIsRemembered()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.png");
    SafeFile file(path);
    QString message;
    {
        FileSizeLimit limit(16 * 1024);
        file.begin();
        QCOMPARE(file.write(QByteArray(128 * 1024, 'p')), qint64(-1));
        QCOMPARE(file.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        file.write("more");
        message = failureOf([&] { file.commit(); });
    }
    QCOMPARE(message, QStringLiteral("Unable to write to %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    QVERIFY(entries(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
