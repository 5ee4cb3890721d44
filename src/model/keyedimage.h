#pragma once

#include <QImage>

class TSBitmap;

// `bitmap` as a window draws it over its own background: with the bitmap's
// transparent flag set, its pixels of exactly its transparent colour are
// left out (fully transparent), as TSCanvas::Draw leaves them out; every
// other pixel is opaque. A bitmap without the flag comes out opaque.
QImage keyedImage(const TSBitmap &bitmap);
