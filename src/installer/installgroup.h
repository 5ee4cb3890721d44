#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TInstallGroup;
class TInstallObject;

// Progress callbacks of the copying. The group-start callback receives the
// group and its number of entries; the file-start callback the entry about to
// be copied, and may mark it (or, through the runner, everything) skipped.
using GroupStartEvent = std::function<void(TInstallGroup &group, int entryCount)>;
using FileStartEvent = std::function<void(TInstallObject &entry)>;

// Joins a folder and a name with one separator, unless the folder already
// ends with one.
QString joinPath(const QString &folder, const QString &name);

// One entry of a source folder (a file or a subfolder) and where it goes.
class TInstallObject
{
public:
    TInstallObject(QString name, QString sourceFolder)
        : m_name(std::move(name)), m_sourceFolder(std::move(sourceFolder)) {}

    const QString &name() const { return m_name; }
    const QString &sourceFolder() const { return m_sourceFolder; }
    QString sourcePath() const { return joinPath(m_sourceFolder, m_name); }

    const QString &destinationFolder() const { return m_destinationFolder; }
    void setDestinationFolder(const QString &folder) { m_destinationFolder = folder; }
    QString destinationPath() const { return joinPath(m_destinationFolder, m_name); }

    bool skip() const { return m_skip; }
    void setSkip(bool skip) { m_skip = skip; }

    bool isMainProgram() const { return m_mainProgram; }
    void setMainProgram(bool mainProgram) { m_mainProgram = mainProgram; }

    const FileStartEvent &OnFileStart() const { return m_onFileStart; }
    void setOnFileStart(FileStartEvent event) { m_onFileStart = std::move(event); }

private:
    QString m_name;
    QString m_sourceFolder;
    QString m_destinationFolder;
    FileStartEvent m_onFileStart;
    bool m_skip = false;
    bool m_mainProgram = false;
};

// One source folder paired with one destination, and the entries of the
// source folder in the order the file system listed them.
class TInstallGroup
{
public:
    TInstallGroup() = default;
    TInstallGroup(const TInstallGroup &) = delete;
    TInstallGroup &operator=(const TInstallGroup &) = delete;

    // Adds one entry for every file and subfolder directly in `folder` (not
    // "." and "..", no recursion), with this group's callbacks.
    void fillFromFolder(const QString &folder);

    int count() const { return int(m_entries.size()); }
    TInstallObject &entry(int index) { return *m_entries.at(index); }
    const TInstallObject &entry(int index) const { return *m_entries.at(index); }

    // The destination as the script wrote it (INSTALLDIR not yet expanded);
    // setting it sets every entry's destination too.
    const QString &destination() const { return m_destination; }
    void setDestination(const QString &destination);

    bool cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    const GroupStartEvent &OnGroupStart() const { return m_onGroupStart; }
    void setOnGroupStart(GroupStartEvent event) { m_onGroupStart = std::move(event); }
    void setOnFileStart(const FileStartEvent &event);

private:
    std::vector<std::unique_ptr<TInstallObject>> m_entries;
    QString m_destination;
    GroupStartEvent m_onGroupStart;
    FileStartEvent m_onFileStart;
    bool m_cancelled = false;
};

// The groups in script order.
class TInstallGroupList
{
public:
    int count() const { return int(m_groups.size()); }
    TInstallGroup &group(int index) { return *m_groups.at(index); }
    const TInstallGroup &group(int index) const { return *m_groups.at(index); }
    TInstallGroup &append(std::unique_ptr<TInstallGroup> group);
    void clear() { m_groups.clear(); }

    // The number of entries of all groups together.
    int entryCount() const;

private:
    std::vector<std::unique_ptr<TInstallGroup>> m_groups;
};
