// TIFF, WebP, HEIC and AVIF: round trips through each codec, alpha laid over
// white, damaged files refused with an error, the information blocks kept,
// and picture types known by content as well as by name.

#include "model/codecs/heifcodec.h"
#include "model/codecs/tiffcodec.h"
#include "model/codecs/webpcodec.h"
#include "model/imagefiles.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "support/files.h"
#include "support/pixels.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cmath>
#include <functional>

namespace {

// Smooth gradients: what lossy codecs keep well, so their error bound can be
// tight.
TSBitmap gradient(int width, int height)
{
    // Pixels are three bytes each, red then green then blue, as the writes below index them;
    // meanError reads rows the same way.
    TSBitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        unsigned char *row = b.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Every channel stays inside 0 to 255 for any size: for width 67 the red ramp runs
            // from 40 at x=0 to 40+66*150/67 = 187 at x=66, with integer division.
            row[3 * x] = (unsigned char)(40 + x * 150 / width);
            row[3 * x + 1] = (unsigned char)(60 + y * 120 / height);
            // Blue falls as x+y grows; at the far corner of 67 by 45 it is 200 - 110*100/112 =
            // 102, so no channel can wrap.
            row[3 * x + 2] = (unsigned char)(200 - (x + y) * 100 / (width + height));
        }
    }
    return b;
}

// The mean absolute difference over all channels.
double meanError(const TSBitmap &a, const TSBitmap &b)
{
    // A size mismatch returns a huge error instead of reading past the smaller bitmap, so any
    // bound check on it fails.
    if (a.width() != b.width() || a.height() != b.height())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width() * 3; ++i)
            sum += std::abs(int(a.scanLine(y)[i]) - int(b.scanLine(y)[i]));
    // Divides by pixel count times three channels; 67 by 45 gives 9045 samples, so a bound of 2.0
    // allows a summed difference of 18090.
    return sum / (double(a.width()) * a.height() * 3);
}

// Runs a codec's writer against an in-memory QBuffer and returns the bytes it produced, so a file
// can be read back without touching disk.
QByteArray written(const std::function<void(QIODevice &)> &write)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is returned once write has finished.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

// A minimal EXIF block: little-endian, IFD0 with the orientation only.
QByteArray exifBlock()
{
    return QByteArray("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 26);
}

} // namespace

// Each slot with a _data twin runs once per row that twin adds, taking the row's columns with
// QFETCH.
class TestPictureCodecs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void heicTransformsTurnThePicture();
    void alphaIsLaidOverWhite_data();
    void alphaIsLaidOverWhite();
    void tiffLayouts_data();
    void tiffLayouts();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void keepsInformationBlocks_data();
    void keepsInformationBlocks();
    void kindsByContent_data();
    void kindsByContent();
};

void TestPictureCodecs::roundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("bound"); // mean error allowed, per channel
    // A bound of 0.0 makes roundTrip demand identical pixels, not only a small mean error.
    QTest::newRow("tiff, lossless") << "tiff" << 0.0;
    QTest::newRow("webp") << "webp" << 2.0;
    QTest::newRow("heic") << "heic" << 2.5;
    QTest::newRow("avif") << "avif" << 2.5;
}

