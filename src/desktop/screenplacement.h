#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top left corner that centres a window of `window` size on `screen`:
// left = screen width div 2 − window width div 2, top likewise, with integer
// halves (toward zero), offset by the screen's own top left corner.
QPoint centredOnScreen(QSize window, const QRect &screen);

// Moves `window` to the middle of its screen (of its parent's screen when it
// has a parent, else the primary screen).
void centreOnScreen(QWidget *window);
