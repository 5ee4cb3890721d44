#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class JpegBlockEditor;
class TSBitmap;
struct PlacedStampel;

// "Keep JPEG quality": the stampel burnt into a JPEG photo's blocks. Only
// the MCUs the stampel touches are decoded, burnt as burnStampel burns a
// whole picture, and encoded again with the photo's own tables; every other
// block keeps its coefficients.

// Where a stored pixel of a `stored`-sized picture with EXIF orientation
// `orientation` (1 to 8) shows once the picture is turned upright, and back.
QPoint uprightPoint(int orientation, QSize stored, QPoint point);
QPoint storedPoint(int orientation, QSize stored, QPoint point);
// The same for rectangles.
QRect uprightRect(int orientation, QSize stored, const QRect &rect);
QRect storedRect(int orientation, QSize stored, const QRect &rect);

// Pixels a caller keeps from photo to photo.
struct JpegBlockBuffers
{
    TSBitmap *stored = nullptr;  // the area as stored
    TSBitmap *upright = nullptr; // the area turned upright, for a photo on its side
    TSBitmap *raster = nullptr;  // the stampel blended with its background
};

// The size of the photo `editor` has read, turned upright.
QSize uprightSize(const JpegBlockEditor &editor);

// Burns the stampel (as placed on the upright photo) into the blocks of the photo
// `editor` has read (readBlocks), placed on the upright photo as every burn
// places it, and returns the stored rectangle it changed (empty when the
// stampel misses the photo and every block stays). `name` names the photo in
// errors. Throws StampelError.
QRect burnJpegBlocks(const PlacedStampel &stampel, JpegBlockEditor &editor, const JpegBlockBuffers &buffers,
                     const QString &name);
