#include "model/codecs/jpegdecoder.h"

#include "model/codecs/codecio.h"
#include "model/codecs/exiforientation.h"
#include "model/codecs/jpegreading.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Rows handed to libjpeg per call (its output buffers are a few rows high).
constexpr int kChunkRows = 16;

// CMYK as stored by Adobe's programs (and so by nearly every file) is
// inverted: 255 means no ink. Without the Adobe marker the values are plain.
void cmykToBgr(const unsigned char *cmyk, unsigned char *bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = (unsigned char)((y * k + 127) / 255);
        bgr[1] = (unsigned char)((m * k + 127) / 255);
        bgr[2] = (unsigned char)((c * k + 127) / 255);
    }
}

void reverseRow(unsigned char *row, int width)
{
    unsigned char *a = row, *b = row + 3 * (width - 1);
    for (; a < b; a += 3, b -= 3) {
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
        std::swap(a[2], b[2]);
    }
}

} // namespace

struct JpegDecoder::Private : JpegReading
{
    bool started = false;
    bool grayscale = false;
    bool cmyk = false;
    bool inverted = false;
    std::vector<unsigned char> scratch;
    std::vector<unsigned char *> scratchRows;
};

JpegDecoder::JpegDecoder() : d(std::make_unique<Private>()) {}

JpegDecoder::~JpegDecoder() = default;

const QString &JpegDecoder::name() const { return d->name; }
int JpegDecoder::storedWidth() const { return int(d->cinfo.image_width); }
int JpegDecoder::storedHeight() const { return int(d->cinfo.image_height); }
int JpegDecoder::orientation() const { return d->orientation; }
const PhotoMetadata &JpegDecoder::metadata() const { return d->metadata; }
void JpegDecoder::setReadMetadata(bool read) { d->readMetadata = read; }
int JpegDecoder::width() const { return uprightSize(d->orientation, QSize(storedWidth(), storedHeight())).width(); }
int JpegDecoder::height() const { return uprightSize(d->orientation, QSize(storedWidth(), storedHeight())).height(); }
bool JpegDecoder::grayscale() const { return d->grayscale; }
bool JpegDecoder::progressive() const { return d->cinfo.progressive_mode; }
int JpegDecoder::nextRow() const { return int(d->cinfo.output_scanline); }

void JpegDecoder::fail() { d->fail(); }

void JpegDecoder::openFile(const QString &path)
{
    d->openFile(path);
    open();
}

void JpegDecoder::openMemory(const QByteArray &data, const QString &name)
{
    d->openMemory(data, name);
    open();
}

// What the decoder takes from the header JpegReading has read.
void JpegDecoder::open()
{
    jpeg_decompress_struct &cinfo = d->cinfo;
    d->grayscale = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    d->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    d->inverted = d->cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = d->cmyk ? JCS_CMYK : JCS_EXT_BGR;
}

void JpegDecoder::start()
{
    // Decompression starts at the first read, so that a caller can look at
    // the header first: a progressive file is read whole, and its
    // coefficients held, right here.
    if (d->started)
        return;
    d->started = true;
    if (!jpegGuard(d->error, [&] { jpeg_start_decompress(&d->cinfo); }))
        fail();
}

void JpegDecoder::readRawRows(unsigned char *const *rows, int count, int &read)
{
    jpeg_decompress_struct &cinfo = d->cinfo;
    if (!jpegGuard(d->error, [&] { read = int(jpeg_read_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows), JDIMENSION(count))); }))
        fail();
}

int JpegDecoder::readRows(unsigned char *const *rows, int count)
{
    if (d->failed || !d->created)
        throw StampelError(QStringLiteral("Unable to read %1").arg(d->name));
    start();
    jpeg_decompress_struct &cinfo = d->cinfo;
    int done = 0;
    while (done < count && cinfo.output_scanline < cinfo.output_height) {
        int read = 0;
        if (!d->cmyk) {
            readRawRows(rows + done, count - done, read);
        } else {
            const int chunk = std::min(count - done, kChunkRows);
            const size_t rowBytes = size_t(cinfo.output_width) * 4;
            if (d->scratchRows.size() < size_t(chunk)) {
                d->scratch.resize(rowBytes * size_t(chunk));
                d->scratchRows.resize(size_t(chunk));
                for (int i = 0; i < chunk; ++i)
                    d->scratchRows[size_t(i)] = d->scratch.data() + rowBytes * size_t(i);
            }
            readRawRows(d->scratchRows.data(), chunk, read);
            for (int i = 0; i < read; ++i)
                cmykToBgr(d->scratchRows[size_t(i)], rows[done + i], int(cinfo.output_width), d->inverted);
        }
        if (read <= 0)
            break;
        done += read;
    }
    return done;
}

void JpegDecoder::readImage(TSBitmap &target)
{
    const int ws = storedWidth(), hs = storedHeight();
    const int o = d->orientation;
    target.reset(width(), height(), TSBitmap::pf24bit, false);
    unsigned char *rows[kChunkRows];

    const OrientationTurn turn = orientationTurn(o);
    if (!turn.transposed) {
        // Stored rows land in target rows directly, top down or bottom up,
        // mirrored in place where the orientation asks for it.
        const bool flipRows = turn.mirrorY;
        const bool mirror = turn.mirrorX;
        for (int y = 0; y < hs;) {
            const int n = std::min(kChunkRows, hs - y);
            for (int i = 0; i < n; ++i)
                rows[i] = target.scanLine(flipRows ? hs - 1 - (y + i) : y + i);
            const int read = readRows(rows, n);
            if (read <= 0)
                CodecIO::failRead(d->name, QStringLiteral("the file is truncated"));
            if (mirror)
                for (int i = 0; i < read; ++i)
                    reverseRow(rows[i], ws);
            y += read;
        }
        return;
    }

    // On its side: a strip of stored rows becomes a strip of target columns,
    // stored pixel (sx, sy) going to (sy, sx) mirrored as the turn says.
    std::vector<unsigned char> strip(size_t(ws) * 3 * kChunkRows);
    for (int i = 0; i < kChunkRows; ++i)
        rows[i] = strip.data() + size_t(ws) * 3 * size_t(i);
    const bool columnsFromBottom = turn.mirrorX; // target x falls as sy rises
    const bool rowsFromBottom = turn.mirrorY;    // target y falls as sx rises
    for (int sy = 0; sy < hs;) {
        const int n = readRows(rows, std::min(kChunkRows, hs - sy));
        if (n <= 0)
            CodecIO::failRead(d->name, QStringLiteral("the file is truncated"));
        for (int sx = 0; sx < ws; ++sx) {
            unsigned char *line = target.scanLine(rowsFromBottom ? ws - 1 - sx : sx);
            for (int i = 0; i < n; ++i) {
                const int dx = columnsFromBottom ? hs - 1 - (sy + i) : sy + i;
                std::memcpy(line + 3 * dx, rows[i] + 3 * sx, 3);
            }
        }
        sy += n;
    }
}

QString JpegDecoder::warnings() const { return jpegWarnings(d->error); }

void JpegDecoder::finish()
{
    if (!d->created)
        return;
    jpeg_decompress_struct &cinfo = d->cinfo;
    if (d->started && cinfo.output_scanline >= cinfo.output_height) {
        d->error.readingTrailer = true;
        // Errors in the trailer cannot harm the picture already read.
        (void)jpegGuard(d->error, [&] { jpeg_finish_decompress(&cinfo); });
    }
    d->release();
}
