#include "platform/installmanifest.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1StringView kProduct("product");
const QLatin1StringView kFolder("folder");
const QLatin1StringView kEntries("entries");
const QLatin1StringView kFile("file");

StampelError damaged(const QString &path, const QString &why)
{
    return StampelError(QStringLiteral("The record of the installation %1 is damaged: %2.").arg(path, why));
}

} // namespace

void InstallManifest::addFile(const QString &path)
{
    if (!contains(path))
        m_entries.append({path, false});
}

void InstallManifest::addFolder(const QString &path)
{
    if (!contains(path))
        m_entries.append({path, true});
}

bool InstallManifest::contains(const QString &path) const
{
    for (const Entry &entry : m_entries) {
        if (entry.path == path)
            return true;
    }
    return false;
}

QString InstallManifest::location(const QString &product)
{
    if (product.isEmpty() || product == QLatin1String(".") || product == QLatin1String("..")
        || product.contains(u'/'))
        return QString();
    return QFileInfo(Registry::filePath()).absolutePath() + u'/' + product + QStringLiteral(".manifest");
}

void InstallManifest::save(const QString &path) const
{
    QJsonArray entries;
    for (const Entry &entry : m_entries)
        entries.append(QJsonObject{{entry.folder ? kFolder : kFile, entry.path}});
    const QJsonObject root{{kProduct, m_product}, {kFolder, m_installFolder}, {kEntries, entries}};

    // A link at the name is replaced by the record, never written through.
    SafeWrite::writeFile(path, QJsonDocument(root).toJson());
}

InstallManifest InstallManifest::load(const QString &path)
{
    // Far beyond the record of any installation; a named pipe or a device
    // at the name is refused without waiting or reading without end.
    constexpr qint64 kMaxRecordSize = 64 * 1024 * 1024;
    QByteArray data;
    QString why;
    bool exists = false;
    Files::attributes(path, &exists);
    if (!Files::readRegularFile(path, kMaxRecordSize, &data, &why)) {
        throw StampelError(QStringLiteral("The record of the installation %1 cannot be read: %2.")
                               .arg(path, exists ? why : QStringLiteral("it is missing")));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw damaged(path, error.errorString());
    const QJsonObject root = document.object();
    if (!root.value(kProduct).isString() || !root.value(kFolder).isString() || !root.value(kEntries).isArray())
        throw damaged(path, QStringLiteral("the product, its folder or its list of files is missing"));

    InstallManifest manifest(root.value(kProduct).toString(), root.value(kFolder).toString());
    const QJsonArray entries = root.value(kEntries).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const bool folder = entry.value(kFolder).isString();
        const QString entryPath = entry.value(folder ? kFolder : kFile).toString();
        if (entryPath.isEmpty())
            throw damaged(path, QStringLiteral("an entry names no file"));
        manifest.m_entries.append({entryPath, folder});
    }
    return manifest;
}
