#include "model/codecs/jpegblockeditor.h"

#include "model/codecs/codecio.h"
#include "model/codecs/jpegdecoder.h"
#include "model/codecs/jpegerror.h"
#include "model/codecs/jpegmetadata.h"
#include "model/codecs/jpegreading.h"
#include "model/codecs/jpegscan.h"
#include "model/codecs/jpegstreams.h"
#include "model/tsbitmap.h"
#include "platform/error.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The MCUs of `mcuPixels` a side that `pixels` need.
int mcusFor(int pixels, int mcuPixels) { return (pixels + mcuPixels - 1) / mcuPixels; }

// The bytes of the JPEG photo in `file` from its start to the marker that
// ends its first scan's coded data (EOI in a photo of one scan), that
// marker included: the header segments are passed by their lengths, the
// coded data up to the first marker that is neither a stuffed 0xFF nor a
// restart marker. Whatever does not fit that shape, and a file shorter than
// its segments say, ends the bytes early: the walk of the coded data
// refuses them as damaged. Memory follows the photo, not the file.
QByteArray readImageBytes(QFile &file)
{
    constexpr qint64 kChunk = 64 * 1024;
    QByteArray bytes;
    if (!file.seek(0))
        return bytes;
    // Appends up to one chunk; false at the end of the file or on an error.
    const auto more = [&] {
        const qsizetype had = bytes.size();
        bytes.resize(had + kChunk);
        const qint64 got = file.read(bytes.data() + had, kChunk);
        bytes.resize(had + std::max<qint64>(got, 0));
        return got > 0;
    };
    const auto have = [&](qsizetype count) {
        while (bytes.size() < count)
            if (!more())
                return false;
        return true;
    };
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };

    if (!have(2) || at(0) != 0xFF || at(1) != 0xD8)
        return bytes;
    qsizetype p = 2;
    for (;;) {
        if (!have(p + 1) || at(p) != 0xFF)
            return bytes;
        while (have(p + 1) && at(p) == 0xFF)
            ++p;
        if (!have(p + 3))
            return bytes;
        const int marker = at(p);
        if (marker == 0 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            return bytes;
        const qsizetype length = qsizetype(at(p + 1)) << 8 | at(p + 2);
        if (length < 2 || !have(p + 1 + length))
            return bytes;
        p += 1 + length;
        if (marker == 0xDA)
            break;
    }
    for (;;) {
        const void *ff = p < bytes.size() ? std::memchr(bytes.constData() + p, 0xFF, size_t(bytes.size() - p)) : nullptr;
        if (!ff) {
            p = bytes.size();
            if (!more())
                return bytes;
            continue;
        }
        p = static_cast<const char *>(ff) - bytes.constData();
        if (!have(p + 2))
            return bytes;
        const int next = at(p + 1);
        if (next == 0xFF) {
            ++p; // a fill byte before a marker
        } else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            p += 2;
        } else {
            bytes.truncate(p + 2);
            bytes.squeeze();
            return bytes;
        }
    }
}

// A compressor for one small picture in memory with the photo's colour
// space, sampling and quantization tables. Destroyed with the object, also
// after a failure.
struct MemoryCompressor
{
    jpeg_compress_struct cinfo{};
    JpegErrorManager error;
    JpegDestination destination;
    bool created = false;

    ~MemoryCompressor()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

struct MemoryDecompressor
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager error;
    JpegSource source;
    bool created = false;

