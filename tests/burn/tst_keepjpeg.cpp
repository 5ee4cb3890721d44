// "Keep JPEG quality": a JPEG burnt into a JPEG keeps every block the stampel
// does not touch. The photos are made here with libjpeg itself in every
// layout that matters, and the results are read back through libjpeg's
// coefficient interface, independently of the code under test.

#include "burn/burnengine.h"
#include "burn/burnimage.h"
#include "burnfixtures.h"
#include "model/codecs/codecs.h"
#include "model/codecs/jpegblockeditor.h"
#include "model/codecs/jpegdecoder.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "support/burnoracle.h"
#include "support/jpegblocks.h"
#include "support/photoinfo.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <memory>

#include <jpeglib.h>

using namespace burnfixtures;

namespace {

struct Layout
{
    int h = 2, v = 2;         // luma sampling (chroma 1 × 1)
    bool gray = false;
    bool progressive = false;
    int restart = 0;          // MCUs between restart markers
    bool arithmetic = false;
    bool cmyk = false;
    int orientation = 1;      // EXIF orientation, none for 1
    int quality = 85;
    bool optimize = false;    // Huffman tables made for the picture
    std::map<int, JHUFF_TBL> acTables; // by number, in place of libjpeg's
};

// An APP1 payload with an EXIF block that holds the orientation among other
// entries, little-endian, as cameras write it.
QByteArray exifPayload(int orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](int v) { tiff += char(v & 0xFF), tiff += char(v >> 8 & 0xFF); };
    auto u32 = [&](quint32 v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
    u16(2);
    u16(0x010F), u16(2), u32(4), tiff += QByteArray("Cam", 4);
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
    u32(0);
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray makeJpeg(const TSBitmap &picture, const Layout &layout)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(picture.width());
    cinfo.image_height = JDIMENSION(picture.height());
    cinfo.input_components = layout.cmyk ? 4 : 3;
    cinfo.in_color_space = layout.cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    if (layout.gray)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (!layout.gray && !layout.cmyk) {
        cinfo.comp_info[0].h_samp_factor = layout.h;
        cinfo.comp_info[0].v_samp_factor = layout.v;
    }
    cinfo.restart_interval = unsigned(layout.restart);
    cinfo.arith_code = layout.arithmetic;
    cinfo.optimize_coding = layout.optimize;
    if (layout.progressive)
        jpeg_simple_progression(&cinfo);
    for (const auto &[number, table] : layout.acTables) {
        JHUFF_TBL *&to = cinfo.ac_huff_tbl_ptrs[number];
        if (!to)
            to = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&cinfo));
        *to = table;
        cinfo.optimize_coding = FALSE;
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (layout.orientation != 1) {
        const QByteArray exif = exifPayload(layout.orientation);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.constData()),
                          unsigned(exif.size()));
    }
    std::vector<unsigned char> row(size_t(picture.width()) * 4);
    for (int y = 0; y < picture.height(); ++y) {
        const unsigned char *bgr = picture.scanLine(y);
        JSAMPROW r = const_cast<JSAMPROW>(bgr);
        if (layout.cmyk) {
            for (int x = 0; x < picture.width(); ++x)
                for (int c = 0; c < 4; ++c)
                    row[size_t(4 * x + c)] = c < 3 ? bgr[3 * x + c] : 255;
            r = row.data();
        }
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray data(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return data;
}

// The AC tables libjpeg makes for `picture` in `layout`, by number.
std::map<int, JHUFF_TBL> madeAcTables(const TSBitmap &picture, Layout layout)
{
    layout.optimize = true;
    const QByteArray made = makeJpeg(picture, layout);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(made.constData()), static_cast<unsigned long>(made.size()));
    jpeg_read_header(&cinfo, TRUE);
    std::map<int, JHUFF_TBL> result;
    for (int number = 0; number < NUM_HUFF_TBLS; ++number)
        if (cinfo.ac_huff_tbl_ptrs[number]) {
            result[number] = *cinfo.ac_huff_tbl_ptrs[number];
            result[number].sent_table = FALSE;
        }
    jpeg_destroy_decompress(&cinfo);
    return result;
}

// The n-th of the AC symbols no block of an 8-bit photo has: values of more
// than 10 bits.
UINT8 unusedSymbol(int n)
{
    return UINT8((n / 5) << 4 | (11 + n % 5));
}

// The AC tables libjpeg makes for `picture` in `layout`, filled up as a
// large photo's are: a code of each length after their longest, up to 16
// bits, for symbols no block has, so that a symbol they lack gets a code
// only by splitting one. The all-1s code stays free, as the format wants.
std::map<int, JHUFF_TBL> fullAcTables(const TSBitmap &picture, const Layout &layout)
{
    std::map<int, JHUFF_TBL> result = madeAcTables(picture, layout);
    for (auto &[number, table] : result) {
        int count = 0, last = 0;
        for (int length = 1; length <= 16; ++length) {
            count += table.bits[length];
            last = table.bits[length] ? length : last;
        }
        for (int length = last + 1, unused = 0; length <= 16; ++length, ++unused) {
            ++table.bits[length];
            table.huffval[count++] = unusedSymbol(unused);
        }
    }
    return result;
}

// Decodes `data` whole with libjpeg and returns how many warnings it gave
// (damaged data, extra bytes before a marker...), -1 when it failed.
int warningsDecoding(const QByteArray &data)
{
    QuietJpegErrors errors;
    jpeg_decompress_struct cinfo;
    cinfo.err = installQuietErrors(errors);
    jpeg_create_decompress(&cinfo);
    std::vector<unsigned char> row; // before the jump's target, so that it ends as ever
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const int warnings = int(errors.pub.num_warnings);
    jpeg_destroy_decompress(&cinfo);
    return warnings;
}

// What the block editor made of a photo whose blocks under `changed`
// (stored pixels) were given other pixels, as the burn uses it.
struct Edited
{
    QByteArray file;
    QRect area;
    TSBitmap decoded;  // what decode() gave for the area
    TSBitmap replaced; // what replace() was given
    bool copied = false;
    bool keptTables = false;
};

// The pixels put in: the decoded ones turned to their negative (`fill` 0),
// a flat grey of `fill` (above 0), or black and white stripes (below 0).
// A sequential photo of several hundred kilobytes.
QByteArray goodLargeJpeg()
{
    Layout layout;
    layout.quality = 100;
    return makeJpeg(photo(1024, 768, 4), layout);
}

