#pragma once

#include "app/frmmain.h"
#include "support/files.h"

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

// For test classes whose every test starts the program afresh, in a program
// folder of its own with the start-up tip off:
//
//     class TestX : public QObject, protected MainWindowTest
//     ... init() { newProgramFolder(); }  cleanup() { closeProgram(); }
//     ... a test lays out its files, then makeWindow().
class MainWindowTest
{
protected:
    void newProgramFolder()
    {
        m_folder = std::make_unique<ProgramFolder>();
        writeFile(m_folder->filePath(QStringLiteral("stampel.ini")), "[setting]\ntip=0\n");
    }
    void closeProgram()
    {
        m_window.reset();
        m_folder.reset();
    }
    void makeWindow() { QVERIFY(showMainWindow(m_window)); }

    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<TfrmMain> m_window;
};
