#pragma once

#include <QIcon>
#include <QString>

// The pictures of the stampel editing windows (the browser's toolbar and
// list icons) are built into the GUI library; a static library's resources
// are only linked when something refers to them, so the windows that use
// them call this first. Calling it again does nothing.
void initEditorResources();

// An icon of the editing windows by its name (as under src/editor/pictures),
// drawn at `size` pixels and twice that for dense screens.
QIcon editorIcon(const QString &name, int size);
