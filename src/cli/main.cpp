#include "cli/commands.h"

#include "platform/files.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <memory>

namespace {

void printUsage(FILE *to)
{
    std::fprintf(to, "Usage: stampel <command> [options]\n\nCommands:\n");
    for (const CliCommand &command : cliCommands())
        std::fprintf(to, "  %-10s %s\n", qUtf8Printable(command.name), qUtf8Printable(command.summary));
    std::fprintf(to, "\nRun 'stampel <command> --help' for the options of a command.\n");
}

// Qt's own notes (a missing runtime folder and the like) are no business of
// a script reading our output; real failures reach it as our messages.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "stampel: %s\n", qUtf8Printable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    // Text is laid out with the font database, which needs a GUI
    // application; the tool never shows a window, so it runs on the
    // offscreen platform: no display needed, and the same rendering as the
    // tests get. A burn that lays out no text starts without it: the
    // platform plug-in and fontconfig are most of what starting costs, and
    // a script may start the tool once per photo.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const bool coreOnly = argc >= 2 && qstrcmp(argv[1], "burn") == 0 && !burnLaysOutText(words);
    std::unique_ptr<QCoreApplication> app;
    if (coreOnly)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stampel"));

    // Paths are bytes: decoded so that a name that is no UTF-8 (a Latin-1
    // name from an old camera's card) still names its own file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << Files::decodeName(QByteArray(argv[i]));
    if (arguments.size() < 2) {
        printUsage(stderr);
        return ExitUsage;
    }
    const QString first = arguments.at(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        printUsage(stdout);
        return ExitOk;
    }
    for (const CliCommand &command : cliCommands()) {
        if (command.name == first)
            return command.run(QStringList{QStringLiteral("stampel ") + first} + arguments.mid(2));
    }
    printError(QStringLiteral("stampel"), QStringLiteral("unknown command '%1'").arg(first));
    printUsage(stderr);
    return ExitUsage;
}
