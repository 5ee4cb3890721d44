#include "support/idle.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void letProgramIdle(int atLeastMs)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    int waits = 0;
    // The first wait after the time is up comes before the timers then due
    // are run; the second comes after them and after what they set off.
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(),
                                             &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
                                                 if (clock.elapsed() >= atLeastMs && ++waits == 2)
                                                     loop.quit();
                                             });
    // Keeps the loop turning while nothing else wakes it.
    QTimer ticker;
    ticker.start(5);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
}
