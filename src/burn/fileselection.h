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

    // Whether a name found in a folder is a hidden or temporary file, never
    // taken for a picture by a folder scan: it starts with "." (the burn's
    // own temporary files among them), ends with "~", or with .tmp, .temp,
    // .part, .partial or .crdownload (a file still being copied or
    // downloaded), in any letter case.
    static bool IsTemporaryName(const QString &name);

    // Orders names as a file manager does: runs of digits by their value
    // ("p2" before "p10"), other characters ignoring letter case; leading
    // zeros and then letter case only decide between names otherwise equal,
    // so the order is total. Negative, 0 or positive.
    static int NaturalCompare(const QString &a, const QString &b);

    // Adds the picture files of `folder` in the order of their names
    // (NaturalCompare), so that progress, listings and shards are the same
    // on every run. With `subfolders`, each plain subfolder (a real, visible,
    // writable folder; not a link) is scanned the same way at the point its
    // name comes, so its files come before the files named after it. Only
    // regular files (and links to them) are taken, by their names, and never
    // a hidden or temporary one (IsTemporaryName): a folder or a named pipe
    // called "x.jpg" is no picture, and reading a pipe would wait for ever.
    // A folder that cannot be listed adds nothing. Files that are no
    // pictures (IsPictureFile) are kept in skipped(), so that they can be
    // reported.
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
