#include "installer/installrunner.h"

#include "installer/directoryobject.h"
#include "installer/installdirparser.h"
#include "platform/error.h"
#include "platform/filecopy.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/pathguard.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

#include <cerrno>

const QString TInstallRunner::CountMismatchError =
    QStringLiteral("Install Error (PrepareInstallGroup): Source and Destination count are not equal");
const QString TInstallRunner::NoSeparatorError =
    QStringLiteral("Install Error (ReadShortcut): No ;-Seperator found in inifile");
const QString TInstallRunner::NoFilenameError =
    QStringLiteral("Install Error (ReadShortcut): No Filename found in inifile");
const QString TInstallRunner::NoTypeError =
    QStringLiteral("Install Error (ReadShortcut): No Shortcut type found in inifile");

namespace {

// Takes the next item off a ";"-separated list: the text up to the first ";"
// (or all of it), without apostrophes, so that items may be quoted.
QString takeItem(QString &list)
{
    const qsizetype semicolon = list.indexOf(u';');
    QString item;
    if (semicolon < 0) {
        item = list;
        list.clear();
    } else {
        item = list.left(semicolon);
        list.remove(0, semicolon + 1);
    }
    item.remove(u'\'');
    return item;
}

// Whether anything (a link included, dangling or not) is at `path`.
bool existsAt(const QString &path)
{
    bool exists = false;
    Files::attributes(path, &exists);
    return exists;
}

// Whether `path` lies in the stampel folder of the installation folder
// `root`: the folder the program keeps its stampels in, named "markfile" in
// any letter case. Files there are the user's to edit.
bool inStampelFolder(const QString &path, const QString &root)
{
    if (!PathGuard::isInside(path, root) || path == root)
        return false;
    const QString first = path.mid(root.size() + 1).section(u'/', 0, 0);
    return first.compare(QLatin1String("markfile"), Qt::CaseInsensitive) == 0 && path != root + u'/' + first;
}

// A name beside `path` that says it holds the newly installed version:
// "Copyright (new).bmk", then "Copyright (new 2).bmk" and on. A name that
// holds what `earlier` recorded (an earlier installation's new version) is
// taken again.
QString besideName(const QString &path, const InstallManifest &earlier)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int number = 1;; ++number) {
        const QString tag = number == 1 ? QStringLiteral(" (new)") : QStringLiteral(" (new %1)").arg(number);
        const QString candidate = info.path() + u'/' + base + tag + suffix;
        if (!existsAt(candidate))
            return candidate;
        const InstallManifest::Entry *recorded = earlier.find(candidate);
        if (recorded && InstallManifest::holdsInstalled(candidate, *recorded))
            return candidate;
    }
}

} // namespace

QString TInstallRunner::expandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString TInstallRunner::normalizedFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return {};
    return QDir::cleanPath(QDir::current().absoluteFilePath(expandHome(folder)));
}

void TInstallRunner::reportScriptError(const QString &message) const
{
    if (m_onScriptError)
        m_onScriptError(message);
    else
        qWarning().noquote() << message;
}

void TInstallRunner::LoadScript(const QString &scriptPath)
{
    m_scriptPath = scriptPath;
    m_installerFolder = Files::withSeparator(QFileInfo(scriptPath).absolutePath());
    const IniFile script(scriptPath);

    readGroups(script.readString(QStringLiteral("Install"), QStringLiteral("Source")),
               script.readString(QStringLiteral("Install"), QStringLiteral("Destination")));
    markMainProgram(m_installerFolder + script.readString(QStringLiteral("Program"), QStringLiteral("MainProgram")));

    m_title = script.readString(QStringLiteral("Program"), QStringLiteral("Title"));
    m_defaultPath = expandHome(script.readString(QStringLiteral("Program"), QStringLiteral("DefaultPath")));
    m_autoStart = script.readInteger(QStringLiteral("Program"), QStringLiteral("AutoStart"), 0) != 0;
    m_logo = script.readString(QStringLiteral("Program"), QStringLiteral("Logo"));
    SetInstallDir(m_defaultPath);

    readShortCuts(script);
    readRegisterEntries(script);
}

