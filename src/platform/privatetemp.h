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

// The folder, created with mode 0700 when missing. An existing folder is
// accepted only when it is a real directory (not a symbolic link) owned by
// the current user; permissions it grants to others are withdrawn. Throws
// StampelError naming the folder when it cannot be created or is not safe.
QString folder();

} // namespace PrivateTemp
