#pragma once

// Builds BMP files byte by byte for the codec tests: any header size, masks,
// palette entry size, gaps before the pixels and a forced data offset.

#include <QByteArray>
#include <QList>
#include <QRgb>

#include <optional>

struct BmpFile
{
    int headerSize = 40; // 12 (OS/2 1.x), 16..64 (OS/2 2.x), 40, 52, 56, 108, 124
    qint32 width = 0;
    qint32 height = 0; // negative: rows top-down
    int bits = 24;
    quint32 compression = 0;
    QList<quint32> masks; // inside headers of 52 bytes or more, else after the header
    QList<QRgb> palette;  // 3 bytes an entry in a 12-byte header, else 4
    std::optional<quint32> colorsUsed; // default: the palette's size
    QByteArray gap;                    // bytes between the palette and the pixels
    QByteArray pixels;                 // as stored
    std::optional<quint32> dataOffset; // default: where the pixels start

    QByteArray bytes() const
    {
        QByteArray out;
        auto u16 = [&](quint32 v) {
            out.append(char(v & 0xFF));
            out.append(char((v >> 8) & 0xFF));
        };
        auto u32 = [&](quint32 v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        const bool core = headerSize == 12;
        const bool masksInside = headerSize >= 52;
        const int maskBytes = masksInside ? 0 : int(masks.size()) * 4;
        const int paletteBytes = int(palette.size()) * (core ? 3 : 4);
        const quint32 offset = dataOffset.value_or(quint32(14 + headerSize + maskBytes + paletteBytes + gap.size()));

        out.append("BM", 2);
        u32(quint32(offset + pixels.size()));
        u32(0);
        u32(offset);
        const qsizetype headerStart = out.size();
        u32(quint32(headerSize));
        if (core) {
            u16(quint32(width));
            u16(quint32(height));
            u16(1);
            u16(quint32(bits));
        } else {
            u32(quint32(width));
            u32(quint32(height));
            u16(1);
            u16(quint32(bits));
            u32(compression);
            u32(quint32(pixels.size()));
            u32(2835);
            u32(2835);
            u32(colorsUsed.value_or(quint32(palette.size())));
            u32(0);
            if (masksInside) {
                for (quint32 m : masks)
                    u32(m);
            }
        }
        // Whatever the header holds beyond the fields above stays zero (for
        // a V4 or V5 header: colour space and gamma).
        out.append(QByteArray(headerSize - (out.size() - headerStart), '\0'));
        out.truncate(headerStart + headerSize);
        if (!masksInside) {
            for (quint32 m : masks)
                u32(m);
        }
        for (QRgb c : palette) {
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            if (!core)
                out.append('\0');
        }
        out.append(gap);
        out.append(pixels);
        return out;
    }
};

// Bytes from a list of values 0..255.
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
