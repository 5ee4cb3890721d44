/*
 * Tests the JPEG codec from outside, through Jpeg::write, writeFile, writeGrayMemory, readMemory
 * and readFile, and through the JpegDecoder and JpegEncoder row streaming pair. Test pictures are
 * built in memory by small helpers: a gradient photo, CMYK files written straight with libjpeg,
 * and an EXIF APP1 segment spliced in after SOI. Checks read the encoder's output bytes at fixed
 * offsets from a located marker. They also compare decoded pixels against the source within a
 * per-channel tolerance. Error cases run through readError, which turns a thrown StampelError into
 * its message.
 */
#include "model/codecs/codecs.h"
#include "model/codecs/exiforientation.h"
#include "model/codecs/jpegdecoder.h"
#include "model/codecs/jpegencoder.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// A smooth picture with detail in every channel, as a photo has.
TSBitmap photo(int w, int h)
{
    TSBitmap b(w, h);
    // Red rises left to right and green top to bottom, from 0 up to w−1 and h−1 steps of 255 (for
    // w = 67 the last red is 66 × 255 / 67 = 251). Blue follows the diagonal, so no channel is
    // flat.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, rgbColor(x * 255 / w, y * 255 / h, (x + y) * 255 / (w + h)));
    return b;
}

QByteArray toJpeg(const TSBitmap &bitmap, int quality = 90)
{
    // Encodes into a byte array through a QBuffer so tests can inspect the file's bytes; the
    // string is just the name handed to Jpeg::write.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Jpeg::write(bitmap, buffer, QStringLiteral("memory"), quality);
    return data;
}

int channelDistance(TColor a, TColor b)
{
    // Largest single-channel difference, so one tolerance bounds all three channels; for example,
    // (10,20,30) against (12,15,30) gives 5.
    return std::max({std::abs(colorRed(a) - colorRed(b)), std::abs(colorGreen(a) - colorGreen(b)),
                     std::abs(colorBlue(a) - colorBlue(b))});
}

// Encodes four-component pixels with libjpeg itself, as a prepress program
// would: `space` is JCS_CMYK or JCS_YCCK; `adobe` says whether the Adobe
// marker (and so the inverted convention) is written.
QByteArray cmykJpeg(int w, int h, const unsigned char cmyk[4], J_COLOR_SPACE space, bool adobe)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates the output with malloc and fills out and outSize when compression
    // finishes, which is why the bytes are copied and then released with std::free.
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    // Components and input space must be set before jpeg_set_defaults, which derives its defaults
    // from them; jpeg_set_colorspace then picks the stored space.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, space);
    // Set after jpeg_set_colorspace, which itself turns the Adobe marker on for CMYK and YCCK; in
    // the other order the plain, marker-less case could not be produced.
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One row of identical pixels, written for every scanline, gives a uniform picture whose
    // centre carries exactly the stored four values.
    std::vector<unsigned char> row(size_t(w) * 4);
    for (int x = 0; x < w; ++x)
        std::copy_n(cmyk, 4, row.begin() + 4 * x);
    // jpeg_write_scanlines advances next_scanline, so the loop ends after image_height rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray data(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return data;
}

