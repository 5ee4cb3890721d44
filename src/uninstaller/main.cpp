// UnInstall: removes an installation of Stampelier.
//
//   UnInstall [product]           shows the uninstall window (the product name
//                                 the list of installed programs passes is ignored)
//   UnInstall --silent [product]  removes the installation at once, without a
//                                 window, and prints the outcome: on standard
//                                 output when it is uninstalled (or was
//                                 already), with exit status 0; on standard
//                                 error, with what was left, and exit status 1
//                                 when it was refused or could not finish
#include "restart.h"
#include "uninstallsteps.h"
#include "uuninstall.h"

#include "platform/error.h"
#include "platform/privatetemp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QTextStream>

#include <cstring>

namespace {

// The window needs a display; help and the silent uninstall must work
// without one, so the options are read before any window is needed.
bool wantsConsole(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"--silent", "--help", "-h", "--help-all", "-?"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

void describeOptions(QCommandLineParser &parser, const QCommandLineOption &silent)
{
    parser.setApplicationDescription(QStringLiteral(
        "Removes the installation of Stampelier.\n"
        "Without options UnInstall shows its window."));
    parser.addHelpOption();
    parser.addOption(silent);
    parser.addPositionalArgument(QStringLiteral("product"),
                                 QStringLiteral("The product name the list of installed programs passes (ignored)."),
                                 QStringLiteral("[product]"));
}

int runConsole(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Uninstall at once, without a window; the outcome goes to standard "
                                                   "output (exit status 0) or, with what was left, to standard error "
                                                   "(exit status 1)."));
    QCommandLineParser parser;
    describeOptions(parser, silent);
    parser.process(app); // --help ends here
    const Uninstall::Result result = Uninstall::run();
    const bool failed = result.outcome == Uninstall::Outcome::Refused
        || result.outcome == Uninstall::Outcome::Incomplete;
    QTextStream out(failed ? stderr : stdout);
    out << Uninstall::message(result.outcome) << '\n';
    const QString details = Uninstall::details(result);
    if (!details.isEmpty())
        out << details << '\n';
    return failed ? 1 : 0;
}

// The program started from the installation moves to the private temporary
// folder first, because the uninstall deletes the folder it runs from. When
// no safe copy can be started there, this process shows the window itself:
// a running program here keeps working after its file has been deleted.
bool movedToTemporaryFolder()
{
    const QString program = QCoreApplication::applicationFilePath();
    QString temp;
    try {
        temp = PrivateTemp::folder();
    } catch (const StampelError &) {
        return false;
    }
    return Restart::mustRestart(QFileInfo(program).absolutePath(), temp) && Restart::restartFrom(program, temp);
}

} // namespace

int main(int argc, char **argv)
{
    if (wantsConsole(argc, argv))
        return runConsole(argc, argv);

    QApplication app(argc, argv);
    if (movedToTemporaryFolder())
        return 0;
    // A desktop that names no icon theme (a bare X session) leaves Qt with
    // "hicolor", which has no message-box or arrow icons, and Qt then draws
    // dated ones of its own; Adwaita, Debian's standard theme, has them.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    TForm1 form;
    form.show();
    return app.exec();
}
