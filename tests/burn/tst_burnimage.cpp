/*
 * Drives the burn code through Qt Test, with a data table feeding each `_data` slot. The slots
 * write source pictures into one temporary folder, which is the only state they share. Each burn
 * goes through `BurnImage`, the way the preview does, or through `BurnEngine::run`, the way the
 * batch does. The written file is then read back with the BMP, PNG, GIF or JPEG readers, or
 * checked byte by byte. `expectedBurn` recomputes the burn from the stampel's unblended bitmap and
 * the picture, so pixel results are checked against the rules rather than against the burn code's
 * own output.
 */
#include "burn/burnengine.h"
#include "burn/burnimage.h"
#include "burn/burnfixtures.h"
#include "burn/outputformat.h"
#include "model/bmpbuilder.h"
#include "model/blend.h"
#include "model/codecs/jpegdecoder.h"
#include "platform/error.h"
#include "platform/files.h"
#include "support/burnoracle.h"
#include "support/pixels.h"

#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <limits>

// Burning one picture: where the stampel lands, what its pixels become at
// every edge and in every pixel format, how the written file is named and
// typed, and the gray stampel of a grayscale JPEG. The burn window's preview
// (BurnImage, rendering through OnGetBackground) and the batch (the engine's
// workers) must give the same picture.

using namespace burnfixtures;

namespace {

// What a burn must give, pixel by pixel, by the rules themselves: each
// stampel pixel of exactly the key colour takes the picture's pixel, every
// other moves toward it by the see-through percentage (the model's blend of
// one channel); a result of exactly the key colour is not drawn; the rest is
// drawn where it falls inside the picture, as its nearest palette entry on a
// palette picture.
TSBitmap expectedBurn(const TSBitmap &original, TBrandmerk &stampel, QPoint at)
{
    // Starts as a copy of the picture, so every pixel the stampel does not reach, or leaves
    // undrawn, keeps the original value.
    TSBitmap out(original);
    const TSBitmap &u = stampel.UnblendedBitmap();
    // The key is compared with the colour as it is drawn, not with the stampel's configured
    // colour, so both sides use the same value.
    const TColor key = TBrandmerk::drawnColor(stampel.Color());
    // Without transparency there is no key: every stampel pixel is blended and drawn, even one
    // that matches the key colour.
    const bool keyed = stampel.Transparent();
    // See-through percentage, from 0 (solid stampel) to 100 (the picture shows through unchanged),
    // passed to `blendChannel` once per channel.
    const int p = stampel.SeeThrough();
    for (int j = 0; j < u.height(); ++j)
        for (int i = 0; i < u.width(); ++i) {
            // `at` may be negative or past the far edge, so each stampel pixel is mapped to
            // picture coordinates and clipped one by one instead of clipping the loop bounds.
            const int x = at.x() + i, y = at.y() + j;
            if (x < 0 || y < 0 || x >= original.width() || y >= original.height())
                continue;
            const TColor s = u.pixel(i, j), b = original.pixel(x, y);
            // A keyed stampel pixel takes the picture's pixel as it is. Any other pixel is blended
            // channel by channel with the same percentage.
            const TColor r = keyed && s == key
                ? b
                : rgbColor(blendChannel(colorRed(s), colorRed(b), p), blendChannel(colorGreen(s), colorGreen(b), p),
                           blendChannel(colorBlue(s), colorBlue(b), p));
            // A blended result that happens to equal the key is skipped as well, so the picture
            // keeps its pixel there even though that stampel pixel was not itself a key pixel.
            if (keyed && r == key)
                continue;
            // On a palette picture, `setPixel` is relied on to pick the nearest palette entry, as
            // the comment above the function describes.
            out.setPixel(x, y, r);
        }
    return out;
}

// Runs a batch and returns its error text only when the batch failed. A completed batch gives an
// empty string, which keeps the caller's check short.
QString burnError(BurnEngine &engine, const QStringList &files)
{
    const BurnResult result = engine.run(files);
    return result.status == BurnResult::Failed ? result.error : QString();
}

// Observer that records every notice a batch raises as "path: text", so a slot can count the
// notices and search their wording after `run` returns.
struct Notices : BurnObserver
{
    QStringList texts;
    // The first argument is ignored; only the path and the text are kept.
    void notice(int, const QString &path, const QString &text) override { texts << path + QStringLiteral(": ") + text; }
};

} // namespace

// Each private slot with a `_data` twin runs once per row of that table. The other slots run once.
class TestBurnImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void burnPosition_data();
    void burnPosition();
    void destinationNames_data();
    void destinationNames();
    void clippedAtEveryEdge_data();
    void clippedAtEveryEdge();
    void previewAndBatchAgree_data();
    void previewAndBatchAgree();
    void paletteBmpKeepsItsPalette();
    void smoothEdgesComposeBeforeThePalette();
    void deepBmpKeepsItsDepthAndAlpha_data();
    void deepBmpKeepsItsDepthAndAlpha();
    void gifIsReducedTo216Colours();
    void bmpAlphaIsComposedOnWhiteInOtherTypes();
    void grayscaleJpegGetsAGrayStampel();
    void keepFileTypeWithoutAType();
    void folderNamedLikeATypeDecidesTheKind();
    void animatedGifIsBurntAsItsFirstFrameWithANotice();
    void decodingReusesTheBitmapsMemory_data();
    void decodingReusesTheBitmapsMemory();

private:
    // Joins a file name to the temporary folder, so every file a slot writes lands in `m_dir`.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Created once with the test object and shared by all slots, so each slot uses its own file
    // and folder names to keep clear of the others.
    QTemporaryDir m_dir;
};

