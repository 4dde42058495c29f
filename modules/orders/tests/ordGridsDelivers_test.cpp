// The delivery grids on the order writer's firm: a new delivery proposes
// what is open of each line of its source order, with the amounts and taxes
// of what it delivers; a line served in full stays at 0, locked and
// coloured; a service of a kind that delivers none is neither proposed nor
// editable; a save of nothing refuses; a stored delivery reads its own
// quantities, prices and notes back. A sale-back and a returned sale propose
// what was delivered; a transfer delivery is re-priced with its kind's
// price list; a transfer receipt notes the converted material and books
// its voucher through the branches' current accounts; a transfer-delivery
// repeal writes credit lines.

#include "modules/orders/controls/ordGridsDelivers.h"

#include "modules/orders/tests/ordWriterFirm.h"

#include "modules/accounting/agent/vqaClassesWriter.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using stctest::WriterMoney;
using namespace ordtest;

// Kinds these tests add to those of the shared firm. The ids go into the same table as the firm's
// own kinds, so a new one must not repeat an id in use there.
enum : Integer {
    kindTaxedDeliver = 60,   // a sale delivery with a tax account
    kindNoServices = 61,     // a sale delivery that delivers no services
    kindPricedTrans = 62,    // a transfer delivery priced with price list 2
    kindSerials = 63,        // a sale delivery keeping serial numbers
};

// The grids with their protected hooks at hand.
template <class TGrid>
class TogdGrid : public TGrid {
public:
    using TGrid::CanEdit;
};

