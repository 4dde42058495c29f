/*
 * Text stays UTF-8 throughout, while string positions and counts are 1-based UTF-16 units, as the
 * string routines expect. Decoding goes through SequenceAt, which classifies the bytes at a
 * position; Utf8Decode and Utf8Encode build on it, and the conversions, lengths, case mapping and
 * comparisons loop over those two. Indexed routines such as Copy, Delete and Insert translate
 * UTF-16 positions to byte offsets first, then work on bytes. Ill-formed input does not fail: it
 * mostly turns into U+FFFD. The one shared state is the case-mapping locale, created on first use.
 */
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <locale.h>
#include <wctype.h>

namespace rtl {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Must agree with AppendUtf16, since lengths and positions are counted here without building the
// UTF-16 text.
size_t Utf16Units(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

// Expects a code point from Utf8Decode, so no surrogate and nothing above U+10FFFF; neither is
// checked here.
void AppendUtf16(char32_t cp, std::u16string& out) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Leaves 20 bits, ten for each surrogate. U+1F600 gives 0xF600, whose high bits 0x3D make
        // 0xD83D and low bits 0x200 make 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

enum class TByteOrder { LittleEndian, BigEndian };

// The result holds two bytes per unit, with no byte order mark and no terminator: "A" gives 41 00
// in little-endian order and 00 41 in big-endian.
TBytes Utf8ToUtf16Bytes(std::string_view utf8, TByteOrder order) {
    const std::u16string units = Utf8ToUtf16(utf8);
    TBytes bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        const auto low = static_cast<uint8_t>(unit & 0xFF);
        const auto high = static_cast<uint8_t>(unit >> 8);
        bytes.push_back(order == TByteOrder::LittleEndian ? low : high);
        bytes.push_back(order == TByteOrder::LittleEndian ? high : low);
    }
    return bytes;
}

// An odd last byte reads as U+FFFD.
std::string Utf16BytesToUtf8(const uint8_t* data, size_t size, TByteOrder order) {
    std::u16string units;
    units.reserve(size / 2 + 1);
    // Testing i + 1 instead of size - 1 keeps an empty input from wrapping around, so data is not
    // read when size is 0.
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t first = data[i], second = data[i + 1];
        units.push_back(
            static_cast<char16_t>(order == TByteOrder::LittleEndian ? first | second << 8 : first << 8 | second));
    }
    std::string out = Utf16ToUtf8(units);
    if (size % 2 != 0) Utf8Encode(kReplacement, out);
    return out;
}

// Unicode simple case mapping from the C library's C.UTF-8 locale (ASCII only
// when that locale is missing).
locale_t CaseLocale() {
    // Initialised once, even with several threads calling, and kept for the life of the process.
    // newlocale gives null on failure, so callers test the result before using it.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t AsciiUpper(char32_t cp) {
    return cp >= 'a' && cp <= 'z' ? cp - 'a' + 'A' : cp;
}
char32_t AsciiLower(char32_t cp) {
    return cp >= 'A' && cp <= 'Z' ? cp - 'A' + 'a' : cp;
}

// ASCII is mapped without touching the locale. The mapping is one code point to one, so a letter
// whose full upper case is several letters cannot expand.
char32_t UnicodeUpper(char32_t cp) {
    if (cp < 0x80) return AsciiUpper(cp);
    const locale_t locale = CaseLocale();
    return locale ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), locale)) : cp;
}

char32_t UnicodeLower(char32_t cp) {
    if (cp < 0x80) return AsciiLower(cp);
    const locale_t locale = CaseLocale();
    return locale ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), locale)) : cp;
}

// Folding through lower then upper case makes ς, σ, Σ and ß, ẞ compare equal,
// and orders letters as upper case, as CompareText does.
char32_t UnicodeFold(char32_t cp) {
    return UnicodeUpper(UnicodeLower(cp));
}

// Rebuilds the text, so ill-formed sequences come out as U+FFFD and the byte length can change.
template <typename Map> std::string MapCodePoints(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    // Utf8Decode advances pos by at least one byte, which is what ends this loop.
    for (size_t pos = 0; pos < text.size();)
        Utf8Encode(map(Utf8Decode(text, pos)), out);
    return out;
}

