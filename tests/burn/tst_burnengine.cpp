#include "burn/burnengine.h"
#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "burn/outputformat.h"
#include "model/codecs/jpegdecoder.h"
#include "support/burnoracle.h"
#include "support/pixels.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

// The batch with several workers keeps the meaning of one file after the
// other: results land in selection order, an error ends the batch exactly at
// its file, a cancel stops between files, nothing half-written is left, a
// source that is its own destination survives a failed write, and streamed
// JPEG rows give the same file as the whole picture.

using namespace burnfixtures;

namespace {

// Records what the batch reports, and can act on it.
struct Recorder : BurnObserver
{
    QStringList events;
    std::function<void(const QString &event, int index)> onEvent;

    void fileCount(int count) override { record(QStringLiteral("count %1").arg(count), count); }
    void fileStarting(int index, const QString &) override { record(QStringLiteral("start %1").arg(index), index); }
    void fileDone(int index, const QString &, const QString &) override
    {
        record(QStringLiteral("done %1").arg(index), index);
    }

    void record(const QString &event, int index)
    {
        events << event;
        if (onEvent)
            onEvent(event.section(QLatin1Char(' '), 0, 0), index);
    }
};

// The stampel most cases burn (12 × 8 at the bottom right) and an engine
// set up to burn it into `out`.
struct Burner
{
    TBrandmerk stampel;
    BurnEngine engine{stampel};
    Burner(const QString &out, int jobs, OutputFormat format = OutputFormat::KeepFileType)
    {
        logoStampel(stampel, 12, 8, akRight | akBottom);
        engine.setDestination(out);
        engine.setJobs(jobs);
        engine.setFormat(format);
    }
};

// Makes writes beyond `bytes` fail for this process, as a full disk does:
// the system refuses them with its own reason (EFBIG, "File too large").
struct FileSizeLimit
{
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN); // else the signal ends the process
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

class TestBurnEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void laterSourceWins_data();
    void laterSourceWins();
    void errorEndsTheBatchAtItsFile_data();
    void errorEndsTheBatchAtItsFile();
    void cancelStopsBetweenFiles_data();
    void cancelStopsBetweenFiles();
    void ownDestinationSurvivesAFailedWrite_data();
    void ownDestinationSurvivesAFailedWrite();
    void destinationNameIsReplacedOrRefused_data();
    void destinationNameIsReplacedOrRefused();
    void streamedRowsGiveTheWholePicturesFile_data();
    void streamedRowsGiveTheWholePicturesFile();
    void sourceOverwrittenByAnEarlierFileIsReadAfterIt();
    void observerHearsEachFileInOrder();
    void stampelThatDrawsNothingBurnsNothing_data();
    void stampelThatDrawsNothingBurnsNothing();
    void sidewaysPhotoIsMarkedUpright();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString folder(const QString &name) const
    {
        QDir().mkpath(path(name));
        return path(name);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBurnEngine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestBurnEngine::laterSourceWins_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("1 job") << 1;
    QTest::newRow("2 jobs") << 2;
    QTest::newRow("4 jobs") << 4;
}

// Sources of one name from several folders, and of several types converted
// to one, all end in one destination file: the last in the selection wins,
// even when it is the quickest to burn and done first.
void TestBurnEngine::laterSourceWins()
{
    QFETCH(int, jobs);
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        const QString f = folder(QStringLiteral("in%1").arg(i)) + QStringLiteral("/same.png");
        Png::writeFile(photo(400 - 70 * i, 300 - 50 * i, i), f);
        files << f;
    }
    const QString bmp = folder(QStringLiteral("in5")) + QStringLiteral("/same.bmp");
    Bmp::writeFile(photo(20, 20, 9), bmp);
    files << bmp;

    const QString out = folder(QStringLiteral("out"));
    Burner burner(out, jobs, OutputFormat::Png);
    const BurnResult result = burner.engine.run(files);
    QCOMPARE(result.status, BurnResult::Completed);
    QCOMPARE(result.written, 6);
    QCOMPARE(entries(out), QStringList{QStringLiteral("same.PNG")});

    TSBitmap expected, written;
    BurnImage(&burner.stampel, bmp, expected);
    Png::readFile(out + QStringLiteral("/same.PNG"), written);
    QVERIFY(samePixels(written, expected));
}

