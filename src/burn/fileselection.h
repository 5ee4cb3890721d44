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
    // ".BMP", ".JPG", ".PNG" or ".GIF" anywhere, or it ends in another
    // picture type's extension (.jpeg, .jpe, .jfif, .tif, .tiff, .webp,
    // .heic, .heif, .hif, .avif) in any letter case.
    static bool IsImageFile(const QString &name);
    // Whether a file is taken for a picture: by its name, or by its content
    // (a photo without a picture extension).
    static bool IsPictureFile(const QString &path);

    // Appends `path` unless the selection holds it already. Returns whether
    // it was added.
    bool AddToSelection(const QString &path);

    // Adds the picture files of `folder` in the order the file system lists
    // them. With `subfolders`, each plain subfolder (a real, visible,
    // writable folder; not a link) is scanned the same way at the point it
    // is listed, so its files come before the files listed after it. Only
    // regular files (and links to them) are taken, by their names: a folder
    // or a named pipe called "x.jpg" is no picture, and reading a pipe would
    // wait for ever. A folder that cannot be listed adds nothing. Files
    // that are no pictures (IsPictureFile) are kept in skipped(), so that
    // they can be reported.
    void ScanFolder(const QString &folder, bool subfolders);
    // The regular files the folder scans left out, in the order met.
    const QStringList &skipped() const { return m_skipped; }

    void removeAt(int index);
    void clear();
    bool contains(const QString &path) const { return m_keys.contains(path); }

    const QStringList &files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    bool isEmpty() const { return m_files.isEmpty(); }

private:
    QStringList m_files;
    QSet<QString> m_keys;
    QStringList m_skipped;
};
