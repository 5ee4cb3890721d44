#include "burn/burnfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// How much memory `stampel burn` takes, measured from outside: the built
// tool runs as a child process and its peak resident set comes from the
// system (getrusage of the child, through wait4). Each bound is far below
// what the faults it guards against cost, and far above what the burn
// needs, so that the noise of a busy machine does not matter.

using namespace burnfixtures;

extern char **environ;

namespace {

struct Measured
{
    int status = -1;     // exit status; -1 when the child did not exit normally
    QString err;
    qint64 peakMiB = -1; // the child's largest resident set
};

Measured runMeasured(const QStringList &arguments)
{
    Measured measured;
    QTemporaryDir scratch;
    const QByteArray errPath = QFile::encodeName(scratch.filePath(QStringLiteral("err")));
    const QByteArray program = QByteArrayLiteral(STAMPELIER_BIN_DIR "/stampel");
    QList<QByteArray> argv8{program};
    for (const QString &argument : arguments)
        argv8 << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return measured;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return measured;
    if (WIFEXITED(status))
        measured.status = WEXITSTATUS(status);
    measured.peakMiB = usage.ru_maxrss / 1024; // reported in KiB
    QFile err(scratch.filePath(QStringLiteral("err")));
    if (err.open(QIODevice::ReadOnly))
        measured.err = QString::fromUtf8(err.readAll());
    return measured;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

// A PNG whose header claims `width` × `height` pixels and whose picture data
// end after a few bytes: a file of under 70 bytes.
QByteArray claimingPng(quint32 width, quint32 height, int colorType, bool interlaced)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += char(8);
    header += char(colorType);
    header += char(0);
    header += char(0);
    header += char(interlaced ? 1 : 0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x62\x60\x18", 5));
}

// A GIF whose screen and image claim `width` × `height` pixels and whose
// picture data end at once.
QByteArray claimingGif(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    const auto word = [&gif](quint16 v) {
        gif += char(v & 0xFF);
        gif += char(v >> 8);
    };
    word(width);
    word(height);
    gif += QByteArray("\x80\x00\x00", 3);          // a global colour map of 2 entries
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    gif += ',';
    word(0), word(0), word(width), word(height);
    gif += char(0);
    gif += QByteArray("\x02\x02\x4c\x01", 4);      // LZW minimum code size, one short block
    return gif;
}

} // namespace

class TestBurnMemory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void damagedHugePictureFailsCheaply_data();
    void damagedHugePictureFailsCheaply();
    void largeStampelIsNotCopiedPerPhoto();
    void oneHugePictureAtATime();
    void keptJpegReadsNoFurtherThanItsPicture();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString m_mark;
    QTemporaryDir m_dir;
};

void TestBurnMemory::initTestCase()
{
    TBrandmerk stampel;
    logoStampel(stampel, 16, 10, akRight | akBottom, 2, 30);
    m_mark = path(QStringLiteral("mark.bmk"));
    stampel.SaveToFile(m_mark);
}

void TestBurnMemory::damagedHugePictureFailsCheaply_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PNG, RGB") << "huge.png" << claimingPng(16384, 16384, 2, false);
    QTest::newRow("PNG, RGBA") << "huge.png" << claimingPng(16384, 16384, 6, false);
    QTest::newRow("PNG, RGBA interlaced") << "huge.png" << claimingPng(16384, 16384, 6, true);
    QTest::newRow("PNG, gray") << "huge.png" << claimingPng(30000, 8947, 0, false);
    QTest::newRow("GIF") << "huge.gif" << claimingGif(30000, 8947);
}

// A file of a few dozen bytes whose header claims a picture of 750 MB or
// more: the burn fails at its first missing row, having committed memory
// for the rows the file holds (none) rather than for the picture claimed.
void TestBurnMemory::damagedHugePictureFailsCheaply()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = path(name);
    writeFile(file, bytes);
    QVERIFY(bytes.size() < 100);
    const Measured run =
        runMeasured({"burn", "--mark", m_mark, "--dest", path(QStringLiteral("out")), "--jobs", "2", file});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Unable to read ") + file), qPrintable(run.err));
    QVERIFY2(run.peakMiB > 0 && run.peakMiB < 150, qPrintable(QString::number(run.peakMiB)));
}

