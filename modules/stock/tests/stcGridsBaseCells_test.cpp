// The bill-lines grid's cell-change engine on a firm database of the test
// PostgreSQL: what a barcode, a material, a unit, a quantity, a price, a rate,
// an amount or a total typed into a line does to the rest of the line.
#include "modules/stock/grids/stcGridsBase.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using stctest::WriterMoney;

std::string bgcText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// A number shown to four decimals, as the cells keep money.
std::string bgcNum(double vValue) {
    return bgcText(Currency::FromDouble(vValue));
}

class TstcBgCellsTest : public stctest::TstcBgFirmTest {
public:
    void TearDown() override {
        stcClasses::ScaleBarcodeReader() = nullptr;
        stctest::TstcBgFirmTest::TearDown();
    }
    // A line without a material: vQnt at vPrice, written as code does.
    static void Line(stctest::TstcBgGrid& vGrid, Integer vRow, const char* vQnt, double vPrice) {
        vGrid.SetActiveRow(vRow);
        vGrid.BeginUpdate();
        vGrid.QntCol->SetAsCurrency(WriterMoney(vQnt));
        vGrid.PriceCol->SetAsDouble(vPrice);
        vGrid.UntSizeCol->SetAsDouble(1);
        vGrid.EndUpdate();
        vGrid.SetActiveRow(vRow);
        vGrid.RunCell(vGrid.PriceCol);
    }
};

} // namespace

TEST_F(TstcBgCellsTest, ABarcodeFillsTheLineFromItsMaterial) {
    auto grid = Grid(stctest::bgSale);
    Type(*grid, grid->BarcodeCol, 0, "6281100000010");
    grid->SetActiveRow(0);
    ASSERT_NE(grid->ActiveMatData(), nullptr);
    EXPECT_EQ(grid->BtmElementCol->AsData(), 3);
    EXPECT_EQ(grid->BtmElementCol->AsString(), "03 \xE2\x80\x93 سكر");
    EXPECT_EQ(grid->UnityCol->AsData(), 51);
    EXPECT_EQ(grid->UnityCol->AsString(), "Box");
    EXPECT_EQ(grid->BatchCol->AsData(), 7);
    EXPECT_EQ(grid->BatchCol->AsString(), "B-7");
    EXPECT_DOUBLE_EQ(grid->UntSizeCol->AsDouble(), 12);
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "1");
    EXPECT_EQ(bgcText(grid->SizeCol->AsCurrency()), "12");
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "45.5");
    EXPECT_EQ(grid->NoteCol->AsString(), "عبوة كرتون");
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "45.5");
    EXPECT_TRUE(Messages->Shown.empty());

    // A barcode priced in dollars on a bill in the base currency.
    Type(*grid, grid->BarcodeCol, 1, "6281100000027");
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->BtmElementCol->AsData(), 4);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "37.5");
    // The same on a bill in dollars: the price stays.
    auto dollars = Grid(stctest::bgSale);
    TCurrencyInfo currency;
    currency.ID = 2;
    currency.Equ = 3.75;
    dollars->SetFCurInfo(currency);
    Type(*dollars, dollars->BarcodeCol, 0, "6281100000027");
    dollars->SetActiveRow(0);
    EXPECT_EQ(bgcNum(dollars->PriceCol->AsDouble()), "10");
}

TEST_F(TstcBgCellsTest, AScaleLabelFillsItsWeightAndACodeAndNameTextItsCode) {
    // Labels "2" + barcode + grams.
    stcClasses::ScaleBarcodeReader() = [](TstcAgent&, std::string_view vText, stcClasses::TScaleBarcode& vFields) {
        if (vText.size() != 19 || vText.front() != '2') return false;
        vFields.ElmBarcode = std::string(vText.substr(1, 13));
        vFields.Qnt = Currency(std::stoi(std::string(vText.substr(14)))) / Currency(1000);
        return true;
    };
    auto grid = Grid(stctest::bgSale);
    Type(*grid, grid->BarcodeCol, 0, "2" "6281100000010" "01250");
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->BtmElementCol->AsData(), 3);
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "1.25");
    EXPECT_EQ(bgcText(grid->SizeCol->AsCurrency()), "15");

    Type(*grid, grid->BarcodeCol, 1, "6281100000027 \xE2\x80\x93 أرز");
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->BarcodeCol->AsString(), "6281100000027");
    EXPECT_EQ(grid->BtmElementCol->AsData(), 4);
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "1");
}

