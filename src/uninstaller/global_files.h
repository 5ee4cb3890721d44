#pragma once

#include <QString>

// Removes the files of `folder` and then the folder itself. With
// `withSubfolders` every subfolder is cleared and removed the same way;
// without, subfolders stay, and so does the folder.
//
// Only plain folders are descended into (a real directory, visible, writable
// by its owner). Every other entry is deleted as a file: a symbolic link is
// removed itself and never followed, while a read-only or hidden folder
// cannot be deleted that way and stays, keeping its parent too. A `folder`
// that is itself a link is left alone. Nothing that cannot be removed is
// reported; a folder that still holds something simply stays.
void ClearFolder(const QString &folder, bool withSubfolders);

// `text` without the spaces and control characters at both ends, as paths
// read from the registry or typed by a user are compared.
QString TrimSpacesAndControls(const QString &text);