// The same from an editor already opened; `afterRead` runs right after the
// blocks are read.
Edited editOpened(JpegBlockEditor &editor, const QRect &changed, int fill = 0,
                  const PhotoMetadata &metadata = PhotoMetadata(), const std::function<void()> &afterRead = {})
{
    Edited result;
    editor.readBlocks();
    if (afterRead)
        afterRead();
    result.area = editor.blockArea(changed);
    editor.decode(result.area, result.decoded);
    result.replaced = result.decoded;
    const QRect local = changed.translated(-result.area.topLeft()) & QRect(QPoint(0, 0), result.area.size());
    for (int y = local.top(); y <= local.bottom(); ++y)
        for (int x = 3 * local.left(); x < 3 * (local.right() + 1); ++x) {
            unsigned char &value = result.replaced.scanLine(y)[x];
            value = static_cast<unsigned char>(fill > 0 ? fill : fill < 0 ? (x / 9 + y) % 3 * 127 : 255 - value);
        }
    editor.replace(result.replaced, result.area, changed);
    QBuffer buffer(&result.file);
    buffer.open(QIODevice::WriteOnly);
    editor.write(buffer, QStringLiteral("out.jpg"), metadata);
    result.copied = editor.usedCodedDataCopy();
    result.keptTables = editor.keptHuffmanTables();
    editor.finish();
    return result;
}

Edited editBlocks(const QByteArray &source, const QRect &changed, int fill = 0,
                  const PhotoMetadata &metadata = PhotoMetadata())
{
    JpegBlockEditor editor;
    editor.openMemory(source, QStringLiteral("photo.jpg"));
    return editOpened(editor, changed, fill, metadata);
}

// The Huffman codes a JPEG file's DHT segments define, by table (class <<
// 4 | number) and symbol: (code, length). The last definition counts.
std::map<int, std::map<int, std::pair<unsigned, int>>> huffmanCodes(const QByteArray &file)
{
    std::map<int, std::map<int, std::pair<unsigned, int>>> result;
    const auto byte = [&](qsizetype i) { return i < file.size() ? int(static_cast<unsigned char>(file[i])) : -1; };
    qsizetype p = 2;
    while (byte(p) == 0xFF && byte(p + 1) != 0xDA && byte(p + 1) >= 0) {
        const qsizetype length = byte(p + 2) << 8 | byte(p + 3);
        if (byte(p + 1) == 0xC4) {
            for (qsizetype q = p + 4; q < p + 2 + length;) {
                auto &table = result[byte(q)];
                table.clear();
                qsizetype symbol = q + 17;
                unsigned code = 0;
                for (int bits = 1; bits <= 16; ++bits, code <<= 1)
                    for (int i = 0; i < byte(q + bits); ++i)
                        table[byte(symbol++)] = {code++, bits};
                q = symbol;
            }
        }
        p += 2 + length;
    }
    return result;
}

// How far two pictures lie apart within `rect`, by channel.
struct Difference
{
    int largest = 0;
    double mean = 0;
};

Difference difference(const TSBitmap &a, const TSBitmap &b, const QRect &rect)
{
    Difference result;
    qint64 sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(a.scanLine(y)[3 * x + c]) - int(b.scanLine(y)[3 * x + c]));
                result.largest = std::max(result.largest, d);
                sum += d;
            }
    result.mean = double(sum) / (3.0 * rect.width() * rect.height());
    return result;
}

class Notices : public BurnObserver
{
public:
    QStringList texts;
    void notice(int, const QString &path, const QString &text) override { texts << path + QStringLiteral(": ") + text; }
};

// The stored photo of the tests: 101 × 70, so that its last MCU column and
// row are partial, and the stampel at the bottom right reaches into them.
constexpr int kStoredWidth = 101, kStoredHeight = 70;

} // namespace

class TestKeepJpeg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void blocksOutsideTheStampelStay_data();
    void blocksOutsideTheStampelStay();
    void stampelBesideThePhotoKeepsEveryBlock_data();
    void stampelBesideThePhotoKeepsEveryBlock();
    void unsupportedFilesFallBackWithANotice_data();
    void unsupportedFilesFallBackWithANotice();
    void damagedFilesFailAndLeaveNothing_data();
    void damagedFilesFailAndLeaveNothing();
    void everyNumberOfJobsWritesTheSameFiles();
    void keepsTheInformationThePolicySays_data();
    void keepsTheInformationThePolicySays();
    void codedDataIsCopiedAroundTheChange_data();
    void codedDataIsCopiedAroundTheChange();
    void splitCodesKeepTheOthersBits_data();
    void splitCodesKeepTheOthersBits();
    void tablesLackingACodeFallBack_data();
    void tablesLackingACodeFallBack();
    void headerSegmentsStayButTheMetadata();
    void damagedCodedDataFails_data();
    void damagedCodedDataFails();
    void damagedCopiesOfTheFuzzSeedsEndInAFileOrAnError();
    void sourceCutShortWhileEditing_data();
    void sourceCutShortWhileEditing();

private:
    BurnResult burn(const QStringList &files, const QString &destination, bool keep, int jobs = 1,
                    BurnObserver *observer = nullptr, MetadataPolicy metadata = MetadataPolicy::Keep);
    std::unique_ptr<QTemporaryDir> m_temporary;
    QDir m_dir;
    TBrandmerk m_stampel;
};

void TestKeepJpeg::init()
{
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
    m_dir.setPath(m_temporary->path());
    // 20 × 12, anchored bottom right two pixels from the edges, its
    // background keyed out and 30 % see-through.
    logoStampel(m_stampel, 20, 12, akRight | akBottom);
}

BurnResult TestKeepJpeg::burn(const QStringList &files, const QString &destination, bool keep, int jobs,
                              BurnObserver *observer, MetadataPolicy metadata)
{
    QDir().mkpath(destination);
    BurnEngine engine(m_stampel);
    engine.setDestination(destination);
    engine.setFormat(OutputFormat::Jpg);
    engine.setJobs(jobs);
    engine.setKeepJpegQuality(keep);
    engine.setMetadataPolicy(metadata);
    return engine.run(files, observer);
}

