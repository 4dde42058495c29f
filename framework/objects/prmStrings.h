#pragma once

// The framework's free functions over strings: display texts of coded items,
// splitting with quotes, the Arabic-aware word search of list filters, tolerant
// number reading (numbers may be typed as arithmetic expressions), serial
// numbering, random texts from the system's secure source, phone numbers.
//
// Text is UTF-8; positions (1-based) and lengths count UTF-16 code units, as
// the rtl's helpers do. A "char" argument is one UTF-16 unit; a TCharSet holds
// characters below 256 only.

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TStrings;

// Separator between a code and a name: EN DASH.
inline constexpr char16_t NAME_CODE_CHAR = u'\u2013';
// Separator between a name and a value.
inline constexpr char16_t NAME_VALUE_CHAR = u'=';

// The letter classes that the Arabic comparison takes as one letter.
inline constexpr std::array<char16_t, 5> Alef = {u'\u0622', u'\u0623', u'\u0625', u'\u0627', u'\u0649'};
inline constexpr std::array<char16_t, 3> Hamza = {u'\u0621', u'\u0624', u'\u0626'};
inline constexpr std::array<char16_t, 2> Hag = {u'\u0629', u'\u0647'};

enum TRandomHexState : int { rhsLower, rhsUpper, rhsMix };

// Options of WordExist.
enum TStringSearchOption : int { soDown, soMatchCase, soWholeWord };
using TStringSearchOptions = TSet<TStringSearchOption>;

// The parts of one text split at a separator outside quotes. The text after
// the last separator is always a part, so "" has one empty part and "a," the
// parts "a" and "". The parts refer to the source text, which must outlive the
// splitter and stay unchanged.
class TStrSplitter : public TObject {
public:
    // quote 0: no quote handling.
    TStrSplitter(std::string_view Text, char16_t Separator, char16_t Quoted = 0);
    std::string ClassName() const override { return "TStrSplitter"; }

    Integer Count() const { return static_cast<Integer>(FArr.size()); }
    // The part as written (quotes and blanks kept); empty outside 0..Count-1.
    std::string_view RawParts(Integer Index) const;
    // The part, without one pair of surrounding quotes when a quote is set.
    std::string GetParts(Integer Index) const;
    std::string Parts(Integer Index) const { return GetParts(Index); }
    // Every part, dequoted and trimmed of blanks.
    std::vector<std::string> AsArray() const;
    // Every part as GetParts gives it, then through DequotedStr with Quote (not
    // trimmed); Quote 0 is AsArray().
    std::vector<std::string> AsArray(char16_t Quote) const;

private:
    std::vector<std::string_view> FArr;
    char16_t FQuoted;
};

// Operations on a text held in a variable, as the old string helper had them.
struct stringexHelper {
    // Appends Data when it is not empty, after Separator and a blank when Self
    // is not empty.
    static void Append(std::string& Self, std::string_view Data, char16_t Separator = u',');
    static void Append(std::string& Self, std::string_view Format, std::initializer_list<FormatArg> Args,
                       char16_t Separator = u',');
    // Append of QuoteStr(Data, Quote).
    static void AppendQuoted(std::string& Self, std::string_view Data, char16_t Quote = u'"',
                             char16_t Separator = u',');
    // GetPartName and GetPartValue (default empty) with NAME_VALUE_CHAR.
    static std::string NamePart(std::string_view Self);
    static std::string ValuePart(std::string_view Self);
};

// A string list handed across as an interface (the SQL builder's recent-SQL log).
class IprmStrings {
public:
    virtual ~IprmStrings() = default;
    virtual TStrings* Strings() = 0;
};

