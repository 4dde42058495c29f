// The bill-lines grid's model on a firm database of the test PostgreSQL:
// binding, the set-up a bill kind gives (tax columns, the material
// descriptor column, the customer display), material contexts, the quantity
// keys, editability, formula variables, and the customer display on a
// pseudo-terminal pair.
#include "modules/stock/grids/stcGridsBase.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesFormulas.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlThreads.h"

#include "testing/kvSocatPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::WriterMoney;

// The invariant settings keep the decimal point a point under any system locale, so amounts can be
// compared as text.
std::string bgmText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

class TstcBgModelTest : public stctest::TstcBgFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
            "\"DscGuids\") values (61, 'بلد المنشأ', 0, 'Text', '', '{Materials}')");
        // Material 3 alone gets a value for descriptor 61; material 4 stays without one and serves
        // as the empty case.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
            "\"DscdValue\") values ('Elements', 0, 3, 0, 61, 'المملكة العربية السعودية')");
    }
};

} // namespace

TEST_F(TstcBgModelTest, ABillWithoutAKindHasDirectionOneAndNoTaxes) {
    // Kind 0 stands for no kind: the grid is bound to the database but has no kind item to ask, so
    // the values below are its defaults.
    auto grid = Grid(0);
    EXPECT_EQ(grid->GetMunItem(), nullptr);
    EXPECT_EQ(grid->BtmDirection(), 1);
    EXPECT_EQ(grid->BtmRegion(), 0);
    EXPECT_FALSE(grid->DoUseTaxes());
    EXPECT_FALSE(grid->DoUseQntPrices());
    EXPECT_EQ(grid->MunItemPrice(), 0);
    // The binding made the catalogues and read the currencies.
    ASSERT_NE(grid->MatClasses(), nullptr);
    ASSERT_NE(grid->MatPrices(), nullptr);
    ASSERT_NE(grid->MatItems(), nullptr);
    // An ASSERT, because the next line reads index 2 and must not go past the end.
    ASSERT_GT(grid->CurArr().Count(), 2);
    EXPECT_DOUBLE_EQ(grid->CurArr()[2].Equ, 3.75);
    EXPECT_EQ(grid->TaxRateColOf(8), nullptr) << "no kind, no tax columns";

    TCurrencyInfo currency;
    currency.ID = 2;
    // The bill's cost is divided by this rate, so reading 0 as 1 also keeps that division defined.
    currency.Equ = 0;
    grid->SetFCurInfo(currency);
    EXPECT_DOUBLE_EQ(grid->Equ(), 1.0) << "a rate of 0 reads as 1";
    currency.Equ = 3.75;
    grid->SetFCurInfo(currency);
    grid->SetBilCost(WriterMoney("100"));
    // 100 / 3.75 = 26.666..., kept to four decimals as 26.6667.
    EXPECT_EQ(bgmText(grid->BilCurCost()), "26.6667");
}