    ~MemoryDecompressor()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

// One block row of a libjpeg coefficient array. Rows are reached one at a
// time: libjpeg hands out at most a component's vertical sampling factor of
// them at once.
JBLOCKROW arrayRow(j_common_ptr info, jvirt_barray_ptr array, int row, bool writable)
{
    return (*info->mem->access_virt_barray)(info, array, JDIMENSION(row), 1, writable ? TRUE : FALSE)[0];
}

// Whether `symbol` is one a block of 8-bit samples can need: a DC category
// 0 to 11, or an AC run of zeros (0 to 15) with a size (1 to 10), the end of
// block or a run of sixteen zeros.
bool neededSymbol(int symbol, bool dc)
{
    if (dc)
        return symbol <= 11;
    return symbol == 0x00 || symbol == 0xF0 || ((symbol & 15) >= 1 && (symbol & 15) <= 10);
}

// Gives `table` a code for every symbol a block can need, keeping its own
// symbols at about the lengths they had: they count as frequent as their
// codes say, the missing ones as rare as can be. The code is made as the
// JPEG standard makes an optimal one (Annex K.2): lengths by merging the
// two rarest, limited to 16 bits, the all-ones code left out.
void completeTable(JHUFF_TBL *table, bool dc)
{
    long freq[257] = {};
    int count = 0;
    for (int length = 1; length <= 16; ++length)
        for (int i = 0; i < table->bits[length]; ++i)
            freq[table->huffval[count++]] = 1L << (24 - length);
    for (int symbol = 0; symbol < 256; ++symbol)
        if (neededSymbol(symbol, dc) && !freq[symbol])
            freq[symbol] = 1;
    freq[256] = 1; // reserved, so that no code is all ones

    int codesize[257] = {};
    int others[257];
    std::fill(std::begin(others), std::end(others), -1);
    for (;;) {
        // The two rarest symbols still apart (the higher number on a tie).
        int c1 = -1, c2 = -1;
        long v = 1000000000L;
        for (int i = 0; i <= 256; ++i)
            if (freq[i] && freq[i] <= v)
                v = freq[i], c1 = i;
        v = 1000000000L;
        for (int i = 0; i <= 256; ++i)
            if (freq[i] && freq[i] <= v && i != c1)
                v = freq[i], c2 = i;
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codesize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codesize[c1];
        }
        others[c1] = c2;
        ++codesize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codesize[c2];
        }
    }
    int bits[33] = {};
    for (int i = 0; i <= 256; ++i)
        if (codesize[i])
            ++bits[std::min(codesize[i], 32)];
    for (int i = 32; i > 16; --i)
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1]++;
            bits[j + 1] += 2;
            bits[j]--;
        }
    int longest = 16;
    while (bits[longest] == 0)
        --longest;
    bits[longest]--; // the reserved symbol's code
    std::memset(table->bits, 0, sizeof table->bits);
    for (int length = 1; length <= 16; ++length)
        table->bits[length] = UINT8(bits[length]);
    int p = 0;
    for (int length = 1; length <= 32; ++length)
        for (int symbol = 0; symbol < 256; ++symbol)
            if (codesize[symbol] == length)
                table->huffval[p++] = UINT8(symbol);
}

// Whether `table` holds a code for every symbol a block can need, each once:
// the DC categories 0 to 11, or every AC run and size. Tables that came
// with a camera or a default encoder are; tables optimized for one picture
// leave out what it did not use.
bool codesEverySymbol(const JHUFF_TBL *table, bool dc)
{
    if (!table)
        return false;
    int count = 0;
    for (int length = 1; length <= 16; ++length)
        count += table->bits[length];
    if (count > 256)
        return false;
    bool seen[256] = {};
    for (int i = 0; i < count; ++i) {
        if (seen[table->huffval[i]])
            return false;
        seen[table->huffval[i]] = true;
    }
    for (int symbol = 0; symbol < 256; ++symbol)
        if (neededSymbol(symbol, dc) && !seen[symbol])
            return false;
    return true;
}

// Whether `table` is sound enough to be completed and written again: no
// symbol twice, no more codes than lengths allow.
bool soundTable(const JHUFF_TBL *table)
{
    if (!table)
        return false;
    long codes = 0, room = 1;
    bool seen[256] = {};
    int count = 0;
    for (int length = 1; length <= 16; ++length) {
        room <<= 1;
        codes = (codes << 1) + table->bits[length];
        if (codes >= room) // as libjpeg checks it: no code of all ones
            return false;
        count += table->bits[length];
    }
    if (count > 256)
        return false;
    for (int i = 0; i < count; ++i) {
        if (seen[table->huffval[i]])
            return false;
        seen[table->huffval[i]] = true;
    }
    return true;
}

// Whether a table of the photo's components has a step of zero. Encoding
// divides by every step; such a photo decodes (libjpeg multiplies), but its
// blocks cannot be encoded again.
bool zeroQuantizationStep(const jpeg_decompress_struct &cinfo)
{
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const int table = cinfo.comp_info[ci].quant_tbl_no;
        const JQUANT_TBL *steps = table >= 0 && table < NUM_QUANT_TBLS ? cinfo.quant_tbl_ptrs[table] : nullptr;
        if (steps && std::find(std::begin(steps->quantval), std::end(steps->quantval), 0) != std::end(steps->quantval))
            return true;
    }
    return false;
}

} // namespace

