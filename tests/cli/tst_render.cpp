/*
 * Runs the built stampel tool's render command and holds its output against what a TBrandmerk
 * loaded in this process renders, pixel by pixel: PNGs are read alpha and all through Qt's reader,
 * BMPs through readPicture. Failing runs must exit 1 with a prefixed message and leave no file
 * behind, usage errors exit 2, and help exits 0 quietly. The sample mark files beside the build
 * are loaded, saved back to identical text and rendered, and the packaged thumbnailer entry's
 * command is filled in and run. All outputs go to one temporary folder, which the failure test
 * expects to hold no files.
 */
#include "model/brandmerk.h"
#include "support/cli.h"
#include "support/files.h"
#include "support/pixels.h"
#include "model/codecs/codecs.h"
#include "platform/inifile.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// `stampel render` end to end: the built tool on small mark files, compared
// with what the model renders in this process, its errors and exit statuses,
// and the sample stampels laid beside the programs.

namespace {

QString data(const QString &name)
{
    return QStringLiteral(STAMPELIER_TEST_DATA "/stampel/") + name;
}

// The sample mark files laid beside the built programs, in markfile under the build's binary
// folder.
QString sample(const QString &name)
{
    return QStringLiteral(STAMPELIER_BIN_DIR "/markfile/") + name;
}

// Picks the reader by the path's ending alone: .png goes to the PNG reader, and any other name
// goes to the BMP reader.
TSBitmap readPicture(const QString &path)
{
    TSBitmap picture;
    if (path.endsWith(QLatin1String(".png")))
        Png::readFile(path, picture);
    else
        Bmp::readFile(path, picture);
    return picture;
}

// Whether the PNG at `path` is `expected` as `stampel render` writes a
// stampel alone: where the stampel is keyed out (its transparent colour,
// with the flag set) fully transparent, elsewhere opaque in its colour.
// Read through Qt's own reader, which keeps the alpha.
bool sameKeyedRendering(const QString &path, const TSBitmap &expected)
{
    const QImage image(path);
    if (image.size() != QSize(expected.width(), expected.height()) || !image.hasAlphaChannel())
        return false;
    // Colours are compared on their low 24 bits, so whatever the top byte holds in either value
    // does not count.
    const TColor key = expected.transparentColor() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb written = image.pixel(x, y);
            const TColor wanted = expected.pixel(x, y) & 0xFFFFFF;
            // A pixel is keyed only when the stampel's transparency flag is on and its colour
            // equals the key. With the flag off, pixels of the key colour must come out opaque.
            const bool keyed = expected.transparent() && wanted == key;
            if (keyed ? qAlpha(written) != 0
                      : qAlpha(written) != 255 || rgbColor(qRed(written), qGreen(written), qBlue(written)) != wanted)
                return false;
        }
    }
    return true;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void help();
    void usageErrors_data();
    void usageErrors();
    void failures_data();
    void failures();
    void rendersAsTheModel_data();
    void rendersAsTheModel();
    void rendersOverABackground_data();
    void rendersOverABackground();
    void rendersGrayOverAGrayJpeg();
    void samples_data();
    void samples();
    void smoothForOneRendering_data();
    void smoothForOneRendering();
    void thumbnailerEntryRenders();

private:
    QTemporaryDir m_dir;
};

// The file managers' thumbnailer entry the package installs: its command, with
// their placeholders filled in (%i the file, %o the PNG they read back), writes
// the stampel's picture.
void TestRender::thumbnailerEntryRenders()
{
    const IniFile entry(QStringLiteral(STAMPELIER_SOURCE_DIR "/packaging/stampelier.thumbnailer"));
    QCOMPARE(entry.readString(QStringLiteral("Thumbnailer Entry"), QStringLiteral("MimeType")),
             QStringLiteral("application/x-bmk;"));
    const QString exec = entry.readString(QStringLiteral("Thumbnailer Entry"), QStringLiteral("Exec"));
    // Splitting comes before the placeholders are filled, so the sample's name, which holds a
    // space, stays a single argument.
    QStringList words = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // At least one word must follow the program name, and the program must be named plain stampel,
    // with no path.
    QVERIFY2(words.size() > 1 && words.takeFirst() == QLatin1String("stampel"), qPrintable(exec));
    const QString mark = sample(QStringLiteral("Rights notice.bmk"));
    // The test reads back this exact path, X's and all.
    const QString out = m_dir.filePath(QStringLiteral("thumbnail-XXXXXX.png"));
    for (QString &word : words)
        word.replace(QStringLiteral("%i"), mark).replace(QStringLiteral("%o"), out);
    const CliRun run = runStampel(words);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    TBrandmerk loaded;
    loaded.LoadFromFile(mark);
    // The thumbnail is the stampel at its own size: the same width and height as the bitmap the
    // model builds from the mark file.
    QCOMPARE(QImage(out).size(), QSize(loaded.Bitmap().width(), loaded.Bitmap().height()));
}

