#include "editor/dragobject.h"

#include "model/tsfont.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The distance labels are drawn at 8 points, as a pixel size at 96 dots per
// inch like every size the program draws.
constexpr int kLabelPoints = 8;

// The top left corner of each zone, for a control of width w and height h;
// the corners lie 5 pixels in from the far edges, the middles 2 pixels before
// the halves (rounded toward zero).
QPoint zoneOrigin(int zone, int w, int h)
{
    switch (zone) {
    case 0: return {0, 0};
    case 1: return {w / 2 - 2, 0};
    case 2: return {w - 5, 0};
    case 3: return {w - 5, h / 2 - 2};
    case 4: return {w - 5, h - 5};
    case 5: return {w / 2 - 2, h - 5};
    case 6: return {0, h - 5};
    case 7: return {0, h / 2 - 2};
    default: return {};
    }
}

// A picture as QPainter draws it, with its transparent colour left out.
QImage shownImage(const TSBitmap &picture)
{
    if (picture.isEmpty())
        return QImage();
    if (!picture.transparent())
        return picture.toImage();
    QImage image = picture.image().convertToFormat(QImage::Format_ARGB32);
    const TColor key = picture.transparentColor();
    const QRgb keyRgb = qRgb(colorRed(key), colorGreen(key), colorBlue(key));
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == keyRgb)
                row[x] = 0;
        }
    }
    return image;
}

} // namespace

TDragObject::TDragObject(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The cursor follows the zones as the mouse passes over them.
    setMouseTracking(true);
    // Reached with Tab: a click is a drag, and leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Stampel"));
    setAccessibleDescription(QStringLiteral("Drag to place the stampel, or move it with the arrow keys "
                                            "(Shift for ten pixels at a time)"));
}

void TDragObject::setPicture(const TSBitmap &picture)
{
    m_picture.Assign(picture);
    m_shown = shownImage(m_picture);
    update();
}

int TDragObject::HandleAt(int x, int y) const
{
    for (int zone = 0; zone < NoZone; ++zone) {
        const QPoint origin = zoneOrigin(zone, width(), height());
        if (x >= origin.x() && x <= origin.x() + ZoneSize - 1 && y >= origin.y() && y <= origin.y() + ZoneSize - 1)
            return zone;
    }
    return NoZone;
}

Qt::CursorShape TDragObject::zoneCursor(int zone)
{
    switch (zone) {
    case 0:
    case 4: return Qt::SizeFDiagCursor;
    case 2:
    case 6: return Qt::SizeBDiagCursor;
    case 1:
    case 5: return Qt::SizeVerCursor;
    case 3:
    case 7: return Qt::SizeHorCursor;
    default: return Qt::PointingHandCursor;
    }
}

// --- mouse ------------------------------------------------------------------

void TDragObject::press(Qt::MouseButton button, QPoint position)
{
    // The distances belong to one drag: a press that turns out to be sizing
    // must not hand the owner those of an earlier drag.
    m_distLeft = m_distRight = m_distTop = m_distBottom = 0;
    Q_EMIT mousePressed(this, button, position);
    if (button != Qt::LeftButton)
        return;
    // Only a press where the hand shows drags; on a zone it sizes, as the
    // cursor told the user.
    if (m_lastZone == NoZone) {
        m_dragStart = position;
        m_dragging = true;
        updateDistances();
        update();
    } else {
        m_sizing = true;
    }
}

void TDragObject::moveBy(QPoint offset)
{
    // Not kept inside the picture: beyond its edges the distances go negative.
    move(pos() + offset);
    updateDistances();
    update();
}

void TDragObject::release(Qt::MouseButton button, QPoint position)
{
    const bool repaint = m_dragging;
    m_sizing = false;
    m_dragging = false;
    m_keyDrag = false;
    if (repaint)
        update();
    Q_EMIT mouseReleased(this, button, position);
}

