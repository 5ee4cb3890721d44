#pragma once

#include <QString>
#include <QStringList>

// The desktop's launchers and file associations, written as freedesktop.org
// files: a shell link is a `.desktop` entry of Type=Application, and a file
// association is a shared-mime-info package for the extension plus a
// `.desktop` entry that lists the MIME type. Only the user's own folders are
// written ($XDG_DATA_HOME/applications and $XDG_DATA_HOME/mime, and whatever
// folder the caller names for a link).
namespace DesktopEntries {

struct Entry {
    QString name;          // Name=, what the desktop shows
    QString program;       // the executable, written quoted into Exec=
    QString fieldCode;     // appended to Exec= unquoted, e.g. "%f"; empty for none
    QString workingFolder; // Path=; empty for none
    QString icon;          // Icon= (a full path); empty for none
    QStringList mimeTypes; // MimeType=
    bool noDisplay = false; // an entry that serves associations only
};

// One argument of an Exec= command line, always quoted, with `"`, `` ` ``,
// `$` and `\` escaped and `%` doubled, so that no character of the argument
// can split it, start a field code or reach a shell.
QString quoteExecArgument(const QString &argument);

// A value of type string: backslash, newline, tab and carriage return
// escaped, so a value can never start a new line (and with it a new key).
QString escapeValue(const QString &value);

// The text of a `.desktop` file for `entry`.
QByteArray format(const Entry &entry);

// Writes `entry` to `filePath` (replacing an existing file atomically) and
// makes it executable, as desktops require of launchers they trust. False
// when the file cannot be written.
bool write(const QString &filePath, const Entry &entry);

// An icon beside `target`: the first of its name with the extension replaced
// by .png, .svg, .xpm or .ico that exists; empty when there is none.
QString iconBeside(const QString &target);

// The user's folders for launchers and MIME packages.
QString applicationsFolder(); // $XDG_DATA_HOME/applications
QString mimeFolder();         // $XDG_DATA_HOME/mime

// Whether `extension` may name files and MIME types: letters, digits, "_",
// "+" and "-", starting with a letter or digit. Anything else (a dot, a
// separator, a space) is refused, so that an extension taken from outside
// input cannot reach another folder.
bool isPlainExtension(const QString &extension);

// Writes the package $XDG_DATA_HOME/mime/packages/<packageName>.xml that
// defines `mimeType` for files "*.<extension>" (ignoring letter case), with
// `comment` as its description. False when the extension or the package name
// is not plain or the file cannot be written.
bool writeMimePackage(const QString &packageName, const QString &mimeType,
                      const QString &extension, const QString &comment);

// Tells the desktop that MIME types and associations changed: runs
// update-mime-database and update-desktop-database over the user's folders
// when they are installed. Missing tools are not an error: desktops also
// rescan these folders by themselves.
void notifyAssociationsChanged();

} // namespace DesktopEntries
