/*
 * Tests the PNG codec by building fixture pictures with libpng directly in makePng, decoding them
 * with Png::readMemory or Png::readFile, and checking every pixel against expectedAt. expectedAt
 * recomputes the same sampleAt values, applies the palette, tRNS and alpha, and blends the result
 * over a background. Because sampleAt feeds both the encoder and the oracle, changing it changes
 * the fixture and its expectation together. Other tests write bitmaps with Png::write and inspect
 * raw bytes at fixed IHDR offsets or by walking chunks. They build damaged or oversized files by
 * patching bytes and restoring CRCs with fixCrc, or by splicing chunks in after IHDR with
 * withChunk, and read the resulting messages through readError.
 */
#include "model/codecs/codecs.h"
#include "model/codecs/exiforientation.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <vector>

namespace {

// One fixture picture; the defaults give a 13 × 9, 8-bit RGB, non-interlaced picture without tRNS.
struct PngCase
{
    int width = 13; // odd, so sub-byte rows end mid-byte
    int height = 9; // not a multiple of 8, so interlace passes are partial
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    bool trns = false;
};

// Samples per pixel in the rows makePng builds; a palette pixel is one index sample.
int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1; // palette
    }
}

// Sample c of pixel (x, y), spread over the whole range of the depth, with
// alpha samples hitting 0 and the maximum too.
unsigned sampleAt(const PngCase &pic, int x, int y, int c)
{
    // Largest sample at this depth, e.g. depth 4 gives 15 and depth 16 gives 65535.
    const unsigned max = (1u << pic.depth) - 1;
    // Palette indexes stay below min(2^depth, 6), the same count makePng puts in PLTE, so every
    // index has an entry; depth 1 gives indexes 0 and 1.
    if (pic.colorType == PNG_COLOR_TYPE_PALETTE)
        return unsigned(x + y) % std::min(max + 1, 6u);
    // An odd step walks the sample range; e.g. at depth 8, pixel (1, 0) channel 0 is 3 × 37 = 111,
    // channel 1 is 10 × 37 mod 256 = 114, channel 2 is 17 × 37 mod 256 = 117.
    const unsigned step = pic.depth == 16 ? 4099 : pic.depth == 8 ? 37 : 1;
    return (unsigned(x * 3 + y * 5 + c * 7) * step) % (max + 1);
}

const png_color kPalette[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {200, 150, 100}, {255, 255, 255}};
const png_byte kPaletteAlpha[3] = {0, 128, 255}; // entries past these are opaque

