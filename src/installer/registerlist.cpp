#include "installer/registerlist.h"

#include "installer/directoryobject.h"
#include "installer/installlog.h"
#include "installer/shortcutlist.h"
#include "platform/desktopentries.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/pathguard.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

namespace {

const QString kMakerKey = QStringLiteral("SOFTWARE\\Korvel Software\\");
const QString kUninstallKey = QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall\\");

// Sets the default value of `key` below the root of `registry`; false when
// the key cannot be opened.
bool writeDefault(Registry &registry, const QString &key, const QString &value)
{
    if (!registry.openKey(key, true))
        return false;
    registry.writeString(QString(), value);
    return true;
}

// Every entry below `folder` (down to `depth` levels; links are not
// followed), with whether it is a folder.
void listTree(const QString &folder, int depth, QHash<QString, bool> &found)
{
    if (depth <= 0)
        return;
    for (const Files::Entry &entry : Files::list(folder, false)) {
        const bool isFolder = entry.isDirectory() && !(entry.attributes & Files::ReparsePoint);
        found.insert(entry.path, isFolder);
        if (isFolder)
            listTree(entry.path, depth - 1, found);
    }
}

} // namespace

TRegisterObject::Kind TRegisterObject::kindFromLetter(QChar letter)
{
    if (letter == u'A')
        return A;
    if (letter == u'B')
        return B;
    return C;
}

QString TRegisterObject::product() const
{
    return changeFileExt(extractFileName(m_field2), QString());
}

void TRegisterObject::Execute(TInstallLog &log) const
{
    switch (m_kind) {
    case A: writeValue(); break;
    case B: writeAssociation(log); break;
    case C: writeUninstallEntry(); break;
    }
}

void TRegisterObject::writeValue() const
{
    QString name;
    QString value = m_field2;
    const qsizetype equals = m_field2.indexOf(u'=');
    if (equals >= 0) {
        name = m_field2.left(equals);
        value = m_field2.mid(equals + 1);
    }
    Registry registry(Registry::LocalMachine);
    if (registry.openKey(kMakerKey + m_field1, true))
        registry.writeString(name, value);
}

void TRegisterObject::writeAssociation(TInstallLog &log) const
{
    const QString &extension = m_field1;
    const QString &program = m_field2;
    const QString programName = changeFileExt(extractFileName(program), QString());
    const QString fileClass = extension + QLatin1String("_auto_file");

    Registry registry(Registry::ClassesRoot);
    if (!writeDefault(registry, u'.' + extension, fileClass))
        return;
    writeDefault(registry, fileClass, programName);
    writeDefault(registry, fileClass + QLatin1String("\\DefaultIcon"),
                 u'"' + changeFileExt(program, QStringLiteral(".ico")) + u'"');
    writeDefault(registry, fileClass + QLatin1String("\\Shell\\Open"), QStringLiteral("&Open"));
    writeDefault(registry, fileClass + QLatin1String("\\Shell\\Open\\Command"),
                 u'"' + program + QLatin1String("\" \"%1\""));

    // The desktop learns the association from a MIME type for the extension
    // and a launcher that lists it. Both are named after the file class; an
    // extension that could not name a file is left to the registry alone.
    if (!DesktopEntries::isPlainExtension(extension))
        return;

    // What the desktop's database tools make for the association belongs to
    // the installation as much as the files written here: whatever is new in
    // the MIME folder and the applications folder afterwards is recorded.
    const QString mime = PathGuard::resolved(DesktopEntries::mimeFolder());
    const QString applications = PathGuard::resolved(DesktopEntries::applicationsFolder());
    const QStringList missing = PathGuard::missingLevels(mime) + PathGuard::missingLevels(applications);
    QHash<QString, bool> before;
    listTree(mime, 8, before);
    listTree(applications, 1, before);

    try {
        writeDesktopAssociation(fileClass, programName, log);
    } catch (const StampelError &error) {
        log.problems.append(error.message());
    }
    DesktopEntries::notifyAssociationsChanged();

    for (const QString &level : missing) {
        if (QFileInfo(level).isDir() && !log.folders.contains(level))
            log.folders.append(level);
    }
    QHash<QString, bool> after;
    listTree(mime, 8, after);
    listTree(applications, 1, after);
    QStringList made = after.keys();
    made.sort(); // parents before what they hold
    for (const QString &path : std::as_const(made)) {
        if (before.contains(path))
            continue;
        QStringList &list = after.value(path) ? log.folders : log.files;
        if (!list.contains(path))
            list.append(path);
    }
}

// The MIME package and the launcher that opens the program for it. Throws
// StampelError naming the file and the reason when one cannot be written.
void TRegisterObject::writeDesktopAssociation(const QString &fileClass, const QString &programName,
                                              TInstallLog &log) const
{
    const QString mimeType = QLatin1String("application/x-") + m_field1.toLower();
    const QString mime = PathGuard::resolved(DesktopEntries::mimeFolder());
    const QString package = mime + QLatin1String("/packages/") + fileClass + QLatin1String(".xml");
    const QString link = PathGuard::firstLink(mime, QFileInfo(package).path());
    if (!link.isEmpty())
        throw StampelError(QStringLiteral("Unable to write to %1: %2 is a link, and nothing is written through a link")
                               .arg(package, link));
    errno = 0;
    if (!DesktopEntries::writeMimePackage(fileClass, mimeType, m_field1, programName + QLatin1String(" file")))
        throw StampelError(QStringLiteral("Unable to write to %1: %2").arg(package, systemReason()));
    // Written here, so the installation's, also when an earlier one left it.
    if (!log.files.contains(package))
        log.files.append(package);

    DesktopEntries::Entry entry;
    entry.name = programName;
    entry.program = m_field2;
    entry.fieldCode = QStringLiteral("%f");
    entry.workingFolder = QFileInfo(m_field2).path();
    entry.icon = DesktopEntries::iconBeside(m_field2);
    entry.mimeTypes = {mimeType};
    entry.noDisplay = true;
    const QString applications = PathGuard::resolved(DesktopEntries::applicationsFolder());
    const QString launcher = applications + u'/' + fileClass + QLatin1String(".desktop");
    QString reason;
    if (!TDirectoryObject(applications).Create(&log.folders, &reason))
        throw StampelError(QStringLiteral("Unable to write to %1: %2").arg(launcher, reason));
    log.aboutToWrite(launcher, DesktopEntries::format(entry));
    errno = 0;
    if (!DesktopEntries::write(launcher, entry))
        throw StampelError(QStringLiteral("Unable to write to %1: %2").arg(launcher, systemReason()));
}

void TRegisterObject::writeUninstallEntry() const
{
    const QString product = this->product();
    Registry registry(Registry::LocalMachine);
    if (!registry.openKey(kMakerKey + product, true))
        return;
    if (!registry.openKey(kUninstallKey + product, true))
        return;
    registry.writeString(QStringLiteral("DisplayName"), product);
    registry.writeString(QStringLiteral("UninstallString"), m_field1 + u' ' + product);
}