void TestRender::help()
{
    const CliRun general = runStampel({QStringLiteral("--help")});
    QCOMPARE(general.status, 0);
    QVERIFY(general.out.contains(QLatin1String("render")));
    const CliRun render = runStampel({QStringLiteral("render"), QStringLiteral("--help")});
    QCOMPARE(render.status, 0);
    QVERIFY(render.out.startsWith(QLatin1String("Usage: stampel render [options] MARK.bmk")));
    QVERIFY(render.out.contains(QLatin1String("--background")));
    QVERIFY(render.err.isEmpty()); // no chatter from the toolkit
}

void TestRender::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString mark = data(QStringLiteral("small.bmk"));
    // No row ever writes this file; usageErrors checks after each run that it still does not
    // exist.
    const QString out = QStringLiteral("/tmp/unused.png");
    QTest::newRow("nothing") << QStringList{} << "Usage: stampel <command>";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command 'frobnicate'";
    QTest::newRow("no mark file") << QStringList{"render", "-o", out} << "no mark file given";
    QTest::newRow("two mark files") << QStringList{"render", mark, mark, "-o", out} << "one mark file at a time";
    QTest::newRow("no output") << QStringList{"render", mark} << "no output picture given";
    QTest::newRow("output type") << QStringList{"render", mark, "-o", "/tmp/x.jpg"} << "must be a .png or .bmp";
    // --at is refused without --background, and with a background its value must be X and Y
    // separated by a comma.
    QTest::newRow("at without background") << QStringList{"render", mark, "-o", out, "--at", "1,2"} << "--at needs --background";
    QTest::newRow("bad at") << QStringList{"render", mark, "-o", out, "--background", data("background.bmp"), "--at", "1;2"}
                            << "--at wants X,Y";
    QTest::newRow("unknown option") << QStringList{"render", mark, "-o", out, "--fast"} << "Unknown option 'fast'";
}

void TestRender::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = runStampel(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/unused.png")));
}

void TestRender::failures_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    // A bare name, which failures places inside the temporary folder; the last row's path has
    // folders that do not exist there.
    const QString out = QStringLiteral("out.bmp");
    QTest::newRow("missing mark file") << data("missing.bmk") << QString() << out << "missing.bmk: no such mark file";
    QTest::newRow("not a mark file") << data("letter.bmk") << QString() << out << "letter.bmk: not a mark file";
    QTest::newRow("damaged logo picture") << data("damaged.bmk") << QString() << out << "damaged.bmp";
    // A mark file that loads but yields a stampel 0 pixels wide is a failure, not a usage error.
    QTest::newRow("empty stampel") << data("empty.bmk") << QString() << out << "the stampel is empty (0 × 20 pixels)";
    QTest::newRow("missing background") << data("small.bmk") << data("missing.png") << out << "missing.png: no such picture";
    QTest::newRow("background of no known type") << data("small.bmk") << data("letter.bmk") << out
                                                << "letter.bmk: not a BMP, JPEG, PNG or GIF file";
    QTest::newRow("damaged background") << data("small.bmk") << data("damaged.bmp") << out << "damaged.bmp";
    QTest::newRow("unwritable output") << data("small.bmk") << QString() << "no/such/folder/out.png" << "out.png";
}

void TestRender::failures()
{
    QFETCH(QString, mark);
    QFETCH(QString, background);
    QFETCH(QString, output);
    QFETCH(QString, message);
    const QString target = m_dir.filePath(output);
    QStringList arguments{"render", mark, "-o", target};
    if (!background.isEmpty())
        arguments << "--background" << background;
    const CliRun run = runStampel(arguments);
    // Failures, unlike usage errors, exit with 1 and name the command in front of the message.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith(QLatin1String("stampel render: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // QtTest runs the slots in the order the class declares them, so the empty-folder check relies
    // on help and usageErrors leaving nothing in the folder. thumbnailerEntryRenders, which leaves
    // its thumbnail behind, runs last.
    QVERIFY(!QFile::exists(target));
    // Nothing half-written beside it either.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
}

void TestRender::rendersAsTheModel_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("type");
    QTest::newRow("text to bmp") << "small.bmk" << "bmp";
    QTest::newRow("text to png") << "small.bmk" << "png";
    QTest::newRow("logo to png") << "logo.bmk" << "png";
}

