// Feeds arbitrary bytes to TBrandmerk as a mark file and its companion
// bitmap (fuzz/markinput.h), then renders it alone and over a picture. A
// damaged stampel must load with defaults or a StampelError, and render to a
// raster of its size or to nothing. Stampels up to the size limit are drawn:
// the memory limit the fuzzer runs under (script/fuzz) is the bound.
#include "fuzz/markinput.h"
#include "model/brandmerk.h"
#include "platform/error.h"

#include <QGuiApplication>
#include <QTemporaryDir>

using FuzzInput::check;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Text needs the font database; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString mark = FuzzInput::layOutMarkFile(dir, data, size);

    TBrandmerk stampel;
    try {
        stampel.LoadFromFile(mark);
    } catch (const StampelError &) {
    }
    check(!stampel.Updating(), "still updating after loading");
    const TSBitmap &drawn = stampel.Bitmap();
    const int w = stampel.Width(), h = stampel.Height();
    if (w <= 0 || h <= 0 || !TSBitmap::sizeAllowed(w, h) || drawn.isEmpty()) {
        check(drawn.isEmpty(), "a stampel without a size rendered something");
    } else {
        const bool turned = stampel.Angle() == 1 || stampel.Angle() == 3;
        check(drawn.width() == (turned ? h : w) && drawn.height() == (turned ? w : h), "raster of the wrong size");
    }

    const QSize drawnSize(drawn.width(), drawn.height());
    TSBitmap picture(37, 23);
    stampel.RenderOver(picture, -5, 7);
    check(QSize(stampel.Bitmap().width(), stampel.Bitmap().height()) == drawnSize, "blending changed the size");
    return 0;
}
