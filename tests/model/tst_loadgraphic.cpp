/*
 * Tests the picture loader LoadGraphic, the path classifier imageKindOfPath and the panel fitter
 * fitImageInPanel. initTestCase makes a temporary folder once, with a red 6 × 4 JPEG that several
 * tests copy under other names. gifOf builds small GIFs by hand, and blueSquare gives a 2 × 2
 * target. In that target the old pixels, the fill of any grown area and the loaded picture each
 * show a different colour. The tests check how a load treats a target that already has content or
 * a palette format, and what happens on missing or unreadable files. They also check that the
 * steps chosen from a path's kinds run one after another, with failures raised as StampelError.
 */
#include "model/codecs/codecs.h"
#include "model/imagefiles.h"
#include "model/tsbitmap.h"
#include "platform/error.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two distinct colours: kBlue marks the target's old pixels and kGreen the area a load fills with
// the brush, so a check can tell which one it sees.
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;

// A GIF with a 4-colour palette whose index `transparent` (or none, -1) is
// see-through, coded with a clear code after every second pixel so that
// codes stay 3 bits wide: a valid stream without a real compressor.
QByteArray gifOf(int width, int height, const QList<QRgb> &palette, const QList<int> &indices, int transparent)
{
    QByteArray out("GIF89a");
    // Writes a value as two bytes, low byte first, so values above 65535 lose their high bits.
    auto u16 = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    u16(width);
    u16(height);
    out.append(char(0x91)); // global table of 4 entries
    // The background colour index and the pixel aspect byte are both zero.
    out.append('\0');
    out.append('\0');
    // Exactly four entries are always written: palette entries past the fourth are ignored, and
    // missing ones become black (0).
    for (int i = 0; i < 4; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Only a non-negative `transparent` adds this extension ahead of the image, with the index in
    // its next-to-last byte.
    if (transparent >= 0)
        out.append(QByteArray("\x21\xF9\x04\x01\x00\x00", 6) + char(transparent) + '\0');
    // The image descriptor: origin 0, 0, the full width and height, and no local colour table.
    out.append(',');
    u16(0);
    u16(0);
    u16(width);
    u16(height);
    out.append('\0');
    out.append('\x02'); // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs each code into 3 bits, least significant first, and moves every full byte into `data`.
    // For indices {0, 1, 2} the codes are 4, 0, 1, 4, 2, 5: 18 bits, so two full bytes plus 2 bits
    // left for the final flush.
    auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            code(4); // clear
        code(indices[i]);
    }
    code(5); // end
    // The leftover bits go into one last byte, padded with zero bits.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // Splits the data into sub-blocks of at most 255 bytes, each preceded by its length: 300 bytes
    // become 255 and 45.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    // A zero-length block ends the image data, and ';' ends the file.
    out.append('\0');
    out.append(';');
    return out;
}

// The brush is blue before reset, so reset's fill paints all four pixels blue (expectUnchanged
// relies on this). It is then green, so a load that grows the target fills the new area green.
TSBitmap blueSquare()
{
    TSBitmap b;
    b.setBrushColor(kBlue);
    b.reset(2, 2, TSBitmap::pf24bit, true);
    b.setBrushColor(kGreen);
    return b;
}

// Confirms the target still has blueSquare's size and its blue pixel, as when no load took place.
void expectUnchanged(const TSBitmap &b)
{
    QCOMPARE(b.width(), 2);
    QCOMPARE(b.height(), 2);
    QCOMPARE(b.pixel(1, 1), kBlue);
}

} // namespace

class TestLoadGraphic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void kindOfPath_data();
    void kindOfPath();
    void pngTransparencyShowsTheTarget();
    void gifTransparencyShowsTheTarget();
    void jpegKeepsTheTargetsFormat();
    void bmpIsReadStraightIn();
    void missingOrUnknownLeavesTheTarget_data();
    void missingOrUnknownLeavesTheTarget();
    void loadsByContent_data();
    void loadsByContent();
    void missingBmpRaisesTheReadersError();
    void everyMatchingStepRunsInTurn();
    void fitImageInPanel_data();
    void fitImageInPanel();

private:
    // All test files go here; the folder is removed with the test object.
    QTemporaryDir m_dir;
    QString m_jpeg;
};