struct JpegBlockEditor::Private : JpegReading
{
    jvirt_barray_ptr *blocks = nullptr;
    // The fast path: the coded data itself, read from readBlocks() on in
    // place of `blocks` where the photo allows.
    std::unique_ptr<JpegScan> scan;
    bool keptTables = false;
    bool copiedCodedData = false;

    // Block row `row` of component `ci`, from whichever holds the blocks;
    // valid at least for the `count` blocks from `first` on.
    JBLOCKROW blockRow(int ci, int row, int first, int count, bool writable)
    {
        if (scan)
            return scan->blockRow(ci, row, first, count, writable, name);
        // Guarded on its own: the caller may be inside another libjpeg
        // object's guard, and a failure here jumps to this one's.
        JBLOCKROW result = nullptr;
        const j_common_ptr info = reinterpret_cast<j_common_ptr>(&cinfo);
        if (!jpegGuard(error, [&] { result = arrayRow(info, blocks[ci], row, writable); }))
            CodecIO::failRead(name, QString::fromLocal8Bit(error.message));
        return result;
    }
    QByteArray encoded; // the file write() makes
};

JpegBlockEditor::JpegBlockEditor() : d(std::make_unique<Private>()) {}

JpegBlockEditor::~JpegBlockEditor() = default;

const QString &JpegBlockEditor::name() const { return d->name; }
int JpegBlockEditor::storedWidth() const { return int(d->cinfo.image_width); }
int JpegBlockEditor::storedHeight() const { return int(d->cinfo.image_height); }
int JpegBlockEditor::orientation() const { return d->orientation; }
bool JpegBlockEditor::grayscale() const { return d->cinfo.jpeg_color_space == JCS_GRAYSCALE; }
bool JpegBlockEditor::progressive() const { return d->cinfo.progressive_mode; }

QSize JpegBlockEditor::mcuSize() const
{
    return QSize(DCTSIZE * d->cinfo.max_h_samp_factor, DCTSIZE * d->cinfo.max_v_samp_factor);
}

void JpegBlockEditor::fail()
{
    d->blocks = nullptr;
    d->scan.reset();
    d->fail();
}

void JpegBlockEditor::setReadMetadata(bool read) { d->readMetadata = read; }
void JpegBlockEditor::openFile(const QString &path) { d->openFile(path); }
void JpegBlockEditor::openMemory(const QByteArray &data, const QString &name) { d->openMemory(data, name); }
const PhotoMetadata &JpegBlockEditor::metadata() const { return d->metadata; }

QString JpegBlockEditor::unsupported() const
{
    const jpeg_decompress_struct &cinfo = d->cinfo;
    if (cinfo.arith_code)
        return QStringLiteral("arithmetic coding");
    if (cinfo.data_precision != 8)
        return QStringLiteral("%1-bit samples").arg(cinfo.data_precision);
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        // A block must span whole pixels, or it could not be told which
        // pixels it holds.
        const jpeg_component_info &component = cinfo.comp_info[ci];
        if (cinfo.max_h_samp_factor % component.h_samp_factor || cinfo.max_v_samp_factor % component.v_samp_factor)
            return QStringLiteral("unusual chroma sampling");
    }
    if (zeroQuantizationStep(cinfo))
        return QStringLiteral("a quantization step of zero");
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return cinfo.num_components == 1 ? QString() : QStringLiteral("%1 colour components").arg(cinfo.num_components);
    case JCS_YCbCr:
    case JCS_RGB:
        return cinfo.num_components == 3 ? QString() : QStringLiteral("%1 colour components").arg(cinfo.num_components);
    case JCS_CMYK:
    case JCS_YCCK:
        return QStringLiteral("CMYK colours");
    default:
        return QStringLiteral("an unknown colour space");
    }
}

