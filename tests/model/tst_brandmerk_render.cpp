#include "model/blend.h"
#include "model/brandmerk.h"
#include "model/textlayout.h"
#include "support/pixels.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Rendering a stampel: background, frame ring, text, logo, rotation, the
// see-through blend with keying, and the kept raster that makes rendering
// over many pictures cheap.

namespace {

const TColor kRed = rgbColor(220, 0, 0);
const TColor kGreen = rgbColor(0, 200, 0);
const TColor kBlue = rgbColor(0, 0, 230);
const TColor kBackground = rgbColor(10, 200, 30);

QSet<TColor> colours(const TSBitmap &b)
{
    QSet<TColor> set;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            set.insert(b.pixel(x, y));
    return set;
}

// The smallest rectangle holding every pixel of colour `c`.
QRect inkOf(const TSBitmap &b, TColor c)
{
    QRect r;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}

// A picture with a different colour at every pixel.
TSBitmap photo(int w, int h)
{
    TSBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, rgbColor((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    return b;
}

void textStampel(TBrandmerk &b, const QString &text, int width = 300, int height = 200)
{
    b.SetWidth(width);
    b.SetHeight(height);
    b.SetColor(kBackground);
    b.SetTekst(text);
    b.Font.color = kRed;
    b.Changed(1);
}

// The background an owner hands over: the picture's pixels from (x, y),
// white beyond its edges.
std::function<void(TBrandmerk *, TSBitmap &)> copyFrom(const TSBitmap &picture, int x, int y)
{
    return [&picture, x, y](TBrandmerk *, TSBitmap &target) {
        for (int r = 0; r < target.height(); ++r)
            for (int c = 0; c < target.width(); ++c) {
                const TColor p = picture.pixel(x + c, y + r);
                target.setPixel(c, r, p == clNone ? clWhite : p);
            }
    };
}

// The public fields a caller assigns before calling Changed(1).
enum class Field { FontStyle, FontName, FontColor, Outline, OutlineColor, OutlineTransparent, Shadow, ShadowColor,
                   MarkType, LogoPixel };

// A framed text with filled outlines and a shadow, and a logo held aside; a
// logo stampel of that logo with `logo`.
void outlinedStampel(TBrandmerk &b, bool logo)
{
    textStampel(b, QStringLiteral("Ab"), 120, 60);
    b.Outline = true;
    b.OutlineColor = kGreen;
    b.OutlineTransparent = false;
    b.Shadow = true;
    b.ShadowColor = kBlue;
    TSBitmap picture(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, x < 20 ? kBlue : kGreen);
    b.SetLogo(picture);
    b.MarkType = logo ? 1 : 0;
    b.Changed(1);
}

void assign(TBrandmerk &b, Field field)
{
    switch (field) {
    case Field::FontStyle: b.Font.style = fsBold; break;
    case Field::FontName: b.Font.name = QStringLiteral("Liberation Sans"); break;
    case Field::FontColor: b.Font.color = rgbColor(90, 0, 90); break;
    case Field::Outline: b.Outline = false; break;
    case Field::OutlineColor: b.OutlineColor = rgbColor(0, 90, 90); break;
    case Field::OutlineTransparent: b.OutlineTransparent = true; break;
    case Field::Shadow: b.Shadow = false; break;
    case Field::ShadowColor: b.ShadowColor = rgbColor(90, 90, 0); break;
    case Field::MarkType: b.MarkType = 1; break;
    case Field::LogoPixel: {
        // A logo is replaced, never changed in place.
        TSBitmap logo(b.Logo);
        logo.setPixel(5, 5, kRed);
        b.SetLogo(logo);
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Field)

class TestBrandmerkRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyTextGivesBackgroundAndRing_data();
    void emptyTextGivesBackgroundAndRing();
    void impossibleSizesGiveAnEmptyRaster_data();
    void impossibleSizesGiveAnEmptyRaster();
    void lettersAreDrawnUnsmoothedInTheirColours_data();
    void lettersAreDrawnUnsmoothedInTheirColours();
    void hollowOutlinesKeepTheBackground();
    void textLandsWhereTheLayoutSays();
    void rotation_data();
    void rotation();
    void keyingAndSeeThrough_data();
    void keyingAndSeeThrough();
    void renderOverEqualsRenderWithABackground_data();
    void renderOverEqualsRenderWithABackground();
    void keptRasterIsReusedUntilASettingChanges();
    void fieldsAssignedWithoutChangedAreDrawn_data();
    void fieldsAssignedWithoutChangedAreDrawn();
    void bitmapIsCurrentAfterAChange();
    void logoStampel();
    void logoBackgroundFloodFill();
    void logoKeyedOut();
    void savingWritesTheUnblendedRaster();
    void coverageMarksTheForeground();
    void smoothEdgesLeaveNoHalo_data();
    void smoothEdgesLeaveNoHalo();
    void smoothEdgesKeepTheFrameCrisp();
    void keyedImageShowsEdgesAsAlpha_data();
    void keyedImageShowsEdgesAsAlpha();
};

void TestBrandmerkRender::emptyTextGivesBackgroundAndRing_data()
{
    QTest::addColumn<bool>("border");
    QTest::newRow("no frame") << false;
    QTest::newRow("frame") << true;
}

void TestBrandmerkRender::emptyTextGivesBackgroundAndRing()
{
    QFETCH(bool, border);
    TBrandmerk b;
    b.SetWidth(30);
    b.SetHeight(20);
    b.SetColor(kBackground);
    b.SetBorderColor(kRed);
    b.SetBorder(border);
    const TSBitmap &r = b.Bitmap();
    QCOMPARE(r.width(), 30);
    QCOMPARE(r.height(), 20);
    QCOMPARE(r.pixelFormat(), TSBitmap::pf24bit);
    const TColor ring = border ? kRed : kBackground;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool onRing = x == 0 || y == 0 || x == 29 || y == 19;
            QCOMPARE(r.pixel(x, y), onRing ? ring : kBackground);
        }
    QVERIFY(r.transparent());
    QCOMPARE(r.transparentColor(), kBackground);
}

void TestBrandmerkRender::impossibleSizesGiveAnEmptyRaster_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("zero width") << 0 << 200;
    QTest::newRow("zero height") << 300 << 0;
    QTest::newRow("negative") << -5 << 10;
    QTest::newRow("too wide") << 100000 << 10;
    QTest::newRow("too many pixels") << 30000 << 30000;
    QTest::newRow("largest int") << 2147483647 << 2147483647;
}

void TestBrandmerkRender::impossibleSizesGiveAnEmptyRaster()
{
    QFETCH(int, width);
    QFETCH(int, height);
    TBrandmerk b;
    textStampel(b, QStringLiteral("damaged"), width, height);
    int asked = 0;
    b.OnGetBackground = [&](TBrandmerk *, TSBitmap &) { ++asked; };
    b.Render();
    QVERIFY(b.Bitmap().isEmpty());
    QCOMPARE(asked, 0);
    b.RenderOver(photo(10, 10), 0, 0);
    QVERIFY(b.Bitmap().isEmpty());
    TSBitmap out(5, 5);
    b.BlendOver(photo(10, 10), 0, 0, out);
    QVERIFY(out.isEmpty());
}

void TestBrandmerkRender::lettersAreDrawnUnsmoothedInTheirColours_data()
{
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("hollow");
    QTest::addColumn<QList<TColor>>("expected"); // besides the background
    QTest::newRow("plain") << false << false << false << QList<TColor>{kRed};
    QTest::newRow("shadow") << true << false << false << QList<TColor>{kRed, kBlue};
    QTest::newRow("outline filled") << false << true << false << QList<TColor>{kRed, kGreen};
    QTest::newRow("outline hollow") << false << true << true << QList<TColor>{kRed};
    QTest::newRow("outline with shadow") << true << true << false << QList<TColor>{kRed, kGreen, kBlue};
}

void TestBrandmerkRender::lettersAreDrawnUnsmoothedInTheirColours()
{
    QFETCH(bool, shadow);
    QFETCH(bool, outline);
    QFETCH(bool, hollow);
    QFETCH(QList<TColor>, expected);
    TBrandmerk b;
    textStampel(b, QStringLiteral("Omega"));
    b.Shadow = shadow;
    b.ShadowColor = kBlue;
    b.Outline = outline;
    b.OutlineColor = kGreen;
    b.OutlineTransparent = hollow;
    b.Font.name = QStringLiteral("Times New Roman");
    b.Changed(1);
    QSet<TColor> want(expected.begin(), expected.end());
    want.insert(kBackground);
    // Every pixel is exactly one of the colours: no smoothed edge mixes them.
    QCOMPARE(colours(b.Bitmap()), want);
}

void TestBrandmerkRender::hollowOutlinesKeepTheBackground()
{
    // The middle of the stem of an "I": inside the letter, between its
    // contours.
    TBrandmerk b;
    textStampel(b, QStringLiteral("I"));
    b.Outline = true;
    b.OutlineTransparent = true;
    b.Changed(1);
    const QPoint stem = inkOf(b.Bitmap(), kRed).center();
    QCOMPARE(b.Bitmap().pixel(stem.x(), stem.y()), kBackground);
    // Keyed out like the rest of the background.
    const TSBitmap picture = photo(300, 200);
    b.RenderOver(picture, 0, 0);
    QCOMPARE(b.Bitmap().pixel(stem.x(), stem.y()), picture.pixel(stem.x(), stem.y()));

    b.OutlineTransparent = false;
    b.OutlineColor = kGreen;
    b.Changed(1);
    QCOMPARE(b.Bitmap().pixel(stem.x(), stem.y()), kGreen);
    QCOMPARE(inkOf(b.Bitmap(), kRed).center(), stem); // the contour stays where it was
}

void TestBrandmerkRender::textLandsWhereTheLayoutSays()
{
    for (int alignment : {0, 1, 2}) {
        TBrandmerk b;
        textStampel(b, QStringLiteral("HIH\r\nH"));
        b.SetAlignment(alignment);
        TextLayoutInput input;
        input.text = b.Tekst();
        input.font = b.Font;
        input.width = 300;
        input.height = 200;
        input.alignment = alignment;
        const TextLayout layout = layoutText(input);
        QRect cells;
        for (const TextLayoutLine &line : layout.lines)
            cells |= QRect(line.position, QSize(line.width, layout.lineHeight));
        const QRect ink = inkOf(b.Bitmap(), kRed);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(cells.contains(ink), qPrintable(QStringLiteral("alignment %1").arg(alignment)));
        if (alignment == 1)
            QVERIFY(ink.right() <= 298); // the advance ends one pixel before the edge
        // "H" has straight sides: its ink nearly fills its advance.
        QVERIFY(ink.width() > cells.width() - 12);
    }
}

void TestBrandmerkRender::rotation_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("size");
    QTest::newRow("none") << 0 << QSize(300, 200);
    QTest::newRow("right") << 1 << QSize(200, 300);
    QTest::newRow("half") << 2 << QSize(300, 200);
    QTest::newRow("left") << 3 << QSize(200, 300);
    QTest::newRow("other values: none") << 7 << QSize(300, 200);
}

void TestBrandmerkRender::rotation()
{
    QFETCH(int, angle);
    QFETCH(QSize, size);
    TBrandmerk upright;
    textStampel(upright, QStringLiteral("Up"));
    upright.SetBorder(true);
    TSBitmap expected(upright.Bitmap());
    switch (angle) {
    case 1: expected.RotateRight(); break;
    case 2: expected.Rotate180(); break;
    case 3: expected.RotateLeft(); break;
    }

    TBrandmerk turned;
    textStampel(turned, QStringLiteral("Up"));
    turned.SetBorder(true);
    turned.SetAngle(angle);
    QCOMPARE(turned.Bitmap().width(), size.width());
    QCOMPARE(turned.Bitmap().height(), size.height());
    QVERIFY(samePixels(turned.Bitmap(), expected));
    QCOMPARE(turned.ForegroundCoverage().width(), size.width()); // turned alike
}

void TestBrandmerkRender::keyingAndSeeThrough_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("percent");
    QTest::newRow("solid, keyed") << true << 0;
    QTest::newRow("solid, not keyed") << false << 0;
    QTest::newRow("half, keyed") << true << 50;
    QTest::newRow("invisible") << false << 100;
    QTest::newRow("past 100 wraps") << true << 150;
}