void TestLoadGraphic::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage photo(6, 4, QImage::Format_RGB32);
    photo.fill(qRgb(255, 0, 0));
    m_jpeg = m_dir.filePath(QStringLiteral("photo.jpg"));
    // Quality 100 keeps the red close to pure, so the colour checks with small margins hold.
    QVERIFY(photo.save(m_jpeg, "JPG", 100));
}

void TestLoadGraphic::kindOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow("png") << "/a/b.png" << int(ImageKind::Png);
    QTest::newRow("letter case") << "/a/B.PnG" << int(ImageKind::Png);
    QTest::newRow("gif") << "c.gif" << int(ImageKind::Gif);
    QTest::newRow("jpg") << "d.JPG" << int(ImageKind::Jpeg);
    QTest::newRow("jpeg") << "d.jpeg" << int(ImageKind::Jpeg);
    QTest::newRow("jpe, jfif in upper case") << "d.JFIF" << int(ImageKind::Jpeg);
    QTest::newRow("heic") << "/DCIM/IMG_0001.HEIC" << int(ImageKind::Heic);
    QTest::newRow("heif") << "a.heif" << int(ImageKind::Heic);
    QTest::newRow("avif") << "a.avif" << int(ImageKind::Avif);
    QTest::newRow("webp") << "a.WebP" << int(ImageKind::Webp);
    QTest::newRow("tiff") << "a.tiff" << int(ImageKind::Tiff);
    QTest::newRow("an extension only at the end") << "a.heic.txt" << int(ImageKind::None);
    QTest::newRow("a dot in a folder is no extension") << "/my.webp/notes" << int(ImageKind::None);
    QTest::newRow("bmp") << "e.bmp" << int(ImageKind::Bmp);
    QTest::newRow("tif") << "f.tif" << int(ImageKind::Tiff);
    // These rows expect a kind found anywhere in the path to count, even in a folder or inside a
    // name. When several kinds appear, PNG comes before JPEG and GIF before BMP.
    QTest::newRow("a folder decides: png before jpg") << "/shots.png/x.jpg" << int(ImageKind::Png);
    QTest::newRow("gif before bmp") << "/x.bmp.gif" << int(ImageKind::Gif);
    QTest::newRow("inside a name") << "/my.bmpfiles/notes.txt" << int(ImageKind::Bmp);
}

void TestLoadGraphic::kindOfPath()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(int(imageKindOfPath(path)), kind);
}

void TestLoadGraphic::pngTransparencyShowsTheTarget()
{
    // A 4 × 2 picture, fully see-through except one opaque red pixel at (3, 0).
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(3, 0, qRgba(255, 0, 0, 255));
    const QString path = m_dir.filePath(QStringLiteral("clear.png"));
    QVERIFY(image.save(path, "PNG"));

    // Into a new bitmap: white where the picture is see-through.
    TSBitmap fresh;
    LoadGraphic(path, fresh);
    QCOMPARE(fresh.width(), 4);
    QCOMPARE(fresh.height(), 2);
    QCOMPARE(fresh.pixel(0, 0), clWhite);
    QCOMPARE(fresh.pixel(3, 1), clWhite);
    QCOMPARE(fresh.pixel(3, 0), rgbColor(255, 0, 0));

    // Into a bitmap with content: its pixels at the top left, its brush
    // colour in the new area.
    TSBitmap target = blueSquare();
    // The 2 × 2 target grows to 4 × 2. Its blue pixels stay where they are, column 2 is new and
    // takes the green brush, and the red pixel lands at (3, 0).
    LoadGraphic(path, target);
    QCOMPARE(target.pixel(1, 1), kBlue);
    QCOMPARE(target.pixel(2, 0), kGreen);
    QCOMPARE(target.pixel(3, 0), rgbColor(255, 0, 0));

    // A palette bitmap stays one: the picture's colours take their nearest
    // entries, see-through parts keep their index.
    TSBitmap palette;
    palette.setPalette({ qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(250, 0, 0), qRgb(0, 0, 255) });
    palette.setBrushColor(kGreen);
    palette.reset(2, 2, TSBitmap::pf4bit, true);
    palette.scanLine(1)[1] = 3;
    // Expected indices: (1, 1) keeps its hand-set 3 because it is see-through. (0, 0) keeps the
    // green fill, index 1, and the new pixel (3, 1) takes the green brush, also 1. The red pixel
    // maps to entry 2, (250, 0, 0), its nearest.
    LoadGraphic(path, palette);
    QCOMPARE(palette.pixelFormat(), TSBitmap::pf4bit);
    QCOMPARE(palette.width(), 4);
    QCOMPARE(palette.scanLine(1)[1], 3);
    QCOMPARE(palette.scanLine(0)[0], 1);
    QCOMPARE(palette.scanLine(1)[3], 1);
    QCOMPARE(palette.scanLine(0)[3], 2);
}

