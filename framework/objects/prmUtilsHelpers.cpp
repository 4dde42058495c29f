#include "framework/objects/prmUtilsHelpers.h"

#include "platform/rtl/rtlUnicode.h"

#include <string_view>

namespace prmUtils {

std::string GuessNameFromClassName(const std::string& className) {
    size_t position = !className.empty() && className[0] == 'T' ? 1 : 0;
    while (position < className.size()) {
        size_t next = position;
        const char32_t character = rtl::Utf8Decode(className, next);
        if (rtl::SimpleLowerCase(character) != character) return className.substr(position);
        position = next;
    }
    return className;
}

std::string RemoveSuffix(const std::string& text, const std::string& suffix) {
    if (text.ends_with(suffix)) return text.substr(0, text.size() - suffix.size());
    return text;
}

// ExtractLinks finds what the expression
//   \b(https?|ftp|file)://[-A-Z0-9+&@#/%?=~_|!:,.;]*[A-Z0-9+&@#/%=~_|]
// finds with letter case ignored: a scheme at a word start, then the longest run
// of address characters that ends with one that may end an address.
namespace {

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsWordChar(char c) {
    return IsAsciiAlnum(c) || c == '_';
}
bool CanEndLink(char c) {
    return IsAsciiAlnum(c) || std::string_view("+&@#/%=~_|").find(c) != std::string_view::npos;
}
bool IsLinkChar(char c) {
    return CanEndLink(c) || std::string_view("-?!:,.;").find(c) != std::string_view::npos;
}

// The length of the scheme and "://" at position, 0 when none starts there.
size_t SchemeAt(std::string_view text, size_t position) {
    for (std::string_view scheme : {"https://", "http://", "ftp://", "file://"}) {
        if (text.size() - position < scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i)
            same = (text[position + i] | (IsAsciiAlnum(text[position + i]) ? 0x20 : 0)) == scheme[i];
        if (same) return scheme.size();
    }
    return 0;
}

// The length of the link at position, 0 when none starts there.
size_t LinkAt(std::string_view text, size_t position) {
    if (position > 0 && IsWordChar(text[position - 1])) return 0;
    const size_t scheme = SchemeAt(text, position);
    if (scheme == 0) return 0;
    size_t length = 0; // up to the last character that may end the link
    for (size_t i = position + scheme; i < text.size() && IsLinkChar(text[i]); ++i)
        if (CanEndLink(text[i])) length = i + 1 - position;
    return length;
}

} // namespace

std::string ExtractLinks(const std::string& text) {
    std::string links;
    for (size_t position = 0; position < text.size();) {
        const size_t length = LinkAt(text, position);
        if (length == 0) {
            ++position;
            continue;
        }
        if (!links.empty()) links += '\r';
        links.append(text, position, length);
        position += length;
    }
    return links;
}

Integer IncIFF(bool condition, Integer& value, Integer step) {
    // Wraps round as 32-bit integer arithmetic does, without undefined behaviour.
    if (condition) value = static_cast<Integer>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
    return value;
}

Integer MaxCalc(Integer candidate, Integer& maximum) {
    if (candidate > maximum) maximum = candidate;
    return maximum;
}

Integer MinMax(Integer lower, Integer value, Integer upper) {
    if (value >= upper) return upper;
    if (value > lower) return value;
    return lower;
}

} // namespace prmUtils
