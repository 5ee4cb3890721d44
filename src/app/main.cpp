// Stampelier: the desktop program. Shows the splash, creates the main window
// and the about box, pauses so that the splash is seen, and runs until the
// main window closes.

#include "app/aboutbox.h"
#include "app/frmmain.h"
#include "app/splash.h"
#include "desktop/appresources.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

// Exit status when there is no display to show the windows on.
constexpr int kNoDisplay = 3;

const char kUsage[] =
    "Usage: Stampelier [--help | --version]\n"
    "\n"
    "Opens Stampelier's main window, in which you design stampels (credit lines,\n"
    "rights notices, logos) and burn them into many photographs at once. Other\n"
    "arguments, such as the mark file a file manager passes, are ignored: open\n"
    "stampels with Stampel > Open. The manual opens with F1.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "For scripts, the command-line tool \"stampel\" beside this program works\n"
    "without windows (stampel --help).\n"
    "\n"
    "Exit status: 0 when the program ended normally, 3 when there is no display\n"
    "(neither DISPLAY nor WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set).\n";

// Qt stops the whole process when it finds no display; say so plainly and
// leave with a status a calling script can test.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    // The program takes no arguments; only these two, which people try on
    // any program, are answered.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Stampelier 1.5");
            return 0;
        }
    }
    if (!displayAvailable()) {
        std::fputs("Stampelier: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
        return kNoDisplay;
    }

    QApplication app(argc, argv);
    useStandardIconTheme();
    QApplication::setApplicationName(QStringLiteral("Stampelier"));
    QApplication::setApplicationVersion(QStringLiteral("1.5"));
    QApplication::setOrganizationName(QStringLiteral("Korvel Software"));
    QApplication::setWindowIcon(programIcon());
    // The program ends with its main window, even while the help window is
    // still open.
    QApplication::setQuitOnLastWindowClosed(false);

    (new TfrmSplash)->showAndPaint();
    TfrmMain frmMain;
    QObject::connect(&frmMain, &TfrmMain::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    frmMain.setAboutBox(new TAboutBox(&frmMain));

    // The splash stays on screen a moment; nothing is handled meanwhile, so
    // the user cannot start anything before the main window is there.
    QThread::msleep(2000);

    frmMain.showMaximized();
    frmMain.activateWindow();
    return app.exec();
}