TEST_F(TstcBgCellsTest, AnUnknownBarcodeIsRefusedAndTheLineStays) {
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 3);
    Type(*grid, grid->BarcodeCol, 0, "0000000000000");
    ASSERT_EQ(Messages->Shown.size(), 1U);
    EXPECT_EQ(Messages->Shown[0], prmLangs::_("stocks->msgInvalidBarcode"));
    EXPECT_EQ(Messages->Kinds[0], msgkError);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->BarcodeCol->AsString(), "");
    EXPECT_EQ(grid->BtmElementCol->AsData(), 3) << "the rest of the line is as it was";
    EXPECT_EQ(grid->ActiveMatData()->ID(), 3);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "120");

    // An emptied barcode empties the line.
    Type(*grid, grid->BarcodeCol, 1, "6281100000027");
    Type(*grid, grid->BarcodeCol, 1, "");
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->ActiveMatData(), nullptr);
    EXPECT_EQ(grid->BtmElementCol->AsData(), 0);
    EXPECT_EQ(grid->UnityCol->AsData(), 0);
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "0");
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "0");
}

TEST_F(TstcBgCellsTest, ChoosingAMaterialFillsItsUnitAndPriceAndKeepsATypedPrice) {
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 3);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->UnityCol->AsData(), 51) << "the default unit";
    EXPECT_DOUBLE_EQ(grid->UntSizeCol->AsDouble(), 12);
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "1");
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "120") << "the kind's price list, Box";

    // Material 5 has no price: a price typed on the line stays when it is
    // chosen again with the same unit, category and unit size.
    Pick(*grid, grid->BtmElementCol, 1, 5);
    Type(*grid, grid->QntCol, 1, "4");
    Type(*grid, grid->PriceCol, 1, "7.25");
    Pick(*grid, grid->BtmElementCol, 1, 5);
    grid->SetActiveRow(1);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "7.25");
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "4") << "the line's quantity stays";
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "29");

    // Another material in another unit takes its own price.
    Pick(*grid, grid->BtmElementCol, 1, 3);
    grid->SetActiveRow(1);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "120");
    EXPECT_EQ(bgcText(grid->SizeCol->AsCurrency()), "48");

    // An unknown material empties what depends on it.
    Pick(*grid, grid->BtmElementCol, 1, 999);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->ActiveMatData(), nullptr);
    EXPECT_EQ(grid->UnityCol->AsData(), 0);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "0");
    EXPECT_TRUE(Messages->Shown.empty()) << "no message for a material";
}

TEST_F(TstcBgCellsTest, AUnitTheMaterialLacksBecomesItsDefaultUnit) {
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 4);
    Pick(*grid, grid->UnityCol, 0, 51, "Box");
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->UnityCol->AsData(), 50);
    EXPECT_EQ(grid->UnityCol->AsString(), "Piece");
    EXPECT_DOUBLE_EQ(grid->UntSizeCol->AsDouble(), 1);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "115");

    // A unit it has: its size and its price.
    Pick(*grid, grid->BtmElementCol, 1, 3);
    Type(*grid, grid->QntCol, 1, "2");
    Pick(*grid, grid->UnityCol, 1, 50, "Piece");
    grid->SetActiveRow(1);
    EXPECT_DOUBLE_EQ(grid->UntSizeCol->AsDouble(), 1);
    EXPECT_EQ(bgcText(grid->SizeCol->AsCurrency()), "2");
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "10");
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "20");
}

TEST_F(TstcBgCellsTest, AUnitChangeOnAForeignBillDividesThePriceListByTheRate) {
    // Price lists are in the base currency; a bill in dollars at 3.75.
    auto grid = Grid(stctest::bgSale);
    TCurrencyInfo currency;
    currency.ID = 2;
    currency.Equ = 3.75;
    grid->SetFCurInfo(currency);
    Pick(*grid, grid->BtmElementCol, 0, 3);
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "32") << "120 over 3.75";
    Pick(*grid, grid->UnityCol, 0, 50, "Piece");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "2.6667") << "10 over 3.75, as the material's own path";
}

