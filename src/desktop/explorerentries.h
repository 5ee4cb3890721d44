#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

// One entry of the stampel browser's list: a sub-folder or a mark file.
struct ExplorerEntry
{
    enum Kind { Folder, TextStampel, ImageStampel, OtherStampel };

    Kind kind = Folder;
    QString name;      // shown in the Name column: a folder's full name, a mark file's name without ".bmk"
    QString fileName;  // the name on disk (a mark file's extension in its own letter case)
    QString typeText;  // "Directory", "Text" or "Image"; empty for a mark file of another type
    QString dateText;  // last write, as listDateText writes it

    bool isStampel() const { return kind != Folder; }
    // The text the list shows in `column`: 0 Name, 1 Type, 2 Modified.
    QString columnText(int column) const;
};

// The entries the browser lists for `folder`, in the file system's order:
//  - every plain folder (exactly the directory attribute: not hidden, not
//    read-only, not a link), type "Directory";
//  - every other entry that is not a folder and whose extension is ".bmk" in
//    any letter case, typed from its key brandmerk/type: 0 "Text", 1 "Image",
//    anything else no type.
// Other files, and folders with further attributes, are left out. A folder
// that cannot be read lists nothing.
QList<ExplorerEntry> listExplorerFolder(const QString &folder);

// Compares two list texts as the browser orders them: character code by
// character code after turning a-z into A-Z, with no locale rules; a text
// that is a prefix of the other comes first. Negative, 0 or positive.
int compareListTexts(QStringView a, QStringView b);

// The browser's order by `column` (ascending): the column's texts compared
// by compareListTexts; equal texts are ordered by name, then by the name on
// disk, so that the order never depends on the file system's.
bool explorerLess(const ExplorerEntry &a, const ExplorerEntry &b, int column);

// A date and time as the program's lists show them: the locale's short date
// followed by its long time.
QString listDateText(const QDateTime &dateTime);
