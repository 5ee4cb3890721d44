#pragma once

// A photo's information blocks (model/photometadata.h) in JPEG files, for
// code that drives libjpeg itself: JpegDecoder and JpegEncoder use these, and
// so can a path that copies a JPEG's coefficients. The libjpeg functions are
// called inside the caller's jpegGuard (model/codecs/jpegerror.h), like any
// libjpeg call:
//
//     jpeg_create_decompress(&in);
//     saveJpegMetadataMarkers(&in);       // before jpeg_read_header
//     jpeg_read_header(&in, TRUE);
//     PhotoMetadata source = readJpegMetadata(&in);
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

#include <cstdio>

#include <jpeglib.h>

// Asks libjpeg to keep the segments that hold a photo's information: APP1
// (EXIF, XMP), APP2 (the ICC profile), APP13 (IPTC) and comments.
void saveJpegMetadataMarkers(j_decompress_ptr cinfo);

// The blocks of the segments kept, once jpeg_read_header has run: the first
// EXIF and the first XMP segment, the ICC profile joined from its chunks by
// libjpeg, the IPTC datasets of the Photoshop segments, every comment
// (keyword "Comment"). Damaged profile chunks or Photoshop resources are
// named in `dropped`. Its one libjpeg call comes before it builds anything.
PhotoMetadata readJpegMetadata(j_decompress_ptr cinfo);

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
// Photoshop APP13, the comments as COM. For a writer that writes a file's
// segments itself as much as for writeJpegMetadata.
QList<JpegSegment> jpegMetadataSegments(const PhotoMetadata &blocks);

// Writes `segments` as they stand. After jpeg_start_compress or
// jpeg_write_coefficients, before the first row.
void writeJpegMetadata(j_compress_ptr cinfo, const QList<JpegSegment> &segments);
