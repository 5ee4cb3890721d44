#pragma once

#include <QString>

// A folder for temporary files that belongs to the current user alone: the
// place where a program may lay a copy of itself and run it, without another
// user being able to plant or swap a file there. It lives below the user's
// cache folder ($XDG_CACHE_HOME, else ~/.cache), never in a shared folder
// such as /tmp whose names anyone can take first.
namespace PrivateTemp {

// Where the folder is, whether or not it exists yet.
QString location();

// The folder, created with mode 0700 when missing. Each of our own levels
// ("Korvel Software", then "Temp") is checked before the next is created
// inside it, through a descriptor opened without following a link: it must
// be a real directory (not a symbolic link) owned by the current user;
// permissions it grants to others are withdrawn. Throws StampelError naming
// the folder when it cannot be created or is not safe.
QString folder();

// Lays a copy of the regular file `source` into `folder` under `name` (mode
// 0700), written as a SafeFile: whatever file is there under that name (an
// earlier copy, also a running or read-only one, or a planted link) is
// replaced by the new file, never followed or written into. Returns the
// copy's path; throws StampelError naming the file and the reason when it
// cannot (a folder in the way, for one).
QString copyInto(const QString &folder, const QString &name, const QString &source);

} // namespace PrivateTemp
