/*
 * Numbers logo pictures from one atomic counter, so each gets its own revision, and sets a new
 * stampel's default font.
 */
#include "model/stampelsettings.h"

#include <atomic>

namespace {
std::atomic<quint64> lastRevision{0};
} // namespace

StampelLogo::StampelLogo(const TSBitmap &picture)
    : picture(picture)
    , revision(++lastRevision)
{
}

StampelSettings::StampelSettings()
{
    font.name = QStringLiteral("Times New Roman");
    font.color = clWindowText;
    font.style = 0;
}

TColor drawnColor(TColor color)
{
    return fromQColor(toQColor(color));
}