// Every pixel by the blend's definition: background-coloured pixels become
// the picture's when keyed, all others move toward it by the percentage.
void TestBrandmerkRender::keyingAndSeeThrough()
{
    QFETCH(bool, transparent);
    QFETCH(int, percent);
    TBrandmerk b;
    textStampel(b, QStringLiteral("Key"), 120, 60);
    b.SetBorder(true);
    b.SetBorderColor(kBlue);
    b.SetTransparent(transparent);
    b.SetSeeThrough(percent);
    const TSBitmap drawn(b.Bitmap()); // no background callback: not blended
    QVERIFY(countPixels(drawn, kBackground) > 0);
    QVERIFY(countPixels(drawn, kRed) > 0);

    const TSBitmap picture = photo(120, 60);
    b.OnGetBackground = copyFrom(picture, 0, 0);
    b.Render();
    const TSBitmap &blended = b.Bitmap();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor s = drawn.pixel(x, y), p = picture.pixel(x, y);
            TColor want;
            if (transparent && s == kBackground)
                want = p;
            else
                want = rgbColor(blendChannel(colorRed(s), colorRed(p), percent),
                                blendChannel(colorGreen(s), colorGreen(p), percent),
                                blendChannel(colorBlue(s), colorBlue(p), percent));
            if (blended.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    QCOMPARE(blended.transparent(), transparent);
    QCOMPARE(blended.transparentColor(), kBackground);
}

void TestBrandmerkRender::renderOverEqualsRenderWithABackground_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("palette");
    QTest::addColumn<int>("angle");
    QTest::newRow("inside") << QPoint(20, 30) << false << 0;
    QTest::newRow("past the right and bottom") << QPoint(150, 100) << false << 0;
    QTest::newRow("negative") << QPoint(-40, -10) << false << 1;
    QTest::newRow("palette picture") << QPoint(5, 5) << true << 3;
}

