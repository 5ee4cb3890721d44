/*
 * Edits an EXIF TIFF block without moving any byte it keeps. patchExifInPlace works on a copy
 * wrapped in Tiff, which reads and writes numbers in the block's byte order and records every
 * range it zeroes in `cleared`. The steps run in order: pixel dimensions, thumbnail, GPS
 * directory, embedded JPEG pictures found by jpegEnd, cutting zeroed ranges off the end, then
 * orientation. The last step either sets the entry in place or appends a copy of the first
 * directory. The caller's block is assigned only after the header and first directory have been
 * read successfully.
 */
#include "model/exifpatch.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kOrientation = 0x0112;
constexpr unsigned kExifPointer = 0x8769;
constexpr unsigned kGpsPointer = 0x8825;
constexpr unsigned kPixelX = 0xA002;
constexpr unsigned kPixelY = 0xA003;
constexpr unsigned kThumbnailOffset = 0x0201;
constexpr unsigned kThumbnailLength = 0x0202;
constexpr unsigned kStripOffsets = 0x0111;
constexpr unsigned kStripByteCounts = 0x0117;
constexpr unsigned kShort = 3;
constexpr unsigned kLong = 4;

// The bytes of one value of each TIFF type (1 to 13); 0 for a type unknown.
constexpr unsigned kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

// Holds the block by reference, so every put and clear writes straight into the caller's
// QByteArray.
struct Tiff
{
    QByteArray &data;
    bool little = true;
    // Filled only by clear; the trimming pass uses these ranges to find zeroed bytes at the
    // block's end.
    std::vector<std::pair<qint64, qint64>> cleared; // [from, to)

    qint64 size() const { return data.size(); }
    // Written as bytes <= size - at rather than at + bytes <= size, so large values cannot
    // overflow. With size 100: has(96, 4) is true and has(96, 5) is false.
    bool has(qint64 at, qint64 bytes) const { return at >= 0 && bytes >= 0 && at <= size() && bytes <= size() - at; }
    const unsigned char *p(qint64 at) const { return reinterpret_cast<const unsigned char *>(data.constData()) + at; }
    // No bounds check here or in u32; callers prove the range first with has or directory.
    unsigned u16(qint64 at) const { return little ? p(at)[0] | p(at)[1] << 8 : p(at)[0] << 8 | p(at)[1]; }
    quint32 u32(qint64 at) const
    {
        const unsigned char *b = p(at);
        return little ? quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24
                      : quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    }
    void put16(qint64 at, unsigned v)
    {
        // In big-endian order the low byte goes to the second position.
        data[at + (little ? 0 : 1)] = char(v & 0xFF);
        data[at + (little ? 1 : 0)] = char(v >> 8 & 0xFF);
    }
    void put32(qint64 at, quint32 v)
    {
        // Byte i of v, counted from the low end, goes to at+i or at+3-i. Big-endian 0x01020304
        // puts 0x01 at `at`.
        for (int i = 0; i < 4; ++i)
            data[at + (little ? i : 3 - i)] = char(v >> (8 * i) & 0xFF);
    }
    void clear(qint64 from, qint64 to)
    {
        // Clamping keeps offsets from a corrupt entry inside the block. A range that clamps to
        // empty is neither zeroed nor recorded.
        from = std::clamp<qint64>(from, 0, size());
        to = std::clamp<qint64>(to, from, size());
        if (from == to)
            return;
        std::fill(data.begin() + from, data.begin() + to, '\0');
        cleared.emplace_back(from, to);
    }