void TestRender::rendersAsTheModel()
{
    QFETCH(QString, mark);
    QFETCH(QString, type);
    const QString output = m_dir.filePath(QStringLiteral("model.") + type);
    // With -v the tool reports the size it rendered, which must mention pixels.
    const CliRun run = runStampel({"render", data(mark), "-o", output, "-v"});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("pixels")));

    TBrandmerk expected;
    expected.LoadFromFile(data(mark));
    // A PNG carries the keyed-out background as transparency; a BMP has no
    // place for it.
    if (type == QLatin1String("png"))
        QVERIFY(sameKeyedRendering(output, expected.Bitmap()));
    else
        QVERIFY(samePixels(readPicture(output), expected.Bitmap()));
    // Removed so the folder holds no files between tests.
    QFile::remove(output);
}

void TestRender::rendersOverABackground_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("pngName"); // empty: the test data's BMP; else that picture as a PNG of this name
    QTest::newRow("text inside") << "small.bmk" << QPoint(0, 0) << QString();
    QTest::newRow("text partly outside") << "small.bmk" << QPoint(-7, 12) << QString();
    QTest::newRow("logo") << "logo.bmk" << QPoint(30, 25) << QString();
    // A burn reads a file by the first type its name holds, PNG before GIF.
    QTest::newRow("PNG named .gif.png") << "small.bmk" << QPoint(3, 4) << "background.gif.png";
}

void TestRender::rendersOverABackground()
{
    QFETCH(QString, mark);
    QFETCH(QPoint, at);
    QFETCH(QString, pngName);
    TSBitmap picture;
    // The same picture serves as the background for both the tool and the in-process rendering.
    // For the PNG row it is first written under that name in a folder of its own.
    Bmp::readFile(data(QStringLiteral("background.bmp")), picture);
    QTemporaryDir pictures;
    QString background = data(QStringLiteral("background.bmp"));
    if (!pngName.isEmpty()) {
        background = pictures.filePath(pngName);
        Png::writeFile(picture, background);
    }

    const QString output = m_dir.filePath(QStringLiteral("over.png"));
    const CliRun run = runStampel({"render", data(mark), "-o", output, "--background", background,
                             "--at", QStringLiteral("%1,%2").arg(at.x()).arg(at.y())});
    QVERIFY2(run.status == 0, qPrintable(run.err));

    TBrandmerk expected;
    expected.LoadFromFile(data(mark));
    // RenderOver lays the stampel over the picture at the offset. The test then expects the
    // stampel's Bitmap to match the file the tool wrote, including the offset that lies partly
    // outside the picture.
    expected.RenderOver(picture, at.x(), at.y());
    const TSBitmap written = readPicture(output);
    QVERIFY(samePixels(written, expected.Bitmap()));
    // Keyed and blended: the stampel's background colour is gone.
    QCOMPARE(countPixels(written, TBrandmerk::drawnColor(expected.Color())), 0);
    QFile::remove(output);
}

// The burn draws a gray stampel on a gray JPEG; render shows what it writes.
void TestRender::rendersGrayOverAGrayJpeg()
{
    TSBitmap picture;
    Bmp::readFile(data(QStringLiteral("background.bmp")), picture);
    QTemporaryDir pictures;
    const QString background = pictures.filePath(QStringLiteral("gray.jpg"));
    QFile file(background);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written through writeGrayMemory, so the background the tool decodes is gray.
    file.write(Jpeg::writeGrayMemory(picture));
    file.close();

    const QString output = m_dir.filePath(QStringLiteral("gray-over.png"));
    const CliRun run = runStampel({"render", data(QStringLiteral("logo.bmk")), "-o", output, "--background",
                                   background, "--at", "10,10"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const TSBitmap written = readPicture(output);
    // Every pixel, of the stampel and the background alike, must have equal red, green and blue.
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x) {
            const TColor c = written.pixel(x, y);
            if (colorRed(c) != colorGreen(c) || colorGreen(c) != colorBlue(c))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is not gray").arg(x).arg(y)));
        }
    QFile::remove(output);
}

void TestRender::samples_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("markType");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QList<TColor>>("colours"); // that must show in the rendering
    // The sizes, anchors and colours are those the samples hold; each listed colour must cover
    // more than 50 pixels of the loaded stampel's bitmap.
    QTest::newRow("credit line") << "Credit line" << 0 << QSize(380, 56) << (akRight | akBottom)
                                 << QList<TColor>{rgbColor(250, 250, 250), rgbColor(32, 32, 32)};
    QTest::newRow("rights notice") << "Rights notice" << 0 << QSize(520, 170) << int(akCenter)
                                   << QList<TColor>{rgbColor(250, 250, 250)};
    QTest::newRow("logo") << "Logo" << 1 << QSize(250, 110) << (akLeft | akTop)
                          << QList<TColor>{rgbColor(24, 44, 92), rgbColor(240, 148, 32)};
}

