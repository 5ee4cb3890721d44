#pragma once

// The tests' oracle of a burn: the picture decoded whole and the stampel
// rendered over it through OnGetBackground, as the stampel renders itself
// in the editor, then drawn in. The burn itself blends only the part of
// the stampel that lies on the picture (burnStampel); tests compare its
// pixels with this one's. Header-only: only the tests that link the burn
// library include it.

#include "burn/burnimage.h"
#include "model/brandmerk.h"
#include "model/stampelrastercache.h"
#include "model/stampelsize.h"
#include "model/tsbitmap.h"
#include "model/tscanvas.h"

#include <QString>

// Decodes `fileName` into `bitmap` and burns the stampel into it. With no
// stampel the picture stays as decoded. OnGetBackground (CopyBackground
// over the picture) is cleared afterwards, also on an error. Throws
// StampelError when the file cannot be read or decoded.
inline DecodedImage BurnImage(TBrandmerk *stampel, const QString &fileName, TSBitmap &bitmap)
{
    const DecodedImage decoded = decodeImage(fileName, bitmap);
    if (!stampel)
        return decoded;
    // A stampel whose size depends on the photo is drawn at its size there,
    // as a batch draws it.
    if (StampelSize::isRelative(stampel->Settings()) || stampel->Settings().portraitPlacement) {
        stampel->UnblendedBitmap();
        StampelRasterCache cache;
        const PlacedStampel placed = placeStampel(*stampel, QSize(bitmap.width(), bitmap.height()), cache);
        TSBitmap raster;
        burnStampel(placed, bitmap, BurnPosition(placed, QSize(bitmap.width(), bitmap.height())), decoded.grayscale,
                    raster, fileName);
        return decoded;
    }
    const TSBitmap &unblended = stampel->UnblendedBitmap();
    const QPoint position = BurnPosition(*stampel, QSize(bitmap.width(), bitmap.height()),
                                         QSize(unblended.width(), unblended.height()));
    // The picture is not touched before the stampel is drawn, so it serves as
    // its own background snapshot: no copy of the whole picture is made.
    struct ClearBackground
    {
        TBrandmerk *stampel;
        ~ClearBackground() { stampel->OnGetBackground = nullptr; }
    } clear{stampel};
    stampel->OnGetBackground = [&bitmap, position](TBrandmerk *, TSBitmap &target) {
        CopyBackground(bitmap, position, target);
    };
    stampel->Render();
    if (decoded.grayscale) {
        TSBitmap raster(stampel->Bitmap());
        grayStampel(raster, fileName);
        TSCanvas(bitmap).Draw(position.x(), position.y(), raster);
    } else {
        TSCanvas(bitmap).Draw(position.x(), position.y(), stampel->Bitmap());
        stampelIsOpaque(bitmap, position, stampel->Bitmap(), stampel->UnblendedBitmap(), QPoint(0, 0));
    }
    return decoded;
}
