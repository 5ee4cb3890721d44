/*
 * Tests the GIF codec in both directions. GIFs built with giflib's own encoder from Frame
 * descriptions are read through Gif::readFile or Gif::readMemory and compared pixel by pixel with
 * what the frames say. Bitmaps written by Gif::write or Gif::writeFile are read back with giflib's
 * decoder through slurp, so that their colour map and raster can be checked. readError turns a
 * failed read into its message, so that the bad-file rows can check that the message names the
 * file. A frame's index function is the one source of its pixels: makeGif encodes from it, and the
 * tests work out the colours they expect from it.
 */
#include "model/codecs/codecs.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gif_lib.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

// One image for makeGif: its rectangle on the logical screen, whether its rows go interlaced, an
// optional local map, an optional transparent index, and the map index of each pixel, counted from
// the frame's own top-left corner.
struct Frame
{
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<GifColorType> localMap; // empty: the global map
    // With NO_TRANSPARENT_COLOR, makeGif writes no graphics control extension before the frame.
    int transparent = NO_TRANSPARENT_COLOR;
    // Its values are written as GifPixelType bytes, so they must stay below the size of the map in
    // use, which is four for both maps here.
    std::function<int(int x, int y)> index;
};

// The two maps differ in every entry, so a pixel decoded with the wrong map shows up as a wrong
// colour.
const std::vector<GifColorType> kGlobal = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
const std::vector<GifColorType> kLocal = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};

// giflib's output callback: UserData is the QByteArray given to EGifOpen, and returning length
// reports every byte as written.
int writeToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// The map holds a copy of colors; the caller frees it with GifFreeMapObject, as makeGif does.
ColorMapObject *mapOf(const std::vector<GifColorType> &colors)
{
    return GifMakeMapObject(int(colors.size()), colors.data());
}

// Encodes a GIF with giflib itself.
QByteArray makeGif(int screenWidth, int screenHeight, const std::vector<Frame> &frames)
{
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, writeToArray, &error);
    // GIF89 is needed, because the graphics control extension that carries transparency is not
    // part of GIF87.
    EGifSetGifVersion(gif, true);
    ColorMapObject *global = mapOf(kGlobal);
    // Colour resolution 8 and background index 0; the global map is freed only after the file is
    // closed.
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global);
    for (const Frame &frame : frames) {
        // Transparency goes in a graphics control extension written just before the image it
        // applies to; EGifGCBToExtension packs the block into its four bytes.
        if (frame.transparent != NO_TRANSPARENT_COLOR) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparent;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        }
        // nullptr makes the frame fall back on the global map.
        ColorMapObject *local = frame.localMap.empty() ? nullptr : mapOf(frame.localMap);
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
        std::vector<GifPixelType> line(size_t(frame.width));
        auto put = [&](int y) {
            for (int x = 0; x < frame.width; ++x)
                line[size_t(x)] = GifPixelType(frame.index(x, y));
            EGifPutLine(gif, line.data(), frame.width);
        };
        // EGifPutLine takes rows in file order, so an interlaced frame must be fed pass by pass.
        // For a height of 19 that is rows 0, 8 and 16, then 4 and 12, then 2, 6, 10, 14 and 18,
        // then the odd rows 1 to 17.
        if (frame.interlaced) {
            // The rows go in the order of the four passes.
            for (const auto &[start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
                for (int y = start; y < frame.height; y += step)
                    put(y);
        } else {
            for (int y = 0; y < frame.height; ++y)
                put(y);
        }
        GifFreeMapObject(local);
    }
    // Closing writes the trailer into out and frees gif.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    return out;
}

TColor colorOf(const GifColorType &c)
{
    return rgbColor(c.Red, c.Green, c.Blue);
}

// (x + 2y) mod 4 uses all four entries and differs between neighbouring rows and columns, so a row
// or column put out of place shows. For example, (1, 1) gives 3 and (2, 0) gives 2.
Frame pattern(int width, int height)
{
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.index = [](int x, int y) { return (x + 2 * y) % 4; };
    return frame;
}

QByteArray toGif(const TSBitmap &bitmap)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Gif::write(bitmap, buffer, QStringLiteral("memory"));
    return data;
}

// giflib's input callback: UserData is the QBuffer given to DGifOpen, and the count actually read
// is returned, which falls short at the end of the data.
int readFromArray(GifFileType *gif, GifByteType *data, int length)
{
    auto *buffer = static_cast<QBuffer *>(gif->UserData);
    return int(buffer->read(reinterpret_cast<char *>(data), length));
}