class TordGridsDeliversTest : public TordWriterFirmTest {
public:
    void BeforeLogIn() override {
        // The inherited setup makes the firm and its kinds first; the kinds and prices below are
        // added to it before the login.
        TordWriterFirmTest::BeforeLogIn();
        AddKind<TordSaleDeliverMuniment>(kindTaxedDeliver, "تسليم بضريبة", "ordSaleDeliver",
                                         [](TordSaleDeliverMuniment& vKind) {
                                             vKind.SetAccount(stctest::accTransfer);
                                             vKind.SetAccMaterial(stctest::accStock);
                                             // The account for the tax is what sets this kind
                                             // apart from kindNoServices as far as accounts go.
                                             // The test of the amounts uses it to see a tax on the
                                             // delivered part.
                                             vKind.SetAccTax(stctest::accOutputTax);
                                         });
        AddKind<TordSaleDeliverMuniment>(kindNoServices, "تسليم بلا خدمات", "ordSaleDeliver",
                                         [](TordSaleDeliverMuniment& vKind) {
                                             vKind.SetAccount(stctest::accTransfer);
                                             vKind.SetAccMaterial(stctest::accStock);
                                             vKind.SetDeliverServices(false);
                                         });
        AddKind<TordSaleDeliverMuniment>(kindSerials, "تسليم بأرقام تسلسلية", "ordSaleDeliver",
                                         [](TordSaleDeliverMuniment& vKind) { vKind.SetIsSerials(true); });
        AddKind<TordTransDeliverMuniment>(kindPricedTrans, "ارسال بسعر الجملة", "ordTransDeliver",
                                          [](TordTransDeliverMuniment& vKind) { vKind.SetPrice(2); });
        // Two price lists, of which only list 2 gets a price below. A grid that took list 1, or
        // the price of the source order, would not arrive at 12.5.
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (1, 'سعر الجملة'), (2, 'سعر التجزئة')");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (51, 'قطعة')");
        // Unit 51 is the base unit of materials 3 and 6 with an exchange of 1. The price below is
        // given for that unit, and Request puts the unit on its lines so that the price can be
        // matched.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 0, 51, "
            "1), (6, 0, 51, 1)");
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 2, 51, "
            "12.5)");
    }

    // Wraps the grid type in TogdGrid, which makes CanEdit callable from the tests without
    // changing what it does.
    template <class TGrid = TordDeliverGrid> std::unique_ptr<TogdGrid<TGrid>> Grid(Integer vKind) {
        return OrdGrid<TogdGrid<TGrid>>(vKind);
    }
    // OrdRefID names the order the lines are taken from. NewDeliver tells whether the grid should
    // propose quantities or show those of a stored delivery.
    static std::shared_ptr<IMiscParams> Params(Int64 vSource, bool vNew) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("OrdRefID", TValue::From(vSource));
        params->AddValue("NewDeliver", TValue::From(vNew));
        return params;
    }
    // The lines of source vSource as a new order (vNew) or as stored order vID.
    void ReadLines(TordBaseGrid& vGrid, Int64 vID, Int64 vSource, bool vNew) {
        Transaction().Start();
        // A new delivery has no lines yet and is read by the id of its source; a stored one is
        // read by its own id. With vNew set, vID is not used and the tests pass 0.
        vGrid.ReadGrid(vNew ? vSource : vID, Params(vSource, vNew));
        Transaction().Commit();
    }
    // A header of kind vKind made from vSource, without lines; its id.
    Int64 Header(Integer vKind, Int64 vSource) {
        // Gives Write an order to fill: the header is saved first, with its source and no lines,
        // and the grid then writes the lines under the id returned.
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        writer->SetRefID(vSource);
        return SaveOrder(*writer, false);
    }
    void Write(TordBaseGrid& vGrid, Int64 vID, Int64 vSource) {
        // NewDeliver is false here even for a grid that was read as a new delivery, because the
        // header has been stored by now.
        std::shared_ptr<IMiscParams> params = Params(vSource, false);
        params->AddValue("OrdDate", TValue::From(stctest::WriterDay(6)));
        params->AddValue("CurID", TValue::From(Integer{1}));
        params->AddValue("CurEqu", TValue::From(1.0));
        params->AddValue("OrdAccount", TValue::From(Integer{stctest::accCustomer}));
        params->AddValue("OrdWarehouse", TValue::From(Integer{101}));
        TkvcSQLTransaction& transaction = Transaction();
        transaction.Start();
        try {
            vGrid.WriteGrid(vID, params);
        } catch (...) {
            transaction.Rollback();
            throw;
        }
        transaction.Commit();
    }
    std::vector<std::string> Errors(TordBaseGrid& vGrid) { return GridErrors(vGrid); }
    // A sale request of (material, quantity, price, discount rate) lines.
    Int64 Request(const std::vector<std::tuple<Integer, const char*, double, double>>& vLines,
                  Integer vKind = kindRequest) {
        // The lines get their numbers in the order of vLines, starting at 0, and the deliveries
        // refer to them by that place.
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        for (const auto& [material, qnt, price, rate] : vLines)
            (void)OrdLine(*writer, material, qnt, price, "0", 0, [&](TBtmBand& vBand) {
                vBand.DiscountRate = rate;
                // The discount amount that goes with the rate: 10 x 25 x 10 / 100 = 25 for the
                // sugar line. The product is worked out in Currency and turned into a double at
                // the end.
                vBand.Discount = (WriterMoney(qnt) * Currency::FromDouble(price) * Currency::FromDouble(rate) /
                                  Currency(100)).ToDouble();
                vBand.Unity = 51;
            });
        return SaveOrder(*writer, false);
    }
    // An order of kind vKind made from vSource taking vQnt of each of its
    // lines (by number), with their materials vMaterials.
    Int64 Taken(Integer vKind, Int64 vSource, const std::vector<std::pair<Integer, const char*>>& vLines,
                Integer vDirection = -1) {
        // The place in vLines decides which source line is served, so a line that is left alone in
        // between still needs an entry with "0". The price is 10 whatever the source has; the
        // tests that use these orders look at quantities.
        std::unique_ptr<TOrdWriter> writer = OrdWriter(vKind);
        writer->SetRefID(vSource);
        for (const auto& [material, qnt] : vLines)
            (void)OrdLine(*writer, material, qnt, 10, "0", 0, [](TBtmBand& vBand) { vBand.Unity = 51; }, vDirection);
        return SaveOrder(*writer, false);
    }
    // Text typed into a cell of row vRow, the grid answering the change once.
    static void Type(TordBaseGrid& vGrid, TprmCustomColumn* vColumn, Integer vRow, const std::string& vText) {
        vGrid.SetActiveRow(vRow);
        vGrid.BeginUpdate();
        vColumn->SetAsString(vText);
        // The cell is fetched while the row is active and the update still open, then handed to
        // CellChanged by hand after EndUpdate. The row is set again in between, so that the
        // handler works on vRow even if closing the update moved the active row.
        TprmGridCell* cell = vColumn->ActiveCell();
        vGrid.EndUpdate();
        vGrid.SetActiveRow(vRow);
        vGrid.CellChanged(vColumn, cell);
    }
    static bool Locked(TordBaseGrid& vGrid, Integer vRow) { return vGrid.Columns()->GetIsLocked(vRow); }
    static TColor Color(TordBaseGrid& vGrid, Integer vRow) {
        // A row that does not exist gives clNone, which differs from FullColor, so a missing row
        // fails the test instead of crashing it.
        const TprmRow* row = vGrid.Columns()->GetRows(vRow);
        return row != nullptr ? row->Color() : clNone;
    }
    template <class TGrid>
    static Integer VisibleIndex(TGrid& vGrid, TprmCustomColumn* vColumn) {
        // CanEdit takes the place of a column among the visible ones, not the column itself. The
        // result is -1 for a column that is not visible, and callers check for that first.
        TprmColumnsList& visible = vGrid.GetVisibleColumns();
        for (Integer i = 0; i < visible.Count(); ++i)
            if (visible.Column(i) == vColumn) return i;
        return -1;
    }
};

} // namespace

