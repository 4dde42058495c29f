// The material balance reports on the bill writer's firm of the test
// PostgreSQL (stcReportsRunFirm.h), run headless: bills saved by the writer
// on several days, a tree of books, materials sold in boxes and a service.
#include "modules/stock/reports/stcReportsBalances.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcReportsRunFirm.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using stctest::TRunParams;

// Checks the material balance, tree and compare reports by comparing whole rows as text. SetUp
// adds books, codes and units to the base fixture's firm by direct SQL; each test then saves its
// own bills, mostly through BillOn, and runs a report through Balances or RunReport. Rows and Ids
// turn the dump into short strings in report order, so one comparison covers figures, selection
// and order. The expected values rest on the tree built here: 20 holds 3 and 21, 21 holds 6, while
// 4 and 60 stand at the top.
class TstcReportsBalancesTest : public stctest::TstcReportsRunTest {
public:
    void SetUp() override {
        TstcReportsRunTest::SetUp();
        // A skip or fatal failure inside the base SetUp ends that function alone, so it has to be
        // tested here before any SQL is sent.
        if (IsSkipped() || HasFatalFailure()) return;
        // Books: 20 at the top holding sugar (3) and book 21, which holds rice (6).
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values (20, 'مواد "
            "غذائية', '2', true), (21, 'حبوب وبقوليات من المزارع المحلية والمستوردة', '21', true)");
        // Parents are set once both books exist. The resulting depth is 0 for 20, 1 for 3 and 21,
        // and 2 for 6, which the AccLevel case relies on.
        Run("update \"Materials\" set \"ElmParent\" = 20 where \"ElmID\" in (3, 21)");
        Run("update \"Materials\" set \"ElmParent\" = 21 where \"ElmID\" = 6");
        // The goods get the codes 03, 04 and 06; compared as text, these come before the service's
        // 60.
        Run("update \"Materials\" set \"ElmCode\" = '0' || \"ElmID\" where \"ElmID\" in (3, 4, 6)");
        // Sugar comes in pieces and in boxes of 12.
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'حبة'), (3, 'علبة')");
        // Unit 1 is number 1 with size 1, unit 3 is number 2 with size 12. The number matters: the
        // units test sets the box's to 0 to make it the default unit.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\") values (3, 1, 1, "
            "1), (3, 2, 3, 12)");
        // The firm's service (60), maintenance, sorts after the goods by code and by name.
        Run("update \"Services\" set \"ElmCode\" = '60' where \"ElmID\" = 60");
        // Stays last, so that the new session starts from the finished tables.
        LogInAgain();
    }

    // A bill of kind vKind on day vDay of March 2024, one line per (material, quantity).
    Int64 BillOn(int vDay, Integer vKind, Integer vDirection,
                 const std::vector<std::pair<Integer, const char*>>& vLines) {
        // Any kind other than kindBuy is written on the customer's account. vKind and vDirection
        // are not checked against each other here, so callers pair kindBuy with 1 and kindSale
        // with -1.
        std::unique_ptr<TBilWriter> writer =
            Writer(vKind, vKind == stctest::kindBuy ? stctest::accSupplier : stctest::accCustomer);
        writer->SetDate(stctest::WriterDay(vDay));
        // The third argument of Line is 5 for material 4 and 4 for the rest. The service is given
        // 0 there, so its test calls Line itself instead of coming through BillOn.
        for (const auto& [material, qnt] : vLines)
            (void)Line(*writer, material, material == 4 ? 5 : 4, qnt, 10, "0", vDirection);
        // The id returned lets a test reach the bill's lines in BilItems afterwards.
        return Save(*writer, false);
    }

    // A day of 0 leaves its parameter unset, which the report reads as an open end: Period(4, 0)
    // sets FromDate alone.
    static TRunParams Period(int vFrom, int vTo) {
        TRunParams params = Bag();
        if (vFrom != 0) params->GetParam("FromDate")->SetAsDateTime(stctest::WriterDay(vFrom));
        if (vTo != 0) params->GetParam("ToDate")->SetAsDateTime(stctest::WriterDay(vTo));
        return params;
    }

    // "id:cell,cell" per detail row.
    static std::vector<std::string> Rows(const kvtest::TReportDump& vDump, const std::vector<std::string>& vCells) {
        std::vector<std::string> rows;
        // Footer rows are left out, and the order of the report is kept, so comparing the result
        // also checks the sorting.
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"})) {
            std::string text = row->Data("Serial") + ":";
            // The cells follow the order of vCells, as in "3:10,0,0,3,4,0"; an empty cell still
            // leaves its comma.
            for (size_t i = 0; i < vCells.size(); ++i)
                text += (i == 0 ? "" : ",") + row->Cell(vCells[i]);
            rows.push_back(text);
        }
        return rows;
    }
    // A locked row gets an L after its id, so book 21 inside book 20 reads "21L" and the top book
    // reads "20".
    static std::vector<std::string> Ids(const kvtest::TReportDump& vDump) {
        std::vector<std::string> ids;
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"}))
            ids.push_back(row->Data("Serial") + (row->Locked ? "L" : ""));
        return ids;
    }
    // The detail cells that Rows is to read have to be asked for here. The footer's MatBalance is
    // added to every run, and vKeep, when given, holds the report for checks after the run.
    kvtest::TReportDump Balances(const TRunParams& vParams, const std::vector<std::string>& vCells,
                                 std::unique_ptr<TrepMatBalances>* vKeep = nullptr) {
        return RunReport<TrepMatBalances>(vParams, {{"Detail", vCells}, {"FooterDetail", {"MatBalance"}}}, vKeep);
    }
};

