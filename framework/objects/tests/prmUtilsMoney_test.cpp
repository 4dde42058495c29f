#include "framework/objects/prmUtilsMoney.h"

#include "platform/rtl/rtlExceptions.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedFormatSettings.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace prmUtils;

namespace {

Currency C(const char* text) {
    return rtl::StrToCurr(text);
}

TDateTime D(Word year, Word month, Word day) {
    return rtl::EncodeDate(year, month, day);
}

// Every test starts from the settings a process starts with and leaves them so.
class prmUtilsMoneyTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        FinanceFormat = cfkNormal;
        DefaultFormat.clear();
        MoneyFormat.clear();
        QuantityFormat.clear();
        CustomDebit.clear();
        CustomCredit.clear();
        Currencies.clear();
    }

    static TCurInf Record(Integer id, const char* name, const char* code, const char* part, Integer len = 0) {
        TCurInf currency;
        currency.ID = id;
        currency.Name = name;
        currency.Code = code;
        currency.Part = part;
        currency.Len = len;
        return currency;
    }

    // The table the accounting module fills: 0 the base, 1 riyal, 2 dollar, 3 dinar.
    static void FillCurrencies() {
        Currencies = {TCurInf{}, Record(1, "ريال", "SAR", "هللة"), Record(2, "Dollar", "USD", "Cent"),
                      Record(3, "Dinar", "KWD", "Fils", 3)};
    }
};

} // namespace

TEST_F(prmUtilsMoneyTest, CurrToFinanceStyles) {
    MoneyFormat = "#,##0.00";
    CustomDebit = "Dr";
    CustomCredit = "Cr";
    struct Case {
        TFinanceFormat style;
        const char* amount;
        const char* suffix;
        const char* text;
    };
    const Case cases[] = {
        {cfkBracket, "-1234.5", "SAR", "(1,234.50) SAR"},
        {cfkBracket, "1234.5", "SAR", "1,234.50 SAR"},
        {cfkBracket, "0", "SAR", "0 SAR"},
        {cfkBracket, "-0.5", "", "(0.50)"},
        {cfkNormal, "-1234.5", "SAR", "-1,234.50 SAR"},
        {cfkNormal, "0", "SAR", "0.00 SAR"}, // a mask writes zero too
        {cfkWords, "1234.5", "SAR", "1,234.50 SAR Dr"},
        {cfkWords, "-1234.5", "SAR", "1,234.50 SAR Cr"},
        {cfkWords, "0", "SAR", "0 SAR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.amount);
        FinanceFormat = c.style;
        EXPECT_EQ(CurrToFinance(C(c.amount), c.suffix), c.text);
    }
    MoneyFormat.clear();
    FinanceFormat = cfkNormal;
    EXPECT_EQ(CurrToFinance(C("0"), "SAR"), "0 SAR");
    EXPECT_EQ(CurrToFinance(C("-12.5")), "-12.5");
}

TEST_F(prmUtilsMoneyTest, MasksWriteTheExactAmount) {
    MoneyFormat = "#,##0.00";
    QuantityFormat = "0.###";
    // Past 2^53 a double has lost the last digits; the amount has not.
    EXPECT_EQ(MoneyToStr(C("922337203685477.58")), "922,337,203,685,477.58");
    EXPECT_EQ(MoneyToStr(C("90071992547409.93")), "90,071,992,547,409.93");
    EXPECT_EQ(MoneyToStr(C("1.005")), "1.01"); // half away from zero on the exact digits
    EXPECT_EQ(QuantityToStr(C("2.5")), "2.5");
    EXPECT_EQ(QuantityToStr(C("3")), "3");
    EXPECT_EQ(MoneyToStrClear(C("0")), "");
    EXPECT_EQ(MoneyToStrClear(C("7")), "7.00");
    MoneyFormat = "#,##0.00;(#,##0.00);-";
    EXPECT_EQ(MoneyToStr(C("-5")), "(5.00)");
    EXPECT_EQ(MoneyToStr(C("0")), "-");
    MoneyFormat.clear();
    EXPECT_EQ(MoneyToStr(C("1234.5")), "1234.5");
}

TEST_F(prmUtilsMoneyTest, ReadingAmounts) {
    struct Case {
        const char* text;
        const char* amount;
    };
    const Case finance[] = {
        {"(1,234.50) SAR", "1234.5"},
        {"-12.5", "-12.5"},
        {"1.5E2", "150"},
        {"abc", "0"},
        {"1E", "0"},
        {"", "0"},
        {"1E400", "0"},
        {"12.3.4", "0"},
    };
    for (const Case& c : finance) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FinanceToCurr(c.text), C(c.amount));
    }
    EXPECT_EQ(StrToMoney("2*3+1.5"), C("7.5"));
    EXPECT_EQ(StrToMoney("nothing"), C("0"));
}

