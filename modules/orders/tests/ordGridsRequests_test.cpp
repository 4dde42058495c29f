// The requests' order-line grid on the order writer's firm: a request whose
// lines were taken from quotations shows each line's quotation, a line that
// refers to the order's own reference shows none and is saved with it, and
// two lines of one quotation name it once among the order's references.

#include "modules/orders/ordGridsRequests.h"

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
    std::unique_ptr<TordRequestsGrid> Grid() {
        std::unique_ptr<TordRequestsGrid> grid = rtl::New<TordRequestsGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(5));
        grid->SetMuniment(kindRequest);
        return grid;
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

    std::vector<std::string> references;
    grid->EnumOrdRefs(references);
    EXPECT_EQ(references.size(), 1u) << "one quotation, named once";

    TkvcSQLTransaction& transaction = Transaction();
    transaction.Start();
    grid->WriteGrid(order, Header(own));
    transaction.Commit();
    EXPECT_EQ(OrdLines(order, "\"OtmNumber\", \"OtmRefID\""), "0|" + std::to_string(first) + ";1|" +
                                                                  std::to_string(first) + ";2|" + std::to_string(own))
        << "saved again, the empty line takes the order's own reference";
}
