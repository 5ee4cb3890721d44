#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `act` on the next modal window that comes up (the dialog under test
// runs its own event loop in exec()), polling every 10 ms for up to 5 s.
inline void whenModal(std::function<void(QWidget *)> act, int triesLeft = 500)
{
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            act(modal);
        else if (triesLeft > 0)
            whenModal(std::move(act), triesLeft - 1);
    });
}
