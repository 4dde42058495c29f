#pragma once

// Small value helpers: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpClassesContainers.h"

// --- small value helpers -------------------------------------------------------------------

// A three-valued state; a new one is unknown.
enum class TStateEXEnum : int { invalid, valid, unknown };

struct TStateEX {
    TStateEXEnum Value = TStateEXEnum::unknown;

    TStateEX() = default;
    TStateEX(TStateEXEnum AValue) : Value(AValue) {}
    // True gives valid, false invalid.
    TStateEX(bool AValue) : Value(AValue ? TStateEXEnum::valid : TStateEXEnum::invalid) {}

    operator TStateEXEnum() const { return Value; }
    // True only for valid.
    bool AsBoolean() const { return Value == TStateEXEnum::valid; }
    explicit operator bool() const { return AsBoolean(); }

    // unknown when either is unknown; else valid when both (either) are valid; else invalid.
    friend TStateEX operator&(TStateEX A, TStateEX B);
    friend TStateEX operator|(TStateEX A, TStateEX B);
    friend bool operator==(TStateEX A, TStateEX B) { return A.Value == B.Value; }

    // "invalid", "valid" or "Unknown".
    std::string ToString() const;
};

// Conveniences on a Boolean variable.
struct TBooleanHelperEx {
    static bool Create(bool Value) { return Value; }
    static bool InitFalse(bool& Self) { return Self = false; }
    static bool InitTrue(bool& Self) { return Self = true; }
    static bool Andi(bool& Self, bool Value) { return Self = Self && Value; }
    // Only when Check: Self := Self and Value.
    static bool Andi(bool& Self, bool Check, bool Value) { return Check ? Andi(Self, Value) : Self; }
    static bool Ori(bool& Self, bool Value) { return Self = Self || Value; }
    static bool Ori(bool& Self, bool Check, bool Value) { return Check ? Ori(Self, Value) : Self; }
    static bool Toggle(bool& Self) { return Self = !Self; }
    // "true" or "false".
    static std::string Format(bool Self) { return Self ? "true" : "false"; }
    // TrueText when true, else the empty text.
    static std::string Format(bool Self, std::string_view TrueText) { return Self ? std::string(TrueText) : ""; }
    static std::string Format(bool Self, std::string_view TrueText, std::string_view FalseText) {
        return std::string(Self ? TrueText : FalseText);
    }
};

struct TMemoryStreamHelper {
    // The start of the stream's memory and the byte just past its end.
    static Byte* SOD(TMemoryStream& Self);
    static Byte* EOD(TMemoryStream& Self);
    // Hands the content to the caller and leaves the stream empty.
    static TBytes Detach(TMemoryStream& Self);
    static TBytes AsArray(TMemoryStream& Self);
    // The raw bytes as a string.
    static std::string AsUTF8(TMemoryStream& Self);
    // The whole content decoded as UTF-16LE (IsUnicode) or UTF-8.
    static std::string AsString(TMemoryStream& Self, bool IsUnicode);
};

struct TPointerStreamHelper {
    // A stream that reads and writes the array's memory in place; the array
    // must outlive it and keep its length.
    static std::unique_ptr<TPointerStream> Create(TBytes& Bytes);
};

struct TBytesHelper {
    // Creates or overwrites the file with the bytes.
    static void SaveToFile(const TBytes& Self, const std::string& FileName);
};

struct TStringBuilderHelper {
    // The text as UTF-8, or as UTF-16LE without a byte-order mark.
    static TBytes ToBytes(std::string_view Self, bool UTF8);
};

// Text of an encoding to and from bytes. Default and UTF8 are UTF-8, ANSI the
// system ANSI code page; no byte-order mark is read or written.
struct TEncodingHelper {
    static std::string GetString(TEncoding Self, const Byte* Bytes, Int64 Length);
    // Up to the first zero byte.
    static std::string GetString(TEncoding Self, const TBytes& Bytes);
    // Into UTF-16 units; empty for length 0.
    static std::u16string GetStringW(TEncoding Self, const Byte* Bytes, Int64 Length);
    static TBytes GetBytes(TEncoding Self, std::string_view Text);
    static TBytes GetBytesOf(TEncoding Self, const char16_t* Chars, Int64 Count);
};

