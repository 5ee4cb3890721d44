/*
 * Tests the BMP codec by reading and writing through memory and through files. Input comes from
 * three sources: BmpFile, which assembles headers, masks, palettes and pixel bytes by hand;
 * pictures the codec wrote itself; and Qt's own BMP writer. Results are compared as rows of hex
 * colours, as rows of palette indices, or as raw header fields read at their fixed byte offsets.
 * Round trips check the written layout, read the bytes back, and also hand them to QImage. Other
 * tests cover deep files keeping their bit fields, palette and RLE files, fixture files matched
 * against Qt, file replacement and error messages.
 */
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include "model/bmpbuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

quint32 le32(const QByteArray &b, int at)
{
    // Assembles the little-endian 32-bit value stored at the byte offset `at`.
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
        | quint32(uchar(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, int at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

// Rows of "rrggbb" colours separated by blanks, top row first.
QStringList colourRows(const TSBitmap &b)
{
    QStringList rows;
    for (int y = 0; y < b.height(); ++y) {
        QStringList row;
        for (int x = 0; x < b.width(); ++x) {
            const TColor c = b.pixel(x, y);
            // Each channel prints as two lowercase hex digits, red first, so pure red reads
            // "ff0000".
            row << QStringLiteral("%1%2%3")
                       .arg(colorRed(c), 2, 16, QLatin1Char('0'))
                       .arg(colorGreen(c), 2, 16, QLatin1Char('0'))
                       .arg(colorBlue(c), 2, 16, QLatin1Char('0'));
        }
        rows << row.join(QLatin1Char(' '));
    }
    return rows;
}

// Rows of palette indices as hexadecimal digits (palette pictures of up to
// 16 entries).
QStringList indexRows(const TSBitmap &b)
{
    QStringList rows;
    for (int y = 0; y < b.height(); ++y) {
        QString row;
        for (int x = 0; x < b.width(); ++x)
            row += QString::number(b.scanLine(y)[x], 16);
        rows << row;
    }
    return rows;
}

TSBitmap readBytes(const QByteArray &bytes)
{
    TSBitmap b;
    Bmp::readMemory(bytes, QStringLiteral("test.bmp"), b);
    return b;
}

QByteArray writeBytes(const TSBitmap &b)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Bmp::write(b, buffer, QStringLiteral("test.bmp"));
    return buffer.data();
}

// A picture whose every pixel differs from its neighbours: palette indices
// cycling through the palette, or colours from the position.
TSBitmap pattern(int w, int h, TSBitmap::PixelFormat format, int paletteSize)
{
    TSBitmap b;
    // The palette is set before reset() is called with the size and format.
    if (format != TSBitmap::pf24bit) {
        QList<QRgb> palette;
        for (int i = 0; i < paletteSize; ++i)
            palette << qRgb((i * 37) & 255, (i * 91 + 13) & 255, (255 - i * 5) & 255);
        b.setPalette(palette);
    }
    b.reset(w, h, format, true);
    for (int y = 0; y < h; ++y) {
        unsigned char *row = b.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (format == TSBitmap::pf24bit) {
                // Each 24-bit pixel's three bytes come from its position, so rows and columns are
                // easy to tell apart.
                row[3 * x] = (unsigned char)(x * 7 + y);
                row[3 * x + 1] = (unsigned char)(y * 13 + 1);
                row[3 * x + 2] = (unsigned char)(x * y + 5);
            } else {
                // Indices follow (3x + 5y) mod paletteSize, one index a byte. With a two-entry
                // palette, every horizontal and vertical neighbour differs.
                row[x] = (unsigned char)((x * 3 + y * 5) % paletteSize);
            }
        }
    }
    return b;
}

} // namespace

class TestBmp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void deepFilesKeepTheirLayout_data();
    void deepFilesKeepTheirLayout();
    void readsWhatQtWrites_data();
    void readsWhatQtWrites();
    void crafted_data();
    void crafted();
    void paletteFilesKeepIndicesAndPalette_data();
    void paletteFilesKeepIndicesAndPalette();
    void rle_data();
    void rle();
    void fixturesAgreeWithQt();
    void files();
};