void TestBrandmerkRender::renderOverEqualsRenderWithABackground()
{
    QFETCH(QPoint, at);
    QFETCH(bool, palette);
    QFETCH(int, angle);
    TSBitmap picture = photo(200, 150);
    if (palette)
        picture.setPixelFormat(TSBitmap::pf8bit);

    TBrandmerk b;
    textStampel(b, QStringLiteral("Over"), 100, 60);
    b.SetSeeThrough(35);
    b.SetAngle(angle);
    b.Shadow = true;
    b.Changed(1);

    b.OnGetBackground = copyFrom(picture, at.x(), at.y());
    b.Render();
    const TSBitmap viaCallback(b.Bitmap());
    b.OnGetBackground = nullptr;

    b.RenderOver(picture, at.x(), at.y());
    QVERIFY(samePixels(b.Bitmap(), viaCallback));
    QCOMPARE(b.Bitmap().transparent(), viaCallback.transparent());
    QCOMPARE(b.Bitmap().transparentColor(), viaCallback.transparentColor());

    TSBitmap out;
    b.BlendOver(picture, at.x(), at.y(), out);
    QVERIFY(samePixels(out, viaCallback));
}

void TestBrandmerkRender::keptRasterIsReusedUntilASettingChanges()
{
    TBrandmerk b;
    textStampel(b, QStringLiteral("Kept"));
    b.Render();
    const quint64 drawn = b.DrawCount();

    // Per picture only the blend is done again.
    const TSBitmap a = photo(400, 300), c = photo(500, 400);
    b.RenderOver(a, 0, 0);
    b.RenderOver(c, 10, 10);
    b.OnGetBackground = copyFrom(a, 3, 4);
    b.Render();
    b.Render();
    QCOMPARE(b.DrawCount(), drawn);

    // Settings the drawing does not depend on keep it too.
    b.SetLeft(77);
    b.SetSeeThrough(20);
    b.SetTransparent(false);
    b.Render();
    QCOMPARE(b.DrawCount(), drawn);

    // A field assigned directly is seen even without Changed.
    b.Font.style = fsBold;
    b.Render();
    QCOMPARE(b.DrawCount(), drawn + 1);

    b.SetTekst(QStringLiteral("Changed"));
    b.SetAlignment(2);
    b.SetBorder(true);
    (void)b.Bitmap(); // three changes, one drawing
    QCOMPARE(b.DrawCount(), drawn + 2);
}

