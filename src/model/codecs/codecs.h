#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QImage;
class QIODevice;
class TSBitmap;
struct PhotoMetadata;

// Picture readers and writers. Readers decode straight into the target's rows
// and throw StampelError with a message naming the file for a missing,
// truncated, damaged or mismatched file and for a header claiming a picture
// beyond TSBitmap::sizeAllowed (before anything large is allocated). They
// never end the process. Writers write to a device; the *File forms replace
// the file atomically (a temporary file in the same folder, renamed over the
// name), so a failed write never leaves a partial file or harms an existing
// one.
//
// A file that ends early or whose picture data is damaged is an error, even
// where the library could pad the picture with grey and carry on: a burn must
// not write such a picture as if all were well. A trailer that is missing or
// damaged after every pixel was read (JPEG's end marker, PNG's chunks after
// the picture data, GIF frames after the first) does not count.
//
// The codecs keep no shared state: different pictures may be read and
// written on different threads at once.
//
// The `name` arguments of the memory forms are only used in error messages.

namespace Bmp {
// Reads 1, 4, 8, 16, 24 and 32-bit files, RLE4 and RLE8, bottom-up and
// top-down, with bit-field masks. Palette files keep their palette and depth;
// the others become 24 bits, 16- and 32-bit files keeping their layout
// (TSBitmap::StoredLayout: depth, masks, alpha or spare bits).
// Damage the picture survives (RLE runs past a row's end, clipped) is
// named in `warnings`, when given, without the file's name.
void readFile(const QString &path, TSBitmap &target, QStringList *warnings = nullptr);
void readMemory(const QByteArray &data, const QString &name, TSBitmap &target, QStringList *warnings = nullptr);
// Uncompressed, in the bitmap's own pixel format (palette and depth kept);
// a picture read from a 16- or 32-bit file in that file's layout.
void write(const TSBitmap &bitmap, QIODevice &device, const QString &name);
void writeFile(const TSBitmap &bitmap, const QString &path);
}

// The JPEG functions are built on JpegDecoder and JpegEncoder
// (jpegdecoder.h, jpegencoder.h), which stream rows for callers that need not
// hold the whole picture.
namespace Jpeg {
struct Info {
    int width = 0;       // as decoded (upright)
    int height = 0;
    bool grayscale = false; // the file's colour space is grayscale
    int orientation = 1;    // the EXIF orientation the file was stored in (1 to 8)
};
// Decodes into a 24-bit target, turned upright as its EXIF orientation says.
// CMYK and YCCK files (Adobe's inverted ones too) decode to correct colours.
Info readFile(const QString &path, TSBitmap &target);
Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target);
// Baseline, standard Huffman tables, 4:2:0, three components; `metadata`,
// when given, as it stands (see metadataFor in model/photometadata.h).
void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, int quality = 90,
           const PhotoMetadata *metadata = nullptr);
void writeFile(const TSBitmap &bitmap, const QString &path, int quality = 90);
// One-component grayscale JPEG in memory.
QByteArray writeGrayMemory(const TSBitmap &bitmap, int quality = 90);
}

namespace Png {
// Every colour type and bit depth, interlaced too; 16 bits reduced to 8. The
// target takes the picture's size (keeping its content at the top left and
// its brush colour in new area) and the picture is drawn over it, so alpha
// blends with the target's background: white for a new bitmap. An empty
// target is filled a row at a time as the file delivers its rows, so a
// file that claims a huge picture it does not hold fails before it costs
// the picture's memory. (A bitmap
// reused for the next picture of the same size still holds the last one:
// reset it first where that must not show through.) A palette target
// becomes 24 bits first. With `metadata`, the file's information blocks
// are read into it: eXIf, iCCP, XMP in iTXt, IPTC and EXIF in the "Raw
// profile" texts other programs write, and the other text chunks.
void readFile(const QString &path, TSBitmap &target, PhotoMetadata *metadata = nullptr);
void readMemory(const QByteArray &data, const QString &name, TSBitmap &target, PhotoMetadata *metadata = nullptr);
// RGB 8 bits without alpha or interlacing (one gray channel for a picture
// of grays only, unless `metadata` holds a colour profile); a palette
// bitmap as a palette PNG of its own depth with its palette. `metadata`, when given, is written as
// it stands, before the picture data: EXIF as eXIf, the ICC profile as
// iCCP, XMP as iTXt "XML:com.adobe.xmp", IPTC as the zTXt "Raw profile type
// iptc" that other programs read, the texts as tEXt (iTXt beyond Latin-1).
void write(const TSBitmap &bitmap, QIODevice &device, const QString &name, const PhotoMetadata *metadata = nullptr);
void writeFile(const TSBitmap &bitmap, const QString &path);
// With its transparent flag set, the bitmap as RGBA, 8 bits a channel: the
// pixels of exactly its transparent colour fully transparent, every other
// one opaque (a rendered stampel, whose keyed-out background must not show
// as a colour). Without the flag, as writeFile.
void writeKeyedFile(const TSBitmap &bitmap, const QString &path);
// Any QImage as RGBA, 8 bits a channel, with its alpha as it stands
// (straight, not premultiplied).
void writeImageFile(const QImage &image, const QString &path);
}

namespace Gif {
struct Info {
    int width = 0;  // the logical screen, which the target takes
    int height = 0;
    int frames = 0; // images in the file; more than one for an animation, of
                    // which only the first is read
};
// The first image; its transparent pixels, and the part of the logical
// screen it does not cover, keep the target's background, as for
// Png::readFile. Interlaced images and local colour maps are read.
Info readFile(const QString &path, TSBitmap &target);
Info readMemory(const QByteArray &data, const QString &name, TSBitmap &target);
// One image, LZW. A palette bitmap keeps its palette; a picture of at most
// 256 colours keeps them exactly, and one of at most 4,096 whose 256 most
// used cover nine pixels in ten (a GIF read back, a stampel drawn on it)
// those, the others at the nearest of them; any other is reduced to the fixed 216-colour palette (6 levels a
// channel) by nearest colour without dithering.
void write(const TSBitmap &bitmap, QIODevice &device, const QString &name);
void writeFile(const TSBitmap &bitmap, const QString &path);
}
