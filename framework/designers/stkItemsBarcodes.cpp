// The own encoders of TBarcodeSticker: Text to a bar pattern (see stkItems.h
// for the alphabet). The character tables are those of the published
// symbology standards.

#include "framework/designers/stkItems.h"

#include "framework/graphics/prmBarcodeTables.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cmath>
#include <string_view>

// The strings carry no enum value, so only their order can match them to TBaseBarCodeType. All 23
// slots must be filled: a shorter list would leave null pointers at the end, and RttiEnumTypeInfo
// would build a std::string from them.
const std::array<const char*, 23> FBaseBarCodeTypeNames{
    "bcCode_2_5_interleaved", "bcCode_2_5_industrial", "bcCode_2_5_matrix", "bcCode39",        "bcCode39Extended",
    "bcCode128A",             "bcCode128B",            "bcCode128C",        "bcCode93",        "bcCode93Extended",
    "bcCodeMSI",              "bcCodePostNet",         "bcCodeCodabar",     "bcCodeEAN8",      "bcCodeEAN13",
    "bcCodeUPC_A",            "bcCodeUPC_E0",          "bcCodeUPC_E1",      "bcCodeUPC_Supp2", "bcCodeUPC_Supp5",
    "bcCodeEAN128A",          "bcCodeEAN128B",         "bcCodeEAN128C"};

const TTypeInfo* RttiEnumTypeInfo(TBaseBarCodeType) {
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // for callers that store it.
    static const TTypeInfo info = rtl::MakeEnumTypeInfo(
        "TBaseBarCodeType", std::vector<std::string>(FBaseBarCodeTypeNames.begin(), FBaseBarCodeTypeNames.end()));
    return &info;
}

