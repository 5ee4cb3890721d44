#pragma once

#include <QColor>
#include <QtGlobal>

// Colours are stored as 0x00BBGGRR (low byte red), the encoding of mark files.
// A value may carry flag bits above the low three bytes (0x02000000 from the
// colour picker); only the low three bytes are red, green and blue. The one
// system colour in use, window text, is 0x80000008.
using TColor = qint32;

constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clGray = 0x00808080;
constexpr TColor clWindowText = TColor(0x80000008u);
constexpr TColor clNone = 0x1FFFFFFF;

constexpr int colorRed(TColor c) { return c & 0xFF; }
constexpr int colorGreen(TColor c) { return (c >> 8) & 0xFF; }
constexpr int colorBlue(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor rgbColor(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

// Turns a stored colour into the colour to draw: system colours are resolved
// (window text draws black, as on a default desktop), flag bits are dropped.
QColor toQColor(TColor color);
TColor fromQColor(const QColor &color);
