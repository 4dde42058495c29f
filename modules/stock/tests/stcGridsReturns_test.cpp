// The sales-return, bill-note and discount-note grids on a firm database:
// what a line may still return, the alteration JSON (read by jq), the
// return written as a bill, the credit note kept within the line, the tax a
// note amount contains, a discount note's share over its bills, their lines
// and taxes, the locks of bills other notes hold; each grid rendered in both
// directions.

#include "modules/stock/agent/stcClassesNotes.h"
#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/tests/stcGridsBaseFixture.h"
#include "modules/stock/tests/stcNotesJq.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

// These kind numbers are also spelt out as 63 in the SQL texts and expected strings further down,
// so a change of grBack has to be carried there by hand.
enum : Integer { grBack = 63, grCredit = 61, grDebit = 62, grDiscount = 64 };
// Above the range of a 32-bit integer, so an id cut to 32 bits anywhere between grid, JSON and
// database would not match. The raw JSON texts repeat the number as digits and must change with
// it.
constexpr Int64 grSale = 6000000001;

// The three classes add no members, so whatever the tests see on them is the behaviour of the
// stock grids they derive from.
class TgrBackGrid : public TstcSalesBackGrid {};
class TgrNotesGrid : public TstcBilNotesGrid {};
class TgrDiscountGrid : public TstcBilDiscountNotesGrid {};

