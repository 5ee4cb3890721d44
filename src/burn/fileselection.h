#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The files chosen for a burn: full paths in the order they were added, never
// the same path twice. Paths are compared exactly: on this file system
// "A.jpg" and "a.jpg" are two photos, and both are burnt.
class FileSelection
{
public:
    // Whether a name is taken for a picture: its upper-cased form holds
    // ".BMP", ".JPG", ".PNG" or ".GIF" anywhere.
    static bool IsImageFile(const QString &name);

    // Appends `path` unless the selection holds it already. Returns whether
    // it was added.
    bool AddToSelection(const QString &path);

    // Adds the picture files of `folder` in the order the file system lists
    // them. With `subfolders`, each plain subfolder (a real, visible,
    // writable folder; not a link) is scanned the same way at the point it
    // is listed, so its files come before the files listed after it. Only
    // regular files (and links to them) are taken, by their names: a folder
    // or a named pipe called "x.jpg" is no picture, and reading a pipe would
    // wait for ever. A folder that cannot be listed adds nothing.
    void ScanFolder(const QString &folder, bool subfolders);

    void removeAt(int index);
    void clear();
    bool contains(const QString &path) const { return m_keys.contains(path); }

    const QStringList &files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    bool isEmpty() const { return m_files.isEmpty(); }

private:
    QStringList m_files;
    QSet<QString> m_keys;
};
