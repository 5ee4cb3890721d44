#include "model/codecs/jpegscan.h"

#include "model/codecs/codecio.h"
#include "model/codecs/jpegbits.h"
#include "model/codecs/jpeghuffman.h"

#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>

using namespace JpegCoding;

namespace {

// Where the k-th coefficient of a block's coded order (the zigzag) lies in
// the block, row by row.
constexpr int kZigzag[DCTSIZE2] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A table made for one photo has given all its code space away, so a symbol
// it lacks gets a code only by splitting one: the last code of a length
// group gains a 0 bit for its symbol and a 1 bit for the new one, every
// other code keeps its bits, and only the MCUs that hold the split symbol
// are coded again (their codes read and written with the new lengths,
// their values' bits as they are). The walk counts, for that, the last few
// symbols of each length group of a table that lacks symbols, in AC tables
// only of the long codes (the rare ones: the walk reads the others a run
// at a time, which counting would undo), and notes where the MCUs
// that hold them start, up to one past kVictimMcus MCUs each.
constexpr int kCandidatesPerLength = 8;
constexpr int kFirstAcCandidateLength = kLookBits;
constexpr size_t kVictimMcus = 2048;

// How many MCUs apart the walk notes where they start.
constexpr int kStopEvery = 8;
int bitLength(int value)
{
    int n = 0;
    while (value) {
        ++n;
        value >>= 1;
    }
    return n;
}

} // namespace

struct JpegScan::Private
{
    struct ScanComponent
    {
        int ci = 0;
        int h = 1, v = 1;
        int dc = 0, ac = 0; // indexes into the tables below
    };
    struct Checkpoint
    {
        Position at;
        std::uint16_t dc[MAX_COMPONENTS] = {}; // the DC predictions, by scan component
    };
    struct Row
    {
        std::vector<JCOEF> blocks[MAX_COMPONENTS]; // by ci: v block rows of MCUs across × h blocks
        int decodedFrom = 0, decodedTo = 0;        // the MCU columns decoded
        int changedFrom = 0, changedTo = 0;        // and changed
    };

    QByteArray file;
    const std::uint8_t *data = nullptr;
    qsizetype size = 0;
    struct Segment
    {
        int marker;
        qsizetype begin, end;
    };
    std::vector<Segment> segments; // before the scan's header
    qsizetype sosBegin = 0, scanBegin = 0, eoi = 0;

    std::vector<ScanComponent> scan;
    int components = 0;
    int compH[MAX_COMPONENTS] = {}, compV[MAX_COMPONENTS] = {};
    DecodeTable decodeTables[2 * NUM_HUFF_TBLS];
    SkipTable skipTables[2 * NUM_HUFF_TBLS];
    EncodeTable encodeTables[2 * NUM_HUFF_TBLS];
    int mcusAcross = 0, mcuRows = 0;
    int interval = 0;
    // Where every kStopEvery-th MCU of each row starts (the first one
    // included), so that finding an MCU takes only a few MCUs' walk.
    std::vector<Checkpoint> stops;
    int stopsPerRow = 0;
    const Checkpoint &stopBefore(int row, int column) const
    {
        return stops[size_t(row) * size_t(stopsPerRow) + size_t(column / kStopEvery)];
    }
    std::vector<qsizetype> restartStarts; // the data after each RSTn marker
    Position end;                         // right after the last MCU
    std::vector<std::unique_ptr<Row>> rows;

    // The tables as the scan uses them, and as write() gives them codes
    // for the symbols they lack (see addSymbol()).
    JHUFF_TBL tables[2 * NUM_HUFF_TBLS] = {};
    bool tableChanged[2 * NUM_HUFF_TBLS] = {};
    // The symbols whose codes may be split: how often each occurs in the
    // photo and in which MCUs (up to one past kVictimMcus).
    struct Victim
    {
        qint64 mcu;
        Position at; // where it starts
        bool operator<(const Victim &other) const { return mcu < other.mcu; }
    };
    struct Census
    {
        qint64 count = 0;
        std::vector<Victim> mcus;
    };
    // Whether a table of the scan lacks a symbol a block can need: only
    // then does write() try its MCUs first; and whether one has no code
    // left to give it without splitting one: only then does the walk count
    // candidates.
    bool incomplete = false;
    bool lacking = false;
    // Where the data written is first moved off its bytes: at the first
    // MCU coded again or that of a split symbol chosen so far.
    qsizetype shiftFrom = 0;
    bool candidate[2 * NUM_HUFF_TBLS][256] = {};
    Census census[2 * NUM_HUFF_TBLS][256];
    bool added[2 * NUM_HUFF_TBLS][256] = {};
    std::vector<Victim> victims; // the MCUs that hold a split symbol
    qint64 walking = 0; // the MCU the walk is in, and the reader where it starts
    qsizetype walkingPos = 0;
    int walkingCount = 0;
    const Reader *walker = nullptr;
    // The symbols the MCUs coded again need and their tables lack.
    bool missing[2 * NUM_HUFF_TBLS][256] = {};