// Fixture shared by the tests. It adds the four note kinds and one sale with two earlier returns,
// then offers helpers that store further sales and alterations by plain SQL and that build and
// load a grid. Sales are written row by row rather than through a grid, so the tests can set
// stored taxes and discounts to exact values.
class TstcGridsReturnsTest : public stctest::TstcBgFirmTest {
public:
    // After this the sugar line has 1 + 3 of its 10 returned and 6 left, and the rice line still
    // has both of its 2. The quantities the tests type are chosen against these numbers.
    void BeforeLogIn() override {
        // 510 and 520 are the accounts the voucher checks look for later: the goods part of a
        // return must land on 510 and its tax on 520.
        AddKind<TSaleBackBillMuniment>(grBack, "مرتجع مبيعات", "SaleBackBill",
                                       [](TSaleBackBillMuniment& vKind) {
                                           vKind.SetAccTax(520);
                                           vKind.SetAccMaterial(510);
                                       });
        AddKind<TSaleCreditNoteMuniment>(grCredit, "إشعار دائن", "SaleCreditNote", [](TSaleCreditNoteMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetAccMaterial(510);
        });
        AddKind<TSaleDebitNoteMuniment>(grDebit, "إشعار مدين", "SaleDebitNote", [](TSaleDebitNoteMuniment& vKind) {
            vKind.SetAccTax(520);
            vKind.SetAccMaterial(510);
        });
        // This kind gets a goods account only; no tax account is set here.
        AddKind<TSaleDiscountNoteMuniment>(grDiscount, "إشعار خصم", "SaleDiscountNote",
                                           [](TSaleDiscountNoteMuniment& vKind) { vKind.SetAccMaterial(510); });
        // Sold: 10 of sugar at 10 (100, its 15 % tax 15 included: 115), 2 of
        // rice at 50.
        Sale(grSale, "2024-03-05", {{3, "10", "10", "115"}, {4, "2", "50", "115"}}, "230");
        // Returns stored before: 1 and 3 of the sugar line.
        Alter(1, grBack, R"({"items":[{"ID":6000000001,"Muniment":41,"Number":0,"Qnt":1}],"count":1})");
        // The Total of 34.5 is 3 at 11.50, but the item has no Taxes on purpose of the reopening
        // check: that test expects an empty tax cell where the sold line has 15.
        Alter(2, grBack, R"({"items":[{"ID":6000000001,"Muniment":41,"Number":0,"Qnt":3,"Total":34.5}],"count":1})");
    }
    // The amounts are decimal texts pasted straight into the SQL, so the database reads them
    // without a detour through a binary fraction. They must carry no sign, because Sale puts the
    // minus in front itself.
    struct TSold {
        Integer Material;
        const char* Qnt;
        const char* Price;
        const char* Total;
    };
    // Each line taxed 15 % by the output tax 8.
    void Sale(Int64 vBill, const char* vDate, const std::vector<TSold>& vLines, const char* vCredit) {
        const std::string bill = std::to_string(vBill);
        // The header goes in before the lines and without BilCredit, which is set by the update at
        // the end.
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", "
            "\"BilCur\", \"BilEqu\", \"BilNote\") values (" +
            bill + ", '" + vDate + "', 41, 501, 101, 1, 1, 'فاتورة نقدية')");
        for (size_t i = 0; i < vLines.size(); ++i) {
            const TSold& line = vLines[i];
            const std::string n = std::to_string(i);
            // Goods going out are stored with negative quantity, tax and total, while BtmCredit
            // keeps the positive quantity. BtmTax is a fixed -15 whatever the price, which fits a
            // line of 100 before tax; a test selling another amount or an untaxed line corrects
            // the rows afterwards.
            Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
                "\"BtmUnity\", \"BtmUntSize\", \"BtmQnt\", \"BtmCredit\", \"BtmPrice\", \"BtmTaxRate\", \"BtmTax\", "
                "\"BtmTotal\", \"BtmCurTotal\") values (" +
                bill + ", " + n + ", '" + vDate + "', 101, " + std::to_string(line.Material) + ", 50, 1, -" + line.Qnt +
                ", " + line.Qnt + ", " + line.Price + ", 15, -15, -" + line.Total + ", -" + line.Total + ")");
            Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
                "values (" +
                bill + ", " + n + ", 8, 15, -15)");
        }
        // The lines are not added up here: the caller passes their sum, such as 115 + 115 = 230,
        // and has to keep it in step with the line totals.
        Run("update \"Bills\" set \"BilCredit\" = " + std::string(vCredit) + " where \"BilID\" = " + bill);
    }
    // A sold line as its bill stored it, amounts without their sign: the
    // line's own discount, its share of the bill's discount and its tax
    // (tax 8 at 15 % of what is left after both; a line without tax: null).
    struct TSoldLine {
        Integer Material;
        const char *Qnt, *Price, *Discount, *Share, *Tax;
    };
    // The shares in vLines must add up to vDiscount, since nothing here spreads it: 3.40 + 2.00 +
    // 3.05 = 8.45. BilCredit is left unset, unlike in Sale.
    void SaleWithDiscount(Int64 vBill, const char* vDiscount, const std::vector<TSoldLine>& vLines) {
        const std::string bill = std::to_string(vBill);
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\", \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", "
            "\"BilCur\", \"BilEqu\", \"BilNote\", \"BilDiscount\") values (" +
            bill + ", '2024-03-05', 41, 501, 101, 1, 1, 'فاتورة آجلة', " + vDiscount + ")");
        for (size_t i = 0; i < vLines.size(); ++i) {
            const TSoldLine& line = vLines[i];
            const std::string n = std::to_string(i);
            // Zero stands in for a missing tax so that the total below remains a valid expression.
            // Whether a tax row is written depends on the null itself, not on this zero.
            const std::string tax = line.Tax != nullptr ? line.Tax : "0";
            // The database works this out, and the parentheses let one minus sign in the insert
            // negate the whole of it. The bill discount's share is not taken off: 2 rice at 25.50
            // with 7.14 of tax are stored as 58.14, and only less their share of 3.40 do they come
            // to the 54.74 paid.
            const std::string total = "(" + std::string(line.Qnt) + " * " + line.Price + "::numeric - " +
                                      line.Discount + " + " + tax + ")";
            Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", "
                "\"BtmElement\", \"BtmUnity\", \"BtmUntSize\", \"BtmQnt\", \"BtmCredit\", \"BtmPrice\", "
                "\"BtmDiscount\", \"BtmBilDiscount\", \"BtmTaxRate\", \"BtmTax\", \"BtmTotal\", \"BtmCurTotal\") "
                "values (" +
                bill + ", " + n + ", '2024-03-05', 101, " + std::to_string(line.Material) + ", 50, 1, -" + line.Qnt +
                ", " + line.Qnt + ", " + line.Price + ", " + line.Discount + ", " + line.Share + ", " +
                (line.Tax != nullptr ? "15" : "0") + ", -" + tax + ", -" + total + ", -" + total + ")");
            // An exempt line gets no row at all rather than a row of zero.
            if (line.Tax != nullptr)
                Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", "
                    "\"BtxTaxValue\") values (" +
                    bill + ", " + n + ", 8, 15, -" + tax + ")");
        }
    }
    // The return held by vGrid stored as alteration vID of sale vSale.
    void StoreReturn(Int64 vID, TstcSalesBackGrid& vGrid, Int64 vSale) {
        // The JSON comes from the grid and may hold typed notes, so it is quoted by SQLStr. Once
        // stored, the quantities count as returned for a grid opened later on the same sale. vID
        // must be free: the fixture has used 1 and 2.
        Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\", \"BaltDate\", \"BaltAccount\", "
            "\"BaltRefID\", \"BaltData\") values (" +
            std::to_string(vID) + ", " + std::to_string(grBack) + ", '2024-03-06', 501, " + std::to_string(vSale) +
            ", " + prmSQL::SQLStr(vGrid.DataAsJsonStr(41, vSale)).str() + ")");
    }
    // BaltRefID is the fixture's sale whatever the data links to; a discount note over several
    // bills names them in its JSON. vData goes between the quotes unescaped, so it must hold no
    // apostrophe.
    void Alter(Int64 vID, Integer vKind, const std::string& vData) {
        Run("insert into \"BilAlters\" (\"BaltID\", \"BaltMuniment\", \"BaltDate\", \"BaltAccount\", \"BaltRefID\", "
            "\"BaltData\") values (" +
            std::to_string(vID) + ", " + std::to_string(vKind) + ", '2024-03-06', 501, " + std::to_string(grSale) +
            ", '" + vData + "')");
    }
    // Gives an empty grid with its currency, warehouse, date and kind set; rows come only with
    // Open. The rate of 1 keeps amounts in the bill's currency and in the base currency equal, so
    // one expected number serves for both. The kind matters even within one class: TgrNotesGrid
    // limits a credit note but not a debit note.
    template <typename TGrid> std::unique_ptr<TGrid> Lines(Integer vKind) {
        std::unique_ptr<TGrid> grid = rtl::New<TGrid>();
        TCurrencyInfo currency;
        currency.ID = 1;
        currency.Name = "ريال";
        currency.Equ = 1;
        grid->SetFCurInfo(currency);
        grid->SetBilWarehouse(101);
        grid->SetBilDate(stctest::WriterDay(6));
        grid->SetMuniment(vKind);
        return grid;
    }
    // The sale read into the grid with a stored alteration's JSON.
    void Open(TstcBilItemsGrid& vGrid, const std::string& vData = {}, Int64 vSale = grSale) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        // An empty text, the default, opens the sale as a return or note not stored before.
        // Otherwise the JSON fills the quantities, notes and amounts over the sold lines.
        params->AddValue("BaltData", TValue::From(vData));
        // The read runs in a transaction of its own, so the tests call Open before they start one
        // for saving.
        Transaction().Start();
        vGrid.ReadGrid(vSale, params);
        Transaction().Commit();
    }
    // The header of a return written on the 6th to customer 501.
    static std::shared_ptr<IMiscParams> ReturnHeader() {
        // Date, currency, rate and warehouse repeat what Lines sets on the grid, so that the
        // bill's header and its lines agree.
        std::shared_ptr<IMiscParams> header = prmClasses::MakeParams();
        header->AddValue("BilDate", TValue::From(stctest::WriterDay(6)));
        header->AddValue("CurID", TValue::From(Integer{1}));
        header->AddValue("CurEqu", TValue::From(1.0));
        header->AddValue("BilAccount", TValue::From(Integer{501}));
        header->AddValue("BilWarehouse", TValue::From(Integer{101}));
        return header;
    }
    std::string Stored(Int64 vID) {
        return Sql("select \"BaltData\" from \"BilAlters\" where \"BaltID\" = " + std::to_string(vID));
    }
};

} // namespace

