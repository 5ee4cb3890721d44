#include "model/codecs/codecs.h"
#include "model/codecs/jpegdecoder.h"
#include "model/codecs/jpegmetadata.h"
#include "model/photometadata.h"
#include "model/tsbitmap.h"
#include "support/photoinfo.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// The information blocks carried into a burnt file: each codec writes them
// and reads them back unchanged; metadataFor keeps a colour profile only
// where it fits the written pixels, leaves out (with a notice) what is
// damaged or cannot fit a JPEG segment, and never fails.

Q_DECLARE_METATYPE(ImageKind)
Q_DECLARE_METATYPE(MetadataPolicy)

namespace {

// An EXIF block holding only Orientation 1, little-endian.
QByteArray smallExif()
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0\x01\0\0\0", 12);
    tiff += QByteArray(4, '\0');
    return tiff;
}

// IPTC datasets: the copyright notice (2:116) and the city (2:90).
QByteArray smallIptc()
{
    const QByteArray copyright("(c) 2026 Anna de Vries");
    const QByteArray city("Amsterdam");
    return QByteArray("\x1C\x02\x74\0", 4) + char(copyright.size()) + copyright + QByteArray("\x1C\x02\x5A\0", 4)
         + char(city.size()) + city;
}

QByteArray smallXmp()
{
    return QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                             "<rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
                             "photoshop:Credit=\"Anna de Vries\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
}

PhotoMetadata everyBlock()
{
    PhotoMetadata m;
    m.exif = smallExif();
    m.icc = photoinfo::iccProfile();
    m.xmp = smallXmp();
    m.iptc = smallIptc();
    m.texts << PhotoText{"Comment", "Gemaakt in \xC3\x89\xC3\xA9n dag"}               // Latin-1 fits
            << PhotoText{"Comment", "\xE2\x80\x94 \xE5\x86\x99\xE7\x9C\x9F"};       // it does not
    return m;
}

TSBitmap smallPicture()
{
    TSBitmap b(20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            b.setPixel(x, y, TColor(x * 12) | TColor(y * 20) << 8);
    return b;
}

// The segments of `jpeg` before its picture data, as (marker, payload).
QList<JpegSegment> segmentsOf(const QByteArray &jpeg)
{
    QList<JpegSegment> segments;
    for (qsizetype at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF;) {
        const int marker = uchar(jpeg[at + 1]);
        if (marker == 0xDA) // start of scan
            break;
        const qsizetype length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        segments << JpegSegment{marker, jpeg.mid(at + 4, length - 2)};
        at += 2 + length;
    }
    return segments;
}

// A gray 8 × 8 JPEG whose profile libjpeg itself wrote, with
// jpeg_write_icc_profile.
QByteArray withProfileByLibjpeg(const QByteArray &profile)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET *>(profile.constData()), unsigned(profile.size()));
    unsigned char row[8] = {};
    JSAMPROW rows[1] = {row};
    for (int y = 0; y < 8; ++y)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray file(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return file;
}

} // namespace

class TestPhotoMetadata : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codecsCarryEveryBlock_data();
    void codecsCarryEveryBlock();
    void profileChunksAreLibjpegs_data();
    void profileChunksAreLibjpegs();
    void policyNames_data();
    void policyNames();
    void profileKeptWhereItFits_data();
    void profileKeptWhereItFits();
    void xmpSetUprightOrKeptAsItStands_data();
    void xmpSetUprightOrKeptAsItStands();
    void blockTooLargeForJpegIsLeftOut();
    void damagedPngProfileTextIsNamed();
};

void TestPhotoMetadata::codecsCarryEveryBlock_data()
{
    QTest::addColumn<ImageKind>("kind");
    QTest::newRow("JPEG") << ImageKind::Jpeg;
    QTest::newRow("PNG") << ImageKind::Png;
}

