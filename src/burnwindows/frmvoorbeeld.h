#pragma once

#include <QDialog>
#include <QPointer>

class PictureView;
class QButtonGroup;
class QImage;
class QPushButton;
class QScrollArea;
class QToolButton;
class TSBitmap;

// "Example": the burn window's example picture, the stampel burnt in, at its
// own size or shrunk to fit the window. One window serves the whole run
// (instance()), so the view mode the user chose carries over from one
// picture to the next.
class TfrmVoorbeeld : public QDialog
{
    Q_OBJECT
public:
    enum ViewMode { OriginalSize = 0, FitToWindow = 1 };

    explicit TfrmVoorbeeld(QWidget *parent = nullptr);

    // The program's one preview window, made on first use as a window of
    // the outermost window above `owner` (the main window, which deletes it
    // at the end of the run); later calls return the same window. While it
    // shows a picture it is a window of `owner`'s window (the modal burn
    // window), so that it comes up over that window and takes the mouse
    // and keys; hidden, or when that window goes, it is the outermost
    // window's again.
    static TfrmVoorbeeld *instance(QWidget *owner);

    // Shows a copy of `picture` in the current view mode, centred, and brings
    // the window up (maximized, not modal).
    void ShowPicture(const TSBitmap &picture);
    void ShowPicture(const QImage &picture);

    // Stores the mode, presses its button and sizes the view: its own size,
    // or shrunk by 1 % steps until it lies 30 pixels inside the scroll area
    // both ways (never enlarged). Then centres it.
    void SetViewMode(int mode);
    int viewMode() const { return m_viewMode; }
    // Places the view in the middle of the scroll area; a view larger than
    // the area starts at its top or left edge.
    void CenterPicture();

    // The size the view takes in fit mode: `picture` multiplied by 0.99 as
    // often as needed until it is at most `area` − 30 both ways, then
    // truncated. `steps` receives how many multiplications that took.
    static QSize fitSize(QSize picture, QSize area, int *steps = nullptr);
    // Where a view of `view` is placed in an area of `area`: centred by
    // integer halves, and 0 where that would be less than 1.
    static QPoint centredPosition(QSize view, QSize area);

    // The scroll area's room for the view (without scroll bars) and the view.
    QSize areaSize() const;
    QRect viewGeometry() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void returnToOwner();

    QPointer<QWidget> m_home;  // the outermost window
    QPointer<QWidget> m_host;  // the window it shows a picture for
    PictureView *Image1 = nullptr;
    QWidget *m_canvas = nullptr;   // the scroll area's content, holding the view
    QScrollArea *ScrollBox1 = nullptr;
    QPushButton *btnClose = nullptr;
    QToolButton *btnFit = nullptr;
    QToolButton *btnOriginal = nullptr;
    QButtonGroup *m_modes = nullptr;
    int m_viewMode = OriginalSize;
    // While the window is arriving at its maximized size, the fit follows.
    bool m_opening = false;
};
