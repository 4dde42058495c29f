/*
 * Pins down the arithmetic, comparison and JSON text of a balance with separate debit, credit and
 * hold amounts, then the lookups and conversions of a currency table. Small builders turn literal
 * texts into amounts, balances and table entries, and one comparer checks the four amounts of a
 * balance, so each test reads as input and expected result. Tests share no state. Amounts are
 * compared exactly, down to the fourth decimal.
 */
#include "framework/params/pmpClasses.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as text so that a value such as 922337203685477.5807 reaches the test without
// passing through a double, which could not hold all its digits.
Currency C(const char* Text) {
    return rtl::StrToCurr(Text);
}

// The constructor is given debit and credit only; the holds start from zero and are added through
// IncHold.
TBalance Balance(const char* Debit, const char* Credit, const char* HoldDebit = "0", const char* HoldCredit = "0") {
    TBalance balance(C(Debit), C(Credit));
    balance.IncHold(C(HoldDebit), C(HoldCredit));
    return balance;
}

// Compares member by member, so a failure names the amount that differs. Hit is not compared; a
// test that cares about it has to check it itself.
void ExpectBalance(const TBalance& Actual, const TBalance& Expected) {
    EXPECT_EQ(Actual.Debit, Expected.Debit);
    EXPECT_EQ(Actual.Credit, Expected.Credit);
    EXPECT_EQ(Actual.HoldDebit, Expected.HoldDebit);
    EXPECT_EQ(Actual.HoldCredit, Expected.HoldCredit);
}

TEST(pmpClassesBalance, ValueSplitsIntoDebitOrCredit) {
    // The sign picks the side: -150 is stored as a credit of 150 with a debit of 0, and GetValue
    // gives debit minus credit again.
    const TBalance credit(C("-150"));
    EXPECT_EQ(credit.Debit, Currency());
    EXPECT_EQ(credit.Credit, C("150"));
    EXPECT_EQ(credit.GetValue(), C("-150"));
    EXPECT_EQ(credit.GetType(), btCredit);
    EXPECT_TRUE(credit.IsCredit());
    EXPECT_FALSE(credit.IsDebit());
    // The argument decides what a balance lying on the other side answers. This credit balance
    // read as a debit gives 0 with btNone, but its signed value -150 with btDebit.
    EXPECT_EQ(credit.AsCreditValue(btNone), C("150"));
    EXPECT_EQ(credit.AsDebitValue(btNone), Currency());
    EXPECT_EQ(credit.AsDebitValue(btDebit), C("-150"));
    EXPECT_EQ(credit.AbsValue(), C("150"));

    TBalance debit = Balance("0", "0", "3", "1");
    debit.SetValue(C("20"));
    ExpectBalance(debit, Balance("20", "0", "3", "1")); // holds unchanged
    EXPECT_EQ(debit.GetType(), btDebit);
    EXPECT_EQ(TBalance().GetType(), btNone);
}

TEST(pmpClassesBalance, EmptyAndZeroDiffer) {
    struct Case {
        const char* Debit;
        const char* Credit;
        bool Empty;
        bool Zero;
    };
    // Empty means that both sides are 0, zero that two non-zero sides cancel out. 0/0 is therefore
    // empty but not zero, and 40/40 zero but not empty, so neither test alone finds every balance
    // with a net of 0.
    const Case cases[] = {{"0", "0", true, false}, {"40", "40", false, true}, {"40", "0", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Debit) + "/" + c.Credit);
        const TBalance balance = Balance(c.Debit, c.Credit);
        EXPECT_EQ(balance.IsEmpty(), c.Empty);
        EXPECT_EQ(balance.IsZero(), c.Zero);
    }
}

