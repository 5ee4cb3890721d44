// Feeds arbitrary bytes to TBrandmerk as a mark file (and, after a line
// "[companion]" followed by a NUL byte, as its companion bitmap), then renders
// it alone and over a picture. A damaged stampel must load with defaults or
// a StampelError, and render to a raster of its size or to nothing.
#include "model/brandmerk.h"
#include "platform/error.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_markfile: %s\n", what);
        std::abort();
    }
}

void write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input");
    file.write(data);
}

} // namespace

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
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray marker("[companion]\n", 12);
    const qsizetype split = input.indexOf(marker + '\0');
    const QString mark = dir.filePath(QStringLiteral("fuzz.bmk"));
    const QString companion = dir.filePath(QStringLiteral("fuzz.bmp"));
    write(mark, split < 0 ? input : input.left(split));
    if (split >= 0)
        write(companion, input.mid(split + marker.size() + 1));
    else
        QFile::remove(companion);

    // Huge stampels are refused by size or by memory, which the tests cover;
    // here they would only slow the search down.
    {
        const IniFile ini(mark);
        const qint64 w = ini.readInteger(QStringLiteral("size"), QStringLiteral("width"), 300);
        const qint64 h = ini.readInteger(QStringLiteral("size"), QStringLiteral("height"), 200);
        if (w * h > 2000000 || w > 20000 || h > 20000)
            return 0;
    }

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