void TInstallRunner::readGroups(QString sources, QString destinations)
{
    m_groups.clear();
    // At least one group, and the count message once: at the pair after
    // which one list has run out while the other has not.
    bool reported = false;
    do {
        auto group = std::make_unique<TInstallGroup>();
        group->setOnGroupStart(m_onGroupStart);
        group->setOnFileStart(m_onFileStart);
        if (!sources.isEmpty())
            group->fillFromFolder(m_installerFolder + takeItem(sources));
        group->setDestination(takeItem(destinations));
        if (sources.isEmpty() != destinations.isEmpty() && !reported) {
            reportScriptError(CountMismatchError);
            reported = true;
        }
        m_groups.append(std::move(group));
    } while (!sources.isEmpty() || !destinations.isEmpty());
}

void TInstallRunner::markMainProgram(const QString &mainProgramPath)
{
    for (int g = 0; g < m_groups.count(); ++g) {
        TInstallGroup &group = m_groups.group(g);
        for (int e = 0; e < group.count(); ++e) {
            TInstallObject &entry = group.entry(e);
            if (entry.sourcePath().compare(mainProgramPath, Qt::CaseInsensitive) == 0)
                entry.setMainProgram(true);
        }
    }
}

void TInstallRunner::readShortCuts(const IniFile &script)
{
    m_shortCuts.clear();
    // Numbered from 1 up to the first missing or empty key.
    for (int number = 1;; ++number) {
        const QString value = script.readString(QStringLiteral("ShortCut"), QStringLiteral("ShortCut%1").arg(number));
        if (value.isEmpty())
            break;
        const qsizetype semicolon = value.indexOf(u';');
        if (semicolon < 0) {
            reportScriptError(NoSeparatorError);
            continue;
        }
        const QString target = value.left(semicolon);
        const QString kind = value.mid(semicolon + 1);
        if (target.isEmpty())
            reportScriptError(NoFilenameError);
        if (kind.isEmpty())
            reportScriptError(NoTypeError);
        m_shortCuts.emplace_back(TShortCutObject::kindFromText(kind), target, m_title);
    }
}

void TInstallRunner::readRegisterEntries(const IniFile &script)
{
    m_registerEntries.clear();
    for (int number = 1;; ++number) {
        const QString value = script.readString(QStringLiteral("Register"), QStringLiteral("Register%1").arg(number));
        if (value.isEmpty())
            break;
        // The kind letter and one separator character of any kind.
        const QString fields = value.mid(2);
        const qsizetype semicolon = fields.indexOf(u';');
        if (semicolon < 0) {
            reportScriptError(NoSeparatorError);
            continue;
        }
        const QString field1 = fields.left(semicolon);
        const QString field2 = fields.mid(semicolon + 1);
        if (field1.isEmpty())
            reportScriptError(NoFilenameError);
        if (field2.isEmpty())
            reportScriptError(NoTypeError);
        m_registerEntries.emplace_back(TRegisterObject::kindFromLetter(value.at(0)), field1, field2);
    }
}

QString TInstallRunner::product() const
{
    for (const TRegisterObject &entry : m_registerEntries) {
        if (entry.kind() == TRegisterObject::C)
            return entry.product();
    }
    return m_title;
}

void TInstallRunner::SetInstallDir(const QString &folder)
{
    // Resolved once: everything below is then checked against, and recorded
    // by, the folder's real place, whatever link led there.
    m_installDir = PathGuard::resolved(normalizedFolder(folder));
    if (!m_installDir.isEmpty() && !m_installDir.endsWith(u'/'))
        m_installDir += u'/';
}

void TInstallRunner::recordCreatedFolders(const QStringList &folders)
{
    for (const QString &folder : folders)
        m_createdBeforehand.append(PathGuard::resolved(folder));
}

void TInstallRunner::SetOnGroupStart(GroupStartEvent event)
{
    m_onGroupStart = std::move(event);
    for (int g = 0; g < m_groups.count(); ++g)
        m_groups.group(g).setOnGroupStart(m_onGroupStart);
}

void TInstallRunner::SetOnFileStart(FileStartEvent event)
{
    m_onFileStart = std::move(event);
    for (int g = 0; g < m_groups.count(); ++g)
        m_groups.group(g).setOnFileStart(m_onFileStart);
}

