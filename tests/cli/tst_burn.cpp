/*
 * Runs the built stampel tool's burn command as a child process over small pictures generated into
 * one temporary folder, and checks its exit statuses, both output streams and the files it writes.
 * initTestCase builds fixtures that later tests reach by path: a logo stampel, a photos folder
 * with three pictures and a text file, two broken mark files and a named pipe. QTest runs
 * initTestCase before the other slots, which those tests rely on. Data-driven tests pair a _data
 * slot that adds rows with a body that fetches them. Several tests render the same mark in-process
 * with BurnImage or BurnEngine and require the tool's files to match.
 */
#include "burn/burnengine.h"
#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "burn/fileselection.h"
#include "burn/outputformat.h"
#include "platform/files.h"
#include "support/cli.h"
#include "support/photoinfo.h"
#include "support/pixels.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/stat.h>

// `stampel burn` end to end: the built tool on small generated pictures: its
// exit statuses and messages, the folder scan with and without subfolders,
// each file taken once by its exact path, the destination created, and
// pictures burnt as the engine burns them.

using namespace burnfixtures;

namespace {

// Splits on newlines and drops empty pieces, so a trailing newline adds no empty last element and
// output can be compared line by line.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Hex SHA-256 of a file's whole contents, compared with the stored digests in
// withoutSmoothEdgesBurnsAsBefore.
QByteArray sha256Of(const QString &path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex();
}

// 640 × 360 pixels of (7x, 5y, x + y) modulo 256 as red, green, blue.
TSBitmap gradientPhoto()
{
    // A fixed size and formula give the same bytes on every run, and the stored digests depend on
    // that. For each pixel the first byte is x+y, the second 5y and the third 7x, each cut to
    // 0..255 by the mask. At x=40, y=60 that gives 100, 300&255=44 and 280&255=24.
    TSBitmap b(640, 360);
    for (int y = 0; y < b.height(); ++y) {
        // Each pixel is three bytes in the row, as the 3*x indexing assumes.
        unsigned char *row = b.scanLine(y);
        for (int x = 0; x < b.width(); ++x) {
            row[3 * x] = static_cast<unsigned char>((x + y) & 255);
            row[3 * x + 1] = static_cast<unsigned char>((y * 5) & 255);
            row[3 * x + 2] = static_cast<unsigned char>((x * 7) & 255);
        }
    }
    return b;
}

} // namespace

// The fixture members are set in initTestCase and only read by the other slots.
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
    void shardsTogetherWriteTheWholeBurn();
    void listsWithoutBurning();
    void emptyPartIsNoError();
    void interruptStopsTheBurn();
    void withoutSmoothEdgesBurnsAsBefore_data();
    void withoutSmoothEdgesBurnsAsBefore();
    void smoothForOneBurn();
    void keepsJpegQualityWhenAsked();

private:
    // Every fixture and destination lives under the temporary folder, so all of it goes when m_dir
    // is destroyed.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Path of the logo stampel saved in initTestCase; most burns use it.
    QString m_mark;
    QString m_photos; // a.jpg, b.png, c.bmp
    // Created when the test object is built; QTemporaryDir removes it and its contents on
    // destruction by default.
    QTemporaryDir m_dir;
};

void TestBurn::initTestCase()
{
    TBrandmerk stampel;
    // A logo stampel anchored at the right and bottom; the other arguments go to the fixture
    // helper as they stand.
    logoStampel(stampel, 16, 10, akRight | akBottom, 2, 30);
    m_mark = path(QStringLiteral("mark.bmk"));
    stampel.SaveToFile(m_mark);
    m_photos = path(QStringLiteral("photos"));
    QDir().mkpath(m_photos);
    // Three sources in three formats, one of them a palette BMP, so a folder burn goes through
    // each reader.
    Jpeg::writeFile(photo(60, 40, 1), m_photos + QStringLiteral("/a.jpg"));
    Png::writeFile(photo(50, 30, 2), m_photos + QStringLiteral("/b.png"));
    Bmp::writeFile(palettePhoto(40, 30), m_photos + QStringLiteral("/c.bmp"));
    // Folder scans warn about and skip this file, and naming it directly is a usage error (see
    // usageErrors).
    writeFile(m_photos + QStringLiteral("/notes.txt"), "not a picture");
    // A text-type mark with zero width; failures expects it to be refused as an empty stampel.
    writeFile(path(QStringLiteral("nothing.bmk")), "[brandmerk]\ntype=0\n[size]\nwidth=0\n");
    // A logo-type mark with nothing else in it; failures expects "the logo stampel has no
    // picture".
    writeFile(path(QStringLiteral("nopicture.bmk")), "[brandmerk]\ntype=1\n");
    QDir().mkpath(path(QStringLiteral("pipe")));
    // A named pipe called like a JPEG, for the "not a regular file" row of failures. If mkfifo
    // fails, initTestCase fails and QTest then runs no other test.
    QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("pipe/pipe.jpg"))).constData(), 0600), 0);
}