void TestBrandmerkRender::fieldsAssignedWithoutChangedAreDrawn_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<bool>("logo");
    QTest::newRow("font style") << Field::FontStyle << false;
    QTest::newRow("font name") << Field::FontName << false;
    QTest::newRow("font colour") << Field::FontColor << false;
    QTest::newRow("outline") << Field::Outline << false;
    QTest::newRow("outline colour") << Field::OutlineColor << false;
    QTest::newRow("hollow outline") << Field::OutlineTransparent << false;
    QTest::newRow("shadow") << Field::Shadow << false;
    QTest::newRow("shadow colour") << Field::ShadowColor << false;
    QTest::newRow("mark type") << Field::MarkType << false;
    QTest::newRow("a pixel of the logo") << Field::LogoPixel << true;
}

// The kept raster is not trusted past a public field assigned without
// Changed: the next Render draws what a stampel set up that way draws.
void TestBrandmerkRender::fieldsAssignedWithoutChangedAreDrawn()
{
    QFETCH(Field, field);
    QFETCH(bool, logo);
    TBrandmerk b;
    outlinedStampel(b, logo);
    const TSBitmap before(b.Bitmap());

    assign(b, field);
    b.Render();

    TBrandmerk expected;
    outlinedStampel(expected, logo);
    assign(expected, field);
    expected.Changed(1);
    QVERIFY(!samePixels(expected.Bitmap(), before)); // the field shows
    QVERIFY(samePixels(b.Bitmap(), expected.Bitmap()));
}