    bool parseMarkers();
    void markCandidates(int t, bool dc);
    void note(int t, int symbol)
    {
        Census &c = census[t][symbol];
        ++c.count;
        if (c.mcus.size() <= kVictimMcus && (c.mcus.empty() || c.mcus.back().mcu != walking))
            c.mcus.push_back(Victim{walking, walker->positionOf(walkingPos, walkingCount)});
    }
    void decodeMcu(Reader &reader, std::uint16_t *dc, Row &row, int column);
    template <bool Count = false>
    void skipMcu(Reader &reader, std::uint16_t *dc);
    // The tables skipMcu() reads with: by AC table, and by scan component.
    std::unique_ptr<RunTable> runTables[2 * NUM_HUFF_TBLS];
    std::unique_ptr<BlockStartTable> blockStarts[MAX_COMPONENTS];
    void walk();
    Row &decodedRow(int index, int from, int to);
    Checkpoint locate(qint64 m);
    bool code(Writer &writer, int t, int symbol);
    bool encodeMcus(Writer &writer, qint64 begin, qint64 end, int *dc);
    bool transcodeMcu(Reader &reader, Writer &writer);
    void copyBits(Writer &writer, Position from, Position to) { JpegCoding::copyBits(data, writer, from, to); }
    bool addSymbol(int t, int symbol);
    bool writeData(Writer &writer, const std::vector<std::pair<qint64, qint64>> &spans);
};

// The segments before the first scan, bounded by the data. Anything but
// plain segments (garbage between them, a stray marker) refuses the photo.
bool JpegScan::Private::parseMarkers()
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    qsizetype p = 2;
    for (;;) {
        if (p >= size || data[p] != 0xFF)
            return false;
        const qsizetype begin = p;
        while (p < size && data[p] == 0xFF)
            ++p;
        if (p + 2 >= size)
            return false;
        const int marker = data[p];
        if (marker == 0 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            return false;
        const qsizetype length = qsizetype(data[p + 1]) << 8 | data[p + 2];
        if (length < 2 || p + 1 + length > size)
            return false;
        p += 1 + length;
        if (marker == 0xDA) {
            sosBegin = begin;
            scanBegin = p;
            return true;
        }
        segments.push_back(Segment{marker, begin, p});
    }
}

void JpegScan::Private::markCandidates(int t, bool dc)
{
    const JHUFF_TBL &table = tables[t];
    int lacks = 0;
    for (int symbol = 0; symbol < 256; ++symbol) {
        const int run = symbol >> 4, bits = symbol & 15;
        const bool needed = dc ? symbol <= 11 : bits ? bits <= 10 : run == 0 || run == 15;
        lacks += needed && !encodeTables[t].size[symbol];
    }
    if (!lacks)
        return;
    incomplete = true;
    if (lacks <= spareCodes(table))
        return; // each gets a code of its own, splitting none
    lacking = true;
    int end = 0;
    for (int length = 1; length < 16; ++length) {
        end += table.bits[length];
        if (!dc && length < kFirstAcCandidateLength)
            continue;
        for (int i = end - std::min(int(table.bits[length]), kCandidatesPerLength); i < end; ++i)
            candidate[t][table.huffval[i]] = true;
    }
}

// One MCU, its coefficients stored into `row` at MCU column `column`:
// every block of every scan component, each a DC difference and the AC
// coefficients up to the end of the block.
void JpegScan::Private::decodeMcu(Reader &reader, std::uint16_t *dc, Row &row, int column)
{
    for (size_t c = 0; c < scan.size(); ++c) {
        const ScanComponent &component = scan[c];
        const DecodeTable &dcTable = decodeTables[component.dc];
        const DecodeTable &acTable = decodeTables[component.ac];
        const SkipTable &dcQuick = skipTables[component.dc];
        const int across = mcusAcross * component.h;
        for (int by = 0; by < component.v; ++by)
            for (int bx = 0; bx < component.h; ++bx) {
                if (reader.count < 32)
                    reader.fill();
                const unsigned quick = dcQuick.skip[reader.acc >> (64 - kSkipBits)];
                if (quick) {
                    const int length = int(quick >> 4);
                    const int category = int(quick & 15);
                    if (length + category > reader.count)
                        throw Damaged();
                    if (category) {
                        const int v = int((reader.acc << length) >> (64 - category));
                        dc[c] = std::uint16_t(dc[c] + (v < (1 << (category - 1)) ? v - (1 << category) + 1 : v));
                    }
                    reader.acc <<= length + category;
                    reader.count -= length + category;
                } else if (const int category = reader.decode(dcTable)) {
                    dc[c] = std::uint16_t(dc[c] + reader.receive(category));
                }
                JCOEF *block = row.blocks[component.ci].data() + size_t(by * across + column * component.h + bx) * DCTSIZE2;
                std::fill(block, block + DCTSIZE2, JCOEF(0));
                block[0] = JCOEF(std::int16_t(dc[c]));
                for (int k = 1; k < DCTSIZE2;) {
                    if (reader.count < 32)
                        reader.fill();
                    const int symbol = reader.decode(acTable);
                    const int run = symbol >> 4, s = symbol & 15;
                    if (s) {
                        k += run;
                        if (k >= DCTSIZE2)
                            throw Damaged();
                        block[kZigzag[k]] = JCOEF(reader.receive(s));
                        ++k;
                    } else if (run == 15) {
                        k += 16;
                    } else {
                        break;
                    }
                }
            }
    }
}

