// The bill lines report on the bill writer's firm of the test PostgreSQL
// (stcWriterFirm.h), run headless through the report runner of testing/:
// purchases, sales, opening stock and purchase returns saved by the bill
// writer under ids past 32 bits, read by an administrator and by users with
// and without the right to see cost prices.
#include "modules/stock/reports/stcReportsLines.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcLinesParams = std::shared_ptr<IMiscParams>;

// SetUp registers this id and the next one through AddKind, so a bill can be written under them
// only after SetUp has run.
constexpr Integer stclKindOpen = 37;
constexpr Integer stclKindRetBuy = 38;

// The lines report selecting every column, as the reports whose code reads
// the line's columns by name do.
class TstclAllColumnsBilItems : public TrepBilItems {
public:
    using TrepBilItems::TrepBilItems;

protected:
    // Returning false makes the statement carry all columns whichever layouts are shown. The last
    // test uses this class as its reference: a cell must read the same here as in the plain
    // report, which selects by what is shown.
    bool DoSelectShownColumnsOnly() const override { return false; }
};

class TstcReportsLinesTest : public TstcWriterFirmTest {
public:
    // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
    // here before anything else touches the firm. The kinds are added before any bill uses them,
    // and the administrator logs in last, so each test starts as that user.
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterAgents<TAccAgent>("TAccAgent");
        AddKind<TOpenBillMuniment>(stclKindOpen, "بضاعة أول المدة", "OpenBill", {});
        AddKind<TRetBuyBillMuniment>(stclKindRetBuy, "مردود مشتريات", "RetBuyBill", {});
        // The firm's own opening bill goes: the runs start from the bills below.
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        // The bill goes after its lines, which point to it through BtmMaster.
        Run("delete from \"Bills\" where \"BilID\" = 900");
        // The first bill of a test becomes 5000000001, above the 4294967295 that 32 bits can hold,
        // so an id cut short anywhere on the way would no longer match. A test that wants small
        // ids calls SetNextBill again.
        SetNextBill(5000000000LL);
        LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    }

    // The next bill the writer saves gets vID + 1.
    void SetNextBill(Int64 vID) {
        // The sequence's name is taken from the column's own default, nextval('name'::regclass),
        // so it is not written here. The two-argument setval marks the value as used, which is why
        // the next id is vID + 1. A default that does not match gives null, and setval then moves
        // nothing.
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, " +
            std::to_string(vID) + ") from information_schema.columns where table_name = 'Bills' and column_name = "
                                  "'BilID'");
    }

    // A bill of kind vKind for vAccount with one line per (material, quantity, price).
    Int64 Bill(Integer vKind, Integer vAccount, Integer vDirection,
               const std::vector<std::tuple<Integer, const char*, double, const char*>>& vLines) {
        // vDirection is 1 where goods come in (purchases, opening stock) and -1 where they go out
        // (sales, purchase returns). It applies to every line of the bill, and Save returns the
        // new bill's id.
        std::unique_ptr<TBilWriter> writer = Writer(vKind, vAccount);
        // Material 4 is written in unit 5 and the other materials in unit 4. A new material in a
        // test must fit this choice.
        for (const auto& [material, qnt, price, tax] : vLines)
            (void)Line(*writer, material, material == 4 ? 5 : 4, qnt, price, tax, vDirection);
        return Save(*writer, false);
    }

    // Values go in as texts under the report's parameter names. Without arguments the bag sets no
    // filter, and the report reads the lines of all bills.
    static StcLinesParams Bag(const std::vector<std::pair<std::string, std::string>>& vValues = {}) {
        StcLinesParams params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }

    // Runs the caller's own report object with just the given layouts shown in Detail. The caller
    // keeps the report and can ask it more or run it again afterwards.
    kvtest::TReportDump RunLines(TrepBilItems& vReport, const std::vector<std::string>& vLayouts) {
        kvtest::TReportRunner runner(vReport);
        runner.Show("Detail", vLayouts);
        return runner.Run();
    }
    // Builds a new report for each call, so neither the shown layouts nor the running figures of
    // one call reach the next.
    kvtest::TReportDump RunLines(const StcLinesParams& vParams, const std::vector<std::string>& vLayouts) {
        std::unique_ptr<TrepBilItems> report = rtl::New<TrepBilItems>(vParams);
        return RunLines(*report, vLayouts);
    }

    // The texts of one layout over the detail rows, joined by ",".
    static std::string Column(const kvtest::TReportDump& vDump, const std::string& vLayout) {
        // A flag marks the first row because testing for an empty text would fail when the first
        // cell is empty: the cells "" and "SN" must give ",SN", not "SN". No rows give an empty
        // text.
        std::string text;
        bool first = true;
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"})) {
            text += (first ? "" : ",") + row->Cell(vLayout);
            first = false;
        }
        return text;
    }
};

} // namespace

