#include "base/commons/ucpUtils.h"

#include "base/commons/ucp1250.h"
#include "platform/rtl/rtlExceptions.h"

#include <atomic>

namespace {

std::atomic<TMBToWC_Proc> DefaultMBToWC{ucp1250::cp1250_mbtowc};
std::atomic<TWCToMB_Proc> DefaultWCToMB{ucp1250::cp1250_wctomb};

constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kZeroWidthJoiner = 0x200D;

bool IsSurrogate(uint32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// UTF-8 helpers for this unit's walking over text.

struct TDecoded {
    uint32_t codePoint;
    std::size_t bytes;
};

// The code point whose UTF-8 form starts at s[at]. A byte that does not start a
// well-formed sequence (overlong, surrogate, beyond 10FFFF, cut short) decodes
// as U+FFFD on its own.
TDecoded DecodeAt(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    uint32_t cp = 0;
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return {kReplacement, 1};
    }
    if (s.size() - at < length) return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {kReplacement, 1};
        cp = cp << 6 | (byte(i) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || IsSurrogate(cp)) return {kReplacement, 1};
    return {cp, length};
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (IsSurrogate(cp) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 units to UTF-8: pairs combine, a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        AppendUtf8(out, cp);
    }
    return out;
}

// Where the 1-based UTF-16 position lands in UTF-8 text: the code point there
// (the low surrogate alone when the position is the second unit of a pair) and
// the bytes from its start to the next code point.
struct TPosition {
    uint32_t codePoint;
    std::size_t next;
};

std::optional<TPosition> Locate(std::string_view s, int32_t index) {
    if (index < 1) return std::nullopt;
    int32_t unit = 1;
    for (std::size_t at = 0; at < s.size();) {
        const TDecoded d = DecodeAt(s, at);
        if (unit == index) return TPosition{d.codePoint, at + d.bytes};
        if (d.codePoint >= 0x10000 && unit + 1 == index)
            return TPosition{0xDC00 + ((d.codePoint - 0x10000) & 0x3FF), at + d.bytes};
        unit += ucpUtils::CodePointSize(d.codePoint);
        at += d.bytes;
    }
    return std::nullopt;
}

} // namespace

namespace ucpUtils {

void ucpInstall(TMBToWC_Proc mbtowc, TWCToMB_Proc wctomb) {
    DefaultMBToWC = mbtowc;
    DefaultWCToMB = wctomb;
}

std::string ucpAnsiToUnicode(std::string_view s, TMBToWC_Proc proc) {
    if (proc == nullptr) throw Exception("AnsiToUnicode: Proc params = nil!");
    std::u16string units(s.size(), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        units[i] = proc(static_cast<uint8_t>(s[i]));
    return Utf16ToUtf8(units);
}

std::string ucpAnsiToUnicode(std::string_view s) {
    return ucpAnsiToUnicode(s, DefaultMBToWC.load());
}

std::string ucpUnicodeToAnsi(std::string_view s, TWCToMB_Proc proc) {
    if (proc == nullptr) throw Exception("UnicodeToAnsi: Proc params = nil!");
    std::string out;
    out.reserve(s.size());
    for (std::size_t at = 0; at < s.size();) {
        const TDecoded d = DecodeAt(s, at);
        if (d.codePoint >= 0x10000) {
            out += static_cast<char>(proc(static_cast<char16_t>(0xD800 + ((d.codePoint - 0x10000) >> 10))));
            out += static_cast<char>(proc(static_cast<char16_t>(0xDC00 + ((d.codePoint - 0x10000) & 0x3FF))));
        } else {
            out += static_cast<char>(proc(static_cast<char16_t>(d.codePoint)));
        }
        at += d.bytes;
    }
    return out;
}

std::string ucpUnicodeToAnsi(std::string_view s) {
    return ucpUnicodeToAnsi(s, DefaultWCToMB.load());
}

TUnicodeCategory UnicodeCategory(uint32_t codePoint) {
    const auto it = std::upper_bound(UnicodeRanges.begin(), UnicodeRanges.end(), codePoint,
                                     [](uint32_t cp, const TUnicodeRange& range) { return cp < range.First; });
    if (it == UnicodeRanges.begin()) return ucOther;
    const TUnicodeRange& range = *(it - 1);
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
    if (const auto at = Locate(s, index)) AppendUtf8(out, at->codePoint);
    return out;
}

std::string GraphemeToUserPart(std::string_view s, int32_t index) {
    const auto at = Locate(s, index);
    if (!at) return {};
    std::string out;
    AppendUtf8(out, at->codePoint);
    std::size_t next = at->next;
    if (at->codePoint == '\r' && next < s.size() && s[next] == '\n') {
        out += '\n';
        ++next;
    }
    while (next < s.size()) {
        const TDecoded d = DecodeAt(s, next);
        if (IsMark(d.codePoint)) {
            AppendUtf8(out, d.codePoint);
            next += d.bytes;
        } else if (d.codePoint == kZeroWidthJoiner && next + d.bytes < s.size()) {
            const TDecoded joined = DecodeAt(s, next + d.bytes);
            AppendUtf8(out, d.codePoint);
            AppendUtf8(out, joined.codePoint);
            next += d.bytes + joined.bytes;
        } else {
            break;
        }
    }
    return out;
}

std::string GraphemeToNextPart(std::string_view s, int32_t index) {
    const auto at = Locate(s, index);
    if (!at) return {};
    const TUnicodeCategory first = UnicodeCategory(at->codePoint);
    std::string out;
    AppendUtf8(out, at->codePoint);
    for (std::size_t next = at->next; next < s.size();) {
        const TDecoded d = DecodeAt(s, next);
        const TUnicodeCategory category = UnicodeCategory(d.codePoint);
        // A run that starts with a mark takes marks only; any other run takes
        // its own category and the marks among it.
        if (category != ucMark && category != first) break;
        AppendUtf8(out, d.codePoint);
        next += d.bytes;
    }
    return out;
}

} // namespace ucpUtils