void TestBmp::roundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("paletteSize");
    QTest::newRow("1 bit, 9 wide") << int(TSBitmap::pf1bit) << 9 << 3 << 2;
    QTest::newRow("1 bit, 33 wide") << int(TSBitmap::pf1bit) << 33 << 2 << 2;
    QTest::newRow("4 bits, odd width") << int(TSBitmap::pf4bit) << 7 << 4 << 16;
    QTest::newRow("4 bits, short palette") << int(TSBitmap::pf4bit) << 6 << 2 << 5;
    QTest::newRow("8 bits") << int(TSBitmap::pf8bit) << 13 << 5 << 256;
    QTest::newRow("8 bits, short palette") << int(TSBitmap::pf8bit) << 3 << 3 << 7;
    QTest::newRow("24 bits, rows padded") << int(TSBitmap::pf24bit) << 13 << 4 << 0;
    QTest::newRow("24 bits, 1 x 1") << int(TSBitmap::pf24bit) << 1 << 1 << 0;
    QTest::newRow("24 bits, no padding") << int(TSBitmap::pf24bit) << 4 << 3 << 0;
}

void TestBmp::roundTrip()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, paletteSize);

    const TSBitmap original = pattern(width, height, TSBitmap::PixelFormat(format), paletteSize);
    const QByteArray bytes = writeBytes(original);

    // Uncompressed, bottom-up, a standard info header, the palette as is.
    const int stride = (width * format + 31) / 32 * 4;
    // 14 bytes of file header and 40 of info header come first, then four bytes per palette entry,
    // so 256 entries put the pixels at byte 1078.
    const int offset = 14 + 40 + paletteSize * 4;
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // The fields checked sit at fixed offsets: 2 is file size, 10 pixel offset, 14 header size, 22
    // height (positive, so bottom-up), 28 bits per pixel, 30 compression (0, none) and 46 colours
    // used.
    QCOMPARE(le32(bytes, 2), quint32(bytes.size()));
    QCOMPARE(le32(bytes, 10), quint32(offset));
    QCOMPARE(le32(bytes, 14), 40u);
    QCOMPARE(qint32(le32(bytes, 22)), height);
    QCOMPARE(int(le16(bytes, 28)), format);
    QCOMPARE(le32(bytes, 30), 0u);
    QCOMPARE(le32(bytes, 46), quint32(paletteSize));
    QCOMPARE(bytes.size(), offset + stride * height);

    const TSBitmap back = readBytes(bytes);
    QCOMPARE(int(back.pixelFormat()), format);
    QCOMPARE(back.palette(), original.palette());
    QCOMPARE(colourRows(back), colourRows(original));
    // For palette pictures the indices themselves must survive the round trip, not just the
    // colours they show.
    if (back.isPalette()) {
        for (int y = 0; y < height; ++y)
            QCOMPARE(QByteArray((const char *)back.scanLine(y), width),
                     QByteArray((const char *)original.scanLine(y), width));
    }

    // Another reader sees the same picture.
    const QImage qt = QImage::fromData(bytes, "BMP");
    QCOMPARE(qt.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(qt.pixel(x, y) & 0xFFFFFF, original.image().pixel(x, y) & 0xFFFFFF);
}

