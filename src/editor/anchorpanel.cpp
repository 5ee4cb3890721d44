#include "editor/anchorpanel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TAnchorPanel::TAnchorPanel(TAnchor anchor, QWidget *parent)
    : QAbstractButton(parent)
    , m_anchor(anchor)
{
    // Checkable so that a screen reader says whether the anchor is set; the
    // state itself only changes through setMember.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

void TAnchorPanel::setMember(bool member)
{
    setChecked(member);
    update();
}

void TAnchorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), member() ? memberColor() : palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
