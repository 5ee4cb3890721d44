#pragma once

#include <QString>

#include <vector>

struct TInstallLog;

// One registry job of the script:
//   A  a string value in the key "SOFTWARE\Korvel Software\<field 1>" of the
//      local machine; field 2 is "name=value" (no "=": the default value);
//   B  a file association: extension (field 1) opened by a program (field 2),
//      under the classes root and for the desktop;
//   C  an uninstall entry: the uninstaller (field 1) and the product (the
//      file name of field 2 without extension).
class TRegisterObject
{
public:
    enum Kind { A, B, C };

    TRegisterObject(Kind kind, QString field1, QString field2)
        : m_kind(kind), m_field1(std::move(field1)), m_field2(std::move(field2)) {}

    // Capital A and B as such; every other letter (a small "a" too) is C.
    static Kind kindFromLetter(QChar letter);

    Kind kind() const { return m_kind; }
    const QString &field1() const { return m_field1; }
    const QString &field2() const { return m_field2; }
    void setFields(const QString &field1, const QString &field2) { m_field1 = field1; m_field2 = field2; }
    // The product a kind C entry names: the file name of field 2 without
    // its extension.
    QString product() const;

    // Carries the job out in the emulated registry (and, for B, for the
    // desktop). A registry file that cannot be written throws StampelError.
    // For B, the files made for the desktop (and the folders and database
    // files that came with them) are noted in `log`, and what could not be
    // written there is noted as a problem: the registry side stands anyway.
    void Execute(TInstallLog &log) const;

private:
    void writeValue() const;
    void writeAssociation(TInstallLog &log) const;
    void writeDesktopAssociation(const QString &fileClass, const QString &programName, TInstallLog &log) const;
    void writeUninstallEntry() const;

    Kind m_kind;
    QString m_field1;
    QString m_field2;
};

using TRegisterList = std::vector<TRegisterObject>;