void TestBmp::deepFilesKeepTheirLayout_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("pixels");           // as stored in `file`
    QTest::addColumn<int>("headerSize");              // written
    QTest::addColumn<quint32>("compression");         // written
    QTest::addColumn<QList<quint32>>("masks");        // written; empty for none

    // Every 16-bit value, 256 a row: the colours and the spare or alpha bit
    // come back as they were.
    QByteArray every16;
    // All 65536 values are stored as little-endian pairs. 256 pixels of 2 bytes make a 512-byte
    // row that needs no padding.
    for (int v = 0; v < 65536; ++v)
        every16 += char(v & 0xFF), every16 += char(v >> 8);
    {
        BmpFile f;
        f.width = 256;
        f.height = 256;
        f.bits = 16;
        f.pixels = every16;
        QTest::newRow("16 bits, 5-5-5 and its spare bit") << f.bytes() << f.pixels << 40 << 0u << QList<quint32>{};
    }
    {
        BmpFile f;
        f.width = 256;
        f.height = -256;
        f.bits = 16;
        f.compression = 3;
        f.masks = {0xF800, 0x07E0, 0x001F};
        f.pixels = every16;
        QByteArray bottomUp;
        // The file stores its rows top-down while the writer stores bottom-up, so the expected
        // bytes take the 512-byte rows in reverse.
        for (int row = 255; row >= 0; --row)
            bottomUp += every16.mid(row * 512, 512);
        QTest::newRow("16 bits, 5-6-5, top-down") << f.bytes() << bottomUp << 40 << 3u << f.masks;
    }
    {
        BmpFile f;
        f.headerSize = 108;
        f.width = 256;
        f.height = 256;
        f.bits = 16;
        f.compression = 3;
        f.masks = {0x0F00, 0x00F0, 0x000F, 0xF000}; // 4-4-4 with 4 bits of alpha
        f.pixels = every16;
        QTest::newRow("16 bits, 4-4-4-4 in a V4 header") << f.bytes() << f.pixels << 108 << 3u << f.masks;
    }
    QByteArray every32;
    // 4096 pixels of four bytes fill 64 rows of 64. Each byte comes from its own formula of i, so
    // the fourth byte varies as well.
    for (int i = 0; i < 4096; ++i)
        for (int c : {i * 7, i * 13 + 5, i * 29 + 1, i * 3 + 100})
            every32 += char(c & 0xFF);
    {
        BmpFile f;
        f.width = 64;
        f.height = 64;
        f.bits = 32;
        f.pixels = every32;
        QTest::newRow("32 bits and their fourth byte") << f.bytes() << f.pixels << 40 << 0u << QList<quint32>{};
    }
    {
        BmpFile f;
        f.headerSize = 124; // V5
        f.width = 64;
        f.height = 64;
        f.bits = 32;
        f.compression = 3;
        f.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
        f.pixels = every32;
        // A V5 header comes back as a 108-byte header with compression 3 and the same masks in the
        // same order.
        QTest::newRow("32 bits, V5 with alpha, masks in another order") << f.bytes() << f.pixels << 108 << 3u
                                                                       << f.masks;
    }
    {
        BmpFile f;
        f.width = 64;
        f.height = 64;
        f.bits = 32;
        f.compression = 6; // alpha bit fields after the header
        f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        f.pixels = every32;
        // Compression 6 with masks after a 40-byte header comes back as a 108-byte header with
        // compression 3.
        QTest::newRow("32 bits, four masks after the header") << f.bytes() << f.pixels << 108 << 3u << f.masks;
    }
}

// A picture read from a 16- or 32-bit file is written back in the file's
// own layout, so that pixels nobody drew on come back bit for bit, alpha
// included.
void TestBmp::deepFilesKeepTheirLayout()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, pixels);
    QFETCH(int, headerSize);
    QFETCH(quint32, compression);
    QFETCH(QList<quint32>, masks);

    const TSBitmap read = readBytes(file);
    const QByteArray written = writeBytes(read);
    QCOMPARE(le32(written, 14), quint32(headerSize));
    QCOMPARE(int(le16(written, 28)), int(le16(file, 28)));
    QCOMPARE(le32(written, 30), compression);
    QList<quint32> writtenMasks;
    // The first mask sits at byte 54 in both written layouts: right after a 40-byte header, or
    // inside a 108-byte header at its byte 40. One start therefore serves every row.
    const int maskStart = 14 + 40;
    for (int i = 0; i < masks.size(); ++i)
        writtenMasks << le32(written, maskStart + 4 * i);
    QCOMPARE(writtenMasks, masks);
    const quint32 offset = le32(written, 10);
    // From the written offset on, the bytes must equal the expected pixels exactly. Comparing hex
    // strings makes any mismatch readable.
    QCOMPARE(written.mid(offset).toHex(), pixels.toHex());

    // And the copy of a picture keeps its layout too.
    TSBitmap copy;
    copy.Assign(read);
    QCOMPARE(writeBytes(copy), written);
    // A picture converted is one no file stored: 24 bits again.
    copy.setPixelFormat(TSBitmap::pf8bit);
    copy.setPixelFormat(TSBitmap::pf24bit);
    QCOMPARE(int(le16(writeBytes(copy), 28)), 24);
}

