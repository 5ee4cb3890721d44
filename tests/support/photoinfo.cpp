/*
 * Writes a fixed set of EXIF, XMP and IPTC fields, an ICC profile, a comment and an EXIF thumbnail
 * into an existing file through libexiv2, and reads any file's fields back into a flat key-to-text
 * map. addInformation's values are what keptFieldsAmiss expects and what locationKeys names, so
 * the three must change together. For PNG files the written profile chunk is repaired on disk
 * afterwards, and the comment is read through Qt's text chunks instead.
 */
#include "support/photoinfo.h"

#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <stdexcept>

#include <zlib.h>

#include <exiv2/exiv2.hpp>

namespace photoinfo {

QByteArray iccProfile()
{
    return QColorSpace(QColorSpace::DisplayP3).iccProfile();
}

QByteArray grayIccProfile()
{
    QByteArray profile = iccProfile();
    // Only those four bytes change; the rest of the profile, tags included, stays the RGB one.
    profile.replace(16, 4, "GRAY"); // the header's colour space
    return profile;
}

QByteArray thumbnail()
{
    // A picture no burn can give, busy enough to code into a few hundred
    // bytes of its own.
    TSBitmap picture(48, 32);
    // Each channel is a different polynomial of x and y kept to 8 bits, packed into bits 0–7, 8–15
    // and 16–23.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, TColor((x * x * 7 + y * 13) & 255) | TColor((y * y * 5 + x) & 255) << 8
                                       | TColor((x * y * 11) & 255) << 16);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Coded into memory through a QBuffer over `data`, not into a file.
    Jpeg::write(picture, buffer, QStringLiteral("thumbnail"), 75);
    return data;
}

QByteArray thumbnailTrace()
{
    // The coded data between the start of the scan and the end marker.
    const QByteArray thumb = thumbnail();
    // FF DA starts the scan header; the big-endian length after it counts its own two bytes, so
    // coded data begins at scan + 2 + header. With the marker at 600 and a length of 12 it begins
    // at 614.
    const qsizetype scan = thumb.indexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype header = (uchar(thumb[scan + 2]) << 8) | uchar(thumb[scan + 3]);
    // The trailing two bytes, the end marker, are dropped.
    return thumb.mid(scan + 2 + header, thumb.size() - 2 - (scan + 2 + header));
}

QStringList locationKeys()
{
    return {
        QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("Exif.GPSInfo.GPSLongitude"),
        QStringLiteral("Xmp.exif.GPSLatitude"),     QStringLiteral("Xmp.photoshop.City"),
        QStringLiteral("Xmp.photoshop.Country"),    QStringLiteral("Xmp.iptc.Location"),
        QStringLiteral("Iptc.Application2.City"),   QStringLiteral("Iptc.Application2.CountryName"),
    };
}

QString comment()
{
    return QStringLiteral("Grachten bij schemering — proefopname");
}

namespace {

// libexiv2 writes a PNG's colour profile with an empty name, which the PNG
// format (and so libpng) refuses: the chunk is given the name other programs
// write.
void nameTheProfile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the PNG");
    QByteArray png = file.readAll();
    // Chunks follow the 8-byte signature; each takes 4 bytes of length, 4 of type, its data and 4
    // of CRC, hence the step of 12 + length.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        // An empty name shows as a data block starting with the name's NUL; only the first such
        // iCCP chunk is rewritten.
        if (png.mid(at + 4, 4) == "iCCP" && png[at + 8] == '\0') {
            // The old data keeps its leading NUL, which now ends the new name, so the compression
            // byte and profile follow unchanged.
            QByteArray body = "ICC profile" + png.mid(at + 8, length);
            QByteArray chunk(4, '\0');
            qToBigEndian<quint32>(quint32(body.size()), chunk.data());
            const QByteArray typed = "iCCP" + body;
            QByteArray crc(4, '\0');
            // PNG's CRC covers the type and the data, not the length.
            qToBigEndian<quint32>(quint32(::crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))),
                                  crc.data());
            png = png.left(at) + chunk + typed + crc + png.mid(at + 12 + length);
            break;
        }
        at += 12 + length;
    }
    // The whole file is rewritten, unchanged when no chunk matched.
    file.resize(0);
    file.seek(0);
    file.write(png);
}

} // namespace