namespace {

using T = TBaseBarCodeType;

// Element widths (1 to 4 modules, bar first) as pattern characters.
std::string FromWidths(std::string_view Widths) {
    // One character carries both colour and width: '0' to '3' are spaces of 1 to 4 modules, '5' to
    // '8' bars of the same widths. "3211" becomes "7150". Widths may hold only '1' to '4'; a space
    // of '5' would come out as '4', which OneBarProps refuses.
    std::string pattern;
    for (size_t i = 0; i < Widths.size(); ++i)
        pattern += static_cast<char>((i % 2 == 0 ? '5' : '0') + (Widths[i] - '1'));
    return pattern;
}

// The same, starting with a space (the left-hand EAN/UPC sets).
std::string FromWidthsSpaceFirst(std::string_view Widths) {
    // Here "3211" becomes "2605". With an even number of widths the result ends on a bar, so
    // whatever is appended next has to begin with a space.
    std::string pattern;
    for (size_t i = 0; i < Widths.size(); ++i)
        pattern += static_cast<char>((i % 2 == 0 ? '0' : '5') + (Widths[i] - '1'));
    return pattern;
}

bool IsDigits(std::string_view Text) {
    // An empty text passes, so the numeric encoders must cope with having no digits at all.
    for (char c : Text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool DigitsOnly(T Type) {
    // The encoders of these types use c - '0' as a table index or in sums without a check of their
    // own. EncodeBarcode asks here first, so a new numeric type has to be added to this list or a
    // letter would index outside its table.
    switch (Type) {
    case T::bcCode_2_5_interleaved:
    case T::bcCode_2_5_industrial:
    case T::bcCode_2_5_matrix:
    case T::bcCode128C:
    case T::bcCodeMSI:
    case T::bcCodePostNet:
    case T::bcCodeEAN8:
    case T::bcCodeEAN13:
    case T::bcCodeUPC_A:
    case T::bcCodeUPC_E0:
    case T::bcCodeUPC_E1:
    case T::bcCodeUPC_Supp2:
    case T::bcCodeUPC_Supp5:
    case T::bcCodeEAN128C:
        return true;
    default:
        return false;
    }
}

std::string PadLeft(const std::string& Text, size_t Length) {
    // A text that is already long enough comes back whole, not shortened; callers that need an
    // exact length cut it with substr.
    return Text.size() >= Length ? Text : std::string(Length - Text.size(), '0') + Text;
}

// --- 2 of 5 --------------------------------------------------------------------------------------

// Narrow (0) and wide (1) elements of each digit.
constexpr const auto& Table2of5 = prmBarcodeTables::I2of5Patterns;

std::string Interleaved2of5(std::string Text) {
    // An odd count gets a leading zero, so that no digit is left out.
    if (Text.size() % 2 != 0) Text = "0" + Text;
    // Start pattern of four narrow elements. It ends on a space, so the first digit pair can begin
    // with a bar.
    std::string result = "5050";
    for (size_t i = 0; i + 1 < Text.size(); i += 2) {
        // Digits go in pairs: the first sets the widths of five bars, the second those of the five
        // spaces between them. "123" is padded to "0123" and drawn as the pairs 01 and 23.
        const char* bars = Table2of5[Text[i] - '0'];
        const char* spaces = Table2of5[Text[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            result += bars[k] == '1' ? '6' : '5';
            result += spaces[k] == '1' ? '1' : '0';
        }
    }
    return result + "605";
}

std::string Industrial2of5(const std::string& Text) {
    // Only the bars carry data here. Each is followed by a narrow space, so a digit takes ten
    // characters, "60" for a wide element and "50" for a narrow one.
    std::string result = "606050";
    for (char c : Text)
        for (int k = 0; k < 5; ++k)
            result += Table2of5[c - '0'][k] == '1' ? "60" : "50";
    return result + "605060";
}

std::string Matrix2of5(const std::string& Text) {
    // The '7' is the third bar width, used only in the start and stop patterns. The start ends on
    // a space, as the first digit begins with a bar.
    std::string result = "705050";
    for (char c : Text) {
        // Bars and spaces both carry data: elements 0, 2 and 4 are bars, 1 and 3 are spaces.
        const char* digit = Table2of5[c - '0'];
        for (int k = 0; k < 5; ++k)
            result += k % 2 == 0 ? (digit[k] == '1' ? '6' : '5') : (digit[k] == '1' ? '1' : '0');
        // A digit ends on a bar, so without this narrow space its last bar would merge with the
        // first bar of the next digit or of the stop pattern.
        result += '0';
    }
    return result + "70505";
}

// --- Code 39 -------------------------------------------------------------------------------------

constexpr std::string_view Code39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr const auto& Code39Table = prmBarcodeTables::Code39Patterns;

std::string Code39Pattern(char C) {
    // C must be one of Code39Chars, because the position found is used as an index at once; Code39
    // filters its text before it calls this.
    const size_t at = Code39Chars.find(C);
    std::string result;
    const char* flags = Code39Table[at];
    // Nine elements, five bars and four spaces, beginning and ending with a bar. That is why
    // Code39 puts a "0" between characters.
    for (int k = 0; k < 9; ++k)
        result += k % 2 == 0 ? (flags[k] == '1' ? '6' : '5') : (flags[k] == '1' ? '1' : '0');
    return result;
}

std::string Code39(const std::string& Text) {
    // The '*' pattern serves as both start and stop. Characters that Code39Chars lacks are dropped
    // silently, lower-case letters among them, so "a-1" is drawn as "-1"; no exception is raised
    // as in Code93.
    std::string result = Code39Pattern('*') + "0";
    for (char c : Text)
        if (c != '\0' && Code39Chars.find(c) != std::string_view::npos) result += Code39Pattern(c) + "0";
    return result + Code39Pattern('*');
}

// The full-ASCII pairs of the characters 0 to 127.
constexpr const char* Code39Ascii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "/M", "/N", "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

std::string Code39Extended(const std::string& Text) {
    // Each ASCII character is replaced by one or two Code 39 characters, so 'a' becomes "+A" and
    // '*' becomes "/J", which keeps it apart from the start and stop pattern. Bytes of 128 and
    // above have no entry and are left out, and the cast keeps them from becoming negative
    // indexes.
    std::string plain;
    for (char c : Text)
        if (static_cast<unsigned char>(c) < 128) plain += Code39Ascii[static_cast<unsigned char>(c)];
    return Code39(plain);
}

// --- Code 128 ------------------------------------------------------------------------------------

constexpr const auto& Code128Table = prmBarcodeTables::Code128Patterns;
// The table holds the values 0 to 102, then the three start symbols at 103 to 105, then the stop
// symbol.
constexpr const char* Code128Stop = prmBarcodeTables::Code128Patterns[106];

// Gives the data symbols only; Code128 adds start, check and stop. Sets A and B yield one value
// per character, set C one per two digits.
std::vector<Integer> Code128Values(T Type, std::string Text) {
    std::vector<Integer> values;
    const bool setC = Type == T::bcCode128C || Type == T::bcCodeEAN128C;
    if (setC) {
        // Set C packs two digits into one value from 0 to 99, so an odd count needs a leading
        // zero: "123" becomes "0123" and gives 1 and 23. The text must be digits only, which
        // EncodeBarcode has checked.
        if (Text.size() % 2 != 0) Text = "0" + Text;
        for (size_t i = 0; i + 1 < Text.size(); i += 2)
            values.push_back((Text[i] - '0') * 10 + (Text[i + 1] - '0'));
        return values;
    }
    const bool setA = Type == T::bcCode128A || Type == T::bcCodeEAN128A;
    // Set A stops at 95, so a lower-case letter becomes a space there; set B goes on to 126. In
    // both, the value is the character code less 32: 'A' (65) gives 33.
    const Integer last = setA ? 95 : 126;
    for (char c : Text) {
        const auto code = static_cast<unsigned char>(c);
        // Control characters, DEL and what the set lacks are written as spaces.
        values.push_back(code >= 32 && code <= last ? Integer(code) - 32 : 0);
    }
    return values;
}

std::string Code128(T Type, const std::string& Text) {
    const bool gs1 = Type == T::bcCodeEAN128A || Type == T::bcCodeEAN128B || Type == T::bcCodeEAN128C;
    // The start symbol tells the reader which set follows, so it must agree with the set that
    // Code128Values picks for the same Type.
    Integer start = 103;
    if (Type == T::bcCode128B || Type == T::bcCodeEAN128B) start = 104;
    if (Type == T::bcCode128C || Type == T::bcCodeEAN128C) start = 105;
    std::vector<Integer> symbols{start};
    // 102 is FNC1, which marks the data as GS1. It must come directly after the start symbol and
    // counts in the check sum with weight 1.
    if (gs1) symbols.push_back(102);
    for (Integer value : Code128Values(Type, Text))
        symbols.push_back(value);
    // The start symbol counts once and each later symbol is multiplied by its position. "A" in set
    // B gives 104 + 1 * 33 = 137, and 137 % 103 = 34 is the check symbol.
    Integer sum = start;
    for (size_t i = 1; i < symbols.size(); ++i)
        sum += Integer(i) * symbols[i];
    symbols.push_back(sum % 103);
    std::string result;
    for (Integer value : symbols)
        result += FromWidths(Code128Table[value]);
    // The stop symbol is added after the check symbol and takes no part in the sum.
    return result + FromWidths(Code128Stop);
}

// --- Code 93 -------------------------------------------------------------------------------------

// The 47 characters; "[", "]", "{" and "}" stand for the shifts ($), (%), (/), (+).
constexpr std::string_view Code93Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
// The table is indexed by position in Code93Chars, with the four shifts at 43 to 46, so the order
// of that string must not change.
constexpr const auto& Code93Table = prmBarcodeTables::Code93Patterns;

// Full-ASCII replacements, one or two characters each: 'a' becomes "}A". The bracket characters
// themselves are also replaced, '[' by "]K", so in extended text they can't be taken for shifts.
// The strings use only characters of Code93Chars, so Code93 finds each of them.
constexpr const char* Code93Ascii[128] = {
    "]U", "[A", "[B", "[C", "[D", "[E", "[F", "[G", "[H", "[I", "[J", "[K", "[L", "[M", "[N", "[O",
    "[P", "[Q", "[R", "[S", "[T", "[U", "[V", "[W", "[X", "[Y", "[Z", "]A", "]B", "]C", "]D", "]E",
    " ",  "{A", "{B", "{C", "{D", "{E", "{F", "{G", "{H", "{I", "{J", "{K", "{L", "-",  ".",  "{O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "{Z", "]F", "]G", "]H", "]I", "]J",
    "]V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "]K", "]L", "]M", "]N", "]O",
    "]W", "}A", "}B", "}C", "}D", "}E", "}F", "}G", "}H", "}I", "}J", "}K", "}L", "}M", "}N", "}O",
    "}P", "}Q", "}R", "}S", "}T", "}U", "}V", "}W", "}X", "}Y", "}Z", "]P", "]Q", "]R", "]S", "]T"};

