// The requests' order-line grid on the order writer's firm: a request whose
// lines were taken from quotations shows each line's quotation, a line that
// refers to the order's own reference shows none and is saved with it, and
// two lines of one quotation name it once among the order's references;
// the request-state grid shows a request's lines beside their values at one
// stage and writes only that stage's rows, the request keeping its lines.

#include "modules/orders/controls/ordGridsRequests.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ordtest::kindQuotation;
using ordtest::kindRequest;

class TordGridsRequestsTest : public ordtest::TordWriterFirmTest {
public:
    template <class TGrid = TordRequestsGrid> std::unique_ptr<TGrid> Grid() {
        return OrdGrid<TGrid>(kindRequest);
    }
    // The header the order form would gather, with its own reference vRefID.
    static std::shared_ptr<IMiscParams> Header(Int64 vRefID) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("OrdDate", TValue::From(stctest::WriterDay(5)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("OrdAccount", TValue::From(Integer{stctest::accCustomer}));
        params->AddValue("OrdWarehouse", TValue::From(Integer{101}));
        params->AddValue("OrdRefID", TValue::From(vRefID));
        return params;
    }
    Int64 Quotation() {
        std::unique_ptr<TOrdWriter> writer = OrdWriter(kindQuotation);
        (void)OrdLine(*writer, 3, "5", 10, "0");
        return SaveOrder(*writer, false);
    }
};

} // namespace

TEST_F(TordGridsRequestsTest, ALineOfTheOrdersOwnReferenceShowsNoneAndTwoLinesOfOneQuotationNameItOnce) {
    const Int64 first = Quotation();
    const Int64 own = Quotation();
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
    writer->SetRefID(own);
    const auto from = [](Int64 vRef) { return [vRef](TBtmBand& vBand) { vBand.RefID = vRef; }; };
    (void)OrdLine(*writer, 3, "1", 10, "0", 0, from(first));
    (void)OrdLine(*writer, 3, "2", 10, "0", 0, from(first));
    (void)OrdLine(*writer, 4, "1", 100, "0");
    const Int64 order = SaveOrder(*writer, false);
    ASSERT_EQ(OrdLines(order, "\"OtmNumber\", \"OtmRefID\""), "0|" + std::to_string(first) + ";1|" +
                                                                   std::to_string(first) + ";2|" + std::to_string(own))
        << "the writer gave the third line the order's own reference";

    auto grid = Grid();
    Transaction().Start();
    grid->ReadGrid(order, Header(own));
    Transaction().Commit();
    ASSERT_EQ(grid->RowCount(), 3);
    ASSERT_NE(grid->OrderCol, nullptr);
    std::vector<Int64> shown;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        grid->SetActiveRow(row);
        shown.push_back(grid->OrderCol->AsData64());
    }
    EXPECT_EQ(shown, (std::vector<Int64>{first, first, 0})) << "the own reference shows empty";

    std::vector<TordOrderRef> references;
    grid->EnumOrdRefs(references);
    ASSERT_EQ(references.size(), 1u) << "one quotation, named once";
    EXPECT_EQ(references[0].ID, first);

    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    grid->WriteGrid(order, Header(own));
    transaction.Commit();
    EXPECT_EQ(OrdLines(order, "\"OtmNumber\", \"OtmRefID\""), "0|" + std::to_string(first) + ";1|" +
                                                                  std::to_string(first) + ";2|" + std::to_string(own))
        << "saved again, the empty line takes the order's own reference";
}

namespace {

// The read's or write's parameters of stage vStage.
std::shared_ptr<IMiscParams> ogrStage(Int64 vStage) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("OdsStage", TValue::From(vStage));
    return params;
}

// Row vRow's cells of the columns, "|"-joined.
std::string ogrCells(Integer vRow, const std::vector<TprmCustomColumn*>& vColumns) {
    std::string cells;
    for (TprmCustomColumn* column : vColumns)
        cells += (cells.empty() ? "" : "|") + column->ReadRowValue<std::string>(vRow);
    return cells;
}

} // namespace