// Written as they stand and read back, the blocks are the same bytes.
void TestPhotoMetadata::codecsCarryEveryBlock()
{
    QFETCH(ImageKind, kind);
    const PhotoMetadata blocks = everyBlock();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    PhotoMetadata read;
    TSBitmap picture;
    if (kind == ImageKind::Jpeg) {
        Jpeg::write(smallPicture(), buffer, QStringLiteral("out.jpg"), 90, &blocks);
        JpegDecoder decoder;
        decoder.setReadMetadata(true);
        decoder.openMemory(data, QStringLiteral("out.jpg"));
        read = decoder.metadata();
    } else {
        Png::write(smallPicture(), buffer, QStringLiteral("out.png"), &blocks);
        Png::readMemory(data, QStringLiteral("out.png"), picture, &read);
    }
    QCOMPARE(read.exif, blocks.exif);
    QCOMPARE(read.icc, blocks.icc);
    QCOMPARE(read.xmp, blocks.xmp);
    QCOMPARE(read.iptc, blocks.iptc);
    QCOMPARE(read.texts.size(), blocks.texts.size());
    for (qsizetype i = 0; i < read.texts.size(); ++i) {
        QCOMPARE(read.texts[i].keyword, blocks.texts[i].keyword);
        QCOMPARE(read.texts[i].text, blocks.texts[i].text);
    }
    QCOMPARE(read.dropped, QStringList());
}

void TestPhotoMetadata::profileChunksAreLibjpegs_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("chunks");
    // A segment holds 65519 bytes of a profile after its signature and counts.
    QTest::newRow("a small profile") << 500 << 1;
    QTest::newRow("one full chunk") << 65519 << 1;
    QTest::newRow("one byte more") << 65520 << 2;
    QTest::newRow("three chunks and a byte") << 3 * 65519 + 1 << 4;
}

// The chunks a writer of its own segments writes are the very bytes
// libjpeg's jpeg_write_icc_profile writes, and read back they join to the
// profile.
void TestPhotoMetadata::profileChunksAreLibjpegs()
{
    QFETCH(int, size);
    QFETCH(int, chunks);
    QByteArray profile(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        profile[i] = char(i * 7 + i / 251);
    PhotoMetadata blocks;
    blocks.icc = profile;
    const QList<JpegSegment> ours = jpegMetadataSegments(blocks);
    QList<JpegSegment> libjpegs;
    for (const JpegSegment &segment : segmentsOf(withProfileByLibjpeg(profile)))
        if (segment.marker == JPEG_APP0 + 2)
            libjpegs << segment;
    QCOMPARE(ours.size(), chunks);
    QCOMPARE(libjpegs.size(), chunks);
    for (int i = 0; i < chunks; ++i) {
        QCOMPARE(ours[i].marker, JPEG_APP0 + 2);
        QCOMPARE(ours[i].payload, libjpegs[i].payload);
    }
}

void TestPhotoMetadata::policyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<MetadataPolicy>("policy");
    QTest::newRow("keep") << "keep" << true << MetadataPolicy::Keep;
    QTest::newRow("no-location") << "no-location" << true << MetadataPolicy::NoLocation;
    QTest::newRow("strip") << "strip" << true << MetadataPolicy::Strip;
    QTest::newRow("any letter case") << "No-Location" << true << MetadataPolicy::NoLocation;
    QTest::newRow("underscore") << "no_location" << false << MetadataPolicy::Keep;
    QTest::newRow("empty") << "" << false << MetadataPolicy::Keep;
    QTest::newRow("none") << "none" << false << MetadataPolicy::Keep;
}

void TestPhotoMetadata::policyNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(MetadataPolicy, policy);
    MetadataPolicy parsed = MetadataPolicy::Keep;
    QCOMPARE(metadataPolicyFromName(name, parsed), valid);
    QCOMPARE(parsed, policy);
    if (valid)
        QCOMPARE(metadataPolicyName(parsed), name.toLower());
}

