/*
 * Fills install groups from folder listings and keeps each entry's destination and file-start
 * callback matching its group's. New entries take the group's current values, and the setters push
 * changes to every existing entry, so setting before or after filling gives the same result. The
 * list owns the groups and totals their entries.
 */
#include "installer/installgroup.h"

#include "platform/files.h"

QString joinPath(const QString &folder, const QString &name)
{
    // An empty folder gives "/name".
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

void TInstallGroup::fillFromFolder(const QString &folder)
{
    for (const Files::Entry &found : Files::list(folder)) {
        auto entry = std::make_unique<TInstallObject>(found.name, folder);
        entry->setDestinationFolder(m_destination);
        entry->setOnFileStart(m_onFileStart);
        m_entries.push_back(std::move(entry));
    }
}

void TInstallGroup::setDestination(const QString &destination)
{
    m_destination = destination;
    for (auto &entry : m_entries)
        entry->setDestinationFolder(destination);
}

void TInstallGroup::setOnFileStart(const FileStartEvent &event)
{
    m_onFileStart = event;
    for (auto &entry : m_entries)
        entry->setOnFileStart(event);
}

TInstallGroup &TInstallGroupList::append(std::unique_ptr<TInstallGroup> group)
{
    m_groups.push_back(std::move(group));
    return *m_groups.back();
}

int TInstallGroupList::entryCount() const
{
    int total = 0;
    for (const auto &group : m_groups)
        total += group->count();
    return total;
}
