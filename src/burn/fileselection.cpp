#include "burn/fileselection.h"

#include "platform/files.h"

bool FileSelection::IsImageFile(const QString &name)
{
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String(".BMP")) || upper.contains(QLatin1String(".JPG"))
        || upper.contains(QLatin1String(".PNG")) || upper.contains(QLatin1String(".GIF"));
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
        if (subfolders && entry.isPlainFolder())
            ScanFolder(entry.path, true);
        if (entry.regularFile && IsImageFile(entry.name))
            AddToSelection(entry.path);
    }
}

void FileSelection::removeAt(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_keys.remove(m_files.at(index));
    m_files.removeAt(index);
}

void FileSelection::clear()
{
    m_files.clear();
    m_keys.clear();
}
