// The install script runner: reading scripts (tables of scripts for the
// list, numbering and kind rules), INSTALLDIR, copying with its destination
// rules, callbacks and cancelling, links, registry entries and the start of
// the installed program. Every case runs in a fresh home.

#include "installer/installfixture.h"

#include "installer/installdirparser.h"
#include "installer/installfolder.h"
#include "installer/installrunner.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/installmanifest.h"
#include "platform/pathguard.h"
#include "platform/registry.h"
#include "support/files.h"

#include <QProcess>

#include <csignal>
#include <cerrno>
#include <sys/resource.h>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace InstallFixture;

namespace {

// Turns a shortcut into "kind|target" for comparing with the table rows. The table has three
// entries, so kind() must lie in 0..2: the rows show QUICKLAUNCH and an empty kind giving "-",
// DESKTOP giving "D" and STARTMENU giving "S".
QString describeShortCut(const TShortCutObject &shortCut)
{
    static const char *kinds[] = {"-", "D", "S"};
    return QLatin1String(kinds[shortCut.kind()]) + u'|' + shortCut.target();
}

QString describeRegister(const TRegisterObject &entry)
{
    static const char *kinds[] = {"A", "B", "C"};
    return QLatin1String(kinds[entry.kind()]) + u'|' + entry.field1() + u'|' + entry.field2();
}

// Reads one string value through the program's own Registry class. A missing key and a missing
// value each return a distinct marker text rather than an empty string, so a failed comparison
// shows which level was absent. The tests pass a null name when they want a key's own value.
QString registryValue(Registry::Root root, const QString &key, const QString &name)
{
    Registry registry(root);
    if (!registry.openKeyReadOnly(key))
        return QStringLiteral("<no key>");
    if (!registry.valueExists(name))
        return QStringLiteral("<no value>");
    return registry.readString(name);
}

} // namespace

// Qt Test runs every private slot as a test. It calls init before each one and cleanup after it,
// and it feeds each slot from its "_data" twin one row at a time. All state lives in the scratch
// folder, which is made anew for each test.
class TestInstallRunner : public QObject
{
    Q_OBJECT

private:
    // Gives a path inside the scratch folder. An empty relative path gives the scratch folder
    // itself, which the "ancestor of home" row relies on.
    QString scratch(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_scratch->path() : m_scratch->path() + u'/' + relative;
    }
    // Stands for the installation medium: the script and every source folder it names are laid out
    // below it.
    QString medium() const { return scratch(QStringLiteral("medium")); }
    // The runner is always given this path, so a script's Source items are relative to the medium
    // folder.
    QString script() const { return medium() + QStringLiteral("/Install.ini"); }
    // The text is written as UTF-8 bytes, so a script is exactly what the row holds.
    void writeScript(const QString &text) { writeFile(script(), text.toUtf8()); }
    // Loads the script with its messages collected.
    void load(TInstallRunner &runner)
    {
        // Cleared so a second load in the same test reports only its own messages.
        m_messages.clear();
        // The handler is set before LoadScript because messages arise while the script is read;
        // one set later would miss them.
        runner.setOnScriptError([this](const QString &message) { m_messages.append(message); });
        runner.LoadScript(script());
    }

    // Held by pointer so that init can make a fresh folder and cleanup can delete it.
    // QTemporaryDir removes its folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_scratch;
    // Script messages collected in the order the runner reports them; loadScript compares them as
    // a whole list.
    QStringList m_messages;

private Q_SLOTS:
    void init()
    {
        // Each test gets a folder of its own, so files left by one case cannot steer the next.
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        QDir().mkpath(medium());
        // Points the home into the scratch folder. Desktop, data folder, registry file and
        // installation record then all land there: the tests check that the desktop is
        // home/Desktop and that the record is home/<title>.manifest.
        useHome(scratch(QStringLiteral("home")));
    }

    // Deleting the QTemporaryDir removes everything the test made, links included.
    void cleanup() { m_scratch.reset(); }

