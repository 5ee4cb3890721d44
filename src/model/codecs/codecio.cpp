/*
 * Builds the codecs' shared error messages, size check and atomic file write. Errors go out as
 * StampelError with fixed wording. checkSize tests TSBitmap's limit first and asks the calling
 * thread's admission hook only for a picture that passes, so a refused picture never waits.
 * writeFileAtomically runs the caller's writer between SafeFile's begin and commit.
 */
#include "model/codecs/codecio.h"

#include "model/tsbitmap.h"
#include "platform/error.h"
#include "platform/safefile.h"

namespace CodecIO {

void failRead(const QString &name, const QString &reason)
{
    throw StampelError(QStringLiteral("Unable to read %1: %2").arg(name, reason));
}

void failWrite(const QString &name, const QString &reason)
{
    throw StampelError(QStringLiteral("Unable to write to %1: %2").arg(name, reason));
}

namespace {
// One hook per thread, so a decoder on one worker never consults another's admission; null means
// admit at once.
thread_local PictureAdmission *t_admission = nullptr;
}

void setPictureAdmission(PictureAdmission *admission)
{
    t_admission = admission;
}

void checkSize(const QString &name, qint64 width, qint64 height)
{
    if (TSBitmap::sizeAllowed(width, height)) {
        if (t_admission)
            t_admission->admit(width, height);
        return;
    }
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
    SafeFile file(path);
    file.begin();
    // The destructor of SafeFile discards the temporary file when `write`
    // throws.
    write(file, path, context);
    // Reached only when `write` returned without throwing, so a partial file is never committed.
    file.commit();
}

} // namespace CodecIO
