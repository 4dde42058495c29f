// Text and string routines of kvUtils.
//
// Text is UTF-8; positions and lengths given to or returned by callers count
// UTF-16 units (1-based). The scanners below walk code points by byte offset
// and count UTF-16 units only where a position leaves the routine, so that no
// routine walks the text twice per character.

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <memory>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable. It points to a null-terminated array of
// NAME=value strings, which GetEnvironmentList walks.
extern char** environ;

namespace kvUtils {

namespace {

// Upper-case digits, shared by the JSON, URL and binary encoders below. UUIDToString keeps a
// lower-case table of its own.
constexpr char HexDigits[] = "0123456789ABCDEF";

// The code point at pos, moving pos past it; ASCII without a call.
inline char32_t NextChar(std::string_view text, size_t& pos) {
    // The cast matters because char may be signed: a byte from 0x80 up would turn negative and
    // pass the ASCII test.
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return byte;
    }
    return rtl::Utf8Decode(text, pos);
}

// Code points from U+10000 up take a surrogate pair in UTF-16. This is how the scanners advance a
// caller's position while they step through UTF-8 bytes.
inline int32_t Utf16Units(char32_t ch) {
    return ch >= 0x10000 ? 2 : 1;
}

inline int32_t Utf16Len(std::string_view text) {
    return static_cast<int32_t>(rtl::Utf16Length(text));
}

// The byte offset of the 1-based UTF-16 position (clamped to the text).
inline size_t ByteOffsetOf(std::string_view text, int32_t position) {
    // Positions below 1 are treated as 1, so callers may pass 0 or a negative number. For a text
    // of the euro sign and x, position 2 gives byte offset 3, because the euro sign takes three
    // bytes.
    return rtl::Utf16ToByteOffset(text, position > 1 ? static_cast<size_t>(position - 1) : 0);
}

// The 1-based UTF-16 position of a byte offset.
inline int32_t PositionOf(std::string_view text, size_t byteOffset) {
    return static_cast<int32_t>(rtl::ByteToUtf16Offset(text, byteOffset)) + 1;
}

// The first character of text, or U+FFFF (never a member of anything) for empty text.
inline char32_t FirstChar(std::string_view text) {
    size_t pos = 0;
    return text.empty() ? 0xFFFF : NextChar(text, pos);
}

// The byte offset where the last character of text starts (0 for empty text).
size_t LastCharOffset(std::string_view text) {
    if (text.empty()) return 0;
    size_t start = text.size() - 1;
    // Steps back over continuation bytes (10xxxxxx), at most three of them, since a UTF-8
    // character has no more than four bytes. With a letter and a euro sign (61 E2 82 AC) start
    // goes from 3 to 1, and decoding from there ends exactly at the text's end.
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    // An ill-formed tail: its last byte counts as a character of its own.
    size_t end = start;
    rtl::Utf8Decode(text, end);
    return end == text.size() ? start : text.size() - 1;
}

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Only A to Z are folded. All other bytes must be equal, so an accented capital does not match its
// small form. Folding keeps the byte count, which is why texts of different size can be refused at
// once.
inline bool AsciiSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

locale_t Utf8Locale() {
    // Made on first use and kept for the life of the process, so it is not freed. Naming the
    // locale here makes the letter test independent of what setlocale has set. newlocale returns
    // null when the system has no such locale, which IsUpperLetter checks.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

inline bool IsUpperLetter(char32_t ch) {
    if (ch < 0x80) return ch >= 'A' && ch <= 'Z';
    const locale_t locale = Utf8Locale();
    // Without the locale, letters outside ASCII count as not upper case.
    return locale != nullptr && iswupper_l(static_cast<wint_t>(ch), locale);
}

TStrings* SenderAsStrings(TObject* Sender) {
    // dynamic_cast gives null both for a null Sender and for an object of another class, so the
    // one test below covers both.
    auto* strings = dynamic_cast<TStrings*>(Sender);
    if (strings == nullptr) throw Exception("StrToStrings: Strings is nil");
    return strings;
}

} // namespace

// --- quoting and enclosing --------------------------------------------------

std::string QuoteStr(std::string_view S, std::string_view Quote) {
    // Three cases: empty text becomes a pair of Quote; text that already starts with a standard
    // quote is only closed with that same quote, whatever Quote says; other text is wrapped in
    // Quote. Quotes inside the text are not doubled or escaped.
    std::string result;
    if (S.empty()) {
        result.reserve(Quote.size() * 2);
        result.append(Quote).append(Quote);
        return result;
    }
    const char first = S.front();
    if (first == '"' || first == '\'') {
        result.assign(S);
        // A text that is just one quote character has equal front and back but is still open,
        // hence the size test: a lone apostrophe becomes two.
        if (S.size() == 1 || S.back() != first) result += first;
        return result;
    }
    result.reserve(S.size() + Quote.size() * 2);
    result.append(Quote).append(S).append(Quote);
    return result;
}

std::string DequoteStr(std::string_view S, std::string_view Quote) {
    if (S.empty()) return {};
    // An empty Quote and one holding a single zero character both mean that no quote was given.
    const bool quoteGiven = !Quote.empty() && Quote != std::string_view("\0", 1);
    std::string_view quote;
    if (quoteGiven) { // a Quote that does not match falls back to the two standard quotes
        size_t afterFirst = 0;
        NextChar(S, afterFirst);
        // The whole first character is compared, not the first byte, so a Quote outside ASCII
        // works. A Quote of several characters cannot match here and ends in the fallback.
        if (S.substr(0, afterFirst) == Quote) quote = Quote;
    }
    if (quote.empty()) {
        if (S.front() == '"')
            quote = "\"";
        else if (S.front() == '\'')
            quote = "'";
    }
    if (quote.empty()) return std::string(S);
    // quote is one character here: drop it in front, and at the end when the
    // text goes on past it and ends with it too.
    std::string_view rest = S.substr(quote.size());
    // The closing quote is optional: 'abc' and 'abc both give abc. The test runs on rest, after
    // the opening quote is gone, so a lone quote character is not removed twice and gives an empty
    // text.
    if (!rest.empty() && rest.substr(LastCharOffset(rest)) == quote) rest.remove_suffix(quote.size());
    return std::string(rest);
}

std::string EncloseStr(std::string_view S, std::string_view Open, std::string_view Close) {
    if (S.empty()) return {};
    std::string result;
    result.reserve(S.size() + Open.size() + Close.size());
    size_t afterFirst = 0;
    NextChar(S, afterFirst);
    if (S.substr(0, afterFirst) != Open) result.append(Open);
    result.append(S);
    // The test looks at result, not at S, so it sees the text with Open already in front. Text
    // that already ends with Close does not get a second one: (a with round brackets becomes (a).
    if (std::string_view(result).substr(LastCharOffset(result)) != Close) result.append(Close);
    return result;
}

std::string UncloseStr(std::string_view S, std::string_view Open, std::string_view Close) {
    if (S.empty()) return {};
    size_t afterFirst = 0;
    NextChar(S, afterFirst);
    const size_t lastStart = LastCharOffset(S);
    // Both ends are tested on their own, so a text with only one of the two delimiters loses just
    // that one. Letters used as delimiters match in either case.
    const size_t head = AsciiSameText(S.substr(0, afterFirst), Open) ? Open.size() : 0;
    const size_t tail = AsciiSameText(S.substr(lastStart), Close) ? Close.size() : 0;
    // One character can match both Open and Close: for a lone | with | on both sides, head and
    // tail are 1 each and the size is 1. Without this line the unsigned subtraction below would
    // wrap.
    if (head + tail >= S.size()) return {};
    return std::string(S.substr(head, S.size() - head - tail));
}

std::string ExcludeTrailing(std::string_view S, std::string_view Ch) {
    if (Ch.empty() || S.empty()) return std::string(S);
    const size_t lastStart = LastCharOffset(S);
    // One character is removed at most: a// with / gives a/.
    if (S.substr(lastStart) == Ch) return std::string(S.substr(0, lastStart));
    return std::string(S);
}

// --- building and joining ---------------------------------------------------

std::string RepeatString(std::string_view S, int32_t Count) {
    std::string result;
    if (Count <= 0 || S.empty()) return result;
    result.reserve(S.size() * static_cast<size_t>(Count));
    for (int32_t i = 0; i < Count; ++i)
        result.append(S);
    return result;
}

std::string ConcatString(std::string_view A, std::string_view Delimiter, std::string_view B) {
    std::string result;
    result.reserve(A.size() + Delimiter.size() + B.size());
    result.append(A);
    // The delimiter stands only between two non-empty texts, so callers can join optional parts
    // without testing them first.
    if (!A.empty() && !B.empty()) result.append(Delimiter);
    result.append(B);
    return result;
}

std::string SpaceIf(std::string_view S) {
    return S.empty() ? std::string() : " " + std::string(S);
}

std::string SpaceIf(std::string_view A, std::string_view B) {
    return ConcatString(A, " ", B);
}

std::string When(std::string_view S, std::string_view Default) {
    return std::string(S.empty() ? Default : S);
}

std::string When(bool Condition, std::string_view A, std::string_view B) {
    return std::string(Condition ? A : B);
}

int32_t When(bool Condition, int32_t A, int32_t B) {
    return Condition ? A : B;
}

std::string When(bool Value) {
    return Value ? "true" : "false";
}

std::string BooleanToStr(bool Value, std::string_view TrueText, std::string_view FalseText) {
    return std::string(Value ? TrueText : FalseText);
}

namespace {

// Adds one item to result for both CollectStrings overloads. Empty items are dropped, and the trim
// comes before that test, so with collectTrim an item of blanks disappears too: a, blank, b joined
// with a comma gives a,b.
void CollectInto(std::string& result, std::string_view item, std::string_view Separator,
                 TCollectStringsOptions Options) {
    // Declared outside the block because item becomes a view of it and is read until the end of
    // the function.
    std::string trimmed;
    if (Options.Contains(collectTrim)) {
        trimmed = rtl::Trim(item);
        item = trimmed;
    }
    if (item.empty()) return;
    if (!result.empty()) result.append(Separator);
    result.append(item);
}

} // namespace

std::string CollectStrings(const std::vector<std::string>& Items, std::string_view Separator,
                           TCollectStringsOptions Options) {
    std::string result;
    for (const std::string& item : Items)
        CollectInto(result, item, Separator, Options);
    return result;
}

std::string CollectStrings(const TStrings& Strings, std::string_view Separator, TCollectStringsOptions Options) {
    std::string result;
    const int32_t count = Strings.Count();
    for (int32_t i = 0; i < count; ++i)
        CollectInto(result, Strings.Get(i), Separator, Options);
    return result;
}

std::string StringsToString(const TStrings& Strings, std::string_view Separator) {
    std::string result;
    const int32_t count = Strings.Count();
    for (int32_t i = 0; i < count; ++i) {
        // Unlike CollectStrings, this keeps empty lines that follow text: the lines a, empty, b
        // joined with a comma give a,,b.
        if (!result.empty()) result.append(Separator);
        result.append(Strings.Get(i));
    }
    return result;
}

std::string AlignStr(std::string_view S, int32_t Width, TAlignStrOptions Options, char32_t PadChar) {
    const int32_t length = Utf16Len(S);
    // Width counts UTF-16 units. Text that is long enough is returned whole unless alsCut asks for
    // it to be shortened.
    if (length >= Width) return Options.Contains(alsCut) ? rtl::Copy(S, 1, Width) : std::string(S);
    const bool left = Options.Contains(alsLeft);
    const bool right = Options.Contains(alsRight);
    if (!left && !right) return std::string(S);
    std::string pad;
    rtl::Utf8Encode(PadChar, pad);
    // The gap is divided by the units one pad character takes, so a pad character above U+FFFF
    // that takes two units does not overshoot Width; an odd gap then stays one unit short.
    // Centring ab in 7 with blanks leaves 5 to fill, 2 before and 3 after.
    const int32_t missing = (Width - length) / Utf16Units(PadChar);
    // alsRight pads before S, alsLeft after it; both centre S, the odd pad
    // character going to the right.
    const int32_t before = left && right ? missing / 2 : (right ? missing : 0);
    const int32_t after = missing - before;
    std::string result;
    result.reserve(S.size() + pad.size() * static_cast<size_t>(missing));
    for (int32_t i = 0; i < before; ++i)
        result.append(pad);
    result.append(S);
    for (int32_t i = 0; i < after; ++i)
        result.append(pad);
    return result;
}

std::string UUIDToString(const TGUID& GUID, std::string_view Separator) {
    static constexpr char lower[] = "0123456789abcdef";
    // Writes exactly the given number of digits, the highest four bits first, so leading zeros are
    // kept: 0x1A with 4 digits gives 001a. For 8 digits the shift runs from 28 down to 0.
    auto hex = [](std::string& out, uint64_t value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            out += lower[(value >> shift) & 0xF];
    };
    std::string result;
    // The groups have 8, 4, 4, 4 and 12 digits, 32 in all, with four separators between them. The
    // first two bytes of D4 form the fourth group and the other six the last.
    result.reserve(32 + 4 * Separator.size());
    hex(result, GUID.D1, 8);
    result.append(Separator);
    hex(result, GUID.D2, 4);
    result.append(Separator);
    hex(result, GUID.D3, 4);
    result.append(Separator);
    hex(result, GUID.D4[0], 2);
    hex(result, GUID.D4[1], 2);
    result.append(Separator);
    for (int i = 2; i < 8; ++i)
        hex(result, GUID.D4[i], 2);
    return result;
}

std::string NewUUID(std::string_view Separator) {
    return UUIDToString(rtl::CreateGUID(), Separator);
}

// --- characters and look-ups ------------------------------------------------

bool HaveChar(std::string_view S, const TCharSet& Set) {
    return IndexOfChar(S, Set) > 0;
}

// Returns the 1-based UTF-16 position of the first member of Set, or 0 when there is none;
// HaveChar relies on that 0. A character above U+FFFF moves the position by 2, so a comma right
// after one emoji is found at 3.
int32_t IndexOfChar(std::string_view S, const TCharSet& Set) {
    int32_t position = 1;
    for (size_t pos = 0; pos < S.size();) {
        const char32_t ch = NextChar(S, pos);
        if (Set.Contains(ch)) return position;
        position += Utf16Units(ch);
    }
    return 0;
}

TCharSet CharArrayToSet(const std::vector<char32_t>& Chars) {
    TCharSet set;
    for (char32_t ch : Chars)
        set.Include(ch);
    return set;
}

char32_t LastChar(std::string_view S) {
    // Empty text gives 0 here, while FirstChar gives U+FFFF; a caller that compares the two must
    // allow for that.
    if (S.empty()) return 0;
    size_t pos = LastCharOffset(S);
    return NextChar(S, pos);
}

bool CharInArray(char32_t Ch, const std::vector<char32_t>& Chars, bool CaseInsensitive) {
    if (!CaseInsensitive) return std::find(Chars.begin(), Chars.end(), Ch) != Chars.end();
    // Both sides go through the same upper-case mapping, one code point to one code point. This
    // covers letters outside ASCII as well, which the string look-ups below do not fold.
    const char32_t upper = rtl::SimpleUpperCase(Ch);
    return std::any_of(Chars.begin(), Chars.end(), [upper](char32_t c) { return rtl::SimpleUpperCase(c) == upper; });
}

// Returns the 0-based index of the first equal item, or -1. Ignoring case covers ASCII letters
// only.
int32_t StrInArray(std::string_view S, const std::vector<std::string>& Items, bool CaseInsensitive) {
    for (size_t i = 0; i < Items.size(); ++i)
        if (CaseInsensitive ? AsciiSameText(S, Items[i]) : S == Items[i]) return static_cast<int32_t>(i);
    return -1;
}

bool IsStrInArray(std::string_view S, const std::vector<std::string>& Items, bool CaseInsensitive) {
    return StrInArray(S, Items, CaseInsensitive) >= 0;
}

// Tests which item the text continues with at Position. The first fitting item in list order wins,
// not the longest: with the items < and <= the text <= gives index 0 and length 1, so longer items
// belong in front. An empty item fits anywhere with length 0.
int32_t StrInArray(std::string_view S, int32_t Position, const std::vector<std::string>& Items, int32_t& MatchLength,
                   bool CaseInsensitive) {
    MatchLength = 0;
    // ByteOffsetOf clamps to the text, so a Position past the end gives an empty rest instead of
    // making substr throw.
    const std::string_view rest = S.substr(ByteOffsetOf(S, Position < 1 ? 1 : Position));
    for (size_t i = 0; i < Items.size(); ++i) {
        const std::string_view item = Items[i];
        if (rest.size() < item.size()) continue;
        const std::string_view here = rest.substr(0, item.size());
        if (CaseInsensitive ? AsciiSameText(here, item) : here == item) {
            // The length is returned in UTF-16 units, so a caller can add it to Position; the byte
            // size would be wrong for text outside ASCII.
            MatchLength = Utf16Len(item);
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool IsStrInArray(std::string_view S, int32_t Position, const std::vector<std::string>& Items, int32_t& MatchLength,
                  bool CaseInsensitive) {
    return StrInArray(S, Position, Items, MatchLength, CaseInsensitive) >= 0;
}

bool CompareLeftStr(std::string_view S, std::string_view Sub, int32_t Position) {
    // The order of the tests decides the edge cases: an empty Sub matches at any Position, even
    // one below 1 or past the end, while a non-empty Sub does not match there.
    if (Sub.empty()) return true;
    if (Position < 1) return false;
    const size_t offset = ByteOffsetOf(S, Position);
    if (offset >= S.size()) return false;
    return S.substr(offset).starts_with(Sub);
}

// Looks for A inside B, the reverse of the argument order of ReversePos's neighbours in many
// libraries; an empty A is contained in everything. Only ASCII letters are compared without regard
// to case.
bool ContainsText(std::string_view A, std::string_view B) {
    if (A.empty()) return true;
    auto same = [](char x, char y) { return AsciiLower(x) == AsciiLower(y); };
    return std::search(B.begin(), B.end(), A.begin(), A.end(), same) != B.end();
}

int32_t ReversePos(std::string_view Sub, std::string_view S) {
    return ReversePos(Sub, S, Utf16Len(S));
}

int32_t ReversePos(std::string_view Sub, std::string_view S, int32_t From) {
    // The size test has to come before limit is computed, since S.size() - Sub.size() is unsigned
    // and would wrap for a Sub longer than S.
    if (Sub.empty() || S.size() < Sub.size() || From < 1) return 0;
    // A match may start no later than From nor where Sub would run past the end.
    const size_t limit = std::min(ByteOffsetOf(S, From), S.size() - Sub.size());
    // For ab in abab with From 4, the byte offset 3 is cut to 2, the match starts at byte 2 and
    // the result is 3. With From 2 the limit is 1 and the match at position 1 is found.
    const size_t found = S.rfind(Sub, limit);
    return found == std::string_view::npos ? 0 : PositionOf(S, found);
}

// True when no upper-case letter occurs, so digits, punctuation and empty text pass too.
// TVarScanner uses this on variable names.
bool IsAllLowerCase(std::string_view S) {
    for (size_t pos = 0; pos < S.size();)
        if (IsUpperLetter(NextChar(S, pos))) return false;
    return true;
}

// --- sub-strings and splitting ----------------------------------------------

std::string SubStr(std::string_view S, int32_t From, int32_t To) {
    // From and To are 1-based and both inclusive. Zero or a negative To counts from the length: in
    // abcdef, 2 to -1 means 2 to 5 and gives bcde, and a To of 0 means up to the end. A From of -2
    // becomes 4, so -2 to 0 gives def.
    const int32_t length = Utf16Len(S);
    if (From == 0)
        From = 1;
    else if (From < 0)
        From = length + From;
    if (To <= 0) To = length + To;
    return rtl::Copy(S, From, To - From + 1);
}

namespace {

// Byte ranges of the parts of S split where IsSeparator holds.
template <typename Predicate> std::vector<std::string_view> SplitParts(std::string_view S, Predicate IsSeparator) {
    // The parts are views into S and may be used only while its text lives, which is why PartOf
    // copies the chosen one. There is one part more than there are separators, so even a text
    // without any yields one part, and neighbouring separators yield empty ones.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t pos = 0; pos < S.size();) {
        const size_t here = pos;
        if (IsSeparator(NextChar(S, pos))) {
            parts.push_back(S.substr(start, here - start));
            start = pos;
        }
    }
    parts.push_back(S.substr(start));
    return parts;
}

template <typename Predicate> std::string PartOf(std::string_view S, Predicate IsSeparator, int32_t Index) {
    if (S.empty()) return {};
    const std::vector<std::string_view> parts = SplitParts(S, IsSeparator);
    const int64_t count = static_cast<int64_t>(parts.size());
    // A negative Index counts from the end: for a;b;c there are 3 parts, and -1 becomes 2, the
    // part c. An index outside the range on either side gives an empty text.
    const int64_t index = Index < 0 ? count + Index : Index;
    if (index < 0 || index >= count) return {};
    return std::string(parts[static_cast<size_t>(index)]);
}

} // namespace

std::string SubStr(std::string_view S, char32_t Separator, int32_t FromPart, int32_t ToPart) {
    if (S.empty() || FromPart < 0 || ToPart < FromPart) return {};
    // npos means that FromPart has not begun. Returns parts FromPart to ToPart (0-based) with the
    // separators between them: a.b.c.d with 1 to 2 sets start to 2 at the first dot, and at the
    // third dot, byte 5, part equals ToPart and b.c is returned.
    size_t start = std::string_view::npos;
    int32_t part = 0;
    if (FromPart == 0) start = 0;
    for (size_t pos = 0; pos < S.size();) {
        const size_t here = pos;
        if (NextChar(S, pos) != Separator) continue;
        // ToPart is not below FromPart, so start is set by the time this holds. Returning here
        // spares reading the rest of the text.
        if (part == ToPart) return std::string(S.substr(start, here - start));
        ++part;
        if (part == FromPart) start = pos;
    }
    // Reached when the text ends before ToPart does: the tail from FromPart on is returned, or
    // nothing when FromPart itself was not reached.
    return start == std::string_view::npos ? std::string() : std::string(S.substr(start));
}

std::string SubStr(std::string_view S, const TCharSet& Separators, int32_t Index) {
    return PartOf(
        S, [&Separators](char32_t ch) { return Separators.Contains(ch); }, Index);
}

std::string SubStr(std::string_view S, char32_t Separator, int32_t Index) {
    return PartOf(
        S, [Separator](char32_t ch) { return ch == Separator; }, Index);
}

void SplitStr(std::string_view S, std::string_view Delimiter, std::string& Name, std::string& Value) {
    // Splits at the first Delimiter only: a=b=c gives the name a and the value b=c. An empty
    // Delimiter is treated as not found, because find would report a match at 0 for it.
    const size_t found = Delimiter.empty() ? std::string_view::npos : S.find(Delimiter);
    if (found == std::string_view::npos) {
        Name.assign(S);
        Value.clear();
        return;
    }
    Name.assign(S.substr(0, found));
    Value.assign(S.substr(found + Delimiter.size()));
}

// Returns the text in front of the first Delimiter. With Delete that text and the delimiter leave
// S, so repeated calls take one piece after the other: a,b gives a and leaves b, and the next call
// gives b and leaves S empty.
std::string FetchStr(std::string& S, std::string_view Delimiter, bool Delete, bool /*CaseSensitive*/) {
    const size_t found = Delimiter.empty() ? std::string::npos : S.find(Delimiter);
    if (found == std::string::npos) {
        std::string result = S;
        if (Delete) S.clear();
        return result;
    }
    std::string result = S.substr(0, found);
    if (Delete) S.erase(0, found + Delimiter.size());
    return result;
}

std::vector<std::string> SplitAt(std::string_view S, std::string_view Separator) {
    std::vector<std::string> pieces;
    if (Separator.empty()) {
        pieces.emplace_back(S);
        return pieces;
    }
    size_t start = 0;
    // Empty pieces are kept, so a,,b gives three pieces and an empty S gives one empty piece.
    // Joining the pieces with Separator restores S. The empty Separator is handled above because
    // the loop would not get past it.
    for (size_t at = S.find(Separator); at != std::string_view::npos; at = S.find(Separator, start)) {
        pieces.emplace_back(S.substr(start, at - start));
        start = at + Separator.size();
    }
    pieces.emplace_back(S.substr(start));
    return pieces;
}

// Splits into words at any single byte of Separators, and drops empty words. Quotes group text and
// are removed, also in the middle of a word: a"b c"d becomes the one word ab cd. Inside one kind
// of quote the other kind is plain text, and an unclosed quote runs to the end.
std::vector<std::string> SplitQuotedWords(std::string_view S, std::string_view Separators) {
    std::vector<std::string> words;
    std::string current;
    char quote = 0;
    for (char c : S) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                current.push_back(c);
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (Separators.find(c) != std::string_view::npos) {
            if (!current.empty()) words.push_back(std::move(current));
            // After the move the content of current is unspecified, so it has to be cleared before
            // the next word is gathered.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// --- tokenizers ---------------------------------------------------------------

int32_t StrToStringsCallback(std::string_view Content, TObject* Sender, const TStrToStringsCallbackProc& Proc,
                             const TCharSet& Separators, const TCharSet& WhiteSpaces, const TCharSet& Quotes,
                             TStrToStringsOptions Options) {
    // Checked before the empty text, so a call without a Proc throws whatever Content holds.
    if (!Proc) throw Exception("StrToStrings: CallBackProc is nil");
    if (Content.empty()) return 0;
    const bool keepEmpty = Options.Contains(stsoKeepEmpty);
    const bool skipWhite = !WhiteSpaces.Empty();
    const size_t length = Content.size();
    size_t pos = 0;
    int32_t index = 0;
    while (true) {
        // White space is skipped only in front of an item; blanks behind it stay part of it. A
        // character that is both white space and separator is consumed here when it opens an item,
        // so with a blank in both sets, two blanks between words make no empty item.
        if (skipWhite) {
            while (pos < length) {
                size_t next = pos;
                if (!WhiteSpaces.Contains(NextChar(Content, next))) break;
                pos = next;
            }
        }
        const size_t start = pos;
        char32_t openQuote = 0;
        bool quoted = false;
        size_t separatorSize = 0;
        while (pos < length) {
            size_t next = pos;
            const char32_t ch = NextChar(Content, next);
            // Only the quote that opened a section closes it; another member of Quotes is ordinary
            // text until then. Quote characters stay in the item that Proc receives, and
            // separators between them do not split.
            if (Quotes.Contains(ch)) {
                if (!quoted) {
                    quoted = true;
                    openQuote = ch;
                } else if (ch == openQuote) {
                    quoted = false;
                }
            } else if (!quoted && Separators.Contains(ch)) {
                separatorSize = next - pos;
                break;
            }
            pos = next;
        }
        // The item is a view into Content, so a Proc that keeps the text must copy it. For
        // a,'b,c', with stsoKeepEmpty the items are a, then 'b,c' and then an empty one; without
        // that option there are only two.
        const std::string_view item = Content.substr(start, pos - start);
        if (!item.empty() || keepEmpty) {
            bool resume = true;
            Proc(Sender, index, item, resume);
            // Only items handed to Proc are numbered, and the one at which Proc cleared resume is
            // counted as well.
            ++index;
            if (!resume) break;
        }
        // Past the end without a separator: done. After a separator, even the
        // last character, one more (possibly empty) item follows.
        if (separatorSize == 0) break;
        pos += separatorSize;
    }
    return index;
}

int32_t StrToStrings(std::string_view Content, TStrings* Strings, const TCharSet& Separators,
                     const TCharSet& WhiteSpaces, const TCharSet& Quotes) {
    if (Strings == nullptr) throw Exception("StrToStrings: Strings is nil");
    TStringsUpdate update(*Strings);
    // As StrToStringsCallbackProc, with the list known: no cast per item.
    auto addItem = [Strings](TObject*, int32_t, std::string_view S, bool&) { Strings->Add(std::string(S)); };
    return StrToStringsCallback(Content, Strings, addItem, Separators, WhiteSpaces, Quotes, {stsoKeepEmpty});
}

// A ready-made Proc for StrToStringsCallback that adds each item to the list given as Sender. A
// Sender that is no TStrings raises an exception.
void StrToStringsCallbackProc(TObject* Sender, int32_t /*Index*/, std::string_view S, bool& /*Resume*/) {
    SenderAsStrings(Sender)->Add(std::string(S));
}

void StrToStringsDequoteCallbackProc(TObject* Sender, int32_t /*Index*/, std::string_view S, bool& /*Resume*/) {
    TStrings* strings = SenderAsStrings(Sender);
    // Only the first equals sign divides, and only the value is dequoted: a='b=c' gives the name a
    // and the value b=c. An item without an equals sign becomes a name with an empty value. The
    // line is written with the list's own separator, so that its name look-ups find it.
    const size_t equals = S.find('=');
    std::string line;
    if (equals == std::string_view::npos) {
        line.assign(S);
        line += strings->NameValueSeparator();
    } else {
        line.assign(S.substr(0, equals));
        line += strings->NameValueSeparator();
        line += DequoteStr(S.substr(equals + 1));
    }
    strings->Add(line);
}

int32_t StrToStringsExCallback(std::string_view Content, int32_t FromIndex, TObject* Sender,
                               const std::vector<std::string>& Separators, int32_t& MatchCount,
                               const TStrToStringsExCallbackProc& Proc, const TCharSet& WhiteSpaces,
                               const TCharSet& Quotes, TStrToStringsOptions Options) {
    // Set before anything can throw or return, so the caller gets a defined count in these cases
    // too.
    MatchCount = 0;
    if (!Proc) throw Exception("StrToStrings: CallBackProc is nil");
    int32_t position = FromIndex < 1 ? 1 : FromIndex;
    if (Content.empty() || position > Utf16Len(Content)) return 0;
    const bool keepEmpty = Options.Contains(stsoKeepEmpty);
    const bool skipWhite = !WhiteSpaces.Empty();
    const size_t length = Content.size();
    size_t pos = ByteOffsetOf(Content, position);
    // Taken back from the byte offset, so that pos and position name the same character even if
    // FromIndex pointed into a surrogate pair. From here on the two must be moved together.
    position = PositionOf(Content, pos);
    int32_t index = 0;
    while (true) {
        if (skipWhite) {
            while (pos < length) {
                size_t next = pos;
                const char32_t ch = NextChar(Content, next);
                if (!WhiteSpaces.Contains(ch)) break;
                pos = next;
                position += Utf16Units(ch);
            }
        }
        const size_t start = pos;
        const int32_t startPosition = position;
        char32_t openQuote = 0;
        bool quoted = false;
        const std::string* separator = nullptr;
        while (pos < length) {
            size_t next = pos;
            const char32_t ch = NextChar(Content, next);
            if (quoted) {
                if (ch == openQuote) quoted = false;
            } else if (Quotes.Contains(ch)) {
                quoted = true;
                openQuote = ch;
            } else {
                const std::string_view rest = Content.substr(pos);
                // Separators are strings here and are tried in list order, so one that begins with
                // another must stand in front of it: <= before <. Empty ones are skipped, as they
                // would match everywhere without moving pos forward.
                for (const std::string& candidate : Separators) {
                    if (!candidate.empty() && rest.starts_with(candidate)) {
                        separator = &candidate;
                        break;
                    }
                }
                if (separator != nullptr) break;
            }
            pos = next;
            position += Utf16Units(ch);
        }
        const std::string_view item = Content.substr(start, pos - start);
        // Positions handed to Proc are UTF-16 units. For a<=b split at <=, the first item starts
        // at 1 with 4 as its next position; the second starts at 4, the scan ends at 5, and its
        // next position is 6.
        int32_t nextPosition = position + 1; // past the end: one beyond
        if (separator != nullptr) {
            // Counts separators met, not items. Without stsoKeepEmpty a,,b delivers two items but
            // counts two matches, the second one after an empty item that Proc does not see.
            ++MatchCount;
            pos += separator->size();
            position += Utf16Len(*separator);
            nextPosition = position;
        }
        if (!item.empty() || keepEmpty) {
            bool resume = true;
            Proc(Sender, index, startPosition, nextPosition, item, resume);
            ++index;
            if (!resume) break;
        }
        if (separator == nullptr) break;
    }
    return index;
}

int32_t StrToStringsEx(std::string_view Content, TStrings* Strings, const std::vector<std::string>& Separators,
                       const TCharSet& WhiteSpaces, const TCharSet& Quotes) {
    if (Strings == nullptr) throw Exception("StrToStrings: Strings is nil");
    TStringsUpdate update(*Strings);
    int32_t matchCount = 0;
    return StrToStringsExCallback(
        Content, 0, Strings, Separators, matchCount,
        [Strings](TObject*, int32_t, int32_t, int32_t, std::string_view S, bool&) { Strings->Add(std::string(S)); },
        WhiteSpaces, Quotes, {stsoKeepEmpty});
}

bool StrScanTo(std::string_view Content, int32_t FromIndex, std::string& Token, int32_t& CharIndex, int32_t& NextIndex,
               int32_t& MatchCount, const std::vector<std::string>& Separators, const TCharSet& WhiteSpaces,
               const TCharSet& Quotes) {
    // The results are cleared first, so they hold nothing from an earlier call when no token is
    // found. Token must not be the string that Content views, since clearing it would change the
    // text to be scanned.
    Token.clear();
    CharIndex = 0;
    NextIndex = 0;
    bool found = false;
    StrToStringsExCallback(
        Content, FromIndex, nullptr, Separators, MatchCount,
        [&](TObject*, int32_t, int32_t charIndex, int32_t nextIndex, std::string_view S, bool& Resume) {
            Token.assign(S);
            CharIndex = charIndex;
            NextIndex = nextIndex;
            found = true;
            // Stops the scan after the first token. As no options are given, empty items do not
            // reach this lambda and are passed over. To read on, give NextIndex as the next
            // FromIndex: a,b yields a with next 3, then b with next 5, and from 5 the scan finds
            // nothing.
            Resume = false;
        },
        WhiteSpaces, Quotes, {});
    return found;
}

// --- variable replacement -----------------------------------------------------

namespace {

// Replaces the variables of one text. Run finds where each variable starts and ends, EndVariable
// looks it up and writes the value, and AppendPlain writes the text between. The object holds
// views and references to the caller's arguments, so it must not outlive the call, and Run moves
// the result out, so it serves one run only.
class TVarScanner {
public:
    TVarScanner(std::string_view S, const TStrings* Values, std::string_view VarInit, std::string_view VarTerminator,
                const TCharSet& VarChars, TVarOptions Options, TObject* Sender, const TVarReplacesCallbackProc& Proc)
        : FText(S), FValues(Values), FInit(VarInit), FTerminator(VarTerminator), FVarChars(VarChars), FOptions(Options),
          FSender(Sender), FProc(Proc) {
        FTerminatorChar = FirstChar(VarTerminator);
    }

    std::string Run() {
        FResult.reserve(FText.size());
        const size_t npos = std::string_view::npos;
        // npos means the scan is in plain text; otherwise it is the offset where the current
        // variable begins, FInit included.
        size_t varStart = npos;
        size_t matched = 0; // bytes of FInit matched so far
        // Inside square brackets neither the terminator nor a non-name character ends the name. A
        // variable ends only while this is false, so the next one starts with it false as well.
        bool bracket = false;
        for (size_t pos = 0; pos < FText.size();) {
            const size_t here = pos;
            const char32_t ch = NextChar(FText, pos);
            if (varStart == npos) {
                const size_t size = pos - here;
                if (FText.compare(here, size, FInit, matched, size) == 0) {
                    matched += size;
                    if (matched >= FInit.size()) {
                        varStart = pos - FInit.size();
                        matched = 0;
                    }
                } else {
                    matched = 0;
                }
                continue;
            }
            if (ch == '[') {
                bracket = true;
            } else if (ch == ']') {
                bracket = false;
            } else if (!bracket) {
                if (!FTerminator.empty()) {
                    // One code point is enough to recognise the terminator, because VarReplace
                    // refuses longer ones. With a terminator set, the characters of the name are
                    // not checked at all.
                    if (ch == FTerminatorChar) {
                        EndVariable(varStart, pos, true);
                        varStart = npos;
                    }
                } else if (!IsNameChar(ch)) {
                    // Without a terminator the name ends in front of the first character that
                    // cannot belong to it. That character is then read again, so in $a$b the
                    // second $ ends a and also starts b. In $[a b]/x the brackets let the blank
                    // into the name, and the slash ends it.
                    EndVariable(varStart, here, false);
                    varStart = npos;
                    pos = here; // the character is plain text again
                }
            }
        }
        // A variable that reaches the end of the text is replaced too. It is passed as not
        // terminated, so that no terminator is cut from its name.
        if (varStart != npos) EndVariable(varStart, FText.size(), false);
        AppendPlain(FText.substr(FLastEnd));
        return std::move(FResult);
    }

private:
    bool IsNameChar(char32_t ch) const {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               FVarChars.Contains(ch);
    }

    void AppendPlain(std::string_view plain) {
        if (plain.empty()) return;
        // Runs when plain text follows a value. With vrPathValues a doubled path delimiter at that
        // joint is reduced to one: the value /home/ followed by /x gives /home/x, keeping the
        // delimiter of the plain text.
        if (FOptions.Contains(vrPathValues) && !FResult.empty() && IsDelimiter(FResult.back()) &&
            IsDelimiter(plain.front()))
            FResult.pop_back();
        FResult.append(plain);
    }

    static bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

    void EndVariable(size_t start, size_t end, bool terminated) {
        // The plain text since the last variable goes out first, then FLastEnd moves past this
        // variable. Everything before FLastEnd is thus already in FResult, which the final append
        // in Run builds on.
        AppendPlain(FText.substr(FLastEnd, start - FLastEnd));
        FLastEnd = end;
        const std::string_view written = FText.substr(start, end - start);
        std::string_view name = written.substr(FInit.size());
        if (terminated) name.remove_suffix(FTerminator.size());
        // One enclosing pair of brackets is not part of the name. The size test keeps a single
        // bracket from being taken for both ends.
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
        std::string nameText(name);
        // Starts as the variable as written, so a name that neither the list nor Proc resolves
        // stays in the text unchanged.
        std::string value(written);
        const int32_t line = FValues != nullptr ? FValues->IndexOfName(nameText) : -1;
        if (line >= 0) {
            value = FValues->ValueFromIndex(line);
            // A name written without capitals asks for a lower-case value. This applies to values
            // from the list; what Proc returns is used as it is.
            if (FOptions.Contains(vrSmartLowerCase) && IsAllLowerCase(name)) value = rtl::AnsiLowerCase(value);
        } else if (FProc) {
            // Asked only for names the list does not have. Proc finds the written variable in
            // value and may replace it or leave it.
            FProc(FSender, nameText, value);
        }
        // Appended without another scan, so a variable inside a value is not expanded, and a value
        // that names itself cannot cause a loop.
        FResult.append(value);
    }

    std::string_view FText;
    const TStrings* FValues;
    std::string_view FInit;
    std::string_view FTerminator;
    char32_t FTerminatorChar = 0;
    const TCharSet& FVarChars;
    TVarOptions FOptions;
    TObject* FSender;
    const TVarReplacesCallbackProc& FProc;
    std::string FResult;
    // Byte offset in FText up to which the text has been written to FResult.
    size_t FLastEnd = 0;
};

} // namespace

std::string VarReplace(std::string_view S, const TStrings* Values, std::string_view VarInit,
                       std::string_view VarTerminator, const TCharSet& VarChars, TVarOptions Options, TObject* Sender,
                       const TVarReplacesCallbackProc& Proc) {
    // Two UTF-16 units are refused, so a single character above U+FFFF cannot be a terminator
    // either. The test comes before the early return, hence it applies to empty texts as well.
    if (Utf16Len(VarTerminator) > 1) throw Exception("");
    if (VarInit.empty() || S.empty()) return std::string(S);
    return TVarScanner(S, Values, VarInit, VarTerminator, VarChars, Options, Sender, Proc).Run();
}

std::string VarReplace(std::string_view S, const TStrings* Values, TVarOptions Options, std::string_view VarInit,
                       std::string_view VarTerminator, const TCharSet& VarChars) {
    // The last nullptr makes an empty Proc, so unknown names stay as written. The scanner refers
    // to that temporary, which lives until the call returns.
    return VarReplace(S, Values, VarInit, VarTerminator, VarChars, Options, nullptr, nullptr);
}

std::string VarEnvReplace(std::string_view S, std::string_view VarInit, std::string_view VarTerminator,
                          const TCharSet& VarChars, TVarOptions Options, TObject* Sender,
                          const TVarReplacesCallbackProc& Proc) {
    // The environment is the copy EnvironmentValues made on first use; Proc is asked for names it
    // does not hold.
    return VarReplace(S, &EnvironmentValues(), VarInit, VarTerminator, VarChars, Options, Sender, Proc);
}

std::string VarEnvReplace(std::string_view S, TVarOptions Options, std::string_view VarInit) {
    return VarReplace(S, &EnvironmentValues(), VarInit, {}, {}, Options, nullptr, nullptr);
}

// --- escaping -------------------------------------------------------------------

namespace {

void CheckEscapeArrays(const std::vector<char32_t>& Chars, const std::vector<std::string>& Escapes) {
    // The two lists are read in parallel: Escapes[k] stands for Chars[k]. Lists of equal size keep
    // the index found in one valid for the other.
    if (Chars.size() != Escapes.size()) throw Exception("Chars and Escapes not identical");
}

} // namespace

std::string EscapeString(std::string_view S, std::string_view Escape, const std::vector<char32_t>& Chars,
                         const std::vector<std::string>& Escapes) {
    CheckEscapeArrays(Chars, Escapes);
    // Returns Chars.size() for a character that needs no escape. When a character is listed twice,
    // its first entry counts.
    auto indexOf = [&Chars](char32_t ch) -> size_t {
        return static_cast<size_t>(std::find(Chars.begin(), Chars.end(), ch) - Chars.begin());
    };
    // First pass: the result's size, so that it is built in one allocation.
    size_t size = 0;
    bool any = false;
    for (size_t pos = 0; pos < S.size();) {
        const size_t here = pos;
        const size_t k = indexOf(NextChar(S, pos));
        if (k < Chars.size()) {
            size += Escape.size() + Escapes[k].size();
            any = true;
        } else {
            size += pos - here;
        }
    }
    // Text without a character to escape is copied as it stands, without the second pass.
    if (!any) return std::string(S);
    std::string result;
    result.reserve(size);
    for (size_t pos = 0; pos < S.size();) {
        const size_t here = pos;
        const size_t k = indexOf(NextChar(S, pos));
        if (k < Chars.size())
            result.append(Escape).append(Escapes[k]);
        else
            result.append(S.substr(here, pos - here));
    }
    return result;
}

std::string DescapeString(std::string_view S, std::string_view Escape, const std::vector<char32_t>& Chars,
                          const std::vector<std::string>& Escapes) {
    CheckEscapeArrays(Chars, Escapes);
    if (Escape.empty()) return std::string(S);
    std::string result;
    result.reserve(S.size());
    size_t pos = 0;
    while (pos < S.size()) {
        const size_t found = S.find(Escape, pos);
        if (found == std::string_view::npos) break;
        result.append(S.substr(pos, found - pos));
        pos = found + Escape.size();
        const std::string_view rest = S.substr(pos);
        size_t k = 0;
        // Takes the first entry the rest starts with, so among escapes that begin alike the longer
        // must stand first.
        while (k < Escapes.size() && !rest.starts_with(Escapes[k]))
            ++k;
        if (k < Escapes.size()) {
            rtl::Utf8Encode(Chars[k], result);
            // Moving past the escape keeps decoded text from being read again: two backslashes and
            // an n give one backslash and an n, not a line feed.
            pos += Escapes[k].size();
        } else {
            // An unknown escape is kept: the escape mark is written back, and the text behind it
            // follows as plain text in the next round.
            result.append(Escape);
        }
    }
    result.append(S.substr(pos));
    return result;
}

std::string EscapeCString(std::string_view S, char32_t Quote) {
    std::string quote;
    rtl::Utf8Encode(Quote, quote);
    // The backslash is in the list itself; otherwise a backslash in the text followed by n would
    // decode to a line feed. Quote is written after a backslash unchanged.
    return EscapeString(S, "\\", {U'\b', U'\t', U'\n', U'\r', U'\\', Quote}, {"b", "t", "n", "r", "\\", quote});
}

std::string DescapeCString(std::string_view S) {
    // The double quote is the only quote decoded, so this reverses EscapeCString for that Quote.
    // Other escapes stay in the text with their backslash. The lists are made once and shared by
    // all calls.
    static const std::vector<char32_t> chars{U'\b', U'\t', U'\n', U'\r', U'\\', U'"'};
    static const std::vector<std::string> escapes{"b", "t", "n", "r", "\\", "\""};
    return DescapeString(S, "\\", chars, escapes);
}

std::string EscapeJSONString(std::string_view S) {
    std::string result;
    result.reserve(S.size() + S.size() / 8 + 2);
    for (const char c : S) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\b':
            result.append("\\b");
            break;
        case '\t':
            result.append("\\t");
            break;
        case '\n':
            result.append("\\n");
            break;
        case '\f':
            result.append("\\f");
            break;
        case '\r':
            result.append("\\r");
            break;
        // JSON allows a slash to be written with or without the backslash. Escaping it keeps a
        // less-than sign and a slash from standing side by side, which would matter inside an HTML
        // script element.
        case '/':
            result.append("\\/");
            break;
        case '\\':
            result.append("\\\\");
            break;
        case '"':
            result.append("\\\"");
            break;
        default:
            if (byte < 0x20) {
                result.append("\\u00");
                result += HexDigits[byte >> 4];
                result += HexDigits[byte & 0xF];
            } else {
                result += c; // UTF-8 sequences pass byte by byte
            }
        }
    }
    return result;
}

std::string EscapeJSONAttr(std::string_view S) {
    const std::string escaped = EscapeJSONString(S);
    std::string result;
    result.reserve(escaped.size());
    for (const char c : escaped) {
        // Added after the JSON escaping and not before it, because EscapeJSONString would double
        // this backslash.
        if (c == '\'') result += '\\';
        result += c;
    }
    return result;
}

std::string HTMLEncode(std::string_view S) {
    std::string result;
    result.reserve(S.size() + S.size() / 8);
    // A single pass over the source, so the ampersands that begin the written entities are not
    // escaped again.
    for (const char c : S) {
        switch (c) {
        case '&':
            result.append("&amp;");
            break;
        case '<':
            result.append("&lt;");
            break;
        case '>':
            result.append("&gt;");
            break;
        case '"':
            result.append("&quot;");
            break;
        // Escaped too, so that the text is safe inside an attribute quoted with apostrophes.
        case '\'':
            result.append("&#39;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::string URLEncodeComponent(std::string_view S) {
    std::string result;
    result.reserve(S.size() * 3);
    for (const char c : S) {
        const auto byte = static_cast<unsigned char>(c);
        // These are the unreserved characters of URLs. Everything else is written byte by byte, so
        // a blank becomes %20 and a small e with acute accent becomes %C3%A9. Slashes and
        // ampersands are encoded too, so this suits one component, not a whole URL.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            result += c;
        } else {
            result += '%';
            result += HexDigits[byte >> 4];
            result += HexDigits[byte & 0xF];
        }
    }
    return result;
}

// --- booleans as text -------------------------------------------------------------

bool BooleanOf(std::string_view S) {
    // Surrounding white space is ignored here but not in StrToBoolean, which in turn also accepts
    // ok. The text yes with a blank on each side is true here and false there.
    const std::string value = rtl::LowerCase(rtl::Trim(S));
    return value == "true" || value == "on" || value == "yes" || value == "1";
}

bool StrToBoolean(std::string_view S, bool Default) {
    // Default stands for empty text only. A word that is not in the list gives false even when
    // Default is true.
    if (S.empty()) return Default;
    const std::string value = rtl::LowerCase(S);
    return value == "true" || value == "1" || value == "on" || value == "yes" || value == "ok";
}

// --- code pages and decoding ----------------------------------------------------------

std::string CodePageEncoding(uint32_t CodePage) {
    return rtl::CodePageCharset(CodePage);
}

std::string StringOf(const void* Data, int64_t Count, uint32_t CodePage) {
    if (Count <= 0 || Data == nullptr) return {};
    return rtl::CodePageToUtf8({static_cast<const char*>(Data), static_cast<size_t>(Count)}, CodePage);
}

std::string StringOf(const void* Data, int64_t Start, int64_t Count, uint32_t CodePage) {
    if (Count <= 0 || Data == nullptr) return {};
    // Start counts bytes. The size of the buffer is not known here, so the caller must make sure
    // that Start + Count stays within it.
    return StringOf(static_cast<const char*>(Data) + Start, Count, CodePage);
}

std::string StringOf(const TBytes& Bytes, uint32_t CodePage) {
    return StringOf(Bytes.data(), static_cast<int64_t>(Bytes.size()), CodePage);
}

std::string StringOfUTF8(const void* Data, int64_t Count) {
    if (Count <= 0 || Data == nullptr) return {};
    return rtl::ValidUtf8({static_cast<const char*>(Data), static_cast<size_t>(Count)});
}

std::string UTF8StringOf(const void* Data, int64_t Count) {
    if (Count <= 0 || Data == nullptr) return {};
    // Copies the bytes unchanged, whereas StringOfUTF8 passes them through rtl::ValidUtf8.
    return std::string(static_cast<const char*>(Data), static_cast<size_t>(Count));
}

std::string UTF8StringOf(const TBytes& Bytes) {
    return std::string(Bytes.begin(), Bytes.end());
}

// --- UTF-8 byte strings ---------------------------------------------------------------

namespace {

inline bool IsLeadByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

} // namespace

int32_t UTF8Length(std::string_view S) {
    // Counts the bytes that begin a character, so the result is in code points: an emoji counts 1
    // here but 2 in the UTF-16 positions used elsewhere.
    return static_cast<int32_t>(std::count_if(S.begin(), S.end(), IsLeadByte));
}

std::string UTF8Copy(std::string_view S, int32_t Index, int32_t Count) {
    if (Index < 1 || Count < 1) return {};
    size_t start = std::string_view::npos;
    int32_t number = 0;
    for (size_t i = 0; i < S.size(); ++i) {
        if (!IsLeadByte(S[i])) continue;
        ++number;
        if (number == Index)
            start = i;
        else if (static_cast<int64_t>(number) == static_cast<int64_t>(Index) + Count)
            return std::string(S.substr(start, i - start));
    }
    return start == std::string_view::npos ? std::string() : std::string(S.substr(start));
}

int32_t UTF8CodepointSize(unsigned char LeadByte) {
    if (LeadByte < 0x80) return 1;
    if ((LeadByte & 0xE0) == 0xC0) return 2;
    if ((LeadByte & 0xF0) == 0xE0) return 3;
    if ((LeadByte & 0xF8) == 0xF0) return 4;
    // Continuation bytes and bytes that begin no sequence count as 1, so a loop that advances by
    // this size still moves forward.
    return 1;
}

// --- hexadecimal, binary and bytes ------------------------------------------------------

namespace {

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

// Dst needs room for 2 * Count characters, and no terminating zero is written. The result is the
// number of source bytes, not of characters: the byte 0x3F writes 3F and counts 1.
int32_t BinToHex(const void* Src, char* Dst, int32_t Count) {
    const auto* src = static_cast<const uint8_t*>(Src);
    for (int32_t i = 0; i < Count; ++i) {
        Dst[2 * i] = HexDigits[src[i] >> 4];
        Dst[2 * i + 1] = HexDigits[src[i] & 0xF];
    }
    return Count;
}

// Count is the number of bytes to write, so Src must hold twice as many characters. Stops at the
// first pair with a bad digit and returns how many bytes were written; the rest of Dst is left as
// it was. For 1Fz0 and a Count of 2 it writes 0x1F and returns 1.
int32_t HexToBin(const char* Src, void* Dst, int32_t Count) {
    auto* dst = static_cast<uint8_t*>(Dst);
    int32_t written = 0;
    for (; written < Count; ++written) {
        const int high = HexValue(Src[2 * written]);
        if (high < 0) break;
        const int low = HexValue(Src[2 * written + 1]);
        if (low < 0) break;
        dst[written] = static_cast<uint8_t>((high << 4) | low);
    }
    return written;
}

std::string DataToHex(const void* Data, int32_t Count) {
    if (Count <= 0) return {};
    std::string result(static_cast<size_t>(Count) * 2, '\0');
    BinToHex(Data, result.data(), Count);
    return result;
}

std::string StringToHex(std::string_view S) {
    if (S.empty()) return {};
    // The digits describe UTF-16 little-endian bytes and not the UTF-8 of S, so the letter A gives
    // 4100. HexToString reads the same form.
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(S);
    return DataToHex(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string HexToString(std::string_view S) {
    if (S.empty()) return {};
    // Each character counts as one byte; one outside ASCII can be no digit.
    std::string digits;
    digits.reserve(S.size());
    for (size_t pos = 0; pos < S.size();) {
        const char32_t ch = NextChar(S, pos);
        digits += ch < 0x80 ? static_cast<char>(ch) : 'X';
        // A character above U+FFFF counts as two UTF-16 units, so it takes two places among the
        // digits.
        if (ch >= 0x10000) digits += 'X';
    }
    // An odd last digit is dropped by the division. The bytes start at zero and HexToBin stops at
    // the first bad pair, so those after it remain zero; HexToBytes raises an error in that case.
    TBytes bytes(digits.size() / 2, 0);
    HexToBin(digits.data(), bytes.data(), static_cast<int32_t>(bytes.size()));
    // A lone last byte belongs to no UTF-16 unit.
    bytes.resize(bytes.size() & ~size_t{1});
    return rtl::Utf16LEBytesToUtf8(bytes);
}

std::string BytesToHex(const TBytes& Bytes) {
    return DataToHex(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

TBytes HexToBytes(std::string_view S) {
    // Length(S) div 2 pairs of characters; a character outside ASCII is no digit.
    TBytes bytes(static_cast<size_t>(Utf16Len(S) / 2));
    size_t pos = 0;
    for (uint8_t& byte : bytes) {
        const size_t start = pos;
        // U+FFFF stands for the end of the text. It is not below 0x80, so it ends up as -1 like
        // any other character that is no digit.
        auto take = [&S, &pos]() -> char32_t { return pos < S.size() ? NextChar(S, pos) : 0xFFFF; };
        const char32_t high = take();
        const char32_t low = take();
        const int highValue = high < 0x80 ? HexValue(static_cast<char>(high)) : -1;
        const int lowValue = low < 0x80 ? HexValue(static_cast<char>(low)) : -1;
        if (highValue < 0 || lowValue < 0)
            rtl::RaiseNotValid("$" + std::string(S.substr(start, pos - start)), "integer value");
        byte = static_cast<uint8_t>((highValue << 4) | lowValue);
    }
    return bytes;
}

std::string ByteToBinStr(uint8_t B) {
    std::string result(8, '0');
    for (int bit = 0; bit < 8; ++bit)
        if (B & (0x80 >> bit)) result[static_cast<size_t>(bit)] = '1';
    return result;
}

std::string DataToBinStr(const void* Data, int32_t Count, std::string_view Separator) {
    std::string result;
    if (Count <= 0) return result;
    const auto* bytes = static_cast<const uint8_t*>(Data);
    result.reserve(static_cast<size_t>(Count) * (8 + Separator.size()));
    // Runs from the last byte to the first, so a little-endian integer reads with its highest bits
    // in front: the bytes 01 02 with a blank between give 00000010 00000001.
    for (int32_t i = Count - 1; i >= 0; --i) {
        if (i != Count - 1) result.append(Separator);
        result.append(ByteToBinStr(bytes[i]));
    }
    return result;
}

TBytes ConcatBytes(const TBytes& A, const TBytes& B) {
    TBytes result;
    result.reserve(A.size() + B.size());
    result.insert(result.end(), A.begin(), A.end());
    result.insert(result.end(), B.begin(), B.end());
    return result;
}

void InitMemory(void* P, int32_t Count) {
    if (Count > 0) std::memset(P, 0, static_cast<size_t>(Count));
}

// Copies Count bytes in reverse order. Src and Dst must not overlap: when reversing in place, the
// second half would be read from bytes the first half has already overwritten.
int32_t SwapBytes(const void* Src, void* Dst, int32_t Count) {
    const auto* src = static_cast<const uint8_t*>(Src);
    auto* dst = static_cast<uint8_t*>(Dst);
    for (int32_t i = 0; i < Count; ++i)
        dst[i] = src[Count - 1 - i];
    return Count;
}

uint16_t SwapBytes(uint16_t Value) {
    return __builtin_bswap16(Value);
}

int16_t SwapBytes(int16_t Value) {
    // The swap works on the unsigned type, and the cast back keeps the bits: 0x1234 becomes
    // 0x3412.
    return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(Value)));
}

uint32_t SwapBytes(uint32_t Value) {
    return __builtin_bswap32(Value);
}

int64_t SwapBytes(int64_t Value) {
    return static_cast<int64_t>(__builtin_bswap64(static_cast<uint64_t>(Value)));
}

// --- environment -------------------------------------------------------------------

void GetEnvironmentList(TStrings* Strings) {
    if (Strings == nullptr) return;
    TStringsUpdate update(*Strings);
    // The list is emptied before the environment is read, so the result is the current state and
    // not an addition to earlier lines.
    Strings->Clear();
    if (environ == nullptr) return;
    for (char** entry = environ; *entry != nullptr; ++entry)
        Strings->Add(*entry);
}

// Holds the environment as it was on the first call: a later setenv does not show here or in
// VarEnvReplace, while GetEnvironmentList reads it afresh. The list belongs to this function, and
// callers only borrow the reference.
const TStrings& EnvironmentValues() {
    // Made once, also when several threads ask first at the same time, and
    // only read afterwards.
    static const std::unique_ptr<TStringList> values = [] {
        auto list = std::make_unique<TStringList>();
        GetEnvironmentList(list.get());
        return list;
    }();
    return *values;
}

void Nothing() {}

} // namespace kvUtils
