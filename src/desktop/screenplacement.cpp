/*
 * Works out window positions as plain arithmetic on rectangles, and wraps each calculation in a
 * function that picks a screen for a widget and moves it there. Centring uses the screen's whole
 * geometry, while keeping a window on screen uses its available geometry and the window's outer
 * frame.
 */
#include "desktop/screenplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint centredOnScreen(QSize window, const QRect &screen)
{
    return {screen.x() + screen.width() / 2 - window.width() / 2,
            screen.y() + screen.height() / 2 - window.height() / 2};
}

void centreOnScreen(QWidget *window)
{
    const QWidget *parent = window->parentWidget();
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(centredOnScreen(window->size(), screen->geometry()));
}

QPoint keptOnScreen(QPoint topLeft, QSize frame, const QRect &screen)
{
    // qMin first pulls back a window that runs past the far edge, then qMax wins when the window
    // is wider than the screen: a frame 2000 wide at x 100 on a screen 1920 wide gives qMin(100,
    // -80) = -80, then qMax(0, -80) = 0.
    const int x = qMax(screen.left(), qMin(topLeft.x(), screen.x() + screen.width() - frame.width()));
    const int y = qMax(screen.top(), qMin(topLeft.y(), screen.y() + screen.height() - frame.height()));
    return {x, y};
}

void keepOnScreen(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->parentWidget() ? window->parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPoint place = keptOnScreen(frame.topLeft(), frame.size(), screen->availableGeometry());
    // The move is added to pos() as a difference, so the window shifts by exactly the needed
    // amount whatever pos() measures from; an unchanged place causes no move.
    if (place != frame.topLeft())
        window->move(window->pos() + (place - frame.topLeft()));
}