// libpng write callback: appends each block to the QByteArray that makePng registers as the io
// pointer.
void writeToArray(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// Encodes the picture of `pic` with libpng itself.
QByteArray makePng(const PngCase &pic)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No flush function is given; all output accumulates in `out`.
    png_set_write_fn(png, &out, writeToArray, nullptr);
    png_set_IHDR(png, info, png_uint_32(pic.width), png_uint_32(pic.height), pic.depth, pic.colorType,
                 pic.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (pic.colorType == PNG_COLOR_TYPE_PALETTE) {
        // PLTE may not hold more entries than the depth can index: depth 1 gives 2, depth 2 gives
        // 4, depths 4 and 8 give 6.
        const int entries = std::min(6, 1 << pic.depth);
        png_set_PLTE(png, info, kPalette, entries);
        if (pic.trns)
            png_set_tRNS(png, info, kPaletteAlpha, std::min(3, entries), nullptr);
    } else if (pic.trns) {
        // The colour of pixel (1, 0) becomes transparent.
        png_color_16 key{};
        // The key holds raw samples at full depth; gray and red both take channel 0, so one key
        // serves both gray and RGB pictures.
        key.gray = png_uint_16(sampleAt(pic, 1, 0, 0));
        key.red = png_uint_16(sampleAt(pic, 1, 0, 0));
        key.green = png_uint_16(sampleAt(pic, 1, 0, 1));
        key.blue = png_uint_16(sampleAt(pic, 1, 0, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // The rows below hold one sample per byte even at 1, 2 and 4 bits; packing has libpng squeeze
    // them into the sub-byte layout.
    if (pic.depth < 8)
        png_set_packing(png);
    const int channels = channelsOf(pic.colorType);
    const int bytes = pic.depth == 16 ? 2 : 1;
    // One row buffer per line, width × channels × bytes long: 39 bytes for the default RGB case,
    // 104 for 16-bit RGBA.
    std::vector<std::vector<png_byte>> rows(size_t(pic.height), std::vector<png_byte>(size_t(pic.width * channels * bytes)));
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sampleAt(pic, x, y, c);
                png_byte *p = rows[size_t(y)].data() + (x * channels + c) * bytes;
                // 16-bit samples are stored high byte first, PNG's order, since no byte swap is
                // set.
                if (bytes == 2)
                    p[0] = png_byte(v >> 8), p[1] = png_byte(v & 0xFF);
                else
                    p[0] = png_byte(v);
            }
    std::vector<png_bytep> pointers;
    for (auto &row : rows)
        pointers.push_back(row.data());
    // png_write_image takes the full rows and runs the Adam7 passes itself when interlacing is
    // set.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The colour pixel (x, y) of `pic` has once drawn over `background`.
TColor expectedAt(const PngCase &pic, int x, int y, TColor background)
{
    // to8 maps a sample from 0..max onto 0..255 with rounding; e.g. depth 4 value 7 gives 119, and
    // 16-bit 4099 gives 16.
    const double max = double((1u << pic.depth) - 1);
    auto to8 = [&](unsigned v) { return int(std::lround(v * 255.0 / max)); };
    int r, g, b, a = 255;
    if (pic.colorType == PNG_COLOR_TYPE_PALETTE) {
        const unsigned index = sampleAt(pic, x, y, 0);
        r = kPalette[index].red, g = kPalette[index].green, b = kPalette[index].blue;
        // Palette entries past the tRNS list stay opaque (a = 255).
        if (pic.trns && index < 3)
            a = kPaletteAlpha[index];
    } else {
        const int channels = channelsOf(pic.colorType);
        // Gray and gray+alpha carry one colour sample, copied to all three channels.
        const bool gray = channels <= 2;
        r = to8(sampleAt(pic, x, y, 0));
        g = gray ? r : to8(sampleAt(pic, x, y, 1));
        b = gray ? r : to8(sampleAt(pic, x, y, 2));
        // Alpha is the last channel of gray+alpha and RGBA.
        if (channels == 2 || channels == 4)
            a = to8(sampleAt(pic, x, y, channels - 1));
        if (pic.trns) {
            // The key match compares raw samples, not 8-bit values, so only the exact key colour
            // turns transparent; gray compares channel 0 alone.
            bool keyed = sampleAt(pic, x, y, 0) == sampleAt(pic, 1, 0, 0);
            if (!gray)
                keyed = keyed && sampleAt(pic, x, y, 1) == sampleAt(pic, 1, 0, 1)
                        && sampleAt(pic, x, y, 2) == sampleAt(pic, 1, 0, 2);
            if (keyed)
                a = 0;
        }
    }
    // Integer "over" blend with rounding; e.g. c = 255, a = 128 over bg = 0 gives (32640 + 127) /
    // 255 = 128.
    auto over = [&](int c, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
    return rgbColor(over(r, colorRed(background)), over(g, colorGreen(background)), over(b, colorBlue(background)));
}

// The largest difference among the three channels, so a tolerance bounds each channel separately.
int channelDistance(TColor a, TColor b)
{
    return std::max({std::abs(colorRed(a) - colorRed(b)), std::abs(colorGreen(a) - colorGreen(b)),
                     std::abs(colorBlue(a) - colorBlue(b))});
}

// Encodes the bitmap into memory through Png::write.
QByteArray toPng(const TSBitmap &bitmap)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Png::write(bitmap, buffer, QStringLiteral("memory"));
    return data;
}

// Offsets into a PNG written as signature, IHDR, ...
constexpr int kIhdrWidth = 16, kIhdrDepth = 24, kIhdrColorType = 25, kIhdrInterlace = 28;

// Steps back from the first match of the type text to the chunk's length field; a missing type
// gives -5, which the callers test with > 0.
qsizetype chunkOffset(const QByteArray &png, const char *type)
{
    return png.indexOf(type) - 4;
}

void fixCrc(QByteArray &png, qsizetype chunk)
{
    // The big-endian length field at the start of the chunk.
    const quint32 length = quint32((uchar)png[chunk]) << 24 | quint32((uchar)png[chunk + 1]) << 16
                         | quint32((uchar)png[chunk + 2]) << 8 | quint32((uchar)png[chunk + 3]);
    // The CRC covers type and data (length + 4 bytes) and is stored big-endian right after the
    // data; for IHDR at offset 8 it sits at 8 + 8 + 13 = 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + chunk + 4), uInt(length + 4));
    for (int i = 0; i < 4; ++i)
        png[chunk + 8 + qsizetype(length) + i] = char(crc >> (24 - 8 * i) & 0xFF);
}

// Returns the StampelError message of a failed read, or an empty string when the data decodes;
// other exceptions pass through.
QString readError(const QByteArray &data, const QString &name)
{
    TSBitmap target;
    try {
        Png::readMemory(data, name, target);
    } catch (const StampelError &e) {
        return e.message();
    }
    return QString();
}

// `png` with a chunk of `type` and `data` inserted after its IHDR.
QByteArray withChunk(const QByteArray &png, const char *type, const QByteArray &data)
{
    // Builds length, type and data, then a CRC over type and data, as PNG lays out a chunk.
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                          crc.data());
    chunk += crc;
    // 8 signature bytes plus the 25-byte IHDR chunk (4 + 4 + 13 + 4); each insert lands directly
    // after IHDR, so chunks added later come earlier in the file.
    return png.left(8 + 25) + chunk + png.mid(8 + 25);
}

// The data of every chunk of `type` in `png`.
QByteArrayList chunksOf(const QByteArray &png, const char *type)
{
    QByteArrayList found;
    // Starts after the signature and stops once fewer than 12 bytes remain, the size of a chunk
    // with empty data such as IEND.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == type)
            found << png.mid(at + 8, length);
        // Skips length, type and CRC as well as the data, trusting each length field as written.
        at += 12 + length;
    }
    return found;
}

// Packs each value as four big-endian bytes, the layout of gAMA, cHRM and pHYs fields.
QByteArray bigEndian(std::initializer_list<quint32> values)
{
    QByteArray out;
    for (quint32 v : values) {
        char b[4];
        qToBigEndian<quint32>(v, b);
        out.append(b, 4);
    }
    return out;
}

} // namespace

// Lets PngCase serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(PngCase)

class TestPngCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyColourTypeAndDepth_data();
    void everyColourTypeAndDepth();
    void alphaBlendsWithTheTargetsBackground();
    void paletteTargetBecomesTrueColour();
    void trueColourRoundTripIsExact();
    void paletteBitmapKeepsDepthAndPalette_data();
    void paletteBitmapKeepsDepthAndPalette();
    void badFilesGiveErrorsNamingTheFile_data();
    void badFilesGiveErrorsNamingTheFile();
    void missingTrailerIsAccepted();
    void oversizedHeadersAreRefused();
    void hugeChunkClaimsAreRefused_data();
    void hugeChunkClaimsAreRefused();
    void colourChunksAndLanguagesAreKept();
    void exifOrientationTurnsThePictureUpright_data();
    void exifOrientationTurnsThePictureUpright();
};

