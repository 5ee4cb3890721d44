#pragma once

#include <QString>
#include <QStringList>
#include <QList>

// INI files with the semantics of Windows' private-profile functions, which
// mark files, the settings file, the install script and the emulated registry
// all rely on:
//  - sections and keys are matched ignoring letter case;
//  - writing a key that exists replaces its value in place; a new key goes at
//    the end of its section; a new section at the end of the file;
//  - values are trimmed and one pair of matching surrounding quotes (single or
//    double) is removed on reading; values are read up to 2047 characters;
//  - integers are decimal, "$hex" or "0x"hex; anything else gives the default;
//  - text is written as UTF-8; a file that is not valid UTF-8 is read as
//    Windows-1252;
//  - lines that are not sections or keys (comments, blanks) are kept as they
//    are.
// A missing file reads as empty. Changes are held in memory until `save()`,
// which replaces the file atomically and throws StampelError("Unable to write
// to <path>") when it cannot.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    // Reads `path` again (a missing or unreadable file reads as empty).
    void reload();
    // Writes the file if anything changed since it was read or last saved.
    void save();
    bool isDirty() const { return m_dirty; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // One write, straight to the file, as WritePrivateProfileString does.
    static void writeValue(const QString &path, const QString &section, const QString &key, const QString &value);

    // The integer rule on its own: decimal, $hex or 0xhex, else `defaultValue`.
    static int parseInteger(const QString &text, int defaultValue);
    // Decodes file bytes: UTF-8 when valid, else Windows-1252.
    static QString decodeText(const QByteArray &bytes);

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString text;    // the raw line, for lines kept as they are
        QString name;    // section or key name
        QString value;   // raw value after '=' (untrimmed) for keys
    };
    int findSection(const QString &section) const;              // index of its header line, or -1
    int findKey(int sectionLine, const QString &key) const;     // index of the key line, or -1
    int sectionEnd(int sectionLine) const;                       // index after its last key

    QString m_path;
    QList<Line> m_lines;
    bool m_dirty = false;
};
