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



// ---------------------------------------------------------------------------
// Dates, times, arguments, numbers and process-wide values (kvUtilsDates.cpp)
// ---------------------------------------------------------------------------

}  // namespace kvUtils

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TCharSet;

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
extern bool DeveloperMode;
// The code page number of the old single-byte texts (a setting, Windows-1256).
extern uint32_t SystemAnsiCodePage;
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
TDateTime ISOStrToDate(std::string_view S, TDateTime Default, char DateSeparator = '-',
                       char DateTimeSeparator = '\0');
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

}  // namespace kvUtils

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
using TEnumFilesCallback = std::function<void(TObject* AObject, const std::string& FileName, int32_t Index,
                                              bool IsDirectory, bool& Resume)>;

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



}  // namespace kvUtils
