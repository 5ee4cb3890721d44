#pragma once

#include <QString>

// Copying installed files.
namespace FileCopy {

// Copies the regular file `source` to `destination`, replacing a file that is
// there. The copy is written as every file is (SafeFile): beside the
// destination under a temporary name, synced and renamed over it, so a
// failed copy leaves the old file (or none) and never a half-written one; an
// existing link at the destination is replaced, not followed, and so is a
// read-only file (an earlier installation's). The copy keeps the source's
// permissions (programs stay executable) and is made writable by its owner,
// as a copy from read-only media should be. False when the source is not a
// readable regular file or the destination cannot be written; `reason` then
// receives the system's reason ("No space left on device"), taken when the
// failing call fails, before any cleanup can change it.
bool copyReplacing(const QString &source, const QString &destination, QString *reason = nullptr);

} // namespace FileCopy
