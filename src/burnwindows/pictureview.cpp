/*
 * Paints a held QImage in one of two ways. At the widget's own size it copies just the exposed
 * rectangle; at any other size it draws a smoothly scaled pixmap, which is cached and dropped by
 * setPicture.
 */
#include "burnwindows/pictureview.h"

#include <QPaintEvent>
#include <QPainter>

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_scaled = QPixmap();
    update();
}

void PictureView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    if (size() == m_picture.size()) {
        // At its own size only the exposed part is drawn: a large photo
        // scrolls without converting it whole.
        painter.drawImage(event->rect(), m_picture, event->rect());
        return;
    }
    // Size in device pixels: a 400 × 300 widget at ratio 2 needs an 800 × 600 pixmap, and setting
    // the ratio on it makes drawPixmap place it at logical size.
    const QSize device = size() * devicePixelRatio();
    if (m_scaled.size() != device) {
        m_scaled = QPixmap::fromImage(m_picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatio());
    }
    painter.drawPixmap(0, 0, m_scaled);
}
