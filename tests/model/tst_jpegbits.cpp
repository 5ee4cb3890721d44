/*
 * Tests the JpegCoding bit Reader, Writer and copyBits against strings of '0' and '1'. bitsOf and
 * bitString turn bytes and values into such strings, stuffed turns a string into entropy-coded
 * bytes with a 0x00 after each 0xFF, and positionIn maps a bit offset in the unstuffed bits to a
 * Position in stuffed data. The reader test reads in uneven pieces and checks its position before
 * each read. The writer tests compare its output, padded with 1 bits, with stuffed strings.
 */
#include "model/codecs/jpegbits.h"

#include <QTest>

using namespace JpegCoding;

namespace {

// The bits of `bytes`, top one first, as '0' and '1'.
QString bitsOf(const QByteArray &bytes)
{
    // Most significant bit first: 0x12 becomes "00010010".
    QString s;
    for (const char c : bytes)
        for (int i = 7; i >= 0; --i)
            s += QLatin1Char(std::uint8_t(c) >> i & 1 ? '1' : '0');
    return s;
}

// The low n bits of value, top one first: (5, 4) gives "0101".
QString bitString(std::uint32_t value, int n)
{
    QString s;
    for (int i = n - 1; i >= 0; --i)
        s += QLatin1Char(value >> i & 1 ? '1' : '0');
    return s;
}

// `bits` (a whole number of bytes) as bytes, each 0xFF followed by 0x00.
QByteArray stuffed(const QString &bits)
{
    // Bits left over past the last whole byte are dropped, because each step needs all eight. For
    // example, "11111111" becomes FF 00.
    QByteArray out;
    for (qsizetype i = 0; i + 8 <= bits.size(); i += 8) {
        const auto byte = char(bits.mid(i, 8).toUInt(nullptr, 2));
        out += byte;
        if (byte == char(0xFF))
            out += '\0';
    }
    return out;
}

// Where bit `bit` of the bytes `stuffed(bits)` was made of lies in it.
Position positionIn(const QByteArray &data, int bit)
{
    // Steps over bit / 8 data bytes, and over the stuffed zero after each 0xFF. For example, in 12
    // FF 00 34, bit 17 lies at raw 3, bit 1.
    qsizetype raw = 0;
    for (int byte = 0; byte < bit / 8; ++byte)
        raw += data[raw] == char(0xFF) ? 2 : 1;
    return Position{raw, bit % 8};
}

const std::uint8_t *bytesOf(const QByteArray &data) { return reinterpret_cast<const std::uint8_t *>(data.constData()); }

// Forty bytes of data with 0xFF bytes alone, in pairs and next to bytes
// that make 0xFF when moved by a few bits, and eight plain bytes in a row.
QString sourceBits()
{
    const QByteArray bytes = QByteArray::fromHex("12FF3456FFFF7801F0F0F0F0F0F0F0F0FF0F1E2D3C4B5A69788796A5B4C3D2E1F0FF00FE7F80");
    return bitsOf(bytes);
}

} // namespace

class TestJpegBits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerTakesOutStuffing_data();
    void readerTakesOutStuffing();
    void writerStuffs_data();
    void writerStuffs();
    void bitsCopiedAcrossBytes_data();
    void bitsCopiedAcrossBytes();
};

void TestJpegBits::readerTakesOutStuffing_data()
{
    // Each row holds the coded bytes with the marker that ends them, the bits expected once the
    // stuffing is taken out, and the offset of the marker's 0xFF. In the last row, the fill bytes
    // at 2 and 3 are skipped and the marker starts at 4.
    QTest::addColumn<QByteArray>("coded"); // up to its marker
    QTest::addColumn<QString>("bits");
    QTest::addColumn<int>("marker");       // where the marker after it starts

    QTest::newRow("plain bytes, more than a word")
        << QByteArray::fromHex("123456789ABCDEF01122FFD9") << bitsOf(QByteArray::fromHex("123456789ABCDEF01122")) << 10;
    QTest::newRow("0xFF data bytes")
        << QByteArray::fromHex("12FF0034FF00FF0056FFD9") << bitsOf(QByteArray::fromHex("12FF34FFFF56")) << 9;
    QTest::newRow("a 0xFF in the last byte of a word")
        << QByteArray::fromHex("01020304050607FF0008090AFFD0") << bitsOf(QByteArray::fromHex("01020304050607FF08090A"))
        << 12;
    QTest::newRow("fill bytes before the marker")
        << QByteArray::fromHex("ABCDFFFFFFD9") << bitsOf(QByteArray::fromHex("ABCD")) << 4;
}

void TestJpegBits::readerTakesOutStuffing()
{
    QFETCH(QByteArray, coded);
    QFETCH(QString, bits);
    QFETCH(int, marker);

    Reader reader{bytesOf(coded), coded.size(), 0};
    QString read;
    // Uneven reads, so that they straddle bytes and words.
    for (int n = 1;; n = n % 13 + 1) {
        reader.fill();
        if (reader.count == 0)
            break;
        // Before each read, the position must be where the bits read so far end in the coded
        // bytes.
        QCOMPARE(reader.position().raw, positionIn(coded, int(read.size())).raw);
        QCOMPARE(reader.position().bit, int(read.size() % 8));
        // The last read takes only the bits that fill left.
        n = std::min(n, reader.count);
        read += bitString(reader.raw(n), n);
    }
    QCOMPARE(read, bits);
    // Once the data is used up, marker() gives the marker's offset, and any further read throws
    // Damaged.
    QCOMPARE(reader.marker(), qsizetype(marker));
    QVERIFY_THROWS_EXCEPTION(Damaged, reader.raw(1));
}