// An APP1 segment holding an EXIF block whose IFD0 has a few entries, the
// orientation among them, in the given byte order.
QByteArray exifSegment(int orientation, bool littleEndian)
{
    // Worked size: the TIFF block is 8 header bytes + 2 for the count + 3 × 12 for the entries + 4
    // for the next-IFD offset = 50, the payload is 56, and the length field holds 58.
    QByteArray tiff;
    // Writes a 16-bit value in the chosen byte order; u32 builds on it by writing the two halves
    // in that same order.
    auto u16 = [&](int v) {
        if (littleEndian)
            tiff += char(v & 0xFF), tiff += char(v >> 8 & 0xFF);
        else
            tiff += char(v >> 8 & 0xFF), tiff += char(v & 0xFF);
    };
    auto u32 = [&](quint32 v) {
        if (littleEndian)
            u16(int(v & 0xFFFF)), u16(int(v >> 16));
        else
            u16(int(v >> 16)), u16(int(v & 0xFFFF));
    };
    // TIFF header: byte-order mark, the value 42, then offset 8, so IFD0 starts right after the
    // 8-byte header.
    tiff += littleEndian ? "II" : "MM";
    u16(42);
    u32(8);
    u16(3); // entries, sorted by tag
    // Four bytes, the terminating zero included, so the ASCII value fits inside the entry's own
    // 4-byte value field.
    u16(0x010F), u16(2), u32(4), tiff += QByteArray("Cam", 4); // Make, ASCII
    // A SHORT occupies the first two bytes of the 4-byte value field; the zero pads the rest.
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);     // Orientation, SHORT
    u16(0x011A), u16(5), u32(1), u32(0);                       // XResolution (offset unused)
    u32(0);                                                    // no next IFD
    QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The JPEG segment length counts its own two bytes but not the FF E1 marker.
    const int length = int(payload.size()) + 2;
    segment += char(length >> 8), segment += char(length & 0xFF);
    return segment + payload;
}

QByteArray withSegmentAfterSoi(const QByteArray &jpeg, const QByteArray &segment)
{
    // SOI is the first two bytes; the new segment goes right after it, ahead of every segment the
    // encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The offset of the first marker `code` (0xFFcode) in the header part.
qsizetype markerOffset(const QByteArray &jpeg, unsigned char code)
{
    // Starts past SOI. Inside coded data a 0xFF byte is stuffed with 0x00 or starts a restart or
    // end marker, so header codes such as C0, C4, DA or DB only match real markers.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i)
        if ((unsigned char)jpeg[i] == 0xFF && (unsigned char)jpeg[i + 1] == code)
            return i;
    // Not found gives −1, which callers compare with < 0 or > 0.
    return -1;
}

// Gives the StampelError message, or an empty string when the read succeeds, which then fails the
// prefix or contents checks callers make.
QString readError(const QByteArray &data, const QString &name)
{
    TSBitmap target;
    try {
        Jpeg::readMemory(data, name, target);
    } catch (const StampelError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Each slot is one test; a slot ending in _data supplies the rows for the slot of the same name.
class TestJpegCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripStaysClose();
    void writesBaseline420WithStandardTables();
    void grayscaleIsDetected();
    void grayRoundTripInMemory();
    void paletteBitmapIsWrittenInColour();
    void fourComponentFilesDecodeToTheirColours_data();
    void fourComponentFilesDecodeToTheirColours();
    void exifOrientationIsTurnedUpright_data();
    void exifOrientationIsTurnedUpright();
    void exifParserRejectsMalformedBlocks_data();
    void exifParserRejectsMalformedBlocks();
    void streamingGivesTheSameFileAsWholePicture();
    void badFilesGiveErrorsNamingTheFile_data();
    void badFilesGiveErrorsNamingTheFile();
    void missingEndMarkerIsAccepted();
    void oversizedHeadersAreRefused_data();
    void oversizedHeadersAreRefused();
    void failedWriteKeepsTheExistingFile();
};

void TestJpegCodec::roundTripStaysClose()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const TSBitmap original = photo(67, 45); // not a multiple of the 16-pixel MCU
    Jpeg::writeFile(original, path);

    TSBitmap decoded;
    decoded.setPixelFormat(TSBitmap::pf8bit); // the reader makes it 24 bits
    // Info reports the size and flags of the picture as read, alongside filling decoded.
    const Jpeg::Info info = Jpeg::readFile(path, decoded);
    QCOMPARE(info.width, 67);
    QCOMPARE(info.height, 45);
    QVERIFY(!info.grayscale);
    QCOMPARE(info.orientation, 1);
    QCOMPARE(decoded.pixelFormat(), TSBitmap::pf24bit);
    QCOMPARE(decoded.width(), 67);
    QCOMPARE(decoded.height(), 45);
    // Quality 90 on a smooth gradient: within 8 levels a channel everywhere.
    int worst = 0;
    // Worst channel difference over every pixel, including the partial MCUs at the right and
    // bottom edges.
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 67; ++x)
            worst = std::max(worst, channelDistance(decoded.pixel(x, y), original.pixel(x, y)));
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
}

