#include "installer/silentinstall.h"

#include "installer/directoryobject.h"
#include "installer/installrunner.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QTextStream>

int runSilentInstall(const QString &scriptPath, const QString &folder, QTextStream &errors)
{
    // Without a script the windows would install nothing and call it a
    // success; a script run by an administrator must say so instead.
    if (!QFileInfo(scriptPath).isFile()) {
        errors << "setup: no install script " << scriptPath << Qt::endl;
        return 1;
    }

    TInstallRunner runner;
    runner.setOnScriptError([&errors](const QString &message) { errors << message << Qt::endl; });
    runner.LoadScript(scriptPath);

    const QString chosen = folder.isNull() ? runner.offeredFolder() : folder;
    const QString installDir = TInstallRunner::normalizedFolder(chosen);
    if (installDir.isEmpty()) {
        errors << "setup: no installation directory: the script offers none; give one with --dir" << Qt::endl;
        return 1;
    }
    if (!QFileInfo(installDir).isDir() && !TDirectoryObject(installDir).Create()) {
        errors << QStringLiteral("Can't create directory %1.").arg(installDir) << Qt::endl;
        return 1;
    }
    runner.SetInstallDir(installDir);

    try {
        runner.InstallFiles();
        runner.CreateShortCuts();
        runner.UpdateRegister();
    } catch (const StampelError &error) {
        errors << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
