#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Photos that carry information beside their pixels, written and read back
// with libexiv2: a reader and writer other than the program's own, so that a
// test sees what other photo programs will see in a burnt file.

namespace photoinfo {

// A wide-gamut RGB profile (Display P3), as a colour-managed camera or
// editor stores it.
QByteArray iccProfile();
// The same profile made out to describe gray pixels, as a black-and-white
// photo's is.
QByteArray grayIccProfile();

// What addInformation puts into a photo. Location fields are those a
// no-location burn must remove; the others every keeping burn keeps.
//  EXIF: camera make and model, artist, copyright, date taken, Orientation
//        `orientation`, the pixel dimensions, GPS latitude and longitude, and
//        a thumbnail (thumbnail()).
//  XMP:  rights, description, credit, tiff:Orientation, exif:GPSLatitude and
//        the city and location fields.
//  IPTC: copyright, caption, by-line, city and country.
//  ICC:  `profile`, by default iccProfile(); and a comment() (in a PNG the
//        "Description" text libexiv2 writes).
void addInformation(const QString &path, int orientation, int width, int height,
                    const QByteArray &profile = iccProfile());

// The keys of the location fields addInformation writes (EXIF GPS, XMP and
// IPTC places): what a no-location burn must remove.
QStringList locationKeys();

// A small JPEG picture of the photo as it was: must never reach a burnt file.
QByteArray thumbnail();
// The thumbnail's coded picture data, which no other JPEG holds.
QByteArray thumbnailTrace();
QString comment();

// What a file holds, keyed by libexiv2's names ("Exif.Image.Copyright",
// "Xmp.photoshop.City", "Iptc.Application2.City"), each value as text.
struct Information
{
    QMap<QString, QString> fields;
    QByteArray icc;
    QString comment; // a JPEG's comment; a PNG's "Comment" text, else its "Description"
    bool thumbnail = false; // an EXIF thumbnail of any kind

    bool has(const QString &key) const { return fields.contains(key); }
    QString value(const QString &key) const { return fields.value(key); }
    int countWithPrefix(const QString &prefix) const;
};

// The fields addInformation writes that every keeping burn keeps (camera,
// date taken, the photographer's rights and caption in EXIF, XMP and IPTC)
// which `info` lacks or holds with another value, each named with what it
// holds: empty when all are there.
QStringList keptFieldsAmiss(const Information &info);

// Throws std::exception (libexiv2's) when the file cannot be read.
Information readInformation(const QString &path);

} // namespace photoinfo