// One MCU passed over, only its DC differences summed: most codes are read
// a run at a time (see RunTable), the others one by one as decodeMcu()
// does.
template <bool Count>
void JpegScan::Private::skipMcu(Reader &reader, std::uint16_t *dc)
{
    // The reader's bits in registers; it has them back whenever it reads.
    std::uint64_t acc = reader.acc;
    int count = reader.count;
    const auto refill = [&] {
        reader.acc = acc;
        reader.count = count;
        reader.fill();
        acc = reader.acc;
        count = reader.count;
    };
    const auto lend = [&] {
        reader.acc = acc;
        reader.count = count;
    };
    const auto takeBack = [&] {
        acc = reader.acc;
        count = reader.count;
    };
    for (size_t c = 0; c < scan.size(); ++c) {
        const ScanComponent &component = scan[c];
        const BlockStartTable &starts = *blockStarts[c];
        const RunTable &runs = *runTables[component.ac];
        const DecodeTable &acTable = decodeTables[component.ac];
        for (int b = component.h * component.v; b > 0; --b) {
            if (count < 32)
                refill();
            const std::uint32_t start = starts.start[acc >> (64 - kRunBits)];
            int k = 1;
            if (start) {
                const int length = int(start & 31), category = int(start >> 5 & 15);
                const int taken = length + category + int(start >> 9 & 31);
                if (taken > count)
                    throw Damaged();
                if (category) {
                    const int v = int((acc << length) >> (64 - category));
                    dc[c] = std::uint16_t(dc[c] + (v < (1 << (category - 1)) ? v - (1 << category) + 1 : v));
                }
                if constexpr (Count) {
                    if (candidate[component.dc][category]) {
                        lend();
                        note(component.dc, category);
                    }
                }
                acc <<= taken;
                count -= taken;
                k += int(start >> 14 & 127);
                if (start >> 21 || k == DCTSIZE2)
                    continue;
            } else {
                lend();
                const int category = reader.decode(decodeTables[component.dc]);
                if (category)
                    dc[c] = std::uint16_t(dc[c] + reader.receive(category));
                takeBack();
                if constexpr (Count) {
                    if (candidate[component.dc][category])
                        note(component.dc, category);
                }
            }
            for (;;) {
                if (count < 16)
                    refill();
                const unsigned run = runs.run[acc >> (64 - kRunBits)];
                const int moves = int(run >> 4 & 127), end = int(run >> 11);
                if (run && k + moves + end <= DCTSIZE2) {
                    const int bits = int(run & 15);
                    if (bits > count)
                        throw Damaged();
                    acc <<= bits;
                    count -= bits;
                    k += moves;
                    if (end || k == DCTSIZE2)
                        break;
                    continue;
                }
                if (count < 32)
                    refill();
                lend();
                const int symbol = reader.decode(acTable);
                takeBack();
                if constexpr (Count) {
                    if (candidate[component.ac][symbol])
                        note(component.ac, symbol);
                }
                const int zeros = symbol >> 4, size = symbol & 15;
                if (size) {
                    k += zeros;
                    if (k >= DCTSIZE2 || size > count)
                        throw Damaged();
                    acc <<= size;
                    count -= size;
                    if (++k == DCTSIZE2)
                        break;
                } else if (zeros == 15) {
                    k += 16;
                    if (k >= DCTSIZE2) {
                        if (k > DCTSIZE2)
                            throw Damaged();
                        break;
                    }
                } else {
                    break;
                }
            }
        }
    }
    lend();
}

