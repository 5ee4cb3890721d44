#pragma once

#include "model/photometadata.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;
class TSBitmap;

// Changes a JPEG photo in one place without encoding the rest again. A JPEG
// holds its picture as 8 × 8 blocks of quantized DCT coefficients, grouped in
// MCUs (8 to 32 pixels a side, by the chroma sampling). The editor reads
// every block, decodes the pixels of the few MCUs that are to change, and
// after the change encodes those MCUs again with the photo's own
// quantization tables and sampling; every other block is written back with
// the very coefficients it had, so it decodes to the very same pixels.
//
//     JpegBlockEditor editor;
//     editor.setReadMetadata(true);            // to keep the photo's information
//     editor.openFile(path);                   // header; size checked
//     if (!editor.unsupported().isEmpty())     // arithmetic coding, CMYK...
//         ...                                  // decode and encode it whole
//     editor.readBlocks();
//     const QRect area = editor.blockArea(changed);
//     editor.decode(area, pixels);             // as JpegDecoder gives them
//     ...                                      // change the pixels of `changed`
//     editor.replace(pixels, area, changed);
//     editor.write(device, name, blocks);      // metadataFor(..., editor.metadata(), policy,
//                                              //             editor.orientation(), ...)
//
// Everything happens in the frame the picture is stored in: the EXIF
// orientation is reported, not applied.
//
// Two ways through, the same to the caller and in what they write. A photo
// of one sequential Huffman scan holding every component, whose Huffman
// tables code every symbol a block can need (as cameras' and standard
// encoders' tables do), is edited in its coded data (JpegScan): readBlocks()
// walks the coded data once without decoding a coefficient, only the MCU
// rows decode() and replace() reach are decoded, and write() copies the
// coded data of every MCU that did not change, after the photo's own header
// segments but for its APPn and COM ones (the JFIF and Adobe headers, which
// say how its colours are coded, stay); the metadata write() is given takes
// their place. Every other photo has all its blocks read by libjpeg and
// coded again on writing.
//
// Memory: on the first way the file itself and the blocks of the MCU rows
// reached; on the second the blocks of the whole photo, from readBlocks()
// on, 128 bytes a block: 3 bytes a pixel at 4:2:0, 6 at 4:4:4.
//
// Every method throws StampelError: naming the file when it is missing, no
// JPEG, truncated or damaged, or claims a picture beyond
// TSBitmap::sizeAllowed (refused by open*, before anything of that size is
// allocated); naming the destination when writing fails. After an error the
// editor is spent.
class JpegBlockEditor
{
public:
    JpegBlockEditor();
    ~JpegBlockEditor();
    JpegBlockEditor(const JpegBlockEditor &) = delete;
    JpegBlockEditor &operator=(const JpegBlockEditor &) = delete;

    // Keep the file's information blocks (EXIF, ICC profile, XMP, IPTC,
    // comments) for metadata(). Off by default; set before open*.
    void setReadMetadata(bool read);

    void openFile(const QString &path);
    // `name` is only used in error messages. `data` is shared, not copied.
    void openMemory(const QByteArray &data, const QString &name);

    const QString &name() const;
    // The picture as stored.
    int storedWidth() const;
    int storedHeight() const;
    // The EXIF orientation, 1 to 8 (1 when the file has none).
    int orientation() const;
    // The blocks as the file holds them, once open* has run with
    // setReadMetadata(true); empty otherwise. See model/photometadata.h.
    const PhotoMetadata &metadata() const;
    bool grayscale() const;
    bool progressive() const;
    // Pixels of one MCU: (8 × the largest horizontal sampling factor) ×
    // (8 × the largest vertical one); 16 × 16 at 4:2:0, 8 × 8 at 4:4:4 and
    // in grayscale.
    QSize mcuSize() const;

    // Why the blocks of this file cannot be edited, in a few words for a
    // notice ("arithmetic coding", "CMYK colours"); empty when they can. A
    // file the editor refuses is decoded whole by JpegDecoder.
    QString unsupported() const;

    // Reads every block of the photo. Refuses a file unsupported() names.
    void readBlocks();

    // `rect` (stored pixels, clipped to the picture) widened to whole MCUs:
    // its left and top on an MCU's corner, its right and bottom too or on
    // the picture's edge. Empty for a rect that misses the picture.
    QRect blockArea(const QRect &rect) const;

    // Decodes the pixels of `area` (inside the picture) into `pixels`, which
    // becomes area-sized, 24 bits, blue-green-red: exactly what JpegDecoder
    // gives for those pixels of the whole photo (the neighbouring blocks
    // take part in smoothing the chroma as they do there).
    void decode(const QRect &area, TSBitmap &pixels);

    // Encodes `pixels` (24 bits, the size of `area`, an area blockArea()
    // gave) with the photo's quantization tables and sampling and puts the
    // blocks of every component that cover any pixel of `changed` (inside
    // `area`) in place of the photo's. The other blocks of `area` keep
    // theirs. May be called for several areas.
    void replace(const TSBitmap &pixels, const QRect &area, const QRect &changed);

    // Writes the photo with its blocks: its quantization tables, sampling
    // and restart interval. A sequential photo keeps its Huffman tables
    // (where tables made for the photo lack symbols the new blocks may
    // need, those get the longest codes); a progressive one is written
    // sequential, with tables optimized for it. `blocks` are written as they
    // stand after the JFIF header (jpegMetadataSegments): build them with
    // metadataFor and the photo's own orientation, since its pixels keep
    // the frame they were stored in. The file is made in memory and then
    // written to `device`: blocks libjpeg will not encode (a damaged
    // file's) throw naming the photo, a failed device naming the
    // destination, `name`.
    void write(QIODevice &device, const QString &name, const PhotoMetadata &blocks = PhotoMetadata());

    // After write(): whether the photo's own Huffman tables were written
    // (completed where they lacked symbols).
    bool keptHuffmanTables() const;
    // After write(): whether the coded data was copied as stored and only
    // the changed MCUs coded again (with the photo's own Huffman tables),
    // rather than every block coded again by libjpeg: the first way above.
    bool usedCodedDataCopy() const;

    // Ends the reading and releases the file and the blocks.
    void finish();
    // What libjpeg warned about the data it read (a damaged file it read as
    // it could); empty when nothing.
    QString warnings() const;

private:
    struct Private;
    [[noreturn]] void fail();
    void requireBlocks() const;
    bool readCodedData();
    void readCoefficientsInstead();
    std::unique_ptr<Private> d;
};
