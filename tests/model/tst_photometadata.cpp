#include "model/codecs/codecs.h"
#include "model/codecs/exiforientation.h"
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

// A camera's EXIF block, laid out as a camera writes it: the first
// directory (Make, Orientation `stored` unless 0, the Exif pointer), bytes
// no entry points at, the Exif directory (the maker note, the pixel
// dimensions), a maker note that holds its own offset and a preview JPEG,
// the thumbnail's directory and the thumbnail at the end. `makerNoteAt` is
// where the maker note starts.
QByteArray cameraExif(bool bigEndian, int stored, qsizetype &makerNoteAt)
{
    QByteArray t;
    const auto u16 = [&](unsigned v) {
        char b[2];
        bigEndian ? qToBigEndian<quint16>(quint16(v), b) : qToLittleEndian<quint16>(quint16(v), b);
        t.append(b, 2);
    };
    const auto u32 = [&](quint32 v) {
        char b[4];
        bigEndian ? qToBigEndian<quint32>(v, b) : qToLittleEndian<quint32>(v, b);
        t.append(b, 4);
    };
    const auto entry = [&](unsigned tag, unsigned type, quint32 count, quint32 value) {
        u16(tag), u16(type), u32(count);
        if (type == 3 && count == 1)
            u16(value), u16(0);
        else
            u32(value);
    };
    const int ifd0Entries = stored ? 3 : 2;
    const qsizetype ifd0 = 8, gap = ifd0 + 2 + 12 * ifd0Entries + 4, exifIfd = gap + 16;
    const qsizetype makerNote = exifIfd + 2 + 3 * 12 + 4;
    const QByteArray preview = photoinfo::thumbnail();
    const qsizetype makerNoteSize = 8 + 4 + preview.size() + 4;
    const qsizetype ifd1 = makerNote + makerNoteSize + (makerNoteSize % 2);
    const qsizetype thumbnail = ifd1 + 2 + 2 * 12 + 4;
    t += bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    u32(quint32(ifd0));
    u16(unsigned(ifd0Entries));
    u16(0x010F), u16(2), u32(4); // Make, ASCII, "Cam" in the entry
    t += QByteArray("Cam\0", 4);
    if (stored)
        entry(0x0112, 3, 1, quint32(stored));
    entry(0x8769, 4, 1, quint32(exifIfd));
    u32(quint32(ifd1));
    t += QByteArray(16, char(0xA5));
    u16(3);
    entry(0x927C, 7, quint32(makerNoteSize), quint32(makerNote));
    entry(0xA002, 3, 1, 640);
    entry(0xA003, 4, 1, 480);
    u32(0);
    t += QByteArray("CAMNOTE\0", 8);
    u32(quint32(makerNote));
    t += preview + QByteArray("END!", 4);
    if (makerNoteSize % 2)
        t += '\0';
    u16(2);
    entry(0x0201, 4, 1, quint32(thumbnail));
    entry(0x0202, 4, 1, quint32(preview.size()));
    u32(0);
    t += preview;
    makerNoteAt = makerNote;
    return t;
}

// `jpeg` with `segments` inserted after its JFIF header, whose density
// becomes 300 dots per inch.
QByteArray withSegments(QByteArray jpeg, const QList<JpegSegment> &segments)
{
    // SOI, then APP0 "JFIF\0", version (2), unit (1), densities (2 + 2).
    jpeg[2 + 4 + 7] = 1;
    jpeg[2 + 4 + 8] = 0x01, jpeg[2 + 4 + 9] = 0x2C;
    jpeg[2 + 4 + 10] = 0x01, jpeg[2 + 4 + 11] = 0x2C;
    const qsizetype afterJfif = 4 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    QByteArray inserted;
    for (const JpegSegment &s : segments) {
        const qsizetype length = s.payload.size() + 2;
        inserted += char(0xFF);
        inserted += char(s.marker);
        inserted += char(length >> 8);
        inserted += char(length & 0xFF);
        inserted += s.payload;
    }
    return jpeg.left(afterJfif) + inserted + jpeg.mid(afterJfif);
}

