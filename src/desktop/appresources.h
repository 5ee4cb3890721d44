#pragma once

#include <QIcon>

// The pictures the program's own windows show (tip picture, about photograph,
// program icon) are built into the GUI library. A static library's resources
// are only linked when something refers to them, so every window that uses
// them calls this first; calling it again does nothing.
void initAppResources();

// The program icon in every size it is drawn at (16 to 256 pixels).
QIcon programIcon();

// Icons for message boxes and toolbars from the desktop's icon theme, or from
// Adwaita, Debian's standard theme, where the desktop names none; buttons
// without icons where the theme has none for them. Called once the
// application object exists.
void useStandardIconTheme();