TEST_F(TstcBgCellsTest, TypedAmountsAndRatesSettleTheLine) {
    struct TCase {
        const char* Name;
        const char* Qnt;
        double Price;
        TprmCustomColumn* stctest::TstcBgGrid::* Column;
        const char* Typed;
        const char* DiscountRate;
        const char* Discount;
        const char* IncrementRate;
        const char* PreTax;
        const char* Total;
    };
    using G = stctest::TstcBgGrid;
    const TCase cases[] = {
        {"discount rate above 100", "2", 100, &G::DiscountRateCol, "120", "100", "200", "0", "0", "0"},
        {"discount above the pre-total", "2", 100, &G::DiscountCol, "250", "0", "0", "0", "200", "200"},
        {"discount amount", "2", 100, &G::DiscountCol, "50", "25", "50", "0", "150", "150"},
        {"increment amount", "2", 100, &G::IncrementCol, "30", "0", "0", "15", "230", "230"},
        {"increment rate above 100", "2", 100, &G::IncrementRateCol, "150", "0", "0", "100", "400", "400"},
        {"pre-tax below the pre-total", "2", 100, &G::PreTaxCol, "180", "10", "20", "0", "180", "180"},
        {"pre-tax above the pre-total", "2", 100, &G::PreTaxCol, "220", "0", "0", "10", "220", "220"},
        {"pre-tax without a pre-total", "0", 0, &G::PreTaxCol, "50", "0", "0", "0", "0", "0"},
        {"pre-total over the quantity", "4", 10, &G::PreTotalCol, "50", "0", "0", "0", "50", "50"},
        // The amounts are cleared, and the recalculation takes quantity x price again.
        {"pre-total of 0", "4", 10, &G::PreTotalCol, "0", "0", "0", "0", "40", "40"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = Grid(stctest::bgTrans);
        Line(*grid, 0, c.Qnt, c.Price);
        Type(*grid, (*grid).*(c.Column), 0, c.Typed);
        grid->SetActiveRow(0);
        EXPECT_EQ(bgcNum(grid->DiscountRateCol->AsDouble()), c.DiscountRate);
        EXPECT_EQ(bgcNum(grid->DiscountCol->AsDouble()), c.Discount);
        EXPECT_EQ(bgcNum(grid->IncrementRateCol->AsDouble()), c.IncrementRate);
        EXPECT_EQ(bgcNum(grid->PreTaxCol->AsDouble()), c.PreTax);
        EXPECT_EQ(bgcText(grid->TotalCol->AsCurrency()), c.Total);
    }
}

TEST_F(TstcBgCellsTest, ATotalWithItsTaxRateGivesThePreTaxAmount) {
    auto grid = Grid(stctest::bgTrans);
    Line(*grid, 0, "1", 100);
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->TaxRateCol->SetAsCurrency(WriterMoney("15"));
    grid->EndUpdate();
    Type(*grid, grid->TotalCol, 0, "115");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcNum(grid->PreTaxCol->AsDouble()), "100");
    EXPECT_EQ(bgcNum(grid->DiscountRateCol->AsDouble()), "0");
    EXPECT_EQ(bgcNum(grid->IncrementRateCol->AsDouble()), "0");
}

TEST_F(TstcBgCellsTest, SizesFollowTheQuantityAndAUnitSizeChangeRecalculatesNothing) {
    auto grid = Grid(stctest::bgTrans);
    Line(*grid, 0, "2", 10);
    Type(*grid, grid->UntSizeCol, 0, "3");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcText(grid->SizeCol->AsCurrency()), "6");
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "20") << "no recalculation";
    Type(*grid, grid->SizeCol, 0, "10");
    grid->SetActiveRow(0);
    EXPECT_DOUBLE_EQ(grid->UntSizeCol->AsDouble(), 5);
    Type(*grid, grid->QntCol, 0, "3");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcText(grid->SizeCol->AsCurrency()), "15");
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "30");
}

TEST_F(TstcBgCellsTest, AQuantityPricedMaterialTakesThePriceOfItsBreak) {
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 6);
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "20");
    Type(*grid, grid->QntCol, 0, "12");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "18");
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "216");
    // Not on a purchase: the price stays as it was.
    auto purchase = Grid(stctest::bgBuy);
    Pick(*purchase, purchase->BtmElementCol, 0, 6);
    Type(*purchase, purchase->PriceCol, 0, "15");
    Type(*purchase, purchase->QntCol, 0, "12");
    purchase->SetActiveRow(0);
    EXPECT_EQ(bgcNum(purchase->PriceCol->AsDouble()), "15");
}