// Columns: anchor flags, the four edge offsets, the picture and stampel sizes, and the top-left
// corner `BurnPosition` must return.
void TestBurnImage::burnPosition_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("stampel");
    QTest::addColumn<QPoint>("expected");

    // Worked numbers for the rows with these sizes: right gives 100 − 30 − 7 = 63, bottom gives 80
    // − 20 − 4 = 56, centred gives (100 − 30) / 2 = 35 and (80 − 20) / 2 = 30.
    const QSize pic(100, 80), st(30, 20);
    // With no anchor flag at all, every offset is ignored and the stampel sits at (0, 0).
    QTest::newRow("no anchor: top left corner") << 0 << 5 << 7 << 3 << 4 << pic << st << QPoint(0, 0);
    QTest::newRow("left") << int(akLeft) << 5 << 7 << 3 << 4 << pic << st << QPoint(5, 0);
    QTest::newRow("right") << int(akRight) << 5 << 7 << 3 << 4 << pic << st << QPoint(63, 0);
    // Setting both horizontal flags gives the right-hand result, 63, not the left offset 5.
    QTest::newRow("right wins over left") << int(akLeft | akRight) << 5 << 7 << 3 << 4 << pic << st << QPoint(63, 0);
    QTest::newRow("top") << int(akTop) << 5 << 7 << 3 << 4 << pic << st << QPoint(0, 3);
    QTest::newRow("bottom") << int(akBottom) << 5 << 7 << 3 << 4 << pic << st << QPoint(0, 56);
    QTest::newRow("bottom wins over top") << int(akTop | akBottom) << 5 << 7 << 3 << 4 << pic << st << QPoint(0, 56);
    QTest::newRow("right bottom") << int(akRight | akBottom) << 5 << 7 << 3 << 4 << pic << st << QPoint(63, 56);
    // Center alone centres on both axes. Combined with an edge flag, as in the next two rows, it
    // centres only the other axis.
    QTest::newRow("center alone centres both") << int(akCenter) << 5 << 7 << 3 << 4 << pic << st << QPoint(35, 30);
    QTest::newRow("left with center") << int(akLeft | akCenter) << 5 << 7 << 3 << 4 << pic << st << QPoint(5, 30);
    QTest::newRow("bottom with center") << int(akBottom | akCenter) << 5 << 7 << 3 << 4 << pic << st << QPoint(35, 56);
    // Centring uses integer division: (11 − 4) / 2 = 3 and (9 − 3) / 2 = 3, the half pixel
    // dropped.
    QTest::newRow("center: integer halves") << int(akCenter) << 0 << 0 << 0 << 0 << QSize(11, 9) << QSize(4, 3)
                                            << QPoint(3, 3);
    // The Right or Bottom rule giving exactly -1 reads as "not set".
    QTest::newRow("right gives -1: centred") << int(akRight | akCenter) << 0 << 11 << 0 << 0 << QSize(50, 40)
                                             << QSize(40, 10) << QPoint(5, 15);
    // 50 − 40 − 11 = −1 counts as unset. Without Center the x falls back to 0, and with no
    // vertical flag the y is 0 as well.
    QTest::newRow("right gives -1: then 0") << int(akRight) << 0 << 11 << 0 << 0 << QSize(50, 40) << QSize(40, 10)
                                            << QPoint(0, 0);
    // 40 − 10 − 31 = −1, so the y is centred to (40 − 10) / 2 = 15, and Center also centres x to
    // (50 − 10) / 2 = 20.
    QTest::newRow("bottom gives -1: centred") << int(akBottom | akCenter) << 0 << 0 << 0 << 31 << QSize(50, 40)
                                              << QSize(10, 10) << QPoint(20, 15);
    // 50 − 40 − 12 = −2 is kept as it is. Only −1 is treated as unset, while Center still centres
    // y to (40 − 10) / 2 = 15.
    QTest::newRow("right gives -2: stays") << int(akRight | akCenter) << 0 << 12 << 0 << 0 << QSize(50, 40)
                                           << QSize(40, 10) << QPoint(-2, 15);
    // 40 − 60 − 2 = −22: a stampel taller than the picture may start above it.
    QTest::newRow("bottom past the top edge") << int(akBottom) << 0 << 0 << 0 << 2 << QSize(50, 40) << QSize(10, 60)
                                              << QPoint(0, -22);
    // (10 − 15) / 2 truncates toward zero to −2, not −3; y is (10 − 4) / 2 = 3.
    QTest::newRow("centred wider than the picture") << int(akCenter) << 0 << 0 << 0 << 0 << QSize(10, 10)
                                                    << QSize(15, 4) << QPoint(-2, 3);
    // Left and top offsets are used as given even when they lie past the picture, leaving the
    // clipping to the burn.
    QTest::newRow("left offset past the right edge") << int(akLeft | akTop) << 120 << 0 << 90 << 0 << pic << st
                                                     << QPoint(120, 90);
    // A left offset of −1 counts as unset just like a right result of −1, so with Center the
    // stampel is centred at (35, 30).
    QTest::newRow("a left of -1 is unset too") << int(akLeft | akCenter) << -1 << 0 << 0 << 0 << pic << st
                                               << QPoint(35, 30);
    // Offsets as large as a mark file can hold: computed without wrapping
    // round, then clipped far outside the picture.
    const int most = std::numeric_limits<int>::max();
    // Results that would pass this limit come back as exactly ±`kBurnPositionLimit`, as the rows
    // below expect.
    const int limit = kBurnPositionLimit;
    // 10 − 30 − `INT_MAX` would overflow an `int`. The expected result is the negative limit on
    // both axes instead of a wrapped value.
    QTest::newRow("largest right offset") << int(akRight | akBottom) << 0 << most << 0 << most << QSize(10, 10)
                                          << QSize(30, 20) << QPoint(-limit, -limit);
    QTest::newRow("largest left offset") << int(akLeft | akTop) << most << 0 << most << 0 << pic << st
                                         << QPoint(limit, limit);
    // A picture `INT_MAX` wide with a right offset of −`INT_MAX` sums to about twice `INT_MAX`,
    // and must give the positive limit.
    QTest::newRow("largest picture and offset") << int(akRight) << 0 << -most << 0 << 0 << QSize(most, 10)
                                                << QSize(1, 1) << QPoint(limit, 0);
    // The most negative distances, too, land far off the picture.
    QTest::newRow("right at the most negative distance") << int(akRight | akTop) << 0 << INT_MIN << 0 << 0 << pic << st
                                                         << QPoint(limit, 0);
    // An `INT_MIN` bottom distance cannot be negated in an `int`. The result is still the positive
    // limit, below the picture.
    QTest::newRow("bottom at the most negative distance") << int(akBottom) << 0 << 0 << 0 << INT_MIN << pic << st
                                                          << QPoint(0, limit);
    // With an `INT_MAX` right distance, 100 − 30 − `INT_MAX` lands far to the left and is held at
    // −limit.
    QTest::newRow("right at the largest distance") << int(akRight) << 0 << INT_MAX << 0 << 0 << pic << st
                                                   << QPoint(-limit, 0);
}

