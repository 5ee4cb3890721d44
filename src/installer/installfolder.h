#pragma once

#include <QString>

// What a folder chosen for the installation holds, as far as installing
// into it is concerned. A program folder must be the installation's own: the
// uninstaller empties it, so a folder that already holds other files (or is
// a folder of the system or of the user's desktop) is only used through a
// subfolder of its own.
namespace InstallFolder {

enum class State {
    Missing,             // does not exist yet: made for the installation
    Empty,               // an existing, empty folder
    EarlierInstallation, // holds the recorded installation of the product (or one
                         // the registry names whose record was lost)
    HoldsOtherFiles,     // not empty, and no earlier installation
    Protected,           // the root, home, a system or desktop folder
    NotAFolder,          // a file (or something else) in the way
    OtherInstallation,   // the product is installed in another folder
};

// The state of `folder` (absolute; links resolved here) for `product`, whose
// earlier installation is known by its record or its registry entry.
// `reason` receives why a Protected folder cannot be used, and for
// OtherInstallation the message that names the other folder.
State check(const QString &folder, const QString &product, QString *reason = nullptr);

// Whether the state lets the installation go into the folder as it is.
inline bool canInstallInto(State state)
{
    return state == State::Missing || state == State::Empty || state == State::EarlierInstallation;
}

// The folder offered instead: `folder` followed by the product's name, or,
// when that would be refused too (below a folder of the system, or with a
// line break in its name), the product's folder in ~/Applications.
QString subfolder(const QString &folder, const QString &product);

} // namespace InstallFolder