TEST_F(TstcBgCellsTest, TheEngineWorksOnTheRowOfTheChangedCell) {
    auto grid = Grid(stctest::bgTrans);
    Line(*grid, 0, "2", 10);
    Line(*grid, 1, "3", 5);
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->SetActiveRow(1);
    grid->DiscountRateCol->SetAsDouble(10);
    TprmGridCell* cell = grid->DiscountRateCol->ActiveCell();
    grid->SetActiveRow(0);
    grid->EndUpdate();
    grid->CellChanged(grid->DiscountRateCol, cell);
    EXPECT_EQ(grid->ActiveRow(), 0) << "the active row is given back";
    EXPECT_EQ(bgcNum(grid->DiscountCol->AsDouble()), "0");
    grid->SetActiveRow(1);
    EXPECT_EQ(bgcNum(grid->DiscountCol->AsDouble()), "1.5");
    EXPECT_EQ(bgcText(grid->TotalCol->AsCurrency()), "13.5");
}

namespace {

// A driver of the tests' own (GUID "stcBgEInvoiceDriver"): it makes a kind e-invoiced.
class TstcBgEInvoiceDriver : public TstcEInvoice {
public:
    using TstcEInvoice::TstcEInvoice;
    std::string ClassName() const override { return "TstcBgEInvoiceDriver"; }
};

} // namespace

TEST_F(TstcBgCellsTest, ATaxIncludedKindTakesTheTaxOutOfATypedPrice) {
    Kind(stctest::bgSale)->SetTaxPrice(true);
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 5);
    Type(*grid, grid->PriceCol, 0, "115");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcText(grid->TaxRateCol->AsCurrency()), "15");
    EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "100");
    EXPECT_EQ(bgcText(grid->TotalCol->AsCurrency()), "115");
}

// A price with its tax in it keeps the line's total to what was typed: the
// e-invoice rounding takes the tax rounded to hundredths out of that total
// instead of moving the total through a discount.
TEST_F(TstcBgCellsTest, AnEInvoicedKindRoundsTheTaxToHundredthsThroughTheDiscount) {
    struct {
        bool EInvoice;
        const char* Tax;
        const char* DiscountRate;
        const char* Total;
    } cases[] = {{false, "3.913", "0", "30"}, {true, "3.91", "0", "30"}};
    stcClasses::RegisterEInvoiceDriver<TstcBgEInvoiceDriver>();
    TEinvOptions options;
    options.RoundTax = true;
    options.Save(Transaction());
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetTaxPrice(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.EInvoice ? "e-invoiced" : "plain");
        if (c.EInvoice) {
            kind->GetOptions()->SetAsString("EnvgUUID", "agent-bg");
            kind->GetOptions()->SetAsString("EnvgGuid", "stcBgEInvoiceDriver");
        }
        auto grid = Grid(stctest::bgSale);
        EXPECT_EQ(grid->IsEInvoice(), c.EInvoice);
        // 3 x 10.00 with the 15 % tax included (a unit change starts the
        // e-invoice discount again).
        Pick(*grid, grid->BtmElementCol, 0, 3);
        Type(*grid, grid->QntCol, 0, "3");
        Pick(*grid, grid->UnityCol, 0, 50, "Piece");
        grid->SetActiveRow(0);
        EXPECT_EQ(bgcNum(grid->PriceCol->AsDouble()), "8.6957");
        EXPECT_EQ(bgcText(grid->TaxCol->AsCurrency()), c.Tax);
        EXPECT_EQ(bgcNum(grid->DiscountRateCol->AsDouble()), c.DiscountRate);
        EXPECT_EQ(bgcText(grid->TotalCol->AsCurrency()), c.Total);
    }
    stcClasses::UnregisterEInvoiceDriver("stcBgEInvoiceDriver");
}

