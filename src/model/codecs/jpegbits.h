#pragma once

// Bit input and output of a JPEG photo's coded data: a reader that takes
// out the 0x00 stuffed after every 0xFF data byte and stops at markers, a
// writer that stuffs them, and a copy of coded bits from one bit position
// to another. Internal to the codecs (JpegScan).

#include "model/codecs/jpeghuffman.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace JpegCoding {

// Whether one of the eight bytes of `word` is 0xFF.
inline bool hasFF(std::uint64_t word)
{
    const std::uint64_t inverted = ~word;
    return (inverted - 0x0101010101010101ULL) & ~inverted & 0x8080808080808080ULL;
}

// A position in the coded data: the byte (never a stuffed 0x00) and how
// many of its bits, from the top, lie before it.
struct Position
{
    qsizetype raw = 0;
    int bit = 0;
};

// Reads the coded data of a scan a few bits at a time, taking out the 0x00
// that follows every 0xFF data byte, and stops at the first marker.
struct Reader
{
    const std::uint8_t *data = nullptr;
    qsizetype size = 0;
    qsizetype pos = 0;     // the next byte to load
    std::uint64_t acc = 0; // loaded bits, the next one at the top
    int count = 0;         // how many of acc's bits are loaded

    void seek(Position at)
    {
        pos = at.raw;
        acc = 0;
        count = 0;
        if (at.bit) {
            fill();
            take(at.bit);
        }
    }

    // Loads bytes until acc is nearly full or a marker (or the end) is next.
    void fill()
    {
        if (count > 56)
            return;
        if (pos + 8 <= size) {
            // Eight bytes at once where none of them is 0xFF.
            std::uint64_t word;
            std::memcpy(&word, data + pos, 8);
            word = qFromBigEndian(word);
            if (!hasFF(word)) {
                const int bytes = (64 - count) >> 3;
                acc |= (word & (~std::uint64_t(0) << (64 - 8 * bytes))) >> count;
                count += 8 * bytes;
                pos += bytes;
                return;
            }
        }
        fillBytes();
    }

    Q_NEVER_INLINE void fillBytes()
    {
        while (count <= 56) {
            if (pos >= size)
                return;
            const std::uint8_t b = data[pos];
            if (b == 0xFF) {
                if (pos + 1 >= size || data[pos + 1] != 0)
                    return;
                pos += 2;
            } else {
                ++pos;
            }
            acc |= std::uint64_t(b) << (56 - count);
            count += 8;
        }
    }

    // Drops `n` (0 to 32) bits; past the marker the data ends at: damaged.
    void take(int n)
    {
        if (n > count)
            throw Damaged();
        acc <<= n;
        count -= n;
    }

    // The next `s` (1 to 16) bits as the signed value they code.
    int receive(int s)
    {
        if (s > count)
            throw Damaged();
        const int v = int(acc >> (64 - s));
        acc <<= s;
        count -= s;
        return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
    }

    int decode(const DecodeTable &table)
    {
        const unsigned look = table.look[acc >> (64 - kLookBits)];
        if (look) {
            take(int(look >> 8));
            return int(look & 0xFF);
        }
        for (int length = kLookBits + 1; length <= 16; ++length) {
            const int code = int(acc >> (64 - length));
            if (code <= table.maxCode[length]) {
                const int index = table.symbolOffset[length] + code;
                if (index < 0 || index > 255)
                    throw Damaged();
                take(length);
                return table.symbols[index];
            }
        }
        throw Damaged();
    }

    // Where the next bit to read lies. The bytes loaded but not wholly
    // read are counted back from `pos`: a 0x00 after 0xFF is always the
    // stuffing of that 0xFF, as no marker lies between.
    Position position() const { return positionOf(pos, count); }
    // The same for a state saved before (`pos` and `count`).
    Position positionOf(qsizetype loaded, int bits) const
    {
        qsizetype p = loaded;
        for (int unread = (bits + 7) >> 3; unread > 0; --unread)
            p -= p >= 2 && data[p - 1] == 0 && data[p - 2] == 0xFF ? 2 : 1;
        return Position{p, (8 - (bits & 7)) & 7};
    }

    // The next `s` (1 to 16) bits as they are.
    std::uint32_t raw(int s)
    {
        if (s > count)
            throw Damaged();
        const auto v = std::uint32_t(acc >> (64 - s));
        acc <<= s;
        count -= s;
        return v;
    }

    // Where the marker after the data read so far starts (past fill bytes);
    // damaged when a whole byte or more of data is left before it.
    qsizetype marker()
    {
        fill();
        if (count >= 8)
            throw Damaged();
        qsizetype p = pos;
        while (p + 1 < size && data[p] == 0xFF && data[p + 1] == 0xFF)
            ++p;
        if (p + 1 >= size || data[p] != 0xFF)
            throw Damaged();
        return p;
    }

    // Passes the restart marker RSTn that must come next.
    void restart(int n)
    {
        const qsizetype p = marker();
        if (data[p + 1] != 0xD0 + n)
            throw Damaged();
        pos = p + 2;
        acc = 0;
        count = 0;
    }
};

// Writes coded data, putting a 0x00 after every 0xFF byte. The bytes go
// through a small buffer of its own: bytes() hands over the output with
// all of them in it.
struct Writer
{
    QByteArray &out;
    std::uint64_t acc = 0; // the last `count` bits are pending
    int count = 0;
    // A trial run, which only finds out what the MCUs coded again need:
    // nothing is written.
    bool trial = false;
    char buffer[64] = {};
    int buffered = 0;

    ~Writer() { flush(); }
    void flush()
    {
        out.append(buffer, buffered);
        buffered = 0;
    }
    QByteArray &bytes()
    {
        flush();
        return out;
    }

    void put(std::uint32_t bits, int size)
    {
        if (trial)
            return;
        acc = (acc << size) | (bits & ((1u << size) - 1));
        count += size;
        if (count < 8)
            return;
        if (buffered > int(sizeof buffer) - 8)
            flush();
        while (count >= 8) {
            count -= 8;
            const char b = char(acc >> count);
            buffer[buffered++] = b;
            if (b == char(0xFF))
                buffer[buffered++] = '\0';
        }
    }

    // Ends the data on a byte boundary, the rest of the byte 1-bits.
    void pad()
    {
        if (count)
            put(0x7F, 8 - count);
    }
};

// Copies the coded bits of `data` from `from` to `to` into `writer`, the
// stuffing taken out and put in again where the bits land (no marker
// between them unless both the writer and `from` stand on a byte boundary,
// where the bytes go over as they are). Nothing in a trial.
void copyBits(const std::uint8_t *data, Writer &writer, Position from, Position to);

} // namespace JpegCoding