void TestBrandmerkRender::bitmapIsCurrentAfterAChange()
{
    TBrandmerk b;
    textStampel(b, QString(), 20, 20);
    QCOMPARE(b.Bitmap().pixel(5, 5), kBackground);
    b.SetColor(kBlue);
    QCOMPARE(b.Bitmap().pixel(5, 5), kBlue);
    b.SetWidth(40);
    QCOMPARE(b.Bitmap().width(), 40);
}

void TestBrandmerkRender::logoStampel()
{
    TBrandmerk b;
    b.SetColor(kRed);
    b.MarkType = 1;
    TSBitmap logo(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            logo.setPixel(x, y, x < 10 ? kBlue : kGreen);
    b.SetLogo(logo);
    b.SetTekst(QStringLiteral("text is not drawn on a logo stampel"));
    b.SetWidth(30);
    b.SetHeight(20);
    const TSBitmap &r = b.Bitmap();
    QCOMPARE(r.pixel(5, 5), kBlue);
    QCOMPARE(r.pixel(15, 5), kGreen);
    QCOMPARE(r.pixel(25, 5), clWhite); // beyond the logo
    QCOMPARE(r.pixel(5, 15), clWhite);
    QCOMPARE(r.pixel(0, 5), kRed);     // the ring, in Color without a frame
    QCOMPARE(r.pixel(29, 19), kRed);
    QCOMPARE(colours(r), (QSet<TColor>{kBlue, kGreen, clWhite, kRed}));

    // The logo's own transparency is honoured.
    logo.setTransparent(true);
    logo.setTransparentColor(kGreen);
    b.SetLogo(logo);
    b.Changed(1);
    QCOMPARE(b.Bitmap().pixel(15, 5), clWhite);
}

void TestBrandmerkRender::logoBackgroundFloodFill()
{
    // Red background with a blue square ring; red also inside the ring,
    // which is not connected to (1, 1).
    auto makeLogo = [] {
        TSBitmap logo(14, 14);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
                const bool ring = x >= 7 && x <= 11 && y >= 7 && y <= 11 && (x == 7 || x == 11 || y == 7 || y == 11);
                logo.setPixel(x, y, ring ? kBlue : kRed);
            }
        return logo;
    };
    TBrandmerk b;
    b.MarkType = 1;
    b.SetLogo(makeLogo());
    b.SetWidth(14);
    b.SetHeight(14);
    b.SetColor(kGreen);
    QCOMPARE(b.Logo.pixel(1, 1), kGreen);
    QCOMPARE(b.Logo.pixel(13, 13), kGreen);
    QCOMPARE(b.Logo.pixel(7, 7), kBlue);
    QCOMPARE(b.Logo.pixel(9, 9), kRed); // enclosed
    QCOMPARE(b.Color(), kGreen);
    QCOMPARE(b.Bitmap().pixel(3, 3), kGreen);

    // White fills white, though Color holds 254.
    b.SetColor(16777215);
    QCOMPARE(b.Logo.pixel(1, 1), clWhite);
    QCOMPARE(b.Color(), 16711422);

    // Nothing is filled when (1, 1) is not the colour at (5, 5).
    TBrandmerk c;
    c.MarkType = 1;
    TSBitmap blueAt55 = makeLogo();
    blueAt55.setPixel(5, 5, kBlue);
    c.SetLogo(blueAt55);
    c.SetColor(kGreen);
    QCOMPARE(c.Logo.pixel(1, 1), kRed);

    // A logo too small to have a (5, 5) stays as it is.
    TBrandmerk d;
    d.MarkType = 1;
    d.SetLogo(TSBitmap(4, 4));
    d.SetColor(kGreen);
    QCOMPARE(d.Logo.pixel(1, 1), clWhite);

    // A text stampel has no logo to fill.
    TBrandmerk e;
    e.SetLogo(makeLogo());
    e.SetColor(kGreen);
    QCOMPARE(e.Logo.pixel(1, 1), kRed);
}

