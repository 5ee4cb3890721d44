#pragma once

#include <QString>

// The desktop's own folders, from QStandardPaths (which honours HOME and
// XDG_*): what the Windows "Shell Folders" values "Desktop", "Programs" and
// "My Pictures" name.
namespace ShellFolders {

QString desktop();   // the desktop folder
QString programs();  // the user's applications folder ($XDG_DATA_HOME/applications)
QString pictures();  // the pictures folder; empty when the desktop has none

// The value of a "Shell Folders" name ("Desktop", "Programs", "My Pictures",
// ignoring case); empty for any other name.
QString byName(const QString &name);

} // namespace ShellFolders