void JpegScan::Private::walk()
{
    Reader reader{data, size, scanBegin};
    walker = &reader;
    std::uint16_t dc[MAX_COMPONENTS] = {};
    stopsPerRow = (mcusAcross + kStopEvery - 1) / kStopEvery;
    stops.resize(size_t(mcuRows) * size_t(stopsPerRow));
    for (int r = 0; r < mcuRows; ++r)
        for (int x = 0; x < mcusAcross; ++x) {
            const qint64 m = qint64(r) * mcusAcross + x;
            if (interval && m && m % interval == 0) {
                reader.restart(int((m / interval - 1) & 7));
                std::fill(std::begin(dc), std::end(dc), std::uint16_t(0));
                restartStarts.push_back(reader.pos);
            }
            if (x % kStopEvery == 0) {
                Checkpoint &stop = stops[size_t(r) * size_t(stopsPerRow) + size_t(x / kStopEvery)];
                stop.at = reader.position();
                std::copy(std::begin(dc), std::end(dc), stop.dc);
            }
            if (!lacking) {
                skipMcu(reader, dc);
                continue;
            }
            walking = m;
            walkingPos = reader.pos;
            walkingCount = reader.count;
            skipMcu<true>(reader, dc);
        }
    walker = nullptr;
    end = reader.position();
    eoi = reader.marker();
    if (data[eoi + 1] != 0xD9)
        throw Damaged(); // another scan, or whatever: not a photo of one scan
}

// MCU row `index` with at least its MCU columns `from` to `to` (exclusive)
// decoded. Columns decoded before are left as they are (they may have been
// changed); the others are skipped.
JpegScan::Private::Row &JpegScan::Private::decodedRow(int index, int from, int to)
{
    std::unique_ptr<Row> &row = rows[size_t(index)];
    if (!row) {
        row = std::make_unique<Row>();
        for (const ScanComponent &component : scan)
            row->blocks[component.ci].resize(size_t(mcusAcross) * size_t(component.h * component.v) * DCTSIZE2);
    }
    if (row->decodedFrom < row->decodedTo) {
        if (from >= row->decodedFrom && to <= row->decodedTo)
            return *row;
        from = std::min(from, row->decodedFrom);
        to = std::max(to, row->decodedTo);
    }
    const int first = from / kStopEvery * kStopEvery;
    const Checkpoint &start = stopBefore(index, first);
    Reader reader{data, size, 0};
    reader.seek(start.at);
    std::uint16_t dc[MAX_COMPONENTS];
    std::copy(std::begin(start.dc), std::end(start.dc), dc);
    for (int x = first; x < to; ++x) {
        const qint64 m = qint64(index) * mcusAcross + x;
        if (x > first && interval && m % interval == 0) {
            reader.restart(int((m / interval - 1) & 7));
            std::fill(std::begin(dc), std::end(dc), std::uint16_t(0));
        }
        if (x >= from && (x < row->decodedFrom || x >= row->decodedTo))
            decodeMcu(reader, dc, *row, x);
        else
            skipMcu(reader, dc);
    }
    row->decodedFrom = from;
    row->decodedTo = to;
    return *row;
}

// Where MCU `m` starts (after the restart marker before it, if any), and
// with which DC predictions.
JpegScan::Private::Checkpoint JpegScan::Private::locate(qint64 m)
{
    const qint64 index = m / mcusAcross;
    const int column = int(m % mcusAcross);
    const int first = column / kStopEvery * kStopEvery;
    Checkpoint result = stopBefore(int(index), column);
    if (column == first)
        return result;
    Reader reader{data, size, 0};
    reader.seek(result.at);
    for (int x = first; x <= column; ++x) {
        const qint64 n = index * mcusAcross + x;
        if (x > first && interval && n % interval == 0) {
            reader.restart(int((n / interval - 1) & 7));
            std::fill(std::begin(result.dc), std::end(result.dc), std::uint16_t(0));
        }
        if (x < column)
            skipMcu(reader, result.dc);
    }
    result.at = reader.position();
    return result;
}

JpegScan::JpegScan() : d(std::make_unique<Private>()) {}
JpegScan::~JpegScan() = default;

int JpegScan::mcusAcross() const { return d->mcusAcross; }
int JpegScan::mcuRows() const { return d->mcuRows; }

