#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// An emulated, per-user registry kept in one INI file: by default
// $XDG_CONFIG_HOME/Korvel Software/registry.ini, or the file named by the
// environment variable STAMPELIER_REGISTRY. A section is a full key path such
// as "HKEY_LOCAL_MACHINE\SOFTWARE\Korvel Software\Stampelier"; a value is a
// key line, written in double quotes so that it reads back exactly (blanks
// and quotes of its own included); a key's default value has the name "@". Key paths are matched
// ignoring letter case. Deleting a key deletes every key below it.
//
// The current user's "Shell Folders" values ("Desktop", "Programs",
// "My Pictures") are answered from the desktop's own folders (ShellFolders),
// not from the file.
//
// Writes go to the file at once; a failed write throws StampelError.
class Registry
{
public:
    enum Root { ClassesRoot, CurrentUser, LocalMachine };

    explicit Registry(Root root = CurrentUser);

    static QString filePath();
    static QString rootName(Root root);

    Root rootKey() const { return m_root; }
    void setRootKey(Root root) { m_root = root; }

    // Opens `key` (relative to the root; a leading "\" is allowed). Without
    // `canCreate` a missing key is not opened and false is returned.
    bool openKey(const QString &key, bool canCreate);
    bool openKeyReadOnly(const QString &key) { return openKey(key, false); }
    void closeKey();
    QString currentPath() const { return m_current; }

    // `key` is relative to the open key, or to the root when none is open or
    // it begins with "\". deleteKey removes the key with every key below it
    // and tells whether there was one; a root itself is never deleted.
    bool keyExists(const QString &key) const;
    bool deleteKey(const QString &key);
    // The names of the keys directly below the open key.
    QStringList subKeys() const;

    bool valueExists(const QString &name) const;
    QStringList valueNames() const;
    // Values of the open key; the name "" is the key's default value. A
    // missing value reads as the empty string. Writing without an open key
    // fails like a failed write.
    QString readString(const QString &name) const;
    void writeString(const QString &name, const QString &value);
    bool deleteValue(const QString &name);

private:
    QString fullPath(const QString &key) const;  // relative to the root
    QString resolve(const QString &key) const;   // relative to the open key
    static bool exists(const IniFile &file, const QString &path);

    Root m_root;
    QString m_current; // full path of the open key, empty when none
};
