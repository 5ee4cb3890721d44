/*
 * Tests the Huffman table helpers in JpegCoding: buildTables turns a DHT-style JHUFF_TBL into
 * decode, encode and skip tables, and spareCodes, addSpareCode, splitLastCode and symbolCount
 * change a table so that a symbol can be added. codesOf is the common check. It builds the tables,
 * lists every symbol's code in symbol order, and decodes each code back through codeAt. It decodes
 * each code alone, with extra bits after it, and cut one bit short. The modifying tests change a
 * table first and then run that same listing.
 */
#include "model/codecs/jpeghuffman.h"

#include <QTest>

#include <map>

using namespace JpegCoding;

namespace {

// A DHT table: `counts[i]` codes of i + 1 bits, for `symbols` in order.
JHUFF_TBL dht(const QList<int> &counts, const QList<int> &symbols)
{
    // Value-initialized, so unused lengths and symbols are zero; counts go to bits[1..16], indexed
    // by code length as in libjpeg, and bits[0] stays 0.
    JHUFF_TBL table{};
    for (qsizetype i = 0; i < counts.size(); ++i)
        table.bits[i + 1] = UINT8(counts[i]);
    for (qsizetype i = 0; i < symbols.size(); ++i)
        table.huffval[i] = UINT8(symbols[i]);
    return table;
}

// Most significant bit first, for example code 2 with length 3 gives "010".
QString bitString(unsigned code, int length)
{
    QString s;
    for (int i = length - 1; i >= 0; --i)
        s += QLatin1Char(code >> i & 1 ? '1' : '0');
    return s;
}

struct Built
{
    DecodeTable decode;
    EncodeTable encode;
    SkipTable skip;
    bool ok = false;
};

// Every symbol's code as "symbol=bits" (symbol in hex), by symbol; each
// also read back from its bits, alone and followed by others, and refused
// when cut short.
QStringList codesOf(const JHUFF_TBL &table, bool dc)
{
    auto built = std::make_unique<Built>();
    // A table buildTables rejects gives the single entry "refused".
    built->ok = buildTables(&table, dc, built->decode, built->encode, built->skip);
    if (!built->ok)
        return {QStringLiteral("refused")};
    QStringList codes;
    // Listed by symbol from 0 to 255, not by code, which sets the order of every expected list.
    for (int symbol = 0; symbol < 256; ++symbol) {
        // Length 0 means the symbol has no code in this table.
        const int length = built->encode.size[symbol];
        if (!length)
            continue;
        const unsigned code = built->encode.code[symbol];
        codes << QStringLiteral("%1=%2").arg(symbol, 0, 16).arg(bitString(code, length));
        int read = -1;
        if (codeAt(built->decode, code, length, read) != length || read != symbol)
            codes << QStringLiteral("(%1 not read back)").arg(symbol, 0, 16);
        read = -1;
        // Five extra bits 10101 follow the code; for example, 010 becomes 01010101 of length 8,
        // from which exactly 3 bits must be consumed.
        if (codeAt(built->decode, code << 5 | 0x15, length + 5, read) != length || read != symbol)
            codes << QStringLiteral("(%1 not read back with bits after it)").arg(symbol, 0, 16);
        // With its last bit dropped the code must decode to nothing, returning 0, not a shorter
        // symbol.
        if (length > 1 && codeAt(built->decode, code >> 1, length - 1, read) != 0)
            codes << QStringLiteral("(%1 read from a cut code)").arg(symbol, 0, 16);
    }
    return codes;
}

// Counts for lengths 1 to 9, totalling the 12 symbols below.
const QList<int> kDcLuminanceCounts{0, 1, 5, 1, 1, 1, 1, 1, 1};
const QList<int> kDcLuminanceSymbols{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

} // namespace

class TestJpegHuffman : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codesFromATable_data();
    void codesFromATable();
    void symbolAdded_data();
    void symbolAdded();
};

