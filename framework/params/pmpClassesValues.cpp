// The small value helpers: the three-valued state, streams and bytes,
// encodings, the UTF-8 decoder, time spans, paths, identifiers, hashes,
// colours and tick counts.

#include "framework/params/pmpClasses.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlUnicode.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <mutex>

// --- TStateEX ----------------------------------------------------------------------

TStateEX operator&(TStateEX A, TStateEX B) {
    if (A.Value == TStateEXEnum::unknown || B.Value == TStateEXEnum::unknown) return TStateEXEnum::unknown;
    return A.Value == TStateEXEnum::valid && B.Value == TStateEXEnum::valid ? TStateEXEnum::valid
                                                                            : TStateEXEnum::invalid;
}

TStateEX operator|(TStateEX A, TStateEX B) {
    if (A.Value == TStateEXEnum::unknown || B.Value == TStateEXEnum::unknown) return TStateEXEnum::unknown;
    return A.Value == TStateEXEnum::valid || B.Value == TStateEXEnum::valid ? TStateEXEnum::valid
                                                                            : TStateEXEnum::invalid;
}

std::string TStateEX::ToString() const {
    switch (Value) {
    case TStateEXEnum::invalid:
        return "invalid";
    case TStateEXEnum::valid:
        return "valid";
    case TStateEXEnum::unknown:
        break;
    }
    return "Unknown";
}

// --- streams and bytes -----------------------------------------------------------------

Byte* TMemoryStreamHelper::SOD(TMemoryStream& Self) {
    return static_cast<Byte*>(Self.Memory());
}

Byte* TMemoryStreamHelper::EOD(TMemoryStream& Self) {
    return SOD(Self) + Self.Size();
}

TBytes TMemoryStreamHelper::Detach(TMemoryStream& Self) {
    TBytes data = AsArray(Self);
    Self.Clear();
    return data;
}

TBytes TMemoryStreamHelper::AsArray(TMemoryStream& Self) {
    if (Self.Size() == 0) return {};
    return TBytes(SOD(Self), EOD(Self));
}

std::string TMemoryStreamHelper::AsUTF8(TMemoryStream& Self) {
    if (Self.Size() == 0) return {};
    return std::string(reinterpret_cast<const char*>(SOD(Self)), static_cast<size_t>(Self.Size()));
}

std::string TMemoryStreamHelper::AsString(TMemoryStream& Self, bool IsUnicode) {
    if (Self.Size() == 0) return {};
    if (IsUnicode) return rtl::Utf16LEBytesToUtf8(SOD(Self), static_cast<size_t>(Self.Size()));
    return kvUtils::StringOfUTF8(SOD(Self), Self.Size());
}

namespace {

// A pointer stream that also writes, within the memory it was given.
class TWritablePointerStream : public TPointerStream {
public:
    using TPointerStream::TPointerStream;
    std::string ClassName() const override { return "TPointerStream"; }

