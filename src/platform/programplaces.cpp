#include "platform/files.h"

#include "platform/filecopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

// The two layouts of files.h. The lookup is made afresh at every call: it
// costs two status calls, and the answer then always follows
// setProgramFolder.

namespace {

const QString kPackageName = QStringLiteral("stampelier");

QString g_executableFolder;

QString executableFolder()
{
    return g_executableFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_executableFolder;
}

// <prefix>/share/stampelier for a program in <prefix>/bin, empty when the
// program does not lie in such a tree. The shared folder has to exist: a
// folder named "bin" alone (setup may well have been pointed at ~/bin) is
// no package installation.
QString sharedFolderOf(const QString &executableFolder)
{
    const QString folder = QDir::cleanPath(executableFolder);
    if (QFileInfo(folder).fileName() != QLatin1String("bin"))
        return QString();
    const QString shared = QDir::cleanPath(folder + QStringLiteral("/../share/") + kPackageName);
    return QFileInfo(shared).isDir() ? shared : QString();
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + kPackageName;
}

// The entry of `folder` named "markfile" in any letter case; empty when
// there is none.
QString markFileEntry(const QString &folder)
{
    for (const Files::Entry &entry : Files::list(folder)) {
        if (entry.isDirectory() && entry.name.compare(QLatin1String("markfile"), Qt::CaseInsensitive) == 0)
            return entry.path;
    }
    return QString();
}

// Copies the plain files and plain folders of `from` into the existing
// folder `to`; links, hidden entries and anything else are left out.
bool copyTree(const QString &from, const QString &to)
{
    for (const Files::Entry &entry : Files::list(from)) {
        const QString target = to + QLatin1Char('/') + entry.name;
        if (entry.isPlainFolder()) {
            if (!QDir().mkdir(target) || !copyTree(entry.path, target))
                return false;
        } else if (!entry.isDirectory() && !(entry.attributes & (Files::Hidden | Files::ReparsePoint))) {
            if (!FileCopy::copyReplacing(entry.path, target))
                return false;
        }
    }
    return true;
}

// Makes `folder` (which does not exist) as a copy of `samples`: the copy is
// made under a temporary name beside it and renamed into place once
// complete, so a start that fails half-way leaves no stampel folder, and of
// two programs starting at once one copy wins and the other is dropped.
void createWithSamples(const QString &folder, const QString &samples)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return;
    QTemporaryDir copy(parent + QStringLiteral("/.MarkFile-XXXXXX"));
    if (!copy.isValid())
        return;
    if (!samples.isEmpty() && !copyTree(samples, copy.path()))
        return;
    // Made private by QTemporaryDir; the stampel folder is an ordinary one.
    QFile::setPermissions(copy.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (std::rename(QFile::encodeName(copy.path()).constData(), QFile::encodeName(folder).constData()) == 0)
        copy.setAutoRemove(false);
}

} // namespace

namespace Files {

QString programFolder()
{
    const QString executable = executableFolder();
    const QString shared = sharedFolderOf(executable);
    return shared.isEmpty() ? executable : shared;
}

void setProgramFolder(const QString &folder)
{
    g_executableFolder = folder;
}

bool isPackageInstallation()
{
    return !sharedFolderOf(executableFolder()).isEmpty();
}

QString settingsFile()
{
    const QString folder = isPackageInstallation() ? userFolder(QStandardPaths::GenericConfigLocation)
                                                   : programFolder();
    return folder + QStringLiteral("/stampel.ini");
}

QString stampelFolder(bool create)
{
    const bool package = isPackageInstallation();
    const QString parent = package ? userFolder(QStandardPaths::GenericDataLocation) : programFolder();
    const QString existing = markFileEntry(parent);
    if (!existing.isEmpty())
        return existing;
    const QString path = withSeparator(parent) + QStringLiteral("MarkFile");
    if (create) {
        if (package)
            createWithSamples(path, markFileEntry(programFolder()));
        else
            QDir().mkdir(path);
    }
    return path;
}

} // namespace Files
