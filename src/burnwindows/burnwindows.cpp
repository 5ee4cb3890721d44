/*
 * Helpers shared by the burn windows: the shown name of a mark file, and a plain-text message box
 * titled with the program name.
 */
#include "burnwindows/burnwindows.h"

#include "platform/files.h"


QString stampelDisplayName(const QString &markFile)
{
    QString shown = markFile;
    const QString folder = Files::withSeparator(Files::stampelFolder());
    if (shown.startsWith(folder, Qt::CaseInsensitive))
        shown.remove(0, folder.size());
    const qsizetype slash = shown.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash marks an extension, so a dotted folder name above an
    // extensionless file stays whole.
    if (dot > slash)
        shown.truncate(dot);
    return shown;
}

QMessageBox::StandardButton burnMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                        QMessageBox::StandardButtons buttons, const QString &details)
{
    QMessageBox box(icon, QStringLiteral("Stampelier"), text, buttons, parent);
    // Plain text, so a path holding markup characters shows literally.
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setInformativeText(details);
    return QMessageBox::StandardButton(box.exec());
}