void TestBurn::help()
{
    // The general help must mention the burn command.
    const CliRun general = runStampel({QStringLiteral("--help")});
    QCOMPARE(general.status, 0);
    QVERIFY(general.out.contains(QLatin1String("burn")));
    const CliRun burn = runStampel({QStringLiteral("burn"), QStringLiteral("--help")});
    QCOMPARE(burn.status, 0);
    // The help text must open with this exact usage line; on failure the whole text is printed.
    QVERIFY2(burn.out.startsWith(QLatin1String("Usage: stampel burn [options] PATH...")), qPrintable(burn.out));
    // Each option and each value list must appear somewhere in the help, and the missing one is
    // named in the failure.
    for (const char *option : {"--mark", "--dest", "--format", "keep|bmp|jpg|png|gif", "--metadata",
                               "keep|no-location|strip", "--preserve-jpeg", "--recursive", "--jobs", "--quiet",
                               "--verbose", "--help", "Exit status"})
        QVERIFY2(burn.out.contains(QLatin1String(option)), option);
    // Help goes to standard output only.
    QVERIFY(burn.err.isEmpty());
}

void TestBurn::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString photos = m_photos;
    // No row may create this folder, because usage errors are reported before anything is written.
    const QString out = path(QStringLiteral("never"));
    QTest::newRow("no mark") << QStringList{"burn", "--dest", out, photos} << "no stampel given";
    QTest::newRow("no destination") << QStringList{"burn", "--mark", m_mark, photos} << "no destination folder given";
    QTest::newRow("no pictures") << QStringList{"burn", "--mark", m_mark, "--dest", out} << "no pictures or folders given";
    // The expected message lists every format the option accepts.
    QTest::newRow("bad format") << QStringList{"burn", "--mark", m_mark, "--dest", out, "--format", "jxl", photos}
                                << "--format wants keep, bmp, jpg, png, gif, tiff, webp, avif or heic, not 'jxl'";
    QTest::newRow("bad metadata policy")
        << QStringList{"burn", "--mark", m_mark, "--dest", out, "--metadata", "none", photos}
        << "--metadata wants keep, no-location or strip, not 'none'";
    // Zero is refused with the same message as a word, so a whole number here means one or more.
    QTest::newRow("no jobs") << QStringList{"burn", "--mark", m_mark, "--dest", out, "--jobs", "0", photos}
                             << "--jobs wants a whole number";
    QTest::newRow("jobs not a number") << QStringList{"burn", "--mark", m_mark, "--dest", out, "-j", "two", photos}
                                       << "--jobs wants a whole number";
    // The parser names the unknown option without its dashes.
    QTest::newRow("unknown option") << QStringList{"burn", "--mark", m_mark, "--dest", out, "--fast", photos}
                                    << "Unknown option 'fast'";
    QTest::newRow("named file of no picture type")
        << QStringList{"burn", "--mark", m_mark, "--dest", out, photos + "/notes.txt"}
        << "notes.txt: not a picture (BMP, JPEG, PNG, GIF, TIFF, WebP, HEIC or AVIF)";
    // The six rows cover K of zero, K above N, no slash, N of zero, letters, and an empty value.
    // Each value must come back quoted in the message.
    for (const char *shard : {"0/3", "4/3", "3", "1/0", "a/b", ""})
        QTest::addRow("shard '%s'", shard) << QStringList{"burn", "--mark", m_mark, "--dest", out, "--shard", shard, photos}
                                           << QStringLiteral("--shard wants K/N, whole numbers with 1 <= K <= N, not '%1'")
                                                  .arg(QLatin1String(shard));
}

void TestBurn::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = runStampel(arguments);
    // Usage errors exit with 2, apart from the 1 that failures and interrupts give.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.startsWith(QLatin1String("stampel burn: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Proves that no usage error got as far as making the destination.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("never"))));
}

void TestBurn::failures_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    // Names in these rows are relative and are joined to the temporary folder by failures().
    QTest::newRow("missing mark file") << "missing.bmk" << "out-f1" << "photos" << "missing.bmk: no such mark file";
    QTest::newRow("missing picture") << "mark.bmk" << "out-f2" << "photos/gone.jpg" << "gone.jpg: no such file or folder";
    QTest::newRow("folder without pictures") << "mark.bmk" << "out-f3" << "empty" << "No images selected for burning";
    // The destination is an existing file inside the photos folder.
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
    // The folder-without-pictures row needs this empty folder. mkpath is called for every row and
    // does nothing when the folder already exists.
    QDir().mkpath(path(QStringLiteral("empty")));
    // A snapshot of the source folder, so each row can prove that a failure writes nothing among
    // the sources.
    const QStringList before = entries(m_photos);
    const CliRun run = runStampel({"burn", "--mark", path(mark), "--dest", path(dest), path(source)});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(entries(m_photos), before);
    // The destination must not be made when the run fails. The row whose destination lies in
    // photos is excused, because that file exists beforehand.
    QVERIFY(dest.startsWith(QLatin1String("photos")) || !QFileInfo::exists(path(dest)));
}

