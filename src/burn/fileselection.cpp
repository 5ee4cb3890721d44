/*
 * Keeps the chosen files as an ordered list paired with a set of the same paths: the list gives
 * order and indexes, the set gives quick duplicate checks. Every change touches both so they hold
 * the same paths. Folder scans add through AddToSelection, so a path met twice is kept once, and
 * they record non-pictures in a separate list.
 */
#include "burn/fileselection.h"

#include "model/imagefiles.h"
#include "platform/files.h"

bool FileSelection::IsImageFile(const QString &name)
{
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String(".BMP")) || upper.contains(QLatin1String(".JPG"))
        || upper.contains(QLatin1String(".PNG")) || upper.contains(QLatin1String(".GIF"))
        || imageKindOfPath(name) != ImageKind::None;
}

bool FileSelection::IsPictureFile(const QString &path)
{
    // With no slash, lastIndexOf gives −1, so mid(0) tests the whole path as the name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return IsImageFile(path.mid(slash + 1)) || imageKindOfFile(path) != ImageKind::None;
}

bool FileSelection::AddToSelection(const QString &path)
{
    if (m_keys.contains(path))
        return false;
    m_keys.insert(path);
    m_files.append(path);
    return true;
}

void FileSelection::ScanFolder(const QString &folder, bool subfolders)
{
    for (const Files::Entry &entry : Files::list(folder)) {
        // The subfolder is scanned before the regular-file check, so its files land in the
        // selection before entries listed after it.
        if (subfolders && entry.isPlainFolder())
            ScanFolder(entry.path, true);
        if (!entry.regularFile)
            continue;
        if (IsImageFile(entry.name) || imageKindOfFile(entry.path) != ImageKind::None)
            AddToSelection(entry.path);
        else
            m_skipped << entry.path;
    }
}

void FileSelection::removeAt(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    // The path is read from the list and dropped from the set before the list entry goes.
    m_keys.remove(m_files.at(index));
    m_files.removeAt(index);
}

void FileSelection::clear()
{
    m_files.clear();
    m_keys.clear();
    m_skipped.clear();
}
