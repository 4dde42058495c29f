#include "framework/objects/prmStrings.h"

#include "base/commons/ucpUtils.h"
#include "framework/objects/prmClasses.h"
#include "framework/params/pmpUtils.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

std::u16string U16(std::string_view text) {
    return rtl::Utf8ToUtf16(text);
}

std::string U8(std::u16string_view text) {
    return rtl::Utf16ToUtf8(text);
}

std::string CharText(char16_t ch) {
    return U8(std::u16string_view(&ch, 1));
}

// Calls Fn(codePoint, startByte, nextByte) for every character of the text.
template <typename Fn> void ForEachChar(std::string_view text, Fn fn) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        const char32_t cp = rtl::Utf8Decode(text, pos);
        fn(cp, start, pos);
    }
}

// The first character of the text, 0 for an empty text.
char32_t FirstChar(std::string_view text) {
    if (text.empty()) return 0;
    size_t pos = 0;
    return rtl::Utf8Decode(text, pos);
}

// The byte length of the first character.
size_t FirstCharSize(std::string_view text) {
    size_t pos = 0;
    if (!text.empty()) rtl::Utf8Decode(text, pos);
    return pos;
}

// The last character and its byte offset; 0 for an empty text.
char32_t LastChar(std::string_view text, size_t& offset) {
    char32_t last = 0;
    offset = 0;
    ForEachChar(text, [&](char32_t cp, size_t start, size_t) {
        last = cp;
        offset = start;
    });
    return last;
}

// The parts at Separator outside Quote (0: no quotes), as written.
std::vector<std::string_view> SplitParts(std::string_view text, char16_t separator, char16_t quote) {
    std::vector<std::string_view> parts;
    size_t partStart = 0;
    bool quoted = false;
    ForEachChar(text, [&](char32_t cp, size_t start, size_t next) {
        if (quote != 0 && cp == quote) {
            quoted = !quoted;
        } else if (!quoted && cp == separator) {
            parts.push_back(text.substr(partStart, start - partStart));
            partStart = next;
        }
    });
    parts.push_back(text.substr(partStart));
    return parts;
}

std::string DequotePart(std::string_view part, char16_t quote) {
    return quote == 0 ? std::string(part) : prmStrings::DequoteStr(part, CharText(quote));
}

bool IsAsciiDigit(char32_t ch) {
    return ch >= '0' && ch <= '9';
}

char16_t UpperAZ(char16_t ch) {
    return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - u'a' + u'A') : ch;
}

template <size_t N> bool InClass(const std::array<char16_t, N>& letters, char16_t ch) {
    return std::find(letters.begin(), letters.end(), ch) != letters.end();
}

constexpr char16_t ArabicAlef = u'\u0627';
constexpr char16_t ArabicLam = u'\u0644';
constexpr char16_t ArabicQuestionMark = u'\u061F';

// The first position (0-based) in text from which pattern matches, or npos.
// On a mismatch the pattern restarts from its first character, and the text
// moves on only when the mismatch was at that first character.
size_t ArabicSearch(std::u16string_view pattern, std::u16string_view text, bool wildcards) {
    if (pattern.empty() || text.empty()) return std::u16string_view::npos;
    size_t i = 0;
    size_t j = 0;
    while (j < text.size()) {
        const char16_t p = pattern[i];
        const bool match =
            (wildcards && (p == u'?' || p == ArabicQuestionMark)) || prmStrings::ArabicCompareChar(p, text[j]);
        if (match) {
            if (i + 1 == pattern.size()) return j - i;
            ++i;
            ++j;
        } else {
            if (i == 0) ++j;
            i = 0;
        }
    }
    return std::u16string_view::npos;
}

