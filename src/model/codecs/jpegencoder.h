#pragma once

#include <QString>

#include <memory>

class QIODevice;
struct PhotoMetadata;

// Writes a JPEG file a few rows at a time: baseline, standard Huffman tables,
// JFIF. In colour the file has three components (YCbCr, chroma halved both
// ways, 4:2:0); in grayscale one. Rows are given as 24-bit blue-green-red.
//
// Every method throws StampelError naming the destination when libjpeg or
// the device fails; the encoder is then spent and what reached the device
// is incomplete (the *File writers never rename such a file into place).
//
//     JpegEncoder encoder;
//     encoder.begin(device, name, width, height);    // quality 90, colour
//     encoder.writeRows(rows, n);                     // as often as needed
//     encoder.finish();
class JpegEncoder
{
public:
    enum ColorMode { Color, Grayscale };

    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder &) = delete;
    JpegEncoder &operator=(const JpegEncoder &) = delete;

    // `name` is only used in error messages; `device` must be open for
    // writing and outlive the encoder's work. `metadata`, when given, is
    // written as it stands before the picture (see metadataFor in
    // model/photometadata.h).
    void begin(QIODevice &device, const QString &name, int width, int height, int quality = 90,
               ColorMode mode = Color, const PhotoMetadata *metadata = nullptr);
    // The next `count` rows, width() pixels of 3 bytes each.
    void writeRows(const unsigned char *const *rows, int count);
    // Writes what remains and the end marker. Throws when rows are missing.
    void finish();

    int nextRow() const;

private:
    struct Private;
    [[noreturn]] void fail();
    std::unique_ptr<Private> d;
};