// Odd sizes, so that chroma subsampling and padding are exercised.
void TestPictureCodecs::roundTrip()
{
    QFETCH(QString, type);
    QFETCH(double, bound);
    const TSBitmap source = gradient(67, 45);
    TSBitmap decoded;
    // Each branch writes the gradient with one codec and reads it back into decoded; the short
    // names are what the readers put in their error messages, as damagedFilesAreRefused checks.
    if (type == QLatin1String("tiff")) {
        Tiff::readMemory(written([&](QIODevice &d) { Tiff::write(source, d, QStringLiteral("t")); }),
                         QStringLiteral("t"), decoded);
    } else if (type == QLatin1String("webp")) {
        Webp::readMemory(written([&](QIODevice &d) { Webp::write(source, d, QStringLiteral("w"), 95); }),
                         QStringLiteral("w"), decoded);
    } else {
        const bool avif = type == QLatin1String("avif");
        // When libheif has no encoder for HEIC or AVIF the row is skipped rather than failed,
        // since nothing can be written.
        if (!Heif::canWrite(avif))
            QSKIP("this system's libheif has no encoder for this type");
        const QByteArray file = written([&](QIODevice &d) { Heif::write(source, d, QStringLiteral("h"), avif, 95); });
        // Only the first 64 bytes are given, so the written file must be known from its head
        // alone, and an AVIF file must not be taken for HEIC.
        QCOMPARE(int(imageKindOfContent(file.left(64))), int(avif ? ImageKind::Avif : ImageKind::Heic));
        // The returned Info must match the source width and report 8 bits per channel.
        const Heif::Info info = Heif::readMemory(file, QStringLiteral("h"), decoded);
        QCOMPARE(info.width, 67);
        QCOMPARE(info.bits, 8);
    }
    QCOMPARE(decoded.width(), source.width());
    QCOMPARE(decoded.height(), source.height());
    // For the lossless row samePixels must hold; the mean error check after it still runs and must
    // give 0.
    if (bound == 0.0)
        QVERIFY(samePixels(decoded, source));
    const double error = meanError(decoded, source);
    // On failure the measured error is printed, so the gap to the bound can be seen.
    QVERIFY2(error <= bound, qPrintable(QString::number(error)));
}

// A phone stores a portrait photo landscape with a rotation; the picture
// comes out turned by it, once: the EXIF orientation the file also holds is
// not followed again (it is read as it stands, to be set to 1 on writing).
void TestPictureCodecs::heicTransformsTurnThePicture()
{
    if (!Heif::canWrite(false))
        QSKIP("no HEIC encoder");
    const int width = 64, height = 32;
    // The picture is built and encoded with libheif directly so that the encoding options can
    // carry a rotation.
    heif_image *image = nullptr;
    QCOMPARE(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code,
             heif_error_Ok);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    // Rows are addressed by the stride libheif returns, which may be wider than 3*width bytes.
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = plane + y * stride + 3 * x;
            const bool left = x < width / 2;
            p[0] = left ? 220 : 20; // red on the left, blue on the right
            p[1] = 20;
            p[2] = left ? 20 : 220;
        }
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options *options = heif_encoding_options_alloc();
    // The pixels stay 64 by 32; the rotation is stored beside them, so a reader must apply it to
    // get a 32 by 64 picture.
    options->image_orientation = heif_orientation_rotate_90_cw;
    heif_image_handle *handle = nullptr;
    QCOMPARE(heif_context_encode_image(context, image, encoder, options, &handle).code, heif_error_Ok);
    QByteArray exif = exifBlock();
    // Byte 18 of exifBlock holds 1 as built; setting it to 6 makes the EXIF agree with the stored
    // rotation, so a reader that followed both would turn the picture twice.
    exif[18] = 6; // Orientation: rotate 90° clockwise, as the phone also says in EXIF
    heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size()));
    QByteArray file;
    // The callback appends each chunk libheif hands it to the QByteArray passed as the user
    // pointer, and reports success.
    heif_writer writer{1, [](heif_context *, const void *data, size_t size, void *out) {
                           static_cast<QByteArray *>(out)->append(static_cast<const char *>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    heif_context_write(context, &writer, &file);
    // Everything allocated above is released once the file's bytes are in file.
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);

    TSBitmap decoded;
    PhotoMetadata metadata;
    const Heif::Info info = Heif::readMemory(file, QStringLiteral("portrait.heic"), decoded, &metadata);
    // Width and height come back swapped, 32 by 64, in both the Info and the bitmap; a second turn
    // would have given 64 by 32 again.
    QCOMPARE(QSize(info.width, info.height), QSize(height, width));
    QCOMPARE(QSize(decoded.width(), decoded.height()), QSize(height, width));
    // Turned clockwise, the left (red) half is now on top.
    QVERIFY(colorRed(decoded.pixel(height / 2, 4)) > 150);
    QVERIFY(colorBlue(decoded.pixel(height / 2, width - 5)) > 150);
    // The EXIF is handed back as stored, its orientation still 6.
    QCOMPARE(metadata.exif, exif);
    // These are the blocks prepared for writing the decoded, already turned picture as a JPEG
    // while keeping its information.
    const PhotoMetadata written = metadataFor(ImageKind::Jpeg, metadata, MetadataPolicy::Keep, 1, height, width);
    QVERIFY(!written.exif.isEmpty());
    // The pattern is bytes 10 to 19 of exifBlock as first built, with 1 at byte 18; finding it
    // means the orientation was written as 1, not copied as 6. The hex dump is printed on failure.
    QVERIFY2(written.exif.contains(QByteArray("\x12\x01\x03\0\x01\0\0\0\x01\0", 10)), written.exif.toHex().constData());
}

void TestPictureCodecs::alphaIsLaidOverWhite_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("webp lossless") << "webp";
    QTest::newRow("tiff") << "tiff";
}