void TestJpegCodec::writesBaseline420WithStandardTables()
{
    const QByteArray jpeg = toJpeg(photo(32, 32));
    // 0xC2 would start a progressive frame; the baseline frame header is 0xC0.
    QVERIFY(markerOffset(jpeg, 0xC2) < 0); // not progressive
    const qsizetype sof = markerOffset(jpeg, 0xC0);
    QVERIFY(sof > 0);
    // SOF layout after the marker: length (2), precision (1), height (2), width (2), component
    // count at +9, then three bytes per component (id, sampling, table), putting the sampling
    // bytes at +11, +14 and +17.
    QCOMPARE(int((unsigned char)jpeg[sof + 9]), 3);    // components
    QCOMPARE(int((unsigned char)jpeg[sof + 11]), 0x22); // Y sampled 2 × 2
    QCOMPARE(int((unsigned char)jpeg[sof + 14]), 0x11); // Cb
    QCOMPARE(int((unsigned char)jpeg[sof + 17]), 0x11); // Cr
    // The first Huffman table is the standard luminance DC table (code
    // counts per length as the JPEG standard's Annex K gives them), which an
    // optimizing encoder would have replaced.
    const qsizetype dht = markerOffset(jpeg, 0xC4);
    QVERIFY(dht > 0);
    const QByteArray standardDcCounts("\x00\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00", 17);
    // From dht + 4 the 17 bytes are the table's class and identifier byte, then its 16 code counts
    // by length.
    QCOMPARE(jpeg.mid(dht + 4, 17), standardDcCounts);
    // Quality 90 scales the standard luminance table's first entry 16 to 3.
    const qsizetype dqt = markerOffset(jpeg, 0xDB);
    QCOMPARE(int((unsigned char)jpeg[dqt + 5]), 3);
}

void TestJpegCodec::grayscaleIsDetected()
{
    TSBitmap target;
    // One target is reused for both reads; only the grayscale flag of each returned Info matters
    // here.
    QVERIFY(Jpeg::readMemory(Jpeg::writeGrayMemory(photo(20, 20)), QStringLiteral("gray"), target).grayscale);
    QVERIFY(!Jpeg::readMemory(toJpeg(photo(20, 20)), QStringLiteral("colour"), target).grayscale);
}

void TestJpegCodec::grayRoundTripInMemory()
{
    TSBitmap colours(32, 16);
    const TColor left = rgbColor(200, 40, 40), right = rgbColor(30, 160, 250);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            colours.setPixel(x, y, x < 16 ? left : right);
    const QByteArray gray = Jpeg::writeGrayMemory(colours);
    // A component count of 1 means the gray writer stores a single channel, not three equal ones.
    QCOMPARE(int((unsigned char)gray[markerOffset(gray, 0xC0) + 9]), 1); // one component

    TSBitmap decoded;
    Jpeg::readMemory(gray, QStringLiteral("gray"), decoded);
    // Worked values: left (200, 40, 40) gives 87840 / 1000 = 87, right (30, 160, 250) gives 131390
    // / 1000 = 131.
    auto luma = [](TColor c) { return (299 * colorRed(c) + 587 * colorGreen(c) + 114 * colorBlue(c)) / 1000; };
    // x = 4 and x = 27 sit inside the solid halves, away from the colour edge at x = 16, where
    // compression would blur the value.
    for (const auto &[x, colour] : {std::pair{4, left}, std::pair{27, right}}) {
        const TColor got = decoded.pixel(x, 8);
        QCOMPARE(colorRed(got), colorGreen(got));
        QCOMPARE(colorGreen(got), colorBlue(got));
        QVERIFY2(std::abs(colorRed(got) - luma(colour)) <= 3, qPrintable(QString::number(colorRed(got))));
    }
}

