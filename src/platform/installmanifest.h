#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The record of one installation: every file the installer wrote, with the
// hash of the bytes it wrote, and every folder on its way, with whether the
// installer created it, by resolved path, in the order they were made. The
// uninstaller removes exactly these, and a file only while it still holds
// what was installed, so that nothing the user changed or already had is
// ever touched.
//
// The record of a product lies beside the emulated registry that holds its
// uninstall entry, as "<product>.manifest" (JSON), and is replaced atomically.
// The installer writes it before each file it copies, so that an
// installation that stops half-way (cancelled, killed, out of space) can be
// finished or removed.
//
// Records written before the hashes were kept (without "version") are still
// read: their files carry no hash, and their folders were all created.
class InstallManifest
{
public:
    struct Entry {
        QString path;
        bool folder = false;  // a folder; else a file the installer wrote
        bool created = true;  // a folder the installer created (not one that was there)
        // A file's SHA-256 (hex) of the bytes installed. More than one while
        // a file that replaces an earlier installation's is being written:
        // either content is the installation's. Empty when not known (a
        // record of the earlier format).
        QStringList hashes;
        bool operator==(const Entry &) const = default;
    };

    // The format this version writes.
    static constexpr int CurrentVersion = 2;

    InstallManifest() = default;
    InstallManifest(QString product, QString installFolder)
        : m_product(std::move(product)), m_installFolder(std::move(installFolder)) {}

    const QString &product() const { return m_product; }
    // The installation folder, resolved, without a final separator.
    const QString &installFolder() const { return m_installFolder; }
    void setInstallFolder(const QString &folder) { m_installFolder = folder; }
    // 1 for a record of the earlier format, which knows no hashes.
    int version() const { return m_version; }

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Adds a file, or gives a recorded one the hashes (when any are given).
    void addFile(const QString &path, const QStringList &hashes = {});
    // Adds a folder unless the same path is recorded already.
    void addFolder(const QString &path, bool created = true);
    bool contains(const QString &path) const;
    // The entry of `path`; nullptr when there is none.
    const Entry *find(const QString &path) const;

    // The SHA-256 (hex) of the regular file at `path` (a link is not
    // followed); empty when there is no such file or it cannot be read.
    static QString hashOf(const QString &path);
    static QString hashOf(const QByteArray &bytes);
    // Whether the file at `path` holds what `entry` recorded: false for a
    // missing file and for an entry without hashes.
    static bool holdsInstalled(const QString &path, const Entry &entry);

    // Where the record of `product` lies; empty for a name that cannot name
    // a file of its own (empty, "." or "..", or one with a separator).
    static QString location(const QString &product);

    // Replaces the file at `path` (a link there is replaced, not followed).
    // Throws StampelError naming the file and the reason when it cannot.
    void save(const QString &path) const;
    void save() const { save(location(m_product)); }

    // Reads the record at `path`. Throws StampelError naming the file when it
    // is missing, cannot be read or is damaged.
    static InstallManifest load(const QString &path);

private:
    QString m_product;
    QString m_installFolder;
    int m_version = CurrentVersion;
    QList<Entry> m_entries;
};
