#pragma once

// The general toolbox of the system.
//
// - Values and text (pmpUtils.cpp): the pmu class functions (fixed masks,
//   value-to-text and value-to-JSON rules, number tests, splitting, GUID and
//   epoch texts, periods, the generic StrTo family) and the free functions
//   Coalesce, IIF, XBool, CoalesceLONA, Overlapped, SafeDivide, SafeRate.
//   Their texts (dates as Unix seconds, Booleans as "true"/"false") are the
//   system's wire forms.
// - Random numbers and hashes (pmpUtilsRandom.cpp): xoshiro256** with one
//   generator per thread, MurmurHash3 x64 128, the memory estimate of an object
//   graph, a short precise sleep.
// - Paths, logs, files and compression (pmpUtilsFiles.cpp): the maker's
//   folders, day log files in UTF-16LE, whole-file reads and writes, zlib, gzip
//   and zip in memory.
//
// Text is UTF-8; positions and counts given to pmu count UTF-16 code units,
// 1-based, as everywhere in the system.

#include "base/commons/kvDON.h"
#include "base/commons/kvStreamUtils.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/rtl/rtlVariant.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

enum TSubTypeKind : int { stkNone, stkBoolean, stkDate, stkTime, stkDatetime, stkCurrency };

// Gives a field its outside name (JSON members, table columns).
class NameAttribute : public TCustomAttribute {
public:
    explicit NameAttribute(std::string AName) : FName(std::move(AName)) {}
    const std::string& Name() const { return FName; }

private:
    std::string FName;
};

// Names the privilege a field or type requires.
class PrivilegeAttribute : public TCustomAttribute {
public:
    explicit PrivilegeAttribute(std::string AName) : FName(std::move(AName)) {}
    const std::string& Name() const { return FName; }

private:
    std::string FName;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Failures of zlib while packing (unpacking raises EZDecompressionError).
RTL_DECLARE_EXCEPTION(EZCompressionError, EZLibError);

// --- random numbers ------------------------------------------------------------------

// The published xoshiro256** generator. A record used directly belongs to one
// thread at a time; GetThreadRandom gives each thread its own.
struct TXoshiro256SS {
    uint64_t S[4] = {};

    // One SplitMix64 step: X advances by the golden-ratio increment and the
    // result is the mix of the new X.
    static uint64_t SplitMix64(uint64_t& X);
    // The four state words are four successive SplitMix64 results from X.
    void Seed(uint64_t X);
    // Seeds from the milliseconds since start, the thread and the record's own
    // address, so that two threads seeded in the same millisecond differ.
    void Seed();
    uint64_t Next();
    uint32_t NextUInt32(); // the upper 32 bits of Next
    double NextDouble();   // [0, 1)
    float NextSingle();    // [0, 1)
    // Low when Low >= High; otherwise a number in [Low, High], both ends included.
    Integer NextRange(Integer Low, Integer High);
};
using PTXoshiro256SS = TXoshiro256SS*;

// --- pmu --------------------------------------------------------------------------------

class pmu {
public:
    pmu() = delete;

    // The full path of the running program; its folder with a trailing "/".
    static std::string ExeName();
    static std::string ExePath();

    // Occurrences of Ch; within positions First to Last (1-based, inclusive).
    static Integer CharCount(std::string_view Text, char32_t Ch);
    static Integer CharCount(std::string_view Text, char32_t Ch, Integer First, Integer Last);
    static std::vector<Integer> CharPoses(std::string_view Text, char32_t Ch);
    static std::vector<Integer> CharPoses(std::string_view Text, char32_t Ch, Integer First, Integer Last);
    // The pieces between occurrences of Ch (n occurrences give n + 1 pieces);
    // nothing for an empty text. The second form splits the Count characters
    // from position Start.
    static std::vector<std::string> Split(std::string_view Text, char32_t Ch);
    static std::vector<std::string> Split(std::string_view Text, char32_t Ch, Integer Start, Integer Count);

