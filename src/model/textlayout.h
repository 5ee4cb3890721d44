#pragma once

#include "model/tsfont.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QFontMetrics;

// Where the text of a text stampel goes: the font size chosen so the text
// fills the stampel, the text wrapped as a borderless word-wrapping text box
// wraps it, and the place of every line and of its shadow. Pure: it measures
// with the font and draws nothing, so the renderer, the tests and anyone
// previewing a layout get the same answer.

// Sizes are in points and measured as TSCanvas draws them (TSFont: 96 dots
// per inch whatever the screen, 70 points = 93 pixels).

// Wraps `text` into lines at most `boxWidth` pixels wide. Hard breaks (CR LF,
// and a lone CR or LF) start new lines; a text that ends with one ends with
// an empty line. Soft breaks fall after the blanks that follow a word, so
// those blanks end the line before and may hang past its edge; a word wider
// than the box is broken inside, after the last character that fits (at
// least one character per line). Lines are returned as they appear in the
// box, blanks included; an empty text gives one empty line.
QStringList wrapText(const QString &text, const QFontMetrics &metrics, int boxWidth);

// A line's text without leading and trailing blanks and control characters
// (every character up to the space), as a line is drawn.
QString trimLine(const QString &line);

struct TextLayoutInput
{
    QString text;              // may hold CR LF line breaks
    TSFont font;               // face and style; the size is chosen here
    int width = 0;             // the stampel raster before rotation, pixels
    int height = 0;
    int alignment = 0;         // 0 left, 1 right, 2 centred, other: as the line before
    bool shadow = false;
    int shadowDepth = 0;       // pixels on each axis
    int horzShadow = 1;        // 0 to the left, otherwise to the right
    int vertShadow = 1;        // 0 upwards, otherwise downwards
    // A stampel drawn at another size than designed: the size search runs
    // from 70 × scale points down one point at a time to 4 × scale, so
    // the letters fill the same share of the stampel at every size.
    double scale = 1.0;
};

struct TextLayoutLine
{
    QString text;              // the wrapped line, trimmed
    int width = 0;             // its advance width, pixels
    QPoint position;           // top left of its line cell
    QPoint shadowPosition;     // likewise for the shadow (when there is one)
};

struct TextLayout
{
    int points = 0;            // chosen size: 70, 68, ..., 6, or 4 when nothing fits
    int lineHeight = 0;        // one line's cell height at that size, pixels
    QStringList wrapped;       // the lines as wrapped, untrimmed
    QList<TextLayoutLine> lines;
    bool isEmpty() const { return lines.isEmpty(); }
};

// One line's cell height (ascent plus descent) of `font` at `points`.
int lineHeightAt(TSFont font, int points);

// The layout of a text stampel; empty for an empty text. The size search
// tries 70, 68, ..., 6 points and takes the first size at which the wrapped
// lines × (line height + 1) stay below the box height (the stampel less the
// shadow depth when there is a shadow); a text that does not fit at 6 is set
// at 4. The block of lines is centred in the stampel's full height.
TextLayout layoutText(const TextLayoutInput &input);
