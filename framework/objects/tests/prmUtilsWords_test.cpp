#include "framework/objects/prmUtilsWords.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace prmUtils;

namespace {

Currency C(const char* text) {
    return rtl::StrToCurr(text);
}

TNumToTextData English(const char* number, const char* currency = "Dollar", const char* fraction = "Cent",
                       Integer fractionSize = 2) {
    TNumToTextData data;
    data.Number = C(number);
    data.CurrencyName = currency;
    data.CurrencyFractionName = fraction;
    data.FractionSize = fractionSize;
    data.NumToWords = NumToWords_Static();
    return data;
}

// Puts a function into the slot for one test and the start-up one back after it.
class SlotGuard {
public:
    explicit SlotGuard(TNumToTextProc proc) { RegisterNumToText(proc); }
    ~SlotGuard() { RegisterNumToText(LanguageNumToText); }
};

} // namespace

TEST(prmUtilsWords, EnglishWordsOfTheIntegerPart) {
    struct Case {
        const char* number;
        const char* text;
    };
    const Case cases[] = {
        {"0", "Zero  Dollar"},
        {"7", "Seven  Dollar"},
        {"10", "Ten  Dollar"},
        {"15", "Fifteen  Dollar"},
        {"20", "Twenty  Dollar"},
        {"99", "Ninty Nine  Dollar"},
        {"100", "One Hundred  Dollar"},
        {"110", "One Hundred Ten  Dollar"},
        {"1000", "One Thousand  Dollar"},
        {"1015", "One Thousand Fifteen  Dollar"},
        {"10000", "Ten Thousand  Dollar"},
        {"100000", "One Hundred Thousand  Dollar"},
        {"1000000", "One Million  Dollar"},
        {"1000001", "One Million One  Dollar"},
        {"2000300", "Two Million Three Hundred  Dollar"},
        {"12345678", "Twelve Million Three Hundred Forty Five Thousand Six Hundred Seventy Eight  Dollar"},
        {"999999999",
         "Nine Hundred Ninty Nine Million Nine Hundred Ninty Nine Thousand Nine Hundred Ninty Nine  Dollar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(EnglishNumToWords(English(c.number)), c.text);
    }
}

TEST(prmUtilsWords, EnglishFractionDoubleBlanksAsTheTableGives) {
    EXPECT_EQ(EnglishNumToWords(English("1015.5")), "One Thousand Fifteen  Dollar and Fifty  Cent");
    EXPECT_EQ(EnglishNumToWords(English("0.05")), "Zero  Dollar and Five  Cent");
    EXPECT_EQ(EnglishNumToWords(English("1.125")), "One  Dollar and Twelve  Cent"); // 12.5 cents, halves to even
    EXPECT_EQ(EnglishNumToWords(English("1.135")), "One  Dollar and Fourteen  Cent");
    EXPECT_EQ(EnglishNumToWords(English("3.5", "Dinar", "Fils", 3)), "Three  Dinar and Five Hundred  Fils");
    EXPECT_EQ(EnglishNumToWords(English("2.0001", "Dinar", "", 4)), "Two  Dinar and One  ");
    EXPECT_EQ(EnglishNumToWords(English("2.5", "A", "B", 14)), "Two  A and Fifty Million Million  B");
    EXPECT_THROW((void)EnglishNumToWords(English("2.5", "A", "B", 15)), EArgumentOutOfRangeException);
    EXPECT_EQ(EnglishNumToWords(English("2.5", "A", "B", 0)), "Two  A and Zero  B"); // a half rounds to even
    EXPECT_EQ(EnglishNumToWords(English("2", "A", "B", 15)), "Two  A"); // no fraction, no fraction size needed
}

TEST(prmUtilsWords, EnglishFromAThousandMillionOn) {
    // The table's last word is Million: larger amounts count millions, and
    // amounts past 2^31 keep every digit.
    struct Case {
        const char* number;
        const char* text;
    };
    const Case cases[] = {
        {"1000000000", "One Thousand Million  Dollar"},
        {"2147483648", "Two Thousand One Hundred Forty Seven Million Four Hundred Eighty Three Thousand Six Hundred "
                       "Forty Eight  Dollar"},
        {"1000000015", "One Thousand Million Fifteen  Dollar"},
        {"999999999999", "Nine Hundred Ninty Nine Thousand Nine Hundred Ninty Nine Million Nine Hundred Ninty Nine "
                         "Thousand Nine Hundred Ninty Nine  Dollar"},
        {"1000000000000", "One Million Million  Dollar"},
        {"922337203685477.58", "Nine Hundred Twenty Two Million Three Hundred Thirty Seven Thousand Two Hundred "
                               "Three Million Six Hundred Eighty Five Thousand Four Hundred Seventy Seven  Dollar "
                               "and Fifty Eight  Cent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(EnglishNumToWords(English(c.number)), c.text);
    }
    EXPECT_THROW((void)EnglishNumToWords(English("-1")), EConvertError);
}

TEST(prmUtilsWords, EnglishWordsComeFromTheCallersTable) {
    TNumToWords_Static turkish;
    turkish.ones = {"Sıfır", "Bir", "İki", "Üç", "Dört", "Beş", "Altı", "Yedi", "Sekiz", "Dokuz"};
    turkish.teens = {"On",     "On Bir",  "On İki",  "On Üç",    "On Dört",
                     "On Beş", "On Altı", "On Yedi", "On Sekiz", "On Dokuz"};
    turkish.tens = {"", "On", "Yirmi", "Otuz", "Kırk", "Elli", "Altmış", "Yetmiş", "Seksen", "Doksan"};
    turkish.thousands = {"", "Bin", "Milyon"};
    turkish.HundredText = "Yüz";
    turkish.AndText = "ve";
    TNumToTextData data = English("1101.25", "Lira", "Kuruş");
    data.NumToWords = turkish;
    EXPECT_EQ(EnglishNumToWords(data), "Bir Bin Bir Yüz Bir  Lira ve Yirmi Beş  Kuruş");
}

TEST(prmUtilsWords, NumToTextGoesThroughTheSlot) {
    std::string text;
    // The slot holds the language function from start-up.
    EXPECT_TRUE(NumToText(C("1015.5"), "Dollar", "Cent", 2, false, false, NumToWords_Static(), text));
    EXPECT_EQ(text, "One Thousand Fifteen  Dollar and Fifty  Cent");
    EXPECT_TRUE(NumToText(C("12.5"), "ريال", "هللة", 2, false, true, NumToWords_Static(), text));
    EXPECT_EQ(text, "اثنا عشر ريال و خمسون هللة");
    EXPECT_TRUE(NumToText(C("11"), "ليرة", "", 2, true, true, NumToWords_Static(), text));
    EXPECT_EQ(text, "إحدى عشرة ليرة");
    // A zero amount with empty names still writes the zero word in Arabic.
    EXPECT_TRUE(NumToText(C("0"), "", "", 2, false, true, NumToWords_Static(), text));
    EXPECT_EQ(text, " صفر");
}

TEST(prmUtilsWords, NumToTextEmptyAndReplacedSlot) {
    std::string text = "old";
    {
        SlotGuard guard(nullptr);
        EXPECT_FALSE(NumToText(C("1"), "Dollar", "Cent", 2, false, false, NumToWords_Static(), text));
        EXPECT_EQ(text, "not supported yet");
    }
    {
        // A module's own function gets every argument, the table copied in.
        SlotGuard guard([](const TNumToTextData& data, std::string& out) {
            out = rtl::CurrToStr(data.Number) + "|" + data.CurrencyName + "|" + data.CurrencyFractionName + "|" +
                  std::to_string(data.FractionSize) + "|" + (data.Gender ? "f" : "m") + "|" +
                  (data.RightToLeft ? "rtl" : "ltr") + "|" + data.NumToWords.HundredText;
            return false;
        });
        EXPECT_FALSE(NumToText(C("3.25"), "A", "B", 3, true, true, NumToWords_Static(), text));
        EXPECT_EQ(text, "3.25|A|B|3|f|rtl|Hundred");
    }
    EXPECT_TRUE(NumToText(C("1"), "Dollar", "Cent", 2, false, false, NumToWords_Static(), text));
    EXPECT_EQ(text, "One  Dollar");
}

TEST(prmUtilsWords, ArabicRefusalReachesTheCaller) {
    std::string text;
    EXPECT_THROW((void)NumToText(C("1000000000000"), "ريال", "هللة", 2, false, true, NumToWords_Static(), text),
                 EConvertError);
}