void TestBmp::readsWhatQtWrites_data()
{
    QTest::addColumn<int>("qtFormat");
    QTest::addColumn<int>("expected");
    QTest::newRow("true colour") << int(QImage::Format_RGB32) << int(TSBitmap::pf24bit);
    QTest::newRow("indexed") << int(QImage::Format_Indexed8) << int(TSBitmap::pf8bit);
    QTest::newRow("monochrome") << int(QImage::Format_Mono) << int(TSBitmap::pf1bit);
}

void TestBmp::readsWhatQtWrites()
{
    QFETCH(int, qtFormat);
    QFETCH(int, expected);
    QImage image(11, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            image.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(255, 255, 255) : (x % 2 ? qRgb(0, 0, 0) : qRgb(40 * x, 30 * y, 99)));
    // The comparison below is against this converted image. Our reader must show exactly the
    // colours Qt's writer stored for it.
    image = image.convertToFormat(QImage::Format(qtFormat), Qt::ThresholdDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "BMP"));

    const TSBitmap b = readBytes(bytes);
    QCOMPARE(int(b.pixelFormat()), expected);
    QCOMPARE(QSize(b.width(), b.height()), image.size());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            QCOMPARE(toQColor(b.pixel(x, y)).rgb(), image.pixel(x, y) | 0xFF000000);
}

