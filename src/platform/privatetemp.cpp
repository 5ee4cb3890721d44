#include "privatetemp.h"

#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString unsafeFolder(const QString &path, const QString &why)
{
    return QStringLiteral("The folder %1 cannot hold temporary files: %2.")
        .arg(QDir::toNativeSeparators(path), why);
}

// Creates one level with owner-only rights; an existing entry is left for
// the caller to check.
bool makeLevel(const QString &path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

// Checks the folder through a descriptor opened without following a link, so
// that what is checked and what is tightened are one and the same directory.
void checkPrivate(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throw StampelError(unsafeFolder(path, errno == ELOOP || errno == ENOTDIR
                                                  ? QStringLiteral("it is not a folder of its own")
                                                  : QString::fromLocal8Bit(strerror(errno))));
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    QString why;
    if (!ok)
        why = QString::fromLocal8Bit(strerror(errno));
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("it belongs to another user"), ok = false;
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        why = QString::fromLocal8Bit(strerror(errno)), ok = false;
    ::close(fd);
    if (!ok)
        throw StampelError(unsafeFolder(path, why));
}

} // namespace

namespace PrivateTemp {

QString location()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache + QStringLiteral("/Korvel Software/Temp"));
}

QString folder()
{
    const QString path = location();
    const QString maker = QFileInfo(path).path();
    const QString cache = QFileInfo(maker).path();
    if (!QDir::isAbsolutePath(path))
        throw StampelError(unsafeFolder(path, QStringLiteral("its place is not an absolute path")));
    // The cache folder itself is the desktop's; only our own levels are made private.
    if (!QDir().mkpath(cache) || !makeLevel(maker) || !makeLevel(path))
        throw StampelError(unsafeFolder(path, QString::fromLocal8Bit(strerror(errno))));
    checkPrivate(maker);
    checkPrivate(path);
    return path;
}

} // namespace PrivateTemp
