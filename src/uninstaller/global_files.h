#pragma once

#include <QList>
#include <QString>

// Something the uninstaller could not remove, and why.
struct RemovalProblem {
    QString path;
    QString reason; // the system's message, or why it was not tried
    QString text() const { return path + QStringLiteral(": ") + reason; }
};
using RemovalProblems = QList<RemovalProblem>;

// Removes the files of `folder` and then the folder itself. With
// `withSubfolders` every subfolder is cleared and removed the same way;
// without, subfolders stay, and so does the folder.
//
// Only plain folders are descended into (a real directory, visible, writable
// by its owner). Every other entry is deleted as a file: a symbolic link is
// removed itself and never followed, while a read-only or hidden folder
// cannot be deleted that way and stays, keeping its parent too. A `folder`
// that is itself a link is left alone. Whatever could not be removed is
// returned with its reason (subfolders kept on purpose are not).
// Files named in `keep` stay (and so then does their folder).
RemovalProblems ClearFolder(const QString &folder, bool withSubfolders, const QStringList &keep = {});

// Deletes one file, or a link itself (never what it points to). Nothing at
// `path` counts as done. Returns why it could not be deleted; empty when it
// is gone.
QString DeleteOneFile(const QString &path);

// `text` without the spaces and control characters at both ends, as paths
// read from the registry or typed by a user are compared.
QString TrimSpacesAndControls(const QString &text);