// Count uniform values below n (n > 0), without the bias of a plain modulo:
// one read of the random source for all of them, and another only for a
// value that falls in the biased top range.
std::vector<uint32_t> RandomValuesBelow(uint32_t n, size_t count) {
    const uint32_t limit = std::numeric_limits<uint32_t>::max() - std::numeric_limits<uint32_t>::max() % n;
    std::vector<uint32_t> values(count);
    rtl::FillRandom(values.data(), count * sizeof(uint32_t));
    for (uint32_t& value : values) {
        while (value >= limit)
            rtl::FillRandom(&value, sizeof value);
        value %= n;
    }
    return values;
}

uint32_t RandomBelow(uint32_t n) {
    return RandomValuesBelow(n, 1).front();
}

} // namespace

// --- TStrSplitter ------------------------------------------------------------------------------

TStrSplitter::TStrSplitter(std::string_view Text, char16_t Separator, char16_t Quoted)
    : FArr(SplitParts(Text, Separator, Quoted)), FQuoted(Quoted) {}

std::string_view TStrSplitter::RawParts(Integer Index) const {
    if (Index < 0 || Index >= Count()) return {};
    return FArr[static_cast<size_t>(Index)];
}

std::string TStrSplitter::GetParts(Integer Index) const {
    return DequotePart(RawParts(Index), FQuoted);
}

std::vector<std::string> TStrSplitter::AsArray() const {
    std::vector<std::string> parts;
    for (Integer i = 0; i < Count(); ++i)
        parts.push_back(rtl::Trim(GetParts(i)));
    return parts;
}

std::vector<std::string> TStrSplitter::AsArray(char16_t Quote) const {
    if (Quote == 0) return AsArray();
    std::vector<std::string> parts;
    for (Integer i = 0; i < Count(); ++i)
        parts.push_back(prmStrings::DequotedStr(GetParts(i), Quote));
    return parts;
}

// --- stringexHelper ----------------------------------------------------------------------------

void stringexHelper::Append(std::string& Self, std::string_view Data, char16_t Separator) {
    if (Data.empty()) return;
    if (!Self.empty()) Self += CharText(Separator) + " ";
    Self += Data;
}

void stringexHelper::Append(std::string& Self, std::string_view Format, std::initializer_list<FormatArg> Args,
                            char16_t Separator) {
    Append(Self, rtl::Format(Format, Args), Separator);
}

void stringexHelper::AppendQuoted(std::string& Self, std::string_view Data, char16_t Quote, char16_t Separator) {
    Append(Self, prmStrings::QuoteStr(Data, CharText(Quote)), Separator);
}

std::string stringexHelper::NamePart(std::string_view Self) {
    return prmStrings::GetPartName(Self, NAME_VALUE_CHAR);
}

std::string stringexHelper::ValuePart(std::string_view Self) {
    return prmStrings::GetPartValue(Self, {}, NAME_VALUE_CHAR);
}