void TestJpegCodec::paletteBitmapIsWrittenInColour()
{
    // A 4-bit palette picture whose every pixel is index 1, so a correct writer must look the
    // index up instead of encoding the raw index.
    TSBitmap palette(16, 16, TSBitmap::pf4bit);
    palette.setPalette({qRgb(0, 0, 255), qRgb(255, 255, 0)});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            palette.scanLine(y)[x] = 1;
    TSBitmap decoded;
    Jpeg::readMemory(toJpeg(palette), QStringLiteral("palette"), decoded);
    // The decoded centre must be the second palette entry's yellow, within 4 levels.
    QVERIFY(channelDistance(decoded.pixel(8, 8), rgbColor(255, 255, 0)) <= 4);
}

void TestJpegCodec::fourComponentFilesDecodeToTheirColours_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<bool>("adobe");
    QTest::addColumn<QByteArray>("stored"); // C, M, Y, K as they are in the file
    QTest::addColumn<int>("expected");      // TColor
    // Adobe's files store 255 − ink; the others store the ink.
    QTest::newRow("Adobe CMYK red") << int(JCS_CMYK) << true << QByteArray("\xFF\x00\x00\xFF", 4) << rgbColor(255, 0, 0);
    // The fourth stored value is the K channel; with the Adobe convention 0x80 means ink 127,
    // which leaves about 128 of cyan's G and B.
    QTest::newRow("Adobe CMYK dark cyan") << int(JCS_CMYK) << true << QByteArray("\x00\xFF\xFF\x80", 4) << rgbColor(0, 128, 128);
    QTest::newRow("Adobe YCCK green") << int(JCS_YCCK) << true << QByteArray("\x00\xFF\x00\xFF", 4) << rgbColor(0, 255, 0);
    QTest::newRow("Adobe YCCK gray") << int(JCS_YCCK) << true << QByteArray("\xFF\xFF\xFF\x64", 4) << rgbColor(100, 100, 100);
    QTest::newRow("plain CMYK blue") << int(JCS_CMYK) << false << QByteArray("\xFF\xFF\x00\x00", 4) << rgbColor(0, 0, 255);
    QTest::newRow("plain CMYK white") << int(JCS_CMYK) << false << QByteArray("\x00\x00\x00\x00", 4) << rgbColor(255, 255, 255);
}

void TestJpegCodec::fourComponentFilesDecodeToTheirColours()
{
    QFETCH(int, space);
    QFETCH(bool, adobe);
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    // A uniform 24 × 24 picture in the given space, with or without the Adobe marker.
    const QByteArray jpeg =
        cmykJpeg(24, 24, reinterpret_cast<const unsigned char *>(stored.constData()), J_COLOR_SPACE(space), adobe);
    TSBitmap decoded;
    const Jpeg::Info info = Jpeg::readMemory(jpeg, QStringLiteral("cmyk"), decoded);
    QVERIFY(!info.grayscale);
    // The centre pixel, away from the edges, must match the expected colour within 4 levels per
    // channel.
    const TColor got = decoded.pixel(12, 12);
    QVERIFY2(channelDistance(got, expected) <= 4,
             qPrintable(QStringLiteral("got %1 %2 %3").arg(colorRed(got)).arg(colorGreen(got)).arg(colorBlue(got))));
}

void TestJpegCodec::exifOrientationIsTurnedUpright_data()
{
    // Where the stored picture's top-left, top-right and bottom-left corners
    // appear once it is shown upright, as the EXIF standard describes the
    // eight cases ("row 0 is the visual top, column 0 the visual left", ...).
    QTest::addColumn<int>("orientation");
    // The rows alternate byte order, so the parser sees both II and MM blocks.
    QTest::addColumn<bool>("littleEndian");
    QTest::addColumn<QString>("corners");
    QTest::newRow("1 normal") << 1 << true << "TL TR BL";
    QTest::newRow("2 mirrored") << 2 << false << "TR TL BR";
    QTest::newRow("3 turned 180") << 3 << true << "BR BL TR";
    QTest::newRow("4 flipped") << 4 << false << "BL BR TL";
    QTest::newRow("5 transposed") << 5 << true << "TL BL TR";
    QTest::newRow("6 turned right") << 6 << false << "TR BR TL";
    QTest::newRow("7 transversed") << 7 << true << "BR TR BL";
    QTest::newRow("8 turned left") << 8 << false << "BL TL BR";
}

