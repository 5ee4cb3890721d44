#include "burn/fileselection.h"

#include "model/imagefiles.h"
#include "platform/files.h"

#include <algorithm>

bool FileSelection::IsImageFile(const QString &name)
{
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String(".BMP")) || upper.contains(QLatin1String(".JPG"))
        || upper.contains(QLatin1String(".PNG")) || upper.contains(QLatin1String(".GIF"))
        || imageKindOfPath(name) != ImageKind::None;
}

bool FileSelection::IsPictureFile(const QString &path)
{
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

bool FileSelection::IsTemporaryName(const QString &name)
{
    if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('~')))
        return true;
    for (const char *ending : {".tmp", ".temp", ".part", ".partial", ".crdownload"})
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

int FileSelection::NaturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    int tieBreak = 0; // leading zeros, then letter case, decide only at the end
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            const qsizetype startA = i, startB = j;
            while (i < a.size() && a.at(i) == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b.at(j) == QLatin1Char('0'))
                ++j;
            const qsizetype digitsA = i, digitsB = j;
            while (i < a.size() && isDigit(a.at(i)))
                ++i;
            while (j < b.size() && isDigit(b.at(j)))
                ++j;
            const qsizetype lengthA = i - digitsA, lengthB = j - digitsB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            const int digits = QStringView(a).mid(digitsA, lengthA).compare(QStringView(b).mid(digitsB, lengthB));
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            if (tieBreak == 0 && digitsA - startA != digitsB - startB)
                tieBreak = digitsA - startA < digitsB - startB ? -1 : 1;
            continue;
        }
        const QChar ca = a.at(i), cb = b.at(j);
        const char16_t fa = ca.toCaseFolded().unicode(), fb = cb.toCaseFolded().unicode();
        if (fa != fb)
            return fa < fb ? -1 : 1;
        if (tieBreak == 0 && ca != cb)
            tieBreak = ca.unicode() < cb.unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return tieBreak;
}

void FileSelection::ScanFolder(const QString &folder, bool subfolders)
{
    QList<Files::Entry> entries = Files::list(folder);
    std::stable_sort(entries.begin(), entries.end(), [](const Files::Entry &a, const Files::Entry &b) {
        return NaturalCompare(a.name, b.name) < 0;
    });
    for (const Files::Entry &entry : std::as_const(entries)) {
        if (subfolders && entry.isPlainFolder())
            ScanFolder(entry.path, true);
        if (!entry.regularFile || IsTemporaryName(entry.name))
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
    m_keys.remove(m_files.at(index));
    m_files.removeAt(index);
}

void FileSelection::clear()
{
    m_files.clear();
    m_keys.clear();
    m_skipped.clear();
}
