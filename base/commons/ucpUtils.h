#pragma once

// Text conversions through 8-bit code pages, Unicode character categories, and
// walking text by code points and by user-perceived characters.
//
// Text is UTF-8 in memory, but the positions and lengths here count UTF-16 code
// units, and an 8-bit conversion turns each UTF-16 unit into one byte: a
// character beyond the basic plane is two units, and two bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// One 8-bit character to one UTF-16 unit, and back.
using TMBToWC_Proc = char16_t (*)(uint8_t c);
using TWCToMB_Proc = uint8_t (*)(char16_t wc);

// Groups of the Unicode general categories (Unicode 15.0).
enum TUnicodeCategory : int { ucLetter, ucMark, ucNumber, ucSeparator, ucSymbol, ucPunctuation, ucOther };

// A maximal run of consecutive code points of one category group.
struct TUnicodeRange {
    uint32_t First;
    uint32_t Last;
    TUnicodeCategory Category;
};

// The upper half (bytes 80-FF) of a single-byte code page with the reverse
// lookup that the code page units share. A zero unit marks a byte that the code
// page leaves undefined.
class TCodePageUpperHalf {
public:
    using TUnits = std::array<char16_t, 128>;

    constexpr explicit TCodePageUpperHalf(const TUnits& units) : FUnits(units) {
        for (std::size_t i = 0; i < units.size(); ++i)
            if (units[i] != 0) FByUnit[FCount++] = {units[i], static_cast<uint8_t>(0x80 + i)};
        std::sort(FByUnit.begin(), FByUnit.begin() + FCount);
    }

    // The unit of byte c (80-FF); "?" for an undefined byte.
    constexpr char16_t ToUnicode(uint8_t c) const {
        const char16_t unit = FUnits[static_cast<uint8_t>(c - 0x80)];
        return unit != 0 ? unit : u'?';
    }

    // The whole code page, ASCII included: the unit of byte c, and the byte of
    // unit wc ("?" when the code page has none).
    constexpr char16_t MBToWC(uint8_t c) const { return c < 0x80 ? c : ToUnicode(c); }
    constexpr uint8_t WCToMB(char16_t wc) const {
        return wc < 0x80 ? static_cast<uint8_t>(wc) : FromUnicode(wc).value_or('?');
    }

    // The byte (80-FF) whose unit is wc, if there is one.
    constexpr std::optional<uint8_t> FromUnicode(char16_t wc) const {
        const auto end = FByUnit.begin() + FCount;
        const auto it = std::lower_bound(FByUnit.begin(), end, std::pair<char16_t, uint8_t>{wc, 0});
        if (it == end || it->first != wc) return std::nullopt;
        return it->second;
    }

private:
    TUnits FUnits;
    std::array<std::pair<char16_t, uint8_t>, 128> FByUnit{};
    std::size_t FCount = 0;
};

namespace ucpUtils {

constexpr std::size_t kUnicodeRangeCount = 2249;

// Sorted ranges covering every code point from 0 to 10FFFF without a gap.
extern const std::array<TUnicodeRange, kUnicodeRangeCount> UnicodeRanges;

// Installs the default conversion pair (code page 1250 until changed).
void ucpInstall(TMBToWC_Proc mbtowc, TWCToMB_Proc wctomb);

// Each byte of s turned into one UTF-16 unit by proc; the result is UTF-8.
// Raises Exception "AnsiToUnicode: Proc params = nil!" without a proc.
std::string ucpAnsiToUnicode(std::string_view s, TMBToWC_Proc proc);
std::string ucpAnsiToUnicode(std::string_view s);

// Each UTF-16 unit of the UTF-8 text s turned into one byte by proc.
// Raises Exception "UnicodeToAnsi: Proc params = nil!" without a proc.
std::string ucpUnicodeToAnsi(std::string_view s, TWCToMB_Proc proc);
std::string ucpUnicodeToAnsi(std::string_view s);

// The category of the range holding codePoint; ucOther beyond the table.
TUnicodeCategory UnicodeCategory(uint32_t codePoint);
bool IsLetter(uint32_t codePoint);
bool IsMark(uint32_t codePoint);
bool IsNumber(uint32_t codePoint);
bool IsSeparator(uint32_t codePoint);
bool IsSymbol(uint32_t codePoint);
bool IsPunctuation(uint32_t codePoint);

// The code point at the 1-based UTF-16 position index: 0 outside the text; a
// surrogate pair gives the combined code point, and the second half of a pair
// (or any lone surrogate) gives itself.
uint32_t CodePointAt(std::string_view s, int32_t index);

// 1 below 10000 hex, else 2 (UTF-16 units).
int32_t CodePointSize(uint32_t codePoint);

// The code point at index as text; empty outside the text. A lone surrogate,
// which UTF-8 cannot hold, comes out as U+FFFD.
std::string CharAt(std::string_view s, int32_t index);

// The user-perceived character that starts at index: the code point there (a
// CR with its LF), with every following mark and every zero-width joiner that
// has a code point after it, together with that code point. Empty outside the text.
std::string GraphemeToUserPart(std::string_view s, int32_t index);

// From index, the run of marks when the code point there is a mark; otherwise
// the run of code points that are marks or share the first one's category.
// Empty outside the text.
std::string GraphemeToNextPart(std::string_view s, int32_t index);

} // namespace ucpUtils
