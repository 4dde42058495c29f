// Bill lines: their amounts at the points where money is rounded, the signs
// Fixup and SwapDebitCredit give for a bill's direction, the work factor and
// notes; the line list's totals over counted lines, the bill discount spread
// and the list operations.
#include "modules/stock/agent/stcClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The invariant settings keep "." as the decimal separator whatever the machine's locale, so the
// literals in the tables read the same everywhere.
Currency LineMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Four fixed places show every digit a Currency holds, so comparing the text also catches a
// difference of 0.0001 and expected values must be written with their trailing zeros.
std::string LineFourth(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4);
}

// A line of quantity, price, discount and tax.
TBtmBand PricedLine(const char* vQnt, double vPrice, double vDiscount = 0, const char* vTax = "0") {
    // The number given to Create is the element that TBtmBandList::BtmElements later reports. The
    // totals and discount tests don't depend on it, so one value serves all their lines.
    TBtmBand band = TBtmBand::Create(5);
    band.Qnt = LineMoney(vQnt);
    band.Price = vPrice;
    band.Discount = vDiscount;
    band.Tax = LineMoney(vTax);
    // With a unit size of 1 the base quantity Fixup stores equals the line quantity; tests of the
    // conversion set their own size afterwards.
    band.UntSize = 1;
    return band;
}

} // namespace

