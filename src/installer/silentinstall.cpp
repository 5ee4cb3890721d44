#include "installer/silentinstall.h"

#include "installer/directoryobject.h"
#include "installer/installfolder.h"
#include "installer/installrunner.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// What a stopped installation leaves, so that it can be cleaned up by hand.
void listLeftInPlace(const TInstallRunner &runner, QTextStream &errors)
{
    const QStringList written = runner.writtenSoFar();
    if (written.isEmpty())
        return;
    errors << "setup: the installation stopped; these were made and are left in place:" << Qt::endl;
    for (const QString &path : written)
        errors << "  " << path << Qt::endl;
}

} // namespace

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

    // The uninstaller empties the program folder: it must be the
    // installation's own. Without windows there is nobody to ask, so a
    // folder that holds other files is refused rather than taken.
    QString reason;
    const InstallFolder::State state = InstallFolder::check(installDir, runner.product(), &reason);
    const QString subfolder = InstallFolder::subfolder(installDir, runner.Title());
    if (state == InstallFolder::State::Protected) {
        errors << QStringLiteral("setup: can not install into %1: %2; give a folder of its own with --dir, such as %3")
                      .arg(installDir, reason, subfolder)
               << Qt::endl;
        return 1;
    }
    if (state == InstallFolder::State::OtherInstallation) {
        errors << "setup: " << reason << Qt::endl;
        return 1;
    }
    if (state == InstallFolder::State::HoldsOtherFiles) {
        errors << QStringLiteral("setup: %1 already holds files that were not installed with %2, and uninstalling "
                                 "would leave them behind; give an empty or new folder with --dir, such as %3")
                      .arg(installDir, runner.Title(), subfolder)
               << Qt::endl;
        return 1;
    }

    QStringList created;
    if (!QFileInfo(installDir).isDir() && !TDirectoryObject(installDir).Create(&created)) {
        errors << QStringLiteral("Can't create directory %1.").arg(installDir) << Qt::endl;
        return 1;
    }
    runner.recordCreatedFolders(created);
    runner.SetInstallDir(installDir);

    try {
        runner.InstallFiles();
        runner.CreateShortCuts();
        runner.UpdateRegister();
    } catch (const StampelError &error) {
        errors << error.message() << Qt::endl;
        listLeftInPlace(runner, errors);
        return 1;
    }
    for (const QString &note : runner.notes())
        errors << note << Qt::endl;
    for (const QString &problem : runner.problems())
        errors << problem << Qt::endl;
    if (!runner.problems().isEmpty()) {
        errors << "setup: installed into " << runner.InstallDir()
               << ", but not everything could be set up (see above)" << Qt::endl;
        return 1;
    }
    return 0;
}