TEST_F(TordGridsDeliversTest, ANewDeliveryProposesWhatIsOpenWithTheAmountsAndTaxesOfIt) {
    // 10 of sugar at 25 less 10 %, 10 of a fridge at 100.
    const Int64 request = Request({{3, "10", 25, 10}, {4, "10", 100, 0}});
    (void)Taken(kindDeliver, request, {{3, "4"}, {4, "10"}});
    auto grid = Grid(kindTaxedDeliver);
    ReadLines(*grid, 0, request, true);
    ASSERT_EQ(grid->RowCount(), 2);
    struct TRow {
        const char* Qnt;
        const char* Delivered;
        const char* Proposed;
        double PreTotal, Discount, PreTax;
        const char* Tax;
        const char* Total;
        bool Locked;
    };
    const TRow rows[] = {{"10", "4", "6", 150, 15, 135, "20.25", "155.25", false},
                         {"10", "10", "0", 0, 0, 0, "0", "0", true}};
    for (Integer row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const TRow& want = rows[row];
        grid->SetActiveRow(row);
        EXPECT_EQ(grid->QntCol->AsCurrency(), WriterMoney(want.Qnt));
        EXPECT_EQ(grid->dvTotalCol->AsCurrency(), WriterMoney(want.Delivered));
        EXPECT_EQ(grid->dvQntCol->AsCurrency(), WriterMoney(want.Proposed));
        EXPECT_DOUBLE_EQ(grid->PreTotalCol->AsDouble(), want.PreTotal);
        EXPECT_DOUBLE_EQ(grid->DiscountCol->AsDouble(), want.Discount);
        EXPECT_DOUBLE_EQ(grid->PreTaxCol->AsDouble(), want.PreTax);
        EXPECT_EQ(grid->TaxCol->AsCurrency(), WriterMoney(want.Tax));
        EXPECT_EQ(grid->TotalCol->AsCurrency(), WriterMoney(want.Total));
        EXPECT_EQ(Locked(*grid, row), want.Locked);
        EXPECT_EQ(grid->RowQnt(row), WriterMoney(want.Proposed)) << "the cost columns count what is delivered";
    }
    EXPECT_EQ(Color(*grid, 1), ordDeliverGrids::FullColor) << "RGB(250, 240, 230)";
    // A TColor holds blue in the high byte and red in the low one, so RGB(250, 240, 230), FA F0 E6
    // in hexadecimal, is written as 00E6F0FA.
    EXPECT_EQ(ordDeliverGrids::FullColor, TColor(0x00E6F0FA));
    EXPECT_NE(Color(*grid, 0), ordDeliverGrids::FullColor);
    // What comes from the source order cannot be changed here. The delivered quantity and the
    // delivery's own note are the cells open to the user.
    EXPECT_TRUE(grid->QntCol->ReadOnly() && grid->PriceCol->ReadOnly() && grid->NoteCol->ReadOnly());
    EXPECT_FALSE(grid->dvQntCol->ReadOnly() || grid->dvNoteCol->ReadOnly());
    EXPECT_EQ(grid->BonusCol, nullptr) << "a delivery has no bonus";

    // 5 typed in place of 6: the amounts follow.
    Type(*grid, grid->dvQntCol, 0, "5");
    grid->SetActiveRow(0);
    // 5 x 25 = 125, less 10 % leaves 112.5; the tax on that is 16.875 and the total 129.375. The
    // discount follows its rate, not the amount worked out for 6.
    EXPECT_DOUBLE_EQ(grid->PreTotalCol->AsDouble(), 125);
    EXPECT_EQ(grid->TaxCol->AsCurrency(), WriterMoney("16.875"));
    EXPECT_EQ(grid->TotalCol->AsCurrency(), WriterMoney("129.375"));
}

