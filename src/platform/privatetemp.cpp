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

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(strerror(code));
}

QString unsafeFolder(const QString &path, const QString &why)
{
    return QStringLiteral("The folder %1 cannot hold temporary files: %2.")
        .arg(QDir::toNativeSeparators(path), why);
}

// A descriptor that closes itself.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Makes the level `name` inside the open folder `parent` (owner-only rights)
// unless it exists, and opens it without following a link. Before anything
// is made inside it, it must be a directory of this user's own; rights it
// grants to others are withdrawn. `path` names it in messages.
int openPrivateLevel(int parent, const QByteArray &name, const QString &path)
{
    if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST)
        throw StampelError(unsafeFolder(path, systemMessage(errno)));
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throw StampelError(unsafeFolder(path, errno == ELOOP || errno == ENOTDIR
                                                  ? QStringLiteral("it is not a folder of its own")
                                                  : systemMessage(errno)));
    }
    struct stat st {};
    QString why;
    if (::fstat(fd, &st) != 0)
        why = systemMessage(errno);
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("it belongs to another user");
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        why = systemMessage(errno);
    if (!why.isEmpty()) {
        ::close(fd);
        throw StampelError(unsafeFolder(path, why));
    }
    return fd;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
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
    // The cache folder itself is the desktop's, wherever it leads; only our
    // own levels below it are made and kept private.
    if (!QDir().mkpath(cache))
        throw StampelError(unsafeFolder(path, systemMessage(errno)));
    const Descriptor cacheFd(::open(QFile::encodeName(cache).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!cacheFd.isOpen())
        throw StampelError(unsafeFolder(path, systemMessage(errno)));
    const Descriptor makerFd(openPrivateLevel(cacheFd.get(), QFile::encodeName(QFileInfo(maker).fileName()), maker));
    const Descriptor tempFd(openPrivateLevel(makerFd.get(), QFile::encodeName(QFileInfo(path).fileName()), path));
    return path;
}

QString copyInto(const QString &folder, const QString &name, const QString &source)
{
    const QString target = QDir::cleanPath(folder) + u'/' + name;
    const auto fail = [&target](const QString &why) {
        return StampelError(QStringLiteral("Unable to write to %1: %2").arg(target, why));
    };
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String(".."))
        throw fail(QStringLiteral("it names no file of its own"));

    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        throw StampelError(QStringLiteral("Unable to read %1: %2")
                               .arg(source, in.exists() ? in.errorString() : QStringLiteral("it is missing")));

    const Descriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isOpen())
        throw fail(systemMessage(errno));
    const QByteArray entry = QFile::encodeName(name);
    // Whatever has the name goes: the entry itself, never what a link there
    // points to. A running copy keeps running from its deleted file.
    if (::unlinkat(dir.get(), entry.constData(), 0) != 0 && errno != ENOENT)
        throw fail(errno == EISDIR || errno == EPERM ? QStringLiteral("a folder is in the way") : systemMessage(errno));
    const Descriptor out(::openat(dir.get(), entry.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (!out.isOpen())
        throw fail(systemMessage(errno));

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QString why;
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            why = in.errorString();
            break;
        }
        if (got == 0)
            break;
        if (!writeAll(out.get(), buffer.constData(), got)) {
            why = systemMessage(errno);
            break;
        }
    }
    if (why.isEmpty() && ::fchmod(out.get(), 0700) != 0)
        why = systemMessage(errno);
    if (!why.isEmpty()) {
        ::unlinkat(dir.get(), entry.constData(), 0);
        throw fail(why);
    }
    return target;
}

} // namespace PrivateTemp