// A half-transparent red pixel comes out pink, as PNG's alpha does; a fully
// transparent one white.
void TestPictureCodecs::alphaIsLaidOverWhite()
{
    QFETCH(QString, type);
    const int width = 4, height = 2;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) {
        // With width 4, the first four pixels fill row 0 at alpha 128 and the other four fill row
        // 1 at alpha 0, all pure red.
        const uint8_t alpha = i < 4 ? 128 : 0;
        rgba.insert(rgba.end(), {255, 0, 0, alpha});
    }
    QByteArray file;
    if (type == QLatin1String("webp")) {
        uint8_t *out = nullptr;
        // Lossless WebP keeps the alpha values exactly, so the expected colours do not depend on
        // compression.
        const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
        QVERIFY(size > 0);
        file = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
        WebPFree(out);
    } else {
        // TIFFOpen writes to a path, so the TIFF is made in a temporary directory and then read
        // into memory.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.tif"));
        TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        QVERIFY(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        // Unassociated alpha means the colour samples are not premultiplied, the same meaning as
        // the RGBA handed to the WebP encoder.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
        for (int y = 0; y < height; ++y)
            QVERIFY(TIFFWriteScanline(tiff, rgba.data() + y * width * 4, uint32_t(y), 0) >= 0);
        TIFFClose(tiff);
        file = readAll(path);
    }
    TSBitmap decoded;
    if (type == QLatin1String("webp"))
        QVERIFY(Webp::readMemory(file, QStringLiteral("w"), decoded).alpha);
    else
        Tiff::readMemory(file, QStringLiteral("t"), decoded);
    const TColor half = decoded.pixel(0, 0);
    // Red stays 255 at any alpha, since both red and white have full red.
    QCOMPARE(int(colorRed(half)), 255);
    // Green over white is 255*(1 - 128/255) = 127, with one step allowed for rounding.
    QVERIFY2(std::abs(int(colorGreen(half)) - 127) <= 1, qPrintable(QString::number(colorGreen(half))));
    // Masking to the low 24 bits compares only the colour of the fully transparent pixel in row 1,
    // which must be pure white.
    QCOMPARE(decoded.pixel(0, 1) & 0xFFFFFF, TColor(0xFFFFFF));
}

void TestPictureCodecs::tiffLayouts_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("compression");
    QTest::newRow("grey 8, none") << 8 << 1 << int(COMPRESSION_NONE);
    QTest::newRow("rgb 16, lzw") << 16 << 3 << int(COMPRESSION_LZW);
    QTest::newRow("grey 16, deflate") << 16 << 1 << int(COMPRESSION_ADOBE_DEFLATE);
    QTest::newRow("rgb 8, packbits") << 8 << 3 << int(COMPRESSION_PACKBITS);
}