void JpegBlockEditor::readBlocks()
{
    if (d->failed || !d->created)
        throw StampelError(QStringLiteral("Unable to read %1").arg(d->name));
    const QString why = unsupported();
    if (!why.isEmpty())
        CodecIO::failRead(d->name, QStringLiteral("its blocks cannot be kept (%1)").arg(why));
    if (readCodedData())
        return;
    if (!jpegGuard(d->error, [&] { d->blocks = jpeg_read_coefficients(&d->cinfo); }) || !d->blocks)
        fail();
    // Tables defined again between the scans are the ones the blocks are
    // encoded with.
    if (zeroQuantizationStep(d->cinfo))
        CodecIO::failRead(d->name, QStringLiteral("its blocks cannot be kept (a quantization step of zero)"));
}

// The fast path, for a photo of one sequential scan: its coded data is
// walked (and proven sound) without decoding a coefficient, and only the MCU
// rows around the stampel are decoded later. False where it does not apply;
// the cursor libjpeg reads from is then where jpeg_read_header left it.
bool JpegBlockEditor::readCodedData()
{
    const jpeg_decompress_struct &cinfo = d->cinfo;
    if (cinfo.progressive_mode || cinfo.comps_in_scan != cinfo.num_components)
        return false;
    // Tables made for the photo lack the symbols it did not use; the scan
    // gives those codes when it writes, where it can (else libjpeg's path
    // writes the photo after all). A table with a symbol twice or more
    // codes than its lengths allow is not taken.
    for (int i = 0; i < cinfo.comps_in_scan; ++i) {
        const jpeg_component_info *component = cinfo.cur_comp_info[i];
        if (component->dc_tbl_no < 0 || component->dc_tbl_no >= NUM_HUFF_TBLS || component->ac_tbl_no < 0
            || component->ac_tbl_no >= NUM_HUFF_TBLS || !soundTable(cinfo.dc_huff_tbl_ptrs[component->dc_tbl_no])
            || !soundTable(cinfo.ac_huff_tbl_ptrs[component->ac_tbl_no]))
            return false;
    }
    QByteArray data = d->memory;
    if (d->file.isOpen()) {
        // Read, not mapped: a mapped file cut short by another program
        // while the burn runs kills the process at the first byte past its
        // new end. Reading stops at the end of the image, so whatever
        // follows it in the file (gigabytes of anything) is never brought
        // into memory. libjpeg reads on from where it stopped when the scan
        // is not taken.
        const qint64 resume = d->file.pos();
        data = readImageBytes(d->file);
        if (!d->file.seek(resume))
            fail();
    }
    auto scan = std::make_unique<JpegScan>();
    if (!scan->open(data, cinfo))
        return false;
    d->scan = std::move(scan);
    return true;
}

// Leaves the fast path for libjpeg's coefficient arrays, taking along the
// MCU rows already changed.
void JpegBlockEditor::readCoefficientsInstead()
{
    const std::vector<JpegScan::Change> changed = d->scan->changes();
    if (!jpegGuard(d->error, [&] { d->blocks = jpeg_read_coefficients(&d->cinfo); }) || !d->blocks)
        fail();
    const j_common_ptr info = reinterpret_cast<j_common_ptr>(&d->cinfo);
    for (const JpegScan::Change &change : changed)
        for (int ci = 0; ci < d->cinfo.num_components; ++ci) {
            const jpeg_component_info &component = d->cinfo.comp_info[ci];
            const int h = component.h_samp_factor, v = component.v_samp_factor;
            const int first = change.from * h, count = (change.to - change.from) * h;
            for (int r = change.row * v; r < (change.row + 1) * v; ++r) {
                const JBLOCKROW from = d->scan->blockRow(ci, r, first, count, false, d->name);
                JBLOCKROW to = nullptr;
                if (!jpegGuard(d->error, [&] { to = arrayRow(info, d->blocks[ci], r, true); }))
                    fail();
                std::memcpy(to + first, from + first, sizeof(JBLOCK) * size_t(count));
            }
        }
    d->scan.reset();
}

void JpegBlockEditor::requireBlocks() const
{
    if (!d->blocks && !d->scan)
        throw StampelError(QStringLiteral("Unable to read %1").arg(d->name));
}

