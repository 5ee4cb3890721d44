#pragma once

// What every reader of a JPEG file does before it reads a picture, shared by
// JpegDecoder and JpegBlockEditor (whose private parts derive from it).
// Internal to the codecs.
//
//     struct Reader::Private : JpegReading { ... };
//     d->readMetadata = true;         // optional, before open*
//     d->openFile(path);              // header read, size checked
//     ... d->cinfo ...                // every further libjpeg call in a
//     if (!jpegGuard(d->error, ...))  // jpegGuard, and on failure
//         d->fail();
//
// After a failure the decompressor is destroyed and the file closed: the
// reading is spent.

#include "model/codecs/jpegerror.h"
#include "model/codecs/jpegmetadata.h"
#include "model/codecs/jpegstreams.h"
#include "model/photometadata.h"

#include <QByteArray>
#include <QFile>
#include <QString>

struct JpegReading
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager error;
    JpegSource source;
    jpeg_progress_mgr progress{};
    bool created = false; // cinfo is live
    bool failed = false;
    QString name;         // the file's, for messages
    QFile file;
    QByteArray memory;
    // Read from the header: the EXIF orientation, 1 to 8 (1 when the file
    // has none), and, with readMetadata, the file's information blocks.
    int orientation = 1;
    bool readMetadata = false;
    PhotoMetadata metadata;
    JpegSavedSegments saved; // in the decompressor's pool: only while it lives

    JpegReading() = default;
    ~JpegReading();
    JpegReading(const JpegReading &) = delete;
    JpegReading &operator=(const JpegReading &) = delete;

    // Opens the file or takes the data (shared, not copied), sets up the
    // decompressor with our error manager, source and scan limit, and reads
    // the header. Throws StampelError naming the file when it is missing,
    // empty, no JPEG, damaged or beyond TSBitmap::sizeAllowed (refused
    // before anything of that size is allocated).
    void openFile(const QString &path);
    void openMemory(const QByteArray &data, const QString &name);

    // Destroys the decompressor and closes the file; harmless twice.
    void release();
    // release(), then throws StampelError naming the file with the reason
    // in `error`.
    [[noreturn]] void fail();

private:
    void open();
};
