#include "burnwindows/folderfilemodel.h"

#include "platform/files.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>

namespace {

// Rows handed to the list at a time: a batch is laid out in well under a
// millisecond, and the window handles input between batches.
constexpr int kBatch = 250;
// A folder that changes is read again this long after its last change.
constexpr int kRelistDelay = 400;

// Natural order, as file managers sort: runs of digits compare by their
// value (IMG_2 before IMG_10), the rest ignoring letter case; names equal
// that way fall back to plain order, so the list is the same every time.
bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype iEnd = i;
            qsizetype jEnd = j;
            while (iEnd < a.size() && a.at(iEnd).isDigit())
                ++iEnd;
            while (jEnd < b.size() && b.at(jEnd).isDigit())
                ++jEnd;
            // Leading zeros aside, a longer run is the larger number.
            qsizetype iStart = i;
            qsizetype jStart = j;
            while (iStart < iEnd - 1 && a.at(iStart) == QLatin1Char('0'))
                ++iStart;
            while (jStart < jEnd - 1 && b.at(jStart) == QLatin1Char('0'))
                ++jStart;
            if (iEnd - iStart != jEnd - jStart)
                return iEnd - iStart < jEnd - jStart;
            const int order = QStringView(a).mid(iStart, iEnd - iStart).compare(QStringView(b).mid(jStart, jEnd - jStart));
            if (order != 0)
                return order < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b;
}

} // namespace

FolderFileModel::FolderFileModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_relist.setSingleShot(true);
    m_relist.setInterval(kRelistDelay);
    connect(&m_relist, &QTimer::timeout, this, [this] { startListing(true); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_relist.start(); });
}

FolderFileModel::~FolderFileModel()
{
    // A listing still running finds this object gone and drops its rows.
    ++m_generation;
}

bool FolderFileModel::matchesMask(const QString &name)
{
    for (const char *extension : {".bmp", ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".tif", ".tiff", ".webp",
                                  ".heic", ".heif", ".hif", ".avif"})
        if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

void FolderFileModel::setFolder(const QString &folder)
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_folder = folder;
    m_relist.stop();
    beginResetModel();
    m_names.clear();
    m_pending.clear();
    endResetModel();
    if (!folder.isEmpty())
        m_watcher.addPath(folder);
    startListing(false);
}

// Reads the folder on a pool thread. `keep`: the rows shown stay until the
// new list is complete, then are replaced at once (a folder read again after
// a change); otherwise the rows come in batches as they are sorted.
void FolderFileModel::startListing(bool keep)
{
    const quint64 generation = ++m_generation;
    m_loading = true;
    const QString folder = m_folder;
    const QPointer<FolderFileModel> self(this);
    QThreadPool::globalInstance()->start([self, generation, folder, keep] {
        QStringList names;
        for (const Files::Entry &entry : Files::list(folder)) {
            if (!entry.isDirectory() && !(entry.attributes & Files::Hidden) && matchesMask(entry.name))
                names << entry.name;
        }
        std::sort(names.begin(), names.end(), naturalLess);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, names = std::move(names), keep] {
                if (self)
                    self->receive(generation, names, keep);
            },
            Qt::QueuedConnection);
    });
}

void FolderFileModel::receive(quint64 generation, const QStringList &names, bool replace)
{
    if (generation != m_generation)
        return;
    if (replace) {
        if (names != m_names) {
            beginResetModel();
            m_names = names;
            endResetModel();
        }
        finishListing();
        return;
    }
    m_pending = names;
    insertBatch(generation);
}

// One batch of rows per turn of the event loop: the window handles input
// in between.
void FolderFileModel::insertBatch(quint64 generation)
{
    if (generation != m_generation)
        return;
    const QStringList batch = m_pending.mid(0, kBatch);
    m_pending.remove(0, batch.size());
    if (!batch.isEmpty()) {
        const int first = int(m_names.size());
        beginInsertRows(QModelIndex(), first, first + int(batch.size()) - 1);
        m_names += batch;
        endInsertRows();
    }
    if (m_pending.isEmpty())
        finishListing();
    else
        QTimer::singleShot(0, this, [this, generation] { insertBatch(generation); });
}

void FolderFileModel::finishListing()
{
    m_loading = false;
    Q_EMIT loaded();
}

QString FolderFileModel::filePath(int row) const
{
    return Files::withSeparator(m_folder) + m_names.value(row);
}

int FolderFileModel::rowOf(const QString &name) const
{
    return int(m_names.indexOf(name));
}

int FolderFileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QIcon FolderFileModel::iconFor(const QString &name) const
{
    const QString extension = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    auto found = m_icons.constFind(extension);
    if (found != m_icons.constEnd())
        return *found;
    static const QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QFileIconProvider().icon(QFileIconProvider::File);
    m_icons.insert(extension, icon);
    return icon;
}

QVariant FolderFileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_names.at(index.row());
    case Qt::DecorationRole:
        return iconFor(m_names.at(index.row()));
    case Qt::ToolTipRole:
        return filePath(index.row());
    default:
        return QVariant();
    }
}

Qt::ItemFlags FolderFileModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList FolderFileModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *FolderFileModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes)
        if (index.isValid())
            urls << QUrl::fromLocalFile(filePath(index.row()));
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions FolderFileModel::supportedDragActions() const
{
    return Qt::CopyAction;
}
