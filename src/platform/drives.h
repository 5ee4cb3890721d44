#pragma once

#include <QList>
#include <QString>

// The places a folder browser offers as "drives": the file system's root,
// the user's home folder and the volumes mounted for removable media, discs
// and network shares. Each has a root folder below which the browser shows
// the folder tree.
namespace Drives {

enum Kind { Fixed, Home, Removable, CdRom, Network };

struct Drive {
    QString name;  // what the user sees ("Home folder", a volume's label)
    QString root;  // absolute path of its top folder, without a trailing "/" ("/" for the root)
    Kind kind = Fixed;
};

// The file system's root first, then the home folder, then the mounted
// removable, disc and network volumes in the order the system lists them.
// Only volumes that are mounted and ready are listed.
QList<Drive> list();

// The drive of `drives` whose root holds `path` most closely (the longest
// root that is `path` or one of its parents); -1 when none does.
int driveOf(const QList<Drive> &drives, const QString &path);

// Whether the drive's root can be listed now (a disc may be out, a share
// unreachable).
bool readable(const Drive &drive);

} // namespace Drives