// Works byte by byte and keeps the length. With an ASCII map, bytes from 0x80 up pass through
// unchanged, ill-formed ones included.
template <typename Map> std::string MapAscii(std::string_view text, Map map) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
}

// The order of two code points as their UTF-16 forms sort (surrogates sort
// below U+E000..U+FFFF).
int CompareAsUtf16(char32_t a, char32_t b) {
    const auto lead = [](char32_t cp) -> int {
        return cp < 0x10000 ? static_cast<int>(cp) : static_cast<int>(0xD800 + ((cp - 0x10000) >> 10));
    };
    // U+10000 has lead 0xD800 and so sorts below U+FFFD, although its code point is larger.
    if (lead(a) != lead(b)) return lead(a) - lead(b);
    // With equal leads, either both are the same BMP code point and this gives 0, or both share a
    // high surrogate and the low ten bits decide. Subtracting 0x10000 first would not alter those
    // bits.
    return static_cast<int>(a & 0x3FF) - static_cast<int>(b & 0x3FF);
}

// Returns a negative, zero or positive value whose size has no meaning. Ill-formed sequences
// decode to U+FFFD, so different bad bytes can compare equal.
template <typename Fold> int CompareFolded(std::string_view a, std::string_view b, Fold fold) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = fold(Utf8Decode(a, i));
        const char32_t cb = fold(Utf8Decode(b, j));
        if (ca != cb) return CompareAsUtf16(ca, cb);
    }
    // One text is a prefix of the other after folding, and the longer one sorts last.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// A UTF-8 sequence found at some position: a well-formed one with its code
// point, or the maximal ill-formed subsequence there.
struct TSequence {
    char32_t CodePoint;
    size_t Length;
    bool WellFormed;
};

// The sequence at text[pos] (pos below text.size()). Well-formed sequences are
// those of the Unicode standard's table 3-7; an ill-formed one ends at the
// first byte that cannot continue it.
TSequence SequenceAt(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1, true};
    int trail;
    char32_t cp;
    // The range allowed for the next trail byte. Some leads narrow it for the first trail byte.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;  // no overlong forms
        if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        // A stray trail byte, or a lead that starts no valid sequence (C0, C1, F5 to FF), is
        // consumed alone.
        return {kReplacement, 1, false};
    }
    size_t next = pos + 1;
    for (int i = 0; i < trail; ++i, ++next) {
        if (next >= text.size()) return {kReplacement, next - pos, false};
        const auto byte = static_cast<unsigned char>(text[next]);
        // The offending byte is not consumed, as it may start the next sequence. E2 82 41 yields
        // length 2 here, and 41 is then read as "A".
        if (byte < low || byte > high) return {kReplacement, next - pos, false};
        // Each trail byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = cp << 6 | (byte & 0x3F);
        // The narrowed range applies to the first trail byte alone; later ones take the full 80 to
        // BF.
        low = 0x80;
        high = 0xBF;
    }
    return {cp, next - pos, true};
}

// Control characters and NUL count as blanks too. Without the unsigned cast, bytes from 0x80 up
// would be negative where char is signed and would be trimmed from multi-byte letters.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A 1-based UTF-16 index and a count as a byte range of text (see the header
// for how positions inside a surrogate pair are moved).
std::string_view Range(std::string_view text, int index, int count) {
    if (count <= 0) return {};
    // An index below 1 becomes 1 without shortening count. The sum below is 64-bit, so a huge
    // count meaning "to the end" does not overflow.
    const int64_t first = std::max(index, 1) - 1;
    const int64_t last = first + count;
    const size_t begin = Utf16ToByteOffset(text, static_cast<size_t>(first));
    // Both ends move back to the start of a pair they fall inside. In "a😀b", index 2 with count 1
    // is empty, while index 3 with count 1 gives the whole emoji.
    const size_t end = Utf16ToByteOffset(text, static_cast<size_t>(last));
    return text.substr(begin, end - begin);
}

} // namespace