void TestJpegBits::writerStuffs_data()
{
    QTest::addColumn<QStringList>("puts"); // bits put one call each
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("whole bytes") << QStringList{"00010010", "00110100"} << QByteArray::fromHex("1234");
    QTest::newRow("0xFF stuffed") << QStringList{"11111111", "0"} << QByteArray::fromHex("FF007F");
    // 111 and 11111 make 0xFF, which is stuffed; 1010 is padded with 1 bits to 10101111, which is
    // 0xAF.
    QTest::newRow("0xFF made across two puts") << QStringList{"111", "11111", "1010"} << QByteArray::fromHex("FF00AF");
    QTest::newRow("padding that makes 0xFF") << QStringList{"1111"} << QByteArray::fromHex("FF00");
    // FF FE, and then 1 padded with seven 1 bits gives 0xFF, which is stuffed in turn.
    QTest::newRow("codes of 16 bits") << QStringList{"1111111111111110", "1"} << QByteArray::fromHex("FF00FEFF00");
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << "11111111";
    // Forty 0xFF bytes come out as eighty bytes.
    QTest::newRow("more than the buffer holds") << many << QByteArray::fromHex(QByteArray("FF00").repeated(40));
}

void TestJpegBits::writerStuffs()
{
    QFETCH(QStringList, puts);
    QFETCH(QByteArray, expected);

    QByteArray out;
    {
        // The braces end the writer's lifetime before out is compared.
        Writer writer{out};
        for (const QString &bits : puts)
            writer.put(bits.toUInt(nullptr, 2), int(bits.size()));
        writer.pad();
    }
    QCOMPARE(out.toHex(), expected.toHex());

    QByteArray none;
    {
        Writer trial{none};
        // A trial writer takes the same puts and pad, yet its array must stay empty.
        trial.trial = true;
        for (const QString &bits : puts)
            trial.put(bits.toUInt(nullptr, 2), int(bits.size()));
        trial.pad();
    }
    QVERIFY(none.isEmpty());
}

void TestJpegBits::bitsCopiedAcrossBytes_data()
{
    // The pending bits make the copy begin with the writer mid-byte. A to of −1 means that one
    // copy is made for every end from `from` up to the last source bit.
    QTest::addColumn<QString>("pending"); // bits the writer holds before the copy
    QTest::addColumn<int>("from");        // bits of the source data
    QTest::addColumn<int>("to");

    const int all = int(sourceBits().size());
    QTest::newRow("all of it, on byte boundaries") << "" << 0 << all;
    QTest::newRow("within one byte") << "1" << 3 << 6;
    QTest::newRow("within a 0xFF byte") << "" << 9 << 14;
    QTest::newRow("to the end of a byte") << "01" << 3 << 8;
    QTest::newRow("from a byte boundary, the writer mid-byte") << "101" << 8 << 200;
    QTest::newRow("from mid-byte, the writer on a boundary") << "" << 5 << 250;
    QTest::newRow("moved by four: 0xF0 bytes make 0xFF") << "1111" << 64 << 140;
    QTest::newRow("moved by four from the start") << "1111" << 0 << all;
    QTest::newRow("a whole byte pending") << "11111111" << 1 << all - 3;
    for (int pending = 0; pending < 8; ++pending)
        for (int from = 0; from < 24; from += 5)
            QTest::addRow("%d pending, every end from bit %d", pending, from)
                << QString(pending, QLatin1Char('1')) << from << -1;
}

void TestJpegBits::bitsCopiedAcrossBytes()
{
    QFETCH(QString, pending);
    QFETCH(int, from);
    QFETCH(int, to);

    const QString source = sourceBits();
    const QByteArray data = stuffed(source);
    // For a fixed to, the loop runs once, with end = to.
    const int firstTo = to < 0 ? from : to, lastTo = to < 0 ? int(source.size()) : to;
    for (int end = firstTo; end <= lastTo; ++end) {
        QByteArray out;
        Writer writer{out};
        if (!pending.isEmpty())
            writer.put(pending.toUInt(nullptr, 2), int(pending.size()));
        // copyBits is given positions in the stuffed data, so that the 0x00 after each 0xFF in the
        // source is skipped.
        copyBits(bytesOf(data), writer, positionIn(data, from), positionIn(data, end));
        writer.pad();
        QString expected = pending + source.mid(from, end - from);
        // The expected bits are padded to whole bytes with 1 bits, as pad does. For example,
        // pending "1" and bits 3 to 6 make four bits and four 1s, which are then stuffed as the
        // writer stuffs them.
        expected += QString((8 - expected.size() % 8) % 8, QLatin1Char('1'));
        QCOMPARE(writer.bytes().toHex(), stuffed(expected).toHex());
    }
}

QTEST_APPLESS_MAIN(TestJpegBits)
#include "tst_jpegbits.moc"
