#pragma once

#include <QHash>
#include <functional>
#include <QString>
#include <QStringList>

// What the steps of an installation made, for its record, and what they
// could not do without stopping it. Paths are resolved (no link on the way).
struct TInstallLog {
    QStringList folders;  // created, each level from the top down
    QStringList files;    // written (new, or replacing a file of that name)
    QStringList problems; // one message each: the file and the reason
    QStringList notes;    // what the user should know, though nothing went wrong
    // The hashes recorded for a file before it is written (what it will
    // hold, and what it may still hold meanwhile); a file without them is
    // recorded with what it holds when the record is made.
    QHash<QString, QStringList> hashes;
    // Stores the record; called after a file is added and before it is
    // written, so that no file is ever written unrecorded.
    std::function<void()> recordBeforeWriting;

    // Adds `path` (with the hash of `bytes` it is about to hold) and stores
    // the record.
    void aboutToWrite(const QString &path, const QByteArray &bytes);

    void clear()
    {
        folders.clear();
        files.clear();
        problems.clear();
        notes.clear();
        hashes.clear();
    }
};

// The system's message for the last failed call (errno), for error texts
// that name the reason.
QString systemReason();