void TestBurnImage::burnPosition()
{
    QFETCH(int, anchor);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QSize, picture);
    QFETCH(QSize, stampel);
    QFETCH(QPoint, expected);
    QCOMPARE(BurnPosition(anchor, left, right, top, bottom, picture, stampel), expected);
}

void TestBurnImage::destinationNames_data()
{
    // An empty `expected` marks a source that is not written at all.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");

    // Under KeepFileType the kind comes from the first type the source path holds, including a
    // folder's name, as the rows below show.
    const int keep = int(OutputFormat::KeepFileType);
    // JPG and PNG extensions are written in upper case and BMP and GIF in lower case, whatever the
    // source's case was.
    QTest::newRow("jpg kept: upper-case extension") << "/out" << "/in/photo.jpg" << keep << "/out/photo.JPG";
    QTest::newRow("folder ending in a separator") << "/out/" << "/in/photo.jpg" << keep << "/out/photo.JPG";
    QTest::newRow("no folder") << "" << "/in/photo.jpg" << int(OutputFormat::Jpg) << "photo.JPG";
    QTest::newRow("BMP kept: lower-case extension") << "/out" << "/in/logo.BMP" << keep << "/out/logo.bmp";
    QTest::newRow("png kept") << "/out" << "/in/a.png" << keep << "/out/a.PNG";
    QTest::newRow("gif kept") << "/out" << "/in/a.GIF" << keep << "/out/a.gif";
    QTest::newRow("bmp as jpg") << "/out" << "/in/a.bmp" << int(OutputFormat::Jpg) << "/out/a.JPG";
    QTest::newRow("gif as png") << "/out" << "/in/a.gif" << int(OutputFormat::Png) << "/out/a.PNG";
    QTest::newRow("png as gif") << "/out" << "/in/a.png" << int(OutputFormat::Gif) << "/out/a.gif";
    QTest::newRow("jpg as bmp") << "/out" << "/in/a.jpg" << int(OutputFormat::Bmp) << "/out/a.bmp";
    // Only the text after the last dot is replaced, so "archive.tar" keeps its inner ".tar".
    QTest::newRow("only the last extension") << "/out" << "/in/archive.tar.png" << int(OutputFormat::Bmp)
                                             << "/out/archive.tar.bmp";
    // The first type in the path is JPG, and the trailing ".bak" is what gets replaced, giving
    // ".JPG.JPG".
    QTest::newRow("type in the middle of the name") << "/out" << "/in/photo.JPG.bak" << keep << "/out/photo.JPG.JPG";
    // The dot in the folder "in.d" is not an extension, so the type is appended to "noext".
    QTest::newRow("no dot: appended") << "/out" << "/in.d/noext" << int(OutputFormat::Bmp) << "/out/noext.bmp";
    QTest::newRow("kind from the folder") << "/out" << "/in.jpg/noext" << keep << "/out/noext.JPG";
    QTest::newRow("folder named .png") << "/out" << "/shots.png/x.jpg" << keep << "/out/x.PNG";
    // ".txt" is no picture type, and with KeepFileType there is nothing to convert to, so
    // `destinationPath` returns an empty path.
    QTest::newRow("no type kept: not written") << "/out" << "/in/readme.txt" << keep << "";
    // ".jpeg" is read as a JPEG and written with the ".JPG" extension, whether kept or converted.
    QTest::newRow(".jpeg is a JPEG") << "/out" << "/in/x.jpeg" << keep << "/out/x.JPG";
    QTest::newRow(".jpeg as png") << "/out" << "/in/x.jpeg" << int(OutputFormat::Png) << "/out/x.PNG";
}

void TestBurnImage::destinationNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, source);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(destinationPath(folder, source, OutputFormat(format)), expected);
    // `DestinationFile` ignores the format: it joins the folder, with a separator added when
    // missing, to the source's last path component unchanged.
    QCOMPARE(DestinationFile(folder, source), Files::withSeparator(folder) + source.section(QLatin1Char('/'), -1));
}