void TDragObject::mousePressEvent(QMouseEvent *event)
{
    if (m_keyDrag) // the keyboard's drag ends before the mouse starts one
        release(Qt::LeftButton, rect().center());
    press(event->button(), event->position().toPoint());
}

void TDragObject::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!m_sizing) {
        m_lastZone = HandleAt(position.x(), position.y());
        setCursor(zoneCursor(m_lastZone));
    }
    if (m_dragging && !m_keyDrag && position != m_dragStart)
        moveBy(position - m_dragStart);
}

void TDragObject::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_keyDrag)
        return;
    release(event->button(), event->position().toPoint());
}

// --- keyboard ----------------------------------------------------------------

void TDragObject::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10 stands in for the menu key on keyboards without one.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        Q_EMIT contextMenuRequested(this, rect().center());
        return;
    }
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPoint offset;
    switch (event->key()) {
    case Qt::Key_Left: offset = {-step, 0}; break;
    case Qt::Key_Right: offset = {step, 0}; break;
    case Qt::Key_Up: offset = {0, -step}; break;
    case Qt::Key_Down: offset = {0, step}; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (m_sizing || (m_dragging && !m_keyDrag)) // the mouse holds the control
        return;
    if (!m_dragging) {
        // A drag by keyboard is a drag grabbed at the centre: the owner sees
        // the same press, moves and release as from the mouse.
        m_keyDrag = true;
        m_lastZone = NoZone;
        press(Qt::LeftButton, rect().center());
        if (!m_dragging) {
            m_keyDrag = false;
            return;
        }
    }
    moveBy(offset);
}

void TDragObject::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat sends releases of its own; the drag ends with the last.
    if (m_keyDrag && !event->isAutoRepeat()) {
        release(Qt::LeftButton, rect().center());
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TDragObject::focusOutEvent(QFocusEvent *event)
{
    if (m_keyDrag)
        release(Qt::LeftButton, rect().center());
    QWidget::focusOutEvent(event);
}

void TDragObject::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-button press has already reached the owner; only the keyboard's
    // request is passed on here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        Q_EMIT contextMenuRequested(this, rect().center());
    event->accept();
}

// --- painting ----------------------------------------------------------------

void TDragObject::updateDistances()
{
    m_distLeft = x() + ScrollX;
    m_distTop = y() + ScrollY;
    m_distRight = ImageWidth - x() - width() - ScrollX;
    m_distBottom = ImageHeight - y() - height() - ScrollY;
}

void TDragObject::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_dragging) {
        // Exactly the picture: the owner shows the focus around it.
        if (!m_shown.isNull())
            painter.drawImage(0, 0, m_shown);
        return;
    }
    // A frame of the outermost pixels; the example shows through inside.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    paintDistances(painter);
}

void TDragObject::paintDistances(QPainter &painter) const
{
    QFont labelFont = font();
    labelFont.setPixelSize(mulDiv(kLabelPoints, 96, 72));
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);
    const int w = width();
    const int h = height();
    const int lHeight = metrics.height(); // the text height of "L": one line

    const auto label = [&](int distance, auto place) {
        const QString text = QString::number(distance);
        const int tw = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        const QPoint at = place(tw, th);
        // A white box with a black ring one pixel around the text, one more
        // below it.
        painter.fillRect(QRect(at.x() - 1, at.y() - 1, tw + 2, th + 3), Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(at.x() - 1, at.y() - 1, tw + 1, th + 2));
        painter.save();
        painter.setClipRect(QRect(at.x(), at.y(), tw, th));
        painter.drawText(QRect(at.x(), at.y(), tw, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter.restore();
    };
    label(m_distLeft, [&](int, int) { return QPoint(2, h / 2 - lHeight / 2); });
    label(m_distTop, [&](int tw, int) { return QPoint(w / 2 - tw / 2, 2); });
    label(m_distRight, [&](int tw, int) { return QPoint(w - tw - 2, h / 2 - lHeight / 2); });
    label(m_distBottom, [&](int tw, int th) { return QPoint(w / 2 - tw / 2, h - th - 2); });
}
