#include "installer/directoryobject.h"

#include <QDir>
#include <QFileInfo>

bool TDirectoryObject::Create() const
{
    // The root takes the place of the drive: "/" for an absolute path, nothing
    // for a relative one (taken from the current folder).
    QString current = m_path.startsWith(u'/') ? QStringLiteral("/") : QString();
    qsizetype pos = current.size();
    while (pos < m_path.size()) {
        const qsizetype slash = m_path.indexOf(u'/', pos);
        const qsizetype end = slash < 0 ? m_path.size() : slash + 1;
        current += m_path.mid(pos, end - pos);
        pos = end;
        if (current.endsWith(u'/') && current.size() > 1 && current.at(current.size() - 2) == u'/')
            continue; // "a//b": the doubled separator names no new level
        if (!QFileInfo(current).isDir() && !QDir().mkdir(current))
            return false;
    }
    return true;
}
