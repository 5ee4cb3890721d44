/*
 * Runs BurnEngine with a logo stamp over photos that carry information blocks, then reads each
 * written file back with photoinfo::readInformation and compares its fields, colour profile,
 * comment and orientation. init gives every test function and data row a fresh temporary
 * directory, so no run sees another's output. Recorder gathers the engine's notices, so a test can
 * require none or exactly one. withSegment forges damaged JPEG segments by splicing them into a
 * plain JPEG made here.
 */
#include "burn/burnengine.h"
#include "burn/burnfixtures.h"
#include "burn/burnimage.h"
#include "burn/outputformat.h"
#include "model/photometadata.h"
#include "support/photoinfo.h"

#include <QTemporaryDir>
#include <QTest>

// What a burnt photo keeps of its source's information, read back with
// another program's reader: every field a keeping burn must carry, the
// location a no-location burn must drop, nothing after strip; Orientation 1
// for pixels written upright; no thumbnail of the unmarked photo anywhere in
// the file; the colour profile byte for byte. On both JPEG paths (streamed
// rows and the whole picture), into PNG and back, under several workers, and
// with damaged blocks that must never fail the photo (also where the JPEG's
// blocks are kept; tst_keepjpeg checks the rest of that path).

using namespace burnfixtures;
using photoinfo::Information;

namespace {

// Keeps each notice as "path: text", so a test can check both how many came and which file each
// one names.
struct Recorder : BurnObserver
{
    QStringList notices;
    void notice(int, const QString &path, const QString &text) override { notices << path + QStringLiteral(": ") + text; }
};

// A JPEG segment of `marker` holding `payload`, put right after the start
// of `jpeg`.
QByteArray withSegment(const QByteArray &jpeg, unsigned char marker, const QByteArray &payload)
{
    // The JPEG length field counts its own two bytes plus the payload: a 19-byte payload gives 21,
    // written high byte first as 0x00 0x15.
    const int length = int(payload.size()) + 2;
    // left(2) is the start-of-image marker, so the new segment comes before every existing one;
    // nesting two calls puts the outer call's segment first.
    return jpeg.left(2) + QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + payload
         + jpeg.mid(2);
}


} // namespace

class TestBurnMetadata : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void keepsWhatThePolicySays_data();
    void keepsWhatThePolicySays();
    void survivesJpegToPngAndBack();
    void damagedBlockIsLeftOutWithANotice_data();
    void damagedBlockIsLeftOutWithANotice();
    void bmpAndGifCarryNothing();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // mkpath also succeeds when the folder already exists, so a name may be asked for twice, as
    // bmpAndGifCarryNothing does with "out".
    QString folder(const QString &name) const
    {
        QDir().mkpath(path(name));
        return path(name);
    }
    // A photo of `width` × `height` stored pixels carrying every block of
    // photoinfo::addInformation.
    QString informedPhoto(const QString &name, int width, int height, int orientation)
    {
        const QString file = path(name);
        writePicture(file, photo(width, height, 3));
        // Orientations 5 to 8 swap the axes, so the information records the upright size: 72 × 48
        // stored pixels with orientation 6 are recorded as 48 wide and 72 high.
        const bool sideways = orientation >= 5;
        photoinfo::addInformation(file, orientation, sideways ? height : width, sideways ? width : height);
        return file;
    }
    // Replaced in init before each test; the old QTemporaryDir removes its directory when
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBurnMetadata::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestBurnMetadata::keepsWhatThePolicySays_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<bool>("streaming");

    // The format column holds ints, so each row casts the enum once here and the test casts it
    // back.
    const int jpg = int(OutputFormat::Jpg), png = int(OutputFormat::Png);
    // A JPEG stored on its side is decoded whole; one stored upright streams.
    QTest::newRow("sideways JPEG to JPEG, keep") << "a.jpg" << 6 << jpg << "keep" << 1 << true;
    // Three jobs over three files let several workers burn at once; rows with 1 keep to a single
    // worker.
    QTest::newRow("sideways JPEG to JPEG, no-location") << "a.jpg" << 6 << jpg << "no-location" << 3 << true;
    QTest::newRow("sideways JPEG to JPEG, strip") << "a.jpg" << 6 << jpg << "strip" << 1 << true;
    QTest::newRow("upright JPEG streamed, keep") << "a.jpg" << 1 << jpg << "keep" << 3 << true;
    QTest::newRow("upright JPEG streamed, no-location") << "a.jpg" << 1 << jpg << "no-location" << 1 << true;
    QTest::newRow("upright JPEG streamed, strip") << "a.jpg" << 1 << jpg << "strip" << 3 << true;
    // streaming false forces the whole-picture path even for an upright JPEG, which would
    // otherwise stream.
    QTest::newRow("upright JPEG whole, keep") << "a.jpg" << 1 << jpg << "keep" << 1 << false;
    QTest::newRow("sideways JPEG to PNG, keep") << "a.jpg" << 6 << png << "keep" << 3 << true;
    QTest::newRow("sideways JPEG to PNG, no-location") << "a.jpg" << 6 << png << "no-location" << 1 << true;
    QTest::newRow("sideways JPEG to PNG, strip") << "a.jpg" << 6 << png << "strip" << 1 << true;
    QTest::newRow("PNG to PNG, keep") << "a.png" << 1 << png << "keep" << 1 << true;
    QTest::newRow("PNG to PNG, no-location") << "a.png" << 1 << png << "no-location" << 3 << true;
    QTest::newRow("PNG to PNG, strip") << "a.png" << 1 << png << "strip" << 1 << true;
    QTest::newRow("PNG to JPEG, keep") << "a.png" << 1 << jpg << "keep" << 3 << true;
    QTest::newRow("PNG to JPEG, no-location") << "a.png" << 1 << jpg << "no-location" << 1 << true;
}