// What a run of the balances shows of sugar, bought on the 2nd (10) and the
// 9th (4) and sold on the 5th (3).
TEST_F(TstcReportsBalancesTest, ThePeriodSplitsTheLinesIntoBeforeInAndAfter) {
    (void)BillOn(2, stctest::kindBuy, 1, {{3, "10"}});
    (void)BillOn(5, stctest::kindSale, -1, {{3, "3"}});
    (void)BillOn(9, stctest::kindBuy, 1, {{3, "4"}});
    // From and To are days, 0 for an open end. From 4 to 6, the 10 bought on the 2nd are prior
    // debit, the 3 sold on the 5th are period credit and the 4 bought on the 9th are after debit:
    // "10,0,0,3,4,0".
    struct TCase {
        const char* Name;
        int From;
        int To;
        const char* Sugar; // prior debit, credit; period debit, credit; after debit, credit
    } const cases[] = {
        {"from and to", 4, 6, "10,0,0,3,4,0"},
        {"from only: after is 0, the period runs on", 4, 0, "10,0,4,3,0,0"},
        {"to only: prior is 0", 0, 6, "0,0,10,3,4,0"},
        {"neither: every line in the period", 0, 0, "0,0,14,3,0,0"},
    };
    // The order has to match the figures in TCase::Sugar.
    const std::vector<std::string> cells = {"MatPriorDebit", "MatPriorCredit", "MatDebit",
                                            "MatCredit",     "MatAfterDebit",  "MatAfterCredit"};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> rows = Rows(Balances(Period(c.From, c.To), cells), cells);
        // The unmoved materials and the books are listed too, so sugar is looked up by its prefix;
        // the colon keeps 3 from matching a longer id.
        const auto sugar =
            std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("3:", 0) == 0; });
        // Fatal, because the iterator is dereferenced next.
        ASSERT_NE(sugar, rows.end()) << testing::PrintToString(rows);
        EXPECT_EQ(*sugar, std::string("3:") + c.Sugar);
    }
}