TEST_F(TordGridsDeliversTest, AServiceOfAKindDeliveringNoneIsNeitherProposedNorEditable) {
    const Int64 request = Request({{3, "2", 10, 0}, {61, "3", 50, 0}});
    for (const auto& [kind, proposed, editable] :
         {std::tuple{Integer{kindNoServices}, "0", false}, std::tuple{Integer{kindDeliver}, "3", true}}) {
        SCOPED_TRACE(kind);
        auto grid = Grid(kind);
        ReadLines(*grid, 0, request, true);
        ASSERT_EQ(grid->RowCount(), 2);
        // ReadRowValue takes the row as an argument, so the active row need not be set here.
        EXPECT_EQ(grid->dvQntCol->ReadRowValue<Currency>(1), WriterMoney(proposed));
        const Integer column = VisibleIndex(*grid, grid->dvQntCol);
        ASSERT_GE(column, 0);
        // A quantity of 0 is not enough: the cell has to be closed as well, or the user could type
        // the service back in.
        EXPECT_EQ(grid->CanEdit(1, column), editable);
        EXPECT_TRUE(grid->CanEdit(0, column)) << "the material's line";
    }
}

TEST_F(TordGridsDeliversTest, NothingDeliveredRefusesTheSaveAndAStoredDeliveryReadsItsOwnLines) {
    const Int64 request = Request({{3, "10", 25, 0}, {4, "3", 100, 0}});
    auto grid = Grid(kindDeliver);
    ReadLines(*grid, 0, request, true);
    ASSERT_EQ(grid->RowCount(), 2);
    // Both proposals are overwritten with 0. One line with a quantity would be enough to let the
    // save through.
    for (Integer row = 0; row < 2; ++row) {
        grid->SetActiveRow(row);
        grid->BeginUpdate();
        grid->dvQntCol->SetAsString("0");
        grid->EndUpdate();
    }
    std::vector<std::string> errors = Errors(*grid);
    EXPECT_NE(std::find(errors.begin(), errors.end(), ordDeliverGrids::MsgNoQuantity), errors.end());
    EXPECT_EQ(std::string(ordDeliverGrids::MsgNoQuantity), "لم يتم تحديد اي قيمة");

    // 7 of the first line with a note of its own, the second left at 3.
    grid->SetActiveRow(0);
    // The same grid is used again after the refusal, so the check has to look at the present
    // quantities and not keep its earlier answer.
    grid->BeginUpdate();
    grid->dvQntCol->SetAsString("7");
    grid->dvNoteCol->SetAsString("الدفعة الأولى");
    grid->EndUpdate();
    grid->SetActiveRow(1);
    grid->BeginUpdate();
    grid->dvQntCol->SetAsString("3");
    grid->EndUpdate();
    errors = Errors(*grid);
    EXPECT_EQ(std::find(errors.begin(), errors.end(), ordDeliverGrids::MsgNoQuantity), errors.end());
    // The header is stored first, as the lines need its id, and the grid then writes them with
    // their link to the request.
    const Int64 delivery = Header(kindDeliver, request);
    Write(*grid, delivery, request);
    // The quantities are stored negative, being a sale, at the prices of the request. The second
    // line ends after the "t" because concat_ws leaves out a note that is NULL.
    EXPECT_EQ(OrdLines(delivery, "\"OtmNumber\", \"OtmElement\", \"OtmQnt\", \"OtmPrice\", \"OtmRefID\" = " +
                                     std::to_string(request) + ", \"OtmNote\""),
              "0|3|-7.0000|25|t|الدفعة الأولى;1|4|-3.0000|100|t");
    // OrdTotals is kept for the source order, by line number: the debit is what was ordered and
    // the credit what was delivered, here 10 against 7 and 3 against 3.
    EXPECT_EQ(Read("select string_agg(concat_ws('|', \"OdtNumber\", \"OdtDebit\", \"OdtCredit\"), ';' order by "
                   "\"OdtNumber\") from \"OrdTotals\" where \"OdtMaster\" = " +
                   std::to_string(request)),
              "0|10.0000|7.0000;1|3.0000|3.0000")
        << "the request counts what the delivery took";

    // A price stored apart from the source's shows as stored.
    Run("update \"OrdItems\" set \"OtmPrice\" = 24 where \"OtmMaster\" = " + std::to_string(delivery) +
        " and \"OtmNumber\" = 0");
    auto again = Grid(kindDeliver);
    ReadLines(*again, delivery, request, false);
    ASSERT_EQ(again->RowCount(), 2);
    again->SetActiveRow(0);
    EXPECT_EQ(again->dvQntCol->AsCurrency(), Currency(7)) << "its own quantity, not what is open (3)";
    EXPECT_DOUBLE_EQ(again->PriceCol->AsDouble(), 24);
    EXPECT_EQ(again->dvNoteCol->AsString(), "الدفعة الأولى");
    // 7 x 24 = 168, from the delivery's own quantity and price.
    EXPECT_DOUBLE_EQ(again->PreTotalCol->AsDouble(), 168);
    again->SetActiveRow(1);
    EXPECT_EQ(again->dvQntCol->AsCurrency(), Currency(3));
    EXPECT_FALSE(Locked(*again, 1)) << "a stored line of its own that serves the line in full stays editable";
    EXPECT_EQ(Color(*again, 1), ordDeliverGrids::FullColor);
}

