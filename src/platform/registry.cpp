/*
 * Maps registry-style key and value calls onto the sections and lines of an IniFile. Every call
 * re-reads the file, and every change saves it at once. A Registry object holds only its root and
 * m_current, the full path of the open key; the value calls work on m_current, and without an open
 * key they return empty or false. Key paths are normalised to single backslashes and compared
 * ignoring letter case. The Shell Folders key counts as existing without any section, and its
 * three known values come from ShellFolders.
 */
#include "platform/registry.h"

#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/shellfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QLatin1StringView kSeparator("\\");
// No section needs to hold this key: exists() and subKeys() add it and its ancestors themselves.
const QLatin1StringView kShellFolders(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
// The values of the desktop's own folders the key answers.
const QLatin1StringView kShellFolderNames[] = {
    QLatin1StringView("Desktop"), QLatin1StringView("Programs"), QLatin1StringView("My Pictures")};

bool sameKey(const QString &a, QLatin1StringView b)
{
    return QLatin1StringView(b).compare(a, Qt::CaseInsensitive) == 0;
}

// Whether `path` lies below `parent` (not equal to it).
bool isBelow(const QString &path, const QString &parent)
{
    // With parent "HKEY_CURRENT_USER\Software", "…\Software\A" is below it, while "…\SoftwareX"
    // and the parent itself are not.
    return path.size() > parent.size() + 1 && path.startsWith(parent, Qt::CaseInsensitive)
        && path.at(parent.size()) == QLatin1Char('\\');
}

// One backslash between the parts and none at either end.
QString normalized(const QString &key)
{
    // For example, "\Software\\Korvel\" becomes "Software\Korvel", and "\" becomes empty.
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(kSeparator);
}

QString valueKey(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

// Returns false for any other key or name and leaves *value untouched, so the caller falls back to
// the file.
bool shellFolderValue(const QString &keyPath, const QString &name, QString *value)
{
    if (!sameKey(keyPath, kShellFolders))
        return false;
    for (const QLatin1StringView known : kShellFolderNames) {
        if (known.compare(name, Qt::CaseInsensitive) == 0) {
            *value = ShellFolders::byName(name);
            return true;
        }
    }
    return false;
}

void save(IniFile &file)
{
    // Makes the folder first, so the very first save into a fresh config folder can succeed.
    QDir().mkpath(QFileInfo(file.path()).absolutePath());
    file.save();
}

} // namespace

Registry::Registry(Root root)
    : m_root(root)
{
}

QString Registry::filePath()
{
    const QString path = qEnvironmentVariable("STAMPELIER_REGISTRY");
    if (!path.isEmpty())
        return path;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Korvel Software/registry.ini");
}

QString Registry::rootName(Root root)
{
    switch (root) {
    case ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case CurrentUser:
        break;
    }
    // Reached for CurrentUser.
    return QStringLiteral("HKEY_CURRENT_USER");
}

QString Registry::fullPath(const QString &key) const
{
    const QString relative = normalized(key);
    // An empty relative path gives the root alone, for example "HKEY_CURRENT_USER"; "Software"
    // gives "HKEY_CURRENT_USER\Software".
    return relative.isEmpty() ? rootName(m_root) : rootName(m_root) + kSeparator + relative;
}

QString Registry::resolve(const QString &key) const
{
    if (m_current.isEmpty() || key.startsWith(QLatin1Char('\\')))
        return fullPath(key);
    const QString relative = normalized(key);
    return relative.isEmpty() ? m_current : m_current + kSeparator + relative;
}

bool Registry::exists(const IniFile &file, const QString &path)
{
    // A root always exists, and so does every key on the way to a stored one.
    if (!path.contains(QLatin1Char('\\')))
        return true;
    // The second test covers keys that are ancestors of Shell Folders, such as
    // "HKEY_CURRENT_USER\Software".
    if (sameKey(path, kShellFolders) || isBelow(kShellFolders, path))
        return true;
    const QStringList sections = file.sections();
    for (const QString &section : sections) {
        // A section at or below the path makes the key exist, so keys between a root and a stored
        // key need no section of their own.
        if (section.compare(path, Qt::CaseInsensitive) == 0 || isBelow(section, path))
            return true;
    }
    return false;
}

bool Registry::openKey(const QString &key, bool canCreate)
{
    // Unlike keyExists(), the key is always taken relative to the root, never to the open key.
    const QString path = fullPath(key);
    IniFile file(filePath());
    if (!exists(file, path)) {
        if (!canCreate)
            return false;
        file.createSection(path);
        save(file);
    }
    // When false is returned, the previously open key stays open.
    m_current = path;
    return true;
}

void Registry::closeKey()
{
    m_current.clear();
}

bool Registry::keyExists(const QString &key) const
{
    return exists(IniFile(filePath()), resolve(key));
}

bool Registry::deleteKey(const QString &key)
{
    const QString path = resolve(key);
    // A bare root name has no backslash, so a root is never deleted.
    if (!path.contains(QLatin1Char('\\')))
        return false;
    IniFile file(filePath());
    bool found = false;
    const QStringList sections = file.sections();
    for (const QString &section : sections) {
        if (section.compare(path, Qt::CaseInsensitive) == 0 || isBelow(section, path)) {
            file.eraseSection(section);
            found = true;
        }
    }
    if (found)
        save(file);
    return found;
}

QStringList Registry::subKeys() const
{
    QStringList names;
    if (m_current.isEmpty())
        return names;
    auto add = [&](const QString &path) {
        if (!isBelow(path, m_current))
            return;
        // With m_current "…\Software" and a section "…\Software\Korvel Software\Stampelier", this
        // yields "Korvel Software".
        const QString name = path.mid(m_current.size() + 1).section(QLatin1Char('\\'), 0, 0);
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    };
    const QStringList sections = IniFile(filePath()).sections();
    for (const QString &section : sections)
        add(section);
    // Adds the first level of Shell Folders under its ancestors, even though no section holds it.
    add(kShellFolders);
    return names;
}

bool Registry::valueExists(const QString &name) const
{
    if (m_current.isEmpty())
        return false;
    QString shellValue;
    // For the three known shell names, only the desktop's answer counts and the file is not read.
    if (shellFolderValue(m_current, name, &shellValue))
        return !shellValue.isEmpty();
    return IniFile(filePath()).valueExists(m_current, valueKey(name));
}

QStringList Registry::valueNames() const
{
    QStringList names;
    if (m_current.isEmpty())
        return names;
    const QStringList keys = IniFile(filePath()).keys(m_current);
    for (const QString &key : keys)
        names.append(key == QLatin1String("@") ? QString() : key);
    if (sameKey(m_current, kShellFolders)) {
        for (const QLatin1StringView known : kShellFolderNames) {
            if (!names.contains(known, Qt::CaseInsensitive) && !ShellFolders::byName(known).isEmpty())
                names.append(known);
        }
    }
    return names;
}

QString Registry::readString(const QString &name) const
{
    if (m_current.isEmpty())
        return QString();
    QString shellValue;
    if (shellFolderValue(m_current, name, &shellValue))
        return shellValue;
    return IniFile(filePath()).readString(m_current, valueKey(name));
}

void Registry::writeString(const QString &name, const QString &value)
{
    if (m_current.isEmpty())
        throw StampelError(QStringLiteral("Unable to write to %1").arg(filePath()));
    IniFile file(filePath());
    // Quoted, so that the value reads back as it was: the INI reader trims
    // blanks and takes off one pair of quotes, which a command such as
    // "program" "%1" would otherwise lose.
    file.writeString(m_current, valueKey(name), QLatin1Char('"') + value + QLatin1Char('"'));
    save(file);
}

bool Registry::deleteValue(const QString &name)
{
    if (m_current.isEmpty())
        return false;
    IniFile file(filePath());
    // When the value is missing, this returns false without saving the file.
    if (!file.valueExists(m_current, valueKey(name)))
        return false;
    file.deleteKey(m_current, valueKey(name));
    save(file);
    return true;
}
