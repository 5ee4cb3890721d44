#pragma once

#include "model/brandmerk.h"

#include <QAbstractButton>

// One part of the anchor selector: a flat panel standing for an edge (or the
// centre) of a picture. It is grey while its anchor is in the set and in the
// button colour otherwise. A click, Space while it has the focus, or the
// toggle of an assistive tool only asks for the change (requested); the
// window decides whether the set changes and then shows the outcome with
// setMember.
class TAnchorPanel : public QAbstractButton
{
    Q_OBJECT
public:
    TAnchorPanel(TAnchor anchor, QWidget *parent = nullptr);

    TAnchor anchor() const { return m_anchor; }
    bool member() const { return isChecked(); }
    void setMember(bool member);

    // The panel's colour while its anchor is in the set.
    static QColor memberColor() { return QColor(128, 128, 128); }

    QSize sizeHint() const override { return QSize(16, 16); }

Q_SIGNALS:
    void requested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    TAnchor m_anchor;
    bool m_showing = false;
};