TEST(pmpClassesBalance, Arithmetic) {
    const TBalance a = Balance("10", "0", "3", "0");
    const TBalance b = Balance("0", "4", "0", "1");
    ExpectBalance(a + b, Balance("10", "4", "3", "1"));
    // Subtraction is not the mirror of addition: a + b sums the holds to 3 and 1, while a - b
    // leaves both at 0. The credit becomes 0 - 4 = -4 and does not move over to the debit.
    ExpectBalance(a - b, Balance("10", "-4"));
    // Negation swaps debit and credit but leaves the holds on their own sides.
    ExpectBalance(-b, Balance("4", "0", "0", "1"));

    // Holds reduce their own side first: debit 100 - 20 = 80, credit 30 - 5 = 25, and the
    // available balance is 80 - 25 = 55. The hold balance is 20 - 5 = 15.
    EXPECT_EQ(Balance("100", "30", "20", "5").AvailableBalance(), C("55"));
    EXPECT_EQ(Balance("100", "30", "20", "5").AvailableDebit(), C("80"));
    EXPECT_EQ(Balance("100", "30", "20", "5").AvailableCredit(), C("25"));
    EXPECT_EQ(Balance("100", "30", "20", "5").HoldBalance(), C("15"));

    TBalance running = Balance("7", "2");
    running.Inc(Currency());
    ExpectBalance(running, Balance("7", "2"));
    // A single amount goes to the side its sign names: -5 raises the credit from 2 to 7 and leaves
    // the debit alone.
    running.Inc(C("-5"));
    ExpectBalance(running, Balance("7", "7"));
    running.Inc(C("0.0001"));
    ExpectBalance(running, Balance("7.0001", "7"));
    running.Inc(Balance("1", "2", "9", "9")); // holds not added
    ExpectBalance(running, Balance("8.0001", "9"));
    running.Dec(Balance("1", "2"));
    ExpectBalance(running, Balance("7.0001", "7"));
    // Sub works on the net value of its argument, where Dec works side by side. 0/3 has the net
    // -3, which is returned; taking -3 away adds 3 to the debit, so 7.0001 becomes 10.0001 and the
    // credit stays 7.
    EXPECT_EQ(running.Sub(Balance("0", "3")), C("-3"));
    ExpectBalance(running, Balance("10.0001", "7"));

    running.Hit = 4;
    running.Clear();
    ExpectBalance(running, TBalance());
    EXPECT_EQ(running.Hit, 0);
}

TEST(pmpClassesBalance, ComparesWithAmounts) {
    // Comparisons use the net value, here 10 - 4 = 6.
    const TBalance balance = Balance("10", "4");
    EXPECT_TRUE(balance > C("5"));
    EXPECT_TRUE(balance >= C("6"));
    EXPECT_TRUE(balance < C("7"));
    EXPECT_TRUE(balance <= C("6"));
    EXPECT_TRUE(balance != C("5"));
    EXPECT_FALSE(balance != C("6"));
    EXPECT_EQ(static_cast<Currency>(balance), C("6"));
}

TEST(pmpClassesBalance, JsonTextLeavesOutZerosAndIsExact) {
    EXPECT_EQ(TBalance().ToString(), "{}");
    EXPECT_EQ(Balance("12.5", "0").ToString(), R"({"Debit":12.5})");
    EXPECT_EQ(Balance("1", "2", "0.0001", "-3").ToString(),
              R"({"Debit":1,"Credit":2,"HoldDebit":0.0001,"HoldCredit":-3})");

    // The extremes of Currency survive the text both ways.
    TBalance extreme(Currency::MaxValue(), Currency::MinValue());
    // The smallest Currency ends in 5808, one step further from zero than the largest, so its
    // digits have no positive counterpart.
    extreme.IncHold(C("0.0001"), C("-922337203685477.5807"));
    const std::string text = extreme.ToString();
    EXPECT_EQ(text, R"({"Debit":922337203685477.5807,"Credit":-922337203685477.5808,)"
                    R"("HoldDebit":0.0001,"HoldCredit":-922337203685477.5807})");
    ExpectBalance(TBalance::FromString(text), extreme);
    EXPECT_EQ(static_cast<std::string>(extreme), text);
}

TEST(pmpClassesBalance, ReadingTextThatIsNoObjectGivesTheEmptyBalance) {
    // Broken text and valid JSON of another kind end alike, in an empty balance and without an
    // exception.
    for (const char* text : {"", "[1]", "12", "{", "not json", "{\"Debit\":"}) {
        SCOPED_TRACE(text);
        ExpectBalance(TBalance::FromString(text), TBalance());
    }
    // Missing members are 0; other members are ignored; names are exact.
    ExpectBalance(TBalance::FromString(R"({"Credit": 3.25, "Other": 9, "debit": 4})"), Balance("0", "3.25"));
}

TEST(pmpClassesBalance, BalancesTravelInsideParameterBags) {
    TManagedParams params;
    params.GetData("b").SetAsBalance(Balance("5", "1.5", "2"));
    EXPECT_EQ(params.Find("b").AsString(), R"({"Debit":5,"Credit":1.5,"HoldDebit":2})");
    ExpectBalance(params.Find("b").AsBalance(), Balance("5", "1.5", "2"));
    params.GetData("b").SetAsString("oops");
    ExpectBalance(params.Find("b").AsBalance(), TBalance());
}