bool JpegScan::open(const QByteArray &file, const jpeg_decompress_struct &cinfo)
{
    if (cinfo.progressive_mode || cinfo.arith_code || cinfo.data_precision != 8 || cinfo.num_components < 1
        || cinfo.num_components > MAX_COMPONENTS || cinfo.comps_in_scan != cinfo.num_components || cinfo.Ss != 0
        || cinfo.Se != DCTSIZE2 - 1 || cinfo.Ah != 0 || cinfo.Al != 0 || cinfo.image_width == 0
        || cinfo.image_height == 0)
        return false;
    d->file = file;
    d->data = reinterpret_cast<const std::uint8_t *>(d->file.constData());
    d->size = d->file.size();
    if (!d->parseMarkers())
        return false;

    d->components = cinfo.num_components;
    const int maxH = cinfo.max_h_samp_factor, maxV = cinfo.max_v_samp_factor;
    int blocksInMcu = 0;
    for (int i = 0; i < cinfo.comps_in_scan; ++i) {
        const jpeg_component_info *component = cinfo.cur_comp_info[i];
        Private::ScanComponent c;
        c.ci = component->component_index;
        if (c.ci < 0 || c.ci >= cinfo.num_components || component->dc_tbl_no < 0
            || component->dc_tbl_no >= NUM_HUFF_TBLS || component->ac_tbl_no < 0
            || component->ac_tbl_no >= NUM_HUFF_TBLS)
            return false;
        c.h = component->h_samp_factor;
        c.v = component->v_samp_factor;
        if (cinfo.comps_in_scan == 1 && (c.h != 1 || c.v != 1 || maxH != 1 || maxV != 1))
            return false; // a lone component's MCU is one block, whatever its sampling
        c.dc = component->dc_tbl_no;
        c.ac = NUM_HUFF_TBLS + component->ac_tbl_no;
        if (!buildTables(cinfo.dc_huff_tbl_ptrs[component->dc_tbl_no], true, d->decodeTables[c.dc],
                         d->encodeTables[c.dc], d->skipTables[c.dc])
            || !buildTables(cinfo.ac_huff_tbl_ptrs[component->ac_tbl_no], false, d->decodeTables[c.ac],
                            d->encodeTables[c.ac], d->skipTables[c.ac]))
            return false;
        d->tables[c.dc] = *cinfo.dc_huff_tbl_ptrs[component->dc_tbl_no];
        d->tables[c.ac] = *cinfo.ac_huff_tbl_ptrs[component->ac_tbl_no];
        d->markCandidates(c.dc, true);
        d->markCandidates(c.ac, false);
        d->compH[c.ci] = c.h;
        d->compV[c.ci] = c.v;
        blocksInMcu += c.h * c.v;
        d->scan.push_back(c);
    }
    if (blocksInMcu > D_MAX_BLOCKS_IN_MCU)
        return false;
    // Made once every table's counted symbols are known.
    for (size_t c = 0; c < d->scan.size(); ++c) {
        const Private::ScanComponent &component = d->scan[c];
        if (!d->runTables[component.ac]) {
            d->runTables[component.ac] = std::make_unique<RunTable>();
            buildRunTable(d->decodeTables[component.ac], d->candidate[component.ac], *d->runTables[component.ac]);
        }
        d->blockStarts[c] = std::make_unique<BlockStartTable>();
        buildBlockStartTable(d->decodeTables[component.dc], d->decodeTables[component.ac],
                             d->candidate[component.ac], *d->blockStarts[c]);
    }
    d->mcusAcross = int((cinfo.image_width + 8u * unsigned(maxH) - 1) / (8u * unsigned(maxH)));
    d->mcuRows = int((cinfo.image_height + 8u * unsigned(maxV) - 1) / (8u * unsigned(maxV)));
    d->interval = int(cinfo.restart_interval);
    d->rows.resize(size_t(d->mcuRows));
    try {
        d->walk();
    } catch (const Damaged &) {
        return false;
    }
    return true;
}

JBLOCKROW JpegScan::blockRow(int ci, int row, int first, int count, bool changing, const QString &name)
{
    const int v = ci >= 0 && ci < d->components ? d->compV[ci] : 0;
    const int h = v ? d->compH[ci] : 1;
    if (v == 0 || row < 0 || row / v >= d->mcuRows || first < 0 || count < 1
        || first + count > d->mcusAcross * h)
        CodecIO::failRead(name, QStringLiteral("blocks out of the picture were asked for"));
    const int from = first / h, to = (first + count - 1) / h + 1;
    try {
        Private::Row &decoded = d->decodedRow(row / v, from, to);
        if (changing) {
            if (decoded.changedFrom < decoded.changedTo) {
                decoded.changedFrom = std::min(decoded.changedFrom, from);
                decoded.changedTo = std::max(decoded.changedTo, to);
            } else {
                decoded.changedFrom = from;
                decoded.changedTo = to;
            }
        }
        return reinterpret_cast<JBLOCKROW>(decoded.blocks[ci].data()) + size_t(row % v) * size_t(d->mcusAcross * h);
    } catch (const Damaged &) {
        CodecIO::failRead(name, QStringLiteral("the picture data is damaged"));
    }
}

std::vector<JpegScan::Change> JpegScan::changes() const
{
    std::vector<Change> result;
    for (int r = 0; r < d->mcuRows; ++r) {
        const Private::Row *row = d->rows[size_t(r)].get();
        if (row && row->changedFrom < row->changedTo)
            result.push_back(Change{r, row->changedFrom, row->changedTo});
    }
    return result;
}

// Puts the code of `symbol` of table `t`. In a trial, a symbol without a
// code is noted as missing; otherwise it cannot be coded.
bool JpegScan::Private::code(Writer &writer, int t, int symbol)
{
    const EncodeTable &table = encodeTables[t];
    if (table.size[symbol]) {
        writer.put(table.code[symbol], table.size[symbol]);
        return true;
    }
    missing[t][symbol] = true;
    return writer.trial;
}

