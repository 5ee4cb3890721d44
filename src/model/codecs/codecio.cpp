#include "model/codecs/codecio.h"

#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QSaveFile>

namespace CodecIO {

void failRead(const QString &name, const QString &reason)
{
    throw StampelError(QStringLiteral("Unable to read %1: %2").arg(name, reason));
}

void failWrite(const QString &name, const QString &reason)
{
    throw StampelError(QStringLiteral("Unable to write to %1: %2").arg(name, reason));
}

void checkSize(const QString &name, qint64 width, qint64 height)
{
    if (TSBitmap::sizeAllowed(width, height))
        return;
    failRead(name, QStringLiteral("the picture is too large (%1 × %2 pixels; at most %3 pixels on a side "
                                  "and %4 megapixels are supported)")
                       .arg(width)
                       .arg(height)
                       .arg(TSBitmap::kMaxSide)
                       .arg(TSBitmap::kMaxPixels / 1000000));
}

void writeFileAtomically(const QString &path, void (*write)(QIODevice &, const QString &, const void *),
                         const void *context)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    // The destructor of QSaveFile discards the temporary file when `write`
    // throws.
    write(file, path, context);
    if (!file.commit())
        failWrite(path, file.errorString());
}

} // namespace CodecIO