// UTF-8 bytes to UTF-16 units, by the lead bytes alone (continuation bytes are
// taken as they come). A byte that starts no sequence, a sequence cut off by
// the end of the data and a code point above U+10FFFF each give U+FFFD;
// nothing past Length is read.
std::u16string PUtf8Tostring(const Byte* Bytes, Int64 Length);

// A span of 100-nanosecond ticks, as the old time spans counted.
using TTimeSpan = std::chrono::duration<Int64, std::ratio<1, 10000000>>;

struct TTimeSpanHelper {
    // "[d.]hh:mm:ss[.zzzz]": the whole days (with the span's sign) and "."
    // only when not 0, the milliseconds in four digits only when not 0.
    static std::string ToStringEX(TTimeSpan Self);
};

struct TPathHelper {
    // The non-empty parts joined with "/" where needed; a rooted part replaces
    // what came before. With Validate, a part holding a character that paths
    // may not hold (control characters, ", <, >, |) raises EArgumentException.
    static std::string CombineEx(const std::vector<std::string>& Parts, bool Validate);
};

struct TURIHelper {
    // The non-empty parts appended with "/" between unless the text so far
    // ends with one.
    static std::string CombineEx(const std::vector<std::string>& Parts);
};

using uuid = std::string;
using gint = Int64;
using Tick64 = UInt64;
// A colour of the BGR form files keep; a value with the high byte FF names a
// system colour by its index in the low byte.
using TWebColor = Integer;
// 0xAARRGGBB.
using TAlphaColor = Cardinal;

struct TuuidHelper {
    // Empty or exactly "0".
    static bool IsZero(const uuid& Self) { return Self.empty() || Self == "0"; }
    // The text without "-", "{" and "}" read as a decimal number; 0 when it is none.
    static Integer AsInteger(const uuid& Self);
    static Int64 AsInt64(const uuid& Self);
    // "00000000-0000-0000-" + the top 16 bits in 4 hex digits + "-" + the low 48 in 12.
    static uuid Form(UInt64 Value);
};

struct TgintHelper {
    static uuid AsUID(gint Self) { return TuuidHelper::Form(static_cast<UInt64>(Self)); }
};

namespace pmpClasses {

// The text parsed as a braced GUID and written back in upper case; text that
// is no GUID raises EConvertError.
std::string TextToGuid(std::string_view Text);

// FNV-1a, 64 bits, over the text's UTF-16LE bytes (the codes of the error
// envelope), taken as a signed integer.
Int64 HashFNV1a64(std::string_view Text);

// The RGB value of a system colour (its index 0 .. 30). The default answers the
// classic default scheme; the UI toolkit installs one that asks the desktop.
using TSystemColorResolver = std::function<Integer(Integer Index)>;
void SetSystemColorResolver(TSystemColorResolver Resolver);

// Milliseconds of a monotonic clock.
Tick64 GetTickCount64();

} // namespace pmpClasses

struct HashStringHelper {
    static Int64 Hash(std::string_view Self) { return pmpClasses::HashFNV1a64(Self); }
};

struct TWebColorHelper {
    // The colour resolved to red, green and blue (a system colour through the
    // system's current colours).
    static void Decode(TWebColor Self, Byte& R, Byte& G, Byte& B);
    // Prefix and RRGGBB in upper-case hex.
    static std::string ToHex(TWebColor Self, std::string_view Prefix);
};

struct TAlphaColorHelper {
    // Red in the lowest byte, then green, then blue; alpha dropped.
    static Integer ToRGB(TAlphaColor Self) {
        return static_cast<Integer>(((Self >> 16) & 0xFF) | (Self & 0xFF00) | ((Self & 0xFF) << 16));
    }
};

struct Tick64Helper {
    static void Hit(Tick64& Self) { Self = pmpClasses::GetTickCount64(); }
    // More than Age milliseconds have passed since the stored tick count.
    static bool Expierd(Tick64 Self, UInt64 Age) { return pmpClasses::GetTickCount64() - Self > Age; }
};

// On any size with cx and cy.
struct TSizeHelper {
    template <typename S> static Integer IncWidth(S& Self, Integer Value) {
        Self.cx += Value;
        return Value;
    }
    template <typename S> static Integer IncHeight(S& Self, Integer Value) {
        Self.cy += Value;
        return Value;
    }
};