void TestRender::samples()
{
    QFETCH(QString, name);
    QFETCH(int, markType);
    QFETCH(QSize, size);
    QFETCH(int, anchor);
    QFETCH(QList<TColor>, colours);
    const QString mark = sample(name + QStringLiteral(".bmk"));

    TBrandmerk loaded;
    loaded.LoadFromFile(mark);
    // Type 0 marks carry text, checked below to run past 10 characters; type 1 marks carry a logo
    // picture.
    QCOMPARE(int(loaded.MarkType), markType);
    QCOMPARE(loaded.Anchor(), anchor);
    QVERIFY(loaded.Transparent());
    QCOMPARE(loaded.Bitmap().width(), size.width());
    QCOMPARE(loaded.Bitmap().height(), size.height());
    for (TColor c : colours)
        QVERIFY2(countPixels(loaded.Bitmap(), c) > 50, qPrintable(QString::number(c, 16)));
    if (markType == 0)
        QVERIFY(loaded.Tekst().size() > 10);
    if (name == QLatin1String("Rights notice")) {
        QVERIFY(loaded.Tekst().startsWith(QStringLiteral("© ")));
        QVERIFY(loaded.SeeThrough() > 0);
    }
    if (markType == 1) // the logo's own background is the keyed colour
        QCOMPARE(loaded.Logo.pixel(1, 1), TBrandmerk::drawnColor(loaded.Color()));

    // Stored as the program stores it: saving again writes the same file.
    QTemporaryDir copy;
    // Saving over a copy of the sample, rather than into a new file, keeps the comparison to what
    // SaveToFile writes over an existing mark file.
    QFile::copy(mark, copy.filePath(QStringLiteral("copy.bmk")));
    loaded.SaveToFile(copy.filePath(QStringLiteral("copy.bmk")));
    QFile original(mark), saved(copy.filePath(QStringLiteral("copy.bmk")));
    QVERIFY(original.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
    // Compared as text, so any change in keys, order or values shows in the failure message.
    QCOMPARE(QString::fromUtf8(saved.readAll()), QString::fromUtf8(original.readAll()));

    // The tool renders it, alone and over a picture.
    const QString output = m_dir.filePath(QStringLiteral("sample.png"));
    // Alone, the sample must come out keyed exactly as the model's bitmap.
    QCOMPARE(runStampel({"render", mark, "-o", output}).status, 0);
    QVERIFY(sameKeyedRendering(output, loaded.Bitmap()));
    // At -5,-5 the stampel sits partly off the picture's top left, and the written file still has
    // the stampel's width.
    QCOMPARE(runStampel({"render", mark, "-o", output, "--background", data("background.bmp"), "--at", "-5,-5"}).status, 0);
    QCOMPARE(readPicture(output).width(), loaded.Bitmap().width());
    QFile::remove(output);
}

void TestRender::smoothForOneRendering_data()
{
    QTest::addColumn<bool>("overBackground");
    QTest::newRow("alone") << false;
    QTest::newRow("over a background") << true;
}

// --smooth renders the stampel with smooth edges whatever its mark file
// says, and leaves the file as it was: alone, the PNG holds the edges over
// the keyed-out background as partial alpha; over a picture, what a burn
// composes there.
void TestRender::smoothForOneRendering()
{
    QFETCH(bool, overBackground);
    const QByteArray before = readAll(data(QStringLiteral("small.bmk")));
    const QString output = m_dir.filePath(QStringLiteral("smooth.png"));
    QStringList arguments{"render", data(QStringLiteral("small.bmk")), "-o", output, "--smooth"};
    if (overBackground)
        arguments << "--background" << data(QStringLiteral("background.bmp")) << "--at" << "-3,2";
    const CliRun run = runStampel(arguments);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(readAll(data(QStringLiteral("small.bmk"))), before);

    TBrandmerk expected;
    expected.LoadFromFile(data(QStringLiteral("small.bmk")));
    // Gives the in-process stampel the same smooth edges that the option asks of the tool.
    expected.UseSmoothEdges(true);
    if (overBackground) {
        TSBitmap picture;
        Bmp::readFile(data(QStringLiteral("background.bmp")), picture);
        expected.RenderOver(picture, -3, 2);
        QVERIFY(samePixels(readPicture(output), expected.Bitmap()));
    } else {
        // Alone, the written PNG, read as ARGB32, must equal the model's KeyedImage, alpha
        // included.
        const QImage wanted = expected.KeyedImage();
        const QImage written = QImage(output).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written, wanted);
        bool partial = false;
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x)
                partial |= qAlpha(written.pixel(x, y)) % 255 != 0;
        QVERIFY(partial);
    }
    QFile::remove(output);
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
