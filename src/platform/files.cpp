/*
 * Carries out the Files facilities with POSIX calls. Names pass between bytes and text through a
 * UTF-8 scheme that keeps every byte, and status from lstat or fstatat is turned into the emulated
 * attribute bits. Files are opened non-blocking and checked with fstat on the same descriptor, so
 * special files are refused without waiting. Listing opens the folder once and looks up each entry
 * relative to that descriptor. The delete and remove helpers check attributes first and never
 * follow a final link.
 */
#include "platform/files.h"

#include <QDir>
#include <QFile>

#include <algorithm>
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
    // "/a/b//" becomes "/a/b", while "/" is kept as it is.
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return Files::encodeName(path.left(end));
}

// The name part of a path, ignoring separators at its end.
QString nameOf(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    // With no slash, lastIndexOf gives -1 and the whole name is kept. For "/a/b/", end is 4 and
    // the slash is at 2, which yields "b"; "/" yields an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

unsigned attributesOf(const QString &name, const struct stat &st, bool followedIsDirectory)
{
    unsigned attributes = 0;
    // For a link, only the target decides Directory, and ReadOnly is never set, since the link's
    // own mode bits say nothing about its target.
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
    // "." and ".." are not marked Hidden even though they start with a dot.
    if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String(".."))
        attributes |= Files::Hidden;
    return attributes;
}

bool linkToDirectory(int dirFd, const char *name)
{
    struct stat target;
    // Flags 0 make fstatat follow the link; a dangling link gives false.
    return fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

bool linkToRegularFile(int dirFd, const char *name)
{
    struct stat target;
    return fstatat(dirFd, name, &target, 0) == 0 && S_ISREG(target.st_mode);
}

QDateTime modifiedOf(const struct stat &st)
{
    // Nanoseconds are cut to milliseconds: 5 s and 999999999 ns give 5999 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    // Empty for a regular file. Callers pass modes from stat or fstat, which follow links.
    return QString();
}

// The length of the valid UTF-8 sequence at `p` (at most `left` bytes), 0
// where none starts: overlong forms, surrogates and code points past
// U+10FFFF are no UTF-8.
int utf8Length(const unsigned char *p, qsizetype left, char32_t *code)
{
    const unsigned char lead = p[0];
    int length;
    char32_t value;
    // 0xC0 and 0xC1 can only start overlong two-byte forms, and leads from 0xF5 up would exceed
    // U+10FFFF. Bytes 0x80..0xBF are continuation bytes and cannot lead.
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off at the end of the name is invalid, so each of its bytes gets escaped on
    // its own.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (p[i] & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, so it is overlong. ED A0 80 decodes to 0xD800, a
    // surrogate. Both are rejected.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF))
        || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return length;
}

} // namespace

namespace Files {

QString decodeName(const QByteArray &name)
{
    QString text;
    text.reserve(name.size());
    const auto *p = reinterpret_cast<const unsigned char *>(name.constData());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size;) {
        char32_t code = 0;
        const int length = utf8Length(p + i, size - i, &code);
        if (length == 0) {
            // ASCII is always valid, so only bytes 0x80..0xFF arrive here: a Latin-1 0xE9 becomes
            // U+DCE9.
            text += QChar(char16_t(0xDC00 | p[i]));
            ++i;
            continue;
        }
        // Code points above U+FFFF take two UTF-16 units in a QString.
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += length;
    }
    return text;
}

QByteArray encodeName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (u < 0x80) {
            bytes += char(u);
        } else if (u >= 0xDC80 && u <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(name.at(i - 1).unicode()))) {
            bytes += char(u & 0xFF); // a byte decodeName() kept
        } else if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            // A valid surrogate pair is encoded as one four-byte sequence, and both units are
            // consumed.
            bytes += QStringView(name).mid(i, 2).toUtf8();
            ++i;
        } else {
            bytes += QStringView(name).mid(i, 1).toUtf8();
        }
    }
    return bytes;
}

QString specialKind(const QString &path)
{
    struct stat st;
    // stat follows a final link, so a link to a pipe reports "a named pipe". A missing path gives
    // an empty result.
    if (path.isEmpty() || stat(nativePath(path).constData(), &st) != 0)
        return QString();
    return kindOf(st.st_mode);
}

