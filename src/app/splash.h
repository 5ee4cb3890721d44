#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

// The splash window shown while the program starts: borderless, on top of
// the other windows, showing "logo.jpg" from the program folder. It closes
// and destroys itself at the first tick of its 2000 ms timer, which runs from
// creation; the program's start pauses without handling events, so the tick
// comes once the event loop runs. Use:
//
//     (new TfrmSplash)->showAndPaint();
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    // The window's size when there is no logo.
    static constexpr QSize DesignSize{575, 471};
    static constexpr int CloseAfterMs = 2000;

    explicit TfrmSplash(QWidget *parent = nullptr);

    // Where the window stands on `screen`: the picture's size + 2 each way
    // (the design size when `picture` is empty), centred with integer halves.
    static QRect windowGeometry(QSize picture, const QRect &screen);

    // Shows the window and paints it at once, before any event loop runs.
    void showAndPaint();

    // The logo as loaded; null when "logo.jpg" is missing or unreadable.
    const QPixmap &picture() const { return m_picture; }

private:
    void loadLogo();
    void Timer1Timer();

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QTimer *Timer1 = nullptr;
    QPixmap m_picture;
};