void addInformation(const QString &path, int orientation, int width, int height, const QByteArray &profile)
{
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();

    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Proefcamera";
    exif["Exif.Image.Model"] = "PC-7";
    exif["Exif.Image.Artist"] = "Anna de Vries";
    exif["Exif.Image.Copyright"] = "(c) 2026 Anna de Vries";
    // The same orientation goes into XMP below, so a test can check both places.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = "2026:06:01 21:14:05";
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "52/1 22/1 1234/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "4/1 53/1 3300/100";
    const QByteArray thumb = thumbnail();
    // Resolution 72 by 72 with unit 2, inches in EXIF's terms.
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                            long(thumb.size()), Exiv2::URational(72, 1), Exiv2::URational(72, 1), 2);
    // Replaces any EXIF the file already had with exactly this set.
    image->setExifData(exif);

    Exiv2::XmpData xmp;
    xmp["Xmp.dc.rights"] = "lang=x-default (c) 2026 Anna de Vries";
    xmp["Xmp.dc.description"] = "lang=x-default Canal at dusk";
    xmp["Xmp.photoshop.Credit"] = "Anna de Vries";
    xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
    xmp["Xmp.exif.GPSLatitude"] = "52,22.2N";
    xmp["Xmp.photoshop.City"] = "Amsterdam";
    xmp["Xmp.photoshop.Country"] = "Nederland";
    xmp["Xmp.iptc.Location"] = "Prinsengracht";
    image->setXmpData(xmp);

    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Copyright"] = "(c) 2026 Anna de Vries";
    iptc["Iptc.Application2.Caption"] = "Canal at dusk";
    iptc["Iptc.Application2.Byline"] = "Anna de Vries";
    iptc["Iptc.Application2.City"] = "Amsterdam";
    iptc["Iptc.Application2.CountryName"] = "Nederland";
    image->setIptcData(iptc);

    Exiv2::DataBuf buffer(reinterpret_cast<const Exiv2::byte *>(profile.constData()), long(profile.size()));
    image->setIccProfile(buffer, true);
    image->setComment(comment().toStdString());
    image->writeMetadata();
    // Runs after writeMetadata, since it repairs the chunk libexiv2 has just written.
    if (image->mimeType() == "image/png")
        nameTheProfile(path);
}

int Information::countWithPrefix(const QString &prefix) const
{
    int n = 0;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        n += it.key().startsWith(prefix);
    return n;
}

QStringList keptFieldsAmiss(const Information &info)
{
    // XMP rights expect the language quoted, the form the read text takes, unlike the unquoted
    // value written.
    const QMap<QString, QString> kept{
        {QStringLiteral("Exif.Image.Make"), QStringLiteral("Proefcamera")},
        {QStringLiteral("Exif.Image.Copyright"), QStringLiteral("(c) 2026 Anna de Vries")},
        {QStringLiteral("Exif.Photo.DateTimeOriginal"), QStringLiteral("2026:06:01 21:14:05")},
        {QStringLiteral("Xmp.dc.rights"), QStringLiteral("lang=\"x-default\" (c) 2026 Anna de Vries")},
        {QStringLiteral("Xmp.photoshop.Credit"), QStringLiteral("Anna de Vries")},
        {QStringLiteral("Iptc.Application2.Copyright"), QStringLiteral("(c) 2026 Anna de Vries")},
        {QStringLiteral("Iptc.Application2.Caption"), QStringLiteral("Canal at dusk")},
    };
    QStringList amiss;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (info.value(it.key()) != it.value())
            amiss << it.key() + QStringLiteral(": ") + (info.has(it.key()) ? info.value(it.key()) : QStringLiteral("missing"));
    return amiss;
}

Information readInformation(const QString &path)
{
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Information info;
    // All three families go into one map; a repeated key keeps the value inserted last.
    for (const Exiv2::Exifdatum &d : image->exifData())
        info.fields.insert(QString::fromStdString(d.key()), QString::fromStdString(d.toString()));
    for (const Exiv2::Xmpdatum &d : image->xmpData())
        info.fields.insert(QString::fromStdString(d.key()), QString::fromStdString(d.toString()));
    for (const Exiv2::Iptcdatum &d : image->iptcData())
        info.fields.insert(QString::fromStdString(d.key()), QString::fromStdString(d.toString()));
    if (image->iccProfileDefined()) {
        const Exiv2::DataBuf *profile = image->iccProfile();
        info.icc = QByteArray(reinterpret_cast<const char *>(profile->pData_), qsizetype(profile->size_));
    }
    if (image->mimeType() == "image/png") {
        // libexiv2 takes the "Description" text for a comment; the PNG format
        // names the comment "Comment".
        QImageReader reader(path);
        info.comment = reader.text(QStringLiteral("Comment"));
        if (info.comment.isEmpty())
            info.comment = reader.text(QStringLiteral("Description"));
    } else {
        info.comment = QString::fromStdString(image->comment());
    }
    // True when a thumbnail of any size can be copied out of the EXIF data.
    info.thumbnail = Exiv2::ExifThumbC(image->exifData()).copy().size_ > 0;
    return info;
}

} // namespace photoinfo