// Codes the MCUs `begin` to `end` (exclusive) again from their
// coefficients, `dc` the predictions they start with; restart markers where
// the photo has them, but none before the first.
bool JpegScan::Private::encodeMcus(Writer &writer, qint64 begin, qint64 end, int *dc)
{
    for (qint64 r = begin / mcusAcross; r * mcusAcross < end; ++r) {
        const int from = int(std::max(begin - r * mcusAcross, qint64(0)));
        const int to = int(std::min(end - r * mcusAcross, qint64(mcusAcross)));
        Row *row = &decodedRow(int(r), from, to);
        for (int x = from; x < to; ++x) {
            const qint64 m = r * mcusAcross + x;
            if (m > begin && interval && m % interval == 0) {
                writer.pad();
                writer.bytes().append(char(0xFF)).append(char(0xD0 + ((m / interval - 1) & 7)));
                std::fill(dc, dc + MAX_COMPONENTS, 0);
            }
            for (size_t c = 0; c < scan.size(); ++c) {
                const ScanComponent &component = scan[c];
                const int across = mcusAcross * component.h;
                for (int by = 0; by < component.v; ++by)
                    for (int bx = 0; bx < component.h; ++bx) {
                        const JCOEF *block = row->blocks[component.ci].data()
                            + size_t(by * across + x * component.h + bx) * DCTSIZE2;
                        // As libjpeg's encoder codes a block (jchuff.c).
                        const int diff = int(block[0]) - dc[c];
                        dc[c] = block[0];
                        int nbits = bitLength(std::abs(diff));
                        if (nbits > 11 || !code(writer, component.dc, nbits))
                            return false;
                        if (nbits)
                            writer.put(std::uint32_t(diff < 0 ? diff - 1 : diff), nbits);
                        int run = 0;
                        for (int k = 1; k < DCTSIZE2; ++k) {
                            const int value = block[kZigzag[k]];
                            if (!value) {
                                ++run;
                                continue;
                            }
                            for (; run > 15; run -= 16)
                                if (!code(writer, component.ac, 0xF0))
                                    return false;
                            nbits = bitLength(std::abs(value));
                            if (nbits > 10 || !code(writer, component.ac, run << 4 | nbits))
                                return false;
                            writer.put(std::uint32_t(value < 0 ? value - 1 : value), nbits);
                            run = 0;
                        }
                        if (run && !code(writer, component.ac, 0x00))
                            return false;
                    }
            }
        }
    }
    return true;
}

// Gives `symbol` a code in table `t`: a spare one of 16 bits where the table
// has any, else by splitting the last code of a length group (splitLastCode:
// its symbol V gains a bit, no other code changes). The MCUs that hold V
// join `victims`, to be coded
// again, and from the first of them on the data is copied moved by a few
// bits; so the symbol split is the one whose first MCU lies after the first
// MCU coded again (or the latest), and of those the one in the fewest MCUs
// (a symbol given a code here is in none). False when every one is in too
// many MCUs or the table is full.
bool JpegScan::Private::addSymbol(int t, int symbol)
{
    JHUFF_TBL &table = tables[t];
    if (symbolCount(table) >= 256)
        return false;
    if (spareCodes(table) > 0) {
        addSpareCode(table, symbol);
        added[t][symbol] = true;
        tableChanged[t] = true;
        return true;
    }
    // What a victim costs, in bytes copied moved: those before the shift
    // starts now, and about what coding an MCU again costs for each of its.
    constexpr qint64 kMcuCost = 8192;
    int best = 0;
    qint64 bestCost = 0;
    for (int length = 1, end = 0; length < 16; ++length) {
        end += table.bits[length];
        if (!table.bits[length])
            continue;
        const int v = table.huffval[end - 1];
        qint64 cost;
        if (added[t][v]) {
            cost = 0;
        } else if (candidate[t][v] && census[t][v].mcus.size() <= kVictimMcus) {
            const std::vector<Victim> &in = census[t][v].mcus;
            cost = qint64(in.size()) * kMcuCost;
            if (!in.empty() && in.front().at.raw < shiftFrom)
                cost += shiftFrom - in.front().at.raw;
        } else {
            continue;
        }
        if (!best || cost < bestCost) {
            best = length;
            bestCost = cost;
        }
    }
    if (!best)
        return false;
    const int v = splitLastCode(table, best, symbol);
    added[t][symbol] = true;
    tableChanged[t] = true;
    if (!added[t][v] && !census[t][v].mcus.empty()) {
        victims.insert(victims.end(), census[t][v].mcus.begin(), census[t][v].mcus.end());
        shiftFrom = std::min(shiftFrom, census[t][v].mcus.front().at.raw);
    }
    return true;
}