TEST_F(TstcBgModelTest, AKindsDirectionAndRegionChooseItsTaxColumnsOnce) {
    // Tax 8 belongs to direction -1 and tax 9 to direction 1; a transfer, with direction 0, gets
    // neither. Output and Input say which of the two columns must exist.
    struct {
        Integer Kind;
        Integer Direction;
        bool UseTaxes;
        bool Output;
        bool Input;
    } cases[] = {
        {stctest::bgSale, -1, true, true, false},
        {stctest::bgBuy, 1, true, false, true},
        {stctest::bgTrans, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto grid = Grid(c.Kind);
        EXPECT_EQ(grid->BtmDirection(), c.Direction);
        EXPECT_EQ(grid->DoUseTaxes(), c.UseTaxes);
        EXPECT_EQ(grid->TaxRateColOf(8) != nullptr, c.Output);
        EXPECT_EQ(grid->TaxAmountColOf(8) != nullptr, c.Output);
        EXPECT_EQ(grid->TaxRateColOf(9) != nullptr, c.Input);
    }
    auto grid = Grid(stctest::bgSale);
    TprmCustomColumn* rate = grid->TaxRateColOf(8);
    TprmCustomColumn* amount = grid->TaxAmountColOf(8);
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(amount, nullptr);
    // The number in the name is the tax column's position from 0, not the tax id 8 by which the
    // column is looked up.
    EXPECT_EQ(rate->Name(), "_TaxRate0");
    EXPECT_EQ(rate->Title(), "ضريبة القيمة المضافة[%]");
    EXPECT_EQ(amount->Name(), "_Tax0");
    EXPECT_EQ(amount->Title(), "ضريبة القيمة المضافة");
    EXPECT_TRUE(rate->Hidden() && rate->ReadOnlyFlag());
    EXPECT_TRUE(amount->Hidden() && amount->ReadOnlyFlag());
    // Another kind later: the columns were made once, for the first kind.
    const Integer columns = grid->Columns()->Count();
    grid->SetMuniment(stctest::bgBuy);
    EXPECT_EQ(grid->Columns()->Count(), columns);
    EXPECT_EQ(grid->TaxRateColOf(9), nullptr);
    // The same pointer as before, so the column was kept and not rebuilt under the same name.
    EXPECT_EQ(grid->TaxRateColOf(8), rate);
}

TEST_F(TstcBgModelTest, TheMaterialDescriptorColumnShowsTheLinesValue) {
    // Set on the kind before the grid is made, because the grid takes its descriptor column from
    // the kind while it is being set up.
    Kind(stctest::bgSale)->SetMatDscID(61);
    auto grid = Grid(stctest::bgSale);
    TprmCustomColumn* column = grid->MDscCol();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->Name(), "_DSC61");
    EXPECT_EQ(column->Title(), "بلد المنشأ");
    EXPECT_TRUE(column->ReadOnlyFlag());
    Pick(*grid, grid->BtmElementCol, 0, 3);
    // The column answers for the active row, so each value is read straight after its own pick and
    // before the next row is touched.
    EXPECT_EQ(column->AsString(), "المملكة العربية السعودية");
    Pick(*grid, grid->BtmElementCol, 1, 4);
    EXPECT_EQ(column->AsString(), "") << "material 4 has no value";
    // A second kind change keeps the one column.
    const Integer columns = grid->Columns()->Count();
    grid->SetMuniment(stctest::bgBuy);
    Kind(stctest::bgBuy)->SetMatDscID(61);
    grid->SetMuniment(stctest::bgSale);
    EXPECT_EQ(grid->Columns()->Count(), columns);
}

TEST_F(TstcBgModelTest, EachLineKeepsItsOwnMaterialContext) {
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 3);
    Pick(*grid, grid->BtmElementCol, 1, 4);
    ASSERT_NE(grid->RowMatData(0), nullptr);
    ASSERT_NE(grid->RowMatData(1), nullptr);
    EXPECT_EQ(grid->RowMatData(0)->ID(), 3);
    EXPECT_EQ(grid->RowMatData(1)->ID(), 4);
    // A row where no material was chosen has a null context, so callers must test for it.
    EXPECT_EQ(grid->RowMatData(2), nullptr);
    grid->SetActiveRow(1);
    EXPECT_EQ(grid->ActiveMatData(), grid->RowMatData(1));
    // Choosing again gives the row a new context; the old one stays listed.
    TMatData* first = grid->RowMatData(0);
    Pick(*grid, grid->BtmElementCol, 0, 5);
    EXPECT_EQ(grid->RowMatData(0)->ID(), 5);
    // Two first choices and one repeated choice make three contexts. The list grows with each
    // choice and keeps its order, so the first context is still item 0 and pointers to it stay
    // good.
    EXPECT_EQ(grid->MatItems()->Count(), 3);
    EXPECT_EQ(grid->MatItems()->Items(0), first);
    EXPECT_EQ(grid->Columns()->GetRowsTag(0), 5) << "the row tag is the material";
}

