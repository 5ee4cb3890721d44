#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCommandLineParser;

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

class TBrandmerk;

// A wrong command line, thrown by a subcommand's body: printed with a
// pointer to --help, exit status ExitUsage.
struct UsageError
{
    QString message;
};

// Runs a subcommand's body and turns what it throws into a message on
// stderr and an exit status: UsageError gives ExitUsage, StampelError and
// running out of memory ExitFailure.
int runReportingErrors(const QString &command, const std::function<int()> &body);

// Adds -h/--help to a subcommand's `parser` (after its own options) and
// parses `arguments`. Throws UsageError for a wrong command line. True when
// help was asked for: the caller prints its help and ends with ExitOk.
bool parseArguments(QCommandLineParser &parser, const QStringList &arguments);

// The parser's help text with its usage line naming the subcommand ("stampel
// burn") rather than the program as it was started.
QString subcommandHelp(const QCommandLineParser &parser, const QString &command);

// Loads a mark file given on the command line. Throws StampelError for a
// missing file and for a file that holds none of a mark file's sections
// (which the program itself would read as a stampel of defaults).
void loadMarkFile(const QString &path, TBrandmerk &stampel);

// Whether the burn command line `arguments` (the words after "burn") may lay
// out text: only a text stampel with text needs the font database, and so
// a GUI application. No stampel, or a logo or empty text stampel, needs
// neither. Anything unclear (a file that is not plainly a mark file, an
// option not understood here) counts as needing it: a wrong "no" would
// stop a burn, a wrong "yes" only costs the start-up.
bool burnLaysOutText(const QStringList &arguments);

// Writes "stampel: message" (or "stampel render: message") to stderr.
void printError(const QString &command, const QString &message);

// Subcommands.
int runRenderCommand(const QStringList &arguments);
int runBurnCommand(const QStringList &arguments);
