#pragma once

#include "app/frmmain.h"

#include <QSize>
#include <QTest>

#include <memory>

// Makes the main window as the program shows it at start, at a size every
// window a test opens in it fits in, into `window`; whether it came on
// screen. The start-up tip is the test's to switch off in stampel.ini
// first ("[setting]\ntip=0"), or it opens over the window.
inline bool showMainWindow(std::unique_ptr<TfrmMain> &window, QSize size = QSize(900, 600))
{
    window = std::make_unique<TfrmMain>();
    window->resize(size);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}