    // A directory's entries lie in the block.
    bool directory(qint64 at) const { return at >= 8 && has(at, 2) && has(at + 2, 12 * qint64(u16(at)) + 4); }
    // Linear scan of the entries. Returns the offset of the 12-byte entry, or -1 if the tag is
    // absent; assumes directory() has already accepted `ifd`.
    qint64 entry(qint64 ifd, unsigned tag) const
    {
        const unsigned count = u16(ifd);
        for (unsigned i = 0; i < count; ++i)
            if (u16(ifd + 2 + 12 * qint64(i)) == tag)
                return ifd + 2 + 12 * qint64(i);
        return -1;
    }
    // A value's bytes: in the entry itself up to four, else at its offset.
    std::pair<qint64, qint64> valueBytes(qint64 entry) const
    {
        const unsigned type = u16(entry + 2);
        // Bytes = type size times count; an unknown type gives 0, which counts as inline. SHORT
        // with count 2 is 4 bytes, read at entry+8. LONG with count 2 is 8 bytes, read at the
        // offset stored in entry+8.
        const qint64 bytes = type < std::size(kTypeSize) ? qint64(kTypeSize[type]) * u32(entry + 4) : 0;
        return {bytes <= 4 ? entry + 8 : qint64(u32(entry + 8)), bytes};
    }
    quint32 number(qint64 entry, quint32 index = 0) const
    {
        const auto [at, bytes] = valueBytes(entry);
        const unsigned type = u16(entry + 2);
        const qint64 size = type == kShort ? 2 : type == kLong ? 4 : 0;
        // Only SHORT and LONG are read; any other type, an index past the count or bytes outside
        // the block give 0. For SHORT count 3 (6 bytes, out of line), index 2 reads at offset+4.
        if (size == 0 || (index + 1) * size > bytes || !has(at + index * size, size))
            return 0;
        return size == 2 ? u16(at + index * size) : u32(at + index * size);
    }
    // One SHORT or LONG number set where the entry holds it.
    void setNumber(qint64 entry, quint32 value)
    {
        // Only a single value is changed; arrays are left as they are.
        if (u32(entry + 4) != 1)
            return;
        // A SHORT keeps its type when the value fits, with the unused half of the value field
        // zeroed. A larger value, such as a width of 70000, turns the entry into a LONG, which a
        // count of 1 still holds inline.
        if (u16(entry + 2) == kShort && value <= 0xFFFF) {
            put16(entry + 8, value);
            put16(entry + 10, 0);
        } else if (u16(entry + 2) == kShort || u16(entry + 2) == kLong) {
            put16(entry + 2, kLong);
            put32(entry + 8, value);
        }
    }
    // Clears a directory, the values it holds apart, and its next pointer.
    void clearDirectory(qint64 ifd)
    {
        const unsigned count = u16(ifd);
        for (unsigned i = 0; i < count; ++i) {
            const qint64 e = ifd + 2 + 12 * qint64(i);
            // Only out-of-line values need clearing here; inline ones are zeroed together with the
            // directory on the next step.
            const auto [at, bytes] = valueBytes(e);
            if (bytes > 4 && has(at, bytes))
                clear(at, at + bytes);
        }
        clear(ifd, ifd + 2 + 12 * qint64(count) + 4);
    }
    // Takes the entry out of its directory: those after it move up, and the
    // next pointer with them.
    void removeEntry(qint64 ifd, qint64 entry)
    {
        // `end` is just past the next pointer. The bytes after the entry, next pointer included,
        // move up 12, and the freed last 12 bytes are zeroed. Removing entry 1 of 5 shifts entries
        // 2 to 4 and the pointer.
        const qint64 end = ifd + 2 + 12 * qint64(u16(ifd)) + 4;
        const QByteArray after = data.mid(entry + 12, end - entry - 12);
        data.replace(entry, after.size(), after);
        put16(ifd, u16(ifd) - 1);
        std::fill(data.begin() + end - 12, data.begin() + end, '\0');
    }
};

// The end of the JPEG picture that starts at `at` (its SOI marker): its
// segments walked by their lengths to the scan, the coded data to the end
// marker. 0 when the bytes are no such picture.
qint64 jpegEnd(const QByteArray &data, qint64 at)
{
    const auto byte = [&](qint64 i) { return uchar(data[i]); };
    qint64 i = at + 2;
    bool frame = false;
    for (;;) {
        // Needs the marker's two bytes and its two length bytes before reading them.
        if (i + 4 > data.size() || byte(i) != 0xFF)
            return 0;
        const unsigned marker = byte(i + 1);
        const qint64 length = byte(i + 2) << 8 | byte(i + 3);
        // Rejects anything that cannot start a segment with a length here: bytes below 0xC0, SOI,
        // EOI, restart markers and fill bytes.
        if (length < 2 || marker < 0xC0 || marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7)
            || marker == 0xFF)
            return 0;
        // Start-of-frame markers are 0xC0 to 0xCF apart from 0xC4, 0xC8 and 0xCC, which are not
        // frames.
        frame = frame || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC);
        // The length counts its own two bytes, so the skip is the marker plus the length.
        i += 2 + length;
        if (marker == 0xDA)
            break;
    }
    if (!frame)
        return 0;
    // Inside coded data, 0xFF00 is a stuffed byte and restart markers are part of the data, so
    // both are skipped.
    for (; i + 1 < data.size(); ++i) {
        if (byte(i) != 0xFF)
            continue;
        const unsigned next = byte(i + 1);
        if (next == 0xD9)
            return i + 2;
        if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7))
            continue;
        if (next == 0xDA || next == 0xC4 || next == 0xDB || next == 0xDD) {
            // Another scan of a progressive picture, or its tables.
            if (i + 4 > data.size())
                return 0;
            // Skips the segment: i lands on its last byte and the loop's ++i moves past it.
            i += 1 + (byte(i + 2) << 8 | byte(i + 3));
            continue;
        }
        // Any other marker means these bytes are not a picture that ends cleanly.
        return 0;
    }
    return 0;
}

} // namespace