TEST_F(TstcBgModelTest, TheQuantityKeysStepWholeUnitsAndNeverBelowOne) {
    struct {
        const char* Start;
        Integer Step;
        // A step down is taken only from 1 upwards: 2.5 becomes 1.5 and 1 becomes 0, but 0.5 would
        // become -0.5 and is left as it is. A step up has no such limit here, and fractions are
        // kept.
        const char* Result;
    } cases[] = {{"0.5", -1, "0.5"}, {"1", -1, "0"}, {"2.5", -1, "1.5"}, {"0", 1, "1"}, {"0.5", 1, "1.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Start) + " " + std::to_string(c.Step));
        auto grid = Grid(stctest::bgTrans);
        Pick(*grid, grid->BtmElementCol, 0, 5);
        grid->SetActiveRow(0);
        grid->BeginUpdate();
        grid->QntCol->SetAsCurrency(WriterMoney(c.Start));
        grid->EndUpdate();
        // The current row is the cursor's and the active row is the one the columns read and
        // write. The key works on the cursor's row, so that is set before it, and the active row
        // is set again afterwards to read the result.
        grid->SetCurRow(0);
        grid->DoRequestAdd(c.Step);
        grid->SetActiveRow(0);
        EXPECT_EQ(bgmText(grid->QntCol->AsCurrency()), c.Result);
    }
}

TEST_F(TstcBgModelTest, AQuantityPricedMaterialsPriceIsNotTypedOnASale) {
    auto sale = Grid(stctest::bgSale);
    // Material 6 has quantity prices and material 3 has none, so the two lines of one bill differ
    // in whether the price can be typed.
    Pick(*sale, sale->BtmElementCol, 0, 6);
    Pick(*sale, sale->BtmElementCol, 1, 3);
    // CanEdit takes a column's place among the visible ones, not the column itself.
    const Integer price = sale->PriceCol->VisibleIndex();
    const Integer preTotal = sale->PreTotalCol->VisibleIndex();
    const Integer quantity = sale->QntCol->VisibleIndex();
    EXPECT_FALSE(sale->CanEdit(0, price));
    // The total before tax is closed together with the price; otherwise typing it could change the
    // price indirectly. The quantity stays open, since it is what chooses the price.
    EXPECT_FALSE(sale->CanEdit(0, preTotal));
    EXPECT_TRUE(sale->CanEdit(0, quantity));
    EXPECT_TRUE(sale->CanEdit(1, price));
    auto purchase = Grid(stctest::bgBuy);
    Pick(*purchase, purchase->BtmElementCol, 0, 6);
    EXPECT_TRUE(purchase->CanEdit(0, purchase->PriceCol->VisibleIndex())) << "quantity prices are a sale's";
}

TEST_F(TstcBgModelTest, FormulasKnowTheRateAndTheBillsTotals) {
    auto grid = Grid(stctest::bgTrans);
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->QntCol->SetAsCurrency(WriterMoney("2"));
    // The totals are written directly, without prices, so the sums do not hang on any price rule:
    // 30.5 + 12 = 42.5 and 2 + 3 = 5.
    grid->TotalCol->SetAsCurrency(WriterMoney("30.5"));
    grid->SetActiveRow(1);
    grid->QntCol->SetAsCurrency(WriterMoney("3"));
    grid->TotalCol->SetAsCurrency(WriterMoney("12"));
    grid->EndUpdate();
    TCurrencyInfo currency;
    currency.ID = 2;
    currency.Equ = 3.75;
    grid->SetFCurInfo(currency);
    // Created after the lines and the rate are set, so the variables have their final values
    // whether they are read now or later.
    std::unique_ptr<TprmFormula> formula = grid->CreateFormula();
    const struct {
        const char* Name;
        double Value;
    } cases[] = {{"Equ", 3.75}, {"Total", 42.5}, {"TotalQnt", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Find gives null for an unknown name, so this is asserted before the value is read.
        TprmFormulaVarItem* variable = formula->Variables().Find(c.Name);
        ASSERT_NE(variable, nullptr);
        EXPECT_DOUBLE_EQ(variable->Value().AsDouble(), c.Value);
    }
}

// The pole display of the kind on one end of a socat pair.
class TstcBgDisplayTest : public stctest::TstcBgFirmTest {
public:
    void SetUp() override {
        // The pair is started before the database is touched, so a machine without it skips at no
        // cost. Session is then still null, which is what TearDown tests before it calls the base.
        if (!Pair.Start()) GTEST_SKIP() << Pair.Why();
        // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_NONBLOCK
        // leaves the waiting to poll, which has a time limit.
        Far = ::open(Pair.B().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        ASSERT_GE(Far, 0);
        stctest::TstcBgFirmTest::SetUp();
    }
    void TearDown() override {
        if (Far >= 0) ::close(Far);
        if (Session != nullptr) stctest::TstcBgFirmTest::TearDown();
    }
    // What reached the far end until it ends with vTail (or nothing more comes).
    std::string ReadUntil(const std::string& vTail) {
        char buffer[512];
        // The length is compared first because the subtraction is unsigned and would wrap round
        // while less than vTail has arrived. FRead keeps its content between calls, so a later
        // call returns everything since the start and not just the new bytes.
        while (FRead.size() < vTail.size() || FRead.compare(FRead.size() - vTail.size(), vTail.size(), vTail) != 0) {
            // Ten seconds of silence end the wait, as do an error and a closed end. The caller
            // then gets the shorter text and its comparison fails, so the test cannot hang.
            pollfd ready{Far, POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0) break;
            const ssize_t n = ::read(Far, buffer, sizeof buffer);
            if (n <= 0) break;
            FRead.append(buffer, static_cast<size_t>(n));
        }
        return FRead;
    }
    kvtest::SocatPair Pair;
    // -1 until opened; TearDown closes it only from 0 upwards.
    int Far = -1;

private:
    std::string FRead;
};

TEST_F(TstcBgDisplayTest, TheDisplayShowsEachLineAndTheBillTotal) {
    TstcBaseBillMuniment* kind = Kind(stctest::bgSale);
    kind->SetTaxPrice(true);
    kind->SetCustomerDisplay("DSP420Display");
    // The grid's display writes to end A and the test reads end B. Port and model have to be on
    // the kind before the grid is made, since the grid gets its display from there.
    kind->SetCustomerDisplayPort(Pair.A());
    auto grid = Grid(stctest::bgSale);
    ASSERT_NE(grid->Display(), nullptr);
    // 2 x 115 and 3 x 10.00, prices with their 15 % tax.
    Pick(*grid, grid->BtmElementCol, 0, 4);
    Type(*grid, grid->QntCol, 0, "2");
    Pick(*grid, grid->BtmElementCol, 1, 3);
    Pick(*grid, grid->UnityCol, 1, 50);
    Type(*grid, grid->QntCol, 1, "3");
    const std::string clear("\x04\x01\x43\x31\x58\x17", 6);
    // Two rows of 20 characters, filled up with blanks. The unit price is shown without its tax,
    // 10 / 1.15 = 8.69565, while the line's 3 x 10 = 30 includes it. The total is 2 x 115 + 30 =
    // 260.
    const std::string tail = clear + "3 x 8.69565 = 30    " + "   Total = 260      ";
    const std::string shown = ReadUntil(tail);
    ASSERT_GE(shown.size(), tail.size());
    // Each earlier pick and quantity also wrote to the display, so only the end of the stream is
    // compared.
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    // Clearing the grid clears the display.
    grid->ClearData();
    // The text read so far is cut off by its length, which leaves just the bytes sent by
    // ClearData.
    EXPECT_EQ(ReadUntil(tail + clear).substr(shown.size()), clear);
}

TEST_F(TstcBgModelTest, OpeningAnEditorTellsTheLookUpsTheLinesMaterial) {
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 3);
    grid->SetCurRow(0);
    // The look-ups are told at this moment and not when the row changes, so each DoBeforeEdit
    // passes on the material of the row that is current then.
    grid->DoBeforeEdit(eaMouse, 0);
    EXPECT_EQ(grid->UnityCol->BtmElement(), 3);
    EXPECT_EQ(grid->CategoryCol->BtmElement(), 3);
    EXPECT_EQ(grid->BatchCol->ItmElement(), 3);
    grid->SetCurRow(1);
    grid->DoBeforeEdit(eaMouse, 0);
    // -1 must replace the 3 of the row before, or the look-ups would go on offering the units and
    // batches of another line's material.
    EXPECT_EQ(grid->UnityCol->BtmElement(), -1) << "a line without a material";
    EXPECT_EQ(grid->CategoryCol->BtmElement(), -1);
    EXPECT_EQ(grid->BatchCol->ItmElement(), -1);
    EXPECT_TRUE(grid->BatchCol->Filtered()) << "a sale offers the material's batches only";
    EXPECT_FALSE(Grid(stctest::bgBuy)->BatchCol->Filtered());
}

TEST_F(TstcBgModelTest, TheSerialsColumnFillsALineFromTheContextItWasGiven) {
    auto grid = Grid(stctest::bgSale);
    grid->SerialsCol = grid->CreateDBColumn<TprmDBStringColumn>("BilItems", "_Serials", 80);
    // A context of material 3 without a quantity or a unit size.
    std::unique_ptr<TMatData> made = TMatData::Create(*Agent, 3, 1);
    // Both values are emptied on purpose, so that the replacement by 1 is seen in the quantity and
    // in the unit size below.
    made->Info.Qnt = Currency();
    made->Info.UntSize = 0;
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->NoteCol->SetAsString("سطر");
    grid->EndUpdate();
    grid->SetActiveRow(0);
    // RunCell takes its material from the active row's context, so the context has to be in place
    // before the call.
    grid->SetActiveMatData(grid->AddMatData(*made));
    grid->RunCell(grid->SerialsCol);
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->BtmElementCol->AsData(), 3);
    // The text shown is the material's code, an en dash and its name; the three escaped bytes are
    // that dash in UTF-8.
    EXPECT_EQ(grid->BtmElementCol->AsString(), "03 \xE2\x80\x93 سكر");
    EXPECT_EQ(grid->UnityCol->AsData(), 51);
    EXPECT_DOUBLE_EQ(grid->UntSizeCol->AsDouble(), 1) << "0 reads as 1";
    EXPECT_EQ(bgmText(grid->QntCol->AsCurrency()), "1") << "0 reads as 1";
    EXPECT_EQ(bgmText(Currency::FromDouble(grid->PriceCol->AsDouble())), "120");
    // 1 x 120 = 120, and 15 % of it is 18, which makes 138.
    EXPECT_EQ(bgmText(grid->TotalCol->AsCurrency()), "138") << "recalculated with its 15 % tax";
}

namespace {

// The ids of the material panels asked for, in order.
struct TstcBgPanels : IEventer {
    // Keeps the UID of each evntShowInfo that carries one and passes over all other events.
    // Handled is left as it came, so listening does not change what happens to the event.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        if (EventName == "evntShowInfo" && Params && Params->IsExist("UID"))
            IDs.push_back(Params->GetParam("UID")->GetAsString());
    }
    std::vector<std::string> IDs;
};

void bgmDrain() {
    // Handling one entry may queue another, so this goes on until nothing is pending. The test
    // drains before it looks, since a panel may be asked for through the queue.
    while (rtl::ProcessPending()) {
    }
}

} // namespace