// A stampel of 6000 × 4000 (72 MB drawn) burnt into small photos by two
// workers: they share the one drawing and blend only the part on each
// photo, so four photos with two jobs take no more than one photo with one.
void TestBurnMemory::largeStampelIsNotCopiedPerPhoto()
{
    const QString mark = path(QStringLiteral("large.bmk"));
    writeFile(mark, "[brandmerk]\ntype=0\ntransparant=0\nborder=1\nbordercolor=255\ncolor=65280\n"
                    "[size]\nwidth=6000\nheight=4000\n[position]\nanchor=16842752\nright=1\nbottom=1\n");
    const QString in = path(QStringLiteral("small"));
    QDir().mkpath(in);
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << in + QStringLiteral("/s%1.png").arg(i);
        Png::writeFile(photo(64, 48, i), files.last());
    }
    const Measured one = runMeasured({"burn", "--mark", mark, "--dest", path(QStringLiteral("one")), "--jobs", "1",
                                      files.first()});
    const Measured four = runMeasured(QStringList{"burn", "--mark", mark, "--dest", path(QStringLiteral("four")),
                                                  "--jobs", "2"} + files);
    QCOMPARE(one.status, 0);
    QCOMPARE(four.status, 0);
    // A copy of the drawn stampel per worker would add 72 MB each.
    QVERIFY2(four.peakMiB < one.peakMiB + 24,
             qPrintable(QStringLiteral("%1 MiB against %2 MiB").arg(four.peakMiB).arg(one.peakMiB)));
    // Each photo got its corner of the stampel: the frame's red line at its
    // bottom right, one pixel in from the edges.
    TSBitmap burnt;
    Png::readFile(path(QStringLiteral("four/s3.PNG")), burnt);
    QCOMPARE(burnt.pixel(62, 46), rgbColor(255, 0, 0));
    QCOMPARE(burnt.pixel(61, 45), rgbColor(0, 255, 0));
}

// Two valid pictures of 72 megapixels (216 MB each) burnt with two jobs:
// one huge picture is held at a time, so the peak stays well under two.
void TestBurnMemory::oneHugePictureAtATime()
{
    // Two colours, one bit a pixel in the file: quick to write, and 24 bits
    // a pixel once decoded for the burn.
    const int side = 8500;
    TSBitmap plain(side, side, TSBitmap::pf1bit);
    plain.setPalette({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const QString in = path(QStringLiteral("huge-in"));
    QDir().mkpath(in);
    Png::writeFile(plain, in + QStringLiteral("/a.png"));
    QFile::copy(in + QStringLiteral("/a.png"), in + QStringLiteral("/b.png"));
    plain = TSBitmap();
    const Measured run = runMeasured({"burn", "--mark", m_mark, "--dest", path(QStringLiteral("huge-out")),
                                      "--format", "jpg", "--jobs", "2", in + QStringLiteral("/a.png"),
                                      in + QStringLiteral("/b.png")});
    QCOMPARE(run.status, 0);
    const qint64 pictureMiB = qint64(side) * side * 3 / (1024 * 1024);
    QVERIFY2(run.peakMiB < pictureMiB * 3 / 2,
             qPrintable(QStringLiteral("%1 MiB for pictures of %2 MiB").arg(run.peakMiB).arg(pictureMiB)));
    QCOMPARE(entries(path(QStringLiteral("huge-out"))), (QStringList{"a.JPG", "b.JPG"}));
}

// --preserve-jpeg used to read the whole source file into memory: a small
// JPEG followed by 600 MB of zeros (a hole here, so the disk is spared) took
// them all. The picture is all that is brought in.
void TestBurnMemory::keptJpegReadsNoFurtherThanItsPicture()
{
    const QString file = path(QStringLiteral("padded.jpg"));
    Jpeg::writeFile(photo(64, 48, 2), file);
    {
        QFile padded(file);
        QVERIFY(padded.open(QIODevice::ReadWrite));
        QVERIFY(padded.resize(padded.size() + 600 * 1024 * 1024));
    }
    const Measured run = runMeasured(
        {"burn", "--preserve-jpeg", "--mark", m_mark, "--dest", path(QStringLiteral("padded-out")), file});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.peakMiB > 0 && run.peakMiB < 200, qPrintable(QString::number(run.peakMiB)));
}

QTEST_MAIN(TestBurnMemory)
#include "tst_burnmemory.moc"
