#pragma once

#include <QString>

class QIODevice;

// Helpers the picture codecs share: the wording of their errors, the size
// limit, and the atomic replacement of a written file.
namespace CodecIO {

// "Unable to read <name>: <reason>" as a StampelError.
[[noreturn]] void failRead(const QString &name, const QString &reason);
// "Unable to write to <name>: <reason>" as a StampelError.
[[noreturn]] void failWrite(const QString &name, const QString &reason);

// Refuses a picture whose header claims more than TSBitmap::sizeAllowed, with
// an error naming the claimed size. Called before anything of that size is
// allocated.
void checkSize(const QString &name, qint64 width, qint64 height);

// Writes a file through `write` (which fills the device it is given and
// throws on failure) into a temporary file beside `path`, renamed over `path`
// only when everything was written. On any failure the temporary file is
// removed and an existing file of that name stays as it was.
void writeFileAtomically(const QString &path, void (*write)(QIODevice &device, const QString &name, const void *context),
                         const void *context);

template <class Write>
void writeFile(const QString &path, const Write &write)
{
    writeFileAtomically(
        path,
        [](QIODevice &device, const QString &name, const void *context) {
            (*static_cast<const Write *>(context))(device, name);
        },
        &write);
}

} // namespace CodecIO