    // Each row gives a script and the files beside it, then what the runner must read from it.
    // There is one group per Source or Destination item, whichever list is longer. groupSizes and
    // destinations hold one value per group, with an empty destination where a group has none. The
    // last four columns use the describe formats above.
    void loadScript_data()
    {
        QTest::addColumn<QString>("text");          // null: no Install.ini at all
        QTest::addColumn<QStringList>("files");     // laid out beside the script
        QTest::addColumn<QList<int>>("groupSizes");
        QTest::addColumn<QStringList>("destinations");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("shortCuts");
        QTest::addColumn<QStringList>("registerEntries");
        QTest::addColumn<QStringList>("mainPrograms");

        // The expected messages are the runner's own constants, so the rows depend on their
        // meaning and not on their wording.
        const QString count = TInstallRunner::CountMismatchError;
        const QString noSeparator = TInstallRunner::NoSeparatorError;
        const QString noFilename = TInstallRunner::NoFilenameError;
        const QString noType = TInstallRunner::NoTypeError;
        // Two files in A and one in B, so a group made from A holds 2 entries and one from B holds
        // 1.
        const QStringList ab = {"A/one", "A/two", "B/three"};

        // The fixture's example script has two groups: two program files and one mark file. It has
        // one desktop shortcut and two start-menu shortcuts, one registry entry of each kind, and
        // one main program.
        QTest::newRow("worked example")
            << readText(exampleScript())
            << QStringList{"Program/Stampelier", "Program/UnInstall", "Markfile/Copyright.bmk"}
            << QList<int>{2, 1} << QStringList{"INSTALLDIR", "INSTALLDIR/markfile"} << QStringList()
            << QStringList{"D|INSTALLDIR/Stampelier", "S|INSTALLDIR/Stampelier", "S|INSTALLDIR/UnInstall"}
            << QStringList{"A|Stampelier|Path=INSTALLDIR", "B|bmk|INSTALLDIR/Stampelier",
                           "C|INSTALLDIR/UnInstall|Stampelier"}
            << QStringList{"Stampelier"};
        // The second group keeps its source but gets an empty destination, and the mismatch is
        // reported once.
        QTest::newRow("two sources, one destination")
            << "[Install]\nSource=A;B\nDestination=X\n" << ab
            << QList<int>{2, 1} << QStringList{"X", ""} << QStringList{count}
            << QStringList() << QStringList() << QStringList();
        // A destination without a source still makes a group: it has 0 entries but keeps
        // destination Y.
        QTest::newRow("one source, two destinations")
            << "[Install]\nSource=A\nDestination=X;Y\n" << ab
            << QList<int>{2, 0} << QStringList{"X", "Y"} << QStringList{count}
            << QStringList() << QStringList() << QStringList();
        // Two groups lack a destination, yet only one mismatch message is expected. Naming A twice
        // gives two separate groups of 2 entries each.
        QTest::newRow("three sources, one destination: one message")
            << "[Install]\nSource=A;B;A\nDestination=X\n" << ab
            << QList<int>{2, 1, 2} << QStringList{"X", "", ""} << QStringList{count}
            << QStringList() << QStringList() << QStringList();
        // Single quotes around items are removed from both lists; the files are found and the
        // destinations come out bare.
        QTest::newRow("quoted items")
            << "[Install]\nSource='A';'B'\nDestination='X';'Y'\n" << ab
            << QList<int>{2, 1} << QStringList{"X", "Y"} << QStringList()
            << QStringList() << QStringList() << QStringList();
        // A null text means no Install.ini is written at all. The runner still yields one empty
        // group and reports nothing.
        QTest::newRow("missing script")
            << QString() << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList()
            << QStringList() << QStringList() << QStringList();
        // An empty file reads like a missing one: one empty group and no messages.
        QTest::newRow("empty script")
            << "" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList()
            << QStringList() << QStringList() << QStringList();
        // Broken section headers and keys without values produce nothing and no messages, though
        // the files exist beside the script.
        QTest::newRow("malformed script")
            << "\xef\xbb\xbfnot a script\n[Install\nSource\n=A\n[ShortCut]\nShortCut1\n[Register\n" << ab
            << QList<int>{0} << QStringList{""} << QStringList()
            << QStringList() << QStringList() << QStringList();
        // A source that names no folder gives a group of 0 entries, and its destination is still
        // kept.
        QTest::newRow("source folder that does not exist")
            << "[Install]\nSource=Nowhere\nDestination=X\n" << ab
            << QList<int>{0} << QStringList{"X"} << QStringList()
            << QStringList() << QStringList() << QStringList();
        // Shortcuts are read from number 1 upwards and reading stops at the first missing number,
        // so ShortCut3 after the gap is never seen.
        QTest::newRow("shortcut numbering gap")
            << "[ShortCut]\nShortCut1=T1;DESKTOP\nShortCut3=T3;DESKTOP\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList()
            << QStringList{"D|T1"} << QStringList() << QStringList();
        // Without ShortCut1 nothing is read, even though ShortCut2 exists.
        QTest::newRow("shortcut numbering from one")
            << "[ShortCut]\nShortCut2=T2;DESKTOP\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList()
            << QStringList() << QStringList() << QStringList();
        // Kind names match in any letter case. QUICKLAUNCH gives kind "-", the same as a missing
        // kind.
        QTest::newRow("shortcut kinds in any letter case")
            << "[ShortCut]\nShortCut1=T;desktop\nShortCut2=T;StartMenu\nShortCut3=T;QUICKLAUNCH\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList()
            << QStringList{"D|T", "S|T", "-|T"} << QStringList() << QStringList();
        // An item without ";" is reported and dropped, and reading carries on with the next
        // number.
        QTest::newRow("shortcut without separator is skipped")
            << "[ShortCut]\nShortCut1=T DESKTOP\nShortCut2=T2;DESKTOP\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList{noSeparator}
            << QStringList{"D|T2"} << QStringList() << QStringList();
        // An empty target or kind is reported but the shortcut is kept. An empty kind becomes "-",
        // as the second item shows.
        QTest::newRow("shortcut without target or kind is kept")
            << "[ShortCut]\nShortCut1=;DESKTOP\nShortCut2=T;\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList{noFilename, noType}
            << QStringList{"D|", "-|T"} << QStringList() << QStringList();
        // Only the first character sets the kind: capital A and B keep their own letter, and any
        // other letter, small "a" included, becomes C. Register4 shows that "A:K" still yields
        // kind A with field K.
        QTest::newRow("register kind letters")
            << "[Register]\nRegister1=a;X;Y\nRegister2=B;e;p\nRegister3=Z;u;n\nRegister4=A:K;V=1\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList()
            << QStringList() << QStringList{"C|X|Y", "B|e|p", "C|u|n", "A|K|V=1"} << QStringList();
        // An entry needs two separators after its kind; "A;NoField" and "A" each give a message
        // and are dropped.
        QTest::newRow("register without separator is skipped")
            << "[Register]\nRegister1=A;NoField\nRegister2=A\nRegister3=A;K;V\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList{noSeparator, noSeparator}
            << QStringList() << QStringList{"A|K|V"} << QStringList();
        // Empty fields are reported with the same constants as empty shortcut parts, and the
        // entries are kept.
        QTest::newRow("register with empty fields is kept")
            << "[Register]\nRegister1=A;;V\nRegister2=A;K;\n" << QStringList()
            << QList<int>{0} << QStringList{""} << QStringList{noFilename, noType}
            << QStringList() << QStringList{"A||V", "A|K|"} << QStringList();
        // MainProgram is matched against the source files in any letter case, and the entry keeps
        // the file's own name.
        QTest::newRow("main program in other letter case")
            << "[Install]\nSource=Program\nDestination=INSTALLDIR\n[Program]\nMainProgram=PROGRAM/STAMPELIER\n"
            << QStringList{"Program/Stampelier", "Program/UnInstall"}
            << QList<int>{2} << QStringList{"INSTALLDIR"} << QStringList()
            << QStringList() << QStringList() << QStringList{"Stampelier"};
        // A main program that names a file outside every source marks no entry and gives no
        // message.
        QTest::newRow("main program outside the sources")
            << "[Install]\nSource=Program\nDestination=INSTALLDIR\n[Program]\nMainProgram=Other/Stampelier\n"
            << QStringList{"Program/Stampelier"}
            << QList<int>{1} << QStringList{"INSTALLDIR"} << QStringList()
            << QStringList() << QStringList() << QStringList();
    }

