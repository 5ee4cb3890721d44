#pragma once

#include "model/tsbitmap.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

// The control that stands for the stampel over the editor's example picture.
// At rest it shows `Picture`; while the user drags it with the left button it
// follows the mouse, the grabbed point staying under the pointer, and shows
// a frame with its distances in pixels to the four edges of the example
// picture instead, so the stampel can be placed to the pixel. Its eight edge
// and corner zones (6 × 6 pixels, not drawn) show resize cursors; pressing
// there starts "sizing", which moves and sizes nothing.
//
// The owner places it (its geometry is in the coordinates of the visible part
// of the view), fills `Picture`, and tells it the example picture's size and
// the view's scroll position at the moment it placed it. The owner hears of
// presses before the control takes them (mousePressed) and of releases after
// it has left the dragging state (mouseReleased): the editor's drop handler
// reads the distances there.
//
// From the keyboard: the arrow keys move a focused control by one pixel
// (with Shift by ten), as a drag that ends when the key is let go; the menu
// key or Shift+F10 asks for the context menu (contextMenuRequested).
class TDragObject : public QWidget
{
    Q_OBJECT
public:
    // HandleAt's answer for a point on no zone.
    static constexpr int NoZone = 8;
    // Side of a zone in pixels.
    static constexpr int ZoneSize = 6;

    explicit TDragObject(QWidget *parent = nullptr);

    // The picture shown at rest, at its own size from (0, 0); pixels of its
    // transparent colour are left out when its transparent flag is set.
    const TSBitmap &Picture() const { return m_picture; }
    void setPicture(const TSBitmap &picture);

    // Size of the example picture in pixels.
    int ImageWidth = 0;
    int ImageHeight = 0;
    // The view's scroll position when the owner last placed the control.
    int ScrollX = 0;
    int ScrollY = 0;

    // Distances to the example picture's edges, computed whenever the control
    // shows itself in the dragging state; negative beyond an edge. All 0 from
    // a press until the control first takes the dragging state: a press on a
    // zone leaves them 0.
    int DistLeft() const { return m_distLeft; }
    int DistRight() const { return m_distRight; }
    int DistTop() const { return m_distTop; }
    int DistBottom() const { return m_distBottom; }

    bool Dragging() const { return m_dragging; }
    bool Sizing() const { return m_sizing; }

    // The zone (0 top left, then clockwise to 7 middle of the left edge) that
    // holds (x, y), or NoZone. The first of 0..7 that holds it wins.
    int HandleAt(int x, int y) const;
    // The cursor a zone shows (the hand for NoZone).
    static Qt::CursorShape zoneCursor(int zone);

Q_SIGNALS:
    void mousePressed(TDragObject *sender, Qt::MouseButton button, QPoint position);
    void mouseReleased(TDragObject *sender, Qt::MouseButton button, QPoint position);
    // The menu key or Shift+F10 on the focused control; `position` is its
    // centre.
    void contextMenuRequested(TDragObject *sender, QPoint position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void press(Qt::MouseButton button, QPoint position);
    void moveBy(QPoint offset);
    void release(Qt::MouseButton button, QPoint position);
    void updateDistances();
    void paintDistances(QPainter &painter) const;

    TSBitmap m_picture;
    QImage m_shown; // m_picture as painted, its transparent colour left out
    int m_distLeft = 0;
    int m_distRight = 0;
    int m_distTop = 0;
    int m_distBottom = 0;
    bool m_dragging = false;
    bool m_sizing = false;
    QPoint m_dragStart;
    int m_lastZone = NoZone;
    bool m_keyDrag = false; // the running drag was started by an arrow key
};