void TestPhotoMetadata::profileKeptWhereItFits_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<ImageKind>("output");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("notice");

    const QByteArray rgb = photoinfo::iccProfile();
    QByteArray gray = rgb;
    gray.replace(16, 4, "GRAY");
    QByteArray cmyk = rgb;
    cmyk.replace(16, 4, "CMYK");
    QByteArray noSignature = rgb;
    noSignature.replace(36, 4, "xxxx");
    QByteArray tagPastTheEnd = rgb;
    tagPastTheEnd[132 + 8] = char(0x7F); // the first tag's offset
    QTest::newRow("RGB into JPEG") << rgb << ImageKind::Jpeg << true << "";
    QTest::newRow("RGB into PNG") << rgb << ImageKind::Png << true << "";
    QTest::newRow("RGB into GIF") << rgb << ImageKind::Gif << false << "";
    // The written pixels are RGB: another profile would misdescribe them.
    QTest::newRow("gray") << gray << ImageKind::Jpeg << false << "";
    QTest::newRow("CMYK") << cmyk << ImageKind::Png << false << "";
    QTest::newRow("cut short") << rgb.left(rgb.size() - 10) << ImageKind::Jpeg << false << "the colour profile is damaged";
    QTest::newRow("no signature") << noSignature << ImageKind::Png << false << "the colour profile is damaged";
    QTest::newRow("tag past the end") << tagPastTheEnd << ImageKind::Jpeg << false << "the colour profile is damaged";
    // A JPEG numbers a profile's chunks in one byte: 255 of 65519 bytes at most.
    QByteArray largest = rgb;
    largest.resize(255 * 65519, '\0');
    qToBigEndian<quint32>(quint32(largest.size()), largest.data());
    QByteArray tooLarge = largest + QByteArray(1, '\0');
    qToBigEndian<quint32>(quint32(tooLarge.size()), tooLarge.data());
    QTest::newRow("255 chunks into JPEG") << largest << ImageKind::Jpeg << true << "";
    QTest::newRow("a byte more into JPEG") << tooLarge << ImageKind::Jpeg << false
                                           << "the colour profile is too large for a JPEG file";
    QTest::newRow("a byte more into PNG") << tooLarge << ImageKind::Png << true << "";
}

void TestPhotoMetadata::profileKeptWhereItFits()
{
    QFETCH(QByteArray, profile);
    QFETCH(ImageKind, output);
    QFETCH(bool, kept);
    QFETCH(QString, notice);
    PhotoMetadata source;
    source.icc = profile;
    const PhotoMetadata blocks = metadataFor(output, source, MetadataPolicy::Keep, 1, 20, 12);
    QCOMPARE(blocks.icc, kept ? profile : QByteArray());
    QCOMPARE(blocks.dropped.join(QLatin1Char('\n')), notice.isEmpty() ? QString() : notice + " and was left out");
}

void TestPhotoMetadata::xmpSetUprightOrKeptAsItStands_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<bool>("unchanged");
    QTest::addColumn<QString>("absent"); // a key the written packet must not hold

    const QByteArray ns = "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
                          "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\"";
    QTest::newRow("upright, as an attribute")
        << ns + " tiff:Orientation=\"1\" exif:PixelXDimension=\"20\"/>" << true << "";
    QTest::newRow("upright, as an element")
        << ns + "><tiff:Orientation>1</tiff:Orientation></rdf:Description>" << true << "";
    QTest::newRow("sideways, as an attribute") << ns + " tiff:Orientation='6'/>" << false << "";
    QTest::newRow("sideways, as an element")
        << ns + "><tiff:Orientation> 6 </tiff:Orientation></rdf:Description>" << false << "";
    QTest::newRow("the stored size") << ns + " exif:PixelXDimension=\"12\" exif:PixelYDimension=\"20\"/>" << false << "";
    QTest::newRow("a thumbnail")
        << ns + "><xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\"><xmpGImg:width>8</xmpGImg:width>"
                "<xmpGImg:image>/9j/4AAQ</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails></rdf:Description>"
        << false << "Xmp.xmp.Thumbnails";
}

