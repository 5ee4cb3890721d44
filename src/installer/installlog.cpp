/*
 * Records files before they are written and names the system's error reason.
 */
#include "installer/installlog.h"

#include "platform/installmanifest.h"

#include <QtGlobal>

#include <cerrno>

QString systemReason()
{
    const int code = errno;
    return code != 0 ? qt_error_string(code) : QStringLiteral("the system gave no reason");
}

void TInstallLog::aboutToWrite(const QString &path, const QByteArray &bytes)
{
    // A path written twice stays listed once; its hashes are replaced.
    if (!files.contains(path))
        files.append(path);
    hashes.insert(path, {InstallManifest::hashOf(bytes)});
    if (recordBeforeWriting)
        recordBeforeWriting();
}
