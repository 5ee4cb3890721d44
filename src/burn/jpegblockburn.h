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
