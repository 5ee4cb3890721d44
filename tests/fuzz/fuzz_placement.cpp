// Places a stampel on a picture from arbitrary anchors, distances and sizes,
// as a burn does (BurnPosition, then burnStampel), and takes the background
// for it as the preview does (CopyBackground). Wherever the stampel lands, on
// the picture, across an edge or far outside it, only the pixels it covers
// may change, and the background copy holds the picture's pixels where it
// overlaps the picture and white elsewhere.
#include "burn/burnimage.h"
#include "fuzz/markinput.h"
#include "model/brandmerk.h"
#include "model/tsbitmap.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

using FuzzInput::check;

namespace {

// Stampels of a few shapes, drawn once: a single pixel, a small keyed-out
// box, a framed text, and the same text turned a quarter and see-through.
std::array<std::unique_ptr<TBrandmerk>, 4> g_stampels;

std::unique_ptr<TBrandmerk> makeStampel(int width, int height, bool transparent, int angle, int seeThrough)
{
    auto stampel = std::make_unique<TBrandmerk>();
    stampel->SetTekst(QStringLiteral("(c) Fuzz"));
    stampel->SetWidth(width);
    stampel->SetHeight(height);
    stampel->SetTransparent(transparent);
    stampel->SetBorder(!transparent);
    stampel->SetAngle(angle);
    stampel->SetSeeThrough(seeThrough);
    stampel->UnblendedBitmap();
    return stampel;
}

// Reads the input from the front, with zeros past its end.
struct Reader
{
    const std::uint8_t *data;
    std::size_t size;
    std::uint32_t take(std::size_t bytes)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value = value << 8 | (size ? *data : 0);
            if (size)
                ++data, --size;
        }
        return value;
    }
};

TSBitmap pattern(int width, int height, bool palette)
{
    TSBitmap picture(width, height, palette ? TSBitmap::pf8bit : TSBitmap::pf24bit);
    if (palette) {
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours.append(qRgb(i, 255 - i, 0));
        picture.setPalette(colours);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, palette ? rgbColor((x + 3 * y) & 0xff, 255 - ((x + 3 * y) & 0xff), 0)
                                           : rgbColor(x * 5 & 0xff, y * 9 & 0xff, 0x40));
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The replay test (tests/burn/tst_fuzzreplay.cpp) has its application
    // already.
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(*argc, *argv);
    }
    g_stampels = {makeStampel(1, 1, false, 0, 0), makeStampel(7, 5, true, 0, 50), makeStampel(60, 24, false, 0, 0),
                  makeStampel(60, 24, true, 1, 30)};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Reader in{data, size};
    const TBrandmerk &stampel = *g_stampels[in.take(1) % g_stampels.size()];
    const auto anchor = TAnchors(in.take(1) & 31);
    const auto offset = [&in] { return int(std::int32_t(in.take(4))); };
    const int left = offset(), right = offset(), top = offset(), bottom = offset();
    const int width = int(in.take(1) % 97) + 1, height = int(in.take(1) % 89) + 1;
    const std::uint32_t flags = in.take(1);
    const bool palette = flags & 1, grayscale = flags & 2;

    const TSBitmap &raster = const_cast<TBrandmerk &>(stampel).UnblendedBitmap();
    const QSize rasterSize(raster.width(), raster.height());
    const QPoint at = BurnPosition(anchor, left, right, top, bottom, QSize(width, height), rasterSize);

    const TSBitmap before = pattern(width, height, palette);
    TSBitmap picture(before);
    TSBitmap scratch;
    burnStampel(stampel, picture, at, grayscale, scratch, QStringLiteral("fuzz"));
    check(picture.width() == width && picture.height() == height && picture.pixelFormat() == before.pixelFormat(),
          "the picture changed its size or format");
    const auto covered = [&](int x, int y) {
        return qint64(x) >= at.x() && qint64(x) < qint64(at.x()) + rasterSize.width() && qint64(y) >= at.y()
            && qint64(y) < qint64(at.y()) + rasterSize.height();
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!covered(x, y))
                check(picture.pixel(x, y) == before.pixel(x, y), "a pixel outside the stampel changed");

    TSBitmap white(1, 1, before.pixelFormat());
    white.setPalette(before.palette());
    white.setPixel(0, 0, clWhite);
    TSBitmap background(rasterSize.width(), rasterSize.height());
    CopyBackground(before, at, background);
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x) {
            const qint64 px = qint64(at.x()) + x, py = qint64(at.y()) + y;
            const bool inside = px >= 0 && px < width && py >= 0 && py < height;
            const TColor expected = inside ? before.pixel(int(px), int(py)) : white.pixel(0, 0);
            check(background.pixel(x, y) == expected, "the background copy is not the picture under the stampel");
        }
    return 0;
}
