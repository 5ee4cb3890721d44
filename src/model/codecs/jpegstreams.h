#pragma once

// Where libjpeg reads from and writes to, shared by the JPEG codecs. Internal
// to the codecs. Failures inside the callbacks go through jpegFail, so they
// reach the caller's jpegGuard like any libjpeg error.

#include <QByteArray>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

class QFile;
class QIODevice;

// Input from a file through a buffer of its own, or from memory in one
// piece. Running out of data gives libjpeg's warning JWRN_JPEG_EOF and an
// end marker, which the error manager turns into "the file is truncated"
// unless the picture was complete.
struct JpegSource
{
    jpeg_source_mgr pub;
    QFile *file = nullptr;
    std::vector<JOCTET> buffer;
};
// `file` must be open and outlive the reading.
void installJpegFileSource(j_decompress_ptr cinfo, JpegSource &source, QFile &file);
// `data` is not copied and must outlive the reading.
void installJpegMemorySource(j_decompress_ptr cinfo, JpegSource &source, const QByteArray &data);

// Output to a device through a buffer of 64 KiB, or into a growing byte
// array (whose capacity is reused when the array is).
struct JpegDestination
{
    jpeg_destination_mgr pub;
    QIODevice *device = nullptr;
    QByteArray *memory = nullptr;
    std::vector<JOCTET> buffer;
};
// A failed write of the device fails the libjpeg call with the device's reason.
void installJpegDeviceDestination(j_compress_ptr cinfo, JpegDestination &destination, QIODevice &device);
// `memory` holds exactly the file once libjpeg has finished it.
void installJpegMemoryDestination(j_compress_ptr cinfo, JpegDestination &destination, QByteArray &memory);
