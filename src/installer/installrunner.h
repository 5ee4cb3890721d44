#pragma once

#include "installer/installgroup.h"
#include "installer/registerlist.h"
#include "installer/shortcutlist.h"

#include <QString>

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
// emulated registry: a destination the script places elsewhere stops the
// installation.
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

    // The installation folder, with a final separator; DefaultPath until
    // SetInstallDir.
    const QString &InstallDir() const { return m_installDir; }
    // Stores the chosen folder: "~/" expanded, made absolute, with a final
    // separator. An empty folder stays empty (and installs nothing).
    void SetInstallDir(const QString &folder);

    void SetOnGroupStart(GroupStartEvent event);
    void SetOnFileStart(FileStartEvent event);

    // Prepares the destinations (creating missing folders) and the links and
    // registry entries for the installation folder, then copies group after
    // group. Throws StampelError when a destination folder cannot be created,
    // lies outside the installation folder, or a file cannot be copied; what
    // was copied before stays.
    void InstallFiles();
    // Stops all copying; meant to be called from OnFileStart. The entry being
    // started is skipped too.
    void Cancel();
    bool isCancelled() const { return m_cancelled; }

    void CreateShortCuts();
    // Throws StampelError when the registry file cannot be written.
    void UpdateRegister();
    // Starts every installed main program, in its own folder.
    void StartMainProgram();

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
    QString prepareDestination(const QString &destination) const;

    QString m_scriptPath;
    QString m_installerFolder;
    QString m_title;
    QString m_defaultPath;
    QString m_logo;
    bool m_autoStart = false;
    QString m_installDir;
    bool m_cancelled = false;

    TInstallGroupList m_groups;
    TShortCutList m_shortCuts;
    TRegisterList m_registerEntries;

    ScriptErrorEvent m_onScriptError;
    GroupStartEvent m_onGroupStart;
    FileStartEvent m_onFileStart;
};