void TestBurnMetadata::keepsWhatThePolicySays()
{
    QFETCH(QString, source);
    QFETCH(int, orientation);
    QFETCH(int, format);
    QFETCH(QString, policy);
    QFETCH(int, jobs);
    QFETCH(bool, streaming);

    // Three copies, so that several workers burn at once.
    const QString original = informedPhoto(source, 72, 48, orientation);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        // Each copy gets its own folder and base name (in0/p0.jpg and so on); section('.', 1)
        // keeps the source's extension.
        const QString copy = folder(QStringLiteral("in%1").arg(i)) + QStringLiteral("/p%1.").arg(i) + source.section('.', 1);
        QVERIFY(QFile::copy(original, copy));
        files << copy;
    }
    MetadataPolicy metadata = MetadataPolicy::Keep;
    // The Keep default is overwritten; the test fails here if the policy name is not recognised.
    QVERIFY(metadataPolicyFromName(policy, metadata));
    TBrandmerk stampel;
    logoStampel(stampel, 12, 8, akRight | akBottom);
    BurnEngine engine(stampel);
    const QString out = folder(QStringLiteral("out"));
    engine.setDestination(out);
    engine.setFormat(OutputFormat(format));
    engine.setMetadataPolicy(metadata);
    engine.setJobs(jobs);
    engine.setStreaming(streaming);
    Recorder recorder;
    const BurnResult result = engine.run(files, &recorder);
    QCOMPARE(result.status, BurnResult::Completed);
    QCOMPARE(result.written, 3);
    // Joining the notices into one string makes a failure print every notice text rather than just
    // a count.
    QCOMPARE(recorder.notices.join(QLatin1Char('\n')), QString());

    const bool sideways = orientation >= 5;
    // The burn writes pixels upright, so orientation 6 with 72 × 48 stored pixels must report 48
    // as PixelXDimension.
    const int uprightWidth = sideways ? 48 : 72;
    for (int i = 0; i < 3; ++i) {
        const QString written = destinationPath(out, files[i], OutputFormat(format));
        const Information info = photoinfo::readInformation(written);
        // Searching the raw bytes as well as the parsed information catches a thumbnail the reader
        // would not recognise.
        QVERIFY2(!readAll(written).contains(photoinfo::thumbnailTrace()), "the unmarked thumbnail is still in the file");
        QVERIFY(!info.thumbnail);
        QCOMPARE(info.countWithPrefix(QStringLiteral("Exif.Thumbnail.")), 0);
        // Under strip nothing may remain: no fields, no profile, no comment; the upright and
        // location checks below do not apply.
        if (metadata == MetadataPolicy::Strip) {
            QCOMPARE(info.fields, (QMap<QString, QString>()));
            QVERIFY(info.icc.isEmpty());
            QVERIFY(info.comment.isEmpty());
            continue;
        }
        // Kept: the camera, the photographer's rights and caption, the profile.
        QCOMPARE(photoinfo::keptFieldsAmiss(info), QStringList());
        QCOMPARE(info.value(QStringLiteral("Exif.Photo.PixelXDimension")), QString::number(uprightWidth));
        QCOMPARE(info.icc, photoinfo::iccProfile());
        // A JPEG has comments only: a PNG's description has no place there.
        const bool commentKept = source.endsWith(QLatin1String(".jpg")) || format == int(OutputFormat::Png);
        QCOMPARE(info.comment, commentKept ? photoinfo::comment() : QString());
        // Written upright.
        QCOMPARE(info.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
        QCOMPARE(info.value(QStringLiteral("Xmp.tiff.Orientation")), QStringLiteral("1"));

        // Each location key must be present exactly when the policy is keep and absent otherwise.
        for (const QString &key : photoinfo::locationKeys())
            QVERIFY2(info.has(key) == (metadata == MetadataPolicy::Keep), qPrintable(key));
        if (metadata == MetadataPolicy::NoLocation)
            QCOMPARE(info.countWithPrefix(QStringLiteral("Exif.GPSInfo.")), 0);
    }
}

