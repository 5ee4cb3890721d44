// Gives photos the information a photographer's files carry, for the
// metadata benchmark: beside what each already holds, an EXIF block with
// camera, copyright, GPS and a 160 × 120 thumbnail, a wide-gamut colour
// profile, an XMP packet and IPTC datasets. Rewrites the files in place.
//
//   bench_informphotos PHOTO.jpg...

#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>

#include <exiv2/exiv2.hpp>

#include <cstdio>

namespace {

QByteArray thumbnail()
{
    TSBitmap picture(160, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            picture.setPixel(x, y, TColor((x * 3 + y) & 255) | TColor((y * 2) & 255) << 8);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Jpeg::write(picture, buffer, QStringLiteral("thumbnail"), 75);
    return data;
}

// Sets EXIF, XMP, IPTC and an ICC profile on one file, then writes them back in place. Exiv2
// failures come out as exceptions, which main catches.
void inform(const char *path, const QByteArray &thumb, const QByteArray &profile)
{
    auto image = Exiv2::ImageFactory::open(path);
    // The file's own metadata is read first, so the keys below join what it holds. Without this
    // read, writeMetadata would write only these keys and drop the rest.
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    exif["Exif.Image.Make"] = "Proefcamera";
    exif["Exif.Image.Model"] = "PC-7";
    exif["Exif.Image.Artist"] = "Anna de Vries";
    exif["Exif.Image.Copyright"] = "(c) 2026 Anna de Vries";
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Photo.DateTimeOriginal"] = "2026:06:01 21:14:05";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // EXIF gives degrees, minutes and seconds as rationals: 52/1 22/1 1234/100 is 52° 22′ 12.34″.
    exif["Exif.GPSInfo.GPSLatitude"] = "52/1 22/1 1234/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "4/1 53/1 3300/100";
    // The thumbnail's resolution is 72 by 72, and unit 2 is inches in EXIF.
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                            long(thumb.size()), Exiv2::URational(72, 1), Exiv2::URational(72, 1), 2);
    Exiv2::XmpData &xmp = image->xmpData();
    // The "lang=x-default" prefix makes Exiv2 store the text as a language alternative in the
    // default language.
    xmp["Xmp.dc.rights"] = "lang=x-default (c) 2026 Anna de Vries";
    xmp["Xmp.dc.description"] = "lang=x-default A photo of the benchmark";
    xmp["Xmp.photoshop.City"] = "Amsterdam";
    // XMP takes degrees and decimal minutes with the direction letter. 22.2′ is 22′ 12″, which
    // matches the EXIF latitude to a tenth of a minute.
    xmp["Xmp.exif.GPSLatitude"] = "52,22.2N";
    xmp["Xmp.tiff.Orientation"] = "1";
    Exiv2::IptcData &iptc = image->iptcData();
    iptc["Iptc.Application2.Copyright"] = "(c) 2026 Anna de Vries";
    iptc["Iptc.Application2.Caption"] = "A photo of the benchmark";
    iptc["Iptc.Application2.City"] = "Amsterdam";
    Exiv2::DataBuf buffer(reinterpret_cast<const Exiv2::byte *>(profile.constData()), long(profile.size()));
    // The true flag has Exiv2 test the buffer as an ICC profile before it takes it.
    image->setIccProfile(buffer, true);
    image->writeMetadata();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The thumbnail and the Display P3 profile are built once and shared by every file.
    const QByteArray thumb = thumbnail();
    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    for (int i = 1; i < argc; ++i) {
        try {
            inform(argv[i], thumb, profile);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_informphotos: %s: %s\n", argv[i], e.what());
            // The first file that fails ends the run with status 1. Files before it are already
            // rewritten, and files after it are left untouched.
            return 1;
        }
    }
    return 0;
}
