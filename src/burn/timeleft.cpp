/*
 * Formats durations as clock text and estimates a batch's remaining time from its average time per
 * finished file.
 */
#include "burn/timeleft.h"

#include <algorithm>

QString formatDuration(double seconds)
{
    // Negative input counts as zero, and adding 0.5 rounds to the nearest second, so 59.5 shows as
    // 1:00.
    const qint64 s = qint64(std::max(0.0, seconds) + 0.5);
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

double estimateSecondsLeft(int done, int count, double elapsed)
{
    if (done < std::min(kFilesBeforeEstimate, count) || done <= 0 || elapsed <= 0)
        return -1;
    // For example, 6 files done in 30 s out of 20 gives 5 s × 14 left = 70 s.
    return elapsed / done * std::max(0, count - done);
}
