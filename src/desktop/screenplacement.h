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

// The top left corner that keeps a window of outer size `frame` (title bar
// and borders included) at `topLeft` or as near to it as it takes to lie
// inside `screen`; a window larger than the screen keeps its top left
// corner (its title bar and close box) on it.
QPoint keptOnScreen(QPoint topLeft, QSize frame, const QRect &screen);

// Moves `window` as keptOnScreen says, on the screen its middle lies on
// (its parent's screen, or the primary one, when on none).
void keepOnScreen(QWidget *window);
