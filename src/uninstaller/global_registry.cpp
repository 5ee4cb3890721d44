#include "global_registry.h"

#include "global_files.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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

} // namespace

QString ReadInstallPath(const QString &product)
{
    try {
        Registry registry(Registry::LocalMachine);
        if (!registry.openKey(QString::fromUtf16(MakerKey) + product, false))
            return QString();
        return registry.readString(QStringLiteral("Path"));
    } catch (const StampelError &) {
        return QString();
    }
}

void DeleteUninstallEntry(const QString &product)
{
    deleteProductBelow(QString::fromUtf16(UninstallKey), product);
}

void DeleteProductKey(const QString &product)
{
    deleteProductBelow(QString::fromUtf16(MakerKey), product);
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
    return Files::withSeparator(programs) + QString::fromUtf16(ProgramGroupFolder) + QLatin1Char('/') + group;
}

void RemoveShortcut(const QString &target, ShortcutPlace place)
{
    const QString folder = ShortcutFolder(target, place);
    if (TrimSpacesAndControls(folder).isEmpty())
        return;
    QFile::remove(Files::withSeparator(folder) + ShortcutFileName(target));
    if (place == ShortcutPlace::ProgramGroup) {
        ClearFolder(folder, false);
        QDir().rmdir(Files::withSeparator(ShellFolders::programs()) + QString::fromUtf16(ProgramGroupFolder));
    }
}