void TestBmp::crafted_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    {
        BmpFile f;
        f.width = 3;
        f.height = 2;
        f.bits = 16;
        // Default 5-5-5: bottom row first. Padded to 8 bytes a row.
        f.pixels = bytesOf({ 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0,       // red, green, blue
                             0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42, 0, 0 });    // white, black, 16/31 grey
        QTest::newRow("16 bits, 5-5-5") << f.bytes()
                                        << QStringList{ "ffffff 000000 848484", "ff0000 00ff00 0000ff" };
    }
    {
        BmpFile f;
        f.width = 2;
        f.height = 2;
        f.bits = 16;
        f.compression = 3;
        f.masks = { 0xF800, 0x07E0, 0x001F };
        // 0x0400 holds green 32 of 63, which reads as 0x82. Two 2-byte pixels fill a 4-byte row
        // with no padding, and the bottom row comes first.
        f.pixels = bytesOf({ 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x00, 0x04 });
        QTest::newRow("16 bits, 5-6-5 masks after the header")
            << f.bytes() << QStringList{ "0000ff 008200", "ff0000 00ff00" };
    }
    {
        BmpFile f;
        f.headerSize = 108; // V4, masks inside
        f.width = 2;
        f.height = 1;
        f.bits = 16;
        f.compression = 3;
        f.masks = { 0xF800, 0x07E0, 0x001F, 0 };
        f.pixels = bytesOf({ 0xFF, 0xFF, 0x00, 0xF8 });
        QTest::newRow("16 bits, V4 header with masks") << f.bytes() << QStringList{ "ffffff ff0000" };
    }
    {
        BmpFile f;
        f.width = 2;
        f.height = 1;
        f.bits = 32;
        // Blue, green, red and a byte nobody reads.
        f.pixels = bytesOf({ 0x10, 0x20, 0x30, 0x99, 0xFF, 0x00, 0x80, 0x00 });
        QTest::newRow("32 bits") << f.bytes() << QStringList{ "302010 8000ff" };
    }
    {
        BmpFile f;
        f.headerSize = 124; // V5
        f.width = 1;
        f.height = 1;
        f.bits = 32;
        f.compression = 3;
        f.masks = { 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF }; // R G B A from the top byte
        // Read as the little-endian value 0x11223377, red takes the top byte 0x11, green 0x22,
        // blue 0x33 and alpha 0x77.
        f.pixels = bytesOf({ 0x77, 0x33, 0x22, 0x11 });
        QTest::newRow("32 bits, V5 header, masks in another order") << f.bytes() << QStringList{ "112233" };
    }
    {
        BmpFile f;
        f.headerSize = 56;
        f.width = 2;
        f.height = 1;
        f.bits = 32;
        f.compression = 6; // alpha bit fields
        f.masks = { 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000 }; // 10 bits a channel
        // A 56-byte header holds the four masks itself. The second pixel is 0x20080000: red
        // (shifted down 20) and green (shifted down 10) are both 512 of 1023, which read as 0x80,
        // and blue is 0.
        f.pixels = bytesOf({ 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x08, 0x20 }); // white; 512, 512, 0 of 1023
        QTest::newRow("32 bits, 10-bit fields") << f.bytes() << QStringList{ "ffffff 808000" };
    }
    {
        BmpFile f;
        f.width = 1;
        f.height = 1;
        f.bits = 32;
        f.compression = 6;
        f.masks = { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 };
        f.pixels = bytesOf({ 0x01, 0x02, 0x03, 0x04 });
        // Through these masks, 0x04030201 gives red 3, green 2 and blue 1.
        QTest::newRow("32 bits, four masks after the header") << f.bytes() << QStringList{ "030201" };
    }
    {
        BmpFile f;
        f.width = 2;
        f.height = -2;
        f.bits = 24;
        // The first stored row is the top row. Its bytes 0, 0, 255 are blue, green, red, so the
        // first pixel is red.
        f.pixels = bytesOf({ 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0 });
        QTest::newRow("24 bits, top-down") << f.bytes() << QStringList{ "ff0000 00ff00", "0000ff 000000" };
    }
    {
        BmpFile f;
        f.width = 1;
        f.height = 2;
        f.bits = 24;
        // The last row ends with the file, without its padding byte.
        f.pixels = bytesOf({ 1, 2, 3, 0, 4, 5, 6 });
        QTest::newRow("24 bits, last row unpadded") << f.bytes() << QStringList{ "060504", "030201" };
    }
    {
        BmpFile f;
        f.width = 1;
        f.height = 1;
        f.bits = 24;
        // The seven filler bytes lie between the header and the pixels, and the data offset points
        // past them.
        f.gap = QByteArray(7, 'x');
        f.pixels = bytesOf({ 9, 8, 7, 0 });
        QTest::newRow("pixels where the file header says") << f.bytes() << QStringList{ "070809" };
    }
    {
        BmpFile f;
        f.width = 1;
        f.height = 1;
        f.bits = 8;
        f.palette = { qRgb(1, 2, 3), qRgb(4, 5, 6) };
        // With a stored offset of 0 the reader takes the pixels from just after the palette, so
        // index 1 shows (4, 5, 6).
        f.dataOffset = 0; // right after the palette
        f.pixels = bytesOf({ 1, 0, 0, 0 });
        QTest::newRow("offset 0: pixels after the palette") << f.bytes() << QStringList{ "040506" };
    }
}

void TestBmp::crafted()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    const TSBitmap b = readBytes(file);
    QCOMPARE(colourRows(b), expected);
}