// The bills leave one row for each flag to act on: sugar at 8 (debit), rice moved but back at 0
// (zero), the service at -2 (credit) and material 4 without a line (empty).
TEST_F(TstcReportsBalancesTest, TheFlagsChooseTheRowsAndTheTreeTotalsItsTopLevel) {
    (void)BillOn(5, stctest::kindBuy, 1, {{3, "8"}, {6, "5"}});
    (void)BillOn(6, stctest::kindSale, -1, {{6, "5"}});
    {
        // Two hours of maintenance sold.
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        writer->SetDate(stctest::WriterDay(7));
        (void)Line(*writer, 60, 0, "2", 50, "0", -1);
        (void)Save(*writer, false);
    }
    // The opening bill of the firm left 10 of material 4 in warehouse 101
    // before the test removed it; here material 4 has no line.
    struct TCase {
        const char* Name;
        // Flags not listed keep the report's defaults. Turning ShowEmpty, ShowZero and ShowCredit
        // off removes material 4 and the books, then rice at 0, then the service at -2, which
        // leaves sugar.
        std::vector<std::pair<std::string, std::string>> Flags;
        // In report order: each book comes before what it holds, and books before goods on the
        // same level. A row keeps its L even when its book is not shown, as in "6L", "3L", "60".
        std::vector<std::string> Ids;
    } const cases[] = {
        {"defaults: every material, service and book, books locked below the top",
         {},
         {"20", "21L", "6L", "3L", "4", "60"}},
        {"ShowEmpty off: unmoved materials and every book go", {{"ShowEmpty", "False"}}, {"6L", "3L", "60"}},
        {"ShowDebit alone: more in than out",
         {{"ShowEmpty", "False"}, {"ShowZero", "False"}, {"ShowCredit", "False"}},
         {"3L"}},
        {"ShowCredit alone: the service sold", {{"ShowEmpty", "False"}, {"ShowZero", "False"}, {"ShowDebit", "False"}},
         {"60"}},
        {"services only: books, which are no services, go too", {{"ShowMaterials", "False"}}, {"60"}},
        {"goods only", {{"ShowServices", "False"}}, {"20", "21L", "6L", "3L", "4"}},
        {"neither", {{"ShowServices", "False"}, {"ShowMaterials", "False"}}, {}},
        {"AccLevel 2: levels 0 and 1", {{"AccLevel", "2"}}, {"20", "21L", "3L", "4", "60"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const kvtest::TReportDump dump = Balances(Bag(c.Flags), {"MatCode", "MatBalance"});
        EXPECT_EQ(Ids(dump), c.Ids);
    }
    // The service's row: its own name and balance, and the top-level total counts it.
    const kvtest::TReportDump dump = Balances(Bag({{"ShowMaterials", "False"}}), {"MatName", "MatBalance"});
    EXPECT_EQ(Rows(dump, {"MatName", "MatBalance"}), (std::vector<std::string>{"60:صيانة,-2"}));
    // With the materials hidden, the service is the one row left, so the total has to equal its
    // -2.
    const std::vector<const kvtest::TReportDumpRow*> footer = dump.Of({"FooterDetail"});
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_EQ(footer[0]->Cell("MatBalance"), "-2");
}

TEST_F(TstcReportsBalancesTest, AFlatListSortsBooksFirstByName) {
    // Kept after the run because the order of the elements is read from the report's own index.
    std::unique_ptr<TrepMatBalances> report;
    const kvtest::TReportDump dump = Balances(Bag({{"ShowBooks", "False"}, {"MatSortID", "2"}}), {"MatName"}, &report);
    // The walk: books first, each group by name.
    std::vector<std::string> walk;
    // The walk still contains books 21 and 20 although ShowBooks is off; they are dropped from the
    // rows alone. Without the tree, 6 and 3 are no longer locked either.
    for (const TElmBuffer* buffer : report->Index()->Walk())
        walk.push_back(std::to_string(buffer->ID));
    EXPECT_EQ(walk, (std::vector<std::string>{"21", "20", "6", "4", "3", "60"}));
    // The rows: a flat list shows no book.
    EXPECT_EQ(Ids(dump), (std::vector<std::string>{"6", "4", "3", "60"}));
}

// 27 pieces make 2 boxes of 12 and 3 pieces over, the larger unit being written first.
TEST_F(TstcReportsBalancesTest, TheBalanceIsSpelledOutInTheMaterialsUnits) {
    (void)BillOn(5, stctest::kindBuy, 1, {{3, "27"}});
    // A unit's column is named after its id: MatUnity3 shows the box's size, 12, and MatUnity1 the
    // piece's, 1.
    const std::vector<std::string> cells = {"MatBalanceByUnits", "MatBalanceByDefUnit", "MatUnity3", "MatUnity1"};
    std::unique_ptr<TrepMatBalances> report;
    std::vector<std::string> rows = Rows(Balances(Bag({{"ShowEmpty", "False"}}), cells, &report), cells);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "3:[2] علبة \r[3] حبة ,,12,1") << "no default unit yet";
    const TkvrLayout* box = report->Groups()->FindLayout("MatUnity3");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), "علبة");
    EXPECT_EQ(box->Number(), 3);
    // Number 0 makes the box the default unit, so MatBalanceByDefUnit turns from empty into 27 /
    // 12 = 2.25 boxes. The other three cells stay as they were.
    Run("update \"MatUnits\" set \"MtuNumber\" = 0 where \"MtuElement\" = 3 and \"MtuUnity\" = 3");
    rows = Rows(Balances(Bag({{"ShowEmpty", "False"}}), cells), cells);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "3:[2] علبة \r[3] حبة ,2.25 علبة,12,1");
}

