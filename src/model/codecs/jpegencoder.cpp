/*
 * Drives libjpeg's compressor: begin installs the error manager and the device destination, sets
 * the header fields and writes any metadata segments; writeRows feeds scanlines; finish completes
 * the stream. Each libjpeg call runs inside jpegGuard, and on failure fail destroys the compressor
 * and throws through CodecIO::failWrite with the message the error manager recorded. The created
 * flag says whether cinfo holds a live compressor, so the destructor, fail and finish destroy it
 * at most once, and writeRows and finish refuse to run without one.
 */
#include "model/codecs/jpegencoder.h"

#include "model/codecs/codecio.h"
#include "model/codecs/jpegerror.h"
#include "model/codecs/jpegmetadata.h"
#include "model/codecs/jpegstreams.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

struct JpegEncoder::Private
{
    jpeg_compress_struct cinfo{};
    JpegErrorManager error;
    JpegDestination dest;
    bool created = false;
    QString name;
};

JpegEncoder::JpegEncoder() : d(std::make_unique<Private>()) {}

// Destroys the compressor only when neither fail nor finish has done so, as after an exception
// thrown between writes.
JpegEncoder::~JpegEncoder()
{
    if (d->created)
        jpeg_destroy_compress(&d->cinfo);
}

int JpegEncoder::nextRow() const { return int(d->cinfo.next_scanline); }

void JpegEncoder::fail()
{
    if (d->created) {
        jpeg_destroy_compress(&d->cinfo);
        d->created = false;
    }
    // message holds the reason the error manager recorded when the guarded step failed.
    CodecIO::failWrite(d->name, QString::fromLocal8Bit(d->error.message));
}

void JpegEncoder::begin(QIODevice &device, const QString &name, int width, int height, int quality, ColorMode mode,
                        const PhotoMetadata *metadata)
{
    d->name = name;
    // Checked before the compressor exists, so this throw leaves nothing to destroy.
    if (width <= 0 || height <= 0)
        CodecIO::failWrite(name, QStringLiteral("the picture is empty"));
    jpeg_compress_struct &cinfo = d->cinfo;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // errors through it.
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), d->error);
    jpeg_create_compress(&cinfo);
    d->created = true;

    installJpegDeviceDestination(&cinfo, d->dest, device);

    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    // Three bytes per pixel in blue-green-red order; libjpeg converts them to YCbCr, or to a
    // single gray component after jpeg_set_colorspace.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    // Made before the guarded step: libjpeg's error jump would skip their
    // destructor.
    const QList<JpegSegment> segments = metadata ? jpegMetadataSegments(*metadata) : QList<JpegSegment>();
    if (!jpegGuard(d->error, [&] {
            // The defaults are baseline YCbCr with luma sampled 2 × 2 (4:2:0)
            // and the standard Huffman tables, not optimized ones: those cost
            // a third more time for about 5 % smaller files.
            jpeg_set_defaults(&cinfo);
            if (mode == Grayscale)
                jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
            // TRUE keeps every quantization value within baseline's 1 to 255.
            jpeg_set_quality(&cinfo, quality, TRUE);
            cinfo.optimize_coding = FALSE;
            // The source's density (print programs size the photo by it).
            if (metadata && metadata->xDensity > 0 && metadata->yDensity > 0) {
                // The unit is clamped to JFIF's 0 to 2 and each density to 1 to 65535: an xDensity
                // of 70000 is written as 65535.
                cinfo.density_unit = UINT8(std::clamp(metadata->densityUnit, 0, 2));
                cinfo.X_density = UINT16(std::clamp(metadata->xDensity, 1, 0xFFFF));
                cinfo.Y_density = UINT16(std::clamp(metadata->yDensity, 1, 0xFFFF));
            }
            // Markers can be added only after jpeg_start_compress and before the first scanline,
            // so the segments are written here.
            jpeg_start_compress(&cinfo, TRUE);
            writeJpegMetadata(&cinfo, segments);
        }))
        fail();
}

void JpegEncoder::writeRows(const unsigned char *const *rows, int count)
{
    if (!d->created)
        CodecIO::failWrite(d->name, QStringLiteral("the encoder is not ready"));
    jpeg_compress_struct &cinfo = d->cinfo;
    if (!jpegGuard(d->error, [&] {
            int done = 0;
            // jpeg_write_scanlines may take fewer rows than offered, so it is called until all
            // count rows are in; rows beyond image_height are dropped.
            while (done < count && cinfo.next_scanline < cinfo.image_height)
                done += int(jpeg_write_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + done), JDIMENSION(count - done)));
        }))
        fail();
}

void JpegEncoder::finish()
{
    if (!d->created)
        CodecIO::failWrite(d->name, QStringLiteral("the encoder is not ready"));
    jpeg_compress_struct &cinfo = d->cinfo;
    // A short picture is reported with its counts, as "only 30 of 40 rows were written"; the
    // compressor is then left for the destructor.
    if (cinfo.next_scanline < cinfo.image_height)
        CodecIO::failWrite(d->name, QStringLiteral("only %1 of %2 rows were written")
                                        .arg(cinfo.next_scanline)
                                        .arg(cinfo.image_height));
    if (!jpegGuard(d->error, [&] { jpeg_finish_compress(&cinfo); }))
        fail();
    // Success frees the compressor at once; clearing created keeps the destructor from freeing it
    // again.
    jpeg_destroy_compress(&cinfo);
    d->created = false;
}
