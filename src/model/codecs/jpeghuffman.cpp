/*
 * Builds and edits Huffman tables in libjpeg's JHUFF_TBL form, where bits[l] counts the codes of
 * length l and huffval lists the symbols in code order. buildTables derives the canonical codes: a
 * look-up table for codes of up to kLookBits, maxCode and symbolOffset per length for longer ones,
 * a code per symbol for encoding, and for DC tables a skip table covering code and value bits
 * together. codeAt decodes one code from a bit window with these; runAt, buildRunTable and
 * buildBlockStartTable use it to work out, for each kRunBits prefix, how many bits and
 * coefficients its whole codes cover. spareCodes, addSpareCode and splitLastCode count free codes
 * in a table and make new ones.
 */
#include "model/codecs/jpeghuffman.h"

#include <cstring>

namespace JpegCoding {

bool buildTables(const JHUFF_TBL *table, bool dc, DecodeTable &decode, EncodeTable &encode, SkipTable &skip)
{
    if (!table)
        return false;
    // A symbol twice would have two codes, and splitting one of them
    // could not say which MCUs hold it.
    bool seen[256] = {};
    // A first pass rejects a symbol listed twice, or more than 256 symbols, before any table is
    // written.
    for (int length = 1, p = 0; length <= 16; ++length)
        for (int i = 0; i < table->bits[length]; ++i, ++p) {
            if (p >= 256 || seen[table->huffval[p]])
                return false;
            seen[table->huffval[p]] = true;
        }
    std::memcpy(decode.symbols, table->huffval, sizeof decode.symbols);
    unsigned code = 0;
    int p = 0;
    for (int length = 1; length <= 16; ++length) {
        // Codes of one length count up by one, so index = code + symbolOffset[length]: if the
        // first 3-bit code, 010, is the fifth symbol (p = 4), the offset is 4 - 2 = 2.
        decode.symbolOffset[length] = p - int(code);
        for (int i = 0; i < table->bits[length]; ++i, ++p, ++code) {
            // A code that no longer fits in `length` bits means bits[] claims more codes than that
            // length allows.
            if (p >= 256 || code >= (1u << length))
                return false;
            const int symbol = table->huffval[p];
            // A DC symbol is the number of value bits that follow, accepted up to 15.
            if (dc && symbol > 15)
                return false;
            if (!encode.size[symbol]) {
                encode.code[symbol] = std::uint16_t(code);
                encode.size[symbol] = std::uint8_t(length);
            }
            // A code of length L fills all 2^(kLookBits - L) slots it prefixes, each holding
            // length << 8 | symbol.
            if (length <= kLookBits) {
                const int shift = kLookBits - length;
                for (unsigned rest = 0; rest < (1u << shift); ++rest)
                    decode.look[(code << shift) | rest] = std::uint16_t(length << 8 | symbol);
            }
            // Only a DC code whose value bits also fit in kSkipBits gets a skip entry, so code and
            // value can be passed over in one step.
            if (dc && length + symbol <= kSkipBits) {
                const int shift = kSkipBits - length;
                for (unsigned rest = 0; rest < (1u << shift); ++rest)
                    skip.skip[(code << shift) | rest] = std::uint16_t(length << 4 | symbol);
            }
        }
        // -1 marks a length without codes, so no code compares at or below it.
        decode.maxCode[length] = table->bits[length] ? int(code) - 1 : -1;
        if (code >= (1u << length))
            return false;
        // The next length's first code is the current next code shifted left, as canonical Huffman
        // codes are assigned.
        code <<= 1;
    }
    return true;
}

// Decodes the code at the top of the low `width` bits of `window`, setting symbol and returning
// its length, or 0 when no whole code fits.
int codeAt(const DecodeTable &table, unsigned window, int width, int &symbol)
{
    // A short code is looked up; a prefix-free code longer than the window
    // (which the look-up may find) leaves no code that fits.
    const unsigned prefix = width >= kLookBits ? window >> (width - kLookBits) : window << (kLookBits - width);
    if (const unsigned look = table.look[prefix & ((1u << kLookBits) - 1)]) {
        if (int(look >> 8) > width)
            return 0;
        symbol = int(look & 0xFF);
        return int(look >> 8);
    }
    for (int length = kLookBits + 1; length <= width && length <= 16; ++length) {
        const int code = int(window >> (width - length));
        if (code <= table.maxCode[length]) {
            const int index = table.symbolOffset[length] + code;
            if (index < 0 || index > 255)
                return 0;
            symbol = table.symbols[index];
            return length;
        }
    }
    return 0;
}

namespace {

// The whole AC codes with their value bits that the low `width` bits of
// `window` hold from the top, as RunTable describes them, moving at most
// `room` coefficients.
struct Run
{
    // Bits consumed, coefficient positions advanced, and whether an end of block closed the run.
    int bits = 0, moves = 0;
    bool end = false;
};
Run runAt(const DecodeTable &ac, const bool *counted, unsigned window, int width, int room)
{
    Run run;
    while (run.bits < width) {
        const int rest = width - run.bits;
        int symbol = 0;
        const int length = codeAt(ac, window & ((1u << rest) - 1), rest, symbol);
        // The run stops at a symbol marked in counted, covering only unmarked ones.
        if (!length || counted[symbol])
            break;
        const int zeros = symbol >> 4, size = symbol & 15;
        if (length + size > rest)
            break;
        // Size 0 with a run other than 15 is an end of block; 0xF0 stands for 16 zeros.
        if (!size && zeros != 15) {
            run.bits += length;
            run.end = true;
            break;
        }
        // Symbol 0x32 advances 3 zeros plus one coefficient, 4 positions, and takes its code
        // length plus 2 value bits.
        const int moves = size ? zeros + 1 : 16;
        if (run.moves + moves > room)
            break;
        run.bits += length + size;
        run.moves += moves;
    }
    return run;
}

} // namespace

void buildRunTable(const DecodeTable &ac, const bool *counted, RunTable &table)
{
    for (unsigned prefix = 0; prefix < (1u << kRunBits); ++prefix) {
        // The room is the 63 AC positions of a block.
        const Run run = runAt(ac, counted, prefix, kRunBits, DCTSIZE2 - 1);
        // Bits in the low field, moves shifted by 4, end at bit 11; 0 means no whole code fits.
        table.run[prefix] = run.bits ? std::uint16_t(run.bits | run.moves << 4 | int(run.end) << 11) : 0;
    }
}

void buildBlockStartTable(const DecodeTable &dc, const DecodeTable &ac, const bool *counted, BlockStartTable &table)
{
    for (unsigned prefix = 0; prefix < (1u << kRunBits); ++prefix) {
        int category = 0;
        const int length = codeAt(dc, prefix, kRunBits, category);
        // An entry of 0 marks a prefix without a whole DC code.
        if (!length || category > 15) {
            table.start[prefix] = 0;
            continue;
        }
        Run run;
        // The AC run is read only from bits of the prefix left over after the DC code and its
        // value bits.
        if (length + category < kRunBits) {
            const int rest = kRunBits - length - category;
            run = runAt(ac, counted, prefix & ((1u << rest) - 1), rest, DCTSIZE2 - 1);
            // An end of block right after the last coefficient would be
            // the next block's.
            if (run.end && run.moves == DCTSIZE2 - 1)
                run = Run();
        }
        // Length in bits 0 to 4, category from bit 5, run bits from bit 9, moves from bit 14, end
        // at bit 21.
        table.start[prefix] = std::uint32_t(length | category << 5 | run.bits << 9 | run.moves << 14 | int(run.end) << 21);
    }
}

int spareCodes(const JHUFF_TBL &table)
{
    // Counts the 16-bit codes the table uses: a 1-bit code stands for 32768 of them. JPEG keeps
    // the code of all ones out, so 0xFFFF are available; with only bits[1] = 1 that leaves 32767
    // spare.
    unsigned code = 0;
    for (int length = 1; length <= 16; ++length) {
        code += table.bits[length];
        if (length < 16)
            code <<= 1;
    }
    return code < 0xFFFFu ? int(0xFFFFu - code) : 0;
}

int symbolCount(const JHUFF_TBL &table)
{
    int total = 0;
    for (int length = 1; length <= 16; ++length)
        total += table.bits[length];
    return total;
}

void addSpareCode(JHUFF_TBL &table, int symbol)
{
    // The symbol becomes one more 16-bit code, the last in code order.
    table.huffval[symbolCount(table)] = UINT8(symbol);
    ++table.bits[16];
}

int splitLastCode(JHUFF_TBL &table, int length, int symbol)
{
    const int total = symbolCount(table);
    int last = -1;
    // last ends as the huffval index of the last code of length `length`.
    for (int l = 1; l <= length; ++l)
        last += table.bits[l];
    const int v = table.huffval[last];
    // V stays where it is, now the first of group L + 1; the new symbol
    // goes right after it.
    std::memmove(table.huffval + last + 2, table.huffval + last + 1, size_t(total - last - 1));
    table.huffval[last + 1] = UINT8(symbol);
    --table.bits[length];
    // That code becomes its two children of length L + 1: bits[3] = 2 and bits[4] = 1 become 1 and
    // 3. Returns the symbol that moved.
    table.bits[length + 1] = UINT8(table.bits[length + 1] + 2);
    return v;
}

} // namespace JpegCoding