// Each case is checked twice: by the bill ids the run shows and by the shape of the statement,
// which reads from "BtmCTE" when a range is given and straight from "BilItems" when there is none.
TEST_F(TstcReportsLinesTest, ABillRangeReadsOnlyItsBillsLinesThroughThePreselection) {
    SetNextBill(99);
    const Int64 first = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 10, "0"}, {4, "2", 20, "0"}});
    ASSERT_EQ(first, 100);
    ASSERT_EQ(Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "3", 10, "0"}}), 101);
    // The jump leaves a gap after 101, so the range 100-120 ends on an id no bill has and must
    // still leave out 121.
    SetNextBill(120);
    ASSERT_EQ(Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "4", 10, "0"}}), 121);
    // Bills holds one id per line read, not per bill: bill 100 has two lines and so appears twice.
    struct TCase {
        const char* Name;
        const char* BilID;
        const char* Bills;
        bool Preselected;
    } const cases[] = {
        {"100-120: the two bills in the range", "100-120", "100,100,101", true},
        {"one bill", "101", "101", true},
        {"from 101 on", "101-", "101,121", true},
        {"up to 100", "-100", "100,100", true},
        {"no bill id: every line", "", "100,100,101,121", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const StcLinesParams params = Bag({{"BilID", c.BilID}});
        EXPECT_EQ(Column(RunLines(params, {"BilID", "BtmQnt"}), "BilID"), c.Bills);
        // A second report on the same parameters is used only for its statement.
        std::unique_ptr<TrepBilItems> report = rtl::New<TrepBilItems>(params);
        const std::string sql = report->MakeSQL();
        EXPECT_EQ(sql.find("\"BtmCTE\" as (") != std::string::npos, c.Preselected) << sql;
        EXPECT_EQ(sql.find("from \"BtmCTE\"") != std::string::npos, c.Preselected) << sql;
        // The main table: what the last "from" before the joins names.
        const size_t from = sql.rfind("from ", sql.find("inner join \"viewBillsEX\""));
        ASSERT_NE(from, std::string::npos) << sql;
        // The offset 5 steps over "from ", and the lengths 8 and 10 are those of the two table
        // names with their quotes. The name directly after "from " therefore has to be the whole
        // quoted name.
        EXPECT_EQ(sql.compare(from + 5, 8, "\"BtmCTE\"") == 0, c.Preselected) << sql;
        EXPECT_EQ(sql.compare(from + 5, 10, "\"BilItems\"") == 0, !c.Preselected) << sql;
    }
    // A text that is no range selects nothing and reaches the statement as nothing.
    std::unique_ptr<TrepBilItems> report = rtl::New<TrepBilItems>(Bag({{"BilID", "1; drop table \"Bills\""}}));
    // The statement is only built here, not run. The word "drop" stands for the whole parameter
    // text: finding it would mean the text was copied into the SQL.
    EXPECT_EQ(report->MakeSQL().find("drop"), std::string::npos);
}

