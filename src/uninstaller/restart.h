#pragma once

#include <QString>

// The uninstaller deletes the folder it was started from, itself included, so
// the window is shown by a copy in the user's private temporary folder: the
// program started by the user copies itself there, starts the copy and ends.
namespace Restart {

// Whether a program running from `runningFolder` must first move to
// `tempFolder`: true unless both name the same folder. Compared on canonical
// paths, so any spelling of the temporary folder (a trailing separator, a
// link to it, "." and ".." parts) counts as running from it.
bool mustRestart(const QString &runningFolder, const QString &tempFolder);

// Copies `program` into `folder` under its own file name, replacing an
// earlier copy (also one that is running) and never writing through a link
// planted there, and makes the copy executable by its owner alone. Returns
// the copy's path, or an empty string when the copy failed (and the reason
// in `error`).
QString copyProgram(const QString &program, const QString &folder, QString *error = nullptr);

// Copies `program` into `folder` and starts the copy, detached, in that
// folder, without arguments. False when the copy or the start failed, with
// the reason in `error`.
bool restartFrom(const QString &program, const QString &folder, QString *error = nullptr);

} // namespace Restart
