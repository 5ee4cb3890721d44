#include "platform/pathguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

bool isLink(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Folders of the system, by their resolved path: the root, every folder
// directly in it, and everything below the trees the system and its
// packages own (/etc, /usr with /usr/local, /opt, /var, ...), however deep:
// one rule, so that /etc/Stampelier is refused as /usr/local/Stampelier is.
bool isSystemFolder(const QString &folder)
{
    if (folder == QLatin1String("/"))
        return true;
    if (parentOf(folder) == QLatin1String("/"))
        return true;
    // A home that lies in one of them (root's /root) is still the user's.
    if (PathGuard::isInside(folder, QDir::homePath()) || PathGuard::isInside(folder, PathGuard::resolved(QDir::homePath())))
        return false;
    static const char *const trees[] = {"bin", "boot", "dev", "etc", "lib", "lib32", "lib64", "libx32", "opt",
                                        "proc", "root", "run", "sbin", "snap", "srv", "sys", "usr", "var"};
    const QString top = folder.section(u'/', 1, 1);
    for (const char *tree : trees) {
        if (top == QLatin1String(tree))
            return true;
    }
    return false;
}

QString home()
{
    return PathGuard::resolved(QDir::homePath());
}

} // namespace

namespace PathGuard {

QString resolved(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QString();
    const QString clean = QDir::cleanPath(path);
    // Walk up to the longest part that exists, resolve it, append the rest.
    QString existing = clean;
    QString rest;
    while (existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        rest.prepend(existing.mid(slash));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing; // a dangling link at its end: taken as written
    return QDir::cleanPath(canonical + rest);
}

QString resolvedLeavingLast(const QString &path)
{
    const QString clean = resolved(parentOf(QDir::cleanPath(path)));
    if (clean.isEmpty() || !QDir::isAbsolutePath(path))
        return QString();
    const QString name = QDir::cleanPath(path).section(u'/', -1);
    if (name.isEmpty())
        return clean;
    return clean == QLatin1String("/") ? u'/' + name : clean + u'/' + name;
}

bool isInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix);
}

QString firstLink(const QString &root, const QString &path)
{
    const QString base = QDir::cleanPath(root);
    const QString target = QDir::cleanPath(path);
    if (!isInside(target, base) || target == base)
        return QString();
    const QStringList parts = target.mid(base == QLatin1String("/") ? 1 : base.size() + 1).split(u'/');
    QString current = base == QLatin1String("/") ? QString() : base;
    for (const QString &part : parts) {
        current += u'/' + part;
        if (!exists(current))
            return QString(); // nothing below a missing level exists either
        if (isLink(current))
            return current;
    }
    return QString();
}

QStringList missingLevels(const QString &path)
{
    QStringList levels;
    QString current = QDir::cleanPath(path);
    while (!current.isEmpty() && current != QLatin1String("/") && !exists(current)) {
        levels.prepend(current);
        current = parentOf(current);
    }
    return levels;
}

QString notAProgramFolder(const QString &folder)
{
    // A line break in the folder's name would break the lines of every
    // record and launcher that names it.
    for (const QChar c : folder) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("its name holds a line break or another control character");
    }
    if (folder == QLatin1String("/"))
        return QStringLiteral("it is the root of the file system");
    const QString homeFolder = home();
    if (folder == homeFolder)
        return QStringLiteral("it is your home folder");
    if (isInside(homeFolder, folder))
        return QStringLiteral("it holds your home folder");
    if (isSystemFolder(folder))
        return QStringLiteral("it is a folder of the system");

    // The desktop's own folders, which hold the user's files and every
    // program's settings and data.
    const QStandardPaths::StandardLocation locations[] = {
        QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::MusicLocation,
        QStandardPaths::MoviesLocation, QStandardPaths::PicturesLocation, QStandardPaths::DownloadLocation,
        QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
        QStandardPaths::GenericCacheLocation, QStandardPaths::ApplicationsLocation, QStandardPaths::TempLocation,
    };
    for (const QStandardPaths::StandardLocation location : locations) {
        const QString standard = resolved(QStandardPaths::writableLocation(location));
        if (!standard.isEmpty() && folder == standard)
            return QStringLiteral("it is one of your desktop's own folders");
    }
    if (folder == homeFolder + QLatin1String("/.local"))
        return QStringLiteral("it is one of your desktop's own folders");
    return QString();
}

bool isSystemOrHome(const QString &folder)
{
    const QString homeFolder = home();
    return isSystemFolder(folder) || folder == homeFolder || isInside(homeFolder, folder);
}

} // namespace PathGuard