// The same four bills are read three times, by the administrator, by a user without rights and by
// one with the cost price right, and the later readings are compared with the first.
TEST_F(TstcReportsLinesTest, WithoutTheRightPurchaseSidePricesReadZero) {
    const Int64 open = Bill(stclKindOpen, stctest::accSupplier, 1, {{3, "10", 4.5, "0"}});
    const Int64 buy = Bill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "5", 12.25, "1.84"}});
    const Int64 back = Bill(stclKindRetBuy, stctest::accSupplier, -1, {{3, "1", 12.25, "0.37"}});
    // The sale is saved last, so it is the last row of each reading. The checks through back()
    // below depend on this order.
    const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "2", 20, "6"}});
    const std::vector<std::string> prices = {"BtmPrice", "BtmDiscount", "BtmIncrement", "BtmTax", "BtmCurTotal",
                                             "BtmTotal"};
    std::vector<std::string> shown = {"BilID"};
    shown.insert(shown.end(), prices.begin(), prices.end());
    // Each call runs a new report under whoever is logged in at that moment, so LogInAlone has to
    // come before the call. A row becomes its bill id followed by the six figures, separated by
    // spaces.
    const auto read = [&] {
        const kvtest::TReportDump dump = RunLines(Bag(), shown);
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            std::string text = std::to_string(row->ID);
            for (const std::string& name : prices)
                text += " " + row->Cell(name);
            rows.push_back(text);
        }
        return rows;
    };
    const std::vector<std::string> all = read();
    ASSERT_EQ(all.size(), 4u);
    // Only the first figure, BtmPrice, is tested: the two characters after the id's space. A price
    // of 4.5 gives "4." and passes, a price of 0 gives "0 " and fails, and 0.5 would still pass as
    // "0.".
    for (const std::string& row : all)
        EXPECT_NE(row.substr(row.find(' ') + 1, 2), "0 ") << "the administrator sees every price: " << row;

    // The two users differ only in their rights list: the clerk's is empty, while the other holds
    // stcReportCostPrices at Security 2.
    AddUser("clerk", "[]");
    AddUser("costs", "[{\"Name\":\"stcReportCostPrices\",\"Security\":2}]");
    LogInAlone("clerk");
    const std::vector<std::string> masked = read();
    ASSERT_EQ(masked.size(), 4u);
    // One zero for each of the six names in prices. A column added there needs another zero here.
    for (const Int64 id : {open, buy, back})
        EXPECT_NE(std::find(masked.begin(), masked.end(), std::to_string(id) + " 0 0 0 0 0 0"), masked.end())
            << id << " of " << testing::PrintToString(masked);
    EXPECT_EQ(masked.back(), all.back()) << "a sale shows its real figures";
    // Ids from 5000000001 on have ten digits, so the first ten characters of the row are the whole
    // id.
    EXPECT_EQ(masked.back().substr(0, 10), std::to_string(sale));
    LogInAlone("costs");
    EXPECT_EQ(read(), all) << "the right shows the purchase side";
}

// Running figures are kept per material. Material 3 is bought 5 and 3 and then sold 2; material 6
// appears only in the last line and must not continue from material 3.
TEST_F(TstcReportsLinesTest, TheRunningFiguresFollowTheLinesAndStartFromZeroOnEveryRun) {
    (void)Bill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "5", 10, "0"}, {3, "3", 10, "0"}});
    (void)Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "2", 20, "0"}, {6, "1", 7, "0"}});
    // The report is held in a variable because the second run has to use this very object; a new
    // one would start from zero in any case.
    std::unique_ptr<TrepBilItems> report = rtl::New<TrepBilItems>(Bag());
    const std::vector<std::string> shown = {"MatName", "BtmDebit", "BtmCredit", "MatDebit", "MatCredit", "MatBalance",
                                            "MatTotal"};
    const kvtest::TReportDump once = RunLines(*report, shown);
    const std::string text = once.Text({"Detail"}, {});
    // Material 3 goes 5, 5 + 3 = 8, 8 - 2 = 6. Material 6 then starts at 0 and falls to -1.
    EXPECT_EQ(Column(once, "MatBalance"), "5,8,6,-1") << text;
    EXPECT_EQ(Column(once, "MatDebit"), "5,8,8,0") << text;
    EXPECT_EQ(Column(once, "MatCredit"), "0,0,2,1") << text;
    // Each line moves the value by its own price: 5 x 10 = 50, plus 3 x 10 = 80, less 2 x 20 = 40
    // for the sale, and -1 x 7 = -7 for material 6.
    EXPECT_EQ(Column(once, "MatTotal"), "50,80,40,-7") << text;
    // The same object run again shows the same figures: values and
    // quantities both start from zero.
    kvtest::TReportRunner again(*report);
    EXPECT_EQ(again.Run().Text({"Detail"}, {}), text);
}

