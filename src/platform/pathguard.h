#pragma once

#include <QString>
#include <QStringList>

// Checks on the paths the installer writes and the uninstaller removes. Both
// work on resolved paths (links on the way replaced by what they point to),
// so that a folder reached through a link is recognised for what it is, and
// both refuse to write or delete through a link below a folder they own: a
// link planted there would otherwise carry files, or deletions, elsewhere.
namespace PathGuard {

// `path` (absolute) with the links on the way resolved: the canonical form of
// its longest existing leading part, followed by the rest, cleaned. Empty for
// an empty or relative path.
QString resolved(const QString &path);

// As `resolved`, but a link in the last part is left as it is: for a file
// that is about to be replaced or removed, which must be the link itself,
// never what it points to.
QString resolvedLeavingLast(const QString &path);

// Whether `path` is `folder` or lies below it, by their text (both cleaned
// and absolute).
bool isInside(const QString &path, const QString &folder);

// The first existing part of `path` below `root` (the root itself not
// included, `path` included) that is a symbolic link; empty when there is
// none. `path` lies inside `root`.
QString firstLink(const QString &root, const QString &path);

// The levels of `path` (absolute, cleaned) that do not exist yet, from the
// top down: the folders a creation of `path` would make.
QStringList missingLevels(const QString &path);

// Why `folder` (resolved) can never be a program folder, one the installer
// fills and the uninstaller clears: it is the root, the home folder or one
// of its ancestors, a folder of the system, or one of the desktop's own
// folders of the user (Desktop, Documents, the data and settings folders).
// Empty when it can be one.
QString notAProgramFolder(const QString &folder);

// Whether `folder` (resolved) is the root, the home folder, an ancestor of
// it or a folder of the system: never removed, not even when empty.
bool isSystemOrHome(const QString &folder);

} // namespace PathGuard