// A damaged file in the middle: the files before it are written, the error
// names it, the files after it are not touched, and the exit status says so.
void TestBurn::failingFileEndsTheBurn()
{
    const QString in = path(QStringLiteral("damaged-in"));
    QDir().mkpath(in);
    QStringList files;
    // Six PNGs, f0 to f5, each with its own seed.
    for (int i = 0; i < 6; ++i) {
        files << in + QStringLiteral("/f%1.png").arg(i);
        Png::writeFile(photo(30, 20, i), files.last());
    }
    // f3 keeps its name but gets short contents that no reader can finish.
    writeFile(files[3], "\x89PNG\r\n\x1a\n but no more");
    const QString out = path(QStringLiteral("damaged-out"));
    // With two jobs a worker could reach the files after f3, yet none of them may be written.
    const CliRun run = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", out, "--jobs", "2"} + files);
    QCOMPARE(run.status, 1);
    const QStringList errors = lines(run.err);
    // Exactly one error line, and it names the damaged file.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("stampel burn: Unable to read ") + files[3]), qPrintable(run.err));
    // Only f0 to f2 are written, with the upper-case extension the tool gives outputs by default.
    QCOMPARE(entries(out), (QStringList{"f0.PNG", "f1.PNG", "f2.PNG"}));
    // Files are counted from 1, so the damaged f3 is file 4 of 6.
    QVERIFY2(run.out.contains(QLatin1String("Stopped at file 4 of 6")), qPrintable(run.out));
}

