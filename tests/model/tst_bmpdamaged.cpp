// Damaged, truncated, mismatched and oversized BMP files: each gives an
// error that names the file and says what is wrong, and none crashes.

#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include "model/bmpbuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Written with forward slashes; damaged() expects it back through QDir::toNativeSeparators, so the
// message must show the path in the platform's own separators.
const QString kName = QStringLiteral("/photos/broken.bmp");

// The base of most damaged rows: a 4 × 2 picture at 8 bits with a two-colour palette, so each row
// is 4 one-byte pixels and the 8 bytes cover both rows. Each row of damaged_data changes one thing
// in it or cuts its bytes short.
BmpFile valid8bit()
{
    BmpFile f;
    f.width = 4;
    f.height = 2;
    f.bits = 8;
    f.palette = { qRgb(0, 0, 0), qRgb(255, 255, 255) };
    f.pixels = bytesOf({ 0, 1, 0, 1, 1, 0, 1, 0 });
    return f;
}

// The same 4 × 2 picture marked as RLE8 (compression 1), with `codes` taken as the compressed
// pixel bytes in place of raw rows.
BmpFile rle8(const QByteArray &codes)
{
    BmpFile f = valid8bit();
    f.compression = 1;
    f.pixels = codes;
    return f;
}

// A file whose header claims `width` × `height` pixels and holds a little
// data, as a damaged or hostile file would.
QByteArray claiming(qint32 width, qint32 height, int bits = 24, quint32 compression = 0)
{
    BmpFile f;
    f.width = width;
    f.height = height;
    f.bits = bits;
    f.compression = compression;
    // 64 bytes are far fewer than any size claimed in oversized_data, so the size must be refused
    // from the header alone.
    f.pixels = QByteArray(64, '\0');
    return f.bytes();
}

} // namespace

class TestBmpDamaged : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damaged_data();
    void damaged();
    void oversized_data();
    void oversized();
    void damagedRunsWarn_data();
    void damagedRunsWarn();
};