void TestBrandmerkRender::logoKeyedOut()
{
    TBrandmerk b;
    b.MarkType = 1;
    TSBitmap logo(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            logo.setPixel(x, y, (x > 6 && x < 14 && y > 6 && y < 14) ? kBlue : rgbColor(255, 0, 255));
    b.SetLogo(logo);
    b.SetWidth(20);
    b.SetHeight(20);
    b.SetColor(rgbColor(255, 0, 255)); // the logo's own background: refilled alike
    const TSBitmap picture = photo(50, 50);
    b.RenderOver(picture, 8, 9);
    const TSBitmap &r = b.Bitmap();
    QCOMPARE(r.pixel(2, 3), picture.pixel(10, 12));
    QCOMPARE(r.pixel(0, 0), picture.pixel(8, 9)); // the ring too
    QCOMPARE(r.pixel(10, 10), kBlue);
}

void TestBrandmerkRender::savingWritesTheUnblendedRaster()
{
    QTemporaryDir dir;
    TBrandmerk b;
    textStampel(b, QStringLiteral("Saved"));
    b.SetSeeThrough(60);
    const TSBitmap picture = photo(300, 200);
    int asked = 0;
    b.OnGetBackground = [&](TBrandmerk *s, TSBitmap &t) {
        ++asked;
        copyFrom(picture, 0, 0)(s, t);
    };
    b.SaveToFile(dir.filePath(QStringLiteral("saved.bmk")));
    QCOMPARE(asked, 0);
    QVERIFY(samePixels(b.Bitmap(), b.UnblendedBitmap())); // until the next Render
    b.Render();
    QCOMPARE(asked, 1);
    QVERIFY(!samePixels(b.Bitmap(), b.UnblendedBitmap()));
}

void TestBrandmerkRender::coverageMarksTheForeground()
{
    TBrandmerk b;
    textStampel(b, QStringLiteral("Cover"), 200, 80);
    b.SetBorder(true);
    b.SetBorderColor(kBlue);
    b.Shadow = true;
    b.ShadowColor = kGreen;
    b.SetAngle(1);
    b.Changed(1);
    const TSBitmap &raster = b.UnblendedBitmap();
    const TSBitmap &coverage = b.ForegroundCoverage();
    QCOMPARE(coverage.width(), raster.width());
    QCOMPARE(coverage.height(), raster.height());
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x) {
            const TColor c = coverage.pixel(x, y);
            QVERIFY(c == clBlack || c == clWhite);
            if ((c == clWhite) != (raster.pixel(x, y) != kBackground))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
}

namespace {

// Letters with a filled outline and a shadow, all in one colour, keyed out
// over kBackground, with smooth edges: every pixel of a correct composition
// lies between the picture's and the blended letter colour.
void smoothStampel(TBrandmerk &b, int angle, int percent)
{
    textStampel(b, QStringLiteral("Ag"), 160, 70);
    b.Outline = true;
    b.OutlineColor = kRed;
    b.OutlineTransparent = false;
    b.Shadow = true;
    b.ShadowColor = kRed;
    b.SetSmoothEdges(true);
    b.SetSeeThrough(percent);
    b.SetAngle(angle);
    b.Changed(1);
}

TSBitmap plain(int w, int h, TColor c)
{
    TSBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, c);
    return b;
}

} // namespace