void TestBurn::burnsAsTheEngine()
{
    const QString out = path(QStringLiteral("engine-out"));
    // BMP output is lossless, so each written picture can be compared pixel by pixel with the
    // engine's.
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, "--format", "bmp", m_photos});
    QCOMPARE(run.status, 0);
    // No progress bar off a terminal; the folder's text file is reported.
    QCOMPARE(run.err, QStringLiteral("stampel burn: warning: %1/notes.txt: not a picture, skipped\n").arg(m_photos));
    // Three files: the text file is not counted.
    QVERIFY2(run.out.startsWith(QLatin1String("Burnt 3 files into ")), qPrintable(run.out));
    // With --format bmp every output ends in ".bmp", whatever its source format was.
    QCOMPARE(entries(out), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));

    TBrandmerk mark;
    mark.LoadFromFile(m_mark);
    for (const char *name : {"a.jpg", "b.png", "c.bmp"}) {
        TSBitmap expected, written;
        // Renders in-process what the tool should have written for this source with the same mark.
        BurnImage(&mark, m_photos + QLatin1Char('/') + QLatin1String(name), expected);
        // Maps the source name into the output folder with the new extension, for example a.jpg to
        // a.bmp.
        Bmp::readFile(replaceExtension(out + QLatin1Char('/') + QLatin1String(name), QStringLiteral(".bmp")), written);
        // The pixel format must match as well, not only the pixel values.
        QCOMPARE(written.pixelFormat(), expected.pixelFormat());
        QVERIFY2(samePixels(written, expected), name);
    }

    // Quiet: nothing on standard output.
    const CliRun quiet = runStampel({"burn", "-q", "--mark", m_mark, "--dest", out, m_photos});
    // This run burns into the same folder again. Its empty standard error shows that -q also
    // silences the notes.txt warning.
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
    // Each row gets its own tree, so files from one row never show up in the other.
    const QString top = path(recursive ? QStringLiteral("tree-r") : QStringLiteral("tree"));
    const QString elsewhere = top + QStringLiteral("-elsewhere");
    // Makes sub/deeper, the hidden folder, and a sibling folder outside the tree that the link
    // will point to.
    for (const QString &folder : {top + "/sub/deeper", top + "/.hidden", elsewhere})
        QDir().mkpath(folder);
    Png::writeFile(photo(10, 10), top + QStringLiteral("/one.png"));
    // An upper-case extension still counts as a picture.
    Png::writeFile(photo(10, 10), top + QStringLiteral("/two.PNG"));
    writeFile(top + QStringLiteral("/readme.txt"), "text");
    Png::writeFile(photo(10, 10), top + QStringLiteral("/sub/three.png"));
    Png::writeFile(photo(10, 10), top + QStringLiteral("/sub/deeper/four.png"));
    Png::writeFile(photo(10, 10), top + QStringLiteral("/.hidden/five.png"));
    Png::writeFile(photo(10, 10), elsewhere + QStringLiteral("/six.png"));
    // A link inside sub/ to the outside folder. If the link cannot be made, the test fails.
    QVERIFY(QFile::link(elsewhere, top + QStringLiteral("/sub/link")));

    // The order the scan must give: each plain subfolder's files where the
    // folder is listed, before the entries listed after it.
    const QString out = path(QStringLiteral("scan-out"));
    QStringList expected;
    // Builds the expected output paths in listing order. A folder that isPlainFolder accepts is
    // walked where it stands in the listing, so its pictures come before the entries listed after
    // it. The checks at the end confirm that the hidden folder and the link are not walked.
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        for (const Files::Entry &entry : Files::list(folder)) {
            if (recursive && entry.isPlainFolder())
                walk(entry.path);
            // Pictures are picked by name alone, so readme.txt gives no entry.
            if (FileSelection::IsImageFile(entry.name))
                expected << replaceExtension(out + QLatin1Char('/') + entry.name, QStringLiteral(".PNG"));
        }
    };
    walk(top);

    // Both rows write into scan-out, so the earlier row's files are removed first.
    QDir(out).removeRecursively();
    // --verbose prints each written path on its own line, followed by one summary line. Two jobs
    // check that parallel work keeps the order.
    QStringList arguments{"burn", "--mark", m_mark, "--dest", out, "--verbose", "--jobs", "2", top};
    if (recursive)
        arguments << "--recursive";
    const CliRun run = runStampel(arguments);
    QCOMPARE(run.status, 0);
    QStringList written = lines(run.out);
    QVERIFY(written.last().startsWith(QLatin1String("Burnt ")));
    // The summary is dropped, so only the written paths are compared.
    written.removeLast();
    QCOMPARE(written, expected);
    QStringList names;
    for (const QString &file : expected)
        names << QFileInfo(file).fileName();
    // Sorted before being compared with the listing of the output folder.
    std::sort(names.begin(), names.end());
    QCOMPARE(entries(out), names);
    // three and four come from subfolders, so they appear only with --recursive.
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
    // X.PNG differs from x.png only in letter case, and has its own seed. Both must be burnt as
    // separate files.
    Png::writeFile(photo(10, 10, 2), in + QStringLiteral("/X.PNG"));
    Png::writeFile(photo(10, 10, 3), in + QStringLiteral("/y.png"));
    const QString out = path(QStringLiteral("cases-out"));
    // y.png is named three ways: directly, through its folder, and through "/./". x.png is named
    // through the folder and again directly. Each must be burnt once.
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, "--verbose", in + QStringLiteral("/y.png"),
                             in, in + QStringLiteral("/./y.png"), in + QStringLiteral("/x.png")});
    QCOMPARE(run.status, 0);
    QStringList written = lines(run.out);
    // Drops the summary line.
    written.removeLast();
    // y.png first, as named, and only once however it was written; then
    // x.png and X.PNG, two photos that differ in letter case only, both
    // burnt, in the order the folder lists them.
    QCOMPARE(written.size(), 3);
    // The first file named comes first, even though its folder is listed later on the command
    // line.
    QCOMPARE(written.first(), out + QStringLiteral("/y.PNG"));
    QCOMPARE(entries(out), (QStringList{"X.PNG", "x.PNG", "y.PNG"}));
    // Each written file holds its own source's picture.
    TSBitmap upper;
    TSBitmap lower;
    Png::readFile(out + QStringLiteral("/X.PNG"), upper);
    Png::readFile(out + QStringLiteral("/x.PNG"), lower);
    // Different seeds give different pixels. Equal outputs would mean one file overwrote the
    // other.
    QVERIFY(!samePixels(upper, lower));
}