Integer Code93Check(const std::vector<Integer>& Values, Integer MaxWeight) {
    Integer sum = 0;
    Integer weight = 1;
    // Weights run from the right: the last value has weight 1, and after MaxWeight they start
    // again at 1.
    for (size_t i = Values.size(); i-- > 0;) {
        sum += Values[i] * weight;
        weight = weight == MaxWeight ? 1 : weight + 1;
    }
    return sum % 47;
}

std::string Code93(const std::string& Text, const std::string& ClassName) {
    std::vector<Integer> values;
    for (char c : Text) {
        const size_t at = c == '\0' ? std::string_view::npos : Code93Chars.find(c);
        // An unknown character refuses the whole text, where Code39 would skip it. ClassName is
        // passed down to this point only to name the sticker class in the message.
        if (at == std::string_view::npos) throw Exception(ClassName + ":Code93 bad Data <" + Text + ">");
        values.push_back(Integer(at));
    }
    // The order matters: the second check character also covers the first. "A" has the value 10,
    // so the first check is 10 and the second 10 * 1 + 10 * 2 = 30.
    values.push_back(Code93Check(values, 20));
    values.push_back(Code93Check(values, 15));
    // Six widths end on a space, so the next character can begin with a bar. The stop repeats the
    // start with one more bar, which closes the last space.
    std::string result = FromWidths("111141");
    for (Integer value : values)
        result += FromWidths(Code93Table[value]);
    return result + FromWidths("1111411");
}