void TestPngCodec::everyColourTypeAndDepth_data()
{
    QTest::addColumn<PngCase>("pic");
    // `depths` lists the bit depths PNG allows for the type; `canKey` is false for types with an
    // alpha channel, which take no tRNS.
    struct Type { int colorType; const char *name; std::vector<int> depths; bool canKey; };
    const Type types[] = {
        {PNG_COLOR_TYPE_GRAY, "gray", {1, 2, 4, 8, 16}, true},
        {PNG_COLOR_TYPE_GRAY_ALPHA, "gray+alpha", {8, 16}, false},
        {PNG_COLOR_TYPE_RGB, "rgb", {8, 16}, true},
        {PNG_COLOR_TYPE_RGB_ALPHA, "rgba", {8, 16}, false},
        {PNG_COLOR_TYPE_PALETTE, "palette", {1, 2, 4, 8}, true},
    };
    // Gives 20 gray, 4 gray+alpha, 8 rgb, 4 rgba and 16 palette rows, 52 in all.
    for (const Type &type : types)
        for (int depth : type.depths)
            for (bool interlaced : {false, true})
                for (bool trns : {false, true}) {
                    if (trns && !type.canKey)
                        continue;
                    PngCase pic;
                    pic.colorType = type.colorType;
                    pic.depth = depth;
                    pic.interlaced = interlaced;
                    pic.trns = trns;
                    // Row names read like "palette 4 interlaced tRNS".
                    QTest::addRow("%s %d%s%s", type.name, depth, interlaced ? " interlaced" : "", trns ? " tRNS" : "")
                        << pic;
                }
}

