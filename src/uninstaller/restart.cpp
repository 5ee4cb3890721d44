/*
 * Moves the uninstaller out of its folder before it runs. mustRestart compares the two folders,
 * and restartFrom copies the program into the temporary one and starts the copy detached, turning
 * each failure into false with its reason.
 */
#include "restart.h"

#include "platform/error.h"
#include "platform/privatetemp.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace Restart {

namespace {

QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A missing path has no canonical form, so its cleaned absolute path stands in and missing
    // folders compare by spelling.
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

} // namespace

bool mustRestart(const QString &runningFolder, const QString &tempFolder)
{
    return canonicalOrClean(runningFolder) != canonicalOrClean(tempFolder);
}

QString copyProgram(const QString &program, const QString &folder, QString *error)
{
    try {
        return PrivateTemp::copyInto(folder, QFileInfo(program).fileName(), program);
    } catch (const StampelError &failure) {
        if (error)
            *error = failure.message();
        return QString();
    }
}

bool restartFrom(const QString &program, const QString &folder, QString *error)
{
    const QString copy = copyProgram(program, folder, error);
    if (copy.isEmpty())
        return false;
    if (QProcess::startDetached(copy, {}, folder))
        return true;
    if (error)
        *error = QStringLiteral("Unable to start %1").arg(copy);
    return false;
}

} // namespace Restart
