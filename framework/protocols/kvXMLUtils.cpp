/*
 * Gives the XML units their string work: cutting ranges and runs out of text, turning file names
 * into addresses and back, and deciding whether text and names are fit for XML. The routines share
 * no state and differ mainly in how they count: int positions are 1-based UTF-16 units, size_t
 * offsets are 0-based bytes. Length16 and rtl::Utf16ToByteOffset bridge the two. The XML checks
 * decode through DecodeAt, which tells a damaged sequence from a genuine U+FFFD.
 */
#include "framework/protocols/kvXMLUtils.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <string>

namespace kvXMLUtils {

namespace {

int Length16(std::string_view S) {
    return static_cast<int>(rtl::Utf16Length(S));
}

// The byte length of the UTF-8 sequence that starts with Lead (1 for a stray byte).
size_t SequenceLength(unsigned char Lead) {
    if (Lead < 0xC0) return 1;
    if (Lead < 0xE0) return 2;
    if (Lead < 0xF0) return 3;
    return 4;
}

// Tests one UTF-16 unit. The percent sign fails the test, so FileNameToURI writes it as a code and
// URIToFileName can take each percent sign as the start of one; slashes and colons are coded as
// well.
bool IsUnreserved(char16_t C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') ||
           std::u16string_view(u"!'()*-._~").find(C) != std::u16string_view::npos;
}

} // namespace

std::string RangeStr(std::string_view S, int From, int To) {
    if (To < From) return {};
    // Both ends count, hence the + 1: 2 to 4 of "abcdef" copies three characters, "bcd".
    return rtl::Copy(S, From, To - From + 1);
}

size_t ScanIdentifierBytes(std::string_view S, size_t Start) {
    if (Start >= S.size()) return Start;
    if (!IsIdentifierChar(S[Start])) {
        // With no run here the character is stepped over whole: a two-byte sequence at offset 5
        // gives 6, so a caller that goes on at the result plus one lands on a character boundary.
        // The minimum keeps a sequence cut off by the end of S within S.
        const size_t length = SequenceLength(static_cast<unsigned char>(S[Start]));
        return std::min(Start + length, S.size()) - 1;
    }
    size_t last = Start;
    while (last + 1 < S.size() && IsIdentifierChar(S[last + 1]))
        ++last;
    return last;
}

int ScanIdentifier(std::string_view S, int Start) {
    if (Start < 1 || Start > Length16(S)) return Start;
    const size_t start = rtl::Utf16ToByteOffset(S, static_cast<size_t>(Start - 1));
    if (!IsIdentifierChar(S[start])) return Start;
    // Identifier characters are ASCII: one byte, one UTF-16 unit each.
    return Start + static_cast<int>(ScanIdentifierBytes(S, start) - start);
}

std::string Enclose(std::string_view S, std::string_view Left, std::string_view Right) {
    if (S.empty()) return {};
    return std::string(Left) + std::string(S) + std::string(Right);
}

std::string RemoveEncloses(std::string_view S, std::string_view Left, std::string_view Right) {
    std::string result(S);
    if (!Left.empty() && result.size() >= Left.size() && rtl::SameText(result.substr(0, Left.size()), Left))
        result.erase(0, Left.size());
    // Tested on what the left cut has left over, so both cuts cannot claim the same characters: a
    // lone quote mark, with a quote mark given as Left and Right, becomes empty.
    if (!Right.empty() && result.size() >= Right.size() &&
        rtl::SameText(result.substr(result.size() - Right.size()), Right))
        result.erase(result.size() - Right.size());
    return result;
}

// Prefix is only measured, not compared: cutting "ab" from "xyz" gives "z". A caller has to know
// beforehand that S begins with it.
std::string CutStr(std::string_view Prefix, std::string_view S, bool Dequote) {
    std::string rest = rtl::Copy(S, Length16(Prefix) + 1, Length16(S));
    if (!Dequote) return rest;
    return kvUtils::DequoteStr(rtl::Trim(rest), std::string(1, '\0'));
}

// No match, or an empty Sub, gives all of S here but an empty string in RightSubStr: "abc" split
// at "=" becomes "abc" and nothing.
std::string LeftSubStr(std::string_view S, std::string_view Sub) {
    const size_t pos = Sub.empty() ? std::string_view::npos : S.find(Sub);
    return std::string(pos == std::string_view::npos ? S : S.substr(0, pos));
}

std::string RightSubStr(std::string_view S, std::string_view Sub) {
    const size_t pos = Sub.empty() ? std::string_view::npos : S.find(Sub);
    if (pos == std::string_view::npos) return {};
    // One character after the start of the match.
    size_t next = pos;
    rtl::Utf8Decode(S, next);
    return std::string(S.substr(next));
}

std::string IncludeSlash(std::string_view S) {
    if (S.empty() || S.back() == '/') return std::string(S);
    return std::string(S) + "/";
}

int ScanQuoted(std::string_view Sub, std::string_view S) {
    if (Sub.empty()) throw Exception("You scan for what!");
    const std::u16string sub = rtl::Utf8ToUtf16(Sub);
    const std::u16string text = rtl::Utf8ToUtf16(S);
    char16_t quote = 0;
    size_t matched = 0; // characters of Sub matched so far
    for (size_t pos = 0; pos < text.size();) {
        const char16_t c = text[pos];
        if (quote != 0) {
            // Only the mark that opened a quoted part closes it, so an apostrophe between double
            // quotes is ordinary text. A part left open runs to the end of S and hides what
            // follows.
            if (c == quote) quote = 0;
            ++pos;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            ++pos;
        } else if (c == sub[matched]) {
            // pos is the 0-based last unit of the match, its first unit is pos - matched + 1, and
            // the 1-based position is one more. Searching a=">"> for ">" passes over the quoted
            // one and matches at pos 5: 5 - 1 + 2 = 6.
            if (++matched == sub.size()) return static_cast<int>(pos - matched + 2);
            ++pos;
        } else {
            // The character that broke a partial match is tried again as a first one.
            if (matched == 0) ++pos;
            matched = 0;
        }
    }
    return static_cast<int>(text.size());
}

std::string FileNameToURI(std::string_view FileName) {
    std::string result = "file:///";
    // Works unit by unit: a blank becomes %20, a unit above U+00FF takes three or four digits, and
    // a character outside the BMP yields two codes, one for each surrogate.
    for (const char16_t c : rtl::Utf8ToUtf16(FileName)) {
        if (IsUnreserved(c))
            result += static_cast<char>(c);
        else
            result += "%" + rtl::IntToHex(static_cast<Integer>(c), 2);
    }
    return result;
}

std::string URIToFileName(std::string_view URI) {
    std::u16string uri = rtl::Utf8ToUtf16(URI);
    constexpr std::u16string_view scheme = u"file:///";
    if (uri.size() >= scheme.size() && rtl::SameText(rtl::Utf16ToUtf8(uri.substr(0, scheme.size())), "file:///"))
        uri.erase(0, scheme.size());
    std::u16string result;
    size_t pos = 0;
    for (size_t percent = uri.find(u'%'); percent != std::u16string::npos; percent = uri.find(u'%', pos)) {
        result.append(uri, pos, percent - pos);
        const std::u16string code = uri.substr(percent + 1, 2);
        // The "$" makes StrToInt read hex. The value is taken as a UTF-16 unit, not as a UTF-8
        // byte: %E9 gives U+00E9.
        result += static_cast<char16_t>(rtl::StrToInt("$" + rtl::Utf16ToUtf8(code)));
        // The search resumes behind the code in the unchanged source, so a decoded percent sign
        // does not start another code: %2541 gives %41.
        pos = percent + 1 + code.size();
    }
    result.append(uri, pos, std::u16string::npos);
    return rtl::Utf16ToUtf8(result);
}

// --- XML characters and names ---------------------------------------------------

namespace {

// The gaps at U+00D7 and U+00F7 keep the multiplication and division signs out of names. The colon
// counts like a letter, so IsXmlName accepts a:b without splitting it.
bool IsNameStartChar(char32_t C) {
    return C == ':' || (C >= 'A' && C <= 'Z') || C == '_' || (C >= 'a' && C <= 'z') || (C >= 0xC0 && C <= 0xD6) ||
           (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) || (C >= 0x370 && C <= 0x37D) ||
           (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) || (C >= 0x2070 && C <= 0x218F) ||
           (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) || (C >= 0xF900 && C <= 0xFDCF) ||
           (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

bool IsNameChar(char32_t C) {
    return IsNameStartChar(C) || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == 0xB7 ||
           (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

// The code point at Pos and Pos past it; Valid is false for an ill-formed sequence.
char32_t DecodeAt(std::string_view Text, size_t& Pos, bool& Valid) {
    const size_t start = Pos;
    const char32_t code = rtl::Utf8Decode(Text, Pos);
    // Utf8Decode reports damage as U+FFFD, a character that may also stand in the text itself; the
    // bytes EF BF BD tell the two apart.
    Valid = code != 0xFFFD || Text.compare(start, 3, "\xEF\xBF\xBD") == 0;
    return code;
}

} // namespace

size_t FindNonXmlChar(std::string_view Text, char32_t& Code) {
    size_t pos = 0;
    while (pos < Text.size()) {
        const auto byte = static_cast<unsigned char>(Text[pos]);
        // These bytes are allowed as they stand and skip the decoding. Control characters go on to
        // IsXmlChar, which passes TAB, LF and CR.
        if (byte >= 0x20 && byte < 0x80) {
            ++pos;
            continue;
        }
        const size_t start = pos;
        bool valid = true;
        const char32_t code = byte < 0x80 ? (++pos, char32_t(byte)) : DecodeAt(Text, pos, valid);
        if (!valid || !IsXmlChar(code)) {
            // Code is set only on failure. A genuine U+FFFD is allowed, so U+FFFD in Code can only
            // mean an ill-formed sequence. For "ab" followed by U+0001 the result is offset 2 with
            // Code 1.
            Code = valid ? code : 0xFFFD;
            return start;
        }
    }
    return std::string_view::npos;
}

bool IsXmlName(std::string_view Name) {
    // Without this test the loop would run zero times and accept the empty name.
    if (Name.empty()) return false;
    size_t pos = 0;
    bool first = true;
    while (pos < Name.size()) {
        bool valid = true;
        const char32_t code = DecodeAt(Name, pos, valid);
        if (!valid || !(first ? IsNameStartChar(code) : IsNameChar(code))) return false;
        first = false;
    }
    return true;
}

} // namespace kvXMLUtils