void TestPngCodec::everyColourTypeAndDepth()
{
    QFETCH(PngCase, pic);
    TSBitmap target; // new: white background
    Png::readMemory(makePng(pic), QStringLiteral("fixture"), target);
    // Every colour type and depth is read into a 24-bit target.
    QCOMPARE(target.pixelFormat(), TSBitmap::pf24bit);
    QCOMPARE(target.width(), pic.width);
    QCOMPARE(target.height(), pic.height);
    // 16-bit samples are scaled to 8 bits with rounding: within one level.
    const int tolerance = pic.depth == 16 ? 1 : 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // The default target is white, so transparency is expected blended over white.
            const TColor want = expectedAt(pic, x, y, clWhite);
            const TColor got = target.pixel(x, y);
            // The first mismatch fails the row, naming the pixel and both colours.
            if (channelDistance(got, want) > tolerance)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): got %3 %4 %5, want %6 %7 %8")
                                     .arg(x).arg(y)
                                     .arg(colorRed(got)).arg(colorGreen(got)).arg(colorBlue(got))
                                     .arg(colorRed(want)).arg(colorGreen(want)).arg(colorBlue(want))));
        }
}

void TestPngCodec::alphaBlendsWithTheTargetsBackground()
{
    PngCase pic;
    pic.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    pic.width = 8;
    pic.height = 8;
    const QByteArray png = makePng(pic);

    // A smaller target keeps its content at the top left; the area it grows
    // by takes its brush colour; the picture is drawn over both.
    const TColor content = rgbColor(0, 0, 200), brush = rgbColor(0, 180, 0);
    // The 4 × 4 target grows to 8 × 8 to take the picture.
    TSBitmap target(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            target.setPixel(x, y, content);
    target.setBrushColor(brush);
    Png::readMemory(png, QStringLiteral("alpha"), target);
    QCOMPARE(target.width(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Inside the old 4 × 4 area the picture blends over the content, elsewhere over the
            // brush colour, matching expectedAt exactly.
            const TColor background = x < 4 && y < 4 ? content : brush;
            QVERIFY2(channelDistance(target.pixel(x, y), expectedAt(pic, x, y, background)) == 0,
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
}

void TestPngCodec::paletteTargetBecomesTrueColour()
{
    PngCase pic;
    // A one-entry 8-bit palette target, which reading must replace with a 24-bit one.
    TSBitmap target(2, 2, TSBitmap::pf8bit);
    target.setPalette({qRgb(1, 2, 3)});
    Png::readMemory(makePng(pic), QStringLiteral("fixture"), target);
    QCOMPARE(target.pixelFormat(), TSBitmap::pf24bit);
    // (5, 5) lies outside the old 2 × 2 area; the fixture is opaque RGB, so the background passed
    // to expectedAt makes no difference.
    QCOMPARE(target.pixel(5, 5), expectedAt(pic, 5, 5, clWhite));
}

void TestPngCodec::trueColourRoundTripIsExact()
{
    TSBitmap original(37, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            original.setPixel(x, y, rgbColor(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.PNG"));
    // The upper-case ".PNG" name is written like any PNG file.
    Png::writeFile(original, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    // Offsets past the 8-byte signature and IHDR's length and type: depth at 24, colour type at
    // 25, interlace at 28; a 24-bit bitmap is written as plain 8-bit RGB.
    QCOMPARE(int(png[kIhdrDepth]), 8);
    QCOMPARE(int(png[kIhdrColorType]), PNG_COLOR_TYPE_RGB);
    QCOMPARE(int(png[kIhdrInterlace]), 0);
    QVERIFY(!png.contains("tRNS"));

    TSBitmap decoded;
    Png::readFile(path, decoded);
    // Exact equality: the round trip loses no bit.
    QCOMPARE(decoded.image(), original.image());
}

void TestPngCodec::paletteBitmapKeepsDepthAndPalette_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("entries");
    // The format value doubles as the expected IHDR bit depth at the comparison below, so pf1bit,
    // pf4bit and pf8bit must equal 1, 4 and 8.
    QTest::newRow("1 bit") << int(TSBitmap::pf1bit) << 2;
    QTest::newRow("4 bits") << int(TSBitmap::pf4bit) << 11;
    QTest::newRow("8 bits") << int(TSBitmap::pf8bit) << 200;
}

void TestPngCodec::paletteBitmapKeepsDepthAndPalette()
{
    QFETCH(int, format);
    QFETCH(int, entries);
    QList<QRgb> palette;
    for (int i = 0; i < entries; ++i)
        palette.append(qRgb(i * 37 % 256, 255 - i, i * 91 % 256));
    TSBitmap bitmap(19, 7, TSBitmap::PixelFormat(format));
    bitmap.setPalette(palette);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x)
            bitmap.scanLine(y)[x] = (unsigned char)((x + 3 * y) % entries);

    const QByteArray png = toPng(bitmap);
    QCOMPARE(int(png[kIhdrDepth]), format);
    QCOMPARE(int(png[kIhdrColorType]), PNG_COLOR_TYPE_PALETTE);
    const qsizetype plte = chunkOffset(png, "PLTE");
    QVERIFY(plte > 0);
    // The low two bytes of PLTE's length: three bytes per entry, e.g. 600 for 200 entries, so only
    // used entries are written.
    QCOMPARE(int((uchar)png[plte + 2]) << 8 | int((uchar)png[plte + 3]), 3 * entries);
    for (int i = 0; i < entries; ++i) {
        // Entry i starts at plte + 8 + 3i, red first and blue third.
        QCOMPARE(int((uchar)png[plte + 8 + 3 * i]), qRed(palette[i]));
        QCOMPARE(int((uchar)png[plte + 8 + 3 * i + 2]), qBlue(palette[i]));
    }

    TSBitmap decoded;
    Png::readMemory(png, QStringLiteral("palette"), decoded);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x)
            QCOMPARE(decoded.pixel(x, y), bitmap.pixel(x, y));
}

void TestPngCodec::badFilesGiveErrorsNamingTheFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    PngCase pic;
    pic.width = 64;
    pic.height = 64;
    const QByteArray good = makePng(pic);
    // The 64 × 64 fixture makes the IDAT long enough to cut inside.
    const qsizetype idat = chunkOffset(good, "IDAT");
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("a JPEG") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) << "Not a PNG file";
    // 20 bytes end inside IHDR, before the height is complete.
    QTest::newRow("cut in the header") << good.left(20) << "truncated";
    QTest::newRow("cut in the picture data") << good.left(idat + 30) << "truncated";
    QByteArray crc = good;
    // Offset idat + 20 is inside IDAT's data; the CRC is left as it was, so the chunk fails its
    // check.
    crc[idat + 20] = char(crc[idat + 20] ^ 0x55);
    QTest::newRow("damaged picture data") << crc << "IDAT";
    QByteArray depth = good;
    // Depth 3 is valid for no colour type; the CRC is recomputed so the header is refused for its
    // content, not its checksum.
    depth[kIhdrDepth] = 3;
    fixCrc(depth, 8);
    QTest::newRow("impossible bit depth") << depth << "IHDR";
}

void TestPngCodec::badFilesGiveErrorsNamingTheFile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    const QString message = readError(data, QStringLiteral("/photos/bad.png"));
    // The message must begin with the name given to readMemory.
    QVERIFY2(message.startsWith(QStringLiteral("Unable to read /photos/bad.png: ")), qPrintable(message));
    QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
}

void TestPngCodec::missingTrailerIsAccepted()
{
    PngCase pic;
    const QByteArray png = makePng(pic);
    // IEND is the final 12 bytes (empty length, type, CRC), so cutting 12 removes exactly it.
    QVERIFY(png.endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8)));
    TSBitmap target;
    Png::readMemory(png.left(png.size() - 12), QStringLiteral("no end"), target);
    // The picture data still decodes fully without the trailer.
    QCOMPARE(target.pixel(3, 4), expectedAt(pic, 3, 4, clWhite));
}