void TestKeepJpeg::blocksOutsideTheStampelStay_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("restart");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRect>("stored"); // where the stampel lies in the stored picture
    QTest::addColumn<bool>("optimized");

    // Upright, the stampel covers (79, 56)-(98, 67) of a 101 × 70 photo and
    // (48, 87)-(67, 98) of a 70 × 101 one (orientations 5 to 8).
    const QRect bottomRight(QPoint(79, 56), QPoint(98, 67));
    QTest::newRow("baseline 4:2:0") << 2 << 2 << false << false << 0 << 1 << bottomRight << false;
    QTest::newRow("baseline 4:4:4") << 1 << 1 << false << false << 0 << 1 << bottomRight << false;
    QTest::newRow("baseline 4:2:2") << 2 << 1 << false << false << 0 << 1 << bottomRight << false;
    QTest::newRow("progressive 4:2:0") << 2 << 2 << false << true << 0 << 1 << bottomRight << false;
    QTest::newRow("grayscale") << 1 << 1 << true << false << 0 << 1 << bottomRight << false;
    QTest::newRow("grayscale, progressive") << 1 << 1 << true << true << 0 << 1 << bottomRight << false;
    // Tables made for the photo lack the symbols it did not use.
    QTest::newRow("tables made for the photo") << 2 << 2 << false << false << 0 << 1 << bottomRight << true;
    QTest::newRow("grayscale, tables made for the photo") << 1 << 1 << true << false << 0 << 1 << bottomRight << true;
    QTest::newRow("restart markers, tables made for the photo") << 2 << 2 << false << false << 3 << 1 << bottomRight << true;
    QTest::newRow("restart markers") << 2 << 2 << false << false << 2 << 1 << bottomRight << false;
    QTest::newRow("orientation 2") << 2 << 2 << false << false << 0 << 2 << QRect(QPoint(2, 56), QPoint(21, 67)) << false;
    QTest::newRow("orientation 3") << 2 << 2 << false << false << 0 << 3 << QRect(QPoint(2, 2), QPoint(21, 13)) << false;
    QTest::newRow("orientation 4") << 2 << 2 << false << false << 0 << 4 << QRect(QPoint(79, 2), QPoint(98, 13)) << false;
    QTest::newRow("orientation 5") << 2 << 2 << false << false << 0 << 5 << QRect(QPoint(87, 48), QPoint(98, 67)) << false;
    QTest::newRow("orientation 6") << 2 << 2 << false << false << 0 << 6 << QRect(QPoint(87, 2), QPoint(98, 21)) << false;
    QTest::newRow("orientation 7") << 2 << 2 << false << false << 0 << 7 << QRect(QPoint(2, 2), QPoint(13, 21)) << false;
    QTest::newRow("orientation 8") << 2 << 2 << false << false << 0 << 8 << QRect(QPoint(2, 48), QPoint(13, 67)) << false;
    QTest::newRow("orientation 6, 4:4:4") << 1 << 1 << false << false << 0 << 6
                                          << QRect(QPoint(87, 2), QPoint(98, 21)) << false;
}

void TestKeepJpeg::blocksOutsideTheStampelStay()
{
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(bool, gray);
    QFETCH(bool, progressive);
    QFETCH(int, restart);
    QFETCH(int, orientation);
    QFETCH(QRect, stored);
    QFETCH(bool, optimized);

    Layout layout;
    layout.h = h, layout.v = v, layout.gray = gray, layout.progressive = progressive, layout.optimize = optimized;
    layout.restart = restart, layout.orientation = orientation;
    const QString source = m_dir.filePath(QStringLiteral("photo.jpg"));
    writeFile(source, makeJpeg(photo(kStoredWidth, kStoredHeight, 3), layout));
    const QString out = m_dir.filePath(QStringLiteral("out"));
    const BurnResult result = burn({source}, out, true);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.status, BurnResult::Completed);
    const QString written = out + QStringLiteral("/photo.JPG");

    // Blocks: the same everywhere outside the stampel's MCUs, and changed
    // under it.
    const Coefficients before = readCoefficients(source);
    const Coefficients after = readCoefficients(written);
    QVERIFY(!after.progressive); // a progressive photo is written sequential
    const QRect mcus = mcuAligned(stored, QSize(8 * before.maxH, 8 * before.maxV));
    int inside = 0, outside = 0;
    compareBlocks(before, after, mcus, inside, outside);
    QCOMPARE(outside, 0);
    QVERIFY(inside > 0);

    // Seen upright, the file is the ordinary burn, to within one encoding
    // at the photo's quality under the stampel.
    TSBitmap expected, got;
    BurnImage(&m_stampel, source, expected);
    const Jpeg::Info info = Jpeg::readFile(written, got);
    QCOMPARE(info.orientation, orientation);
    QCOMPARE(info.grayscale, gray);
    QCOMPARE(QSize(got.width(), got.height()), QSize(expected.width(), expected.height()));
    const QRect stampel(QPoint(got.width() - 22, got.height() - 14), QSize(20, 12));
    // The yardstick: the ordinary burn encoded once in the photo's layout.
    // Upright (and transposed) the two are alike to the value. Where the
    // photo is stored turned or mirrored, its blocks and chroma samples lie
    // elsewhere on the stampel than in an upright encoding, hence the
    // leeway; a stampel burnt mirrored or a pixel off lies far outside it.
    Layout upright = layout;
    upright.orientation = 1;
    TSBitmap once;
    Jpeg::readMemory(makeJpeg(expected, upright), QStringLiteral("the yardstick"), once);
    const Difference ours = difference(expected, got, stampel), yardstick = difference(expected, once, stampel);
    const QString detail = QStringLiteral("largest %1 and mean %2 against %3 and %4")
                               .arg(ours.largest).arg(ours.mean).arg(yardstick.largest).arg(yardstick.mean);
    QVERIFY2(ours.largest <= yardstick.largest * 3 / 2, qPrintable(detail));
    QVERIFY2(ours.mean <= yardstick.mean * 1.5, qPrintable(detail));
}

void TestKeepJpeg::stampelBesideThePhotoKeepsEveryBlock_data()
{
    QTest::addColumn<bool>("optimized");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("standard tables") << false << false;
    QTest::newRow("tables made for the photo") << true << false;
    QTest::newRow("progressive") << true << true;
}

void TestKeepJpeg::stampelBesideThePhotoKeepsEveryBlock()
{
    QFETCH(bool, optimized);
    QFETCH(bool, progressive);
    // Pushed past the edge, the stampel touches nothing: the photo is
    // written with every coefficient it had.
    m_stampel.SetRight(500);
    Layout layout;
    layout.optimize = optimized;
    layout.progressive = progressive;
    const QString source = m_dir.filePath(QStringLiteral("photo.jpg"));
    const QByteArray original = makeJpeg(photo(kStoredWidth, kStoredHeight, 1), layout);
    writeFile(source, original);
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QCOMPARE(burn({source}, out, true).status, BurnResult::Completed);
    const QByteArray written = readAll(out + QStringLiteral("/photo.JPG"));
    int inside = 0, outside = 0;
    compareBlocks(readCoefficients(source), readCoefficients(out + QStringLiteral("/photo.JPG")), QRect(), inside,
                  outside);
    QCOMPARE(inside + outside, 0);
    // A sequential photo keeps its tables, and with them the very bytes of
    // the picture data; a progressive photo gets tables made anew: its size
    // stays about the same.
    if (!progressive)
        QCOMPARE(written.mid(written.indexOf("\xFF\xDA")), original.mid(original.indexOf("\xFF\xDA")));
    else
        QVERIFY2(written.size() <= original.size() * 103 / 100 + 2 * (162 + 12),
                 qPrintable(QStringLiteral("%1 bytes from %2").arg(written.size()).arg(original.size())));
}

