#include "installer/shortcutlist.h"

#include "installer/directoryobject.h"
#include "installer/installlog.h"
#include "platform/desktopentries.h"
#include "platform/error.h"
#include "platform/pathguard.h"
#include "platform/shellfolders.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>

QString extractFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString changeFileExt(const QString &fileName, const QString &extension)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot > slash)
        return fileName.left(dot) + extension;
    return fileName + extension;
}

TShortCutObject::Kind TShortCutObject::kindFromText(const QString &text)
{
    const QString kind = text.trimmed();
    if (kind.compare(QLatin1String("DESKTOP"), Qt::CaseInsensitive) == 0)
        return Desktop;
    if (kind.compare(QLatin1String("STARTMENU"), Qt::CaseInsensitive) == 0)
        return StartMenu;
    return None;
}

// The program group's name. The title comes from the script: only its
// file-name part is used, so it can never climb out of "Korvel software".
static QString programGroupName(const QString &title)
{
    QString name = changeFileExt(extractFileName(title), QString());
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    return name;
}

QString TShortCutObject::folder(const QString &desktopFolder, const QString &programsFolder) const
{
    switch (m_kind) {
    case Desktop:
        return desktopFolder;
    case StartMenu:
        if (programsFolder.isEmpty())
            return {};
        return QDir::cleanPath(programsFolder + QLatin1String("/Korvel software/") + programGroupName(m_title));
    case None:
        break;
    }
    return {};
}

QString TShortCutObject::linkName() const
{
    return changeFileExt(extractFileName(m_target), QStringLiteral(".desktop"));
}

void TShortCutObject::Create(TInstallLog &log) const
{
    // The desktop and the applications folder are taken where they really
    // are; below them nothing is written through a link (a linked "Korvel
    // software" folder would carry the links, and their later removal,
    // elsewhere).
    const QString desktop = PathGuard::resolved(ShellFolders::desktop());
    const QString programs = PathGuard::resolved(ShellFolders::programs());
    const QString where = folder(desktop, programs);
    if (where.isEmpty())
        return;
    const QString name = linkName();
    // A target that ends in a separator names no file to link.
    if (name == QLatin1String(".desktop"))
        return;
    const QString root = m_kind == Desktop ? desktop : programs;
    const QString link = PathGuard::firstLink(root, where);
    if (!link.isEmpty())
        throw StampelError(QStringLiteral("Can not make the link %1: %2 is a link, and nothing is written through a link")
                               .arg(where + u'/' + name, link));
    QString reason;
    if (!TDirectoryObject(where).Create(&log.folders, &reason))
        throw StampelError(QStringLiteral("Can not make the link %1: %2").arg(where + u'/' + name, reason));

    const QFileInfo target(m_target);
    DesktopEntries::Entry entry;
    entry.name = changeFileExt(extractFileName(m_target), QString());
    entry.program = m_target;
    entry.workingFolder = target.path();
    entry.icon = DesktopEntries::iconBeside(m_target);
    const QString path = where + u'/' + name;
    log.aboutToWrite(path, DesktopEntries::format(entry));
    errno = 0;
    if (!DesktopEntries::write(path, entry))
        throw StampelError(QStringLiteral("Can not make the link %1: %2").arg(path, systemReason()));
}