// Copies one MCU from `reader` to `writer`, its codes read with the photo's
// tables and written with the current ones, the bits of its values as they
// are (its DC differences too: what it predicts from stays the same).
bool JpegScan::Private::transcodeMcu(Reader &reader, Writer &writer)
{
    for (const ScanComponent &component : scan)
        for (int b = 0; b < component.h * component.v; ++b) {
            if (reader.count < 32)
                reader.fill();
            const int category = reader.decode(decodeTables[component.dc]);
            if (!code(writer, component.dc, category))
                return false;
            if (category)
                writer.put(reader.raw(category), category);
            for (int k = 1; k < DCTSIZE2;) {
                if (reader.count < 32)
                    reader.fill();
                const int symbol = reader.decode(decodeTables[component.ac]);
                if (!code(writer, component.ac, symbol))
                    return false;
                const int run = symbol >> 4, bits = symbol & 15;
                if (bits) {
                    k += run;
                    if (k >= DCTSIZE2)
                        throw Damaged();
                    writer.put(reader.raw(bits), bits);
                    ++k;
                } else if (run == 15) {
                    k += 16;
                } else {
                    break;
                }
            }
        }
    return true;
}

// The coded data: the MCUs of `spans` (sorted, apart, each [first, last))
// coded again from their blocks, those of `victims` copied code by code,
// the others copied as they are.
bool JpegScan::Private::writeData(Writer &writer, const std::vector<std::pair<qint64, qint64>> &spans)
{
    const qint64 total = qint64(mcusAcross) * mcuRows;
    int dc[MAX_COMPONENTS] = {};
    const auto predictions = [&](const Checkpoint &at) {
        for (int c = 0; c < MAX_COMPONENTS; ++c)
            dc[c] = std::int16_t(at.dc[c]);
    };
    Position copyFrom{scanBegin, 0};
    qint64 done = 0;      // MCUs before it are written
    bool carried = false; // and `dc` holds the predictions for it
    // At a restart marker (`done` past the interval): the marker, and the
    // data after it goes over byte for byte.
    const auto restart = [&] {
        writer.pad();
        const qint64 k = done / interval - 1;
        writer.bytes().append(char(0xFF)).append(char(0xD0 + (k & 7)));
        copyFrom = Position{restartStarts[size_t(k)], 0};
        carried = false;
    };
    size_t nextVictim = 0;
    // The victims before MCU `limit`, each up to the next restart marker
    // where the photo has them (the bits after it no longer end on a byte
    // where the marker wants one) or to `limit`.
    const auto victimsBefore = [&](qint64 limit) {
        for (; nextVictim < victims.size() && victims[nextVictim].mcu < limit; ++nextVictim) {
            const Victim &victim = victims[nextVictim];
            if (victim.mcu < done)
                continue;
            copyBits(writer, copyFrom, victim.at);
            Reader reader{data, size, 0};
            reader.seek(victim.at);
            qint64 m = victim.mcu;
            do {
                if (!transcodeMcu(reader, writer))
                    return false;
                ++m;
            } while (interval && m % interval && m < total && m < limit);
            done = m;
            carried = false;
            if (interval && done % interval == 0 && done < total)
                restart();
            else
                copyFrom = reader.position();
        }
        return true;
    };
    for (const auto &[spanFirst, spanLast] : spans) {
        if (!victimsBefore(spanFirst))
            return false;
        const qint64 first = std::max(done, spanFirst);
        qint64 last = spanLast;
        if (first >= last)
            continue;
        if (interval)
            // Coded again up to the next restart marker.
            last = std::min(total, (last + interval - 1) / interval * interval);
        if (first > done || !carried || interval) {
            // (After a restart marker this finds the predictions reset.)
            const Checkpoint at = locate(first);
            copyBits(writer, copyFrom, at.at);
            predictions(at);
        }
        if (!encodeMcus(writer, first, last, dc))
            return false;
        done = last;
        carried = true;
        if (done >= total)
            break;
        if (interval) {
            restart();
            continue;
        }
        // The first MCU after a change codes its DC as a difference from
        // the last changed one: where that moved, it is coded again too,
        // after which the predictions are the photo's.
        Checkpoint next = locate(done);
        bool same = true;
        for (size_t c = 0; c < scan.size(); ++c)
            same = same && dc[c] == std::int16_t(next.dc[c]);
        if (!same) {
            if (!encodeMcus(writer, done, done + 1, dc))
                return false;
            ++done;
            if (done < total)
                next = locate(done);
        }
        copyFrom = next.at;
    }
    if (!victimsBefore(total))
        return false;
    if (done < total)
        copyBits(writer, copyFrom, end);
    return true;
}

