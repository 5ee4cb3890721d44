#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Reading and laying out files in tests.

// The file's bytes; empty when it cannot be read.
QByteArray readAll(const QString &path);
// The file's text, as UTF-8; empty when it cannot be read.
QString readText(const QString &path);
// Writes `bytes` as the whole content of `path`, making its folder first,
// and gives it `permissions` when there are any; the current test fails when
// that cannot be done.
void writeFile(const QString &path, const QByteArray &bytes = "x", QFile::Permissions permissions = {});

// A fresh, empty folder that Files::programFolder() names for as long as this
// lives, in place of the folder of the test program: the settings file, the
// manual, the pictures and the stampel folder of the code under test are
// looked for and written there.
class ProgramFolder : public QTemporaryDir
{
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;
};