TEST_F(TstcGridsReturnsTest, ALineReturnsAtMostWhatNoStoredReturnTookAndWhatThisOneHolds) {
    auto grid = Lines<TgrBackGrid>(grBack);
    Open(*grid);
    EXPECT_EQ(grid->BakRemainQntCol->ReadRowValue<Currency>(0), Currency(6)) << "10 sold, 4 returned";
    EXPECT_EQ(grid->BakRemainQntCol->ReadRowValue<Currency>(1), Currency(2));
    // More than the 6 left is typed on purpose: the grid corrects the cell itself, and the check
    // on Messages shows that the user is not asked.
    Type(*grid, grid->BakQntCol, 0, "8");
    EXPECT_EQ(grid->BakQntCol->ReadRowValue<Currency>(0), Currency(6)) << "lowered to what is left, no message";
    EXPECT_TRUE(Messages->Shown.empty());
    EXPECT_EQ(grid->BakTotalCol->ReadRowValue<Currency>(0), Currency(69)) << "6 at 10 with its 15 % tax";

    auto reopened = Lines<TgrBackGrid>(grBack);
    // Opening alteration 2 again puts its own 3 in the cell, although the database also counts
    // them as returned. The limit is therefore 6 + 3 = 9, which is the 10 sold less the 1 of
    // alteration 1.
    Open(*reopened, Stored(2));
    EXPECT_EQ(reopened->BakQntCol->ReadRowValue<Currency>(0), Currency(3)) << "what the return holds";
    EXPECT_EQ(reopened->TaxAmountColOf(8)->ReadRowValue<Currency>(0), Currency())
        << "the stored return's taxes (none), not the sold line's 15";
    // A row without this tax may have no cell object at all or one that is not set, and both count
    // as no rate; hence the null test before IsHit.
    EXPECT_FALSE(reopened->TaxRateColOf(8)->GetCells(0) != nullptr && reopened->TaxRateColOf(8)->GetCells(0)->IsHit());
    Type(*reopened, reopened->BakQntCol, 0, "10");
    EXPECT_EQ(reopened->BakQntCol->ReadRowValue<Currency>(0), Currency(9)) << "the 6 left and its own 3";
}

// Two returns of one sale read it while 6 of its sugar line were left: the
// first saves 5 holding row locks on the sold lines to its commit; the
// second, saved after it, is refused its 3 (only 1 is left) and let through
// with 1; a return checked again with its own alteration is not counted twice.
TEST_F(TstcGridsReturnsTest, TwoReturnsOfOneSaleSaveOneAfterTheOtherAndTheSecondGetsOnlyWhatIsLeft) {
    auto first = Lines<TgrBackGrid>(grBack);
    auto second = Lines<TgrBackGrid>(grBack);
    // Both grids are read before either is saved, so each believes that 6 are left. What the
    // second shows is out of date once the first commits, and only the check at saving can notice
    // it.
    Open(*first);
    Open(*second);
    Type(*first, first->BakQntCol, 0, "5");
    Type(*second, second->BakQntCol, 0, "3");
    ASSERT_EQ(second->BakQntCol->ReadRowValue<Currency>(0), Currency(3)) << "the screen let 3 of the 6 through";

    // The check, the insert and the commit belong to one transaction. If the locks were let go
    // between the check and the insert, another return could pass its check against the same
    // remaining quantity.
    Transaction().Start();
    Int64 firstAlter = 0;
    try {
        // 0 means that this return has no stored alteration yet whose quantities would have to be
        // left out of the count.
        first->LockAndCheckReturnable(0);
        // A transaction is never stopped by its own row locks, so this failure also shows that Run
        // works in another session than Transaction(). With nowait PostgreSQL raises an error at
        // once; a plain for update would wait for a commit that this same test has still to make.
        EXPECT_ANY_THROW(Run("select 1 from \"BilItems\" where \"BtmMaster\" = " + std::to_string(grSale) +
                             " for update nowait"))
            << "the sold lines are locked to the commit";
        TBilAltersRec alter;
        alter.ID = 3; // the fixture's returns took 1 and 2 by hand
        alter.Muniment = grBack;
        alter.Account = 501;
        alter.Date = stctest::WriterDay(6);
        alter.RefID = grSale;
        alter.Data = first->DataAsJsonStr(41, grSale);
        // The id is kept for the last check of the test, where the first return has to be
        // recognised as its own.
        firstAlter = TBilAltersRecHelper::Upsert(alter, Transaction());
    } catch (...) {
        // Without the rollback an exception would leave the transaction open and the sold lines
        // locked for whatever runs next.
        Transaction().Rollback();
        throw;
    }
    Transaction().Commit();
    // The view adds up the stored returns of the line: 1 + 3 from the fixture and the 5 just
    // committed.
    EXPECT_EQ(Sql("select \"Qnt\" from \"viewBaltmData\" where \"Master\" = " + std::to_string(grSale) +
                  " and \"Number\" = 0"),
              "9");

    Transaction().Start();
    try {
        // The grid still holds its typed 3, but the check counts afresh in the database: 10 sold
        // less 9 returned leaves 1. The message has to name the material, so the user knows which
        // line to lower.
        second->LockAndCheckReturnable(0);
        ADD_FAILURE() << "3 more than the 1 left were let through";
    } catch (const EprmException& e) {
        EXPECT_NE(std::string(e.what()).find("سكر"), std::string::npos) << e.what();
    }
    // Reached whether or not the check threw, so the locks are gone before the next attempt.
    Transaction().Rollback();
    Type(*second, second->BakQntCol, 0, "1");
    Transaction().Start();
    EXPECT_NO_THROW(second->LockAndCheckReturnable(0)) << "the 1 left";
    // With firstAlter left out of the count, 1 + 3 are taken and 6 are left, enough for its 5.
    // Counted in, the 5 would be held against the single piece left and be refused.
    EXPECT_NO_THROW(first->LockAndCheckReturnable(firstAlter)) << "its own 5 are what it holds, not taken before";
    Transaction().Rollback();
}

