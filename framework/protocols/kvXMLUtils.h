#pragma once

// Free routines of the XML units: string ranges and identifier runs for the
// scanner, a quote-aware search, file names as "file:///" addresses and back,
// and whether a published property holds its default. Positions are 1-based
// UTF-16 positions, as the callers count them.

#include "platform/rtl/rtlPropTables.h"
#include "platform/rtl/rtlRtti.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kvXMLUtils {

// The characters From..To of S, both included; empty when To < From, cut at the end.
std::string RangeStr(std::string_view S, int From, int To);
// The position of the last character of the identifier run (A-Z a-z 0-9 - . : _)
// that begins at Start; Start itself when no run begins there.
int ScanIdentifier(std::string_view S, int Start);
// The same over bytes, 0-based: the byte offset of the last character of the
// run, or of the character at Start (a whole UTF-8 sequence) when none begins.
size_t ScanIdentifierBytes(std::string_view S, size_t Start);
inline bool IsIdentifierChar(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '.' ||
           C == ':' || C == '_';
}
// XML 1.0's Char production: TAB, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD and
// U+10000-U+10FFFF.
constexpr bool IsXmlChar(char32_t C) {
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
           (C >= 0x10000 && C <= 0x10FFFF);
}
// The byte offset of the first character of Text that XML does not allow (or
// of the first ill-formed UTF-8 sequence), npos when all are allowed; Code
// gets that character (U+FFFD for an ill-formed sequence).
size_t FindNonXmlChar(std::string_view Text, char32_t& Code);
// Whether Name matches XML 1.0's Name production (":" allowed, as qualified
// names hold it).
bool IsXmlName(std::string_view Name);

// Left + S + Right; empty for an empty S.
std::string Enclose(std::string_view S, std::string_view Left, std::string_view Right);
// S without a leading Left and a trailing Right, each compared ignoring case.
std::string RemoveEncloses(std::string_view S, std::string_view Left, std::string_view Right);
// S without its first (length of Prefix) characters; with Dequote, trimmed and dequoted.
std::string CutStr(std::string_view Prefix, std::string_view S, bool Dequote);
std::string LeftSubStr(std::string_view S, std::string_view Sub);
std::string RightSubStr(std::string_view S, std::string_view Sub);
std::string IncludeSlash(std::string_view S);
// The position of Sub in S outside quoted parts, or the length of S when there
// is none. An empty Sub raises Exception "You scan for what!".
int ScanQuoted(std::string_view Sub, std::string_view S);

// "file:///" + the name with every character but A-Z a-z 0-9 ! ' ( ) * - . _ ~
// written as "%" and its UTF-16 code in upper-case hex (two digits at least).
std::string FileNameToURI(std::string_view FileName);
// The reverse for two-digit codes; characters that are not hex raise EConvertError.
std::string URIToFileName(std::string_view URI);

inline const TTypeInfo* GetPropTypeInfo(const TPropInfo& PropInfo) {
    return PropInfo.PropType;
}
inline TTypeKind PropType(const TPropInfo& PropInfo) {
    return PropInfo.Kind();
}
inline bool IsDefaultValue(const TObject* Instance, const TPropInfo& PropInfo) {
    return rtl::IsDefaultValue(Instance, PropInfo);
}

} // namespace kvXMLUtils
