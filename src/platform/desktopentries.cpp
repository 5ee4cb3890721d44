/*
 * Builds the text of freedesktop.org `.desktop` entries and shared-mime-info XML packages, writes
 * them through SafeWrite, and runs the desktop's database tools to rescan. format combines
 * quoteExecArgument and escapeValue, so Exec quoting comes first and string escaping is applied on
 * top. write and writeMimePackage turn a StampelError into a false result. writeMimePackage
 * validates names with isPlainExtension before it builds any path, and notifyAssociationsChanged
 * rescans only the folders that exist when it is called.
 */
#include "platform/desktopentries.h"

#include "platform/error.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace DesktopEntries {

QString quoteExecArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += u'"';
    for (const QChar c : argument) {
        // Example: a"b$c becomes "a\"b\$c", and 50% becomes "50%%"; a character gets a backslash
        // or a second % but never both.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

QString escapeValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

// A list value: items end in ";", and a ";" inside an item is escaped.
static QString listValue(const QStringList &items)
{
    QString value;
    for (const QString &item : items)
        value += escapeValue(item).replace(u';', QLatin1String("\\;")) + u';';
    return value;
}

QByteArray format(const Entry &entry)
{
    // The string escapes apply after the Exec quoting, so a backslash in the
    // program's path is written as four.
    QString exec = quoteExecArgument(entry.program);
    // The field code is added after quoting, so its % stays single and reaches the desktop as a
    // field code, while escapeValue still doubles any backslash in it.
    if (!entry.fieldCode.isEmpty())
        exec += u' ' + entry.fieldCode;

    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QLatin1String("Name=") + escapeValue(entry.name) + u'\n';
    text += QLatin1String("Exec=") + escapeValue(exec) + u'\n';
    if (!entry.workingFolder.isEmpty())
        text += QLatin1String("Path=") + escapeValue(entry.workingFolder) + u'\n';
    if (!entry.icon.isEmpty())
        text += QLatin1String("Icon=") + escapeValue(entry.icon) + u'\n';
    if (!entry.mimeTypes.isEmpty())
        text += QLatin1String("MimeType=") + listValue(entry.mimeTypes) + u'\n';
    if (entry.noDisplay)
        text += QLatin1String("NoDisplay=true\n");
    text += QLatin1String("Terminal=false\n");
    return text.toUtf8();
}

bool write(const QString &filePath, const Entry &entry)
{
    // Executable from the start: the launcher never shows up untrusted.
    try {
        SafeWrite::writeFile(filePath, format(entry), 0755);
    } catch (const StampelError &) {
        return false;
    }
    return true;
}

QString iconBeside(const QString &target)
{
    const QFileInfo info(target);
    QString base = info.fileName();
    // Only the last extension is cut: "tool.tar.gz" gives base "tool.tar", and a name with no dot
    // is kept whole.
    const int dot = base.lastIndexOf(u'.');
    if (dot >= 0)
        base.truncate(dot);
    // Candidates are tried in this order, and the first existing regular file wins, even if a
    // later one also exists.
    for (const char *extension : {".png", ".svg", ".xpm", ".ico"}) {
        const QString candidate = info.path() + u'/' + base + QLatin1String(extension);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString mimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/mime");
}

bool isPlainExtension(const QString &extension)
{
    // The expression is anchored and needs at least one character, so an empty string, "-x" and
    // "a.b" all fail.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_+-]*$"));
    return plain.match(extension).hasMatch();
}

bool writeMimePackage(const QString &packageName, const QString &mimeType,
                      const QString &extension, const QString &comment)
{
    // Both names are checked before mkpath, so no folder is created for a refused request.
    if (!isPlainExtension(extension) || !isPlainExtension(packageName))
        return false;
    const QString folder = mimeFolder() + QLatin1String("/packages");
    if (!QDir().mkpath(folder))
        return false;

    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mimeType);
    xml.writeTextElement(QStringLiteral("comment"), comment);
    // writeAttribute after writeEmptyElement sets the pattern on the glob element; the two
    // writeEndElement calls then close mime-type and mime-info.
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QLatin1String("*.") + extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // hasError reports a failure writing to the byte array; nothing is written to disk in that
    // case.
    if (xml.hasError())
        return false;
    try {
        SafeWrite::writeFile(folder + u'/' + packageName + QLatin1String(".xml"), text);
    } catch (const StampelError &) {
        return false;
    }
    return true;
}

// Runs `tool` with `arguments` (never through a shell) and waits for it; its
// output is not wanted.
static void runTool(const QString &tool, const QStringList &arguments)
{
    // findExecutable searches PATH; an empty result means the tool is not installed, and the call
    // quietly does nothing.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The tool gets 60000 ms (one minute); on timeout it is killed and waited for again, so the
    // process does not outlive this call. If it never started, nothing more happens.
    if (process.waitForStarted() && !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
}

void notifyAssociationsChanged()
{
    const QString mime = mimeFolder();
    // Each tool runs only over a folder that exists, since with no such folder there is nothing
    // for it to index.
    if (QFileInfo(mime + QLatin1String("/packages")).isDir())
        runTool(QStringLiteral("update-mime-database"), {mime});
    const QString applications = applicationsFolder();
    if (QFileInfo(applications).isDir())
        runTool(QStringLiteral("update-desktop-database"), {applications});
}

} // namespace DesktopEntries
