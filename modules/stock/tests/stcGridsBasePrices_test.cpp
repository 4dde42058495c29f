// The bill-lines grid's prices, taxes, discounts and rounding: the
// arithmetic apart from the grid first, then the grid on a firm database.

#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsBaseMath.h"

#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "platform/os/osDesktop.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

Currency gbpMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

std::vector<Currency> gbpMoneys(const std::vector<const char*>& vTexts) {
    std::vector<Currency> out;
    for (const char* text : vTexts) out.push_back(gbpMoney(text));
    return out;
}

} // namespace

TEST(stcGridsBaseMath, SpreadSharesAddUpToTheAmount) {
    struct TCase {
        const char* Name;
        std::vector<const char*> Values;
        const char* Amount;
        std::vector<const char*> Shares;
    };
    const TCase cases[] = {
        {"thirds", {"10", "10", "10"}, "10", {"3.3333", "3.3333", "3.3334"}},
        {"ten percent", {"100", "200", "300"}, "60", {"10", "20", "30"}},
        {"zeros skipped, the last non-zero takes the rest", {"0", "7", "0", "7", "0"}, "1", {"0", "0.5", "0", "0.5", "0"}},
        {"nothing to spread over", {"0", "0"}, "5", {"0", "0"}},
        {"ties to even", {"1", "1"}, "0.0001", {"0", "0.0001"}},
        {"money at the range edge", {"900000000000000", "1"}, "900000000000001", {"900000000000000", "1"}},
        {"negative lines", {"-50", "150"}, "10", {"-5", "15"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<Currency> shares = stcGrids::SpreadAmount(gbpMoneys(c.Values), gbpMoney(c.Amount));
        EXPECT_EQ(shares, gbpMoneys(c.Shares));
    }
}

TEST(stcGridsBaseMath, ProportionalShareIsExactAndRefusesOverflow) {
    EXPECT_EQ(stcGrids::ProportionalShare(gbpMoney("10"), gbpMoney("10"), gbpMoney("30")), gbpMoney("3.3333"));
    // 0.00005 exactly: ties to even.
    EXPECT_EQ(stcGrids::ProportionalShare(gbpMoney("0.0001"), gbpMoney("1"), gbpMoney("2")), Currency());
    EXPECT_EQ(stcGrids::ProportionalShare(gbpMoney("0.0003"), gbpMoney("1"), gbpMoney("2")), gbpMoney("0.0002"));
    EXPECT_EQ(stcGrids::ProportionalShare(gbpMoney("5"), gbpMoney("1"), Currency()), Currency());
    EXPECT_THROW((void)stcGrids::ProportionalShare(Currency::MaxValue(), Currency::MaxValue(), gbpMoney("1")),
                 EOverflow);
}

TEST(stcGridsBaseMath, TaxExcludedPrice) {
    EXPECT_DOUBLE_EQ(stcGrids::TaxExcludedPrice(115, gbpMoney("15")), 100);
    EXPECT_EQ(Currency(stcGrids::TaxExcludedPrice(10, gbpMoney("15"))), gbpMoney("8.6957"));
    EXPECT_DOUBLE_EQ(stcGrids::TaxExcludedPrice(10, Currency()), 10);
    EXPECT_DOUBLE_EQ(stcGrids::TaxExcludedPrice(0, gbpMoney("15")), 0);
}

TEST(stcGridsBaseMath, CostPriceFromLayersAndAverage) {
    // 2 boxes of 12 leaving a stack of 24 pieces at 10: 120 a box.
    TStackElement stack = TStackElement::Create(4, std::vector<Currency>{gbpMoney("24"), gbpMoney("10")});
    EXPECT_DOUBLE_EQ(stcGrids::CostPrice(gbpMoney("2"), 12, -1, &stack, 0, 1), 120);
    EXPECT_TRUE(stack.Stack.empty());
    // A line that brings stock in costs 0 and leaves the layers.
    TStackElement in = TStackElement::Create(4, std::vector<Currency>{gbpMoney("24"), gbpMoney("10")});
    EXPECT_DOUBLE_EQ(stcGrids::CostPrice(gbpMoney("2"), 12, 1, &in, 0, 1), 0);
    EXPECT_EQ(in.Stack.size(), 2U);
    // Later lines of one material go on down the stack.
    TStackElement two = TStackElement::Create(4, std::vector<Currency>{gbpMoney("5"), gbpMoney("8"), gbpMoney("5"),
                                                                       gbpMoney("10")});
    EXPECT_DOUBLE_EQ(stcGrids::CostPrice(gbpMoney("5"), 1, -1, &two, 0, 1), 10);
    EXPECT_DOUBLE_EQ(stcGrids::CostPrice(gbpMoney("5"), 1, -1, &two, 0, 2), 4);
    // The average cost of a base unit, times the unit size, over the rate, to money.
    EXPECT_DOUBLE_EQ(stcGrids::CostPrice(gbpMoney("3"), 12, -1, nullptr, 2.5, 3.75), 8);
    EXPECT_DOUBLE_EQ(stcGrids::CostPrice(gbpMoney("3"), 1, -1, nullptr, 1, 3), 0.3333);
    EXPECT_DOUBLE_EQ(stcGrids::CostPrice(gbpMoney("3"), 1, -1, nullptr, 6, 0), 6);
}

TEST(stcGridsBaseMath, SerialUnitsAreWholeUnits) {
    struct TCase {
        const char* Qnt;
        Integer Units;
    };
    const TCase cases[] = {{"2.5", 2}, {"3", 3}, {"0.5", 0}, {"-2.5", 2}, {"0", 0}, {"100000.9999", 100000}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Qnt);
        EXPECT_EQ(stcGrids::SerialUnits(gbpMoney(c.Qnt)), c.Units);
    }
}

TEST(stcGridsBaseMath, CheckTexts) {
    std::string list;
    stcGrids::AppendLineNumber(list, 1);
    EXPECT_EQ(list, " 1");
    stcGrids::AppendLineNumber(list, 3);
    EXPECT_EQ(list, " 1, 3");
    EXPECT_EQ(stcGrids::DuplicateKey(2147483647, 0, 12), "2147483647_0_12");
}

// ---------------------------------------------------------------- the grid

namespace {

std::string gbpText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// A number as the cells keep money: to four decimals.
std::string gbpNum(double vValue) {
    return gbpText(Currency::FromDouble(vValue));
}

// A desktop whose Ctrl key is held.
class TgbpCtrlDesktop : public osDesktop::TDefaultDesktop {
public:
    bool IsKeyDown(int VirtualKey) const override { return VirtualKey == 0x11; }
};

// The firm of the fixture and: material 8 "عدس" (FIFO; Piece, and Box of 12
// its default unit) with a layer of 24 pieces at 10 in warehouse 101 from
// bill 900 of 1 March; material 3 with 30 pieces worth 300 there (an
// average of 10); class 7 whose rate of the output tax is 5 and material 9
// "زيت زيتون" of it; the agreed prices of material 4 a piece: 99 for
// account 501, 88 for 502.
class TstcBgPricesTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\", \"MatCostWay\") values "
            "(8, 'عدس', '08', 4, 1)");
        Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\", \"MtcsAccBuy\", \"MtcsAccSale\") values (7, "
            "'زيوت', 511, 510)");
        Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (7, 8, 5), (7, 9, 0)");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"MatClass\") values (9, 'زيت زيتون', "
            "'09', 7)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (8, 1, 50, "
            "1), (8, 0, 51, 12), (9, 0, 50, 1)");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (900, '2024-03-01')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\", \"BtmCurTotal\", \"BtmTax\", \"BtmEqu\") values (900, 0, '2024-03-01', 101, "
            "8, 24, 0, 240, 0, 1), (900, 1, '2024-03-01', 101, 3, 30, 0, 300, 0, 1)");
        Run("insert into \"AccMatPrices\" (\"AmpClass\", \"AmpElement\", \"AmpAccount\", \"AmpUnity\", \"AmpCur\", "
            "\"AmpValue\") values (0, 4, 501, 50, 1, 99), (0, 4, 502, 50, 1, 88)");
    }
    void TearDown() override {
        if (FDesktop) (void)osDesktop::SetDesktop(FDesktop);
        stctest::TstcBgFirmTest::TearDown();
    }
    // Holds Ctrl down until the test ends.
    void HoldCtrl() { FDesktop = osDesktop::SetDesktop(std::make_shared<TgbpCtrlDesktop>()); }

    // Material vMaterial on row vRow in unit vUnit (0: the material's own),
    // vQnt of it, and a typed price when vPrice is given.
    void Line(stctest::TstcBgGrid& vGrid, Integer vRow, Integer vMaterial, Integer vUnit, const char* vQnt,
              const char* vPrice = nullptr) {
        Pick(vGrid, vGrid.BtmElementCol, vRow, vMaterial);
        if (vUnit != 0) Pick(vGrid, vGrid.UnityCol, vRow, vUnit);
        Type(vGrid, vGrid.QntCol, vRow, vQnt);
        if (vPrice != nullptr) Type(vGrid, vGrid.PriceCol, vRow, vPrice);
    }
    // The cells of a column, row after row, joined by blanks.
    static std::string Column(stctest::TstcBgGrid& vGrid, TprmCustomColumn* vColumn, bool vDouble = false) {
        std::string text;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            vGrid.SetActiveRow(row);
            if (!text.empty()) text += " ";
            text += vDouble ? gbpNum(vColumn->AsDouble()) : gbpText(vColumn->AsCurrency());
        }
        return text;
    }

