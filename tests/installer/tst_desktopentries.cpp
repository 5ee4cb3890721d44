// Launchers and MIME packages: the quoting that keeps outside text from
// changing what a launcher runs, and the names that may become files.

#include "installer/installfixture.h"

#include "platform/desktopentries.h"

#include <QTest>

class TestDesktopEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quoteExecArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/opt/S/Stampelier" << "\"/opt/S/Stampelier\"";
        QTest::newRow("space") << "/opt/My Programs/x" << "\"/opt/My Programs/x\"";
        // The double quote inside the argument gets a backslash, so the desktop does not take it
        // as the end of the quoted argument.
        QTest::newRow("double quote") << "a\"b" << "\"a\\\"b\"";
        // A backtick and a dollar inside double quotes would otherwise be read specially by the
        // desktop's command line, so each gets a backslash.
        QTest::newRow("backtick and dollar") << "`id`$HOME" << "\"\\`id\\`\\$HOME\"";
        QTest::newRow("backslash") << "a\\b" << "\"a\\\\b\"";
        // The percent is doubled so that "%f" inside the path is not taken as a field code;
        // execArguments turns each "%%" back into "%" after splitting.
        QTest::newRow("percent") << "100%f" << "\"100%%f\"";
        QTest::newRow("single quote and semicolon stay") << "it's;x" << "\"it's;x\"";
    }

    void quoteExecArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(DesktopEntries::quoteExecArgument(argument), quoted);
        // And a desktop reads it back as the one argument it was.
        QCOMPARE(InstallFixture::execArguments(DesktopEntries::escapeValue(quoted)), QStringList{argument});
    }

    void format()
    {
        DesktopEntries::Entry entry;
        entry.name = QStringLiteral("Two\nLines\\");
        entry.program = QStringLiteral("/opt/a\\b/Stampelier");
        entry.fieldCode = QStringLiteral("%f");
        entry.workingFolder = QStringLiteral("/opt/a\\b");
        entry.mimeTypes = {QStringLiteral("application/x-bmk")};
        entry.noDisplay = true;
        // Backslashes in Exec are escaped twice, once by the argument quoting and once as a string
        // value: "a\b" becomes four backslashes. Path is escaped only as a value, so it gets two.
        // Name's line break is written as the two characters backslash and n. The field code
        // follows the quoted program unquoted, and MimeType ends with ';'.
        QCOMPARE(QString::fromUtf8(DesktopEntries::format(entry)),
                 QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n"
                                "Name=Two\\nLines\\\\\n"
                                "Exec=\"/opt/a\\\\\\\\b/Stampelier\" %f\n"
                                "Path=/opt/a\\\\b\n"
                                "MimeType=application/x-bmk;\n"
                                "NoDisplay=true\nTerminal=false\n"));
    }

    void isPlainExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("plain");
        QTest::newRow("bmk") << "bmk" << true;
        // Hyphen, underscore and plus count as plain after the first character; row "leading sign"
        // shows that a sign in first place is refused.
        QTest::newRow("letters, digits, signs") << "Tar-GZ_2+x" << true;
        QTest::newRow("empty") << "" << false;
        // A dot is refused, so an extension cannot carry a second suffix or name a relative
        // folder.
        QTest::newRow("dot") << "tar.gz" << false;
        QTest::newRow("separator") << "../x" << false;
        QTest::newRow("space") << "b mk" << false;
        QTest::newRow("leading sign") << "-bmk" << false;
        QTest::newRow("markup") << "<x>" << false;
    }

    void isPlainExtension()
    {
        QFETCH(QString, extension);
        QFETCH(bool, plain);
        QCOMPARE(DesktopEntries::isPlainExtension(extension), plain);
    }
};

QTEST_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
