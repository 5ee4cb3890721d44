#pragma once

#include <QString>

// The removal of an installation, step by step, shared by the window and the
// silent run. Each step runs whatever the earlier achieved; what is missing or
// cannot be removed is passed over.
namespace Uninstall {

// The product whose installation is removed, as its keys are named.
QString product();

// The files the installer lays in the program folder that have links.
QString mainProgramFile();   // "Stampelier"
QString uninstallerFile();   // "UnInstall"
QString manualFile();        // the manual beside the program

enum class Outcome {
    RemovedAlready, // no installation recorded: nothing was touched
    Uninstalled,
};

// The message that tells the user the outcome.
QString message(Outcome outcome);

// Whether the program folder read from the registry may be cleared: an
// absolute path to an existing folder that is neither the file-system root
// nor the user's home folder and holds the main program file. A damaged
// registry value must not wipe unrelated data.
bool canClearProgramFolder(const QString &folder);

// Removes the uninstall entry, the links, the product key, the association
// of mark files and the program folder with its stampels, in this order.
Outcome run();

} // namespace Uninstall