bool readRegularFile(const QString &path, qint64 limit, QByteArray *data, QString *error)
{
    const auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.isEmpty())
        return failed(qt_error_string(ENOENT));
    // O_NONBLOCK keeps the open of a named pipe from waiting for a writer.
    const int fd = open(encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(qt_error_string(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // errno is saved before close() can overwrite it.
        const int why = errno;
        close(fd);
        return failed(qt_error_string(why));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return failed(QStringLiteral("%1, not a file").arg(kindOf(st.st_mode)));
    }
    // Refused before anything is allocated: with a limit of 1000, a file of 2000 bytes fails at
    // once.
    if (st.st_size > limit) {
        close(fd);
        return failed(QStringLiteral("larger than %1 bytes").arg(limit));
    }
    // Read up to one byte past the limit: a file that grows meanwhile is
    // still refused rather than read without end.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (true) {
        // A full buffer grows to twice its size plus 4096, capped at limit + 1. For a file whose
        // stat size is 0 and a limit of 65536, the buffer goes from 1 to 4098, then to 12292
        // bytes.
        if (got == bytes.size()) {
            if (got > limit)
                break;
            bytes.resize(std::min<qint64>(limit + 1, qint64(got) * 2 + 4096));
        }
        const ssize_t n = read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // The descriptor is still non-blocking here, so EAGAIN is retried like EINTR.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            const int reason = errno;
            close(fd);
            return failed(qt_error_string(reason));
        }
        if (n == 0)
            break;
        got += n;
    }
    close(fd);
    // More than `limit` bytes arrived, so the file grew past the limit while it was read.
    if (got > limit)
        return failed(QStringLiteral("larger than %1 bytes").arg(limit));
    bytes.truncate(got);
    if (data)
        *data = bytes;
    return true;
}

bool createFolderPath(const QString &path, QString *error)
{
    const auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Absolute and cleaned, so levels are walked from the top: "/a/b/c" tries "/a", then "/a/b",
    // then "/a/b/c".
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    qsizetype at = 0;
    while (at < clean.size()) {
        qsizetype slash = clean.indexOf(QLatin1Char('/'), at + 1);
        if (slash < 0)
            slash = clean.size();
        const QString level = clean.left(slash);
        at = slash;
        // The root itself is never created.
        if (level.isEmpty() || level == QLatin1String("/"))
            continue;
        const QByteArray native = encodeName(level);
        struct stat st;
        // stat follows links, so a link to a folder counts as an existing level.
        if (stat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return failed(QStringLiteral("%1: %2").arg(level, qt_error_string(ENOTDIR)));
            continue;
        }
        // EEXIST is accepted because another process may create the level between the stat and the
        // mkdir.
        if (mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
            return failed(QStringLiteral("%1: %2").arg(level, qt_error_string(errno)));
    }
    return true;
}

void syncFolder(const QByteArray &nativeFolder)
{
    const int fd = open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

unsigned attributes(const QString &path, bool *exists)
{
    const QByteArray native = nativePath(path);
    struct stat st;
    // lstat reports a final link itself, not its target.
    const bool found = !path.isEmpty() && lstat(native.constData(), &st) == 0;
    if (exists)
        *exists = found;
    if (!found)
        return 0;
    // The target is looked up only for a link, to mark a link to a folder as Directory.
    return attributesOf(nameOf(path), st, S_ISLNK(st.st_mode) && linkToDirectory(AT_FDCWD, native.constData()));
}

QList<Entry> list(const QString &folder, bool followLink)
{
    QList<Entry> entries;
    if (folder.isEmpty())
        return entries;
    // With followLink false, O_NOFOLLOW makes the open fail on a link, so no entries are listed.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = open(nativePath(folder).constData(), flags);
    if (fd < 0)
        return entries;
    // Once fdopendir succeeds, closedir closes fd as well; on failure, fd is still ours to close.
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
        // Looking up relative to fd keeps the entries inside the folder that was opened, and the
        // lookup describes a link itself.
        if (fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished while listing
        Entry entry;
        entry.name = decodeName(QByteArray(item->d_name));
        entry.path = prefix + entry.name;
        entry.attributes = attributesOf(entry.name, st, S_ISLNK(st.st_mode) && linkToDirectory(fd, item->d_name));
        entry.regularFile = S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && linkToRegularFile(fd, item->d_name));
        // For a link, lstat's size is the link's own length, not its target's.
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
    const int fd = open(encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(qt_error_string(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return failed(QStringLiteral("not a regular file"));
    }
    // Blocking is restored once the file is known to be regular, so later reads wait for data
    // normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return failed(file.errorString());
    }
    return true;
}

bool isWritable(const QString &path)
{
    const QByteArray native = encodeName(path);
    struct stat st;
    // stat follows a link, so the target's mode bits and access are checked.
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
    // Links never carry ReadOnly, so a link is always attempted; only a file with its owner's
    // write bit cleared is refused.
    if (!exists || (attrs & ReadOnly))
        return false;
    // unlink() never removes a folder and removes a link itself.
    return unlink(nativePath(path).constData()) == 0;
}

bool removeFolder(const QString &path)
{
    bool exists = false;
    const unsigned attrs = attributes(path, &exists);
    // A link to a folder carries both Directory and ReparsePoint and is unlinked, because rmdir
    // does not remove a link. rmdir fails on a folder that is not empty.
    if (!exists || !(attrs & Directory) || (attrs & ReadOnly))
        return false;
    const QByteArray name = nativePath(path);
    if (attrs & ReparsePoint)
        return unlink(name.constData()) == 0;
    return rmdir(name.constData()) == 0;
}

QString withSeparator(const QString &path)
{
    // An empty path stays empty, so a relative name appended to it does not turn into one under
    // "/".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool sameName(const QString &a, const QString &b)
{
    // Paths are cleaned first, so "a//b/" and "A/B" compare equal.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

} // namespace Files