// Grey and 16-bit files give their colours, the 16-bit ones reduced to their
// high byte; and a second page is counted, not read.
void TestPictureCodecs::tiffLayouts()
{
    QFETCH(int, bits);
    QFETCH(int, samples);
    QFETCH(int, compression);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tif"));
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    QVERIFY(tiff);
    const int width = 9, height = 5;
    // Two pages are written; the second has shifted values, so a reader that decoded it instead of
    // the first would fail the checks below.
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
        // One sample is written as grey with zero as black; three are written as RGB.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(compression));
        for (int y = 0; y < height; ++y) {
            std::vector<uint16_t> words(size_t(width * samples));
            std::vector<uint8_t> bytes(size_t(width * samples));
            for (int x = 0; x < width * samples; ++x) {
                // For x=10, y=4 on page 1 the value is (200+28+100)&255 = 72.
                const int value = (x * 20 + y * 7 + page * 100) & 255;
                // Multiplying by 257 puts the value in both bytes of the 16-bit word, 72 giving
                // 18504, so reducing to the high byte yields the value again.
                words[size_t(x)] = uint16_t(value * 257);
                bytes[size_t(x)] = uint8_t(value);
            }
            QVERIFY(TIFFWriteScanline(tiff, bits == 16 ? static_cast<void *>(words.data()) : bytes.data(),
                                      uint32_t(y), 0) >= 0);
        }
        // Closing each directory makes the next loop pass start the second page.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);

    TSBitmap decoded;
    const Tiff::Info info = Tiff::readFile(path, decoded);
    // Both pages are counted although only the first is decoded.
    QCOMPARE(info.pages, 2);
    QCOMPARE(info.bits, bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = decoded.pixel(x, y);
            // Recomputes what page 0 stored for sample s of this pixel; a grey file has one
            // sample, so all three channels must equal value(0).
            const auto value = [&](int s) { return (((x * samples + s) * 20 + y * 7) & 255); };
            // For RGB at x=1, y=2, red is sample 3 of the row: (3*20+14)&255 = 74.
            QCOMPARE(int(colorRed(c)), value(0));
            QCOMPARE(int(colorGreen(c)), value(samples == 1 ? 0 : 1));
            QCOMPARE(int(colorBlue(c)), value(samples == 1 ? 0 : 2));
        }
}

void TestPictureCodecs::damagedFilesAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("cut"); // bytes kept of a good file; -1: garbage
    QTest::newRow("tiff cut") << "tiff" << 200;
    QTest::newRow("tiff garbage") << "tiff" << -1;
    QTest::newRow("webp cut") << "webp" << 60;
    QTest::newRow("webp garbage") << "webp" << -1;
    QTest::newRow("heic cut") << "heic" << 300;
    QTest::newRow("heic garbage") << "heic" << -1;
}

// A damaged file is an error naming it, never a crash or a grey picture;
// the target keeps what it held.
void TestPictureCodecs::damagedFilesAreRefused()
{
    QFETCH(QString, type);
    QFETCH(int, cut);
    const TSBitmap source = gradient(40, 30);
    QByteArray file;
    if (type == QLatin1String("tiff"))
        file = written([&](QIODevice &d) { Tiff::write(source, d, QStringLiteral("x")); });
    else if (type == QLatin1String("webp"))
        file = written([&](QIODevice &d) { Webp::write(source, d, QStringLiteral("x"), 80); });
    else if (Heif::canWrite(false))
        file = written([&](QIODevice &d) { Heif::write(source, d, QStringLiteral("x"), false, 80); });
    else
        QSKIP("no HEIC encoder");
    // Garbage keeps the first 16 bytes of a good file, so the head still looks like the right
    // type, followed by 300 filler bytes; a cut keeps only the first cut bytes.
    file = cut < 0 ? file.left(16) + QByteArray(300, '\x5A') : file.left(cut);
    // A 3 by 2 target lets the last check see whether a failed read left it changed.
    TSBitmap target(3, 2);
    try {
        if (type == QLatin1String("tiff"))
            Tiff::readMemory(file, QStringLiteral("broken"), target);
        else if (type == QLatin1String("webp"))
            Webp::readMemory(file, QStringLiteral("broken"), target);
        else
            Heif::readMemory(file, QStringLiteral("broken"), target);
        // Reached only if the reader returned without throwing.
        QFAIL("a damaged file was read");
    } catch (const StampelError &e) {
        // The message must begin with the name given to the reader, here broken, followed by a
        // reason.
        QVERIFY2(e.message().startsWith(QLatin1String("Unable to read broken: ")), qPrintable(e.message()));
    }
    // After the throw the target still has its width of 3.
    QCOMPARE(target.width(), 3);
}

void TestPictureCodecs::keepsInformationBlocks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("exif"); // the type carries EXIF here
    QTest::newRow("webp") << "webp" << true;
    QTest::newRow("heic") << "heic" << true;
    QTest::newRow("tiff") << "tiff" << false;
}

