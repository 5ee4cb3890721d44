/*
 * Walks the folder tree depth first and sets each mark file's lock key to "0", collecting one
 * message per file that fails. UnlockAll starts the walk with an empty list, and unlockFolder
 * appends to it and recurses with a separator-terminated path.
 */
#include "app/unlockall.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"

namespace {

const QString kStatus = QStringLiteral("status");
const QString kModified = QStringLiteral("modified");

bool isMarkFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the text from the last dot counts: "a.Bmk" matches, "a.bmk.txt" gives ".TXT" and does
    // not, and a name without a dot gives -1.
    return dot >= 0 && name.mid(dot).toUpper() == QLatin1String(".BMK");
}

void unlockFolder(const QString &folder, QStringList &failures)
{
    for (const Files::Entry &entry : Files::list(folder)) {
        if (entry.isPlainFolder()) {
            unlockFolder(Files::withSeparator(entry.path), failures);
            continue;
        }
        // A link is never written through, nor replaced: it is not ours.
        if (entry.isDirectory() || !isMarkFileName(entry.name) || !Files::isPlainFile(entry))
            continue;
        try {
            IniFile markFile(entry.path);
            if (markFile.readString(kStatus, kModified) == QLatin1String("0"))
                continue;
            markFile.writeString(kStatus, kModified, QStringLiteral("0"));
            markFile.save();
        } catch (const StampelError &error) {
            failures.append(error.message());
        }
    }
}

} // namespace

QStringList UnlockAll(const QString &folder)
{
    QStringList failures;
    unlockFolder(folder, failures);
    return failures;
}
