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
    connect(this, &QAbstractButton::clicked, this, &TAnchorPanel::requested);
    // Assistive tools toggle a checkable button instead of clicking it: the
    // state goes back to what the set says, and the wish is passed on.
    connect(this, &QAbstractButton::toggled, this, [this] {
        if (m_showing)
            return;
        m_showing = true;
        setChecked(!isChecked());
        m_showing = false;
        Q_EMIT requested();
    });
}

void TAnchorPanel::setMember(bool member)
{
    m_showing = true;
    setChecked(member);
    m_showing = false;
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
