#pragma once

#include <QString>

class QTextStream;

// The installation without any window, for administrators and scripts: the
// offered folder (or `folder` when given) is created when missing, then the
// files are copied and the links and registry entries made. The script's
// messages and every error go to `errors`; the program is not started.
// Returns the exit status: 0 when the installation is complete, 1 when it
// failed (no script, no folder, a folder or file that could not be written).
int runSilentInstall(const QString &scriptPath, const QString &folder, QTextStream &errors);