void TestBmp::paletteFilesKeepIndicesAndPalette_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("format");
    QTest::addColumn<QList<QRgb>>("palette");
    QTest::addColumn<QStringList>("indices");

    const QList<QRgb> two{ qRgb(0, 0, 0), qRgb(200, 100, 50) };
    {
        BmpFile f;
        f.width = 10;
        f.height = 2;
        f.bits = 1;
        f.palette = two;
        // The bottom row comes first and is read high bit first: A5 C0 gives 1010010111, and 0F 00
        // gives the top row. Ten 1-bit pixels take two bytes, padded to four.
        f.pixels = bytesOf({ 0xA5, 0xC0, 0, 0, 0x0F, 0x00, 0, 0 });
        QTest::newRow("1 bit across a byte") << f.bytes() << 1 << two
                                             << QStringList{ "0000111100", "1010010111" };
    }
    {
        BmpFile f;
        f.width = 3;
        f.height = 1;
        f.bits = 4;
        f.palette = { qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3) };
        // The high nibble comes first, so 0x21 reads as 2 then 1.
        f.pixels = bytesOf({ 0x21, 0x00, 0, 0 });
        QTest::newRow("4 bits, palette of 3") << f.bytes() << 4 << f.palette << QStringList{ "210" };
    }
    {
        BmpFile f;
        f.headerSize = 12;
        f.width = 2;
        f.height = 1;
        f.bits = 8;
        f.palette = { qRgb(10, 20, 30), qRgb(40, 50, 60) };
        f.pixels = bytesOf({ 1, 0, 0, 0 });
        QTest::newRow("OS/2 1.x: 3-byte palette entries") << f.bytes() << 8 << f.palette << QStringList{ "10" };
    }
    {
        BmpFile f;
        f.headerSize = 64;
        f.width = 2;
        f.height = 1;
        f.bits = 4;
        f.palette = { qRgb(10, 20, 30), qRgb(40, 50, 60) };
        f.pixels = bytesOf({ 0x10, 0, 0, 0 });
        QTest::newRow("OS/2 2.x header") << f.bytes() << 4 << f.palette << QStringList{ "10" };
    }
    {
        BmpFile f;
        f.width = 3;
        f.height = 1;
        f.bits = 8;
        f.palette = { qRgb(10, 20, 30) };
        f.pixels = bytesOf({ 0, 2, 0, 0 });
        // Index 2 lies past the palette: it shows black and gets an entry.
        QTest::newRow("index past a short palette")
            << f.bytes() << 8 << QList<QRgb>{ qRgb(10, 20, 30), qRgb(0, 0, 0), qRgb(0, 0, 0) } << QStringList{ "020" };
    }
    {
        BmpFile f;
        f.width = 1;
        f.height = 1;
        f.bits = 8;
        f.palette = { qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3) };
        f.colorsUsed = 3;
        // The offset cuts the palette after two entries.
        f.dataOffset = 14 + 40 + 8;
        f.pixels = bytesOf({ 1, 0, 0, 0 });
        QByteArray bytes = f.bytes();
        bytes.remove(14 + 40 + 8, 4); // the third entry is not there at all
        QTest::newRow("palette cut short by the data offset")
            << bytes << 8 << QList<QRgb>{ qRgb(1, 1, 1), qRgb(2, 2, 2) } << QStringList{ "1" };
    }
}

void TestBmp::paletteFilesKeepIndicesAndPalette()
{
    QFETCH(QByteArray, file);
    QFETCH(int, format);
    QFETCH(QList<QRgb>, palette);
    QFETCH(QStringList, indices);
    const TSBitmap b = readBytes(file);
    QCOMPARE(int(b.pixelFormat()), format);
    QCOMPARE(b.palette(), palette);
    QCOMPARE(indexRows(b), indices);
    // Written again, the file keeps depth, palette and indices.
    const TSBitmap again = readBytes(writeBytes(b));
    QCOMPARE(int(again.pixelFormat()), format);
    QCOMPARE(again.palette(), palette);
    QCOMPARE(indexRows(again), indices);
}