// A named pipe called like a picture used to hang the burn (and the first
// Ctrl+C with it), and a folder called like one ended the batch: a scanned
// folder gives regular files only.
void TestBurn::scanPassesOverWhatIsNoFile()
{
    const QString in = path(QStringLiteral("odd"));
    // A folder whose name looks like a picture.
    QDir().mkpath(in + QStringLiteral("/album.jpg"));
    // A pipe called like a picture. Opening a FIFO for reading blocks until a writer appears, so
    // the scan must not try to read it.
    QCOMPARE(mkfifo(QFile::encodeName(in + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);
    Jpeg::writeFile(photo(30, 20), in + QStringLiteral("/real.jpg"));
    const QString out = path(QStringLiteral("odd-out"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, in});
    QCOMPARE(run.status, 0);
    // Not even a warning: anything that is not a regular file is passed over silently.
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(entries(out), QStringList{"real.JPG"});
}

void TestBurn::createsTheDestination()
{
    // Three levels that do not exist yet; all of them must be created.
    const QString out = path(QStringLiteral("new/deeper/still"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, m_photos + QStringLiteral("/a.jpg")});
    QCOMPARE(run.status, 0);
    QCOMPARE(entries(out), QStringList{"a.JPG"});
}

void TestBurn::warnsOfAnimatedGifs()
{
    // A multi-frame GIF from the test data. Only its first frame is burnt.
    const QString animated = QStringLiteral(STAMPELIER_TEST_DATA "/fuzz-seeds/gif/animated.gif");
    const QString out = path(QStringLiteral("gif-out"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, animated});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith(QStringLiteral("stampel burn: warning: ") + animated), qPrintable(run.err));
    QVERIFY(run.err.contains(QLatin1String("only the first")));
    // The output keeps the file's own name.
    QCOMPARE(entries(out), QStringList{"animated.gif"});
}

void TestBurn::keepsWhatMetadataSays_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("location");
    // Giving no option must behave like keep.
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
    // Each row gets its own folder, named after its data tag, so rows share no files.
    const QString in = path(QStringLiteral("informed-%1").arg(QTest::currentDataTag()));
    QDir().mkpath(in);
    const QString source = in + QStringLiteral("/holiday.jpg");
    Jpeg::writeFile(photo(60, 40, 5), source);
    // Adds the information whose keys are checked below; with keep, all of it must come back.
    photoinfo::addInformation(source, 1, 60, 40);
    const QString out = in + QStringLiteral("/out");
    const CliRun run = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", out} + options + QStringList{source});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const photoinfo::Information info = photoinfo::readInformation(out + QStringLiteral("/holiday.JPG"));
    // The camera make survives unless the policy is strip. Location data in both EXIF and IPTC
    // survives only with keep.
    QCOMPARE(info.has(QStringLiteral("Exif.Image.Make")), camera);
    QCOMPARE(info.has(QStringLiteral("Exif.GPSInfo.GPSLatitude")), location);
    QCOMPARE(info.has(QStringLiteral("Iptc.Application2.City")), location);
    // The colour profile follows the camera data, so only strip drops it.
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
    // The bytes of a valid JPEG, which the damaged copy is built from.
    const QByteArray jpeg = readAll(plain);
    // A 24-byte payload: 14 given bytes followed by 10 zeros.
    const QByteArray payload = QByteArray("Exif\0\0II*\0\xF0\xFF\0\0", 14) + QByteArray(10, '\0');
    const QString source = in + QStringLiteral("/broken.jpg");
    // Inserts a segment after the first two bytes. It is two marker bytes and a two-byte
    // big-endian length, then the payload. The length counts itself, so 24 + 2 = 26.
    writeFile(source, jpeg.left(2) + QByteArray("\xFF\xE1\0", 3) + char(payload.size() + 2) + payload + jpeg.mid(2));
    // Runs once normally and once with --quiet, into separate folders.
    for (bool quiet : {false, true}) {
        const QString out = in + (quiet ? QStringLiteral("/quiet") : QStringLiteral("/out"));
        const CliRun run = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", out}
                                      + (quiet ? QStringList{"--quiet"} : QStringList()) + QStringList{source});
        QCOMPARE(run.status, 0);
        // The damaged metadata does not stop the picture from being burnt.
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/broken.JPG")));
        if (quiet) {
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        } else {
            // Exactly one line: the warning, naming the source.
            QCOMPARE(lines(run.err), QStringList{QStringLiteral("stampel burn: warning: %1: the EXIF block is damaged "
                                                                "and was left out").arg(source)});
        }
    }
}

