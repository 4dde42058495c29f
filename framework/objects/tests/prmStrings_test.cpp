#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

using namespace prmStrings;

TEST(prmStrings, MergeCodeCountsUtf16Units) {
    struct Case {
        const char* code;
        const char* name;
        const char* text;
        Integer nameStart;
    };
    const Case cases[] = {
        {"", "Name", "Name", 0},    {"A1", "", "A1 – ", 5}, {"12", "Cash", "12 – Cash", 5},
        {"كود", "x", "كود – x", 6}, {"😀", "x", "😀 – x", 5}, // a surrogate pair is two units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        EXPECT_EQ(MergeCode(c.code, c.name, text), c.nameStart);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(MergeCode(c.code, c.name), c.text);
    }
}

TEST(prmStrings, Joining) {
    EXPECT_EQ(MergeInfo("Cash", "main"), "Cash [main]");
    EXPECT_EQ(MergeInfo("Cash", ""), "Cash");
    EXPECT_EQ(MergeExt("file", "txt"), "file.txt");
    EXPECT_EQ(MergeExt("file", ""), "file");
    EXPECT_EQ(ConcatNS("", "x"), "x");
    EXPECT_EQ(ConcatNS("ns", "x"), "ns.x");
    EXPECT_EQ(ConcatNS("ns", ""), "");
    EXPECT_EQ(ConcatWS(std::vector<std::string>{"a", "", "b"}), "a – b");
    EXPECT_EQ(ConcatWS(std::vector<TValue>{TValue::From(Integer{1}), TValue::From(std::string("x"))}), "1 – x");
    EXPECT_EQ(BracketText(std::vector<TValue>{TValue::From(std::string("a")), TValue::From(std::string("b"))}),
              "[a – b]");
    EXPECT_EQ(BracketText(""), "");

    std::string target;
    ConcatWS(target, "a", ", ");
    ConcatWS(target, "", ", ");
    ConcatWS(target, "%d items", {3}, ", ");
    EXPECT_EQ(target, "a, 3 items");

    std::string line;
    stringexHelper::Append(line, "a");
    stringexHelper::Append(line, "");
    stringexHelper::Append(line, "b", u';');
    stringexHelper::AppendQuoted(line, "c");
    EXPECT_EQ(line, "a; b, \"c\"");
    EXPECT_EQ(stringexHelper::NamePart("k=v=w"), "k");
    EXPECT_EQ(stringexHelper::ValuePart("k=v=w"), "v=w");
    EXPECT_EQ(stringexHelper::ValuePart("k"), "");
}

TEST(prmStrings, Quotes) {
    EXPECT_EQ(QuoteStr("", "'"), "");
    EXPECT_EQ(QuoteStr("a", "'"), "'a'");
    EXPECT_EQ(DequoteStr("'abc'", "'"), "abc");
    EXPECT_EQ(DequoteStr("'abc", "'"), "abc");
    EXPECT_EQ(DequoteStr("abc'", "'"), "abc'");
    EXPECT_EQ(DequoteStr("\"x\""), "x");
    EXPECT_EQ(DequoteStr("x"), "x");
    EXPECT_EQ(DequotedStr("abc'", u'\''), "abc");
    EXPECT_EQ(DequotedStr("'abc'", u'\''), "abc");

    std::string text = "'it''s' rest";
    EXPECT_EQ(ExtractQuotedStr(text, u'\''), "it's");
    EXPECT_EQ(text, " rest");
    text = "'open";
    EXPECT_EQ(ExtractQuotedStr(text, u'\''), "open");
    EXPECT_EQ(text, "");
    text = "x'y'";
    EXPECT_EQ(ExtractQuotedStr(text, u'\''), "");
    EXPECT_EQ(text, "x'y'");
}