TEST_F(TordGridsDeliversTest, ASaleBackProposesWhatWasDeliveredAndAReturnedSaleNeverLocks) {
    // 10 delivered 6, 10 delivered 10.
    const Int64 request = Request({{3, "10", 25, 0}, {4, "10", 100, 0}});
    (void)Taken(kindDeliver, request, {{3, "6"}, {4, "10"}});
    struct TCase {
        const char* Name;
        std::unique_ptr<TordDeliverGrid> Grid;
        const char* First;
        const char* Second;
        bool SecondLocked;
        bool SecondColoured;
    };
    // The same request read by three grids. The delivery proposes what is open, 10 - 6 = 4 and 10
    // - 10 = 0; the other two propose what was delivered, 6 and 10. The returned sale differs from
    // the sale-back in neither locking nor colouring the line served in full.
    TCase cases[] = {{"delivery", Grid<TordDeliverGrid>(kindDeliver), "4", "0", true, true},
                     {"sale-back", Grid<TordSaleBackGrid>(kindSaleBack), "6", "10", true, true},
                     {"returned sale", Grid<TordRetSaleGrid>(kindRetSale), "6", "10", false, false}};
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ReadLines(*c.Grid, 0, request, true);
        ASSERT_EQ(c.Grid->RowCount(), 2);
        EXPECT_EQ(c.Grid->dvQntCol->ReadRowValue<Currency>(0), WriterMoney(c.First));
        EXPECT_EQ(c.Grid->dvQntCol->ReadRowValue<Currency>(1), WriterMoney(c.Second));
        EXPECT_EQ(Locked(*c.Grid, 1), c.SecondLocked);
        EXPECT_EQ(Color(*c.Grid, 1) == ordDeliverGrids::FullColor, c.SecondColoured);
        EXPECT_FALSE(Locked(*c.Grid, 0));
    }

    // A stored sale-back of 0 on the line served in full leaves it open; a
    // quantity on it locks it.
    const Int64 back = Taken(kindSaleBack, request, {{3, "2"}, {4, "0"}}, 1);
    // A stored sale-back shows its own 2, not the delivered quantity that a new one would propose.
    auto stored = Grid<TordSaleBackGrid>(kindSaleBack);
    ReadLines(*stored, back, request, false);
    ASSERT_EQ(stored->RowCount(), 2);
    EXPECT_EQ(stored->dvQntCol->ReadRowValue<Currency>(0), Currency(2));
    EXPECT_FALSE(Locked(*stored, 1));
    EXPECT_EQ(Color(*stored, 1), ordDeliverGrids::FullColor);
    // A sale-back gives back to the line what it took: 10 delivered and 1
    // taken back leave 1 to deliver, and a stored sale-back of 1 on the line
    // is open; once that 1 is delivered again the line is served in full and
    // the stored sale-back's quantity locks its row.
    const Int64 second = Request({{4, "10", 100, 0}});
    (void)Taken(kindDeliver, second, {{4, "10"}});
    // Kept to be read twice: the same stored sale-back is open now and locked once the line has
    // been served in full again.
    const Int64 locked = Taken(kindSaleBack, second, {{4, "1"}}, 1);
    auto open = Grid<TordSaleBackGrid>(kindSaleBack);
    ReadLines(*open, locked, second, false);
    ASSERT_EQ(open->RowCount(), 1);
    // 10 delivered less 1 taken back.
    EXPECT_EQ(open->dvTotalCol->ReadRowValue<Currency>(0), Currency(9));
    EXPECT_FALSE(Locked(*open, 0));
    auto again = Grid<TordDeliverGrid>(kindDeliver);
    ReadLines(*again, 0, second, true);
    EXPECT_EQ(again->dvQntCol->ReadRowValue<Currency>(0), Currency(1)) << "what came back is delivered again";
    (void)Taken(kindDeliver, second, {{4, "1"}});
    auto other = Grid<TordSaleBackGrid>(kindSaleBack);
    ReadLines(*other, locked, second, false);
    ASSERT_EQ(other->RowCount(), 1);
    // 10 - 1 + 1 = 10 of 10 are delivered again, and this sale-back has a quantity of 1 on the
    // line; the two together lock it.
    EXPECT_TRUE(Locked(*other, 0));
}