// The same folder burnt once whole and once as three parts run at the same
// time into one destination gives the same files, byte for byte. The folder
// holds sources that write one name (the same name in two subfolders; a PNG
// and a JPEG of one name written as JPEG), where the later must win in
// every part as in the whole burn.
void TestBurn::shardsTogetherWriteTheWholeBurn()
{
    const QString in = path(QStringLiteral("shard-in"));
    for (const char *folder : {"/one", "/two"})
        QDir().mkpath(in + QLatin1String(folder));
    // The seed rises for every picture, so no two sources share pixels.
    int seed = 0;
    for (int i = 0; i < 8; ++i)
        Png::writeFile(photo(24, 16, ++seed), in + QStringLiteral("/p%1.png").arg(i));
    // Each pass writes three sources to one output name, same%i. The two PNGs share a name, and
    // with --format jpg the JPEG maps to it too. 8 + 4×3 = 20 sources give 8 + 4 = 12 outputs.
    for (int i = 0; i < 4; ++i) {
        Png::writeFile(photo(24, 16, ++seed), in + QStringLiteral("/one/same%1.png").arg(i));
        Png::writeFile(photo(24, 16, ++seed), in + QStringLiteral("/two/same%1.png").arg(i));
        Jpeg::writeFile(photo(24, 16, ++seed), in + QStringLiteral("/two/same%1.jpg").arg(i));
    }
    // No --dest here, because --list needs none; each burn adds its own.
    const QStringList common{"--mark", m_mark, "--format", "jpg", "--recursive", "--quiet", in};

    const QString whole = path(QStringLiteral("shard-whole"));
    const CliRun run = runStampel(QStringList{"burn", "--dest", whole} + common);
    QCOMPARE(run.status, 0);
    // Twelve outputs, as the collisions above reduce 20 sources to 12 names.
    QCOMPARE(entries(whole).size(), 12);

    // What each part takes: together the whole selection, each file once,
    // and no part empty (else this would test less than it says).
    const CliRun list = runStampel(QStringList{"burn", "--list"} + common);
    QCOMPARE(list.status, 0);
    const QStringList all = lines(list.out);
    // --list prints one line for every source, all 20.
    QCOMPARE(all.size(), 20);
    QStringList listed;
    for (int k = 1; k <= 3; ++k) {
        const CliRun part = runStampel(QStringList{"burn", "--list", "--shard", QStringLiteral("%1/3").arg(k)} + common);
        QCOMPARE(part.status, 0);
        QVERIFY2(!part.out.isEmpty(), qPrintable(QStringLiteral("part %1 is empty").arg(k)));
        listed += lines(part.out);
    }
    // With equal counts and equal sets, no file is in two parts and none is left out, provided the
    // whole list holds no duplicates.
    QCOMPARE(listed.size(), all.size());
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(all.begin(), all.end()));

    const QString shards = path(QStringLiteral("shard-parts"));
    QDir().mkpath(shards);
    // Three parts run at the same time into one destination.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int k = 1; k <= 3; ++k) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(QStringLiteral(STAMPELIER_BIN_DIR "/stampel"),
                                QStringList{"burn", "--dest", shards, "--shard", QStringLiteral("%1/3").arg(k)} + common);
    }
    for (auto &process : processes) {
        // Each part gets up to two minutes; a non-zero exit prints the part's standard error.
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    // Same names and the same bytes as the whole burn. So the later colliding source won in every
    // part, whichever part held it.
    QCOMPARE(entries(shards), entries(whole));
    for (const QString &name : entries(whole)) {
        QFile a(whole + QLatin1Char('/') + name);
        QFile b(shards + QLatin1Char('/') + name);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
    }
}

// --list prints the pictures as the burn would take them, in its order,
// writes nothing and needs no stampel or destination; a stampel it is given
// is still checked.
void TestBurn::listsWithoutBurning()
{
    const QString out = path(QStringLiteral("list-out"));
    // No --mark is given. c.bmp is named before the folder that holds it, so it is listed once,
    // first.
    const CliRun run = runStampel({"burn", "--list", "--dest", out, m_photos + QStringLiteral("/c.bmp"), m_photos});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QStringLiteral("stampel burn: warning: %1/notes.txt: not a picture, skipped\n").arg(m_photos));
    QStringList expected{m_photos + QStringLiteral("/c.bmp")};
    // The rest follow in folder order, with c.bmp skipped because it was already taken.
    for (const Files::Entry &entry : Files::list(m_photos)) {
        if (FileSelection::IsImageFile(entry.name) && entry.name != QLatin1String("c.bmp"))
            expected << entry.path;
    }
    QCOMPARE(lines(run.out), expected);
    // Listing must not even create the destination.
    QVERIFY(!QFileInfo::exists(out));

    // Even with --list, a mark file that cannot be found fails with status 1 and lists nothing.
    const CliRun missing = runStampel({"burn", "--list", "--mark", path("missing.bmk"), m_photos});
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(QLatin1String("missing.bmk: no such mark file")), qPrintable(missing.err));
    QVERIFY(missing.out.isEmpty());
}

// More parts than pictures: a part with nothing to burn succeeds.
void TestBurn::emptyPartIsNoError()
{
    const QString out = path(QStringLiteral("empty-part-out"));
    const QString photo = m_photos + QStringLiteral("/a.jpg");
    int emptyParts = 0;
    for (int k = 1; k <= 3; ++k) {
        // One picture split into three parts, each run into the same destination.
        const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, "--shard", QStringLiteral("%1/3").arg(k), photo});
        QCOMPARE(run.status, 0);
        // Every part's summary names its part, even when the part is empty.
        QVERIFY2(run.out.contains(QStringLiteral("(part %1 of 3)").arg(k)), qPrintable(run.out));
        if (run.out.startsWith(QLatin1String("Burnt 0 files")))
            ++emptyParts;
    }
    // Exactly one part took the picture; the other two burnt nothing and still succeeded.
    QCOMPARE(emptyParts, 2);
    QCOMPARE(entries(out), QStringList{"a.JPG"});
}

