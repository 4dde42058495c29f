// The quotations' order-line grid on the order writer's firm: a bonus typed
// on a line is written as a bonus line after it and read back folded into
// its main line, so the stored bonus line is never a row; and a reference
// order locks the lines' material and quantity, not their price.

#include "modules/orders/ordGridsQuotations.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ordtest::kindQuotation;

class TordGridsQuotationsTest : public ordtest::TordWriterFirmTest {
public:
    std::unique_ptr<TordQuotationsGrid> Grid() {
        std::unique_ptr<TordQuotationsGrid> grid = rtl::New<TordQuotationsGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(kindQuotation);
        return grid;
    }
    static std::shared_ptr<IMiscParams> Header() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("OrdDate", TValue::From(stctest::WriterDay(5)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("OrdAccount", TValue::From(Integer{stctest::accCustomer}));
        params->AddValue("OrdWarehouse", TValue::From(Integer{101}));
        return params;
    }
    void ReadOrder(TordBaseGrid& vGrid, Int64 vOrder) {
        Transaction().Start();
        vGrid.ReadGrid(vOrder, prmClasses::MakeParams());
        Transaction().Commit();
    }
    void WriteOrder(TordBaseGrid& vGrid, Int64 vOrder) {
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            vGrid.WriteGrid(vOrder, Header());
        } catch (...) {
            transaction.Rollback();
            throw;
        }
        transaction.Commit();
    }
    // A quotation of two lines stored by the writer: 2 of material 3 at 10,
    // 1 of material 4 at 100.
    Int64 Quotation() {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindQuotation);
        (void)OrdLine(*writer, 3, "2", 10, "0");
        (void)OrdLine(*writer, 4, "1", 100, "0");
        return SaveOrder(*writer, false);
    }
};

} // namespace

TEST_F(TordGridsQuotationsTest, ABonusIsStoredAsItsOwnLineAndReadBackOnItsMainLine) {
    const Int64 order = Quotation();
    auto grid = Grid();
    ReadOrder(*grid, order);
    ASSERT_EQ(grid->RowCount(), 2);
    ASSERT_NE(grid->BonusCol, nullptr) << "the quotations grid has bonus quantities";
    EXPECT_EQ(grid->BonusRowCount(), 0);
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->BonusCol->SetAsString("5");
    grid->EndUpdate();
    EXPECT_EQ(grid->BonusRowCount(), 1);
    WriteOrder(*grid, order);
    EXPECT_EQ(OrdLines(order, "\"OtmNumber\", \"OtmElement\", \"OtmKind\", \"OtmFace\", abs(\"OtmQnt\")"),
              "0|3|0|0|2.0000;1|3|100|0|5.0000;2|4|0|0|1.0000")
        << "the bonus line follows its main line";

    auto again = Grid();
    ReadOrder(*again, order);
    ASSERT_EQ(again->RowCount(), 2) << "the bonus line is no row of its own";
    EXPECT_EQ(again->BonusCol->ReadRowValue<Currency>(0), Currency(5));
    EXPECT_EQ(again->BonusCol->ReadRowValue<Currency>(1), Currency());
    EXPECT_EQ(again->BonusRowCount(), 1);
    EXPECT_EQ(again->QntCol->ReadRowValue<Currency>(1), Currency(1)) << "the second main line keeps its place";
}

TEST_F(TordGridsQuotationsTest, AReferenceLocksTheMaterialAndQuantityButNotThePrice) {
    auto grid = Grid();
    ReadOrder(*grid, Quotation());
    grid->SetRefID(ordtest::cFarOrder);
    EXPECT_EQ(grid->RefID(), ordtest::cFarOrder);
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(grid->BtmElementCol), grid->QntCol, grid->SizeCol})
        EXPECT_TRUE(column->ReadOnly()) << column->Name();
    EXPECT_FALSE(grid->PriceCol->ReadOnly());
    grid->SetRefID(0);
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(grid->BtmElementCol), grid->QntCol})
        EXPECT_FALSE(column->ReadOnly()) << column->Name();
}
