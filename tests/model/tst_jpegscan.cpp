/*
 * Builds sequential JPEGs with libjpeg in several layouts and checks JpegScan against libjpeg's
 * own reading. readCoefficientsOf and the other helpers in the support header provide that
 * reading. Header holds a decompressor that has read the file's header, which JpegScan::open takes
 * together with the bytes. blockRow gives the scan's DCT blocks, changes() lists edited blocks,
 * and write() rebuilds the coded data. An unchanged write must reproduce the original from the
 * scan marker on, and an edited one must change only the edited block. Files libjpeg would read
 * differently, or damaged ones, must make open fail.
 */
#include "model/codecs/jpegscan.h"
#include "support/jpegcoefficients.h"

#include <QTest>

#include <cstdlib>
#include <vector>

// The walk of a sequential photo's coded data, against libjpeg's reading of
// the same file: the coefficients it gives, the file it writes back, and the
// photos it must leave to libjpeg.

namespace {

// Rows fill these fields in declaration order: width, height, gray, h, v, restart, optimize,
// progressive.
struct Layout
{
    int width = 64, height = 48;
    bool gray = false;
    int h = 2, v = 2; // luma sampling (chroma 1 × 1)
    int restart = 0;  // MCUs between restart markers
    bool optimize = false;
    bool progressive = false;
};

// A picture with edges and noise, so that many codes are used.
QByteArray makeJpeg(const Layout &layout)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(layout.width);
    cinfo.image_height = JDIMENSION(layout.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (layout.gray)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (!layout.gray) {
        // Set after jpeg_set_defaults, which resets the sampling factors; chroma keeps the 1 × 1
        // the defaults give.
        cinfo.comp_info[0].h_samp_factor = layout.h;
        cinfo.comp_info[0].v_samp_factor = layout.v;
    }
    // restart_interval counts MCUs; 0 writes no restart markers.
    cinfo.restart_interval = unsigned(layout.restart);
    cinfo.optimize_coding = layout.optimize;
    if (layout.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(layout.width) * 3);
    // A fixed seed and a linear congruential step, so every run builds the same bytes.
    unsigned seed = 7;
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Bits 16 to 21 of the state, giving noise from 0 to 63.
            const int noise = int(seed >> 16 & 63);
            row[size_t(3 * x)] = (unsigned char)((x * 255 / layout.width + noise) & 255);
            // Alternates 30 and 220 over cells 5 pixels wide and 7 high, giving sharp edges.
            row[size_t(3 * x + 1)] = (unsigned char)((((x / 5 + y / 7) & 1) ? 220 : 30) + noise / 4);
            row[size_t(3 * x + 2)] = (unsigned char)((y * 255 / layout.height) ^ noise);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray data(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return data;
}

// libjpeg's header of `data`, read up to the first scan.
struct Header
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    explicit Header(const QByteArray &data)
    {
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        // jpeg_mem_src reads from the caller's bytes without copying, so data must outlive the
        // Header.
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
    }
    ~Header() { jpeg_destroy_decompress(&cinfo); }
};

// Every block of `scan`, component by component, against libjpeg's.
void compareWithLibjpeg(JpegScan &scan, const Coefficients &expected)
{
    for (size_t ci = 0; ci < expected.components.size(); ++ci) {
        const Coefficients::Component &c = expected.components[ci];
        // Blocks across, counted from whole MCUs, can exceed widthInBlocks; only the first
        // widthInBlocks of each row are compared.
        const int across = scan.mcusAcross() * c.h;
        for (int y = 0; y < c.heightInBlocks; ++y) {
            // Requested with false; the later edit passes true, and that call's block is what
            // changes() then reports.
            const JBLOCKROW row = scan.blockRow(int(ci), y, 0, across, false, QStringLiteral("test"));
            for (int x = 0; x < c.widthInBlocks; ++x)
                for (int k = 0; k < DCTSIZE2; ++k)
                    if (row[x][k] != c.at(x, y)[k])
                        QFAIL(qPrintable(QStringLiteral("component %1, block %2,%3, coefficient %4: %5, libjpeg %6")
                                             .arg(ci).arg(x).arg(y).arg(k).arg(row[x][k]).arg(c.at(x, y)[k])));
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestJpegScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walkAgreesWithLibjpeg_data();
    void walkAgreesWithLibjpeg();
    void refusedPhotos_data();
    void refusedPhotos();
};

void TestJpegScan::walkAgreesWithLibjpeg_data()
{
    QTest::addColumn<Layout>("layout");

    // 64 × 48 at 2 × 2 sampling gives 16 × 16 MCUs, 4 across and 3 down.
    QTest::newRow("4:2:0") << Layout{};
    QTest::newRow("4:4:4, odd size") << Layout{37, 29, false, 1, 1};
    QTest::newRow("gray") << Layout{61, 40, true};
    // 12 MCUs with a restart every 3, so intervals end partway along an MCU row.
    QTest::newRow("restart every 3 MCUs") << Layout{64, 48, false, 2, 2, 3};
    // 2 × 1 sampling gives 16 × 8 MCUs, 5 across an 80-pixel row, so each interval is exactly one
    // MCU row.
    QTest::newRow("restart every MCU row") << Layout{80, 48, false, 2, 1, 5};
    // Optimized tables hold only the codes this photo uses, so an edited block may need codes they
    // lack.
    QTest::newRow("tables made for the photo") << Layout{64, 48, false, 2, 2, 0, true};
    QTest::newRow("tables made for the photo, restarts") << Layout{96, 64, false, 2, 2, 4, true};
}

// The walk reads what libjpeg reads; written back unchanged, the coded data
// is the photo's byte for byte; a changed block is the only block changed
// (also where the photo's own tables lack the codes it needs).
void TestJpegScan::walkAgreesWithLibjpeg()
{
    QFETCH(Layout, layout);
    const QByteArray data = makeJpeg(layout);
    const Coefficients expected = readCoefficientsOf(data);
    QVERIFY(!expected.components.empty());

    {
        Header header(data);
        JpegScan scan;
        QVERIFY(scan.open(data, header.cinfo));
        compareWithLibjpeg(scan, expected);
        // A QFAIL inside the helper returns only from the helper, so its failure must also stop
        // this test here.
        if (QTest::currentTestFailed())
            return;
        QByteArray out;
        QVERIFY(scan.write(out, QByteArray()));
        // The unchanged write must end with the original's bytes from the scan marker onward; the
        // bytes before it are not compared.
        const qsizetype sos = data.indexOf("\xFF\xDA");
        QVERIFY(sos > 0);
        QVERIFY(out.endsWith(data.mid(sos)));
    }

    // A block in the middle gets values no small table codes.
    Header header(data);
    JpegScan scan;
    QVERIFY(scan.open(data, header.cinfo));
    const Coefficients::Component &luma = expected.components[0];
    const int bx = luma.widthInBlocks / 2, by = luma.heightInBlocks / 2;
    // Opened afresh so the change is the only one; the requested block is bx, by in component 0.
    JBLOCKROW row = scan.blockRow(0, by, bx, 1, true, QStringLiteral("test"));
    // A shifted DC value, a large coefficient and a late one, values a small table may have no
    // codes for.
    row[bx][0] = JCOEF(row[bx][0] + 37);
    row[bx][5] = 511;
    row[bx][63] = -3;
    QCOMPARE(int(scan.changes().size()), 1);
    QByteArray out;
    QVERIFY(scan.write(out, QByteArray()));
    const Coefficients written = readCoefficientsOf(out);
    // Warnings from libjpeg's reading of the written file would mean a damaged coded stream.
    QCOMPARE(written.warnings, 0);
    int inside = 0, outside = 0;
    // Luma blocks cover 8 × 8 pixels, so this is the edited block's area in the picture.
    const QRect changedBlock(bx * 8, by * 8, 8, 8);
    QVERIFY(sameLayout(expected, written));
    // Counts changed blocks inside and outside the rectangle over all components.
    countChangedBlocks(expected, written, changedBlock, inside, outside);
    QCOMPARE(inside, 1);
    QCOMPARE(outside, 0);
    QCOMPARE(int(written.components[0].at(bx, by)[5]), 511);
    QCOMPARE(int(written.components[0].at(bx, by)[63]), -3);
}

void TestJpegScan::refusedPhotos_data()
{
    QTest::addColumn<QByteArray>("data");

    const QByteArray photo = makeJpeg(Layout{});
    QTest::newRow("progressive") << makeJpeg(Layout{64, 48, false, 2, 2, 0, false, true});
    // The last 40 bytes are replaced by an end marker, so the scan stops before its last MCUs.
    QTest::newRow("coded data cut short") << photo.left(photo.size() - 40) + QByteArray("\xFF\xD9", 2);
    QTest::newRow("no end marker") << photo.left(photo.size() - 2);
    QByteArray extra = photo;
    // Two bytes inserted just before the end marker, after the last MCU's data.
    extra.insert(extra.size() - 2, QByteArray::fromHex("A5A5"));
    QTest::newRow("data after the last MCU") << extra;
    QByteArray restart = makeJpeg(Layout{64, 48, false, 2, 2, 3});
    // The first restart marker after the scan starts should be RST0; renaming it RST1 breaks the
    // sequence.
    const qsizetype rst = restart.indexOf("\xFF\xD0", restart.indexOf("\xFF\xDA"));
    QVERIFY(rst > 0);
    restart[rst + 1] = char(0xD1);
    QTest::newRow("restart markers out of order") << restart;
}

void TestJpegScan::refusedPhotos()
{
    QFETCH(QByteArray, data);
    Header header(data);
    JpegScan scan;
    // The header still reads, but open must reject each of these scans.
    QVERIFY(!scan.open(data, header.cinfo));
}

QTEST_APPLESS_MAIN(TestJpegScan)
#include "tst_jpegscan.moc"
