#pragma once

#include <QLabel>

// A label whose text is turned in quarter turns, clockwise, as a stampel is
// turned: turn 1 reads from top to bottom, 2 upside down, 3 from bottom to
// top. A quarter-turned label swaps its width and height, so that its text
// keeps the room it had upright.
class TAngledLabel : public QLabel
{
    Q_OBJECT
public:
    // `upright` is the label's size at turn 0.
    TAngledLabel(const QString &text, QSize upright, QWidget *parent = nullptr);

    int turns() const { return m_turns; }
    // 0 to 3; other values count modulo 4.
    void setTurns(int turns);
    // The label's font, made smaller where the text would not fit in the
    // upright size (a font the system substitutes runs wider): the text is
    // drawn whole rather than clipped.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_upright;
    int m_turns = 0;
};
