/*
 * Substitutes or removes the first INSTALLDIR in a script value.
 */
#include "installer/installdirparser.h"

const QString TINSTALLDIRParser::Placeholder = QStringLiteral("INSTALLDIR");

QString TINSTALLDIRParser::Expand(const QString &text) const
{
    const qsizetype at = text.indexOf(Placeholder, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString result = text;
    result.remove(at, Placeholder.size());
    // The very first character is meant, not the one after the placeholder:
    // "X/INSTALLDIR/Data" keeps both separators.
    if (result.startsWith(u'/') && m_installDir.endsWith(u'/'))
        result.remove(0, 1);
    // qMin keeps the position inside the shortened text. "/INSTALLDIR" with "C:/App/" gives at 1,
    // the text drops to empty, and the result is "C:/App/".
    result.insert(qMin(at, result.size()), m_installDir);
    return result;
}

QString TINSTALLDIRParser::withoutPlaceholder(const QString &text)
{
    QString result = text;
    const qsizetype at = result.indexOf(Placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.remove(at, Placeholder.size());
    return result;
}
