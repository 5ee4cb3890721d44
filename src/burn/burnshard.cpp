#include "burn/burnshard.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// 64-bit FNV-1a: fixed, simple and spreads file names evenly; unlike
// qHash it does not change with the Qt version or a per-process seed, which
// would let two machines disagree about a file's part.
quint64 fnv1a(const QByteArray &bytes)
{
    quint64 hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= quint8(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

bool BurnShard::parse(const QString &text, BurnShard &shard)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    const int index = match.captured(1).toInt();
    const int count = match.captured(2).toInt();
    if (count < 1 || index < 1 || index > count)
        return false;
    shard.index = index;
    shard.count = count;
    return true;
}

int BurnShard::partOf(const QString &destinationName, int count)
{
    const QString name = QFileInfo(destinationName).fileName();
    return int(fnv1a(name.toCaseFolded().toUtf8()) % quint64(count)) + 1;
}

QString BurnShard::destinationName(const QString &source, OutputFormat format)
{
    const QString written = destinationPath(QString(), source, format);
    return written.isEmpty() ? DestinationFile(QString(), source) : written;
}

QStringList BurnShard::filter(const QStringList &files, OutputFormat format) const
{
    if (isWhole())
        return files;
    QStringList part;
    for (const QString &file : files) {
        if (partOf(destinationName(file, format), count) == index)
            part << file;
    }
    return part;
}
