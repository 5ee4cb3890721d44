// `stampel burn` with today's photo types and output options: .jpeg, .jpe
// and .jfif photos and photos known by their content, TIFF, WebP, HEIC and
// AVIF in and out with --quality, --resize, --rename, and --keep-going over
// a damaged file.

#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "model/codecs/heifcodec.h"
#include "support/cli.h"
#include "support/pixels.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace burnfixtures;

namespace {

// The mean absolute difference of two pictures' channels outside `skip`.
double meanErrorOutside(const TSBitmap &a, const TSBitmap &b, const QRect &skip)
{
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (skip.contains(x, y))
                continue;
            const TColor p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(colorRed(p) - colorRed(q)) + std::abs(colorGreen(p) - colorGreen(q))
                + std::abs(colorBlue(p) - colorBlue(q));
            count += 3;
        }
    return count ? sum / double(count) : 0.0;
}

// Soft colours a lossy codec keeps well.
TSBitmap softPhoto(int width, int height)
{
    TSBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *p = b.scanLine(y) + 3 * x;
            p[0] = (unsigned char)(60 + x * 2);
            p[1] = (unsigned char)(90 + y * 2);
            p[2] = (unsigned char)(150 - x - y);
        }
    return b;
}

} // namespace

class TestBurnFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void jpegNamesAndContentAreBurnt();
    void writesAndReadsEachNewType_data();
    void writesAndReadsEachNewType();
    void keepGoingPastADamagedFile();
    void renames();
    void resizes();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QString m_mark;
};

void TestBurnFormats::initTestCase()
{
    TBrandmerk stampel;
    logoStampel(stampel, 10, 8, akRight | akBottom, 2, 30);
    m_mark = path(QStringLiteral("mark.bmk"));
    stampel.SaveToFile(m_mark);
}

// Named or in a folder, every usual JPEG extension in either case is burnt,
// and so is a photo without an extension; other files are reported, not
// passed over in silence.
void TestBurnFormats::jpegNamesAndContentAreBurnt()
{
    const QString in = path(QStringLiteral("jpegs"));
    QDir().mkpath(in);
    const QStringList names{"a.jpeg", "b.JPEG", "c.jpe", "d.JFIF", "IMG_0005"};
    for (const QString &name : names)
        Jpeg::writeFile(photo(40, 30), in + QLatin1Char('/') + name);
    writeFile(in + QStringLiteral("/readme.txt"), "notes");

    QStringList named;
    for (const QString &name : names)
        named << in + QLatin1Char('/') + name;
    const CliRun one = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", path("named")} + named);
    QCOMPARE(one.status, 0);
    QVERIFY2(one.err.isEmpty(), qPrintable(one.err));
    const QStringList expected{"IMG_0005.JPG", "a.JPG", "b.JPG", "c.JPG", "d.JPG"};
    QCOMPARE(entries(path("named")), expected);

    const CliRun folder = runStampel({"burn", "--mark", m_mark, "--dest", path("folder"), in});
    QCOMPARE(folder.status, 0);
    QCOMPARE(entries(path("folder")), expected);
    QCOMPARE(folder.err, QStringLiteral("stampel burn: warning: %1/readme.txt: not a picture, skipped\n").arg(in));
}

void TestBurnFormats::writesAndReadsEachNewType_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<double>("bound"); // mean error outside the stampel
    QTest::newRow("tiff") << "tiff" << ".TIF" << 0.0;
    QTest::newRow("webp") << "webp" << ".WEBP" << 2.5;
    QTest::newRow("heic") << "heic" << ".HEIC" << 3.0;
    QTest::newRow("avif") << "avif" << ".AVIF" << 3.0;
}

// A PNG burnt into each type: the written file reads back with the source's
// pixels outside the stampel (exactly for TIFF), and burnt again from that
// type (keep) it stays in its type.
void TestBurnFormats::writesAndReadsEachNewType()
{
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QFETCH(double, bound);
    if ((format == QLatin1String("heic") || format == QLatin1String("avif"))
        && !Heif::canWrite(format == QLatin1String("avif")))
        QSKIP("this system's libheif has no encoder for the type");
    const QString in = path(QStringLiteral("soft-") + format);
    QDir().mkpath(in);
    const QString source = in + QStringLiteral("/photo.png");
    Png::writeFile(softPhoto(64, 48), source);
    const QString out = path(QStringLiteral("out-") + format);
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", out, "--format", format, "--quality", "95", source});
    QCOMPARE(run.status, 0);
    QCOMPARE(entries(out), QStringList{QStringLiteral("photo") + extension});

    TSBitmap original, burnt;
    decodeImage(source, original);
    const DecodedImage decoded = decodeImage(out + QStringLiteral("/photo") + extension, burnt);
    QCOMPARE(burnt.width(), 64);
    QCOMPARE(burnt.height(), 48);
    QVERIFY(decoded.kind != ImageKind::None);
    // The stampel sits at the bottom right, 2 pixels in.
    const QRect stampel(64 - 12 - 4, 48 - 10 - 4, 16, 14);
    const double error = meanErrorOutside(burnt, original, stampel);
    QVERIFY2(error <= bound, qPrintable(QString::number(error)));

    const QString again = path(QStringLiteral("again-") + format);
    const CliRun keep = runStampel({"burn", "--mark", m_mark, "--dest", again, out});
    QCOMPARE(keep.status, 0);
    QCOMPARE(entries(again), QStringList{QStringLiteral("photo") + extension});
}

