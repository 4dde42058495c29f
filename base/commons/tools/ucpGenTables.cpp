// Writes the generated tables of the code page and Unicode units of
// base/commons from the published data that this machine carries:
//
// - the upper halves of code pages 1250, 1252, 1256 and 864, from glibc's iconv,
//   into the "BEGIN GENERATED" blocks of ucp1250.cpp, ucp1252.cpp, ucp1256.cpp
//   and ucp864.cpp;
// - the Arabic presentation forms that code page 864 writes for characters
//   without a byte of their own, from ICU's Unicode data, into ucp864.cpp;
// - the Unicode category ranges, from ICU, as the whole of ucpUtilsRanges.cpp.
//
// ICU is needed here only; the library itself does not use it. Regenerate with
// ICU 72 (Unicode 15.0, Debian 12's libicu-dev) from the source root:
//
//   g++ -std=c++20 -O2 -o /tmp/ucpGenTables base/commons/tools/ucpGenTables.cpp $(pkg-config --cflags --libs icu-uc)
//   /tmp/ucpGenTables base/commons

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Hex(uint32_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", width, value);
    return text;
}

// The UTF-16 unit of byte c in code page name, or 0 when iconv refuses it.
char16_t IconvUnit(const char* name, uint8_t c) {
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + name);
    char in = static_cast<char>(c);
    char out[8];
    char* inPtr = &in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || outPtr - out != 2) return 0;
    return static_cast<char16_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8);
}

std::string UpperHalfBlock(const char* iconvName) {
    std::ostringstream out;
    out << "// clang-format off\n";
    out << "constexpr TCodePageUpperHalf::TUnits kUpperHalf = {\n";
    for (int row = 0; row < 16; ++row) {
        out << "   ";
        for (int col = 0; col < 8; ++col)
            out << " " << Hex(IconvUnit(iconvName, 0x80 + row * 8 + col), 4) << ",";
        out << " // " << Hex(0x80 + row * 8, 2).substr(2) << "\n";
    }
    out << "};\n// clang-format on\n";
    return out.str();
}

std::u16string Decomposition(UChar32 cp) {
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfkd = unorm2_getNFKDInstance(&error);
    UChar buffer[16];
    const int32_t length = unorm2_getRawDecomposition(nfkd, cp, buffer, 16, &error);
    if (U_FAILURE(error) || length < 0) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length));
}

// Arabic letters to their isolated presentation form; final forms to the
// isolated and medial forms to the initial form of the same letters.
std::string ArabicFormsBlock() {
    constexpr UChar32 kFormsFirst = 0xFE70, kFormsLast = 0xFEFF;
    std::map<std::pair<int, std::u16string>, UChar32> formOf; // (type, letters) -> form
    for (UChar32 cp = kFormsFirst; cp <= kFormsLast; ++cp)
        formOf.emplace(std::make_pair(u_getIntPropertyValue(cp, UCHAR_DECOMPOSITION_TYPE), Decomposition(cp)), cp);

    std::vector<std::pair<UChar32, UChar32>> pairs;
    for (UChar32 letter = 0x0621; letter <= 0x064A; ++letter) {
        const auto it = formOf.find({U_DT_ISOLATED, std::u16string(1, static_cast<char16_t>(letter))});
        if (it != formOf.end()) pairs.emplace_back(letter, it->second);
    }
    for (UChar32 cp = kFormsFirst; cp <= kFormsLast; ++cp) {
        const int type = u_getIntPropertyValue(cp, UCHAR_DECOMPOSITION_TYPE);
        const int wanted = type == U_DT_FINAL ? U_DT_ISOLATED : type == U_DT_MEDIAL ? U_DT_INITIAL : -1;
        if (wanted < 0) continue;
        const auto it = formOf.find({wanted, Decomposition(cp)});
        if (it != formOf.end()) pairs.emplace_back(cp, it->second);
    }

    std::ostringstream out;
    out << "// clang-format off\n";
    out << "constexpr std::pair<char16_t, char16_t> kArabicForms[] = {\n";
    for (size_t i = 0; i < pairs.size(); i += 4) {
        out << "   ";
        for (size_t j = i; j < std::min(pairs.size(), i + 4); ++j)
            out << " {" << Hex(pairs[j].first, 4) << ", " << Hex(pairs[j].second, 4) << "},";
        out << "\n";
    }
    out << "};\n// clang-format on\n";
    return out.str();
}

const char* CategoryGroup(UChar32 cp) {
    switch (u_charType(cp)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
        return "ucLetter";
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
        return "ucMark";
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return "ucNumber";
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return "ucSeparator";
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
        return "ucSymbol";
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
        return "ucPunctuation";
    default:
        return "ucOther";
    }
}

std::string RangesFile() {
    struct TRange {
        UChar32 first, last;
        const char* group;
    };
    std::vector<TRange> ranges;
    for (UChar32 cp = 0; cp <= 0x10FFFF; ++cp) {
        const char* group = CategoryGroup(cp);
        if (!ranges.empty() && ranges.back().group == group)
            ranges.back().last = cp;
        else
            ranges.push_back({cp, cp, group});
    }
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char versionText[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, versionText);

    std::ostringstream out;
    out << "// Generated by tools/ucpGenTables.cpp from ICU " << U_ICU_VERSION << " (Unicode " << versionText
        << "); do not edit.\n"
        << "// Each range is a maximal run of code points of one category group.\n\n"
        << "#include \"base/commons/ucpUtils.h\"\n\n"
        << "namespace ucpUtils {\n\n"
        << "static_assert(kUnicodeRangeCount == " << ranges.size() << ");\n\n"
        << "// clang-format off\n"
        << "const std::array<TUnicodeRange, kUnicodeRangeCount> UnicodeRanges = {{\n";
    for (const auto& r : ranges)
        out << "    {" << Hex(r.first, 4) << ", " << Hex(r.last, 4) << ", " << r.group << "},\n";
    out << "}};\n// clang-format on\n\n} // namespace ucpUtils\n";
    return out.str();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Replaces the lines between "// BEGIN GENERATED name" and "// END GENERATED name".
void ReplaceBlock(const std::string& path, const std::string& name, const std::string& body) {
    std::string text = ReadFile(path);
    const std::string begin = "// BEGIN GENERATED " + name + "\n";
    const std::string end = "// END GENERATED " + name + "\n";
    const size_t from = text.find(begin);
    const size_t to = text.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from)
        throw std::runtime_error(path + " has no generated block " + name);
    text.replace(from + begin.size(), to - from - begin.size(), body);
    WriteFile(path, text);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ucpGenTables <base/commons folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    try {
        const std::pair<const char*, const char*> pages[] = {
            {"1250", "CP1250"}, {"1252", "CP1252"}, {"1256", "CP1256"}, {"864", "IBM864"}};
        for (const auto& [page, iconvName] : pages)
            ReplaceBlock(folder + "/ucp" + page + ".cpp", std::string("cp") + page, UpperHalfBlock(iconvName));
        ReplaceBlock(folder + "/ucp864.cpp", "arabic-forms", ArabicFormsBlock());
        WriteFile(folder + "/ucpUtilsRanges.cpp", RangesFile());
    } catch (const std::exception& e) {
        std::cerr << "ucpGenTables: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
