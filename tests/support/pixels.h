#pragma once

#include "model/color.h"

class TSBitmap;

// Comparing rasters pixel by pixel, by colour (so a palette picture and a
// 24-bit one with the same colours are alike).
bool samePixels(const TSBitmap &a, const TSBitmap &b);
// How many pixels have exactly colour `c`.
int countPixels(const TSBitmap &bitmap, TColor c);
