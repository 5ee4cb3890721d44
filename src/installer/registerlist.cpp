#include "installer/registerlist.h"

#include "installer/shortcutlist.h"
#include "platform/desktopentries.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kMakerKey = QStringLiteral("SOFTWARE\\Korvel Software\\");
const QString kUninstallKey = QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall\\");

// Sets the default value of `key` below the root of `registry`; false when
// the key cannot be opened.
bool writeDefault(Registry &registry, const QString &key, const QString &value)
{
    if (!registry.openKey(key, true))
        return false;
    registry.writeString(QString(), value);
    return true;
}

} // namespace

TRegisterObject::Kind TRegisterObject::kindFromLetter(QChar letter)
{
    if (letter == u'A')
        return A;
    if (letter == u'B')
        return B;
    return C;
}

void TRegisterObject::Execute() const
{
    switch (m_kind) {
    case A: writeValue(); break;
    case B: writeAssociation(); break;
    case C: writeUninstallEntry(); break;
    }
}

void TRegisterObject::writeValue() const
{
    QString name;
    QString value = m_field2;
    const qsizetype equals = m_field2.indexOf(u'=');
    if (equals >= 0) {
        name = m_field2.left(equals);
        value = m_field2.mid(equals + 1);
    }
    Registry registry(Registry::LocalMachine);
    if (registry.openKey(kMakerKey + m_field1, true))
        registry.writeString(name, value);
}

void TRegisterObject::writeAssociation() const
{
    const QString &extension = m_field1;
    const QString &program = m_field2;
    const QString programName = changeFileExt(extractFileName(program), QString());
    const QString fileClass = extension + QLatin1String("_auto_file");

    Registry registry(Registry::ClassesRoot);
    if (!writeDefault(registry, u'.' + extension, fileClass))
        return;
    writeDefault(registry, fileClass, programName);
    writeDefault(registry, fileClass + QLatin1String("\\DefaultIcon"),
                 u'"' + changeFileExt(program, QStringLiteral(".ico")) + u'"');
    writeDefault(registry, fileClass + QLatin1String("\\Shell\\Open"), QStringLiteral("&Open"));
    writeDefault(registry, fileClass + QLatin1String("\\Shell\\Open\\Command"),
                 u'"' + program + QLatin1String("\" \"%1\""));

    // The desktop learns the association from a MIME type for the extension
    // and a launcher that lists it. Both are named after the file class; an
    // extension that could not name a file is left to the registry alone.
    if (DesktopEntries::isPlainExtension(extension)) {
        const QString mimeType = QLatin1String("application/x-") + extension.toLower();
        DesktopEntries::writeMimePackage(fileClass, mimeType, extension, programName + QLatin1String(" file"));
        DesktopEntries::Entry entry;
        entry.name = programName;
        entry.program = program;
        entry.fieldCode = QStringLiteral("%f");
        entry.workingFolder = QFileInfo(program).path();
        entry.icon = DesktopEntries::iconBeside(program);
        entry.mimeTypes = {mimeType};
        entry.noDisplay = true;
        const QString folder = DesktopEntries::applicationsFolder();
        if (QDir().mkpath(folder))
            DesktopEntries::write(folder + u'/' + fileClass + QLatin1String(".desktop"), entry);
    }
    DesktopEntries::notifyAssociationsChanged();
}

void TRegisterObject::writeUninstallEntry() const
{
    const QString product = changeFileExt(extractFileName(m_field2), QString());
    Registry registry(Registry::LocalMachine);
    if (!registry.openKey(kMakerKey + product, true))
        return;
    if (!registry.openKey(kUninstallKey + product, true))
        return;
    registry.writeString(QStringLiteral("DisplayName"), product);
    registry.writeString(QStringLiteral("UninstallString"), m_field1 + u' ' + product);
}