void TestBrandmerkRender::smoothEdgesLeaveNoHalo_data()
{
    QTest::addColumn<QString>("under");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("keyColourFill");
    for (const char *under : {"black", "white", "photo"})
        for (int percent : {0, 50, 100})
            QTest::addRow("%s, %d %%", under, percent) << QString::fromLatin1(under) << percent << false;
    // Outlined letters filled with the background's colour: the fill is
    // keyed out, and the outline's inner edge must not mix with it.
    QTest::newRow("photo, 0 %, filled with the key colour") << "photo" << 0 << true;
    QTest::newRow("white, 50 %, filled with the key colour") << "white" << 50 << true;
}

// A halo is an edge pixel pulled towards the keyed-out colour. Each channel
// of each pixel must lie between the picture's value and the fully covered
// blend of the letter colour (one unit of slack for the 8-bit precision of
// an edge's colour), in every rotation, and no pixel may take the key colour
// where the picture does not have it.
void TestBrandmerkRender::smoothEdgesLeaveNoHalo()
{
    QFETCH(QString, under);
    QFETCH(int, percent);
    QFETCH(bool, keyColourFill);
    for (int angle = 0; angle < 4; ++angle) {
        TBrandmerk b;
        smoothStampel(b, angle, percent);
        if (keyColourFill) {
            b.OutlineColor = kBackground;
            b.Changed(1);
        }
        const int w = b.UnblendedBitmap().width(), h = b.UnblendedBitmap().height();
        const TSBitmap picture = under == QLatin1String("black")   ? plain(w, h, rgbColor(0, 0, 0))
                                 : under == QLatin1String("white") ? plain(w, h, rgbColor(255, 255, 255))
                                                                   : photo(w, h);
        int edges = 0;
        const TSBitmap &coverage = b.ForegroundCoverage();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                edges += colorRed(coverage.pixel(x, y)) % 255 != 0;
        QVERIFY2(edges > 100, qPrintable(QStringLiteral("only %1 edge pixels").arg(edges)));

        b.RenderOver(picture, 0, 0);
        const TSBitmap &out = b.Bitmap();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TColor p = picture.pixel(x, y), o = out.pixel(x, y);
                const int pc[3] = {colorRed(p), colorGreen(p), colorBlue(p)};
                const int kc[3] = {colorRed(kRed), colorGreen(kRed), colorBlue(kRed)};
                const int oc[3] = {colorRed(o), colorGreen(o), colorBlue(o)};
                for (int ch = 0; ch < 3; ++ch) {
                    const int full = blendChannel(kc[ch], pc[ch], percent);
                    if (oc[ch] < std::min(pc[ch], full) - 1 || oc[ch] > std::max(pc[ch], full) + 1)
                        QFAIL(qPrintable(QStringLiteral("angle %1, pixel %2, %3: %4 outside %5..%6")
                                             .arg(angle).arg(x).arg(y).arg(oc[ch]).arg(pc[ch]).arg(full)));
                }
                if (o == kBackground && p != kBackground)
                    QFAIL(qPrintable(QStringLiteral("angle %1, pixel %2, %3 has the key colour").arg(angle).arg(x).arg(y)));
            }
    }
}

