#include "uninstallsteps.h"

#include "global_files.h"
#include "global_registry.h"

#include "platform/desktopentries.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/installmanifest.h"
#include "platform/pathguard.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Uninstall {

namespace {

// Where the installer writes, as the uninstaller finds them now: every file
// of the record must lie in one of these folders or be one of these files.
struct Places {
    QStringList folders;
    QStringList files;
};

Places placesOf(const QString &programFolder)
{
    Places places;
    places.folders = {programFolder, PathGuard::resolved(ShellFolders::desktop()),
                      PathGuard::resolved(ShellFolders::programs()),
                      PathGuard::resolved(DesktopEntries::mimeFolder())};
    places.folders.removeAll(QString());
    places.files = {PathGuard::resolvedLeavingLast(Registry::filePath())};
    return places;
}

// Why the record's `entry` is not removed; empty when it may be. A file must
// lie in one of the places the installer writes to; a folder the installer
// created lies there or on the way to one of them. Either is reached without
// a link, and the home folder, its ancestors and the system's folders are
// never among them.
QString refusalFor(const InstallManifest::Entry &entry, const Places &places)
{
    const QString &path = entry.path;
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return QStringLiteral("it is not an absolute path written plainly");
    if (PathGuard::resolvedLeavingLast(path) != path)
        return QStringLiteral("it is reached through a link");
    if (entry.folder && PathGuard::isSystemOrHome(path))
        return QStringLiteral("it is the home folder, an ancestor of it or a folder of the system");
    for (const QString &folder : places.folders) {
        if (PathGuard::isInside(path, folder) && (entry.folder || path != folder))
            return QString();
        if (entry.folder && PathGuard::isInside(folder, path))
            return QString();
    }
    for (const QString &file : places.files) {
        if (entry.folder ? PathGuard::isInside(file, path) : path == file)
            return QString();
    }
    return QStringLiteral("it lies outside the folders the installer writes to");
}

// The stampels and settings the program keeps in its own folder: the
// stampel folder (the first entry named "markfile" in any letter case, as
// the program finds it) with everything below it, and stampel.ini.
RemovalProblems removeProgramData(const QString &programFolder)
{
    RemovalProblems problems;
    bool stampelFolderSeen = false;
    for (const Files::Entry &entry : Files::list(programFolder, false)) {
        if (!stampelFolderSeen && entry.isDirectory()
            && entry.name.compare(QLatin1String("markfile"), Qt::CaseInsensitive) == 0) {
            stampelFolderSeen = true;
            // A link in its place is none of the program's: it stays.
            if (!(entry.attributes & Files::ReparsePoint))
                problems += ClearFolder(entry.path, true);
        } else if (entry.name == QLatin1String("stampel.ini")) {
            if (const QString reason = DeleteOneFile(entry.path); !reason.isEmpty())
                problems.append({entry.path, reason});
        }
    }
    return problems;
}

// Removes each folder that is empty, the deepest first. A folder that still
// holds something stays, as does one that is a link now.
void removeEmptyFolders(QStringList folders)
{
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        return a.count(u'/') > b.count(u'/');
    });
    for (const QString &folder : std::as_const(folders))
        QDir().rmdir(folder);
}

// What is left in the program folder, relative to it: files, links, folders
// that are not plain, and empty folders, except what is named in `ours`.
void listRemaining(const QString &folder, const QString &base, const QStringList &ours, QStringList &kept)
{
    const QList<Files::Entry> entries = Files::list(folder, false);
    if (entries.isEmpty() && folder != base)
        kept.append(folder.mid(base.size() + 1) + u'/');
    for (const Files::Entry &entry : entries) {
        if (ours.contains(entry.path))
            continue;
        if (entry.isPlainFolder())
            listRemaining(entry.path, base, ours, kept);
        else
            kept.append(entry.path.mid(base.size() + 1));
    }
}

} // namespace

QString product() { return QStringLiteral("Stampelier"); }
QString mainProgramFile() { return QStringLiteral("Stampelier"); }
QString uninstallerFile() { return QStringLiteral("UnInstall"); }

QString message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::RemovedAlready:
        return QStringLiteral("Stampelier has been removed already.");
    case Outcome::Refused:
        return QStringLiteral("Stampelier has not been uninstalled: nothing was removed.");
    case Outcome::Incomplete:
        return QStringLiteral("Stampelier could not be uninstalled completely.");
    case Outcome::Uninstalled:
        break;
    }
    return QStringLiteral("Stampelier has been uninstalled");
}