// Without --keep-going the damaged file ends the burn; with it, the files
// after it are burnt, the failure is reported as it happens and listed at
// the end, and the exit status is 1.
void TestBurnFormats::keepGoingPastADamagedFile()
{
    const QString in = path(QStringLiteral("mixed"));
    QDir().mkpath(in);
    Jpeg::writeFile(photo(30, 20), in + QStringLiteral("/1.jpg"));
    writeFile(in + QStringLiteral("/2.jpg"), QByteArray("\xFF\xD8\xFF\xE0 damaged beyond repair", 27));
    Png::writeFile(photo(30, 20, 3), in + QStringLiteral("/3.png"));
    const QStringList files{in + QStringLiteral("/1.jpg"), in + QStringLiteral("/2.jpg"), in + QStringLiteral("/3.png")};

    const CliRun stop = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", path("stop"), "-j", "1"} + files);
    QCOMPARE(stop.status, 1);
    QCOMPARE(entries(path("stop")), QStringList{"1.JPG"});

    const CliRun going = runStampel(QStringList{"burn", "--keep-going", "--mark", m_mark, "--dest", path("going")} + files);
    QCOMPARE(going.status, 1);
    QCOMPARE(entries(path("going")), (QStringList{"1.JPG", "3.PNG"}));
    QVERIFY2(going.err.contains(QStringLiteral("Unable to read %1").arg(files[1])), qPrintable(going.err));
    QVERIFY2(going.out.contains(QLatin1String("Burnt 2 of 3 files")), qPrintable(going.out));
    QVERIFY2(going.out.contains(QLatin1String("1 failed")), qPrintable(going.out));
}

// Names come from the template, with the written type's extension; two
// photos that would get one name are refused before anything is written.
void TestBurnFormats::renames()
{
    const QString in = path(QStringLiteral("rename"));
    QDir().mkpath(in);
    Jpeg::writeFile(photo(30, 20), in + QStringLiteral("/x.jpg"));
    Png::writeFile(photo(24, 18, 1), in + QStringLiteral("/y.png"));
    const QStringList files{in + QStringLiteral("/x.jpg"), in + QStringLiteral("/y.png")};

    const CliRun run = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", path("renamed"), "--rename",
                                              "web-{n:3}-{name}-{width}x{height}-{camera|nocamera}"}
                                  + files);
    QCOMPARE(run.status, 0);
    QCOMPARE(entries(path("renamed")), (QStringList{"web-001-x-30x20-nocamera.JPG", "web-002-y-24x18-nocamera.PNG"}));

    const CliRun clash = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", path("clash"), "--format", "png",
                                                "--rename", "same"}
                                    + files);
    QCOMPARE(clash.status, 2);
    QVERIFY2(clash.err.contains(QLatin1String("the name same.PNG")), qPrintable(clash.err));
    QVERIFY(!QFileInfo::exists(path("clash")) || entries(path("clash")).isEmpty());

    const CliRun unknown = runStampel(QStringList{"burn", "--mark", m_mark, "--dest", path("bad"), "--rename", "{shot}"} + files);
    QCOMPARE(unknown.status, 2);
    QVERIFY2(unknown.err.contains(QLatin1String("unknown field {shot}")), qPrintable(unknown.err));
}

// The longer side becomes N, a smaller photo keeps its size, and keeping a
// JPEG's blocks cannot be combined with a new size.
void TestBurnFormats::resizes()
{
    const QString in = path(QStringLiteral("resize"));
    QDir().mkpath(in);
    Jpeg::writeFile(photo(120, 80), in + QStringLiteral("/wide.jpg"));
    Png::writeFile(photo(30, 60), in + QStringLiteral("/tall.png"));
    Png::writeFile(photo(20, 10), in + QStringLiteral("/small.png"));
    const CliRun run = runStampel({"burn", "--mark", m_mark, "--dest", path("resized"), "--resize", "48", in});
    QCOMPARE(run.status, 0);
    const auto sizeOf = [&](const QString &name) {
        TSBitmap b;
        decodeImage(path("resized/") + name, b);
        return QSize(b.width(), b.height());
    };
    QCOMPARE(sizeOf("wide.JPG"), QSize(48, 32));
    QCOMPARE(sizeOf("tall.PNG"), QSize(24, 48));
    QCOMPARE(sizeOf("small.PNG"), QSize(20, 10));

    const CliRun refused = runStampel({"burn", "--mark", m_mark, "--dest", path("never"), "--resize", "48",
                                       "--preserve-jpeg", in});
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(QLatin1String("--preserve-jpeg")), qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(path("never")));
}

QTEST_GUILESS_MAIN(TestBurnFormats)
#include "tst_burnformats.moc"
