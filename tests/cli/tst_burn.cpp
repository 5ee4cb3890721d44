#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "burn/fileselection.h"
#include "burn/outputformat.h"
#include "platform/files.h"
#include "support/cli.h"
#include "support/photoinfo.h"
#include "support/pixels.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

// `stampel burn` end to end: the built tool on small generated pictures: its
// exit statuses and messages, the folder scan with and without subfolders,
// each file taken once by its exact path, the destination created, and
// pictures burnt as the engine burns them.

using namespace burnfixtures;

namespace {

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestBurn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void help();
    void usageErrors_data();
    void usageErrors();
    void failures_data();
    void failures();
    void failingFileEndsTheBurn();
    void burnsAsTheEngine();
    void scansAFolder_data();
    void scansAFolder();
    void takesEachFileOnceByItsExactPath();
    void scanPassesOverWhatIsNoFile();
    void createsTheDestination();
    void warnsOfAnimatedGifs();
    void keepsWhatMetadataSays_data();
    void keepsWhatMetadataSays();
    void warnsOfDamagedMetadata();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString m_mark;
    QString m_photos; // a.jpg, b.png, c.bmp
    QTemporaryDir m_dir;
};

void TestBurn::initTestCase()
{
    TBrandmerk stampel;
    logoStampel(stampel, 16, 10, akRight | akBottom, 2, 30);
    m_mark = path(QStringLiteral("mark.bmk"));
    stampel.SaveToFile(m_mark);
    m_photos = path(QStringLiteral("photos"));
    QDir().mkpath(m_photos);
    Jpeg::writeFile(photo(60, 40, 1), m_photos + QStringLiteral("/a.jpg"));
    Png::writeFile(photo(50, 30, 2), m_photos + QStringLiteral("/b.png"));
    Bmp::writeFile(palettePhoto(40, 30), m_photos + QStringLiteral("/c.bmp"));
    writeFile(m_photos + QStringLiteral("/notes.txt"), "not a picture");
    writeFile(path(QStringLiteral("nothing.bmk")), "[brandmerk]\ntype=0\n[size]\nwidth=0\n");
    writeFile(path(QStringLiteral("nopicture.bmk")), "[brandmerk]\ntype=1\n");
    QDir().mkpath(path(QStringLiteral("pipe")));
    QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("pipe/pipe.jpg"))).constData(), 0600), 0);
}

void TestBurn::help()
{
    const CliRun general = runStampel({QStringLiteral("--help")});
    QCOMPARE(general.status, 0);
    QVERIFY(general.out.contains(QLatin1String("burn")));
    const CliRun burn = runStampel({QStringLiteral("burn"), QStringLiteral("--help")});
    QCOMPARE(burn.status, 0);
    QVERIFY2(burn.out.startsWith(QLatin1String("Usage: stampel burn [options] PATH...")), qPrintable(burn.out));
    for (const char *option : {"--mark", "--dest", "--format", "keep|bmp|jpg|png|gif", "--metadata",
                               "keep|no-location|strip", "--recursive", "--jobs", "--quiet", "--verbose", "--help",
                               "Exit status"})
        QVERIFY2(burn.out.contains(QLatin1String(option)), option);
    QVERIFY(burn.err.isEmpty());
}

void TestBurn::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString photos = m_photos;
    const QString out = path(QStringLiteral("never"));
    QTest::newRow("no mark") << QStringList{"burn", "--dest", out, photos} << "no stampel given";
    QTest::newRow("no destination") << QStringList{"burn", "--mark", m_mark, photos} << "no destination folder given";
    QTest::newRow("no pictures") << QStringList{"burn", "--mark", m_mark, "--dest", out} << "no pictures or folders given";
    QTest::newRow("bad format") << QStringList{"burn", "--mark", m_mark, "--dest", out, "--format", "tiff", photos}
                                << "--format wants keep, bmp, jpg, png or gif, not 'tiff'";
    QTest::newRow("bad metadata policy")
        << QStringList{"burn", "--mark", m_mark, "--dest", out, "--metadata", "none", photos}
        << "--metadata wants keep, no-location or strip, not 'none'";
    QTest::newRow("no jobs") << QStringList{"burn", "--mark", m_mark, "--dest", out, "--jobs", "0", photos}
                             << "--jobs wants a whole number";
    QTest::newRow("jobs not a number") << QStringList{"burn", "--mark", m_mark, "--dest", out, "-j", "two", photos}
                                       << "--jobs wants a whole number";
    QTest::newRow("unknown option") << QStringList{"burn", "--mark", m_mark, "--dest", out, "--fast", photos}
                                    << "Unknown option 'fast'";
    QTest::newRow("named file of no picture type")
        << QStringList{"burn", "--mark", m_mark, "--dest", out, photos + "/notes.txt"}
        << "notes.txt: not a .bmp, .jpg, .png or .gif file";
}