// Ctrl+C while a burn runs: it stops at once, with status 1 and its reason;
// the files before the one in hand are written whole, in the order given,
// and nothing half-written or temporary is left.
void TestBurn::interruptStopsTheBurn()
{
    const QString in = path(QStringLiteral("interrupt-in"));
    const QString out = path(QStringLiteral("interrupt-out"));
    // Zero-padded two-digit numbers make name order equal index order, from p00 to p59.
    const auto name = [](int i, const char *extension) {
        return QStringLiteral("p%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(QLatin1String(extension));
    };
    QStringList files{in + u'/' + name(0, "png")};
    QVERIFY(QDir().mkpath(in));
    // One 800×600 picture, copied 59 times, so the burn lasts long enough to be interrupted.
    Png::writeFile(photo(800, 600, 4), files.first());
    for (int i = 1; i < 60; ++i) {
        files << in + u'/' + name(i, "png");
        QVERIFY(QFile::copy(files.first(), files.last()));
    }

    QProcess process;
    process.start(QStringLiteral(STAMPELIER_BIN_DIR "/stampel"),
                  QStringList{"burn", "--verbose", "--jobs", "2", "--mark", m_mark, "--dest", out} + files);
    QVERIFY(process.waitForStarted());
    QVERIFY(process.waitForReadyRead(60000)); // the first file is written
    // Sends SIGINT to the child, as Ctrl+C would.
    QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(60000));
    // NormalExit shows that the tool handled the signal and exited itself with 1, rather than
    // being killed by it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("interrupted")), qPrintable(err));

    // Hidden and system entries are listed too, so any temporary or partial file left behind would
    // be counted.
    const QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QVERIFY(!written.isEmpty());
    // At least one file was written, and the burn stopped before its end.
    QVERIFY2(written.size() < files.size(), "the burn ran to its end");
    // Each name must match its index, so the written files form an unbroken run from p00, with no
    // gaps or strays, even with two jobs.
    for (int i = 0; i < written.size(); ++i)
        QCOMPARE(written.at(i), name(i, "PNG"));
}

void TestBurn::keepsJpegQualityWhenAsked()
{
    // The option reaches the engine: the tool writes what the engine writes
    // with it, and something else without it.
    const QString source = m_photos + QStringLiteral("/a.jpg");
    const QString kept = path(QStringLiteral("kept")), plain = path(QStringLiteral("plain"));
    // Both runs start from the same JPEG; only --preserve-jpeg differs between them.
    QCOMPARE(runStampel({"burn", "-q", "--preserve-jpeg", "--mark", m_mark, "--dest", kept, source}).status, 0);
    QCOMPARE(runStampel({"burn", "-q", "--mark", m_mark, "--dest", plain, source}).status, 0);

    TBrandmerk mark;
    mark.LoadFromFile(m_mark);
    // The engine in-process, with the same mark and destination setup and JPEG quality kept.
    BurnEngine engine(mark);
    const QString byEngine = path(QStringLiteral("kept-by-engine"));
    QDir().mkpath(byEngine);
    engine.setDestination(byEngine);
    engine.setKeepJpegQuality(true);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    const QByteArray written = readAll(kept + QStringLiteral("/a.JPG"));
    QVERIFY(!written.isEmpty());
    // The tool's bytes must equal the engine's, and must differ from a run without the option.
    QCOMPARE(written, readAll(byEngine + QStringLiteral("/a.JPG")));
    QVERIFY(written != readAll(plain + QStringLiteral("/a.JPG")));
}