QRect JpegBlockEditor::blockArea(const QRect &rect) const
{
    const QRect inside = rect & QRect(0, 0, storedWidth(), storedHeight());
    if (inside.isEmpty())
        return QRect();
    const QSize mcu = mcuSize();
    const int left = inside.left() / mcu.width() * mcu.width();
    const int top = inside.top() / mcu.height() * mcu.height();
    const int right = std::min(mcusFor(inside.right() + 1, mcu.width()) * mcu.width(), storedWidth());
    const int bottom = std::min(mcusFor(inside.bottom() + 1, mcu.height()) * mcu.height(), storedHeight());
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void JpegBlockEditor::decode(const QRect &area, TSBitmap &pixels)
{
    requireBlocks();
    // The blocks of `area` and one MCU around it go into a small JPEG of
    // their own, which JpegDecoder reads: every block decodes as in the
    // photo, and the chroma that fancy upsampling takes from next door is
    // there as well. The ring itself, where that small picture has its own
    // edges, is cut away.
    const QSize mcu = mcuSize();
    const QRect ring = QRect(area.left() - mcu.width(), area.top() - mcu.height(), area.width() + 2 * mcu.width(),
                             area.height() + 2 * mcu.height())
        & QRect(0, 0, storedWidth(), storedHeight());
    const QRect margin = blockArea(ring);

    MemoryCompressor small;
    QByteArray encoded;
    jpeg_compress_struct &cinfo = small.cinfo;
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), small.error);
    const bool ok = jpegGuard(small.error, [&] {
        jpeg_create_compress(&cinfo);
        small.created = true;
        installJpegMemoryDestination(&cinfo, small.destination, encoded);
        jpeg_copy_critical_parameters(&d->cinfo, &cinfo);
        cinfo.image_width = JDIMENSION(margin.width());
        cinfo.image_height = JDIMENSION(margin.height());
        jvirt_barray_ptr arrays[MAX_COMPONENTS];
        const int mcusAcross = mcusFor(margin.width(), mcu.width());
        const int mcusDown = mcusFor(margin.height(), mcu.height());
        for (int ci = 0; ci < d->cinfo.num_components; ++ci) {
            const jpeg_component_info &component = d->cinfo.comp_info[ci];
            arrays[ci] = (*cinfo.mem->request_virt_barray)(
                reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE,
                JDIMENSION(mcusAcross * component.h_samp_factor), JDIMENSION(mcusDown * component.v_samp_factor),
                JDIMENSION(component.v_samp_factor));
        }
        (*cinfo.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&cinfo));
        for (int ci = 0; ci < d->cinfo.num_components; ++ci) {
            const jpeg_component_info &component = d->cinfo.comp_info[ci];
            const int h = component.h_samp_factor, v = component.v_samp_factor;
            const int column = margin.left() / mcu.width() * h;
            const int row0 = margin.top() / mcu.height() * v;
            // The photo's arrays end with its last whole MCU.
            const int count = std::min(mcusAcross * h, int(component.width_in_blocks + h - 1) / h * h - column);
            const int rows = std::min(mcusDown * v, int(component.height_in_blocks + v - 1) / v * v - row0);
            for (int r = 0; r < rows; ++r)
                std::memcpy(arrayRow(reinterpret_cast<j_common_ptr>(&cinfo), arrays[ci], r, true),
                            d->blockRow(ci, row0 + r, column, count, false) + column,
                            sizeof(JBLOCK) * size_t(count));
        }
        jpeg_write_coefficients(&cinfo, arrays);
        jpeg_finish_compress(&cinfo);
    });
    if (!ok)
        CodecIO::failRead(d->name, QString::fromLocal8Bit(small.error.message));

    TSBitmap around;
    JpegDecoder decoder;
    decoder.openMemory(encoded, d->name);
    decoder.readImage(around);
    decoder.finish();
    pixels.reset(area.width(), area.height(), TSBitmap::pf24bit, false);
    const int dx = area.left() - margin.left(), dy = area.top() - margin.top();
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(pixels.scanLine(y), around.scanLine(dy + y) + 3 * dx, size_t(area.width()) * 3);
}