// What a writer is given comes back from its reader byte for byte.
void TestPictureCodecs::keepsInformationBlocks()
{
    QFETCH(QString, type);
    QFETCH(bool, exif);
    PhotoMetadata blocks;
    blocks.exif = exifBlock();
    blocks.xmp = QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>");
    // The 200 bytes only need to come back unchanged; nothing here reads them as a profile.
    blocks.icc = QByteArray(200, '\x11');
    const TSBitmap source = gradient(20, 16);
    PhotoMetadata read;
    TSBitmap decoded;
    if (type == QLatin1String("webp")) {
        Webp::readMemory(written([&](QIODevice &d) { Webp::write(source, d, QStringLiteral("w"), 80, &blocks); }),
                         QStringLiteral("w"), decoded, &read);
    } else if (type == QLatin1String("tiff")) {
        Tiff::readMemory(written([&](QIODevice &d) { Tiff::write(source, d, QStringLiteral("t"), &blocks); }),
                         QStringLiteral("t"), decoded, &read);
    } else {
        if (!Heif::canWrite(false))
            QSKIP("no HEIC encoder");
        // HEIC is written with the avif flag false and quality 80, like the other lossy writers in
        // this test.
        Heif::readMemory(
            written([&](QIODevice &d) { Heif::write(source, d, QStringLiteral("h"), false, 80, &blocks); }),
            QStringLiteral("h"), decoded, &read);
    }
    // For TIFF the EXIF block is not compared, as its data row says; XMP and ICC are compared for
    // every type.
    if (exif)
        QCOMPARE(read.exif, blocks.exif);
    QCOMPARE(read.xmp, blocks.xmp);
    QCOMPARE(read.icc, blocks.icc);
}

void TestPictureCodecs::kindsByContent_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("kind");
    // Each head is only the first bytes of a file of that kind, and imageKindOfContent must decide
    // from these alone.
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) << int(ImageKind::Jpeg);
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n\0\0", 10) << int(ImageKind::Png);
    QTest::newRow("gif") << QByteArray("GIF89a\x01\0") << int(ImageKind::Gif);
    QTest::newRow("tiff, Intel") << QByteArray("II*\0\x08\0\0\0", 8) << int(ImageKind::Tiff);
    QTest::newRow("tiff, Motorola") << QByteArray("MM\0*\0\0\0\x08", 8) << int(ImageKind::Tiff);
    QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << int(ImageKind::Webp);
    // RIFF at the start is not enough: the form type after the size must be WEBP, so a WAVE file
    // gives None.
    QTest::newRow("riff but wave") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << int(ImageKind::None);
    QTest::newRow("heic") << QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) << int(ImageKind::Heic);
    // The major brand here is mif1, yet heic among the compatible brands still makes it HEIC.
    QTest::newRow("heif of an iPhone: mif1 major, heic compatible")
        << QByteArray("\0\0\0\x1C" "ftypmif1\0\0\0\0mif1MiHEmiafheic", 28) << int(ImageKind::Heic);
    QTest::newRow("avif") << QByteArray("\0\0\0\x1C" "ftypavif\0\0\0\0avifmif1miaf", 28) << int(ImageKind::Avif);
    // An ftyp box whose brands name no picture format gives None.
    QTest::newRow("mp4 is no picture") << QByteArray("\0\0\0\x18" "ftypisom\0\0\0\0isomavc1", 24) << int(ImageKind::None);
    QTest::newRow("bmp") << QByteArray("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18) << int(ImageKind::Bmp);
    // BM at the start is not enough on its own to make the content a bitmap.
    QTest::newRow("BM text") << QByteArray("BMW owners' club minutes") << int(ImageKind::None);
    QTest::newRow("text") << QByteArray("hello") << int(ImageKind::None);
    // Empty input gives None rather than failing.
    QTest::newRow("empty") << QByteArray() << int(ImageKind::None);
}

void TestPictureCodecs::kindsByContent()
{
    QFETCH(QByteArray, head);
    QFETCH(int, kind);
    // Kinds are compared as ints, the form the data rows store them in.
    QCOMPARE(int(imageKindOfContent(head)), kind);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestPictureCodecs)
#include "tst_picturecodecs.moc"