// Generates main, which runs every slot of TestBurn; the definitions below are still members of
// the class.
QTEST_MAIN(TestBurn)
void TestBurn::withoutSmoothEdgesBurnsAsBefore_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("sha256");
    // What the program wrote for these stampels over gradientPhoto() before
    // smooth edges existed. A mark file without the key must go on burning
    // to the byte.
    const QString samples = QStringLiteral(STAMPELIER_BIN_DIR "/markfile/");
    const QString data = QStringLiteral(STAMPELIER_TEST_DATA "/stampel/");
    // Each row holds a mark file, an output format, and the hex SHA-256 expected for burning it
    // over gradientPhoto().
    QTest::newRow("credit line, png") << samples + "Credit line.bmk" << "png"
        << QByteArray("676ad42477aacc0e8bc07e3c76679d59802f647c118b5f6b04abd6cf678d591e");
    QTest::newRow("credit line, jpg") << samples + "Credit line.bmk" << "jpg"
        << QByteArray("12e797f08322cd42d2afd77f2fa300dd0c7b0ea709b0b0154ad7a4b83d6de341");
    QTest::newRow("rights notice, png") << samples + "Rights notice.bmk" << "png"
        << QByteArray("44cbc3ec1dfee6bb8402043ab1e12fea150a9edcfa83bd470c6af6486ba2cece");
    QTest::newRow("rights notice, jpg") << samples + "Rights notice.bmk" << "jpg"
        << QByteArray("2c0270c5b9dd58d8d2306d04f31595d0012fc5d3a4999e317e4f4bb8676514b0");
    QTest::newRow("logo, png") << samples + "Logo.bmk" << "png"
        << QByteArray("95e2150980eae617c13e14b9e1e3af0c1466f14347c41efee21a4773a5a60ebb");
    QTest::newRow("small text, jpg") << data + "small.bmk" << "jpg"
        << QByteArray("af9cd4089efd2a17222bd7b6a06c11adcb08ca6b0978424f4b4122e97bf84af3");
}

void TestBurn::withoutSmoothEdgesBurnsAsBefore()
{
    QFETCH(QString, mark);
    QFETCH(QString, format);
    QFETCH(QByteArray, sha256);
    const QString photoFile = path(QStringLiteral("gradient/photo.bmp"));
    // The gradient photo is written once and then reused by every row.
    if (!QFile::exists(photoFile)) {
        QDir().mkpath(path(QStringLiteral("gradient")));
        Bmp::writeFile(gradientPhoto(), photoFile);
    }
    // The mark file must not mention smooth edges, so the row tests the default.
    QVERIFY(!readAll(mark).contains("smooth"));
    // One destination per mark and format; for example "Credit line.bmk" with png gives
    // "before-Credit linepng".
    const QString out = path(QStringLiteral("before-") + QFileInfo(mark).completeBaseName() + format);
    const CliRun run = runStampel({"burn", "--mark", mark, "--dest", out, "--format", format, "--quiet", photoFile});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The output extension is upper case and follows the chosen format.
    QCOMPARE(sha256Of(out + (format == QLatin1String("png") ? "/photo.PNG" : "/photo.JPG")), sha256);
}

// --smooth switches smooth edges on for the one burn: the result is what the
// model composes with them, and the mark file is left as it was.
void TestBurn::smoothForOneBurn()
{
    const QString mark = path(QStringLiteral("smooth/text.bmk"));
    QDir().mkpath(path(QStringLiteral("smooth")));
    // A text stampel written out in full, so its settings are fixed for this test.
    writeFile(mark, "[brandmerk]\ntype=0\ncolor=16711422\ntransparant=1\nwatermerk=30\ntekst=Smooth\n"
                    "[position]\nanchor=268500992\nleft=5\nbottom=5\n[size]\nwidth=200\nheight=60\n"
                    "[font]\nname=Liberation Sans\ncolor=255\nshadow=1\n[status]\nmodified=0\n");
    // Kept to prove that --smooth leaves the mark file unchanged.
    const QByteArray before = readAll(mark);
    const TSBitmap picture = photo(320, 200, 4);
    const QString photoFile = path(QStringLiteral("smooth/in.png"));
    Png::writeFile(picture, photoFile);

    // The same burn without --smooth, for comparison.
    const CliRun crisp = runStampel({"burn", "--mark", mark, "--dest", path(QStringLiteral("smooth/crisp")),
                                     "--quiet", photoFile});
    QVERIFY2(crisp.status == 0, qPrintable(crisp.err));
    const CliRun smooth = runStampel({"burn", "--mark", mark, "--dest", path(QStringLiteral("smooth/soft")),
                                      "--smooth", "--quiet", photoFile});
    QVERIFY2(smooth.status == 0, qPrintable(smooth.err));
    QCOMPARE(readAll(mark), before);

    TSBitmap written, plain;
    Png::readFile(path(QStringLiteral("smooth/soft/in.PNG")), written);
    Png::readFile(path(QStringLiteral("smooth/crisp/in.PNG")), plain);
    // Smooth edges must change the pixels.
    QVERIFY(!samePixels(written, plain));

    TBrandmerk expected;
    // Loads the same mark, switches smooth edges on in memory, and renders the expected picture.
    // The tool's smooth output must equal it.
    expected.LoadFromFile(mark);
    expected.UseSmoothEdges(true);
    TSBitmap burnt;
    BurnImage(&expected, photoFile, burnt);
    QVERIFY(samePixels(written, burnt));
}

#include "tst_burn.moc"
