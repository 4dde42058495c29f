#pragma once

// The base library's toolbox of free routines: text and strings; dates,
// times, command-line arguments and numbers; paths, URLs and files.
// Routines live in namespace kvUtils. Positions and lengths count UTF-16 code
// units on UTF-8 text, 1-based, as the rest of the system expects.

#include <string>
#include <string_view>

namespace kvUtils {

// ---------------------------------------------------------------------------
// Text and string routines (kvUtils.cpp)
// ---------------------------------------------------------------------------

} // namespace kvUtils

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// A set of characters over the code points 0..255 (one bit each). A character
// above U+00FF is never a member. Built from a list of characters or from UTF-8
// text ("\t ,;" or "äö"), both constexpr, so sets can be constants.
class TCharSet {
public:
    constexpr TCharSet() = default;
    constexpr TCharSet(std::initializer_list<char32_t> chars) {
        for (char32_t ch : chars)
            Include(ch);
    }
    // Every character of the UTF-8 text; a character above U+00FF is left out.
    constexpr explicit TCharSet(std::string_view utf8) {
        for (size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                Include(lead);
                ++i;
            } else if ((lead & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
                Include(((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu));
                i += 2;
            } else {
                ++i; // longer sequences hold characters above U+00FF
            }
        }
    }

    constexpr bool Contains(char32_t ch) const { return ch < 256 && (FBits[ch >> 6] >> (ch & 63)) & 1; }
    constexpr TCharSet& Include(char32_t ch) {
        if (ch < 256) FBits[ch >> 6] |= uint64_t{1} << (ch & 63);
        return *this;
    }
    constexpr TCharSet& Exclude(char32_t ch) {
        if (ch < 256) FBits[ch >> 6] &= ~(uint64_t{1} << (ch & 63));
        return *this;
    }
    constexpr bool Empty() const { return (FBits[0] | FBits[1] | FBits[2] | FBits[3]) == 0; }

    friend constexpr TCharSet operator+(TCharSet left, const TCharSet& right) {
        for (int i = 0; i < 4; ++i)
            left.FBits[i] |= right.FBits[i];
        return left;
    }
    friend constexpr bool operator==(const TCharSet&, const TCharSet&) = default;

private:
    uint64_t FBits[4] = {0, 0, 0, 0};
};

// Options of the two tokenizers. stsoKeepEmpty reports empty items;
// stsoGroupSeparators is accepted and has no effect.
enum TStrToStringsOption : int { stsoKeepEmpty, stsoGroupSeparators };
using TStrToStringsOptions = TSet<TStrToStringsOption>;

// Options of CollectStrings. Empty items never add a separator, so
// collectNulls changes nothing visible.
enum TCollectStringsOption : int { collectNulls, collectTrim };
using TCollectStringsOptions = TSet<TCollectStringsOption>;

// Options of variable replacement. Brackets inside a variable are always
// honoured; vrAllowBrackets is accepted and has no effect.
enum TVarOption : int { vrSmartLowerCase, vrPathValues, vrAllowBrackets };
using TVarOptions = TSet<TVarOption>;

// Options of AlignStr.
enum TAlignStrOption : int { alsLeft, alsRight, alsCut };
using TAlignStrOptions = TSet<TAlignStrOption>;

// Called per item; Index counts the reported items from 0. Resume comes in
// true; setting it false stops the scan.
using TStrToStringsCallbackProc = std::function<void(TObject* Sender, int32_t Index, std::string_view S, bool& Resume)>;
// As above, with the item's 1-based start and the position after its separator.
using TStrToStringsExCallbackProc = std::function<void(TObject* Sender, int32_t Index, int32_t CharIndex,
                                                       int32_t NextIndex, std::string_view S, bool& Resume)>;
// Asked for a variable that the value list does not hold; may set Value.
using TVarReplacesCallbackProc = std::function<void(TObject* Sender, const std::string& Name, std::string& Value)>;

namespace kvUtils {

// --- quoting and enclosing --------------------------------------------------

// Quote + S + Quote; Quote + Quote for empty S. A text that already starts with
// a double quote or an apostrophe only gets that quote appended when its last
// character is not the same quote.
std::string QuoteStr(std::string_view S, std::string_view Quote = "\"");
// Removes a leading Quote and a trailing one. Without Quote (empty or the text
// holding U+0000) a leading double quote or apostrophe is removed, and the same
// character at the end.
std::string DequoteStr(std::string_view S, std::string_view Quote = {});
// S with Open in front unless its first character equals Open, then Close at
// the end unless the last character equals Close. Empty for empty S.
std::string EncloseStr(std::string_view S, std::string_view Open, std::string_view Close);
// S without Open at its start and Close at its end, each compared with one
// character ignoring ASCII case.
std::string UncloseStr(std::string_view S, std::string_view Open, std::string_view Close);
// S without its last character when that character equals Ch.
std::string ExcludeTrailing(std::string_view S, std::string_view Ch);

// --- building and joining ---------------------------------------------------

std::string RepeatString(std::string_view S, int32_t Count);
// A + Delimiter + B, the delimiter only when A and B are both non-empty.
std::string ConcatString(std::string_view A, std::string_view Delimiter, std::string_view B);
std::string SpaceIf(std::string_view S);
std::string SpaceIf(std::string_view A, std::string_view B);
// S, or Default when S is empty.
std::string When(std::string_view S, std::string_view Default);
std::string When(bool Condition, std::string_view A, std::string_view B);
int32_t When(bool Condition, int32_t A, int32_t B);
// "true" or "false".
std::string When(bool Value);
std::string BooleanToStr(bool Value, std::string_view TrueText, std::string_view FalseText);
// The items joined by Separator, skipping empty ones (trimmed first with collectTrim).
std::string CollectStrings(const std::vector<std::string>& Items, std::string_view Separator,
                           TCollectStringsOptions Options = {});
std::string CollectStrings(const TStrings& Strings, std::string_view Separator, TCollectStringsOptions Options = {});
// All lines joined; Separator goes before a line whenever the result so far is
// not empty.
std::string StringsToString(const TStrings& Strings, std::string_view Separator);
// Pads S to Width with PadChar: alsRight pads on the left, alsLeft on the right,
// both centre S. A longer S is kept whole, or cut to Width with alsCut.
std::string AlignStr(std::string_view S, int32_t Width, TAlignStrOptions Options, char32_t PadChar = U' ');
// The GUID as 8-4-4-4-12 lower-case hex digits joined by Separator, no braces.
std::string UUIDToString(const TGUID& GUID, std::string_view Separator = "-");
std::string NewUUID(std::string_view Separator = "-");

// --- characters and look-ups ------------------------------------------------

bool HaveChar(std::string_view S, const TCharSet& Set);
// 1-based position of the first character of S in Set, 0 when none.
int32_t IndexOfChar(std::string_view S, const TCharSet& Set);
// The set of the characters; characters above U+00FF are left out.
TCharSet CharArrayToSet(const std::vector<char32_t>& Chars);
// The last character of S, or 0 for empty S.
char32_t LastChar(std::string_view S);
// CaseInsensitive compares the upper-case forms (Unicode simple mapping).
bool CharInArray(char32_t Ch, const std::vector<char32_t>& Chars, bool CaseInsensitive = false);
// Index of the first item equal to S (ignoring ASCII case when asked), -1 when none.
int32_t StrInArray(std::string_view S, const std::vector<std::string>& Items, bool CaseInsensitive = false);
bool IsStrInArray(std::string_view S, const std::vector<std::string>& Items, bool CaseInsensitive = false);
// Index of the first item that occurs in S at Position; MatchLength gets its
// length in UTF-16 units (0 with -1).
int32_t StrInArray(std::string_view S, int32_t Position, const std::vector<std::string>& Items, int32_t& MatchLength,
                   bool CaseInsensitive = false);
bool IsStrInArray(std::string_view S, int32_t Position, const std::vector<std::string>& Items, int32_t& MatchLength,
                  bool CaseInsensitive = false);
// True when Sub occurs in S at Position (case-sensitive); true for empty Sub.
bool CompareLeftStr(std::string_view S, std::string_view Sub, int32_t Position);
// True when A occurs inside B, ignoring ASCII case.
bool ContainsText(std::string_view A, std::string_view B);
// 1-based position of the last Sub in S, 0 when none; From bounds where the
// match may start.
int32_t ReversePos(std::string_view Sub, std::string_view S);
int32_t ReversePos(std::string_view Sub, std::string_view S, int32_t From);
// False when S holds an upper-case letter (Unicode), else true.
bool IsAllLowerCase(std::string_view S);

// --- sub-strings and splitting (positions 1-based, parts 0-based) -----------

// From 0 means 1, a negative From counts back from the end; To <= 0 counts
// back from the end. Copy(S, From, To - From + 1).
std::string SubStr(std::string_view S, int32_t From, int32_t To);
// Parts FromPart..ToPart of S split at Separator, with the separators between them.
std::string SubStr(std::string_view S, char32_t Separator, int32_t FromPart, int32_t ToPart);
// Part Index of S split at any character of Separators; -1 is the last part.
std::string SubStr(std::string_view S, const TCharSet& Separators, int32_t Index);
std::string SubStr(std::string_view S, char32_t Separator, int32_t Index);
// A plain char would otherwise pick the From/To form.
inline std::string SubStr(std::string_view S, char Separator, int32_t Index) {
    return SubStr(S, static_cast<char32_t>(static_cast<unsigned char>(Separator)), Index);
}
// Name := text before the first Delimiter, Value := text after it; without
// one, Name = S and Value is empty.
void SplitStr(std::string_view S, std::string_view Delimiter, std::string& Name, std::string& Value);
// The text before the first Delimiter (all of S without one). With Delete, S
// loses that text and the delimiter. Matching is always case-sensitive.
std::string FetchStr(std::string& S, std::string_view Delimiter, bool Delete = true, bool CaseSensitive = false);
// S cut at every Separator, byte for byte: n separators give n + 1 pieces,
// empty ones kept; S whole when Separator is empty.
std::vector<std::string> SplitAt(std::string_view S, std::string_view Separator);
inline std::vector<std::string> SplitAt(std::string_view S, char Separator) {
    return SplitAt(S, std::string_view(&Separator, 1));
}
// The words of S between characters of Separators; a run between quotes
// (" or ') keeps its separators and loses its quotes. Empty words are dropped.
std::vector<std::string> SplitQuotedWords(std::string_view S, std::string_view Separators);

// --- tokenizers ---------------------------------------------------------------

// Splits Content at characters of Separators that stand outside quotes. A
// character of Quotes opens a run that only the same character closes; quotes
// stay in the item. WhiteSpaces are skipped before each item. Returns the
// number of items reported. Raises "StrToStrings: CallBackProc is nil".
int32_t StrToStringsCallback(std::string_view Content, TObject* Sender, const TStrToStringsCallbackProc& Proc,
                             const TCharSet& Separators, const TCharSet& WhiteSpaces = {}, const TCharSet& Quotes = {},
                             TStrToStringsOptions Options = {});
// Appends every item, empty ones included, to Strings. Raises
// "StrToStrings: Strings is nil".
int32_t StrToStrings(std::string_view Content, TStrings* Strings, const TCharSet& Separators,
                     const TCharSet& WhiteSpaces = {}, const TCharSet& Quotes = {});
// Ready-made callbacks; Sender is the TStrings to append to. The dequoting one
// appends name=value with the value dequoted.
void StrToStringsCallbackProc(TObject* Sender, int32_t Index, std::string_view S, bool& Resume);
void StrToStringsDequoteCallbackProc(TObject* Sender, int32_t Index, std::string_view S, bool& Resume);

// The same over separator texts, tried in order at each position, starting at
// the 1-based FromIndex (0 means 1). MatchCount counts the separators met.
// Empty separator texts are ignored.
int32_t StrToStringsExCallback(std::string_view Content, int32_t FromIndex, TObject* Sender,
                               const std::vector<std::string>& Separators, int32_t& MatchCount,
                               const TStrToStringsExCallbackProc& Proc, const TCharSet& WhiteSpaces = {},
                               const TCharSet& Quotes = {}, TStrToStringsOptions Options = {});
int32_t StrToStringsEx(std::string_view Content, TStrings* Strings, const std::vector<std::string>& Separators,
                       const TCharSet& WhiteSpaces = {}, const TCharSet& Quotes = {});
// The first non-empty item from FromIndex: its text, start and the position
// after its separator. False when none is left.
bool StrScanTo(std::string_view Content, int32_t FromIndex, std::string& Token, int32_t& CharIndex, int32_t& NextIndex,
               int32_t& MatchCount, const std::vector<std::string>& Separators, const TCharSet& WhiteSpaces = {},
               const TCharSet& Quotes = {});

// --- variable replacement -----------------------------------------------------

// Replaces every variable (VarInit, a name, the one-character VarTerminator or,
// without one, the end of the name characters A-Z a-z 0-9 _ and VarChars) by
// the value that Values holds for its name, else by what Proc gives; an unknown
// one stays as written. A terminator of more than one character raises.
std::string VarReplace(std::string_view S, const TStrings* Values, std::string_view VarInit,
                       std::string_view VarTerminator, const TCharSet& VarChars, TVarOptions Options, TObject* Sender,
                       const TVarReplacesCallbackProc& Proc);
std::string VarReplace(std::string_view S, const TStrings* Values, TVarOptions Options = {},
                       std::string_view VarInit = "$", std::string_view VarTerminator = {},
                       const TCharSet& VarChars = {});
// Variables from the process environment (EnvironmentValues), then Proc.
std::string VarEnvReplace(std::string_view S, std::string_view VarInit, std::string_view VarTerminator,
                          const TCharSet& VarChars, TVarOptions Options, TObject* Sender,
                          const TVarReplacesCallbackProc& Proc);
std::string VarEnvReplace(std::string_view S, TVarOptions Options = {}, std::string_view VarInit = "$");

// --- escaping -------------------------------------------------------------------

// Writes Chars[k] as Escape + Escapes[k]. Arrays of different length raise
// "Chars and Escapes not identical".
std::string EscapeString(std::string_view S, std::string_view Escape, const std::vector<char32_t>& Chars,
                         const std::vector<std::string>& Escapes);
// The reverse; an Escape followed by none of the Escapes is kept.
std::string DescapeString(std::string_view S, std::string_view Escape, const std::vector<char32_t>& Chars,
                          const std::vector<std::string>& Escapes);
std::string EscapeCString(std::string_view S, char32_t Quote = U'"');
std::string DescapeCString(std::string_view S);
std::string EscapeJSONString(std::string_view S);
// EscapeJSONString, then every apostrophe as \'.
std::string EscapeJSONAttr(std::string_view S);
// & < > " and the apostrophe as character references.
std::string HTMLEncode(std::string_view S);
// Every UTF-8 byte except A-Z a-z 0-9 - . _ ~ as %XX.
std::string URLEncodeComponent(std::string_view S);

// --- booleans as text -------------------------------------------------------------

// Trimmed and lower-cased: "true", "on", "yes" or "1".
bool BooleanOf(std::string_view S);
// Default for empty S; else lower-cased, untrimmed: "true", "1", "on", "yes", "ok".
bool StrToBoolean(std::string_view S, bool Default = false);

// --- code pages and decoding ----------------------------------------------------------

// The iconv name of a code page: 1200 UTF-16LE, 1201 UTF-16BE, 65000 UTF-7,
// 65001 UTF-8, a Windows or DOS code page that iconv knows as CP<n>, and the
// system ANSI code page for any other number (0 included).
std::string CodePageEncoding(uint32_t CodePage);
// Count bytes decoded from CodePage to UTF-8; ill-formed input reads as U+FFFD.
std::string StringOf(const void* Data, int64_t Count, uint32_t CodePage);
std::string StringOf(const void* Data, int64_t Start, int64_t Count, uint32_t CodePage);
std::string StringOf(const TBytes& Bytes, uint32_t CodePage);
std::string StringOfUTF8(const void* Data, int64_t Count);
// Exactly these bytes, unconverted.
std::string UTF8StringOf(const void* Data, int64_t Count);
std::string UTF8StringOf(const TBytes& Bytes);

// --- UTF-8 byte strings (code points counted by their lead bytes) ------------------------

int32_t UTF8Length(std::string_view S);
// Code points Index..Index+Count-1 (1-based); empty when Index or Count is not
// positive or Index is past the last code point.
std::string UTF8Copy(std::string_view S, int32_t Index, int32_t Count);
// The byte length of the sequence that LeadByte starts: 1 to 4; 1 for a
// continuation or invalid byte.
int32_t UTF8CodepointSize(unsigned char LeadByte);

// --- hexadecimal, binary and bytes (hex output in upper case) ------------------------

// Two hex digits per source byte; returns Count.
int32_t BinToHex(const void* Src, char* Dst, int32_t Count);
// Up to Count digit pairs into bytes; stops at the first bad pair. Returns the
// bytes written.
int32_t HexToBin(const char* Src, void* Dst, int32_t Count);
std::string DataToHex(const void* Data, int32_t Count);
// The UTF-16LE bytes of S as hex (four digits per UTF-16 unit).
std::string StringToHex(std::string_view S);
// The reverse of StringToHex; bytes after a bad pair stay 0.
std::string HexToString(std::string_view S);
std::string BytesToHex(const TBytes& Bytes);
// A pair that is not hex raises EConvertError.
TBytes HexToBytes(std::string_view S);
std::string ByteToBinStr(uint8_t B);
// The bytes from the last to the first, eight bits each, joined by Separator.
std::string DataToBinStr(const void* Data, int32_t Count, std::string_view Separator = {});
TBytes ConcatBytes(const TBytes& A, const TBytes& B);
void InitMemory(void* P, int32_t Count);
// Dst[i] := Src[Count - 1 - i]; returns Count. Src and Dst must not overlap.
int32_t SwapBytes(const void* Src, void* Dst, int32_t Count);
uint16_t SwapBytes(uint16_t Value);
int16_t SwapBytes(int16_t Value);
uint32_t SwapBytes(uint32_t Value);
int64_t SwapBytes(int64_t Value);

// --- environment -------------------------------------------------------------------

// Clears Strings and adds one name=value line per environment entry, in order.
// Nothing for a null list.
void GetEnvironmentList(TStrings* Strings);
// The process environment as name=value lines, read once on first use (by any
// thread) and read-only afterwards; later changes are not seen.
const TStrings& EnvironmentValues();
void Nothing();

// ---------------------------------------------------------------------------
// Dates, times, arguments, numbers and process-wide values (kvUtilsDates.cpp)
// ---------------------------------------------------------------------------

} // namespace kvUtils

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Options of the argument tokenizer: pargKeepSwitch keeps the switch character
// on names (as the preferred one), pargDeqoute removes enclosing quotes from
// items, pargValues reads a bare word that is no switch as a value without name.
enum TParseArgumentsOption : int { pargKeepSwitch, pargDeqoute, pargValues };
using TParseArgumentsOptions = TSet<TParseArgumentsOption>;

// Called once per argument; Index counts from 0. Resume comes in true; setting
// it false stops the scan.
using TArgumentsCallbackProc = std::function<void(TObject* Sender, int32_t Index, const std::string& Name,
                                                  const std::string& Value, bool IsSwitch, bool& Resume)>;

namespace kvUtils {

// --- process-wide values ----------------------------------------------------
// Set up once when the library loads; read-only afterwards, except
// DeveloperMode and SystemAnsiCodePage, which a program sets at its own start.

// When true the web file server ignores its cache stamps. Never written here.
// Atomic: connection threads read it while a program or test may set it.
extern std::atomic<bool> DeveloperMode;
// The code page number of the old single-byte texts (a setting, Windows-1256):
// the rtl's, which its ANSI conversions read.
using rtl::SystemAnsiCodePage;
// The last modification time of the running program's file (local time), 0
// when it cannot be read.
TDateTime InstanceDate();
// A random GUID made when the library loads.
const TGUID& InstanceUID();
// GetTimeStamp when the library loaded.
int64_t InstanceTimeStamp();
// True when the process runs as a system service: started by systemd (its
// INVOCATION_ID or NOTIFY_SOCKET is set) and without a controlling terminal.
bool IsService();
// The invariant settings: English names, "." as decimal separator. For every
// text that must not depend on the user's locale.
const TFormatSettings& DefFormatSettings();
// A copy of the process's current (user's) format settings.
TFormatSettings GetFormatSettings();

// --- ISO 8601 and RFC 822/2822 dates ----------------------------------------

// The parts of an ISO date-time text ("2024-05-06T10:20:30", "2024-05-06 10:20",
// "10:20"). The date and the time are split at DateTimeSeparator (U+0000: "T"
// when the text holds a capital T, else a blank); a time alone keeps the date
// of Default, and a date part that is missing or no integer too. A zone behind
// the time ("Z", "+03:00", "-05:00") is dropped, not applied; the seconds lose
// their fraction ("." or ","). Failure: Exception "Not valid DateTime".
void ISOStrToDate(std::string_view S, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Minute,
                  int32_t& Second, TDateTime Default, char DateSeparator, char DateTimeSeparator);
// The same with the date of now as Default when UseNow, else 1899-12-30.
void ISOStrToDate(std::string_view S, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Minute,
                  int32_t& Second, char DateSeparator, char DateTimeSeparator, bool UseNow);
// The parts joined into a date-time; an impossible part (month 13, hour 25)
// raises the rtl's date or time encoding error.
TDateTime ISOStrToDate(std::string_view S, char DateSeparator = '-', char DateTimeSeparator = '\0',
                       bool UseNow = false);
TDateTime ISOStrToDate(std::string_view S, TDateTime Default, char DateSeparator = '-', char DateTimeSeparator = '\0');
// A bare number would silently pick the separator form above.
TDateTime ISOStrToDate(std::string_view S, double Default, char DateSeparator = '-',
                       char DateTimeSeparator = '\0') = delete;

// "yyyy-mm-dd", with WithTime followed by DateTimeSeparator and "hh:nn:ss";
// the separators are the caller's; no fraction of a second.
std::string ISODateToStr(TDateTime DateTime, char DateSeparator = '-', char DateTimeSeparator = 'T',
                         char TimeSeparator = ':', bool WithTime = false);
// ISODateToStr with ":" between the time parts and the time.
std::string ISODateTimeToStr(TDateTime DateTime, char DateSeparator = '-', char DateTimeSeparator = 'T');

// "Sun, 5 Jan 2025 12:30:45 +0000": the value as given, no zone conversion.
std::string DateTimeToRFC822(TDateTime DateTime);
// The local date-time in UTC as "Sun, 05 Jan 2025 11:30:45 GMT" (HTTP dates).
std::string DateTimeToRFC2822(TDateTime DateTime);
// Reads an RFC 822/2822 (or RFC 850) date into UTC: the zone's offset is taken
// off. 0 for a text that cannot be read; an impossible day or time raises the
// rtl's encoding error.
TDateTime RFC2822ToDateTime(std::string_view S);

// A period in days as hours (at least two digits, no wrap at 24) and minutes,
// with WithSeconds also seconds, joined by the current time separator; "-" in
// front of a negative period.
std::string PeriodToString(double Period, bool WithSeconds);
// A millisecond count as "%2d:%2d:%4d" minutes, seconds, milliseconds.
std::string TicksToString(uint32_t Ticks);
// The bits of the current local date-time value as a signed 64-bit number: a
// later moment gives a larger number.
int64_t GetTimeStamp();

// --- arguments ---------------------------------------------------------------
// Switches holds the switch characters, the preferred one first ("-/").

// Tokenizes Content into arguments and calls Proc per argument; returns the
// number of calls. Raises Exception "ParseArguments: CallBackProc is nil"
// without Proc.
int32_t ParseArgumentsCallback(std::string_view Content, const TArgumentsCallbackProc& Proc, TObject* Sender,
                               std::string_view Switches, TParseArgumentsOptions Options, const TCharSet& Separators,
                               const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators);
// The same, appending one line per argument to Strings: the name, and the
// list's name-value separator and the value when the value is not empty.
int32_t ParseArguments(std::string_view Content, TStrings& Strings, std::string_view Switches,
                       TParseArgumentsOptions Options, const TCharSet& Separators, const TCharSet& WhiteSpaces,
                       const TCharSet& Quotes, const TCharSet& ValueSeparators);

// Reads command-line parameters: "/x" is read as "-x" and "--x" as "-x"; a
// name in ValueSwitches or ending with a value separator takes the next
// parameter as its value; otherwise the first value separator splits name and
// value. Reports (name, value, name starts with "-"); returns the count.
// Without Params, the process's parameters after the program name.
int32_t ParseCommandArguments(const TArgumentsCallbackProc& Proc, TObject* Sender,
                              const std::vector<std::string>& ValueSwitches, const TCharSet& ValueSeparators);
int32_t ParseCommandArguments(const std::vector<std::string>& Params, const TArgumentsCallbackProc& Proc,
                              TObject* Sender, const std::vector<std::string>& ValueSwitches,
                              const TCharSet& ValueSeparators);
// The same with "=" as value separator, appending lines as ParseArguments.
int32_t ParseCommandArguments(TStrings& Strings, const std::vector<std::string>& ValueSwitches = {});
int32_t ParseCommandArguments(const std::vector<std::string>& Params, TStrings& Strings,
                              const std::vector<std::string>& ValueSwitches = {});
// The process's command-line parameters after the program name.
std::vector<std::string> CommandLineParams();

// Look-ups in lists of such lines (split at the list's name-value separator).
// The first line that does not start with "-" and holds neither ":" nor "=".
bool GetArgumentCommand(const TStrings& Strings, std::string& Command, int32_t& Index);
// The value of the first line named Switch or Alias, ignoring case; "--x" asks
// for "-x".
bool GetArgumentValue(const TStrings& Strings, std::string& Value, std::string_view Switch,
                      std::string_view Alias = {});
// True when such a line exists; with NoValue only a line without a value counts.
bool GetArgumentSwitch(const TStrings& Strings, std::string_view Switch, std::string_view Alias = {},
                       bool NoValue = false);
// Bare arguments are lines with an empty name or without a separator.
// The value of bare argument number Index (from 0).
bool GetArgument(const TStrings& Strings, std::string& Value, int32_t Index);
// Appends the values of all bare arguments; true when a line with an empty
// name was met.
bool GetArgument(const TStrings& Strings, TStrings& Values);
// The same into a cleared array.
bool GetArgument(const TStrings& Strings, std::vector<std::string>& Values);

// The value of Name in a "name=value; name2="v 2"" text (case-sensitive,
// dequoted). When Name is missing: false, and Value holds Name itself.
bool GetSubValue(std::string_view Text, std::string_view Name, std::string& Value);
bool GetSubValue(std::string_view Text, std::string_view Name, std::string& Value, const TCharSet& Separators,
                 const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators);
// True when Name occurs as a bare word or as the name of a name=value item.
bool CheckSubValue(std::string_view Text, std::string_view Name);
bool CheckSubValue(std::string_view Text, std::string_view Name, const TCharSet& Separators,
                   const TCharSet& WhiteSpaces, const TCharSet& Quotes, const TCharSet& ValueSeparators);

// --- numbers -----------------------------------------------------------------

// A * B / C rounded: a remainder of half of C or more moves the quotient one
// step away from zero (C > 0); with C < 0 the quotient is truncated. The product
// is formed at double width. C = 0 raises EDivByZero; a quotient that does not
// fit raises EIntOverflow.
int32_t kvMulDiv(int32_t A, int32_t B, int32_t C);
int64_t kvMulDiv(int64_t A, int64_t B, int64_t C);
// X rounded half away from zero (2.5 gives 3, -2.5 gives -3). NaN, infinities
// and values outside the 64-bit range raise EInvalidOp.
int64_t kvRound(double X);
// Moves R (Left, Top, Right, Bottom) so that it is centred on Bounds, keeping
// its size.
template <typename TRectLike> void CenterRect(TRectLike& R, const TRectLike& Bounds) {
    const auto dx = Bounds.Left + (Bounds.Right - Bounds.Left) / 2 - R.Left - (R.Right - R.Left) / 2;
    const auto dy = Bounds.Top + (Bounds.Bottom - Bounds.Top) / 2 - R.Top - (R.Bottom - R.Top) / 2;
    R.Left += dx;
    R.Right += dx;
    R.Top += dy;
    R.Bottom += dy;
}

// ---------------------------------------------------------------------------
// Paths, URLs and files (kvUtilsPaths.cpp)
// ---------------------------------------------------------------------------

} // namespace kvUtils

// Facts about one file.
struct TFileInfo {
    bool Exists = false;
    TDateTime TimeStamp; // last write, local time
    int64_t Size = 0;    // bytes
};

// Which entries EnumFiles reports, and whether with the folder in front.
enum TEnumFilesOption : int { efFile, efDirectory, efFullPath };
using TEnumFilesOptions = TSet<TEnumFilesOption>;

// Called per reported entry; Index counts reported entries from 0. Resume
// comes in true; setting it false stops the listing.
using TEnumFilesCallback =
    std::function<void(TObject* AObject, const std::string& FileName, int32_t Index, bool IsDirectory, bool& Resume)>;

namespace kvUtils {

// Paths accept "/" and "\" as delimiters on input; the routines that build
// paths emit "/". Full paths are resolved against the current folder.

// --- delimiters --------------------------------------------------------------

// True when S starts (ends) with "/" or "\".
bool StartsDelimiter(std::string_view S);
bool EndsDelimiter(std::string_view S);
// True when S is exactly "/" or "\".
bool IsURLDelimiter(std::string_view S);
// S with a trailing "/" unless it ends with a delimiter; an empty S stays empty
// unless Force, which makes it "/".
std::string IncludePathDelimiter(std::string_view S, bool Force = false);
// S without one trailing "/" or "\".
std::string ExcludePathDelimiter(std::string_view S);
// S + "/" unless S already ends with "/" (an empty S becomes "/").
std::string IncludeURLDelimiter(std::string_view S);
// Every "\" turned into the "/" of Linux paths.
std::string CorrectPath(std::string_view S);
std::string ToUnixPathDelimiter(std::string_view S);
// Delimiter + S unless S starts with Delimiter; an empty S stays empty unless
// Force. The end forms append.
std::string AddStartDelimiter(std::string_view S, char Delimiter, bool Force = false);
std::string AddEndDelimiter(std::string_view S, char Delimiter, bool Force = false);
// S without its first (last) character when that is Delimiter.
std::string RemoveStartDelimiter(std::string_view S, char Delimiter);
std::string RemoveEndDelimiter(std::string_view S, char Delimiter);
std::string AddStartURL(std::string_view S, bool Force = false);
std::string AddEndURL(std::string_view S, bool Force = false);
// S without its first (last) character when that is "/" or "\".
std::string RemoveStartURL(std::string_view S);
std::string RemoveEndURL(std::string_view S);

// --- splitting and expanding ---------------------------------------------------

// S cut after its Count-th delimiter character: Count > 0 counts from the start
// (a leading delimiter not counted), Count < 0 from the end (a trailing one not
// counted). With fewer delimiters a forward cut gives Left = S, a backward one
// Right = S. "a/b/c", 1 gives "a/" and "b/c"; -1 gives "a/b/" and "c".
void SplitStr(std::string_view S, int32_t Count, const TCharSet& Delimiters, std::string& Left, std::string& Right);
// Left of that cut at "/" and "\".
std::string TruncPath(std::string_view S, int32_t Count);
std::string SplitPath(std::string_view S, std::string& Right, int32_t Count);
void SplitPath(std::string_view S, std::string& Left, std::string& Right, int32_t Count);
std::string SplitPath(std::string_view S, int32_t Count);
// Path component Index from 0 (negative from the end, -1 the last); empty when
// it is empty or missing.
std::string SubPath(std::string_view S, int32_t Index);
// The full path of S against the current folder, "." and ".." resolved (not
// links); ends with "/" when S ended with a delimiter.
std::string ExpandFile(std::string_view S);
// FileName resolved against Root and Path: "./x" gives Root/Path/x unexpanded;
// an absolute name stays as it is; anything else gives the full path of
// Root/Path/FileName.
std::string ExpandToPath(std::string_view FileName, std::string_view Path, std::string_view Root);
// True when Path lies strictly inside Root, comparing real paths: "..", links
// and absolute paths that lead out of Root are refused. A part of Path that
// does not exist yet is resolved from its nearest existing parent.
bool IsPathInside(std::string_view Path, std::string_view Root);

// --- files -------------------------------------------------------------------
// A FileName may end with a mask ("*", "?") in its last component; then the
// first matching entry is taken.

// The size of the first matching entry, -1 when there is none.
int64_t GetSizeOfFile(std::string_view FileName);
// Facts of the first matching entry; false (and a cleared Info) when none.
bool GetFileInfo(std::string_view FileName, TFileInfo& Info);
TFileInfo GetFileInfo(std::string_view FileName);
// "1023 B", "1.5 KB", ... "TB", with the current decimal separator.
std::string FileSizeToStr(int64_t Size);
// Not empty, not "." or "..", and none of the characters below U+0020 and
// " * / : < > ? \ |.
bool IsValidFileName(std::string_view S);
// The part before the first "." is a reserved device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9), in any case.
bool IsReservedFileName(std::string_view S);
// Lists the entries of Path matching Mask (case-sensitive; "*.*" matches every
// name), sorted by name, never "." and ".."; returns the number reported. A
// missing folder reports nothing.
int32_t EnumFiles(const TEnumFilesCallback& Proc, TObject* AObject, std::string_view Path, std::string_view Mask,
                  TEnumFilesOptions Options);
int32_t EnumFiles(TStrings& Strings, std::string_view Path, std::string_view Mask, TEnumFilesOptions Options);
// Deletes the files (not folders) of Path matching Mask; returns the number
// found, also of those that could not be deleted.
int32_t DeleteFiles(std::string_view Path, std::string_view Mask);
// The full path of the first file matching Mask, empty when none.
std::string FirstFile(std::string_view Path, std::string_view Mask);

// The file as UTF-8 text, a UTF-8 byte order mark skipped. A missing file
// raises EFOpenError.
std::string LoadFileString(std::string_view FileName);
// The whole file; empty when it does not exist.
TBytes LoadFileBytes(std::string_view FileName);
// Creates or empties the file and writes the bytes; EFCreateError when it
// cannot be created.
void SaveFileUTF8String(std::string_view FileName, std::string_view Content);
void SaveFileBytes(const TBytes& Bytes, std::string_view FileName);
void SaveFileBytes(const void* Data, size_t Count, std::string_view FileName);

// --- other -------------------------------------------------------------------

// Opens URL with the desktop's handler (xdg-open, given the URL as its one
// argument); returns at once, reports nothing.
void OpenURL(std::string_view URL);
// The four bytes of a dotted IPv4 address, most significant first. Other than
// four parts: Exception "Invalid IPv4 address format"; a part that is no
// integer: EConvertError. A part above 255 keeps its low eight bits.
TBytes IPToBytes(std::string_view S);

} // namespace kvUtils
