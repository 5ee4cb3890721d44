#pragma once

#include <QPixmap>

// The small pictures of the installer's windows: a tile in the blue of the
// background with a white sign on it, drawn at any size (and for the screen's
// pixel density) instead of shipped as files.
namespace InstallerPicture {

enum Sign {
    Folder,   // choosing where to install
    Shortcut, // links and registry entries being made
};

QPixmap tile(Sign sign, int size, qreal devicePixelRatio = 1.0);

} // namespace InstallerPicture