void TestJpegHuffman::codesFromATable_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("symbols");
    QTest::addColumn<bool>("dc");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("standard DC luminance")
        << kDcLuminanceCounts << kDcLuminanceSymbols << true
        << QStringList{"0=00",     "1=010",     "2=011",      "3=100",       "4=101",        "5=110",
                       "6=1110",   "7=11110",   "8=111110",   "9=1111110",   "a=11111110",   "b=111111110"};
    QList<int> oneOfEach(16, 1), sixteen;
    QStringList ladder;
    for (int length = 1; length <= 16; ++length) {
        sixteen << 0x10 + length - 1;
        // Canonical codes with one per length: a length-L code is L − 1 ones then a 0, from 0 up
        // to 1111111111111110.
        ladder << QStringLiteral("%1=%2").arg(0x10 + length - 1, 0, 16).arg(QString(length - 1, QLatin1Char('1')) + "0");
    }
    QTest::newRow("one code of every length: longer than the look-up")
        << oneOfEach << sixteen << false << ladder;
    QTest::newRow("symbols out of order keep their codes")
        << QList<int>{0, 3} << QList<int>{0x31, 0x01, 0xF0} << false
        << QStringList{"1=01", "31=00", "f0=10"};
    // One bit can hold only two codes, so three are refused.
    QTest::newRow("more codes than a length holds") << QList<int>{3} << QList<int>{1, 2, 3} << false
                                                    << QStringList{"refused"};
    // DC symbols are size categories, and 16 exceeds the 0 to 15 buildTables accepts.
    QTest::newRow("DC category above 15") << QList<int>{1} << QList<int>{16} << true << QStringList{"refused"};
    // Symbol 1 listed twice is refused.
    QTest::newRow("a symbol twice") << QList<int>{0, 2} << QList<int>{1, 1} << false << QStringList{"refused"};
}

void TestJpegHuffman::codesFromATable()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, symbols);
    QFETCH(bool, dc);
    QFETCH(QStringList, expected);
    QCOMPARE(codesOf(dht(counts, symbols), dc), expected);
}

void TestJpegHuffman::symbolAdded_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("symbols");
    QTest::addColumn<int>("length"); // the group split; 0: a spare code
    QTest::addColumn<int>("symbol");
    QTest::addColumn<int>("split");  // the symbol whose code was split
    QTest::addColumn<QStringList>("expected");

    // After 111111110, the next 9-bit code is 111111111; padded to 16 bits, it gives symbol 12 the
    // code 1111111110000000.
    QTest::newRow("a spare code of 16 bits")
        << kDcLuminanceCounts << kDcLuminanceSymbols << 0 << 12 << -1
        << QStringList{"0=00",   "1=010",   "2=011",    "3=100",     "4=101",      "5=110",       "6=1110",
                       "7=11110", "8=111110", "9=1111110", "a=11111110", "b=111111110", "c=1111111110000000"};
    // Full as libjpeg leaves a table: one code of every length, the last
    // of 16 bits, then only the all-1 code, which no table may use.
    QList<int> full(16, 1), fullSymbols;
    for (int s = 0; s < 16; ++s)
        fullSymbols << s;
    const auto ladderCode = [](int length) {
        return length == 16 ? QString(15, QLatin1Char('1')) + "0" : QString(length - 1, QLatin1Char('1')) + "0";
    };
    // The code of the split length gets a 0 appended for its old symbol, the new symbol gets that
    // code with a 1 appended, and every other code stays; for length 1, symbol 0 goes from 0 to 00
    // and 0x20 gets 01.
    const auto splitLadder = [&](int length, int symbol) {
        QStringList codes;
        for (int l = 1; l <= 16; ++l)
            codes << QStringLiteral("%1=%2").arg(l - 1, 0, 16).arg(l == length ? ladderCode(l) + "0" : ladderCode(l));
        codes << QStringLiteral("%1=%2").arg(symbol, 0, 16).arg(ladderCode(length) + "1");
        return codes;
    };
    QTest::newRow("a full table: the only code of length 1 split")
        << full << fullSymbols << 1 << 0x20 << 0x00 << splitLadder(1, 0x20);
    QTest::newRow("a full table: the code of length 2 split")
        << full << fullSymbols << 2 << 0x21 << 0x01 << splitLadder(2, 0x21);
    QTest::newRow("a code of 14 bits split: past the look-up")
        << full << fullSymbols << 14 << 0xF0 << 0x0D << splitLadder(14, 0xF0);
}

void TestJpegHuffman::symbolAdded()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, symbols);
    QFETCH(int, length);
    QFETCH(int, symbol);
    QFETCH(int, split);
    QFETCH(QStringList, expected);

    JHUFF_TBL table = dht(counts, symbols);
    // Taken before the change so the check below can confirm that exactly one symbol was added.
    const int before = symbolCount(table);
    if (length) {
        // A full table has no spare codes, so a split is needed; splitLastCode returns the symbol
        // whose code it split.
        QCOMPARE(spareCodes(table), 0);
        QCOMPARE(splitLastCode(table, length, symbol), split);
    } else {
        QVERIFY(spareCodes(table) > 0);
        addSpareCode(table, symbol);
    }
    QCOMPARE(symbolCount(table), before + 1);
    // The changed table must still build and decode, with every code as expected.
    QCOMPARE(codesOf(table, false), expected);
}

QTEST_APPLESS_MAIN(TestJpegHuffman)
#include "tst_jpeghuffman.moc"
