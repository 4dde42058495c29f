/*
 * Checks the barcode library from encoded values up to pictures that other programs read back. The
 * linear tests fill a TBarcodeDrawInfo, let CalcBarCode turn it into values and a bar list, and
 * compare these with expected numbers or with zint's module rows. The drawing tests pass the list
 * on to DrawBarcode over a QImage and look at pixels. QR and PDF417 leave the bar list empty and
 * are tested through their own tables, polynomials, matrices and codewords. Tests that depend on
 * an outside program skip themselves, wholly or in part, when it is missing.
 */
#include "framework/graphics/prmBarcodes.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <numeric>
#include <random>
#include <set>

using namespace prmBarcodes;

namespace {

// ---------------------------------------------------------------- helpers

// The bar list as module characters: "1" for a bar module, "0" for a space.
std::string ModuleString(const TBarCodeInfo& Bars) {
    std::string modules;
    // An entry can be several modules wide and is repeated that often. Whatever is not marked
    // bkSpace counts as a bar, guards and shorter bars included.
    for (Integer i = 0; i < Bars.Count(); ++i)
        modules.append(size_t(Bars.Bars(i).Modules()), Bars.Bars(i).Kind().Contains(bkSpace) ? '0' : '1');
    return modules;
}

// Digits and bars are new for each call, so no test sees what an earlier one left. An empty result
// means that there is no bar list for this type or text.
std::string Encode(const TBarcodeDrawInfo& Info, TStDigitArray* Values = nullptr) {
    TStDigitArray digits;
    TBarCodeInfo bars;
    CalcBarCode(Info, digits, bars);
    if (Values) *Values = digits;
    return ModuleString(bars);
}

// Takes the same path as Encode and drops the module string. What remains are the symbol values,
// with start, stop and check values where the symbology stores them.
std::vector<Integer> Values(const TBarcodeDrawInfo& Info) {
    TStDigitArray digits;
    Encode(Info, &digits);
    return {digits.begin(), digits.end()};
}

// Sets just type, text and check flag; a test changes further fields on the copy it gets back.
TBarcodeDrawInfo Info(TBarCodeType Type, std::string Code, bool AddCheck = false) {
    TBarcodeDrawInfo info;
    info.BarcodeType = Type;
    info.Code = std::move(Code);
    info.AddCheckChar = AddCheck;
    return info;
}

// Runs of equal modules reduced to narrow (n) and wide (w) elements.
std::string NarrowWide(const std::string& Modules) {
    // Needed because two programs may draw a wide element with different widths. For example
    // 110100 becomes wnnw; neighbouring runs differ in colour by definition, so the colour need
    // not be kept.
    std::string elements;
    for (size_t i = 0; i < Modules.size();) {
        size_t run = 1;
        while (i + run < Modules.size() && Modules[i + run] == Modules[i])
            ++run;
        elements += run > 1 ? 'w' : 'n';
        i += run;
    }
    return elements;
}

bool HaveTool(const char* Name) {
    // Starts at -1, so a shell that never reported a status counts as no tool.
    int status = -1;
    kvtest::RunTool({"sh", "-c", std::string("command -v ") + Name}, status);
    return status == 0;
}

std::string WithoutTrailingSpace(std::string Modules) {
    // For a string of zeros only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased. Otherwise 10100 becomes 101.
    Modules.erase(Modules.find_last_not_of('0') + 1);
    return Modules;
}

// zint's first module row (--dump) without its trailing space.
std::string ZintModules(const std::vector<std::string>& Args) {
    std::vector<std::string> args{"zint", "--dump"};
    args.insert(args.end(), Args.begin(), Args.end());
    int status = -1;
    const std::string dump = kvtest::RunTool(args, status);
    // EXPECT and not ASSERT, because ASSERT returns without a value and compiles only in a void
    // function.
    EXPECT_EQ(status, 0) << dump;
    std::string bits;
    // Each hex digit stands for four modules, highest bit first, so A becomes 1010; other
    // characters are skipped. The row thus comes out as a multiple of four, and zeros that fill it
    // up go with the trailing space.
    for (char c : dump.substr(0, dump.find('\n'))) {
        if (!std::isxdigit(Byte(c))) continue;
        const int v = std::stoi(std::string(1, c), nullptr, 16);
        for (int b = 3; b >= 0; --b)
            bits += (v >> b) & 1 ? '1' : '0';
    }
    return WithoutTrailingSpace(bits);
}

std::string Hex(std::string_view Bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : Bytes) {
        // The cast to an unsigned byte comes before the shift: a char holding 0xC3 may be negative
        // and would then index in front of the table.
        hex += digits[Byte(c) >> 4];
        hex += digits[Byte(c) & 15];
    }
    return hex;
}

} // namespace

// ---------------------------------------------------------------- descriptions

TEST(prmBarcodes, TypeNamesAndSubsets) {
    EXPECT_EQ(BarcodeTypeNames[bcNone], "None");
    EXPECT_EQ(BarcodeTypeNames[bcInterleaved2of5], "Interleaved2of5");
    EXPECT_EQ(BarcodeTypeNames[bcCode128B], "Code128-B");
    EXPECT_EQ(BarcodeTypeNames[bcPDF417], "PDF 417");
    EXPECT_EQ(BarcodeTypeNames[bcQRCode], "QR");
    EXPECT_EQ(Info(bcCode128B, "").Code128Subset(), csCodeB);
    EXPECT_EQ(Info(bcCode128C, "").Code128Subset(), csCodeC);
    // A type outside Code 128 falls back to subset A.
    EXPECT_EQ(Info(bcEAN_13, "").Code128Subset(), csCodeA);
}

TEST(prmBarcodes, EmptyTextAndTwoDimensionalTypesLeaveTheListEmpty) {
    // Counts through the enum by number, so a type added after bcQRCode would not be covered.
    for (Integer type = bcNone; type <= bcQRCode; ++type) {
        SCOPED_TRACE(BarcodeTypeNames[size_t(type)]);
        EXPECT_EQ(Encode(Info(TBarCodeType(type), "")), "");
    }
    // These types give no bars even for a good text. DrawBarcode makes QR and PDF417 symbols from
    // the draw info itself.
    for (TBarCodeType type : {bcNone, bcPDF417, bcQRCode})
        EXPECT_EQ(Encode(Info(type, "123456")), "");
}

// ---------------------------------------------------------------- check characters