void TestBurn::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = runStampel(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.startsWith(QLatin1String("stampel burn: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("never"))));
}

void TestBurn::failures_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing mark file") << "missing.bmk" << "out-f1" << "photos" << "missing.bmk: no such mark file";
    QTest::newRow("missing picture") << "mark.bmk" << "out-f2" << "photos/gone.jpg" << "gone.jpg: no such file or folder";
    QTest::newRow("folder without pictures") << "mark.bmk" << "out-f3" << "empty" << "No images selected for burning";
    QTest::newRow("destination is a file") << "mark.bmk" << "photos/notes.txt" << "photos"
                                           << "notes.txt: not a folder";
    QTest::newRow("stampel that draws nothing") << "nothing.bmk" << "out-f4" << "photos"
                                                << "nothing.bmk: the stampel is empty (0 × 200 pixels)";
    QTest::newRow("logo stampel without its picture") << "nopicture.bmk" << "out-f5" << "photos"
                                                      << "nopicture.bmk: the logo stampel has no picture";
    QTest::newRow("named pipe") << "mark.bmk" << "out-f6" << "pipe/pipe.jpg" << "pipe.jpg: not a regular file";
}

void TestBurn::failures()
{
    QFETCH(QString, mark);
    QFETCH(QString, dest);
    QFETCH(QString, source);
    QFETCH(QString, message);
    QDir().mkpath(path(QStringLiteral("empty")));
    const QStringList before = entries(m_photos);
    const CliRun run = runStampel({"burn", "--mark", path(mark), "--dest", path(dest), path(source)});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(entries(m_photos), before);
    QVERIFY(dest.startsWith(QLatin1String("photos")) || !QFileInfo::exists(path(dest)));
}

// A damaged file in the middle: the files before it are written, the error
// names it, the files after it are not touched, and the exit status says so.
void TestBurn::failingFileEndsTheBurn()
{
    const QString in = path(QStringLiteral("damaged-in"));
    QDir().mkpath(in);
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files << in + QStringLiteral("/f%1.png").arg(i);
        Png::writeFile(photo(30, 20, i), files.last());
    }
    writeFile(files[3], "\x89PNG\r\n\x1a\n but no more");
    const QString out = path(QStringLiteral("damaged-out"));
    const CliRun run = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", out, "--jobs", "2"} + files);
    QCOMPARE(run.status, 1);
    const QStringList errors = lines(run.err);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("stampel burn: Unable to read ") + files[3]), qPrintable(run.err));
    QCOMPARE(entries(out), (QStringList{"f0.PNG", "f1.PNG", "f2.PNG"}));
    QVERIFY2(run.out.contains(QLatin1String("Stopped at file 4 of 6")), qPrintable(run.out));
}

void TestBurn::burnsAsTheEngine()
{
    const QString out = path(QStringLiteral("engine-out"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, "--format", "bmp", m_photos});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // no progress bar off a terminal
    QVERIFY2(run.out.startsWith(QLatin1String("Burnt 3 files into ")), qPrintable(run.out));
    QCOMPARE(entries(out), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));

    TBrandmerk mark;
    mark.LoadFromFile(m_mark);
    for (const char *name : {"a.jpg", "b.png", "c.bmp"}) {
        TSBitmap expected, written;
        BurnImage(&mark, m_photos + QLatin1Char('/') + QLatin1String(name), expected);
        Bmp::readFile(replaceExtension(out + QLatin1Char('/') + QLatin1String(name), QStringLiteral(".bmp")), written);
        QCOMPARE(written.pixelFormat(), expected.pixelFormat());
        QVERIFY2(samePixels(written, expected), name);
    }

    // Quiet: nothing on standard output.
    const CliRun quiet = runStampel({"burn", "-q", "--mark", m_mark, "--dest", out, m_photos});
    QCOMPARE(quiet.status, 0);
    QVERIFY(quiet.out.isEmpty());
    QVERIFY(quiet.err.isEmpty());
}

