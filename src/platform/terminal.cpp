#include "platform/terminal.h"

#include <csignal>
#include <initializer_list>

#if defined(__unix__)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int signal)
{
    g_interrupted = 1;
    std::signal(signal, SIG_DFL);
}

} // namespace

namespace Terminal {

bool standardErrorIsTerminal()
{
#if defined(__unix__)
    return isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

int standardErrorColumns()
{
#if defined(__unix__)
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

void catchInterrupt()
{
    // A job scheduler stopping its task (SIGTERM) and a terminal that is
    // closed (SIGHUP) ask for the same as Ctrl+C does: stop, leaving nothing
    // half-done.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, onInterrupt);
}

bool interrupted()
{
    return g_interrupted != 0;
}

} // namespace Terminal