// Each row gives the file bytes and the reason expected after "Unable to read <name>: ". The cut
// lengths follow the layout the rows use: a 14-byte file header, a 40-byte info header, then two
// 4-byte palette entries.
void TestBmpDamaged::damaged_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    const QByteArray good = valid8bit().bytes();
    QTest::newRow("empty") << QByteArray() << "the file is empty or not a BMP file";
    QTest::newRow("a GIF") << QByteArray("GIF89a\x01\x00\x01\x00", 10) << "it is not a BMP file";
    QTest::newRow("file header only") << good.left(14) << "the file is truncated (header)";
    QTest::newRow("info header cut") << good.left(30) << "the file is truncated (header)";
    // 59 bytes end 5 bytes into the 8-byte palette, inside its second entry.
    QTest::newRow("palette cut") << good.left(14 + 40 + 5) << "the file is truncated (palette)";
    QTest::newRow("pixels cut") << good.left(good.size() - 1) << "the file is truncated (pixel data)";
    {
        BmpFile f = valid8bit();
        f.dataOffset = 20;
        QTest::newRow("pixel offset inside the header")
            << f.bytes() << "the file is damaged (pixel data offset 20 lies inside the header)";
        // An offset beyond the end of the file reads as truncated pixel data, not as a damaged
        // offset.
        f.dataOffset = 5000;
        QTest::newRow("pixel offset past the end") << f.bytes() << "the file is truncated (pixel data)";
    }
    {
        QByteArray bytes = good;
        // Offset 14 is the low byte of the little-endian header-size field; the size is 40, so its
        // upper bytes are already zero and the size becomes exactly 13, then 0.
        bytes[14] = 13; // header size
        QTest::newRow("header size 13") << bytes << "the file is damaged (header size 13)";
        bytes[14] = 0;
        QTest::newRow("header size 0") << bytes << "the file is damaged (header size 0)";
    }
    {
        BmpFile f = valid8bit();
        f.bits = 2;
        QTest::newRow("2 bits per pixel") << f.bytes()
                                          << "this kind of BMP file is not supported (2 bits per pixel)";
        f.bits = 64;
        QTest::newRow("64 bits per pixel") << f.bytes()
                                           << "this kind of BMP file is not supported (64 bits per pixel)";
    }
    {
        BmpFile f = valid8bit();
        f.compression = 4;
        QTest::newRow("embedded JPEG") << f.bytes()
                                       << "this kind of BMP file is not supported (a JPEG picture inside a BMP file)";
        {
            // As the BMP Suite's rgb24jpeg.bmp and rgb24png.bmp: 0 bits per pixel.
            BmpFile e = valid8bit();
            // With bits at 0 the message still names the embedded picture, so the compression is
            // judged before the bit count.
            e.bits = 0;
            e.compression = 4;
            QTest::newRow("embedded JPEG, 0 bits")
                << e.bytes() << "this kind of BMP file is not supported (a JPEG picture inside a BMP file)";
            e.compression = 5;
            QTest::newRow("embedded PNG, 0 bits")
                << e.bytes() << "this kind of BMP file is not supported (a PNG picture inside a BMP file)";
        }
        f.compression = 9;
        QTest::newRow("unknown compression") << f.bytes()
                                             << "this kind of BMP file is not supported (compression 9)";
        // The message names compression 2 as RLE4; with 8 bits it is a mismatch, reported as
        // damage and not as an unsupported kind.
        f.compression = 2;
        QTest::newRow("RLE4 on 8 bits") << f.bytes()
                                        << "the file is damaged (RLE4 compression with 8 bits per pixel)";
        f.compression = 3;
        QTest::newRow("masks on 8 bits") << f.bytes() << "the file is damaged (bit-field masks with 8 bits per pixel)";
    }
    {
        // 1 × 1 at 16 bits: 2 pixel bytes and 2 bytes of row padding, with all three masks zero.
        BmpFile f;
        f.width = 1;
        f.height = 1;
        f.bits = 16;
        f.compression = 3;
        f.masks = { 0, 0, 0 };
        f.pixels = bytesOf({ 1, 2, 0, 0 });
        QTest::newRow("empty masks") << f.bytes() << "the file is damaged (the bit-field masks are empty)";
        // With no masks and no pixels the file ends where the masks should start.
        f.masks.clear();
        f.pixels.clear();
        QTest::newRow("masks cut") << f.bytes() << "the file is truncated (bit-field masks)";
    }
    {
        BmpFile f = valid8bit();
        f.width = -4;
        QTest::newRow("negative width") << f.bytes() << "the file is damaged (negative width -4)";
    }
    {
        BmpFile f = valid8bit();
        // A 64-byte header with compression 3 is read as OS/2 Huffman, not as bit-field masks.
        f.headerSize = 64;
        f.compression = 3;
        QTest::newRow("OS/2 Huffman") << f.bytes()
                                      << "this kind of BMP file is not supported (OS/2 Huffman compression)";
    }
    // Codes come in pairs: 4,1 paints four pixels of index 1, 0,0 ends the line, and the data
    // stops with no 0,1 end-of-bitmap code.
    QTest::newRow("RLE8 without an end") << rle8(bytesOf({ 4, 1, 0, 0 })).bytes()
                                         << "the file is truncated (pixel data ends before the end-of-bitmap code)";
    // 0,9 opens a literal of nine bytes, but only two follow.
    QTest::newRow("RLE8 literal run past the data")
        << rle8(bytesOf({ 0, 9, 1, 2 })).bytes() << "the file is truncated (pixel data ends inside a run)";
    // 0,2 is a jump that needs two more bytes; only one is there.
    QTest::newRow("RLE8 jump cut") << rle8(bytesOf({ 0, 2, 1 })).bytes()
                                   << "the file is truncated (pixel data ends inside a jump)";
    QTest::newRow("RLE8 odd byte at the end") << rle8(bytesOf({ 4, 1, 0 })).bytes()
                                              << "the file is truncated (pixel data ends before the end-of-bitmap code)";
}

