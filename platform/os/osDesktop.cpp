/*
 * Numbers clipboard formats by name, keeps a clipboard inside the process and hands out the
 * current desktop. The name table and the installed desktop are function-local statics, created on
 * first use and each guarded by its own mutex. The fallback desktop answers text requests through
 * its own format lookup, preferring the UTF-16 entry over the 8-bit one.
 */
#include "platform/os/osDesktop.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/rtlUnicode.h"

namespace osDesktop {

namespace {

constexpr TClipFormat FirstRegisteredFormat = 0xC000;

struct TFormatNames {
    std::mutex Lock;
    std::vector<std::string> Names; // Names[i] is format FirstRegisteredFormat + i
};

TFormatNames& FormatNames() {
    static TFormatNames names;
    return names;
}

struct TInstalled {
    std::mutex Lock;
    std::shared_ptr<IDesktop> Desktop;
};

TInstalled& Installed() {
    static TInstalled installed;
    return installed;
}

// 8-bit text up to its first NUL.
std::string TextUpToNul(const TBytes& data) {
    return std::string(data.begin(), std::find(data.begin(), data.end(), uint8_t{0}));
}

} // namespace

TClipFormat RegisterClipboardFormat(std::string_view Name) {
    if (Name.empty()) return 0;
    TFormatNames& names = FormatNames();
    std::lock_guard guard(names.Lock);
    // Names are only ever appended, so a number handed out stays valid: the first name gets
    // 0xC000, the second 0xC001. The first spelling registered is the one kept.
    for (size_t i = 0; i < names.Names.size(); ++i)
        if (rtl::SameText(names.Names[i], Name)) return static_cast<TClipFormat>(FirstRegisteredFormat + i);
    names.Names.emplace_back(Name);
    return static_cast<TClipFormat>(FirstRegisteredFormat + names.Names.size() - 1);
}

std::string ClipboardFormatName(TClipFormat Format) {
    TFormatNames& names = FormatNames();
    std::lock_guard guard(names.Lock);
    if (Format < FirstRegisteredFormat || static_cast<size_t>(Format - FirstRegisteredFormat) >= names.Names.size())
        return {};
    return names.Names[Format - FirstRegisteredFormat];
}

std::string UnicodeTextOf(const TBytes& Data) {
    // Rounds down to whole units: of 5 bytes, 4 are read.
    size_t size = Data.size() & ~size_t{1};
    // Lowering size also ends the loop. Stepping by two matters: in 41 00 00 06 the adjacent zeros
    // belong to two different units and must not end the text.
    for (size_t i = 0; i + 1 < size; i += 2)
        if (Data[i] == 0 && Data[i + 1] == 0) size = i;
    return rtl::Utf16LEBytesToUtf8(Data.data(), size);
}

TClipFormat CF_PICTURE() {
    static const TClipFormat format = RegisterClipboardFormat("Picture");
    return format;
}

bool TDefaultDesktop::HasClipboardFormat(TClipFormat Format) const {
    return std::any_of(FClipboard.begin(), FClipboard.end(), [&](const auto& entry) { return entry.first == Format; });
}

TBytes TDefaultDesktop::ClipboardData(TClipFormat Format) const {
    for (const auto& [format, data] : FClipboard)
        if (format == Format) return data;
    return {};
}

void TDefaultDesktop::SetClipboardData(TClipFormat Format, const TBytes& Data) {
    // Overwriting in place keeps one entry per format, which the first-match lookup relies on.
    for (auto& [format, data] : FClipboard)
        if (format == Format) {
            data = Data;
            return;
        }
    FClipboard.emplace_back(Format, Data);
}

std::string TDefaultDesktop::ClipboardText() const {
    // Presence decides, not content: an empty Unicode entry yields "" even when CF_TEXT holds
    // text.
    if (HasClipboardFormat(CF_UNICODETEXT)) return UnicodeTextOf(ClipboardData(CF_UNICODETEXT));
    return TextUpToNul(ClipboardData(CF_TEXT));
}

IDesktop& Desktop() {
    static TDefaultDesktop fallback;
    TInstalled& installed = Installed();
    std::lock_guard guard(installed.Lock);
    return installed.Desktop ? *installed.Desktop : fallback;
}

std::shared_ptr<IDesktop> SetDesktop(std::shared_ptr<IDesktop> Value) {
    TInstalled& installed = Installed();
    std::lock_guard guard(installed.Lock);
    // After the swap Value holds the previous desktop, so its ownership passes to the caller.
    std::swap(installed.Desktop, Value);
    return Value;
}

} // namespace osDesktop
