// Burns a fuzzed stampel (fuzz/markinput.h) into two small photos, a JPEG
// and a PNG, as `stampel burn` does, one job at a time. The batch must end
// complete or with an error naming a file; what it writes must read back at
// the photo's size; and the PNG, written losslessly, must hold exactly what
// the burn window's preview shows for it.
#include "burn/burnengine.h"
#include "burn/burnimage.h"
#include "fuzz/markinput.h"
#include "model/brandmerk.h"
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "support/burnoracle.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

using FuzzInput::check;

namespace {

QTemporaryDir *g_dir;
QString g_jpeg, g_png, g_out;

TSBitmap photo(int width, int height)
{
    TSBitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, rgbColor(x * 255 / width, y * 255 / height, (x ^ y) * 16 & 0xff));
    return picture;
}

bool samePixels(const TSBitmap &a, const TSBitmap &b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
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
    g_dir = new QTemporaryDir;
    g_jpeg = g_dir->filePath(QStringLiteral("photo.JPG"));
    g_png = g_dir->filePath(QStringLiteral("photo.PNG"));
    g_out = g_dir->filePath(QStringLiteral("out"));
    Jpeg::writeFile(photo(48, 32), g_jpeg, 90);
    Png::writeFile(photo(40, 30), g_png);
    QDir().mkpath(g_out);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString mark = FuzzInput::layOutMarkFile(*g_dir, data, size);
    TBrandmerk stampel;
    try {
        stampel.LoadFromFile(mark);
    } catch (const StampelError &) {
        return 0; // a stampel without its picture is not burnt
    }

    BurnEngine engine(stampel);
    engine.setDestination(g_out);
    engine.setJobs(1);
    const BurnResult result = engine.run({g_jpeg, g_png});
    check(result.status != BurnResult::Cancelled, "a burn nobody cancelled was cancelled");
    if (result.status == BurnResult::Failed) {
        check(!result.error.isEmpty(), "a failed burn without an error");
        return 0;
    }
    check(result.written == 2, "a completed burn did not write both photos");

    TSBitmap written;
    Jpeg::readFile(g_out + QStringLiteral("/photo.JPG"), written);
    check(written.width() == 48 && written.height() == 32, "the burnt JPEG changed its size");
    Png::readFile(g_out + QStringLiteral("/photo.PNG"), written);
    TSBitmap preview;
    BurnImage(&stampel, g_png, preview);
    check(samePixels(written, preview), "the burnt PNG differs from the preview");
    return 0;
}