TEST(prmStrings, SplittingWithQuotes) {
    struct Case {
        Integer index;
        const char* part;
    };
    const Case cases[] = {{0, "a"}, {1, "b,c"}, {2, "d"}, {3, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetPartStr("a,'b,c',d", u',', c.index, u'\''), c.part);
    }
    EXPECT_EQ(GetPartArr(" a ,'b', c ", u',', u'\''), (std::vector<std::string>{"a", "b", "c"}));
    // Dequoted before the blanks are trimmed.
    EXPECT_EQ(GetPartArr(" 'b' ", u',', u'\''), (std::vector<std::string>{"'b'"}));
    EXPECT_EQ(GetPartCount("a,b,c", u','), 3);
    EXPECT_EQ(GetPartCount("a,", u','), 2);
    EXPECT_EQ(GetPartCount("", u','), 0);
    EXPECT_EQ(TStrSplitter("", u',').Count(), 1);
    TStrSplitter splitter("a,", u',');
    ASSERT_EQ(splitter.Count(), 2);
    EXPECT_EQ(splitter.Parts(1), "");
    EXPECT_EQ(TStrSplitter("'x',\"y\"", u',', u'\'').AsArray(u'"'), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(GetPartName("k=v", u'='), "k");
    EXPECT_EQ(GetPartName("k", u'='), "k");
    EXPECT_EQ(GetPartValue("k=v", "none", u'='), "v");
    EXPECT_EQ(GetPartValue("k", "none", u'='), "none");
}

TEST(prmStrings, SubStr) {
    struct Case {
        const char* text;
        Integer first, last;
        const char* result;
    };
    const Case cases[] = {
        {"a,b,c", 1, 2, "b,c"}, {"a,b,c", 0, 0, "a"},    {"a,b,c", 3, 3, ""}, {"a,b,c", 1, 9, "b,c"},
        {"a,,c", 1, 2, ""},     {"a,'b,c'", 1, 1, "'b"}, {"a,b,c", 2, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.first) + ".." + std::to_string(c.last));
        EXPECT_EQ(SubStr(c.text, u',', c.first, c.last), c.result);
    }
    EXPECT_EQ(SubStr("a,b,c", u',', 1), "b");
    EXPECT_EQ(SubStr("a,b,c", u',', 5), "");
}