TEST_F(TstcReportsLinesTest, TheExtraCostIsSharedByLineTotalsAndPricesAreTakenPerUnit) {
    // Each line is 4 x 25 = 100 plus 15 tax, so 115, and the bill's lines add up to 230.
    const Int64 buy = Bill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "4", 25, "15"}, {6, "4", 25, "15"}});
    Run("update \"Bills\" set \"BilCost\" = 23 where \"BilID\" = " + std::to_string(buy));
    const Int64 empty = Bill(stctest::kindBuy, stctest::accSupplier, 1, {{3, "2", 10, "0"}});
    // The quantity is set to 0 after saving, so the line reaches the report with nothing to divide
    // by when the unit prices are worked out.
    Run("update \"BilItems\" set \"BtmQnt\" = 0 where \"BtmMaster\" = " + std::to_string(empty));
    const kvtest::TReportDump dump = RunLines(Bag(), {"BilID", "BtmQnt", "BtmTotal", "BtmTax", "BtmExtraCost",
                                                      "BtmCostPrice", "BtmTotalPrice", "BtmSize", "BtmPreTotal"});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    // Fatal because the rows are indexed below: 0 and 1 are the first bill's lines, 2 is the line
    // emptied above.
    ASSERT_EQ(rows.size(), 3u) << dump.Text();
    EXPECT_EQ(rows[0]->Cell("BtmTotal"), "115") << dump.Text();
    EXPECT_EQ(rows[0]->Cell("BtmTax"), "15");
    // The line's share of the bill's cost of 23 follows its total: 23 x 115 / 230 = 11.5.
    EXPECT_EQ(rows[0]->Cell("BtmExtraCost"), "11.5");
    // The cost price leaves the tax out and takes the extra cost in: (100 + 11.5) / 4 = 27.875.
    // The total price below is the taxed total per unit, 115 / 4 = 28.75.
    EXPECT_EQ(rows[0]->Cell("BtmCostPrice"), "27.875");
    EXPECT_EQ(rows[0]->Cell("BtmTotalPrice"), "28.75");
    EXPECT_EQ(rows[0]->Cell("BtmSize"), "4");
    EXPECT_EQ(rows[0]->Cell("BtmPreTotal"), "115");
    EXPECT_EQ(rows[2]->Cell("BtmQnt"), "0");
    EXPECT_EQ(rows[2]->Cell("BtmCostPrice"), "0") << "a quantity of 0 gives no unit price";
    EXPECT_EQ(rows[2]->Cell("BtmTotalPrice"), "0");
    EXPECT_EQ(rows[2]->Cell("BtmExtraCost"), "0") << "the bill has no extra cost";
}

