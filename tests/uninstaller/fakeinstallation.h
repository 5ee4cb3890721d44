#pragma once

// What an installation of Stampelier leaves on the machine, laid out by hand
// for the uninstaller's tests: the program folder with its stampels, the
// registry entries, the links and the record of what was installed. The
// end-to-end test installs for real.

#include "platform/installmanifest.h"
#include "platform/pathguard.h"
#include "platform/registry.h"
#include "platform/shellfolders.h"
#include "support/files.h"
#include "support/isolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

namespace FakeInstallation {

inline const QString productKey = QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier");
inline const QString uninstallEntry = QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier");
inline const QString groupsFolderName = QStringLiteral("Korvel software");

using ::writeFile;

// Points HOME, the XDG folders and the emulated registry into `home`
// (created, inside the test's scratch folder), so that a test whose recorded
// folder names the home, or an ancestor of it, can only reach scratch folders.
inline void useHome(const QString &home)
{
    QVERIFY(QDir().mkpath(home));
    Isolation::useHome(home, home + QStringLiteral("/.config/Korvel Software/registry.ini"));
}

inline QString groupsFolder() { return ShellFolders::programs() + QLatin1Char('/') + groupsFolderName; }
inline QString group() { return groupsFolder() + QStringLiteral("/Stampelier"); }
inline QString desktopLink() { return ShellFolders::desktop() + QStringLiteral("/Stampelier.desktop"); }

inline bool keyExists(const QString &key)
{
    return Registry(Registry::LocalMachine).keyExists(key);
}

inline void writeValue(const QString &key, const QString &name, const QString &value)
{
    Registry registry(Registry::LocalMachine);
    QVERIFY(registry.openKey(key, true));
    registry.writeString(name, value);
}

inline QString mimePackage()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/mime/packages/bmk_auto_file.xml");
}
inline QString associationEntry() { return ShellFolders::programs() + QStringLiteral("/bmk_auto_file.desktop"); }

inline void writeDefault(Registry::Root root, const QString &key, const QString &value)
{
    Registry registry(root);
    QVERIFY(registry.openKey(key, true));
    registry.writeString(QString(), value);
}

// The association of mark files with `program`, as the installer makes it.
inline void writeAssociation(const QString &program)
{
    writeDefault(Registry::ClassesRoot, QStringLiteral(".bmk"), QStringLiteral("bmk_auto_file"));
    writeDefault(Registry::ClassesRoot, QStringLiteral("bmk_auto_file"), QStringLiteral("Stampelier"));
    writeDefault(Registry::ClassesRoot, QStringLiteral("bmk_auto_file\\Shell\\Open"), QStringLiteral("&Open"));
    writeDefault(Registry::ClassesRoot, QStringLiteral("bmk_auto_file\\Shell\\Open\\Command"),
                 QLatin1Char('"') + program + QStringLiteral("\" \"%1\""));
    writeFile(mimePackage(), "<mime-info><mime-type type=\"application/x-bmk\"><glob pattern=\"*.bmk\"/>"
                             "</mime-type></mime-info>\n");
    writeFile(associationEntry(), "[Desktop Entry]\nType=Application\nName=Stampelier\nExec=\"" + program.toUtf8()
                                      + "\" %f\nMimeType=application/x-bmk;\nNoDisplay=true\n");
}

inline bool associationExists()
{
    return Registry(Registry::ClassesRoot).keyExists(QStringLiteral(".bmk"))
        || Registry(Registry::ClassesRoot).keyExists(QStringLiteral("bmk_auto_file"))
        || QFileInfo::exists(mimePackage()) || QFileInfo::exists(associationEntry());
}

// Forgets every earlier installation: the registry, the record, the links,
// the association.
inline void reset()
{
    Isolation::requireInside(Registry::filePath(), "the registry");
    Isolation::requireInside(ShellFolders::desktop(), "the desktop folder");
    Isolation::requireInside(ShellFolders::programs(), "the menu folder");
    Isolation::requireInside(mimePackage(), "the file types");
    QFile::remove(Registry::filePath());
    QFile::remove(InstallManifest::location(QStringLiteral("Stampelier")));
    QDir(ShellFolders::desktop()).removeRecursively();
    QDir(groupsFolder()).removeRecursively();
    QFile::remove(mimePackage());
    QFile::remove(associationEntry());
}

