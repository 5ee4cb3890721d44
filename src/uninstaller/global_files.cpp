/*
 * Removes files and folders, reporting why each thing stayed rather than stopping at the first
 * failure. DeleteOneFile refuses folders and read-only files by their attributes before trying.
 * ClearFolder applies it to each entry it neither keeps nor descends into, then removes the folder
 * itself.
 */
#include "global_files.h"

#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

QString lastSystemMessage()
{
    // A failure that left errno at zero still gets a reason, because callers would read an empty
    // reason as success.
    return errno != 0 ? qt_error_string(errno) : QStringLiteral("the system gave no reason");
}

} // namespace

QString TrimSpacesAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit at or below U+0020 counts, so tabs and line breaks are trimmed too; an
    // all-blank text gives an empty string.
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString DeleteOneFile(const QString &path)
{
    bool exists = false;
    const unsigned attributes = Files::attributes(path, &exists);
    if (!exists)
        return QString();
    // A link to a folder carries ReparsePoint and falls through to the deletion below, which
    // removes the link itself.
    if ((attributes & Files::Directory) && !(attributes & Files::ReparsePoint))
        return (attributes & Files::ReadOnly) ? QStringLiteral("it is a read-only folder")
             : (attributes & Files::Hidden)   ? QStringLiteral("it is a hidden folder")
                                              : QStringLiteral("it is a folder");
    if (attributes & Files::ReadOnly)
        return QStringLiteral("it is read-only");
    errno = 0;
    if (!Files::deleteFile(path))
        return lastSystemMessage();
    return QString();
}

RemovalProblems ClearFolder(const QString &folder, bool withSubfolders, const QStringList &keep)
{
    RemovalProblems problems;
    if (TrimSpacesAndControls(folder).isEmpty())
        return problems;

    // Without a trailing separator, so that a link is seen as the link.
    bool exists = false;
    const unsigned attributes = Files::attributes(QDir::cleanPath(folder), &exists);
    if (!exists || !(attributes & Files::Directory) || (attributes & Files::ReparsePoint))
        return problems;

    const QString path = Files::withSeparator(folder);
    bool keptSubfolder = false;
    for (const Files::Entry &entry : Files::list(path)) {
        if (entry.isPlainFolder()) {
            if (withSubfolders) {
                problems += ClearFolder(entry.path, true, keep);
                // What it keeps keeps it, and so this folder.
                if (QFileInfo::exists(entry.path))
                    keptSubfolder = true;
            } else
                keptSubfolder = true;
        } else if (keep.contains(QDir::cleanPath(entry.path))) {
            keptSubfolder = true;
        } else if (const QString reason = DeleteOneFile(entry.path); !reason.isEmpty()) {
            problems.append({entry.path, reason});
        }
    }
    errno = 0;
    // rmdir fails while anything is still inside; that failure is reported only when no problem or
    // kept entry already explains it.
    if (!QDir().rmdir(path) && problems.isEmpty() && !keptSubfolder)
        problems.append({QDir::cleanPath(folder), lastSystemMessage()});
    return problems;
}
