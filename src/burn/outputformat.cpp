/*
 * Maps output formats to image kinds and kinds to extensions, and builds destination paths from
 * them. destinationPath asks writtenKind for the type, DestinationFile for folder plus file name,
 * then replaceExtension to put extensionOf's extension in place. outputFormatFromName turns a
 * typed name into a format, and hasQuality and defaultQuality tell the writer whether and at what
 * quality a type is written lossily.
 */
#include "burn/outputformat.h"

#include "platform/files.h"

#include <QFileInfo>

QString extensionOf(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Bmp:
        return QStringLiteral(".bmp");
    case ImageKind::Jpeg:
        return QStringLiteral(".JPG");
    case ImageKind::Png:
        return QStringLiteral(".PNG");
    case ImageKind::Gif:
        return QStringLiteral(".gif");
    case ImageKind::Webp:
        return QStringLiteral(".WEBP");
    case ImageKind::Avif:
        return QStringLiteral(".AVIF");
    case ImageKind::Heic:
        return QStringLiteral(".HEIC");
    case ImageKind::Tiff:
        return QStringLiteral(".TIF");
    case ImageKind::None:
        break;
    }
    return QString();
}

ImageKind writtenKind(const QString &source, OutputFormat format)
{
    // The path's extension is tried first; only when it names no type is the file's content looked
    // at.
    if (format == OutputFormat::KeepFileType) {
        const ImageKind kind = imageKindOfPath(source);
        return kind != ImageKind::None ? kind : imageKindOfFile(source);
    }
    return kindOfFormat(format);
}

ImageKind kindOfFormat(OutputFormat format)
{
    switch (format) {
    case OutputFormat::KeepFileType:
        return ImageKind::None;
    case OutputFormat::Bmp:
        return ImageKind::Bmp;
    case OutputFormat::Jpg:
        return ImageKind::Jpeg;
    case OutputFormat::Png:
        return ImageKind::Png;
    case OutputFormat::Gif:
        return ImageKind::Gif;
    case OutputFormat::Webp:
        return ImageKind::Webp;
    case OutputFormat::Avif:
        return ImageKind::Avif;
    case OutputFormat::Heic:
        return ImageKind::Heic;
    case OutputFormat::Tiff:
        return ImageKind::Tiff;
    }
    // The switch covers every enumerator, so this is reached only for a value outside them.
    return ImageKind::None;
}

bool hasQuality(ImageKind kind)
{
    return kind == ImageKind::Jpeg || kind == ImageKind::Webp || kind == ImageKind::Avif || kind == ImageKind::Heic;
}

int defaultQuality(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Webp:
        return 85;
    case ImageKind::Avif:
        return 70;
    case ImageKind::Heic:
        return 80;
    // JPEG gets 90 here, as does every kind without its own case, None included.
    default:
        return 90;
    }
}

QString DestinationFile(const QString &folder, const QString &fileName)
{
    return Files::withSeparator(folder) + QFileInfo(fileName).fileName();
}

QString replaceExtension(const QString &path, const QString &extension)
{
    // Without a slash, lastIndexOf gives −1 and the name starts at 0.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot only in a folder name is no extension: "dir.x/photo" has its dot at 3, its name at 6,
    // so it becomes "dir.x/photo.JPG" rather than cutting the folder.
    if (dot < nameStart)
        return path + extension;
    return path.left(dot) + extension;
}

QString destinationPath(const QString &folder, const QString &source, OutputFormat format)
{
    const ImageKind kind = writtenKind(source, format);
    // An empty string is how callers learn the source is not written.
    if (kind == ImageKind::None)
        return QString();
    return replaceExtension(DestinationFile(folder, source), extensionOf(kind));
}

bool outputFormatFromName(const QString &name, OutputFormat &format)
{
    // Lower-casing first is what makes the match ignore letter case.
    const QString lower = name.toLower();
    if (lower == QLatin1String("keep"))
        format = OutputFormat::KeepFileType;
    else if (lower == QLatin1String("bmp"))
        format = OutputFormat::Bmp;
    else if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        format = OutputFormat::Jpg;
    else if (lower == QLatin1String("png"))
        format = OutputFormat::Png;
    else if (lower == QLatin1String("gif"))
        format = OutputFormat::Gif;
    else if (lower == QLatin1String("webp"))
        format = OutputFormat::Webp;
    else if (lower == QLatin1String("avif"))
        format = OutputFormat::Avif;
    else if (lower == QLatin1String("heic") || lower == QLatin1String("heif"))
        format = OutputFormat::Heic;
    else if (lower == QLatin1String("tiff") || lower == QLatin1String("tif"))
        format = OutputFormat::Tiff;
    else
        return false;
    return true;
}