TEST_F(TstcGridsReturnsTest, TheReturnsJsonHoldsItsLinesOnlyAndEachNumberOnce) {
    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
    auto grid = Lines<TgrBackGrid>(grBack);
    Open(*grid);
    // The link to the sale is written even when no line is returned, and count is the number of
    // links, not of items.
    EXPECT_EQ(stctest::NotesJq(grid->DataAsJsonStr(41, grSale), "[keys, .links, .count]"),
              "[[\"count\",\"items\",\"links\"],[{\"ID\":6000000001,\"Muniment\":41}],1]")
        << "no line returned: no icount";
    // The serial is put on the row's data directly, without a dialog, and has to come out in the
    // item and back in again below.
    grid->RowMatData(1)->RegisterSerial("SN-أ-0001");
    Type(*grid, grid->BakQntCol, 1, "1");
    // SetAsString writes to the active row, so the row is chosen first.
    grid->SetActiveRow(1);
    grid->BeginUpdate();
    grid->BakNoteCol->SetAsString("عبوة تالفة");
    grid->EndUpdate();
    const std::string json = grid->DataAsJsonStr(41, grSale);
    EXPECT_EQ(stctest::NotesJq(json, "[.icount, (.items | length)]"), "[1,1]") << "the row of 0 is left out";
    // Number is 1, the sold line's own number, though the item stands at index 0 of the array. The
    // amounts are half of the sold line: 50 + 7.50 of tax.
    EXPECT_EQ(stctest::NotesJq(json, ".items[0] | [.Number, .Qnt, .Total, .Tax, .Note, .Serials, .Element, .Unity]"),
              "[1,1,57.5,7.5,\"عبوة تالفة\",[\"SN-أ-0001\"],4,50]");
    EXPECT_EQ(stctest::NotesJq(json, ".items[0].Taxes"), "[{\"ID\":8,\"Rate\":15,\"Tax\":7.5}]")
        << "the sale's tax";
    EXPECT_EQ(stctest::NotesJq(json, ".items[0] | keys_unsorted | map(select(. == \"Number\")) | length"), "1");
    // keys_unsorted keeps the order in which the keys were written; keys would sort them and hide
    // it.
    EXPECT_EQ(stctest::NotesJq(json, ".items[0] | keys_unsorted | .[0:3]"), "[\"ID\",\"Muniment\",\"Number\"]");

    // Read back into the same columns.
    auto again = Lines<TgrBackGrid>(grBack);
    Open(*again, json);
    // The only item of the JSON lands in row 1 again, so it is matched to its line by what it
    // names and not by its place in the array.
    EXPECT_EQ(again->BakQntCol->ReadRowValue<Currency>(1), Currency(1));
    EXPECT_EQ(again->BakNoteCol->ReadRowValue<std::string>(1), "عبوة تالفة");
    EXPECT_EQ(again->RowMatData(1)->Serials().Count(), 1);
    // Text that does not parse changes nothing.
    auto broken = Lines<TgrBackGrid>(grBack);
    // The sale's lines still load and nothing is thrown; the returned quantity just stays zero.
    Open(*broken, "{\"items\": [");
    EXPECT_EQ(broken->BakQntCol->ReadRowValue<Currency>(1), Currency());
}

// The voucher goes under the return bill's id, where deleting or rewriting
// the bill finds it, not under the alteration's (9), where a bill of the
// kind with that id would find it as its own.
TEST_F(TstcGridsReturnsTest, TheReturnIsWrittenAsABillOfTheSoldBillWithItsVoucherUnderItsOwnID) {
    auto grid = Lines<TgrBackGrid>(grBack);
    Open(*grid);
    Type(*grid, grid->BakQntCol, 0, "2");
    grid->SetMuniment(grBack);
    Transaction().Start();
    Int64 bill = 0;
    try {
        // The result is the id of the bill written, and the checks below find its rows by it. The
        // 9 is only passed along: this test stores no alteration with that id.
        bill = grid->WriteBill(0, 9, ReturnHeader());
    } catch (...) {
        Transaction().Rollback();
        throw;
    }
    Transaction().Commit();
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    // The return refers to the sold bill, whose invoice its credit note corrects.
    EXPECT_EQ(Sql("select \"BilRefID\" || ' ' || \"BilMuniment\" from \"Bills\" where \"BilID\" = " + id),
              std::to_string(grSale) + " 63");
    // The sign is turned compared with the sale, which stored its quantities as negative.
    // trim_scale drops trailing zeros, so the text compared does not depend on the scale of the
    // column.
    EXPECT_EQ(Sql("select string_agg(trim_scale(\"BtmQnt\")::text, ' ' order by \"BtmNumber\") from \"BilItems\" "
                  "where \"BtmMaster\" = " +
                  id),
              "2")
        << "only the row with a returned quantity, coming back in";
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 63 and \"VouRefID\" = " + id), "1")
        << "the voucher under the return bill";
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefID\" = 9"), "0") << "none under the alteration";
}

// The first day's sale on the customer's account: 2 rice at 25.50, 3 sugar
// at 10 and 1 salt at 45.75 exempt of tax, less a discount of 8.45 shared by
// the pre-tax values (3.40, 2.00, 3.05), the tax on what is left: 129.64.
constexpr Int64 grDiscounted = 6000000005;
// Before tax the lines are 51, 30 and 45.75, together 126.75, so the discount of 8.45 is one
// fifteenth of each: 3.40, 2.00 and 3.05. The tax is then 15 % of 47.60 (7.14) and of 28 (4.20).
// The tests use the position in this list as the grid row.
const std::vector<TstcGridsReturnsTest::TSoldLine> grDiscountedLines = {
    {4, "2", "25.5", "0", "3.4", "7.14"}, {3, "3", "10", "0", "2", "4.2"}, {5, "1", "45.75", "0", "3.05", nullptr}};

