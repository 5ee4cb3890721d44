#include "platform/filecopy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace FileCopy {

bool copyReplacing(const QString &source, const QString &destination)
{
    const QFileInfo sourceInfo(source);
    // Only regular files: a folder is not copied, and reading a pipe or a
    // device would hang or never end.
    if (!sourceInfo.isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;

    QTemporaryFile out(QFileInfo(destination).absolutePath() + QLatin1String("/.install-XXXXXX"));
    if (!out.open())
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            return false;
    }
    if (!out.flush())
        return false;
    out.setPermissions(sourceInfo.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    out.close();

    // rename(2) replaces the destination, a link there included, in one step.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(out.fileName()).toStdString(),
                            QFile::encodeName(destination).toStdString(), error);
    if (error)
        return false;
    out.setAutoRemove(false);
    return true;
}

} // namespace FileCopy