TEST_F(TstcReportsLinesTest, EachTaxHasItsJoinItsTwoColumnsAndItsTwoCells) {
    const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "2", 50, "15"}, {6, "1", 30, "0"}});
    // The tax row belongs to line number 0, the first one, for tax 8. The second line has no tax
    // row at all, so it stays in the report only because the join is a left join.
    Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
        "values (" + std::to_string(sale) + ", 0, 8, 15, 15)");
    std::unique_ptr<TrepBilItems> report = rtl::New<TrepBilItems>(Bag());
    const std::string sql = report->MakeSQL();
    size_t joins = 0;
    for (size_t at = sql.find("left join \"BtmTaxes\""); at != std::string::npos;
         at = sql.find("left join \"BtmTaxes\"", at + 1))
        ++joins;
    // One join for tax 8 and one for tax 9, although only tax 8 has a row: the joins follow the
    // taxes defined, not the ones used.
    EXPECT_EQ(joins, 2u) << sql;
    for (const char* column : {"\"Tax8R\"", "\"Tax8V\"", "\"Tax9R\"", "\"Tax9V\""})
        EXPECT_NE(sql.find(column), std::string::npos) << column;
    report->Prepare();
    for (const char* name : {"ضريبة القيمة المضافة[%]", "ضريبة القيمة المضافة", "ضريبة المشتريات[%]",
                             "ضريبة المشتريات"})
        EXPECT_NE(report->Groups()->FindLayout(name), nullptr) << name;
    const kvtest::TReportDump dump = RunLines(Bag(), {"BilID", "ضريبة القيمة المضافة[%]", "ضريبة القيمة المضافة"});
    // The first line shows its tax of 15; the line without a tax row reads 0, not an empty cell.
    EXPECT_EQ(Column(dump, "ضريبة القيمة المضافة"), "15,0") << dump.Text();
    EXPECT_EQ(Column(dump, "ضريبة القيمة المضافة[%]"), "15,0");
}

TEST_F(TstcReportsLinesTest, APrinterKeepsItsMaterialsAndTheLineCellsShowTheLine) {
    const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "2", 50, "0"}, {4, "1", 30, "0"}});
    // Both serials are given to line number 1, the second line, and differ in BtsIndex, which sets
    // them apart within the line.
    Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (" +
        std::to_string(sale) + ", 1, 0, 'SN-0001'), (" + std::to_string(sale) + ", 1, 1, 'SN-0002')");
    // Printer 7 is tied to material 4 alone, so filtering by it must drop the line of material 3.
    Run("insert into \"MatPrinters\" (\"MpntID\", \"MpntName\", \"MpntElement\") values (7, 'طابعة المطبخ', 4)");
    std::unique_ptr<TrepBilItems> plain = rtl::New<TrepBilItems>(Bag());
    EXPECT_EQ(plain->MakeSQL().find("viewMpntElements"), std::string::npos) << "printer 0 adds no join";
    const kvtest::TReportDump all = RunLines(Bag(), {"MatName", "BtsSerial", "BtmWarehouse", "BtmCur"});
    EXPECT_EQ(Column(all, "MatName"), "سكر,ثلاجة");
    // The first line has no serials and gives an empty text before the comma. The second line's
    // two serials share one cell, separated by a carriage return.
    EXPECT_EQ(Column(all, "BtsSerial"), ",SN-0001\rSN-0002");
    EXPECT_EQ(Column(all, "BtmWarehouse"), "المستودع الرئيسي,المستودع الرئيسي");
    EXPECT_EQ(Column(all, "BtmCur"), "ريال,ريال");
    EXPECT_EQ(Column(RunLines(Bag({{"MatPrinter", "7"}}), {"MatName"}), "MatName"), "ثلاجة");
    std::unique_ptr<TrepBilItems> report = rtl::New<TrepBilItems>(Bag());
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"BilID"});
    (void)runner.Run();
    // Only the part from the first hyphen on is compared; what stands before it is left open. A
    // name without a hyphen would make substr throw.
    EXPECT_EQ(report->DefExportFileName().substr(report->DefExportFileName().find('-')), "-شركة النور للتجارة");
}