void TestBurn::scansAFolder_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::newRow("the folder only") << false;
    QTest::newRow("with subfolders") << true;
}

// The tree: top/ with pictures and a text file; top/sub/ with a picture and
// sub/deeper/ with one more; a hidden folder, and a link to a folder, whose
// pictures are never taken.
void TestBurn::scansAFolder()
{
    QFETCH(bool, recursive);
    const QString top = path(recursive ? QStringLiteral("tree-r") : QStringLiteral("tree"));
    const QString elsewhere = top + QStringLiteral("-elsewhere");
    for (const QString &folder : {top + "/sub/deeper", top + "/.hidden", elsewhere})
        QDir().mkpath(folder);
    Png::writeFile(photo(10, 10), top + QStringLiteral("/one.png"));
    Png::writeFile(photo(10, 10), top + QStringLiteral("/two.PNG"));
    writeFile(top + QStringLiteral("/readme.txt"), "text");
    Png::writeFile(photo(10, 10), top + QStringLiteral("/sub/three.png"));
    Png::writeFile(photo(10, 10), top + QStringLiteral("/sub/deeper/four.png"));
    Png::writeFile(photo(10, 10), top + QStringLiteral("/.hidden/five.png"));
    Png::writeFile(photo(10, 10), elsewhere + QStringLiteral("/six.png"));
    QVERIFY(QFile::link(elsewhere, top + QStringLiteral("/sub/link")));

    // The order the scan must give: each plain subfolder's files where the
    // folder is listed, before the entries listed after it.
    const QString out = path(QStringLiteral("scan-out"));
    QStringList expected;
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        for (const Files::Entry &entry : Files::list(folder)) {
            if (recursive && entry.isPlainFolder())
                walk(entry.path);
            if (FileSelection::IsImageFile(entry.name))
                expected << replaceExtension(out + QLatin1Char('/') + entry.name, QStringLiteral(".PNG"));
        }
    };
    walk(top);

    QDir(out).removeRecursively();
    QStringList arguments{"burn", "--mark", m_mark, "--dest", out, "--verbose", "--jobs", "2", top};
    if (recursive)
        arguments << "--recursive";
    const CliRun run = runStampel(arguments);
    QCOMPARE(run.status, 0);
    QStringList written = lines(run.out);
    QVERIFY(written.last().startsWith(QLatin1String("Burnt ")));
    written.removeLast();
    QCOMPARE(written, expected);
    QStringList names;
    for (const QString &file : expected)
        names << QFileInfo(file).fileName();
    std::sort(names.begin(), names.end());
    QCOMPARE(entries(out), names);
    QCOMPARE(names.contains(QLatin1String("three.PNG")), recursive);
    QCOMPARE(names.contains(QLatin1String("four.PNG")), recursive);
    QVERIFY(!names.contains(QLatin1String("five.PNG")));
    QVERIFY(!names.contains(QLatin1String("six.PNG")));
}

void TestBurn::takesEachFileOnceByItsExactPath()
{
    const QString in = path(QStringLiteral("cases"));
    QDir().mkpath(in);
    Png::writeFile(photo(10, 10, 1), in + QStringLiteral("/x.png"));
    Png::writeFile(photo(10, 10, 2), in + QStringLiteral("/X.PNG"));
    Png::writeFile(photo(10, 10, 3), in + QStringLiteral("/y.png"));
    const QString out = path(QStringLiteral("cases-out"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, "--verbose", in + QStringLiteral("/y.png"),
                             in, in + QStringLiteral("/./y.png"), in + QStringLiteral("/x.png")});
    QCOMPARE(run.status, 0);
    QStringList written = lines(run.out);
    written.removeLast();
    // y.png first, as named, and only once however it was written; then
    // x.png and X.PNG, two photos that differ in letter case only, both
    // burnt, in the order the folder lists them.
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.first(), out + QStringLiteral("/y.PNG"));
    QCOMPARE(entries(out), (QStringList{"X.PNG", "x.PNG", "y.PNG"}));
    // Each written file holds its own source's picture.
    TSBitmap upper;
    TSBitmap lower;
    Png::readFile(out + QStringLiteral("/X.PNG"), upper);
    Png::readFile(out + QStringLiteral("/x.PNG"), lower);
    QVERIFY(!samePixels(upper, lower));
}