void TestBurnEngine::errorEndsTheBatchAtItsFile_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("failing");
    QTest::addColumn<QString>("damage");

    for (int jobs : {1, 2, 4}) {
        QTest::addRow("%d jobs, truncated JPEG at 0", jobs) << jobs << 0 << "truncated";
        QTest::addRow("%d jobs, truncated JPEG at 5", jobs) << jobs << 5 << "truncated";
        QTest::addRow("%d jobs, no picture at 5", jobs) << jobs << 5 << "garbage";
        QTest::addRow("%d jobs, missing file at 9", jobs) << jobs << 9 << "missing";
        // Opening a named pipe would wait for a writer for ever.
        QTest::addRow("%d jobs, named pipe at 5", jobs) << jobs << 5 << "pipe";
        QTest::addRow("%d jobs, folder at 5", jobs) << jobs << 5 << "folder";
    }
}

// The failing file is large and slow, the ones after it small and quick, so
// the workers have them done long before it fails: none may be written.
void TestBurnEngine::errorEndsTheBatchAtItsFile()
{
    QFETCH(int, jobs);
    QFETCH(int, failing);
    QFETCH(QString, damage);

    const QString in = folder(QStringLiteral("in"));
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        const QString f = in + QStringLiteral("/p%1.jpg").arg(i);
        if (i != failing)
            Jpeg::writeFile(photo(48, 32, i), f);
        else if (damage == QLatin1String("truncated"))
            writeTruncatedJpeg(f, photo(1600, 1200, i), 0.8);
        else if (damage == QLatin1String("garbage"))
            writeFile(f, QByteArray(5000, 'x'));
        else if (damage == QLatin1String("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(f).constData(), 0600), 0);
        else if (damage == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(f));
        files << f;
    }
    const QString out = folder(QStringLiteral("out"));
    Burner burner(out, jobs);
    const BurnResult result = burner.engine.run(files);

    QCOMPARE(result.status, BurnResult::Failed);
    QCOMPARE(result.failedIndex, failing);
    QCOMPARE(result.done, failing);
    QVERIFY2(result.error.contains(files[failing]), qPrintable(result.error));
    QStringList expected;
    for (int i = 0; i < failing; ++i)
        expected << QStringLiteral("p%1.JPG").arg(i);
    QCOMPARE(entries(out), expected); // and no temporary file
}

void TestBurnEngine::cancelStopsBetweenFiles_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("expectedDone");
    QTest::addColumn<int>("expectedStatus");

    for (int jobs : {1, 3}) {
        QTest::addRow("%d jobs, after file 2", jobs) << jobs << "done" << 2 << 3 << int(BurnResult::Cancelled);
        // Confirmed while file 4 is on its way: file 4 is still finished.
        QTest::addRow("%d jobs, while file 4 burns", jobs) << jobs << "start" << 4 << 5 << int(BurnResult::Cancelled);
        QTest::addRow("%d jobs, before the first", jobs) << jobs << "count" << 0 << 0 << int(BurnResult::Cancelled);
        QTest::addRow("%d jobs, while the last burns", jobs) << jobs << "start" << 7 << 8 << int(BurnResult::Completed);
    }
}

void TestBurnEngine::cancelStopsBetweenFiles()
{
    QFETCH(int, jobs);
    QFETCH(QString, when);
    QFETCH(int, at);
    QFETCH(int, expectedDone);
    QFETCH(int, expectedStatus);

    const QString in = folder(QStringLiteral("in"));
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        files << in + QStringLiteral("/c%1.png").arg(i);
        Png::writeFile(photo(64, 40, i), files.last());
    }
    const QString out = folder(QStringLiteral("out"));
    Burner burner(out, jobs);
    Recorder recorder;
    recorder.onEvent = [&](const QString &event, int index) {
        if (event == when && (event == QLatin1String("count") || index == at))
            burner.engine.cancel();
    };
    const BurnResult result = burner.engine.run(files, &recorder);
    QCOMPARE(int(result.status), expectedStatus);
    QCOMPARE(result.done, expectedDone);
    QStringList expected;
    for (int i = 0; i < expectedDone; ++i)
        expected << QStringLiteral("c%1.PNG").arg(i);
    QCOMPARE(entries(out), expected);
}

void TestBurnEngine::ownDestinationSurvivesAFailedWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    // A JPEG written as JPEG streams its rows: part of the new file is
    // written before the source turns out damaged.
    QTest::newRow("streamed JPEG") << "own.JPG" << int(OutputFormat::KeepFileType);
    QTest::newRow("whole JPEG") << "own.JPG" << int(OutputFormat::Jpg);
    QTest::newRow("PNG") << "own.PNG" << int(OutputFormat::KeepFileType);
}