// A packet that already fits the written file is kept byte for byte; one
// that does not is rewritten upright, at the written size, without
// thumbnails, in whichever form it held its values.
void TestPhotoMetadata::xmpSetUprightOrKeptAsItStands()
{
    QFETCH(QByteArray, properties);
    QFETCH(bool, unchanged);
    QFETCH(QString, absent);
    PhotoMetadata source;
    source.xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                 "<rdf:Description rdf:about=\"\" " + properties + "</rdf:RDF></x:xmpmeta>";
    const PhotoMetadata blocks = metadataFor(ImageKind::Jpeg, source, MetadataPolicy::Keep, 1, 20, 12);
    QCOMPARE(blocks.dropped, QStringList());
    QCOMPARE(blocks.xmp == source.xmp, unchanged);
    Exiv2::XmpData xmp;
    QCOMPARE(Exiv2::XmpParser::decode(xmp, blocks.xmp.toStdString()), 0);
    const auto value = [&](const char *key) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        return it == xmp.end() ? std::string() : it->toString();
    };
    if (properties.contains("Orientation"))
        QCOMPARE(QString::fromStdString(value("Xmp.tiff.Orientation")), QStringLiteral("1"));
    if (properties.contains("PixelYDimension"))
        QCOMPARE(QString::fromStdString(value("Xmp.exif.PixelYDimension")), QStringLiteral("12"));
    if (!absent.isEmpty())
        QVERIFY(xmp.findKey(Exiv2::XmpKey(absent.toStdString())) == xmp.end());
}

// A JPEG segment holds 64 KB at most; a PNG chunk has room.
void TestPhotoMetadata::blockTooLargeForJpegIsLeftOut()
{
    PhotoMetadata source = everyBlock();
    source.xmp = smallXmp().replace("Anna de Vries", QByteArray(70000, 'A'));
    const PhotoMetadata jpeg = metadataFor(ImageKind::Jpeg, source, MetadataPolicy::Keep, 1, 20, 12);
    QVERIFY(jpeg.xmp.isEmpty());
    QCOMPARE(jpeg.dropped, QStringList{QStringLiteral("the XMP block is too large for a JPEG file and was left out")});
    QCOMPARE(jpeg.iptc, source.iptc);
    QVERIFY(!jpeg.exif.isEmpty());
    const PhotoMetadata png = metadataFor(ImageKind::Png, source, MetadataPolicy::Keep, 1, 20, 12);
    QCOMPARE(png.xmp, source.xmp);
    QCOMPARE(png.dropped, QStringList());

    // Written, the JPEG is whole and readable.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Jpeg::write(smallPicture(), buffer, QStringLiteral("out.jpg"), 90, &jpeg);
    TSBitmap picture;
    Jpeg::readMemory(data, QStringLiteral("out.jpg"), picture);
    QCOMPARE(picture.width(), 20);
}

// The "Raw profile" texts other programs keep EXIF and IPTC in: one whose
// digits stop short is left out and named; the picture still reads.
void TestPhotoMetadata::damagedPngProfileTextIsNamed()
{
    PhotoMetadata blocks;
    blocks.texts << PhotoText{"Raw profile type exif", "\nexif\n     400\n4578696600004949"}
                 << PhotoText{"Comment", "kept"};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Png::write(smallPicture(), buffer, QStringLiteral("out.png"), &blocks);
    PhotoMetadata read;
    TSBitmap picture;
    Png::readMemory(data, QStringLiteral("in.png"), picture, &read);
    QCOMPARE(picture.width(), 20);
    QVERIFY(read.exif.isEmpty());
    QCOMPARE(read.texts.size(), 1);
    QCOMPARE(read.texts[0].text, QByteArray("kept"));
    QCOMPARE(read.dropped.size(), 1);
    QVERIFY2(read.dropped[0].contains(QLatin1String("damaged")), qPrintable(read.dropped[0]));
}

QTEST_MAIN(TestPhotoMetadata)
#include "tst_photometadata.moc"
