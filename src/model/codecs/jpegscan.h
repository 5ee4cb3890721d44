#pragma once

// The coded data of a sequential JPEG photo, edited at the level of its
// Huffman codes. Internal to the codecs (JpegBlockEditor's fast path).
//
// A photo whose picture is one sequential Huffman scan holding every
// component (interleaved, or one grayscale component) codes its MCUs one
// after another, left to right, top to bottom. Changing the blocks of a few
// MCU rows then needs neither the other rows' coefficients nor their coding
// again: the bytes before the first changed row are copied as they are, the
// changed rows (and as many MCUs after them as it takes for the DC
// predictions to agree again, or up to the next restart marker) are coded
// again with the photo's own Huffman tables, and the rest is copied, moved
// by a few bits where the new codes do not end on the old ones' bit.
//
// open() walks the whole scan once without keeping any coefficient: it
// proves that the coded data is sound (every code known, the right number
// of MCUs, restart markers in order, the end marker right after the last
// MCU) and notes where every eighth MCU of each row starts and with which
// DC predictions.
// Anything it does not find exactly so makes open() return false, and the
// caller reads the photo with libjpeg instead, which takes or reports it as
// it always has.

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

#include <jpeglib.h>

class JpegScan
{
public:
    JpegScan();
    ~JpegScan();
    JpegScan(const JpegScan &) = delete;
    JpegScan &operator=(const JpegScan &) = delete;

    // Takes the photo `file` whose header libjpeg has read into `cinfo`
    // (jpeg_read_header, stopped at the first scan). `file` is shared, not
    // copied, and must not change while this object lives. False when the
    // photo is not of the kind above or its coded data is not sound.
    bool open(const QByteArray &file, const jpeg_decompress_struct &cinfo);

    int mcusAcross() const;
    int mcuRows() const;

    // Block row `row` (counted in component `ci`'s own block rows) of the
    // component `ci` (libjpeg's numbering, cinfo.comp_info), laid out as in
    // libjpeg's coefficient arrays: MCUs across × its horizontal sampling
    // factor, including the blocks an MCU holds past the right edge. Of
    // these, the `count` blocks from `first` on are valid: the MCUs that
    // hold them are decoded on first use. With `changing`, those MCUs
    // count as changed and write() codes them again. Throws StampelError
    // naming `name` for blocks outside the picture, or when the data turn
    // out damaged (which the walk in open() makes all but impossible).
    JBLOCKROW blockRow(int ci, int row, int first, int count, bool changing, const QString &name);

    // The MCUs blockRow() was asked to change: in each MCU row that has
    // any, the columns `from` to `to` (exclusive). In row order.
    struct Change
    {
        int row, from, to;
    };
    std::vector<Change> changes() const;

    // Writes the whole file into `out`: the photo's header segments as they
    // are, except that its APPn and COM segments are replaced by
    // `metadata` (whole segments, markers and lengths included), put right
    // after the JFIF header where there is one (the JFIF and Adobe headers,
    // which say how the colours are coded, stay); then the coded data.
    // Where the photo's Huffman tables lack a code the changed blocks need
    // (a table made for one picture leaves out what that picture did not
    // use, and gives all its code space away), the symbol gets one split
    // off the last code of a length group whose symbol is in few MCUs:
    // that code gains a bit, the others keep theirs, and the MCUs that hold
    // it are coded again too; the tables are written anew. False, with
    // `out` undefined, when no such code is to be had or a block holds
    // values no baseline code can carry: the caller then writes the blocks
    // with libjpeg.
    bool write(QByteArray &out, const QByteArray &metadata);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