inline void writeLink(const QString &path, const QString &target)
{
    writeFile(path, "[Desktop Entry]\nType=Application\nName=" + QFileInfo(target).fileName().toUtf8()
                        + "\nExec=\"" + target.toUtf8() + "\"\n");
}

// The files of the program folder, relative to it, that an installation lays.
inline QStringList installedFiles()
{
    return {
        QStringLiteral("Stampelier"),
        QStringLiteral("UnInstall"),
        QStringLiteral("Stampelier Manual/index.html"),
        QStringLiteral("empty.gif"),
        QStringLiteral("markfile/Copyright.bmk"),
        QStringLiteral("markfile/Copyright.bmp"),
    };
}

// ...and those the program itself made since: its settings and the
// stampels the user saved.
inline QStringList programFiles()
{
    return {
        QStringLiteral("stampel.ini"),
        QStringLiteral("markfile/Logos/Studio.bmk"),
        QStringLiteral("markfile/Logos/Studio.bmp"),
        QStringLiteral("markfile/Logos/Old/Studio 2019.bmk"),
    };
}

inline QStringList files() { return installedFiles() + programFiles(); }

// The hash the record holds for a file as it is now (none for a missing one).
inline QStringList hashesOf(const QString &path)
{
    const QString hash = InstallManifest::hashOf(path);
    return hash.isEmpty() ? QStringList() : QStringList{hash};
}

// The record of an installation into `folder`, as the installer writes it:
// the program folder's files and folders, the links and the association,
// each file with the hash of what it holds now.
inline InstallManifest manifestOf(const QString &folder)
{
    const QString resolved = PathGuard::resolved(folder);
    InstallManifest manifest(QStringLiteral("Stampelier"), resolved);
    manifest.addFolder(resolved);
    manifest.addFolder(resolved + QStringLiteral("/Stampelier Manual"));
    manifest.addFolder(resolved + QStringLiteral("/markfile"));
    for (const QString &file : installedFiles())
        manifest.addFile(resolved + QLatin1Char('/') + file, hashesOf(resolved + QLatin1Char('/') + file));
    const QString desktop = PathGuard::resolved(ShellFolders::desktop());
    const QString groups = PathGuard::resolved(groupsFolder());
    manifest.addFolder(groups);
    manifest.addFolder(groups + QStringLiteral("/Stampelier"));
    manifest.addFile(desktop + QStringLiteral("/Stampelier.desktop"), hashesOf(desktop + QStringLiteral("/Stampelier.desktop")));
    manifest.addFile(groups + QStringLiteral("/Stampelier/Stampelier.desktop"), hashesOf(groups + QStringLiteral("/Stampelier/Stampelier.desktop")));
    manifest.addFile(groups + QStringLiteral("/Stampelier/UnInstall.desktop"), hashesOf(groups + QStringLiteral("/Stampelier/UnInstall.desktop")));
    manifest.addFile(PathGuard::resolved(mimePackage()), hashesOf(PathGuard::resolved(mimePackage())));
    manifest.addFile(PathGuard::resolved(associationEntry()), hashesOf(PathGuard::resolved(associationEntry())));
    return manifest;
}

// Lays an installation in `folder` and records it with `recordedPath` as
// the value "Path" (the folder with its final separator by default).
inline void install(const QString &folder, const QString &recordedPath = QString())
{
    for (const QString &file : files())
        writeFile(folder + QLatin1Char('/') + file);
    const QString path = recordedPath.isNull() ? folder + QLatin1Char('/') : recordedPath;
    writeValue(productKey, QStringLiteral("Path"), path);
    writeValue(uninstallEntry, QStringLiteral("DisplayName"), QStringLiteral("Stampelier"));
    writeValue(uninstallEntry, QStringLiteral("UninstallString"), folder + QStringLiteral("/UnInstall Stampelier"));
    writeLink(desktopLink(), folder + QStringLiteral("/Stampelier"));
    writeLink(group() + QStringLiteral("/Stampelier.desktop"), folder + QStringLiteral("/Stampelier"));
    writeLink(group() + QStringLiteral("/UnInstall.desktop"), folder + QStringLiteral("/UnInstall"));
    writeAssociation(folder + QStringLiteral("/Stampelier"));
    manifestOf(folder).save();
}

} // namespace FakeInstallation
