#include "privatetemp.h"

#include "error.h"
#include "safefile.h"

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
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String(".."))
        throw StampelError(QStringLiteral("Unable to write to %1: it names no file of its own").arg(target));

    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        throw StampelError(QStringLiteral("Unable to read %1: %2")
                               .arg(source, in.exists() ? in.errorString() : QStringLiteral("it is missing")));

    // Written as every file is: a fresh temporary file renamed over the
    // name, so a link planted there is replaced, never followed, and a
    // running earlier copy keeps running from its own, now nameless, file.
    // An earlier copy is ours to replace, whatever its permissions.
    SafeFile out(target);
    out.setPermissions(0700);
    out.setReplacesReadOnly(true);
    out.begin();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0)
            throw StampelError(QStringLiteral("Unable to read %1: %2").arg(source, in.errorString()));
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            break; // commit() throws with the reason
    }
    out.commit();
    return target;
}

} // namespace PrivateTemp
