#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class TSBitmap;

// The kind of a picture file, decided by substrings of the upper-cased full
// path (folders included), not by the extension alone.
enum class ImageKind { None, Png, Gif, Jpeg, Bmp };

// The burn engine's order: ".PNG", else ".GIF", else ".JPG", else ".BMP";
// None when the path holds none of them.
ImageKind imageKindOfPath(const QString &path);

// Loads a picture into `target` by the substring rules: ".PNG", ".GIF" and
// ".JPG" are each tried when the file exists, ".BMP" is read straight into the
// target (the target takes its size and pixel format); a path matching
// several is loaded by each matching step in turn. Decoded PNG, GIF and JPEG
// pictures are drawn over the target at (0, 0) after it took their size, so
// transparent parts keep its background. A path matching none leaves the
// target unchanged. Throws StampelError from the decoder.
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
// or when a level cannot be created.
bool CreateFolderPath(const QString &path);

// The user's pictures folder ("My Pictures" of the shell folders); empty when
// not set.
QString GetMyPicturesFolder();