TEST(pmpClassesBalance, CurrencyCutsToTwoDecimals) {
    struct Case {
        const char* Amount;
        const char* Cut;
    };
    // The cut goes towards zero and never rounds: -12.3456 gives -12.34, 1.005 gives 1 and -0.0099
    // gives 0.
    const Case cases[] = {{"12.3456", "12.34"},
                          {"-12.3456", "-12.34"},
                          {"0.29", "0.29"},
                          {"0.57", "0.57"},
                          {"1.005", "1"},
                          {"-0.0099", "0"},
                          {"922337203685477.5807", "922337203685477.58"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Amount);
        EXPECT_EQ(pmpClasses::CurrencyAsRate(C(c.Amount)), C(c.Cut));
        // The second name cuts exactly too (a floating-point cut lost a cent
        // on 0.29 and 0.57).
        EXPECT_EQ(pmpClasses::CurrencyAsRate2(C(c.Amount)), C(c.Cut));
    }
}

TEST(pmpClassesBalance, CurrencySigns) {
    struct Case {
        const char* Code;
        Integer Char;
    };
    // Case and surrounding spaces do not matter. An unknown code, or one that is not three letters
    // long, gives 0. The numbers are Unicode code points, such as 36 for the dollar sign and 8364
    // for the euro sign.
    const Case cases[] = {{"usd", 36}, {" USD ", 36}, {"EUR", 8364}, {"SAR", 8385}, {"JPY", 165},
                          {"XXX", 0},  {"US", 0},     {"USDX", 0},   {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        TCurInf currency;
        currency.Code = c.Code;
        EXPECT_EQ(currency.CurChar(), c.Char);
    }
    TCurInf currency;
    // Two decimals apply as long as Len has not been set.
    EXPECT_EQ(currency.CurLen(), 2);
    currency.Len = 3;
    EXPECT_EQ(currency.CurLen(), 3);
}

TCurInf Currency_(Integer Id, const char* Code, double Equ) {
    TCurInf currency;
    currency.ID = Id;
    currency.Code = Code;
    currency.Equ = Equ;
    return currency;
}

TEST(pmpClassesBalance, CurrencyTableLookups) {
    const TCurInfArray table{Currency_(0, "", 0), Currency_(1, "SAR", 3.75), Currency_(2, "USD", 1)};
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Lookup(0).Code, "USD"); // the base currency
    EXPECT_EQ(table.Lookup(1).Code, "SAR");
    EXPECT_EQ(table.Lookup(3).Code, "");
    EXPECT_EQ(table.Lookup(-1).Code, "");
    // Id 0 asks for the entry whose Equ is 1, not for the one with ID 0. Here no entry has that
    // rate, so an entry with an empty code comes back.
    const TCurInfArray noBase{Currency_(0, "", 2)};
    EXPECT_EQ(noBase.Lookup(0).Code, "");
    // A missing entry and a rate of 0 both answer 1, so multiplying or dividing by the result
    // leaves an amount unchanged.
    EXPECT_EQ(table.LookupEqu(0), 1);
    EXPECT_EQ(table.LookupEqu(1), 3.75);
    EXPECT_EQ(table.LookupEqu(5), 1);
    const TCurInfArray unset{Currency_(0, "", 0), Currency_(1, "X", 0)};
    EXPECT_EQ(unset.LookupEqu(1), 1);
}

TEST(pmpClassesBalance, Exchange) {
    const TCurInfArray table{Currency_(0, "", 0), Currency_(1, "SAR", 3.75), Currency_(2, "USD", 1)};
    struct Case {
        const char* Amount;
        Integer From;
        Integer To;
        double Rate;
        double Result;
    };
    // The amount is multiplied by the rate of From and divided by Rate, or by the rate of To when
    // Rate is 0: 100 * 3.75 / 2 = 187.5 for 1 to 2 at rate 2. An unknown From counts as 1. An
    // unknown To without a Rate gives the amount back as it was, so 1 to 3 stays 100 and does not
    // become 375.
    const Case cases[] = {
        {"100", 1, 1, 0, 100},
        {"100", 0, 2, 4, 25},
        {"100", 1, 2, 0, 375},
        {"100", 1, 3, 0, 100},
        {"100", 2, 1, 0, 100.0 / 3.75},
        {"100", 1, 2, 2, 187.5},
        {"100", 3, 1, 0.5, 200},
        // the amount enters exactly: 0.1 is not rounded before the product
        {"0.1", 1, 2, 0, 0.375},
        {"92233720368547.7580", 2, 2, 0, 92233720368547.758},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Amount << " " << c.From << "->" << c.To << " rate " << c.Rate);
        EXPECT_EQ(table.Exchange(C(c.Amount), c.From, c.To, c.Rate), c.Result);
    }
    const TCurInfArray single{Currency_(0, "USD", 1)};
    EXPECT_EQ(single.Exchange(C("42"), 0, 0), 42);
    EXPECT_EQ(single.Exchange(C("42"), 1, 2), 42);
}

} // namespace
