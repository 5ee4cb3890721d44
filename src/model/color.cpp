/*
 * Converts between stored colours (0x00BBGGRR) and QColor. Window text takes the application
 * palette's colour when a GUI application runs, and black otherwise.
 */
#include "model/color.h"

#include <QGuiApplication>
#include <QPalette>

QColor toQColor(TColor color)
{
    if (color == clWindowText) {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QGuiApplication::palette().color(QPalette::WindowText);
        return QColor(Qt::black);
    }
    return QColor(colorRed(color), colorGreen(color), colorBlue(color));
}

TColor fromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgbColor(rgb.red(), rgb.green(), rgb.blue());
}