TEST_F(prmUtilsMoneyTest, RoundingRules) {
    struct Case {
        const char* amount;
        const char* rule;
        const char* result;
    };
    const Case cases[] = {
        {"12.34", "+0.5", "12.5"}, {"12.34", "-0.5", "12"},         {"12.34", "0.5", "12.5"},
        {"12.24", "0.5", "12"},    {"12.25", "0.5", "12.5"},        {"-12.34", "+0.5", "-12.5"},
        {"-12.34", "-0.5", "-12"}, {"-12.25", "0.5", "-12.5"},      {"12.34", "", "12.34"},
        {"12.34", "abc", "12.34"}, {"12.34", "0", "12.34"},         {"1234", "+100", "1300"},
        {"12", "+0.5", "12"},      {"0.00015", "0.0001", "0.0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.rule);
        EXPECT_EQ(prmRoundTo(C(c.amount), c.rule), C(c.result));
    }
}

TEST_F(prmUtilsMoneyTest, RoundingToAStep) {
    EXPECT_EQ(prmRoundTo(C("-12.34"), C("0.5"), rwPlus), C("-12.5"));
    EXPECT_EQ(prmRoundTo(C("-12.34"), C("0.5"), rwMinus), C("-12"));
    EXPECT_EQ(prmRoundTo(C("12.34"), C("0"), rwPlus), C("12.34"));
    EXPECT_EQ(prmRoundTo(C("12.34"), C("-0.5"), rwPlus), C("12.5")); // the step's size counts
    // Exact at the top of the range, and a clear overflow past it.
    EXPECT_EQ(prmRoundTo(Currency::MaxValue(), C("0.01"), rwMinus), C("922337203685477.58"));
    EXPECT_THROW((void)prmRoundTo(Currency::MaxValue(), C("1"), rwPlus), EOverflow);
}

TEST_F(prmUtilsMoneyTest, FormatFileSize) {
    struct Case {
        Int64 size;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {-5, ""},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741824, "1.00 GB"},
        {5368709120, "5.00 GB"},
    };
    kvtest::ScopedFormatSettings settings(rtl::InvariantFormatSettings()); // the client's "." decimal point
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FormatFileSize(c.size), c.text);
    }
}

