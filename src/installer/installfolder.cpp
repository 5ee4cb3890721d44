#include "installer/installfolder.h"

#include "installer/installrunner.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/files.h"
#include "platform/installmanifest.h"
#include "platform/pathguard.h"

#include <QDir>
#include <QFileInfo>

namespace InstallFolder {

State check(const QString &folder, const QString &product, QString *reason)
{
    const QString resolved = PathGuard::resolved(folder);
    const QString why = PathGuard::notAProgramFolder(resolved);
    if (!why.isEmpty()) {
        if (reason)
            *reason = why;
        return State::Protected;
    }
    // One installation per product: another one elsewhere would be left
    // without a record, and could never be removed.
    const QString other = TInstallRunner::otherInstallation(product, resolved);
    if (!other.isEmpty()) {
        if (reason)
            *reason = TInstallRunner::otherInstallationMessage(product, other);
        return State::OtherInstallation;
    }
    bool exists = false;
    const unsigned attributes = Files::attributes(resolved, &exists);
    if (!exists)
        return State::Missing;
    if (!(attributes & Files::Directory))
        return State::NotAFolder;
    if (Files::list(resolved).isEmpty())
        return State::Empty;
    const QString record = InstallManifest::location(product);
    if (!record.isEmpty() && QFileInfo::exists(record)) {
        try {
            if (InstallManifest::load(record).installFolder() == resolved)
                return State::EarlierInstallation;
        } catch (const StampelError &) {
            // A record that cannot be read proves nothing about the folder.
        }
    }
    // The record is lost, but the registry still names this folder as the
    // product's: installing again records the installation anew (this is
    // what the uninstaller advises when it finds no record).
    Registry registry(Registry::LocalMachine);
    if (registry.openKey(QStringLiteral("SOFTWARE\\Korvel Software\\") + product, false)
        && QDir::cleanPath(registry.readString(QStringLiteral("Path"))) == resolved)
        return State::EarlierInstallation;
    return State::HoldsOtherFiles;
}

QString subfolder(const QString &folder, const QString &product)
{
    const QString name = product.isEmpty() ? QStringLiteral("Stampelier") : product;
    const QString inside = QDir::cleanPath(folder + u'/' + name);
    // Only a folder that would be accepted is offered: below a folder of
    // the system every subfolder is the system's too, and the user's own
    // folder for programs is offered instead.
    if (PathGuard::notAProgramFolder(PathGuard::resolved(inside)).isEmpty())
        return inside;
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/Applications/") + name);
}

} // namespace InstallFolder