void TestBurnEngine::ownDestinationSurvivesAFailedWrite()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    const QString here = folder(QStringLiteral("here"));
    const QString good = here + QStringLiteral("/good.JPG");
    Jpeg::writeFile(photo(40, 30), good);
    const QString own = here + QLatin1Char('/') + name;
    if (name.endsWith(QLatin1String(".JPG"))) {
        writeTruncatedJpeg(own, photo(900, 700, 2), 0.7);
    } else {
        Png::writeFile(photo(900, 700, 2), own);
        const QByteArray whole = readAll(own);
        writeFile(own, whole.left(whole.size() * 2 / 3));
    }
    const QByteArray before = readAll(own);
    const QByteArray goodBefore = readAll(good);

    Burner burner(here, 2, OutputFormat(format));
    const BurnResult result = burner.engine.run({good, own});
    QCOMPARE(result.status, BurnResult::Failed);
    QCOMPARE(result.failedIndex, 1);
    QCOMPARE(readAll(own), before);
    QVERIFY(readAll(good) != goodBefore); // burnt in place
    QCOMPARE(entries(here), (QStringList{QStringLiteral("good.JPG"), name}));
}

void TestBurnEngine::destinationNameIsReplacedOrRefused_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason"); // empty: the burn succeeds

    const int keep = int(OutputFormat::KeepFileType);
    const QString readOnly = QStringLiteral("the file is read-only");
    const QString full = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const char *name : {"photo.jpg", "photo.png", "photo.bmp"}) {
        QTest::addRow("%s: a link to a file elsewhere is replaced", name) << name << keep << "link" << QString();
        QTest::addRow("%s: a read-only file is refused", name) << name << keep << "read-only" << readOnly;
        QTest::addRow("%s: a full disk gives its reason", name) << name << keep << "full" << full;
    }
    QTest::newRow("whole JPEG: a full disk gives its reason") << "photo.jpg" << int(OutputFormat::Jpg) << "full"
                                                             << full;
    QTest::newRow("GIF: a full disk gives its reason") << "photo.png" << int(OutputFormat::Gif) << "full" << full;
}

// What stands at the destination's name: a link is replaced by the burnt
// file and never written through; a read-only file stays as it is, for
// every user (root too); a disk that refuses the bytes is reported with the
// system's reason and the file's name. Nothing half-written is left.
void TestBurnEngine::destinationNameIsReplacedOrRefused()
{
    QFETCH(QString, source);
    QFETCH(int, format);
    QFETCH(QString, setup);
    QFETCH(QString, reason);

    const QString in = folder(QStringLiteral("in")) + QLatin1Char('/') + source;
    writePicture(in, photo(400, 300, 5));
    const QString out = folder(QStringLiteral("out"));
    const QString destination = destinationPath(out, in, OutputFormat(format));
    const QString elsewhere = folder(QStringLiteral("elsewhere")) + QStringLiteral("/precious.txt");
    const QByteArray precious("someone else's file");
    writeFile(elsewhere, precious);
    if (setup == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, destination));
    } else if (setup == QLatin1String("read-only")) {
        writeFile(destination, precious);
        QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    Burner burner(out, 2, OutputFormat(format));
    BurnResult result;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (setup == QLatin1String("full"))
            limit = std::make_unique<FileSizeLimit>(512);
        result = burner.engine.run({in});
    }

    QCOMPARE(readAll(elsewhere), precious);
    if (reason.isEmpty()) {
        QCOMPARE(result.status, BurnResult::Completed);
        QVERIFY(!QFileInfo(destination).isSymLink());
        TSBitmap expected, written;
        BurnImage(&burner.stampel, in, expected);
        decodeImage(destination, written);
        QCOMPARE(written.width(), 400);
        if (!destination.endsWith(QLatin1String(".JPG")))
            QVERIFY(samePixels(written, expected));
    } else {
        QCOMPARE(result.status, BurnResult::Failed);
        QCOMPARE(result.error, QStringLiteral("Unable to write to %1: %2").arg(destination, reason));
        if (setup == QLatin1String("read-only"))
            QCOMPARE(readAll(destination), precious);
        else
            QVERIFY(!QFileInfo::exists(destination));
    }
    QCOMPARE(entries(out).size(), QFileInfo::exists(destination) ? 1 : 0);
}

