#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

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

// How a picture stored in EXIF orientation `orientation` (1 to 8; anything
// else counts as 1) is turned upright: its stored pixel (x, y) goes to
// (y, x) when `transposed`, then to the mirrored column (width - 1 - x) and
// row (height - 1 - y) of the upright picture where `mirrorX` and
// `mirrorY` say. The one table of the eight orientations in the codecs.
struct OrientationTurn
{
    bool transposed = false;
    bool mirrorX = false;
    bool mirrorY = false;
};
OrientationTurn orientationTurn(int orientation);

// The size of a `stored`-sized picture once turned upright.
QSize uprightSize(int orientation, QSize stored);

// Where a stored pixel of a `stored`-sized picture shows once the picture
// is turned upright, and back.
QPoint uprightPoint(int orientation, QSize stored, QPoint point);
QPoint storedPoint(int orientation, QSize stored, QPoint point);
// The same for rectangles (empty stays empty).
QRect uprightRect(int orientation, QSize stored, const QRect &rect);
QRect storedRect(int orientation, QSize stored, const QRect &rect);
