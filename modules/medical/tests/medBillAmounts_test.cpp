// The amounts of a medical service bill kept in step, case by case: what a
// user typed, what follows from it, and the sum of a total formula taxed
// after its discount as a typed sum is.

#include "modules/medical/medBillAmounts.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Currency C(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

std::string Text(Currency vValue) {
    return rtl::FormatCurr("0.0000", vValue, rtl::InvariantFormatSettings());
}

struct TAmountsCase {
    const char* Name;
    TmedBillAmounts::TChanged Changed;
    // Before: quantity, price, sum, discount rate, discount, tax rate, tax.
    const char *Qnt, *Price, *PreTotal, *DiscountRate, *Discount, *TaxRate;
    // After: price, sum, discount rate, discount, tax, total.
    const char *WantPrice, *WantPreTotal, *WantDiscountRate, *WantDiscount, *WantTax, *WantTotal;
};

const TAmountsCase cAmounts[] = {
    {"price and quantity with both rates", TmedBillAmounts::bacQnt, "2", "150", "0", "10", "0", "15", "150", "300",
     "10", "30", "40.5", "310.5"},
    {"a typed discount without a rate derives the rate", TmedBillAmounts::bacDiscount, "1", "200", "200", "0", "25",
     "0", "200", "200", "12.5", "25", "0", "175"},
    {"a set rate overwrites a typed discount", TmedBillAmounts::bacDiscount, "1", "200", "200", "10", "25", "0",
     "200", "200", "10", "20", "0", "180"},
    {"a rate cleared takes its discount off", TmedBillAmounts::bacDiscountRate, "1", "200", "200", "0", "20", "15",
     "200", "200", "0", "0", "30", "230"},
    {"a typed sum over three keeps the sum", TmedBillAmounts::bacPreTotal, "3", "0", "100", "0", "0", "0", "33.3333",
     "100", "0", "0", "0", "100"},
    {"a typed sum at quantity 0 leaves the price and takes price x 0", TmedBillAmounts::bacPreTotal, "0", "40", "90",
     "0", "0", "0", "40", "0", "0", "0", "0", "0"},
    {"the tax on the sum after the discount", TmedBillAmounts::bacPrice, "1", "200", "0", "10", "0", "15", "200",
     "200", "10", "20", "27", "207"},
    {"money at the edge of the range", TmedBillAmounts::bacPrice, "1", "90000000000000", "0", "0", "0", "0",
     "90000000000000", "90000000000000", "0", "0", "0", "90000000000000"},
};

TEST(medBillAmounts, EachChangeBringsTheOtherAmountsInStep) {
    for (const TAmountsCase& c : cAmounts) {
        SCOPED_TRACE(c.Name);
        TmedBillAmounts amounts;
        amounts.Qnt = C(c.Qnt);
        amounts.Price = C(c.Price);
        amounts.PreTotal = C(c.PreTotal);
        amounts.DiscountRate = C(c.DiscountRate);
        amounts.Discount = C(c.Discount);
        amounts.TaxRate = C(c.TaxRate);
        amounts.Recalc(c.Changed);
        EXPECT_EQ(Text(amounts.Price), Text(C(c.WantPrice)));
        EXPECT_EQ(Text(amounts.PreTotal), Text(C(c.WantPreTotal)));
        EXPECT_EQ(Text(amounts.DiscountRate), Text(C(c.WantDiscountRate)));
        EXPECT_EQ(Text(amounts.Discount), Text(C(c.WantDiscount)));
        EXPECT_EQ(Text(amounts.Tax), Text(C(c.WantTax)));
        EXPECT_EQ(Text(amounts.Total), Text(C(c.WantTotal)));
    }
}

// A service whose sum comes from its total formula is taxed on the same base as a typed sum.
TEST(medBillAmounts, ATotalFormulasSumIsTaxedAfterItsDiscount) {
    TmedBillAmounts formula;
    formula.Qnt = C("2");
    formula.DiscountRate = C("10");
    formula.TaxRate = C("15");
    formula.ApplyTotalFormula(C("300"));
    TmedBillAmounts typed = formula;
    typed.PreTotal = C("300");
    typed.Recalc(TmedBillAmounts::bacPreTotal);
    EXPECT_EQ(Text(formula.Price), "150.0000");
    EXPECT_EQ(Text(formula.Discount), "30.0000");
    EXPECT_EQ(Text(formula.Tax), "40.5000");
    EXPECT_EQ(Text(formula.Total), "310.5000");
    EXPECT_EQ(Text(typed.Tax), Text(formula.Tax));
    EXPECT_EQ(Text(typed.Total), Text(formula.Total));
}

} // namespace