QByteArray photoshopResource(int id, const QByteArray &data)
{
    QByteArray r("8BIM", 4);
    r += char(id >> 8);
    r += char(id & 0xFF);
    r += QByteArray(2, '\0');
    char size[4];
    qToBigEndian<quint32>(quint32(data.size()), size);
    r.append(size, 4);
    r += data;
    if (data.size() % 2)
        r += '\0';
    return r;
}

QByteArray encodeJpeg(const TSBitmap &picture, const PhotoMetadata *blocks = nullptr)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Jpeg::write(picture, buffer, QStringLiteral("out.jpg"), 90, blocks);
    return data;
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
    void emptyExifIsNoDamage();
    void cameraExifIsEditedWhereItStands_data();
    void cameraExifIsEditedWhereItStands();
    void applicationSegmentsAreCarriedOver();
    void segmentsPastTheLimitAreLeftOut();
    void grayPicturesKeepOneChannel_data();
    void grayPicturesKeepOneChannel();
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

// Stock photos carry an EXIF block whose directory holds nothing: there is
// nothing to keep, and nothing is damaged. A block that is damaged still
// says so.
void TestPhotoMetadata::emptyExifIsNoDamage()
{
    for (const QByteArray &tiff : {QByteArray("II*\0\x08\0\0\0\0\0\0\0\0\0", 14),
                                   QByteArray("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14)}) {
        PhotoMetadata source;
        source.exif = tiff;
        for (ImageKind kind : {ImageKind::Jpeg, ImageKind::Png}) {
            const PhotoMetadata out = metadataFor(kind, source, MetadataPolicy::Keep, 1, 20, 12);
            QVERIFY(out.exif.isEmpty());
            QCOMPARE(out.dropped, QStringList());
        }
    }
    PhotoMetadata damaged;
    damaged.exif = QByteArray("II*\0\x08\0\0\0\x05\0", 10); // five entries that are not there
    QCOMPARE(metadataFor(ImageKind::Jpeg, damaged, MetadataPolicy::Keep, 1, 20, 12).dropped,
             QStringList{QStringLiteral("the EXIF block is damaged and was left out")});
}

void TestPhotoMetadata::cameraExifIsEditedWhereItStands_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("stored");    // the source's Orientation, 0 for none
    QTest::addColumn<int>("written");   // the one the output needs
    QTest::addColumn<MetadataPolicy>("policy");
    QTest::newRow("Intel, turned upright") << false << 6 << 1 << MetadataPolicy::Keep;
    QTest::newRow("Motorola, turned upright") << true << 8 << 1 << MetadataPolicy::Keep;
    QTest::newRow("kept on its side") << false << 6 << 6 << MetadataPolicy::Keep;
    QTest::newRow("orientation added") << true << 0 << 6 << MetadataPolicy::Keep;
    QTest::newRow("no location") << false << 3 << 1 << MetadataPolicy::NoLocation;
}

// Maker notes point into the EXIF block with offsets only their maker can
// read: the block keeps every byte where the camera wrote it, but for the
// orientation, the dimensions and the pictures of the unmarked photo (the
// thumbnail and the maker note's preview), which are gone.
void TestPhotoMetadata::cameraExifIsEditedWhereItStands()
{
    QFETCH(bool, bigEndian);
    QFETCH(int, stored);
    QFETCH(int, written);
    QFETCH(MetadataPolicy, policy);
    qsizetype makerNote = 0;
    PhotoMetadata source;
    source.exif = cameraExif(bigEndian, stored, makerNote);
    const PhotoMetadata out = metadataFor(ImageKind::Jpeg, source, policy, written, 1000, 70000);
    QCOMPARE(out.dropped, QStringList());
    const QByteArray &exif = out.exif;
    QVERIFY(!exif.isEmpty());

    // The maker note's own bytes, at the offset it holds of itself.
    QCOMPARE(exif.mid(makerNote, 12), source.exif.mid(makerNote, 12));
    QVERIFY(exif.indexOf("END!") > makerNote);
    QCOMPARE(exif.indexOf("END!"), source.exif.indexOf("END!"));
    // Neither the thumbnail nor the preview.
    QVERIFY(!exif.contains(photoinfo::thumbnailTrace()));
    QVERIFY(exif.size() < source.exif.size() || stored == 0);

    const QByteArray app1 = QByteArray("Exif\0\0", 6) + exif;
    QCOMPARE(exifOrientation(reinterpret_cast<const unsigned char *>(app1.constData()), size_t(app1.size())), written);
    Exiv2::ExifData data;
    QVERIFY(Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(exif.constData()),
                                      uint32_t(exif.size())) != Exiv2::invalidByteOrder);
    QCOMPARE(QString::fromStdString(data["Exif.Image.Make"].toString()), QStringLiteral("Cam"));
    QCOMPARE(data["Exif.Photo.PixelXDimension"].toLong(), 1000);
    QCOMPARE(data["Exif.Photo.PixelYDimension"].toLong(), 70000);
    QCOMPARE(Exiv2::ExifThumbC(data).copy().size_, 0L);
}