void TestLoadGraphic::gifTransparencyShowsTheTarget()
{
    const QString path = m_dir.filePath(QStringLiteral("mark.gif"));
    // Palette yellow, black, dark grey, with index 1 see-through; the three pixels use indices 0,
    // 1 and 2.
    writeFile(path, gifOf(3, 1, { qRgb(255, 255, 0), qRgb(0, 0, 0), qRgb(9, 9, 9) }, { 0, 1, 2 }, 1));
    TSBitmap target = blueSquare();
    LoadGraphic(path, target);
    // The target shrinks to the GIF's 3 × 1, but the see-through middle pixel shows the target's
    // blue.
    QCOMPARE(target.width(), 3);
    QCOMPARE(target.height(), 1);
    QCOMPARE(target.pixel(0, 0), rgbColor(255, 255, 0));
    QCOMPARE(target.pixel(1, 0), kBlue); // see-through: the target's own pixel
    QCOMPARE(target.pixel(2, 0), rgbColor(9, 9, 9));
}

void TestLoadGraphic::jpegKeepsTheTargetsFormat()
{
    TSBitmap palette;
    palette.setPalette({ qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(250, 0, 0) });
    palette.reset(1, 1, TSBitmap::pf8bit, true);
    // The red photo goes into the 8-bit palette; its nearest entry is index 2, (250, 0, 0).
    LoadGraphic(m_jpeg, palette);
    QCOMPARE(palette.pixelFormat(), TSBitmap::pf8bit);
    QCOMPARE(palette.width(), 6);
    QCOMPARE(palette.height(), 4);
    QCOMPARE(palette.scanLine(3)[5], 2);

    TSBitmap rgb;
    // A bitmap with no content takes 24-bit pixels from the JPEG.
    LoadGraphic(m_jpeg, rgb);
    QCOMPARE(rgb.pixelFormat(), TSBitmap::pf24bit);
    QCOMPARE(rgb.width(), 6);
    QVERIFY(colorRed(rgb.pixel(2, 2)) > 240 && colorGreen(rgb.pixel(2, 2)) < 15);
}

void TestLoadGraphic::bmpIsReadStraightIn()
{
    // A 3 × 1 picture with 4-bit pixels and a two-entry palette; pixel 2 uses index 1.
    TSBitmap picture(3, 1, TSBitmap::pf4bit);
    picture.setPalette({ qRgb(1, 2, 3), qRgb(4, 5, 6) });
    picture.scanLine(0)[2] = 1;
    const QString path = m_dir.filePath(QStringLiteral("logo.BMP"));
    Bmp::writeFile(picture, path);

    TSBitmap target = blueSquare();
    // A BMP replaces the target outright: the target takes the file's pixel format and size, with
    // no blending.
    LoadGraphic(path, target);
    QCOMPARE(target.pixelFormat(), TSBitmap::pf4bit);
    QCOMPARE(target.width(), 3);
    QCOMPARE(target.height(), 1);
    QCOMPARE(target.pixel(2, 0), rgbColor(4, 5, 6));
}

void TestLoadGraphic::missingOrUnknownLeavesTheTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing png") << "gone.png";
    QTest::newRow("missing gif") << "gone.gif";
    QTest::newRow("missing jpg") << "gone.jpg";
    QTest::newRow("no picture kind, no picture") << "notes.txt";
    QTest::newRow("a folder named like a picture") << "folder.png";
}

void TestLoadGraphic::missingOrUnknownLeavesTheTarget()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    if (name.startsWith(QLatin1String("photo.")))
        QVERIFY(QFile::copy(m_jpeg, path));
    // A folder with a picture's extension must not be read as a picture.
    if (name == QLatin1String("folder.png"))
        QVERIFY(QDir(m_dir.path()).mkdir(name));
    if (name == QLatin1String("notes.txt"))
        writeFile(path, "not a picture");
    TSBitmap target = blueSquare();
    LoadGraphic(path, target);
    // Missing or unknown files raise nothing here and leave the target alone, unlike a missing
    // BMP.
    expectUnchanged(target);
}

