/*
 * Builds the maker's details from built-in defaults, then overrides each key of the [Maker]
 * section of an ini file whose value is not empty. The web address is taken only when it parses in
 * strict mode as an http or https URL with a host; otherwise the default stays.
 */
#include "app/makerinfo.h"

#include "platform/files.h"
#include "platform/inifile.h"

#include <QDir>

namespace {
const char kSection[] = "Maker";
}

QString MakerInfo::webAddressText() const
{
    QString text = webAddress.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo);
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

MakerInfo MakerInfo::defaults()
{
    MakerInfo info;
    info.name = QStringLiteral("Korvel Software");
    info.webAddress = QUrl(QStringLiteral("https://www.korvel-software.com/"));
    info.supportAddress = QStringLiteral("support@korvel-software.com");
    info.years = QStringLiteral("2004-2026");
    return info;
}

MakerInfo MakerInfo::load(const QString &path)
{
    MakerInfo info = defaults();
    const IniFile ini(path);

    const QString name = ini.readString(kSection, QStringLiteral("Name"));
    if (!name.isEmpty())
        info.name = name;

    QString web = ini.readString(kSection, QStringLiteral("WebAddress"));
    if (!web.isEmpty()) {
        if (!web.contains(QLatin1String("://")))
            web.prepend(QLatin1String("https://"));
        const QUrl url(web, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // An invalid or hostless URL, or any other scheme, leaves the default address in place.
        if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            info.webAddress = url;
    }

    const QString support = ini.readString(kSection, QStringLiteral("Support"));
    if (!support.isEmpty())
        info.supportAddress = support;

    const QString years = ini.readString(kSection, QStringLiteral("Years"));
    if (!years.isEmpty())
        info.years = years;
    return info;
}

QString MakerInfo::fileBesideProgram()
{
    return QDir(Files::programFolder()).filePath(QStringLiteral("maker.ini"));
}