void JpegBlockEditor::replace(const TSBitmap &pixels, const QRect &area, const QRect &changed)
{
    requireBlocks();
    if (pixels.pixelFormat() != TSBitmap::pf24bit || pixels.width() != area.width()
        || pixels.height() != area.height())
        throw StampelError(QStringLiteral("Unable to burn %1: the pixels do not fit their area").arg(d->name));

    // The pixels are encoded as a JPEG of their own with the photo's
    // tables and sampling; since the area starts on an MCU's corner, its
    // blocks are the photo's blocks of that place, and its coefficients can
    // take their place.
    MemoryCompressor small;
    QByteArray encoded;
    jpeg_compress_struct &cinfo = small.cinfo;
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), small.error);
    bool ok = jpegGuard(small.error, [&] {
        jpeg_create_compress(&cinfo);
        small.created = true;
        installJpegMemoryDestination(&cinfo, small.destination, encoded);
        jpeg_copy_critical_parameters(&d->cinfo, &cinfo);
        cinfo.image_width = JDIMENSION(area.width());
        cinfo.image_height = JDIMENSION(area.height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_start_compress(&cinfo, TRUE);
        for (int y = 0; y < area.height(); ++y) {
            JSAMPROW row = const_cast<JSAMPROW>(pixels.scanLine(y));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    });
    if (!ok)
        CodecIO::failRead(d->name, QString::fromLocal8Bit(small.error.message));

    MemoryDecompressor back;
    jpeg_decompress_struct &dinfo = back.cinfo;
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(&dinfo), back.error);
    ok = jpegGuard(back.error, [&] {
        jpeg_create_decompress(&dinfo);
        back.created = true;
        installJpegMemorySource(&dinfo, back.source, encoded);
        jpeg_read_header(&dinfo, TRUE);
        jvirt_barray_ptr *arrays = jpeg_read_coefficients(&dinfo);
        const QSize mcu = mcuSize();
        const QRect local = changed.translated(-area.topLeft()) & QRect(QPoint(0, 0), area.size());
        for (int ci = 0; ci < d->cinfo.num_components; ++ci) {
            const jpeg_component_info &component = d->cinfo.comp_info[ci];
            const int h = component.h_samp_factor, v = component.v_samp_factor;
            // Pixels a block of this component spans, each way.
            const int spanX = DCTSIZE * d->cinfo.max_h_samp_factor / h;
            const int spanY = DCTSIZE * d->cinfo.max_v_samp_factor / v;
            const int first = local.left() / spanX, last = local.right() / spanX;
            const int top = local.top() / spanY, bottom = local.bottom() / spanY;
            const int column = area.left() / mcu.width() * h;
            const int row0 = area.top() / mcu.height() * v;
            for (int r = top; r <= bottom; ++r)
                std::memcpy(d->blockRow(ci, row0 + r, column + first, last - first + 1, true) + column + first,
                            arrayRow(reinterpret_cast<j_common_ptr>(&dinfo), arrays[ci], r, false) + first,
                            sizeof(JBLOCK) * size_t(last - first + 1));
        }
    });
    if (!ok)
        CodecIO::failRead(d->name, QString::fromLocal8Bit(back.error.message));
}

