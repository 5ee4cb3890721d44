#pragma once

// A photo's information blocks (model/photometadata.h) in JPEG files, for
// code that drives libjpeg itself: JpegDecoder and JpegEncoder use these, and
// so can a path that copies a JPEG's coefficients. The libjpeg functions are
// called inside the caller's jpegGuard (model/codecs/jpegerror.h), like any
// libjpeg call:
//
//     jpeg_create_decompress(&in);
//     JpegSavedSegments saved;
//     saveJpegMetadataSegments(&in, saved, true);   // before jpeg_read_header
//     jpeg_read_header(&in, TRUE);
//     ...                                 // outside the guard: it allocates
//     PhotoMetadata source = readJpegMetadata(&in, saved);
//     ...
//     const QList<JpegSegment> segments =  // outside the guard: it allocates
//         jpegMetadataSegments(metadataFor(ImageKind::Jpeg, source, policy, orientation, w, h));
//     ...
//     jpeg_write_coefficients(&out, coefficients);   // or jpeg_start_compress
//     writeJpegMetadata(&out, segments);
//
// (writeJpegMetadata itself makes only libjpeg calls and allocates nothing,
// so that libjpeg's error jump skips no destructor.)

#include "model/photometadata.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

// The segments kept while libjpeg reads a file's header. libjpeg's own
// jpeg_save_markers walks its whole list for every segment it adds, which
// takes minutes for a file of a hundred thousand tiny segments, and keeps
// every one of them; these are kept in a list with its end at hand, within
// a limit, in the decompressor's pool (freed with it). Plain data only:
// libjpeg's error jump may leave it at any point.
struct JpegSavedSegments
{
    jpeg_saved_marker_ptr first = nullptr;
    jpeg_saved_marker_ptr last = nullptr;
    unsigned count = 0;
    std::size_t bytes = 0;
    unsigned leftOut = 0;   // segments past the limits
    bool all = true;        // every information segment, or the first EXIF one only
    JOCTET *scratch = nullptr;
};

// At most this many segments, of at most this many bytes in all, are kept
// of one file (an ICC profile of the largest size JPEG can hold takes 255
// segments and 16 MB); those past either are left out with a notice.
constexpr unsigned kJpegMaxSavedSegments = 1024;
constexpr std::size_t kJpegMaxSavedBytes = 32u << 20;

// Keeps the application segments but APP14 (Adobe's, which libjpeg reads
// for the colour coding) and the comments into `saved` as libjpeg reads the
// header: all of them with `all`, only the first EXIF segment (for the
// orientation) without. The JFIF header is read into cinfo as libjpeg
// reads it, and not kept; nor is its extension (a thumbnail). Sets
// cinfo->client_data; before jpeg_read_header.
void saveJpegMetadataSegments(j_decompress_ptr cinfo, JpegSavedSegments &saved, bool all);

// The blocks of the segments kept, once jpeg_read_header has run: the first
// EXIF and the first XMP segment, the ICC profile joined from its numbered
// chunks, the IPTC datasets and the other resources of the Photoshop
// segments, every comment (keyword "Comment"), the JFIF density, and every
// other application segment as it stands, but for those that describe
// what a burn does not write (XMP's extension, the index of further
// pictures after the image). A damaged profile or Photoshop resources, and
// segments past the limits, are named in `dropped`. Makes no libjpeg call.
PhotoMetadata readJpegMetadata(j_decompress_ptr cinfo, const JpegSavedSegments &saved);

// The orientation (1 to 8) of the first EXIF segment kept.
int savedJpegOrientation(const JpegSavedSegments &saved);

// One segment of a JPEG file: its marker (JPEG_APP0 + n, JPEG_COM) and what
// follows the segment's length.
struct JpegSegment
{
    int marker = 0;
    QByteArray payload;
};

// The segments that hold `blocks` as they stand (build them with
// metadataFor, which keeps each within a segment's size), in the order they
// are written: EXIF and XMP as APP1, the ICC profile as APP2 chunks
// numbered as libjpeg's jpeg_write_icc_profile numbers them (a profile of
// more than 255 chunks, about 16 MB, cannot be numbered and is left out:
// metadataFor leaves it out with a notice), IPTC as a
// Photoshop APP13 (with the Photoshop resources kept), the other
// application segments kept as they stand, the comments as COM. For a writer that writes a file's
// segments itself as much as for writeJpegMetadata.
QList<JpegSegment> jpegMetadataSegments(const PhotoMetadata &blocks);

// Writes `segments` as they stand. After jpeg_start_compress or
// jpeg_write_coefficients, before the first row.
void writeJpegMetadata(j_compress_ptr cinfo, const QList<JpegSegment> &segments);
