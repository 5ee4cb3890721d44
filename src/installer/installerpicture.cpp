/*
 * Draws the installer's tile pictures. tile fills a rounded square with a gradient, black at the
 * bottom and blue at the top, then draws the chosen sign in white and dark blue in the middle. All
 * drawing uses logical units; the pixmap is scaled by the device pixel ratio, so a high-density
 * screen gets a sharp picture.
 */
#include "installer/installerpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace InstallerPicture {

namespace {

void drawFolder(QPainter &painter, const QRectF &area)
{
    const qreal w = area.width();
    const qreal h = area.height();
    QPainterPath folder;
    // The folder outline has a tab along its top left, and every coordinate is a fraction of the
    // sign area.
    folder.moveTo(area.left(), area.top() + h * 0.15);
    folder.lineTo(area.left() + w * 0.38, area.top() + h * 0.15);
    folder.lineTo(area.left() + w * 0.48, area.top() + h * 0.28);
    folder.lineTo(area.right(), area.top() + h * 0.28);
    folder.lineTo(area.right(), area.bottom() - h * 0.1);
    folder.lineTo(area.left(), area.bottom() - h * 0.1);
    folder.closeSubpath();
    painter.fillPath(folder, Qt::white);
    // A dark-blue bar across the folder marks the edge of its front.
    painter.fillRect(QRectF(area.left() + w * 0.06, area.top() + h * 0.36, w * 0.88, h * 0.04), QColor(0, 0, 0x80));
}

void drawShortcut(QPainter &painter, const QRectF &area)
{
    const qreal w = area.width();
    const qreal h = area.height();
    // A page with the bent arrow of a link on it.
    painter.fillRect(QRectF(area.left() + w * 0.12, area.top(), w * 0.76, h), Qt::white);
    // The pen is never thinner than 1.5. For a 40 tile the sign area is 24 wide, so the pen is
    // 2.64.
    QPen pen(QColor(0, 0, 0x80), qMax<qreal>(1.5, w * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath arrow;
    arrow.moveTo(area.left() + w * 0.32, area.top() + h * 0.85);
    arrow.quadTo(area.left() + w * 0.32, area.top() + h * 0.4, area.left() + w * 0.68, area.top() + h * 0.4);
    painter.drawPath(arrow);
    QPainterPath head;
    head.moveTo(area.left() + w * 0.52, area.top() + h * 0.22);
    head.lineTo(area.left() + w * 0.7, area.top() + h * 0.4);
    head.lineTo(area.left() + w * 0.52, area.top() + h * 0.58);
    painter.drawPath(head);
}

} // namespace

QPixmap tile(Sign sign, int size, qreal devicePixelRatio)
{
    // With a size of 40 and a ratio of 2, the pixmap has 80×80 pixels but is drawn in 40×40 units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF bounds(0, 0, size, size);
    QLinearGradient blue(bounds.bottomLeft(), bounds.topLeft());
    blue.setColorAt(0, Qt::black);
    blue.setColorAt(1, QColor(0, 0, 253));
    QPainterPath rounded;
    // The half-pixel inset keeps the antialiased edge inside the pixmap; the corner radius is 12
    // percent, which is 4.8 for a size of 40.
    rounded.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), size * 0.12, size * 0.12);
    painter.fillPath(rounded, blue);

    // The sign area is inset 20 percent on each side; for a size of 40 it runs from 8 to 32,
    // giving a 24×24 area.
    const QRectF signArea = bounds.adjusted(size * 0.2, size * 0.2, -size * 0.2, -size * 0.2);
    // Any value other than Folder draws the shortcut sign.
    if (sign == Folder)
        drawFolder(painter, signArea);
    else
        drawShortcut(painter, signArea);
    return pixmap;
}

} // namespace InstallerPicture
