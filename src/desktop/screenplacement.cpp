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
