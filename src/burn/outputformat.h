#pragma once

#include "model/imagefiles.h"

#include <QString>

// How a burn writes its files: each in its own type, or all in one type.
enum class OutputFormat { KeepFileType, Bmp, Jpg, Png, Gif };

// The extension of each written type, letter case included: ".bmp", ".JPG",
// ".PNG", ".gif". Empty for ImageKind::None.
QString extensionOf(ImageKind kind);

// The type a source is written in: the chosen type, or under keep file type
// the kind of the source's path; None (not written) when that path holds
// none of the four substrings.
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
// gif in any letter case (jpeg too). False for anything else.
bool outputFormatFromName(const QString &name, OutputFormat &format);