// The user and number filters read the journal and session columns the bill
// view brings already: they narrow the lines without a second join of either.
TEST_F(TstcReportsLinesTest, TheUserAndNumberFiltersReadTheBillViewsColumns) {
    const Int64 bill = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 10, "0"}, {4, "2", 20, "0"}});
    const std::string id = std::to_string(bill);
    // The user is read from the session the bill was saved under, so the test does not assume an
    // id.
    const std::string user =
        Sql("select \"SesUser\" from \"Sessions\" join \"Bills\" on \"BilSession\" = \"SesID\" where \"BilID\" = " + id);
    // The number is written to the bill's own journal, which is where the filter has to find it.
    Run("update \"Journals\" set \"JurMunNumber\" = 4242 where \"JurID\" = (select \"BilJournal\" from \"Bills\" "
        "where \"BilID\" = " + id + ")");
    const std::string number = "4242";
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(Column(RunLines(Bag({{"User", user}}), {"BilID"}), "BilID"), id + "," + id);
    // No session has this user, and the value still fits a 32-bit integer, so the filter finds no
    // line and Column returns an empty text.
    EXPECT_EQ(Column(RunLines(Bag({{"User", "2147483000"}}), {"BilID"}), "BilID"), "");
    EXPECT_EQ(Column(RunLines(Bag({{"Number", number}}), {"BilID"}), "BilID"), id + "," + id);
    EXPECT_EQ(Column(RunLines(Bag({{"Number", "4243"}}), {"BilID"}), "BilID"), "");
    // Both filters are set together, so a join added by either one would show in this statement.
    const std::string sql = rtl::New<TrepBilItems>(Bag({{"User", user}, {"Number", number}}))->MakeSQL();
    EXPECT_EQ(sql.find("join \"Journals\""), std::string::npos) << sql;
    EXPECT_EQ(sql.find("join \"Sessions\""), std::string::npos) << sql;
}

TEST_F(TstcReportsLinesTest, ManyLinesAreReadAChunkAtATimeEachInItsOrderWithTheRunningFigures) {
    const Int64 bill = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 10, "0"}});
    // 20,000 lines of one material: whole chunks of the cursor (2,000 rows
    // each), then the fetch that finds no more.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", "
        "\"BtmAccount\", \"BtmElement\", \"BtmUnity\", \"BtmQnt\", \"BtmUntSize\", \"BtmDebit\", \"BtmCredit\", "
        "\"BtmPrice\", \"BtmCur\", \"BtmEqu\", \"BtmCurTotal\", \"BtmTotal\") select \"BtmMaster\", \"BtmNumber\" + n, "
        "\"BtmMuniment\", \"BtmDate\", \"BtmWarehouse\", \"BtmAccount\", \"BtmElement\", \"BtmUnity\", \"BtmQnt\", "
        "\"BtmUntSize\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\", \"BtmCur\", \"BtmEqu\", \"BtmCurTotal\", "
        "\"BtmTotal\" from \"BilItems\" cross join generate_series(1, 19999) n where \"BtmMaster\" = " +
        std::to_string(bill));
    // Taken before the run, since the check at the end compares with this state and does not
    // presume that no transaction was open.
    const bool active = Transaction().Active();
    const kvtest::TReportDump dump = RunLines(Bag(), {"BilID", "MatBalance"});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    ASSERT_EQ(rows.size(), 20000u);
    // The rows looked at are the first, those on either side of the chunk borders at 2,000 and
    // 10,000, and the last. A row lost, repeated or out of order at a border would shift the
    // balance.
    for (const size_t at : {size_t{0}, size_t{1999}, size_t{2000}, size_t{9999}, size_t{10000}, size_t{19999}}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(rows[at]->Cell("BilID"), std::to_string(bill));
        // Every line sells 1, so row at has seen at + 1 sales: row 1999 shows -2000. The cast
        // comes before the minus because negating an unsigned size_t would wrap round.
        EXPECT_EQ(rows[at]->Cell("MatBalance"), std::to_string(-static_cast<long long>(at) - 1));
    }
    // The transaction the cursor needed ended with the run.
    EXPECT_EQ(Transaction().Active(), active);
}

