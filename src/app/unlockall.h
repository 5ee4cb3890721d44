#pragma once

#include <QString>
#include <QStringList>

// Clears the edit lock (key `modified` of section `status`) of every mark
// file (extension ".bmk" in any letter case) in `folder` and in its plain
// sub-folders, at any depth, so that every stampel counts as not in use when
// the program starts. Folders that are hidden, read-only or links are neither
// entered nor taken for mark files. A missing or unreadable folder has no
// entries.
//
// A mark file whose lock is already clear is left untouched, so that its
// date still tells when the stampel was last changed. A mark file that
// cannot be written does not stop the others from being cleared: the returned
// list holds one "Unable to write to <path>" message for each such file, in
// the order they were met (empty when all went well).
QStringList UnlockAll(const QString &folder);