    // A sign or digit, then digits only (a lone sign counts).
    static bool StrIsInteger(std::string_view Text);
    // 12, -1.5, .5, 1e5 and 1E+5 are numbers; 1., 1e, 1.2.3, +-1 and 1,5 are not.
    static bool StrIsNumber(std::string_view Text);
    // "NS.Name"; Name when NS is empty; empty when Name is.
    static std::string ConcatNS(std::string_view NS, std::string_view Name);
    // 1, T, Y (any case) are True, 0, F, N False; any other first character
    // (and an empty text) gives Default.
    static bool AsBoolean(std::string_view Text, bool Default);

    // The display form of a value: dates "yyyy-mm-dd", times "hh:nn",
    // date-times "yyyy-mm-dd hh:nn", amounts and numbers with thousands
    // separators, negatives in parentheses, zero as empty text.
    static std::string AsString(const TValue& Value);
    // The text of one Format argument.
    static std::string AsString(const FormatArg& Value);
    // The storage form: Booleans "true"/"false", dates as Unix seconds of the
    // value taken as UTC (ISO texts with ISODate), numbers in the general form.
    static std::string ValueToString(const TValue& Value, bool ISODate);
    static std::vector<std::string> ValueToString(const std::vector<TValue>& Values, bool ISODate);
    // A new JSON node for the value; text that starts with "[" or "{" and
    // parses becomes that JSON; an empty text gives null.
    static std::unique_ptr<TDON_Value> CreateJsonValue(const TValue& Value);
    // Value := the member Name of Json read by Value's own kind.
    static void UpdateValue(TValue& Value, std::string_view Name, const TDON_Value* Json);
    // 0, 0.0, empty text, nil, an empty array; never a record or a variant.
    static bool IsValueDefault(const TValue& Value);
    static bool IsValueDefault(const std::vector<TValue>& Values); // all (true when empty)
    static bool IsAnyDefault(const std::vector<TValue>& Values);   // at least one

    static Int64 SumArr(const std::vector<Integer>& Values);
    static Currency SumArr(const std::vector<Currency>& Values);
    // Every character of Chars removed, or replaced by Replacement unless that is 0.
    static std::string RemoveChars(std::string_view Text, const TCharSet& Chars, char32_t Replacement);

    // New GUIDs in lower case: braced, dashed, or 32 digits.
    static std::string CreateGuid();
    static std::string CreateUUID();
    static std::string CreateUUIDText();
    // The GUID in upper-case dashed form without braces.
    static std::string GuidToUUID(std::string_view Guid);
    // Lower-cased, "-", "{" and "}" removed, regrouped 8-4-4-4-12.
    static std::string FixUUID(std::string_view Text);

    static Int64 DateTimeToUnixMs(TDateTime Value, bool InputIsUTC);
    static TDateTime UnixMsToDateTime(Int64 MilliSeconds, bool ReturnUTC);
    static Int64 CurrentEpoch();
    static std::string CurrentEpochText();
    static std::string CurrentEpochHex();

    // "1D:01H:01M:01S", "01H:02M:05S", "59S".
    static std::string FormatPeriod(Int64 Seconds);
    static std::string FormatPeriod(TDateTime From, TDateTime To);

    static std::string Format(bool Value);     // "true" / "false"
    static std::string Format(Currency Value); // "#,###0.##", negatives in parentheses, zero empty
    static std::string Format(double Value);   // the same with sixteen optional decimals
    static std::string Format(const char*) = delete;
    static std::string FormatDate(TDateTime Value); // "yyyy-mm-dd"
    static std::string FormatTime(TDateTime Value); // "hh:mm:ss"
    static std::string Format(TDateTime Value, bool Time, bool Seconds);

    // An event that calls Proc.
    static TNotifyEvent MakeEvent(std::function<void(TObject*)> Proc) { return Proc; }

