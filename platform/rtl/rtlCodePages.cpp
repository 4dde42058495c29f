#include "platform/rtl/rtlCodePages.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <cerrno>
#include <iconv.h>
#include <map>
#include <utility>

namespace rtl {

uint32_t SystemAnsiCodePage = 1256;

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor per pair of charsets and thread (descriptors keep
// conversion state and must not be shared between threads); a pair iconv does
// not know is remembered as kNoConversion.
class TIconvCache {
public:
    TIconvCache() = default;
    ~TIconvCache() {
        for (auto& [charsets, cd] : FDescriptors)
            if (cd != kNoConversion) iconv_close(cd);
    }
    TIconvCache(const TIconvCache&) = delete;
    TIconvCache& operator=(const TIconvCache&) = delete;

    // The descriptor from one charset to the other in its initial state, or
    // kNoConversion.
    iconv_t Get(const std::string& to, const std::string& from) {
        const auto [found, added] = FDescriptors.try_emplace({to, from}, kNoConversion);
        if (added)
            found->second = iconv_open(to.c_str(), from.c_str());
        else if (found->second != kNoConversion)
            iconv(found->second, nullptr, nullptr, nullptr, nullptr);
        return found->second;
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> FDescriptors;
};

iconv_t Descriptor(const std::string& to, const std::string& from) {
    thread_local TIconvCache cache;
    return cache.Get(to, from);
}

iconv_t DescriptorOrRaise(const std::string& to, const std::string& from) {
    const iconv_t cd = Descriptor(to, from);
    if (cd == kNoConversion) throw EEncodingError("No conversion from " + from + " to " + to + " is available");
    return cd;
}

size_t OneByte(std::string_view /*rest*/) {
    return 1;
}

size_t Utf8SequenceLength(std::string_view rest) {
    size_t length = 0;
    Utf8Decode(rest, length);
    return length;
}

// Runs cd over input. Where it cannot convert (a sequence it does not know,
// or one cut off by the end of input) it writes substitute and goes on after
// the skipLength(rest) bytes there, or stops for a cut-off sequence.
std::string Convert(iconv_t cd, std::string_view input, std::string_view substitute,
                    size_t (*skipLength)(std::string_view rest)) {
    std::string out;
    char buffer[4096];
    // One call of iconv into buffer, appended to out: 0, or the call's errno.
    const auto step = [&](char** in, size_t* inLeft) {
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        const bool failed = iconv(cd, in, inLeft, &to, &toLeft) == static_cast<size_t>(-1);
        const int error = failed ? errno : 0;
        out.append(buffer, static_cast<size_t>(to - buffer));
        return error;
    };
    auto* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        const int error = step(&in, &inLeft);
        if (error == 0 || error == E2BIG) continue;
        const size_t skip = error == EINVAL ? inLeft : skipLength({in, inLeft});
        in += skip;
        inLeft -= skip;
        out += substitute;
    }
    // The closing shift sequence of a stateful charset.
    while (step(nullptr, nullptr) == E2BIG) {
    }
    return out;
}

} // namespace

std::string CodePageCharset(uint32_t codePage) {
    switch (codePage) {
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    case 65000:
        return "UTF-7";
    case 65001:
        return "UTF-8";
    default:
        break;
    }
    if (codePage != 0) {
        std::string named = "CP" + std::to_string(codePage);
        if (Descriptor("UTF-8", named) != kNoConversion) return named;
    }
    return "CP" + std::to_string(SystemAnsiCodePage);
}

std::string CodePageToUtf8(std::string_view bytes, uint32_t codePage) {
    const std::string charset = CodePageCharset(codePage);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (charset == "UTF-8") return ValidUtf8(bytes);
    if (charset == "UTF-16LE") return Utf16LEBytesToUtf8(data, bytes.size());
    if (charset == "UTF-16BE") return Utf16BEBytesToUtf8(data, bytes.size());
    return Convert(DescriptorOrRaise("UTF-8", charset), bytes, "\uFFFD", OneByte);
}

std::string AnsiToUtf8(std::string_view bytes) {
    return CodePageToUtf8(bytes, SystemAnsiCodePage);
}

std::string Utf8ToAnsi(std::string_view text) {
    return Convert(DescriptorOrRaise(CodePageCharset(SystemAnsiCodePage), "UTF-8"), text, "?", Utf8SequenceLength);
}

} // namespace rtl
