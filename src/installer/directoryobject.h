#pragma once

#include <QString>

// A folder that is created level by level, from the root down, so that a
// missing parent is made before its child.
class TDirectoryObject
{
public:
    explicit TDirectoryObject(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // Creates every missing level. Stops at the first level that cannot be
    // created (a file in the way, no permission) and returns false; true when
    // every level exists afterwards.
    bool Create() const;

private:
    QString m_path;
};
