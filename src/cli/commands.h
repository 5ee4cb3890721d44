#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The subcommands of the command-line tool `stampel`. main.cpp dispatches on
// the first argument; each subcommand lives in its own file and is listed in
// commands.cpp.

// Exit statuses, the same for every subcommand.
enum CliExit {
    ExitOk = 0,
    ExitFailure = 1, // an input could not be read or an output not written
    ExitUsage = 2,   // the command line itself is wrong
};

struct CliCommand
{
    QString name;     // as typed: "render"
    QString summary;  // one line for `stampel --help`
    // Runs the subcommand. `arguments` starts with the command's display
    // name ("stampel render"), then the arguments after the subcommand.
    int (*run)(const QStringList &arguments);
};

const QList<CliCommand> &cliCommands();

// Writes "stampel: message" (or "stampel render: message") to stderr.
void printError(const QString &command, const QString &message);

// Subcommands.
int runRenderCommand(const QStringList &arguments);