void TestKeepJpeg::unsupportedFilesFallBackWithANotice_data()
{
    QTest::addColumn<bool>("arithmetic");
    QTest::addColumn<bool>("cmyk");
    QTest::addColumn<bool>("zeroStep");
    QTest::addColumn<QString>("why");
    QTest::newRow("arithmetic coding") << true << false << false << QStringLiteral("arithmetic coding");
    QTest::newRow("CMYK") << false << true << false << QStringLiteral("CMYK colours");
    // libjpeg reads such a photo, but would divide by the step to encode.
    QTest::newRow("a quantization step of zero") << false << false << true << QStringLiteral("step of zero");
}

void TestKeepJpeg::unsupportedFilesFallBackWithANotice()
{
    QFETCH(bool, arithmetic);
    QFETCH(bool, cmyk);
    QFETCH(bool, zeroStep);
    QFETCH(QString, why);
    Layout layout;
    layout.arithmetic = arithmetic;
    layout.cmyk = cmyk;
    const QString source = m_dir.filePath(QStringLiteral("odd.jpg"));
    QByteArray file = makeJpeg(photo(48, 40, 2), layout);
    if (zeroStep)
        file[file.indexOf("\xFF\xDB") + 5 + 63] = 0; // the highest frequency of the first table
    writeFile(source, file);

    Notices notices;
    QCOMPARE(burn({source}, m_dir.filePath(QStringLiteral("kept")), true, 1, &notices).status,
             BurnResult::Completed);
    QCOMPARE(notices.texts.size(), 1);
    QVERIFY2(notices.texts[0].startsWith(source + QStringLiteral(": ")) && notices.texts[0].contains(why),
             qPrintable(notices.texts[0]));
    // Burnt as it is without the option: the very same file.
    QCOMPARE(burn({source}, m_dir.filePath(QStringLiteral("plain")), false).status, BurnResult::Completed);
    QCOMPARE(readAll(m_dir.filePath(QStringLiteral("kept/odd.JPG"))),
             readAll(m_dir.filePath(QStringLiteral("plain/odd.JPG"))));
}

void TestKeepJpeg::damagedFilesFailAndLeaveNothing_data()
{
    QTest::addColumn<int>("keep"); // bytes of the file kept
    const int size = int(makeJpeg(photo(64, 48, 4), Layout()).size());
    QTest::newRow("header only") << 200;
    QTest::newRow("cut in the picture data") << size / 2;
    QTest::newRow("the last byte of picture data gone") << size - 3;
}

void TestKeepJpeg::damagedFilesFailAndLeaveNothing()
{
    QFETCH(int, keep);
    const QString source = m_dir.filePath(QStringLiteral("cut.jpg"));
    writeFile(source, makeJpeg(photo(64, 48, 4), Layout()).left(keep));
    const QString out = m_dir.filePath(QStringLiteral("out"));
    const BurnResult result = burn({source}, out, true);
    QCOMPARE(result.status, BurnResult::Failed);
    QVERIFY2(result.error.contains(source), qPrintable(result.error));
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestKeepJpeg::everyNumberOfJobsWritesTheSameFiles()
{
    // Two sources of one name in different folders: the later one in the
    // selection wins, whatever the number of jobs.
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        const QString folder = m_dir.filePath(QStringLiteral("in%1").arg(i));
        QDir().mkpath(folder);
        Layout layout;
        layout.progressive = i % 2;
        layout.orientation = 1 + i;
        files << folder + QStringLiteral("/p%1.jpg").arg(i % 4);
        writeFile(files.last(), makeJpeg(photo(90 + i, 60, i), layout));
    }
    const QString one = m_dir.filePath(QStringLiteral("one")), three = m_dir.filePath(QStringLiteral("three"));
    QCOMPARE(burn(files, one, true, 1).status, BurnResult::Completed);
    QCOMPARE(burn(files, three, true, 3).status, BurnResult::Completed);
    const QStringList names = QDir(one).entryList(QDir::Files);
    QCOMPARE(names.size(), 4);
    QCOMPARE(QDir(three).entryList(QDir::Files), names);
    for (const QString &name : names)
        QCOMPARE(readAll(three + QLatin1Char('/') + name), readAll(one + QLatin1Char('/') + name));
    TSBitmap last;
    QCOMPARE(Jpeg::readFile(one + QStringLiteral("/p0.JPG"), last).width, 60); // the fifth file, 94 × 60 on its side
}

void TestKeepJpeg::keepsTheInformationThePolicySays_data()
{
    QTest::addColumn<QString>("policy");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<int>("jobs");
    QTest::newRow("keep") << "keep" << false << 1;
    QTest::newRow("no-location") << "no-location" << false << 2;
    QTest::newRow("strip") << "strip" << false << 1;
    // Its pixels stay gray, and so its gray profile still fits them.
    QTest::newRow("grayscale, keep") << "keep" << true << 2;
}

