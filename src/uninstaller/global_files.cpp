#include "global_files.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>

QString TrimSpacesAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

void ClearFolder(const QString &folder, bool withSubfolders)
{
    if (TrimSpacesAndControls(folder).isEmpty())
        return;

    // Without a trailing separator, so that a link is seen as the link.
    bool exists = false;
    const unsigned attributes = Files::attributes(QDir::cleanPath(folder), &exists);
    if (!exists || !(attributes & Files::Directory) || (attributes & Files::ReparsePoint))
        return;

    const QString path = Files::withSeparator(folder);
    for (const Files::Entry &entry : Files::list(path)) {
        if (entry.isPlainFolder()) {
            if (withSubfolders)
                ClearFolder(entry.path, true);
        } else {
            QFile::remove(entry.path);
        }
    }
    QDir().rmdir(path);
}