TEST_F(TstcBgModelTest, MovingDownTheQuantityColumnShowsTheLinesMaterial) {
    auto grid = Grid(stctest::bgSale);
    Pick(*grid, grid->BtmElementCol, 0, 3);
    Pick(*grid, grid->BtmElementCol, 1, 4);
    auto panels = std::make_shared<TstcBgPanels>();
    prmEngines::Eventer()->Add(panels);
    const Integer quantity = grid->QntCol->VisibleIndex();
    const Integer price = grid->PriceCol->VisibleIndex();
    grid->SetCurCell(0, quantity, false, false);
    bgmDrain();
    // The first move only puts the cursor in place; what it asked for is dropped, so the list
    // holds the move to row 1 alone.
    panels->IDs.clear();
    grid->SetCurCell(1, quantity, false, false);
    bgmDrain();
    EXPECT_EQ(panels->IDs, (std::vector<std::string>{"4"}));
    panels->IDs.clear();
    // The first of these two moves changes the column and the second the row, so both ways of
    // moving outside the quantity column are covered.
    grid->SetCurCell(1, price, false, false);
    grid->SetCurCell(0, price, false, false);
    bgmDrain();
    EXPECT_TRUE(panels->IDs.empty()) << "only in the quantity column";
    // The eventer is shared by the whole program and outlives this test, so the listener is taken
    // out again; otherwise later tests would still report to it.
    prmEngines::Eventer()->Remove(panels.get());
}