// The blocks are kept, and the information as the policy says, as on any
// other path: every field of the camera, the photographer and the place (but
// the place under no-location), the colour profile byte for byte, no
// thumbnail of the unmarked photo. The pixels stay in the frame they were
// stored in, so the photo's own Orientation stays too, under strip as well,
// where it is all that is left.
void TestKeepJpeg::keepsTheInformationThePolicySays()
{
    QFETCH(QString, policy);
    QFETCH(bool, gray);
    QFETCH(int, jobs);
    MetadataPolicy metadata = MetadataPolicy::Keep;
    QVERIFY(metadataPolicyFromName(policy, metadata));

    // Stored on its side (6), as a camera held upright stores it; two
    // copies, so that two workers take one each.
    Layout layout;
    layout.gray = gray;
    const QByteArray profile = gray ? photoinfo::grayIccProfile() : photoinfo::iccProfile();
    const QString source = m_dir.filePath(QStringLiteral("photo.jpg"));
    writeFile(source, makeJpeg(photo(kStoredWidth, kStoredHeight, 5), layout));
    photoinfo::addInformation(source, 6, kStoredHeight, kStoredWidth, profile);
    QStringList files{source};
    QDir().mkpath(m_dir.filePath(QStringLiteral("second")));
    files << m_dir.filePath(QStringLiteral("second/other.jpg"));
    QVERIFY(QFile::copy(source, files.last()));
    const QString out = m_dir.filePath(QStringLiteral("out"));
    Notices notices;
    const BurnResult result = burn(files, out, true, jobs, &notices, metadata);
    QCOMPARE(result.error, QString());
    QCOMPARE(result.written, 2);
    QCOMPARE(notices.texts.join(u'\n'), QString());

    const Coefficients before = readCoefficients(source);
    for (const QString &name : {QStringLiteral("photo.JPG"), QStringLiteral("other.JPG")}) {
        const QString written = out + QLatin1Char('/') + name;
        // Upright, the stampel lies at the bottom right: in the stored
        // frame, at the right and the top.
        int inside = 0, outside = 0;
        compareBlocks(before, readCoefficients(written),
                      mcuAligned(QRect(QPoint(87, 2), QPoint(98, 21)), QSize(8 * before.maxH, 8 * before.maxV)),
                      inside, outside);
        QCOMPARE(outside, 0);
        QVERIFY(inside > 0);

        const photoinfo::Information info = photoinfo::readInformation(written);
        QVERIFY2(!readAll(written).contains(photoinfo::thumbnailTrace()), "the unmarked thumbnail is still in the file");
        QVERIFY(!info.thumbnail);
        QCOMPARE(info.countWithPrefix(QStringLiteral("Exif.Thumbnail.")), 0);
        QCOMPARE(info.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("6"));
        TSBitmap shown;
        QCOMPARE(Jpeg::readFile(written, shown).orientation, 6);
        QCOMPARE(QSize(shown.width(), shown.height()), QSize(kStoredHeight, kStoredWidth));
        if (metadata == MetadataPolicy::Strip) {
            QCOMPARE(info.fields.keys(), QStringList{QStringLiteral("Exif.Image.Orientation")});
            QVERIFY(info.icc.isEmpty());
            QVERIFY(info.comment.isEmpty());
            continue;
        }
        QCOMPARE(photoinfo::keptFieldsAmiss(info), QStringList());
        // The dimensions are those of the stored picture, as the tag says.
        QCOMPARE(info.value(QStringLiteral("Exif.Photo.PixelXDimension")), QString::number(kStoredWidth));
        QCOMPARE(info.value(QStringLiteral("Xmp.tiff.Orientation")), QStringLiteral("6"));
        QCOMPARE(info.icc, profile);
        QCOMPARE(info.comment, photoinfo::comment());
        for (const QString &key : photoinfo::locationKeys())
            QVERIFY2(info.has(key) == (metadata == MetadataPolicy::Keep), qPrintable(key));
        if (metadata == MetadataPolicy::NoLocation)
            QCOMPARE(info.countWithPrefix(QStringLiteral("Exif.GPSInfo.")), 0);
    }
}

void TestKeepJpeg::damagedCopiesOfTheFuzzSeedsEndInAFileOrAnError()
{
    // The JPEG fuzzer's seeds (every layout, and the ones this path hands
    // back to the ordinary burn) burn; copies cut short or with bytes
    // changed end in a written file or in an error naming the file, never
    // in a crash or a file left behind.
    const QDir seeds(QStringLiteral(STAMPELIER_TEST_DATA "/fuzz-seeds/jpeg"));
    const QStringList names = seeds.entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        const QByteArray original = readAll(seeds.filePath(name));
        const QString out = m_dir.filePath(QStringLiteral("out-") + name);
        QCOMPARE(burn({seeds.filePath(name)}, out, true).status, BurnResult::Completed);
        QList<QByteArray> damaged;
        for (const qsizetype cut : {original.size() / 4, original.size() / 2, original.size() - 10})
            damaged << original.left(cut);
        for (int i = 1; i <= 16; ++i) {
            QByteArray changed = original;
            changed[i * (original.size() - 1) / 17] = char(changed[i * (original.size() - 1) / 17] ^ 0x5A);
            damaged << changed;
        }
        for (int k = 0; k < damaged.size(); ++k) {
            const QString source = m_dir.filePath(QStringLiteral("damaged.jpg"));
            writeFile(source, damaged[k]);
            const QString into = m_dir.filePath(QStringLiteral("damaged-%1-%2").arg(name).arg(k));
            const BurnResult result = burn({source}, into, true);
            const QStringList left = QDir(into).entryList(QDir::Files | QDir::Hidden);
            if (result.status == BurnResult::Failed) {
                QVERIFY2(result.error.contains(source), qPrintable(result.error));
                QVERIFY2(left.isEmpty(), qPrintable(name + QStringLiteral(": ") + left.join(u' ')));
            } else {
                QCOMPARE(result.status, BurnResult::Completed);
                QCOMPARE(left, QStringList{QStringLiteral("damaged.JPG")});
            }
        }
    }
}