TEST_F(TstcReportsBalancesTest, ARunAfterABillsLinesAreGoneShowsNoStaleFigure) {
    const Int64 bill = BillOn(5, stctest::kindBuy, 1, {{3, "7"}, {6, "2"}});
    // Made by hand instead of through RunReport, because the same object has to be filled twice.
    std::unique_ptr<TrepMatBalances> report = rtl::New<TrepMatBalances>(Bag({{"ShowEmpty", "False"}}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"MatBalance", "MatPriorBalance"});
    EXPECT_EQ(Rows(runner.Run(), {"MatBalance"}), (std::vector<std::string>{"6:2", "3:7"}));
    // Removes the rice line alone; the bill and its sugar line stay.
    Run("delete from \"BilItems\" where \"BtmMaster\" = " + std::to_string(bill) + " and \"BtmElement\" = 6");
    // Fills the same object again. With ShowEmpty off, a 2 left over from the first run would keep
    // the rice row on the list.
    report->RefillReport();
    EXPECT_EQ(Rows(kvtest::TReportRunner::Read(*report), {"MatBalance"}), (std::vector<std::string>{"3:7"}))
        << "rice has no line now and shows nothing of the first run";
}

TEST_F(TstcReportsBalancesTest, TheTreeShowsEverythingWhateverTheFlags) {
    (void)BillOn(5, stctest::kindBuy, 1, {{3, "1"}});
    // Under these flags TrepMatBalances would list sugar alone; TrepMatTree still has to list all
    // six elements.
    const kvtest::TReportDump dump =
        RunReport<TrepMatTree>(Bag({{"ShowEmpty", "False"}, {"ShowServices", "False"}, {"ShowBooks", "False"}}),
                               {{"Detail", {"MatName", "MatDepartment", "MatGroups"}}});
    EXPECT_EQ(Ids(dump), (std::vector<std::string>{"20", "21L", "6L", "3L", "4", "60"}));
}

