#include "model/codecs/jpegreading.h"

#include "model/codecs/codecio.h"
#include "model/codecs/exiforientation.h"
#include "model/codecs/jpegmetadata.h"
#include "platform/files.h"

#include <cstring>

namespace {

void progressMonitor(j_common_ptr cinfo)
{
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
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), error);
    jpeg_create_decompress(&cinfo);
    created = true;

    if (file.isOpen())
        installJpegFileSource(&cinfo, source, file);
    else
        installJpegMemorySource(&cinfo, source, memory);
    progress.progress_monitor = progressMonitor;
    cinfo.progress = &progress;

    if (!jpegGuard(error, [&] {
            if (readMetadata)
                saveJpegMetadataMarkers(&cinfo);
            else
                jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF); // for the orientation
            jpeg_read_header(&cinfo, TRUE);
            if (readMetadata)
                metadata = readJpegMetadata(&cinfo);
        }))
        fail();

    failed = true; // a picture too large is never read
    CodecIO::checkSize(name, cinfo.image_width, cinfo.image_height);
    failed = false;

    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        // The first EXIF block counts; other APP1 segments hold XMP and such.
        if (marker->data_length >= 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            orientation = exifOrientation(marker->data, marker->data_length);
            break;
        }
    }
}
