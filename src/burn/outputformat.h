#pragma once

#include "model/imagefiles.h"

#include <QString>

// How a burn writes its files: each in its own type, or all in one type.
enum class OutputFormat { KeepFileType, Bmp, Jpg, Png, Gif, Webp, Avif, Heic, Tiff };

// The extension of each written type, letter case included: ".bmp", ".JPG",
// ".PNG", ".gif", and the newer types in capitals as JPEG and PNG: ".WEBP",
// ".AVIF", ".HEIC", ".TIF". Empty for ImageKind::None.
QString extensionOf(ImageKind kind);

// The type a source is written in: the chosen type, or under keep file type
// the kind of the source's path, or where the path has no kind, of its
// content; None (not written) when neither shows a picture type.
ImageKind writtenKind(const QString &source, OutputFormat format);

// The destination for a source, before its extension is replaced: the folder,
// a separator unless the folder is empty or ends in one, and the source's
// file name without its folder.
QString DestinationFile(const QString &folder, const QString &fileName);

// `path` with the text from the last "." of its file name on replaced by
// `extension` (which starts with "."); a name without "." gets it appended.
QString replaceExtension(const QString &path, const QString &extension);

// Where a source ends up: DestinationFile with the extension of the type it
// is written in; empty when it is not written.
QString destinationPath(const QString &folder, const QString &source, OutputFormat format);

// The format named on a command line or in a setting: keep, bmp, jpg, png,
// gif, webp, avif, heic, tiff in any letter case (jpeg, heif and tif too).
// False for anything else.
bool outputFormatFromName(const QString &name, OutputFormat &format);

// The written type of a format other than keep file type.
ImageKind kindOfFormat(OutputFormat format);

// Whether a type is written lossily at a quality (JPEG, WebP, AVIF, HEIC).
bool hasQuality(ImageKind kind);
// The quality a type is written at when none is chosen: JPEG 90, WebP 85,
// AVIF 70, HEIC 80 (each about the same look at its type's size).
int defaultQuality(ImageKind kind);