void TestBmpDamaged::damaged()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);

    // A 3 × 2 target with one known pixel: after the throw its size, format and that pixel must be
    // unchanged, so the reader may not touch it before the file has passed every check.
    TSBitmap target(3, 2);
    target.setPixel(1, 1, rgbColor(1, 2, 3));
    try {
        Bmp::readMemory(file, kName, target);
        QFAIL("the file was read");
    } catch (const StampelError &e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to read %1: %2").arg(QDir::toNativeSeparators(kName), reason));
    }
    // The target is left as it was.
    QCOMPARE(target.width(), 3);
    QCOMPARE(target.pixelFormat(), TSBitmap::pf24bit);
    QCOMPARE(target.pixel(1, 1), rgbColor(1, 2, 3));
}

void TestBmpDamaged::oversized_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("size");
    QTest::newRow("too wide") << claiming(30001, 1) << "30001 × 1";
    // A negative height marks a top-down file; the message shows the size without the sign.
    QTest::newRow("too high, top-down") << claiming(2, -30001) << "2 × 30001";
    // Each side stays below 30001, but 16385 × 16384 is 268,451,840 pixels.
    QTest::newRow("too many pixels") << claiming(16385, 16384) << "16385 × 16384";
    // With RLE8 the data length does not bound the picture size, so the same check must apply.
    QTest::newRow("too many pixels, RLE8") << claiming(20000, 20000, 8, 1) << "20000 × 20000";
    // qint32(0x80000000u) is the smallest 32-bit integer; its magnitude, 2147483648, is one past
    // the largest qint32, so the message must show it without overflowing.
    QTest::newRow("height of -2^31") << claiming(1, qint32(0x80000000u)) << "1 × 2147483648";
    // A 12-byte header holds 16-bit sides; 0xFFFF must come out as 65535.
    QTest::newRow("OS/2 1.x, 65535 wide") << [] {
        BmpFile f;
        f.headerSize = 12;
        f.width = 0xFFFF;
        f.height = 1;
        return f.bytes();
    }() << "65535 × 1";
}

void TestBmpDamaged::oversized()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, size);
    // The target starts empty and must stay empty; only the size part of the message is checked.
    TSBitmap target;
    try {
        Bmp::readMemory(file, kName, target);
        QFAIL("the file was read");
    } catch (const StampelError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("the picture is too large (") + size + QStringLiteral(" pixels")),
                 qPrintable(e.message()));
    }
    QVERIFY(target.isEmpty());
}

// Every row is RLE8 for the 4 × 2 picture of rle8(); `warned` says whether reading must add a
// warning.
void TestBmpDamaged::damagedRunsWarn_data()
{
    QTest::addColumn<QByteArray>("codes"); // RLE8 of a 4 × 2 picture
    QTest::addColumn<bool>("warned");
    // 4,1 fills row one, 0,0 ends it, 4,0 fills row two, 0,1 ends the bitmap: nothing is out of
    // place.
    QTest::newRow("sound") << QByteArray("\x04\x01\x00\x00\x04\x00\x00\x01", 8) << false;
    // Two pixels, then the end-of-bitmap code: an early end gives no warning.
    QTest::newRow("cut short by the end code") << QByteArray("\x02\x01\x00\x01", 4) << false;
    // A run of six pixels in a four-pixel row.
    QTest::newRow("run past the row") << QByteArray("\x06\x01\x00\x00\x04\x00\x00\x01", 8) << true;
    // A literal of six bytes, also longer than the row, then the end code.
    QTest::newRow("literal past the row") << QByteArray("\x00\x06\x01\x01\x01\x01\x01\x01\x00\x01", 10) << true;
    // 0,2 jumps 1 right and 5 down, below the two rows, then 0,1 ends.
    QTest::newRow("jump past the picture") << QByteArray("\x00\x02\x01\x05\x00\x01", 6) << true;
}

// A damaged run-length picture is read as far as it goes, with a warning:
// the burn tells the user.
void TestBmpDamaged::damagedRunsWarn()
{
    QFETCH(QByteArray, codes);
    QFETCH(bool, warned);
    TSBitmap target;
    QStringList warnings;
    // No throw is expected here: every row is read into a 4-wide target, and any warning goes to
    // the list.
    Bmp::readMemory(rle8(codes).bytes(), QStringLiteral("rle.bmp"), target, &warnings);
    QCOMPARE(target.width(), 4);
    QCOMPARE(!warnings.isEmpty(), warned);
}

QTEST_GUILESS_MAIN(TestBmpDamaged)
#include "tst_bmpdamaged.moc"