// The folder one destination stands for. It must lie inside the
// installation folder and be reached without a link: a link there (say
// INSTALLDIR/markfile pointing elsewhere) would carry the files, and a later
// uninstall, to a place that is not the installation's.
QString TInstallRunner::destinationFolder(const QString &destination) const
{
    QString folder = TINSTALLDIRParser(m_installDir).Expand(destination);
    // A "." in what the script wrote makes the destination a file path, cut
    // back to its folder. Dots in the installation folder the user chose
    // ("/home/jan.smit/...") are no part of that rule.
    if (TINSTALLDIRParser::withoutPlaceholder(destination).contains(u'.')) {
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder = slash < 0 ? QString() : folder.left(slash);
    }
    folder = QDir::cleanPath(folder);
    const QString root = QDir::cleanPath(m_installDir);
    if (!PathGuard::isInside(folder, root))
        throw StampelError(QStringLiteral("Can not install into %1: it is outside the installation folder %2")
                               .arg(folder.isEmpty() ? destination : folder, m_installDir));
    const QString link = PathGuard::firstLink(root, folder);
    if (!link.isEmpty())
        throw StampelError(QStringLiteral("Can not install into %1: %2 is a link, and nothing is installed through a link")
                               .arg(folder, link));
    return folder;
}

// Creates a missing destination folder level by level, recording each level.
void TInstallRunner::createFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    QString reason;
    const bool made = TDirectoryObject(folder).Create(&m_log.folders, &reason);
    if (!made)
        throw StampelError(QStringLiteral("Can not create directory ") + folder + QStringLiteral(": ") + reason);
}

// A new record: what this run makes, continuing an earlier installation's.
// Of the earlier record, what is still there is kept, unless it lies in an
// earlier installation folder other than this one (that folder is no longer
// the product's).
void TInstallRunner::startRecord()
{
    m_log.clear();
    m_log.recordBeforeWriting = [this] { saveRecord(product()); };
    for (const QString &folder : std::as_const(m_createdBeforehand)) {
        if (!m_log.folders.contains(folder))
            m_log.folders.append(folder);
    }
    const QString root = QDir::cleanPath(m_installDir);
    m_earlier = InstallManifest(product(), root);
    const QString location = InstallManifest::location(product());
    if (location.isEmpty() || !existsAt(location))
        return;
    try {
        const InstallManifest earlier = InstallManifest::load(location);
        const bool samePlace = earlier.installFolder() == root;
        for (const InstallManifest::Entry &entry : earlier.entries()) {
            if (!existsAt(entry.path) || (!samePlace && PathGuard::isInside(entry.path, earlier.installFolder())))
                continue;
            if (entry.folder) {
                m_earlier.addFolder(entry.path, entry.created);
            } else {
                // A record of the earlier format knows no hashes: what is
                // there now is taken as what was installed.
                QStringList hashes = entry.hashes;
                if (hashes.isEmpty() && !InstallManifest::hashOf(entry.path).isEmpty())
                    hashes.append(InstallManifest::hashOf(entry.path));
                m_earlier.addFile(entry.path, hashes);
            }
        }
    } catch (const StampelError &error) {
        // A damaged record is replaced by this one; the installation itself
        // is not the worse for it.
        qWarning().noquote() << error.message();
    }
}

InstallManifest TInstallRunner::manifest() const
{
    return manifestOf(product());
}

InstallManifest TInstallRunner::manifestOf(const QString &name) const
{
    InstallManifest manifest(name, QDir::cleanPath(m_installDir));
    for (const InstallManifest::Entry &entry : m_earlier.entries())
        entry.folder ? manifest.addFolder(entry.path, entry.created) : manifest.addFile(entry.path, entry.hashes);
    for (const QString &folder : m_log.folders)
        manifest.addFolder(folder);
    for (const QString &file : m_log.files) {
        QStringList hashes = m_log.hashes.value(file);
        const QString hash = InstallManifest::hashOf(file);
        if (hashes.isEmpty()) {
            if (!hash.isEmpty())
                hashes.append(hash);
        } else if (!hash.isEmpty() && !hashes.contains(hash)) {
            // Recorded before it is written: until then it may still hold
            // what an earlier installation put there.
            const InstallManifest::Entry *earlier = m_earlier.find(file);
            if (earlier && earlier->hashes.contains(hash))
                hashes.append(hash);
        }
        manifest.addFile(file, hashes);
    }
    return manifest;
}

