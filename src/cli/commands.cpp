#include "cli/commands.h"

#include <cstdio>

const QList<CliCommand> &cliCommands()
{
    static const QList<CliCommand> commands = {
        {QStringLiteral("render"), QStringLiteral("Render a stampel into a picture, alone or over a background"),
         runRenderCommand},
    };
    return commands;
}

void printError(const QString &command, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(command), qUtf8Printable(message));
}
