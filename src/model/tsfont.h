#pragma once

#include "model/color.h"

#include <QFont>
#include <QString>

// Font styles as bits; the values are those of the mark files' style word.
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

// A font as the program stores and chooses it: face name, size in points,
// colour and style. Rendering turns it into a QFont whose pixel size is fixed
// at 96 dots per inch, so that text is laid out alike on every screen.
struct TSFont
{
    QString name = QStringLiteral("MS Sans Serif");
    int size = 8; // points
    TColor color = clWindowText;
    TFontStyles style = 0;

    // Pixel height of the em: size × 96 / 72 rounded half away from zero, as
    // Windows' MulDiv (70 points give 93 pixels); at least 1.
    int pixelSize() const;

    // The QFont that draws this font: the face (resolved through fontconfig
    // and the substitutions below), the pixel size, the style, letter edges
    // not smoothed, no kerning or ligatures, outline faces preferred.
    QFont toQFont() const;

    bool operator==(const TSFont &other) const = default;
};

// Windows rounding of a × b / c, halves away from zero.
int mulDiv(int a, int b, int c);

// Maps the Windows face names the mark files carry onto the metric-compatible
// faces installed here, for when fontconfig holds no alias for them ("MS Sans
// Serif" in particular). Called by toQFont; safe to call more than once.
void installFontSubstitutions();
