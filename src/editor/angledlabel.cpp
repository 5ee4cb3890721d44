/*
 * Draws a QLabel's text turned in quarter turns. m_upright keeps the unturned size; setTurns swaps
 * the widget's width and height on odd turns, and paintEvent rotates the painter about the middle
 * and draws into the upright rectangle, using fittedFont to shrink the font until the text fits.
 */
#include "editor/angledlabel.h"

#include <QFontMetricsF>
#include <QPainter>

TAngledLabel::TAngledLabel(const QString &text, QSize upright, QWidget *parent)
    : QLabel(text, parent)
    , m_upright(upright)
{
    setFixedSize(m_upright);
}

void TAngledLabel::setTurns(int turns)
{
    // The double modulo keeps negatives in range: -1 gives ((-1 % 4) + 4) % 4 = 3.
    m_turns = ((turns % 4) + 4) % 4;
    setFixedSize(m_turns % 2 ? m_upright.transposed() : m_upright);
    update();
}

QFont TAngledLabel::fittedFont() const
{
    QFont fitted = font();
    // Two pixels of width stay free; the height check on the next lines allows four pixels more
    // than the label.
    const QSizeF room(m_upright.width() - 2, m_upright.height());
    qreal size = fitted.pointSizeF() > 0 ? fitted.pointSizeF() : fitted.pixelSize();
    const bool points = fitted.pointSizeF() > 0;
    // Shrinks by a tenth each step, at most 40 steps and not below size 1; pixel sizes are rounded
    // down but kept at least 1.
    for (int step = 0; step < 40 && size > 1; ++step) {
        const QRectF ink = QFontMetricsF(fitted).boundingRect(text());
        if (ink.width() <= room.width() && QFontMetricsF(fitted).height() <= room.height() + 4)
            break;
        size *= 0.9;
        if (points)
            fitted.setPointSizeF(size);
        else
            fitted.setPixelSize(qMax(1, int(size)));
    }
    return fitted;
}

void TAngledLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(fittedFont());
    painter.setPen(palette().color(foregroundRole()));
    // Turn about the middle, then draw the upright text centred there.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(90.0 * m_turns);
    const QRectF upright(-m_upright.width() / 2.0, -m_upright.height() / 2.0, m_upright.width(), m_upright.height());
    painter.drawText(upright, Qt::AlignCenter, text());
}
