#include "model/codecs/jpegbits.h"

namespace JpegCoding {

void copyBits(const std::uint8_t *data, Writer &writer, Position from, Position to)
{
    if (writer.trial)
        return;
    if (writer.count == 0 && from.bit == 0) {
        writer.bytes().append(reinterpret_cast<const char *>(data + from.raw), to.raw - from.raw);
    } else {
        qsizetype p = from.raw;
        if (from.bit) {
            const int last = p == to.raw ? to.bit : 8;
            writer.put(std::uint32_t(data[p] >> (8 - last)), last - from.bit);
            if (p == to.raw)
                return;
            p += data[p] == 0xFF ? 2 : 1;
        }
        // Whole bytes, moved by the bits pending: written straight into
        // the output (room made for a stuffed 0x00 after each), as this
        // copies most of the photo once an MCU near its top is coded again.
        QByteArray &out = writer.bytes();
        const qsizetype start = out.size();
        out.resize(start + 2 * (to.raw - p));
        char *o = out.data() + start;
        std::uint64_t acc = writer.acc;
        const int pending = writer.count;
        while (p < to.raw) {
            // Eight bytes at a time where neither they nor the bytes they
            // make hold an 0xFF (stuffing to take out or put in).
            if (p + 8 <= to.raw) {
                std::uint64_t word;
                std::memcpy(&word, data + p, 8);
                word = qFromBigEndian(word);
                if (!hasFF(word)) {
                    const std::uint64_t made = pending ? acc << (64 - pending) | word >> pending : word;
                    if (!hasFF(made)) {
                        qToBigEndian(made, o);
                        o += 8;
                        p += 8;
                        acc = word;
                        continue;
                    }
                }
            }
            const std::uint8_t b = data[p];
            p += b == 0xFF ? 2 : 1;
            acc = acc << 8 | b;
            const auto byte = std::uint8_t(acc >> pending);
            *o++ = char(byte);
            if (byte == 0xFF)
                *o++ = '\0';
        }
        writer.acc = acc;
        out.resize(o - out.constData());
    }
    if (to.bit)
        writer.put(std::uint32_t(data[to.raw] >> (8 - to.bit)), to.bit);
}

} // namespace JpegCoding