void TestBurnImage::clippedAtEveryEdge_data()
{
    // Columns: stampel size, anchor, the offset passed to `logoStampel`, see-through percentage,
    // whether the key colour is transparent, and whether the picture is palette-based.
    QTest::addColumn<QSize>("stampelSize");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("seeThrough");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("palette");

    // The picture is 60 × 40.
    for (bool palette : {false, true}) {
        const char *kind = palette ? " (palette)" : "";
        QTest::addRow("inside%s", kind) << QSize(20, 12) << int(akRight | akBottom) << 3 << 30 << true << palette;
        QTest::addRow("past the right and bottom edges%s", kind)
            << QSize(20, 12) << int(akLeft | akTop) << 50 << 30 << true << palette;
        QTest::addRow("past the left and top edges%s", kind)
            << QSize(80, 50) << int(akRight | akBottom) << 2 << 30 << true << palette;
        QTest::addRow("larger than the picture, centred%s", kind)
            << QSize(90, 70) << int(akCenter) << 1 << 50 << true << palette;
        // The offset of 70 already passes the 60-pixel width, so no stampel pixel lands and the
        // burn must equal the original picture.
        QTest::addRow("wholly outside%s", kind) << QSize(20, 12) << int(akLeft | akTop) << 70 << 30 << true << palette;
        // See-through 0 without a key paints every stampel pixel solid. The next row, at 100
        // without a key, must leave the picture's colours.
        QTest::addRow("opaque, solid%s", kind) << QSize(25, 15) << int(akRight | akTop) << 1 << 0 << false << palette;
        QTest::addRow("fully see-through%s", kind)
            << QSize(25, 15) << int(akLeft | akBottom) << 1 << 100 << false << palette;
    }
}

void TestBurnImage::clippedAtEveryEdge()
{
    QFETCH(QSize, stampelSize);
    QFETCH(int, anchor);
    QFETCH(int, offset);
    QFETCH(int, seeThrough);
    QFETCH(bool, transparent);
    QFETCH(bool, palette);

    // Written as a BMP file because `BurnImage` reads from a path, and the palette version has to
    // keep its 8-bit format on the way in.
    const TSBitmap original = palette ? palettePhoto(60, 40) : photo(60, 40);
    const QString file = path(QStringLiteral("clip.bmp"));
    Bmp::writeFile(original, file);
    TBrandmerk stampel;
    logoStampel(stampel, stampelSize.width(), stampelSize.height(), anchor, offset, seeThrough, transparent);
    // The position is computed separately from the burn, so `expectedBurn` places the stampel
    // exactly where `BurnImage` should.
    const QPoint at = BurnPosition(stampel, QSize(60, 40), stampelSize);

    TSBitmap burnt;
    BurnImage(&stampel, file, burnt);
    // The burn keeps the source's pixel format: a palette picture stays a palette picture and is
    // not widened.
    QCOMPARE(burnt.pixelFormat(), original.pixelFormat());
    QCOMPARE(burnt.width(), 60);
    QCOMPARE(burnt.height(), 40);
    QVERIFY(samePixels(burnt, expectedBurn(original, stampel, at)));
    // `BurnImage` must leave `OnGetBackground` unset afterwards, so a later render of the same
    // stampel does not call back into this burn.
    QVERIFY(!stampel.OnGetBackground);
}

void TestBurnImage::previewAndBatchAgree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("jpg") << "a.jpg";
    QTest::addRow("png") << "a.png";
    QTest::addRow("24-bit bmp") << "a.bmp";
    QTest::addRow("palette bmp") << "p.bmp";
    QTest::addRow("gif") << "a.gif";
}

// The batch writes what the burn window's preview shows: BMP output keeps
// the composed picture as it is, whatever its pixel format.
void TestBurnImage::previewAndBatchAgree()
{
    QFETCH(QString, name);
    const QString source = path(name);
    // Only "p.bmp" is a palette picture. The other rows use the same photo saved in each type, so
    // each decoder's path is exercised.
    writePicture(source, name == QLatin1String("p.bmp") ? palettePhoto(70, 45) : photo(70, 45, 3));

    TBrandmerk stampel;
    logoStampel(stampel, 30, 16, akRight | akBottom, 4, 40);
    TSBitmap preview;
    BurnImage(&stampel, source, preview);

    const QString out = path(QStringLiteral("agree-") + name);
    // The output folder is named after the source, keeping each data row's output apart inside the
    // shared temporary folder.
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    engine.setFormat(OutputFormat::Bmp);
    // Two jobs make the batch burn on its worker threads rather than inline, so the agreement
    // holds for the threaded path too.
    engine.setJobs(2);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    TSBitmap written;
    // The batch names its output `DestinationFile` with ".bmp" in place of the source's extension,
    // matching `OutputFormat::Bmp`.
    Bmp::readFile(replaceExtension(DestinationFile(out, source), QStringLiteral(".bmp")), written);
    QCOMPARE(written.pixelFormat(), preview.pixelFormat());
    QVERIFY(samePixels(written, preview));
}