TEST(prmStrings, PartPositionsCountUtf16Units) {
    struct Case {
        Integer index;
        bool found;
        Integer start, length;
        const char* part;
    };
    // a b 😀(2 units) , ' x , y ' , z
    const Case cases[] = {
        {0, true, 1, 4, "ab😀"}, {1, true, 6, 5, "'x,y'"}, {2, true, 12, 1, "z"}, {3, false, 0, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Integer start = -1, length = -1;
        EXPECT_EQ(SpliteText(start, length, "ab😀,'x,y',z", c.index, u',', u'\''), c.found);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(length, c.length);
        std::string part;
        EXPECT_EQ(SpliteStr(part, "ab😀,'x,y',z", c.index, u',', u'\''), c.found);
        EXPECT_EQ(part, c.part);
    }
    EXPECT_EQ(LeadToRight("5", 3, u'0'), "005");
    EXPECT_EQ(LeadToRight("مرحبا", 7, u'*'), "**مرحبا");
    EXPECT_EQ(LeadToRight("😀", 3), " 😀");
    EXPECT_EQ(LeadToLeft("ab", 4, u'.'), "ab..");
    EXPECT_EQ(LeadToLeft("abcde", 4, u'.'), "abcde");
    EXPECT_EQ(NullPos(std::string_view("ab\0c", 4)), 3);
    EXPECT_EQ(NullPos(std::string_view("😀\0", 5)), 3);
    EXPECT_EQ(NullPos(std::string_view("abc")), 4);
}

TEST(prmStrings, Characters) {
    EXPECT_EQ(GetCharCount("a,b,,c", u','), 3);
    EXPECT_EQ(GetCharCount("a,b,,c", u',', 2), 2);
    const std::u16string units = u"x–y–";
    EXPECT_EQ(GetCharCount(units.data(), 4, u'–'), 2);
    EXPECT_EQ(CharPos(units.data(), 4, u'y'), units.data() + 2);
    EXPECT_EQ(CharPos(units.data(), 2, u'y'), nullptr);

    std::string text = "abca";
    EXPECT_TRUE(RemoveChar(text, u'a'));
    EXPECT_EQ(text, "bca");
    EXPECT_FALSE(RemoveChar(text, u'x'));
    EXPECT_EQ(ReplaceChar("a-b-c", u'-', u'–'), "a–b–c");
    EXPECT_EQ(RemoveChars("a-b_c", TCharSet("-_")), "abc");
    EXPECT_EQ(RemoveChars("a-b_c", TCharSet("-_"), u'.'), "a.b.c");
    EXPECT_EQ(RemoveDoubleSpaces("  a   b  "), " a b ");
    EXPECT_EQ(ToSingleLine("a\r\n\r\nb"), "a b");
    EXPECT_EQ(ArrBeautify(R"({"a":1})"), "a:1");
    EXPECT_EQ(ReverseStr("abc😀"), "😀cba");
    EXPECT_EQ(ReverseStr(""), "");
    EXPECT_EQ(RepeatString("ab", 0), "");
    EXPECT_EQ(RepeatString("ab", 3), "ababab");
    EXPECT_TRUE(ContainChars("abc", TCharSet("xc")));
    EXPECT_FALSE(ContainChars("مرحبا", TCharSet("xc")));
    EXPECT_EQ(DeletePrefix("prefix-x", "prefix-"), "x");
    EXPECT_EQ(DeletePrefix("x", "PREFIX"), "x");
    EXPECT_EQ(DeleteRight("name.pas", ".pas"), "name");
    EXPECT_EQ(StringIndex("B", {"a", "b"}, true), 1);
    EXPECT_EQ(StringIndex("B", {"a", "b"}, false, -7), -7);
    EXPECT_TRUE(StringIn("b", {"a", "b"}));
}

TEST(prmStrings, WordExist) {
    EXPECT_TRUE(WordExist("The cat sat", "CAT", {soDown}));
    EXPECT_FALSE(WordExist("The cat sat", "CAT", {soDown, soMatchCase, soWholeWord}));
    EXPECT_FALSE(WordExist("concatenate", "cat", {soDown, soWholeWord}));
    EXPECT_TRUE(WordExist("concatenate cat.", "cat", {soDown, soMatchCase, soWholeWord}));
    EXPECT_TRUE(WordExist("بيت الكتاب", "الكتاب", {soDown, soMatchCase, soWholeWord}));
    EXPECT_FALSE(WordExist("abc", "", {soDown}));
}

TEST(prmStrings, ArabicLetterEquivalence) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"احمد", "أحمد", true},                                          // ALEF and ALEF WITH HAMZA ABOVE
        {"إسلام", "آسلام", true},                                        // below and madda
        {"مصطفى", "مصطفا", true},                                        // ALEF MAKSURA
        {"مدرسة", "مدرسه", true},                                        // TEH MARBUTA and HEH
        {"سائل", "سؤل", false},                                          // different lengths
        {"ئ", "ء", true},                                                // the hamza class
        {"abc", "ABC", true},     {"é", "É", false},                     // only a-z fold
        {"ab", "abc", false},     {"", "", true},    {"ـا", "ا", false}, // tatweel counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(ArabicCompare(c.a, c.b), c.same);
    }
    EXPECT_TRUE(ArabicCompareText("أحم", "احمد علي"));
    EXPECT_FALSE(ArabicCompareText("", "x"));
    EXPECT_FALSE(ArabicCompareText("abcd", "abc"));

    struct PosCase {
        const char* part;
        const char* text;
        Integer pos;
    };
    const PosCase positions[] = {
        {"b", "abc", 2},   {"aab", "aaab", 0}, // the restart resumes at the failing character
        {"ه", "مدرسة", 5}, {"", "x", 0},       {"x", "", 0}, {"b", "a😀b", 4}, {"أ", "بيت ا", 5},
    };
    for (const PosCase& c : positions) {
        SCOPED_TRACE(std::string(c.part) + " in " + c.text);
        EXPECT_EQ(ArabicPos(c.part, c.text), c.pos);
    }
}

TEST(prmStrings, ContainWords) {
    struct Case {
        const char* words;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"sal bo", "Box Salt", true},
        {"sal bx", "Box Salt", false},
        {"aab", "aaab", false}, // the restart rule
        {"ab", "aab", true},
        {"", "x", false},
        {"   ", "x", false},
        {"x", "", false},
        {"الكتاب", "كتاب جديد", true}, // the article is passed over
        {"اللحم", "لحم", true},
        {"احمد", "حمد", true},        // and a bare leading ALEF
        {"ال", "بيت الكتاب", true},   // the article alone is looked for as typed
        {"كتاب ال", "الكتاب", false}, // with the blank before it
        {"كتاب ال", "كتاب الولد", true},
        {"مدرسه", "المدرسة", true},
        {"b?x", "Box", true}, // ? matches any character
        {"ب؟ت", "بيت", true}, // and so does the Arabic question mark
        {"al", "Salt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.words) + " in " + c.text);
        EXPECT_EQ(ContainWords(c.words, c.text), c.found);
        EXPECT_EQ(AnsiContainWords(c.words, c.text), c.found);
    }
}

