#include "installer/directoryobject.h"

#include "installer/installlog.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

bool TDirectoryObject::Create(QStringList *created, QString *reason) const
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
        if (QFileInfo(current).isDir())
            continue;
        errno = 0;
        if (!QDir().mkdir(current)) {
            if (reason) {
                const QString level = QDir::cleanPath(current);
                *reason = QFileInfo::exists(level) ? QStringLiteral("a file is in the way at %1").arg(level)
                                                   : QStringLiteral("%1: %2").arg(level, systemReason());
            }
            return false;
        }
        if (created)
            created->append(QDir::cleanPath(QDir::current().absoluteFilePath(current)));
    }
    return true;
}