void TestJpegCodec::exifOrientationIsTurnedUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, littleEndian);
    QFETCH(QString, corners);

    // Stored 48 × 32 with a 16-pixel block of its own colour in three corners
    // (blocks aligned to the MCUs, so the colours survive compression).
    const int ws = 48, hs = 32;
    const TColor red = rgbColor(255, 0, 0), green = rgbColor(0, 255, 0), blue = rgbColor(0, 0, 255);
    TSBitmap stored(ws, hs);
    stored.setBrushColor(clGray);
    for (int y = 0; y < hs; ++y)
        for (int x = 0; x < ws; ++x)
            stored.setPixel(x, y, y < 16 && x < 16 ? red : y < 16 && x >= 32 ? green : y >= 16 && x < 16 ? blue : clGray);
    // Written at quality 95, then the EXIF segment is placed after SOI so the reader finds it
    // ahead of the encoder's own segments.
    const QByteArray jpeg = withSegmentAfterSoi(toJpeg(stored, 95), exifSegment(orientation, littleEndian));

    TSBitmap upright;
    const Jpeg::Info info = Jpeg::readMemory(jpeg, QStringLiteral("exif"), upright);
    QCOMPARE(info.orientation, orientation);
    // Orientations 5 to 8 swap the axes, so the upright picture is 32 wide and 48 high.
    const bool sideways = orientation >= 5;
    QCOMPARE(upright.width(), sideways ? hs : ws);
    QCOMPARE(upright.height(), sideways ? ws : hs);
    QCOMPARE(info.width, upright.width());

    auto at = [&](const QString &corner) {
        // Probes 8 pixels in from each edge, the centre of a 16-pixel corner block; for width 48
        // the right probe is x = 39.
        const int x = corner.endsWith('L') ? 8 : upright.width() - 9;
        const int y = corner.startsWith('T') ? 8 : upright.height() - 9;
        return upright.pixel(x, y);
    };
    const QStringList where = corners.split(' ');
    const TColor expected[3] = {red, green, blue};
    // where[i] names the upright corner where red, green and blue respectively must appear, within
    // 16 levels.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(channelDistance(at(where[i]), expected[i]) <= 16, qPrintable(where[i]));
}

void TestJpegCodec::exifParserRejectsMalformedBlocks_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("expected");
    // mid(4) drops the marker and the length, leaving the Exif identifier and the TIFF block,
    // which is what exifOrientation takes.
    const QByteArray good = exifSegment(6, true).mid(4);
    QTest::newRow("well formed") << good << 6;
    // 6 identifier bytes + 8 header + 2 count + 12 for the Make entry reach the orientation entry
    // at 28; 6 more bytes stop inside its count field.
    QTest::newRow("cut inside the entry") << good.left(6 + 8 + 2 + 12 + 6) << 1;
    // 9 bytes end one byte into the TIFF header, before the IFD offset.
    QTest::newRow("cut inside the header") << good.left(9) << 1;
    QByteArray farOffset = good;
    // Bytes 10 to 13 hold the IFD0 offset; little-endian, they now read 0xFFFFFFF0.
    farOffset[10] = char(0xF0), farOffset[11] = char(0xFF), farOffset[12] = char(0xFF), farOffset[13] = char(0xFF);
    QTest::newRow("IFD offset past the end") << farOffset << 1;
    QByteArray manyEntries = good;
    // Bytes 14 and 15 are IFD0's entry count.
    manyEntries[14] = char(0xFF), manyEntries[15] = char(0xFF); // 65535 entries claimed
    // Byte 28 is the low byte of the orientation tag in this little-endian block, so 0x0112
    // becomes 0x0113 and no real entry is the orientation.
    manyEntries[28] = 0x13;                                      // and no orientation among the real ones
    QTest::newRow("entry count past the end") << manyEntries << 1;
    QByteArray badOrder = good;
    // Byte 6 is the first byte of the byte-order mark, so II becomes XI.
    badOrder[6] = 'X';
    QTest::newRow("unknown byte order") << badOrder << 1;
    QByteArray outOfRange = good;
    // The orientation entry starts at 28, and its value begins 8 bytes into the entry, at 36.
    outOfRange[6 + 8 + 2 + 12 + 8] = 9;
    QTest::newRow("orientation 9") << outOfRange << 1;
    // An APP1 block with a different identifier; like every malformed row, it yields the default
    // 1.
    QTest::newRow("XMP block") << QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34) << 1;
}