TEST_F(prmUtilsMoneyTest, CurrToFormatKinds) {
    FillCurrencies();
    DefaultFormat = "0.00";
    MoneyFormat = "#,##0.00";
    QuantityFormat = "0.###";
    FinanceFormat = cfkBracket;
    struct Case {
        TCurrencyFormat format;
        const char* amount;
        const char* text;
    };
    const Case cases[] = {
        {cfDefault, "1234.5", "1234.50"},     {cfMoney, "1234.5", "1,234.50"}, {cfQuantity, "1.25", "1.25"},
        {cfFinance, "-1234.5", "(1,234.50)"}, {cfPeriod, "1.5", "01:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(CurrToFormat(c.format, C(c.amount)), c.text);
    }
    DefaultFormat.clear();
    EXPECT_EQ(CurrToFormat(cfDefault, C("1234.5")), "1234.5");

    TFormatCurrencyData data;
    data.ID = 2;
    data.Value = C("-1234.5");
    data.Flags = TCurrFormatFlags{cffAddCurrCode, cffAddCurrChar};
    data.Format = cfMoney;
    EXPECT_EQ(CurrToFormat(data), "-1,234.50 USD $");
    data.Format = cfCustom;
    data.CustomFormat = "0.0";
    EXPECT_EQ(CurrToFormat(data), "-1234.5 USD $");
    data.CustomFormat.clear();
    EXPECT_EQ(CurrToFormat(data), "-1234.5 USD $");
    data.ID = 1;
    EXPECT_EQ(CurrToFormat(data), "-1234.5 SAR \u20C1");
    // The dinar has no sign: nothing is added for it.
    data.ID = 3;
    EXPECT_EQ(CurrToFormat(data), "-1234.5 KWD");
}

TEST_F(prmUtilsMoneyTest, CurrToFormatFigure) {
    FillCurrencies();
    TFormatCurrencyData data;
    data.Format = cfFigure;
    data.NumToWords = NumToWords_Static();
    data.Flags = TCurrFormatFlags{cffAddCurrName};
    data.ID = 2;
    data.Value = C("-1015.499"); // rounded to the currency's two decimals, sign dropped
    EXPECT_EQ(CurrToFormat(data), "One Thousand Fifteen  Dollar and Fifty  Cent");
    data.ID = 3;
    data.Value = C("7.5");
    EXPECT_EQ(CurrToFormat(data), "Seven  Dinar and Five Hundred  Fils");
    data.ID = 1;
    data.Value = C("12.5");
    data.Flags = TCurrFormatFlags{cffAddCurrName, cffRightToLeft, cffAddCurrCode};
    EXPECT_EQ(CurrToFormat(data), "اثنا عشر ريال و خمسون هللة SAR");
    data.Flags = TCurrFormatFlags{cffRightToLeft};
    EXPECT_EQ(CurrToFormat(data), "اثنا عشر و خمسون"); // names cleared without cffAddCurrName
}

TEST_F(prmUtilsMoneyTest, CurrToFormatFigureInTurkish) {
    TFormatCurrencyData data;
    data.Format = cfFigure;
    data.NumToWords.ones = {"Sıfır", "Bir", "İki", "Üç", "Dört", "Beş", "Altı", "Yedi", "Sekiz", "Dokuz"};
    data.NumToWords.teens = {"On",     "On Bir",  "On İki",  "On Üç",    "On Dört",
                             "On Beş", "On Altı", "On Yedi", "On Sekiz", "On Dokuz"};
    data.NumToWords.tens = {"", "On", "Yirmi", "Otuz", "Kırk", "Elli", "Altmış", "Yetmiş", "Seksen", "Doksan"};
    data.NumToWords.thousands = {"", "Bin", "Milyon"};
    data.NumToWords.HundredText = "Yüz";
    data.NumToWords.AndText = "ve";
    struct Case {
        const char* amount;
        const char* text;
    };
    const Case cases[] = {
        {"101000", "Yüz Bir Bin  "}, {"1000", "Bin  "},         {"100", "Yüz  "},
        {"1100", "Bin Yüz  "},       {"2100", "İki Bin Yüz  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        data.Value = C(c.amount);
        EXPECT_EQ(CurrToFormat(data), c.text);
    }
}

TEST_F(prmUtilsMoneyTest, NameOfCurrency) {
    EXPECT_EQ(NameOfCurrency(1).Code, "");
    FillCurrencies();
    EXPECT_EQ(NameOfCurrency(0).Code, ""); // the default record even when the table has entries
    EXPECT_EQ(NameOfCurrency(1).Code, "SAR");
    EXPECT_EQ(NameOfCurrency(3).CurLen(), 3);
    EXPECT_EQ(NameOfCurrency(4).Code, "");
    EXPECT_EQ(NameOfCurrency(-1).Code, "");
}

TEST_F(prmUtilsMoneyTest, DateToAge) {
    struct Case {
        TDateTime birth;
        TDateTime reference;
        const char* age;
    };
    const Case cases[] = {
        {D(2000, 1, 10), D(2024, 3, 5), "24 Y 1 M 24 D"},
        {D(2000, 1, 10), D(2024, 3, 5) + 0.75, "24 Y 1 M 24 D"},
        {D(2023, 1, 31), D(2023, 3, 1), "0 Y 1 M 1 D"},  // from 28 February
        {D(2023, 12, 31), D(2024, 1, 1), "0 Y 0 M 1 D"}, // from December of the year before
        {D(2000, 1, 1), D(2024, 1, 1), "24 Y 0 M 0 D"},
        {D(2000, 5, 3), D(2000, 5, 20), "0 Y 0 M 17 D"},
        {D(2024, 1, 1), D(2024, 1, 1), ""},
        {D(2025, 1, 1), D(2024, 1, 1), ""},
        {TDateTime(0), D(2024, 1, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::DateToISO8601(c.birth) + " " + rtl::DateToISO8601(c.reference));
        EXPECT_EQ(DateToAge(c.birth, c.reference), c.age);
    }
}

TEST_F(prmUtilsMoneyTest, IsBirthday) {
    struct Case {
        TDateTime birth;
        TDateTime now;
        bool birthday;
    };
    const Case cases[] = {
        {D(2000, 2, 29), D(2023, 3, 1) + 0.5, true},   {D(2000, 2, 29), D(2024, 3, 1) + 0.5, false},
        {D(2000, 2, 29), D(2024, 2, 29) + 0.5, true},  {D(2000, 2, 29), D(2023, 2, 28) + 0.5, false},
        {D(1990, 7, 15), D(2024, 7, 15) + 0.1, true},  {D(1990, 7, 15), D(2024, 7, 16), false},
        {D(2030, 7, 15), D(2024, 7, 15) + 0.5, false}, // not born yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::DateToISO8601(c.birth) + " " + rtl::DateToISO8601(c.now));
        EXPECT_EQ(IsBirthday(c.birth, c.now), c.birthday);
    }
    EXPECT_FALSE(IsBirthday(rtl::IncDay(rtl::Now(), 1)));
}

TEST_F(prmUtilsMoneyTest, NowSTRWithEnDashes) {
    kvtest::ScopedFormatSettings settings;
    rtl::FormatSettings().TimeSeparator = ".";
    const std::string text = NowSTR();
    // yyyy–mm–dd hh:nn:ss, the en dash three bytes of UTF-8.
    const std::string pattern = "0000–00–00 00:00:00";
    ASSERT_EQ(text.size(), pattern.size()) << text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == '0')
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        else
            EXPECT_EQ(text[i], pattern[i]) << text;
    }
    EXPECT_EQ(text.find('-'), std::string::npos);
    EXPECT_EQ(text.substr(0, 4), std::to_string(rtl::YearOf(rtl::Now())));
}

TEST_F(prmUtilsMoneyTest, DayNames) {
    kvtest::ScopedFormatSettings settings(rtl::InvariantFormatSettings());
    EXPECT_EQ(MapLongDayNames(1), "Monday");
    EXPECT_EQ(MapLongDayNames(6), "Saturday");
    EXPECT_EQ(MapLongDayNames(7), "Sunday");
    EXPECT_EQ(MapLongDayNames(0), "");
    EXPECT_EQ(MapLongDayNames(8), "");
    rtl::FormatSettings().LongDayNames[1] = "الاثنين";
    EXPECT_EQ(MapLongDayNames(1), "الاثنين");
}

// The C library keeps the LOCPATH list that newlocale reads (its leak, not
// ours); the leak checker is told to pass over it.
static Integer FirstDayOfWeekUnderLocPath() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const Integer first = FirstDayOfWeek();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return first;
}

