#pragma once

#include "model/stampelsettings.h"

#include <QString>

// The mark file: a stampel's settings as an INI file (.bmk), with a
// companion bitmap (.bmp) beside it that holds the logo of a logo stampel or
// a preview of a text stampel for other tools.
namespace MarkFile {

// The mark file for `path`: its extension replaced by ".bmk", unless it
// already is ".bmk" in another letter case (see companionFile).
QString markFilePath(const QString &path);

// The companion picture of the mark file `markFile`: its extension
// replaced by ".bmp", or the file beside it whose extension differs from
// that only in letter case when no file of exactly that name exists.
QString companionFile(const QString &markFile);

// Reads the mark file `markFile` into `settings`, a missing file or key
// taking the reader's default, each value normalised as the stampel's setter
// would. A text stampel keeps the logo `settings` held; a logo stampel's logo
// (and size) comes from the companion picture, empty when there is none.
// Throws StampelError when the companion cannot be read; what was read
// before it stays in `settings`.
void read(const QString &markFile, StampelSettings &settings);

// Writes `settings` into the mark file `markFile` (keeping what else it
// holds) and the companion: the logo, or `preview` for a text stampel; an
// old companion is removed when there is nothing to write. The file ends
// with the edit lock released (status/modified = 0). Throws StampelError
// when a file cannot be written.
void write(const QString &markFile, const StampelSettings &settings, const TSBitmap &preview);

// The `tekst` value: LF as "|2", CR as "|1", "|" as "||".
QString encodeTekst(const QString &text);
// The reverse; "|" with any other character after it (or none) is dropped
// together with that character.
QString decodeTekst(const QString &stored);

// The anchor word and style word of a mark file.
int anchorWord(TAnchors anchors);
TAnchors anchorsFromWord(int word);
int styleWord(TFontStyles style);
TFontStyles styleFromWord(int word);

// The edit lock an editor sets while it holds changes not saved:
// status/modified of the mark file, false when the file or key is missing.
bool isLocked(const QString &markFile);
// Writes the lock as 1 or 0 into the mark file, if that exists. Throws
// StampelError when it cannot be written.
void writeLock(const QString &markFile, bool locked);

} // namespace MarkFile
