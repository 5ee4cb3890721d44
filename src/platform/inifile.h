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
//  - lines that are not sections or keys (comments starting with ";",
//    blanks) are kept as they are.
// A missing file reads as empty. Changes are held in memory until `save()`,
// which replaces the file atomically and throws StampelError("Unable to write
// to <path>") when it cannot. A file whose owner has no write permission (the
// read-only attribute), or that lies in such a folder, cannot be written.
// Where a section or key name occurs twice, the first occurrence counts.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    // Reads `path` again (a missing or unreadable file reads as empty; an
    // unreadable one, also one past MaxFileSize or no regular file, is then
    // never written, so that its content is not lost).
    void reload();
    // Writes the file if any write (or a delete that removed something) was
    // made since it was read or last saved, also when a written value equals
    // the one held: a write to a read-only file must fail.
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

    // Adds an empty section at the end of the file unless it exists.
    void createSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // The content without a file: parse bytes as they would be read from a
    // file, and the bytes `save()` would write.
    void loadFromData(const QByteArray &data);
    QByteArray toData() const;

    // One write, straight to the file, as WritePrivateProfileString does.
    static void writeValue(const QString &path, const QString &section, const QString &key, const QString &value);

    // The integer rule on its own: decimal, $hex or 0xhex, else `defaultValue`.
    static int parseInteger(const QString &text, int defaultValue);
    // Decodes file bytes: UTF-8 when valid (byte-order marks at the start
    // are skipped), else Windows-1252.
    static QString decodeText(const QByteArray &bytes);
    // The longest value `readString` returns, in characters.
    static constexpr int MaxValueLength = 2047;
    // The largest file read, in bytes: far beyond any mark file or settings
    // file the programs write. A larger one, or anything but a regular file
    // (a named pipe, a device), reads as empty and is never written.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString text;    // the raw line, written back as it is
        QString name;    // section or key name, trimmed
        QString value;   // raw value after '=' (untrimmed) for keys
    };
    static Line parseLine(const QString &text);
    int findSection(const QString &section) const;              // index of its header line, or -1
    int findKey(int sectionLine, const QString &key) const;     // index of the key line, or -1
    int sectionEnd(int sectionLine) const;                       // index after its last key
    int nextSection(int sectionLine) const;                      // index of the next header, or the line count

    QString m_path;
    QList<Line> m_lines;
    bool m_crlf = false; // the file ended its lines with CR LF; kept on writing
    bool m_unreadable = false; // the file exists but could not be read: never replaced
    bool m_dirty = false;
};
