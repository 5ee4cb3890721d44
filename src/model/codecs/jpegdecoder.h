#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;
class TSBitmap;
struct PhotoMetadata;

// Reads a JPEG file a few rows at a time, so that a caller can pass rows on
// (to a JpegEncoder, say) without holding the whole picture. Rows come out as
// 24-bit blue-green-red whatever the file's colour space: grayscale is
// expanded, CMYK and YCCK (Adobe's inverted form too) are converted.
//
// Every method throws StampelError naming the file when the file is missing,
// is no JPEG, is truncated or damaged, or claims a picture beyond
// TSBitmap::sizeAllowed; the latter is refused by open*, before anything of
// that size is allocated. After an error the decoder is spent.
//
//     JpegDecoder decoder;
//     decoder.openFile(path);                 // header read, size checked
//     if (decoder.orientation() == 1)
//         while (decoder.readRows(rows, 16))   // stored rows, top to bottom
//             ...
//     else
//         decoder.readImage(bitmap);           // the upright picture
//     decoder.finish();
class JpegDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder &) = delete;
    JpegDecoder &operator=(const JpegDecoder &) = delete;

    // Keep the file's information blocks (EXIF, ICC profile, XMP, IPTC,
    // comments) for metadata(). Off by default; set before open*.
    void setReadMetadata(bool read);

    void openFile(const QString &path);
    // `name` is only used in error messages. `data` is shared, not copied.
    void openMemory(const QByteArray &data, const QString &name);

    const QString &name() const;

    // The picture as stored in the file.
    int storedWidth() const;
    int storedHeight() const;
    // The EXIF orientation, 1 to 8 (1 when the file has none). 5 to 8 mean
    // the picture is stored on its side.
    int orientation() const;
    // The upright picture, as photo viewers show it.
    int width() const;
    int height() const;
    // The blocks as the file holds them, once open* has run with
    // setReadMetadata(true); empty otherwise. See model/photometadata.h.
    const PhotoMetadata &metadata() const;
    // The file's colour space is grayscale.
    bool grayscale() const;
    // The file is progressive: while it is read, the decoder holds all its
    // coefficients, about as much memory as the decoded picture.
    bool progressive() const;

    // Reads the next rows as stored in the file (storedWidth() pixels of 3
    // bytes each) into rows[0] .. rows[count - 1]. Returns the number of rows
    // read, less than `count` only at the end of the picture.
    int readRows(unsigned char *const *rows, int count);
    // The index of the next stored row readRows delivers.
    int nextRow() const;

    // Reads the whole picture, turned upright, into `target`, which becomes
    // width() × height() in 24 bits (its memory is reused when large enough).
    // Call before any readRows.
    void readImage(TSBitmap &target);

    // Ends the reading and releases the file. A trailer that is missing or
    // damaged after every row was read does not count as an error.
    void finish();
    // What libjpeg warned about the data read so far (a damaged file it read
    // as it could); empty when nothing.
    QString warnings() const;

private:
    struct Private;
    void open();
    void start();
    [[noreturn]] void fail();
    void readRawRows(unsigned char *const *rows, int count, int &read);
    std::unique_ptr<Private> d;
};