void TestLoadGraphic::loadsByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".jpeg") << "photo.jpeg";
    QTest::newRow(".JFIF") << "photo.JFIF";
    QTest::newRow("no extension") << "IMG_0001";
    QTest::newRow("a name of no picture kind") << "photo.txt";
}

// A photo is known by its content where its name does not tell.
void TestLoadGraphic::loadsByContent()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QVERIFY(QFile::copy(m_jpeg, path));
    TSBitmap target = blueSquare();
    LoadGraphic(path, target);
    QCOMPARE(target.width(), 6);
    QCOMPARE(target.height(), 4);
    // The checks leave margins because JPEG is lossy.
    QVERIFY(colorRed(target.pixel(3, 2)) > 200 && colorGreen(target.pixel(3, 2)) < 50);
}

void TestLoadGraphic::missingBmpRaisesTheReadersError()
{
    const QString path = m_dir.filePath(QStringLiteral("gone.bmp"));
    TSBitmap target = blueSquare();
    try {
        LoadGraphic(path, target);
        QFAIL("a missing BMP was loaded");
    } catch (const StampelError &e) {
        // The error must name the file that was missing.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    expectUnchanged(target);
}

void TestLoadGraphic::everyMatchingStepRunsInTurn()
{
    // A JPEG in a folder named like a PNG is decoded as a PNG, which fails.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("shots.png")));
    const QString inPng = m_dir.filePath(QStringLiteral("shots.png/x.jpg"));
    QVERIFY(QFile::copy(m_jpeg, inPng));
    TSBitmap target = blueSquare();
    // A JPEG inside a folder named like a PNG goes to the PNG step, and that step throws.
    QVERIFY_THROWS_EXCEPTION(StampelError, LoadGraphic(inPng, target));

    // In a folder named like a BMP the JPEG step runs first (the target
    // takes the photo's size), then the BMP step fails on it.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("set.bmp")));
    const QString inBmp = m_dir.filePath(QStringLiteral("set.bmp/x.jpg"));
    QVERIFY(QFile::copy(m_jpeg, inBmp));
    TSBitmap second = blueSquare();
    try {
        LoadGraphic(inBmp, second);
        QFAIL("a JPEG was read as a BMP");
    } catch (const StampelError &e) {
        QVERIFY2(e.message().contains(inBmp) && e.message().contains(QLatin1String("not a BMP file")),
                 qPrintable(e.message()));
    }
    // The size shows the JPEG step had already changed the target before the BMP step threw.
    QCOMPARE(second.width(), 6);
    QCOMPARE(second.height(), 4);
}

void TestLoadGraphic::fitImageInPanel_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QRect>("expected");
    // 1000 × 500 shrinks by 1 % a pass, each side truncated, until it fits
    // 300 × 300: the truncation narrows it a little below 2 : 1.
    QTest::newRow("wide picture") << QSize(1000, 500) << QSize(300, 300) << QRect(0, 81, 300, 138);
    // A picture smaller than 20 on a side is raised to 20 × 20, placed at (300 − 20) / 2 = 140.
    QTest::newRow("small picture grows to 20 x 20") << QSize(5, 5) << QSize(300, 300) << QRect(140, 140, 20, 20);
    // A picture that already fits keeps its size and is centred: x = (300 − 100) / 2 = 100, y =
    // (300 − 50) / 2 = 125.
    QTest::newRow("fits already: centred") << QSize(100, 50) << QSize(300, 300) << QRect(100, 125, 100, 50);
    // The width shrinks to the panel's 300, the height is held at 20, and y = (300 − 20) / 2 =
    // 140.
    QTest::newRow("each side at least 20") << QSize(400, 10) << QSize(300, 300) << QRect(0, 140, 300, 20);
    // An empty panel still gets the 20 × 20 minimum, centred at (0 − 20) / 2 = −10.
    QTest::newRow("panel of no size") << QSize(50, 50) << QSize(0, 0) << QRect(-10, -10, 20, 20);
}

void TestLoadGraphic::fitImageInPanel()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, panel);
    QFETCH(QRect, expected);
    // The global qualifier picks the free function over this slot of the same name.
    const QRect view = ::fitImageInPanel(picture, panel);
    QCOMPARE(view, expected);
}

QTEST_MAIN(TestLoadGraphic)
#include "tst_loadgraphic.moc"