// --- code points

char32_t Utf8Decode(std::string_view text, size_t& pos) {
    const TSequence sequence = SequenceAt(text, pos);
    pos += sequence.Length;
    return sequence.WellFormed ? sequence.CodePoint : kReplacement;
}

// Unlike Utf8Decode, it steps over a single byte of an ill-formed sequence, so each bad byte is
// reported with its own value and none is lost.
char32_t Utf8DecodeOrByte(std::string_view text, size_t& pos) {
    const TSequence sequence = SequenceAt(text, pos);
    if (!sequence.WellFormed) return kInvalidUtf8Byte + static_cast<unsigned char>(text[pos++]);
    pos += sequence.Length;
    return sequence.CodePoint;
}

void Utf8Encode(char32_t cp, std::string& out) {
    // Keeps the output well-formed whatever value is passed in.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | cp >> 18));
        out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const TSequence sequence = SequenceAt(text, pos);
        if (!sequence.WellFormed) return false;
        pos += sequence.Length;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    // The extra room is a guess for growth: one bad byte becomes the three bytes of U+FFFD.
    out.reserve(text.size() + 8);
    for (size_t pos = 0; pos < text.size();)
        Utf8Encode(Utf8Decode(text, pos), out);
    return out;
}

// --- conversions

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // No sequence yields more units than it has bytes, so this is enough.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        AppendUtf16(Utf8Decode(utf8, pos), out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            Utf8Encode(0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00), out);
            ++i;
        } else {
            Utf8Encode(unit, out); // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

TBytes Utf8ToUtf16LEBytes(std::string_view utf8) {
    return Utf8ToUtf16Bytes(utf8, TByteOrder::LittleEndian);
}
TBytes Utf8ToUtf16BEBytes(std::string_view utf8) {
    return Utf8ToUtf16Bytes(utf8, TByteOrder::BigEndian);
}

std::string Utf16LEBytesToUtf8(const uint8_t* data, size_t size) {
    return Utf16BytesToUtf8(data, size, TByteOrder::LittleEndian);
}
std::string Utf16LEBytesToUtf8(const TBytes& bytes) {
    return Utf16LEBytesToUtf8(bytes.data(), bytes.size());
}
std::string Utf16BEBytesToUtf8(const uint8_t* data, size_t size) {
    return Utf16BytesToUtf8(data, size, TByteOrder::BigEndian);
}
std::string Utf16BEBytesToUtf8(const TBytes& bytes) {
    return Utf16BEBytesToUtf8(bytes.data(), bytes.size());
}

// --- UTF-16 lengths and positions

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t pos = 0; pos < utf8.size();)
        units += Utf16Units(Utf8Decode(utf8, pos));
    return units;
}

// The index is 0-based here. One past the end gives text.size(), and an ill-formed sequence counts
// as one unit.
size_t Utf16ToByteOffset(std::string_view text, size_t utf16Index) {
    size_t pos = 0, units = 0;
    while (pos < text.size() && units < utf16Index) {
        const size_t start = pos;
        units += Utf16Units(Utf8Decode(text, pos));
        if (units > utf16Index) return start; // inside a surrogate pair: its start
    }
    return pos;
}

// The inverse of Utf16ToByteOffset at code point boundaries. In "aé", byte offset 2 lies inside
// "é" and gives 1.
size_t ByteToUtf16Offset(std::string_view text, size_t byteOffset) {
    byteOffset = std::min(byteOffset, text.size());
    size_t pos = 0, units = 0;
    while (pos < byteOffset) {
        const char32_t cp = Utf8Decode(text, pos);
        if (pos > byteOffset) break; // inside this code point: its start
        units += Utf16Units(cp);
    }
    return units;
}

// --- the old string routines

std::string Copy(std::string_view text, int index, int count) {
    return std::string(Range(text, index, count));
}

