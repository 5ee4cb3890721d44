#include "platform/files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path as the system calls take it: without separators at its end, which
// would make them follow a final link.
QByteArray nativePath(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return QFile::encodeName(path.left(end));
}

// The name part of a path, ignoring separators at its end.
QString nameOf(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

unsigned attributesOf(const QString &name, const struct stat &st, bool followedIsDirectory)
{
    unsigned attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        attributes |= Files::ReparsePoint;
        if (followedIsDirectory)
            attributes |= Files::Directory;
    } else {
        if (S_ISDIR(st.st_mode))
            attributes |= Files::Directory;
        if (!(st.st_mode & S_IWUSR))
            attributes |= Files::ReadOnly;
    }
    if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String(".."))
        attributes |= Files::Hidden;
    return attributes;
}

bool linkToDirectory(int dirFd, const char *name)
{
    struct stat target;
    return fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

bool linkToRegularFile(int dirFd, const char *name)
{
    struct stat target;
    return fstatat(dirFd, name, &target, 0) == 0 && S_ISREG(target.st_mode);
}

QDateTime modifiedOf(const struct stat &st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

} // namespace

namespace Files {

unsigned attributes(const QString &path, bool *exists)
{
    const QByteArray native = nativePath(path);
    struct stat st;
    const bool found = !path.isEmpty() && lstat(native.constData(), &st) == 0;
    if (exists)
        *exists = found;
    if (!found)
        return 0;
    return attributesOf(nameOf(path), st, S_ISLNK(st.st_mode) && linkToDirectory(AT_FDCWD, native.constData()));
}

QList<Entry> list(const QString &folder, bool followLink)
{
    QList<Entry> entries;
    if (folder.isEmpty())
        return entries;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = open(nativePath(folder).constData(), flags);
    if (fd < 0)
        return entries;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return entries;
    }
    const QString prefix = withSeparator(folder);
    while (const dirent *item = readdir(dir)) {
        if (qstrcmp(item->d_name, ".") == 0 || qstrcmp(item->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished while listing
        Entry entry;
        entry.name = QFile::decodeName(item->d_name);
        entry.path = prefix + entry.name;
        entry.attributes = attributesOf(entry.name, st, S_ISLNK(st.st_mode) && linkToDirectory(fd, item->d_name));
        entry.regularFile = S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && linkToRegularFile(fd, item->d_name));
        entry.size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
        entry.modified = modifiedOf(st);
        entries.append(entry);
    }
    closedir(dir);
    return entries;
}

bool openRegularFile(QFile &file, const QString &path, QString *error, QIODevice::OpenMode mode)
{
    const auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.isEmpty())
        return failed(qt_error_string(ENOENT));
    // Without O_NONBLOCK, opening a named pipe waits until something writes
    // into it.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(qt_error_string(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return failed(QStringLiteral("not a regular file"));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return failed(file.errorString());
    }
    return true;
}

bool isWritable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || stat(native.constData(), &st) != 0)
        return false;
    // access() alone lets a privileged user write anything; the owner's
    // write bit is what the read-only attribute stands for.
    return (st.st_mode & S_IWUSR) && access(native.constData(), W_OK) == 0;
}

bool deleteFile(const QString &path)
{
    bool exists = false;
    const unsigned attrs = attributes(path, &exists);
    if (!exists || (attrs & ReadOnly))
        return false;
    // unlink() never removes a folder and removes a link itself.
    return unlink(nativePath(path).constData()) == 0;
}

bool removeFolder(const QString &path)
{
    bool exists = false;
    const unsigned attrs = attributes(path, &exists);
    if (!exists || !(attrs & Directory) || (attrs & ReadOnly))
        return false;
    const QByteArray name = nativePath(path);
    if (attrs & ReparsePoint)
        return unlink(name.constData()) == 0;
    return rmdir(name.constData()) == 0;
}

QString withSeparator(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool sameName(const QString &a, const QString &b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

} // namespace Files
