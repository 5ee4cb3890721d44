#include "model/imagefiles.h"

#include "platform/files.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>

bool DeleteFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = Files::withSeparator(path);
    // A link is never listed through: what it points to is not ours to
    // delete. Removing the folder then removes the link itself.
    if (!(Files::attributes(folder) & Files::ReparsePoint)) {
        const QList<Files::Entry> entries = Files::list(folder, false);
        for (const Files::Entry &entry : entries) {
            if (entry.isPlainFolder())
                DeleteFolder(entry.path);
        }
        // Folders fail here; read-only files stay.
        for (const Files::Entry &entry : entries)
            Files::deleteFile(entry.path);
    }
    return Files::removeFolder(folder);
}

bool CreateFolderPath(const QString &path, QString *error)
{
    // The root plays the part of a drive: it is never created, and a path
    // that is nothing but the root names no folder to make.
    const QString root = QDir::rootPath();
    if (!path.startsWith(root) || path.size() == root.size()) {
        if (error)
            *error = QStringLiteral("%1: not a full folder path").arg(path);
        return false;
    }
    return Files::createFolderPath(path, error);
}

QString GetMyPicturesFolder()
{
    Registry registry(Registry::CurrentUser);
    if (!registry.openKey(QStringLiteral("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"), false))
        return QString();
    return registry.readString(QStringLiteral("My Pictures"));
}
