#pragma once

// Small installation media, homes and readers of what an installation
// leaves, shared by the installer's tests.

#include "support/files.h"
#include "support/isolation.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTest>

namespace InstallFixture {

inline QString exampleScript()
{
    return QStringLiteral(STAMPELIER_TEST_DATA "/installer/example/Install.ini");
}

using ::writeFile;

inline const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A "program" that notes the folder it was started in, in started.txt there.
inline void writeStarterProgram(const QString &path)
{
    writeFile(path, "#!/bin/sh\npwd > started.txt\n", kExecutable);
}

// The worked example's medium in `folder`: its Install.ini, Program/ with the
// two programs and a manual, Markfile/ with a sample stampel.
inline void layOutExample(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/Install.ini"));
    QVERIFY(QFile::copy(exampleScript(), folder + QStringLiteral("/Install.ini")));
    writeStarterProgram(folder + QStringLiteral("/Program/Stampelier"));
    writeFile(folder + QStringLiteral("/Program/UnInstall"), "#!/bin/sh\n", kExecutable);
    writeFile(folder + QStringLiteral("/Program/Stampelier Manual.html"), "<html></html>\n");
    writeFile(folder + QStringLiteral("/Markfile/Copyright.bmk"), "[Stampel]\nType=0\n");
    writeFile(folder + QStringLiteral("/Markfile/Copyright.bmp"), "BM");
}

// Points HOME, the XDG folders and the emulated registry into `home`.
using Isolation::useHome;

// Every path below `folder` (links not followed), sorted.
inline QStringList treeOf(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// The keys of the [Desktop Entry] group of a .desktop file, values as written.
inline QHash<QString, QString> readDesktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

// A desktop's reading of an Exec value: the string escapes undone first,
// then the command line split into arguments by its quoting rules.
inline QStringList execArguments(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            text += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                  : next == u'r' ? QChar(u'\r') : next;
        } else {
            text += value.at(i);
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inArgument = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < text.size()) {
                current += text.at(++i);
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}

} // namespace InstallFixture