void TestBmp::rle_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("codes");
    // In the codes, a pair (n, i) with n > 0 is a run of n pixels. (0, 0) ends the line, (0, 1)
    // ends the picture and (0, 2, dx, dy) jumps. (0, n) with n of 3 or more starts n literal
    // indices, padded to an even byte count. The first row, for example, is 3 pixels of 1, then
    // literal 2 3 4 plus a pad byte, then end of line.
    QTest::addColumn<QStringList>("indices"); // top row first

    // Bottom-up: the first line coded is the bottom row.
    QTest::newRow("RLE8: runs, literal with padding, end of line, end of picture")
        << 8 << 6 << 3
        << bytesOf({ 3, 1, 0, 3, 2, 3, 4, 0, /* literal 2 3 4 + pad */ 0, 0, //
                     2, 5, 0, 4, 6, 7, 8, 9, 0, 0, //
                     6, 0xA, 0, 1 })
        << QStringList{ "aaaaaa", "556789", "111234" };
    // The run 1, 7 puts a 7 at the bottom left. The jump of 2 right and 1 up lands on column 3 of
    // the middle row, where the 8 goes. Pixels nothing wrote stay index 0.
    QTest::newRow("RLE8: a jump leaves index 0 behind")
        << 8 << 5 << 3 << bytesOf({ 1, 7, 0, 2, 2, 1, 1, 8, 0, 1 })
        << QStringList{ "00000", "00080", "70000" };
    // Nine 4s fill the 3-wide row and the other six are dropped.
    QTest::newRow("RLE8: a run past the right edge is cut off")
        << 8 << 3 << 2 << bytesOf({ 9, 4, 0, 0, 2, 5, 0, 1 }) << QStringList{ "550", "444" };
    // After the end of line the only row is done, so the run of 9 that follows is not drawn.
    QTest::newRow("RLE8: a line past the top ends the picture")
        << 8 << 2 << 1 << bytesOf({ 2, 3, 0, 0, 2, 9 }) << QStringList{ "33" };
    // An RLE4 run alternates the high and the low nibble: 5 of 0x12 gives 1 2 1 2 1.
    QTest::newRow("RLE4: runs alternate two indices")
        << 4 << 5 << 2 << bytesOf({ 5, 0x12, 0, 0, 3, 0x34, 0, 1 }) << QStringList{ "34300", "12121" };
    // Three nibbles take 2 bytes, an even count, so no pad follows. Five nibbles take 3 bytes and
    // get one pad byte.
    QTest::newRow("RLE4: literal runs padded to 16 bits")
        << 4 << 8 << 2
        << bytesOf({ 0, 3, 0x56, 0x70, /* 3 pixels in 2 bytes */ 0, 5, 0x12, 0x34, 0x50, 0x00, /* 5 in 3 + pad */ 0,
                     0, 0, 4, 0xAB, 0xCD, 0, 1 })
        << QStringList{ "abcd0000", "56712345" };
    // The jump of 3 right and 1 up lands on the last column of the top row, where the single F
    // goes.
    QTest::newRow("RLE4: jump") << 4 << 4 << 2 << bytesOf({ 0, 2, 3, 1, 1, 0xF0, 0, 1 })
                                << QStringList{ "000f", "0000" };
}

void TestBmp::rle()
{
    QFETCH(int, bits);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, codes);
    QFETCH(QStringList, indices);

    BmpFile f;
    f.width = width;
    f.height = height;
    f.bits = bits;
    // Compression 1 is RLE8 and 2 is RLE4. Each index in the expected rows has its own entry in
    // the 16-entry palette.
    f.compression = bits == 8 ? 1 : 2;
    for (int i = 0; i < 16; ++i)
        f.palette << qRgb(i * 16, i, 255 - i);
    f.pixels = codes;
    TSBitmap b = readBytes(f.bytes());
    QCOMPARE(int(b.pixelFormat()), bits);
    QCOMPARE(b.palette(), f.palette);
    QCOMPARE(indexRows(b), indices);

    // Top-down the same codes fill the rows from the top.
    f.height = -height;
    b = readBytes(f.bytes());
    QStringList reversed(indices.rbegin(), indices.rend());
    QCOMPARE(indexRows(b), reversed);
}

