#pragma once

#include "installer/installgroup.h"
#include "installer/installlog.h"
#include "installer/registerlist.h"
#include "installer/shortcutlist.h"
#include "platform/installmanifest.h"

#include <QString>
#include <QStringList>

#include <functional>

class IniFile;

// Carries out an install script (Install.ini): reads it, pairs the source
// folders beside the script with their destinations, puts the chosen
// installation folder in place of INSTALLDIR, copies with progress callbacks
// and cancellation, makes the links and the registry entries, and can start
// the installed main program. It shows nothing itself: the installer's
// windows, its silent mode and the tests drive it through the callbacks.
//
// Everything it writes stays inside the installation folder, the desktop
// folder, the program group, the user's MIME and applications folders and the
// emulated registry: a destination the script places elsewhere, or one that
// a link would carry elsewhere, stops the installation. Every file it writes
// and every folder it creates is recorded (InstallManifest), and the record
// is stored with the registry entries, so that the uninstaller removes
// exactly what was installed.
class TInstallRunner
{
public:
    using ScriptErrorEvent = std::function<void(const QString &message)>;

    // The texts of the script reader's messages.
    static const QString CountMismatchError;
    static const QString NoSeparatorError;
    static const QString NoFilenameError;
    static const QString NoTypeError;

    TInstallRunner() = default;
    TInstallRunner(const TInstallRunner &) = delete;
    TInstallRunner &operator=(const TInstallRunner &) = delete;

    // Receives every message of the script reader; reading goes on after
    // each. Without a receiver the messages go to the log.
    void setOnScriptError(ScriptErrorEvent event) { m_onScriptError = std::move(event); }

    // Reads the whole script and builds the groups from the source folders as
    // they are now. A missing script reads as an empty one: one group without
    // entries, no links, no registry entries.
    void LoadScript(const QString &scriptPath);
    const QString &scriptPath() const { return m_scriptPath; }
    // The script's folder, with a final separator: sources are relative to it.
    const QString &installerFolder() const { return m_installerFolder; }

    const QString &Title() const { return m_title; }
    // The parent folder offered for the installation; a leading "~/" of the
    // script is already replaced by the user's home folder.
    const QString &DefaultPath() const { return m_defaultPath; }
    bool AutoStart() const { return m_autoStart; }
    // The logo file as the script names it (a relative name is taken from the
    // current folder).
    const QString &Logo() const { return m_logo; }
    // DefaultPath immediately followed by Title.
    QString offeredFolder() const { return m_defaultPath + m_title; }
    // The product whose uninstall entry the script makes (the first kind C
    // register entry), by which its installation is recorded; the title when
    // there is none.
    QString product() const;

    // The installation folder, with a final separator; DefaultPath until
    // SetInstallDir.
    const QString &InstallDir() const { return m_installDir; }
    // Stores the chosen folder: "~/" expanded, made absolute, links on the
    // way resolved, with a final separator. An empty folder stays empty (and
    // installs nothing).
    void SetInstallDir(const QString &folder);
    // Folders the caller created for the installation before it started
    // (the chosen folder, level by level): recorded with the rest.
    void recordCreatedFolders(const QStringList &folders);

    void SetOnGroupStart(GroupStartEvent event);
    void SetOnFileStart(FileStartEvent event);

    // Prepares the destinations (creating missing folders) and the links and
    // registry entries for the installation folder, then copies group after
    // group. Throws StampelError when the installation folder is one that can
    // never be a program's (home, a system folder), when a destination lies
    // outside it or would be reached through a link (all checked before
    // anything is made), when a destination folder cannot be created, or a
    // file cannot be copied; what was copied before stays (writtenSoFar()).
    void InstallFiles();
    // Stops all copying; meant to be called from OnFileStart. The entry being
    // started is skipped too.
    void Cancel();
    bool isCancelled() const { return m_cancelled; }

    // Makes the links. One that cannot be made (a folder in the way, a link
    // where the program group should be) is passed over and its reason noted
    // in problems(): the installation still gets recorded, so it can be
    // uninstalled.
    void CreateShortCuts();
    // Writes the registry entries, then the record of the installation for
    // the product of the uninstall entry. The desktop's side of the file
    // association that cannot be written is noted in problems(). Throws
    // StampelError when the registry or the record cannot be written.
    void UpdateRegister();
    // Starts every installed main program, in its own folder.
    void StartMainProgram();

    // What the user should know of the installation, though nothing went
    // wrong: stampels they changed that were kept, one message each.
    const QStringList &notes() const { return m_log.notes; }
    // The folder of an installation of `product` other than `folder` that
    // still stands; empty when there is none. An installation elsewhere
    // would leave it without a record, so InstallFiles refuses it.
    static QString otherInstallation(const QString &product, const QString &folder);
    static QString otherInstallationMessage(const QString &product, const QString &folder)
    {
        return QStringLiteral("%1 is installed already in %2. Install it into that folder again, or uninstall it "
                              "first (with UnInstall in that folder) and then install it elsewhere.")
            .arg(product, folder);
    }

    // What went wrong without stopping the installation, one message each,
    // naming the file and the reason.
    const QStringList &problems() const { return m_log.problems; }
    // The folders this run created and the files it wrote: what is left in
    // place when the installation stops half-way.
    QStringList writtenSoFar() const { return m_log.folders + m_log.files; }
    // The record of what is installed: this run's, and an earlier
    // installation's that it continues.
    InstallManifest manifest() const;

    TInstallGroupList &groups() { return m_groups; }
    const TInstallGroupList &groups() const { return m_groups; }
    const TShortCutList &shortCuts() const { return m_shortCuts; }
    const TRegisterList &registerEntries() const { return m_registerEntries; }

    // "~" and a leading "~/" as the user's home folder.
    static QString expandHome(const QString &path);
    // A folder as the user typed it: home expanded, made absolute against the
    // current folder and cleaned, without a final separator. Empty (or blank)
    // stays empty.
    static QString normalizedFolder(const QString &folder);

private:
    void reportScriptError(const QString &message) const;
    void readGroups(QString sources, QString destinations);
    void markMainProgram(const QString &mainProgramPath);
    void readShortCuts(const IniFile &script);
    void readRegisterEntries(const IniFile &script);
    QString destinationFolder(const QString &destination) const;
    void createFolder(const QString &folder);
    void startRecord();
    void saveRecord(const QString &name, bool required = false);
    InstallManifest manifestOf(const QString &product) const;

    QString m_scriptPath;
    QString m_installerFolder;
    QString m_title;
    QString m_defaultPath;
    QString m_logo;
    bool m_autoStart = false;
    QString m_installDir;
    bool m_cancelled = false;

    // What an earlier installation of the product recorded and is still
    // there; this run's own record; folders made before it started.
    InstallManifest m_earlier;
    TInstallLog m_log;
    QStringList m_createdBeforehand;

    TInstallGroupList m_groups;
    TShortCutList m_shortCuts;
    TRegisterList m_registerEntries;

    ScriptErrorEvent m_onScriptError;
    GroupStartEvent m_onGroupStart;
    FileStartEvent m_onFileStart;
};