TEST_F(TordGridsRequestsTest, TheStateGridWritesOnlyTheStagesRowsAndReadsThemBackBesideTheLinesOwnValues) {
    std::unique_ptr<TOrdWriter> writer = OrdWriter(kindRequest);
    (void)OrdLine(*writer, 3, "2", 10, "0", 1.5);
    (void)OrdLine(*writer, 4, "1", 100, "0");
    const Int64 order = SaveOrder(*writer, false);
    const std::string lines = OrdLines(order, "\"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\"");
    ASSERT_EQ(lines, "0|3|-2.0000|10;1|4|-1.0000|100");

    const auto read = [&](Int64 vStage) {
        auto grid = Grid<TordRequestStatesGrid>();
        Transaction().Start();
        grid->ReadGrid(order, ogrStage(vStage));
        Transaction().Commit();
        return grid;
    };
    auto grid = read(1);
    ASSERT_EQ(grid->RowCount(), 2);
    ASSERT_NE(grid->stQntCol, nullptr);
    const std::vector<TprmCustomColumn*> own = {grid->QntCol, grid->PriceCol, grid->DiscountCol, grid->TotalCol};
    const std::vector<TprmCustomColumn*> state = {grid->stQntCol, grid->stPriceCol, grid->stDiscountCol,
                                                  grid->stTotalCol};
    EXPECT_EQ(ogrCells(0, own), ogrCells(0, state)) << "no stage row: the line's values in both";
    EXPECT_EQ(grid->stTotalCol->ReadRowValue<Currency>(0), Currency::FromDouble(18.5)) << "2 x 10 - 1.5, no tax";
    EXPECT_EQ(grid->stTotalCol->ReadRowValue<Currency>(1), Currency(100));
    EXPECT_EQ(grid->Columns()->GetRows(1)->Tag(), 1) << "a row's tag is its line's number";

    grid->AllowChangeInfo();
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(grid->BtmElementCol), grid->QntCol,
                                     grid->PriceCol, static_cast<TprmCustomColumn*>(grid->stTotalCol)})
        EXPECT_TRUE(column->ReadOnly()) << column->Name();
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(grid->stQntCol),
                                     static_cast<TprmCustomColumn*>(grid->stPriceCol),
                                     static_cast<TprmCustomColumn*>(grid->stNoteCol)})
        EXPECT_FALSE(column->ReadOnly()) << column->Name();

    // The first line at stage 1: 1.5 at 9, noted.
    grid->SetActiveRow(0);
    grid->BeginUpdate();
    grid->stQntCol->SetAsString("1.5");
    grid->stPriceCol->SetAsString("9");
    grid->stNoteCol->SetAsString("تعديل العميل");
    grid->EndUpdate();
    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    grid->WriteGrid(order, ogrStage(1));
    transaction.Commit();
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"OdsStage\", \"OdsNumber\", \"OdsQnt\", \"OdsPrice\", "
                   "\"OdsDiscount\", \"OdsNote\"), ';' order by \"OdsNumber\") from \"OrdStages\" where \"OdsMaster\" = " +
                   std::to_string(order)),
              "1|0|1.5000|9.0000|1.5000|تعديل العميل;1|1|1.0000|100.0000|0.0000")
        << "the second line's empty note is stored as none";
    EXPECT_EQ(OrdLines(order, "\"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\""), lines)
        << "the request keeps its lines";

    // Read at stage 1 the line shows the stage's values; at stage 2 its own.
    auto staged = read(1);
    EXPECT_EQ(staged->QntCol->ReadRowValue<Currency>(0), Currency::FromDouble(1.5));
    EXPECT_EQ(staged->stTotalCol->ReadRowValue<Currency>(0), Currency::FromDouble(12)) << "1.5 x 9 - 1.5";
    EXPECT_EQ(staged->NoteCol->ReadRowValue<std::string>(0), "تعديل العميل");
    EXPECT_EQ(read(2)->QntCol->ReadRowValue<Currency>(0), Currency(2));

    // The same stage written again is refused by the table's key (at the
    // latest when the caller commits) and leaves the rows as they were.
    const Integer levels = transaction.StartCount();
    transaction.Start();
    bool refused = false;
    try {
        staged->WriteStateData(order, 1);
        transaction.Commit();
    } catch (...) {
        refused = true;
    }
    while (transaction.StartCount() > levels)
        transaction.Rollback();
    EXPECT_TRUE(refused) << "a second row of stage 1 for the same line";
    EXPECT_EQ(Psql("select count(*) from \"OrdStages\" where \"OdsMaster\" = " + std::to_string(order)), "2");
}