// The customer gets back what he paid for what he returns: the line's price
// less its part of the bill's discount, with its part of the tax the sale
// stored; each line on its own and the whole bill at once, which refunds
// exactly the bill's net and is posted so (psql reads the return's voucher).
TEST_F(TstcGridsReturnsTest, AReturnedLineRefundsItsPriceLessItsShareOfTheBillsDiscountWithItsTax) {
    SaleWithDiscount(grDiscounted, "8.45", grDiscountedLines);
    // Total is what the customer gets back with tax: for one rice 25.50 - 1.70 + 3.57 = 27.37.
    const struct {
        const char* Trace;
        Integer Row;
        const char *Qnt, *Total, *Tax, *Discount;
    } cases[] = {
        {"1 of 2 rice: 25.50 less half of 3.40, with half of 7.14", 0, "1", "27.37", "3.57", "1.7"},
        {"the 3 sugar: 30 less 2.00, with 4.20", 1, "3", "32.2", "4.2", "2"},
        {"the salt: 45.75 less 3.05, exempt", 2, "1", "42.7", "0", "3.05"},
        {"none returned", 0, "0", "0", "0", "0"},
    };
    // A fresh grid for each case keeps the other rows at zero, and since nothing is stored in
    // between, each case finds the whole line still returnable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        auto grid = Lines<TgrBackGrid>(grBack);
        Open(*grid, {}, grDiscounted);
        ASSERT_EQ(grid->RowCount(), 3);
        Type(*grid, grid->BakQntCol, c.Row, c.Qnt);
        EXPECT_EQ(grid->BakTotalCol->ReadRowValue<Currency>(c.Row), stctest::WriterMoney(c.Total));
        EXPECT_EQ(grid->TaxCol->ReadRowValue<Currency>(c.Row), stctest::WriterMoney(c.Tax));
        // The discount column holds a double, so it is rounded to money before comparing; an exact
        // comparison of doubles could fail on the last bit.
        EXPECT_EQ(Currency::FromDouble(grid->DiscountCol->ReadRowValue<double>(c.Row)),
                  stctest::WriterMoney(c.Discount))
            << "the returned part of the discounts";
    }

    auto whole = Lines<TgrBackGrid>(grBack);
    Open(*whole, {}, grDiscounted);
    for (Integer row = 0; row < 3; ++row)
        Type(*whole, whole->BakQntCol, row, grDiscountedLines[static_cast<size_t>(row)].Qnt);
    whole->SetActiveRow(0);
    whole->BeginUpdate();
    whole->BakNoteCol->SetAsString("أكياس ممزقة – أعيدت كلها");
    whole->EndUpdate();
    // 54.74 + 32.20 + 42.70, with no remainder left over from rounding line by line.
    EXPECT_EQ(whole->BakTotalCol->Total(), stctest::WriterMoney("129.64")) << "the bill's net";
    whole->SetMuniment(grBack);
    Transaction().Start();
    Int64 bill = 0;
    try {
        bill = whole->WriteBill(0, 0, ReturnHeader());
    } catch (...) {
        Transaction().Rollback();
        throw;
    }
    Transaction().Commit();
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    // Debit less credit by account: the goods come to 47.60 + 28 + 42.70 = 118.30 and the tax to
    // 7.14 + 4.20 = 11.34, which together balance the customer's 129.64.
    EXPECT_EQ(Sql("select string_agg(a || ':' || trim_scale(n), ' ' order by a) from (select i.\"ItmAccount\" as a, "
                  "sum(i.\"ItmCurDebit\" - i.\"ItmCurCredit\") as n from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" "
                  "= i.\"ItmMaster\" where v.\"VouMuniment\" = 63 and v.\"VouRefID\" = " +
                  id + " group by 1) t"),
              "501:-129.64 510:118.3 520:11.34")
        << "the customer credited the net, the sales and the tax taken back";
    // The netted sums above could hide wrong entries that cancel out, so the two sides are also
    // compared in full.
    EXPECT_EQ(Sql("select trim_scale(sum(\"ItmCurDebit\")) || ' ' || trim_scale(sum(\"ItmCurCredit\")) from "
                  "\"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " +
                  id),
              "129.64 129.64");
    EXPECT_NE(Sql("select \"BtmNote\" from \"BilItems\" where \"BtmMaster\" = " + id + " and \"BtmElement\" = 4")
                  .find("أكياس ممزقة"),
              std::string::npos);
}

// A line returned a piece at a time: each return's part is what the
// quantities returned after it and before it come to, so the parts of a
// discount that does not divide evenly add up to the line, and so do those
// of a line as large as a bill line stores (numeric(18,4), below the
// money's own range).
TEST_F(TstcGridsReturnsTest, ALineReturnedInPartsRefundsExactlyWhatItWasSoldFor) {
    SaleWithDiscount(grDiscounted, "8.45", grDiscountedLines);
    constexpr Int64 large = 6000000006;
    // 2 at the price make 86956521739130.4, and 15 % of it is the tax given; less the discount of
    // 0.0003 the line comes to 99999999999999.9597, just under what numeric(18,4) can hold.
    SaleWithDiscount(large, "0.0003", {{4, "2", "43478260869565.2", "0", "0.0003", "13043478260869.56"}});
    // The expected parts are differences of running totals, each rounded to four places. One, two
    // and three sugar come to 10.7333, 21.4667 and 32.2, so the second return gets 10.7334 and the
    // third 10.7333. On the large line half of 0.0003 rounds to 0.0002, which puts the odd
    // ten-thousandth in the second part.
    const struct {
        const char* Trace;
        Int64 Sale;
        Integer Row;
        std::vector<const char*> Parts; // each return's quantity
        std::vector<const char*> Totals;
        const char* Line; // what the line was sold for
    } cases[] = {
        {"3 sugar one by one: 2.00 of discount in thirds", grDiscounted, 1, {"1", "1", "1"},
         {"10.7333", "10.7334", "10.7333"}, "32.2"},
        {"2 rice one by one", grDiscounted, 0, {"1", "1"}, {"27.37", "27.37"}, "54.74"},
        {"a line close to the largest a bill stores", large, 0, {"1", "1"},
         {"49999999999999.9798", "49999999999999.9799"}, "99999999999999.9597"},
    };
    // Counts on through all the cases, so each stored return gets an id of its own, clear of the
    // fixture's 1 and 2.
    Int64 alter = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        Currency returned;
        for (size_t i = 0; i < c.Parts.size(); ++i) {
            SCOPED_TRACE(i);
            auto grid = Lines<TgrBackGrid>(grBack);
            Open(*grid, {}, c.Sale);
            Type(*grid, grid->BakQntCol, c.Row, c.Parts[i]);
            const Currency total = grid->BakTotalCol->ReadRowValue<Currency>(c.Row);
            EXPECT_EQ(total, stctest::WriterMoney(c.Totals[i]));
            returned += total;
            // The next grid must find this part as already returned. Without it, each of the three
            // sugar returns would be worked out as the first, and 3 times 10.7333 is only 32.1999.
            StoreReturn(++alter, *grid, c.Sale);
        }
        EXPECT_EQ(returned, stctest::WriterMoney(c.Line));
        // Compared as text, so Line must be written without trailing zeros. abs is needed because
        // the sale stored its total as negative and the discount's share as positive.
        EXPECT_EQ(Sql("select trim_scale(abs(\"BtmCurTotal\") - abs(\"BtmBilDiscount\")) from \"BilItems\" where "
                      "\"BtmMaster\" = " +
                      std::to_string(c.Sale) + " and \"BtmNumber\" = " + std::to_string(c.Row)),
                  c.Line)
            << "what the sale stored for the line";
    }
}

