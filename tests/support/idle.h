#pragma once

// Lets the program run as it does between a user's actions: at least
// `atLeastMs` milliseconds of its event loop, ending only after the loop has
// twice been about to wait for more events after that time. Timers due by
// then have run, and the work done when the program is idle (the windows'
// enabled states) has seen their results, however late a loaded machine
// fires them. Gives up after five seconds.
void letProgramIdle(int atLeastMs = 25);
