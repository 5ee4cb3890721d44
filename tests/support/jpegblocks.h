#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// A JPEG file's quantized coefficients, read through libjpeg's coefficient
// interface (independently of the program's own codecs), and their
// comparison block by block: what "Keep JPEG quality" must leave alone.

// The coefficients of a JPEG file, as libjpeg reads them.
struct Coefficients
{
    struct Component
    {
        int h = 1, v = 1;
        int widthInBlocks = 0, heightInBlocks = 0;
        std::vector<std::int16_t> coefficients; // 64 a block, row by row
        const std::int16_t *at(int x, int y) const
        {
            return coefficients.data() + (size_t(y) * size_t(widthInBlocks) + size_t(x)) * 64;
        }
    };
    int maxH = 1, maxV = 1;
    bool progressive = false;
    std::vector<Component> components;
};

Coefficients readCoefficients(const QString &path);
// The same for a JPEG file's bytes.
Coefficients readCoefficientsOf(const QByteArray &data);

// Compares every block of two files of one layout: `changedInside` counts
// the blocks that differ within `inside` (stored pixels), `changedOutside`
// those that differ anywhere else. Fails the test when the layouts differ.
void compareBlocks(const Coefficients &a, const Coefficients &b, const QRect &inside, int &changedInside,
                   int &changedOutside);

// `rect` widened to whole MCUs of `mcu` pixels.
QRect mcuAligned(const QRect &rect, QSize mcu);