// The net movement of each material per warehouse, one column per chosen warehouse.
TEST_F(TstcReportsBalancesTest, TheCompareLaysTheValuesOfOneDimensionSideBySide) {
    (void)BillOn(2, stctest::kindBuy, 1, {{3, "10"}, {6, "5"}});
    {
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        // BillOn's purchase went to warehouse 101, so sugar stands at 10 there and at -4 here, 6
        // in all. No date is set, as none of the compare runs has a period.
        writer->SetWarehouse(102);
        (void)Line(*writer, 3, 4, "4", 10, "0", -1);
        (void)Save(*writer, false);
    }
    const auto compare = [&](const std::vector<std::pair<std::string, std::string>>& vParams,
                             std::unique_ptr<TrepMatBalanceCompare>* vKeep = nullptr) {
        const kvtest::TReportDump dump = RunReport<TrepMatBalanceCompare>(
            Bag(vParams), {{"Detail", {"MatCode", "Compare", "Balance", "SumColumns"}}}, vKeep);
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text = row->Data("Serial") + ":";
            // The Compare layout occurs once per column, so the cells are walked in order instead
            // of being fetched by name.
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                if (cell.Layout == "Compare") text += "[" + cell.Text + "]";
            // Balance covers all warehouses, SumColumns just the columns shown. With 101 as the
            // sole column, sugar reads "3:[10] 6 10".
            rows.push_back(text + " " + row->Cell("Balance") + " " + row->Cell("SumColumns"));
        }
        return rows;
    };
    struct TCase {
        const char* Name;
        // Flags left out are off in this report, unlike in the balances. An id given twice is
        // counted once: {101,101} gives sugar [0][10] and a sum of 10, not 20.
        std::vector<std::pair<std::string, std::string>> Params;
        // A book adds up what lies below it: for 101 book 20 shows 10 + 5 = 15, while its balance
        // over all warehouses is 6 + 5 = 11.
        std::vector<std::string> Rows;
    } const cases[] = {
        {"two warehouses",
         {{"FilterID", "7"}, {"IDs", "{101,102}"}, {"ShowDebit", "True"}, {"ShowCredit", "True"}},
         {"6:[5][0] 5 5", "3:[10][-4] 6 6"}},
        {"no ids: no columns, rows only through ShowEmpty",
         {{"FilterID", "7"}, {"ShowEmpty", "True"}},
         {"6:[0] 5 0", "3:[0] 6 0", "4:[0] 0 0"}},
        {"no ids and ShowDebit alone: nothing", {{"FilterID", "7"}, {"ShowDebit", "True"}}, {}},
        {"an id twice fills the later column",
         {{"FilterID", "7"}, {"IDs", "{101,101}"}, {"ShowDebit", "True"}},
         {"6:[0][5] 5 5", "3:[0][10] 6 10"}},
        {"ids and a dimension beyond the tables are ignored",
         {{"FilterID", "7"}, {"IDs", "{99999999,101}"}, {"ShowDebit", "True"}},
         {"6:[5] 5 5", "3:[10] 6 10"}},
        {"an unknown dimension",
         {{"FilterID", "77"}, {"IDs", "{1}"}, {"ShowEmpty", "True"}},
         {"6:[0] 5 0", "3:[0] 6 0", "4:[0] 0 0"}},
        {"books sum their materials",
         {{"FilterID", "7"}, {"IDs", "{101}"}, {"ShowDebit", "True"}, {"ShowBooks", "True"}},
         {"20:[15] 11 15", "21:[5] 5 5", "6:[5] 5 5", "3:[10] 6 10"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(compare(c.Params), c.Rows);
    }
    // Lines without a category count under key 0, titled "none".
    std::unique_ptr<TrepMatBalanceCompare> report;
    EXPECT_EQ(compare({{"FilterID", "4"}, {"IDs", "{0}"}, {"ShowCredit", "True"}, {"ShowDebit", "True"}}, &report),
              (std::vector<std::string>{"6:[5] 5 5", "3:[6] 6 6"}));
    // Fatal, because the first key is read next.
    ASSERT_FALSE(report->KeyArray.empty());
    EXPECT_EQ(report->KeyArray[0].Name, prmLangs::_("بدون"));
    // A unit size of 0 counts as 1 in the line's own unit.
    Run("update \"BilItems\" set \"BtmUntSize\" = 0 where \"BtmElement\" = 6");
    // Runs last, since the update above changes the rice line for every later run.
    EXPECT_EQ(compare({{"FilterID", "6"}, {"IDs", "{0}"}, {"UseUnity", "True"}, {"ShowDebit", "True"}}),
              (std::vector<std::string>{"6:[5] 5 5", "3:[6] 6 6"}));
}

} // namespace