namespace prmStrings {

// --- joining -----------------------------------------------------------------------------------

std::string MergeCode(std::string_view Code, std::string_view Name) {
    std::string result;
    MergeCode(Code, Name, result);
    return result;
}

Integer MergeCode(std::string_view Code, std::string_view Name, std::string& Result) {
    if (Code.empty()) {
        Result.assign(Name);
        return 0;
    }
    Result = std::string(Code) + " " + CharText(NAME_CODE_CHAR) + " " + std::string(Name);
    return static_cast<Integer>(rtl::Utf16Length(Code)) + 3;
}

std::string MergeInfo(std::string_view Text, std::string_view Info) {
    if (Info.empty()) return std::string(Text);
    return std::string(Text) + " [" + std::string(Info) + "]";
}

std::string MergeExt(std::string_view Name, std::string_view Extension) {
    if (Extension.empty()) return std::string(Name);
    return std::string(Name) + "." + std::string(Extension);
}

std::string ConcatNS(std::string_view NameSpace, std::string_view Name) {
    return pmu::ConcatNS(NameSpace, Name);
}

std::string ConcatWS(const std::vector<std::string>& Texts) {
    const std::string separator = " " + CharText(NAME_CODE_CHAR) + " ";
    std::string result;
    for (const std::string& text : Texts)
        ConcatWS(result, text, separator);
    return result;
}

std::string ConcatWS(const std::vector<TValue>& Values) {
    return ConcatWS(pmu::ValueToString(Values, false));
}

void ConcatWS(std::string& Target, std::string_view Value, std::string_view Separator) {
    if (Value.empty()) return;
    if (!Target.empty()) Target += Separator;
    Target += Value;
}

void ConcatWS(std::string& Target, std::string_view Format, std::initializer_list<FormatArg> Args,
              std::string_view Separator) {
    ConcatWS(Target, rtl::Format(Format, Args), Separator);
}

std::string BracketText(std::string_view Text) {
    if (Text.empty()) return {};
    return "[" + std::string(Text) + "]";
}

std::string BracketText(const std::vector<TValue>& Values) {
    return BracketText(ConcatWS(Values));
}

// --- quotes ------------------------------------------------------------------------------------

std::string QuoteStr(std::string_view Text, std::string_view Quote) {
    if (Text.empty()) return {};
    return std::string(Quote) + std::string(Text) + std::string(Quote);
}

std::string DequoteStr(std::string_view Text, std::string_view Quote) {
    const char32_t quote = FirstChar(Quote);
    if (quote == 0 || FirstChar(Text) != quote) return std::string(Text);
    std::string_view rest = Text.substr(FirstCharSize(Text));
    size_t lastOffset;
    if (LastChar(rest, lastOffset) == quote) rest = rest.substr(0, lastOffset);
    return std::string(rest);
}

std::string DequoteStr(std::string_view Text) {
    if (Text.starts_with('"')) return DequoteStr(Text, "\"");
    if (Text.starts_with('\'')) return DequoteStr(Text, "'");
    return std::string(Text);
}

std::string DequotedStr(std::string_view Text, char16_t Quote) {
    if (Text.empty()) return {};
    std::string_view rest = Text;
    if (FirstChar(rest) == Quote) rest.remove_prefix(FirstCharSize(rest));
    size_t lastOffset;
    if (!rest.empty() && LastChar(rest, lastOffset) == Quote) rest = rest.substr(0, lastOffset);
    return std::string(rest);
}

std::string ExtractQuotedStr(std::string& Text, char16_t Quote) {
    if (Text.empty() || FirstChar(Text) != Quote) return {};
    const std::u16string text = U16(Text);
    std::u16string part;
    size_t i = 1;
    while (i < text.size()) {
        if (text[i] == Quote) {
            if (i + 1 < text.size() && text[i + 1] == Quote) {
                part += Quote;
                i += 2;
                continue;
            }
            Text = U8(std::u16string_view(text).substr(i + 1));
            return U8(part);
        }
        part += text[i++];
    }
    Text.clear();
    return U8(part);
}

// --- parts -------------------------------------------------------------------------------------

Integer GetPartCount(std::string_view Text, char16_t Separator) {
    if (Text.empty()) return 0;
    return GetCharCount(Text, Separator) + 1;
}

std::string GetPartStr(std::string_view Text, char16_t Separator, Integer Index, char16_t Quote) {
    return TStrSplitter(Text, Separator, Quote).GetParts(Index);
}

std::vector<std::string> GetPartArr(std::string_view Text, char16_t Separator, char16_t Quote) {
    return TStrSplitter(Text, Separator, Quote).AsArray();
}

std::string GetPartName(std::string_view Text, char16_t Separator) {
    const std::vector<std::string_view> parts = SplitParts(Text, Separator, 0);
    return std::string(parts.front());
}

std::string GetPartValue(std::string_view Text, std::string_view Default, char16_t Separator) {
    const std::string name = GetPartName(Text, Separator);
    if (name.size() == Text.size()) return std::string(Default);
    return std::string(Text.substr(name.size() + CharText(Separator).size()));
}

std::string SubStr(std::string_view Text, char16_t Separator, Integer Index) {
    return std::string(TStrSplitter(Text, Separator, 0).RawParts(Index));
}

std::string SubStr(std::string_view Text, char16_t Separator, Integer First, Integer Last) {
    const std::vector<std::string_view> parts = SplitParts(Text, Separator, 0);
    if (First < 0 || Last < First || First >= static_cast<Integer>(parts.size())) return {};
    const std::string_view first = parts[static_cast<size_t>(First)];
    if (first.empty()) return {};
    const std::string_view last = parts[static_cast<size_t>(std::min<Integer>(Last, Integer(parts.size()) - 1))];
    const size_t begin = static_cast<size_t>(first.data() - Text.data());
    const size_t end = static_cast<size_t>(last.data() - Text.data()) + last.size();
    return std::string(Text.substr(begin, end - begin));
}

bool SpliteText(Integer& Start, Integer& Length, std::string_view Text, Integer Index, char16_t Separator,
                char16_t Quote) {
    const std::vector<std::string_view> parts = SplitParts(Text, Separator, Quote);
    if (Index < 0 || Index >= static_cast<Integer>(parts.size())) {
        Start = 0;
        Length = 0;
        return false;
    }
    const std::string_view part = parts[static_cast<size_t>(Index)];
    Start = static_cast<Integer>(rtl::Utf16Length(Text.substr(0, static_cast<size_t>(part.data() - Text.data())))) + 1;
    Length = static_cast<Integer>(rtl::Utf16Length(part));
    return true;
}

bool SpliteStr(std::string& Part, std::string_view Text, Integer Index, char16_t Separator, char16_t Quote) {
    Integer start, length;
    const bool found = SpliteText(start, length, Text, Index, Separator, Quote);
    Part = found ? rtl::Copy(Text, start, length) : std::string();
    return found;
}

// --- characters --------------------------------------------------------------------------------

Integer GetCharCount(std::string_view Text, char16_t Char, Integer Maximum) {
    Integer count = 0;
    for (size_t pos = 0; pos < Text.size() && count < Maximum;)
        if (rtl::Utf8Decode(Text, pos) == Char) ++count;
    return count;
}

Integer GetCharCount(const char16_t* Chars, Integer Length, char16_t Char, Integer Maximum) {
    Integer count = 0;
    for (Integer i = 0; i < Length && count < Maximum; ++i)
        if (Chars[i] == Char) ++count;
    return count;
}

Integer GetCharCount(const uint8_t* Bytes, Integer Length, uint8_t Byte, Integer Maximum) {
    Integer count = 0;
    for (Integer i = 0; i < Length && count < Maximum; ++i)
        if (Bytes[i] == Byte) ++count;
    return count;
}

const char16_t* CharPos(const char16_t* Chars, Integer Length, char16_t Char) {
    for (Integer i = 0; i < Length; ++i)
        if (Chars[i] == Char) return Chars + i;
    return nullptr;
}

Integer NullPos(std::string_view Text) {
    const size_t found = Text.find('\0');
    return static_cast<Integer>(rtl::Utf16Length(Text.substr(0, found))) + 1;
}

Integer NullPos(const char* Bytes) {
    return Bytes == nullptr ? 0 : static_cast<Integer>(std::string_view(Bytes).size());
}

bool RemoveChar(std::string& Text, char16_t Char) {
    bool removed = false;
    ForEachChar(Text, [&](char32_t cp, size_t start, size_t next) {
        if (removed || cp != Char) return;
        Text.erase(start, next - start);
        removed = true;
    });
    return removed;
}

std::string ReplaceChar(std::string_view Text, char16_t From, char16_t To) {
    std::u16string text = U16(Text);
    std::replace(text.begin(), text.end(), From, To);
    return U8(text);
}

std::string RemoveChars(std::string_view Text, const TCharSet& Chars, char16_t Replacement) {
    return pmu::RemoveChars(Text, Chars, Replacement);
}

std::string RemoveDoubleSpaces(std::string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (const char c : Text)
        if (c != ' ' || result.empty() || result.back() != ' ') result += c;
    return result;
}

std::string ToSingleLine(std::string_view Text) {
    std::string line(Text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return RemoveDoubleSpaces(line);
}

std::string ArrBeautify(std::string_view Text) {
    std::string result;
    for (const char c : Text)
        if (c != '"' && c != '{' && c != '}') result += c;
    return result;
}

std::string ReverseStr(std::string_view Text) {
    std::u32string chars;
    ForEachChar(Text, [&](char32_t cp, size_t, size_t) { chars += cp; });
    std::string result;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        rtl::Utf8Encode(*it, result);
    return result;
}

std::string RepeatString(std::string_view Text, Integer Count) {
    return kvUtils::RepeatString(Text, Count);
}

std::string LeadToRight(std::string_view Text, Integer Width, char16_t Char) {
    const Integer length = static_cast<Integer>(rtl::Utf16Length(Text));
    if (length >= Width) return std::string(Text);
    return RepeatString(CharText(Char), Width - length) + std::string(Text);
}

std::string LeadToLeft(std::string_view Text, Integer Width, char16_t Char) {
    const Integer length = static_cast<Integer>(rtl::Utf16Length(Text));
    if (length >= Width) return std::string(Text);
    return std::string(Text) + RepeatString(CharText(Char), Width - length);
}

std::string AddLeadingZeroes(Int64 Number, Integer Width) {
    const UInt64 magnitude = Number < 0 ? UInt64(0) - static_cast<UInt64>(Number) : static_cast<UInt64>(Number);
    std::string digits = magnitude == 0 ? std::string() : std::to_string(magnitude);
    if (static_cast<Integer>(digits.size()) < Width) digits.insert(0, static_cast<size_t>(Width) - digits.size(), '0');
    return Number < 0 ? "-" + digits : digits;
}

std::string IntegerToRoman(Integer Number) {
    static constexpr struct {
        Integer value;
        const char* text;
    } numerals[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                    {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string result;
    for (const auto& numeral : numerals)
        while (Number >= numeral.value) {
            result += numeral.text;
            Number -= numeral.value;
        }
    return result;
}

Integer SplitTextNumber(std::string_view Text, std::string& Prefix, std::string& Digits) {
    size_t start = Text.size();
    while (start > 0 && IsAsciiDigit(static_cast<unsigned char>(Text[start - 1])))
        --start;
    Prefix.assign(Text.substr(0, start));
    Digits.assign(Text.substr(start));
    return static_cast<Integer>(Digits.size());
}

namespace {

// The carry walk of IncStrNum over any sequence of characters.
template <typename Char> void IncrementDigits(Char* chars, Integer length, Integer step) {
    if (step <= 0) return;
    for (Integer i = length - 1; i >= 0 && step > 0; --i) {
        const Char c = chars[i];
        if (c == ' ' || c == '\'' || c == '-') continue;
        if (c < '0' || c > '9') break;
        Integer digit = (c - '0') + step % 10;
        Integer carry = 0;
        if (digit > 9) {
            digit -= 10;
            carry = 1;
        }
        chars[i] = static_cast<Char>('0' + digit);
        step = step / 10 + carry;
    }
}

} // namespace

void IncStrNum(std::string& Text, Integer Step) {
    // Digits, blanks, apostrophes and minus signs are single bytes in UTF-8,
    // and no byte of another character looks like one of them.
    IncrementDigits(Text.data(), static_cast<Integer>(Text.size()), Step);
}

void IncStrNum(char16_t* Chars, Integer Length, Integer Step) {
    IncrementDigits(Chars, Length, Step);
}

void IncLeftNum(std::string& Text, Integer Count) {
    if (Text.empty()) {
        Text = "01";
        return;
    }
    // The trailing digits among the last Count characters (digits are single
    // bytes, so characters and bytes agree on that run) ...
    size_t start = Text.size();
    const size_t lowest = Count > 0 && static_cast<size_t>(Count) < Text.size() ? Text.size() - Count : 0;
    if (Count > 0)
        while (start > lowest && IsAsciiDigit(static_cast<unsigned char>(Text[start - 1])))
            --start;
    // ... extended to the left over "0" and "9".
    while (start > 0 && (Text[start - 1] == '0' || Text[start - 1] == '9'))
        --start;
    if (start == Text.size()) {
        Text += "01";
        return;
    }
    size_t i = Text.size();
    while (i > start) {
        --i;
        if (Text[i] == '9') {
            Text[i] = '0';
            continue;
        }
        ++Text[i];
        return;
    }
    Text.insert(start, "1");
}

std::string DeletePrefix(std::string_view Text, std::string_view Prefix) {
    if (!Prefix.empty() && Text.starts_with(Prefix)) return std::string(Text.substr(Prefix.size()));
    return std::string(Text);
}

std::string DeleteRight(std::string_view Text, std::string_view Suffix) {
    if (!Suffix.empty() && Text.ends_with(Suffix)) return std::string(Text.substr(0, Text.size() - Suffix.size()));
    return std::string(Text);
}

Integer StringIndex(std::string_view Text, const std::vector<std::string>& Items, bool IgnoreCase, Integer Default) {
    for (size_t i = 0; i < Items.size(); ++i)
        if (IgnoreCase ? rtl::SameText(Items[i], Text) : Items[i] == Text) return static_cast<Integer>(i);
    return Default;
}

bool StringIn(std::string_view Text, const std::vector<std::string>& Items, bool IgnoreCase) {
    return StringIndex(Text, Items, IgnoreCase, -1) >= 0;
}

bool WordExist(std::string_view Text, std::string_view Word, TStringSearchOptions Options) {
    if (Word.empty()) return false;
    const bool matchCase = Options.Contains(soMatchCase);
    const std::u32string text = [&] {
        std::u32string chars;
        ForEachChar(matchCase ? std::string(Text) : rtl::AnsiLowerCase(Text),
                    [&](char32_t cp, size_t, size_t) { chars += cp; });
        return chars;
    }();
    std::u32string word;
    ForEachChar(matchCase ? std::string(Word) : rtl::AnsiLowerCase(Word),
                [&](char32_t cp, size_t, size_t) { word += cp; });
    auto isWordChar = [](char32_t cp) { return ucpUtils::IsLetter(cp) || ucpUtils::IsNumber(cp); };
    for (size_t at = text.find(word); at != std::u32string::npos; at = text.find(word, at + 1)) {
        if (!Options.Contains(soWholeWord)) return true;
        const size_t end = at + word.size();
        if ((at == 0 || !isWordChar(text[at - 1])) && (end == text.size() || !isWordChar(text[end]))) return true;
    }
    return false;
}

bool ContainChars(std::string_view Text, const TCharSet& Chars) {
    bool found = false;
    ForEachChar(Text, [&](char32_t cp, size_t, size_t) { found = found || Chars.Contains(cp); });
    return found;
}

// --- Arabic-aware comparison -------------------------------------------------------------------

bool ArabicCompareChar(char16_t A, char16_t B) {
    if (UpperAZ(A) == UpperAZ(B)) return true;
    return (InClass(Alef, A) && InClass(Alef, B)) || (InClass(Hamza, A) && InClass(Hamza, B)) ||
           (InClass(Hag, A) && InClass(Hag, B));
}

bool ArabicCompare(std::string_view Text1, std::string_view Text2) {
    const std::u16string a = U16(Text1);
    const std::u16string b = U16(Text2);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), ArabicCompareChar);
}

bool ArabicCompareText(std::string_view Text1, std::string_view Text2) {
    const std::u16string a = U16(Text1);
    const std::u16string b = U16(Text2);
    return !a.empty() && a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin(), ArabicCompareChar);
}

Integer ArabicPos(std::string_view Part, std::string_view Text) {
    const size_t found = ArabicSearch(U16(Part), U16(Text), false);
    return found == std::u16string_view::npos ? 0 : static_cast<Integer>(found) + 1;
}

bool ContainWords(std::string_view Words, std::string_view Text) {
    const std::u16string words = U16(Words);
    const std::u16string text = U16(Text);
    bool anyWord = false;
    size_t i = 0;
    while (true) {
        const size_t blanksStart = i;
        while (i < words.size() && words[i] == u' ')
            ++i;
        if (i >= words.size()) break;
        const size_t wordStart = i;
        while (i < words.size() && words[i] != u' ')
            ++i;
        const std::u16string_view word = std::u16string_view(words).substr(wordStart, i - wordStart);
        anyWord = true;

        std::u16string_view pattern;
        if (word == std::u16string{ArabicAlef, ArabicLam}) {
            // The bare article: looked for as typed, with the blanks before it.
            pattern = std::u16string_view(words).substr(blanksStart, i - blanksStart);
        } else {
            size_t skip = 0;
            if (word[0] == ArabicAlef) {
                skip = 1;
                if (word.size() > 2 && word[1] == ArabicLam) skip = 2;
            }
            pattern = word.substr(skip);
        }
        if (!pattern.empty() && ArabicSearch(pattern, text, true) == std::u16string_view::npos) return false;
    }
    return anyWord && !text.empty();
}

bool AnsiContainWords(std::string_view Words, std::string_view Text) {
    return ContainWords(Words, Text);
}

// --- numbers -----------------------------------------------------------------------------------

std::string RemoveNonFloatChar(std::string_view Text) {
    std::string result;
    for (const char c : Text)
        if (c == '-' || c == '.' || c == 'E' || c == 'e' || IsAsciiDigit(static_cast<unsigned char>(c))) result += c;
    return result;
}

double StrToDouble(std::string_view Text, double Default) {
    return rtl::StrToFloatDef(RemoveNonFloatChar(Text), Default);
}

double StrToDoubleNumber(std::string_view Text, double Default) {
    return StrToDouble(Text, Default);
}

Integer StrToIntNumber(std::string_view Text, Integer Default) {
    return rtl::StrToIntDef(RemoveNonFloatChar(Text), Default);
}

Currency StrToCurrNumber(std::string_view Text, Currency Default) {
    Currency value;
    return rtl::TryStrToCurr(RemoveNonFloatChar(Text), value) ? value : Default;
}

namespace {

enum class TExpressionResult { Value, Malformed, NoExpression };

// The text joins numbers with an operator (a minus after a number or a
// bracket; a leading minus is a sign).
bool HasOperator(std::string_view Text) {
    char last = 0;
    for (const char c : Text) {
        if (c == ' ') continue;
        if (c == '+' || c == '*' || c == '/' || c == '^') return true;
        if (c == '-' && (IsAsciiDigit(static_cast<unsigned char>(last)) || last == ')' || last == '.')) return true;
        last = c;
    }
    return false;
}

// The text evaluated with precedence and brackets. A text that does not
// evaluate is Malformed when it joins numbers with an operator: reading its
// digits as one number would give a wrong amount.
TExpressionResult EvaluateAmount(std::string_view text, double& value) {
    const auto eval = rtl::New<TprmShuntingYardEval>(text);
    value = eval->Value();
    if (eval->IsValid()) return TExpressionResult::Value;
    return HasOperator(text) ? TExpressionResult::Malformed : TExpressionResult::NoExpression;
}

} // namespace

double StrToFloatEx(std::string_view Text, double Default) {
    const std::string kept = RemoveNonFloatChar(Text);
    if (kept.empty()) return Default;
    double value;
    switch (EvaluateAmount(Text, value)) {
    case TExpressionResult::Value:
        return value;
    case TExpressionResult::Malformed:
        return Default;
    case TExpressionResult::NoExpression:
        break;
    }
    return rtl::StrToFloatDef(kept, Default);
}

Currency StrToCurrEx(std::string_view Text, Currency Default) {
    const std::string kept = RemoveNonFloatChar(Text);
    if (kept.empty()) return Default;
    // A plain amount is read exactly: through a double, amounts near the top
    // of the money range lose their last digits.
    Currency amount;
    if (!HasOperator(Text) && rtl::TryStrToCurr(kept, amount)) return amount;
    double value;
    switch (EvaluateAmount(Text, value)) {
    case TExpressionResult::Value:
        try {
            return Currency::FromDouble(value);
        } catch (const Exception&) {
            return Default; // beyond the range of money
        }
    case TExpressionResult::Malformed:
        return Default;
    case TExpressionResult::NoExpression:
        break;
    }
    return rtl::TryStrToCurr(kept, amount) ? amount : Default;
}

bool StrToBoolEx(std::string_view Text, bool Default) {
    return pmu::AsBoolean(Text, Default);
}

// --- random texts ------------------------------------------------------------------------------

std::string MakeRandomFrom(std::string_view Chars, Integer Count) {
    std::vector<std::string_view> alphabet;
    ForEachChar(Chars,
                [&](char32_t, size_t start, size_t next) { alphabet.push_back(Chars.substr(start, next - start)); });
    std::string result;
    if (alphabet.empty() || Count <= 0) return result;
    for (const uint32_t index : RandomValuesBelow(static_cast<uint32_t>(alphabet.size()), static_cast<size_t>(Count)))
        result += alphabet[index];
    return result;
}

std::string MakeRandomString(Integer Count) {
    return MakeRandomFrom("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890", Count);
}

std::string MakeRandomString() {
    return MakeRandomString(static_cast<Integer>(RandomBelow(16)) + 1);
}

std::string MakeRandomHex(Integer Count, TRandomHexState State) {
    switch (State) {
    case rhsUpper:
        return MakeRandomFrom("ABCDEF1234567890", Count);
    case rhsMix:
        return MakeRandomFrom("abcdefABCDEF1234567890", Count);
    case rhsLower:
        break;
    }
    return MakeRandomFrom("abcdef1234567890", Count);
}

std::string MakeRandomNumber(Integer Count) {
    return MakeRandomFrom("1234567890", Count);
}

// --- other -------------------------------------------------------------------------------------

std::string FixPhoneNumber(std::string_view Number, std::string_view CountryCode) {
    std::string number;
    for (const char c : Number)
        if (c != ' ' && c != '(' && c != ')') number += c;
    if (number.empty() || number.front() == '+' || !ucpUtils::IsNumber(FirstChar(number))) return number;
    if (number.starts_with("00")) return "+" + number.substr(2);
    if (CountryCode.empty()) return number;
    if (number.front() == '0') return std::string(CountryCode) + number.substr(1);
    return std::string(CountryCode) + number;
}

std::string BeautifyJSONString(std::string_view Text) {
    std::string result;
    Integer depth = 0;
    bool inString = false;
    auto indent = [&] { result.append(static_cast<size_t>(std::max(depth, 0)) * 2, ' '); };
    char previous = 0;
    for (const char c : Text) {
        if (inString) {
            if (c == '"') {
                if (previous != '\\') inString = false;
            } else {
                result += c;
            }
        } else {
            switch (c) {
            case '"':
                inString = true;
                break;
            case '{':
            case '[':
                indent();
                result += c;
                result += "\r\n";
                ++depth;
                break;
            case '}':
            case ']':
                result += "\r\n";
                indent();
                result += c;
                --depth;
                break;
            case ',':
                result += ",\r\n";
                indent();
                break;
            case '\t':
            case '\r':
            case '\n':
            case ' ':
                break;
            default:
                result += c;
            }
        }
        previous = c;
    }
    return result;
}

} // namespace prmStrings
