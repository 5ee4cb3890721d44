#pragma once

#include <QString>

// Replaces the placeholder INSTALLDIR in a script value with the installation
// folder (which ends with the separator). Only the first occurrence is
// replaced; the placeholder is found ignoring letter case.
class TINSTALLDIRParser
{
public:
    static const QString Placeholder; // "INSTALLDIR"

    explicit TINSTALLDIRParser(QString installDir) : m_installDir(std::move(installDir)) {}

    // The text with its first INSTALLDIR replaced; unchanged without one.
    // When the text begins with a separator and the folder ends with one, that
    // first separator goes, so "INSTALLDIR/Data" does not double it. An empty
    // folder simply removes the placeholder.
    QString Expand(const QString &text) const;

    // The text with its first INSTALLDIR removed: what the script itself
    // wrote, apart from the folder the user chose.
    static QString withoutPlaceholder(const QString &text);

private:
    QString m_installDir;
};