void TestKeepJpeg::codedDataIsCopiedAroundTheChange_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<int>("restart");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("changed"); // stored pixels
    QTest::addColumn<bool>("optimized"); // Huffman tables made for the photo

    // 101 × 70: at 4:2:0 seven MCUs across and five down, the last column
    // 5 pixels wide and the last row 6 pixels high.
    const QSize size(kStoredWidth, kStoredHeight);
    const QRect topLeft(0, 0, 20, 12), topRight(81, 0, 20, 12), bottomLeft(0, 58, 20, 12),
        bottomRight(81, 58, 20, 12), middle(40, 30, 20, 12);
    QTest::newRow("4:2:0, bottom right") << 2 << 2 << false << 0 << size << bottomRight << false;
    QTest::newRow("4:2:0, top left") << 2 << 2 << false << 0 << size << topLeft << false;
    QTest::newRow("4:2:0, top right") << 2 << 2 << false << 0 << size << topRight << false;
    QTest::newRow("4:2:0, bottom left") << 2 << 2 << false << 0 << size << bottomLeft << false;
    QTest::newRow("4:2:0, middle") << 2 << 2 << false << 0 << size << middle << false;
    QTest::newRow("4:2:0, left edge") << 2 << 2 << false << 0 << size << QRect(0, 30, 20, 12) << false;
    QTest::newRow("4:2:0, right edge") << 2 << 2 << false << 0 << size << QRect(81, 30, 20, 12) << false;
    QTest::newRow("4:2:0, top edge") << 2 << 2 << false << 0 << size << QRect(40, 0, 20, 12) << false;
    QTest::newRow("4:2:0, bottom edge") << 2 << 2 << false << 0 << size << QRect(40, 58, 20, 12) << false;
    QTest::newRow("4:2:0, the last pixel") << 2 << 2 << false << 0 << size << QRect(100, 69, 1, 1) << false;
    QTest::newRow("4:2:0, three MCU rows") << 2 << 2 << false << 0 << size << QRect(30, 10, 20, 40) << false;
    QTest::newRow("4:2:0, the whole photo") << 2 << 2 << false << 0 << size << QRect(QPoint(0, 0), size) << false;
    QTest::newRow("4:2:0, larger photo") << 2 << 2 << false << 0 << QSize(203, 150) << QRect(90, 70, 20, 12) << false;
    // 25 MCUs across: the change lies past the walk's notes of the row.
    const QSize wide(400, 60);
    const QRect farRight(300, 20, 40, 12);
    QTest::newRow("wide photo, far right") << 2 << 2 << false << 0 << wide << farRight << false;
    QTest::newRow("wide photo, restart every 3 MCUs") << 2 << 2 << false << 3 << wide << farRight << false;
    QTest::newRow("wide photo, restart every 8 MCUs") << 2 << 2 << false << 8 << wide << farRight << false;
    QTest::newRow("wide photo, own tables") << 2 << 2 << false << 0 << wide << farRight << true;
    QTest::newRow("4:2:2, bottom right") << 2 << 1 << false << 0 << size << bottomRight << false;
    QTest::newRow("4:2:2, top left") << 2 << 1 << false << 0 << size << topLeft << false;
    QTest::newRow("4:4:4, bottom right") << 1 << 1 << false << 0 << size << bottomRight << false;
    QTest::newRow("4:4:4, middle") << 1 << 1 << false << 0 << size << middle << false;
    QTest::newRow("grayscale, bottom right") << 1 << 1 << true << 0 << size << bottomRight << false;
    QTest::newRow("grayscale, top left") << 1 << 1 << true << 0 << size << topLeft << false;
    QTest::newRow("grayscale, middle") << 1 << 1 << true << 0 << size << middle << false;
    QTest::newRow("restart every MCU, middle") << 2 << 2 << false << 1 << size << middle << false;
    QTest::newRow("restart every MCU, bottom right") << 2 << 2 << false << 1 << size << bottomRight << false;
    QTest::newRow("restart every 3 MCUs, top left") << 2 << 2 << false << 3 << size << topLeft << false;
    QTest::newRow("restart every 3 MCUs, bottom right") << 2 << 2 << false << 3 << size << bottomRight << false;
    QTest::newRow("restart every 10 MCUs, across rows") << 2 << 2 << false << 10 << size << middle << false;
    QTest::newRow("restart every 4 MCUs, grayscale") << 1 << 1 << true << 4 << size << middle << false;
    QTest::newRow("restart every 2 MCUs, 4:4:4, top right") << 1 << 1 << false << 2 << size << topRight << false;
    // Tables made for the photo give all their code space away: what the
    // new blocks need and they lack gets codes split off rare ones.
    QTest::newRow("own tables, 4:2:0, bottom right") << 2 << 2 << false << 0 << size << bottomRight << true;
    QTest::newRow("own tables, 4:2:0, middle") << 2 << 2 << false << 0 << size << middle << true;
    QTest::newRow("own tables, 4:2:0, top left") << 2 << 2 << false << 0 << size << topLeft << true;
    QTest::newRow("own tables, 4:2:0, larger photo")
        << 2 << 2 << false << 0 << QSize(203, 150) << QRect(90, 70, 20, 12) << true;
    QTest::newRow("own tables, 4:4:4, middle") << 1 << 1 << false << 0 << size << middle << true;
    QTest::newRow("own tables, 4:4:4, top right") << 1 << 1 << false << 0 << size << topRight << true;
    QTest::newRow("own tables, grayscale, middle") << 1 << 1 << true << 0 << size << middle << true;
    QTest::newRow("own tables, grayscale, bottom right") << 1 << 1 << true << 0 << size << bottomRight << true;
    QTest::newRow("own tables, restart every MCU, middle") << 2 << 2 << false << 1 << size << middle << true;
    QTest::newRow("own tables, restart every 3 MCUs, top left") << 2 << 2 << false << 3 << size << topLeft << true;
    QTest::newRow("own tables, restart every 10 MCUs, across rows")
        << 2 << 2 << false << 10 << size << middle << true;
    QTest::newRow("own tables, restart every 4 MCUs, grayscale") << 1 << 1 << true << 4 << size << middle << true;
}

void TestKeepJpeg::codedDataIsCopiedAroundTheChange()
{
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(bool, gray);
    QFETCH(int, restart);
    QFETCH(QSize, size);
    QFETCH(QRect, changed);
    QFETCH(bool, optimized);
    Layout layout;
    layout.h = h, layout.v = v, layout.gray = gray, layout.restart = restart, layout.optimize = optimized;
    const QByteArray source = makeJpeg(photo(size.width(), size.height(), 5), layout);
    const Edited edited = editBlocks(source, changed);
    // The coded data is copied, with the photo's tables or codes split off
    // them.
    QVERIFY(edited.copied);
    QVERIFY(edited.keptTables);

    // decode() gives what the whole photo decodes to there, chroma
    // smoothing across the area's edges included.
    TSBitmap whole;
    Jpeg::readMemory(source, QStringLiteral("photo.jpg"), whole);
    const QRect area = edited.area;
    for (int y = 0; y < area.height(); ++y)
        QVERIFY2(std::memcmp(edited.decoded.scanLine(y), whole.scanLine(area.top() + y) + 3 * area.left(),
                             size_t(area.width()) * 3)
                     == 0,
                 qPrintable(QStringLiteral("row %1 of the area").arg(y)));

    // Every block outside the area is the photo's; libjpeg reads the file
    // without a warning (no extra or missing bits, restart markers in
    // order), and the new pixels are there.
    int inside = 0, outside = 0;
    compareBlocks(readCoefficientsOf(source), readCoefficientsOf(edited.file), area, inside, outside);
    QCOMPARE(outside, 0);
    QVERIFY(inside > 0);
    QCOMPARE(warningsDecoding(edited.file), 0);
    TSBitmap expected = whole, got;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(expected.scanLine(area.top() + y) + 3 * area.left(), edited.replaced.scanLine(y),
                    size_t(area.width()) * 3);
    Jpeg::readMemory(edited.file, QStringLiteral("out.jpg"), got);
    // The yardstick: the expected picture encoded once in the photo's
    // layout (its chroma sampling blurs the edges of the change alike).
    TSBitmap once;
    Jpeg::readMemory(makeJpeg(expected, layout), QStringLiteral("the yardstick"), once);
    const Difference ours = difference(expected, got, changed), yardstick = difference(expected, once, changed);
    const QString detail = QStringLiteral("largest %1 and mean %2 against %3 and %4")
                               .arg(ours.largest).arg(ours.mean).arg(yardstick.largest).arg(yardstick.mean);
    QVERIFY2(ours.largest <= yardstick.largest * 3 / 2 + 2, qPrintable(detail));
    QVERIFY2(ours.mean <= yardstick.mean * 1.5 + 0.5, qPrintable(detail));
}

