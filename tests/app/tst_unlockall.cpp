/*
 * Tests UnlockAll, which walks a folder tree and sets modified=0 under [status] in each .bmk file.
 * It returns one message per file it could not write. Each test builds files under tree/ in a
 * fresh temporary folder, calls UnlockAll on tree/ and reads the result back through IniFile.
 * Afterwards cleanup restores write permission on whatever makeReadOnly changed, so the temporary
 * folder can be deleted. The cases cover which names and folders are visited, how a file's other
 * text is kept, files that need no change, write failures, and links and special files.
 */
#include "app/unlockall.h"
#include "platform/files.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Clearing the edit lock of every mark file in the stampel folder tree at
// start-up.
class TestUnlockAll : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void whichFilesAreUnlocked_data();
    void whichFilesAreUnlocked();
    void keyIsAddedWhereMissingAndTheRestKept();
    void unlockedFileIsLeftUntouched();
    void unwritableMarkFileIsReportedAndTheOthersUnlocked();
    void missingFolderHasNothingToDo();
    void linksAndSpecialFilesAreLeftAlone();

private:
    // Every helper takes paths relative to the temporary root of the current test.
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    void writeFile(const QString &relative, const QByteArray &content);
    QByteArray readFile(const QString &relative) const;
    QString lock(const QString &relative) const;
    void makeReadOnly(const QString &relative);

    // Recreated by init, so each test and each data row starts from an empty folder and the
    // previous one is deleted.
    std::unique_ptr<QTemporaryDir> m_root;
    // Paths made read-only, most recent first; cleanup gives each back owner read, write and
    // execute.
    QStringList m_readOnly;
};

// A locked mark file. Where a file is skipped, the tests expect it to keep "1" and these exact
// bytes.
const QByteArray kLocked("[general]\nmarktype=0\n[status]\nmodified=1\n");

void TestUnlockAll::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

void TestUnlockAll::cleanup()
{
    // Lets the temporary folder remove what the test made read-only.
    for (const QString &entry : std::as_const(m_readOnly))
        QFile::setPermissions(entry, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_readOnly.clear();
}

void TestUnlockAll::writeFile(const QString &relative, const QByteArray &content)
{
    // Creates any missing parent folders, so a path like tree/Holidays/e.bmk can be written in one
    // call.
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray TestUnlockAll::readFile(const QString &relative) const
{
    QFile file(path(relative));
    // Yields an empty array when the file cannot be opened, so a comparison against kLocked then
    // fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TestUnlockAll::lock(const QString &relative) const
{
    return IniFile(path(relative)).readString(QStringLiteral("status"), QStringLiteral("modified"));
}

void TestUnlockAll::makeReadOnly(const QString &relative)
{
    const QString full = path(relative);
    const bool folder = QFileInfo(full).isDir();
    // Leaves only owner read. A folder also keeps execute, so its entries can still be reached,
    // but nothing in it can be created or renamed.
    QVERIFY(QFile::setPermissions(full, QFile::ReadOwner | (folder ? QFile::ExeOwner : QFile::Permissions())));
    m_readOnly.prepend(full);
}

void TestUnlockAll::whichFilesAreUnlocked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("setup");  // "", "read-only folder", "link"
    QTest::addColumn<bool>("unlocked");
    // Rows show the rules. The .bmk extension matches in any case and hidden files count. Hidden,
    // read-only and linked sub-folders are not entered. Only the last extension counts, and a file
    // named bmk with no extension is not a match.
    QTest::newRow("lower-case extension") << "a.bmk" << "" << true;
    QTest::newRow("upper-case extension") << "B.BMK" << "" << true;
    QTest::newRow("mixed-case extension") << "c.Bmk" << "" << true;
    QTest::newRow("hidden mark file") << ".d.bmk" << "" << true;
    QTest::newRow("plain sub-folder") << "Holidays/e.bmk" << "" << true;
    QTest::newRow("deep plain sub-folders") << "Clients/Smith & Sons/2024/f.bmk" << "" << true;
    QTest::newRow("hidden sub-folder skipped") << ".archive/g.bmk" << "" << false;
    QTest::newRow("read-only sub-folder skipped") << "Frozen/h.bmk" << "read-only folder" << false;
    QTest::newRow("linked sub-folder skipped") << "Linked/i.bmk" << "link" << false;
    QTest::newRow("other extension") << "j.bmk.txt" << "" << false;
    QTest::newRow("companion bitmap") << "k.bmp" << "" << false;
    QTest::newRow("no extension") << "bmk" << "" << false;
}

void TestUnlockAll::whichFilesAreUnlocked()
{
    QFETCH(QString, file);
    QFETCH(QString, setup);
    QFETCH(bool, unlocked);

    QString written = file;
    if (setup == QLatin1String("link")) {
        // The folder itself lies outside; the stampel folder holds a link to it.
        written = QStringLiteral("outside/") + QFileInfo(file).fileName();
        // tree must exist before the link is made inside it, because the file itself is written
        // under outside/.
        QDir().mkpath(path(QStringLiteral("tree")));
        writeFile(written, kLocked);
        QVERIFY(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("tree/Linked"))));
    } else {
        // All other rows write under tree/, the only folder handed to UnlockAll.
        written = QStringLiteral("tree/") + file;
        writeFile(written, kLocked);
    }
    if (setup == QLatin1String("read-only folder"))
        makeReadOnly(QFileInfo(written).path());

    const QStringList failures = UnlockAll(path(QStringLiteral("tree/")));
    // A skipped folder is not a failure, so the list must be empty in every row.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(lock(written), unlocked ? QStringLiteral("0") : QStringLiteral("1"));
    // A skipped file must keep its exact bytes, not just its lock value.
    if (!unlocked)
        QCOMPARE(readFile(written), kLocked);
}