// Stores the record as it stands, making the folder it lies in (recorded as
// the installation's) when that is missing.
void TInstallRunner::saveRecord(const QString &name, bool required)
{
    const QString location = InstallManifest::location(name);
    if (location.isEmpty()) {
        // A script that names no product makes no uninstall entry, and so
        // no record: only an uninstall entry's name must name one.
        if (required)
            throw StampelError(QStringLiteral("Can not record the installation of \"%1\": the name cannot name a file").arg(name));
        return;
    }
    const QString folder = PathGuard::resolved(QFileInfo(location).absolutePath());
    if (!QFileInfo(folder).isDir()) {
        QString reason;
        if (!TDirectoryObject(folder).Create(&m_log.folders, &reason))
            throw StampelError(QStringLiteral("Can not record the installation in %1: %2").arg(location, reason));
    }
    manifestOf(name).save(location);
}

QString TInstallRunner::otherInstallation(const QString &product, const QString &folder)
{
    const QString root = QDir::cleanPath(folder);
    const QString location = InstallManifest::location(product);
    QString earlierFolder;
    if (!location.isEmpty() && existsAt(location)) {
        try {
            earlierFolder = InstallManifest::load(location).installFolder();
        } catch (const StampelError &) {
            // A damaged record names no folder; the registry may.
        }
    }
    if (earlierFolder.isEmpty()) {
        Registry registry(Registry::LocalMachine);
        if (registry.openKey(QStringLiteral("SOFTWARE\\Korvel Software\\") + product, false))
            earlierFolder = QDir::cleanPath(registry.readString(QStringLiteral("Path")));
    }
    // One that is gone (its folder removed by hand) is no installation.
    if (earlierFolder.isEmpty() || earlierFolder == root || !QFileInfo(earlierFolder).isDir())
        return QString();
    return earlierFolder;
}

void TInstallRunner::InstallFiles()
{
    const QString root = QDir::cleanPath(m_installDir);
    if (!m_installDir.isEmpty()) {
        const QString why = PathGuard::notAProgramFolder(root);
        if (!why.isEmpty())
            throw StampelError(QStringLiteral("Can not install into %1: %2").arg(root, why));
        const QString other = otherInstallation(product(), root);
        if (!other.isEmpty())
            throw StampelError(otherInstallationMessage(product(), other));
    }
    startRecord();

    // Prepare: every destination is checked before any folder is made, and
    // every folder is made before anything is copied, so that a destination
    // that cannot be used stops the installation before it has begun.
    QStringList folders;
    for (int g = 0; g < m_groups.count(); ++g) {
        const TInstallGroup &group = m_groups.group(g);
        // A group without a destination, or without entries, copies nothing.
        if (group.destination().trimmed().isEmpty() || group.count() == 0)
            folders.append(QString());
        else
            folders.append(destinationFolder(group.destination()));
    }
    for (int g = 0; g < m_groups.count(); ++g) {
        TInstallGroup &group = m_groups.group(g);
        if (group.destination().trimmed().isEmpty()) {
            for (int e = 0; e < group.count(); ++e)
                group.entry(e).setDestinationFolder(QString());
            continue;
        }
        if (folders.at(g).isEmpty())
            continue;
        createFolder(folders.at(g));
        for (int e = 0; e < group.count(); ++e)
            group.entry(e).setDestinationFolder(folders.at(g));
    }
    const TINSTALLDIRParser parser(m_installDir);
    for (TShortCutObject &shortCut : m_shortCuts)
        shortCut.setTarget(parser.Expand(shortCut.target()));
    for (TRegisterObject &entry : m_registerEntries)
        entry.setFields(parser.Expand(entry.field1()), parser.Expand(entry.field2()));

    // Every file is recorded before anything is copied, with the hash of
    // what it will hold: an installation that stops half-way (cancelled,
    // killed, out of space) leaves a record by which it can be finished or
    // removed. A stampel of the stampel folder that the user changed since
    // it was installed (or one of theirs by that name) stays; the new one
    // goes beside it.
    QList<QStringList> targets;
    QList<QStringList> sourceHashes;
    for (int g = 0; g < m_groups.count(); ++g) {
        TInstallGroup &group = m_groups.group(g);
        targets.append(QStringList());
        sourceHashes.append(QStringList());
        for (int e = 0; e < group.count(); ++e) {
            TInstallObject &entry = group.entry(e);
            QString target;
            QString hash;
            if (!entry.destinationFolder().isEmpty() && QFileInfo(entry.sourcePath()).isFile()) {
                target = entry.destinationPath();
                hash = InstallManifest::hashOf(entry.sourcePath());
                QStringList hashes;
                if (!hash.isEmpty())
                    hashes.append(hash);
                const InstallManifest::Entry *earlier = m_earlier.find(target);
                const QString now = InstallManifest::hashOf(target);
                if (!now.isEmpty() && now != hash) {
                    const bool ours = earlier && InstallManifest::holdsInstalled(target, *earlier);
                    if (!ours && inStampelFolder(target, root)) {
                        const QString beside = besideName(target, m_earlier);
                        m_log.notes.append(QStringLiteral("%1 was changed since it was installed and is kept; the "
                                                          "new version is %2")
                                               .arg(target, beside));
                        target = beside;
                    } else if (ours) {
                        hashes.append(now); // until the copy replaces it
                    }
                }
                if (!m_log.files.contains(target))
                    m_log.files.append(target);
                if (!hashes.isEmpty())
                    m_log.hashes.insert(target, hashes);
            }
            targets.last().append(target);
            sourceHashes.last().append(hash);
        }
    }
    saveRecord(product());

    // Copy.
    for (int g = 0; g < m_groups.count(); ++g) {
        TInstallGroup &group = m_groups.group(g);
        if (group.OnGroupStart())
            group.OnGroupStart()(group, group.count());
        for (int e = 0; e < group.count() && !group.cancelled(); ++e) {
            TInstallObject &entry = group.entry(e);
            if (entry.OnFileStart())
                entry.OnFileStart()(entry);
            const QString &target = targets.at(g).at(e);
            // Subfolders (and anything else that is not a file) are counted
            // but not copied.
            if (entry.skip() || target.isEmpty())
                continue;
            QString reason;
            if (!FileCopy::copyReplacing(entry.sourcePath(), target, &reason)) {
                if (QFileInfo(target).isDir())
                    reason = QStringLiteral("a folder of that name is in the way");
                throw StampelError(QStringLiteral("Can not copy %1 to %2: %3").arg(entry.sourcePath(), target, reason));
            }
            if (!sourceHashes.at(g).at(e).isEmpty())
                m_log.hashes.insert(target, {sourceHashes.at(g).at(e)});
        }
    }
    // What was copied now holds just the new content.
    saveRecord(product());
}