TEST_F(TordGridsDeliversTest, ATransferDeliveryIsRePricedAndItsRepealWritesCreditLines) {
    const Int64 dictate = Request({{3, "4", 10, 0}});
    auto priced = Grid<TordTransDeliverGrid>(kindPricedTrans);
    ReadLines(*priced, 0, dictate, true);
    ASSERT_EQ(priced->RowCount(), 1);
    priced->SetActiveRow(0);
    // The request has 10 for this material. The 12.5 comes from price list 2, matched by material
    // and unit.
    EXPECT_DOUBLE_EQ(priced->PriceCol->AsDouble(), 12.5) << "the kind's price list";
    // The amount follows the new price: 4 x 12.5 = 50, where the request's price would give 40.
    EXPECT_DOUBLE_EQ(priced->PreTotalCol->AsDouble(), 50);
    // Unlike on a sale delivery, price and amount may be changed by the user here.
    EXPECT_FALSE(priced->PriceCol->ReadOnly() || priced->PreTotalCol->ReadOnly());
    auto stored = Grid<TordTransDeliverGrid>(kindPricedTrans);
    const Int64 delivery = Header(kindPricedTrans, dictate);
    Write(*priced, delivery, dictate);
    ReadLines(*stored, delivery, dictate, false);
    stored->SetActiveRow(0);
    EXPECT_DOUBLE_EQ(stored->PriceCol->AsDouble(), 12.5) << "a stored delivery keeps its price";

    auto repeal = Grid<TordTransDeliverRepealGrid>(kindRepealOut);
    // The source of the repeal is the transfer delivery just stored, not the order that one was
    // made from.
    ReadLines(*repeal, 0, delivery, true);
    ASSERT_EQ(repeal->RowCount(), 1);
    const Int64 repealed = Header(kindRepealOut, delivery);
    Write(*repeal, repealed, delivery);
    EXPECT_EQ(OrdLines(repealed, "\"OtmDebit\", \"OtmCredit\" > 0, \"OtmQnt\" < 0"), "0.0000|t|t")
        << "a repeal's lines are credit lines";
}

