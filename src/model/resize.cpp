/*
 * Resamples a 24-bit picture with a separable Lanczos-3 filter in integer fixed point. taps
 * precomputes, for each output pixel of one axis, its first source pixel, tap count and integer
 * weights. The bitmap lanczos3 applies the horizontal taps to every source row, writing into a
 * buffer of target-width rows. It then applies the vertical taps to that buffer's rows, building a
 * new bitmap that finally replaces target's pixels.
 */
#include "model/resize.h"

#include "model/tsbitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Weights have 14 fractional bits, so a weight of 1.0 is kOne = 16384.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

// sinc(x)·sinc(x/3) on |x| < 3; near 0 it returns the limit 1 instead of dividing by zero.
double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// For each output pixel of one axis: the first source pixel it reads and the
// weights of the pixels from there, in fixed point summing to kOne.
struct Taps
{
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> weights; // `stride` a pixel
    int stride = 0;
};

Taps taps(int sourceLength, int targetLength)
{
    Taps t;
    // Shrinking 300 to 100 gives scale 3, so the kernel widens to support 9 and stride 19;
    // enlarging 100 to 300 keeps support 3 and stride 7.
    const double scale = double(sourceLength) / targetLength;
    const double widen = std::max(scale, 1.0);
    const double support = 3.0 * widen;
    t.stride = int(std::ceil(support)) * 2 + 1;
    t.first.resize(size_t(targetLength));
    t.count.resize(size_t(targetLength));
    t.weights.assign(size_t(targetLength) * size_t(t.stride), 0);
    std::vector<double> w(size_t(t.stride));
    for (int i = 0; i < targetLength; ++i) {
        // Maps the output pixel's centre into source coordinates: with scale 3, pixel 0 sits at
        // 1.0, so start is floor(1 − 9) + 1 = −7 (clamped to 0) and end is 10.
        const double centre = (i + 0.5) * scale - 0.5;
        int start = int(std::floor(centre - support)) + 1;
        int end = int(std::floor(centre + support));
        start = std::max(start, 0);
        end = std::min(end, sourceLength - 1);
        // At the edges fewer taps remain; dividing by their sum below still makes the weights
        // total kOne.
        const int n = std::min(end - start + 1, t.stride);
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            w[size_t(k)] = lanczos3((start + k - centre) / widen);
            sum += w[size_t(k)];
        }
        int *out = t.weights.data() + size_t(i) * size_t(t.stride);
        int total = 0;
        int largest = 0;
        for (int k = 0; k < n; ++k) {
            out[k] = int(std::lround(w[size_t(k)] / sum * kOne));
            total += out[k];
            if (std::abs(out[k]) > std::abs(out[largest]))
                largest = k;
        }
        // The rounding error goes to the heaviest tap: a flat area stays
        // exactly flat.
        out[largest] += kOne - total;
        t.first[size_t(i)] = start;
        t.count[size_t(i)] = n;
    }
    return t;
}

unsigned char clampByte(int value)
{
    // Adds half a unit before shifting, so results round to nearest. The clamp catches overshoot
    // from the kernel's negative lobes.
    value = (value + kOne / 2) >> kWeightBits;
    return (unsigned char)std::clamp(value, 0, 255);
}

} // namespace

namespace Resize {

QSize fitLongerSide(QSize size, int longerSide)
{
    const int longer = std::max(size.width(), size.height());
    // A longer side of 0 or less leaves the size as it is. For example, 4000×3000 fitted to 1000
    // becomes 1000×750.
    if (longerSide <= 0 || longer <= longerSide)
        return size;
    if (size.width() >= size.height())
        return QSize(longerSide,
                     std::max(1, int(std::lround(double(size.height()) * longerSide / size.width()))));
    return QSize(std::max(1, int(std::lround(double(size.width()) * longerSide / size.height()))), longerSide);
}

void lanczos3(const TSBitmap &input, QSize size, TSBitmap &target)
{
    TSBitmap converted;
    const TSBitmap *source = &input;
    // A palette picture is converted in a local copy; input itself is left untouched.
    if (input.isPalette()) {
        converted.Assign(input);
        converted.setPixelFormat(TSBitmap::pf24bit);
        source = &converted;
    }
    const int sw = source->width(), sh = source->height();
    const int tw = std::max(size.width(), 1), th = std::max(size.height(), 1);
    const Taps across = taps(sw, tw);
    const Taps down = taps(sh, th);

    // Across first, into rows of the target's width.
    std::vector<unsigned char> middle(size_t(tw) * 3 * size_t(sh));
    for (int y = 0; y < sh; ++y) {
        const unsigned char *in = source->scanLine(y);
        unsigned char *out = middle.data() + size_t(y) * size_t(tw) * 3;
        for (int x = 0; x < tw; ++x) {
            const int *w = across.weights.data() + size_t(x) * size_t(across.stride);
            const unsigned char *p = in + size_t(across.first[size_t(x)]) * 3;
            int b = 0, g = 0, r = 0;
            for (int k = 0; k < across.count[size_t(x)]; ++k, p += 3) {
                b += w[k] * p[0];
                g += w[k] * p[1];
                r += w[k] * p[2];
            }
            out[3 * x] = clampByte(b);
            out[3 * x + 1] = clampByte(g);
            out[3 * x + 2] = clampByte(r);
        }
    }

    TSBitmap result;
    result.reset(tw, th, TSBitmap::pf24bit, false);
    const size_t rowBytes = size_t(tw) * 3;
    std::vector<int> sum(rowBytes);
    for (int y = 0; y < th; ++y) {
        // Each output row starts from zero and adds its taps' intermediate rows, each multiplied
        // by its weight.
        std::fill(sum.begin(), sum.end(), 0);
        const int *w = down.weights.data() + size_t(y) * size_t(down.stride);
        for (int k = 0; k < down.count[size_t(y)]; ++k) {
            const unsigned char *row = middle.data() + size_t(down.first[size_t(y)] + k) * rowBytes;
            const int weight = w[k];
            for (size_t i = 0; i < rowBytes; ++i)
                sum[i] += weight * row[i];
        }
        unsigned char *out = result.scanLine(y);
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = clampByte(sum[i]);
    }
    // The result is built apart from target and moved in only once complete.
    target.adoptPixels(std::move(result));
}

} // namespace Resize