namespace prmStrings {

// --- joining
// Code, " – ", name; the name alone when the code is empty.
std::string MergeCode(std::string_view Code, std::string_view Name);
// Sets Result as above; returns the length of the text before the name (the
// code's length + 3), 0 when the code is empty.
Integer MergeCode(std::string_view Code, std::string_view Name, std::string& Result);
// "text [info]"; the text alone when info is empty.
std::string MergeInfo(std::string_view Text, std::string_view Info);
std::string MergeExt(std::string_view Name, std::string_view Extension);
std::string ConcatNS(std::string_view NameSpace, std::string_view Name);
// The non-empty texts joined by " – ".
std::string ConcatWS(const std::vector<std::string>& Texts);
std::string ConcatWS(const std::vector<TValue>& Values);
// Appends Value to Target, after Separator when Target is not empty; nothing
// for an empty Value.
void ConcatWS(std::string& Target, std::string_view Value, std::string_view Separator);
void ConcatWS(std::string& Target, std::string_view Format, std::initializer_list<FormatArg> Args,
              std::string_view Separator);
// "[text]"; empty for empty text.
std::string BracketText(std::string_view Text);
std::string BracketText(const std::vector<TValue>& Values);

// --- quotes
// Quote + text + Quote; an empty text stays empty.
std::string QuoteStr(std::string_view Text, std::string_view Quote = "\"");
// Without the first character of Quote at the start, and without the last
// character when that is the same quote; unchanged when the text does not begin
// with it.
std::string DequoteStr(std::string_view Text, std::string_view Quote);
// The same with the quote taken from the text when it begins with " or '.
std::string DequoteStr(std::string_view Text);
// Without a leading Quote and a trailing one; a trailing Quote alone is removed too.
std::string DequotedStr(std::string_view Text, char16_t Quote);
// When Text begins with Quote: the quoted part up to the closing quote (a
// doubled quote reads as one), Text keeps what follows it; without a closing
// quote the part runs to the end and Text becomes empty. Otherwise empty, Text
// unchanged.
std::string ExtractQuotedStr(std::string& Text, char16_t Quote);

// --- parts
// Separators + 1; 0 for empty text.
Integer GetPartCount(std::string_view Text, char16_t Separator);
// Part Index (from 0), split outside Quote and dequoted with it; empty when
// there is no such part.
std::string GetPartStr(std::string_view Text, char16_t Separator, Integer Index, char16_t Quote = 0);
// Every part, dequoted when Quote is given, then trimmed of blanks.
std::vector<std::string> GetPartArr(std::string_view Text, char16_t Separator, char16_t Quote = 0);
// The text before the first separator; the whole text when there is none.
std::string GetPartName(std::string_view Text, char16_t Separator);
// The text after the first separator; Default when there is none.
std::string GetPartValue(std::string_view Text, std::string_view Default, char16_t Separator);
// Part Index (from 0), quotes not handled.
std::string SubStr(std::string_view Text, char16_t Separator, Integer Index);
// From the start of part First to the end of part Last, the separators between
// them included, quotes not handled; empty when the text has fewer than First
// separators or part First is empty.
std::string SubStr(std::string_view Text, char16_t Separator, Integer First, Integer Last);
// The 1-based position and the length of part Index, quotes kept; false with
// 0 and 0 when there is no such part.
bool SpliteText(Integer& Start, Integer& Length, std::string_view Text, Integer Index, char16_t Separator,
                char16_t Quote = 0);
bool SpliteStr(std::string& Part, std::string_view Text, Integer Index, char16_t Separator, char16_t Quote = 0);

// --- characters
// Occurrences of Char, counting stops at Maximum.
Integer GetCharCount(std::string_view Text, char16_t Char, Integer Maximum = INT32_MAX);
Integer GetCharCount(const char16_t* Chars, Integer Length, char16_t Char, Integer Maximum = INT32_MAX);
Integer GetCharCount(const uint8_t* Bytes, Integer Length, uint8_t Byte, Integer Maximum = INT32_MAX);
// The first Char within Length units, or nullptr.
const char16_t* CharPos(const char16_t* Chars, Integer Length, char16_t Char);
// The 1-based position of the first U+0000; length + 1 when there is none.
Integer NullPos(std::string_view Text);
// The bytes before the terminating 0.
Integer NullPos(const char* Bytes);
// Deletes the first Char; false when there is none.
bool RemoveChar(std::string& Text, char16_t Char);
std::string ReplaceChar(std::string_view Text, char16_t From, char16_t To);
// Characters of the set removed, or replaced by Replacement unless that is 0.
std::string RemoveChars(std::string_view Text, const TCharSet& Chars, char16_t Replacement = 0);
// Every run of blanks as one blank; nothing trimmed.
std::string RemoveDoubleSpaces(std::string_view Text);
// Line breaks as blanks, then RemoveDoubleSpaces.
std::string ToSingleLine(std::string_view Text);
// Without the characters '"', '{' and '}'.
std::string ArrBeautify(std::string_view Text);
// The characters in reverse order (a surrogate pair stays one character).
std::string ReverseStr(std::string_view Text);
std::string RepeatString(std::string_view Text, Integer Count);
// Padded on the left (LeadToRight) or right (LeadToLeft) with Char to Width units.
std::string LeadToRight(std::string_view Text, Integer Width, char16_t Char = u' ');
std::string LeadToLeft(std::string_view Text, Integer Width, char16_t Char = u' ');
// At least Width digits ("%.*d"): 0 with width 3 is "000", with width 0 "".
std::string AddLeadingZeroes(Int64 Number, Integer Width);
// Roman numerals; one "M" per thousand; empty for 0 and below.
std::string IntegerToRoman(Integer Number);
// Splits off the trailing run of digits 0-9 (AB0012: AB and 0012); returns
// the number of digits.
Integer SplitTextNumber(std::string_view Text, std::string& Prefix, std::string& Digits);
// Adds Step to the number at the end of the text in place: blanks, apostrophes
// and minus signs are passed over, the carry runs to the left and a carry past
// the first digit is dropped (A19 + 3 = A22, 12-9 + 1 = 13-0, 99 + 1 = 00).
void IncStrNum(std::string& Text, Integer Step);
void IncStrNum(char16_t* Chars, Integer Length, Integer Step);
// Increments the number at the end of the text: the last Count characters'
// trailing digits, extended to the left over "0" and "9" (Count 0: the run of
// "0" and "9" at the end). "" becomes "01"; a text without such a number gets
// "01" appended; 109 (Count 2) becomes 110, A0019 (Count 0) A00110.
void IncLeftNum(std::string& Text, Integer Count);
std::string DeletePrefix(std::string_view Text, std::string_view Prefix);
std::string DeleteRight(std::string_view Text, std::string_view Suffix);
// Index of the first equal element (ASCII case ignored with IgnoreCase), else Default.
Integer StringIndex(std::string_view Text, const std::vector<std::string>& Items, bool IgnoreCase = false,
                    Integer Default = -1);
bool StringIn(std::string_view Text, const std::vector<std::string>& Items, bool IgnoreCase = false);
// Whether Word occurs in Text: with soMatchCase case counts, with soWholeWord
// the match must stand between non-alphanumeric characters.
bool WordExist(std::string_view Text, std::string_view Word, TStringSearchOptions Options = {soDown});
bool ContainChars(std::string_view Text, const TCharSet& Chars);

// --- Arabic-aware comparison
// Equal after a-z become A-Z, or both in one of Alef, Hamza, Hag.
bool ArabicCompareChar(char16_t A, char16_t B);
// Same length and equivalent unit by unit (true for two empty texts).
bool ArabicCompare(std::string_view Text1, std::string_view Text2);
// Text1 not empty and Text2 begins with an equivalent of it.
bool ArabicCompareText(std::string_view Text1, std::string_view Text2);
// The 1-based position of the first equivalent occurrence; 0 when none. A
// partial match that fails resumes at the text character that failed.
Integer ArabicPos(std::string_view Part, std::string_view Text);
// Every blank-separated word of Words occurs in Text (the filter of lists): a
// leading ALEF, and the article ALEF LAM before more letters, are passed over;
// "?" and U+061F match any character. False when Words holds no word.
bool ContainWords(std::string_view Words, std::string_view Text);
bool AnsiContainWords(std::string_view Words, std::string_view Text);

// --- numbers
// Only "-", ".", "0"-"9", "E" and "e" kept.
std::string RemoveNonFloatChar(std::string_view Text);
// RemoveNonFloatChar, then the number in the process's format; Default when that fails.
double StrToDouble(std::string_view Text, double Default = 0);
double StrToDoubleNumber(std::string_view Text, double Default = 0);
Integer StrToIntNumber(std::string_view Text, Integer Default = 0);
Currency StrToCurrNumber(std::string_view Text, Currency Default = Currency());
// A number that may be typed as an arithmetic expression, with precedence and
// brackets ("2+3*4" is 14). Default when the text holds no number character or
// joins numbers with an operator that does not evaluate ("(2+3", "5-"); any
// other text that does not evaluate is read as a plain number from its number
// characters ("2(3)" is 23, "SAR 12.5" is 12.5). Currency rounds to four
// decimals, halves to even.
double StrToFloatEx(std::string_view Text, double Default = 0);
Currency StrToCurrEx(std::string_view Text, Currency Default = Currency());
// 1 T Y t y: true; 0 F N f n: false; anything else: Default.
bool StrToBoolEx(std::string_view Text, bool Default = false);

// --- random texts, from the system's secure random source (getrandom)
// Count characters, each drawn uniformly and independently from Chars.
std::string MakeRandomFrom(std::string_view Chars, Integer Count);
std::string MakeRandomString(Integer Count);
// 1 to 16 characters.
std::string MakeRandomString();
std::string MakeRandomHex(Integer Count, TRandomHexState State = rhsLower);
std::string MakeRandomNumber(Integer Count);

// --- other
// Without blanks and brackets; "00" becomes "+", a leading "0" the country
// code, and the country code is put before any other number. Empty text, a
// leading "+" or a first character that is no digit of any script: returned
// as cleaned.
std::string FixPhoneNumber(std::string_view Number, std::string_view CountryCode = {});
// An indented display form of JSON text, without its double quotes.
std::string BeautifyJSONString(std::string_view Text);

} // namespace prmStrings
