/*
 * Paints the uninstall window's picture with QPainter on a transparent pixmap: a rounded gradient
 * backdrop; a turned photograph print with sky, sun, hills and a translucent credit label; and a
 * red badge with a white bar. Positions and sizes are fractions of the logical width and height,
 * so the drawing follows the size asked for.
 */
#include "uninstallpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap uninstallPicture(const QSize &size, qreal devicePixelRatio)
{
    // The pixmap holds physical pixels while drawing uses logical units: a size of 100 by 120 at
    // ratio 2 gives 200 by 240 pixels, painted on as 100 by 120.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    // Backdrop.
    QLinearGradient backdrop(0, 0, 0, h);
    backdrop.setColorAt(0, QColor(0x2b, 0x4a, 0x73));
    backdrop.setColorAt(1, QColor(0x14, 0x24, 0x3d));
    p.setPen(Qt::NoPen);
    p.setBrush(backdrop);
    p.drawRoundedRect(QRectF(0, 0, w, h), 6, 6);

    // A print of a photograph, slightly turned, with its white border.
    p.save();
    // The print's rectangle is centred on this point, half across and 42 percent down, so the turn
    // leaves it in place.
    p.translate(w / 2, h * 0.42);
    p.rotate(-6);
    const QRectF print(-w * 0.36, -h * 0.25, w * 0.72, h * 0.5);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is drawn first, as the print moved 3 right and 4 down in the turned coordinates;
    // the print then hides all but its lower and right edges.
    p.drawRect(print.translated(3, 4));
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.drawRect(print);
    const QRectF photo = print.adjusted(5, 5, -5, -5);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    sky.setColorAt(0, QColor(0x6f, 0xb1, 0xe8));
    sky.setColorAt(1, QColor(0xd8, 0xec, 0xfa));
    p.setBrush(sky);
    p.drawRect(photo);
    // The clip keeps the sun and hills within the photo; restore() below ends it together with the
    // turn.
    p.setClipRect(photo);
    p.setBrush(QColor(0xff, 0xd2, 0x4a));
    p.drawEllipse(QPointF(photo.right() - photo.width() * 0.25, photo.top() + photo.height() * 0.28),
                  photo.width() * 0.1, photo.width() * 0.1);
    QPainterPath far;
    far.moveTo(photo.left(), photo.bottom() - photo.height() * 0.3);
    far.quadTo(photo.left() + photo.width() * 0.3, photo.top() + photo.height() * 0.35,
               photo.left() + photo.width() * 0.65, photo.bottom() - photo.height() * 0.32);
    far.quadTo(photo.right() - photo.width() * 0.15, photo.bottom() - photo.height() * 0.45,
               photo.right(), photo.bottom() - photo.height() * 0.35);
    far.lineTo(photo.bottomRight());
    far.lineTo(photo.bottomLeft());
    p.setBrush(QColor(0x4f, 0x8f, 0x4a));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(photo.left(), photo.bottom() - photo.height() * 0.12);
    near.quadTo(photo.center().x(), photo.bottom() - photo.height() * 0.3, photo.right(),
                photo.bottom() - photo.height() * 0.08);
    near.lineTo(photo.bottomRight());
    near.lineTo(photo.bottomLeft());
    p.setBrush(QColor(0x2f, 0x6b, 0x35));
    p.drawPath(near);

    // The stampel: a credit line burnt into the corner, partly see-through.
    const QRectF stampel(photo.left() + photo.width() * 0.05, photo.bottom() - photo.height() * 0.22,
                         photo.width() * 0.62, photo.height() * 0.17);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRect(stampel);
    QFont font = p.font();
    // The text is 70 percent of the label's height and at least 6 pixels: a 17-pixel label gives
    // int(11.9), so 11-pixel text.
    font.setPixelSize(qMax(6, int(stampel.height() * 0.7)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(stampel, Qt::AlignCenter, QStringLiteral("\u00a9 Stampel"));
    p.restore();

    // The removal: a red badge with a white bar.
    const qreal radius = w * 0.17;
    const QPointF centre(w * 0.72, h * 0.74);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 2.5));
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(centre.x() - radius * 0.55, centre.y() - radius * 0.14, radius * 1.1, radius * 0.28),
                      2, 2);
    return pixmap;
}