void TestBurnEngine::streamedRowsGiveTheWholePicturesFile_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<QSize>("stampelSize");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("offset");

    QTest::newRow("bottom right") << QSize(333, 217) << false << QSize(60, 20) << int(akRight | akBottom) << 5;
    QTest::newRow("top left") << QSize(333, 217) << false << QSize(60, 20) << int(akLeft | akTop) << 5;
    QTest::newRow("centred, across row chunks") << QSize(320, 240) << false << QSize(100, 37) << int(akCenter) << 1;
    QTest::newRow("grayscale source") << QSize(200, 150) << true << QSize(70, 30) << int(akRight | akBottom) << 3;
    QTest::newRow("taller than the picture") << QSize(120, 90) << false << QSize(50, 140) << int(akRight | akBottom)
                                             << 2;
    QTest::newRow("past the left edge") << QSize(120, 90) << true << QSize(150, 20) << int(akRight | akTop) << 2;
    // Gray: only the part on the photo is blended and turned gray, widened
    // to whole 8 × 8 blocks of the stampel, which must give the same pixels.
    QTest::newRow("gray, cut off between blocks") << QSize(120, 90) << true << QSize(157, 43) << int(akRight | akTop)
                                                  << 5;
    QTest::newRow("gray, cut off at three edges") << QSize(64, 48) << true << QSize(101, 77) << int(akCenter) << 1;
    QTest::newRow("wholly outside") << QSize(120, 90) << false << QSize(30, 20) << int(akLeft | akTop) << 500;
    QTest::newRow("one row") << QSize(64, 1) << false << QSize(10, 10) << int(akCenter) << 1;
}

void TestBurnEngine::streamedRowsGiveTheWholePicturesFile()
{
    QFETCH(QSize, picture);
    QFETCH(bool, gray);
    QFETCH(QSize, stampelSize);
    QFETCH(int, anchor);
    QFETCH(int, offset);

    const QString source = folder(QStringLiteral("in")) + QStringLiteral("/photo.jpg");
    const TSBitmap original = photo(picture.width(), picture.height(), 7);
    if (gray)
        writeGrayJpeg(source, original);
    else
        Jpeg::writeFile(original, source, 92);
    TBrandmerk stampel;
    logoStampel(stampel, stampelSize.width(), stampelSize.height(), anchor, offset, 35);

    QByteArray files[2];
    for (bool streaming : {true, false}) {
        const QString out = folder(streaming ? QStringLiteral("streamed") : QStringLiteral("whole"));
        BurnEngine engine(stampel);
        engine.setDestination(out);
        engine.setStreaming(streaming);
        QCOMPARE(engine.run({source}).status, BurnResult::Completed);
        files[streaming] = readAll(out + QStringLiteral("/photo.JPG"));
    }
    QVERIFY(!files[0].isEmpty());
    QVERIFY(files[0] == files[1]);

    // And the whole picture is what the preview shows, encoded.
    TSBitmap preview;
    BurnImage(&stampel, source, preview);
    const QString previewFile = path(QStringLiteral("preview.JPG"));
    Jpeg::writeFile(preview, previewFile);
    QVERIFY(readAll(previewFile) == files[1]);
}

// Burnt as JPEG into its own folder, a.bmp becomes a.JPG, which is the next
// source: one file after the other, that source is read only once a.bmp's
// result replaced it, so it is burnt twice. Several workers must wait for it.
void TestBurnEngine::sourceOverwrittenByAnEarlierFileIsReadAfterIt()
{
    QByteArray results[2];
    for (int jobs : {1, 4}) {
        const QString here = folder(QStringLiteral("here%1").arg(jobs));
        Bmp::writeFile(photo(900, 600, 1), here + QStringLiteral("/a.bmp"));
        Jpeg::writeFile(photo(40, 30, 2), here + QStringLiteral("/a.JPG"));
        TBrandmerk stampel;
        logoStampel(stampel, 30, 20, akLeft | akTop, 2, 50);
        BurnEngine engine(stampel);
        engine.setDestination(here);
        engine.setFormat(OutputFormat::Jpg);
        engine.setJobs(jobs);
        QCOMPARE(engine.run({here + QStringLiteral("/a.bmp"), here + QStringLiteral("/a.JPG")}).status,
                 BurnResult::Completed);
        results[jobs > 1] = readAll(here + QStringLiteral("/a.JPG"));
        TSBitmap final;
        Jpeg::readFile(here + QStringLiteral("/a.JPG"), final);
        QCOMPARE(final.width(), 900);
    }
    QVERIFY(results[0] == results[1]);
}