std::string Code93Extended(const std::string& Text, const std::string& ClassName) {
    // Bytes of 128 and above are left out before the encoding, so they don't raise the exception
    // of Code93.
    std::string plain;
    for (char c : Text)
        if (static_cast<unsigned char>(c) < 128) plain += Code93Ascii[static_cast<unsigned char>(c)];
    return Code93(plain, ClassName);
}

// --- MSI, POSTNET, Codabar -----------------------------------------------------------------------

char MSICheck(const std::string& Text) {
    // Positions count from the right, beginning with 1. For "1234567" the odd ones read "1357",
    // doubled 2714, with digit sum 14; the even ones add 6 + 4 + 2 = 12. The total of 26 gives the
    // check digit 4.
    std::string odd;
    Integer even = 0;
    Integer position = 1;
    for (size_t i = Text.size(); i-- > 0; ++position)
        if (position % 2 == 1)
            odd.insert(odd.begin(), Text[i]);
        else
            even += Text[i] - '0';
    // The odd-position digits read as one number, doubled.
    std::string doubled;
    // Doubling digit by digit in a string keeps a text of any length clear of integer overflow.
    Integer carry = 0;
    for (size_t i = odd.size(); i-- > 0;) {
        const Integer d = (odd[i] - '0') * 2 + carry;
        doubled.insert(doubled.begin(), static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    // The doubled number can have one digit more than the original: 7 becomes 14.
    if (carry > 0) doubled.insert(doubled.begin(), static_cast<char>('0' + carry));
    Integer total = even;
    for (char c : doubled)
        total += c - '0';
    // The outer % 10 turns the 10 that a total such as 20 would give into 0.
    return static_cast<char>('0' + (10 - total % 10) % 10);
}

std::string MSI(const std::string& Text) {
    std::string result = "60";
    for (char c : Text + MSICheck(Text)) {
        // Four bits per digit, highest first: 1 is a wide bar and narrow space, 0 a narrow bar and
        // wide space. The digit 5 (0101) becomes "51605160". The check digit is encoded like the
        // rest.
        const Integer digit = c - '0';
        for (int bit = 3; bit >= 0; --bit)
            result += (digit >> bit) & 1 ? "60" : "51";
    }
    return result + "515";
}

// Each digit has exactly two tall bars (1) and three short ones (0).
constexpr const char* PostNetTable[10] = {"11000", "00011", "00101", "00110", "01001",
                                          "01010", "01100", "10001", "10010", "10100"};

std::string PostNet(const std::string& Text) {
    // The height of the bars carries the data, not their width: '5' is a full bar and 'A' a half
    // one of the same width, with a space of the second width after each. One full bar frames each
    // end. No check digit is added, so the text must already contain it.
    std::string result = "51";
    for (char c : Text)
        for (int k = 0; k < 5; ++k) {
            result += PostNetTable[c - '0'][k] == '1' ? '5' : 'A';
            result += '1';
        }
    return result + "5";
}

constexpr std::string_view CodabarChars = "0123456789-$:/.+ABCD";
constexpr const auto& CodabarTable = prmBarcodeTables::CodabarPatterns;

std::string CodabarPattern(char C) {
    // C must be in CodabarChars, since the position is used as an index unchecked; Codabar tests
    // each character of its text first.
    const char* flags = CodabarTable[CodabarChars.find(C)];
    std::string result;
    for (int k = 0; k < 7; ++k)
        result += k % 2 == 0 ? (flags[k] == '1' ? '6' : '5') : (flags[k] == '1' ? '1' : '0');
    return result;
}

std::string Codabar(const std::string& Text) {
    // Start and stop are fixed as A and B. Each pattern has seven elements and ends on a bar, so a
    // narrow space has to part it from the next.
    std::string result = CodabarPattern('A') + "0";
    for (char c : Text) {
        // Unlike Code39, this refuses the text at the first unknown character, lower-case letters
        // included.
        if (c == '\0' || CodabarChars.find(c) == std::string_view::npos)
            throw Exception(std::string("invalida char") + c);
        result += CodabarPattern(c) + "0";
    }
    return result + CodabarPattern('B');
}

// --- EAN and UPC ---------------------------------------------------------------------------------

// Element widths of the right-hand set, bar first.
constexpr const char* EanRight[10] = {"3211", "2221", "2122", "1411", "1132",
                                      "1231", "1114", "1312", "1213", "3112"};

// The three digit sets come from one table, seven modules per digit. For 0 ("3211") LeftOdd gives
// "2605", LeftEven reverses the widths and gives "0517", and Right gives "7150".
std::string LeftOdd(char Digit) { return FromWidthsSpaceFirst(EanRight[Digit - '0']); }
std::string LeftEven(char Digit) {
    std::string widths = EanRight[Digit - '0'];
    return FromWidthsSpaceFirst(std::string(widths.rbegin(), widths.rend()));
}
// Begins with a bar and ends on a space, so it fits after the centre guard and before the closing
// "505".
std::string Right(char Digit) { return FromWidths(EanRight[Digit - '0']); }

constexpr const auto& Ean13Parity = prmBarcodeTables::Ean13Parity;

std::string EAN8(const std::string& Text) {
    const std::string digits = prmBarcodeTables::GtinDigits(Text, 8, "EAN-8");
    std::string result = "505";
    for (int i = 0; i < 4; ++i)
        result += LeftOdd(digits[size_t(i)]);
    // The centre guard begins with a space because left-hand digits end on a bar, and ends with
    // one because right-hand digits begin with a bar.
    result += "05050";
    for (int i = 4; i < 8; ++i)
        result += Right(digits[size_t(i)]);
    return result + "505";
}

std::string EAN13(const std::string& Text) {
    const std::string digits = prmBarcodeTables::GtinDigits(Text, 13, "EAN-13");
    // The first digit is not drawn. It chooses which of the next six digits use the odd and which
    // the even set, and a reader recovers it from that choice.
    const char* parity = Ean13Parity[digits[0] - '0'];
    std::string result = "505";
    for (int i = 1; i <= 6; ++i)
        result += parity[i - 1] == 'O' ? LeftOdd(digits[size_t(i)]) : LeftEven(digits[size_t(i)]);
    result += "05050";
    for (int i = 7; i <= 12; ++i)
        result += Right(digits[size_t(i)]);
    return result + "505";
}

std::string UPCA(const std::string& Text) {
    const std::string digits = prmBarcodeTables::GtinDigits(Text, 12, "UPC-A");
    std::string result = "505";
    // All six left digits use the odd set, so no parity table is needed and all twelve digits are
    // drawn.
    for (int i = 0; i < 6; ++i)
        result += LeftOdd(digits[size_t(i)]);
    result += "05050";
    for (int i = 6; i < 12; ++i)
        result += Right(digits[size_t(i)]);
    return result + "505";
}

// The check digit of the UPC-A number that six UPC-E digits stand for.
Integer UPCECheck(const std::string& Six, Integer NumberSystem) {
    // The last of the six digits tells where the zeros were taken out. Each branch must build
    // eleven digits, number system first: "123450" in system 0 becomes "01200000345", and "123453"
    // becomes "01230000045".
    const char d6 = Six[5];
    std::string a = std::to_string(NumberSystem);
    if (d6 <= '2')
        a += Six.substr(0, 2) + d6 + "0000" + Six.substr(2, 3);
    else if (d6 == '3')
        a += Six.substr(0, 3) + "00000" + Six.substr(3, 2);
    else if (d6 == '4')
        a += Six.substr(0, 4) + "00000" + Six.substr(4, 1);
    else
        a += Six.substr(0, 5) + "0000" + d6;
    // The check digit comes back as a character; UPCE needs it as a number to index the parity
    // table.
    return prmBarcodeTables::GtinCheckDigit(a) - '0';
}

constexpr const auto& UpcE0Parity = prmBarcodeTables::UpcEParity;

std::string UPCE(const std::string& Text, bool System1) {
    // Six digits are encoded; the seventh and any after it are dropped, and the check digit is
    // worked out anew.
    const std::string six = PadLeft(Text, 7).substr(0, 6);
    // Neither the number system nor the check digit is drawn. Both are carried by the pattern of
    // odd and even digits.
    const char* parity = UpcE0Parity[UPCECheck(six, System1 ? 1 : 0)];
    std::string result = "505";
    for (int i = 0; i < 6; ++i) {
        // The table holds the patterns of number system 0; for system 1 odd and even change
        // places.
        const bool even = (parity[i] == 'E') != System1;
        result += even ? LeftEven(six[size_t(i)]) : LeftOdd(six[size_t(i)]);
    }
    // There is no right half. The closing guard begins with a space because the last digit ends on
    // a bar.
    return result + "05050" + "5";
}

constexpr const auto& Supp5Parity = prmBarcodeTables::AddOn5Parity;

std::string Supplement(const std::string& Digits, const char* Parity) {
    // The add-on has its own start guard, "05" between digits and no end guard. Parity needs at
    // least as many entries as Digits.
    std::string result = "506";
    for (size_t i = 0; i < Digits.size(); ++i) {
        if (i > 0) result += "05";
        result += Parity[i] == 'E' ? LeftEven(Digits[i]) : LeftOdd(Digits[i]);
    }
    return result;
}

std::string Supp2(const std::string& Text) {
    const std::string digits = PadLeft(Text, 2).substr(0, 2);
    const auto& parity = prmBarcodeTables::AddOn2Parity;
    // The value of the two digits modulo 4 picks the parity: 53 gives entry 1. The padding ensures
    // that stoi never gets an empty string.
    return Supplement(digits, parity[std::stoi(digits) % 4]);
}

std::string Supp5(const std::string& Text) {
    const std::string d = PadLeft(Text, 5).substr(0, 5);
    auto at = [&](size_t i) { return Integer(d[i] - '0'); };
    // This check digit is shown only through the parity. For "52495" it is 3 * (5 + 4 + 5) + 9 *
    // (2 + 9) = 141, so entry 1.
    const Integer check = (3 * (at(0) + at(2) + at(4)) + 9 * (at(1) + at(3))) % 10;
    return Supplement(d, Supp5Parity[check]);
}

} // namespace

namespace stkItems {

// Width of the second element size relative to the module; MakeModules derives the two larger
// sizes from it.
double BarcodeRatio(TBaseBarCodeType Type) { return Type == T::bcCode_2_5_matrix ? 2.25 : 2.0; }

std::string EncodeBarcode(TBaseBarCodeType Type, const std::string& Text, const std::string& ClassName) {
    // Text that isn't numeric gives four narrow spaces, a blank symbol, instead of an exception.
    // Code 93 and Codabar throw on bad characters, so callers have to expect both outcomes.
    if (DigitsOnly(Type) && !IsDigits(Text)) return "0000";
    switch (Type) {
    case T::bcCode_2_5_interleaved:
        return Interleaved2of5(Text);
    case T::bcCode_2_5_industrial:
        return Industrial2of5(Text);
    case T::bcCode_2_5_matrix:
        return Matrix2of5(Text);
    case T::bcCode39:
        return Code39(Text);
    case T::bcCode39Extended:
        return Code39Extended(Text);
    case T::bcCode128A:
    case T::bcCode128B:
    case T::bcCode128C:
    case T::bcCodeEAN128A:
    case T::bcCodeEAN128B:
    case T::bcCodeEAN128C:
        return Code128(Type, Text);
    case T::bcCode93:
        return Code93(Text, ClassName);
    case T::bcCode93Extended:
        return Code93Extended(Text, ClassName);
    case T::bcCodeMSI:
        return MSI(Text);
    case T::bcCodePostNet:
        return PostNet(Text);
    case T::bcCodeCodabar:
        return Codabar(Text);
    case T::bcCodeEAN8:
        return EAN8(Text);
    case T::bcCodeEAN13:
        return EAN13(Text);
    case T::bcCodeUPC_A:
        return UPCA(Text);
    case T::bcCodeUPC_E0:
        return UPCE(Text, false);
    case T::bcCodeUPC_E1:
        return UPCE(Text, true);
    case T::bcCodeUPC_Supp2:
        return Supp2(Text);
    case T::bcCodeUPC_Supp5:
        return Supp5(Text);
    }
    // Reached only by a Type value outside the cases above.
    return "0000";
}

} // namespace stkItems

// --- TBarcodeSticker -----------------------------------------------------------------------------

TBarcodeSticker::TBarcodeSticker() { SetFontSize(9); }

void TBarcodeSticker::MakeModules() const {
    // A module of 2 gives the widths 2, 4, 6 and 8. For the matrix type a module of 4 gives 9, 13
    // and 18: the third size is cut to a whole pixel, while the second is rounded, with halves
    // going to the even number by default.
    const Integer modul = pmrClasses::ClampSize(FModul, 1, MaxModul);
    FModules[0] = modul;
    FModules[1] = static_cast<Integer>(std::nearbyint(modul * stkItems::BarcodeRatio(FBarCodeType)));
    FModules[2] = FModules[1] * 3 / 2;
    FModules[3] = FModules[1] * 2;
}

std::string TBarcodeSticker::MakeData() const {
    // OneBarProps reads FModules, so the widths are refreshed here, before the pattern that will
    // be measured or drawn with them.
    MakeModules();
    return stkItems::EncodeBarcode(FBarCodeType, Text(), ClassName());
}

void TBarcodeSticker::OneBarProps(char Code, Integer& Width, TBarLineType& LineType) const {
    // '6', for example, is a black bar of width FModules[1]. '4', '9' and anything else outside
    // the three ranges means that an encoder built a wrong pattern.
    if (Code >= '0' && Code <= '3') {
        Width = FModules[size_t(Code - '0')];
        LineType = TBarLineType::white;
    } else if (Code >= '5' && Code <= '8') {
        Width = FModules[size_t(Code - '5')];
        LineType = TBarLineType::black;
    } else if (Code >= 'A' && Code <= 'D') {
        Width = FModules[size_t(Code - 'A')];
        LineType = TBarLineType::black_half;
    } else {
        throw Exception(ClassName() + ": internal Error");
    }
}

Integer TBarcodeSticker::BarCodeWidth() const {
    // Encodes the text anew on each call and passes on the exceptions of the encoders.
    const std::string data = MakeData();
    // A long text at a wide module ends at the widest symbol drawn.
    Int64 width = 0;
    for (char c : data) {
        Integer w = 0;
        TBarLineType kind{};
        OneBarProps(c, w, kind);
        width = std::min<Int64>(width + w, MaxSymbolWidth);
    }
    return static_cast<Integer>(width);
}

void TBarcodeSticker::DoLines(TCanvas& Canvas, const std::string& Data, const TRect& Rect) const {
    // The outline of each bar is drawn with this pen, so a wider one would thicken the bars and
    // close the narrow spaces.
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Brush().SetStyle(bsSolid);
    const Integer h = Rect.Height();
    // The spaces are one background in BkColor (a polygon fills its outline:
    // H + 1 rows), so that only the bars are drawn one by one.
    Integer total = 0;
    for (char c : Data) {
        Integer w = 0;
        TBarLineType kind{};
        OneBarProps(c, w, kind);
        // Uses the same limit as BarCodeWidth, so the background is as wide as the width reported
        // there.
        total = std::min(total + w, MaxSymbolWidth);
    }
    Canvas.Brush().SetColor(FBkColor);
    Canvas.FillRect({Rect.Left, Rect.Top, Rect.Left + total, Rect.Top + h + 1});
    Canvas.Pen().SetColor(FBarColor);
    Canvas.Brush().SetColor(FBarColor);
    Integer x = 0;
    for (char c : Data) {
        Integer w = 0;
        TBarLineType kind{};
        OneBarProps(c, w, kind);
        // Once the width has been cut at MaxSymbolWidth, no bar may start beyond the background.
        if (x >= total) break;
        if (kind != TBarLineType::white) {
            // A half bar stands on the base line and takes the lower two fifths: with h = 50 it
            // starts at 30.
            const Integer top = kind == TBarLineType::black_half ? h - h * 2 / 5 : 0;
            // The outline covers its own right edge, hence the - 1 below: a bar of width 2 at l =
            // 10 fills columns 10 and 11, and one of width 1 shrinks to a single column.
            const Integer l = Rect.Left + x;
            Canvas.Polygon(
                {{l, Rect.Top + top}, {l, Rect.Top + h}, {l + w - 1, Rect.Top + h}, {l + w - 1, Rect.Top + top}});
        }
        x += w;
    }
}

void TBarcodeSticker::DrawBarcode(TCanvas& Canvas, const TRect& Rect) {
    const TPen pen = Canvas.Pen();
    const TBrush brush = Canvas.Brush();
    // Encoding comes before any change to the canvas, so a refused text leaves pen and brush as
    // they were.
    const std::string data = MakeData();
    DoLines(Canvas, data, Rect);
    Canvas.Pen() = pen;
    Canvas.Brush() = brush;
}

void TBarcodeSticker::Paint(TCanvas& Canvas, TStickerPaintState State) {
    // The font must be set before either text is painted, the caption or the error message.
    AssignToFont(Canvas.Font());
    if (FShowText) PaintText(Canvas, DisplayText(), DrawRect());
    if (State == psDesigning) {
        // The designer shows why the data makes no symbol in place of the
        // bars; a print or preview passes the refusal on to its caller.
        try {
            (void)MakeData();
        } catch (const Exception& E) {
            PaintText(Canvas, E.what(), DrawRect());
            return;
        }
    }
    // The width comes from the data and not from the sticker, so a long text can reach past the
    // sticker's right edge. Outside the designer, BarCodeWidth is where a refused text throws,
    // before any bar is drawn.
    const TRect bars{Left() + 4, Top() + 4, Left() + 4 + BarCodeWidth(), Top() + Height() - 4};
    DrawBarcode(Canvas, bars);
    // Takes the bars out of the clip region, so that later painting on this canvas does not cover
    // them.
    Canvas.ExcludeClipRect(bars);
}
