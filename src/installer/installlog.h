#pragma once

#include <QString>
#include <QStringList>

// What the steps of an installation made, for its record, and what they
// could not do without stopping it. Paths are resolved (no link on the way).
struct TInstallLog {
    QStringList folders;  // created, each level from the top down
    QStringList files;    // written (new, or replacing a file of that name)
    QStringList problems; // one message each: the file and the reason

    void clear()
    {
        folders.clear();
        files.clear();
        problems.clear();
    }
};

// The system's message for the last failed call (errno), for error texts
// that name the reason.
QString systemReason();