// A column that only cells read is selected only when one of them is shown;
// each cell of the bill lines shows, alone beside the bill id, what it shows
// when every column is selected.
TEST_F(TstcReportsLinesTest, AColumnOnlyACellReadsIsSelectedWhenTheCellIsShownAndShowsAsWithEveryColumn) {
    const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "2", 50, "15"}, {4, "1", 30, "0"}});
    const std::string id = std::to_string(sale);
    // These columns are filled with real values so that a cell whose column was not selected would
    // differ from the same cell in the full report. Left empty, both could look alike.
    Run("update \"Bills\" set \"BilNote\" = 'ملاحظة الفاتورة', \"BilDoc\" = 'مستند 77', \"BilCost\" = 12.5, "
        "\"BilDiscount\" = 4.25, \"BilDiscountRate\" = 2.5, \"BilCommission\" = 1.5, \"BilRound\" = 0.25, "
        "\"BilCount\" = 3, \"BilCreateDate\" = timestamp '2026-03-04 05:06:07' where \"BilID\" = " + id);
    // The note and barcode include the line's number, so the two lines show different texts and a
    // swap between them would be seen.
    Run("update \"BilItems\" set \"BtmNote\" = 'سطر ' || \"BtmNumber\", \"BtmBarcode\" = '62810000' || "
        "\"BtmNumber\", \"BtmDiscount\" = 1.25, \"BtmIncrement\" = 0.5, \"BtmDiscountRate\" = 1, "
        "\"BtmIncrementRate\" = 0.75 where \"BtmMaster\" = " + id);
    Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (" + id +
        ", 1, 0, 'SN-0001'), (" + id + ", 1, 1, 'SN-0002')");
    Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
        "values (" + id + ", 0, 8, 15, 15)");
    Run("insert into \"EInvoices\" (\"EinvRefID\", \"EinvRefMuniment\", \"EinvNumber\") values (" + id + ", " +
        std::to_string(stctest::kindSale) + ", 'INV-9')");

    // The statement of the bill id alone leaves the cells' columns and joins out.
    const auto statement = [&](const std::vector<std::string>& vLayouts) {
        std::unique_ptr<TrepBilItems> report = rtl::New<TrepBilItems>(Bag());
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", vLayouts);
        return report->MakeSQL();
    };
    const std::string narrow = statement({"BilID"});
    for (const char* left : {"\"BilNote\"", "\"BtmNote\"", "\"EInvoices\"", "\"viewLastUploads\"", "\"BtmSerials\"",
                             "\"BtxdRates\"", "\"BtmBarcode\""})
        EXPECT_EQ(narrow.find(left), std::string::npos) << left << " in " << narrow;
    EXPECT_NE(statement({"BilID", "BilNote"}).find("\"BilNote\""), std::string::npos);
    EXPECT_NE(statement({"BilID", "BilEInvoiceNumber"}).find("\"EInvoices\""), std::string::npos);
    EXPECT_NE(statement({"BilID", "BtsSerial"}).find("\"BtmSerials\""), std::string::npos);

    std::unique_ptr<TrepBilItems> catalogue = rtl::New<TrepBilItems>(Bag());
    catalogue->Prepare();
    // The names come from the report's own Bills group, so a layout added there is checked without
    // a change here.
    std::vector<std::string> layouts;
    for (const TkvrLayout* layout = catalogue->Groups()->Find("Bills")->First(); layout != nullptr;
         layout = layout->Next())
        layouts.push_back(layout->Name());
    // Guards the loop below, which would pass without checking anything if the list came back
    // empty.
    ASSERT_GT(layouts.size(), 60u);
    const std::string every = Column(RunLines(Bag(), layouts), "BilNote");
    EXPECT_EQ(every, "ملاحظة الفاتورة,ملاحظة الفاتورة");
    for (const std::string& layout : layouts) {
        SCOPED_TRACE(layout);
        std::unique_ptr<TrepBilItems> selective = rtl::New<TrepBilItems>(Bag());
        std::unique_ptr<TrepBilItems> whole = rtl::New<TstclAllColumnsBilItems>(Bag());
        // Each layout is run next to the bill id in both reports. A difference means the cell
        // reads a column that the selective report did not know it needed.
        EXPECT_EQ(RunLines(*selective, {"BilID", layout}).Text({"Detail"}),
                  RunLines(*whole, {"BilID", layout}).Text({"Detail"}));
    }
}