TEST_F(TstcGridsReturnsTest, AReturnAndANoteAreTaxedAsTheSoldLineWasNotAsTheClassOrTheirDirectionSay) {
    // A sale of sugar at 15 %, rice sold without tax and salt taxed 15 % and
    // by an output tax of 5 % the class does not list; since the sale the
    // class's rate of the output tax is 5 %.
    constexpr Int64 sale = 6000000003;
    // Sale gives each of the three lines a tax of 15 at 15 %, so the statements that follow bring
    // the rice and salt lines to what the case needs.
    Sale(sale, "2024-03-07", {{3, "10", "10", "115"}, {4, "2", "50", "100"}, {5, "4", "3.3333", "16"}}, "231");
    Run("delete from \"BtmTaxes\" where \"BtxMaster\" = 6000000003 and \"BtxNumber\" = 1");
    Run("update \"BilItems\" set \"BtmTaxRate\" = 0, \"BtmTax\" = 0 where \"BtmMaster\" = 6000000003 and "
        "\"BtmNumber\" = 1");
    Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
        "\"MtxAccount\") values (10, -1, 'SEL-O', 'ضريبة انتقائية', 5, 520)");
    // 5 % of 13.3332 is 0.66666, stored rounded to 0.6667.
    Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
        "values (6000000003, 2, 10, 5, -0.6667)");
    // The salt line's taxes as its sale stored them: 15 % and 5 % of 13.3332.
    Run("update \"BtmTaxes\" set \"BtxTaxValue\" = -2 where \"BtxMaster\" = 6000000003 and \"BtxNumber\" = 2 and "
        "\"BtxTax\" = 8");
    // The line now adds up again: 13.3332 + 2.6667 = 15.9999. Left as Sale wrote it, the tax would
    // still be 15 on a line of 13.
    Run("update \"BilItems\" set \"BtmTax\" = -2.6667, \"BtmCurTotal\" = -15.9999 where \"BtmMaster\" = 6000000003 "
        "and \"BtmNumber\" = 2");
    // Only the class changes, after the sale is stored. A grid taking its rate from the class
    // would now tax the 2 sugar 1 instead of 3.
    Run("update \"MtcsTaxes\" set \"MstxRate\" = 5 where \"MstxMaster\" = 4 and \"MstxTax\" = 8");

    auto grid = Lines<TgrBackGrid>(grBack);
    Open(*grid, {}, sale);
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->TaxRateColOf(9), nullptr) << "no input tax: a return is taxed as the sale";
    // Asserted, not just expected, because the loop below reads through both columns.
    ASSERT_NE(grid->TaxAmountColOf(8), nullptr);
    ASSERT_NE(grid->TaxAmountColOf(10), nullptr);
    // FromRaw counts ten-thousandths, so 119999 is 11.9999. For 3 of the 4 salt the whole tax is 2
    // and tax 8 takes 1.5 of it; tax 10 gets the remaining 0.5, so the parts always add up to the
    // line's tax.
    const struct {
        const char* Trace;
        Integer Row;
        const char* Qnt;
        Currency Total;
        Currency Tax8;
        Currency Tax10;
    } returned[] = {
        {"2 at the sold 15 %, not the class's 5 %", 0, "2", Currency(23), Currency(3), Currency()},
        {"a line sold without tax returns without tax", 1, "1", Currency(50), Currency(), Currency()},
        {"9.9999 at 15 % and 5 %: 2 of tax, 1.5 and the rest", 2, "3", Currency::FromRaw(119999),
         Currency::FromRaw(15000), Currency::FromRaw(5000)},
    };
    // All rows are typed into the same grid and stay there: the JSON and the bill below are made
    // from these three returns together.
    for (const auto& c : returned) {
        SCOPED_TRACE(c.Trace);
        Type(*grid, grid->BakQntCol, c.Row, c.Qnt);
        EXPECT_EQ(grid->BakTotalCol->ReadRowValue<Currency>(c.Row), c.Total);
        EXPECT_EQ(grid->TaxAmountColOf(8)->ReadRowValue<Currency>(c.Row), c.Tax8);
        EXPECT_EQ(grid->TaxAmountColOf(10)->ReadRowValue<Currency>(c.Row), c.Tax10);
        EXPECT_EQ(grid->TaxCol->ReadRowValue<Currency>(c.Row), c.Tax8 + c.Tax10);
    }
    // Only this block needs jq, so the test goes on without it instead of being skipped.
    if (kvtest::HaveTool("jq")) {
        const std::string json = grid->DataAsJsonStr(41, sale);
        // The rice item has an empty Taxes list and no tax amount, for which jq gives null.
        EXPECT_EQ(stctest::NotesJq(json, "[.items[] | [.Tax, .Taxes]]"),
                  "[[3,[{\"ID\":8,\"Rate\":15,\"Tax\":3}]],[null,[]],[2,[{\"ID\":8,\"Rate\":15,\"Tax\":1.5},"
                  "{\"ID\":10,\"Rate\":5,\"Tax\":0.5}]]]");
    }

    // Written as a bill: the sale's taxes come back off the output tax account.
    Transaction().Start();
    Int64 bill = 0;
    try {
        bill = grid->WriteBill(0, 11, ReturnHeader());
    } catch (...) {
        Transaction().Rollback();
        throw;
    }
    Transaction().Commit();
    ASSERT_NE(bill, 0);
    // The rows keep the sold lines' numbers 0 and 2, and the untaxed rice has none. The values are
    // positive, the reverse of the sale's. The casts are there because trim_scale takes numeric
    // only.
    EXPECT_EQ(Sql("select string_agg(\"BtxNumber\" || ':' || \"BtxTax\" || ':' || trim_scale(\"BtxTaxRate\"::numeric) "
                  "|| ':' || trim_scale(\"BtxTaxValue\"::numeric), ' ' order by \"BtxNumber\", \"BtxTax\") from "
                  "\"BtmTaxes\" where \"BtxMaster\" = " +
                  std::to_string(bill)),
              "0:8:15:3 2:8:15:1.5 2:10:5:0.5");
    const std::string items = "select %s from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" "
                              "where v.\"VouRefID\" = " +
                              std::to_string(bill) + " and i.\"ItmAccount\" = ";
    // Puts the wanted expression in place of %s and the account at the end, so both checks read
    // the same voucher.
    const auto voucher = [&](const char* vWhat, const char* vAccount) {
        std::string text = items;
        text.replace(text.find("%s"), 2, vWhat);
        return Sql(text + vAccount);
    };
    // 3 on the sugar and 1.5 + 0.5 on the salt, on the debit side because the sale had credited
    // them.
    EXPECT_EQ(voucher("trim_scale(sum(i.\"ItmCurDebit\"))", "520"), "5") << "the output tax returned";
    EXPECT_EQ(voucher("count(*)", "521"), "0") << "nothing on the input tax";

    // A debit note (a kind coming in) holds the sold line's taxes too.
    auto notes = Lines<TgrNotesGrid>(grDebit);
    Open(*notes, {}, sale);
    EXPECT_EQ(notes->TaxRateColOf(9), nullptr);
    // The amount typed includes its tax, so the tax is amount * rate / (100 + rate): at 15 % + 5 %
    // an amount of 12 holds 12 * 20 / 120 = 2, split 15 to 5.
    const struct {
        const char* Trace;
        Integer Row;
        const char* Amount;
        Currency Tax;
        Currency Tax10;
    } noted[] = {
        {"115 holds 15 at the sold rate", 0, "115", Currency(15), Currency()},
        {"no tax in an untaxed line", 1, "50", Currency(), Currency()},
        {"12 holds 2 at 20 %: 1.5 and 0.5", 2, "12", Currency(2), Currency::FromRaw(5000)},
    };
    for (const auto& c : noted) {
        SCOPED_TRACE(c.Trace);
        Type(*notes, notes->ntTotalCol, c.Row, c.Amount);
        EXPECT_EQ(notes->ntTaxCol->ReadRowValue<Currency>(c.Row), c.Tax);
        EXPECT_EQ(notes->TaxAmountColOf(10)->ReadRowValue<Currency>(c.Row), c.Tax10);
    }
}