void TestBurnImage::paletteBmpKeepsItsPalette()
{
    // The palette comparison below relies on the same `original` object that was written, so
    // `written.palette()` must match it entry for entry.
    const TSBitmap original = palettePhoto(48, 30);
    const QString source = path(QStringLiteral("pal.bmp"));
    Bmp::writeFile(original, source);
    TBrandmerk stampel;
    logoStampel(stampel, 20, 10, akRight | akBottom, 2, 30);

    const QString out = path(QStringLiteral("palette-out"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    engine.setFormat(OutputFormat::KeepFileType);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    TSBitmap written;
    // With KeepFileType a ".bmp" source keeps its lower-case name, as in the `destinationNames`
    // table.
    Bmp::readFile(out + QStringLiteral("/pal.bmp"), written);
    QCOMPARE(written.pixelFormat(), TSBitmap::pf8bit);
    QCOMPARE(written.palette(), original.palette());
    // On a palette picture `expectedBurn`'s result goes through `setPixel`, which is why the
    // indices written must match it exactly.
    QVERIFY(samePixels(written, expectedBurn(original, stampel, BurnPosition(stampel, QSize(48, 30), QSize(20, 10)))));
    // Outside the stampel every index is the original one.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 26; ++x)
            QCOMPARE(written.scanLine(y)[x], original.scanLine(y)[x]);

    // As PNG it is a palette PNG of the same depth.
    engine.setFormat(OutputFormat::Png);
    // The same engine is reused with a new format, and the file is written again beside the BMP as
    // "pal.PNG".
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    const QByteArray png = readAll(out + QStringLiteral("/pal.PNG"));
    QVERIFY(png.size() > 26);
    // In a PNG, the 8-byte signature plus the IHDR length, type, width and height fields put the
    // bit depth at byte 24 and the colour type at byte 25.
    QCOMPARE(int(png[24]), 8); // bit depth
    QCOMPARE(int(png[25]), 3); // colour type: palette
}

// With smooth edges a palette picture gets the composed colours, each taken
// to its nearest palette entry, and the batch writes what the burn window's
// example shows.
void TestBurnImage::smoothEdgesComposeBeforeThePalette()
{
    const TSBitmap original = palettePhoto(90, 50);
    const QString source = path(QStringLiteral("smooth-pal.bmp"));
    Bmp::writeFile(original, source);
    TBrandmerk stampel;
    stampel.SetWidth(80);
    stampel.SetHeight(40);
    stampel.SetTekst(QStringLiteral("Wg"));
    stampel.Font.color = rgbColor(200, 30, 30);
    stampel.SetSeeThrough(20);
    stampel.SetAnchor(akLeft | akTop);
    stampel.SetLeft(4);
    stampel.SetTop(3);
    stampel.SetSmoothEdges(true);
    // With left and top anchors and offsets 4 and 3, the stampel's top-left corner is (4, 3).
    const QPoint at = BurnPosition(stampel, QSize(90, 50), QSize(80, 40));

    TSBitmap preview;
    BurnImage(&stampel, source, preview);
    const QString out = path(QStringLiteral("smooth-palette-out"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    engine.setFormat(OutputFormat::KeepFileType);
    // The batch runs on two workers here too, so the smooth-edge composition is shared between the
    // preview and the threaded batch.
    engine.setJobs(2);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    TSBitmap written;
    Bmp::readFile(out + QStringLiteral("/smooth-pal.bmp"), written);
    QCOMPARE(written.pixelFormat(), TSBitmap::pf8bit);
    QCOMPARE(written.palette(), original.palette());
    QVERIFY(samePixels(written, preview));

    TSBitmap composed;
    // Renders the stampel over the picture in true colour. Each composed pixel is then mapped to
    // the palette by hand and compared with the index written.
    stampel.BlendOver(original, at.x(), at.y(), composed);
    const TColor key = TBrandmerk::drawnColor(stampel.Color());
    const TSBitmap &coverage = stampel.ForegroundCoverage();
    int edges = 0;
    for (int j = 0; j < composed.height(); ++j)
        for (int i = 0; i < composed.width(); ++i) {
            const TColor c = composed.pixel(i, j);
            // A composed pixel still equal to the key keeps the original index. Any other pixel
            // must be the nearest palette entry to the composed colour.
            const int want = c == key ? original.scanLine(at.y() + j)[at.x() + i] : original.nearestPaletteIndex(c);
            QCOMPARE(int(written.scanLine(at.y() + j)[at.x() + i]), want);
            // Counts the pixels with partial coverage, where red is neither 0 nor 255, which are
            // the smoothed edge pixels.
            edges += colorRed(coverage.pixel(i, j)) % 255 != 0;
        }
    // At least 21 partly covered pixels prove that the smooth edges were actually exercised rather
    // than skipped.
    QVERIFY(edges > 20);
}

void TestBurnImage::deepBmpKeepsItsDepthAndAlpha_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<quint32>("compression");
    QTest::addColumn<QList<quint32>>("masks");
    // `false` zeroes the fourth byte of each 32-bit pixel, so a reader can treat it as unused
    // padding rather than as alpha.
    QTest::addColumn<bool>("fourthByteUsed"); // the pixels' other bits are not all zero
    QTest::addColumn<quint32>("opaque");      // the other bits of a pixel the stampel drew

    QTest::newRow("32 bits, V5 with alpha") << 32 << 124 << 3u
                                            << QList<quint32>{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}
                                            << true << 0xFF000000u;
    QTest::newRow("32 bits, the fourth byte used as alpha") << 32 << 40 << 0u << QList<quint32>{} << true
                                                            << 0xFF000000u;
    QTest::newRow("32 bits, the fourth byte unused") << 32 << 40 << 0u << QList<quint32>{} << false << 0u;
    QTest::newRow("16 bits, 5-6-5") << 16 << 40 << 3u << QList<quint32>{0xF800, 0x07E0, 0x001F} << false << 0u;
    QTest::newRow("16 bits, 5-5-5 with an alpha bit") << 16 << 108 << 3u
                                                      << QList<quint32>{0x7C00, 0x03E0, 0x001F, 0x8000} << true
                                                      << 0x8000u;
}

// "Written as BMP it keeps that format": a 16- or 32-bit source is written
// at its own depth, its pixels outside the stampel bit for bit (alpha
// included), the stampel's solid pixels opaque and its keyed ones as the
// photo had them.
void TestBurnImage::deepBmpKeepsItsDepthAndAlpha()
{
    QFETCH(int, bits);
    QFETCH(int, headerSize);
    QFETCH(quint32, compression);
    QFETCH(QList<quint32>, masks);
    QFETCH(bool, fourthByteUsed);
    QFETCH(quint32, opaque);

    const int width = 40, height = 30, bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of 4 bytes: 40 × 4 = 160 and 40 × 2 = 80 are already
    // multiples, so no padding bytes appear here.
    const int stride = (width * bytesPerPixel + 3) / 4 * 4;
    BmpFile f;
    f.headerSize = headerSize;
    f.width = width;
    f.height = height;
    f.bits = bits;
    f.compression = compression;
    f.masks = masks;
    f.pixels = QByteArray(stride * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bytesPerPixel; ++b) {
                // A fixed pattern that varies with x, y and byte index makes neighbouring pixels
                // differ, so any misplaced byte shows up.
                int v = (x * 37 + y * 11 + b * 71) & 0xFF;
                if (b == 3 && !fourthByteUsed)
                    v = 0;
                f.pixels[y * stride + x * bytesPerPixel + b] = char(v);
            }
    const QString source = path(QStringLiteral("deep%1-%2.bmp").arg(bits).arg(headerSize));
    writeFile(source, f.bytes());

    TBrandmerk stampel;
    logoStampel(stampel, 16, 10, akRight | akBottom, 3, 0);
    const QString out = path(QStringLiteral("deep-out"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    // No format is set, so the engine keeps the source's type and file name, which is the file
    // read here.
    const QByteArray written = readAll(out + QLatin1Char('/') + QFileInfo(source).fileName());
    // In a BMP, bytes 28 and 29 hold the bits per pixel, and bytes 10 and 11 hold the low half of
    // the offset to the pixel data.
    QCOMPARE(int(uchar(written[28]) | uchar(written[29]) << 8), bits);
    const int offset = int(uchar(written[10]) | uchar(written[11]) << 8);
    // The file ends right after its pixel rows: the offset plus 30 rows of `stride` bytes.
    QCOMPARE(written.size(), offset + stride * height);

    // The colours are the preview's; the other bits are the photo's outside
    // the stampel and in its keyed pixels.
    TSBitmap preview, burnt;
    BurnImage(&stampel, source, preview);
    Bmp::readFile(out + QLatin1Char('/') + QFileInfo(source).fileName(), burnt);
    // 16 bits hold the stampel's colours to within half a step of 5 bits.
    const int tolerance = bits == 16 ? 4 : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor a = burnt.pixel(x, y), b = preview.pixel(x, y);
            QVERIFY(std::abs(colorRed(a) - colorRed(b)) <= tolerance
                    && std::abs(colorGreen(a) - colorGreen(b)) <= tolerance
                    && std::abs(colorBlue(a) - colorBlue(b)) <= tolerance);
        }
    const QPoint at = BurnPosition(stampel, QSize(width, height), QSize(16, 10));
    // Bits of each pixel outside its colour masks. With no masks, 16 bits default to 5-5-5
    // (0x7FFF) and 32 bits to 0xFFFFFF, so for example 16-bit 5-6-5 leaves no other bits and 32
    // bits without masks leaves 0xFF000000.
    const quint32 other = ~quint32(0) >> (32 - bits) & ~(masks.isEmpty() ? (bits == 16 ? 0x7FFFu : 0xFFFFFFu)
                                                                          : masks[0] | masks[1] | masks[2]);
    const TSBitmap &drawn = stampel.UnblendedBitmap();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            quint32 before = 0, after = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                // Rows are stored bottom-up in both files.
                before |= quint32(uchar(f.pixels[y * stride + x * bytesPerPixel + b])) << (8 * b);
                after |= quint32(uchar(written[offset + y * stride + x * bytesPerPixel + b])) << (8 * b);
            }
            // File row y is picture row `height − 1 − y`, because the rows are stored bottom-up.
            const int px = x, py = height - 1 - y;
            const bool onStampel = px >= at.x() && px < at.x() + 16 && py >= at.y() && py < at.y() + 10;
            const bool keyed = onStampel && drawn.pixel(px - at.x(), py - at.y()) == kKey;
            // Solid stampel pixels must carry exactly the row's `opaque` bits. Keyed and untouched
            // pixels keep the source's other bits.
            const quint32 expected = onStampel && !keyed ? opaque : before & other;
            QVERIFY2((after & other) == expected, qPrintable(QStringLiteral("(%1, %2)").arg(px).arg(py)));
            // Only at 32 bits is the whole pixel compared, since there the colour bytes outside
            // the stampel are unchanged as well.
            if (!onStampel && bits == 32)
                QCOMPARE(after, before);
        }
}

void TestBurnImage::gifIsReducedTo216Colours()
{
    const QString source = path(QStringLiteral("colour.png"));
    // The source is a PNG, so the GIF written has to reduce its colours and does not just copy a
    // GIF's palette.
    Png::writeFile(photo(64, 40, 5), source);
    TBrandmerk stampel;
    logoStampel(stampel, 24, 14, akLeft | akTop, 3, 30);
    TSBitmap burnt;
    // `burnt` is the true-colour burn; the GIF written must be exactly this picture with each
    // channel rounded to the nearest level.
    BurnImage(&stampel, source, burnt);

    const QString out = path(QStringLiteral("gif-out"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    engine.setFormat(OutputFormat::Gif);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    TSBitmap written;
    Gif::readFile(out + QStringLiteral("/colour.gif"), written);
    QCOMPARE(written.width(), 64);
    QCOMPARE(written.height(), 40);
    // Six levels a channel, each pixel the nearest of them, no dithering.
    auto level = [](int v) { return (v + 25) / 51 * 51; };
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            const TColor b = burnt.pixel(x, y);
            QCOMPARE(written.pixel(x, y), rgbColor(level(colorRed(b)), level(colorGreen(b)), level(colorBlue(b))));
        }
}

// As the BMP Suite's rgba32-1: colours hidden under alpha 0 must not show
// in a PNG, which is written without alpha; half alpha is half white.
void TestBurnImage::bmpAlphaIsComposedOnWhiteInOtherTypes()
{
    const int width = 30, height = 20;
    BmpFile f;
    f.headerSize = 124;
    f.width = width;
    f.height = height;
    f.bits = 32;
    f.compression = 3;
    f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three 10-pixel bands per row: alpha 0, alpha 0x80 and fully opaque.
            const char alpha = x < 10 ? char(0) : x < 20 ? char(0x80) : char(0xFF);
            // Bytes are blue, green, red, then alpha, matching the masks above, so every pixel is
            // pure red. At 4 bytes per pixel each 120-byte row needs no padding.
            f.pixels += QByteArray("\x00\x00\xFF", 3) + alpha; // red
        }
    const QString source = path(QStringLiteral("alpha.bmp"));
    writeFile(source, f.bytes());
    TBrandmerk stampel;
    // A 6 × 4 stampel at the top left stays out of row 15, where the colours are sampled.
    logoStampel(stampel, 6, 4, akLeft | akTop, 0, 0);
    const QString out = path(QStringLiteral("alpha-out"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    engine.setFormat(OutputFormat::Png);
    QCOMPARE(engine.run({source}).status, BurnResult::Completed);
    TSBitmap written;
    Png::readFile(out + QStringLiteral("/alpha.PNG"), written);
    // Alpha 0 composed on white gives white, so the hidden red does not show.
    QCOMPARE(written.pixel(5, 15) & 0xFFFFFF, rgbColor(255, 255, 255));
    // Alpha 128 on white: green and blue become 255 × (255 − 128) / 255 = 127, while red stays
    // 255.
    QCOMPARE(written.pixel(15, 15) & 0xFFFFFF, rgbColor(255, 127, 127));
    QCOMPARE(written.pixel(25, 15) & 0xFFFFFF, rgbColor(255, 0, 0));
}

void TestBurnImage::grayscaleJpegGetsAGrayStampel()
{
    // The last argument of `photo` appears to select which generated photo is drawn; `gray.jpg`
    // and `colour.jpg` are both written from it.
    const TSBitmap original = photo(80, 50, 1);
    const QString gray = path(QStringLiteral("gray.jpg"));
    const QString colour = path(QStringLiteral("colour.jpg"));
    writeGrayJpeg(gray, original);
    Jpeg::writeFile(original, colour, 95);
    TBrandmerk stampel;
    logoStampel(stampel, 40, 24, akRight | akBottom, 2, 20);
    // Right and bottom offset 2 on an 80 × 50 picture put the 40 × 24 stampel at (80 − 40 − 2, 50
    // − 24 − 2) = (38, 24).
    const QRect area(QPoint(80 - 40 - 2, 50 - 24 - 2), QSize(40, 24));
    // Listed before burning, so the comparison at the end can show that no temporary file was left
    // in the program's folder.
    const QStringList besideBefore = entries(Files::programFolder());

    TSBitmap decodedGray;
    Jpeg::readFile(gray, decodedGray);
    TSBitmap burnt;
    const DecodedImage decoded = BurnImage(&stampel, gray, burnt);
    QVERIFY(decoded.grayscale);
    // The red ink of the stampel arrives as gray of about its luma.
    const TSBitmap colourInk = expectedBurn(decodedGray, stampel, area.topLeft());
    int differences = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const TColor c = burnt.pixel(x, y);
            QCOMPARE(colorRed(c), colorGreen(c));
            QCOMPARE(colorGreen(c), colorBlue(c));
            const TColor e = colourInk.pixel(x, y);
            // Luma with weights 0.299, 0.587 and 0.114, in thousandths to stay in integer
            // arithmetic.
            const int luma = (299 * colorRed(e) + 587 * colorGreen(e) + 114 * colorBlue(e)) / 1000;
            differences += std::abs(colorRed(c) - luma);
        }
    // Allows an average error of 6 levels per pixel across the 40 × 24 area, so single pixels may
    // stray further.
    QVERIFY2(differences / area.width() / area.height() <= 6, "the gray stampel follows the colour stampel's luma");
    // Outside the stampel the picture is as decoded.
    for (int y = 0; y < area.top(); ++y)
        for (int x = 0; x < 80; ++x)
            QCOMPARE(burnt.pixel(x, y), decodedGray.pixel(x, y));

    // A colour source keeps the red.
    TSBitmap colourBurnt;
    QVERIFY(!BurnImage(&stampel, colour, colourBurnt).grayscale);
    const TColor ink = colourBurnt.pixel(area.center().x(), area.center().y());
    // A red margin of more than 60 over green shows that the colour source kept the stampel's red
    // ink.
    QVERIFY(colorRed(ink) > colorGreen(ink) + 60);

    // Written as JPEG, a grayscale source becomes a colour JPEG.
    const QString out = path(QStringLiteral("gray-out"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    engine.setFormat(OutputFormat::KeepFileType);
    QCOMPARE(engine.run({gray}).status, BurnResult::Completed);
    JpegDecoder check;
    // Opens the written JPEG only to check its colour mode.
    check.openFile(out + QStringLiteral("/gray.JPG"));
    QVERIFY(!check.grayscale());
    // The round trip ran in memory: nothing was written beside the program.
    QCOMPARE(entries(Files::programFolder()), besideBefore);
}

void TestBurnImage::keepFileTypeWithoutAType()
{
    const QString folder = path(QStringLiteral("notype"));
    QDir().mkpath(folder + QStringLiteral("/out"));
    const QString data = folder + QStringLiteral("/picture.dat");
    // The content is BMP under a ".dat" name, so the type has to be found from the bytes.
    Bmp::writeFile(photo(20, 10), data);
    TBrandmerk stampel;
    logoStampel(stampel, 8, 4, akLeft | akTop);
    BurnEngine engine(stampel);
    engine.setDestination(folder + QStringLiteral("/out"));

    // Its content shows a BMP: burnt and written as one, under its own
    // name with the type's extension.
    const BurnResult kept = engine.run({data});
    QCOMPARE(kept.status, BurnResult::Completed);
    QCOMPARE(kept.done, 1);
    QCOMPARE(kept.written, 1);
    // The output is named after the source with the type's own ".bmp" extension, not ".dat".
    QCOMPARE(entries(folder + QStringLiteral("/out")), QStringList{QStringLiteral("picture.bmp")});

    // Converted, it is written in the type asked for.
    engine.setFormat(OutputFormat::Png);
    // The ".bmp" file from the first run stays in place, and the PNG is added beside it.
    QCOMPARE(engine.run({data}).written, 1);
    QCOMPARE(entries(folder + QStringLiteral("/out")),
             (QStringList{QStringLiteral("picture.PNG"), QStringLiteral("picture.bmp")}));

    // A file of no type that is no BMP either ends the batch with the
    // reader's error.
    const QString text = folder + QStringLiteral("/notes.txt");
    writeFile(text, "just words");
    engine.setFormat(OutputFormat::KeepFileType);
    // A ".txt" source that is no BMP either makes the whole batch fail, and the error text must
    // name the file.
    const QString error = burnError(engine, {text});
    QVERIFY2(error.contains(text), qPrintable(error));
}

void TestBurnImage::folderNamedLikeATypeDecidesTheKind()
{
    // The content decides how a picture is read; under "keep" the written
    // type still follows the first type its path holds, as it always has,
    // so a folder named like a type decides the type written.
    const QString folder = path(QStringLiteral("shots.png"));
    QDir().mkpath(folder);
    const QString jpeg = folder + QStringLiteral("/x.jpg");
    Jpeg::writeFile(photo(20, 10), jpeg);
    TSBitmap bitmap;
    // The content is read as a JPEG even though the folder's name holds ".png".
    QCOMPARE(decodeImage(jpeg, bitmap).kind, ImageKind::Jpeg);

    TBrandmerk stampel;
    logoStampel(stampel, 8, 4, akLeft | akTop);
    const QString out = path(QStringLiteral("kind-out"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    QCOMPARE(engine.run({jpeg}).written, 1);
    // Only "x.PNG" is written, so the JPEG content was converted and written as a PNG.
    QCOMPARE(entries(out), QStringList{QStringLiteral("x.PNG")});
}

void TestBurnImage::animatedGifIsBurntAsItsFirstFrameWithANotice()
{
    // The file must really have several frames, otherwise the single-frame checks below would
    // prove nothing.
    const QString animated = QStringLiteral(STAMPELIER_TEST_DATA "/fuzz-seeds/gif/animated.gif");
    TSBitmap first;
    QVERIFY(Gif::readFile(animated, first).frames > 1);

    TBrandmerk stampel;
    // A tiny 4 × 3 stampel, with no key, at offset 1.
    logoStampel(stampel, 4, 3, akLeft | akTop, 1, 0, false);
    const QString out = path(QStringLiteral("gif-anim"));
    QDir().mkpath(out);
    BurnEngine engine(stampel);
    engine.setDestination(out);
    Notices notices;
    QCOMPARE(engine.run({animated}, &notices).status, BurnResult::Completed);
    // Exactly one notice must be raised, and it must say that only the first frame is burnt.
    QCOMPARE(notices.texts.size(), 1);
    QVERIFY(notices.texts.first().contains(QLatin1String("only the first")));
    TSBitmap written;
    // The written GIF holds one frame with the first frame's width.
    QCOMPARE(Gif::readFile(out + QStringLiteral("/animated.gif"), written).frames, 1);
    QCOMPARE(written.width(), first.width());
}

void TestBurnImage::decodingReusesTheBitmapsMemory_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("png") << "png";
    QTest::newRow("gif") << "gif";
    QTest::newRow("jpg") << "jpg";
    QTest::newRow("24-bit bmp") << "bmp";
}

// A worker decodes photo after photo into one bitmap: a smaller picture
// after a larger one lands in the memory already held, not in fresh memory
// (which costs more to touch than to decode into), and reads exactly as it
// does into a new bitmap: the transparent half of the small PNG is white, not
// what the large picture left there.
void TestBurnImage::decodingReusesTheBitmapsMemory()
{
    QFETCH(QString, type);
    const QString large = path(QStringLiteral("reuse-large.") + type);
    const QString small = path(QStringLiteral("reuse-small.") + type);
    writePicture(large, photo(300, 200, 1));
    if (type == QLatin1String("png")) {
        // Converting to ARGB32 gives the PNG an alpha channel, so its left half can be made fully
        // transparent below.
        QImage image = photo(120, 90, 2).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        // Saved through `QImage` rather than `writePicture`, so the transparency ends up in the
        // file.
        QVERIFY(image.save(small, "PNG"));
    } else {
        writePicture(small, photo(120, 90, 2));
    }

    TSBitmap bitmap;
    decodeImage(large, bitmap);
    // The first row's address stands for the bitmap's memory. The second decode must land at the
    // same address.
    const unsigned char *memory = bitmap.scanLine(0);
    decodeImage(small, bitmap);
    QCOMPARE(bitmap.width(), 120);
    QCOMPARE(bitmap.height(), 90);
    // Pointer identity shows that the smaller picture reused the larger picture's memory rather
    // than taking new memory.
    QCOMPARE(bitmap.scanLine(0), memory);
    TSBitmap fresh;
    decodeImage(small, fresh);
    // The reused bitmap must read pixel for pixel like a fresh decode, so nothing of the 300 × 200
    // picture shows through.
    QVERIFY(samePixels(bitmap, fresh));
    if (type == QLatin1String("png"))
        QCOMPARE(bitmap.pixel(10, 10), clWhite);
}

// Expands to `main`, which creates `TestBurnImage` and runs its slots.
QTEST_MAIN(TestBurnImage)
#include "tst_burnimage.moc"
