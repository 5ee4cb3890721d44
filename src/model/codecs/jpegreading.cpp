/*
 * Sets up a libjpeg decompressor for JpegReading from a file or from shared bytes, then reads the
 * header with the segment hooks installed. It keeps the orientation and, when asked, the
 * information blocks. libjpeg calls run inside jpegGuard, and any failure destroys the
 * decompressor, closes the file and throws with the file's name.
 */
#include "model/codecs/jpegreading.h"

#include "model/codecs/codecio.h"
#include "model/codecs/jpegmetadata.h"
#include "platform/files.h"


namespace {

void progressMonitor(j_common_ptr cinfo)
{
    // libjpeg calls the monitor as it reads, so a file past kJpegMaxScans scans fails through the
    // error manager.
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kJpegMaxScans)
        jpegFail(cinfo, "the file has too many scans");
}

} // namespace

JpegReading::~JpegReading()
{
    if (created)
        jpeg_destroy_decompress(&cinfo);
}

void JpegReading::release()
{
    // Clearing `created` is what makes release() harmless a second time and keeps the destructor
    // from destroying cinfo twice.
    if (created) {
        jpeg_destroy_decompress(&cinfo);
        created = false;
    }
    file.close();
}

void JpegReading::fail()
{
    failed = true;
    release();
    CodecIO::failRead(name, QString::fromLocal8Bit(error.message));
}

void JpegReading::openFile(const QString &path)
{
    name = path;
    QString why;
    if (!Files::openRegularFile(file, path, &why, QIODevice::Unbuffered))
        CodecIO::failRead(path, why);
    if (file.size() == 0)
        CodecIO::failRead(path, QStringLiteral("the file is empty"));
    open();
}

void JpegReading::openMemory(const QByteArray &data, const QString &dataName)
{
    name = dataName;
    if (data.isEmpty())
        CodecIO::failRead(dataName, QStringLiteral("the file is empty"));
    memory = data;
    open();
}

void JpegReading::open()
{
    // libjpeg needs the error manager in place before jpeg_create_decompress, which can already
    // fail through it.
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), error);
    jpeg_create_decompress(&cinfo);
    created = true;

    if (file.isOpen())
        installJpegFileSource(&cinfo, source, file);
    else
        installJpegMemorySource(&cinfo, source, memory);
    progress.progress_monitor = progressMonitor;
    cinfo.progress = &progress;

    saved = JpegSavedSegments();
    if (!jpegGuard(error, [&] {
            // Without the blocks, the EXIF segment is still read for the
            // orientation.
            saveJpegMetadataSegments(&cinfo, saved, readMetadata);
            jpeg_read_header(&cinfo, TRUE);
        }))
        fail();
    // These allocate, so they run outside the guard.
    orientation = savedJpegOrientation(saved);
    if (readMetadata)
        metadata = readJpegMetadata(&cinfo, saved);

    // If checkSize throws, `failed` stays true.
    failed = true; // a picture too large is never read
    CodecIO::checkSize(name, cinfo.image_width, cinfo.image_height);
    failed = false;
}