TEST_F(TordGridsDeliversTest, ATransferReceiptNotesTheConvertedMaterialAndBooksThroughTheBranches) {
    // Material 3 becomes 6 on receipt. Material 4 has no entry, which is the case without a
    // conversion.
    Run("insert into \"OrdMatConvert\" (\"OmcFromElement\", \"OmcToElement\", \"OmcIndex\") values (3, 6, 0)");
    // A source of 0 means the delivery stands on its own. It is stored with direction 1 and at
    // price 10, which the voucher amounts below rest on.
    const Int64 delivery = Taken(kindTransOut, 0, {{3, "4"}, {4, "2"}}, 1);
    auto receipt = Grid<TordTransReceiptGrid>(kindConvertReceipt);
    ReadLines(*receipt, 0, delivery, true);
    ASSERT_EQ(receipt->RowCount(), 2);
    EXPECT_EQ(receipt->dvNoteCol->ReadRowValue<std::string>(0), "[أرز]") << "the target's name first";
    EXPECT_EQ(receipt->dvNoteCol->ReadRowValue<std::string>(1), "") << "material 4 converts into nothing";
    const Int64 stored = Header(kindConvertReceipt, delivery);
    Write(*receipt, stored, delivery);
    auto again = Grid<TordTransReceiptGrid>(kindConvertReceipt);
    ReadLines(*again, stored, delivery, false);
    // The bracketed name is part of the stored note by now. Adding it on reading without a look at
    // the note would give it twice.
    EXPECT_EQ(again->dvNoteCol->ReadRowValue<std::string>(0), "[أرز]") << "named once, not on every read";
    EXPECT_EQ(OrdLines(stored, "\"OtmDebit\", \"OtmCredit\""), "0.0000|4.0000;0.0000|2.0000");

    // T = 4 x 10 + 2 x 10 = 60.
    struct TCase {
        const char* Name;
        Integer Branch, ToBranch, AccMaterial;
        const char* Lines;
    };
    // Each line reads face:account@branch, then + for a debit or - for a credit. With two branches
    // there are two pairs, one for each branch, and each pair balances at 60. Without a target
    // branch one pair of 570 and 511 is left, with no branch on it. Without a materials account
    // nothing is booked at all.
    const TCase cases[] = {
        {"two branches", 71, 72, stctest::accStock, "0:570@72+60;0:560@72-60;1:561@71+60;1:511@71-60"},
        {"no target branch", 71, 0, stctest::accStock, "0:570+60;0:511-60"},
        {"no materials account", 71, 72, 0, ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBilInfo info;
        info.Account = stctest::accTransfer;
        info.Branch = c.Branch;
        info.ToBranch = c.ToBranch;
        info.AccMaterial = c.AccMaterial;
        info.Date = stctest::WriterDay(6);
        info.Cur.ID = 1;
        info.Cur.Equ = 1;
        TVouWriter writer;
        Transaction().Start();
        // Fills the writer with bands and leaves it to the caller to save them, so the bands can
        // be compared without a voucher in the firm.
        again->ProcessVoucher(stored, info, writer);
        Transaction().Commit();
        std::string lines;
        for (Integer i = 0; i < writer.Count(); ++i) {
            // The amount is shown as a debit if there is one and as a credit otherwise, so that
            // each band gives one signed figure.
            const TItmBand& band = writer.Bands[static_cast<size_t>(i)];
            if (!lines.empty()) lines += ";";
            lines += std::to_string(band.Face) + ":" + std::to_string(band.Account) +
                     (band.Branch != 0 ? "@" + std::to_string(band.Branch) : std::string()) +
                     (band.CurDebit != Currency() ? "+" + rtl::CurrToStr(band.CurDebit, rtl::InvariantFormatSettings())
                                                  : "-" + rtl::CurrToStr(band.CurCredit, rtl::InvariantFormatSettings()));
        }
        EXPECT_EQ(lines, c.Lines);
    }
}

TEST_F(TordGridsDeliversTest, ADeliveryWithoutTheSerialsOfWhatItDeliversRefusesAndOpensTheirEditor) {
    // Marks material 3 as one that needs serials; the kind must keep serials too, which is why the
    // grid below is of kindSerials.
    Run("update \"Materials\" set \"MatIsSerial\" = true where \"ElmID\" = 3");
    const Int64 request = Request({{3, "10", 25, 0}});
    (void)Taken(kindDeliver, request, {{3, "8"}});
    auto grid = Grid(kindSerials);
    ReadLines(*grid, 0, request, true);
    ASSERT_EQ(grid->RowCount(), 1);
    const std::string missing = "لم يتم تحديد الارقام التسلسلية";
    // The dialog is a hook shared by the grids, held by reference, so assigning to it below
    // replaces it for all of them. The earlier one is kept to be put back.
    TstcBaseGrid::TEditBilSerials& dialog = TstcBaseGrid::EditBilSerialsDialog();
    const TstcBaseGrid::TEditBilSerials before = dialog;
    Integer opened = 0;
    // Stands in for the editor: it counts the call and answers false, so no window opens during
    // the test.
    dialog = [&opened](TstcBaseGrid&, bool) {
        ++opened;
        return false;
    };
    // The validator is shared by the program. Entries left from before would otherwise be searched
    // along with those of this grid.
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    const TprmValidateItem* refusal = nullptr;
    for (const TprmValidateItem* item : *prmEngines::Validator())
        if (item->Kind() == vkError && item->Msg() == missing) refusal = item;
    ASSERT_NE(refusal, nullptr) << "2 delivered, no serial typed";
    ASSERT_TRUE(refusal->Proc());
    // The first pair of brackets fetches the procedure attached to the refusal, the second runs
    // it, as the program would when the user goes to the error.
    refusal->Proc()();
    EXPECT_EQ(opened, 1) << "the refusal opens the serials editor";
    prmEngines::Validator()->Clear();

    // The two serials of the two delivered, not the ten ordered.
    for (const char* serial : {"SN-0001", "SN-0002"})
        grid->RowMatData(0)->RegisterSerial(serial);
    const std::vector<std::string> errors = Errors(*grid);
    EXPECT_EQ(std::find(errors.begin(), errors.end(), missing), errors.end());
    // The replacement refers to the local counter, which ends with this test; left in place it
    // would be called with a counter that no longer exists.
    dialog = before;
}

// A line taking more than is left of it is refused with a message naming
// it; a stored delivery counts its own quantity as open; a sale-back and a
// returned sale may take back what was delivered.
TEST_F(TordGridsDeliversTest, ALineTakingMoreThanIsLeftOfItIsRefusedNamingIt) {
    const Int64 request = Request({{3, "10", 25, 0}, {4, "3", 100, 0}});
    // The first line has 4 of 10 taken. The entry of 0 keeps the second line in its place with all
    // 3 still open.
    const Int64 first = Taken(kindDeliver, request, {{3, "4"}, {4, "0"}});
    const std::string sugar = Read("select \"ElmName\" from \"Elements\" where \"ElmID\" = 3");
    const std::string fridge = Read("select \"ElmName\" from \"Elements\" where \"ElmID\" = 4");
    // Builds the expected refusal from the same translated text as the grid. The line number in it
    // counts from 1, while the rows of the grid count from 0.
    const auto over = [](Integer vLine, const std::string& vName, const char* vLeft) {
        return rtl::Format(prmLangs::_("orders->msgOrdOverRemainder"), {vLine, vName, std::string(vLeft)});
    };
    const auto typed = [&](TordBaseGrid& vGrid, TprmCustomColumn* vColumn, const char* vFirst, const char* vSecond) {
        Type(vGrid, vColumn, 0, vFirst);
        Type(vGrid, vColumn, 1, vSecond);
        std::vector<std::string> errors = Errors(vGrid);
        // The message about an empty delivery is taken out, so the lists compared below hold the
        // refusals about quantities and anything unexpected.
        errors.erase(std::remove(errors.begin(), errors.end(), std::string(ordDeliverGrids::MsgNoQuantity)),
                     errors.end());
        return errors;
    };
    {
        auto grid = Grid(kindDeliver);
        ReadLines(*grid, 0, request, true);
        ASSERT_EQ(grid->RowCount(), 2);
        // 10 - 4 = 6 are left of the first line and 3 of the second, so 7 and 4 go over on both.
        // The refusals come in the order of the lines.
        EXPECT_EQ(typed(*grid, grid->dvQntCol, "7", "4"),
                  (std::vector<std::string>{over(1, sugar, "6"), over(2, fridge, "3")}));
        EXPECT_EQ(typed(*grid, grid->dvQntCol, "6", "3"), std::vector<std::string>{}) << "what is left";
    }
    {
        // The first delivery read again: its own 4 count as open.
        auto grid = Grid(kindDeliver);
        ReadLines(*grid, first, request, false);
        // The limit of a stored delivery is what is open plus what it holds itself, 6 + 4 = 10.
        // Without its own 4 a mere second save of a full delivery could be refused.
        EXPECT_EQ(typed(*grid, grid->dvQntCol, "10", "3"), std::vector<std::string>{});
        EXPECT_EQ(typed(*grid, grid->dvQntCol, "11", "0"), std::vector<std::string>{over(1, sugar, "10")});
    }
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "a sale-back" : "a returned sale");
        std::unique_ptr<TordBaseGrid> grid;
        if (back)
            grid = Grid<TordSaleBackGrid>(kindSaleBack);
        else
            grid = Grid<TordRetSaleGrid>(kindRetSale);
        ReadLines(*grid, 0, request, true);
        // Both grids derive from TordDeliverGrid, where dvQntCol is declared. The cast is to a
        // reference, so a grid of another type would throw here.
        auto& lines = dynamic_cast<TordDeliverGrid&>(*grid);
        // The limit turns round for goods coming back: the 4 delivered and not the 6 still open. 5
        // is one too many, and the refusal names 4 as what is left.
        EXPECT_EQ(typed(*grid, lines.dvQntCol, "5", "0"), std::vector<std::string>{over(1, sugar, "4")});
        EXPECT_EQ(typed(*grid, lines.dvQntCol, "4", "0"), std::vector<std::string>{});
    }
}
