#include "platform/safefile.h"

#include "platform/error.h"
#include "platform/files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes smaller than kDirectWrite are gathered, up to kBufferSize, before
// they reach the system: the GIF and PNG writers hand over a few bytes at a
// time. The buffer is only taken once such a write comes, and given back by
// finishWriting(): taken before a picture's decoder takes its large buffers
// and kept while the next picture is read, it would split the memory that
// picture could reuse.
constexpr qsizetype kBufferSize = 64 * 1024;
constexpr qsizetype kDirectWrite = 16 * 1024;
// The longest part of the destination's name kept in the temporary name,
// which must stay within the system's 255 bytes.
constexpr qsizetype kNameBytesKept = 200;

QString systemReason(int error)
{
    return qt_error_string(error);
}

// The folder part of a native path ("." when it has none) and its name.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

SafeFile::SafeFile(const QString &path)
    : m_path(path), m_nativePath(Files::encodeName(path))
{
    // Written on one thread and committed on another: no thread's event
    // loop has any business with it.
    moveToThread(nullptr);
}

SafeFile::~SafeFile()
{
    discard();
}

void SafeFile::setPermissions(unsigned mode)
{
    m_mode = mode & 07777;
    m_hasMode = true;
}

void SafeFile::fail(const QString &reason)
{
    discard();
    throw StampelError(QStringLiteral("Unable to write to %1: %2").arg(m_path, reason));
}

// What may stand at the name: nothing, a file its owner may write, or a
// link (which is replaced). A folder is no place for a file, and a
// read-only file stays as it is, whoever asks. Empty when the name may be
// written, else why not.
QString SafeFile::destinationProblem() const
{
    struct stat st;
    if (lstat(m_nativePath.constData(), &st) != 0)
        return QString();
    if (S_ISDIR(st.st_mode))
        return systemReason(EISDIR);
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR) && !m_replacesReadOnly)
        return QStringLiteral("the file is read-only");
    return QString();
}

// A fresh name beside the destination for its temporary file, in the same
// folder so that the rename stays on one file system and is atomic.
QByteArray SafeFile::temporaryName() const
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray candidate = folderOf(m_nativePath) + "/." + nameOf(m_nativePath).left(kNameBytesKept) + '.';
    for (int i = 0; i < 8; ++i)
        candidate += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return candidate + ".tmp";
}

// O_EXCL and O_NOFOLLOW make sure the file is a new one of our own and not
// something that was waiting under that name. -1 with errno set on failure.
int SafeFile::createTemporary(QByteArray &name) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = temporaryName();
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file m_fd a fresh name. linkat() through /proc needs no
// privilege; AT_EMPTY_PATH is for a system without /proc mounted.
bool SafeFile::linkUnnamed(QByteArray &name) const
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = temporaryName();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0
            || (errno == ENOENT && ::linkat(m_fd, "", AT_FDCWD, candidate.constData(), AT_EMPTY_PATH) == 0)) {
            name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

void SafeFile::begin()
{
    discard();
    m_failure.clear();
    if (m_path.isEmpty())
        fail(QStringLiteral("no file name"));
    const QString problem = destinationProblem();
    if (!problem.isEmpty())
        fail(problem);

    unsigned mode = m_mode;
    bool hasMode = m_hasMode;
    struct stat st;
    if (!hasMode && lstat(m_nativePath.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 0777;
        hasMode = true;
    }

    // A file without a name in the destination's folder where the file
    // system has them (O_TMPFILE): a process killed while it writes leaves
    // nothing anyone sees. It gets its name only once complete.
#ifdef O_TMPFILE
    m_fd = ::open(folderOf(m_nativePath).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
    if (m_fd < 0) {
        // Elsewhere a hidden temporary file, removed when the write fails.
        const int fd = createTemporary(m_temporary);
        if (fd < 0)
            fail(systemReason(errno));
        m_fd = fd;
    }
    if (hasMode && fchmod(m_fd, mode) != 0)
        fail(systemReason(errno));
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool SafeFile::writeOut(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_failure = systemReason(errno);
            setErrorString(m_failure);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SafeFile::flushBuffer()
{
    const bool ok = writeOut(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

qint64 SafeFile::readData(char *, qint64)
{
    return -1;
}

qint64 SafeFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || !m_failure.isEmpty()) {
        if (m_failure.isEmpty())
            setErrorString(QStringLiteral("the file is not open"));
        return -1;
    }
    if (m_buffer.size() + size > kBufferSize && !flushBuffer())
        return -1;
    if (size >= kDirectWrite && m_buffer.isEmpty()) {
        if (!writeOut(data, size))
            return -1;
    } else {
        if (m_buffer.capacity() < kBufferSize)
            m_buffer.reserve(kBufferSize);
        m_buffer.append(data, size);
    }
    return size;
}

void SafeFile::finishWriting()
{
    if (m_fd >= 0 && m_failure.isEmpty())
        flushBuffer();
    m_buffer = QByteArray();
}

void SafeFile::commit()
{
    if (m_fd < 0)
        fail(m_failure.isEmpty() ? QStringLiteral("the file is not open") : m_failure);
    if (!m_failure.isEmpty() || !flushBuffer())
        fail(m_failure);
    // The data must be on the disk before the name points to them, or a
    // crash could leave the name holding an empty file.
    if (fdatasync(m_fd) != 0)
        fail(systemReason(errno));
    const QString problem = destinationProblem();
    if (!problem.isEmpty())
        fail(problem);
    if (m_temporary.isEmpty()) {
        // A file without a name is linked under a fresh one (a link can
        // replace no name), which the rename then moves over the name: it
        // shows for no longer than that.
        if (!linkUnnamed(m_temporary))
            fail(systemReason(errno));
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(systemReason(errno));
    // rename() replaces whatever entry has the name, a link included, in
    // one step; it never follows the link.
    if (::rename(m_temporary.constData(), m_nativePath.constData()) != 0)
        fail(systemReason(errno));
    m_temporary.clear();
    m_buffer.clear();
    QIODevice::close();
    // The new name itself must reach the disk, or a power cut could bring
    // back the old file (or none) after the burn said it was written.
    Files::syncFolder(folderOf(m_nativePath));
}

void SafeFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

namespace SafeWrite {

namespace {

void write(SafeFile &file, const QByteArray &data)
{
    file.begin();
    file.write(data);
    file.commit();
}

} // namespace

void writeFile(const QString &path, const QByteArray &data)
{
    SafeFile file(path);
    write(file, data);
}

void writeFile(const QString &path, const QByteArray &data, unsigned mode)
{
    SafeFile file(path);
    file.setPermissions(mode);
    write(file, data);
}

} // namespace SafeWrite
