#include "cli/commands.h"

#include "burn/burnimage.h"
#include "cli/sizeoptions.h"
#include "model/brandmerk.h"
#include "model/codecs/codecs.h"
#include "model/imagefiles.h"
#include "model/stampelrenderer.h"
#include "model/stampelsize.h"
#include "platform/error.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

// stampel render MARK.bmk -o OUT.(png|bmp) [--background PICTURE [--at X,Y]]
//
// Writes the stampel as the program renders it: drawn and rotated, without
// the see-through blend; or, with a background picture, blended with that
// picture's pixels under the stampel's top-left corner placed at X,Y, which
// is exactly what a burn draws into a photograph at that place.

namespace {

// "X,Y" with optional blanks; negative values allowed.
bool parsePoint(const QString &text, int &x, int &y)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([+-]?\d+)\s*,\s*([+-]?\d+)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    bool okX = false, okY = false;
    x = match.captured(1).toInt(&okX);
    y = match.captured(2).toInt(&okY);
    return okX && okY;
}

} // namespace

int runRenderCommand(const QStringList &arguments)
{
    const QString name = arguments.value(0);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders the stampel of a mark file into a picture: as drawn, or blended with a\n"
        "background picture as a burn blends it."));
    parser.addPositionalArgument(QStringLiteral("MARK.bmk"), QStringLiteral("The mark file (its .bmp beside it for a logo stampel)."));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The picture to write: a .png file (without --background the stampel's\n"
                       "keyed-out background is transparent in it) or a .bmp file."),
        QStringLiteral("OUT"));
    const QCommandLineOption backgroundOption(QStringLiteral("background"),
        QStringLiteral("Blend the stampel with the pixels of this picture (BMP, JPEG, PNG or GIF)."),
        QStringLiteral("PICTURE"));
    const QCommandLineOption atOption(QStringLiteral("at"),
        QStringLiteral("Where the stampel's top-left corner lies on the background picture (default 0,0)."),
        QStringLiteral("X,Y"));
    const QCommandLineOption smoothOption(QStringLiteral("smooth"),
        QStringLiteral("Smooth letter edges, whatever the mark file says."));
    const QCommandLineOption verboseOption({QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Tell what was written."));
    parser.addOptions({outputOption, backgroundOption, atOption, smoothOption, verboseOption});
    const SizeOptions sizeOptions;
    parser.addOptions(sizeOptions.options());

    return runReportingErrors(name, [&]() -> int {
        if (parseArguments(parser, arguments)) {
            std::printf("%s", qUtf8Printable(subcommandHelp(parser, name)));
            return ExitOk;
        }
        const QStringList positional = parser.positionalArguments();
        if (positional.size() != 1)
            throw UsageError{positional.isEmpty() ? QStringLiteral("no mark file given")
                                                  : QStringLiteral("one mark file at a time")};
        if (!parser.isSet(outputOption))
            throw UsageError{QStringLiteral("no output picture given (-o OUT.png or OUT.bmp)")};
        const QString markFile = positional.first();
        const QString output = parser.value(outputOption);
        const QString type = QFileInfo(output).suffix().toLower();
        if (type != QLatin1String("png") && type != QLatin1String("bmp"))
            throw UsageError{QStringLiteral("%1: the output must be a .png or .bmp file").arg(output)};
        int x = 0, y = 0;
        if (parser.isSet(atOption)) {
            if (!parser.isSet(backgroundOption))
                throw UsageError{QStringLiteral("--at needs --background")};
            if (!parsePoint(parser.value(atOption), x, y))
                throw UsageError{QStringLiteral("--at wants X,Y in pixels, not '%1'").arg(parser.value(atOption))};
        }

        TBrandmerk stampel;
        loadMarkFile(markFile, stampel);
        if (parser.isSet(smoothOption))
            stampel.UseSmoothEdges(true);
        sizeOptions.apply(parser, stampel);

        TSBitmap gray;
        // A stampel whose size follows the photo is drawn at the size it has
        // on the background picture; alone, at its designed size.
        StampelRenderer placed;
        TSBitmap placedBitmap;
        const TSBitmap *result = nullptr;
        if (parser.isSet(backgroundOption)) {
            const QString picturePath = parser.value(backgroundOption);
            if (!QFileInfo(picturePath).isFile())
                throw StampelError(QStringLiteral("%1: no such picture").arg(picturePath));
            if (imageKindOfPath(picturePath) == ImageKind::None)
                throw StampelError(QStringLiteral("%1: not a BMP, JPEG, PNG or GIF file").arg(picturePath));
            // Read as a burn reads it: by the first type its name holds.
            TSBitmap picture;
            const DecodedImage decoded = decodeImage(picturePath, picture);
            if (StampelSize::isRelative(stampel.Settings())) {
                placed.update(StampelSize::placedOn(stampel.Settings(), QSize(picture.width(), picture.height())));
                placed.blendOver(picture, x, y, stampel.Transparent(), stampel.SeeThrough(), placedBitmap);
                result = &placedBitmap;
            } else {
                stampel.RenderOver(picture, x, y);
            }
            // A gray JPEG gets the gray stampel the burn draws.
            if (decoded.grayscale) {
                gray = result ? *result : stampel.Bitmap();
                grayStampel(gray, picturePath);
            }
        } else {
            stampel.Render();
        }

        const TSBitmap &rendered = !gray.isEmpty() ? gray : result ? *result : stampel.Bitmap();
        if (rendered.isEmpty())
            throw StampelError(QStringLiteral("%1: the stampel is empty (%2 × %3 pixels)")
                                   .arg(markFile).arg(stampel.Width()).arg(stampel.Height()));
        // Alone, the stampel's keyed-out background is written transparent
        // (the PNG's alpha), or a white text would come out white on white;
        // over a background it already shows the picture there. Smooth
        // edges over a keyed-out background are as transparent as their
        // coverage leaves them, so that whatever the PNG is laid on shows
        // through them and not the key colour.
        if (type == QLatin1String("png") && !parser.isSet(backgroundOption) && stampel.SmoothEdges())
            Png::writeImageFile(stampel.KeyedImage(), output);
        else if (type == QLatin1String("png") && !parser.isSet(backgroundOption))
            Png::writeKeyedFile(rendered, output);
        else if (type == QLatin1String("png"))
            Png::writeFile(rendered, output);
        else
            Bmp::writeFile(rendered, output);
        if (parser.isSet(verboseOption))
            std::printf("%s: %d × %d pixels\n", qUtf8Printable(output), rendered.width(), rendered.height());
        return ExitOk;
    });
}