    // Lays out the row's files, loads the script and flattens what the runner read into plain
    // lists, so one QCOMPARE per column shows the whole difference.
    void loadScript()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, files);
        QFETCH(QList<int>, groupSizes);
        QFETCH(QStringList, destinations);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, shortCuts);
        QFETCH(QStringList, registerEntries);
        QFETCH(QStringList, mainPrograms);

        for (const QString &file : files)
            writeFile(medium() + u'/' + file, "x");
        // Null and empty differ here: a null text leaves the script missing, while "" writes an
        // empty file.
        if (!text.isNull())
            writeScript(text);

        TInstallRunner runner;
        load(runner);

        QList<int> sizes;
        QStringList gotDestinations;
        QStringList gotMain;
        for (int g = 0; g < runner.groups().count(); ++g) {
            const TInstallGroup &group = runner.groups().group(g);
            sizes.append(group.count());
            gotDestinations.append(group.destination());
            for (int e = 0; e < group.count(); ++e) {
                // Every entry carries its group's destination, so code copying one entry needs no
                // access to its group.
                QCOMPARE(group.entry(e).destinationFolder(), group.destination());
                // Names are collected only from entries flagged as the main program; the last two
                // rows expect one such name or none.
                if (group.entry(e).isMainProgram())
                    gotMain.append(group.entry(e).name());
            }
        }
        QStringList gotShortCuts;
        for (const TShortCutObject &shortCut : runner.shortCuts())
            gotShortCuts.append(describeShortCut(shortCut));
        QStringList gotRegister;
        for (const TRegisterObject &entry : runner.registerEntries())
            gotRegister.append(describeRegister(entry));

        QCOMPARE(sizes, groupSizes);
        QCOMPARE(gotDestinations, destinations);
        QCOMPARE(m_messages, messages);
        QCOMPARE(gotShortCuts, shortCuts);
        QCOMPARE(gotRegister, registerEntries);
        QCOMPARE(gotMain, mainPrograms);
    }

    // Each row is the body of a [Program] section, followed by what the runner must read from it.
    // Missing keys give empty strings and false.
    void scriptValues_data()
    {
        QTest::addColumn<QString>("program");   // the [Program] section's lines
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("defaultPath");
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<QString>("logo");

        // "~" in the expected values: the home folder of the case.
        QTest::newRow("worked example") << "Title=Stampelier\nDefaultPath=/opt/Korvel/\nAutoStart=1\nLogo=logo.jpg\n"
                                        << "Stampelier" << "/opt/Korvel/" << true << "logo.jpg";
        // A leading "~" becomes the home folder.
        QTest::newRow("home folder") << "DefaultPath=~/Applications/Korvel/\n" << "" << "~/Applications/Korvel/"
                                     << false << "";
        // "~" on its own gives the home folder with no separator added.
        QTest::newRow("home folder alone") << "DefaultPath=~\n" << "" << "~" << false << "";
        // A tilde is replaced only as the first character.
        QTest::newRow("tilde inside a name stays") << "DefaultPath=/opt/~/x/\n" << "" << "/opt/~/x/" << false << "";
        QTest::newRow("AutoStart 0") << "AutoStart=0\n" << "" << "" << false << "";
        // Any nonzero number starts the program: 2 counts as true, while a text that is not a
        // number counts as false.
        QTest::newRow("AutoStart 2") << "AutoStart=2\n" << "" << "" << true << "";
        QTest::newRow("AutoStart not a number") << "AutoStart=yes\n" << "" << "" << false << "";
        QTest::newRow("nothing") << "" << "" << "" << false << "";
    }

    void scriptValues()
    {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QFETCH(QString, defaultPath);
        QFETCH(bool, autoStart);
        QFETCH(QString, logo);
        // Expected values use "~" as well, so it is replaced with the home path here, which lies
        // in the scratch folder once init has run.
        if (defaultPath.startsWith(u'~'))
            defaultPath.replace(0, 1, QDir::homePath());
        writeScript(QStringLiteral("[Program]\n") + program);
        TInstallRunner runner;
        load(runner);
        QCOMPARE(runner.Title(), title);
        QCOMPARE(runner.DefaultPath(), defaultPath);
        QCOMPARE(runner.AutoStart(), autoStart);
        QCOMPARE(runner.Logo(), logo);
        // The offered folder is DefaultPath and Title joined with no separator added. With the
        // worked example row that is "/opt/Korvel/" + "Stampelier", and with the "~" row it is the
        // home path alone.
        QCOMPARE(runner.offeredFolder(), defaultPath + title);
    }

    // Each row gives a text, an installation folder and the text once INSTALLDIR is replaced. A
    // separator right after a leading placeholder is merged with the folder's own final separator:
    // "INSTALLDIR/Data" with "/opt/S/" gives "/opt/S/Data", not "/opt/S//Data".
    void expansion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("installDir");
        QTest::addColumn<QString>("expected");

        QTest::newRow("folder and subfolder") << "INSTALLDIR/Data" << "/opt/Korvel/Stampelier/"
                                              << "/opt/Korvel/Stampelier/Data";
        QTest::newRow("alone keeps the final separator") << "INSTALLDIR" << "/opt/S/" << "/opt/S/";
        QTest::newRow("any letter case") << "InstallDir/x" << "/opt/S/" << "/opt/S/x";
        QTest::newRow("no placeholder") << "/usr/share/x" << "/opt/S/" << "/usr/share/x";
        // Only the first placeholder is replaced; the second one stays as it is.
        QTest::newRow("only the first") << "INSTALLDIR/a/INSTALLDIR" << "/opt/S/" << "/opt/S/a/INSTALLDIR";
        QTest::newRow("value after a name") << "Path=INSTALLDIR" << "/opt/S/" << "Path=/opt/S/";
        // Away from the start, the placeholder is swapped as plain text, so both separators remain
        // and "X/INSTALLDIR/Data" gives "X//opt/S//Data".
        QTest::newRow("separator not at the start is kept") << "X/INSTALLDIR/Data" << "/opt/S/" << "X//opt/S//Data";
        // A separator before a leading placeholder is dropped as well, giving "/opt/S/".
        QTest::newRow("leading separator") << "/INSTALLDIR" << "/opt/S/" << "/opt/S/";
        // With an empty folder, the separator after the placeholder is what remains: "/Data".
        QTest::newRow("empty installation folder") << "INSTALLDIR/Data" << "" << "/Data";
        QTest::newRow("empty installation folder, alone") << "INSTALLDIR" << "" << "";
        // A folder without a final separator still gets exactly one separator: "/opt/S" with
        // "/Data" gives "/opt/S/Data".
        QTest::newRow("folder without final separator") << "INSTALLDIR/Data" << "/opt/S" << "/opt/S/Data";
    }

    void expansion()
    {
        QFETCH(QString, text);
        QFETCH(QString, installDir);
        QFETCH(QString, expected);
        QCOMPARE(TINSTALLDIRParser(installDir).Expand(text), expected);
    }

    // SetInstallDir normalises the chosen folder. It adds a final separator, replaces "~",
    // resolves a relative path against the current folder and cleans ".." and doubled separators,
    // for example "/opt/x/../S//" becomes "/opt/S/". An empty or blank input stays empty instead
    // of turning into "/".
    void setInstallDir_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("adds the separator") << "/opt/S" << "/opt/S/";
        QTest::newRow("keeps the separator") << "/opt/S/" << "/opt/S/";
        QTest::newRow("home") << "~/Apps/S" << "~/Apps/S/";
        QTest::newRow("relative to the current folder") << "Apps/S" << QDir::currentPath() + "/Apps/S/";
        QTest::newRow("cleaned") << "/opt/x/../S//" << "/opt/S/";
        QTest::newRow("empty stays empty, not the root") << "" << "";
        QTest::newRow("blank stays empty") << "   " << "";
    }

    void setInstallDir()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        if (expected.startsWith(u'~'))
            expected.replace(0, 1, QDir::homePath());
        TInstallRunner runner;
        runner.SetInstallDir(folder);
        QCOMPARE(runner.InstallDir(), expected);
    }

    // Each row gives the Destination item and installation folder, then the folder where the
    // copied a.txt must appear. A dot in the part after the placeholder marks that part's last
    // component as a file name, which is cut off. "INSTALLDIR/Release 1.5/Data" lands in "Release
    // 1.5": the part after the last separator ("Data") is cut because the text holds a dot.
    void installFiles_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("installDir"); // below the scratch folder
        QTest::addColumn<QString>("landsIn");    // below the scratch folder

        QTest::newRow("installation folder") << "INSTALLDIR" << "inst/S" << "inst/S";
        QTest::newRow("subfolder") << "INSTALLDIR/Data" << "inst/S" << "inst/S/Data";
        QTest::newRow("made level by level") << "INSTALLDIR/a/b/c" << "inst/S" << "inst/S/a/b/c";
        QTest::newRow("placeholder in small letters") << "installdir/x" << "inst/S" << "inst/S/x";
        QTest::newRow("a dot cuts the last part") << "INSTALLDIR/Release 1.5/Data" << "inst/S" << "inst/S/Release 1.5";
        QTest::newRow("a file name is cut to its folder") << "INSTALLDIR/Stampelier.exe" << "inst/S" << "inst/S";
        // Only the script's own text is checked for dots: the installation folder's path may hold
        // dots without its last level being cut.
        QTest::newRow("dots of the chosen folder do not count")
            << "INSTALLDIR/markfile" << "home/jan.smit/Apps/S 1.5" << "home/jan.smit/Apps/S 1.5/markfile";
    }

    // One file in one source, so the only thing that varies is the folder that the destination
    // resolves to.
    void installFiles()
    {
        QFETCH(QString, destination);
        QFETCH(QString, installDir);
        QFETCH(QString, landsIn);
        writeFile(medium() + QStringLiteral("/Src/a.txt"), "a");
        writeScript(QStringLiteral("[Install]\nSource=Src\nDestination=%1\n").arg(destination));
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(scratch(installDir));
        runner.InstallFiles();
        QCOMPARE(readText(scratch(landsIn) + QStringLiteral("/a.txt")), QStringLiteral("a"));
    }

    // Every row names a destination that does not resolve to the installation folder or a folder
    // below it. InstallFiles must throw and create nothing at the places checked below.
    void refusesDestinationsOutsideTheInstallationFolder_data()
    {
        QTest::addColumn<QString>("destination"); // %1: the scratch folder
        QTest::addColumn<QString>("installDir");  // below the scratch folder; "-" for none
        QTest::newRow("absolute folder") << "%1/elsewhere" << "inst/S";
        QTest::newRow("climbing out") << "INSTALLDIR/../../elsewhere" << "inst/S";
        QTest::newRow("climbing out with a dot") << "INSTALLDIR/../../elsewhere/x.d" << "inst/S";
        // "inst/S2" begins with the text "inst/S", so only a comparison of whole path levels
        // refuses it; the test checks that inst/S2 was never made.
        QTest::newRow("neighbour with a common prefix") << "INSTALLDIR/../S2" << "inst/S";
        // A relative destination is resolved against the current folder, which the test sets to
        // the scratch folder, so it would become scratch/elsewhere.
        QTest::newRow("relative folder") << "elsewhere" << "inst/S";
        // With no installation folder at all, even a destination built from the placeholder is
        // refused.
        QTest::newRow("empty installation folder") << "INSTALLDIR/elsewhere" << "-";
    }

    void refusesDestinationsOutsideTheInstallationFolder()
    {
        QFETCH(QString, destination);
        QFETCH(QString, installDir);
        writeFile(medium() + QStringLiteral("/Src/a.txt"), "a");
        writeScript(QStringLiteral("[Install]\nSource=Src\nDestination=")
                    + QString(destination).replace(QLatin1String("%1"), scratch()) + u'\n');
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(installDir == QLatin1String("-") ? QString() : scratch(installDir));
        const QString current = QDir::currentPath();
        // Changing to the scratch folder keeps any relative path the runner might make inside the
        // scratch folder. The old folder is restored before the QVERIFY checks, because a failing
        // check returns at once and would leave later tests in the wrong folder.
        QDir::setCurrent(scratch());
        bool refused = false;
        try {
            runner.InstallFiles();
        } catch (const StampelError &) {
            refused = true;
        }
        QDir::setCurrent(current);
        QVERIFY(refused);
        QVERIFY(!QFileInfo::exists(scratch(QStringLiteral("elsewhere"))));
        QVERIFY(!QFileInfo::exists(scratch(QStringLiteral("inst/S2"))));
        // Covers a destination expanded against an empty installation folder, which would begin at
        // the root.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/elsewhere")));
    }

    // Each row puts a symbolic link at a level below the installation folder and lets a later
    // destination pass through it. The third row links to a folder inside the installation, so any
    // link on the way is refused, not only one that leads out.
    void refusesDestinationsReachedThroughALink_data()
    {
        QTest::addColumn<QString>("destinations");
        QTest::addColumn<QString>("link");   // below the installation folder
        QTest::addColumn<QString>("target"); // below the scratch folder
        QTest::newRow("stampel folder linked elsewhere") << "INSTALLDIR;INSTALLDIR/markfile" << "markfile" << "elsewhere";
        QTest::newRow("a link further up") << "INSTALLDIR;INSTALLDIR/data/markfile" << "data" << "elsewhere";
        QTest::newRow("a link within the installation") << "INSTALLDIR;INSTALLDIR/markfile" << "markfile"
                                                        << "inst/S/Other";
    }

    void refusesDestinationsReachedThroughALink()
    {
        QFETCH(QString, destinations);
        QFETCH(QString, link);
        QFETCH(QString, target);
        layOutExample(medium());
        // Replaces only the Destination line of the example script; the sources stay those of the
        // example.
        IniFile::writeValue(script(), QStringLiteral("Install"), QStringLiteral("Destination"), destinations);
        const QString installDir = scratch(QStringLiteral("inst/S"));
        QVERIFY(QDir().mkpath(installDir));
        // A file already sits behind the link, so the test can show that it is neither replaced
        // nor changed.
        writeFile(scratch(target) + QStringLiteral("/Copyright.bmk"), "someone's stampel");
        QVERIFY(QFile::link(scratch(target), installDir + u'/' + link));
        // A listing of the whole scratch folder taken before the run; comparing it afterwards
        // shows that nothing was created, not even the folders before the link.
        const QStringList before = treeOf(scratch());

        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(installDir);
        try {
            runner.InstallFiles();
            QFAIL("no error");
        } catch (const StampelError &error) {
            // The message names the linked path as it appears below the installation folder, not
            // the place it points to.
            QVERIFY2(error.message().contains(installDir + u'/' + link + QStringLiteral(" is a link")),
                     qPrintable(error.message()));
        }
        // Refused before anything was made or copied.
        QCOMPARE(treeOf(scratch()), before);
        QCOMPARE(readText(scratch(target) + QStringLiteral("/Copyright.bmk")), QStringLiteral("someone's stampel"));
        // The runner's list of written paths is empty as well, so nothing would be left for a
        // cleanup to undo.
        QCOMPARE(runner.writtenSoFar(), QStringList());
    }

    // Folders that the runner must not install into: the home folder, a folder above it, the
    // desktop and data folders, and names holding a line break or tab. The message must contain
    // the given reason.
    void refusesFoldersThatAreNotAProgramsOwn_data()
    {
        QTest::addColumn<QString>("folder"); // below the scratch folder
        QTest::addColumn<QString>("why");
        QTest::newRow("home") << "home" << "your home folder";
        // An empty relative path gives the scratch folder, which holds the home folder.
        QTest::newRow("an ancestor of home") << "" << "holds your home folder";
        QTest::newRow("the desktop") << "home/Desktop" << "desktop's own folders";
        QTest::newRow("the data folder") << "home/.local/share" << "desktop's own folders";
        QTest::newRow("a line break in its name") << "home/Apps/Stampelier\nrm -rf" << "line break";
        QTest::newRow("a tab in its name") << "home/Apps/Stampelier\t1" << "control character";
    }

    void refusesFoldersThatAreNotAProgramsOwn()
    {
        QFETCH(QString, folder);
        QFETCH(QString, why);
        layOutExample(medium());
        // The desktop folder is created first so that its row names a folder that exists, and so
        // that the snapshot already includes it.
        QVERIFY(QDir().mkpath(scratch(QStringLiteral("home/Desktop"))));
        const QStringList before = treeOf(scratch());
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(scratch(folder));
        try {
            runner.InstallFiles();
            QFAIL("no error");
        } catch (const StampelError &error) {
            QVERIFY2(error.message().contains(why), qPrintable(error.message()));
        }
        QCOMPARE(treeOf(scratch()), before);
    }

    // A copy that fails for want of space says so (not what a cleanup after
    // it found), leaves a record, and installing again finishes the job.
    void fullDiskReportsItsReasonAndCanBeRetried()
    {
        layOutExample(medium());
        // At 256 KiB this file is larger than the 64 KiB limit set below. It is written before the
        // limit takes effect, because the limit binds the whole test process.
        writeFile(medium() + QStringLiteral("/Markfile/Big.bmp"), QByteArray(256 * 1024, 'b'));
        const QString installDir = scratch(QStringLiteral("home/Applications/Korvel/Stampelier"));
        // The limit on a file's size stands in for a full disk: writes past
        // it fail as they fail when the disk is full.
        struct rlimit previous;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // When a process passes the file size limit it gets SIGXFSZ, which by default ends it.
        // Ignoring the signal makes the write fail with EFBIG instead, so the runner sees an
        // ordinary write error.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = previous;
        // Only the soft limit is lowered, which lets the old value be restored below.
        limit.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString message;
        {
            TInstallRunner runner;
            load(runner);
            runner.SetInstallDir(installDir);
            try {
                runner.InstallFiles();
            } catch (const StampelError &error) {
                message = error.message();
            }
        }
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
        // The message gives the reason of the failed write. The ENOENT check shows that a later
        // failure during cleanup did not replace it.
        QVERIFY2(message.contains(qt_error_string(EFBIG)), qPrintable(message));
        QVERIFY2(!message.contains(qt_error_string(ENOENT)), qPrintable(message));
        QVERIFY(message.contains(installDir + QStringLiteral("/markfile/Big.bmp")));
        // The partly written copy is gone, but the record still lists its path, so an uninstall
        // would know of it.
        QVERIFY(!QFileInfo::exists(installDir + QStringLiteral("/markfile/Big.bmp")));
        const InstallManifest record = InstallManifest::load(InstallManifest::location(QStringLiteral("Stampelier")));
        QVERIFY(record.contains(installDir + QStringLiteral("/markfile/Big.bmp")));

        // After the failed run the folder counts as an earlier installation of the same title, so
        // the next run may go on into it.
        QCOMPARE(InstallFolder::check(installDir, QStringLiteral("Stampelier")),
                 InstallFolder::State::EarlierInstallation);
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(installDir);
        // Without the limit, a new runner completes every step in the same folder and the large
        // file arrives whole.
        runner.InstallFiles();
        runner.CreateShortCuts();
        runner.UpdateRegister();
        QCOMPARE(readAll(installDir + QStringLiteral("/markfile/Big.bmp")), QByteArray(256 * 1024, 'b'));
    }

    // Checks that the record lists exactly what the installation created in the home, with its
    // folder flag right, and nothing that was there before.
    void recordsWhatItInstalls()
    {
        layOutExample(medium());
        // What the home holds already is none of the installation's.
        writeFile(scratch(QStringLiteral("home/Desktop/mine.txt")), "mine");
        writeFile(scratch(QStringLiteral("home/.local/share/applications/other.desktop")), "[Desktop Entry]\n");
        // Taken after the existing files are written, so they count as present before the
        // installation.
        const QStringList before = treeOf(scratch(QStringLiteral("home")));
        const QString installDir = scratch(QStringLiteral("home/Applications/Korvel/Stampelier"));

        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(installDir);
        runner.InstallFiles();
        runner.CreateShortCuts();
        runner.UpdateRegister();
        QCOMPARE(runner.problems(), QStringList());

        const QString location = InstallManifest::location(QStringLiteral("Stampelier"));
        QCOMPARE(location, scratch(QStringLiteral("home/Stampelier.manifest")));
        const InstallManifest record = InstallManifest::load(location);
        QCOMPARE(record.product(), QStringLiteral("Stampelier"));
        QCOMPARE(record.installFolder(), installDir);
        // The saved record holds the same entries as the runner's own manifest, so nothing was
        // lost in writing it.
        QCOMPARE(record.entries(), runner.manifest().entries());

        // Exactly what is new in the home, but the record itself; folders as
        // folders, files as files.
        QStringList made;
        for (const QString &path : treeOf(scratch(QStringLiteral("home")))) {
            // The record file is the one new path it does not list about itself.
            if (!before.contains(path) && path != location)
                made << path;
        }
        QStringList recorded;
        for (const InstallManifest::Entry &entry : record.entries()) {
            recorded << entry.path;
            // The flag must match the actual kind of each path, so removing a folder entry never
            // treats a file as a folder, or the other way round.
            QCOMPARE(QFileInfo(entry.path).isDir(), entry.folder);
        }
        // Sorted so that only the set of paths is compared with what is new on disk, whatever
        // order the record keeps.
        recorded.sort();
        QCOMPARE(recorded, made);
        // Folders that the installation had to create above the installation folder are listed as
        // well.
        QVERIFY(recorded.contains(scratch(QStringLiteral("home/Applications"))));
        QVERIFY(recorded.contains(installDir + QStringLiteral("/markfile/Copyright.bmk")));
        // The registry file is created in the home by this run, so it is part of the installation
        // too.
        QVERIFY(recorded.contains(scratch(QStringLiteral("home/registry.ini"))));
        // The desktop folder existed before the run, so it belongs to the user and is not
        // recorded.
        QVERIFY(!recorded.contains(scratch(QStringLiteral("home/Desktop"))));
    }

    void installingAgainContinuesTheRecord()
    {
        layOutExample(medium());
        const QString first = scratch(QStringLiteral("home/Applications/Korvel/Stampelier"));
        // Two complete runs into the same folder; the second must add to the first record and not
        // start a new one.
        for (int run = 0; run < 2; ++run) {
            TInstallRunner runner;
            load(runner);
            runner.SetInstallDir(first);
            runner.InstallFiles();
            runner.CreateShortCuts();
            runner.UpdateRegister();
        }
        const InstallManifest record = InstallManifest::load(InstallManifest::location(QStringLiteral("Stampelier")));
        QCOMPARE(record.installFolder(), first);
        // The folders the first run made stay the installation's, as created.
        const InstallManifest::Entry *made = record.find(scratch(QStringLiteral("home/Applications/Korvel")));
        // To the second run this folder already existed, yet it keeps the flag for a folder that
        // the installation created.
        QVERIFY(made && made->folder && made->created);
        // No desktop folder was there before the first run, so the run that made it records it.
        QVERIFY(record.contains(scratch(QStringLiteral("home/Desktop"))));
        const InstallManifest::Entry *sample = record.find(first + QStringLiteral("/markfile/Copyright.bmk"));
        QVERIFY(sample);
        // Both runs copied the same content, and the record holds a single hash for it rather than
        // one per run.
        QCOMPARE(sample->hashes, QStringList{InstallManifest::hashOf(medium() + QStringLiteral("/Markfile/Copyright.bmk"))});
    }

    // A second installation elsewhere would leave the first without a record,
    // never to be removed: it is refused, naming the first, before anything
    // is written; the first stays recorded.
    void installingElsewhereIsRefused()
    {
        layOutExample(medium());
        const QString first = scratch(QStringLiteral("home/Applications/Korvel/Stampelier"));
        const QString second = scratch(QStringLiteral("home/Programs/Stampelier"));
        {
            TInstallRunner runner;
            load(runner);
            runner.SetInstallDir(first);
            runner.InstallFiles();
            runner.CreateShortCuts();
            runner.UpdateRegister();
        }
        const QString location = InstallManifest::location(QStringLiteral("Stampelier"));
        // The record's bytes are kept, so the test can show it is not even rewritten.
        const QByteArray recorded = readAll(location);
        QString state;
        // The folder check alone already reports the other installation and names its folder in
        // the state text.
        QCOMPARE(InstallFolder::check(second, QStringLiteral("Stampelier"), &state),
                 InstallFolder::State::OtherInstallation);
        QVERIFY2(state.contains(first), qPrintable(state));

        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(second);
        QString message;
        try {
            runner.InstallFiles();
        } catch (const StampelError &error) {
            message = error.message();
        }
        QVERIFY2(message.contains(QStringLiteral("installed already in ") + first), qPrintable(message));
        // The refusal comes before the new folder is created.
        QVERIFY(!QFileInfo::exists(second));
        QCOMPARE(readAll(location), recorded);
    }

    // Each row places one obstacle where a link or association file must go, along with the number
    // of problems expected and the reason each one states. Placing a link on the group folder
    // gives 2, because both start-menu shortcuts of the example go into that group.
    void linksThatCannotBeMadeAreReported_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("why");
        QTest::newRow("a file where the desktop should be") << "desktop file" << 1 << "a file is in the way";
        QTest::newRow("program group linked elsewhere") << "group link" << 2 << "is a link";
        QTest::newRow("MIME packages linked elsewhere") << "mime link" << 1 << "is a link";
    }

    void linksThatCannotBeMadeAreReported()
    {
        QFETCH(QString, obstacle);
        QFETCH(int, failed);
        QFETCH(QString, why);
        layOutExample(medium());
        const QString elsewhere = scratch(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString applications = scratch(QStringLiteral("home/.local/share/applications"));
        QVERIFY(QDir().mkpath(applications));
        // The obstacle for each row: a file at the desktop path, the program group folder as a
        // link, or the MIME packages folder as a link.
        if (obstacle == QLatin1String("desktop file"))
            writeFile(scratch(QStringLiteral("home/Desktop")), "a file");
        else if (obstacle == QLatin1String("group link"))
            QVERIFY(QFile::link(elsewhere, applications + QStringLiteral("/Korvel software")));
        else if (QDir().mkpath(scratch(QStringLiteral("home/.local/share/mime"))))
            QVERIFY(QFile::link(elsewhere, scratch(QStringLiteral("home/.local/share/mime/packages"))));

        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(scratch(QStringLiteral("inst/S")));
        // Links that cannot be made do not stop the run: they are collected in problems() and the
        // remaining steps go on.
        runner.InstallFiles();
        runner.CreateShortCuts();
        runner.UpdateRegister();

        QCOMPARE(runner.problems().size(), failed);
        for (const QString &problem : runner.problems())
            QVERIFY2(problem.contains(why), qPrintable(problem));
        // Nothing was written through a link into the folder it points to.
        QVERIFY(QDir(elsewhere).isEmpty());
        // The rest is installed and recorded, so that it can be uninstalled.
        QCOMPARE(registryValue(Registry::LocalMachine, QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier"),
                               QStringLiteral("Path")),
                 scratch(QStringLiteral("inst/S/")));
        QVERIFY(QFileInfo::exists(InstallManifest::location(QStringLiteral("Stampelier"))));
        // The launcher for mark files only serves with its MIME type.
        QCOMPARE(QFileInfo::exists(applications + QStringLiteral("/bmk_auto_file.desktop")),
                 obstacle != QLatin1String("mime link"));
    }

    void groupWithoutDestinationCopiesNothing()
    {
        writeFile(medium() + QStringLiteral("/A/a.txt"), "a");
        writeFile(medium() + QStringLiteral("/B/b.txt"), "b");
        // The trailing ";" gives the second group an empty destination.
        writeScript(QStringLiteral("[Install]\nSource=A;B\nDestination=INSTALLDIR;\n"));
        TInstallRunner runner;
        load(runner);
        QStringList started;
        runner.SetOnFileStart([&](TInstallObject &entry) { started.append(entry.name()); });
        runner.SetInstallDir(scratch(QStringLiteral("inst")));
        runner.InstallFiles();
        // The start callback fires for the file of the group without a destination too; only the
        // copy is skipped.
        QCOMPARE(started, (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(QDir(scratch(QStringLiteral("inst"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"a.txt"});
    }

    // The second destination would pass through a file. InstallFiles must throw, naming both the
    // folder it wanted and the blocking file, and leave what was there before as it was.
    void stopsWhenAFolderCannotBeCreated()
    {
        writeFile(medium() + QStringLiteral("/A/a.txt"), "a");
        writeFile(medium() + QStringLiteral("/B/b.txt"), "b");
        writeFile(scratch(QStringLiteral("inst/blocked")), "a file in the way");
        writeFile(scratch(QStringLiteral("inst/earlier.txt")), "kept");
        writeScript(QStringLiteral("[Install]\nSource=A;B\nDestination=INSTALLDIR;INSTALLDIR/blocked/sub\n"));
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(scratch(QStringLiteral("inst")));
        try {
            runner.InstallFiles();
            QFAIL("no error");
        } catch (const StampelError &error) {
            QCOMPARE(error.message(), QStringLiteral("Can not create directory %1: a file is in the way at %2")
                                          .arg(scratch(QStringLiteral("inst/blocked/sub")),
                                               scratch(QStringLiteral("inst/blocked"))));
        }
        QCOMPARE(readText(scratch(QStringLiteral("inst/earlier.txt"))), QStringLiteral("kept"));
        QCOMPARE(readText(scratch(QStringLiteral("inst/blocked"))), QStringLiteral("a file in the way"));
    }

    // One run covers the copy rules. A read-only source gives a copy its owner can write, and the
    // executable bit is kept. A read-only file already in place is replaced, and a link already in
    // place is replaced by a plain file while its target stays as it was. A subfolder of the
    // source is not copied.
    void copies()
    {
        writeFile(medium() + QStringLiteral("/Src/readonly.txt"), "r", QFile::ReadOwner | QFile::ReadGroup);
        writeFile(medium() + QStringLiteral("/Src/program"), "#!/bin/sh\n", kExecutable);
        writeFile(medium() + QStringLiteral("/Src/replaced.txt"), "new");
        writeFile(medium() + QStringLiteral("/Src/linked.txt"), "through the link?");
        writeFile(medium() + QStringLiteral("/Src/Sub/inner.txt"), "i");
        // The file is already present and read-only, so replacing it must not depend on writing
        // into it.
        writeFile(scratch(QStringLiteral("inst/replaced.txt")), "old", QFile::ReadOwner);
        writeFile(scratch(QStringLiteral("outside.txt")), "untouched");
        // A link at the destination path pointing outside the installation; writing through it
        // would change outside.txt.
        QVERIFY(QFile::link(scratch(QStringLiteral("outside.txt")), scratch(QStringLiteral("inst/linked.txt"))));
        writeScript(QStringLiteral("[Install]\nSource=Src\nDestination=INSTALLDIR\n"));

        TInstallRunner runner;
        load(runner);
        int started = 0;
        runner.SetOnFileStart([&](TInstallObject &) { ++started; });
        runner.SetInstallDir(scratch(QStringLiteral("inst")));
        runner.InstallFiles();

        // Five starts: the four files plus the Sub folder.
        QCOMPARE(started, 5); // the subfolder is counted...
        QVERIFY(!QFileInfo::exists(scratch(QStringLiteral("inst/Sub")))); // ...but not copied
        const QFileInfo readOnly(scratch(QStringLiteral("inst/readonly.txt")));
        QVERIFY(readOnly.isFile());
        QVERIFY(readOnly.permissions() & QFile::WriteOwner);
        QVERIFY(QFileInfo(scratch(QStringLiteral("inst/program"))).permissions() & QFile::ExeOwner);
        QCOMPARE(readText(scratch(QStringLiteral("inst/replaced.txt"))), QStringLiteral("new"));
        QVERIFY(!QFileInfo(scratch(QStringLiteral("inst/linked.txt"))).isSymLink());
        QCOMPARE(readText(scratch(QStringLiteral("inst/linked.txt"))), QStringLiteral("through the link?"));
        QCOMPARE(readText(scratch(QStringLiteral("outside.txt"))), QStringLiteral("untouched"));
        // No temporary copies are left behind.
        QCOMPARE(QDir(scratch(QStringLiteral("inst"))).entryList(QDir::Hidden | QDir::Files).size(), 4);
    }

    // Events are logged as "G<count>" at each group start and "F" at each file start. The row sets
    // which file start calls Cancel. "copied" is how many files reach the destinations.
    void callbacksAndCancel_data()
    {
        QTest::addColumn<int>("cancelAt"); // the file start (counted from 1) that cancels; 0: none
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("copied");
        QTest::newRow("no cancel") << 0 << "G3 F F F G2 F F" << 5;
        // A cancel from the first file's own start callback already prevents that copy, so 0 files
        // arrive. The second group's start still fires, but it starts no files.
        QTest::newRow("cancel at the first file") << 1 << "G3 F G2" << 0;
        QTest::newRow("cancel at the second file") << 2 << "G3 F F G2" << 1;
        // The fourth start is the first file of group B: the three files of A are already copied
        // and the cancelled one is not.
        QTest::newRow("cancel in the second group") << 4 << "G3 F F F G2 F" << 3;
    }

    void callbacksAndCancel()
    {
        QFETCH(int, cancelAt);
        QFETCH(QString, events);
        QFETCH(int, copied);
        for (const char *name : {"A/1", "A/2", "A/3", "B/4", "B/5"})
            writeFile(medium() + u'/' + QLatin1String(name), "x");
        writeScript(QStringLiteral("[Install]\nSource=A;B\nDestination=INSTALLDIR/a;INSTALLDIR/b\n"));
        TInstallRunner runner;
        load(runner);
        QStringList log;
        int fileStarts = 0;
        runner.SetOnGroupStart([&](TInstallGroup &, int count) { log.append(QStringLiteral("G%1").arg(count)); });
        runner.SetOnFileStart([&](TInstallObject &) {
            log.append(QStringLiteral("F"));
            // Cancel is called from within the callback while InstallFiles is running; the runner
            // must check it before copying that file.
            if (++fileStarts == cancelAt)
                runner.Cancel();
        });
        runner.SetInstallDir(scratch(QStringLiteral("inst")));
        runner.InstallFiles();
        QCOMPARE(log.join(u' '), events);
        QCOMPARE(runner.isCancelled(), cancelAt != 0);
        const int found = QDir(scratch(QStringLiteral("inst/a"))).entryList(QDir::Files).size()
            + QDir(scratch(QStringLiteral("inst/b"))).entryList(QDir::Files).size();
        QCOMPARE(found, copied);
    }

    // Each row gives a Title and the name of the start-menu group folder made from it. Only the
    // last path level is kept, so "../../X" gives "X". Its part after the last dot is cut, so a
    // title ending in " 1.5" ends in " 1" instead.
    void shortCuts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("group"); // below "Korvel software"
        QTest::newRow("title") << "Stampelier" << "Stampelier";
        QTest::newRow("title with a dot") << "Stampelier 1.5" << "Stampelier 1";
        QTest::newRow("title with folders") << "Products/Stampelier" << "Stampelier";
        QTest::newRow("title climbing out") << "../../Stampelier" << "Stampelier";
    }

    void shortCuts()
    {
        QFETCH(QString, title);
        QFETCH(QString, group);
        layOutExample(medium());
        IniFile::writeValue(script(), QStringLiteral("Program"), QStringLiteral("Title"), title);
        // An icon beside the program, put in place before installing; the link for the program
        // then names it in its Icon key.
        writeFile(scratch(QStringLiteral("inst/S/Stampelier.png")), "icon");
        // A fourth shortcut of kind QUICKLAUNCH. The listings below show that it creates no file
        // anywhere.
        IniFile::writeValue(script(), QStringLiteral("ShortCut"), QStringLiteral("ShortCut4"),
                            QStringLiteral("INSTALLDIR/Stampelier;QUICKLAUNCH"));
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(scratch(QStringLiteral("inst/S")));
        runner.InstallFiles();
        runner.CreateShortCuts();

        const QString installDir = scratch(QStringLiteral("inst/S"));
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        const QString programs = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        QCOMPARE(desktop, scratch(QStringLiteral("home/Desktop")));
        // The group folder sits below a fixed folder in the applications location, under the name
        // made from the title.
        const QString groupFolder = programs + QStringLiteral("/Korvel software/") + group;

        QCOMPARE(QDir(desktop).entryList(QDir::Files), QStringList{"Stampelier.desktop"});
        QCOMPARE(QDir(groupFolder).entryList(QDir::Files), (QStringList{"Stampelier.desktop", "UnInstall.desktop"}));
        // Exactly one group folder is made, so the title never produced extra levels below it.
        QCOMPARE(QDir(programs + QStringLiteral("/Korvel software")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{group});

        // The desktop and start-menu links for the same target must agree key by key.
        for (const QString &link : {desktop + QStringLiteral("/Stampelier.desktop"),
                                    groupFolder + QStringLiteral("/Stampelier.desktop")}) {
            const auto keys = readDesktopEntry(link);
            QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
            QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Stampelier"));
            // Exec is split into arguments, as a desktop launcher would do, so quoting is checked
            // by its result rather than its text.
            QCOMPARE(execArguments(keys.value(QStringLiteral("Exec"))), QStringList{installDir + QStringLiteral("/Stampelier")});
            QCOMPARE(keys.value(QStringLiteral("Path")), installDir);
            QCOMPARE(keys.value(QStringLiteral("Icon")), installDir + QStringLiteral("/Stampelier.png"));
            // The link files themselves are executable by their owner.
            QVERIFY(QFileInfo(link).permissions() & QFile::ExeOwner);
        }
        const auto uninstall = readDesktopEntry(groupFolder + QStringLiteral("/UnInstall.desktop"));
        QCOMPARE(execArguments(uninstall.value(QStringLiteral("Exec"))), QStringList{installDir + QStringLiteral("/UnInstall")});
        // The uninstaller has no icon file beside it, so its entry has no Icon key.
        QVERIFY(!uninstall.contains(QStringLiteral("Icon")));
    }

    // Installation folder names holding spaces, quotes, shell characters, backslashes, percent
    // signs and an equals sign. Each must come back unchanged from the link's Exec key.
    void linkQuotesItsTarget_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("space") << "My Programs";
        QTest::newRow("quotes") << "say \"hi\" it's";
        QTest::newRow("shell characters") << "a$HOME`id`;b&c|d>e<f*?#()~";
        QTest::newRow("backslash") << "back\\slash";
        QTest::newRow("percent") << "100% %f %u";
        QTest::newRow("equals") << "key=value";
    }

    void linkQuotesItsTarget()
    {
        QFETCH(QString, folderName);
        writeStarterProgram(medium() + QStringLiteral("/Program/Stampelier"));
        writeScript(QStringLiteral("[Install]\nSource=Program\nDestination=INSTALLDIR\n"
                                   "[ShortCut]\nShortCut1=INSTALLDIR/Stampelier;DESKTOP\n"));
        TInstallRunner runner;
        load(runner);
        const QString installDir = scratch(folderName);
        runner.SetInstallDir(installDir);
        runner.InstallFiles();
        runner.CreateShortCuts();

        const QString link = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Stampelier.desktop");
        const auto keys = readDesktopEntry(link);
        // The key count is the same for every row, so no folder name could break a line and add a
        // key of its own.
        QCOMPARE(keys.size(), 6); // no key was smuggled in
        QCOMPARE(execArguments(keys.value(QStringLiteral("Exec"))), QStringList{installDir + QStringLiteral("/Stampelier")});

        // The entry is also checked with the desktop-file-validate tool when it is installed; rows
        // with "=" skip it.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty() && !folderName.contains(u'=')) {
            QProcess process;
            process.start(validator, {link});
            QVERIFY(process.waitForFinished());
            QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
        }
    }

    // Adds a fourth entry of kind A whose key lies below the product key, then checks the product
    // values, the uninstall values and the file-type values written by the example's entries.
    void registerEntries()
    {
        layOutExample(medium());
        IniFile::writeValue(script(), QStringLiteral("Register"), QStringLiteral("Register4"),
                            QStringLiteral("A;Stampelier\\Extra;INSTALLDIR"));
        TInstallRunner runner;
        load(runner);
        // The folder is given with its final separator, so the expected values below simply append
        // names to it.
        const QString installDir = scratch(QStringLiteral("inst/S/"));
        runner.SetInstallDir(installDir);
        runner.InstallFiles();
        runner.UpdateRegister();

        const QString product = QStringLiteral("SOFTWARE\\Korvel Software\\Stampelier");
        QCOMPARE(registryValue(Registry::LocalMachine, product, QStringLiteral("Path")), installDir);
        // The extra entry's value is written as the key's own value, with INSTALLDIR replaced.
        QCOMPARE(registryValue(Registry::LocalMachine, product + QStringLiteral("\\Extra"), QString()), installDir);

        const QString uninstall = QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall\\Stampelier");
        QCOMPARE(registryValue(Registry::LocalMachine, uninstall, QStringLiteral("DisplayName")), QStringLiteral("Stampelier"));
        // The uninstall command is the installation folder, the uninstaller's name and the title,
        // joined as plain text.
        QCOMPARE(registryValue(Registry::LocalMachine, uninstall, QStringLiteral("UninstallString")),
                 installDir + QStringLiteral("UnInstall Stampelier"));

        // A kind B entry maps the extension to a class named after it, extension plus
        // "_auto_file". It also gives that class a quoted icon path and an open command that
        // passes the file as "%1" in quotes.
        QCOMPARE(registryValue(Registry::ClassesRoot, QStringLiteral(".bmk"), QString()), QStringLiteral("bmk_auto_file"));
        QCOMPARE(registryValue(Registry::ClassesRoot, QStringLiteral("bmk_auto_file"), QString()), QStringLiteral("Stampelier"));
        QCOMPARE(registryValue(Registry::ClassesRoot, QStringLiteral("bmk_auto_file\\DefaultIcon"), QString()),
                 u'"' + installDir + QStringLiteral("Stampelier.ico\""));
        QCOMPARE(registryValue(Registry::ClassesRoot, QStringLiteral("bmk_auto_file\\Shell\\Open"), QString()),
                 QStringLiteral("&Open"));
        QCOMPARE(registryValue(Registry::ClassesRoot, QStringLiteral("bmk_auto_file\\Shell\\Open\\Command"), QString()),
                 u'"' + installDir + QStringLiteral("Stampelier\" \"%1\""));
    }

    void registryThatCannotBeWrittenStopsWithItsError()
    {
        layOutExample(medium());
        writeFile(scratch(QStringLiteral("blocker")), "a file where the registry's folder should be");
        // Points the registry file below a plain file, so its folder can never be created.
        qputenv("STAMPELIER_REGISTRY", QFile::encodeName(scratch(QStringLiteral("blocker/registry.ini"))));
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(scratch(QStringLiteral("inst")));
        // The record lies beside the registry: without it nothing is copied,
        // as nothing could uninstall it.
        try {
            runner.InstallFiles();
            QFAIL("no error");
        } catch (const StampelError &error) {
            QVERIFY2(error.message().startsWith(QLatin1String("Can not record the installation in ")),
                     qPrintable(error.message()));
        }
        // The refusal comes before any file is copied into the installation folder.
        QVERIFY(!QFileInfo::exists(scratch(QStringLiteral("inst/Stampelier"))));
    }

    // Installing the example's file type writes a MIME package and a hidden desktop entry into the
    // data folder. The entry's Exec passes the opened file as "%f".
    void association()
    {
        layOutExample(medium());
        TInstallRunner runner;
        load(runner);
        const QString installDir = scratch(QStringLiteral("inst/S/"));
        runner.SetInstallDir(installDir);
        runner.InstallFiles();
        runner.UpdateRegister();

        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(data, scratch(QStringLiteral("home/.local/share")));
        // The MIME type name and its glob both come from the registry entry's extension.
        const QString package = readText(data + QStringLiteral("/mime/packages/bmk_auto_file.xml"));
        QVERIFY2(package.contains(QLatin1String("<mime-type type=\"application/x-bmk\">")), qPrintable(package));
        QVERIFY(package.contains(QLatin1String("<glob pattern=\"*.bmk\"/>")));

        const auto entry = readDesktopEntry(data + QStringLiteral("/applications/bmk_auto_file.desktop"));
        QCOMPARE(entry.value(QStringLiteral("MimeType")), QStringLiteral("application/x-bmk;"));
        QCOMPARE(execArguments(entry.value(QStringLiteral("Exec"))),
                 (QStringList{installDir + QStringLiteral("Stampelier"), QStringLiteral("%f")}));
        QCOMPARE(entry.value(QStringLiteral("NoDisplay")), QStringLiteral("true"));

        // The desktop's own databases, when their tools are installed.
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QVERIFY(readText(data + QStringLiteral("/mime/globs2")).contains(QLatin1String("application/x-bmk:*.bmk")));
        if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
            QVERIFY(readText(data + QStringLiteral("/applications/mimeinfo.cache"))
                        .contains(QLatin1String("application/x-bmk=bmk_auto_file.desktop;")));
    }

    // An extension holding path levels is still written to the registry, under "." plus the
    // extension, but no package or desktop file is made for it.
    void associationOfAnUnsafeExtensionStaysInTheRegistry()
    {
        writeScript(QStringLiteral("[Register]\nRegister1=B;../../escape;/opt/S/Stampelier\n"));
        TInstallRunner runner;
        load(runner);
        runner.SetInstallDir(scratch(QStringLiteral("inst")));
        runner.InstallFiles();
        runner.UpdateRegister();
        QCOMPARE(registryValue(Registry::ClassesRoot, QStringLiteral(".../../escape"), QString()),
                 QStringLiteral("../../escape_auto_file"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Neither the packages folder nor any place the "../../" could reach holds a file for the
        // extension.
        QVERIFY(QDir(data + QStringLiteral("/mime/packages")).isEmpty());
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/escape_auto_file.xml")));
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/escape_auto_file.desktop")));
    }

    void startMainProgram()
    {
        layOutExample(medium());
        TInstallRunner runner;
        load(runner);
        // A folder name with a space, so starting the program must pass the path as one argument.
        const QString installDir = scratch(QStringLiteral("inst/with space"));
        runner.SetInstallDir(installDir);
        runner.InstallFiles();
        runner.StartMainProgram();
        // The program runs on its own, so QTRY_COMPARE keeps reading the file it leaves until the
        // content matches or the timeout runs out.
        QTRY_COMPARE(readText(installDir + QStringLiteral("/started.txt")).trimmed(), installDir);
    }
};

// Builds the application object Qt Test needs and runs every test slot; the moc include supplies
// the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestInstallRunner)
#include "tst_installrunner.moc"
