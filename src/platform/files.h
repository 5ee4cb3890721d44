#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

class QFile;

// File-system facilities the program's windows and helpers use, with the
// attribute set of the desktop the program was designed for, emulated from a
// file's status:
//   Directory    a directory (also a link to one, together with ReparsePoint)
//   ReadOnly     the owner has no write permission
//   Hidden       the name starts with "."
//   ReparsePoint a symbolic link; never descended into, never followed when
//                deleting
// "Exactly the directory attribute" therefore means a real, visible directory
// that its owner can write: the only kind of folder the program descends into.
namespace Files {

enum Attribute : unsigned {
    ReadOnly = 0x01,
    Hidden = 0x02,
    Directory = 0x10,
    ReparsePoint = 0x400,
};

struct Entry {
    QString name;          // name without folder
    QString path;          // full path
    unsigned attributes = 0;
    bool regularFile = false; // a regular file, or a link to one
    qint64 size = 0;
    QDateTime modified;

    bool isDirectory() const { return attributes & Directory; }
    // Exactly the directory attribute: the folders the program descends into.
    bool isPlainFolder() const { return attributes == Directory; }
};

// A regular file itself, not a link to one nor anything special: the only
// kind of entry a program may write in place of what it holds.
inline bool isPlainFile(const Entry &entry)
{
    return entry.regularFile && !(entry.attributes & ReparsePoint);
}

// The attribute set of one path (without following a final link); 0 and
// `exists` false for a path that does not exist.
unsigned attributes(const QString &path, bool *exists = nullptr);

// Every entry of `folder` but "." and "..", in the order the file system
// returns them. An unreadable or missing folder gives no entries; so does a
// `folder` that is itself a link when `followLink` is false.
QList<Entry> list(const QString &folder, bool followLink = true);

// Opens `path` for reading into `file` when it is a regular file (a link to
// one counts). Anything else is refused without waiting: a folder, a device,
// and a named pipe, whose opening would wait for a writer for ever. False
// with `error` set to the reason ("not a regular file", or the system's
// "No such file or directory"). `mode` may add QIODevice::Unbuffered.
bool openRegularFile(QFile &file, const QString &path, QString *error,
                     QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Reads the whole of `path` into `data` when it is a regular file (a link to
// one counts) of at most `limit` bytes, opening it without waiting (a named
// pipe is refused, never opened for reading). False with `error` set to the
// reason: "a named pipe, not a file", "a device, not a file", "a folder, not
// a file", "larger than N bytes", or the system's own.
bool readRegularFile(const QString &path, qint64 limit, QByteArray *data, QString *error);

// What stands at `path` when it is no regular file, for messages: "a named
// pipe", "a device", "a socket", "a folder"; empty for a regular file (or a
// link to one) and for nothing at all.
QString specialKind(const QString &path);

// Names are bytes on this system, not necessarily UTF-8 (a card from an old
// camera, a share written in Latin-1). A name is decoded as UTF-8 where it is
// valid, and each byte of an invalid sequence becomes one of the code points
// U+DC80..U+DCFF, which encodeName() turns back into that byte: every name
// read from the system is written back byte for byte. Valid UTF-8 names are
// the same text as Qt's.
QString decodeName(const QByteArray &name);
QByteArray encodeName(const QString &name);

// Creates every missing level of `path`. False with `error` set to
// "<the level that failed>: <the system's reason>" (or "<path>: a file, not a
// folder" where a file stands at a level).
bool createFolderPath(const QString &path, QString *error);

// Makes a rename or a new name in `folder` durable: after a power cut the
// folder still lists it. Failures are ignored (some file systems cannot sync
// a folder; the data are synced already).
void syncFolder(const QByteArray &nativeFolder);

// Whether the existing file or folder `path` may be changed: it is not
// read-only (its owner may write it, whoever runs the program) and this
// process may write it.
bool isWritable(const QString &path);

// Deletes one entry the way a file is deleted on the desktop the program was
// designed for: a file, or a link itself (never its target). Fails for a
// folder and for a read-only entry.
bool deleteFile(const QString &path);

// Removes an empty folder, unless it is read-only; a link to a folder is
// removed itself, never what it points to.
bool removeFolder(const QString &path);

// Where the program's files are. One lookup, made from the folder the
// running program lies in, decides between two layouts:
//
//  - beside the program (an installation made by setup, the build folder):
//    the program folder holds everything, the stampel folder and
//    "stampel.ini" included;
//  - a package installation, the program in <prefix>/bin with the folder
//    <prefix>/share/stampelier beside it: that folder, which the user cannot
//    write, is the program folder, and each user keeps the stampel folder in
//    $XDG_DATA_HOME/stampelier and the settings in
//    $XDG_CONFIG_HOME/stampelier/stampel.ini. The first start copies the
//    sample stampels shipped in the program folder into the user's stampel
//    folder; removing the package leaves the user's folders alone.

// The folder of the program's own files: the manual, the pictures, the
// maker's details, the sample stampels (and, beside the program, everything
// else).
QString programFolder();
// Runs the lookup as if the program lay in `folder` (for tests); an empty
// `folder` returns to the running program's own.
void setProgramFolder(const QString &folder);

// Whether the program runs from a package installation.
bool isPackageInstallation();

// The settings file "stampel.ini": in the program folder, or in the user's
// config folder for a package installation. The folder may not exist yet.
QString settingsFile();

// The stampel folder: the first entry of the folder it lies in (the program
// folder, or the user's data folder for a package installation) whose name
// is "markfile" in any letter case. With `create`, "MarkFile" is made when
// there is none; for a package installation it is made holding copies of the
// program folder's sample stampels, whole or not at all, so that a start
// that could not copy them tries again next time. Returns the full path
// (without a trailing separator), or the path it would have when it is
// missing and not created.
QString stampelFolder(bool create = false);

// Appends the native separator unless `path` is empty or already ends in one.
QString withSeparator(const QString &path);

// Whether two paths name the same file, compared as the program compares
// names: ignoring letter case.
bool sameName(const QString &a, const QString &b);

} // namespace Files
