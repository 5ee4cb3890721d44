/*
 * Test helpers that read files back, write files with given content and permissions, and point
 * Files' program folder at a fresh temporary folder for as long as a ProgramFolder lives.
 */
#include "support/files.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readText(const QString &path)
{
    return QString::fromUtf8(readAll(path));
}

void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    // Makes any missing parent folders, so a test can name a file deep inside a fresh tree.
    QVERIFY2(QDir().mkpath(QFileInfo(path).absolutePath()), qPrintable(path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path + QStringLiteral(": ") + file.errorString()));
    QVERIFY2(file.write(bytes) == bytes.size(), qPrintable(path + QStringLiteral(": ") + file.errorString()));
    file.close();
    // Empty permissions leave the bits the file was created with.
    if (permissions)
        QVERIFY2(file.setPermissions(permissions), qPrintable(path));
}

ProgramFolder::ProgramFolder()
{
    // An invalid temporary folder leaves the program folder as it was, rather than naming a path
    // that does not exist.
    if (isValid())
        Files::setProgramFolder(path());
}

ProgramFolder::~ProgramFolder()
{
    // A newer folder may have taken over already (a test's init() makes the
    // next one before this is dropped).
    if (Files::programFolder() == path())
        Files::setProgramFolder(QString());
}