// Returns a 1-based position counted from the start of text, not from offset, or 0 when nothing is
// found. The search is on bytes, so the hit is converted back: "b" in "éb" is found at byte 2 and
// gives 2.
int Pos(std::string_view sub, std::string_view text, int offset) {
    if (sub.empty() || offset < 1) return 0;
    const size_t from = Utf16ToByteOffset(text, static_cast<size_t>(offset - 1));
    if (from >= text.size()) return 0;
    const size_t found = text.find(sub, from);
    if (found == std::string_view::npos) return 0;
    return static_cast<int>(ByteToUtf16Offset(text, found)) + 1;
}

void Delete(std::string& text, int index, int count) {
    // An index below 1 deletes nothing, whereas Copy treats it as 1.
    if (index < 1 || count <= 0) return;
    const std::string_view range = Range(text, index, count);
    if (range.empty()) return;
    // The range is a view into text itself, so the pointer difference is its byte offset. The view
    // is stale once the erase has run.
    text.erase(static_cast<size_t>(range.data() - text.data()), range.size());
}

// An index below 1 inserts at the front, one past the end appends, and one inside a surrogate pair
// inserts before the pair.
void Insert(std::string_view source, std::string& text, int index) {
    const size_t at = Utf16ToByteOffset(text, static_cast<size_t>(std::max(index, 1) - 1));
    text.insert(at, source);
}

std::string LeftStr(std::string_view text, int count) {
    return Copy(text, 1, count);
}

std::string RightStr(std::string_view text, int count) {
    if (count <= 0) return {};
    const auto length = static_cast<int64_t>(Utf16Length(text));
    // Signed 64-bit, as a count above the length makes this negative; it is then raised to 1 and
    // the whole text is returned. For "abcde" and 2 it is 4, giving "de".
    const int64_t index = length + 1 - count;
    return Copy(text, static_cast<int>(std::max<int64_t>(index, 1)), count);
}

std::string MidStr(std::string_view text, int start, int count) {
    return Copy(text, start, count);
}

// --- case

char32_t SimpleLowerCase(char32_t cp) {
    // Values beyond Unicode come back unchanged and do not reach the C library.
    return cp > 0x10FFFF ? cp : UnicodeLower(cp);
}
char32_t SimpleUpperCase(char32_t cp) {
    return cp > 0x10FFFF ? cp : UnicodeUpper(cp);
}

std::string UpperCase(std::string_view text) {
    return MapAscii(text, AsciiUpper);
}
std::string LowerCase(std::string_view text) {
    return MapAscii(text, AsciiLower);
}
std::string AnsiUpperCase(std::string_view text) {
    return MapCodePoints(text, UnicodeUpper);
}
std::string AnsiLowerCase(std::string_view text) {
    return MapCodePoints(text, UnicodeLower);
}

// Folds to upper case, which affects order as well as equality: "_" (0x5F) sorts after "b",
// compared as "B" (0x42).
int CompareText(std::string_view a, std::string_view b) {
    return CompareFolded(a, b, AsciiUpper);
}
// Names of fields, headers and parameters are compared this way all the time,
// so bytes are compared as they stand: texts that agree byte for byte, ASCII
// letters folded, decode alike, and a difference at two ASCII bytes is one of
// their code points. Only a difference inside a multi-byte sequence needs the
// decoding.
bool SameText(std::string_view a, std::string_view b) {
    // Folding ASCII case does not change how many bytes a letter takes.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca == cb) continue;
        if (ca >= 0x80 || cb >= 0x80) return CompareText(a, b) == 0;
        if (AsciiUpper(ca) != AsciiUpper(cb)) return false;
    }
    return true;
}
int AnsiCompareText(std::string_view a, std::string_view b) {
    return CompareFolded(a, b, UnicodeFold);
}
bool AnsiSameText(std::string_view a, std::string_view b) {
    return AnsiCompareText(a, b) == 0;
}

// --- trimming

std::string Trim(std::string_view text) {
    // The temporary from TrimLeft lives until the full expression ends, so the view TrimRight
    // reads stays valid.
    return TrimRight(TrimLeft(text));
}

std::string TrimLeft(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsTrimmed(text[begin]))
        ++begin;
    return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

} // namespace rtl
