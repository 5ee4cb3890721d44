#pragma once

#include <QString>

class QTextStream;

// The installation without any window, for administrators and scripts: the
// offered folder (or `folder` when given) is created when missing, then the
// files are copied and the links and registry entries made. A folder that
// already holds other files (and no earlier installation) is refused, as is
// the home folder or a folder of the system. The script's messages and every
// error go to `errors`, with what was left in place when the installation
// stopped half-way; the program is not started. Returns the exit status: 0
// when the installation is complete, 1 when anything failed (no script, a
// refused folder, a folder, file, link or registry entry that could not be
// written).
int runSilentInstall(const QString &scriptPath, const QString &folder, QTextStream &errors);
