/*
 * Gives the subcommands what they share: the table of commands, the turning of errors into
 * messages and exit statuses, and argument parsing with a -h/--help that does not exit. It also
 * rewrites help so its usage line names the subcommand. It checks mark files before loading them,
 * and it scans a burn command line without a parser to tell whether text must be laid out.
 */
#include "cli/commands.h"

#include "model/brandmerk.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

const QList<CliCommand> &cliCommands()
{
    // Built once, on the first call, and returned by reference, so callers may keep it.
    static const QList<CliCommand> commands = {
        {QStringLiteral("render"), QStringLiteral("Render a stampel into a picture, alone or over a background"),
         runRenderCommand},
        {QStringLiteral("burn"), QStringLiteral("Burn a stampel into picture files and folders"), runBurnCommand},
    };
    return commands;
}

void printError(const QString &command, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(command), qUtf8Printable(message));
}

namespace {

// A file that holds none of a mark file's sections is something else; the
// program itself would read it as a stampel of defaults, which is not what a
// script that names the file means.
bool looksLikeMarkFile(const QString &path)
{
    const IniFile ini(path);
    // One of the five sections is enough.
    for (const char *section : {"brandmerk", "position", "size", "font", "status"})
        if (ini.sectionExists(QLatin1String(section)))
            return true;
    return false;
}

} // namespace

void loadMarkFile(const QString &path, TBrandmerk &stampel)
{
    // The path's kind is checked first, then that it is a file, then Files::readRegularFile with
    // the IniFile::MaxFileSize limit, then the sections, so LoadFromFile only runs once all of
    // these pass.
    const QString kind = Files::specialKind(path);
    if (!kind.isEmpty())
        throw StampelError(QStringLiteral("%1: %2, not a mark file").arg(path, kind));
    if (!QFileInfo(path).isFile())
        throw StampelError(QStringLiteral("%1: no such mark file").arg(path));
    QString why;
    if (!Files::readRegularFile(path, IniFile::MaxFileSize, nullptr, &why))
        throw StampelError(QStringLiteral("%1: %2").arg(path, why));
    if (!looksLikeMarkFile(path))
        throw StampelError(QStringLiteral("%1: not a mark file").arg(path));
    stampel.LoadFromFile(path);
}

bool burnLaysOutText(const QStringList &arguments)
{
    QString mark;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Words after '--' are not options, so a '--mark' there is ignored; the last --mark before
        // it wins.
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--mark") || argument == QLatin1String("-mark")) {
            // A --mark with nothing after it is unclear, so it counts as needing text layout.
            if (i + 1 >= arguments.size())
                return true;
            mark = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--mark=")) || argument.startsWith(QLatin1String("-mark="))) {
            // Everything after the first '=' is kept: '--mark=a=b.bmk' gives 'a=b.bmk'.
            mark = argument.section(QLatin1Char('='), 1);
        }
    }
    if (mark.isNull())
        return false;
    // As TBrandmerk reads it: the picture of a logo stampel is a bitmap
    // beside the mark file, its text is not drawn.
    const QFileInfo info(mark);
    if (!info.isFile() || info.suffix().compare(QLatin1String("bmk"), Qt::CaseInsensitive) != 0
        || !looksLikeMarkFile(mark))
        return true;
    const IniFile ini(mark);
    bool isInteger = false;
    // A missing type reads as '0'. The value ' 1 ' trims to 1 and means a logo, while a type that
    // is not a number falls through to the text check.
    const int type = ini.readString(QStringLiteral("brandmerk"), QStringLiteral("type"), QStringLiteral("0")).trimmed().toInt(&isInteger);
    if (isInteger && type == 1)
        return false;
    // Any other type draws text only when the tekst key is non-empty.
    return !ini.readString(QStringLiteral("brandmerk"), QStringLiteral("tekst")).isEmpty();
}

int runReportingErrors(const QString &command, const std::function<int()> &body)
{
    // Only these three exception types are caught; anything else the body throws passes on.
    try {
        return body();
    } catch (const UsageError &e) {
        printError(command, e.message);
        std::fprintf(stderr, "Run '%s --help' for the options.\n", qUtf8Printable(command));
        return ExitUsage;
    } catch (const StampelError &e) {
        printError(command, e.message());
        return ExitFailure;
    } catch (const std::bad_alloc &) {
        printError(command, QStringLiteral("out of memory"));
        return ExitFailure;
    }
}

bool parseArguments(QCommandLineParser &parser, const QStringList &arguments)
{
    // Qt's own help option would print the program's usage and exit.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    parser.addOption(help);
    // parse() reports an unknown or malformed option by returning false, where process() would
    // exit, so the failure can become a UsageError.
    if (!parser.parse(arguments))
        throw UsageError{parser.errorText()};
    return parser.isSet(help);
}

QString subcommandHelp(const QCommandLineParser &parser, const QString &command)
{
    QString help = parser.helpText();
    const qsizetype options = help.indexOf(QLatin1String(" [options]"));
    // With 'Usage: stampel [options] ...' and the command 'stampel burn', options is 14, and the
    // seven characters from index 7 are replaced, giving 'Usage: stampel burn [options] ...'. Text
    // without that prefix or marker is returned unchanged.
    if (help.startsWith(QLatin1String("Usage: ")) && options > 0)
        help.replace(7, options - 7, command);
    return help;
}