// The rounding follows every later change of the line: a unit picked before
// the quantity, a new price, a new quantity; a discount typed on the line
// stays the line's own under the rounding. The prices have the tax in them:
// the total is what was typed, the tax rounded to hundredths taken out of it.
TEST_F(TstcBgCellsTest, TheTaxRoundingFollowsEachChangeOfQuantityUnitAndPrice) {
    stcClasses::RegisterEInvoiceDriver<TstcBgEInvoiceDriver>();
    TEinvOptions options;
    options.RoundTax = true;
    options.Save(Transaction());
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetTaxPrice(true);
    kind->GetOptions()->SetAsString("EnvgUUID", "agent-bg");
    kind->GetOptions()->SetAsString("EnvgGuid", "stcBgEInvoiceDriver");
    auto grid = Grid(stctest::bgSale);
    ASSERT_TRUE(grid->IsEInvoice());
    const struct {
        const char* Step;
        std::function<void()> Change;
        const char* Tax;
        const char* Total;
    } steps[] = {
        {"the material and its unit, quantity 1",
         [&] {
             Pick(*grid, grid->BtmElementCol, 0, 3);
             Pick(*grid, grid->UnityCol, 0, 50, "Piece");
         },
         "1.3", "10"},
        // 3 x 10.00 = 30.00 with 3.913 of tax in it: 3.91 taken out.
        {"quantity 3 after the unit", [&] { Type(*grid, grid->QntCol, 0, "3"); }, "3.91", "30"},
        // 3 x 20.00 = 60.00, tax 7.8261 in it: 7.83.
        {"price 20 with its tax", [&] { Type(*grid, grid->PriceCol, 0, "20"); }, "7.83", "60"},
        // 2 x 20.00 = 40.00, tax 5.2174 in it: 5.22.
        {"quantity 2", [&] { Type(*grid, grid->QntCol, 0, "2"); }, "5.22", "40"},
        // 10 % off 40.00 = 36.00, tax 4.6957 in it: 4.70.
        {"10 % off typed", [&] { Type(*grid, grid->DiscountRateCol, 0, "10"); }, "4.7", "36"},
        // 10 % off 60.00 = 54.00, tax 7.0435 in it: 7.04.
        {"quantity 3 keeps the 10 %", [&] { Type(*grid, grid->QntCol, 0, "3"); }, "7.04", "54"},
        // The unit's list price and no discount again, as a new unit gives.
        {"the unit again", [&] { Pick(*grid, grid->UnityCol, 0, 50, "Piece"); }, "3.91", "30"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        step.Change();
        grid->SetActiveRow(0);
        EXPECT_EQ(bgcText(grid->TaxCol->AsCurrency()), step.Tax);
        EXPECT_EQ(bgcText(grid->TotalCol->AsCurrency()), step.Total);
        EXPECT_EQ(bgcText(grid->TotalCol->AsCurrency() - Currency::FromDouble(grid->PreTaxCol->AsDouble())), step.Tax)
            << "the tax and the pre-tax amount add up to the total";
    }
    stcClasses::UnregisterEInvoiceDriver("stcBgEInvoiceDriver");
}

namespace {

// Descriptors 71 length and 72 width of bill lines, in group 7.
class TstcBgFormulaTest : public TstcBgCellsTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\", \"DscSize\", "
            "\"DscNotEmpty\") values (71, 'الطول', 2, '{BilItems}', 0, false), (72, 'العرض', 2, '{BilItems}', 0, "
            "false)");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (7, 'المقاسات', "
            "'BilItems', '{71,72}')");
    }
};

} // namespace

TEST_F(TstcBgFormulaTest, TheKindsQuantityFormulaTakesTheLinesDescriptors) {
    TstcBaseBillMuniment* kind = Kind(stctest::bgTrans);
    kind->SetBtmDscGroup(7);
    std::unique_ptr<TprmFormula> formula = rtl::New<TprmFormula>();
    formula->RegisterItem("_DSC71");
    formula->RegisterItem("_DSC72")->SetAction(dopMul);
    kind->SetQntFormula(formula->VQLString());
    auto grid = Grid(stctest::bgTrans);
    ASSERT_GT(grid->DscCols().size(), 72U);
    TprmCustomColumn* length = grid->DscCols()[71];
    TprmCustomColumn* width = grid->DscCols()[72];
    ASSERT_NE(length, nullptr);
    ASSERT_NE(width, nullptr);
    Line(*grid, 0, "1", 3);
    Type(*grid, length, 0, "2.5");
    Type(*grid, width, 0, "4");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "10");
    EXPECT_EQ(bgcNum(grid->PreTotalCol->AsDouble()), "30");
    // Without a formula a descriptor changes nothing else.
    kind->SetQntFormula("");
    Type(*grid, width, 0, "8");
    grid->SetActiveRow(0);
    EXPECT_EQ(bgcText(grid->QntCol->AsCurrency()), "10");
}
