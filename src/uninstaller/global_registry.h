#pragma once

#include <QString>

// What the installer recorded about a product, and its removal. Every removal
// passes over a key or file that is missing or cannot be removed, silently:
// the uninstall goes on with its next step whatever the earlier achieved.

enum class ShortcutPlace { ProgramGroup, Desktop };

// The value "Path" of the product's key: its program folder; empty when the
// key or the value is missing.
QString ReadInstallPath(const QString &product);

// Deletes the product's entry in the list of installed programs, with
// everything below it.
void DeleteUninstallEntry(const QString &product);

// Deletes the product's key in the maker's key, with everything below it.
void DeleteProductKey(const QString &product);

// Removes the association of files ending in "." + `extension` with
// `program`: the keys below HKEY_CLASSES_ROOT and the desktop's MIME package
// and launcher that the installer made for it. An association that opens
// another program by now is left as it is.
void DeleteFileAssociation(const QString &extension, const QString &program);

// The file name of the link the installer makes for `target`: the target's
// file name with its extension replaced by ".desktop".
QString ShortcutFileName(const QString &target);

// The folder in which the link to `target` lies at `place`: the desktop, or
// the program group named after the target's file name without extension,
// below "Korvel software" in the user's programs folder. Empty when the
// desktop has no such folder.
QString ShortcutFolder(const QString &target, ShortcutPlace place);

// Deletes the link to `target` at `place`. In the program group it then
// clears that group's folder (its files, not its subfolders) and removes the
// "Korvel software" folder when nothing else is left in it.
void RemoveShortcut(const QString &target, ShortcutPlace place);
