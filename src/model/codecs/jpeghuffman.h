#pragma once

// The Huffman tables of a sequential JPEG photo's coded data, as JpegScan
// reads and writes them: canonical codes made from a DHT table (the JPEG
// standard's Annex C), look-up tables for reading one code, a DC code with
// its value, or a run of AC codes at a time, and the edits that give a
// table a code for a symbol it lacks. Internal to the codecs.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace JpegCoding {

// Coded data that is not exactly as it should be, thrown by the reader and
// the look-ups. JpegScan catches it: open() then refuses the photo,
// blockRow() reports it.
struct Damaged
{
};

// Codes of up to this many bits are found with one look into a table.
constexpr int kLookBits = 9;

struct DecodeTable
{
    // (length << 8) | symbol for every kLookBits-bit prefix that starts with
    // a code of at most kLookBits bits; 0 where the code is longer.
    std::uint16_t look[1 << kLookBits] = {};
    // The largest code of each length, -1 where there is none, and what to
    // add to a code of that length to find its symbol in `symbols`.
    int maxCode[17] = {};
    int symbolOffset[17] = {};
    std::uint8_t symbols[256] = {};
};

// A DC code read with its value in one step where the coefficients are
// decoded: for every kSkipBits-bit prefix that holds a whole DC code and
// the bits of its value, (code length << 4) | category; 0 where code and
// value are longer. (Only DC tables have one.)
constexpr int kSkipBits = 11;
struct SkipTable
{
    std::uint16_t skip[1 << kSkipBits] = {};
};

// Where the walk needs no values, the codes are read a run at a time: for
// every kRunBits-bit prefix, as many whole AC codes with their value bits as
// it holds from the top (stopping after an end of block, before a symbol the
// walk counts, and before the run would move past the block's last
// coefficient from its second): bits | moves << 4 | end of block << 11; 0
// where not even the first one fits.
constexpr int kRunBits = 12;
struct RunTable
{
    std::uint16_t run[1 << kRunBits] = {};
};

// The start of a block the same way, for a scan component's pair of tables:
// the DC code's length | its category << 5, then the AC run that follows
// within the prefix (counted from the first AC coefficient, so always
// valid) as its bits << 9 | moves << 14 | end of block << 21; 0 where the
// DC code is longer than the prefix.
struct BlockStartTable
{
    std::uint32_t start[1 << kRunBits] = {};
};

struct EncodeTable
{
    std::uint16_t code[256] = {};
    std::uint8_t size[256] = {}; // 0: the symbol has no code
};

// Makes the canonical codes of a DHT table (the JPEG standard's Annex C).
// False for a table libjpeg refuses too: more than 256 symbols, codes that
// overflow their length, a DC category above 15.
bool buildTables(const JHUFF_TBL *table, bool dc, DecodeTable &decode, EncodeTable &encode, SkipTable &skip);

// The symbol whose code starts the low `width` bits of `window` (the top
// one first) into `symbol`, and the code's length; 0 when no code of at
// most `width` bits does.
int codeAt(const DecodeTable &table, unsigned window, int width, int &symbol);

// The tables of RunTable and BlockStartTable; `counted` marks the AC
// symbols a run stops before (256 of them).
void buildRunTable(const DecodeTable &ac, const bool *counted, RunTable &table);
void buildBlockStartTable(const DecodeTable &dc, const DecodeTable &ac, const bool *counted, BlockStartTable &table);

// How many codes of 16 bits follow a table's last code, none all 1-bits:
// symbols put at the end of its group of 16 take them and change no other
// code. A table made for one photo leaves none: it is full.
int spareCodes(const JHUFF_TBL &table);

// How many symbols the table codes.
int symbolCount(const JHUFF_TBL &table);

// Gives `symbol` the first spare code of 16 bits (spareCodes() > 0 and
// fewer than 256 symbols): no other code changes.
void addSpareCode(JHUFF_TBL &table, int symbol);

// Gives `symbol` a code by splitting the last code of length group
// `length` (1 to 15, not empty; fewer than 256 symbols): that code's
// symbol V, code v of `length` bits, moves to the front of the next group
// with the code v0, and `symbol` follows it with v1. The codes of the next
// group start at (v + 1) << 1 as before, so no other code changes, and v1
// is never all 1-bits, as v is not. Returns V.
int splitLastCode(JHUFF_TBL &table, int length, int symbol);

} // namespace JpegCoding