void TestKeepJpeg::splitCodesKeepTheOthersBits_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<int>("restart");
    QTest::addColumn<QRect>("changed");
    QTest::addColumn<bool>("full"); // else the tables have codes to spare
    QTest::newRow("4:2:0, middle") << 2 << 2 << false << 0 << QRect(40, 30, 20, 12) << true;
    QTest::newRow("4:2:0, top left, restart markers") << 2 << 2 << false << 2 << QRect(0, 0, 20, 12) << true;
    QTest::newRow("4:4:4, bottom right") << 1 << 1 << false << 0 << QRect(81, 58, 20, 12) << true;
    QTest::newRow("grayscale, middle") << 1 << 1 << true << 0 << QRect(40, 30, 20, 12) << true;
    QTest::newRow("spare codes, 4:2:0, middle") << 2 << 2 << false << 0 << QRect(40, 30, 20, 12) << false;
    QTest::newRow("spare codes, restart markers") << 2 << 2 << false << 2 << QRect(0, 0, 20, 12) << false;
}

void TestKeepJpeg::splitCodesKeepTheOthersBits()
{
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(bool, gray);
    QFETCH(int, restart);
    QFETCH(QRect, changed);
    QFETCH(bool, full);
    // Sharp stripes on a smooth photo need symbols its own tables lack;
    // full tables have no code left for them, others give them codes of 16
    // bits they have to spare.
    Layout layout;
    layout.h = h, layout.v = v, layout.gray = gray, layout.restart = restart;
    const TSBitmap picture = photo(kStoredWidth, kStoredHeight, 2);
    if (full)
        layout.acTables = fullAcTables(picture, layout);
    else
        layout.optimize = true;
    const QByteArray source = makeJpeg(picture, layout);
    const Edited edited = editBlocks(source, changed, -1);
    QVERIFY(edited.copied);
    QCOMPARE(warningsDecoding(edited.file), 0);
    int inside = 0, outside = 0;
    compareBlocks(readCoefficientsOf(source), readCoefficientsOf(edited.file), edited.area, inside, outside);
    QCOMPARE(outside, 0);
    QVERIFY(inside > 0);

    // Every code of the photo keeps its bits, but for the split ones, which
    // gain a 0 bit for each split (a symbol no block holds may be split
    // again); the new codes are split codes with a 1 bit, so no code is the
    // start of another or all 1-bits.
    const auto before = huffmanCodes(source), after = huffmanCodes(edited.file);
    int split = 0, added = 0;
    for (const auto &[table, codes] : after) {
        const QString name = QStringLiteral("table %1").arg(table, 2, 16);
        const auto old = before.find(table);
        QVERIFY2(old != before.end(), qPrintable(name));
        for (const auto &[symbol, code] : old->second) {
            QVERIFY2(codes.count(symbol), qPrintable(name));
            const auto now = codes.at(symbol);
            if (now != code) {
                const int gained = now.second - code.second;
                QVERIFY2(gained > 0 && now.first == code.first << gained, qPrintable(name));
                ++split;
            }
        }
        std::vector<std::pair<unsigned, int>> all;
        for (const auto &[symbol, code] : codes) {
            added += old->second.count(symbol) ? 0 : 1;
            QVERIFY2(code.first != (1u << code.second) - 1, qPrintable(name));
            all.push_back(code);
        }
        for (const auto &a : all)
            for (const auto &b : all)
                if (a != b && a.second <= b.second)
                    QVERIFY2(b.first >> (b.second - a.second) != a.first, qPrintable(name));
    }
    QCOMPARE(after.size(), before.size());
    QVERIFY(added > 0);
    if (full)
        QVERIFY(split >= 1 && split <= added);
    else
        QCOMPARE(split, 0);
}

void TestKeepJpeg::tablesLackingACodeFallBack_data()
{
    QTest::addColumn<int>("restart");
    QTest::newRow("without restart markers") << 0;
    QTest::newRow("with restart markers") << 2;
}

void TestKeepJpeg::tablesLackingACodeFallBack()
{
    QFETCH(int, restart);
    // A gray photo of one 8 x 8 tile over and over, in more MCUs than the
    // walk follows a split symbol through, with a full AC table whose codes
    // of 9 bits and more are all of symbols every block holds: none of
    // them can be split for the symbols the stripes need, and a short code
    // is never split.
    TSBitmap tiled(512, 264);
    for (int y = 0; y < tiled.height(); ++y)
        for (int x = 0; x < 3 * tiled.width(); ++x)
            tiled.scanLine(y)[x] = static_cast<unsigned char>((x / 3 % 8 * 37 + y % 8 * 91 + (x / 3 % 8) * (y % 8) * 13) % 256);
    Layout layout;
    layout.gray = true;
    layout.restart = restart;
    JHUFF_TBL full = madeAcTables(tiled, layout).at(0); // the symbols the tile has
    std::vector<UINT8> used;
    for (int length = 1, i = 0; length <= 16; ++length)
        for (int k = 0; k < full.bits[length]; ++k, ++i)
            if ((full.huffval[i] & 15) <= 10)
                used.push_back(full.huffval[i]);
    QVERIFY2(used.size() >= 8, qPrintable(QString::number(used.size())));
    // Lengths 1 to 8 for symbols no block has; then one code of each length
    // from 9 to 16 (255 of the 65535 sixteenths of a bit left), split until
    // there is one for every symbol used.
    std::vector<int> lengths{9, 10, 11, 12, 13, 14, 15, 16};
    while (lengths.size() < used.size()) {
        const auto shortest = std::min_element(lengths.begin(), lengths.end());
        QVERIFY(*shortest < 16);
        ++*shortest;
        lengths.push_back(*shortest);
    }
    std::sort(lengths.begin(), lengths.end());
    full = JHUFF_TBL();
    int count = 0;
    for (int length = 1; length <= 8; ++length, ++count) {
        full.bits[length] = 1;
        full.huffval[count] = unusedSymbol(count);
    }
    for (size_t i = 0; i < used.size(); ++i, ++count) {
        ++full.bits[lengths[i]];
        full.huffval[count] = used[i];
    }
    layout.acTables = {{0, full}};
    const QByteArray source = makeJpeg(tiled, layout);
    const QRect changed(20, 16, 20, 12);
    const Edited edited = editBlocks(source, changed, -1);
    // Every block is coded again, by libjpeg, with the photo's tables
    // completed; every block but the stampel's is the photo's.
    QVERIFY(!edited.copied);
    QVERIFY(edited.keptTables);
    int inside = 0, outside = 0;
    compareBlocks(readCoefficientsOf(source), readCoefficientsOf(edited.file), edited.area, inside, outside);
    QCOMPARE(outside, 0);
    QVERIFY(inside > 0);
    QCOMPARE(warningsDecoding(edited.file), 0);
}

