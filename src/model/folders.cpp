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

bool CreateFolderPath(const QString &path)
{
    // The root plays the part of a drive: it is never created, and a path
    // that is nothing but the root names no folder to make.
    const QString root = QDir::rootPath();
    if (!path.startsWith(root))
        return false;
    QString built = root;
    QString rest = path.mid(root.size());
    if (rest.isEmpty())
        return false;
    bool ok = true;
    while (!rest.isEmpty() && ok) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const qsizetype take = slash < 0 ? rest.size() : slash + 1;
        built += rest.left(take);
        rest.remove(0, take);
        if (!QFileInfo(built).isDir())
            ok = QDir().mkdir(built);
    }
    return ok;
}

QString GetMyPicturesFolder()
{
    Registry registry(Registry::CurrentUser);
    if (!registry.openKey(QStringLiteral("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"), false))
        return QString();
    return registry.readString(QStringLiteral("My Pictures"));
}