bool JpegScan::write(QByteArray &out, const QByteArray &metadata)
{
    out.clear();
    const std::vector<Change> changed = changes();
    const qint64 across = d->mcusAcross;
    std::vector<std::pair<qint64, qint64>> spans;
    for (const Change &change : changed)
        spans.emplace_back(change.row * across + change.from, change.row * across + change.to);
    {
        // Spans that touch become one: the MCU after a span is checked for
        // its DC prediction, which needs it outside every span.
        std::vector<std::pair<qint64, qint64>> merged;
        for (const auto &span : spans)
            if (!merged.empty() && span.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, span.second);
            else
                merged.push_back(span);
        spans = std::move(merged);
    }
    try {
        if (!spans.empty() && d->incomplete) {
            // A trial finds the symbols the MCUs coded again need and the
            // tables lack; those get codes, and the MCUs whose codes that
            // lengthens are coded again as well.
            for (auto &table : d->missing)
                std::fill(std::begin(table), std::end(table), false);
            QByteArray scratch;
            Writer trial{scratch};
            trial.trial = true;
            if (!d->writeData(trial, spans))
                return false;
            d->shiftFrom = d->locate(spans.front().first).at.raw;
            for (int t = 0; t < 2 * NUM_HUFF_TBLS; ++t)
                for (int symbol = 0; symbol < 256; ++symbol)
                    if (d->missing[t][symbol] && !d->addSymbol(t, symbol))
                        return false;
            for (int t = 0; t < 2 * NUM_HUFF_TBLS; ++t) {
                if (!d->tableChanged[t])
                    continue;
                // Only the codes are made again: the photo's data is still
                // read with its own.
                auto decode = std::make_unique<DecodeTable>();
                auto skip = std::make_unique<SkipTable>();
                d->encodeTables[t] = EncodeTable();
                if (!buildTables(&d->tables[t], t < NUM_HUFF_TBLS, *decode, d->encodeTables[t], *skip))
                    return false;
            }
            std::sort(d->victims.begin(), d->victims.end());
            d->victims.erase(std::unique(d->victims.begin(), d->victims.end(),
                                         [](const auto &a, const auto &b) { return a.mcu == b.mcu; }),
                             d->victims.end());
        }
    } catch (const Damaged &) {
        return false;
    }

    out.reserve(d->size + metadata.size() + 1024);
    out.append("\xFF\xD8", 2);
    // JFIF first where the photo has it, as the format wants; then the
    // caller's segments; then the photo's tables and frame.
    const auto tagged = [&](const Private::Segment &segment, const char *tag, qsizetype length) {
        // The payload starts after the marker (and any fill bytes) and the length.
        qsizetype p = segment.begin;
        while (d->data[p] == 0xFF)
            ++p;
        p += 3;
        return segment.end - p >= length && std::memcmp(d->data + p, tag, size_t(length)) == 0;
    };
    const Private::Segment *jfif = nullptr;
    for (const Private::Segment &segment : d->segments)
        if (segment.marker == 0xE0 && tagged(segment, "JFIF\0", 5)) {
            jfif = &segment;
            break;
        }
    if (jfif)
        out.append(reinterpret_cast<const char *>(d->data + jfif->begin), jfif->end - jfif->begin);
    out.append(metadata);
    const bool newTables = std::find(std::begin(d->tableChanged), std::end(d->tableChanged), true)
        != std::end(d->tableChanged);
    for (const Private::Segment &segment : d->segments) {
        if (&segment == jfif)
            continue;
        const bool app = segment.marker >= 0xE0 && segment.marker <= 0xEF;
        if ((app && !(segment.marker == 0xEE && tagged(segment, "Adobe", 5))) || segment.marker == 0xFE)
            continue;
        if (newTables && segment.marker == 0xC4)
            continue; // the tables the scan uses follow in one segment
        out.append(reinterpret_cast<const char *>(d->data + segment.begin), segment.end - segment.begin);
    }
    if (newTables) {
        QByteArray dht;
        bool written[2 * NUM_HUFF_TBLS] = {};
        for (const Private::ScanComponent &component : d->scan)
            for (const int t : {component.dc, component.ac}) {
                if (written[t])
                    continue;
                written[t] = true;
                const JHUFF_TBL &table = d->tables[t];
                dht.append(char(t < NUM_HUFF_TBLS ? t : 0x10 | (t - NUM_HUFF_TBLS)));
                int count = 0;
                for (int length = 1; length <= 16; ++length) {
                    dht.append(char(table.bits[length]));
                    count += table.bits[length];
                }
                dht.append(reinterpret_cast<const char *>(table.huffval), count);
            }
        const qsizetype length = dht.size() + 2;
        out.append(char(0xFF)).append(char(0xC4)).append(char(length >> 8)).append(char(length & 0xFF));
        out.append(dht);
    }
    out.append(reinterpret_cast<const char *>(d->data + d->sosBegin), d->scanBegin - d->sosBegin);

    if (changed.empty()) {
        out.append(reinterpret_cast<const char *>(d->data + d->scanBegin), d->eoi - d->scanBegin);
        out.append("\xFF\xD9", 2);
        return true;
    }
    Writer writer{out};
    try {
        if (!d->writeData(writer, spans))
            return false;
    } catch (const Damaged &) {
        return false;
    }
    writer.pad();
    writer.bytes().append("\xFF\xD9", 2);
    return true;
}
