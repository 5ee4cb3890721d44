#pragma once

#include <QByteArray>

// Edits a camera's EXIF block (the TIFF structure, without "Exif\0\0") where
// it stands. Maker notes hold offsets into the block that only their maker
// knows how to read; a block written anew moves what they point at, so
// every byte not edited here stays at its place.
//
//  - the Orientation and the pixel dimensions are set in their entries (an
//    Orientation the block lacks is added by a copy of the first directory
//    at the block's end, the old one left unused);
//  - the thumbnail (the second directory and its picture) and every JPEG
//    picture inside the block (the previews in maker notes) are cleared to
//    zeros, and cut off where they end the block;
//  - with `noLocation`, the GPS directory is cleared and its entry taken out.
//
// Returns false, leaving `tiff` as it was, for a block whose first
// directory cannot be read; the caller then writes the block anew.
bool patchExifInPlace(QByteArray &tiff, int orientation, int width, int height, bool noLocation);
