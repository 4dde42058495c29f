/*
 * Converts text between UTF-8 and 8-bit code pages by way of UTF-16 units, and reads single
 * characters or short runs out of UTF-8 text. The conversions hand each byte or unit to a
 * function, either the caller's or the shared default that ucpInstall replaces. The functions that
 * take an index go through Locate, which walks from the start of the text, so calling them for
 * each position of a long text takes quadratic time. The category tests are binary searches in
 * UnicodeRanges.
 */
#include "base/commons/ucpUtils.h"

#include "base/commons/ucp1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <atomic>

namespace {

// A conversion loads its pointer once, so a text is converted by one function to its end even if
// ucpInstall runs meanwhile.
std::atomic<TMBToWC_Proc> DefaultMBToWC{ucp1250::cp1250_mbtowc};
std::atomic<TWCToMB_Proc> DefaultWCToMB{ucp1250::cp1250_wctomb};

constexpr uint32_t kZeroWidthJoiner = 0x200D;

// Where the 1-based UTF-16 position lands in UTF-8 text: the code point there
// (the low surrogate alone when the position is the second unit of a pair) and
// the byte offset of the next code point.
struct TPosition {
    uint32_t codePoint;
    std::size_t next;
};

// In "a", U+1F600, "b", index 1 gives a and index 4 gives b. Index 2 gives 1F600 and index 3 its
// low surrogate DC00 + 200 = DE00, both with next at byte 5, behind the whole character.
std::optional<TPosition> Locate(std::string_view s, int32_t index) {
    if (index < 1) return std::nullopt;
    int32_t unit = 1;
    for (std::size_t at = 0; at < s.size();) {
        // Utf8Decode moves at past the code point; the loop has no step of its own.
        const char32_t codePoint = rtl::Utf8Decode(s, at);
        if (unit == index) return TPosition{codePoint, at};
        if (codePoint >= 0x10000 && unit + 1 == index) return TPosition{0xDC00 + ((codePoint - 0x10000) & 0x3FF), at};
        unit += ucpUtils::CodePointSize(codePoint);
    }
    return std::nullopt;
}

} // namespace

namespace ucpUtils {

// A null pointer is stored as it is; the conversion that uses it then raises its Exception.
void ucpInstall(TMBToWC_Proc mbtowc, TWCToMB_Proc wctomb) {
    DefaultMBToWC = mbtowc;
    DefaultWCToMB = wctomb;
}

std::string ucpAnsiToUnicode(std::string_view s, TMBToWC_Proc proc) {
    if (proc == nullptr) throw Exception("AnsiToUnicode: Proc params = nil!");
    std::u16string units(s.size(), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        units[i] = proc(static_cast<uint8_t>(s[i]));
    return rtl::Utf16ToUtf8(units);
}

std::string ucpAnsiToUnicode(std::string_view s) {
    return ucpAnsiToUnicode(s, DefaultMBToWC.load());
}

std::string ucpUnicodeToAnsi(std::string_view s, TWCToMB_Proc proc) {
    if (proc == nullptr) throw Exception("UnicodeToAnsi: Proc params = nil!");
    const std::u16string units = rtl::Utf8ToUtf16(s);
    std::string out(units.size(), '\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        out[i] = static_cast<char>(proc(units[i]));
    return out;
}

std::string ucpUnicodeToAnsi(std::string_view s) {
    return ucpUnicodeToAnsi(s, DefaultWCToMB.load());
}

TUnicodeCategory UnicodeCategory(uint32_t codePoint) {
    // Finds the first range that starts after the code point, so the candidate is the one before
    // it. For 41 hex that is the range starting at 5B, and one step back lies 41 to 5A.
    const auto it = std::upper_bound(UnicodeRanges.begin(), UnicodeRanges.end(), codePoint,
                                     [](uint32_t cp, const TUnicodeRange& range) { return cp < range.First; });
    if (it == UnicodeRanges.begin()) return ucOther;
    const TUnicodeRange& range = *(it - 1);
    // Above 10FFFF the candidate is the last range, and this test turns the answer into ucOther.
    return codePoint <= range.Last ? range.Category : ucOther;
}

bool IsLetter(uint32_t codePoint) {
    return UnicodeCategory(codePoint) == ucLetter;
}
bool IsMark(uint32_t codePoint) {
    return UnicodeCategory(codePoint) == ucMark;
}
bool IsNumber(uint32_t codePoint) {
    return UnicodeCategory(codePoint) == ucNumber;
}
bool IsSeparator(uint32_t codePoint) {
    return UnicodeCategory(codePoint) == ucSeparator;
}
bool IsSymbol(uint32_t codePoint) {
    return UnicodeCategory(codePoint) == ucSymbol;
}
bool IsPunctuation(uint32_t codePoint) {
    return UnicodeCategory(codePoint) == ucPunctuation;
}

uint32_t CodePointAt(std::string_view s, int32_t index) {
    const auto at = Locate(s, index);
    return at ? at->codePoint : 0;
}

int32_t CodePointSize(uint32_t codePoint) {
    return codePoint < 0x10000 ? 1 : 2;
}

std::string CharAt(std::string_view s, int32_t index) {
    std::string out;
    if (const auto at = Locate(s, index)) rtl::Utf8Encode(at->codePoint, out);
    return out;
}

std::string GraphemeToUserPart(std::string_view s, int32_t index) {
    const auto at = Locate(s, index);
    if (!at) return {};
    std::string out;
    rtl::Utf8Encode(at->codePoint, out);
    std::size_t next = at->next;
    // LF is a single byte in UTF-8, so comparing and skipping one byte is enough.
    if (at->codePoint == '\r' && next < s.size() && s[next] == '\n') {
        out += '\n';
        ++next;
    }
    while (next < s.size()) {
        // The decoding works on a copy, and next follows only once the code point has been
        // accepted.
        std::size_t after = next;
        const char32_t codePoint = rtl::Utf8Decode(s, after);
        if (IsMark(codePoint)) {
            rtl::Utf8Encode(codePoint, out);
        } else if (codePoint == kZeroWidthJoiner && after < s.size()) {
            rtl::Utf8Encode(codePoint, out);
            rtl::Utf8Encode(rtl::Utf8Decode(s, after), out);
        } else {
            break;
        }
        next = after;
    }
    return out;
}

std::string GraphemeToNextPart(std::string_view s, int32_t index) {
    const auto at = Locate(s, index);
    if (!at) return {};
    // The first code point alone sets the category: from index 1, "ab1" gives "ab".
    const TUnicodeCategory first = UnicodeCategory(at->codePoint);
    std::string out;
    rtl::Utf8Encode(at->codePoint, out);
    for (std::size_t next = at->next; next < s.size();) {
        const char32_t codePoint = rtl::Utf8Decode(s, next);
        const TUnicodeCategory category = UnicodeCategory(codePoint);
        // A run that starts with a mark takes marks only; any other run takes
        // its own category and the marks among it.
        if (category != ucMark && category != first) break;
        rtl::Utf8Encode(codePoint, out);
    }
    return out;
}

} // namespace ucpUtils
