// The linear symbologies: text to symbol values, check characters and the
// bar list. Character patterns are those of the symbologies' standards
// (ISO/IEC 15420, 16390, 16388, 15417, ANSI/AIM BC3 and BC5, Code 11).

#include "framework/graphics/prmBarcodes.h"

#include "framework/graphics/prmBarcodeTables.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <optional>

// Turns the text of a linear barcode into a list of bars and spaces, and into the text shown with
// it. CalcBarCode first completes the text with WorkingText, then EncodeLinear maps it to symbol
// values, adds check values and draws through a TBarWriter, which appends to the caller's
// TBarCodeInfo. The symbol values go back to the caller as Digits, while a UPC/EAN add-on is
// appended last and only as bars. BarcodeDisplayText runs separately from the same settings and
// shares the check digit rules, so a wrong EAN or UPC-A check digit throws from both. The
// functions keep no state between calls.
TCode128CodeSubset TBarcodeDrawInfo::Code128Subset() const {
    switch (BarcodeType) {
    case bcCode128B:
        return csCodeB;
    case bcCode128C:
        return csCodeC;
    default:
        return csCodeA;
    }
}

void TBarCodeInfo::Add(Integer ModuleCount, TStBarKindSet BarKind) {
    FBars.push_back(std::make_unique<TBarData>(ModuleCount, BarKind));
}

// Although the method is const, the element returned can be modified. It is allocated on its own
// by Add, so the reference stays valid while further elements are appended. The sign is tested
// before the cast to size_t, where a negative index would become a huge one.
TBarData& TBarCodeInfo::GetBars(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw ERangeError("List index out of bounds (" + std::to_string(Index) + ")");
    return *FBars[size_t(Index)];
}

namespace {

// ---------------------------------------------------------------- patterns

// UPC/EAN digit patterns: left-hand odd (A), left-hand even (B), right-hand.
constexpr const char* UpcOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char* UpcEven[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                     "0111001", "0000101", "0010001", "0001001", "0010111"};
// The three tables are tied together: a right-hand pattern is the complement of the odd one, and
// the even pattern is the right-hand one read backwards. For 0 that is 0001101, 1110010 and
// 0100111. A change to one entry has to be carried into the other two.
constexpr const char* UpcRight[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                      "1001110", "1010000", "1000100", "1001000", "1110100"};

// Code 11: 0-9 and -.
constexpr const char* Code11Patterns[11] = {"00001", "10001", "01001", "11000", "00101", "10100",
                                            "01100", "00011", "10010", "10000", "00100"};
// Used as both the start and the stop character. It is kept out of Code11Patterns because it has
// no value and must not enter the check sums.
constexpr const char* Code11StartStop = "00110";

using namespace prmBarcodeTables;

const TStBarKindSet DataKinds{bkBar};
const TStBarKindSet GuardKinds{bkBar, bkGuard};
const TStBarKindSet SupplementKinds{bkThreeQuarterBar, bkSupplement};
// Only written with an all-zero pattern, so bkBar never reaches the bar list from here: SpaceOf
// drops it and leaves bkBlankSpace with bkSpace.
const TStBarKindSet GapKinds{bkBar, bkBlankSpace};

// Appends elements to the bar list in the three pattern notations.
class TBarWriter {
public:
    // Keeps a reference, so the TBarCodeInfo must outlive the writer. Writing only appends, which
    // makes the order of calls the left-to-right order of the symbol.
    explicit TBarWriter(TBarCodeInfo& Info) : FInfo(Info) {}