// The segments of a JPEG file before its picture data: marker and payload.
QList<QPair<int, QByteArray>> segmentsOf(const QByteArray &file)
{
    QList<QPair<int, QByteArray>> result;
    qsizetype p = 2;
    while (p + 4 <= file.size() && uchar(file[p]) == 0xFF) {
        const int marker = uchar(file[p + 1]);
        const int length = uchar(file[p + 2]) << 8 | uchar(file[p + 3]);
        result.append({marker, file.mid(p + 4, length - 2)});
        if (marker == 0xDA)
            break;
        p += 2 + length;
    }
    return result;
}

QByteArray segment(int marker, const QByteArray &payload)
{
    const int length = int(payload.size()) + 2;
    return QByteArray(1, char(0xFF)) + char(marker) + char(length >> 8) + char(length & 0xFF) + payload;
}

void TestKeepJpeg::headerSegmentsStayButTheMetadata()
{
    // After the JFIF header: a camera's EXIF block, a colour profile, a
    // comment, and an Adobe header (which says how the colours are coded).
    const QByteArray plain = makeJpeg(photo(64, 48, 6), Layout());
    const QByteArray adobe("Adobe\0\x64\0\0\0\0\x01", 12);
    const QByteArray source = plain.left(20) + segment(0xE1, exifPayload(1)) + segment(0xE2, "ICC_PROFILE\0\x01\x01xyz")
        + segment(0xFE, "a comment") + segment(0xEE, adobe) + plain.mid(20);
    QCOMPARE(segmentsOf(source).at(0).first, 0xE0);
    const QByteArray exif = exifPayload(6);
    PhotoMetadata metadata;
    metadata.exif = exif.mid(6); // without "Exif\0\0"
    const Edited edited = editBlocks(source, QRect(10, 10, 20, 12), 0, metadata);
    QVERIFY(edited.copied);

    // The given EXIF block replaces the photo's metadata; everything else
    // is the photo's, segment for segment.
    QList<QPair<int, QByteArray>> expected;
    for (const auto &s : segmentsOf(source))
        if (s.first <= 0xE0 || s.first == 0xEE) // tables, frame, scan header; JFIF and Adobe
            expected.append(s);
    expected.insert(1, {0xE1, exif});
    QCOMPARE(segmentsOf(edited.file), expected);
    QCOMPARE(warningsDecoding(edited.file), 0);
}

void TestKeepJpeg::damagedCodedDataFails_data()
{
    QTest::addColumn<QByteArray>("file");
    Layout layout;
    layout.restart = 2;
    const QByteArray good = makeJpeg(photo(64, 48, 4), layout);
    const qsizetype scan = good.indexOf("\xFF\xDA");
    const qsizetype middle = (scan + good.size()) / 2;
    QByteArray badCode = good;
    qsizetype at = middle;
    while (badCode[at - 1] == char(0xFF))
        ++at;
    badCode.replace(at, 6, QByteArray("\xFF\x00\xFF\x00\xFF\x00", 6)); // 24 one-bits: no code
    QByteArray wrongRestart = good;
    const qsizetype restart = wrongRestart.indexOf("\xFF\xD1", scan);
    QVERIFY(restart > 0);
    wrongRestart[restart + 1] = char(0xD5);
    QByteArray endInside = good;
    endInside.replace(at, 2, QByteArray("\xFF\xD9", 2));

    QTest::newRow("cut in the coded data") << good.left(middle);
    QTest::newRow("the end marker missing") << good.left(good.size() - 2);
    QTest::newRow("a code no table has") << badCode;
    QTest::newRow("a restart marker out of order") << wrongRestart;
    QTest::newRow("the end marker inside the coded data") << endInside;
}

void TestKeepJpeg::damagedCodedDataFails()
{
    QFETCH(QByteArray, file);
    try {
        editBlocks(file, QRect(40, 30, 20, 12));
        QFAIL("damaged coded data was taken");
    } catch (const StampelError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("photo.jpg")), qPrintable(e.message()));
    }
}

// Another program cuts the photo short while the editor has it open. Cut
// before the blocks are read, the photo is damaged and fails with an error
// naming it; cut after, the editor has what it needs and writes the same
// file as from the whole photo. Never a crash (a mapped file cut short
// kills the process at the first byte past its new end).
void TestKeepJpeg::sourceCutShortWhileEditing_data()
{
    QTest::addColumn<bool>("afterRead");
    QTest::addColumn<qint64>("keep");
    const QByteArray good = goodLargeJpeg();
    const qint64 scan = good.indexOf("\xFF\xDA");
    QTest::newRow("to nothing before the blocks are read") << false << qint64(0);
    QTest::newRow("in the coded data before the blocks are read") << false << (scan + good.size()) / 2;
    QTest::newRow("to nothing after the blocks are read") << true << qint64(0);
    QTest::newRow("in the coded data after the blocks are read") << true << (scan + good.size()) / 2;
}

void TestKeepJpeg::sourceCutShortWhileEditing()
{
    QFETCH(bool, afterRead);
    QFETCH(qint64, keep);
    const QByteArray good = goodLargeJpeg();
    // More than libjpeg's read buffer holds, so that a cut before the
    // blocks are read reaches it too.
    QVERIFY(good.size() > 4 * 64 * 1024);
    const QRect changed(400, 300, 40, 24);
    const Edited whole = editBlocks(good, changed);
    QVERIFY(whole.copied);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(good) == good.size());
    out.close();
    JpegBlockEditor editor;
    editor.openFile(file);
    const auto cut = [&] { QVERIFY(QFile::resize(file, keep)); };
    if (!afterRead)
        cut();
    try {
        const Edited edited = editOpened(editor, changed, 0, PhotoMetadata(), afterRead ? cut : std::function<void()>());
        QVERIFY2(afterRead, "a photo cut short was taken");
        QVERIFY(edited.file == whole.file);
    } catch (const StampelError &e) {
        QVERIFY2(!afterRead, qPrintable(e.message()));
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestKeepJpeg)
#include "tst_keepjpeg.moc"