// The pre-tax amount is Qnt * Price - Discount + Increment, kept as an unrounded double; CurTotal
// adds the tax unless IgnoreTax is set and only then rounds to four places. With the surcharge: 3
// * 10 - 2 + 1.5 = 29.5, plus 4.2 gives 33.7. An outgoing line carries its minus on quantity,
// discount and tax alike: -2 * 12 + 1 = -23, and -2.3 more makes -25.3.
TEST(stcClassesLines, AmountsOfALine) {
    struct Case {
        const char* Name;
        const char* Qnt;
        double Price;
        double Discount;
        double Increment;
        const char* Tax;
        bool IgnoreTax;
        double PreTax;
        const char* Total;
    };
    // In the first tie 0.00005 + 0.0001 = 0.00015 rounds to the even 0.0002; rounding the pre-tax
    // amount first would give 0.0000 + 0.0001 = 0.0001.
    const Case cases[] = {
        {"the plain line", "3", 10, 2, 0, "4.2", false, 28, "32.2000"},
        {"tax ignored", "3", 10, 2, 0, "4.2", true, 28, "28.0000"},
        {"with a surcharge", "3", 10, 2, 1.5, "4.2", false, 29.5, "33.7000"},
        {"an outgoing line", "-2", 12, -1, 0, "-2.3", false, -23, "-25.3000"},
        // 0.00005 is a tie below the fourth place: the tax is added to the
        // raw pre-tax amount before the one rounding (ties to even).
        {"a tie after the tax", "1", 0.00005, 0, 0, "0.0001", false, 0.00005, "0.0002"},
        {"a tie without tax", "1", 0.00005, 0, 0, "0", false, 0.00005, "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBtmBand band = PricedLine(c.Qnt, c.Price, c.Discount, c.Tax);
        band.Increment = c.Increment;
        band.IgnoreTax = c.IgnoreTax;
        EXPECT_DOUBLE_EQ(band.CurPreTax(), c.PreTax);
        EXPECT_EQ(LineFourth(band.CurTotal()), c.Total);
        EXPECT_EQ(band.AbsCurTotal(), band.CurTotal().Abs());
        // An ignored tax counts as zero here too, so the taxless total below subtracts nothing and
        // equals the full total.
        EXPECT_EQ(band.AbsTax(), c.IgnoreTax ? Currency() : band.Tax.Abs());
        EXPECT_EQ(band.AbsCurTotalTaxless(), band.AbsCurTotal() - band.AbsTax());
    }
}

TEST(stcClassesLines, AmountsAtTheEdgesOfMoney) {
    // A quantity near the top of the money range at price 1 keeps every unit.
    TBtmBand band = PricedLine("0", 1);
    // FromRaw takes ten-thousandths, so this is 900,000,000,000,000 units, close to the limit of a
    // 64-bit integer. Dividing and multiplying by 10000 keeps the amount a whole number of units.
    band.Qnt = Currency::FromRaw(9'000'000'000'000'000'000LL / 10000 * 10000);
    EXPECT_EQ(band.CurTotal(), band.Qnt);
    // Beyond the range the conversion refuses rather than wrapping.
    band.Price = 10;
    // Ten times the quantity needs a raw value of 9e19, above the 64-bit maximum of about 9.22e18.
    EXPECT_THROW((void)band.CurTotal(), Exception);
}

// Fixup takes the absolute value of quantity, tax and discount separately, then negates all three
// only for direction -1. Mixed input shows this: -2 with tax 5 and direction 0 ends as 2 and 5, so
// 0 behaves like incoming. The base quantity, 2 * 12 = 24, goes to Credit when outgoing and to
// Debit otherwise.
TEST(stcClassesLines, FixupSignsTheLineForTheDirection) {
    struct Case {
        const char* Name;
        Integer Direction;
        const char* Qnt;
        const char* Tax;
        double Discount;
        const char* Debit;
        const char* Credit;
        const char* NewQnt;
        const char* NewTax;
        double NewDiscount;
    };
    const Case cases[] = {
        {"outgoing", -1, "2", "5", 1, "0.0000", "24.0000", "-2.0000", "-5.0000", -1},
        {"outgoing from negative input", -1, "-2", "-5", -1, "0.0000", "24.0000", "-2.0000", "-5.0000", -1},
        {"incoming", 1, "2", "5", 1, "24.0000", "0.0000", "2.0000", "5.0000", 1},
        {"incoming from negative input", 1, "-2", "-5", -1, "24.0000", "0.0000", "2.0000", "5.0000", 1},
        {"no direction", 0, "-2", "5", 1, "24.0000", "0.0000", "2.0000", "5.0000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBtmBand band = PricedLine(c.Qnt, 10, c.Discount, c.Tax);
        band.UntSize = 12;
        band.TaxRate = 7;
        // Both sides start at 99 to prove that Fixup overwrites the one and zeroes the other,
        // leaving no earlier amount behind.
        band.Credit = LineMoney("99");
        band.Debit = LineMoney("99");
        // The returned base quantity is unsigned: 24 for either direction.
        const Currency stored = band.Fixup(c.Direction);
        EXPECT_EQ(LineFourth(band.Debit), c.Debit);
        EXPECT_EQ(LineFourth(band.Credit), c.Credit);
        EXPECT_EQ(LineFourth(stored), "24.0000");
        EXPECT_EQ(LineFourth(band.Qnt), c.NewQnt);
        EXPECT_EQ(LineFourth(band.Tax), c.NewTax);
        EXPECT_DOUBLE_EQ(band.Discount, c.NewDiscount);
        EXPECT_DOUBLE_EQ(band.TaxRate, 7); // a rate already set is kept
        EXPECT_EQ(band.IsDebit(), c.Direction != -1);
    }
}

// A zero TaxRate is filled in as a percentage of the line's value: 30 / (2 * 100) * 100 = 15.
TEST(stcClassesLines, FixupTakesAMissingRateFromTheTax) {
    TBtmBand band = PricedLine("2", 100, 0, "30");
    band.Fixup(-1);
    EXPECT_DOUBLE_EQ(band.TaxRate, 15);

    // From the absolute values, whatever the signs given.
    TBtmBand negative = PricedLine("-2", 100, 0, "-30");
    negative.Fixup(1);
    EXPECT_DOUBLE_EQ(negative.TaxRate, 15);

    // Nothing to divide by: the rate stays 0.
    TBtmBand free = PricedLine("2", 0, 0, "30");
    free.Fixup(1);
    EXPECT_DOUBLE_EQ(free.TaxRate, 0);
}

TEST(stcClassesLines, FixupRoundsTheBaseQuantity) {
    TBtmBand band = PricedLine("1.5", 1);
    band.UntSize = 1.0 / 3; // 0.5 base units
    EXPECT_EQ(LineFourth(band.Fixup(1)), "0.5000");
    // 0.0001 * 0.5 = 0.00005 goes down to 0.0000, while 0.0003 * 0.5 = 0.00015 below goes up to
    // 0.0002. The pair is needed because a single tie can't tell rounding to even from always
    // rounding one way.
    band.Qnt = LineMoney("0.0001");
    band.UntSize = 0.5; // a tie at the fourth place goes to even
    EXPECT_EQ(LineFourth(band.Fixup(-1)), "0.0000");
    band.Qnt = LineMoney("0.0003");
    EXPECT_EQ(LineFourth(band.Fixup(-1)), "0.0002");
}

// The swap exchanges Debit with Credit and negates quantity and discount, but leaves tax and rate
// alone. It therefore differs from Fixup(-1), which would turn the tax into -5. A second swap
// restores the line.
TEST(stcClassesLines, SwapDebitCreditKeepsTheTax) {
    TBtmBand band = PricedLine("2", 10, 1, "5");
    band.UntSize = 12;
    band.TaxRate = 25;
    band.Fixup(1);
    band.SwapDebitCredit();
    EXPECT_EQ(LineFourth(band.Debit), "0.0000");
    EXPECT_EQ(LineFourth(band.Credit), "24.0000");
    EXPECT_EQ(LineFourth(band.Qnt), "-2.0000");
    EXPECT_DOUBLE_EQ(band.Discount, -1);
    EXPECT_EQ(LineFourth(band.Tax), "5.0000");
    EXPECT_DOUBLE_EQ(band.TaxRate, 25);
    band.SwapDebitCredit();
    EXPECT_EQ(LineFourth(band.Debit), "24.0000");
    EXPECT_EQ(LineFourth(band.Credit), "0.0000");
    EXPECT_EQ(LineFourth(band.Qnt), "2.0000");
}

// WorkFactor is the absolute Factor if that isn't zero, otherwise the absolute quantity, and 1
// when both are zero, so it is positive in all three cases.
TEST(stcClassesLines, WorkFactorAndNotes) {
    TBtmBand band = PricedLine("-3", 1);
    EXPECT_EQ(LineFourth(band.WorkFactor()), "3.0000");
    band.Factor = LineMoney("-2.5");
    EXPECT_EQ(LineFourth(band.WorkFactor()), "2.5000");
    band.Factor = Currency();
    band.Qnt = Currency();
    EXPECT_EQ(LineFourth(band.WorkFactor()), "1.0000");

    band.Note = "O'Hara";
    EXPECT_EQ(band.ElmNote(), "O'Hara");
    // The element name is appended in brackets only once it is set; before that the note stands
    // alone.
    band.ElmName = "سكر أبيض";
    EXPECT_EQ(band.ElmNote(), "O'Hara[سكر أبيض]");

    // 300 Arabic letters keep 255 characters, whole.
    std::string note;
    for (int i = 0; i < 300; ++i)
        note += "ب";
    band.Note = note;
    // substr counts bytes and each of these letters takes two in UTF-8, so 255 characters are 510
    // bytes. A cut at 255 bytes would split a letter.
    EXPECT_EQ(band.Note255(), note.substr(0, 255 * 2));
    band.Note = "short";
    EXPECT_EQ(band.Note255(), "short");
}

// Each counted line goes to debit or credit by the sign of its total: 32.2 + 5 = 37.2 against 2
// leaves 35.2. The Mat totals also drop the service line, giving 32.2 - 2 = 30.2.
TEST(stcClassesLines, TotalsCountTheLinesThatMakeTheBill) {
    TBtmBandList list;
    TBtmBand material = PricedLine("3", 10, 2, "4.2"); // 32.2
    material.Factor = LineMoney("2");
    TBtmBand service = PricedLine("1", 5); // 5
    service.IsService = true;
    service.Factor = LineMoney("7");
    TBtmBand automatic = PricedLine("1", 100); // not counted
    automatic.Auto = true;
    automatic.Factor = LineMoney("11");
    TBtmBand out = PricedLine("-1", 2); // -2
    list.Add(material);
    list.Add(service);
    list.Add(automatic);
    list.Add(out);
    EXPECT_EQ(LineFourth(list.CurDebit()), "37.2000");
    EXPECT_EQ(LineFourth(list.CurCredit()), "2.0000");
    EXPECT_EQ(LineFourth(list.CurTotal()), "35.2000");
    EXPECT_EQ(LineFourth(list.MatCurDebit()), "32.2000");
    EXPECT_EQ(LineFourth(list.MatCurTotal()), "30.2000");
    // Only the material's 2 is counted, not the service's 7 or the automatic line's 11. The
    // outgoing line adds its stored Factor of 0, not the 1 WorkFactor would return.
    EXPECT_EQ(LineFourth(list.Factor()), "2.0000");

    // A change of the lines makes the totals stale.
    list.DeleteIndex(0);
    // The totals were already read above, so this fails if DeleteIndex leaves earlier results in
    // place: 5 - 2 = 3 remains.
    EXPECT_EQ(LineFourth(list.CurTotal()), "3.0000");
    EXPECT_EQ(LineFourth(list.MatCurTotal()), "-2.0000");
    EXPECT_EQ(LineFourth(list.Factor()), "0.0000");
}

// Each counted line gets discount * line amount / total, rounded to four places, and the last one
// gets what is left: 10 * 30 / 90 = 3.3333 twice, then 10 - 6.6666 = 3.3334. In a sale the minus
// signs of line and total cancel, so the shares stay positive.
TEST(stcClassesLines, BillDiscountSpreadOverTheCountedLines) {
    struct Case {
        const char* Name;
        std::vector<const char*> Qnts;
        std::vector<bool> Autos;
        const char* Total;
        const char* Discount;
        std::vector<const char*> Shares;
    };
    const Case cases[] = {
        {"three equal lines", {"30", "30", "30"}, {false, false, false}, "90", "10", {"3.3333", "3.3333", "3.3334"}},
        {"a sale, signed", {"-30", "-60"}, {false, false}, "-90", "9", {"3.0000", "6.0000"}},
        // An automatic line is outside the total: it takes no share, and the
        // last counted line takes the remainder.
        {"an automatic line last",
         {"30", "30", "30", "50"},
         {false, false, false, true},
         "90",
         "10",
         {"3.3333", "3.3333", "3.3334", "0.0000"}},
        {"an automatic line first",
         {"50", "45", "45"},
         {true, false, false},
         "90",
         "10",
         {"0.0000", "5.0000", "5.0000"}},
        {"no discount", {"30", "30"}, {false, false}, "60", "0", {"1.0000", "1.0000"}},
        {"no total", {"30", "-30"}, {false, false}, "0", "10", {"1.0000", "1.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBtmBandList list;
        for (size_t i = 0; i < c.Qnts.size(); ++i) {
            TBtmBand band = PricedLine(c.Qnts[i], 1);
            band.Auto = c.Autos[i];
            // The starting value of 1 separates a line set to zero, as automatic ones are, from a
            // line left untouched, as happens when discount or total is zero.
            band.BilDiscount = LineMoney("1");
            list.Add(band);
        }
        list.UpdateBtmBilDiscount(LineMoney(c.Total), LineMoney(c.Discount));
        Currency sum;
        for (size_t i = 0; i < c.Shares.size(); ++i) {
            EXPECT_EQ(LineFourth(list.Items(static_cast<Integer>(i))->BilDiscount), c.Shares[i]) << i;
            sum += list.Items(static_cast<Integer>(i))->BilDiscount;
        }
        // Without a discount or a total nothing is spread and the starting values remain, so the
        // sum has no discount to match.
        if (LineMoney(c.Discount) != Currency() && LineMoney(c.Total) != Currency()) {
            EXPECT_EQ(sum, LineMoney(c.Discount));
        }
    }
}

TEST(stcClassesLines, ListOperations) {
    TBtmBandList list;
    // Face can't advance on an empty list.
    list.IncFace();
    EXPECT_EQ(list.Face(), 0);
    EXPECT_EQ(list.Items(0), nullptr);
    for (Integer i = 0; i < 1001; ++i) {
        TBtmBand band = TBtmBand::Create(i % 3 == 0 ? 7 : 2000000000 + i % 2);
        band.Number = i;
        EXPECT_EQ(list.Add(band), i);
    }
    EXPECT_EQ(list.Count(), 1001);
    EXPECT_EQ(list.Items(1001), nullptr);
    EXPECT_EQ(list.Items(-1), nullptr);
    EXPECT_EQ(list.Items(1000)->Number, 1000);
    EXPECT_EQ(list.BtmElements(), (std::vector<Integer>{7, 2000000001, 2000000000}));
    list.IncFace();
    EXPECT_EQ(list.Face(), 1);

    // An index outside the list is ignored, at either end.
    list.DeleteIndex(1001);
    list.DeleteIndex(-1);
    EXPECT_EQ(list.Count(), 1001);
    list.DeleteIndex(1);
    EXPECT_EQ(list.Count(), 1000);
    EXPECT_EQ(list.Items(1)->Number, 2); // moved down, its number kept

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Face(), 0);
    EXPECT_EQ(list.Items(0), nullptr);
    EXPECT_EQ(LineFourth(list.CurTotal()), "0.0000");
}