// Each type holds the blocks its own way (eXIf, iCCP and iTXt in PNG; APP1,
// APP2 and APP13 in JPEG): a photo taken through PNG and back keeps them all.
void TestBurnMetadata::survivesJpegToPngAndBack()
{
    const QString source = informedPhoto(QStringLiteral("a.jpg"), 64, 40, 6);
    TBrandmerk stampel;
    logoStampel(stampel, 12, 8, akRight | akBottom);
    BurnEngine engine(stampel);
    const QString png = folder(QStringLiteral("png"));
    engine.setDestination(png);
    engine.setFormat(OutputFormat::Png);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    const QString jpg = folder(QStringLiteral("jpg"));
    engine.setDestination(jpg);
    engine.setFormat(OutputFormat::Jpg);
    // The first run wrote a.PNG into the png folder; the same engine, given a new destination and
    // format, burns that file back to JPEG.
    QCOMPARE(engine.run({png + QStringLiteral("/a.PNG")}).status, BurnResult::Completed);

    const Information before = photoinfo::readInformation(source);
    const Information after = photoinfo::readInformation(jpg + QStringLiteral("/a.JPG"));
    for (auto it = before.fields.begin(); it != before.fields.end(); ++it) {
        // Thumbnail, orientation and dimension fields are rewritten by the burn (orientation 6
        // becomes 1, the upright width becomes 40), so only the rest must match unchanged.
        if (it.key().startsWith(QLatin1String("Exif.Thumbnail.")) || it.key().contains(QLatin1String("Orientation"))
            || it.key().contains(QLatin1String("Dimension")))
            continue;
        QVERIFY2(after.has(it.key()), qPrintable(it.key()));
        QCOMPARE(after.value(it.key()), it.value());
    }
    QCOMPARE(after.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
    QCOMPARE(after.icc, photoinfo::iccProfile());
    QCOMPARE(after.comment, photoinfo::comment());
    QVERIFY(!after.thumbnail);
}

void TestBurnMetadata::damagedBlockIsLeftOutWithANotice_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("format");
    // Selects the path where the source JPEG's blocks are kept, which tst_keepjpeg covers further.
    QTest::addColumn<bool>("keepJpeg"); // "Keep JPEG quality"

    // The length is given explicitly because the two zero bytes would end a plain C-string copy.
    const QByteArray exif("Exif\0\0", 6);
    const int jpg = int(OutputFormat::Jpg), png = int(OutputFormat::Png);
    // 0xE1 is the JPEG APP1 marker, where EXIF lives; 0xE2 below is APP2, which holds colour
    // profiles.
    QTest::newRow("EXIF without a TIFF header") << 0xE1 << exif + "no TIFF here at all" << "EXIF" << jpg << false;
    QTest::newRow("EXIF whose directory lies past its end")
        << 0xE1 << exif + QByteArray("II*\0\xF0\xFF\0\0", 8) + QByteArray(16, '\0') << "EXIF" << png << false;
    QTest::newRow("EXIF whose entries are cut short")
        << 0xE1 << exif + QByteArray("MM\0*\0\0\0\x08\0\x40", 10) + QByteArray(20, '\x7F') << "EXIF" << jpg << false;
    QTest::newRow("colour profile of two chunks, one missing")
        << 0xE2 << QByteArray("ICC_PROFILE\0\x01\x02", 14) + photoinfo::iccProfile().left(200) << "colour profile"
        << jpg << false;
    QTest::newRow("colour profile that is no profile")
        << 0xE2 << QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(300, 'x') << "colour profile" << png << false;
    QTest::newRow("EXIF without a TIFF header, JPEG quality kept")
        << 0xE1 << exif + "no TIFF here at all" << "EXIF" << jpg << true;
    QTest::newRow("colour profile that is no profile, JPEG quality kept")
        << 0xE2 << QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(300, 'x') << "colour profile" << jpg << true;
}

