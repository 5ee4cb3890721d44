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

// The folder of the running program, where the files beside the program
// live. Tests may point it elsewhere.
QString programFolder();
void setProgramFolder(const QString &folder);

// The stampel folder: the first entry of the program folder whose name is
// "markfile" in any letter case. With `create`, "MarkFile" is made when there
// is none. Returns the full path (without a trailing separator), or the path
// it would have when it is missing and not created.
QString stampelFolder(bool create = false);

// Appends the native separator unless `path` is empty or already ends in one.
QString withSeparator(const QString &path);

// Whether two paths name the same file, compared as the program compares
// names: ignoring letter case.
bool sameName(const QString &a, const QString &b);

} // namespace Files
