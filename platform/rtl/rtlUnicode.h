#pragma once

// Text is UTF-8 in memory. The old code held UTF-16, so the positions and
// lengths it gives (Copy, Pos, Delete, Insert, limits) count UTF-16 code units;
// these helpers take and return such positions on UTF-8 text.
//
// Invalid UTF-8: every maximal ill-formed subsequence reads as one U+FFFD (one
// UTF-16 unit), as the Unicode standard recommends; conversions write U+FFFD for
// it. A lone surrogate in UTF-16 input becomes U+FFFD.
//
// Positions inside a surrogate pair: an astral character (emoji, U+1D11E) is two
// UTF-16 units. A position that falls between its two units is moved back to the
// start of the pair, for the start and the end of a range alike, so a pair is
// never split: Copy(S, 1, k) + Copy(S, k + 1, MaxInt) == S for every k, and the
// result of Copy(S, 1, n) is never longer than n units.

#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// --- conversions
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// UTF-16LE and UTF-16BE bytes without a byte-order mark (file formats, hashes
// of text).
TBytes Utf8ToUtf16LEBytes(std::string_view utf8);
TBytes Utf8ToUtf16BEBytes(std::string_view utf8);
// An odd last byte reads as U+FFFD. A byte-order mark is kept as U+FEFF.
std::string Utf16LEBytesToUtf8(const uint8_t* data, size_t size);
std::string Utf16LEBytesToUtf8(const TBytes& bytes);
std::string Utf16BEBytesToUtf8(const uint8_t* data, size_t size);
std::string Utf16BEBytesToUtf8(const TBytes& bytes);

// --- code points
bool IsValidUtf8(std::string_view text);
// text with every ill-formed sequence replaced by U+FFFD (text itself when valid).
std::string ValidUtf8(std::string_view text);
// The code point at pos; moves pos past it. An ill-formed sequence gives U+FFFD.
// pos must be below text.size().
char32_t Utf8Decode(std::string_view text, size_t& pos);
// As Utf8Decode, but a byte that starts no well-formed sequence comes back
// alone, as kInvalidUtf8Byte + byte: texts with different invalid bytes stay
// apart, and such bytes sort after every code point.
constexpr char32_t kInvalidUtf8Byte = 0x110000;
char32_t Utf8DecodeOrByte(std::string_view text, size_t& pos);
// Appends the UTF-8 form of cp (U+FFFD for a surrogate or a value past U+10FFFF).
void Utf8Encode(char32_t cp, std::string& out);

// --- UTF-16 lengths and positions (0-based offsets here)
size_t Utf16Length(std::string_view utf8);
// The byte offset of UTF-16 offset utf16Index (clamped to the end).
size_t Utf16ToByteOffset(std::string_view text, size_t utf16Index);
// The UTF-16 offset of the code point that holds byte offset byteOffset
// (clamped to the end).
size_t ByteToUtf16Offset(std::string_view text, size_t byteOffset);

// --- the old string routines (1-based UTF-16 positions, clamped as they were)
// Count units from index; index < 1 counts from 1; count <= 0 gives "".
std::string Copy(std::string_view text, int index, int count);
// The 1-based UTF-16 position of the first sub at or after offset, or 0 (also
// for an empty sub or an offset outside 1..length).
int Pos(std::string_view sub, std::string_view text, int offset = 1);
// Removes count units from index; nothing when index is outside 1..length or
// count <= 0.
void Delete(std::string& text, int index, int count);
// Inserts source before index; index < 1 inserts at the start, past the end
// appends.
void Insert(std::string_view source, std::string& text, int index);
std::string LeftStr(std::string_view text, int count);
std::string RightStr(std::string_view text, int count);
std::string MidStr(std::string_view text, int start, int count);

// --- case (UpperCase/LowerCase/SameText/CompareText change ASCII letters only;
// the Ansi forms use Unicode simple case mapping)
// The Unicode simple case mappings of cp (values past U+10FFFF are kept).
char32_t SimpleLowerCase(char32_t cp);
char32_t SimpleUpperCase(char32_t cp);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);
// Negative, zero or positive, comparing UTF-16 units after case folding; a
// string that is a prefix of the other is the smaller.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);

// --- trimming: characters <= ' ' (controls and space) at the ends
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

} // namespace rtl
