/*
 * Reads and writes the Settings fields through IniFile, one section per group, with each recent
 * list stored as numbered keys. moveToFront keeps entries unique by letter case when one is added,
 * and ReadSettings skips case duplicates of the reopen list while loading.
 */
#include "desktop/settings.h"

#include "model/imagefiles.h"
#include "platform/files.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kBurning = QStringLiteral("burning");
const QString kExampleFiles = QStringLiteral("examplefile");
const QString kBrandmerkFiles = QStringLiteral("brandmerkfile");
const QString kSetting = QStringLiteral("setting");

QString listKey(int position)
{
    // Keys count from 1: position 3 gives "file3".
    return QStringLiteral("file%1").arg(position);
}

// Moves `entry` to position 0, dropping any copy of it in another letter case.
void moveToFront(QStringList &list, const QString &entry)
{
    // Only the first match is removed, and the entry is put in front in the case it was given:
    // ["b.bmp", "A.BMP"] with "a.bmp" becomes ["a.bmp", "b.bmp"].
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(entry, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(entry);
}

} // namespace

QString Settings::defaultFile()
{
    return Files::settingsFile();
}

void Settings::ReadSettings(const QString &path)
{
    const IniFile ini(path);
    BurnDestination = ini.readString(kBurning, QStringLiteral("destination"), GetMyPicturesFolder());
    BurnSearchPath = ini.readString(kBurning, QStringLiteral("searchpath"));

    // A missing key in the middle of a list is skipped, not the end of it.
    for (int position = 1; position <= StoredListLength; ++position) {
        const QString file = ini.readString(kExampleFiles, listKey(position));
        if (!file.isEmpty())
            ExampleList.append(file);
    }
    // The check also covers entries the list held before reading, since the file's entries are
    // appended to them.
    for (int position = 1; position <= StoredListLength; ++position) {
        const QString file = ini.readString(kBrandmerkFiles, listKey(position));
        if (!file.isEmpty() && !HeropenList.contains(file, Qt::CaseInsensitive))
            HeropenList.append(file);
    }

    ShowTips = ini.readBool(kSetting, QStringLiteral("tip"), true);
}

void Settings::WriteSettings(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    ini.writeString(kBurning, QStringLiteral("destination"), BurnDestination);
    ini.writeString(kBurning, QStringLiteral("searchpath"), BurnSearchPath);
    // Keys are numbered from 1 but the list from 0, hence position - 1; the loop stops at the
    // shorter of the list and StoredListLength.
    for (int position = 1; position <= StoredListLength && position <= ExampleList.size(); ++position)
        ini.writeString(kExampleFiles, listKey(position), ExampleList.at(position - 1));
    for (int position = 1; position <= StoredListLength && position <= HeropenList.size(); ++position) {
        // A menu's shortcut marker may have come along with a path taken
        // from the reopen menu; it is not part of the path.
        QString file = HeropenList.at(position - 1);
        // Only one leading ampersand is dropped.
        if (file.startsWith(QLatin1Char('&')))
            file.remove(0, 1);
        ini.writeString(kBrandmerkFiles, listKey(position), file);
    }
    ini.writeBool(kSetting, QStringLiteral("tip"), ShowTips);
    ini.save();
}

void Settings::AddToHeropenList(const QString &fileName)
{
    moveToFront(HeropenList, fileName);
}

void Settings::AddToExampleList(const QString &fileName)
{
    moveToFront(ExampleList, fileName);
}
