#pragma once

#include "model/imagefiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The information a photo carries beside its pixels (camera data, the
// photographer's copyright and caption, the colour profile) and what a burn
// carries of it into the file it writes.
//
// A writer of JPEG or PNG files uses it in three steps:
//
//     // 1. While decoding, once: the source's blocks as they stand.
//     PhotoMetadata source;
//     JpegDecoder decoder;                     // or Png::readFile(path, bitmap, &source)
//     decoder.setReadMetadata(true);
//     decoder.openFile(path);
//     source = decoder.metadata();
//
//     // 2. Per written file: the blocks edited for the output under the
//     //    user's policy. `orientation` is the EXIF orientation the written
//     //    pixels need: 1 when they are written upright (every decoded and
//     //    re-encoded photo), the source's own when its stored pixels are
//     //    copied as they are (the coefficient path).
//     PhotoMetadata blocks = metadataFor(ImageKind::Jpeg, source, policy, orientation, width, height);
//     for (const QString &notice : blocks.dropped)
//         ...                                  // tell the user, naming the file
//
//     // 3. Into the file, before its picture data: JpegEncoder::begin and
//     //    Png::write take the blocks; code that drives libjpeg itself calls
//     //    writeJpegMetadata (model/codecs/jpegmetadata.h) right after
//     //    jpeg_start_compress or jpeg_write_coefficients.
//
// metadataFor never throws for what a file holds: a block it cannot read is
// left out and named in `dropped`, and the photo is still burnt. All of this
// is safe on several threads at once.

// What of the source's information a burn keeps.
enum class MetadataPolicy {
    Keep,       // all of it (the default)
    NoLocation, // all but where the photo was taken: GPS data and location fields
    Strip,      // none: only the pixels reach the file
};

// "keep", "no-location", "strip" (any letter case). False for anything else.
bool metadataPolicyFromName(const QString &name, MetadataPolicy &policy);
QString metadataPolicyName(MetadataPolicy policy);

// Whether a file of type `output` written under `policy` carries anything, so
// whether a decoder need read the source's blocks at all. Only JPEG and PNG
// files carry information.
bool carriesMetadata(ImageKind output, MetadataPolicy policy);

// A text beside the pixels: a JPEG comment (keyword "Comment") or a PNG text
// chunk.
struct PhotoText
{
    QByteArray keyword; // Latin-1, as PNG keywords are
    QByteArray text;    // UTF-8
    // An international text's (PNG's iTXt) language tag ("de-CH") and its
    // keyword in that language (UTF-8); empty for the others.
    QByteArray language = {};
    QByteArray translatedKeyword = {};
};

// A segment or chunk carried over as it stands: a JPEG application segment
// (its marker, JPEG_APP0 + n, and what follows its length) or a PNG chunk
// (its type as a 32-bit big-endian number and its data).
struct PhotoSegment
{
    int marker = 0;
    QByteArray payload;
};

// A photo's information blocks in a form no file type owns. As read from a
// source they are what the file holds; as returned by metadataFor they are
// ready to be written as they stand.
struct PhotoMetadata
{
    QByteArray exif; // the TIFF structure ("II*\0" or "MM\0*" on): JPEG's APP1
                     // payload after "Exif\0\0", PNG's eXIf chunk
    QByteArray icc;  // the ICC colour profile, whole (JPEG's APP2 chunks joined)
    QByteArray xmp;  // the XMP packet, UTF-8 XML
    QByteArray iptc; // IPTC-IIM datasets, as Photoshop's resource 0x0404 holds them
    QList<PhotoText> texts;
    // Photoshop's image resources other than the IPTC datasets and the
    // thumbnails, as JPEG's APP13 segments hold them (after the signature).
    QByteArray photoshop;
    // JPEG's other application segments, in the file's order (Ducky,
    // camera makers' own, ...), and PNG's colour chunks (gAMA, cHRM, sRGB,
    // cICP) as they stand.
    QList<PhotoSegment> jpegSegments;
    QList<PhotoSegment> pngChunks;
    // The pixel density, from JFIF or pHYs: unit 1 dots per inch, 2 dots
    // per centimetre, 0 an aspect ratio only; no density when x is 0.
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    // Blocks that were left out, one notice each for the user ("the EXIF
    // block is damaged and was left out"), without the file's name.
    QStringList dropped;

    // No block (notices do not count).
    bool isEmpty() const;
};

// The blocks of `source` to write into a file of type `output` whose pixels
// are `width` × `height` and need the EXIF orientation `orientation` (1 to 8):
//
//  - EXIF with its Orientation set to `orientation`, its pixel dimensions to
//    the written ones, and every thumbnail and preview of the unmarked photo
//    removed (IFD1, the previews in maker notes, XMP's thumbnails): a marked
//    photo must never carry an unmarked copy of itself;
//  - the ICC profile byte for byte, when it describes RGB pixels (the written
//    ones always are); a profile of gray or CMYK pixels is left out;
//  - XMP with the same orientation and dimensions, IPTC, and the texts: every
//    text into a PNG, the comments into a JPEG;
//  - under NoLocation no GPS data and no location fields (city, state,
//    country, sub-location) in EXIF, XMP or IPTC;
//  - under Strip, and for BMP and GIF files, nothing.
//
// A block that is damaged, or too large for a JPEG segment, is left out with
// a notice in `dropped` (which starts with the source's own).
PhotoMetadata metadataFor(ImageKind output, const PhotoMetadata &source, MetadataPolicy policy, int orientation,
                          int width, int height);

// Whether `profile` is an ICC profile that colour management can use: a
// header whose length matches, the 'acsp' signature, a tag table inside the
// profile. libpng refuses any other.
bool iccProfileIsSound(const QByteArray &profile);

// Photoshop's image resources (the payload of JPEG's APP13 segments after
// "Photoshop 3.0\0", joined) → the IPTC datasets of resource 0x0404. Sets
// `damaged` when the resources do not parse.
QByteArray iptcFromPhotoshopResources(const QByteArray &resources, bool &damaged);
// Photoshop's image resources (sound ones, as above) without the IPTC
// datasets (0x0404, kept apart), the thumbnails (0x0409, 0x040C: the photo
// unmarked), and the copies of EXIF and XMP (0x0422 to 0x0424, which the
// blocks of their own replace).
QByteArray photoshopResourcesKept(const QByteArray &resources);
// The IPTC datasets wrapped as the one Photoshop resource 0x0404.
QByteArray photoshopResourceOfIptc(const QByteArray &iptc);
