#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class TSBitmap;

// The kind of a picture file. By name: the four original kinds by substrings
// of the upper-cased full path (folders included), the others by the file's
// extension.
enum class ImageKind { None, Png, Gif, Jpeg, Bmp, Tiff, Webp, Heic, Avif };

// The burn engine's order: ".PNG", else ".GIF", else ".JPG", else ".BMP"
// anywhere in the path; else the extension: .jpeg, .jpe, .jfif (JPEG),
// .tif, .tiff, .webp, .heic, .heif, .hif, .avif, in any letter case. None
// when the path has none of them.
ImageKind imageKindOfPath(const QString &path);

// The kind a file's first bytes show (signatures and, for HEIF, the brands of
// its 'ftyp' box); None when they show no picture type this program reads.
ImageKind imageKindOfContent(const QByteArray &head);
// The same for a file, reading its first bytes; None when it cannot be read.
ImageKind imageKindOfFile(const QString &path);
// How a file is decoded: by its content where that shows a picture type,
// else by its name (so a damaged file still gets its type's error).
ImageKind decodedKind(const QString &path);
// The type's name for messages: "JPEG", "HEIC", "TIFF" ...
QString imageKindName(ImageKind kind);

// Loads a picture into `target` by the substring rules: ".PNG", ".GIF" and
// ".JPG" are each tried when the file exists, ".BMP" is read straight into the
// target (the target takes its size and pixel format); a path matching
// several is loaded by each matching step in turn. Decoded PNG, GIF and JPEG
// pictures are drawn over the target at (0, 0) after it took their size, so
// transparent parts keep its background. A path matching none leaves the
// target unchanged, unless its content is a picture of a kind this program
// reads (a .jpeg, a .heic, a .webp, a .tif, or a photo without an
// extension), which is then decoded over the target as a JPEG is. Throws
// StampelError from the decoder.
void LoadGraphic(const QString &path, TSBitmap &target);

// Where a picture view lands in a panel: the picture's size shrunk by 1 % per
// pass (truncated) while wider or higher than the panel, at least 20 × 20,
// centred with integer halves.
QRect fitImageInPanel(QSize picture, QSize panel);

// Removes a folder tree. Descends only into plain folders (exactly the
// directory attribute); a file that cannot be deleted stays. Returns whether
// the folder itself was removed.
bool DeleteFolder(const QString &path);

// Creates every missing level of `path` below its root. False for a bare root
// or when a level cannot be created, with `error` (where given) naming the
// level that failed and the system's reason.
bool CreateFolderPath(const QString &path, QString *error = nullptr);

// The user's pictures folder ("My Pictures" of the shell folders); empty when
// not set.
QString GetMyPicturesFolder();
