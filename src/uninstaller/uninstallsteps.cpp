#include "uninstallsteps.h"

#include "global_files.h"
#include "global_registry.h"

#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

namespace Uninstall {

QString product() { return QStringLiteral("Stampelier"); }
QString mainProgramFile() { return QStringLiteral("Stampelier"); }
QString uninstallerFile() { return QStringLiteral("UnInstall"); }
QString manualFile() { return QStringLiteral("Stampelier Manual"); }

QString message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::RemovedAlready:
        return QStringLiteral("Stampelier has been removed already.");
    case Outcome::Uninstalled:
        break;
    }
    return QStringLiteral("Stampelier has been uninstalled");
}

bool canClearProgramFolder(const QString &folder)
{
    if (!QDir::isAbsolutePath(folder))
        return false;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    if (canonical == QFileInfo(QDir::rootPath()).canonicalFilePath()
        || canonical == QFileInfo(QDir::homePath()).canonicalFilePath())
        return false;
    bool exists = false;
    const unsigned attributes = Files::attributes(Files::withSeparator(folder) + mainProgramFile(), &exists);
    return exists && !(attributes & Files::Directory);
}

Outcome run()
{
    const QString path = TrimSpacesAndControls(ReadInstallPath(product()));
    if (path.isEmpty())
        return Outcome::RemovedAlready;

    DeleteUninstallEntry(product());

    // The registry value ends in a separator as the installer writes it; one
    // written without still names the same folder.
    const QString folder = Files::withSeparator(path);
    RemoveShortcut(folder + mainProgramFile(), ShortcutPlace::ProgramGroup);
    RemoveShortcut(folder + uninstallerFile(), ShortcutPlace::ProgramGroup);
    RemoveShortcut(folder + manualFile(), ShortcutPlace::ProgramGroup);
    RemoveShortcut(folder + mainProgramFile(), ShortcutPlace::Desktop);

    DeleteProductKey(product());
    // The association of mark files would otherwise go on offering a program
    // that is no longer there.
    DeleteFileAssociation(QStringLiteral("bmk"), folder + mainProgramFile());

    if (canClearProgramFolder(path))
        ClearFolder(path, true);
    return Outcome::Uninstalled;
}

} // namespace Uninstall