void TestJpegCodec::exifParserRejectsMalformedBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(int, expected);
    // A copy of exactly `size` bytes, so that a read past it shows under ASan.
    std::vector<unsigned char> exact(block.begin(), block.end());
    // The expected value is 1 for every block that cannot be read, the same as an upright picture.
    QCOMPARE(exifOrientation(exact.data(), exact.size()), expected);
}

void TestJpegCodec::streamingGivesTheSameFileAsWholePicture()
{
    // The source is encoded at 80, unlike the writer's default of 90 that both re-encodings use.
    const QByteArray source = toJpeg(photo(70, 53), 80);

    TSBitmap whole;
    Jpeg::readMemory(source, QStringLiteral("source"), whole);
    // Reference result: the whole picture decoded to a bitmap, then written at the default
    // quality.
    const QByteArray viaBitmap = toJpeg(whole);

    // Rows passed from decoder to encoder a few at a time, through a small
    // band buffer, as the burn engine does.
    QByteArray streamed;
    QBuffer out(&streamed);
    out.open(QIODevice::WriteOnly);
    JpegDecoder decoder;
    decoder.openMemory(source, QStringLiteral("source"));
    QCOMPARE(decoder.orientation(), 1);
    JpegEncoder encoder;
    // Orientation is 1, so the decoder's rows can go to the encoder unturned at the same width and
    // height.
    encoder.begin(out, QStringLiteral("streamed"), decoder.width(), decoder.height());
    const int band = 7;
    // One band of 7 rows at 3 bytes a pixel; the pointers stay fixed, and each readRows call
    // refills the band they point into.
    std::vector<unsigned char> rows(size_t(decoder.width()) * 3 * band);
    unsigned char *pointers[band];
    for (int i = 0; i < band; ++i)
        pointers[i] = rows.data() + size_t(decoder.width()) * 3 * size_t(i);
    // readRows gives the number of rows filled, and 0 at the end; 53 rows come as 7 bands of 7
    // then one of 4.
    while (const int n = decoder.readRows(pointers, band))
        encoder.writeRows(pointers, n);
    QCOMPARE(decoder.nextRow(), 53);
    decoder.finish();
    encoder.finish();

    // Streaming must produce exactly the same bytes as writing the whole bitmap.
    QCOMPARE(streamed, viaBitmap);
}

void TestJpegCodec::badFilesGiveErrorsNamingTheFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    const QByteArray good = toJpeg(photo(64, 64));
    const qsizetype scan = markerOffset(good, 0xDA);
    // Each reason is a substring the message must contain after the prefix that names the file.
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "Not a JPEG file";
    QTest::newRow("header only") << good.left(scan) << "truncated";
    // Cut halfway between the scan marker and the end, inside the coded data.
    QTest::newRow("cut in the picture data") << good.left(scan + (good.size() - scan) / 2) << "truncated";
    QByteArray marker = good;
    // The scan header for three components spans 14 bytes, so offset 40 lands in coded data, where
    // an end marker cannot legitimately appear.
    marker[scan + 40] = char(0xFF), marker[scan + 41] = char(0xD9);
    QTest::newRow("marker inside the picture data") << marker << "damaged";
    QByteArray sof = good;
    sof[markerOffset(good, 0xC0) + 9] = 7; // seven components in a three-component frame
    // An empty reason is contained in any string, so for this row only the prefix naming the file
    // is checked.
    QTest::newRow("bad frame header") << sof << "";
}

