#pragma once

#include <QString>

// What the installer recorded about a product in the emulated registry, and
// its removal. A key that is missing counts as removed; a registry that
// cannot be written throws StampelError ("Unable to write to <file>"), so
// that the uninstall can say what was left.

// The value "Path" of the product's key: its program folder; empty when the
// key or the value is missing (or the registry cannot be read).
QString ReadInstallPath(const QString &product);

// Whether the product's key exists (with or without a path in it).
bool ProductKeyExists(const QString &product);

// Deletes the product's entry in the list of installed programs, with
// everything below it.
void DeleteUninstallEntry(const QString &product);

// Deletes the product's key in the maker's key, with everything below it.
void DeleteProductKey(const QString &product);

// Removes the association of files ending in "." + `extension` with
// `program` below HKEY_CLASSES_ROOT. An association that opens another
// program by now is left as it is. (The desktop's side of the association,
// the MIME package and its launcher, are files of the installation's record.)
void DeleteFileAssociation(const QString &extension, const QString &program);