void TestUnlockAll::keyIsAddedWhereMissingAndTheRestKept()
{
    // Windows line ends and no [status] section: the section is appended in the file's own
    // line-end style, and the other lines keep their text.
    writeFile(QStringLiteral("tree/old.bmk"), "[general]\r\ntekst=Anna|2Visser\r\nwidth=200\r\n");
    // [status] comes first and has an extra key: only the value of modified changes, in place.
    writeFile(QStringLiteral("tree/other.bmk"), "[status]\nmodified=1\nlocked by=me\n[general]\nwidth=5\n");
    QVERIFY(UnlockAll(path(QStringLiteral("tree/"))).isEmpty());
    QCOMPARE(readFile(QStringLiteral("tree/old.bmk")),
             QByteArray("[general]\r\ntekst=Anna|2Visser\r\nwidth=200\r\n[status]\r\nmodified=0\r\n"));
    QCOMPARE(readFile(QStringLiteral("tree/other.bmk")),
             QByteArray("[status]\nmodified=0\nlocked by=me\n[general]\nwidth=5\n"));
}

void TestUnlockAll::unlockedFileIsLeftUntouched()
{
    writeFile(QStringLiteral("tree/clean.bmk"), "[status]\nmodified=0\n");
    // The time is set 30 days back, so any rewrite, even with identical bytes, would show a newer
    // modification time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    {
        QFile file(path(QStringLiteral("tree/clean.bmk")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    makeReadOnly(QStringLiteral("tree/clean.bmk"));  // nothing to write, nothing to report
    QVERIFY(UnlockAll(path(QStringLiteral("tree/"))).isEmpty());
    // Compared in whole seconds since the epoch.
    QCOMPARE(QFileInfo(path(QStringLiteral("tree/clean.bmk"))).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

void TestUnlockAll::unwritableMarkFileIsReportedAndTheOthersUnlocked()
{
    writeFile(QStringLiteral("tree/a.bmk"), kLocked);
    writeFile(QStringLiteral("tree/Sub/frozen.bmk"), kLocked);
    writeFile(QStringLiteral("tree/Sub/z.bmk"), kLocked);
    writeFile(QStringLiteral("tree/zz.bmk"), kLocked);
    // Only this file is read-only; its folder stays writable.
    makeReadOnly(QStringLiteral("tree/Sub/frozen.bmk"));

    const QStringList failures = UnlockAll(path(QStringLiteral("tree/")));
    // Exactly one message, Unable to write to followed by the path. The walk still goes on to
    // z.bmk in the same folder and zz.bmk at the top.
    QCOMPARE(failures, QStringList{QStringLiteral("Unable to write to %1").arg(path(QStringLiteral("tree/Sub/frozen.bmk")))});
    QCOMPARE(readFile(QStringLiteral("tree/Sub/frozen.bmk")), kLocked);
    QCOMPARE(lock(QStringLiteral("tree/a.bmk")), QStringLiteral("0"));
    QCOMPARE(lock(QStringLiteral("tree/Sub/z.bmk")), QStringLiteral("0"));
    QCOMPARE(lock(QStringLiteral("tree/zz.bmk")), QStringLiteral("0"));
}

void TestUnlockAll::missingFolderHasNothingToDo()
{
    // A missing folder (with a trailing slash) and an empty path both give no failures, and the
    // missing folder is not created.
    QVERIFY(UnlockAll(path(QStringLiteral("nowhere/"))).isEmpty());
    QVERIFY(UnlockAll(QString()).isEmpty());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere"))));
}

// A link in the stampel folder may lead anywhere (a shell's start-up file):
// clearing the locks never writes through it nor replaces it, and a named
// pipe or a link to a device is never opened for reading, which would hang
// the start or fill the memory.
void TestUnlockAll::linksAndSpecialFilesAreLeftAlone()
{
    writeFile(QStringLiteral("outside/profile"), kLocked);
    writeFile(QStringLiteral("tree/real.bmk"), kLocked);
    QVERIFY(QFile::link(path(QStringLiteral("outside/profile")), path(QStringLiteral("tree/linked.bmk"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("tree/zero.bmk"))));
    QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("tree/pipe.bmk"))).constData(), 0600), 0);

    const QStringList failures = UnlockAll(path(QStringLiteral("tree/")));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // real.bmk beside the special entries is still unlocked, so the walk does not stop at them.
    QCOMPARE(lock(QStringLiteral("tree/real.bmk")), QStringLiteral("0"));
    QCOMPARE(readFile(QStringLiteral("outside/profile")), kLocked);
    QVERIFY(QFileInfo(path(QStringLiteral("tree/linked.bmk"))).isSymLink());
    QVERIFY(QFileInfo(path(QStringLiteral("tree/zero.bmk"))).isSymLink());
}

// Runs without a GUI application, since only files are involved.
QTEST_GUILESS_MAIN(TestUnlockAll)
#include "tst_unlockall.moc"
