#pragma once

#include <QString>

// Elapsed time and time left of a batch, as the progress displays (the burn
// window's progress window, `stampel burn`'s bar) show them.

// "m:ss", or "h:mm:ss" from an hour on; rounded to the second.
QString formatDuration(double seconds);

// The files a batch must have finished before its rate says anything about
// the rest.
constexpr int kFilesBeforeEstimate = 3;

// Seconds the rest of a batch of `count` files will take at the rate of the
// `done` files finished in `elapsed` seconds; negative while fewer than
// kFilesBeforeEstimate files (or all, for a smaller batch) are done or no
// time has passed yet.
double estimateSecondsLeft(int done, int count, double elapsed);
