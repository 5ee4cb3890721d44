#include "global_registry.h"

#include "global_files.h"

#include "platform/desktopentries.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The maker's key below HKEY_LOCAL_MACHINE, which holds one subkey per product.
const QString MakerKey = QStringLiteral("SOFTWARE\\Korvel Software\\");
// The system's list of installed programs, below HKEY_LOCAL_MACHINE.
const QString UninstallKey = QStringLiteral("\\software\\microsoft\\windows\\currentversion\\uninstall");
// The folder below the user's programs folder that holds every product group.
const QString ProgramGroupFolder = QStringLiteral("Korvel software");

QString fileNameWithoutExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Deletes `product` below `parent` of HKEY_LOCAL_MACHINE, when the parent
// exists. An empty product name would name the parent itself, which is never
// meant.
void deleteProductBelow(const QString &parent, const QString &product)
{
    if (TrimSpacesAndControls(product).isEmpty())
        return;
    try {
        Registry registry(Registry::LocalMachine);
        if (!registry.openKey(parent, false))
            return;
        registry.closeKey();
        QString key = parent;
        if (!key.endsWith(QLatin1Char('\\')))
            key += QLatin1Char('\\');
        registry.deleteKey(key + product);
    } catch (const StampelError &) {
        // A registry that cannot be written keeps its key; the uninstall goes on.
    }
}

// Whether the command of an "open" action, "<program>" "%1", starts `program`.
bool opensProgram(const QString &command, const QString &program)
{
    if (!command.startsWith(QLatin1Char('"')))
        return false;
    const qsizetype end = command.indexOf(QLatin1Char('"'), 1);
    return end > 1 && QDir::cleanPath(command.mid(1, end - 1)) == QDir::cleanPath(program);
}

} // namespace

QString ReadInstallPath(const QString &product)
{
    try {
        Registry registry(Registry::LocalMachine);
        if (!registry.openKey(MakerKey + product, false))
            return QString();
        return registry.readString(QStringLiteral("Path"));
    } catch (const StampelError &) {
        return QString();
    }
}

void DeleteUninstallEntry(const QString &product)
{
    deleteProductBelow(UninstallKey, product);
}

void DeleteProductKey(const QString &product)
{
    deleteProductBelow(MakerKey, product);
}

void DeleteFileAssociation(const QString &extension, const QString &program)
{
    if (!DesktopEntries::isPlainExtension(extension))
        return;
    const QString fileClass = extension + QStringLiteral("_auto_file");
    try {
        Registry registry(Registry::ClassesRoot);
        if (!registry.openKey(QLatin1Char('.') + extension, false))
            return;
        const bool ours = registry.readString(QString()).compare(fileClass, Qt::CaseInsensitive) == 0;
        registry.closeKey();
        if (!ours || !registry.openKey(fileClass + QStringLiteral("\\Shell\\Open\\Command"), false))
            return;
        const QString command = registry.readString(QString());
        registry.closeKey();
        if (!opensProgram(command, program))
            return;
        registry.deleteKey(QLatin1Char('.') + extension);
        registry.deleteKey(fileClass);
    } catch (const StampelError &) {
        return;
    }
    QFile::remove(DesktopEntries::mimeFolder() + QStringLiteral("/packages/") + fileClass + QStringLiteral(".xml"));
    QFile::remove(Files::withSeparator(DesktopEntries::applicationsFolder()) + fileClass + QStringLiteral(".desktop"));
    DesktopEntries::notifyAssociationsChanged();
}

QString ShortcutFileName(const QString &target)
{
    return fileNameWithoutExtension(target) + QStringLiteral(".desktop");
}

QString ShortcutFolder(const QString &target, ShortcutPlace place)
{
    if (place == ShortcutPlace::Desktop)
        return ShellFolders::desktop();
    const QString programs = ShellFolders::programs();
    const QString group = fileNameWithoutExtension(target);
    if (TrimSpacesAndControls(programs).isEmpty() || group.isEmpty())
        return QString();
    return Files::withSeparator(programs) + ProgramGroupFolder + QLatin1Char('/') + group;
}

void RemoveShortcut(const QString &target, ShortcutPlace place)
{
    const QString folder = ShortcutFolder(target, place);
    if (TrimSpacesAndControls(folder).isEmpty())
        return;
    QFile::remove(Files::withSeparator(folder) + ShortcutFileName(target));
    if (place == ShortcutPlace::ProgramGroup) {
        ClearFolder(folder, false);
        QDir().rmdir(Files::withSeparator(ShellFolders::programs()) + ProgramGroupFolder);
    }
}