bool patchExifInPlace(QByteArray &block, int orientation, int width, int height, bool noLocation)
{
    // All edits go to `data`; `block` is assigned only at the end.
    QByteArray data = block;
    Tiff t{data};
    if (data.size() < 8)
        return false;
    if (data.startsWith("II*"))
        t.little = true;
    else if (data.startsWith("MM"))
        t.little = false;
    else
        return false;
    // Both byte orders must give 42 at offset 2, checked in the chosen order.
    if (t.u16(2) != 42)
        return false;
    const qint64 ifd0 = t.u32(4);
    if (!t.directory(ifd0))
        return false;

    if (const qint64 e = t.entry(ifd0, kExifPointer); e >= 0) {
        // The Exif pointer's offset is read as a LONG from the value field, whatever type the
        // entry claims.
        const qint64 exif = t.u32(e + 8);
        if (t.directory(exif)) {
            if (const qint64 x = t.entry(exif, kPixelX); x >= 0)
                t.setNumber(x, quint32(width));
            if (const qint64 y = t.entry(exif, kPixelY); y >= 0)
                t.setNumber(y, quint32(height));
        }
    }

    // The thumbnail: the second directory, and the picture it points at.
    const qint64 next = ifd0 + 2 + 12 * qint64(t.u16(ifd0));
    // A next pointer of 0 means there is no second directory.
    const qint64 ifd1 = t.u32(next);
    if (ifd1 != 0) {
        // ifd1 != ifd0 prevents clearing the first directory when it points back at itself.
        if (t.directory(ifd1) && ifd1 != ifd0) {
            const qint64 offset = t.entry(ifd1, kThumbnailOffset), length = t.entry(ifd1, kThumbnailLength);
            if (offset >= 0 && length >= 0)
                t.clear(t.number(offset), qint64(t.number(offset)) + t.number(length));
            const qint64 strips = t.entry(ifd1, kStripOffsets), counts = t.entry(ifd1, kStripByteCounts);
            if (strips >= 0 && counts >= 0)
                for (quint32 i = 0; i < std::min<quint32>(t.u32(strips + 4), 4096); ++i)
                    t.clear(t.number(strips, i), qint64(t.number(strips, i)) + t.number(counts, i));
            t.clearDirectory(ifd1);
        }
        // Zeroed even when ifd1 cannot be read, so no reader follows the pointer.
        t.put32(next, 0);
    }

    if (noLocation) {
        if (const qint64 e = t.entry(ifd0, kGpsPointer); e >= 0) {
            const qint64 gps = t.u32(e + 8);
            if (t.directory(gps))
                t.clearDirectory(gps);
            // ifd0 has not moved, so `e` is still the GPS entry's offset.
            t.removeEntry(ifd0, e);
        }
    }

    // Every other JPEG picture in the block: the previews of maker notes.
    for (qint64 at = data.indexOf("\xFF\xD8\xFF"); at >= 0; at = data.indexOf("\xFF\xD8\xFF", at + 1)) {
        if (const qint64 end = jpegEnd(data, at); end > 0) {
            t.clear(at, end);
            at = end - 1;
        }
    }

    // What was cleared at the end of the block goes.
    for (bool cut = true; cut;) {
        cut = false;
        for (const auto &[from, to] : t.cleared) {
            // Skips ranges already cut off, and never cuts into the 8-byte header.
            if (from < data.size() && to >= data.size() && from >= 8) {
                data.truncate(from);
                cut = true;
            }
        }
    }

    // Set in place only for a single SHORT or LONG value. Otherwise, with orientation 1, the block
    // is left without a new entry.
    if (const qint64 e = t.entry(ifd0, kOrientation); e >= 0 && t.u32(e + 4) == 1
                                                        && (t.u16(e + 2) == kShort || t.u16(e + 2) == kLong)) {
        t.setNumber(e, quint32(orientation));
    } else if (orientation != 1) {
        if (e >= 0)
            t.removeEntry(ifd0, e);
        // A copy of the first directory with the entry in its place (entries
        // go in the order of their tags), at an even offset at the end.
        if (data.size() % 2)
            data += '\0';
        const qint64 copy = data.size();
        const unsigned count = t.u16(ifd0);
        QByteArray table;
        bool placed = false;
        QByteArray entry(12, '\0');
        Tiff n{entry};
        n.little = t.little;
        // The new entry is a SHORT with count 1; its value sits in the first two bytes of the
        // field, and the rest stays zero from construction.
        n.put16(0, kOrientation);
        n.put16(2, kShort);
        n.put32(4, 1);
        n.put16(8, unsigned(orientation));
        for (unsigned i = 0; i < count; ++i) {
            const qint64 e2 = ifd0 + 2 + 12 * qint64(i);
            // Placed before the first tag greater than 0x0112, so the copied entries stay sorted
            // by tag.
            if (!placed && t.u16(e2) > kOrientation) {
                table += entry;
                placed = true;
            }
            table += data.mid(e2, 12);
        }
        if (!placed)
            table += entry;
        QByteArray head(2, '\0');
        Tiff h{head};
        h.little = t.little;
        h.put16(0, count + 1);
        // Count, entries, then the old directory's 4-byte next pointer. Copied entries keep their
        // offsets, so they point at the same values as before.
        data += head + table + data.mid(ifd0 + 2 + 12 * qint64(count), 4);
        // The header now points at the copy; the old directory stays in place, so no value offset
        // moves.
        t.put32(4, quint32(copy));
    }

    block = data;
    return true;
}