TEST_F(prmUtilsMoneyTest, FirstDayOfWeekFollowsTheLocale) {
    {
        kvtest::ScopedEnvironment all("LC_ALL", "C");
        EXPECT_EQ(FirstDayOfWeek(), 7);
    }
    if (!kvtest::HaveTool("localedef")) GTEST_SKIP() << "localedef is not installed";
    kvtest::TempDir dir;
    struct Case {
        const char* locale;
        Integer first;
    };
    const Case cases[] = {{"de_DE", 1}, {"en_US", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        int status = 0;
        kvtest::RunTool({"localedef", "-i", c.locale, "-f", "UTF-8", dir.File(std::string(c.locale) + ".UTF-8")},
                        status);
        ASSERT_EQ(status, 0);
        kvtest::ScopedEnvironment path("LOCPATH", dir.Path().string());
        kvtest::ScopedEnvironment all("LC_ALL", std::string(c.locale) + ".UTF-8");
        EXPECT_EQ(FirstDayOfWeekUnderLocPath(), c.first);
    }
}

TEST_F(prmUtilsMoneyTest, VariantConversions) {
    EXPECT_TRUE(VarToBoolean(Variant(true), Variant(false)));
    EXPECT_TRUE(VarToBoolean(Variant("x"), Variant(true)));
    EXPECT_FALSE(VarToBoolean(Variant("x"), Variant(1)));
    EXPECT_EQ(VarToInteger(Variant("12"), Variant(5)), 12);
    EXPECT_EQ(VarToInteger(Variant("x"), Variant(5)), 5);
    EXPECT_EQ(VarToInteger(Variant("x"), Variant("5")), 0);
    EXPECT_EQ(VarToInteger(Variant("x"), Variant::Null()), 0);
    EXPECT_EQ(VarToCurrency(Variant("x"), Variant(C("2.5"))), C("2.5"));
    EXPECT_EQ(VarToCurrency(Variant("x"), Variant(2.5)), C("0"));
    EXPECT_EQ(VarToCurrency(Variant("1.25"), Variant()), C("1.25"));
    EXPECT_EQ(VarToDatetime(Variant("x"), Variant(TDateTime(45000))).Value, 45000);
    EXPECT_EQ(VarToDatetime(Variant("x"), Variant(45000.0)).Value, 0);
}
