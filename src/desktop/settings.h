#pragma once

#include <QString>
#include <QStringList>

// The program's settings between runs, kept in "stampel.ini" (beside the
// program, or in the user's config folder when the program was installed from
// a package: Files::settingsFile()), and the two program-wide recent lists they fill. The main window
// owns the one instance: it reads the file once while it is created and
// writes it once when it closes with no editor left. Nothing else reads or
// writes the file.
//
//   [burning]        destination=, searchpath=
//   [examplefile]    file1= ... file10=   example pictures, latest first
//   [brandmerkfile]  file1= ... file10=   the reopen list, latest first
//   [setting]        tip=1 or 0
//
// The lists have no size limit while the program runs; only their first ten
// entries are stored.
class Settings
{
public:
    // How many entries of each list the file keeps.
    static constexpr int StoredListLength = 10;

    // The destination folder last used for burning.
    QString BurnDestination;
    // The folder the burn window's folder tree showed when it last closed.
    QString BurnSearchPath;
    // Example pictures, most recent first; may hold the same path twice.
    QStringList ExampleList;
    // Mark files recently opened or created, most recent first; never holds
    // a path twice (compared ignoring letter case).
    QStringList HeropenList;
    // Whether the tip dialog is shown at start.
    bool ShowTips = true;

    // This installation's "stampel.ini" (Files::settingsFile()).
    static QString defaultFile();

    // Fills every setting from `path`. A missing or unreadable file, section
    // or key gives its default (the user's pictures folder as destination,
    // an empty search path, tips on); nothing is reported. The lists get the
    // file's entries appended to what they hold.
    void ReadSettings(const QString &path);

    // Writes every setting into `path`, leaving the rest of the file as it
    // was: other sections, comments and list keys beyond the entries written.
    // The file's folder is made when missing (the user's config folder may
    // not have one for the program yet).
    // Throws StampelError ("Unable to write to <path>") when the file cannot
    // be written; the file then keeps its old content.
    void WriteSettings(const QString &path) const;

    // Moves `fileName` to the top of HeropenList (adding it when missing).
    void AddToHeropenList(const QString &fileName);
    // Moves `fileName` to the top of ExampleList (adding it when missing).
    void AddToExampleList(const QString &fileName);
};