// Reads a GIF back with giflib itself; the caller frees it.
GifFileType *slurp(const QByteArray &data, QBuffer &buffer)
{
    // The buffer has to outlive the returned GifFileType, because giflib reads through it; this is
    // why the caller owns it.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType *gif = DGifOpen(&buffer, readFromArray, &error);
    // A file that DGifSlurp cannot decode entirely is closed here and nullptr is returned, so the
    // caller's QVERIFY(gif) fails instead of reading a half-filled structure.
    if (gif && DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    return gif;
}

// Returns an empty string when the read succeeds, so a bad file that reads without error fails the
// caller's startsWith check.
QString readError(const QByteArray &data, const QString &name)
{
    TSBitmap target;
    try {
        Gif::readMemory(data, name, target);
    } catch (const StampelError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestGifCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheFirstImage_data();
    void readsTheFirstImage();
    void transparentPixelsKeepTheBackground();
    void animationReportsItsFrames();
    void paletteBitmapKeepsItsPalette_data();
    void paletteBitmapKeepsItsPalette();
    void trueColourIsReducedToTheNearestOf216();
    void fewColoursAreKept();
    void badFilesGiveErrorsNamingTheFile_data();
    void badFilesGiveErrorsNamingTheFile();
};

void TestGifCodec::readsTheFirstImage_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QRect>("image");
    QTest::newRow("whole screen") << 10 << 6 << false << false << QRect(0, 0, 10, 6);
    QTest::newRow("interlaced") << 7 << 19 << true << false << QRect(0, 0, 7, 19);
    QTest::newRow("local colour map") << 5 << 5 << false << true << QRect(0, 0, 5, 5);
    QTest::newRow("smaller than the screen") << 12 << 10 << false << false << QRect(3, 2, 5, 4);
    QTest::newRow("smaller, interlaced, local map") << 12 << 20 << true << true << QRect(1, 5, 9, 13);
    // The image at (3, 4), 5 × 5, reaches x = 7 and y = 8 on a 6 × 6 screen; only x 3 to 5 and y 4
    // to 5 can land on the target.
    QTest::newRow("reaching past the screen") << 6 << 6 << false << false << QRect(3, 4, 5, 5);
}

void TestGifCodec::readsTheFirstImage()
{
    QFETCH(int, screenWidth);
    QFETCH(int, screenHeight);
    QFETCH(bool, interlaced);
    QFETCH(bool, local);
    QFETCH(QRect, image);
    Frame frame = pattern(image.width(), image.height());
    frame.left = image.left();
    frame.top = image.top();
    frame.interlaced = interlaced;
    if (local)
        frame.localMap = kLocal;

    // Written to a real file so that the readFile path is exercised, which takes no separate name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.gif"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(makeGif(screenWidth, screenHeight, {frame}));
    file.close();

    TSBitmap target;
    const Gif::Info info = Gif::readFile(path, target);
    QCOMPARE(info.frames, 1);
    // The target takes the screen's size, not the image's.
    QCOMPARE(target.width(), screenWidth);
    QCOMPARE(target.height(), screenHeight);
    const std::vector<GifColorType> &map = local ? kLocal : kGlobal;
    // The screen outside the image keeps the background; the image is clipped
    // to the screen.
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            // Inside the image, the index is taken relative to the image's origin. For example, in
            // "smaller than the screen", pixel (4, 3) is image pixel (1, 1), index 3. Outside it,
            // white is expected, not entry 0 of the global map that the screen descriptor names as
            // its background.
            const TColor want = image.contains(x, y) ? colorOf(map[size_t(frame.index(x - image.left(), y - image.top()))])
                                                     : clWhite;
            QVERIFY2(target.pixel(x, y) == want, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
}

void TestGifCodec::transparentPixelsKeepTheBackground()
{
    Frame frame = pattern(8, 8);
    // With the pattern, index 2 falls at (2, 0), (0, 1) and so on: a quarter of the pixels are
    // transparent.
    frame.transparent = 2;
    const QByteArray gif = makeGif(8, 8, {frame});

    // Over a palette bitmap with content: it becomes true colour, its pixels
    // show through.
    const TColor under = rgbColor(9, 99, 199);
    // A one-entry palette bitmap: its pixels are expected to show the colour of that entry
    // wherever the GIF is transparent.
    TSBitmap target(8, 8, TSBitmap::pf8bit);
    target.setPalette({qRgb(9, 99, 199)});
    Gif::readMemory(gif, QStringLiteral("transparent"), target);
    QCOMPARE(target.pixelFormat(), TSBitmap::pf24bit);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int index = frame.index(x, y);
            QCOMPARE(target.pixel(x, y), index == 2 ? under : colorOf(kGlobal[size_t(index)]));
        }

    // With no content beneath, the transparent pixel (2, 0) comes out white.
    TSBitmap fresh;
    Gif::readMemory(gif, QStringLiteral("transparent"), fresh);
    QCOMPARE(fresh.pixel(2, 0), clWhite);
}

void TestGifCodec::animationReportsItsFrames()
{
    Frame first = pattern(6, 6);
    Frame second = pattern(4, 4);
    // The later frames are 4 × 4 in solid index 3 of the local map, and they cover (0, 0) and (1,
    // 1); the third frame also makes index 1 transparent.
    second.index = [](int, int) { return 3; };
    second.localMap = kLocal;
    Frame third = second;
    third.transparent = 1;
    const QByteArray gif = makeGif(6, 6, {first, second, third});

    TSBitmap target;
    const Gif::Info info = Gif::readMemory(gif, QStringLiteral("animation"), target);
    QCOMPARE(info.frames, 3);
    // These pixels keep the first frame's pattern, although later frames paint over them with
    // kLocal[3].
    QCOMPARE(target.pixel(0, 0), colorOf(kGlobal[size_t(first.index(0, 0))])); // the first frame only
    QCOMPARE(target.pixel(1, 1), colorOf(kGlobal[size_t(first.index(1, 1))]));

    // A file cut inside a later frame still gives its first.
    TSBitmap cut;
    // Dropping the last eight bytes cuts into the third frame. The reader still counts at least
    // two frames and yields the same image as the whole file.
    QVERIFY(Gif::readMemory(gif.left(gif.size() - 8), QStringLiteral("cut"), cut).frames >= 2);
    QCOMPARE(cut.image(), target.image());
}

void TestGifCodec::paletteBitmapKeepsItsPalette_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("entries");
    // The entry count is rounded up to a power of two: for example, 11 becomes 16 and 3 becomes 4.
    QTest::addColumn<int>("mapSize"); // a GIF colour map has a power of two entries
    QTest::newRow("1 bit") << int(TSBitmap::pf1bit) << 2 << 2;
    QTest::newRow("4 bits, 11 colours") << int(TSBitmap::pf4bit) << 11 << 16;
    QTest::newRow("8 bits, 256 colours") << int(TSBitmap::pf8bit) << 256 << 256;
    QTest::newRow("8 bits, 3 colours") << int(TSBitmap::pf8bit) << 3 << 4;
}