TEST_F(TstcGridsReturnsTest, ACreditNoteStaysWithinTheLineAndANoteAmountContainsItsTax) {
    const struct {
        const char* Trace;
        Integer Kind;
        const char* Typed;
        Currency Amount;
        Currency Tax;
    } cases[] = {
        {"a credit note is cut to the line's total", grCredit, "150", Currency(115), Currency(15)},
        {"a debit note is not", grDebit, "230", Currency(230), Currency(30)},
        {"115 at 15 % holds 15", grDebit, "115", Currency(115), Currency(15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        // The same grid class serves both notes; the kind alone decides whether the line's total
        // is a ceiling.
        auto grid = Lines<TgrNotesGrid>(c.Kind);
        Open(*grid);
        Type(*grid, grid->ntTotalCol, 0, c.Typed);
        EXPECT_EQ(grid->ntTotalCol->ReadRowValue<Currency>(0), c.Amount);
        EXPECT_EQ(grid->ntTaxCol->ReadRowValue<Currency>(0), c.Tax);
    }
    // Placed after the table, so the limits and taxes are checked even where jq is missing.
    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
    auto grid = Lines<TgrNotesGrid>(grCredit);
    Open(*grid);
    Type(*grid, grid->ntTotalCol, 1, "23");
    const std::string json = grid->DataAsJsonStr(41, grSale);
    // No quantity is typed in a note: the 2 is the sold line's. Of the 23 typed, 3 is tax at 15 %.
    EXPECT_EQ(stctest::NotesJq(json, "[.icount, .items[0].Number, .items[0].Qnt, .items[0].Total, .items[0].Tax]"),
              "[1,1,2,23,3]");
    EXPECT_EQ(stctest::NotesJq(json, ".items[0] | keys_unsorted | .[-1]"), "\"Taxes\"") << "after the names";
    auto again = Lines<TgrNotesGrid>(grCredit);
    Open(*again, json);
    EXPECT_EQ(again->ntTotalCol->ReadRowValue<Currency>(1), Currency(23));
    EXPECT_EQ(again->ntTaxCol->ReadRowValue<Currency>(1), Currency(3));
}

TEST_F(TstcGridsReturnsTest, ADiscountNoteSharesItsValueOverTheTickedBillsLinesAndTaxes) {
    // A second sale of one line of 115 with taxes of 10 % and 5 %.
    Sale(6000000002, "2024-03-07", {{5, "1", "100", "115"}}, "115");
    // Only the rate changes; the stored value of tax 8 stays at -15. The parts of 10 and 5
    // expected below can therefore come only from the rates, as a split by the stored values would
    // give 11.25 and 3.75.
    Run("update \"BtmTaxes\" set \"BtxTaxRate\" = 10 where \"BtxMaster\" = 6000000002");
    Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") values "
        "(6000000002, 0, 9, 5, -5)");
    // Note 5 links both sales, note 9 the first too.
    Alter(5, grDiscount, R"({"links":[{"ID":6000000001,"Muniment":41,"Value":10},{"ID":6000000002,"Muniment":41,"Value":115}],"count":2})");
    Alter(9, grDiscount, R"({"links":[{"ID":6000000001,"Muniment":41,"Value":1}],"count":1})");

    auto grid = rtl::New<TgrDiscountGrid>();
    Transaction().Start();
    grid->Load(5, 501);
    Transaction().Commit();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_FALSE(grid->Columns()->GetIsLocked(0)) << "note 5 is among the notes of the first sale";
    // The column lists the ids of the notes linked to the bill, separated by commas. Note 5 finds
    // itself in it, so the first sale stays open to it although note 9 holds it too.
    EXPECT_EQ(grid->BaltIDCol->ReadRowValue<std::string>(0), "5,9");
    auto other = rtl::New<TgrDiscountGrid>();
    Transaction().Start();
    // No note 7 is stored, so it is in neither bill's list.
    other->Load(7, 501);
    Transaction().Commit();
    EXPECT_TRUE(other->Columns()->GetIsLocked(0)) << "in note 7 the bills of other notes are locked";

    // Nothing ticked: an empty field, no lines query.
    EXPECT_EQ(pmpClasses::JsonText(grid->GetJsonData().get()), "{\"items\":[],\"links\":[]}");
    EXPECT_EQ(grid->ItemsQueries(), 0);

    // The second sale ticked: its credit of 115 all given.
    grid->SetActiveRow(1);
    // Ticking acts on the active row, hence SetActiveRow before it.
    grid->SelectCol->SetAsBoolean(true);
    // The second argument is measured against the ticked credit with tax, 115; the first reaches
    // the whole at 100, which is 115 without its 15 % of tax. Above the credit the rate is 0 and
    // not a number over 1, so a value too large gives nothing away.
    EXPECT_DOUBLE_EQ(grid->DiscountRate(Currency(), Currency(115)), 1) << "the whole ticked credit";
    EXPECT_DOUBLE_EQ(grid->DiscountRate(Currency(100), Currency()), 1);
    EXPECT_DOUBLE_EQ(grid->DiscountRate(Currency(), Currency(116)), 0);
    grid->UpdateValue(Currency(), Currency(115));
    EXPECT_EQ(grid->ValueCol->ReadRowValue<Currency>(1), Currency(115));
    EXPECT_EQ(grid->ValueCol->ReadRowValue<Currency>(0), Currency()) << "not ticked";
    // With a bill ticked its lines are queried, so this call gets a transaction, and the counter
    // below shows that one query was enough.
    Transaction().Start();
    std::unique_ptr<TDON_Object> data = grid->GetJsonData();
    Transaction().Commit();
    EXPECT_EQ(grid->ItemsQueries(), 1);
    if (kvtest::HaveTool("jq")) {
        const std::string json = pmpClasses::JsonText(data.get());
        EXPECT_EQ(stctest::NotesJq(json, "[.count, .icount, .links]"),
                  "[1,1,[{\"ID\":6000000002,\"Muniment\":41,\"Value\":115}]]");
        EXPECT_EQ(stctest::NotesJq(json, ".items[0] | [.Total, .Tax, [.Taxes[].Tax]]"), "[115,15,[10,5]]")
            << "a net of 100, each tax's part of it";
    }

    // A value above the ticked credit is refused when the note is saved.
    grid->UpdateValue(Currency(), Currency(200));
    // The validator is shared by the whole program, so it is emptied first to drop items of others
    // and again afterwards to leave none behind. The messages are copied before that, since the
    // list holds its items by pointer.
    prmEngines::Validator()->Clear();
    grid->InitPostValidators();
    std::vector<std::string> errors;
    for (const TprmValidateItem* item : *prmEngines::Validator())
        if (item->Kind() == vkError) errors.push_back(item->Msg());
    prmEngines::Validator()->Clear();
    // Compared as a whole list, so a second error would fail the test as well as a missing one.
    EXPECT_EQ(errors, std::vector<std::string>{prmLangs::_("stocks->msgNoteAboveCredit")});
}

TEST_F(TstcGridsReturnsTest, TheGridsInTheLanguagesDirections) {
    const kvtest::ScopedUserFolders user;
    const kvtest::TempDir pictures;
    // An empty name leaves the start language, which is written from right to left.
    const struct {
        const char* Language;
        bool RightToLeft;
        const char* Suffix;
    } cases[] = {{"", true, "rtl"}, {"English", false, "ltr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(user.Dir));
        // Made after the languages are loaded, since it takes its direction from the application,
        // and the grids take theirs from the form.
        auto* form = TprmForm::CreateAs<TprmForm>();
        form->SetBiDiMode(Application()->BiDiMode());
        auto back = Lines<TgrBackGrid>(grBack);
        auto notes = Lines<TgrNotesGrid>(grCredit);
        auto discount = rtl::New<TgrDiscountGrid>();
        for (TprmCustomGrid* grid : std::vector<TprmCustomGrid*>{back.get(), notes.get(), discount.get()}) {
            grid->SetParent(form);
            grid->SetBiDiMode(form->BiDiMode());
        }
        // Filled from a stored return, and the note below with a typed amount, so the pictures
        // show values and not only empty columns.
        Open(*back, Stored(2));
        Open(*notes);
        Type(*notes, notes->ntTotalCol, 0, "57.5");
        Transaction().Start();
        discount->Load(1, 501);
        Transaction().Commit();
        const std::pair<TprmCustomGrid*, std::string> shots[] = {
            {back.get(), std::string("stc-sales-back-") + c.Suffix + ".png"},
            {notes.get(), std::string("stc-bill-notes-") + c.Suffix + ".png"},
            {discount.get(), std::string("stc-discount-notes-") + c.Suffix + ".png"}};
        for (const auto& [grid, name] : shots) {
            // Checked before the picture is taken, so a grid that did not take the direction is
            // reported as such and not just as an odd picture.
            EXPECT_EQ(grid->BiDiMode() == bdRightToLeft, c.RightToLeft);
            grid->SetBounds(0, 0, 1600, 150);
            vqetest::SavePicture(grid->Grab().convertToFormat(QImage::Format_RGB32), pictures, name);
            vqetest::ExpectShownHeadings(*grid);
        }
        // The grids belong to their unique_ptrs. They are taken off the form before it is freed,
        // so that it does not destroy them a first time as its children.
        for (TprmCustomGrid* grid : std::vector<TprmCustomGrid*>{back.get(), notes.get(), discount.get()})
            grid->SetParent(nullptr);
        Application()->FreeForm(form);
    }
}