void TestPngCodec::oversizedHeadersAreRefused()
{
    QByteArray png = makePng(PngCase());
    const quint32 width = 40000;
    // Width bytes 16..19, big-endian; the height stays 9, and the fixed CRC leaves only the size
    // to refuse.
    for (int i = 0; i < 4; ++i)
        png[kIhdrWidth + i] = char(width >> (24 - 8 * i) & 0xFF);
    fixCrc(png, 8);
    const QString message = readError(png, QStringLiteral("huge.png"));
    QVERIFY2(message.contains(QStringLiteral("40000 × 9 pixels")), qPrintable(message));
}

void TestPngCodec::hugeChunkClaimsAreRefused_data()
{
    QTest::addColumn<QString>("file");
    for (const char *type : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf"})
        QTest::newRow(type) << QStringLiteral(STAMPELIER_TEST_DATA "/png/huge_%1_chunk.png").arg(QLatin1String(type));
}

// libpng's crashers: 57 bytes whose one chunk claims a gigabyte. The claim
// is refused before anything of its size is allocated, as too large (not
// read into, and found truncated).
void TestPngCodec::hugeChunkClaimsAreRefused()
{
    QFETCH(QString, file);
    TSBitmap target;
    PhotoMetadata metadata;
    try {
        // Metadata is asked for, so the text, profile and Exif chunks are parsed rather than
        // skipped.
        Png::readFile(file, target, &metadata);
        QFAIL("the file was read");
    } catch (const StampelError &e) {
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QLatin1String("32 MB")), qPrintable(e.message()));
    }
}