void TestGifCodec::paletteBitmapKeepsItsPalette()
{
    QFETCH(int, format);
    QFETCH(int, entries);
    QFETCH(int, mapSize);
    QList<QRgb> palette;
    // Green 255 − i keeps every entry distinct.
    for (int i = 0; i < entries; ++i)
        palette.append(qRgb(i, 255 - i, i * 7 % 256));
    TSBitmap bitmap(23, 17, TSBitmap::PixelFormat(format));
    bitmap.setPalette(palette);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            bitmap.scanLine(y)[x] = (unsigned char)((x * 17 + y) % entries);

    QBuffer buffer;
    GifFileType *gif = slurp(toGif(bitmap), buffer);
    QVERIFY(gif);
    QCOMPARE(gif->ImageCount, 1);
    // Only the first entries are compared below; the padding entries up to mapSize are left
    // unchecked.
    QCOMPARE(gif->SColorMap->ColorCount, mapSize);
    for (int i = 0; i < entries; ++i)
        QCOMPARE(colorOf(gif->SColorMap->Colors[i]), rgbColor(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i])));
    const SavedImage &image = gif->SavedImages[0];
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            QCOMPARE(int(image.RasterBits[y * 23 + x]), int(bitmap.scanLine(y)[x]));
    DGifCloseFile(gif, nullptr);
}