void JpegBlockEditor::write(QIODevice &device, const QString &name, const PhotoMetadata &blocks)
{
    requireBlocks();
    // Made before the guarded step: libjpeg's error jump would skip their
    // destructor.
    const QList<JpegSegment> segments = jpegMetadataSegments(blocks);
    d->copiedCodedData = false;
    if (d->scan) {
        // The photo's own segments and coded data, coded again only where
        // the blocks changed; libjpeg writes it after all should a block
        // hold values no code can carry (a damaged photo's, which libjpeg
        // then refuses) or the tables have no code to split off for a
        // symbol they lack.
        QByteArray metadata;
        bool fits = true; // else libjpeg refuses it below
        for (const JpegSegment &segment : segments) {
            const qsizetype length = segment.payload.size() + 2;
            fits = fits && length <= 0xFFFF;
            metadata.append(char(0xFF)).append(char(segment.marker));
            metadata.append(char(length >> 8 & 0xFF)).append(char(length & 0xFF)).append(segment.payload);
        }
        if (fits && d->scan->write(d->encoded, metadata)) {
            d->keptTables = true;
            d->copiedCodedData = true;
            if (device.write(d->encoded) != d->encoded.size())
                CodecIO::failWrite(name, device.errorString());
            return;
        }
        readCoefficientsInstead();
    }
    const jpeg_decompress_struct &photo = d->cinfo;
    bool ownTables = !photo.progressive_mode && photo.input_scan_number == 1;
    // (A component no scan held has no table numbers: libjpeg leaves them
    // unset.)
    const auto table = [](JHUFF_TBL *const *tables, int number) {
        return number >= 0 && number < NUM_HUFF_TBLS ? tables[number] : nullptr;
    };
    for (int ci = 0; ownTables && ci < photo.num_components; ++ci)
        ownTables = soundTable(table(photo.dc_huff_tbl_ptrs, photo.comp_info[ci].dc_tbl_no))
            && soundTable(table(photo.ac_huff_tbl_ptrs, photo.comp_info[ci].ac_tbl_no));
    d->keptTables = ownTables;
    MemoryCompressor writer;
    jpeg_compress_struct &cinfo = writer.cinfo;
    installJpegErrorManager(reinterpret_cast<j_common_ptr>(&cinfo), writer.error);
    const bool ok = jpegGuard(writer.error, [&] {
        jpeg_create_compress(&cinfo);
        writer.created = true;
        installJpegMemoryDestination(&cinfo, writer.destination, d->encoded);
        jpeg_copy_critical_parameters(&d->cinfo, &cinfo);
        cinfo.restart_interval = d->cinfo.restart_interval;
        if (ownTables) {
            // A sequential photo keeps its tables: the file stays about the
            // size it was, and one pass over the blocks writes it. Tables
            // made for the photo lack the symbols it did not use, which the
            // new blocks may need (and the encoder does not check that a
            // symbol has a code): those get codes, the longest.
            for (int ci = 0; ci < cinfo.num_components; ++ci) {
                cinfo.comp_info[ci].dc_tbl_no = d->cinfo.comp_info[ci].dc_tbl_no;
                cinfo.comp_info[ci].ac_tbl_no = d->cinfo.comp_info[ci].ac_tbl_no;
            }
            const auto copy = [&](JHUFF_TBL *const *from, JHUFF_TBL **to) {
                for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
                    if (!from[i])
                        continue;
                    if (!to[i])
                        to[i] = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&cinfo));
                    std::memcpy(to[i]->bits, from[i]->bits, sizeof to[i]->bits);
                    std::memcpy(to[i]->huffval, from[i]->huffval, sizeof to[i]->huffval);
                }
            };
            copy(d->cinfo.dc_huff_tbl_ptrs, cinfo.dc_huff_tbl_ptrs);
            copy(d->cinfo.ac_huff_tbl_ptrs, cinfo.ac_huff_tbl_ptrs);
            for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
                if (cinfo.dc_huff_tbl_ptrs[i] && !codesEverySymbol(cinfo.dc_huff_tbl_ptrs[i], true))
                    completeTable(cinfo.dc_huff_tbl_ptrs[i], true);
                if (cinfo.ac_huff_tbl_ptrs[i] && !codesEverySymbol(cinfo.ac_huff_tbl_ptrs[i], false))
                    completeTable(cinfo.ac_huff_tbl_ptrs[i], false);
            }
            cinfo.optimize_coding = FALSE;
        } else {
            // Tables made for the photo's coefficients keep the file about
            // the size it was. A progressive photo is written sequential:
            // about as small with such tables, and its ten or so scans,
            // each coded twice to make their tables, would cost three times
            // the time of reading it.
            cinfo.optimize_coding = TRUE;
        }
        jpeg_write_coefficients(&cinfo, d->blocks);
        writeJpegMetadata(&cinfo, segments);
        jpeg_finish_compress(&cinfo);
    });
    // Encoded in memory first: libjpeg refuses blocks a damaged file may
    // hold (coefficients out of range), and that is the photo's fault, not
    // the destination's.
    if (!ok)
        CodecIO::failRead(d->name, QStringLiteral("its blocks cannot be written again (%1)")
                                       .arg(QString::fromLocal8Bit(writer.error.message)));
    if (device.write(d->encoded) != d->encoded.size())
        CodecIO::failWrite(name, device.errorString());
}

bool JpegBlockEditor::keptHuffmanTables() const { return d->keptTables; }
bool JpegBlockEditor::usedCodedDataCopy() const { return d->copiedCodedData; }

QString JpegBlockEditor::warnings() const { return jpegWarnings(d->error); }

void JpegBlockEditor::finish()
{
    d->blocks = nullptr;
    d->scan.reset();
    d->release();
}
