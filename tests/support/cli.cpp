/*
 * Runs the built stampel tool with the given arguments and collects its exit status, standard
 * output and standard error.
 */
#include "support/cli.h"

#include <QProcess>

CliRun runStampel(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(STAMPELIER_BIN_DIR "/stampel"), arguments);
    CliRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash has no meaningful exit code, so it reports -1, as a hang does.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
