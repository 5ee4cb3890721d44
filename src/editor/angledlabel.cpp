#include "editor/angledlabel.h"

#include <QPainter>

TAngledLabel::TAngledLabel(const QString &text, QSize upright, QWidget *parent)
    : QLabel(text, parent)
    , m_upright(upright)
{
    setFixedSize(m_upright);
}

void TAngledLabel::setTurns(int turns)
{
    m_turns = ((turns % 4) + 4) % 4;
    setFixedSize(m_turns % 2 ? m_upright.transposed() : m_upright);
    update();
}

void TAngledLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // Turn about the middle, then draw the upright text centred there.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(90.0 * m_turns);
    const QRectF upright(-m_upright.width() / 2.0, -m_upright.height() / 2.0, m_upright.width(), m_upright.height());
    painter.drawText(upright, Qt::AlignCenter, text());
}