TEST(prmStrings, IncStrNum) {
    struct Case {
        const char* text;
        Integer step;
        const char* result;
    };
    const Case cases[] = {
        {"A19", 3, "A22"}, {"12-9", 1, "13-0"}, {"99", 1, "00"},     {"A-09", 1, "A-10"},
        {"AB", 1, "AB"},   {"5", 0, "5"},       {"5", -1, "5"},      {"", 1, ""},
        {"x 9", 1, "x 0"}, {"199", 25, "224"},  {"'12'", 1, "'13'"}, {"فاتورة 19", 1, "فاتورة 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + std::to_string(c.step));
        std::string text = c.text;
        IncStrNum(text, c.step);
        EXPECT_EQ(text, c.result);
    }
    std::u16string units = u"A19";
    IncStrNum(units.data(), 3, 3);
    EXPECT_EQ(units, u"A22");
}

TEST(prmStrings, IncLeftNum) {
    struct Case {
        const char* text;
        Integer count;
        const char* result;
    };
    const Case cases[] = {
        {"", 2, "01"},          {"101", 2, "102"},   {"109", 2, "110"},
        {"99", 2, "100"},       {"1090", 2, "1091"}, {"A0012", 0, "A001201"},
        {"A0019", 0, "A00110"}, {"AB", 2, "AB01"},   {"حساب 19", 2, "حساب 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.count));
        std::string text = c.text;
        IncLeftNum(text, c.count);
        EXPECT_EQ(text, c.result);
    }
}

TEST(prmStrings, Numbers) {
    EXPECT_EQ(RemoveNonFloatChar("SAR -1,250.5e2!"), "-1250.5e2");
    EXPECT_EQ(AddLeadingZeroes(7, 3), "007");
    EXPECT_EQ(AddLeadingZeroes(0, 3), "000");
    EXPECT_EQ(AddLeadingZeroes(0, 0), "");
    EXPECT_EQ(AddLeadingZeroes(-5, 3), "-005");
    EXPECT_EQ(AddLeadingZeroes(1234, 2), "1234");
    EXPECT_EQ(IntegerToRoman(1994), "MCMXCIV");
    EXPECT_EQ(IntegerToRoman(4000), "MMMM");
    EXPECT_EQ(IntegerToRoman(0), "");
    EXPECT_EQ(IntegerToRoman(-5), "");
    std::string prefix, digits;
    EXPECT_EQ(SplitTextNumber("AB0012", prefix, digits), 4);
    EXPECT_EQ(prefix, "AB");
    EXPECT_EQ(digits, "0012");
    EXPECT_DOUBLE_EQ(StrToDouble("x12.5y", 0), 12.5);
    EXPECT_DOUBLE_EQ(StrToDouble("none", 3), 3);
    EXPECT_EQ(StrToIntNumber("#42", 0), 42);
    EXPECT_EQ(StrToIntNumber("4.2", 9), 9);
    EXPECT_EQ(StrToCurrNumber("SAR 12.50", Currency()), Currency::FromDouble(12.5));

    EXPECT_TRUE(StrToBoolEx("yes", false));
    EXPECT_FALSE(StrToBoolEx("No", true));
    EXPECT_TRUE(StrToBoolEx("x", true));
    EXPECT_FALSE(StrToBoolEx("", false));
}

TEST(prmStrings, AmountsTypedAsExpressions) {
    struct Case {
        const char* text;
        double value;
    };
    const double fallback = -99;
    const Case cases[] = {
        {"2+3*4", 14},
        {"2*(3+4)", 14},
        {"100+50", 150},
        {"-5", -5},
        {"1,250.50", 1250.5},
        {"10/4", 2.5},
        {"abc", fallback},  // no number character
        {"(2+3", fallback}, // unbalanced brackets: invalid, never 0
        {"2+3)", fallback},
        {"5-", fallback},
        {"SAR 12.5", 12.5}, // no expression: read as a plain number
        {"12.5 kg", 12.5},
        {"1.2.3", fallback},
        // Not an expression: the number characters as one plain number.
        {"2(3)", 23},
        {"(2)3", 23},
        {"2 (3)", 23},
        // Numbers joined by an operator that do not evaluate: never their digits.
        {"SAR 10+5", fallback},
        {"3*", fallback},
        {"(12-9", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(StrToFloatEx(c.text, fallback), c.value);
        EXPECT_EQ(StrToCurrEx(c.text, Currency::FromDouble(fallback)), Currency::FromDouble(c.value));
    }
    EXPECT_EQ(StrToCurrEx("1/3", Currency()), Currency::FromDouble(0.3333));
    EXPECT_EQ(StrToCurrEx("2/3", Currency()), Currency::FromDouble(0.6667));
    // The top of a numeric(18,4) column, and past what a double holds exactly.
    EXPECT_EQ(StrToCurrEx("99,999,999,999,999.9999", Currency()).Raw(), 999999999999999999LL);
    EXPECT_EQ(StrToCurrEx("-99999999999999.9999", Currency()).Raw(), -999999999999999999LL);
    EXPECT_EQ(StrToCurrEx("SAR 922337203685477.5807", Currency()), Currency::MaxValue());
}

TEST(prmStrings, FixPhoneNumber) {
    struct Case {
        const char* number;
        const char* country;
        const char* result;
    };
    const Case cases[] = {
        {"050 123 4567", "966", "966501234567"},
        {"00966 50 123", "1", "+96650123"}, // "00" becomes "+" whatever the code
        {"+966 (50) 123", "1", "+96650123"},
        {"(050) 123", "", "050123"},
        {"501234", "966", "966501234"},
        {"", "966", ""},
        {"abc", "966", "abc"},
        {"٠٥٠١٢٣", "966", "966٠٥٠١٢٣"}, // digits of any script are digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(FixPhoneNumber(c.number, c.country), c.result);
    }
}

TEST(prmStrings, RandomTextsFromTheirAlphabets) {
    auto charsOf = [](const std::string& text) {
        std::set<std::string> chars;
        for (size_t pos = 0; pos < text.size();) {
            const size_t start = pos;
            rtl::Utf8Decode(text, pos);
            chars.insert(text.substr(start, pos - start));
        }
        return chars;
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    const std::string text = MakeRandomString(32);
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of(letters), std::string::npos);
    EXPECT_NE(MakeRandomString(32), text);
    for (int i = 0; i < 50; ++i) {
        const size_t length = MakeRandomString().size();
        EXPECT_GE(length, 1u);
        EXPECT_LE(length, 16u);
    }

    // Every character of the alphabet turns up, and nothing else.
    EXPECT_EQ(charsOf(MakeRandomHex(2000, rhsUpper)), charsOf("ABCDEF1234567890"));
    EXPECT_EQ(charsOf(MakeRandomHex(2000, rhsLower)), charsOf("abcdef1234567890"));
    EXPECT_EQ(charsOf(MakeRandomHex(2000, rhsMix)), charsOf("abcdefABCDEF1234567890"));
    EXPECT_EQ(charsOf(MakeRandomNumber(1000)), charsOf("1234567890"));
    EXPECT_EQ(charsOf(MakeRandomFrom("αβ😀", 200)), charsOf("αβ😀"));
    EXPECT_EQ(MakeRandomFrom("", 5), "");
    EXPECT_EQ(MakeRandomFrom("ab", 0), "");
}

TEST(prmStrings, BeautifyJSONString) {
    EXPECT_EQ(BeautifyJSONString(R"({"a":[1,2], "b":"x y"})"), "{\r\n"
                                                               "a:  [\r\n"
                                                               "1,\r\n"
                                                               "    2\r\n"
                                                               "    ],\r\n"
                                                               "  b:x y\r\n"
                                                               "  }");
    EXPECT_EQ(BeautifyJSONString(R"({"q":"say \"hi\""})"), "{\r\nq:say \\hi\\\r\n  }");
}
