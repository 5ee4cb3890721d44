#pragma once

#include <QString>
#include <QStringList>

// The removal of an installation, shared by the window and the silent run.
//
// It removes what the installer recorded (InstallManifest): the files it
// wrote, each only while it still holds what was installed (outside the
// program folder only launchers of the program and the association's MIME
// files), then the folders it created once they are empty, together with
// the stampels and settings the program keeps in its own folder (the
// stampel folder with everything below it, stampel.ini). Installed files
// the user changed stay and are listed. An installation that stopped
// before its registry entries were written is found by its record. Anything else found in the
// program folder stays and is listed. Nothing is removed when the recorded
// program folder or the record itself cannot be trusted (see
// checkProgramFolder); the registry entries are removed last, and only when
// everything else was, so that an uninstall that could not finish can be run
// again.
namespace Uninstall {

// The product whose installation is removed, as its keys are named.
QString product();
// The main program in the program folder, which the mark files' association
// opens.
QString mainProgramFile(); // "Stampelier"
// The uninstaller in the program folder; it and its links are removed last.
QString uninstallerFile(); // "UnInstall"

enum class Outcome {
    RemovedAlready, // no installation recorded: nothing was touched
    Uninstalled,    // everything installed is gone (other files may stay)
    Refused,        // nothing was removed: the recorded folder or record is not safe
    Incomplete,     // some of it could not be removed; the installation stays recorded
};

struct Result {
    Outcome outcome = Outcome::RemovedAlready;
    QString folder;       // the program folder as recorded
    QString refusal;      // Refused: why nothing was removed
    QStringList failures; // Incomplete: "<path>: <reason>" of each thing left
    QStringList kept;     // what stays in the program folder, not installed with it
    QStringList changed;  // installed files that were changed since (or are not
                          // the installer's kind), kept: "<path>: <why>"
};

// The one-line outcome: "Stampelier has been uninstalled", "Stampelier has
// been removed already.", or what went wrong.
QString message(Outcome outcome);
// What the user is told beyond that line: why nothing was removed, what
// could not be removed, and what stays in the program folder. Empty when
// there is nothing more to say.
QString details(const Result &result);

// Why the program folder as recorded in the registry must not be
// uninstalled from; empty when it may be. It must be an absolute path
// written plainly (no "." or ".." parts), reached without a link, and not the
// root, the home folder or an ancestor of it, nor a folder of the system or
// of the user's desktop.
QString checkProgramFolder(const QString &recorded);

// Removes the installation; see above.
Result run();

} // namespace Uninstall