    using TStream::Write;
    int32_t Write(const void* Buffer, int32_t Count) override {
        if (Count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
        const auto count = static_cast<int32_t>(std::min<int64_t>(Count, FSize - FPosition));
        std::memcpy(FMemory + FPosition, Buffer, static_cast<size_t>(count));
        FPosition += count;
        return count;
    }
};

} // namespace

std::unique_ptr<TPointerStream> TPointerStreamHelper::Create(TBytes& Bytes) {
    return rtl::New<TWritablePointerStream>(Bytes.empty() ? nullptr : Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

void TBytesHelper::SaveToFile(const TBytes& Self, const std::string& FileName) {
    TFileStream file(FileName, fmCreate);
    if (!Self.empty()) file.WriteBuffer(Self.data(), static_cast<int64_t>(Self.size()));
}

TBytes TStringBuilderHelper::ToBytes(std::string_view Self, bool UTF8) {
    if (Self.empty()) return {};
    if (UTF8) return TBytes(Self.begin(), Self.end());
    return rtl::Utf8ToUtf16LEBytes(Self);
}

// --- encodings -----------------------------------------------------------------------------

namespace {

uint32_t CodePageOf(TEncoding Encoding) {
    switch (Encoding) {
    case TEncoding::UTF16LE:
        return 1200;
    case TEncoding::UTF16BE:
        return 1201;
    case TEncoding::ANSI:
        return 0; // the system ANSI code page
    case TEncoding::Default:
    case TEncoding::UTF8:
        break;
    }
    return 65001;
}

} // namespace

std::string TEncodingHelper::GetString(TEncoding Self, const Byte* Bytes, Int64 Length) {
    if (Length <= 0 || Bytes == nullptr) return {};
    return kvUtils::StringOf(Bytes, Length, CodePageOf(Self));
}

std::string TEncodingHelper::GetString(TEncoding Self, const TBytes& Bytes) {
    const auto zero = std::find(Bytes.begin(), Bytes.end(), Byte{0});
    return GetString(Self, Bytes.data(), zero - Bytes.begin());
}

std::u16string TEncodingHelper::GetStringW(TEncoding Self, const Byte* Bytes, Int64 Length) {
    return rtl::Utf8ToUtf16(GetString(Self, Bytes, Length));
}

TBytes TEncodingHelper::GetBytes(TEncoding Self, std::string_view Text) {
    switch (Self) {
    case TEncoding::UTF16LE:
        return rtl::Utf8ToUtf16LEBytes(Text);
    case TEncoding::UTF16BE:
        return rtl::Utf8ToUtf16BEBytes(Text);
    case TEncoding::ANSI: {
        const std::string ansi = rtl::Utf8ToAnsi(Text);
        return TBytes(ansi.begin(), ansi.end());
    }
    case TEncoding::Default:
    case TEncoding::UTF8:
        break;
    }
    return TBytes(Text.begin(), Text.end());
}

TBytes TEncodingHelper::GetBytesOf(TEncoding Self, const char16_t* Chars, Int64 Count) {
    if (Count <= 0 || Chars == nullptr) return {};
    return GetBytes(Self, rtl::Utf16ToUtf8(std::u16string_view(Chars, static_cast<size_t>(Count))));
}

std::u16string PUtf8Tostring(const Byte* Bytes, Int64 Length) {
    std::u16string out;
    if (Bytes == nullptr || Length <= 0) return out;
    out.reserve(static_cast<size_t>(Length));
    const auto size = static_cast<size_t>(Length);
    size_t i = 0;
    while (i < size) {
        const Byte lead = Bytes[i];
        size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        }
        // A byte that starts no sequence, or a sequence the data cuts off.
        if (length == 0 || i + length > size) {
            out.push_back(u'\uFFFD');
            i += length == 0 ? 1 : size - i;
            continue;
        }
        for (size_t k = 1; k < length; ++k)
            code = (code << 6) | (Bytes[i + k] & 0x3F);
        i += length;
        if (code < 0x10000) {
            out.push_back(static_cast<char16_t>(code));
        } else if (code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(u'\uFFFD');
        }
    }
    return out;
}

// --- time spans, paths and URLs ---------------------------------------------------------------

std::string TTimeSpanHelper::ToStringEX(TTimeSpan Self) {
    constexpr Int64 TicksPerMs = 10000;
    constexpr Int64 TicksPerSecond = 1000 * TicksPerMs;
    constexpr Int64 TicksPerDay = 86400 * TicksPerSecond;
    const Int64 ticks = Self.count();
    const Int64 days = ticks / TicksPerDay;
    Int64 rest = ticks - days * TicksPerDay;
    if (rest < 0) rest = -rest;
    const Int64 seconds = rest / TicksPerSecond;
    const Int64 ms = rest / TicksPerMs % 1000;
    std::string text = days != 0 ? rtl::IntToStr(days) + "." : "";
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    text += clock;
    if (ms != 0) {
        std::snprintf(clock, sizeof clock, ".%04lld", static_cast<long long>(ms));
        text += clock;
    }
    return text;
}

namespace {

bool IsPathDelimiter(char C) {
    return C == '/' || C == '\\';
}

bool IsRooted(std::string_view Path) {
    return (!Path.empty() && IsPathDelimiter(Path[0])) ||
           (Path.size() >= 2 && Path[1] == ':' && ((Path[0] | 0x20) >= 'a' && (Path[0] | 0x20) <= 'z'));
}

bool HasInvalidPathChars(std::string_view Path) {
    for (const char c : Path)
        if (static_cast<unsigned char>(c) < 32 || c == '"' || c == '<' || c == '>' || c == '|') return true;
    return false;
}

} // namespace

std::string TPathHelper::CombineEx(const std::vector<std::string>& Parts, bool Validate) {
    std::string path;
    for (const std::string& part : Parts) {
        if (part.empty()) continue;
        if (Validate && HasInvalidPathChars(part)) throw EArgumentException("Illegal characters in path");
        if (path.empty() || IsRooted(part)) {
            path = part;
        } else {
            if (!IsPathDelimiter(path.back())) path += '/';
            path += part;
        }
    }
    return path;
}

std::string TURIHelper::CombineEx(const std::vector<std::string>& Parts) {
    std::string uri;
    for (const std::string& part : Parts) {
        if (part.empty()) continue;
        if (!uri.empty() && uri.back() != '/') uri += '/';
        uri += part;
    }
    return uri;
}

// --- identifiers --------------------------------------------------------------------------

namespace {

// The text without "-", "{" and "}", read as a whole decimal number.
template <typename T> T UuidNumber(const uuid& Text) {
    std::string digits;
    for (const char c : Text)
        if (c != '-' && c != '{' && c != '}') digits += c;
    T value = 0;
    const char* first = digits.data();
    if (!digits.empty() && digits[0] == '+') ++first;
    const auto [end, error] = std::from_chars(first, digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

} // namespace

Integer TuuidHelper::AsInteger(const uuid& Self) {
    return UuidNumber<Integer>(Self);
}

Int64 TuuidHelper::AsInt64(const uuid& Self) {
    return UuidNumber<Int64>(Self);
}

uuid TuuidHelper::Form(UInt64 Value) {
    return "00000000-0000-0000-" + rtl::IntToHex(static_cast<UInt64>(Value >> 48), 4) + "-" +
           rtl::IntToHex(static_cast<UInt64>(Value & 0xFFFFFFFFFFFFull), 12);
}

namespace pmpClasses {

std::string TextToGuid(std::string_view Text) {
    return rtl::GUIDToString(rtl::StringToGUID(Text));
}

Int64 HashFNV1a64(std::string_view Text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const Byte b : rtl::Utf8ToUtf16LEBytes(Text)) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return static_cast<Int64>(hash);
}

// --- colours and ticks ------------------------------------------------------------------------

namespace {

// The classic default scheme, as RGB, by system colour index.
constexpr Cardinal DefaultSystemColors[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

Integer DefaultSystemColor(Integer Index) {
    if (Index < 0 || Index >= static_cast<Integer>(std::size(DefaultSystemColors))) return 0;
    const Cardinal rgb = DefaultSystemColors[Index];
    // Stored colours keep the BGR order.
    return static_cast<Integer>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

std::mutex ResolverLock;
TSystemColorResolver& Resolver() {
    static TSystemColorResolver resolver;
    return resolver;
}

Integer ColorToRGB(TWebColor Color) {
    if ((static_cast<Cardinal>(Color) & 0xFF000000u) != 0xFF000000u) return Color;
    const Integer index = Color & 0xFF;
    TSystemColorResolver resolver;
    {
        std::lock_guard lock(ResolverLock);
        resolver = Resolver();
    }
    return resolver ? resolver(index) : DefaultSystemColor(index);
}

} // namespace

void SetSystemColorResolver(TSystemColorResolver AResolver) {
    std::lock_guard lock(ResolverLock);
    Resolver() = std::move(AResolver);
}

Tick64 GetTickCount64() {
    using namespace std::chrono;
    return static_cast<Tick64>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace pmpClasses

void TWebColorHelper::Decode(TWebColor Self, Byte& R, Byte& G, Byte& B) {
    const auto rgb = static_cast<Cardinal>(pmpClasses::ColorToRGB(Self));
    R = static_cast<Byte>(rgb & 0xFF);
    G = static_cast<Byte>((rgb >> 8) & 0xFF);
    B = static_cast<Byte>((rgb >> 16) & 0xFF);
}

std::string TWebColorHelper::ToHex(TWebColor Self, std::string_view Prefix) {
    Byte r = 0, g = 0, b = 0;
    Decode(Self, r, g, b);
    return std::string(Prefix) + rtl::IntToHex(static_cast<Integer>(r), 2) + rtl::IntToHex(static_cast<Integer>(g), 2) +
           rtl::IntToHex(static_cast<Integer>(b), 2);
}
