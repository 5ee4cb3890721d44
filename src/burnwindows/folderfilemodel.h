#pragma once

#include <QAbstractListModel>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QHash>
#include <QStringList>
#include <QTimer>

// The picture files of one folder, as the burn window's file list shows
// them: names matching *.bmp, *.jpg, *.png or *.gif in any letter case,
// hidden files and folders left out, in natural order (IMG_2 before
// IMG_10). The folder is read on a thread of its own and the rows arrive in
// batches, so that a folder of thousands of photos, or one on a slow
// network share, never holds up the window. The list follows changes to the
// folder.
class FolderFileModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FolderFileModel(QObject *parent = nullptr);
    ~FolderFileModel() override;

    // Empties the list and starts reading `folder`.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Whether the folder is still being read.
    bool loading() const { return m_loading; }

    QString fileName(int row) const { return m_names.value(row); }
    // The folder, a separator unless it ends in one, and the name.
    QString filePath(int row) const;
    // The row of a name, or -1.
    int rowOf(const QString &name) const;

    // Whether the list shows a name: the extension of a picture type the
    // program reads (.bmp, .jpg, .jpeg, .jpe, .jfif, .png, .gif, .tif,
    // .tiff, .webp, .heic, .heif, .hif, .avif), any case.
    static bool matchesMask(const QString &name);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

Q_SIGNALS:
    // The folder has been read completely.
    void loaded();

private:
    void startListing(bool keep);
    void receive(quint64 generation, const QStringList &names, bool replace);
    void insertBatch(quint64 generation);
    void finishListing();
    QIcon iconFor(const QString &name) const;

    QString m_folder;
    QStringList m_names;
    QStringList m_pending;   // read, sorted, not yet in the list
    quint64 m_generation = 0;
    bool m_loading = false;
    QFileSystemWatcher m_watcher;
    QTimer m_relist;
    mutable QHash<QString, QIcon> m_icons; // by lower-case extension
};