// A re-encoded JPEG keeps the application segments it does not write anew
// (an editor's Ducky segment, Photoshop's other resources) and the JFIF
// density; the pictures of the unmarked photo (Photoshop's thumbnail, the
// index of the previews after the image) go.
void TestPhotoMetadata::applicationSegmentsAreCarriedOver()
{
    const QByteArray ducky = QByteArray("Ducky\0\x01\0\x04\0\0\0\x50\0\0", 15);
    const QByteArray resolution = photoshopResource(0x03ED, QByteArray("\x01\x2C\0\0\0\x01\0\x01\x01\x2C\0\0\0\x01\0\x01", 16));
    const QByteArray thumbnail = photoshopResource(0x040C, photoinfo::thumbnail());
    const QByteArray photoshop = QByteArray("Photoshop 3.0\0", 14) + resolution
                               + photoshopResource(0x0404, smallIptc()) + thumbnail;
    const QByteArray mpf = QByteArray("MPF\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 18);
    // Canon's CIFF in APP0 beside JFIF; the JFIF extension holds a thumbnail.
    const QByteArray ciff = QByteArray("II\x1A\0\0\0HEAPJPGM", 14) + QByteArray(20, 'c');
    const QByteArray jfxx = QByteArray("JFXX\0\x10", 6) + photoinfo::thumbnail();
    const QByteArray source = withSegments(encodeJpeg(smallPicture()), {{0xE0, ciff}, {0xE0, jfxx}, {0xEC, ducky},
                                                                        {0xED, photoshop}, {0xE2, mpf},
                                                                        {0xEF, "camera's own"}});

    JpegDecoder decoder;
    decoder.setReadMetadata(true);
    decoder.openMemory(source, QStringLiteral("in.jpg"));
    TSBitmap picture;
    decoder.readImage(picture);
    decoder.finish();
    const PhotoMetadata blocks =
        metadataFor(ImageKind::Jpeg, decoder.metadata(), MetadataPolicy::Keep, 1, picture.width(), picture.height());
    QCOMPARE(blocks.dropped, QStringList());
    const QList<JpegSegment> written = segmentsOf(encodeJpeg(picture, &blocks));

    QList<int> markers;
    for (const JpegSegment &segment : written)
        markers << segment.marker;
    QCOMPARE(written[0].marker, 0xE0);
    QCOMPARE(written[0].payload.mid(7, 5), QByteArray("\x01\x01\x2C\x01\x2C", 5)); // 300 dpi
    QVERIFY(markers.contains(0xEC));
    QVERIFY(markers.contains(0xEF));
    QVERIFY(!markers.contains(0xE2)); // the index of pictures not written
    QCOMPARE(markers.count(0xE0), 2);   // JFIF and CIFF
    QByteArray app0;
    for (qsizetype i = 1; i < written.size(); ++i)
        if (written[i].marker == 0xE0)
            app0 = written[i].payload;
    QCOMPARE(app0, ciff);
    for (const JpegSegment &segment : written)
        QVERIFY(!segment.payload.contains(photoinfo::thumbnailTrace()));
    for (const JpegSegment &segment : written) {
        if (segment.marker == 0xEC)
            QCOMPARE(segment.payload, ducky);
        if (segment.marker == 0xEF)
            QCOMPARE(segment.payload, QByteArray("camera's own"));
        if (segment.marker == 0xED) {
            QVERIFY(segment.payload.contains(resolution));
            QVERIFY(segment.payload.contains(smallIptc()));
            QVERIFY(!segment.payload.contains(photoinfo::thumbnailTrace()));
        }
    }
    // Under no-location, what no reader here can check is left out.
    const PhotoMetadata private_ =
        metadataFor(ImageKind::Jpeg, decoder.metadata(), MetadataPolicy::NoLocation, 1, 20, 12);
    QVERIFY(private_.jpegSegments.isEmpty());
}

// A file of many small segments is read in one pass, and only so many are
// kept: the rest is left out and said.
void TestPhotoMetadata::segmentsPastTheLimitAreLeftOut()
{
    QList<JpegSegment> comments;
    for (int i = 0; i < 3000; ++i)
        comments << JpegSegment{0xFE, QByteArray::number(i)};
    const QByteArray source = withSegments(encodeJpeg(smallPicture()), comments);
    JpegDecoder decoder;
    decoder.setReadMetadata(true);
    decoder.openMemory(source, QStringLiteral("in.jpg"));
    const PhotoMetadata &read = decoder.metadata();
    QCOMPARE(read.texts.size(), qsizetype(kJpegMaxSavedSegments));
    QCOMPARE(read.texts.first().text, QByteArray("0"));
    QCOMPARE(read.dropped.size(), 1);
    QVERIFY2(read.dropped[0].contains(QLatin1String("were left out")), qPrintable(read.dropped[0]));
    TSBitmap picture;
    decoder.readImage(picture);
    QCOMPARE(picture.width(), 20);
}

void TestPhotoMetadata::grayPicturesKeepOneChannel_data()
{
    QTest::addColumn<ImageKind>("kind");
    QTest::addColumn<bool>("colour");  // one pixel not gray
    QTest::addColumn<bool>("profile"); // an RGB profile goes with it
    QTest::addColumn<int>("channels");
    for (ImageKind kind : {ImageKind::Png}) {
        const char *name = "PNG";
        QTest::addRow("%s gray", name) << kind << false << false << 1;
        QTest::addRow("%s one colour pixel", name) << kind << true << false << 3;
        QTest::addRow("%s gray with an RGB profile", name) << kind << false << true << 3;
    }
}

// A gray photo with a gray stampel stays a one-channel PNG file. (JPEG
// keeps three components: the streamed burn writes them, and a picture
// must come out the same either way.)
void TestPhotoMetadata::grayPicturesKeepOneChannel()
{
    QFETCH(ImageKind, kind);
    QFETCH(bool, colour);
    QFETCH(bool, profile);
    QFETCH(int, channels);
    TSBitmap picture(20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, rgbColor(x * 12, x * 12, x * 12));
    if (colour)
        picture.setPixel(3, 4, rgbColor(200, 10, 10));
    PhotoMetadata blocks;
    if (profile)
        blocks.icc = photoinfo::iccProfile();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (kind == ImageKind::Jpeg) {
        Jpeg::write(picture, buffer, QStringLiteral("out.jpg"), 90, &blocks);
        int components = 0;
        for (const JpegSegment &segment : segmentsOf(data))
            if (segment.marker == 0xC0)
                components = uchar(segment.payload[5]);
        QCOMPARE(components, channels);
    } else {
        Png::write(picture, buffer, QStringLiteral("out.png"), &blocks);
        QCOMPARE(int(uchar(data[8 + 8 + 9])) == 0 ? 1 : 3, channels); // IHDR's colour type
    }
    TSBitmap back;
    if (kind == ImageKind::Png) {
        Png::readMemory(data, QStringLiteral("out.png"), back);
        QCOMPARE(back.pixel(7, 5), picture.pixel(7, 5));
    }
}

QTEST_MAIN(TestPhotoMetadata)
#include "tst_photometadata.moc"
