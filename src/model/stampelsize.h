#pragma once

#include "model/stampelsettings.h"

#include <QSize>
#include <QString>

// How big a stampel is on a photo. As designed, it is its width × height
// pixels on every photo; relative, its width is P % of one side of the photo
// (P from 1 to 100 in hundredths), its height, its offsets from the anchor,
// its shadow depth and its letters in proportion, so the layout keeps its
// proportions on every photo. The rule, to the pixel (rounding half away
// from zero; W × H the designed size):
//   w = round(P / 100 × side), h = round(H × w / W),
//   each offset = round(offset × w / W),
// w and h at least 1.
enum StampelSizeOf { SizeAsDesigned = 0, SizeOfShorterSide = 1, SizeOfLongerSide = 2, SizeOfWidth = 3 };

namespace StampelSize {

constexpr int kMinHundredths = 100;   // 1 %
constexpr int kMaxHundredths = 10000; // 100 %

// Whether `settings` take their size from the photo.
bool isRelative(const StampelSettings &settings);

// The settings as they apply to a photo of `photo` pixels (upright): the
// portrait placement for a photo taller than wide when the stampel has one,
// and, when relative, the size, offsets and shadow depth by the rule, with
// drawScale the factor and the size as designed from then on. Settings as
// designed on a landscape photo come back unchanged.
StampelSettings placedOn(const StampelSettings &settings, QSize photo);

// `value` × `numerator` / `denominator`, rounded half away from zero,
// without overflow; `denominator` > 0.
int scaled(int value, qint64 numerator, qint64 denominator);

// "12.5" for 1250; at most two decimals, no trailing zeros.
QString percentText(int hundredths);
// The reverse: a decimal number with at most two decimals, from 1 to 100;
// -1 for anything else.
int parsePercent(const QString &text);

// "short", "long", "width" as the command line and the mark file name the
// side; SizeAsDesigned for anything else.
QString sideName(int sizeOf);
int sideFromName(const QString &name);

} // namespace StampelSize