// The photo is burnt and written all the same, with the damaged block left
// out, the sound ones kept, and a notice that names the file.
void TestBurnMetadata::damagedBlockIsLeftOutWithANotice()
{
    QFETCH(int, marker);
    QFETCH(QByteArray, payload);
    QFETCH(QString, notice);
    QFETCH(int, format);
    QFETCH(bool, keepJpeg);

    const QString plain = path(QStringLiteral("plain.jpg"));
    // A plain JPEG from Jpeg::writeFile, so the only EXIF or profile in the source is the damaged
    // one spliced in below.
    Jpeg::writeFile(photo(40, 30, 1), plain);
    const QString source = folder(QStringLiteral("in")) + QStringLiteral("/damaged.jpg");
    const QByteArray comment("kept all the same");
    // The inner call adds a comment segment (0xFE); the outer puts the damaged block before it.
    // The comment must survive to show that sound blocks are still kept.
    writeFile(source, withSegment(withSegment(readAll(plain), 0xFE, comment), (unsigned char)marker, payload));

    TBrandmerk stampel;
    logoStampel(stampel, 12, 8, akRight | akBottom);
    BurnEngine engine(stampel);
    const QString out = folder(QStringLiteral("out"));
    engine.setDestination(out);
    engine.setFormat(OutputFormat(format));
    engine.setKeepJpegQuality(keepJpeg);
    Recorder recorder;
    const BurnResult result = engine.run({source}, &recorder);
    QCOMPARE(result.status, BurnResult::Completed);
    QCOMPARE(result.written, 1);
    // Exactly one notice: the damaged block is reported once, and nothing else in the file may
    // produce a notice.
    QCOMPARE(recorder.notices.size(), 1);
    // The notice must begin with the source path, as Recorder formats it.
    QVERIFY2(recorder.notices[0].startsWith(source + QStringLiteral(": ")), qPrintable(recorder.notices[0]));
    QVERIFY2(recorder.notices[0].contains(notice), qPrintable(recorder.notices[0]));

    const QString written = destinationPath(out, source, OutputFormat(format));
    TSBitmap picture;
    // Decoding the output shows the picture itself was written whole at its 40 × 30 size despite
    // the damage.
    decodeImage(written, picture);
    QCOMPARE(QSize(picture.width(), picture.height()), QSize(40, 30));
    const Information info = photoinfo::readInformation(written);
    // No EXIF field at all: the damaged block is left out rather than repaired or partly copied.
    QCOMPARE(info.countWithPrefix(QStringLiteral("Exif.")), 0);
    QVERIFY(info.icc.isEmpty());
    QCOMPARE(info.comment, QString::fromLatin1(comment));
}

void TestBurnMetadata::bmpAndGifCarryNothing()
{
    const QString source = informedPhoto(QStringLiteral("a.jpg"), 40, 30, 1);
    TBrandmerk stampel;
    logoStampel(stampel, 12, 8, akRight | akBottom);
    BurnEngine engine(stampel);
    // One engine and one "out" folder serve both formats; only the format changes between runs.
    for (OutputFormat format : {OutputFormat::Bmp, OutputFormat::Gif}) {
        const QString out = folder(QStringLiteral("out"));
        engine.setDestination(out);
        engine.setFormat(format);
        Recorder recorder;
        QCOMPARE(engine.run({source}, &recorder).status, BurnResult::Completed);
        // Leaving the information out of BMP and GIF must not raise a notice.
        QCOMPARE(recorder.notices, QStringList());
        const QByteArray written = readAll(destinationPath(out, source, format));
        // Both strings are values that informedPhoto's information blocks carry; the raw bytes are
        // searched because these formats have no place for such blocks.
        QVERIFY(!written.contains("Proefcamera"));
        QVERIFY(!written.contains("Anna de Vries"));
    }
}

QTEST_MAIN(TestBurnMetadata)
#include "tst_burnmetadata.moc"