QString details(const Result &result)
{
    QStringList parts;
    const auto list = [](const QStringList &items) { return QStringLiteral("  ") + items.join(QStringLiteral("\n  ")); };
    if (result.outcome == Outcome::Refused) {
        parts << result.refusal
              << QStringLiteral("The installation stays recorded: once this is put right, UnInstall can be run again.");
    }
    if (result.outcome == Outcome::Incomplete) {
        parts << QStringLiteral("These could not be removed:\n") + list(result.failures)
              << QStringLiteral("The installation stays recorded, so UnInstall can be run again once they can be "
                                "removed.");
    }
    if (!result.kept.isEmpty()) {
        parts << QStringLiteral("These were not installed with Stampelier and stay in %1:\n").arg(result.folder)
                     + list(result.kept);
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString checkProgramFolder(const QString &recorded)
{
    QString path = recorded;
    // The installer writes it with a final separator.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("The recorded program folder \"%1\" is not an absolute path.").arg(recorded);
    if (QDir::cleanPath(path) != path)
        return QStringLiteral("The recorded program folder \"%1\" is not written plainly: it holds \".\" or \"..\" "
                              "parts or doubled separators.")
            .arg(recorded);
    const QString resolved = PathGuard::resolved(path);
    if (resolved != path)
        return QStringLiteral("The recorded program folder %1 is reached through a link (it leads to %2).")
            .arg(path, resolved);
    const QString why = PathGuard::notAProgramFolder(path);
    if (!why.isEmpty())
        return QStringLiteral("The recorded program folder %1 cannot be a program folder: %2.").arg(path, why);
    return QString();
}

Result run()
{
    Result result;
    const QString recorded = TrimSpacesAndControls(ReadInstallPath(product()));
    if (recorded.isEmpty())
        return result;
    result.folder = recorded;

    // Everything is checked before anything is removed: a refusal leaves the
    // installation as it was, registry entries included.
    result.outcome = Outcome::Refused;
    result.refusal = checkProgramFolder(recorded);
    if (!result.refusal.isEmpty())
        return result;
    const QString folder = recorded.size() > 1 && recorded.endsWith(u'/') ? recorded.chopped(1) : recorded;
    result.folder = folder;

    const QString location = InstallManifest::location(product());
    InstallManifest manifest;
    try {
        manifest = InstallManifest::load(location);
    } catch (const StampelError &error) {
        result.refusal = error.message()
            + QStringLiteral(" Without it, nothing tells which files were installed. Installing Stampelier again "
                             "into %1 records them anew.")
                  .arg(folder);
        return result;
    }
    if (manifest.product() != product() || manifest.installFolder() != folder) {
        result.refusal = QStringLiteral("The record of the installation %1 is for the program folder %2, not for "
                                        "the recorded %3.")
                             .arg(location, manifest.installFolder(), folder);
        return result;
    }
    const Places places = placesOf(folder);
    for (const InstallManifest::Entry &entry : manifest.entries()) {
        const QString why = refusalFor(entry, places);
        if (!why.isEmpty()) {
            result.refusal = QStringLiteral("The record of the installation %1 names %2, which is not removed: %3.")
                                 .arg(location, entry.path, why);
            return result;
        }
    }

    // The stampels and settings first, then the installed files, the newest
    // first; then the folders that are empty now. The uninstaller and its
    // links stay until everything else is gone: an uninstall that cannot
    // finish leaves the means to run it again.
    RemovalProblems problems = removeProgramData(folder);
    const QString registryFile = places.files.first();
    const auto isUninstaller = [&folder](const QString &path) {
        return path == folder + u'/' + uninstallerFile()
            || QFileInfo(path).fileName() == uninstallerFile() + QStringLiteral(".desktop");
    };
    const auto removeFile = [&problems](const QString &path) {
        for (const RemovalProblem &problem : std::as_const(problems)) {
            if (problem.path == path)
                return; // reported already, as one of the program's stampels
        }
        if (const QString reason = DeleteOneFile(path); !reason.isEmpty())
            problems.append({path, reason});
    };
    QStringList folders{folder};
    QStringList uninstaller;
    const QList<InstallManifest::Entry> &entries = manifest.entries();
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->folder)
            folders.append(entry->path);
        else if (isUninstaller(entry->path))
            uninstaller.append(entry->path);
        else if (entry->path != registryFile)
            removeFile(entry->path);
    }
    removeEmptyFolders(folders);

    // The registry entries and the record go last, and only when everything
    // else went: an installation that could not be removed completely stays
    // recorded, so that a later run can finish it.
    if (problems.isEmpty()) {
        try {
            DeleteFileAssociation(QStringLiteral("bmk"), folder + u'/' + mainProgramFile());
            DeleteUninstallEntry(product());
            DeleteProductKey(product());
        } catch (const StampelError &error) {
            result.failures.append(error.message());
        }
    }
    if (problems.isEmpty() && result.failures.isEmpty()) {
        for (const QString &path : std::as_const(uninstaller))
            removeFile(path);
        if (const QString reason = DeleteOneFile(location); !reason.isEmpty())
            problems.append({location, reason});
        // The registry's file too, when the installation made it and nothing
        // else has been stored in it since.
        if (manifest.contains(registryFile) && IniFile(Registry::filePath()).sections().isEmpty()) {
            if (const QString reason = DeleteOneFile(registryFile); !reason.isEmpty())
                problems.append({registryFile, reason});
        }
        removeEmptyFolders(folders);
    }
    // The desktop forgets the association; its databases are made anew for
    // whatever remains (or not at all, when their folders went with us).
    DesktopEntries::notifyAssociationsChanged();

    // What is left of the installation is told as such, not as the user's.
    QStringList ours = uninstaller;
    for (const RemovalProblem &problem : std::as_const(problems)) {
        result.failures.append(problem.text());
        ours.append(problem.path);
    }
    if (QFileInfo(folder).isDir())
        listRemaining(folder, folder, ours, result.kept);
    result.outcome = result.failures.isEmpty() ? Outcome::Uninstalled : Outcome::Incomplete;
    return result;
}

} // namespace Uninstall
