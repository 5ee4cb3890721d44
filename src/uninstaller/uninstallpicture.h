#pragma once

#include <QPixmap>

// The picture on the left of the uninstall window: a photograph with its
// stampel, about to be taken away. Drawn rather than loaded, because the
// window is shown by a copy of the program that has no files beside it.
// `size` is in device-independent pixels; the pixmap carries `devicePixelRatio`.
QPixmap uninstallPicture(const QSize &size, qreal devicePixelRatio);
