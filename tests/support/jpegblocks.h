#pragma once

#include "support/jpegcoefficients.h"

#include <QRect>
#include <QSize>
#include <QString>

// The comparisons of JPEG files' blocks that fail the running test.

Coefficients readCoefficients(const QString &path);

// Compares every block of two files of one layout: `changedInside` counts
// the blocks that differ within `inside` (stored pixels), `changedOutside`
// those that differ anywhere else. Fails the test when libjpeg refused
// either file or their layouts differ.
void compareBlocks(const Coefficients &a, const Coefficients &b, const QRect &inside, int &changedInside,
                   int &changedOutside);

// `rect` widened to whole MCUs of `mcu` pixels.
QRect mcuAligned(const QRect &rect, QSize mcu);
