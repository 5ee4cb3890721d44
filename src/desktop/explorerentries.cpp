/*
 * Lists a folder for the stampel browser as entries for plain folders and .BMK mark files, reading
 * each mark file's type from its [brandmerk] section. The entries are ordered by a chosen column
 * with a case-insensitive comparison that folds only ASCII letters. Ties fall back to the shown
 * name, then to the exact file name.
 */
#include "desktop/explorerentries.h"

#include "platform/files.h"
#include "platform/inifile.h"

#include <QLocale>

namespace {

const QLatin1String kMarkExtension(".BMK");

bool hasMarkExtension(const QString &name)
{
    // The extension is matched without regard to case, so "logo.bmk" and "LOGO.BMK" both count.
    return name.size() >= 4 && name.right(4).toUpper() == kMarkExtension;
}

char16_t upperAscii(char16_t c)
{
    // Only a to z are folded, so "é" and "É" stay different.
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

} // namespace

QString ExplorerEntry::columnText(int column) const
{
    // Column 0 and any unknown column give the name.
    switch (column) {
    case 1: return typeText;
    case 2: return dateText;
    default: return name;
    }
}

QList<ExplorerEntry> listExplorerFolder(const QString &folder)
{
    QList<ExplorerEntry> entries;
    for (const Files::Entry &found : Files::list(folder)) {
        ExplorerEntry entry;
        entry.fileName = found.name;
        if (found.isPlainFolder()) {
            entry.kind = ExplorerEntry::Folder;
            entry.name = found.name;
            entry.typeText = QStringLiteral("Directory");
        } else if (!found.isDirectory() && hasMarkExtension(found.name)) {
            // The shown name drops the four-character extension, so "Logo.bmk" shows as "Logo".
            entry.name = found.name.chopped(4);
            // A file that cannot be read reads as empty: a text stampel, as
            // opening it would give.
            switch (IniFile(found.path).readInteger(QStringLiteral("brandmerk"), QStringLiteral("type"), 0)) {
            case 0:
                entry.kind = ExplorerEntry::TextStampel;
                entry.typeText = QStringLiteral("Text");
                break;
            case 1:
                entry.kind = ExplorerEntry::ImageStampel;
                entry.typeText = QStringLiteral("Image");
                break;
            // A type other than 0 or 1 is still listed, with an empty type text.
            default:
                entry.kind = ExplorerEntry::OtherStampel;
                break;
            }
        } else {
            // Anything else, including a directory that is not a plain folder, is left out.
            continue;
        }
        entry.dateText = listDateText(found.modified);
        entries.append(entry);
    }
    return entries;
}

int compareListTexts(QStringView a, QStringView b)
{
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ca = upperAscii(a[i].unicode());
        const char16_t cb = upperAscii(b[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When the texts are equal up to the shorter length, the shorter one sorts first: "AB" before
    // "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool explorerLess(const ExplorerEntry &a, const ExplorerEntry &b, int column)
{
    // A tie in the chosen column falls through to the name. Two names that differ only in ASCII
    // case then compare by their exact file names.
    if (column != 0) {
        if (const int byColumn = compareListTexts(a.columnText(column), b.columnText(column)))
            return byColumn < 0;
    }
    if (const int byName = compareListTexts(a.name, b.name))
        return byName < 0;
    return a.fileName < b.fileName;
}

QString listDateText(const QDateTime &dateTime)
{
    // The local date in the locale's short format, followed by the time in its long format.
    const QLocale locale;
    const QDateTime local = dateTime.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::LongFormat);
}
