#pragma once

#include <QString>

#include <vector>

struct TInstallLog;

// One link the script asks for: a launcher on the desktop or in the program
// group "Korvel software/<title>" of the applications folder.
class TShortCutObject
{
public:
    enum Kind { None, Desktop, StartMenu };

    TShortCutObject(Kind kind, QString target, QString title)
        : m_kind(kind), m_target(std::move(target)), m_title(std::move(title)) {}

    // DESKTOP or STARTMENU in any letter case; any other text is None (kept,
    // but it makes no link).
    static Kind kindFromText(const QString &text);

    Kind kind() const { return m_kind; }
    const QString &target() const { return m_target; }
    void setTarget(const QString &target) { m_target = target; }
    const QString &title() const { return m_title; }

    // The folder the link goes into, below `programsFolder` for the program
    // group: "Korvel software/" and the title's file-name part without the
    // text from its last "." on (so "Stampelier 1.5" gives "Stampelier 1").
    // Empty for None.
    QString folder(const QString &desktopFolder, const QString &programsFolder) const;

    // The link's file name: the target's file name with its extension
    // replaced by ".desktop".
    QString linkName() const;

    // Writes the link, making the program group when it is missing, and
    // notes both in `log`. Nothing happens for None or when the folder is
    // unknown. Throws StampelError naming the link and the reason when it
    // cannot be written, or when a link lies on the way to its folder.
    void Create(TInstallLog &log) const;

private:
    Kind m_kind;
    QString m_target;
    QString m_title;
};

using TShortCutList = std::vector<TShortCutObject>;

// The name with the text from its last "." on replaced by `extension`, as
// for a file name (the dots of folders do not count).
QString changeFileExt(const QString &fileName, const QString &extension);
// The part after the last separator.
QString extractFileName(const QString &path);
