/*
 * Keeps the record of one installation as an ordered list of file and folder entries. It writes
 * the record as a JSON object holding the format version, the product, its folder and one object
 * per entry, and reads it back, turning every malformed part into a StampelError. Files and
 * folders share one list and one exact-path lookup. Hashes are lowercase hex SHA-256, taken from
 * bytes or from a regular file that is not a link; holdsInstalled compares one against an entry's
 * recorded hashes.
 */
#include "platform/installmanifest.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/safefile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1StringView kVersion("version");
const QLatin1StringView kProduct("product");
const QLatin1StringView kFolder("folder");
const QLatin1StringView kEntries("entries");
const QLatin1StringView kFile("file");
const QLatin1StringView kCreated("created");
const QLatin1StringView kSha256("sha256");

// Only builds the error for a record that was read but cannot be used; each caller throws it.
StampelError damaged(const QString &path, const QString &why)
{
    return StampelError(QStringLiteral("The record of the installation %1 is damaged: %2.").arg(path, why));
}

// Accepts exactly what hashOf produces: 64 lowercase hex digits, so an uppercase digest counts as
// damaged.
bool isHash(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

void InstallManifest::addFile(const QString &path, const QStringList &hashes)
{
    // A path already recorded keeps its kind and its place in the list. A file takes new hashes
    // only when some are given, so a later call without hashes keeps the known ones, and a folder
    // with that path is left as it is.
    for (Entry &entry : m_entries) {
        if (entry.path == path) {
            if (!entry.folder && !hashes.isEmpty())
                entry.hashes = hashes;
            return;
        }
    }
    m_entries.append({path, false, true, hashes});
}

void InstallManifest::addFolder(const QString &path, bool created)
{
    if (!contains(path))
        m_entries.append({path, true, created, {}});
}

bool InstallManifest::contains(const QString &path) const
{
    return find(path) != nullptr;
}

const InstallManifest::Entry *InstallManifest::find(const QString &path) const
{
    for (const Entry &entry : m_entries) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

QString InstallManifest::hashOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString InstallManifest::hashOf(const QString &path)
{
    // A link is never taken for the file it points to.
    bool exists = false;
    // A link or a missing path gives an empty hash, which holdsInstalled treats as not holding the
    // installed content.
    if ((Files::attributes(path, &exists) & Files::ReparsePoint) || !exists)
        return QString();
    QFile file;
    if (!Files::openRegularFile(file, path, nullptr))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error partway through gives an empty hash as well, rather than a digest of part of
    // the file.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool InstallManifest::holdsInstalled(const QString &path, const Entry &entry)
{
    // An entry of the earlier format carries no hashes, so its file never counts as still holding
    // what was installed.
    if (entry.hashes.isEmpty())
        return false;
    const QString hash = hashOf(path);
    return !hash.isEmpty() && entry.hashes.contains(hash);
}

QString InstallManifest::location(const QString &product)
{
    // Only a name that stays one file name beside the registry is accepted. For example, with the
    // registry file at /a/b/reg, product "P" gives /a/b/P.manifest.
    if (product.isEmpty() || product == QLatin1String(".") || product == QLatin1String("..")
        || product.contains(u'/'))
        return QString();
    return QFileInfo(Registry::filePath()).absolutePath() + u'/' + product + QStringLiteral(".manifest");
}

void InstallManifest::save(const QString &path) const
{
    QJsonArray entries;
    for (const Entry &entry : m_entries) {
        // A folder entry carries "created" and a file entry "sha256"; load tells them apart by
        // which key holds the path.
        if (entry.folder)
            entries.append(QJsonObject{{kFolder, entry.path}, {kCreated, entry.created}});
        else
            entries.append(QJsonObject{{kFile, entry.path}, {kSha256, QJsonArray::fromStringList(entry.hashes)}});
    }
    // The version written is always CurrentVersion, so a record read in the earlier format is
    // written back in the current one.
    const QJsonObject root{{kVersion, CurrentVersion},
                           {kProduct, m_product},
                           {kFolder, m_installFolder},
                           {kEntries, entries}};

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
    // Only used in the error text, to tell a missing record from one that exists but cannot be
    // read.
    Files::attributes(path, &exists);
    if (!Files::readRegularFile(path, kMaxRecordSize, &data, &why)) {
        throw StampelError(QStringLiteral("The record of the installation %1 cannot be read: %2.")
                               .arg(path, exists ? why : QStringLiteral("it is missing")));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        throw damaged(path, error.errorString());
    if (!document.isObject())
        throw damaged(path, QStringLiteral("it holds JSON, but not an object with the product, its folder and its "
                                           "list of files"));
    const QJsonObject root = document.object();
    if (!root.value(kProduct).isString() || !root.value(kFolder).isString() || !root.value(kEntries).isArray())
        throw damaged(path, QStringLiteral("the product, its folder or its list of files is missing"));
    // Without a version it is a record of the earlier format.
    const QJsonValue version = root.value(kVersion);
    // A version that is present must be a number of at least 2; version 1 is implied only by its
    // absence, so "version": 1 counts as damaged.
    if (!version.isUndefined() && (!version.isDouble() || version.toInt() < 2))
        throw damaged(path, QStringLiteral("its version is not one this program writes"));
    // toInt(1) gives 1 when the version is absent, so such a record passes; a version of 3 points
    // to the newer UnInstall.
    if (version.toInt(1) > CurrentVersion)
        throw StampelError(QStringLiteral("The record of the installation %1 was written by a newer version (%2); "
                                          "use that version's UnInstall.")
                               .arg(path)
                               .arg(version.toInt()));

    InstallManifest manifest(root.value(kProduct).toString(), root.value(kFolder).toString());
    manifest.m_version = version.toInt(1);
    const QJsonArray entries = root.value(kEntries).toArray();
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            throw damaged(path, QStringLiteral("an entry is not an object"));
        const QJsonObject entry = value.toObject();
        // An entry is a folder when "folder" holds a string; otherwise its path comes from "file",
        // and an entry with neither fails the next check.
        const bool folder = entry.value(kFolder).isString();
        const QString entryPath = entry.value(folder ? kFolder : kFile).toString();
        if (entryPath.isEmpty())
            throw damaged(path, QStringLiteral("an entry names no file"));
        Entry read{entryPath, folder, true, {}};
        if (folder) {
            const QJsonValue created = entry.value(kCreated);
            if (!created.isUndefined() && !created.isBool())
                throw damaged(path, QStringLiteral("the entry of %1 says neither true nor false").arg(entryPath));
            // An absent "created", as in the earlier format, reads as true.
            read.created = created.toBool(true);
        } else {
            // A missing or non-array "sha256" yields no hashes. An element that is not a string
            // reads as empty and fails isHash.
            for (const QJsonValue &hash : entry.value(kSha256).toArray()) {
                if (!isHash(hash.toString()))
                    throw damaged(path, QStringLiteral("the hash of %1 is not a SHA-256").arg(entryPath));
                read.hashes.append(hash.toString());
            }
        }
        // Entries are appended in the file's order without checking earlier ones; find returns the
        // first of equal paths.
        manifest.m_entries.append(read);
    }
    return manifest;
}
