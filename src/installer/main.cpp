#include "installer/frmmain.h"
#include "installer/silentinstall.h"
#include "platform/files.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

void describeOptions(QCommandLineParser &parser, QCommandLineOption &silent, QCommandLineOption &dir)
{
    parser.setApplicationDescription(QStringLiteral(
        "Installs the program as Install.ini beside setup prescribes.\n"
        "Without options the installer shows its windows."));
    parser.addHelpOption();
    parser.addOption(silent);
    parser.addOption(dir);
}

// The windows need a display; the silent installation must run without one,
// so the kind of application is chosen before Qt is started.
bool wantsConsole(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"--silent", "-s", "--help", "-h", "--help-all", "--dir"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
        if (std::strncmp(argv[i], "--dir=", 6) == 0)
            return true;
    }
    return false;
}

QString scriptPath()
{
    return Files::withSeparator(Files::programFolder()) + QStringLiteral("Install.ini");
}

} // namespace

int main(int argc, char *argv[])
{
    QCommandLineOption silent({QStringLiteral("s"), QStringLiteral("silent")},
                              QStringLiteral("Install without windows: take the offered folder (or the one given "
                                             "with --dir), copy, make the links and registry entries. Messages go "
                                             "to standard error; the exit status is 0 on success."));
    QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("Install into <folder> instead of the offered one."),
                           QStringLiteral("folder"));

    if (wantsConsole(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        describeOptions(parser, silent, dir);
        parser.process(app);
        if (!parser.isSet(silent)) {
            std::fprintf(stderr, "setup: --dir is only used with --silent\n");
            return 2;
        }
        if (!parser.positionalArguments().isEmpty()) {
            std::fprintf(stderr, "setup: unexpected argument %s\n", qPrintable(parser.positionalArguments().first()));
            return 2;
        }
        QTextStream errors(stderr);
        return runSilentInstall(scriptPath(), parser.isSet(dir) ? parser.value(dir) : QString(), errors);
    }

    QApplication app(argc, argv);
    // A desktop that names no icon theme (a bare X session) leaves Qt with
    // "hicolor", which has no message-box or arrow icons, and Qt then draws
    // dated ones of its own; Adwaita, Debian's standard theme, has them.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QCommandLineParser parser;
    describeOptions(parser, silent, dir);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "setup: unexpected argument %s\n", qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    TfrmMain window(scriptPath());
    window.showMaximized();
    return app.exec();
}