    // One module per character: "1" a bar of Kinds, "0" a space.
    void Modules(std::string_view Pattern, TStBarKindSet Kinds) {
        // Equal neighbours are not merged: "0001101" adds seven elements of one module, not four
        // elements of 3, 2, 1 and 1.
        for (char c : Pattern)
            FInfo.Add(1, c == '1' ? Kinds : SpaceOf(Kinds));
    }
    // Digits alternate bar, space, bar ... and give the modules.
    void Widths(std::string_view Pattern) {
        // Every call starts with a bar, so a pattern that is to be followed directly by another
        // must have an even number of elements. The six-element Code 93 and Code 128 patterns do;
        // the seven-element stops end on a bar and therefore come last.
        bool bar = true;
        for (char c : Pattern) {
            FInfo.Add(c - '0', bar ? DataKinds : SpaceOf(DataKinds));
            bar = !bar;
        }
    }
    // Elements alternate bar first; "0" narrow (1 module), "1" Wide modules.
    void NarrowWide(std::string_view Pattern, Integer Wide, TStBarKindSet Kinds = DataKinds) {
        // With Wide 3, "01001" gives bar 1, space 3, bar 1, space 1, bar 3. An odd number of
        // elements ends on a bar, so the caller has to add a Space before the next character or
        // the two bars would run together.
        bool bar = true;
        for (char c : Pattern) {
            FInfo.Add(c == '1' ? Wide : 1, bar ? Kinds : SpaceOf(Kinds));
            bar = !bar;
        }
    }
    void Bar(Integer Modules, TStBarKindSet Kinds) { FInfo.Add(Modules, Kinds); }
    void Space(Integer Modules, TStBarKindSet Kinds = DataKinds) { FInfo.Add(Modules, SpaceOf(Kinds)); }

private:
    static TStBarKindSet SpaceOf(TStBarKindSet Kinds) {
        // Removes the kinds that draw a bar but keeps roles such as bkGuard and bkSupplement, so a
        // space inside a guard or an add-on can still be recognised as part of it.
        return (Kinds - TStBarKindSet{bkBar, bkThreeQuarterBar, bkHalfBar}).Include(bkSpace);
    }
    TBarCodeInfo& FInfo;
};

// ---------------------------------------------------------------- values

Integer DigitValue(char16_t c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The digit at a 0-based place, 0 when missing or not a digit.
Integer DigitAt(const std::u16string& Text, size_t Index) {
    return Index < Text.size() ? DigitValue(Text[Index]) : 0;
}

// Modulo-10 check digit of UPC/EAN and Interleaved 2 of 5: weights 3 and 1
// from the rightmost digit.
Integer Mod10CheckDigit(const std::vector<Integer>& Digits) {
    // The values must be 0 to 9, since they are turned into digit characters for the shared
    // GtinCheckDigit, which counts anything else as 0.
    std::string body;
    for (Integer digit : Digits)
        body += static_cast<char>('0' + digit);
    return prmBarcodeTables::GtinCheckDigit(body) - '0';
}

struct TGtinSymbol {
    size_t Length;
    const char* Name;
};

// The length and name of the EAN and UPC-A types; nullopt for the others.
std::optional<TGtinSymbol> GtinSymbol(TBarCodeType Type) {
    switch (Type) {
    case bcUPC_A:
        return TGtinSymbol{12, "UPC-A"};
    case bcEAN_8:
        return TGtinSymbol{8, "EAN-8"};
    case bcEAN_13:
        return TGtinSymbol{13, "EAN-13"};
    default:
        return std::nullopt;
    }
}

// The values of an EAN-8, EAN-13 or UPC-A symbol of the text (a character
// other than a digit counts as 0): Length digits, the last the check digit,
// computed for a shorter text, verified for a text that carries it.
std::vector<Integer> GtinValues(const std::u16string& Text, const TGtinSymbol& Symbol, std::string_view Given) {
    // Works on UTF-16 units and replaces them one for one, so the length that decides between
    // computing and verifying the check digit is that of the text. Given is passed on only to be
    // quoted in the error message.
    std::string digits;
    for (size_t i = 0; i < Text.size(); ++i)
        digits += static_cast<char>('0' + DigitAt(Text, i));
    std::vector<Integer> values;
    for (char digit : prmBarcodeTables::GtinDigits(digits, Symbol.Length, Symbol.Name, Given))
        values.push_back(digit - '0');
    return values;
}

// The check digit of the UPC-A number that six UPC-E digits stand for.
Integer UpcECheckDigit(const std::u16string& Text) {
    // The sixth digit selects where the suppressed zeros go back in, and the leading 0 is the
    // number system, giving 11 digits in each branch. For example 123450 ends in 0 and expands to
    // 01200000345; its weighted sum is 35, so the check digit is 5.
    Integer d[6];
    for (size_t i = 0; i < 6; ++i)
        d[i] = DigitAt(Text, i);
    std::vector<Integer> number{0};
    auto append = [&number](std::initializer_list<Integer> values) { number.insert(number.end(), values); };
    if (d[5] <= 2)
        append({d[0], d[1], d[5], 0, 0, 0, 0, d[2], d[3], d[4]});
    else if (d[5] == 3)
        append({d[0], d[1], d[2], 0, 0, 0, 0, 0, d[3], d[4]});
    else if (d[5] == 4)
        append({d[0], d[1], d[2], d[3], 0, 0, 0, 0, 0, d[4]});
    else
        append({d[0], d[1], d[2], d[3], d[4], 0, 0, 0, 0, d[5]});
    return Mod10CheckDigit(number);
}

// Returns an index into CodabarPatterns: 0 to 9 for digits, 10 to 15 for the signs in the order of
// the string below, 16 to 19 for A to D in either case. An unknown character becomes 0 and is
// drawn as that digit.
Integer CodabarValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    static constexpr std::u16string_view signs = u"-$:/.+";
    if (const size_t at = signs.find(c); at != std::u16string_view::npos) return Integer(10 + at);
    if (c >= 'A' && c <= 'D') return 16 + (c - 'A');
    if (c >= 'a' && c <= 'd') return 16 + (c - 'a');
    return 0;
}

Integer Code11Value(char16_t c) {
    return c == '-' ? 10 : DigitValue(c);
}

// Code 39 and Code 93 share the values 0-42; "*" is 43 in Code 39.
Integer Code39Value(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
    // The position in this string plus 36 is the value, so its order must follow the tail of
    // Code39Patterns. Lower-case letters match none of the tests and give 0.
    static constexpr std::u16string_view signs = u"-. $/+%*";
    if (const size_t at = signs.find(c); at != std::u16string_view::npos) return Integer(36 + at);
    return 0;
}

// Code 93 full ASCII: the one- or two-character form of characters 0-127;
// the first of two characters is a shift ($ % / +).
const char* Code93Form(char16_t c) {
    static const char* const forms[128] = {
        "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
        "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
        " ",  "/A", "/B", "/C", "$",  "%",  "/F", "/G", "/H", "/I", "/J", "+",  "/L", "-",  ".",  "/",
        "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
        "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
        "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
        "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
        "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};
    return c < 128 ? forms[c] : nullptr;
}

// These four values lie just above the 0 to 42 of Code39Value and select the last four entries of
// Code93Patterns. They are not the values of the plain characters: "$" as data is 39, as a shift
// 43.
Integer Code93ShiftValue(char c) {
    switch (c) {
    case '$':
        return 43;
    case '%':
        return 44;
    case '/':
        return 45;
    default:
        return 46; // '+'
    }
}

std::vector<Integer> Code93Values(const std::u16string& Text) {
    std::vector<Integer> values;
    for (char16_t c : Text) {
        // A character may yield one value or two: "A" gives 10, while "a" has the form "+A" and
        // gives 46, 10. Beyond ASCII there is no form and 0 is written. The check characters are
        // computed over these expanded values, not over the characters of the text.
        const char* form = Code93Form(c);
        if (!form) {
            values.push_back(0);
        } else if (form[1] != 0) {
            values.push_back(Code93ShiftValue(form[0]));
            values.push_back(Code39Value(char16_t(form[1])));
        } else {
            values.push_back(Code39Value(char16_t(form[0])));
        }
    }
    return values;
}

// Weighted sum from the rightmost value, weights 1..MaxWeight repeating.
Integer WeightedFromRight(const std::vector<Integer>& Values, Integer MaxWeight, Integer Modulus) {
    // For the values 1, 2, 3 with MaxWeight 10 and Modulus 11 the sum is 3*1 + 2*2 + 1*3 = 10,
    // which is the result. The weight starts again at 1 after MaxWeight.
    Integer sum = 0, weight = 1;
    for (auto it = Values.rbegin(); it != Values.rend(); ++it) {
        sum += *it * weight;
        weight = weight == MaxWeight ? 1 : weight + 1;
    }
    return sum % Modulus;
}

// Characters that stand for the start codes inside a text. WorkingText puts one in front when
// there is none, and Code128Special turns them into 103, 104 and 105.
constexpr char16_t Code128StartA = 0x02C6, Code128StartB = 0x2030, Code128StartC = 0x0679;

// Characters with one value in every Code 128 set, or -1.
Integer Code128Special(char16_t c) {
    switch (c) {
    case 0x201E:
        return 96;
    case 0x0192:
        return 97;
    case 0x201A:
    case 0x2026:
        return 98;
    case 0x2021:
        return 99;
    case 0x2020:
        return 100;
    case Code128StartA:
        return 103;
    case Code128StartB:
        return 104;
    case Code128StartC:
        return 105;
    case 0x2039:
        return 106;
    default:
        return -1;
    }
}

bool IsDigitChar(char16_t c) {
    return c >= '0' && c <= '9';
}

constexpr Integer Code128Shift = 98, Code128CodeB = 100;

// The values of one character in set A or B; a character of the other set
// follows a SHIFT. False for a character no set holds.
bool AddCode128Character(std::vector<Integer>& Values, char16_t c, TCode128CodeSubset Set) {
    // In set A "a" gives 98, 65: the shift, then its value in set B. In set B a tab gives 98, 73.
    // The shift covers one character only, so the caller's current set stays as it was.
    if (c >= 0x80) return false;
    const bool control = c < 0x20; // set A only
    const bool lower = c >= 0x60;  // set B only (DEL included)
    if ((Set == csCodeA && lower) || (Set == csCodeB && control)) Values.push_back(Code128Shift);
    Values.push_back(control ? c + 64 : c - 32); // the value in the set that holds it
    return true;
}

// The symbol values of a Code 128 text, or nothing when the text holds a
// character no code set can carry: writing another character in its place
// would make the symbol scan as other data.
std::optional<std::vector<Integer>> Code128Values(std::u16string Text, TCode128CodeSubset Subset, bool ExtendedSyntax) {
    // Text is taken by value because zeros may be inserted into it while it is read. The start
    // character at its front becomes the first value through Code128Special, so the result needs
    // no separate start code.
    std::vector<Integer> values;
    TCode128CodeSubset set = Subset;
    // True while the next run of digits still has to be made even for set C, which stores digits
    // in pairs.
    bool pad = set == csCodeC;
    size_t i = 0;
    while (i < Text.size()) {
        if (pad && IsDigitChar(Text[i])) {
            size_t run = 0;
            while (i + run < Text.size() && IsDigitChar(Text[i + run]))
                ++run;
            // The zero goes before the run so that the number keeps its value: "12345" becomes
            // "012345" and is stored as 1, 23, 45. The index stays put and the new zero is read
            // next.
            if (run % 2 == 1) Text.insert(i, 1, u'0');
            pad = false;
        }
        const char16_t c = Text[i];
        // A backslash at the very end of the text has no partner and is encoded as data.
        if (ExtendedSyntax && c == '\\' && i + 1 < Text.size()) {
            const char16_t next = Text[i + 1];
            const char16_t upper = next >= 'a' && next <= 'c' ? char16_t(next - 32) : next;
            if (upper == 'A' && set != csCodeA) {
                values.push_back(101), set = csCodeA, i += 2;
                continue;
            }
            if (upper == 'B' && set != csCodeB) {
                values.push_back(100), set = csCodeB, i += 2;
                continue;
            }
            if (upper == 'C' && set != csCodeC) {
                // Entering set C again asks for padding again, as the digits that follow form a
                // new run.
                values.push_back(99), set = csCodeC, pad = true, i += 2;
                continue;
            }
            if (next == '\\') {
                values.push_back('\\' - 32), i += 2;
                continue;
            }
            // Only the backslash is skipped here; the character after it is handled in the next
            // pass like any other.
            ++i; // any other pair: the backslash is dropped
            continue;
        }
        // Has to come before the set handling: these characters lie above 0x7F, and
        // AddCode128Character would reject them and with them the whole text.
        if (const Integer special = Code128Special(c); special >= 0) {
            values.push_back(special), ++i;
            continue;
        }
        if (set == csCodeC) {
            if (i + 1 < Text.size() && IsDigitChar(c) && IsDigitChar(Text[i + 1])) {
                values.push_back(DigitValue(c) * 10 + DigitValue(Text[i + 1])), i += 2;
                continue;
            }
            // What set C cannot hold (a letter, a lone digit) goes on in set B.
            values.push_back(Code128CodeB), set = csCodeB;
        }
        if (!AddCode128Character(values, c, set)) return std::nullopt;
        ++i;
    }
    return values;
}

// ---------------------------------------------------------------- symbols

void WriteUpcEanDigit(TBarWriter& W, Integer Digit, char Parity) {
    W.Modules(Parity == 'E' ? UpcEven[Digit] : UpcOdd[Digit], DataKinds);
}

// Text of a length other than 2 or 5 UTF-16 units, including none, adds nothing. The add-on has no
// check digit of its own; a checksum of its digits picks the odd/even parity instead. For "53", 53
// mod 4 is 1, so "OE"; for "52495" the sum is 3*14 + 9*11 = 141, so row 1, "EOEOO".
void WriteAddOn(TBarWriter& W, const std::string& Supplemental) {
    const std::u16string code = rtl::Utf8ToUtf16(Supplemental);
    if (code.size() != 2 && code.size() != 5) return;
    std::vector<Integer> d;
    for (size_t i = 0; i < code.size(); ++i)
        d.push_back(DigitAt(code, i));
    const char* parity = code.size() == 2 ? AddOn2Parity[(10 * d[0] + d[1]) % 4]
                                          : AddOn5Parity[(3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10];
    W.Modules("0000000", GapKinds);
    W.Modules("1011", SupplementKinds);
    for (size_t i = 0; i < d.size(); ++i) {
        // The separator stands only between digits, since the "1011" start already ends on a bar
        // and nothing closes the add-on.
        if (i > 0) W.Modules("01", SupplementKinds);
        W.Modules(parity[i] == 'E' ? UpcEven[d[i]] : UpcOdd[d[i]], SupplementKinds);
    }
}

// Needs 12 values of 0 to 9, which GtinValues delivers. The symbol is 3 + 42 + 5 + 42 + 3 = 95
// modules wide.
void WriteUpcA(TBarWriter& W, const std::vector<Integer>& d) {
    W.Modules("101", GuardKinds);
    for (size_t i = 0; i < 6; ++i)
        W.Modules(UpcOdd[d[i]], DataKinds);
    W.Modules("01010", GuardKinds);
    for (size_t i = 6; i < 12; ++i)
        W.Modules(UpcRight[d[i]], DataKinds);
    W.Modules("101", GuardKinds);
}

void WriteEan(TBarWriter& W, const std::vector<Integer>& d, bool Ean13) {
    W.Modules("101", GuardKinds);
    // The first digit of an EAN-13 has no bars of its own: it picks the parity row for the six
    // digits after it, so a leading 4 writes them as "OEOOEE". That is why the left half runs from
    // 1 to 6, while EAN-8 uses 0 to 3, all odd.
    const size_t half = Ean13 ? 7 : 4;
    for (size_t i = Ean13 ? 1 : 0; i < half; ++i)
        WriteUpcEanDigit(W, d[i], Ean13 ? Ean13Parity[d[0]][i - 1] : 'O');
    W.Modules("01010", GuardKinds);
    for (size_t i = half; i < d.size(); ++i)
        W.Modules(UpcRight[d[i]], DataKinds);
    W.Modules("101", GuardKinds);
}

// The check digit is likewise not drawn; it selects the parity of the six digits. With Check 5
// they follow "EOOEEO". Check must be 0 to 9.
void WriteUpcE(TBarWriter& W, const std::vector<Integer>& d, Integer Check) {
    W.Modules("101", GuardKinds);
    for (size_t i = 0; i < 6; ++i)
        WriteUpcEanDigit(W, d[i], UpcEParity[Check][i]);
    W.Modules("010101", GuardKinds);
}

void WriteInterleaved(TBarWriter& W, const std::vector<Integer>& d, Integer Wide) {
    W.Modules("1010", GuardKinds);
    // Digits go in pairs, the first in the five bars and the second in the five spaces between
    // them: for 1 and 2 the bars follow "10001" and the spaces "01001". A last digit without a
    // partner would not be drawn, so WorkingText makes the count even beforehand.
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        const char* bars = I2of5Patterns[d[i]];
        const char* spaces = I2of5Patterns[d[i + 1]];
        for (size_t k = 0; k < 5; ++k) {
            W.Bar(bars[k] == '1' ? Wide : 1, DataKinds);
            W.Space(spaces[k] == '1' ? Wide : 1);
        }
    }
    W.Bar(Wide, GuardKinds);
    W.Space(1, GuardKinds);
    W.Bar(1, GuardKinds);
}

std::u16string WorkingText(const TBarcodeDrawInfo& Info, std::u16string Text) {
    switch (Info.BarcodeType) {
    case bcInterleaved2of5:
        // The number of digits including the check digit must be even. With a check digit to come,
        // "1234" is padded to "01234"; without one, "123" becomes "0123".
        if ((Text.size() % 2 == 0) == Info.AddCheckChar) Text.insert(0, 1, u'0');
        break;
    case bcCode39:
        if (Text.empty() || Text.front() != '*') Text.insert(0, 1, u'*');
        // The size test makes a lone "*" count as the start only, so a stop is still added. The
        // result has at least two characters, which BarcodeDisplayText relies on when it cuts both
        // ends off.
        if (Text.size() < 2 || Text.back() != '*') Text += u'*';
        break;
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
        if (Text.empty() || (Text[0] != Code128StartA && Text[0] != Code128StartB && Text[0] != Code128StartC)) {
            static constexpr char16_t starts[] = {Code128StartA, Code128StartB, Code128StartC};
            // Indexed by the subset, so the order of the array has to match the numeric values of
            // TCode128CodeSubset.
            Text.insert(0, 1, starts[Info.Code128Subset()]);
        }
        break;
    default:
        break;
    }
    return Text;
}

// Encodes a linear symbol; returns its values (without the add-on).
std::vector<Integer> EncodeLinear(const TBarcodeDrawInfo& Info, const std::u16string& Text, TBarWriter& W) {
    // A ratio of zero or less becomes 1, as a wide element needs at least one module.
    const Integer wide = std::max<Integer>(1, Info.BarNarrowToWideRatio);
    std::vector<Integer> v;
    switch (Info.BarcodeType) {
    case bcUPC_A:
        // The optional is dereferenced without a test, so GtinSymbol must keep an entry for the
        // three types used this way. A wrong check digit throws here, before any bar is written.
        v = GtinValues(Text, *GtinSymbol(bcUPC_A), Info.Code);
        WriteUpcA(W, v);
        break;
    case bcUPC_E: {
        for (size_t i = 0; i < 6; ++i)
            v.push_back(DigitAt(Text, i));
        const Integer check = UpcECheckDigit(Text);
        WriteUpcE(W, v, check);
        // Added after drawing, so that the caller gets the check digit among the values although
        // it appears in the bars only as parity.
        v.push_back(check);
        break;
    }
    case bcEAN_8:
        v = GtinValues(Text, *GtinSymbol(bcEAN_8), Info.Code);
        WriteEan(W, v, false);
        break;
    case bcEAN_13:
        v = GtinValues(Text, *GtinSymbol(bcEAN_13), Info.Code);
        WriteEan(W, v, true);
        break;
    case bcInterleaved2of5: {
        for (char16_t c : Text)
            v.push_back(DigitValue(c));
        if (Info.AddCheckChar) {
            // Weights 3 and 1 from the rightmost digit (ISO/IEC 16390).
            v.push_back(Mod10CheckDigit(v));
        }
        WriteInterleaved(W, v, wide);
        break;
    }
    case bcCodabar:
        for (size_t i = 0; i < Text.size(); ++i) {
            v.push_back(CodabarValue(Text[i]));
            // The pattern ends on a bar, so a narrow space separates it from the next character.
            // Start and stop letters are not added; they are drawn when the text holds them.
            if (i > 0) W.Space(1);
            W.NarrowWide(CodabarPatterns[v.back()], wide);
        }
        break;
    case bcCode11:
        for (char16_t c : Text)
            v.push_back(Code11Value(c));
        if (Info.AddCheckChar) {
            // C weighs 1 to 10 from the right, K 1 to 9 over the values and C.
            v.push_back(WeightedFromRight(v, 10, 11));
            // The order matters, because the second sum includes the first result. For "123" C is
            // 10, shown as "-", and K is then 10*1 + 3*2 + 2*3 + 1*4 = 26, mod 11 = 4.
            v.push_back(WeightedFromRight(v, 9, 11));
        }
        W.NarrowWide(Code11StartStop, wide);
        W.Space(1);
        for (Integer value : v) {
            W.NarrowWide(Code11Patterns[value], wide);
            W.Space(1);
        }
        W.NarrowWide(Code11StartStop, wide);
        break;
    case bcCode39:
        for (char16_t c : Text) {
            v.push_back(Code39Value(c));
            W.NarrowWide(Code39Patterns[v.back()], 2);
            W.Space(1);
        }
        break;
    case bcCode93:
        // Both check characters are part of every Code 93 symbol.
        v = Code93Values(Text);
        // As in Code 11, the second check value is computed with the first already in the list.
        v.push_back(WeightedFromRight(v, 20, 47));
        v.push_back(WeightedFromRight(v, 15, 47));
        W.Widths("111141");
        for (Integer value : v)
            W.Widths(Code93Patterns[value]);
        W.Widths("1111411");
        break;
    case bcCode128A:
    case bcCode128B:
    case bcCode128C: {
        std::optional<std::vector<Integer>> values = Code128Values(Text, Info.Code128Subset(), Info.ExtendedSyntax);
        // No bar has been written yet at this point, so CalcBarCode sees an empty bar list and
        // leaves the digits empty too.
        if (!values) return {};
        v = std::move(*values);
        // The check character is part of every Code 128 symbol.
        if (!v.empty()) {
            Integer sum = v[0];
            // The start value and the first character both weigh 1, then the weights rise by one.
            // Start B and "A" give 104 + 33 = 137, mod 103 = 34. Reducing in each step keeps the
            // sum small for long texts.
            for (size_t i = 1; i < v.size(); ++i)
                sum = (sum + Integer(i % 103) * v[i]) % 103;
            v.push_back(sum % 103);
        }
        for (Integer value : v)
            W.Widths(Code128Patterns[value]);
        // The stop is drawn only: it takes no part in the check sum and is not among the values
        // returned.
        W.Widths(Code128Patterns[106]); // stop
        break;
    }
    default:
        break;
    }
    return v;
}

bool IsUpcEan(TBarCodeType Type) {
    return Type == bcUPC_A || Type == bcUPC_E || Type == bcEAN_8 || Type == bcEAN_13;
}

} // namespace

namespace prmBarcodeTables {

char GtinCheckDigit(std::string_view Body) {
    // For "590123412345" the digits weighted 3 add up to 22 and the others to 17, so the sum is 83
    // and the result "7".
    Integer sum = 0;
    for (size_t i = 0; i < Body.size(); ++i) {
        const char c = Body[Body.size() - 1 - i];
        const Integer digit = c >= '0' && c <= '9' ? c - '0' : 0;
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    // The outer remainder turns the 10 that a sum divisible by ten would give into 0.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string GtinDigits(std::string_view Digits, size_t Length, std::string_view Symbology, std::string_view Text) {
    if (Digits.size() < Length) {
        // The subtraction cannot wrap, because this branch has fewer than Length digits. For
        // EAN-8, "12345" becomes "0012345" with the sum 33, and the result is "00123457".
        std::string body(Length - 1 - Digits.size(), '0');
        body += Digits;
        return body + GtinCheckDigit(body);
    }
    std::string digits(Digits.substr(0, Length));
    const char check = GtinCheckDigit(std::string_view(digits).substr(0, Length - 1));
    if (digits.back() != check)
        throw Exception("Cannot encode \"" + std::string(Text) + "\" as " + std::string(Symbology) +
                        ": its check digit should be " + check);
    return digits;
}

} // namespace prmBarcodeTables

namespace prmBarcodes {

void CalcBarCode(const TBarcodeDrawInfo& DrawInfo, TStDigitArray& Digits, TBarCodeInfo& BarInfo) {
    // Both results are emptied before anything can return or throw, so bars and digits of an
    // earlier call never remain.
    BarInfo.Clear();
    Digits.clear();
    const TBarCodeType type = DrawInfo.BarcodeType;
    if (DrawInfo.Code.empty() || type == bcNone || type == bcPDF417 || type == bcQRCode) return;
    TBarWriter writer(BarInfo);
    const std::u16string text = WorkingText(DrawInfo, rtl::Utf8ToUtf16(DrawInfo.Code));
    for (Integer value : EncodeLinear(DrawInfo, text, writer))
        Digits.push_back(Byte(value));
    if (BarInfo.Count() == 0) return; // a text the symbology cannot carry
    if (IsUpcEan(type)) WriteAddOn(writer, DrawInfo.SupplementalCode);
}

std::string BarcodeDisplayText(const TBarcodeDrawInfo& DrawInfo) {
    std::u16string text = rtl::Utf8ToUtf16(DrawInfo.Code);
    // The same function as for the bars supplies the digits, so the text includes the padding and
    // the check digit, and a wrong check digit throws here as well.
    if (const std::optional<TGtinSymbol> symbol = GtinSymbol(DrawInfo.BarcodeType)) {
        std::string shown;
        for (Integer digit : GtinValues(text, *symbol, DrawInfo.Code))
            shown += static_cast<char>('0' + digit);
        return shown;
    }
    auto blankControls = [&text]() {
        for (char16_t& c : text)
            if (c < 0x20) c = ' ';
    };
    switch (DrawInfo.BarcodeType) {
    case bcUPC_E:
        // Cut to six characters, then filled up with zeros on the right, as the encoder reads
        // missing digits as 0: "123" is shown as "123000". The check digit is not shown.
        text.resize(std::min<size_t>(text.size(), 6));
        text.resize(6, u'0');
        break;
    case bcInterleaved2of5:
        if (text.size() % 2 == 1) text.insert(0, 1, u'0');
        break;
    case bcCodabar:
        if (DrawInfo.ShowGuardChars && !text.empty()) {
            text.erase(0, 1);
            if (!text.empty()) text.pop_back();
        }
        break;
    case bcCode39:
        text = WorkingText(DrawInfo, text);
        if (DrawInfo.ShowGuardChars) text = text.substr(1, text.size() - 2);
        break;
    case bcCode93:
        blankControls();
        break;
    case bcCode128A:
    case bcCode128B:
    case bcCode128C: {
        blankControls();
        if (!DrawInfo.ExtendedSyntax) break;
        std::u16string shown;
        for (size_t i = 0; i < text.size(); ++i) {
            // Zero marks the end of the text. A code set escape is shown as two blanks and a
            // doubled backslash as a blank and one backslash, so the shown text has as many
            // characters as the text entered.
            const char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
            if (text[i] == '\\' && std::u16string_view(u"ABCabc").find(next) != std::u16string_view::npos && next)
                shown += u"  ", ++i;
            else if (text[i] == '\\' && next == '\\')
                shown += u" \\", ++i;
            else
                shown += text[i];
        }
        text = shown;
        break;
    }
    default:
        break;
    }
    return rtl::Utf16ToUtf8(text);
}

} // namespace prmBarcodes