// Every fixture reads as Qt's own reader reads it, keeping the depth of
// palette files.
void TestBmp::fixturesAgreeWithQt()
{
    const QDir dir(QStringLiteral(STAMPELIER_TEST_DATA "/bmp"));
    const QStringList names = dir.entryList({ QStringLiteral("*.bmp") }, QDir::Files);
    // Requiring at least ten fixtures makes an empty or wrong folder fail instead of passing with
    // nothing checked.
    QVERIFY(names.size() >= 10);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        TSBitmap b;
        Bmp::readFile(path, b);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Files named os2-core carry a 12-byte header, where bits per pixel sit at byte 24 instead
        // of 28.
        const int bits = name.startsWith(QLatin1String("os2-core")) ? le16(bytes, 24) : le16(bytes, 28);
        // Palette files keep their depth, and anything deeper reads as 24 bits.
        QCOMPARE(int(b.pixelFormat()), bits <= 8 ? bits : 24);
        const QImage qt = QImage::fromData(bytes, "BMP");
        QVERIFY2(!qt.isNull(), qPrintable(name));
        QCOMPARE(QSize(b.width(), b.height()), qt.size());
        // Qt shifts 5- and 6-bit channels up without spreading them over
        // 0..255 (31 becomes 248); we spread them, so white stays white.
        const int tolerance = bits == 16 ? 7 : 0;
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                const QColor ours = toQColor(b.pixel(x, y));
                const QColor theirs = QColor::fromRgb(qt.pixel(x, y));
                // In each channel our value may only equal Qt's or exceed it by up to the
                // tolerance: 255 − 248 = 7 is the largest gap for a 5-bit channel.
                const bool close = ours.red() - theirs.red() >= 0 && ours.red() - theirs.red() <= tolerance
                    && ours.green() - theirs.green() >= 0 && ours.green() - theirs.green() <= tolerance
                    && ours.blue() - theirs.blue() >= 0 && ours.blue() - theirs.blue() <= tolerance;
                QVERIFY2(close, qPrintable(QStringLiteral("%1 at %2, %3").arg(name).arg(x).arg(y)));
            }
        }
    }
}

void TestBmp::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    const TSBitmap original = pattern(5, 4, TSBitmap::pf24bit, 0);

    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is longer than the new file, so any bytes left past the new end would fail
    // the comparison below.
    old.write("an older file, longer than the new one will be, so a partial overwrite would show ..........."
              "..........................................................................................");
    old.close();
    Bmp::writeFile(original, path);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), writeBytes(original));
    // Hidden files are listed too, so this checks that writing leaves nothing but the picture in
    // the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "picture.bmp" });

    TSBitmap back;
    Bmp::readFile(path, back);
    QCOMPARE(colourRows(back), colourRows(original));

    // Errors name the file.
    const QString missing = dir.filePath(QStringLiteral("missing.bmp"));
    try {
        // Reading a file that does not exist must throw a StampelError whose message contains the
        // full path.
        Bmp::readFile(missing, back);
        QFAIL("a missing file was read");
    } catch (const StampelError &e) {
        QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
    }
    const QString nowhere = dir.filePath(QStringLiteral("no folder/picture.bmp"));
    try {
        Bmp::writeFile(original, nowhere);
        QFAIL("a file was written into a missing folder");
    } catch (const StampelError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Unable to write to ") + nowhere), qPrintable(e.message()));
    }
    // The failed read and the failed write leave the earlier picture in `back` as it was.
    QCOMPARE(colourRows(back), colourRows(original));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication before the tests run.
QTEST_GUILESS_MAIN(TestBmp)
#include "tst_bmp.moc"