TEST(prmBarcodes, CheckCharacters) {
    struct Case {
        const char* Name;
        TBarcodeDrawInfo Info;
        std::vector<Integer> Values;
    };
    // The literal is a, two backslashes, b. With ExtendedSyntax the pair means one backslash,
    // which has the value 92 - 32 = 60 in subset B.
    TBarcodeDrawInfo extended = Info(bcCode128B, "a\\\\b");
    extended.ExtendedSyntax = true;
    // The check values are weighted sums. UPC-A 01234567890: the digits at odd places add up to
    // 20, times 3 is 60, plus 25 for the others makes 85, and 5 is missing to the next ten. Code
    // 128 weights by place: 105 + 1 + 46 + 135 = 287, and 287 mod 103 = 81. Code 93 weights from
    // the right: 46, 10, 41 give 41 + 20 + 138 = 199, mod 47 = 11; its second check takes in the
    // first.
    const Case cases[] = {
        {"UPC-A", Info(bcUPC_A, "01234567890"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 5}},
        {"UPC-A given check kept", Info(bcUPC_A, "012345678905"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 5}},
        {"UPC-A short padded in front", Info(bcUPC_A, "123"), {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 6}},
        {"EAN-8 short", Info(bcEAN_8, "123"), {0, 0, 0, 0, 1, 2, 3, 6}},
        {"EAN-13 short", Info(bcEAN_13, "12345"), {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 7}},
        {"EAN-13 further digits unused", Info(bcEAN_13, "40063813339310"), {4, 0, 0, 6, 3, 8, 1, 3, 3, 3, 9, 3, 1}},
        {"UPC-E", Info(bcUPC_E, "123450"), {1, 2, 3, 4, 5, 0, 5}},
        {"EAN-8", Info(bcEAN_8, "5512345"), {5, 5, 1, 2, 3, 4, 5, 7}},
        {"EAN-13", Info(bcEAN_13, "400638133393"), {4, 0, 0, 6, 3, 8, 1, 3, 3, 3, 9, 3, 1}},
        {"I2of5 no check", Info(bcInterleaved2of5, "1234"), {1, 2, 3, 4}},
        {"I2of5 check", Info(bcInterleaved2of5, "1234", true), {0, 1, 2, 3, 4, 8}},
        {"Code 128 C always checked", Info(bcCode128C, "12345"), {105, 1, 23, 45, (105 + 1 + 46 + 135) % 103}},
        {"Code 128 C check", Info(bcCode128C, "12345", true), {105, 1, 23, 45, (105 + 1 + 46 + 135) % 103}},
        {"Code 128 B extended", extended, {104, 65, 60, 66, (104 + 65 + 2 * 60 + 3 * 66) % 103}},
        {"Code 128 A shifts to B for lower case", Info(bcCode128A, "ab"),
         {103, 98, 65, 98, 66, (103 + 98 + 2 * 65 + 3 * 98 + 4 * 66) % 103}},
        {"Code 128 A DEL after a shift", Info(bcCode128A, "\x7F"), {103, 98, 95, (103 + 98 + 2 * 95) % 103}},
        {"Code 128 B shifts to A for a control", Info(bcCode128B, "\x01"), {104, 98, 65, (104 + 98 + 2 * 65) % 103}},
        {"Code 128 B DEL", Info(bcCode128B, "\x7F"), {104, 95, (104 + 95) % 103}},
        {"Code 128 C goes on in B", Info(bcCode128C, "12A"), {105, 12, 100, 33, (105 + 12 + 2 * 100 + 3 * 33) % 103}},
        {"Code 128 text beyond ASCII", Info(bcCode128B, "caf\xC3\xA9"), {}},
        {"Code 93 always checked", Info(bcCode93, "a+"), {46, 10, 41, 11, 25}},
        {"Code 93 check", Info(bcCode93, "TEST93", true), {29, 14, 28, 29, 9, 3, 41, 6}},
        {"Code 11 check", Info(bcCode11, "123-45", true), {1, 2, 3, 10, 4, 5, 5, 2}},
        {"Code 39", Info(bcCode39, "AB-c"), {43, 10, 11, 36, 0, 43}},
        {"Codabar", Info(bcCodabar, "A12-b"), {16, 1, 2, 10, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Values(c.Info), c.Values);
    }
}

// A given check digit that is wrong would draw a symbol no scanner reads.
TEST(prmBarcodes, EanAndUpcDataWithAWrongCheckDigitIsRefused) {
    struct Case {
        TBarCodeType Type;
        std::string Text;
        const char* Message;
    };
    // EAN-13 looks at the 13th character only: a 14th is ignored even in data that is refused, and
    // an X in the 13th place counts as a wrong digit. The message quotes the whole text as it was
    // passed in.
    const Case cases[] = {
        {bcEAN_8, "55123458", "Cannot encode \"55123458\" as EAN-8: its check digit should be 7"},
        {bcEAN_13, "4006381333932", "Cannot encode \"4006381333932\" as EAN-13: its check digit should be 1"},
        {bcEAN_13, "40063813339320", "Cannot encode \"40063813339320\" as EAN-13: its check digit should be 1"},
        {bcEAN_13, "400638133393X", "Cannot encode \"400638133393X\" as EAN-13: its check digit should be 1"},
        {bcUPC_A, "012345678900", "Cannot encode \"012345678900\" as UPC-A: its check digit should be 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TStDigitArray digits;
        TBarCodeInfo bars;
        try {
            CalcBarCode(Info(c.Type, c.Text), digits, bars);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure and goes on,
            // so the checks after the catch still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_STREQ(E.what(), c.Message);
        }
        // A refusal has to leave the list empty, or a caller that catches the error could still
        // draw part of a symbol.
        EXPECT_EQ(bars.Count(), 0);
        // The text under the bars is refused as well, so it cannot show a number for which there
        // are no bars.
        EXPECT_THROW((void)BarcodeDisplayText(Info(c.Type, c.Text)), Exception);
    }
}

TEST(prmBarcodes, UpcEParityFollowsTheCheckDigit) {
    // 123450 stands for 01200000345, check 5: parity EOOEEO.
    const std::string modules = Encode(Info(bcUPC_E, "123450"));
    // 3 start modules, six digits of 7 and 6 end modules make 51, so digit i starts at 3 + 7 * i.
    ASSERT_EQ(modules.size(), 51u);
    // Both tables follow the order of the text, 1, 2, 3, 4, 5, 0, and not the digit values, so one
    // index serves text, parity and tables. The even pattern of 1 is 0110011, its odd one 0011001.
    const char* even[] = {"0110011", "0011011", "0100001", "0011101", "0111001", "0100111"};
    const char* odd[] = {"0011001", "0010011", "0111101", "0100011", "0110001", "0001101"};
    const char* parity = "EOOEEO";
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(modules.substr(3 + 7 * i, 7), parity[i] == 'E' ? even[i] : odd[i]);
    }
}

TEST(prmBarcodes, AddOnsOfTwoAndFiveDigitsOnly) {
    TBarcodeDrawInfo info = Info(bcEAN_13, "400638133393");
    const size_t plain = Encode(info).size();
    // An add-on of three digits is left out without an error; the symbol keeps its plain length.
    info.SupplementalCode = "123";
    EXPECT_EQ(Encode(info).size(), plain);
    info.SupplementalCode = "12";
    // After 7 modules of gap come a guard of 4, two digits of 7 and a separator of 2: 4 + 14 + 2 =
    // 20. Five digits need 4 + 35 + 4 * 2 = 47.
    EXPECT_EQ(Encode(info).size(), plain + 7 + 20);
    info.SupplementalCode = "12345";
    EXPECT_EQ(Encode(info).size(), plain + 7 + 47);

    TStDigitArray digits;
    TBarCodeInfo bars;
    CalcBarCode(info, digits, bars);
    // These count list entries and not modules. That they reach 7 and 47 too shows that gap and
    // add-on are stored one module an entry.
    Integer gap = 0, addOn = 0;
    for (Integer i = 0; i < bars.Count(); ++i) {
        const TStBarKindSet kind = bars.Bars(i).Kind();
        gap += kind.Contains(bkBlankSpace) ? 1 : 0;
        if (kind.Contains(bkSupplement)) {
            ++addOn;
            // A bar of the add-on has to carry bkThreeQuarterBar, which leaves room above it for
            // the digits.
            EXPECT_TRUE(kind.Contains(bkSpace) || kind.Contains(bkThreeQuarterBar));
        }
    }
    EXPECT_EQ(gap, 7);
    EXPECT_EQ(addOn, 47);
    EXPECT_TRUE(bars.Bars(0).Kind().Contains(bkGuard));
}

TEST(prmBarcodes, DisplayText) {
    struct Case {
        const char* Name;
        TBarcodeDrawInfo Info;
        const char* Text;
    };
    // With ShowGuardChars set, the guards are missing from the text; without it Code 39 shows them
    // as asterisks. Codabar loses its first and last letter in the same way.
    TBarcodeDrawInfo guards = Info(bcCode39, "ABC");
    guards.ShowGuardChars = true;
    TBarcodeDrawInfo codabar = Info(bcCodabar, "A123B");
    codabar.ShowGuardChars = true;
    // The text is x, \C, y, a doubled backslash, z and a control character. The display text keeps
    // the length of 8: \C turns into two spaces, the doubled backslash into a space and a
    // backslash, the control character into a space.
    TBarcodeDrawInfo extended = Info(bcCode128B, "x\\Cy\\\\z\x01");
    extended.ExtendedSyntax = true;
    // Padding comes before the check digit: 123 as EAN-8 becomes 0000123, with the sum 1 * 3 + 2 +
    // 3 * 3 = 14, and so gets a 6. A UPC-A text that is too long keeps its first 12 digits.
    const Case cases[] = {
        {"UPC-A check", Info(bcUPC_A, "01234567890"), "012345678905"},
        {"UPC-A padded", Info(bcUPC_A, "123"), "000000001236"},
        {"UPC-A cut", Info(bcUPC_A, "0123456789052345"), "012345678905"},
        {"EAN-8 padded", Info(bcEAN_8, "123"), "00001236"},
        {"EAN-13 empty", Info(bcEAN_13, ""), "0000000000000"},
        {"UPC-E", Info(bcUPC_E, "1234"), "123400"},
        {"EAN-8", Info(bcEAN_8, "5512345"), "55123457"},
        {"EAN-13", Info(bcEAN_13, "400638133393"), "4006381333931"},
        {"I2of5 odd", Info(bcInterleaved2of5, "123"), "0123"},
        {"Code 39 shown guards", Info(bcCode39, "ABC"), "*ABC*"},
        {"Code 39 guards left out", guards, "ABC"},
        {"Codabar guards left out", codabar, "123"},
        {"Code 93 controls", Info(bcCode93, "a\tb"), "a b"},
        {"Code 128 extended", extended, "x  y \\z "},
        {"Code 11", Info(bcCode11, "12-3"), "12-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(BarcodeDisplayText(c.Info), c.Text);
    }
}

TEST(prmBarcodes, LongTextsAreEncodedWhole) {
    // More values than the 255 places the old scratch array had.
    const std::string text(600, 'A');
    struct Case {
        TBarCodeType Type;
        size_t Values;
    };
    // The 602 comes about in different ways: Code 39 adds start and stop and, even with the flag
    // set, no check value; Code 93 adds two check values; Code 128 adds a start and a check value.
    for (const Case& c : {Case{bcCode39, 602}, Case{bcCode93, 602}, Case{bcCode128B, 602}}) {
        SCOPED_TRACE(BarcodeTypeNames[c.Type]);
        TBarcodeDrawInfo info = Info(c.Type, text, true);
        TStDigitArray digits;
        TBarCodeInfo bars;
        CalcBarCode(info, digits, bars);
        EXPECT_EQ(digits.size(), c.Values);
    }
    TBarcodeDrawInfo lower = Info(bcCode93, std::string(300, 'a'), true);
    EXPECT_EQ(Values(lower).size(), 602u); // two values per letter, two checks
}

// Module rows equal to zint's for the same text and options; narrow/wide
// symbologies compared element by element as narrow or wide.
TEST(prmBarcodes, BarListsMatchZint) {
    if (!HaveTool("zint")) GTEST_SKIP() << "zint is not installed";
    struct Case {
        const char* Name;
        TBarcodeDrawInfo Info;
        std::vector<std::string> Zint;
        bool NarrowWide;
        size_t LongerGap = 0; // zint keeps 9 modules before a UPC-A add-on
    };
    // Takes the info by value, so the add-on goes into a copy and the info passed in stays as it
    // was.
    auto with = [](TBarcodeDrawInfo info, const char* addOn) {
        info.SupplementalCode = addOn;
        return info;
    };
    const std::string long128 = "Invoice 2021-07-12 total 100.00 tax 15.00 seller " + std::string(10, 'x');
    // The literal is split because a hex escape takes in all hex digits that follow: in one piece,
    // A, B and C would belong to \x01.
    TBarcodeDrawInfo ctrlA = Info(bcCode128A,
                                  "\x01"
                                  "ABC",
                                  true);
    // The zint text is not always ours. Code 128 C pads 12345 with a leading zero by itself, so
    // zint is given 012345 to reach the same symbol.
    const Case cases[] = {
        {"UPC-A", Info(bcUPC_A, "01234567890"), {"--barcode=UPCA", "-d", "01234567890"}, false},
        {"UPC-A +2",
         with(Info(bcUPC_A, "01234567890"), "12"),
         {"--barcode=UPCA", "--addongap=9", "-d", "01234567890+12"},
         false,
         2},
        {"UPC-A +5",
         with(Info(bcUPC_A, "72527273070"), "54321"),
         {"--barcode=UPCA", "--addongap=9", "-d", "72527273070+54321"},
         false,
         2},
        {"UPC-E", Info(bcUPC_E, "123450"), {"--barcode=UPCE", "-d", "123450"}, false},
        {"UPC-E +5",
         with(Info(bcUPC_E, "654321"), "90000"),
         {"--barcode=UPCE", "--addongap=7", "-d", "654321+90000"},
         false},
        {"EAN-8", Info(bcEAN_8, "5512345"), {"--barcode=EANX", "-d", "5512345"}, false},
        {"EAN-8 +2",
         with(Info(bcEAN_8, "5512345"), "07"),
         {"--barcode=EANX", "--addongap=7", "-d", "5512345+07"},
         false},
        {"EAN-13", Info(bcEAN_13, "400638133393"), {"--barcode=EANX", "-d", "400638133393"}, false},
        {"EAN-13 +5",
         with(Info(bcEAN_13, "978014300723"), "51995"),
         {"--barcode=EANX", "--addongap=7", "-d", "978014300723+51995"},
         false},
        {"I2of5", Info(bcInterleaved2of5, "12345670"), {"--barcode=C25INTER", "-d", "12345670"}, true},
        {"I2of5 odd", Info(bcInterleaved2of5, "1234567"), {"--barcode=C25INTER", "-d", "1234567"}, true},
        {"I2of5 check",
         Info(bcInterleaved2of5, "1234567", true),
         {"--barcode=C25INTER", "--vers=1", "-d", "1234567"},
         true},
        {"Codabar", Info(bcCodabar, "A40156-$:/.+B"), {"--barcode=CODABAR", "-d", "A40156-$:/.+B"}, true},
        {"Codabar C D", Info(bcCodabar, "C987D"), {"--barcode=CODABAR", "-d", "C987D"}, true},
        {"Code 11", Info(bcCode11, "0123456789-"), {"--barcode=CODE11", "--vers=2", "-d", "0123456789-"}, true},
        {"Code 11 checks", Info(bcCode11, "123-45", true), {"--barcode=CODE11", "-d", "123-45"}, true},
        {"Code 11 long checks",
         Info(bcCode11, "12345678901234-5", true),
         {"--barcode=CODE11", "-d", "12345678901234-5"},
         true},
        {"Code 39",
         Info(bcCode39, "CODE-39 $/+%.0123456789"),
         {"--barcode=CODE39", "-d", "CODE-39 $/+%.0123456789"},
         true},
        {"Code 39 letters",
         Info(bcCode39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
         {"--barcode=CODE39", "-d", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
         true},
        {"Code 93", Info(bcCode93, "TEST93", true), {"--barcode=CODE93", "-d", "TEST93"}, false},
        {"Code 93 full ASCII",
         Info(bcCode93, "a+Hello $5/%!#~", true),
         {"--barcode=CODE93", "-d", "a+Hello $5/%!#~"},
         false},
        {"Code 93 controls",
         Info(bcCode93, "\x01\x1b\x7f@`{", true),
         {"--barcode=CODE93", "--esc", "-d", "\\x01\\x1b\\x7f@`{"},
         false},
        {"Code 128 B", Info(bcCode128B, "Hello world", true), {"--barcode=CODE128", "-d", "Hello world"}, false},
        {"Code 128 B long", Info(bcCode128B, long128, true), {"--barcode=CODE128B", "-d", long128}, false},
        {"Code 128 C", Info(bcCode128C, "12345678", true), {"--barcode=CODE128", "-d", "12345678"}, false},
        {"Code 128 C padded", Info(bcCode128C, "12345", true), {"--barcode=CODE128", "-d", "012345"}, false},
        {"Code 128 A", ctrlA, {"--barcode=CODE128", "--esc", "-d", "\\x01ABC"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string ours = WithoutTrailingSpace(Encode(c.Info));
        std::string zint = ZintModules(c.Zint);
        // A UPC-A symbol has 95 modules, so index 95 is the first module of the gap. Cutting 2
        // there turns zint's 9 into our 7.
        if (c.LongerGap) zint.erase(95, c.LongerGap);
        if (c.NarrowWide)
            EXPECT_EQ(NarrowWide(ours), NarrowWide(zint));
        else
            EXPECT_EQ(ours, zint);
    }
}

// ---------------------------------------------------------------- Reed-Solomon

TEST(prmBarcodesReedSolomon, FieldTables) {
    std::unique_ptr<TGenericGF> field = TGenericGF::CreateQRCodeField256();
    EXPECT_EQ(field->Exp(0), 1);
    EXPECT_EQ(field->Exp(1), 2);
    // Powers of 2 are reduced by the field polynomial 285: 2 to the 8th is 256, and 256 xor 285 =
    // 29. After 255 steps the powers start again at 1.
    EXPECT_EQ(field->Exp(8), 29);
    EXPECT_EQ(field->Exp(255), 1);
    // Zero has no inverse; the call answers 0 instead of failing, and the loop below starts at 1.
    EXPECT_EQ(field->Inverse(0), 0);
    for (Integer a = 1; a < 256; ++a)
        ASSERT_EQ(field->Multiply(a, field->Inverse(a)), 1) << a;
    // Adding is xor and therefore the same as subtracting: 0x53 xor 0xCA = 0x99.
    EXPECT_EQ(TGenericGF::AddOrSubtract(0x53, 0xCA), 0x99);
}

TEST(prmBarcodesReedSolomon, GeneratorsAndEncoding) {
    std::unique_ptr<TGenericGF> field = TGenericGF::CreateQRCodeField256();
    TReedSolomonEncoder encoder(*field);
    // The generator for n check codewords has n + 1 coefficients, highest power first and led by
    // 1. For n = 0 it is the constant 1.
    EXPECT_EQ(encoder.BuildGenerator(7)->Coefficients(), (TIntegerArray{1, 127, 122, 154, 164, 11, 68, 117}));
    EXPECT_EQ(encoder.BuildGenerator(0)->Coefficients(), (TIntegerArray{1}));

    // Version 1-M "01234567" of ISO/IEC 18004 Annex I.
    TIntegerArray block{16, 32,  12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236,
                        17, 236, 17, 0,  0,  0,   0,   0,  0,   0,  0,   0,  0};
    // The block has 16 data codewords and 10 places behind them. Encode reads the data and writes
    // the check codewords into the last 10 places, so the caller has to size the block for both.
    encoder.Encode(block, 10);
    EXPECT_EQ(TIntegerArray(block.begin() + 16, block.end()),
              (TIntegerArray{165, 36, 212, 193, 237, 54, 199, 135, 44, 85}));

    // Asked for no check codewords, Encode leaves the block as it is.
    TIntegerArray unchanged{1, 2, 3};
    encoder.Encode(unchanged, 0);
    EXPECT_EQ(unchanged, (TIntegerArray{1, 2, 3}));
}

TEST(prmBarcodesReedSolomon, PolynomialArithmetic) {
    std::unique_ptr<TGenericGF> field = TGenericGF::CreateQRCodeField256();
    // Coefficients run from the highest power down, and leading zeros are dropped: what stays is 3
    // x^2 + 5, of degree 2, with 5 at power 0.
    TGenericGFPoly* a = TGenericGFPoly::Create(*field, {0, 0, 3, 0, 5});
    EXPECT_EQ(a->Coefficients(), (TIntegerArray{3, 0, 5}));
    EXPECT_EQ(a->GetDegree(), 2);
    EXPECT_EQ(a->GetCoefficient(0), 5);
    EXPECT_TRUE(TGenericGFPoly::Create(*field, {0, 0})->IsZero());
    // A negative degree is answered with a null pointer and not with an exception, so a caller has
    // to test the result.
    EXPECT_EQ(a->MultiplyByMonomial(-1, 3), nullptr);
    EXPECT_EQ(field->BuildMonomial(-1, 3), nullptr);
    TGenericGFPoly* b = TGenericGFPoly::Create(*field, {1, 7});
    // Builds a * b + 9 and divides by b, so the quotient has to be a and the remainder 9. Divide
    // returns the quotient first, then the remainder.
    const TGenericGFPolyArray qr = a->Multiply(b)->AddOrSubtract(TGenericGFPoly::Create(*field, {9}))->Divide(b);
    ASSERT_EQ(qr.size(), 2u);
    EXPECT_EQ(qr[0]->Coefficients(), a->Coefficients());
    EXPECT_EQ(qr[1]->Coefficients(), (TIntegerArray{9}));
    // Division by zero gives an empty array, so a caller has to look at the size before it takes
    // the quotient.
    EXPECT_TRUE(a->Divide(field->GetZero()).empty());
    // A second field of the same kind is still another field. Polynomials combine only when they
    // belong to one field object; otherwise the result is null.
    std::unique_ptr<TGenericGF> other = TGenericGF::CreateQRCodeField256();
    EXPECT_EQ(a->AddOrSubtract(other->GetOne()), nullptr);
}

// ---------------------------------------------------------------- QR structures

TEST(prmBarcodesQR, VersionTable) {
    for (Integer number = 1; number <= 40; ++number) {
        SCOPED_TRACE(number);
        std::unique_ptr<TVersion> version = TVersion::GetVersionForNumber(number);
        ASSERT_TRUE(version);
        // The codewords that the matrix has room for.
        Integer modules = (16 * number + 128) * number + 64;
        if (number >= 2) {
            const Integer align = number / 7 + 2;
            modules -= (25 * align - 10) * align - 55;
            EXPECT_EQ(Integer(version->AlignmentPatternCenters().size()), align);
        }
        if (number >= 7) modules -= 36;
        // The count above comes from the size alone and so tests the table independently. Version
        // 7 has 1744 modules, less 140 for its alignment patterns and 36 for two version blocks of
        // 18: 1568 are left, 196 codewords.
        EXPECT_EQ(version->GetTotalCodewords(), modules / 8);
        for (Integer level = 0; level < 4; ++level) {
            // At each level, data and check codewords of all blocks together have to fill the
            // symbol; the level only shifts the share between them.
            Integer total = 0;
            const TECBlocks& blocks = version->ECBlocks()[size_t(level)];
            for (const TECB& ecb : blocks.GetECBlocks())
                total += ecb.GetCount() * (ecb.GetDataCodewords() + blocks.GetECCodewordsPerBlock());
            EXPECT_EQ(total, modules / 8) << "level " << level;
        }
        EXPECT_EQ(version->GetDimensionForVersion(), 17 + 4 * number);
    }
    EXPECT_FALSE(TVersion::GetVersionForNumber(0));
    EXPECT_FALSE(TVersion::GetVersionForNumber(41));
    const TErrorCorrectionLevel L;
    std::unique_ptr<TVersion> v1 = TVersion::GetVersionForNumber(1), v40 = TVersion::GetVersionForNumber(40);
    EXPECT_EQ(v1->GetDimensionForVersion(), 21);
    EXPECT_EQ(v40->GetDimensionForVersion(), 177);
    // A default TErrorCorrectionLevel is L. It gives 7 of the 26 codewords in version 1 to error
    // correction, which leaves 19 for data.
    EXPECT_EQ(v1->GetTotalCodewords() - v1->GetECBlocksForLevel(L).GetTotalECCodewords(), 19);
    EXPECT_EQ(v40->GetTotalCodewords(), 3706);
    EXPECT_EQ(v40->GetTotalCodewords() - v40->GetECBlocksForLevel(L).GetTotalECCodewords(), 2956);
    // 19 data codewords are 152 bits, so one bit more needs version 2. When not even version 40 is
    // large enough, the result is null.
    EXPECT_EQ(TVersion::ChooseVersion(152, L)->VersionNumber(), 1);
    EXPECT_EQ(TVersion::ChooseVersion(153, L)->VersionNumber(), 2);
    EXPECT_FALSE(TVersion::ChooseVersion(2956 * 8 + 1, L));
}

TEST(prmBarcodesQR, FormatAndVersionInformation) {
    auto bits = [](const TBitArray& a) {
        std::string s;
        for (Integer i = 0; i < a.GetSize(); ++i)
            s += a.Get(i) ? '1' : '0';
        return s;
    };
    // The level is given by its two format bits and not by rank: 1 is L and 0 is M.
    EXPECT_EQ(bits(TMatrixUtil::MakeTypeInfoBits(TErrorCorrectionLevel(1), 0)), "111011111000100");
    EXPECT_EQ(bits(TMatrixUtil::MakeTypeInfoBits(TErrorCorrectionLevel(0), 7)), "100101010100000"); // M, mask 7
    // The first six bits are the version number itself, 000111 for 7 and 101000 for 40; the other
    // twelve are check bits.
    EXPECT_EQ(bits(TMatrixUtil::MakeVersionInfoBits(7)), "000111110010010100");
    EXPECT_EQ(bits(TMatrixUtil::MakeVersionInfoBits(40)), "101000110001101001");
}

TEST(prmBarcodesQR, BitArrayAndMatrix) {
    TBitArray a;
    // Bits go in highest first: 101, then 1, then 10101011 make 1011 1010 1011. Twelve bits take
    // two bytes, the second filled up with zeros, hence 0xBA and 0xB0.
    a.AppendBits(0x5, 3);
    a.AppendBit(true);
    a.AppendBits(0xAB, 8);
    EXPECT_EQ(a.GetSize(), 12);
    EXPECT_EQ(a.GetSizeInBytes(), 2);
    TByteArray bytes(2);
    a.ToBytes(0, bytes, 0, 2);
    EXPECT_EQ(bytes, (TByteArray{0xBA, 0xB0}));

    TBitArray big;
    big.AppendBits(0, 31);
    big.AppendBits(0, 31);
    TBitArray small;
    small.AppendBits(0x7, 3);
    // The lengths differ, 62 bits against 3, so the operation has to leave big alone. The three
    // ones of small would show up in its first bits.
    big.XorOperation(small);
    EXPECT_FALSE(big.Get(0) || big.Get(1) || big.Get(2));

    TByteMatrix m(3, 2);
    // 255 reads back as -1, so a cleared cell differs from both 0 and 1, the values of a light and
    // a dark module.
    m.Clear(255);
    EXPECT_EQ(m.Get(2, 1), -1);
    m.SetBoolean(2, 1, true);
    EXPECT_EQ(m.Get(2, 1), 1);
    EXPECT_EQ(m.Hash().size(), 2u);
}

TEST(prmBarcodesQR, PatternsOfVersionOneAndSeven) {
    // An empty bit array is enough here: the fixed patterns are placed without any data, and no
    // error is recorded.
    TBitArray none;
    TMatrixUtil util;
    std::unique_ptr<TVersion> v1 = TVersion::GetVersionForNumber(1), v7 = TVersion::GetVersionForNumber(7);
    TByteMatrix m1(21, 21), m7(45, 45);
    util.BuildMatrix(none, TErrorCorrectionLevel(), *v1, 0, m1);
    util.BuildMatrix(none, TErrorCorrectionLevel(), *v7, 0, m7);
    EXPECT_FALSE(util.MatrixUtilError());
    EXPECT_EQ(m1.Get(8, 21 - 8), 1); // the dark module
    // Version 7: alignment pattern centred at (22, 22), version blocks beside the finders.
    EXPECT_EQ(m7.Get(22, 22), 1);
    EXPECT_EQ(m7.Get(21, 22), 0);
    EXPECT_EQ(m7.Get(20, 22), 1);
    // The string has the highest bit first, while the loop starts with the lowest, hence 17 - bit.
    // Bit 4 is info[13], a 1, and lies at (1, 35) and, mirrored, at (35, 1).
    const char* info = "000111110010010100";
    for (Integer bit = 0; bit < 18; ++bit) {
        const bool dark = info[17 - bit] == '1';
        EXPECT_EQ(m7.Get(bit / 3, 45 - 11 + bit % 3), dark ? 1 : 0) << bit;
        EXPECT_EQ(m7.Get(45 - 11 + bit % 3, bit / 3), dark ? 1 : 0) << bit;
    }
}

TEST(prmBarcodesQR, WrongSizesAreRecordedNotWritten) {
    TMatrixUtil util;
    TByteMatrix small(5, 5);
    // Version 2 needs 25 by 25 modules. The version is a temporary that lives until the full
    // statement has ended and so outlasts the call.
    util.BuildMatrix(TBitArray(), TErrorCorrectionLevel(), *TVersion::GetVersionForNumber(2), 0, small);
    // The failure is kept as a flag in util and not thrown, so a caller has to ask for it before
    // using the matrix.
    EXPECT_TRUE(util.MatrixUtilError());
    EXPECT_EQ(small.Get(0, 0), 0);
    TQRCode code;
    // Reading a module while there is no matrix gives -1, and afterwards the error flag is set.
    EXPECT_EQ(code.At(0, 0), -1);
    EXPECT_TRUE(code.QRCodeError());
    EXPECT_FALSE(code.IsValid());
}

TEST(prmBarcodesQR, EqualPenaltiesChooseTheLowerMask) {
    // Walks seeded random data until two masks share the lowest penalty.
    std::mt19937 random(7);
    const TErrorCorrectionLevel L;
    std::unique_ptr<TVersion> version = TVersion::GetVersionForNumber(1);
    TByteMatrix matrix(21, 21);
    Integer ties = 0;
    for (Integer attempt = 0; attempt < 2000 && ties < 3; ++attempt) {
        TBitArray bits;
        // 26 bytes are the 208 bits that a version 1 symbol has room for, so the random data fills
        // it completely.
        for (Integer i = 0; i < 26; ++i)
            bits.AppendBits(Integer(random() & 0xFF), 8);
        std::vector<Integer> penalties;
        TMatrixUtil util;
        // All eight masks share one matrix, so each penalty has to be taken before the next
        // BuildMatrix writes over it.
        for (Integer mask = 0; mask < 8; ++mask) {
            util.BuildMatrix(bits, L, *version, mask, matrix);
            penalties.push_back(TMaskUtil::CalculateMaskPenalty(matrix));
        }
        const Integer lowest = *std::min_element(penalties.begin(), penalties.end());
        // Data without a tie says nothing about which of two equal masks is preferred.
        if (std::count(penalties.begin(), penalties.end(), lowest) < 2) continue;
        ++ties;
        // std::find stops at the first match, which is the lowest mask number with that penalty.
        const Integer first = Integer(std::find(penalties.begin(), penalties.end(), lowest) - penalties.begin());
        EXPECT_EQ(ChooseMaskPattern(bits, L, *version, matrix), first);
    }
    // Without this the test would also pass if the loop had met no tie and compared nothing.
    EXPECT_EQ(ties, 3);
}

TEST(prmBarcodesQR, ModesAndVersions) {
    struct Case {
        const char* Name;
        std::string Text;
        TMode Mode;
        Integer Version;
    };
    // The three long texts are the most that version 40 holds at level L in their mode. The empty
    // text goes to byte mode, as text that is neither all digits nor all alphanumeric does.
    const Case cases[] = {
        {"digits", "12345", qmNumeric, 1},
        {"alphanumeric", "HELLO WORLD", qmAlphanumeric, 1},
        {"alphanumeric with digit", "A0B", qmAlphanumeric, 1},
        {"latin", "Hello", qmByte, 1},
        {"arabic", "\xD8\xB3\xD9\x84\xD8\xA9", qmByte, 1},
        {"empty", "", qmByte, 1},
        {"2953 bytes", std::string(2953, 'a'), qmByte, 40},
        {"4296 alphanumerics", std::string(4296, 'A'), qmAlphanumeric, 40},
        {"7089 digits", std::string(7089, '7'), qmNumeric, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TEncoder encoder;
        TQRCode code;
        encoder.EncodeText(c.Text, qrAuto, TErrorCorrectionLevel(1), code);
        EXPECT_FALSE(encoder.EncoderError());
        EXPECT_EQ(code.Mode(), c.Mode);
        EXPECT_EQ(code.Version(), c.Version);
        ASSERT_TRUE(code.Matrix());
        EXPECT_EQ(code.Matrix()->Width(), 17 + 4 * c.Version);
        EXPECT_TRUE(TQRCode::IsValidMaskPattern(code.MaskPattern()));
    }
    // One character more than fits. Nothing is thrown: the matrix is empty, and the bitmap is an
    // object that reports itself empty, not a null pointer.
    for (const std::string& text : {std::string(2954, 'a'), std::string(4297, 'A'), std::string(7090, '7')}) {
        SCOPED_TRACE(text.size());
        EXPECT_TRUE(QRCodeMatrix(text, qrAuto).empty());
        EXPECT_TRUE(QRCodeBitmap(text)->Empty());
    }
}

// ---------------------------------------------------------------- drawing

namespace {

// Each test gets its own fixture object and with it its own directory for pictures. The
// application has to exist before text is drawn, since Qt needs it for fonts.
class prmBarcodesDrawing : public ::testing::Test {
protected:
    void SetUp() override { tkForms::EnsureApplication(); }

    // A white image of a resolution with the barcode drawn at (Margin, Margin).
    QImage Draw(TBarcodeDrawInfo Info, Integer Width, Integer Height, Integer Dpi = 96, TRect* Out = nullptr) {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Set before the canvas is made, because the resolution decides how many pixels a module
        // gets. Qt wants dots per metre: 96 / 0.0254 is 3780 after rounding.
        image.setDotsPerMeterX(qRound(Dpi / 0.0254));
        image.setDotsPerMeterY(qRound(Dpi / 0.0254));
        {
            // The inner block ends the canvas before the image is handed out, so it is no longer
            // being painted on when the test reads it.
            TCanvas canvas(&image);
            TStDigitArray digits;
            TBarCodeInfo bars;
            CalcBarCode(Info, digits, bars);
            DrawBarcode(canvas, Info, bars, Out);
        }
        return image;
    }

    // The threshold lies at half grey, so a smoothed edge still counts as one or the other.
    static bool Dark(const QImage& Image, int X, int Y) { return qGray(Image.pixel(X, Y)) < 128; }

    // Widths of the dark runs along a row.
    static std::vector<int> DarkRuns(const QImage& Image, int Y) {
        std::vector<int> runs;
        int run = 0;
        for (int x = 0; x < Image.width(); ++x) {
            if (Dark(Image, x, Y)) {
                ++run;
            } else if (run) {
                runs.push_back(run);
                run = 0;
            }
        }
        // A run that touches the right border has no light pixel after it and is added here.
        if (run) runs.push_back(run);
        return runs;
    }

    static bool Blank(const QImage& Image) {
        // Asks for exact white, unlike Dark, so even a faint stray pixel counts as drawing.
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != qRgb(255, 255, 255)) return false;
        return true;
    }

    // Reads a PNG with zbarimg; "" when nothing was found.
    static std::string Zbar(const std::string& File, const std::vector<std::string>& Options = {}) {
        std::vector<std::string> args{"zbarimg", "--quiet", "--raw"};
        args.insert(args.end(), Options.begin(), Options.end());
        args.push_back(File);
        int status = -1;
        const std::string output = kvtest::RunTool(args, status);
        // One line a symbol (an add-on is one of its own): the longest first.
        std::vector<std::string> lines;
        for (size_t start = 0; start < output.size();) {
            // The minimum covers a last line without a newline, where find gives npos.
            const size_t end = std::min(output.find('\n', start), output.size());
            lines.push_back(output.substr(start, end - start));
            start = end + 1;
        }
        // Makes the result independent of the order in which zbarimg lists symbol and add-on: 12
        // and 4006381333931 become "4006381333931 12". The sort is stable, so lines of equal
        // length keep their order.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " ") + line;
        return text;
    }

    static std::string ZxingProgram() {
        // Looked up beside the running test binary, so the current directory does not matter. The
        // /proc path ties this to Linux.
        return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zxing_barcode").string();
    }

    // The zxing program's "FORMAT\nHEX" for a PNG, read as its default
    // formats or as those given ("EAN-13").
    static std::string Zxing(const std::string& File, const std::string& Formats = "") {
        int status = -1;
        std::vector<std::string> args{ZxingProgram(), "read", File};
        if (!Formats.empty()) args.push_back(Formats);
        std::string text = kvtest::RunTool(args, status);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    kvtest::TempDir FDir;
};

// The default BarWidth of 20 gives modules of 2 pixels at 96 dpi; the pixel positions in the tests
// below count on that.
TBarcodeDrawInfo Placed(TBarCodeType Type, std::string Code, TRect R, Integer BarWidth = 20) {
    TBarcodeDrawInfo info = Info(Type, std::move(Code));
    info.R = R;
    info.BarWidth = BarWidth;
    return info;
}

} // namespace

TEST_F(prmBarcodesDrawing, ModuleWidthFollowsTheResolution) {
    struct Case {
        Integer BarWidth, Dpi, Module;
    };
    // The cases fit BarWidth / 10, at least 1, times Dpi / 96, cut to whole pixels: 5 counts as 1,
    // and 600 / 96 = 6.25 gives 6, while 10 at 300 dpi gives 3.
    for (const Case& c : {Case{20, 96, 2}, Case{5, 96, 1}, Case{5, 600, 6}, Case{10, 300, 3}}) {
        SCOPED_TRACE(std::to_string(c.BarWidth) + " at " + std::to_string(c.Dpi));
        // Code 128 starts with the start value's bar of 2 modules, then 1 space.
        const QImage image = Draw(Placed(bcCode128B, "A", {10, 10, 900, 60}, c.BarWidth), 1000, 70, c.Dpi);
        const std::vector<int> runs = DarkRuns(image, 30);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs[0], 2 * c.Module);
        // The first bar starts exactly at R.Left. No quiet zone is added, so a caller has to leave
        // room for it.
        EXPECT_TRUE(Dark(image, 10, 30));
        EXPECT_FALSE(Dark(image, 9, 30));
    }
}

// The add-on's digits stand above its three-quarter bars: every row of its
// bars shows the same bars, and the digits are above them.
TEST_F(prmBarcodesDrawing, AddOnDigitsStandAboveItsBars) {
    TBarcodeDrawInfo info = Placed(bcEAN_13, "978014300723", {20, 20, 600, 180});
    info.SupplementalCode = "51995";
    info.ShowCode = true;
    const QImage image = Draw(info, 620, 200);
    // 2-pixel modules: 95 of the symbol, 7 of the gap, 47 of the add-on.
    const int left = 20 + 2 * (95 + 7), right = left + 2 * 47;
    // The rectangle is 160 rows high and starts at 20; the add-on's bars begin a quarter of the
    // height lower, at row 60.
    const int barsTop = 20 + 160 / 4;
    const auto row = [&](int Y) {
        std::string pattern;
        for (int x = left; x < right; ++x)
            pattern += Dark(image, x, Y) ? '1' : '0';
        return pattern;
    };
    // This row is the model for the 90 rows from here on. If a digit were printed into the bars,
    // some row would differ from it.
    const std::string bars = row(barsTop);
    EXPECT_NE(bars.find('1'), std::string::npos);
    for (int y = barsTop; y < barsTop + 90; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(row(y), bars);
    }
    bool digits = false;
    for (int y = 20; y < barsTop && !digits; ++y)
        digits = row(y).find('1') != std::string::npos;
    EXPECT_TRUE(digits) << "the add-on's digits are drawn above its bars";
}

TEST_F(prmBarcodesDrawing, CalcRectLeavesTheCanvasUntouched) {
    TBarcodeDrawInfo info = Placed(bcUPC_A, "01234567890", {10, 10, 400, 110});
    info.ShowCode = true;
    info.CalcRect = true;
    // Start values that cannot be the answer show that the call fills in all four sides.
    TRect out{1, 2, 3, 4};
    const QImage image = Draw(info, 420, 120, 96, &out);
    EXPECT_TRUE(Blank(image));
    // 95 modules of 2 pixels, plus the widths of the two side digits.
    EXPECT_EQ(out.Left, 10);
    EXPECT_EQ(out.Top, 10);
    EXPECT_EQ(out.Bottom, 110);
    EXPECT_GT(out.Right, 10 + 190);

    // The text widths are measured on a canvas and not written as numbers, since fonts differ
    // between machines.
    QImage measure(10, 10, QImage::Format_RGB32);
    TCanvas canvas(&measure);
    const Integer digit = canvas.TextWidth("0");
    // 0 is the first digit and 5 the check digit of 012345678905; both stand beside the bars and
    // widen the rectangle.
    EXPECT_EQ(out.Right, 10 + 190 + canvas.TextWidth("0") + canvas.TextWidth("5"));
    // With an add-on only the first digit widens it.
    info.SupplementalCode = "12";
    Draw(info, 420, 120, 96, &out);
    // At 2 pixels a module, the gap of 7 takes 14 and the two-digit add-on of 20 modules takes 40.
    EXPECT_EQ(out.Right, 10 + 190 + 14 + 40 + digit);

    // Painting gives the same rectangle.
    info.CalcRect = false;
    info.SupplementalCode.clear();
    TRect painted;
    EXPECT_FALSE(Blank(Draw(info, 420, 120, 96, &painted)));
    EXPECT_EQ(painted, (TRect{10, 10, 10 + 190 + canvas.TextWidth("0") + canvas.TextWidth("5"), 110}));
}

TEST_F(prmBarcodesDrawing, BearerBarsOnlyForInterleaved2of5) {
    TBarcodeDrawInfo info = Placed(bcInterleaved2of5, "123456", {10, 10, 300, 80});
    info.BearerBars = true;
    QImage image = Draw(info, 320, 90);
    // b = 3 * 2 pixels: a solid band at the top from X - bw.
    for (int x = 8; x < 8 + 20; ++x)
        EXPECT_TRUE(Dark(image, x, 12)) << x;
    EXPECT_TRUE(Dark(image, 20, 77));
    EXPECT_FALSE(Dark(image, 7, 12));
    // BearerBars stays set, so the bands are now missing because of the type alone.
    info.BarcodeType = bcCode39;
    image = Draw(info, 320, 90);
    EXPECT_FALSE(Dark(image, 8, 12));
    // Code 39 starts with a narrow bar on pixels 10 and 11 and has a space after it. Four dark
    // pixels from 11 on would mean a band.
    EXPECT_FALSE(Dark(image, 11, 12) && Dark(image, 12, 12) && Dark(image, 13, 12) && Dark(image, 14, 12));
}

TEST_F(prmBarcodesDrawing, TallGuardBars) {
    // H = 100: ext = 10; guards start at y0 - ext and reach barH + ext (above only).
    struct Case {
        const char* Name;
        bool Tall, Above, Below;
        int GuardTop, GuardBottom, DataTop, DataBottom; // inclusive rows
    };
    // With TallGuardBars the data bars are 80 rows high in all four cases, 100 less twice ext, and
    // start 10 rows lower when GuardBarAbove is set. The guards then add 10 rows on each chosen
    // side.
    const Case cases[] = {
        {"above and below", true, true, true, 10, 109, 20, 99}, {"above", true, true, false, 10, 99, 20, 99},
        {"below", true, false, true, 10, 109, 10, 89},          {"neither", true, false, false, 10, 89, 10, 89},
        {"not tall", false, true, true, 20, 119, 20, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBarcodeDrawInfo info = Placed(bcEAN_8, "5512345", {10, 10, 300, 110});
        info.TallGuardBars = c.Tall;
        info.GuardBarAbove = c.Above;
        info.GuardBarBelow = c.Below;
        const QImage image = Draw(info, 320, 130);
        auto column = [&](int x, int& top, int& bottom) {
            // top becomes the first dark row and bottom ends up as the last. A column with nothing
            // dark leaves top at -1, which no case expects.
            top = -1;
            for (int y = 0; y < image.height(); ++y)
                if (Dark(image, x, y)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        };
        int top = 0, bottom = 0;
        column(10, top, bottom); // the start guard's first bar
        EXPECT_EQ(top, c.GuardTop);
        EXPECT_EQ(bottom, c.GuardBottom);
        // EAN-8 "5": left-hand 0110001, its first bar module at module 3 + 1.
        column(10 + 2 * 4, top, bottom);
        EXPECT_EQ(top, c.DataTop);
        EXPECT_EQ(bottom, c.DataBottom);
    }
}

TEST_F(prmBarcodesDrawing, AddOnBarsStartAQuarterLower) {
    TBarcodeDrawInfo info = Placed(bcEAN_13, "400638133393", {0, 0, 400, 100});
    info.SupplementalCode = "12";
    const QImage image = Draw(info, 400, 100);
    // The symbol takes 95 modules and the gap 7, and R starts at 0, so this is the first pixel of
    // the add-on. A quarter of 100 rows is 25: row 24 is still light and row 25 dark.
    const int addOnGuard = 2 * (95 + 7); // first module of "1011"
    EXPECT_FALSE(Dark(image, addOnGuard, 24));
    EXPECT_TRUE(Dark(image, addOnGuard, 25));
    EXPECT_TRUE(Dark(image, 0, 0));
}

TEST_F(prmBarcodesDrawing, QRCodeScaleFitAndMeasure) {
    const std::string text = "HELLO WORLD"; // 21 x 21
    TRect out;
    // For a QR code, asking for the rectangle through Out takes the place of drawing, even with
    // CalcRect off. A linear symbol is drawn and measured in one call.
    QImage image = Draw(Placed(bcQRCode, text, {0, 0, 84, 84}, 10), 100, 100, 96, &out);
    EXPECT_TRUE(Blank(image));
    EXPECT_EQ(out, (TRect{0, 0, 84, 84}));

    // BarWidth 10: natural size at the fitted square's corner.
    image = Draw(Placed(bcQRCode, text, {0, 0, 84, 84}, 10), 100, 100);
    // At one pixel a module the finder pattern covers 0 to 6, and the light separator follows at
    // 7. Nothing may lie beyond the 21 modules.
    EXPECT_TRUE(Dark(image, 0, 0) && Dark(image, 6, 6) && !Dark(image, 7, 7));
    EXPECT_FALSE(Dark(image, 21, 0) || Dark(image, 0, 21));
    // 20: the fitted square (84) doubled about its centre, 8 pixels a module.
    image = Draw(Placed(bcQRCode, text, {50, 50, 134, 134}, 20), 250, 250);
    // Twice 84 is 168, centred on 92, so the symbol covers 8 to 175 and 168 / 21 gives 8 pixels.
    // The finder pattern is 56 pixels wide and ends at 8 + 55.
    EXPECT_TRUE(Dark(image, 8, 8) && Dark(image, 8 + 55, 8));
    EXPECT_FALSE(Dark(image, 7, 8) || Dark(image, 8 + 56, 8 + 8));
    // AutoFit: 4 pixels a module in the fitted square.
    TBarcodeDrawInfo fit = Placed(bcQRCode, text, {0, 0, 84, 84}, 10);
    fit.AutoFit = true;
    image = Draw(fit, 100, 100);
    // 84 / 21 = 4 pixels: the first finder pattern ends at pixel 27, and column 83 is the last of
    // the symbol, part of the finder pattern at the upper right.
    EXPECT_TRUE(Dark(image, 27, 27) && !Dark(image, 28, 28) && Dark(image, 83, 0) && !Dark(image, 84, 0));
    // Too long: nothing.
    EXPECT_TRUE(Blank(Draw(Placed(bcQRCode, std::string(2954, 'a'), {0, 0, 84, 84}, 10), 100, 100)));
}

TEST_F(prmBarcodesDrawing, PDF417GeometryAndMeasure) {
    // Two columns by five rows are 10 codewords, 8 of them for error correction at level 2. Two
    // are left: the length, which counts itself, and one pad codeword, 900.
    TPDF417Symbol empty = PDF417Encode("");
    EXPECT_EQ(empty.Columns, 2);
    EXPECT_EQ(empty.Rows, 5);
    EXPECT_EQ(empty.Level, 2);
    EXPECT_EQ(empty.Codewords[0], 2);
    EXPECT_EQ(empty.Codewords[1], 900);
    EXPECT_EQ(empty.Codewords.size(), 10u);

    // Six bytes pack into five codewords after the latch 924. When the length is not a multiple of
    // six the latch is 901, and a byte left over becomes a codeword of its own: 1 + 5 + 1 = 7.
    EXPECT_EQ(PDF417DataCodewords("abcdef").size(), 6u);
    EXPECT_EQ(PDF417DataCodewords("abcdef")[0], 924);
    EXPECT_EQ(PDF417DataCodewords("abcdefg").size(), 7u);
    EXPECT_EQ(PDF417DataCodewords("abcdefg")[0], 901);
    // 45 bytes are 7 groups of six and 3 single bytes: 1 + 35 + 3 = 39, and the length codeword
    // makes 40. One byte more passes the limit, and the level goes up.
    EXPECT_EQ(PDF417Encode(std::string(45, 'x')).Level, 2); // n = 40
    EXPECT_EQ(PDF417Encode(std::string(46, 'x')).Level, 3); // n = 41
    // Level s has 2 to the power s + 1 coefficients, one for each correction codeword.
    EXPECT_EQ(PDF417Coefficients(0), (std::vector<Integer>{27, 917}));
    EXPECT_EQ(PDF417Coefficients(1), (std::vector<Integer>{522, 568, 723, 809}));
    // Arabic travels as its UTF-8 bytes.
    EXPECT_EQ(PDF417DataCodewords("\xD8\xB3"), (std::vector<Integer>{901, 0xD8, 0xB3}));
    EXPECT_FALSE(PDF417Encode(std::string(1200, 'x')).Fits);
    // 927 codewords need 30 x 34 at level 5: a length descriptor of 956, which
    // no reader accepts; such a text gets no symbol.
    EXPECT_FALSE(PDF417Encode(std::string(1110, 'x')).Fits);
    EXPECT_TRUE(PDF417Encode(std::string(1000, 'x')).Fits);
    {
        // Starting at 1 shows that a text without a symbol still resets the rectangle.
        TRect out{1, 1, 1, 1};
        EXPECT_TRUE(Blank(Draw(Placed(bcPDF417, std::string(1110, 'x'), {0, 0, 400, 60}, 10), 420, 70, 96, &out)));
        EXPECT_EQ(out, (TRect{0, 0, 0, 0}));
        // A module width below one pixel: a rectangle of no width, nothing seen.
        EXPECT_TRUE(Blank(Draw(Placed(bcPDF417, "abc", {0, 0, 400, 60}, 9), 420, 70, 96, &out)));
        EXPECT_EQ(out, (TRect{0, 0, 0, 60}));
    }

    TBarcodeDrawInfo info = Placed(bcPDF417, "", {10, 10, 400, 60}, 20);
    info.CalcRect = true;
    TRect out;
    EXPECT_TRUE(Blank(Draw(info, 420, 70, 96, &out)));
    // Start, stop and two row indicators add 4 columns to the 2 of data, and the stop pattern has
    // one module more than 17: 103 modules of 2 pixels are 206.
    EXPECT_EQ(out, (TRect{10, 10, 10 + 2 * (17 * 6 + 1), 60}));
    info.Center = true;
    Draw(info, 420, 70, 96, &out);
    // R is 390 wide; less 206 for the symbol, 184 remain, and half of that goes on the left.
    EXPECT_EQ(out.Left, 10 + (390 - 206) / 2);
    info.CalcRect = false;
    info.Center = false;
    info.BarColor = clRed;
    const QImage image = Draw(info, 420, 70);
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0)); // black whatever BarColor says
    EXPECT_EQ(DarkRuns(image, 15)[0], 16);         // start pattern: 8 modules
}

TEST_F(prmBarcodesDrawing, ZbarReadsTheLinearSymbols) {
    if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    struct Case {
        const char* Name;
        TBarcodeDrawInfo Info;
        std::string Expected;
        std::vector<std::string> Options;
    };
    auto make = [](TBarCodeType type, std::string code, const char* addOn = "", bool check = false) {
        TBarcodeDrawInfo info = Placed(type, std::move(code), {40, 20, 2000, 140});
        info.SupplementalCode = addOn;
        info.AddCheckChar = check;
        return info;
    };
    // The add-on types have to be switched on by name for zbar, together with the UPC types they
    // are attached to here.
    const std::vector<std::string> addOns{"-Sean2.enable", "-Sean5.enable", "-Supca.enable", "-Supce.enable"};
    // zbar reads up to about 250 characters (longer ones: zxing below).
    const std::string long128 = std::string(247, 'x') + "END";
    // The expected text is what the symbol carries and not what was passed in: UPC-E 123450 reads
    // as 01234505, with the number system 0 in front and the check digit 5 behind.
    const Case cases[] = {
        {"EAN-13", make(bcEAN_13, "400638133393"), "4006381333931", {}},
        {"EAN-13 +2", make(bcEAN_13, "400638133393", "12"), "4006381333931 12", addOns},
        {"EAN-13 +5", make(bcEAN_13, "978014300723", "51995"), "9780143007234 51995", addOns},
        {"EAN-8", make(bcEAN_8, "5512345"), "55123457", {}},
        {"EAN-8 +2", make(bcEAN_8, "5512345", "99"), "55123457 99", addOns},
        {"EAN-8 +5", make(bcEAN_8, "5512345", "54321"), "55123457 54321", addOns},
        {"UPC-A", make(bcUPC_A, "01234567890"), "012345678905", {"-Supca.enable"}},
        {"UPC-A +2", make(bcUPC_A, "01234567890", "07"), "012345678905 07", addOns},
        {"UPC-A +5", make(bcUPC_A, "72527273070", "54321"), "725272730706 54321", addOns},
        {"UPC-E", make(bcUPC_E, "123450"), "01234505", {"-Supce.enable"}},
        {"UPC-E +2", make(bcUPC_E, "654321", "45"), "06543217 45", addOns},
        {"UPC-E +5", make(bcUPC_E, "123450", "90000"), "01234505 90000", addOns},
        {"Code 39", make(bcCode39, "CODE-39 $/+%."), "CODE-39 $/+%.", {}},
        {"Code 93", make(bcCode93, "Hello, World!", "", true), "Hello, World!", {}},
        {"Code 93 without the flag", make(bcCode93, "NO FLAG 93"), "NO FLAG 93", {}},
        {"Code 128 A", make(bcCode128A, "ABC-123", "", true), "ABC-123", {}},
        {"Code 128 A lower case", make(bcCode128A, "Mixed Case abc"), "Mixed Case abc", {}},
        {"Code 128 C letters", make(bcCode128C, "1234AB"), "1234AB", {}},
        {"Code 128 B", make(bcCode128B, "Invoice #42", "", true), "Invoice #42", {}},
        {"Code 128 C", make(bcCode128C, "12345", "", true), "012345", {}},
        {"Code 128 long", make(bcCode128B, long128, "", true), long128, {}},
        {"Interleaved 2 of 5", make(bcInterleaved2of5, "12345678"), "12345678", {"-Si25.enable"}},
        {"Interleaved 2 of 5 check", make(bcInterleaved2of5, "1234567", "", true), "12345670", {"-Si25.enable"}},
        {"Codabar", make(bcCodabar, "A40156B"), "A40156B", {"-Scodabar.enable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBarcodeDrawInfo info = c.Info;
        TStDigitArray digits;
        TBarCodeInfo bars;
        CalcBarCode(info, digits, bars);
        QImage measure(10, 10, QImage::Format_RGB32);
        TCanvas canvas(&measure);
        // The first pass only measures, because the image has to be as wide as the symbol turns
        // out to be. R starts at 40 and the image ends 40 pixels after the symbol, so there is a
        // quiet zone on both sides.
        info.CalcRect = true;
        TRect used;
        DrawBarcode(canvas, info, bars, &used);
        // Has to be switched off again, or Draw would only measure and zbar would get a white
        // picture.
        info.CalcRect = false;
        const QImage image = Draw(info, used.Right + 40, 160);
        const std::string file = FDir.File(std::string(c.Name) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        EXPECT_EQ(Zbar(file, c.Options), c.Expected);
    }
}

// Data without its check digit gets it computed (shorter data padded with
// leading zeros), and the symbol reads back as the text under it says.
TEST_F(prmBarcodesDrawing, EanAndUpcDataWithoutItsCheckDigitReadsBack) {
    if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    struct Case {
        const char* Name;
        TBarCodeType Type;
        std::string Text;
        std::string Read;
        const char* ZxingFormat;
        std::vector<std::string> ZbarOptions;
    };
    const Case cases[] = {
        {"EAN-8 of 7 digits", bcEAN_8, "5512345", "55123457", "EAN-8", {}},
        {"EAN-8 of 3 digits", bcEAN_8, "123", "00001236", "EAN-8", {}},
        {"EAN-8 with its digit", bcEAN_8, "96385074", "96385074", "EAN-8", {}},
        {"EAN-13 of 12 digits", bcEAN_13, "629104150021", "6291041500213", "EAN-13", {}},
        {"EAN-13 of 5 digits", bcEAN_13, "12345", "0000000123457", "EAN-13", {}},
        {"EAN-13 of 14 digits", bcEAN_13, "62910415002139", "6291041500213", "EAN-13", {}},
        {"UPC-A of 11 digits", bcUPC_A, "03600029145", "036000291452", "UPC-A", {"-Supca.enable"}},
        {"UPC-A of 4 digits", bcUPC_A, "4321", "000000043212", "UPC-A", {"-Supca.enable"}},
        {"UPC-A with its digit", bcUPC_A, "012345678905", "012345678905", "UPC-A", {"-Supca.enable"}},
    };
    // zxing is optional in this test: without it zbar still reads each symbol, and the skip at the
    // end just notes that the check was not complete. A failure before that still counts.
    const bool zxing = std::filesystem::exists(ZxingProgram());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBarcodeDrawInfo info = Placed(c.Type, c.Text, {40, 20, 600, 140});
        info.ShowCode = true;
        // The same string is expected twice, as the text under the bars and as what the scanners
        // read.
        EXPECT_EQ(BarcodeDisplayText(info), c.Read);
        const QImage image = Draw(info, 640, 170);
        const std::string file = FDir.File(std::string(c.Name) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        EXPECT_EQ(Zbar(file, c.ZbarOptions), c.Read);
        if (zxing) {
            EXPECT_EQ(Zxing(file, c.ZxingFormat), std::string(c.ZxingFormat) + "\n" + Hex(c.Read));
        }
    }
    if (!zxing) GTEST_SKIP() << "read with zbar only: the zxing program was not built";
}

TEST_F(prmBarcodesDrawing, QRAndPDF417ReadBackExactly) {
    const bool zbar = HaveTool("zbarimg");
    const bool zxing = std::filesystem::exists(ZxingProgram());
    if (!zbar || !zxing) GTEST_SKIP() << "zbarimg or the zxing program is missing";
    const std::string invoice = "AQVTYWxsYQIKMTIzNDU2Nzg5MQMUMjAyMS0wNy0xMlQxNDoyNTowOVoEBjEwMC4wMAUFMTUuMDA=";
    const std::string arabic =
        "\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9 \xD8\xB6\xD8\xB1\xD9\x8A\xD8\xA8\xD9\x8A\xD8\xA9 123";
    struct Case {
        const char* Name;
        TBarCodeType Type;
        std::string Text;
        std::string Bytes; // what the symbol carries
    };
    // Bytes shows what the QR encoder makes of a text: what Latin-1 can hold goes in as Latin-1,
    // so C3 A9 becomes the single byte E9; the Arabic text goes in as UTF-8 behind the mark EF BB
    // BF. An empty text carries the mark alone. PDF417 takes the bytes as they are.
    const Case cases[] = {
        {"QR e-invoice", bcQRCode, invoice, invoice},
        {"QR Arabic", bcQRCode, arabic, "\xEF\xBB\xBF" + arabic},
        {"QR numeric", bcQRCode, "0123456789012345", "0123456789012345"},
        {"QR empty", bcQRCode, "", "\xEF\xBB\xBF"},
        {"QR latin byte mode", bcQRCode, "Hello", "Hello"}, // a count of 5 bytes
        {"QR latin-1", bcQRCode, "caf\xC3\xA9", "caf\xE9"},
        {"QR alphanumeric", bcQRCode, "HTTPS://EXAMPLE.ORG/A0B", "HTTPS://EXAMPLE.ORG/A0B"},
        {"QR long", bcQRCode, std::string(1500, 'q') + invoice, std::string(1500, 'q') + invoice},
        {"PDF417 e-invoice", bcPDF417, invoice, invoice},
        {"PDF417 Arabic", bcPDF417, arabic, arabic},
        {"PDF417 empty-ish", bcPDF417, "x", "x"},
        {"PDF417 long", bcPDF417, std::string(700, 'p') + "!", std::string(700, 'p') + "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool qr = c.Type == bcQRCode;
        TPDF417Symbol pdf = qr ? TPDF417Symbol{} : PDF417Encode(c.Text);
        const Integer modules = qr ? Integer(QRCodeMatrix(c.Text, qrAuto).size()) : 17 * (pdf.Columns + 4) + 1;
        const Integer scale = 3;
        // The rows of PDF417 are made three modules high, 9 pixels here, while a QR code is
        // square. The margin below keeps 12 modules of quiet zone around either.
        const Integer width = modules * scale, height = qr ? width : pdf.Rows * scale * 3;
        const Integer margin = 12 * scale;
        TBarcodeDrawInfo info = Placed(c.Type, c.Text, {margin, margin, margin + width, margin + height}, 10 * scale);
        info.AutoFit = qr; // the fitted square holds scale pixels a module
        const QImage image = Draw(info, width + 2 * margin, height + 2 * margin);
        const std::string file = FDir.File(std::string(c.Name) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        EXPECT_EQ(Zxing(file), std::string(qr ? "QRCode" : "PDF417") + "\n" + Hex(c.Bytes));
        // zbar is compared only where the symbol holds the very bytes of the text, not where a
        // mark or Latin-1 has changed them.
        if (qr && c.Bytes == c.Text) {
            EXPECT_EQ(Zbar(file, {"-Sbinary"}), c.Text);
        }
    }
}

// More than 255 symbol values, read back by zxing-cpp (zbar stops near 250).
TEST_F(prmBarcodesDrawing, LongLinearTextsReadBack) {
    if (!std::filesystem::exists(ZxingProgram())) GTEST_SKIP() << "the zxing program is missing";
    struct Case {
        const char* Name;
        TBarCodeType Type;
        std::string Text;
        const char* Format;
    };
    const Case cases[] = {
        {"Code 128", bcCode128B, std::string(400, 'x') + "END", "Code128"},
        {"Code 93", bcCode93, std::string(200, 'x') + "yz", "Code93"},
        {"Code 39", bcCode39, std::string(300, 'X') + "-39", "Code39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // R is much narrower than the symbol. Linear bars are neither squeezed into R nor cut off
        // at its right side, so here only the image has to be wide enough.
        TBarcodeDrawInfo info = Placed(c.Type, c.Text, {40, 20, 100, 140});
        info.AddCheckChar = true;
        TStDigitArray digits;
        TBarCodeInfo bars;
        CalcBarCode(info, digits, bars);
        // A shorter text would pass without testing anything new. The 202 small letters of the
        // Code 93 case get this far because each takes two values.
        EXPECT_GT(digits.size(), 255u);
        Integer modules = 0;
        for (Integer i = 0; i < bars.Count(); ++i)
            modules += bars.Bars(i).Modules();
        // 2 pixels for each module and 40 for the quiet zone on either side.
        const QImage image = Draw(info, 2 * modules + 80, 160);
        const std::string file = FDir.File(std::string(c.Name) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        EXPECT_EQ(Zxing(file), std::string(c.Format) + "\n" + Hex(c.Text));
    }
}

// ---------------------------------------------------------------- PDF417 patterns

namespace {

// Bar and space widths of a 17-module pattern, bar first.
std::vector<int> Elements(uint32_t Pattern) {
    std::vector<int> widths;
    // -1 equals neither 0 nor 1, so the first module opens a new width. For example
    // 11111111010101000 gives 8, 1, 1, 1, 1, 1, 1, 3.
    int previous = -1;
    for (int bit = 16; bit >= 0; --bit) {
        const int module = (Pattern >> bit) & 1;
        if (module == previous)
            ++widths.back();
        else
            widths.push_back(1);
        previous = module;
    }
    return widths;
}

// Six bytes whose byte compaction gives the base-900 digits 0, d1 .. d4; the
// leading zero byte keeps zint in byte compaction.
std::string Group(const std::array<Integer, 4>& Digits) {
    // Four base-900 digits stay below 900^4, which is less than 2^40, so the first of the six
    // bytes is always zero. Digits 0, 0, 1, 2 give 902 = 0x0386 and thus the bytes 0, 0, 0, 0, 3,
    // 0x86.
    uint64_t value = 0;
    for (Integer d : Digits)
        value = value * 900 + uint64_t(d);
    std::string bytes(6, '\0');
    for (int i = 5; i >= 0; --i, value >>= 8)
        bytes[size_t(i)] = char(value & 0xFF);
    return bytes;
}

// Fewer than three text characters in a row, so zint never changes to text compaction.
bool BinaryEnough(const std::string& Bytes) {
    // Callers may test group by group and then join the groups: each one starts with a zero byte,
    // which ends a run from the group before.
    int run = 0;
    for (char c : Bytes) {
        const Byte b = Byte(c);
        run = (b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126)) ? run + 1 : 0;
        if (run >= 3) return false;
    }
    return true;
}

// zint's module rows of a binary text at a column count and level.
std::vector<std::string> ZintPDF417Rows(const kvtest::TempDir& Dir, const std::string& Bytes, Integer Columns,
                                        Integer Level, size_t Width) {
    // The bytes go through a file because they contain zeros, which a command-line argument cannot
    // hold.
    const std::string file = Dir.File("pdf417.bin");
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), f);
    std::fclose(f);
    int status = -1;
    const std::string dump =
        kvtest::RunTool({"zint", "--barcode=PDF417", "--binary", "--cols=" + std::to_string(Columns),
                         "--secure=" + std::to_string(Level), "--dump", "-i", file},
                        status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> rows;
    std::string bits;
    for (char c : dump) {
        if (c == '\n') {
            // Hex digits come in fours, so a row can have a few modules of filling at its end; the
            // cut to Width removes them.
            rows.push_back(bits.substr(0, Width));
            bits.clear();
        } else if (std::isxdigit(Byte(c))) {
            const int v = std::stoi(std::string(1, c), nullptr, 16);
            for (int b = 3; b >= 0; --b)
                bits += (v >> b) & 1 ? '1' : '0';
        }
    }
    return rows;
}

// Highest of the 17 bits first, the order of zint's rows, so that both can be compared as strings.
std::string PatternString(uint32_t Pattern) {
    std::string s;
    for (int bit = 16; bit >= 0; --bit)
        s += (Pattern >> bit) & 1 ? '1' : '0';
    return s;
}

} // namespace

TEST(prmBarcodesPDF417, CodewordPatternsAreWellFormed) {
    for (size_t cluster = 0; cluster < 3; ++cluster) {
        std::set<uint32_t> seen;
        for (size_t value = 0; value < 929; ++value) {
            SCOPED_TRACE(std::to_string(cluster * 3) + ":" + std::to_string(value));
            // The table holds the three clusters one after the other, 929 patterns each.
            const uint32_t pattern = StPDF417Codewords[cluster * 929 + value];
            ASSERT_LT(pattern, 1u << 17);
            const std::vector<int> w = Elements(pattern);
            ASSERT_EQ(w.size(), 8u); // four bars, four spaces, a bar first
            EXPECT_TRUE((pattern >> 16) & 1);
            EXPECT_LE(*std::max_element(w.begin(), w.end()), 6);
            // Elements alternate and begin with a bar, so w[0], w[2], w[4] and w[6] are the bars.
            // Their signed sum names the cluster, 0, 3 or 6. Adding 9 keeps the remainder from
            // becoming negative.
            EXPECT_EQ((w[0] - w[2] + w[4] - w[6] + 9) % 9, int(cluster * 3));
            // insert reports false for a pattern already in the set; two codewords of one cluster
            // would then look alike.
            EXPECT_TRUE(seen.insert(pattern).second);
        }
    }
}

// Every pattern of the table, cluster by cluster, as zint draws the same
// codewords (byte compaction, the standard's error correction).
TEST(prmBarcodesPDF417, CodewordPatternsMatchZint) {
    if (!HaveTool("zint")) GTEST_SKIP() << "zint is not installed";
    kvtest::TempDir dir;
    std::mt19937 random(11);
    std::set<std::pair<size_t, Integer>> checked;
    auto check = [&](const std::string& bytes, Integer columns, Integer level) {
        const std::vector<Integer> data = PDF417DataCodewords(bytes);
        // Level s has 2 to the power s + 1 correction codewords: 64 at level 5 and 512 at level 8.
        const Integer E = 1 << (level + 1);
        const size_t width = size_t(17 * (columns + 4) + 1);
        const std::vector<std::string> rows = ZintPDF417Rows(dir, bytes, columns, level, width);
        const Integer r = Integer(rows.size());
        // The first codeword counts itself, the data and the padding, but not the correction
        // codewords. zint decides how many rows there are, so it can be worked out only after the
        // dump.
        std::vector<Integer> cw{columns * r - E};
        cw.insert(cw.end(), data.begin(), data.end());
        // The padding has to be in place before the correction is computed, which runs over it
        // too.
        cw.resize(size_t(columns * r - E), 900);
        const std::vector<Integer> ec = PDF417ErrorCorrection(cw, level);
        cw.insert(cw.end(), ec.begin(), ec.end());
        for (Integer k = 0; k < r; ++k)
            for (Integer j = 0; j < columns; ++j) {
                const Integer value = cw[size_t(k * columns + j)];
                const size_t cluster = size_t(k % 3);
                // Start pattern and left row indicator take 34 modules, and the data columns
                // follow at 17 modules each. Row k uses the patterns of cluster k % 3.
                ASSERT_EQ(rows[size_t(k)].substr(size_t(34 + 17 * j), 17),
                          PatternString(StPDF417Codewords[cluster * 929 + size_t(value)]))
                    << "cluster " << cluster * 3 << " value " << value;
                checked.insert({cluster, value});
            }
    };
    // Data codewords 0..899 in each cluster: a permutation cut into groups.
    std::vector<Integer> values(900);
    std::iota(values.begin(), values.end(), 0);
    for (Integer pass = 0; pass < 6; ++pass) {
        std::shuffle(values.begin(), values.end(), random);
        std::string bytes;
        for (size_t i = 0; i < values.size(); i += 4) {
            const std::string group = Group({values[i], values[i + 1], values[i + 2], values[i + 3]});
            // A group with too much text in it is left out, and its four values with it. Later
            // passes shuffle again and put these values into other groups.
            if (BinaryEnough(group)) bytes += group;
            // Up to 75 groups go into one symbol; the second condition sends off what is left at
            // the end of the permutation.
            if (bytes.size() >= 6 * 75 || i + 4 >= values.size()) {
                // Over the passes the column count runs 29, 30, 28, 29, 27, 28, which moves values
                // to other rows and so to other clusters.
                check(bytes, 29 + pass % 2 - pass / 2, 5);
                bytes.clear();
            }
        }
    }
    // 900..928 come from error-correction codewords: many of them at level 8.
    for (Integer attempt = 0; attempt < 300 && checked.size() < 3 * 929; ++attempt) {
        std::string bytes;
        while (bytes.size() < 6 * 40) {
            const std::string group = Group(
                {Integer(random() % 900), Integer(random() % 900), Integer(random() % 900), Integer(random() % 900)});
            if (BinaryEnough(group)) bytes += group;
        }
        // 10 to 30 columns. Each symbol brings 512 correction codewords, whose values go up to
        // 928, unlike those of the data.
        check(bytes, 10 + Integer(random() % 21), 8);
    }
    // The loop above gives up after 300 rounds, so a pair that never turns up fails here instead
    // of keeping the test running.
    EXPECT_EQ(checked.size(), 3u * 929u);
}

// Our drawing, one pixel a module and a row, equals zint's rows.
TEST_F(prmBarcodesDrawing, PDF417RowsMatchZint) {
    if (!HaveTool("zint")) GTEST_SKIP() << "zint is not installed";
    std::mt19937 random(5);
    for (Integer groups : {1, 7, 30, 90}) {
        SCOPED_TRACE(groups);
        std::string bytes;
        while (Integer(bytes.size()) < 6 * groups) {
            const std::string group = Group(
                {Integer(random() % 900), Integer(random() % 900), Integer(random() % 900), Integer(random() % 900)});
            if (BinaryEnough(group)) bytes += group;
        }
        const TPDF417Symbol symbol = PDF417Encode(bytes);
        ASSERT_TRUE(symbol.Fits);
        const Integer width = 17 * (symbol.Columns + 4) + 1;
        const QImage image = Draw(Placed(bcPDF417, bytes, {0, 0, width, symbol.Rows}, 10), width, symbol.Rows);
        // zint is given the columns and the level that our encoder chose, since its own choice
        // could differ. The number of rows then has to agree by itself.
        const std::vector<std::string> zint = ZintPDF417Rows(FDir, bytes, symbol.Columns, symbol.Level, size_t(width));
        ASSERT_EQ(Integer(zint.size()), symbol.Rows);
        for (Integer k = 0; k < symbol.Rows; ++k) {
            std::string ours;
            for (Integer x = 0; x < width; ++x)
                ours += Dark(image, x, k) ? '1' : '0';
            EXPECT_EQ(ours, zint[size_t(k)]) << "row " << k;
        }
    }
}

TEST(prmBarcodesQR, MaskPenaltyRules) {
    struct Case {
        const char* Name;
        std::vector<std::string> Rows;
        Integer Penalty;
    };
    // All dark: ten runs of 5 cost 3 each, 16 overlapping blocks cost 3 each, and being 50 points
    // away from half dark costs 10 for each full 5 points.
    const Case cases[] = {
        // Runs of 5 in 5 rows and 5 columns (30), 16 blocks (48), all dark (100).
        {"all dark", {"11111", "11111", "11111", "11111", "11111"}, 30 + 48 + 100},
        // Checkerboard: no runs, no blocks, 13 of 25 dark: 52 % gives 0.
        {"checkerboard", {"10101", "01010", "10101", "01010", "10101"}, 0},
        // A finder-like row with four light modules after it; the other rows
        // alternate, 60 of 121 modules dark.
        {"finder",
         {"10111010000", "01010101010", "10101010101", "01010101010", "10101010101", "01010101010", "10101010101",
          "01010101010", "10101010101", "01010101010", "10101010101"},
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Integer n = Integer(c.Rows.size());
        TByteMatrix m(n, n);
        for (Integer y = 0; y < n; ++y)
            for (Integer x = 0; x < n; ++x)
                m.SetBoolean(x, y, c.Rows[size_t(y)][size_t(x)] == '1');
        EXPECT_EQ(TMaskUtil::CalculateMaskPenalty(m), c.Penalty);
    }
}

// The penalty, scored many modules at a time, equals the rules walked module
// by module on real symbols and on random matrices.
TEST(prmBarcodesQR, MaskPenaltyEqualsTheRulesModuleByModule) {
    auto reference = [](const TByteMatrix& m) {
        const Integer n = m.Width();
        // Swapping the coordinates lets one piece of code scan rows and columns.
        auto at = [&](Integer line, Integer pos, bool rows) { return rows ? m.Get(pos, line) : m.Get(line, pos); };
        Integer penalty = 0, dark = 0;
        for (bool rows : {true, false})
            for (Integer line = 0; line < n; ++line) {
                for (Integer pos = 0; pos < n;) {
                    Integer run = 1;
                    while (pos + run < n && at(line, pos + run, rows) == at(line, pos, rows))
                        ++run;
                    // A run of 5 costs 3 and each further module 1 more, hence run - 2; a run of 7
                    // costs 5.
                    penalty += run >= 5 ? run - 2 : 0;
                    pos += run;
                }
                auto light4 = [&](Integer from) {
                    // Four places that would reach over the edge do not count as light, so the
                    // quiet zone around a symbol adds no penalty.
                    if (from < 0 || from + 4 > n) return false;
                    for (Integer k = 0; k < 4; ++k)
                        if (at(line, from + k, rows) != 0) return false;
                    return true;
                };
                for (Integer pos = 0; pos + 7 <= n; ++pos) {
                    bool finder = true;
                    for (Integer k = 0; k < 7; ++k)
                        finder = finder && at(line, pos + k, rows) == ("1011101"[k] - '0');
                    // Light modules on one side are enough, and light ones on both sides still
                    // cost 40 once.
                    if (finder && (light4(pos + 7) || light4(pos - 4))) penalty += 40;
                }
            }
        for (Integer y = 0; y < n; ++y)
            for (Integer x = 0; x < n; ++x) {
                dark += m.Get(x, y);
                // Blocks may overlap: a 3 by 3 area of one colour holds four of them and costs 12.
                if (x + 1 < n && y + 1 < n && m.Get(x, y) == m.Get(x + 1, y) && m.Get(x, y) == m.Get(x, y + 1) &&
                    m.Get(x, y) == m.Get(x + 1, y + 1))
                    penalty += 3;
            }
        // The cast cuts down to full steps of 5 points: 52 % dark costs nothing, 57 % costs 10.
        return penalty + 10 * Integer(std::abs(100.0 * dark / (n * n) - 50) / 5);
    };
    std::mt19937 random(3);
    for (Integer n : {21, 61, 177}) {
        // On average one module in 2, 3 or 8 is dark. The sparse matrices bring long light runs
        // and many equal blocks, which an even mix seldom has.
        for (Integer density : {2, 3, 8}) {
            SCOPED_TRACE(std::to_string(n) + "/" + std::to_string(density));
            TByteMatrix m(n, n);
            for (Integer y = 0; y < n; ++y)
                for (Integer x = 0; x < n; ++x)
                    m.SetBoolean(x, y, random() % Integer(density) == 0);
            EXPECT_EQ(TMaskUtil::CalculateMaskPenalty(m), reference(m));
        }
    }
    TEncoder encoder;
    TQRCode code;
    // A real symbol brings whole finder patterns, which random modules seldom form.
    encoder.EncodeText(std::string(400, 'Q') + "0123", qrAuto, TErrorCorrectionLevel(1), code);
    ASSERT_TRUE(code.Matrix());
    EXPECT_EQ(TMaskUtil::CalculateMaskPenalty(*code.Matrix()), reference(*code.Matrix()));
}
