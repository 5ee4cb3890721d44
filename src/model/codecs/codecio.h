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
// allocated; then asks this thread's PictureAdmission, if any.
void checkSize(const QString &name, qint64 width, qint64 height);

// What may hold a decoder back before it takes the memory for a picture:
// the burn engine lets one worker at a time hold a huge one. Installed per
// thread; admit() may wait, and may throw to abandon the picture.
class PictureAdmission
{
public:
    virtual ~PictureAdmission() = default;
    virtual void admit(qint64 width, qint64 height) = 0;
};
// For the calling thread; null for none.
void setPictureAdmission(PictureAdmission *admission);

// Writes a file through `write` (which fills the device it is given and
// throws on failure) as a SafeFile: into a temporary file beside `path`,
// renamed over `path` only when everything was written (a link at `path` is
// replaced, a read-only file refused). On any failure the temporary file is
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