void TestGifCodec::trueColourIsReducedToTheNearestOf216()
{
    // Every red and green level, with blue running across its range too.
    TSBitmap bitmap(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            bitmap.setPixel(x, y, rgbColor(x, y, (x * 7 + y * 13) % 256));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reduced.gif"));
    Gif::writeFile(bitmap, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QBuffer buffer;
    GifFileType *gif = slurp(file.readAll(), buffer);
    QVERIFY(gif);

    // The map holds the 216 colours of six levels a channel.
    QList<TColor> levels;
    // Levels 0, 51, …, 255 in each channel give 6³ = 216 colours.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                levels.append(rgbColor(r * 51, g * 51, b * 51));
    QList<TColor> map;
    for (int i = 0; i < 216; ++i)
        map.append(colorOf(gif->SColorMap->Colors[i]));
    // Both lists are sorted, because the order of the map is the writer's choice.
    QList<TColor> sortedMap = map, sortedLevels = levels;
    std::sort(sortedMap.begin(), sortedMap.end());
    std::sort(sortedLevels.begin(), sortedLevels.end());
    QCOMPARE(sortedMap, sortedLevels);

    // Each pixel became the nearest of them, by brute force.
    const GifByteType *raster = gif->SavedImages[0].RasterBits;
    // A tie would let the strict < pick another level than the writer, but none can arise. The
    // squared distance adds up over the channels, and halfway between two levels 51 apart is never
    // a whole number.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const TColor c = bitmap.pixel(x, y);
            int best = INT_MAX;
            TColor nearest = 0;
            for (TColor p : levels) {
                const int dr = colorRed(p) - colorRed(c), dg = colorGreen(p) - colorGreen(c), db = colorBlue(p) - colorBlue(c);
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    nearest = p;
                }
            }
            // The raster index is looked up in the unsorted map, giving the colour it stands for.
            if (map[raster[y * 256 + x]] != nearest)
                QFAIL(qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    DGifCloseFile(gif, nullptr);

    TSBitmap decoded;
    Gif::readFile(path, decoded);
    // (100, 200, 228) is nearest to the levels (102, 204, 204).
    QCOMPARE(decoded.pixel(100, 200), rgbColor(102, 204, 204));
}

void TestGifCodec::badFilesGiveErrorsNamingTheFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    const QByteArray good = makeGif(40, 40, {pattern(40, 40)});
    QTest::newRow("empty") << QByteArray() << "empty";
    // The eight-byte PNG signature followed by the start of an IHDR chunk, sixteen bytes in all.
    QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "not in GIF format";
    // Nine bytes: the six-byte signature and three of the seven bytes of the screen descriptor.
    QTest::newRow("cut in the header") << good.left(9) << "truncated";
    QTest::newRow("cut in the picture data") << good.left(good.size() - 20) << "truncated";
    // No frames: a screen descriptor and a trailer only.
    QTest::newRow("no image") << makeGif(4, 4, {}) << "holds no picture";
    QByteArray wide = good;
    // Bytes 6 and 7 hold the screen width, low byte first, right after the signature.
    wide[6] = char(40000 & 0xFF), wide[7] = char(40000 >> 8);
    QTest::newRow("screen too large") << wide << "40000 × 40 pixels";
}

void TestGifCodec::badFilesGiveErrorsNamingTheFile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    // The name is a full path: the message must begin with it, and it must hold the reason in any
    // case.
    const QString message = readError(data, QStringLiteral("/photos/bad.gif"));
    QVERIFY2(message.startsWith(QStringLiteral("Unable to read /photos/bad.gif: ")), qPrintable(message));
    QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
}

// A GIF read back (64 greys) keeps its colours exactly, not 7 bands of the
// fixed palette; a stampel's few colours more go to the nearest of the most
// used ones.
void TestGifCodec::fewColoursAreKept()
{
    // Greys x·4 run from 0 to 252, 64 of them, all of which fit in a GIF map.
    TSBitmap bitmap(64, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            bitmap.setPixel(x, y, rgbColor(x * 4, x * 4, x * 4));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("greys.gif"));
    Gif::writeFile(bitmap, path);
    TSBitmap decoded;
    Gif::readFile(path, decoded);
    for (int x = 0; x < 64; ++x)
        QCOMPARE(decoded.pixel(x, 7), rgbColor(x * 4, x * 4, x * 4));

    // 64 × 40 pixels of 256 greys (10 each), and 44 reds used once each.
    TSBitmap more(64, 41);
    for (int i = 0; i < 64 * 40; ++i)
        more.setPixel(i % 64, i / 64, rgbColor(i / 10, i / 10, i / 10));
    for (int x = 0; x < 44; ++x)
        more.setPixel(x, 40, rgbColor(200 + x, 0, 0));
    for (int x = 44; x < 64; ++x)
        more.setPixel(x, 40, rgbColor(0, 0, 0));
    Gif::writeFile(more, path);
    Gif::readFile(path, decoded);
    // Pixel (13, 17) is number 1101, grey 110; (63, 39) is number 2559, grey 255.
    QCOMPARE(decoded.pixel(13, 17), more.pixel(13, 17));
    QCOMPARE(decoded.pixel(63, 39), more.pixel(63, 39));
    // The reds' nearest grey.
    const int red = 243, grey = (red + 2) / 3; // minimises (243 − g)² + 2g²
    QCOMPARE(decoded.pixel(43, 40), rgbColor(grey, grey, grey));
}

QTEST_GUILESS_MAIN(TestGifCodec)
#include "tst_gifcodec.moc"
