#pragma once

#include <QByteArray>
#include <QRect>

#include <csetjmp>
#include <cstdint>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <vector>

#include <jpeglib.h>

// A JPEG file's quantized coefficients, read through libjpeg's coefficient
// interface (independently of the program's own codecs), and which blocks
// two such files differ in: what "Keep JPEG quality" must leave alone.
// Free of Qt Test, so that the fuzz targets check with it too.

// libjpeg's error handling for data that may be damaged: an error jumps
// back to `jump` (set it before the first libjpeg call), and nothing is
// printed; warnings are only counted (pub.num_warnings).
struct QuietJpegErrors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
jpeg_error_mgr *installQuietErrors(QuietJpegErrors &errors);

// The coefficients of a JPEG file, as libjpeg reads them. No components
// where libjpeg refuses the file.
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
    int warnings = 0; // what libjpeg found wrong but read all the same
    std::vector<Component> components;
};

Coefficients readCoefficientsOf(const QByteArray &data);

// Whether two files have the same components, sampled alike, of as many
// blocks.
bool sameLayout(const Coefficients &a, const Coefficients &b);

// Counts the blocks that differ between two files of one layout: within
// `inside` (stored pixels) into `changedInside`, anywhere else into
// `changedOutside`.
void countChangedBlocks(const Coefficients &a, const Coefficients &b, const QRect &inside, int &changedInside,
                        int &changedOutside);
