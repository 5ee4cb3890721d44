#include "editor/exampleview.h"

#include "model/tsbitmap.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The part `area` of `picture` as a QImage over the picture's own rows, with
// no copy: valid while the picture is unchanged.
QImage viewOf(const TSBitmap &picture, const QRect &area)
{
    const uchar *first = picture.scanLine(area.top());
    if (!picture.isPalette())
        return QImage(first + area.left() * 3, area.width(), area.height(), picture.bytesPerLine(),
                      QImage::Format_BGR888);
    // Palette pictures hold one index per byte whatever their depth.
    QImage view(first + area.left(), area.width(), area.height(), picture.bytesPerLine(), QImage::Format_Indexed8);
    QList<QRgb> table = picture.palette();
    table.resize(256, qRgb(0, 0, 0));
    view.setColorTable(table);
    return view;
}

} // namespace

TExampleView::TExampleView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setAccessibleName(QStringLiteral("Example picture"));
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
    // Drawn from the picture's rows in paintEvent; nothing for Qt to fill
    // first where the picture covers the viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

void TExampleView::setPicture(const TSBitmap *picture)
{
    m_picture = picture && !picture->isEmpty() ? picture : nullptr;
    updateScrollRanges();
    viewport()->update();
}

QSize TExampleView::placementArea() const
{
    if (m_picture)
        return QSize(m_picture->width(), m_picture->height());
    return viewport()->size();
}

void TExampleView::setOutline(const QRect &outline, bool highlighted)
{
    if (outline == m_outline && highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    // The ring lies one pixel outside the rectangle on every side.
    const QPoint origin(scrollX(), scrollY());
    if (!m_outline.isEmpty())
        viewport()->update(m_outline.adjusted(-1, -1, 1, 1).translated(-origin));
    m_outline = outline;
    if (!m_outline.isEmpty())
        viewport()->update(m_outline.adjusted(-1, -1, 1, 1).translated(-origin));
}

void TExampleView::setMarkRect(const QRect &mark)
{
    if (mark == m_mark)
        return;
    const bool extentChanged = scrollExtent(m_mark) != scrollExtent(mark);
    m_mark = mark;
    if (extentChanged)
        updateScrollRanges();
}

// A stampel reaching past the picture's right or bottom edge can be
// scrolled to, ring and all. (One past the left or top edge would need the
// scroll origin left of the picture.)
QSize TExampleView::scrollExtent(const QRect &mark) const
{
    QSize extent = m_picture ? QSize(m_picture->width(), m_picture->height()) : QSize();
    if (m_picture && !mark.isEmpty())
        extent = extent.expandedTo(QSize(mark.right() + 2, mark.bottom() + 2));
    return extent;
}

int TExampleView::scrollX() const
{
    return horizontalScrollBar()->value();
}

int TExampleView::scrollY() const
{
    return verticalScrollBar()->value();
}

void TExampleView::setScrollX(int value)
{
    horizontalScrollBar()->setValue(value);
}

void TExampleView::setScrollY(int value)
{
    verticalScrollBar()->setValue(value);
}

bool TExampleView::canScrollHorizontally() const
{
    return horizontalScrollBar()->maximum() > 0;
}

bool TExampleView::canScrollVertically() const
{
    return verticalScrollBar()->maximum() > 0;
}

QSize TExampleView::sizeAround(QSize picture) const
{
    const int frame = 2 * frameWidth();
    return picture + QSize(frame, frame);
}

void TExampleView::updateScrollRanges()
{
    const QSize picture = scrollExtent(m_mark);
    // Scroll bars take room of their own: a picture that fits the view
    // without them needs none, even while they are still shown.
    QSize visible = viewport()->size();
    const QSize most = maximumViewportSize();
    if (picture.width() <= most.width() && picture.height() <= most.height())
        visible = most;
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setPageStep(visible.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, qMax(0, picture.width() - visible.width()));
    verticalScrollBar()->setRange(0, qMax(0, picture.height() - visible.height()));
}

void TExampleView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    const QPoint origin(scrollX(), scrollY());
    QRect pictureArea; // in viewport coordinates
    if (m_picture) {
        pictureArea = QRect(-origin, QSize(m_picture->width(), m_picture->height())) & exposed;
        if (!pictureArea.isEmpty())
            painter.drawImage(pictureArea.topLeft(), viewOf(*m_picture, pictureArea.translated(origin)));
    }
    // Around a picture smaller than the view: the window's own colour.
    const QRegion rest = QRegion(exposed) - QRegion(pictureArea);
    for (const QRect &part : rest)
        painter.fillRect(part, palette().color(QPalette::Window));

    if (!m_outline.isEmpty()) {
        if (m_highlighted) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        } else {
            QPen dotted(Qt::black, 1);
            dotted.setDashPattern({3, 3}); // 3 pixels on, 3 off
            painter.setPen(dotted);
        }
        painter.setBrush(Qt::NoBrush);
        const QRect ring = m_outline.adjusted(-1, -1, 1, 1).translated(-origin);
        painter.drawRect(ring.adjusted(0, 0, -1, -1));
    }
}

void TExampleView::scrollContentsBy(int, int)
{
    viewport()->update();
    Q_EMIT viewChanged();
}

void TExampleView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
    Q_EMIT viewChanged();
}

void TExampleView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

bool TExampleView::viewportEvent(QEvent *event)
{
    // The wheel is taken and does nothing, over the picture and over the
    // stampel alike.
    if (event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool TExampleView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
