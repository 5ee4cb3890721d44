#pragma once

#include <QByteArray>

#include <cstddef>

// The orientation (1 to 8, as the TIFF tag 0x0112 numbers them) stored in an
// APP1 segment's payload (from "Exif\0\0" on, without the marker and length).
// 1 when the segment is no EXIF block, has no orientation, or is malformed:
// the data comes from outside and every offset is checked against `size`.
int exifOrientation(const unsigned char *data, std::size_t size);

// An EXIF block holding nothing but the orientation (1 to 8), as
// PhotoMetadata::exif holds one (the TIFF structure, without "Exif\0\0"):
// its first IFD has that one entry. For a file whose pixels stay in the
// frame they were stored in while everything else of its metadata is
// dropped.
QByteArray exifWithOrientationOnly(int orientation);