void TestBrandmerkRender::smoothEdgesKeepTheFrameCrisp()
{
    TBrandmerk b;
    smoothStampel(b, 0, 0);
    b.SetWidth(300); // room round the letters: the ring is all frame
    b.SetHeight(200);
    b.SetBorder(true);
    b.SetBorderColor(kBlue);
    const TSBitmap &raster = b.UnblendedBitmap();
    const TSBitmap &coverage = b.ForegroundCoverage();
    const int w = raster.width(), h = raster.height();
    QSet<int> levels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = colorRed(coverage.pixel(x, y));
            QCOMPARE(colorGreen(coverage.pixel(x, y)), c);
            levels.insert(c);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                QCOMPARE(c, 255);
                QCOMPARE(raster.pixel(x, y), kBlue);
            }
        }
    // Letters' edges come in many shades, not just on and off.
    QVERIFY2(levels.size() > 32, qPrintable(QString::number(levels.size())));

    // Without smooth edges the same stampel is all or nothing again.
    b.SetSmoothEdges(false);
    const TSBitmap &crisp = b.ForegroundCoverage();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            QVERIFY(crisp.pixel(x, y) == clBlack || crisp.pixel(x, y) == clWhite);
}

void TestBrandmerkRender::keyedImageShowsEdgesAsAlpha_data()
{
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("crisp, keyed") << false << true;
    QTest::newRow("smooth, keyed") << true << true;
    QTest::newRow("smooth, not keyed") << true << false;
}

// What a window shows of a stampel alone: keyed-out background transparent,
// an edge over it as opaque as its coverage, in the letter's own colour;
// nothing of the key colour anywhere.
void TestBrandmerkRender::keyedImageShowsEdgesAsAlpha()
{
    QFETCH(bool, smooth);
    QFETCH(bool, transparent);
    TBrandmerk b;
    smoothStampel(b, 1, 0);
    b.SetSmoothEdges(smooth);
    b.SetTransparent(transparent);
    const TSBitmap raster(b.Bitmap());
    const TSBitmap coverage(b.ForegroundCoverage());
    const QImage image = b.KeyedImage();
    QCOMPARE(image.size(), QSize(raster.width(), raster.height()));
    int partial = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb v = image.pixel(x, y);
            const int c = colorRed(coverage.pixel(x, y));
            if (!transparent) {
                QCOMPARE(qAlpha(v), 255);
                QCOMPARE(fromQColor(QColor(v)), raster.pixel(x, y));
            } else if (c == 0 || c == 255) {
                QCOMPARE(qAlpha(v), raster.pixel(x, y) == kBackground ? 0 : 255);
            } else {
                ++partial;
                QCOMPARE(qAlpha(v), c);
                // Within the rounding of an 8-bit edge colour: the letters'.
                QVERIFY(std::abs(qRed(v) - colorRed(kRed)) <= 255 / c + 1);
                QVERIFY(qGreen(v) <= 255 / c + 1);
            }
        }
    QCOMPARE(partial > 0, smooth && transparent);
}

QTEST_MAIN(TestBrandmerkRender)
#include "tst_brandmerk_render.moc"
