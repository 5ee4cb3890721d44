#pragma once

#include <QAbstractScrollArea>
#include <QRect>

class TSBitmap;

// The scrollable view of an editor window: the example picture at its own
// size with its top left at the scroll origin, and the stampel's extent as a
// dotted rectangle on top. The stampel control lies on the viewport, placed
// by the editor in the coordinates of the visible part.
//
// Only the part of the picture that is exposed is drawn, straight from the
// picture's rows, so a picture of many megapixels scrolls and repaints as
// fast as a small one. The mouse wheel does nothing here.
class TExampleView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TExampleView(QWidget *parent = nullptr);

    // The picture shown; owned by the caller and valid while shown. Null
    // or empty shows no picture. Call again after the picture changed.
    void setPicture(const TSBitmap *picture);
    // The picture's size, or the viewport's when no picture is shown (the
    // area the stampel is placed in).
    QSize placementArea() const;

    // The rectangle drawn one pixel outside `outline` (in picture
    // coordinates): dotted black, or solid in the highlight colour to show
    // that the stampel has the keyboard focus. An empty one draws none.
    void setOutline(const QRect &outline, bool highlighted = false);
    QRect outline() const { return m_outline; }
    // Where the stampel lies (in picture coordinates): one reaching past the
    // picture's right or bottom edge makes the view scroll that far.
    void setMarkRect(const QRect &mark);

    int scrollX() const;
    int scrollY() const;
    void setScrollX(int value);
    void setScrollY(int value);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // The size of a window around the whole picture: this view's frame
    // around the picture's size.
    QSize sizeAround(QSize picture) const;

Q_SIGNALS:
    // The scroll position changed, or the viewport changed its size.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateScrollRanges();
    QSize scrollExtent(const QRect &mark) const;

    const TSBitmap *m_picture = nullptr;
    QRect m_outline;
    QRect m_mark;
    bool m_highlighted = false;
};