    // Draws from the calling thread's generator.
    static uint64_t Random();
    static uint32_t RandUInt32();
    static double RandDouble();
    static float RandSingle();
    static Integer RandRange(Integer Low, Integer High);

    // Text to a value of T (Default for an empty text and for text that does
    // not read); see the source for the rule of each kind.
    template <typename T> static T StrTo(std::string_view Text, const T& Default);
    // "{1,2,3}", "[1,2,3]" or "1,2,3" to elements; "", "{}", "[]" give none.
    template <typename T> static std::vector<T> StrToArray(std::string_view Text);
    // "{a,b,c}"; an empty array gives empty text.
    template <typename T> static std::string ArrayToText(const std::vector<T>& Values);

private:
    static Int64 StrToInt64Value(std::string_view Text, Int64 Default);
    static bool StrToBooleanValue(std::string_view Text);
    static TDateTime StrToDateValue(std::string_view Text, TDateTime Default);
    static double StrToFloatValue(std::string_view Text, double Default);
    static Currency StrToCurrencyValue(std::string_view Text, Currency Default);
    static std::string ArrayElementText(const TValue& Value);
};

// --- free functions ---------------------------------------------------------------------

namespace pmpUtils {

// The first element that differs from T{} (empty text, nullptr, 0), else T{}.
template <typename T> T Coalesce(std::span<const T> Values) {
    for (const T& value : Values)
        if (value != T{}) return value;
    return T{};
}
template <typename T> T Coalesce(std::initializer_list<T> Values) {
    return Coalesce(std::span<const T>(Values.begin(), Values.size()));
}
// True when any element is True.
bool Coalesce(std::span<const bool> Values);
inline bool Coalesce(std::initializer_list<bool> Values) {
    return Coalesce(std::span<const bool>(Values.begin(), Values.size()));
}
// The opposite of Value when any element differs from it, else Value.
bool Coalesce(std::span<const bool> Values, bool Value);
inline bool Coalesce(std::initializer_list<bool> Values, bool Value) {
    return Coalesce(std::span<const bool>(Values.begin(), Values.size()), Value);
}
// Both True and False are present.
bool XBool(std::span<const bool> Values);
inline bool XBool(std::initializer_list<bool> Values) {
    return XBool(std::span<const bool>(Values.begin(), Values.size()));
}
// At least one but not all elements are True.
bool CoalesceLONA(std::span<const bool> Values);
inline bool CoalesceLONA(std::initializer_list<bool> Values) {
    return CoalesceLONA(std::span<const bool>(Values.begin(), Values.size()));
}

template <typename T> T IIF(bool Condition, const T& A, const T& B) {
    return Condition ? A : B;
}
inline std::string IIF(bool Condition, std::string_view A, std::string_view B) {
    return std::string(Condition ? A : B);
}

// Some element of A equals some element of B.
bool Overlapped(const std::vector<std::string>& A, const std::vector<std::string>& B);
bool Overlapped(const std::vector<Integer>& A, const std::vector<Integer>& B);

// 0 when the divisor is 0.
double SafeDivide(double A, double B);
double SafeDivide(Currency A, Currency B);
double SafeDivide(double A, double B, double C); // A * B / C
// A * 100 / B to four decimals (nearest), then cut toward zero to two: 1, 3
// gives 33.33 and 2, 3 gives 66.66; 0 when B is 0.
Currency SafeRate(Currency A, Currency B);

template <typename T> void SafeFreeAndNil(std::unique_ptr<T>& Object) {
    Object.reset();
}

// Type kinds.
bool IsBoolean(const TTypeInfo* Type);
bool IsDatetime(const TTypeInfo* Type); // TDateTime, TDate or TTime
bool IsRecord(const TTypeInfo* Type);
TSubTypeKind SubType(const TTypeInfo* Type);
// The field's NameAttribute, else its own name.
std::string AttName(const TRttiField& Field);
// The PrivilegeAttribute's name, empty when none.
std::string Privilege(const TRttiField& Field);
std::string Privilege(const TRttiType& Type);

// --- random numbers and hashes (pmpUtilsRandom.cpp) ---

// The calling thread's generator, seeded on its first use in the thread.
PTXoshiro256SS GetThreadRandom();
// MurmurHash3 x64 128 with seed 0: the second 64-bit half, then the first,
// as 32 upper-case hexadecimal digits.
std::string MurmurHash3_128(const TBytes& Bytes);
std::string MurmurHash3_128(const void* Data, size_t Size);
// The published MurmurHash3_x64_128 with a seed: Out[0] is the first half
// (h1), Out[1] the second (h2).
void MurmurHash3_x64_128(const void* Data, size_t Size, uint32_t Seed, uint64_t (&Out)[2]);
// An estimate of the bytes held by the object and what it references,
// walking the field descriptions registered for the classes (rtlRtti).
Int64 DeepSizeOf(const TObject* Object);
// Waits that many microseconds, spinning (and yielding) for precision.
void SleepMS(Int64 MicroSeconds);

// --- paths, logs, files and compression (pmpUtilsFiles.cpp) ---

// A program without a user (a service) sets it so that its logs go to the
// all-users folder. Set at start-up.
extern bool AppIsDaemon;
// A fixed base name for the log files; empty: the program's name.
extern std::string AppLogFileName;
// The zlib window bits: 15 (zlib format) or 31 (gzip format).
inline constexpr int GzipBits(bool Gzip) {
    return Gzip ? 31 : 15;
}

// The user's data folder ($XDG_DATA_HOME, else ~/.local/share), the all-users
// data folder (/var/lib) and the temporary folder ($TMPDIR, else /tmp).
std::string HomePath();
std::string PublicPath();
std::string TempPath();

// The program's file name without folder and extension.
std::string APPName();
std::string VQCompanyName(); // "Velqor"
// The public path and the maker's folder, with a trailing "/".
std::string VQPublicPath();
// The file name without folder and extension ("report.final" of
// "C:\a\report.final.pdf").
std::string ExtractFilePureName(std::string_view Path);

// The folder of the log files, with a trailing "/" (not created here).
std::string AppLogFolder();
// The name of the day's log file: LogName, else AppLogFileName, else the
// program's name, then "[yymmdd].log".
std::string AppLogName(std::string_view LogName, TDateTime Now);
// Queues "hhnnss;" + the message + CR LF to the day's log file; creates the
// folder first.
void LogAppMsg(std::string_view Message);
void LogAppMsg(std::string_view Format, std::initializer_list<FormatArg> Args);
void LogAppMsg(std::string_view Message, std::string_view LogName);

// Queues the text to be appended to the file by the pool's worker.
void AppendTextToFile(std::string_view Text, std::string_view FileName);
void AppendTextToFile(std::string_view Format, std::initializer_list<FormatArg> Args, std::string_view FileName);
// Appends the text and CR LF as UTF-16LE (no byte-order mark) at once,
// creating the folder and the file when missing.
void AppendToFile(std::string_view Text, std::string_view FileName);
// Create or overwrite the file with exactly these bytes.
void TextToFile(std::string_view Utf8Bytes, std::string_view FileName);
void TextToFile(const TBytes& Bytes, std::string_view FileName);
void TextToFile(const void* Data, size_t Count, std::string_view FileName);
// The text as UTF-16LE code units, no byte-order mark (the string form).
void TextToFileUtf16(std::string_view Text, std::string_view FileName);
// The file decoded as UTF-8, or as UTF-16LE; empty for a missing file.
std::string FileText(std::string_view FileName, bool UTF8);
// The whole file; empty for a missing one.
TBytes FileBytes(std::string_view FileName);

inline const uint8_t* IncPByte(const uint8_t* P, size_t Count = 1) {
    return P + Count;
}

// A zip archive in memory with one Deflate entry holding the text's UTF-8
// (entry name flagged UTF-8).
TBytes ZipString(std::string_view EntryName, std::string_view Text);
// The entry's content; empty when the archive or the entry cannot be read
// (also for sizes and offsets that lead outside the bytes, or a bad CRC).
std::string UnZipString(std::string_view EntryName, const TBytes& Archive);

// zlib (Gzip false) or gzip (Gzip true) streams; empty input gives empty
// output. A failure (corrupt or truncated input) clears Output and raises.
void CompressData(const void* Data, size_t Size, bool Gzip, TBytes& Output);
TBytes CompressData(const void* Data, size_t Size, bool Gzip);
TBytes CompressData(std::string_view Text, bool Gzip);
std::string CompressDataBase64(std::string_view Text, bool Gzip);
void DecompressData(const void* Data, size_t Size, bool Gzip, TBytes& Output);
TBytes DecompressData(const void* Data, size_t Size, bool Gzip);
std::string DecompressDataBase64(std::string_view Text, bool Gzip);

// The window bits that accept a zlib stream or a gzip member, told apart by
// their header.
inline constexpr int AnyHeaderBits = 15 + 32;
// Fills Buffer with up to Room bytes of input; answers how many, 0 at the end.
using TInflateSource = std::function<Integer(Byte* Buffer, Integer Room)>;
// Takes one piece of inflated output.
using TInflateSink = std::function<void(const Byte* Data, Integer Count)>;
// Inflates the compressed stream that Source hands in (window bits as zlib
// takes them: GzipBits or AnyHeaderBits) and passes the output to Sink in
// pieces of at most OutChunk bytes; input after the stream's end is not read
// on. Input that ends before the stream does, or that zlib refuses, raises
// EZDecompressionError; the pieces passed before stay passed.
void InflateData(int WindowBits, const TInflateSource& Source, const TInflateSink& Sink, Integer OutChunk);

} // namespace pmpUtils

// --- the generic conversions ----------------------------------------------------------------

template <typename T> T pmu::StrTo(std::string_view Text, const T& Default) {
    using V = std::remove_cvref_t<T>;
    if (Text.empty()) return Default;
    if constexpr (std::is_same_v<V, bool>) {
        return StrToBooleanValue(Text);
    } else if constexpr (std::is_enum_v<V>) {
        Int64 ordinal = 0;
        return rtl::TryStrToInt64(Text, ordinal) ? static_cast<V>(ordinal) : Default;
    } else if constexpr (std::is_integral_v<V>) {
        return static_cast<V>(StrToInt64Value(Text, static_cast<Int64>(Default)));
    } else if constexpr (std::is_same_v<V, TDateTime>) {
        return StrToDateValue(Text, Default);
    } else if constexpr (std::is_same_v<V, Currency>) {
        return StrToCurrencyValue(Text, Default);
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<V>(StrToFloatValue(Text, static_cast<double>(Default)));
    } else if constexpr (std::is_same_v<V, Variant>) {
        return Variant(std::string(Text));
    } else {
        return V(Text);
    }
}

template <typename T> std::vector<T> pmu::StrToArray(std::string_view Text) {
    std::vector<T> result;
    if (Text.empty() || Text == "{}" || Text == "[]") return result;
    const bool bracketed = Text.front() == '[' || Text.front() == '{';
    const auto length = static_cast<Integer>(rtl::Utf16Length(Text));
    const std::vector<std::string> pieces = bracketed ? Split(Text, U',', 2, length - 2) : Split(Text, U',');
    result.reserve(pieces.size());
    for (const std::string& piece : pieces)
        result.push_back(StrTo<T>(piece, T{}));
    return result;
}

template <typename T> std::string pmu::ArrayToText(const std::vector<T>& Values) {
    if (Values.empty()) return {};
    std::string text = "{";
    for (size_t i = 0; i < Values.size(); ++i) {
        if (i > 0) text += ',';
        text += ArrayElementText(TValue::From(Values[i]));
    }
    return text + "}";
}
