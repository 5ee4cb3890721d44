#include "global_registry.h"

#include "global_files.h"

#include "platform/desktopentries.h"
#include "platform/error.h"
#include "platform/registry.h"

#include <QDir>

namespace {

// The maker's key below HKEY_LOCAL_MACHINE, which holds one subkey per product.
const QString MakerKey = QStringLiteral("SOFTWARE\\Korvel Software\\");
// The system's list of installed programs, below HKEY_LOCAL_MACHINE.
const QString UninstallKey = QStringLiteral("\\software\\microsoft\\windows\\currentversion\\uninstall");

// Deletes `product` below `parent` of HKEY_LOCAL_MACHINE, when the parent
// exists. An empty product name would name the parent itself, which is never
// meant.
void deleteProductBelow(const QString &parent, const QString &product)
{
    if (TrimSpacesAndControls(product).isEmpty())
        return;
    Registry registry(Registry::LocalMachine);
    if (!registry.openKey(parent, false))
        return;
    registry.closeKey();
    QString key = parent;
    if (!key.endsWith(QLatin1Char('\\')))
        key += QLatin1Char('\\');
    registry.deleteKey(key + product);
}

// Whether the command of an "open" action, "<program>" "%1", starts
// `program`. Compared whole, as the installer writes it: the program's path
// may itself hold quotes.
bool opensProgram(const QString &command, const QString &program)
{
    const QString suffix = QStringLiteral("\" \"%1\"");
    if (!command.startsWith(QLatin1Char('"')) || !command.endsWith(suffix))
        return false;
    const QString written = command.mid(1, command.size() - 1 - suffix.size());
    return !written.isEmpty() && QDir::cleanPath(written) == QDir::cleanPath(program);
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

bool ProductKeyExists(const QString &product)
{
    try {
        return Registry(Registry::LocalMachine).keyExists(MakerKey + product);
    } catch (const StampelError &) {
        return false;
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
}
