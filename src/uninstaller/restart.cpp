#include "restart.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace Restart {

namespace {

QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

} // namespace

bool mustRestart(const QString &runningFolder, const QString &tempFolder)
{
    return canonicalOrClean(runningFolder) != canonicalOrClean(tempFolder);
}

QString copyProgram(const QString &program, const QString &folder)
{
    QFile source(program);
    if (!source.open(QIODevice::ReadOnly))
        return QString();

    // Written beside and renamed over the old copy: an executable that is
    // running cannot be opened for writing, but it can be replaced.
    const QString target = Files::withSeparator(folder) + QFileInfo(program).fileName();
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return QString();
    constexpr qint64 chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(chunk);
        if (bytes.isEmpty() || copy.write(bytes) != bytes.size()) {
            copy.cancelWriting();
            break;
        }
    }
    if (!copy.commit())
        return QString();
    if (!QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser))
        return QString();
    return target;
}

bool restartFrom(const QString &program, const QString &folder)
{
    const QString copy = copyProgram(program, folder);
    return !copy.isEmpty() && QProcess::startDetached(copy, {}, folder);
}

} // namespace Restart