// A named pipe called like a picture used to hang the burn (and the first
// Ctrl+C with it), and a folder called like one ended the batch: a scanned
// folder gives regular files only.
void TestBurn::scanPassesOverWhatIsNoFile()
{
    const QString in = path(QStringLiteral("odd"));
    QDir().mkpath(in + QStringLiteral("/album.jpg"));
    QCOMPARE(mkfifo(QFile::encodeName(in + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);
    Jpeg::writeFile(photo(30, 20), in + QStringLiteral("/real.jpg"));
    const QString out = path(QStringLiteral("odd-out"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, in});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(entries(out), QStringList{"real.JPG"});
}

void TestBurn::createsTheDestination()
{
    const QString out = path(QStringLiteral("new/deeper/still"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, m_photos + QStringLiteral("/a.jpg")});
    QCOMPARE(run.status, 0);
    QCOMPARE(entries(out), QStringList{"a.JPG"});
}

void TestBurn::warnsOfAnimatedGifs()
{
    const QString animated = QStringLiteral(STAMPELIER_TEST_DATA "/fuzz-seeds/gif/animated.gif");
    const QString out = path(QStringLiteral("gif-out"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, animated});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith(QStringLiteral("stampel burn: warning: ") + animated), qPrintable(run.err));
    QVERIFY(run.err.contains(QLatin1String("only the first")));
    QCOMPARE(entries(out), QStringList{"animated.gif"});
}

void TestBurn::keepsWhatMetadataSays_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("location");
    QTest::newRow("keep by default") << QStringList() << true << true;
    QTest::newRow("keep") << QStringList{"--metadata", "keep"} << true << true;
    QTest::newRow("no-location") << QStringList{"--metadata", "no-location"} << true << false;
    QTest::newRow("strip") << QStringList{"--metadata", "strip"} << false << false;
}

void TestBurn::keepsWhatMetadataSays()
{
    QFETCH(QStringList, options);
    QFETCH(bool, camera);
    QFETCH(bool, location);
    const QString in = path(QStringLiteral("informed-%1").arg(QTest::currentDataTag()));
    QDir().mkpath(in);
    const QString source = in + QStringLiteral("/holiday.jpg");
    Jpeg::writeFile(photo(60, 40, 5), source);
    photoinfo::addInformation(source, 1, 60, 40);
    const QString out = in + QStringLiteral("/out");
    const CliRun run = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", out} + options + QStringList{source});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const photoinfo::Information info = photoinfo::readInformation(out + QStringLiteral("/holiday.JPG"));
    QCOMPARE(info.has(QStringLiteral("Exif.Image.Make")), camera);
    QCOMPARE(info.has(QStringLiteral("Exif.GPSInfo.GPSLatitude")), location);
    QCOMPARE(info.has(QStringLiteral("Iptc.Application2.City")), location);
    QCOMPARE(info.icc.isEmpty(), !camera);
}

// A damaged EXIF block: the photo is burnt and the burn succeeds, with a
// warning that names the file (none with --quiet).
void TestBurn::warnsOfDamagedMetadata()
{
    const QString in = path(QStringLiteral("damaged-exif"));
    QDir().mkpath(in);
    const QString plain = in + QStringLiteral("/plain.jpg");
    Jpeg::writeFile(photo(50, 30, 6), plain);
    const QByteArray jpeg = readAll(plain);
    const QByteArray payload = QByteArray("Exif\0\0II*\0\xF0\xFF\0\0", 14) + QByteArray(10, '\0');
    const QString source = in + QStringLiteral("/broken.jpg");
    writeFile(source, jpeg.left(2) + QByteArray("\xFF\xE1\0", 3) + char(payload.size() + 2) + payload + jpeg.mid(2));
    for (bool quiet : {false, true}) {
        const QString out = in + (quiet ? QStringLiteral("/quiet") : QStringLiteral("/out"));
        const CliRun run = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", out}
                                      + (quiet ? QStringList{"--quiet"} : QStringList()) + QStringList{source});
        QCOMPARE(run.status, 0);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/broken.JPG")));
        if (quiet) {
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        } else {
            QCOMPARE(lines(run.err), QStringList{QStringLiteral("stampel burn: warning: %1: the EXIF block is damaged "
                                                                "and was left out").arg(source)});
        }
    }
}

QTEST_MAIN(TestBurn)
#include "tst_burn.moc"
