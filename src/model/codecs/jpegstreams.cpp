/*
 * Implements libjpeg's source and destination managers over a file, a device or a byte array. Each
 * install function fills the struct's `pub` callbacks and points `cinfo->src` or `cinfo->dest` at
 * `pub`; the callbacks cast that pointer back to the wrapping struct, which relies on `pub` being
 * its first member. File input refills a 64 KiB buffer, while memory input hands libjpeg the whole
 * array at once. Device output flushes its buffer whenever it fills and at the end; memory output
 * doubles the array as needed and trims it when libjpeg finishes.
 */
#include "model/codecs/jpegstreams.h"

#include "model/codecs/jpegerror.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

// The two bytes fed to libjpeg once the data runs out, so that it meets an end marker instead of
// waiting for more.
const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    JpegSource *source = reinterpret_cast<JpegSource *>(cinfo->src);
    qint64 got = 0;
    if (source->file) {
        got = source->file->read(reinterpret_cast<char *>(source->buffer.data()), qint64(source->buffer.size()));
        if (got < 0)
            jpegFail(reinterpret_cast<j_common_ptr>(cinfo), "the file could not be read");
    }
    // A memory source has no file and gave all its bytes at install, so any refill means the end.
    // Later calls return the same marker again.
    if (got <= 0) {
        // Out of data: libjpeg's convention is a warning and an end marker,
        // which our error manager turns into a "truncated" error unless the
        // picture is complete.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->pub.next_input_byte = kFakeEoi;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source->pub.next_input_byte = source->buffer.data();
    source->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *source = cinfo->src;
    // Whole buffers are used up by refilling. Skipping 100 bytes with 30 left first refills and
    // leaves 70 to skip. Past the end, each refill brings the two marker bytes, so the loop still
    // ends.
    while (size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        (void)(*source->fill_input_buffer)(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

void installSource(j_decompress_ptr cinfo, JpegSource &source)
{
    source.pub.init_source = initSource;
    source.pub.fill_input_buffer = fillInputBuffer;
    source.pub.skip_input_data = skipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    cinfo->src = &source.pub;
}

void initDestination(j_compress_ptr cinfo)
{
    JpegDestination *dest = reinterpret_cast<JpegDestination *>(cinfo->dest);
    if (dest->memory) {
        QByteArray &memory = *dest->memory;
        // An array reused from an earlier write starts at its old capacity; otherwise it starts at
        // 16 KiB.
        memory.resize(std::max<qsizetype>(memory.capacity(), 16 * 1024));
        dest->pub.next_output_byte = reinterpret_cast<JOCTET *>(memory.data());
        dest->pub.free_in_buffer = size_t(memory.size());
        return;
    }
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
}

void writeOut(j_compress_ptr cinfo, size_t bytes)
{
    JpegDestination *dest = reinterpret_cast<JpegDestination *>(cinfo->dest);
    if (bytes && dest->device->write(reinterpret_cast<const char *>(dest->buffer.data()), qint64(bytes)) != qint64(bytes))
        jpegFail(reinterpret_cast<j_common_ptr>(cinfo), *dest->device);
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    // libjpeg calls this when the whole buffer is full, whatever
    // free_in_buffer says.
    JpegDestination *dest = reinterpret_cast<JpegDestination *>(cinfo->dest);
    if (dest->memory) {
        QByteArray &memory = *dest->memory;
        const qsizetype used = memory.size();
        // The whole array is full here, so `used` is its size. For example, 16 KiB grows to 32
        // KiB, and writing resumes at byte 16384 with 16 KiB free.
        memory.resize(2 * used);
        dest->pub.next_output_byte = reinterpret_cast<JOCTET *>(memory.data()) + used;
        dest->pub.free_in_buffer = size_t(memory.size() - used);
        return TRUE;
    }
    writeOut(cinfo, dest->buffer.size());
    // After the flush, writing starts again at the buffer's start, with all of it free.
    initDestination(cinfo);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    JpegDestination *dest = reinterpret_cast<JpegDestination *>(cinfo->dest);
    if (dest->memory) {
        // Cuts off the unwritten tail, so the array holds exactly the file.
        dest->memory->resize(dest->memory->size() - qsizetype(dest->pub.free_in_buffer));
        return;
    }
    // Flushes only the filled part of the last buffer.
    writeOut(cinfo, dest->buffer.size() - dest->pub.free_in_buffer);
}

void installDestination(j_compress_ptr cinfo, JpegDestination &destination)
{
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = emptyOutputBuffer;
    destination.pub.term_destination = termDestination;
    cinfo->dest = &destination.pub;
}

} // namespace

void installJpegFileSource(j_decompress_ptr cinfo, JpegSource &source, QFile &file)
{
    source.file = &file;
    source.buffer.resize(kBufferBytes);
    installSource(cinfo, source);
}

void installJpegMemorySource(j_decompress_ptr cinfo, JpegSource &source, const QByteArray &data)
{
    source.file = nullptr;
    installSource(cinfo, source);
    // Set after `installSource`, which clears these pointers.
    source.pub.next_input_byte = reinterpret_cast<const JOCTET *>(data.constData());
    source.pub.bytes_in_buffer = size_t(data.size());
}

void installJpegDeviceDestination(j_compress_ptr cinfo, JpegDestination &destination, QIODevice &device)
{
    destination.device = &device;
    destination.memory = nullptr;
    destination.buffer.resize(kBufferBytes);
    installDestination(cinfo, destination);
}

void installJpegMemoryDestination(j_compress_ptr cinfo, JpegDestination &destination, QByteArray &memory)
{
    destination.device = nullptr;
    destination.memory = &memory;
    installDestination(cinfo, destination);
}
