/*
 * Gives the user's desktop, applications and pictures folders as the writable locations
 * QStandardPaths reports, and looks one of them up by name.
 */
#include "platform/shellfolders.h"

#include <QStandardPaths>

namespace ShellFolders {

QString desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString programs()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString pictures()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// Names are matched whole, ignoring case: "my pictures" gives the pictures folder, and "Pictures"
// gives an empty string.
QString byName(const QString &name)
{
    if (name.compare(QLatin1String("Desktop"), Qt::CaseInsensitive) == 0)
        return desktop();
    if (name.compare(QLatin1String("Programs"), Qt::CaseInsensitive) == 0)
        return programs();
    if (name.compare(QLatin1String("My Pictures"), Qt::CaseInsensitive) == 0)
        return pictures();
    return QString();
}

} // namespace ShellFolders
