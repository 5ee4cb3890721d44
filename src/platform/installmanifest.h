#pragma once

#include <QList>
#include <QString>

// The record of one installation: every file the installer wrote and every
// folder it created, by resolved path, in the order they were made. The
// uninstaller removes exactly these (and the stampels and settings the
// program keeps in its own folders), so that nothing it did not install is
// ever touched.
//
// The record of a product lies beside the emulated registry that holds its
// uninstall entry, as "<product>.manifest" (JSON), and is replaced atomically.
class InstallManifest
{
public:
    struct Entry {
        QString path;
        bool folder = false; // a folder the installer created; else a file it wrote
        bool operator==(const Entry &) const = default;
    };

    InstallManifest() = default;
    InstallManifest(QString product, QString installFolder)
        : m_product(std::move(product)), m_installFolder(std::move(installFolder)) {}

    const QString &product() const { return m_product; }
    // The installation folder, resolved, without a final separator.
    const QString &installFolder() const { return m_installFolder; }
    void setInstallFolder(const QString &folder) { m_installFolder = folder; }

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Adds an entry unless the same path is recorded already.
    void addFile(const QString &path);
    void addFolder(const QString &path);
    bool contains(const QString &path) const;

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
    QList<Entry> m_entries;
};
