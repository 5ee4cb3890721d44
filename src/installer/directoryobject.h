#pragma once

#include <QString>
#include <QStringList>

// A folder that is created level by level, from the root down, so that a
// missing parent is made before its child.
class TDirectoryObject
{
public:
    explicit TDirectoryObject(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // Creates every missing level. Stops at the first level that cannot be
    // created (a file in the way, no permission) and returns false; true when
    // every level exists afterwards. The levels it made are appended to
    // `created`, from the top down, so that an installation can record them;
    // on failure `reason` receives the level and the system's message.
    bool Create(QStringList *created = nullptr, QString *reason = nullptr) const;

private:
    QString m_path;
};
