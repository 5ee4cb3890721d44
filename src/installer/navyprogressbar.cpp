/*
 * Paints the progress bar itself: a framed button-face background, a navy fill for the done share,
 * and the text drawn twice under two clips, white over the fill and navy over the rest.
 */
#include "installer/navyprogressbar.h"

#include <QPainter>

namespace {
const QColor kNavy(0, 0, 0x80);
}

TNavyProgressBar::TNavyProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(true);
    setMinimumHeight(18);
}

void TNavyProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect();
    painter.fillRect(frame, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    const QRect inner = frame.adjusted(2, 2, -2, -2);
    // Computed in 64 bits so that maximum minus minimum cannot overflow, and the value is clamped
    // to the range. For example, 0 to 200 at 50 with an inner width of 100 fills 25 pixels. An
    // empty range fills nothing.
    const qint64 range = qint64(maximum()) - minimum();
    const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), range);
    const int filled = range > 0 ? int(inner.width() * done / range) : 0;
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    painter.fillRect(bar, kNavy);

    const QString percentage = text();
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, percentage);
    painter.setClipRect(QRect(bar.right() + 1, inner.top(), inner.width() - filled, inner.height()));
    painter.setPen(kNavy);
    painter.drawText(inner, Qt::AlignCenter, percentage);
}
