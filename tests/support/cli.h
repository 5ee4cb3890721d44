#pragma once

#include <QString>
#include <QStringList>

// Running the built command-line tool from a test.
struct CliRun
{
    int status = -1; // the exit status; -1 when it crashed or hung
    QString out;
    QString err;
};

// Runs build/bin/stampel with `arguments` and waits for it (two minutes at
// most, then it is killed).
CliRun runStampel(const QStringList &arguments);