private:
    std::shared_ptr<osDesktop::IDesktop> FDesktop;
};

} // namespace

TEST_F(TstcBgPricesTest, AClassRateOfZeroTakesTheTaxesOwnRate) {
    auto sale = Grid(stctest::bgSale);
    Line(*sale, 0, 3, 50, "2", "10");
    Line(*sale, 1, 9, 0, "2", "10");
    TprmCustomColumn* rate = sale->TaxRateColOf(8);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(sale->TaxRateColOf(9), nullptr) << "the input tax has no columns on a sale";
    struct TCase {
        Integer Row;
        const char* Rates;
        const char* Tax;
        const char* Total;
    } cases[] = {{0, "15", "3", "23"}, {1, "5", "1", "21"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        sale->SetActiveRow(c.Row);
        EXPECT_EQ(gbpText(sale->TaxRateCol->AsCurrency()), c.Rates);
        EXPECT_TRUE(rate->ActiveIsHit());
        EXPECT_EQ(gbpText(rate->AsCurrency()), c.Rates) << "the rate the tax is computed at";
        EXPECT_EQ(gbpText(sale->TaxAmountColOf(8)->AsCurrency()), c.Tax);
        EXPECT_EQ(gbpText(sale->TaxCol->AsCurrency()), c.Tax);
        EXPECT_EQ(gbpText(sale->TotalCol->AsCurrency()), c.Total);
    }
    // A line without a material has no rates to set.
    sale->SetActiveRow(2);
    EXPECT_EQ(sale->UpdateActiveTaxRates(true), Currency());
    EXPECT_FALSE(rate->ActiveIsHit());

    // A purchase takes the input tax; a transfer none.
    auto buy = Grid(stctest::bgBuy);
    Line(*buy, 0, 9, 0, "1", "100");
    buy->SetActiveRow(0);
    ASSERT_NE(buy->TaxRateColOf(9), nullptr);
    EXPECT_EQ(gbpText(buy->TaxAmountColOf(9)->AsCurrency()), "15");
    auto transfer = Grid(stctest::bgTrans);
    Line(*transfer, 0, 9, 0, "1", "100");
    transfer->SetActiveRow(0);
    EXPECT_EQ(transfer->UpdateActiveTaxRates(true), Currency());
    EXPECT_EQ(gbpText(transfer->TotalCol->AsCurrency()), "100");
}

TEST_F(TstcBgPricesTest, RecalcTaxesRecomputesEveryLineAndKeepsTheActiveRow) {
    auto sale = Grid(stctest::bgSale);
    Line(*sale, 0, 3, 50, "2", "10");
    Line(*sale, 2, 9, 0, "4", "10");
    // The class's rate changes under the grid: the lines follow on request.
    sale->MatClasses()->GetMatClasses(7)->AddTax(8, Currency(10));
    sale->SetActiveRow(1);
    sale->RecalcTaxes();
    EXPECT_EQ(sale->ActiveRow(), 1);
    EXPECT_EQ(Column(*sale, sale->TaxCol), "3 0 4");
    EXPECT_EQ(Column(*sale, sale->TotalCol), "23 0 44");
    EXPECT_TRUE(sale->Columns()->GetIsEmpty(1)) << "an empty line stays empty";
}

TEST_F(TstcBgPricesTest, CostPricesComeFromTheLayersOrTheAverageAndIncomingLayersCostNothing) {
    struct TCase {
        Integer Kind;
        const char* Prices;
        const char* Totals;
    } cases[] = {
        // 2 boxes of 12 off a layer of 24 at 10: 120 a box; a piece at the
        // average of 10; the 15 % tax on top.
        {stctest::bgSale, "120 10", "276 34.5"},
        // A purchase brings the layered material in: 0; the average stays.
        {stctest::bgBuy, "0 10", "0 34.5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto grid = Grid(c.Kind);
        Line(*grid, 0, 8, 0, "2", "1");
        Line(*grid, 1, 3, 50, "3", "1");
        grid->SetActiveRow(0);
        ASSERT_DOUBLE_EQ(grid->UntSizeCol->AsDouble(), 12);
        grid->DoApplyPrice(-1);
        EXPECT_EQ(Column(*grid, grid->PriceCol, true), c.Prices);
        EXPECT_EQ(Column(*grid, grid->TotalCol), c.Totals);
        EXPECT_TRUE(grid->Modified());
    }
    // Two lines of the layered material share the one layer: the second
    // line is charged at the last layer's cost beyond it.
    auto twice = Grid(stctest::bgSale);
    Line(*twice, 0, 8, 50, "20", "1");
    Line(*twice, 1, 8, 50, "10", "1");
    twice->DoApplyPrice(-1);
    EXPECT_EQ(Column(*twice, twice->PriceCol, true), "10 10");
    // Nothing for source 0.
    twice->SetModified(false);
    twice->DoApplyPrice(0);
    EXPECT_FALSE(twice->Modified());
}

TEST_F(TstcBgPricesTest, PriceListRepricingTakesTheTaxOutOnATaxIncludedKind) {
    Kind(stctest::bgSale)->SetTaxPrice(true);
    auto grid = Grid(stctest::bgSale);
    Line(*grid, 0, 4, 0, "1", "50");
    Line(*grid, 1, 3, 50, "3", "40");
    Line(*grid, 2, 6, 0, "2");
    grid->SetActiveRow(2);
    const double quantityPrice = grid->PriceCol->AsDouble();
    grid->DoApplyPrice(1);
    // 115 and 10 with their 15 % tax: 100 and 8.6957 (3 of them 26.087,
    // the tax 3.913 and the total 30 again).
    EXPECT_EQ(Column(*grid, grid->PriceCol, true).substr(0, 10), "100 8.6957");
    grid->SetActiveRow(1);
    EXPECT_EQ(gbpText(grid->TaxCol->AsCurrency()), "3.913");
    EXPECT_EQ(gbpText(grid->TotalCol->AsCurrency()), "30");
    grid->SetActiveRow(2);
    EXPECT_DOUBLE_EQ(grid->PriceCol->AsDouble(), quantityPrice) << "a quantity-priced line on a sale is left alone";
}

TEST_F(TstcBgPricesTest, AccountPricesRepriceEveryLineOrWithCtrlOnlyTheCurrentOne) {
    auto grid = Grid(stctest::bgSale);
    grid->SetBilAccount(501);
    Line(*grid, 0, 4, 0, "1", "1");
    Line(*grid, 1, 4, 0, "1", "1");
    Line(*grid, 2, 5, 0, "1", "7");
    grid->DoApplyPrice(-2);
    EXPECT_EQ(Column(*grid, grid->PriceCol, true), "99 99 0") << "a material without an account price gets 0";

    grid->SetBilAccount(502);
    grid->SetCurRow(1);
    HoldCtrl();
    grid->DoApplyPrice(-2);
    EXPECT_EQ(Column(*grid, grid->PriceCol, true), "99 88 0");
}

TEST_F(TstcBgPricesTest, ChangingTheAccountAsksThenRepricesAndARefusalKeepsEverything) {
    Kind(stctest::bgSale)->SetUseAccPrice(true);
    auto grid = Grid(stctest::bgSale);
    grid->SetBilAccount(501);
    Line(*grid, 0, 4, 0, "1");
    Line(*grid, 1, 5, 0, "1", "7");
    EXPECT_EQ(Column(*grid, grid->PriceCol, true), "99 7") << "the account's price when the material is chosen";

    Messages->Shown.clear();
    Messages->Kinds.clear();
    Messages->Answer = 7;
    EXPECT_FALSE(grid->ChangeToAccount(502));
    EXPECT_EQ(grid->BilAccount(), 501);
    EXPECT_EQ(Column(*grid, grid->PriceCol, true), "99 7");
    ASSERT_EQ(Messages->Shown.size(), 1U);
    EXPECT_EQ(Messages->Kinds[0], msgkWarning);

    Messages->Answer = 6;
    EXPECT_TRUE(grid->ChangeToAccount(502));
    EXPECT_EQ(grid->BilAccount(), 502);
    // The new account's price, recomputed by the line; a material without
    // one keeps its typed price.
    EXPECT_EQ(Column(*grid, grid->PriceCol, true), "88 7");
    EXPECT_EQ(Column(*grid, grid->TotalCol), "101.2 8.05");

    // No account price: the kind's price list, in the bill's currency.
    TCurrencyInfo dollars;
    dollars.ID = 2;
    dollars.Equ = 3.75;
    grid->SetFCurInfo(dollars);
    EXPECT_TRUE(grid->ChangeToAccount(0));
    EXPECT_EQ(Column(*grid, grid->PriceCol, true), "30.6667 7");

    // Without lines nothing is asked.
    Messages->Shown.clear();
    auto empty = Grid(stctest::bgSale);
    EXPECT_TRUE(empty->ChangeToAccount(501));
    EXPECT_EQ(empty->BilAccount(), 501);
    EXPECT_TRUE(Messages->Shown.empty());
}

TEST_F(TstcBgPricesTest, ABillDiscountIsSpreadInProportionAndTheLastLineTakesTheRest) {
    struct TCase {
        const char* Name;
        Integer Kind;
        std::vector<const char*> Prices;
        const char* Value;
        bool OnPreTax;
        bool IsPercent;
        const char* PreTaxes;
        const char* Totals;
    } cases[] = {
        {"ten percent of the pre-tax amounts", stctest::bgSale, {"100", "200", "300"}, "10", true, true,
         "90 180 270", "103.5 207 310.5"},
        {"an amount of the totals", stctest::bgTrans, {"10", "10", "10"}, "10", false, false,
         "6.6667 6.6667 6.6666", "6.6667 6.6667 6.6666"},
        {"an amount of totals with their tax", stctest::bgSale, {"100", "100", "100"}, "45", false, false,
         "86.9565 86.9565 86.9565", "100 100 100"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = Grid(c.Kind);
        for (size_t i = 0; i < c.Prices.size(); ++i) Line(*grid, static_cast<Integer>(i), 5, 0, "1", c.Prices[i]);
        grid->SetModified(false);
        grid->Discount(gbpMoney(c.Value), c.OnPreTax, c.IsPercent);
        EXPECT_EQ(Column(*grid, grid->PreTaxCol, true), c.PreTaxes);
        EXPECT_EQ(Column(*grid, grid->TotalCol), c.Totals);
        EXPECT_TRUE(grid->Modified());
    }
    // Nothing to spread over: nothing happens.
    auto empty = Grid(stctest::bgTrans);
    empty->Discount(gbpMoney("10"), false, false);
    EXPECT_EQ(empty->RowCount(), 0);
    EXPECT_FALSE(empty->Modified());
}

TEST_F(TstcBgPricesTest, MultipleScalesEveryQuantityAndLeavesEmptyLinesEmpty) {
    auto grid = Grid(stctest::bgTrans);
    Line(*grid, 0, 5, 0, "2", "10");
    Line(*grid, 2, 5, 0, "3", "10");
    grid->Multiple(Currency(2), false);
    EXPECT_EQ(Column(*grid, grid->QntCol), "4 0 6");
    EXPECT_EQ(Column(*grid, grid->TotalCol), "40 0 60");
    EXPECT_TRUE(grid->Columns()->GetIsEmpty(1));
    grid->Multiple(gbpMoney("12.5"), true);
    EXPECT_EQ(Column(*grid, grid->QntCol), "0.5 0 0.75");
    EXPECT_EQ(Column(*grid, grid->SizeCol), "0.5 0 0.75");
    EXPECT_TRUE(grid->Modified());
}

TEST_F(TstcBgPricesTest, TheTaxRoundingOptionIsReadOnceForTheGrid) {
    auto grid = Grid(stctest::bgSale);
    Session->WriteRegistry("System", 0, "EInvoiceOptions", std::string("{\"RoundTax\": true}"));
    EXPECT_TRUE(grid->RoundTax());
    Session->WriteRegistry("System", 0, "EInvoiceOptions", std::string("{\"RoundTax\": false}"));
    EXPECT_TRUE(grid->RoundTax()) << "kept for the grid's life";
    EXPECT_FALSE(Grid(stctest::bgSale)->RoundTax());
    Session->WriteRegistry("System", 0, "EInvoiceOptions", std::string("[1]"));
    EXPECT_FALSE(Grid(stctest::bgSale)->RoundTax()) << "no options object";
}