// A PNG's colour chunks come out as they were, and its international texts
// keep their language and translated keyword.
void TestPngCodec::colourChunksAndLanguagesAreKept()
{
    PngCase pic;
    QByteArray png = makePng(pic);
    // 45455 is the gamma 1/2.2 scaled by 100000, as gAMA stores it.
    const QByteArray gama = bigEndian({45455});
    const QByteArray chrm = bigEndian({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
    const QByteArray srgb("\x01", 1);
    const QByteArray cicp("\x01\x0D\x00\x01", 4);
    const QByteArray phys = bigEndian({11811, 11811}) + QByteArray("\x01", 1); // 300 dpi
    // Each insert goes directly after IHDR, so the file ends up ordered pHYs, iTXt, gAMA, cHRM,
    // sRGB, cICP.
    png = withChunk(png, "cICP", cicp);
    png = withChunk(png, "sRGB", srgb);
    png = withChunk(png, "cHRM", chrm);
    png = withChunk(png, "gAMA", gama);
    // iTXt: keyword, not compressed, language "nl-BE", translated "Titel".
    png = withChunk(png, "iTXt", QByteArray("Title\0\0\0nl-BE\0Titel\0Zomer aan zee", 33));
    png = withChunk(png, "pHYs", phys);

    TSBitmap picture;
    PhotoMetadata source;
    Png::readMemory(png, QStringLiteral("colours.png"), picture, &source);
    const PhotoMetadata blocks =
        metadataFor(ImageKind::Png, source, MetadataPolicy::Keep, 1, picture.width(), picture.height());
    // With the Keep policy nothing may be dropped.
    QVERIFY2(blocks.dropped.isEmpty(), qPrintable(blocks.dropped.join(u';')));
    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    Png::write(picture, buffer, QStringLiteral("out.png"), &blocks);

    // Each chunk comes out exactly once, byte for byte.
    QCOMPARE(chunksOf(written, "gAMA"), QByteArrayList{gama});
    QCOMPARE(chunksOf(written, "cHRM"), QByteArrayList{chrm});
    QCOMPARE(chunksOf(written, "sRGB"), QByteArrayList{srgb});
    QCOMPARE(chunksOf(written, "cICP"), QByteArrayList{cicp});
    QCOMPARE(chunksOf(written, "pHYs"), QByteArrayList{phys});
    // Before the picture data, as the format places them.
    QVERIFY(written.indexOf("gAMA") < written.indexOf("IDAT"));

    TSBitmap again;
    PhotoMetadata back;
    Png::readMemory(written, QStringLiteral("out.png"), again, &back);
    // Exactly one text, with all four fields kept.
    QCOMPARE(back.texts.size(), 1);
    QCOMPARE(back.texts[0].keyword, QByteArray("Title"));
    QCOMPARE(back.texts[0].text, QByteArray("Zomer aan zee"));
    QCOMPARE(back.texts[0].language, QByteArray("nl-BE"));
    QCOMPARE(back.texts[0].translatedKeyword, QByteArray("Titel"));
}

void TestPngCodec::exifOrientationTurnsThePictureUpright_data()
{
    QTest::addColumn<int>("orientation");
    // For orientations 5 to 8 the 3 × 2 picture comes out 2 × 3, e.g. orientation 6 puts the
    // marked pixel at (1, 0) and orientation 3 at (2, 1).
    QTest::addColumn<QPoint>("corner"); // where the stored top left lands
    // A 3 × 2 picture stored in the orientation's frame.
    QTest::newRow("1") << 1 << QPoint(0, 0);
    QTest::newRow("2 mirrored") << 2 << QPoint(2, 0);
    QTest::newRow("3 upside down") << 3 << QPoint(2, 1);
    QTest::newRow("4") << 4 << QPoint(0, 1);
    QTest::newRow("5") << 5 << QPoint(0, 0);
    QTest::newRow("6 on its side") << 6 << QPoint(1, 0);
    QTest::newRow("7") << 7 << QPoint(1, 2);
    QTest::newRow("8 on its other side") << 8 << QPoint(0, 2);
}

// eXIf's orientation is applied as JPEG's is: the picture comes out upright.
void TestPngCodec::exifOrientationTurnsThePictureUpright()
{
    QFETCH(int, orientation);
    QFETCH(QPoint, corner);
    TSBitmap stored;
    stored.reset(3, 2, TSBitmap::pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            stored.setPixel(x, y, x == 0 && y == 0 ? TColor(0x0000FF) : TColor(0x808080));
    QByteArray png;
    {
        // The buffer lives only in this scope, finishing with `png` before it is reassigned below.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Png::write(stored, buffer, QStringLiteral("stored.png"));
    }
    // The eXIf chunk is spliced in right after IHDR, before the picture data.
    png = withChunk(png, "eXIf", exifWithOrientationOnly(orientation));
    TSBitmap upright;
    Png::readMemory(png, QStringLiteral("turned.png"), upright);
    const bool side = orientation >= 5;
    QCOMPARE(upright.width(), side ? 2 : 3);
    QCOMPARE(upright.height(), side ? 3 : 2);
    // The top byte is masked off so only the colour bits compare.
    QCOMPARE(upright.pixel(corner.x(), corner.y()) & 0xFFFFFF, TColor(0x0000FF));
}

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestPngCodec)
#include "tst_pngcodec.moc"