void TInstallRunner::Cancel()
{
    m_cancelled = true;
    for (int g = 0; g < m_groups.count(); ++g) {
        TInstallGroup &group = m_groups.group(g);
        group.setCancelled(true);
        for (int e = 0; e < group.count(); ++e)
            group.entry(e).setSkip(true);
    }
}

void TInstallRunner::CreateShortCuts()
{
    for (const TShortCutObject &shortCut : m_shortCuts) {
        try {
            shortCut.Create(m_log);
        } catch (const StampelError &error) {
            m_log.problems.append(error.message());
        }
    }
    if (!m_shortCuts.empty())
        saveRecord(product());
}

void TInstallRunner::UpdateRegister()
{
    // The registry's folder and file, when this installation makes them,
    // are its own too: an uninstall that leaves the registry empty removes
    // them again.
    const QString registry = PathGuard::resolvedLeavingLast(Registry::filePath());
    const QStringList missing = PathGuard::missingLevels(QFileInfo(registry).path());
    const bool registryExisted = existsAt(registry);
    const auto recordRegistry = [&] {
        for (const QString &level : missing) {
            if (QFileInfo(level).isDir() && !m_log.folders.contains(level))
                m_log.folders.append(level);
        }
        if (!registryExisted && existsAt(registry) && !m_log.files.contains(registry))
            m_log.files.append(registry);
    };
    QStringList products;
    try {
        for (const TRegisterObject &entry : m_registerEntries) {
            entry.Execute(m_log);
            if (entry.kind() == TRegisterObject::C && !products.contains(entry.product()))
                products.append(entry.product());
        }
    } catch (...) {
        recordRegistry();
        throw;
    }
    recordRegistry();

    // The record goes with the uninstall entry: without one, nothing could
    // uninstall what it lists.
    for (const QString &name : std::as_const(products))
        saveRecord(name, true);
}

void TInstallRunner::StartMainProgram()
{
    for (int g = 0; g < m_groups.count(); ++g) {
        const TInstallGroup &group = m_groups.group(g);
        for (int e = 0; e < group.count(); ++e) {
            const TInstallObject &entry = group.entry(e);
            if (entry.isMainProgram() && !entry.destinationFolder().isEmpty())
                QProcess::startDetached(entry.destinationPath(), {}, entry.destinationFolder());
        }
    }
}