void TestJpegCodec::badFilesGiveErrorsNamingTheFile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    const QString message = readError(data, QStringLiteral("/photos/bad.jpg"));
    QVERIFY2(message.startsWith(QStringLiteral("Unable to read /photos/bad.jpg: ")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));

    // The same through the file reader, which names the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    TSBitmap target;
    // The file reader must throw too; its message text is not checked here.
    QVERIFY_THROWS_EXCEPTION(StampelError, Jpeg::readFile(path, target));
    try {
        // A path that does not exist must throw, with the file name in the message.
        Jpeg::readFile(dir.filePath(QStringLiteral("missing.jpg")), target);
        QFAIL("a missing file was read");
    } catch (const StampelError &e) {
        QVERIFY(e.message().contains(QStringLiteral("missing.jpg")));
    }
}

void TestJpegCodec::missingEndMarkerIsAccepted()
{
    // Every row is in the file; only the end marker is gone.
    const TSBitmap original = photo(32, 32);
    const QByteArray jpeg = toJpeg(original);
    // The encoder ends with EOI, so cutting two bytes removes exactly that marker and nothing
    // else.
    QVERIFY(jpeg.endsWith("\xFF\xD9"));
    TSBitmap whole, cut;
    Jpeg::readMemory(jpeg, QStringLiteral("whole"), whole);
    Jpeg::readMemory(jpeg.left(jpeg.size() - 2), QStringLiteral("cut"), cut);
    // The cut file must decode to the same pixels as the whole one.
    QCOMPARE(cut.image(), whole.image());
}

void TestJpegCodec::oversizedHeadersAreRefused_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("too wide") << 30001 << 8;
    QTest::newRow("too high") << 8 << 40000;
    QTest::newRow("too many pixels") << 20000 << 20000;
}

void TestJpegCodec::oversizedHeadersAreRefused()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QByteArray jpeg = toJpeg(photo(16, 16));
    const qsizetype sof = markerOffset(jpeg, 0xC0);
    // Height is stored big-endian at SOF + 5 and + 6 and width at + 7 and + 8; the coded data
    // stays that of a 16 × 16 picture.
    jpeg[sof + 5] = char(height >> 8), jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8), jpeg[sof + 8] = char(width & 0xFF);
    const QString message = readError(jpeg, QStringLiteral("huge.jpg"));
    // The refusal must name the claimed size as "width × height pixels".
    QVERIFY2(message.contains(QStringLiteral("%1 × %2 pixels").arg(width).arg(height)), qPrintable(message));
}

void TestJpegCodec::failedWriteKeepsTheExistingFile()
{
    QTemporaryDir dir;
    // An upper-case extension, which must also be kept exactly as given.
    const QString path = dir.filePath(QStringLiteral("out.JPG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Placeholder content, so the check can tell whether the failed write touched the file.
    file.write("the old picture");
    file.close();

    // An empty picture fails inside the writer, after the file was opened.
    QVERIFY_THROWS_EXCEPTION(StampelError, Jpeg::writeFile(TSBitmap(), path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the old picture"));
    file.close();
    // The listing includes hidden files, so any file left in the folder besides out.JPG fails the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.JPG")});

    try {
        Jpeg::writeFile(photo(8, 8), dir.filePath(QStringLiteral("no/such/folder/out.JPG")));
        QFAIL("wrote into a missing folder");
    } catch (const StampelError &e) {
        // The write error starts with its own prefix and names the full path given.
        QVERIFY2(e.message().startsWith(QStringLiteral("Unable to write to ")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("no/such/folder/out.JPG")));
    }

    // A successful write must replace the placeholder with a readable 8-pixel-wide JPEG.
    Jpeg::writeFile(photo(8, 8), path);
    TSBitmap replaced;
    QCOMPARE(Jpeg::readFile(path, replaced).width, 8);
}

QTEST_GUILESS_MAIN(TestJpegCodec)
#include "tst_jpegcodec.moc"
