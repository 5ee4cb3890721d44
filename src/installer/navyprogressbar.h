#pragma once

#include <QProgressBar>

// The installer's progress bar: navy on the button-face colour, with the
// percentage in white over the navy part (and in navy over the rest, so it
// stays readable before the bar reaches it).
class TNavyProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit TNavyProgressBar(QWidget *parent = nullptr);

    // Moves the bar on by one step.
    void stepIt() { setValue(value() + 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
