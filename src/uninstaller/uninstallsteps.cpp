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
#include <QFile>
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

// The program of a launcher: the first argument of its Exec line, as the
// desktop reads it (string escapes undone, then the quoting); empty when it
// has none.
QString launcherProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 65536)
        return QString();
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || !line.startsWith(QLatin1String("Exec=")))
            continue;
        QString text;
        const QString value = line.mid(5);
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == u'\\' && i + 1 < value.size()) {
                const QChar next = value.at(++i);
                text += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                      : next == u'r' ? QChar(u'\r') : next;
            } else {
                text += value.at(i);
            }
        }
        QString program;
        if (text.startsWith(u'"')) {
            for (qsizetype i = 1; i < text.size(); ++i) {
                if (text.at(i) == u'\\' && i + 1 < text.size())
                    program += text.at(++i);
                else if (text.at(i) == u'"')
                    return program.replace(QLatin1String("%%"), QLatin1String("%"));
                else
                    program += text.at(i);
            }
            return QString();
        }
        return text.section(u' ', 0, 0).replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return QString();
}

// Why the recorded file `path`, outside the program folder, is not one the
// installer makes and is kept; empty when it is. There it makes only
// launchers of programs in the program folder, the MIME package of the
// association (named after its file class) and what the desktop's database
// tools generate from it.
QString foreignKind(const QString &path, const QString &programFolder)
{
    if (PathGuard::isInside(path, programFolder))
        return QString();
    if (path.endsWith(QLatin1String(".desktop"))) {
        const QString program = launcherProgram(path);
        if (!program.isEmpty() && PathGuard::isInside(QDir::cleanPath(program), programFolder))
            return QString();
        return QStringLiteral("it does not start a program of %1").arg(programFolder);
    }
    const QString mime = PathGuard::resolved(DesktopEntries::mimeFolder());
    if (!mime.isEmpty() && PathGuard::isInside(path, mime)) {
        if (!PathGuard::isInside(path, mime + QLatin1String("/packages")) || path.endsWith(QLatin1String("_auto_file.xml")))
            return QString();
    }
    if (path == PathGuard::resolved(DesktopEntries::applicationsFolder()) + QLatin1String("/mimeinfo.cache"))
        return QString();
    return QStringLiteral("it is not a file the installer makes");
}

// The stampels and settings the program keeps in its own folder: the
// stampel folder (the first entry named "markfile" in any letter case, as
// the program finds it) with everything below it, and stampel.ini. Files
// named in `keep` (installed stampels the user changed) stay.
RemovalProblems removeProgramData(const QString &programFolder, const QStringList &keep)
{
    RemovalProblems problems;
    bool stampelFolderSeen = false;
    for (const Files::Entry &entry : Files::list(programFolder, false)) {
        if (!stampelFolderSeen && entry.isDirectory()
            && entry.name.compare(QLatin1String("markfile"), Qt::CaseInsensitive) == 0) {
            stampelFolderSeen = true;
            // A link in its place is none of the program's: it stays.
            if (!(entry.attributes & Files::ReparsePoint))
                problems += ClearFolder(entry.path, true, keep);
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
    if (!result.changed.isEmpty()) {
        parts << QStringLiteral("These were installed with Stampelier but are not as they were installed, so they "
                                "stay:\n")
                     + list(result.changed);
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
    QString recorded = TrimSpacesAndControls(ReadInstallPath(product()));
    const QString location = InstallManifest::location(product());
    if (recorded.isEmpty()) {
        // An installation that stopped before its registry entries were
        // written is known by its record alone. A product key whose path
        // is blank says the installation was removed.
        bool exists = false;
        Files::attributes(location, &exists);
        if (!exists || ProductKeyExists(product()))
            return result;
        try {
            recorded = InstallManifest::load(location).installFolder();
        } catch (const StampelError &error) {
            result.outcome = Outcome::Refused;
            result.refusal = error.message();
            return result;
        }
    }
    result.folder = recorded;

    // Everything is checked before anything is removed: a refusal leaves the
    // installation as it was, registry entries included.
    result.outcome = Outcome::Refused;
    result.refusal = checkProgramFolder(recorded);
    if (!result.refusal.isEmpty())
        return result;
    const QString folder = recorded.size() > 1 && recorded.endsWith(u'/') ? recorded.chopped(1) : recorded;
    result.folder = folder;

    InstallManifest manifest;
    try {
        manifest = InstallManifest::load(location);
    } catch (const StampelError &error) {
        result.refusal = error.message()
            + QStringLiteral(" Without it, nothing tells which files were installed. Run setup and install "
                             "Stampelier again into %1: that records them anew, and UnInstall can then remove them.")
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

    // An installed file is removed only while it holds what was installed;
    // one the user changed, or one an edited record names that the
    // installer never makes, stays and is told.
    const QString registryFile = places.files.first();
    QStringList keep;
    QList<const InstallManifest::Entry *> removable;
    const QList<InstallManifest::Entry> &entries = manifest.entries();
    for (const InstallManifest::Entry &entry : entries) {
        if (entry.folder || entry.path == registryFile)
            continue;
        bool exists = false;
        Files::attributes(entry.path, &exists);
        if (!exists)
            continue;
        QString why = foreignKind(entry.path, folder);
        if (why.isEmpty() && !entry.hashes.isEmpty() && !InstallManifest::holdsInstalled(entry.path, entry))
            why = QStringLiteral("it was changed since it was installed");
        if (why.isEmpty() && entry.hashes.isEmpty() && manifest.version() >= 2)
            why = QStringLiteral("the record holds no hash of what was installed");
        if (why.isEmpty()) {
            removable.append(&entry);
        } else {
            keep.append(entry.path);
            result.changed.append(entry.path + QStringLiteral(": ") + why);
        }
    }

    // The stampels and settings first, then the installed files, the newest
    // first; then the folders that are empty now. The uninstaller and its
    // links stay until everything else is gone: an uninstall that cannot
    // finish leaves the means to run it again.
    RemovalProblems problems = removeProgramData(folder, keep);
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
    // Only folders the installer created; a folder that was there before
    // (an empty one the user made and chose) stays.
    QStringList folders;
    QStringList uninstaller;
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->folder && entry->created)
            folders.append(entry->path);
    }
    for (auto entry = removable.crbegin(); entry != removable.crend(); ++entry) {
        if (isUninstaller((*entry)->path))
            uninstaller.append((*entry)->path);
        else
            removeFile((*entry)->path);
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
    // A cache of the launchers' file types that the installation brought
    // and that now lists none is made anew by the tool all the same: it goes
    // again, so that nothing is left that was not there before.
    const QString launcherCache =
        PathGuard::resolved(DesktopEntries::applicationsFolder()) + QLatin1String("/mimeinfo.cache");
    if (problems.isEmpty() && manifest.contains(launcherCache)) {
        QFile cache(launcherCache);
        if (cache.open(QIODevice::ReadOnly) && cache.size() < 4096
            && cache.readAll().trimmed() == QByteArrayLiteral("[MIME Cache]")) {
            cache.close();
            DeleteOneFile(launcherCache);
        }
    }

    // What is left of the installation is told as such, not as the user's.
    QStringList ours = uninstaller + keep;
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
