/*
 * Helpers that fail the running test: they read a file's blocks, check that two files share one
 * layout before counting changed blocks, and widen a rectangle to whole MCUs.
 */
#include "support/jpegblocks.h"

#include "support/files.h"

#include <QTest>

Coefficients readCoefficients(const QString &path)
{
    return readCoefficientsOf(readAll(path));
}

void compareBlocks(const Coefficients &a, const Coefficients &b, const QRect &inside, int &changedInside,
                   int &changedOutside)
{
    // Zeroed first: a failing QVERIFY2 returns from this helper only, so the caller gets zero
    // counts and must still check whether the test failed.
    changedInside = changedOutside = 0;
    QVERIFY2(!a.components.empty() && !b.components.empty(), "libjpeg refused a file");
    QVERIFY2(sameLayout(a, b), "the files' components differ in sampling or size");
    countChangedBlocks(a, b, inside, changedInside, changedOutside);
}

QRect mcuAligned(const QRect &rect, QSize mcu)
{
    // Left and top are rounded down to an MCU edge, right and bottom up to the end of their MCU:
    // with 16 × 16 MCUs, (5, 20)–(30, 40) becomes (0, 16)–(31, 47).
    const int left = rect.left() / mcu.width() * mcu.width(), top = rect.top() / mcu.height() * mcu.height();
    const int right = (rect.right() / mcu.width() + 1) * mcu.width(), bottom = (rect.bottom() / mcu.height() + 1) * mcu.height();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
