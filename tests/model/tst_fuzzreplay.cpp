// The inputs the fuzzers start from and the ones they once failed on,
// replayed on every test run through the readers they were found with. A
// seed is a sound file and must read; a kept finding must end in a picture or
// in an error naming the file. Every folder must be there: a folder renamed
// or never made would otherwise leave a replay that checks nothing.

#include "fuzz/markinput.h"
#include "model/brandmerk.h"
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Reader { Bmp, Gif, Jpeg, Png, MarkFile };

struct Target
{
    const char *name; // the fuzzer's: tests/fuzz/fuzz_<name>.cpp
    Reader reader;
    const char *seeds; // below tests/data
};

const Target kTargets[] = {
    {"bmp", Reader::Bmp, "bmp"},
    {"gif", Reader::Gif, "fuzz-seeds/gif"},
    {"jpeg", Reader::Jpeg, "fuzz-seeds/jpeg"},
    {"png", Reader::Png, "fuzz-seeds/png"},
    {"markfile", Reader::MarkFile, "fuzz-seeds/markfile"},
};

QString dataFolder(const QString &relative)
{
    return QStringLiteral(STAMPELIER_TEST_DATA "/") + relative;
}

QString findingsOf(const Target &target)
{
    return dataFolder(QStringLiteral("fuzz/") + QLatin1String(target.name));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Reads `bytes` as the codec reads a file; throws StampelError.
void readPicture(Reader reader, const QByteArray &bytes, const QString &name, TSBitmap &picture)
{
    switch (reader) {
    case Reader::Bmp: Bmp::readMemory(bytes, name, picture); break;
    case Reader::Gif: Gif::readMemory(bytes, name, picture); break;
    case Reader::Jpeg: Jpeg::readMemory(bytes, name, picture); break;
    case Reader::Png: Png::readMemory(bytes, name, picture); break;
    case Reader::MarkFile: break;
    }
}

} // namespace

class TestFuzzReplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void foldersExist_data();
    void foldersExist();
    void replay_data();
    void replay();
};

void TestFuzzReplay::foldersExist_data()
{
    QTest::addColumn<QString>("seeds");
    QTest::addColumn<QString>("findings");
    for (const Target &target : kTargets)
        QTest::newRow(target.name) << dataFolder(QLatin1String(target.seeds)) << findingsOf(target);
}

void TestFuzzReplay::foldersExist()
{
    QFETCH(QString, seeds);
    QFETCH(QString, findings);
    QVERIFY2(!filesIn(seeds).isEmpty(), qPrintable(seeds + QStringLiteral(" holds no seeds")));
    // Kept even while it holds no finding (by a hidden .keep file), so
    // that a finding saved there is replayed.
    QVERIFY2(QFileInfo(findings).isDir(), qPrintable(findings + QStringLiteral(" is missing")));
}

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sound");
    for (const Target &target : kTargets) {
        const QString seeds = dataFolder(QLatin1String(target.seeds));
        for (const QString &file : filesIn(seeds))
            QTest::addRow("%s seed %s", target.name, qPrintable(file)) << int(target.reader) << seeds + u'/' + file << true;
        const QString findings = findingsOf(target);
        for (const QString &file : filesIn(findings))
            QTest::addRow("%s finding %s", target.name, qPrintable(file))
                << int(target.reader) << findings + u'/' + file << false;
    }
}

void TestFuzzReplay::replay()
{
    QFETCH(int, reader);
    QFETCH(QString, path);
    QFETCH(bool, sound);
    const QByteArray bytes = readAll(path);
    const QString name = QFileInfo(path).fileName();

    if (Reader(reader) == Reader::MarkFile) {
        // A damaged stampel loads with defaults or an error, and draws a
        // raster of its size or nothing.
        QTemporaryDir dir;
        const QString mark =
            FuzzInput::layOutMarkFile(dir, reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
        TBrandmerk stampel;
        try {
            stampel.LoadFromFile(mark);
        } catch (const StampelError &e) {
            QVERIFY2(!sound, qPrintable(e.message()));
        }
        const TSBitmap &drawn = stampel.Bitmap();
        if (sound)
            QVERIFY(!drawn.isEmpty());
        if (!drawn.isEmpty()) {
            const bool turned = stampel.Angle() == 1 || stampel.Angle() == 3;
            QCOMPARE(QSize(drawn.width(), drawn.height()),
                     turned ? QSize(stampel.Height(), stampel.Width()) : QSize(stampel.Width(), stampel.Height()));
        }
        TSBitmap picture(37, 23);
        stampel.RenderOver(picture, -5, 7);
        return;
    }

    TSBitmap picture;
    try {
        readPicture(Reader(reader), bytes, name, picture);
    } catch (const StampelError &e) {
        QVERIFY2(!sound, qPrintable(e.message()));
        QVERIFY2(e.message().contains(name), qPrintable(e.message()));
        return;
    }
    if (sound)
        QVERIFY(!picture.isEmpty());
    if (Reader(reader) != Reader::Bmp || qint64(picture.width()) * picture.height() > qint64(1) << 22)
        return;
    // What the BMP reader accepts survives its writer unchanged.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Bmp::write(picture, buffer, name);
    TSBitmap again;
    Bmp::readMemory(buffer.data(), name, again);
    QCOMPARE(again.width(), picture.width());
    QCOMPARE(again.height(), picture.height());
    QCOMPARE(again.palette(), picture.palette());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(again.pixel(x, y), picture.pixel(x, y));
}

QTEST_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