void TestBurnEngine::observerHearsEachFileInOrder()
{
    const QString in = folder(QStringLiteral("in"));
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files << in + QStringLiteral("/o%1.png").arg(i);
        Png::writeFile(photo(300 - 40 * i, 200, i), files.last());
    }
    Burner burner(folder(QStringLiteral("out")), 3);
    Recorder recorder;
    QCOMPARE(burner.engine.run(files, &recorder).status, BurnResult::Completed);
    QStringList expected{QStringLiteral("count 6")};
    for (int i = 0; i < 6; ++i)
        expected << QStringLiteral("start %1").arg(i) << QStringLiteral("done %1").arg(i);
    QCOMPARE(recorder.events, expected);
}

void TestBurnEngine::stampelThatDrawsNothingBurnsNothing_data()
{
    QTest::addColumn<QByteArray>("markFile");
    QTest::addColumn<QString>("reason");
    QTest::newRow("width 0") << QByteArray("[brandmerk]\ntype=0\n[size]\nwidth=0\nheight=50\n")
                             << "the stampel is empty (0 × 50 pixels)";
    QTest::newRow("negative height") << QByteArray("[brandmerk]\ntype=0\n[size]\nwidth=80\nheight=-4\n")
                                     << "the stampel is empty (80 × -4 pixels)";
    QTest::newRow("past the limit") << QByteArray("[brandmerk]\ntype=0\n[size]\nwidth=30001\nheight=2\n")
                                    << "the stampel is too large (30001 × 2 pixels";
    QTest::newRow("logo without its picture") << QByteArray("[brandmerk]\ntype=1\n[size]\nwidth=80\nheight=40\n")
                                              << "the logo stampel has no picture";
}

// Every photo would be re-encoded without a mark and the batch reported as
// done: the batch fails before its first file instead, naming the mark file.
void TestBurnEngine::stampelThatDrawsNothingBurnsNothing()
{
    QFETCH(QByteArray, markFile);
    QFETCH(QString, reason);
    const QString mark = path(QStringLiteral("nothing.bmk"));
    writeFile(mark, markFile);
    const QString in = folder(QStringLiteral("in"));
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << in + QStringLiteral("/n%1.jpg").arg(i);
        Jpeg::writeFile(photo(40, 30, i), files.last());
    }
    TBrandmerk stampel;
    stampel.LoadFromFile(mark);
    const QString out = folder(QStringLiteral("out"));
    BurnEngine engine(stampel);
    engine.setDestination(out);
    Recorder recorder;
    const BurnResult result = engine.run(files, &recorder);
    QCOMPARE(result.status, BurnResult::Failed);
    QCOMPARE(result.failedIndex, -1);
    QCOMPARE(result.written, 0);
    QVERIFY2(result.error.startsWith(QStringLiteral("%1: %2").arg(mark, reason)), qPrintable(result.error));
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(entries(out).isEmpty());
}

// A camera that stored the photo on its side: the stampel goes into the
// bottom right corner of the photo as it is seen, and the file written is
// upright.
void TestBurnEngine::sidewaysPhotoIsMarkedUpright()
{
    const TSBitmap stored = photo(120, 80, 4); // on its side: upright 80 × 120
    const QString source = folder(QStringLiteral("in")) + QStringLiteral("/side.jpg");
    writeSidewaysJpeg(source, stored, 6);

    TBrandmerk stampel;
    logoStampel(stampel, 20, 10, akRight | akBottom, 1, 0, false);
    const QString out = folder(QStringLiteral("out"));
    BurnEngine engine(stampel);
    engine.setDestination(out);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    TSBitmap written;
    Jpeg::readFile(out + QStringLiteral("/side.JPG"), written);
    QCOMPARE(written.width(), 80);
    QCOMPARE(written.height(), 120);
    // The red block of the stampel lies at (59 + 5 .. 59 + 15, 109 + 2 .. 109 + 7).
    const TColor ink = written.pixel(59 + 10, 109 + 5);
    QVERIFY(colorRed(ink) > 180 && colorGreen(ink) < 60 && colorBlue(ink) < 60);
}

QTEST_MAIN(TestBurnEngine)
#include "tst_burnengine.moc"
