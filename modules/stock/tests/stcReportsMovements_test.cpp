// The bill-line movement reports on the bill writer's firm of the test
// PostgreSQL (stcWriterFirm.h), run headless through the report runner of
// testing/: purchases and sales of March 2024 saved by the bill writer under
// ids past 32 bits, grouped by the kinds the design holds.
#include "modules/stock/reports/stcReportsMovements.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcMvParams = std::shared_ptr<IMiscParams>;

// A line: material, quantity, price, unit size.
using StcMvLine = std::tuple<Integer, const char*, double, double>;

// Each test saves a few dated purchases and sales, runs a movement report with chosen cells and
// compares the rows as plain text. The cells named for the header and the detail decide how the
// lines are grouped, so most tests vary those names rather than the data. Buy and Sale both go
// through Bill, which differs only in kind, account and direction; Rows runs the report and Joined
// turns its rows into one string. SetUp first replaces the firm's opening bill with an empty
// start, so the expected sums come from the test's own lines.
class TstcReportsMovementsTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        // The reports read the accounting agent beside the stock agent, and
        // the document-kind numbers the stock plug-in's seeds name.
        RegisterAgents<TAccAgent>("TAccAgent");
        // The position gives the number: mkBuy is 10, mkSale 11, and so on up to mkProd at 15. The
        // update below assigns these same numbers to the firm's bill kinds, so the order must not
        // change.
        const char* const kinds[] = {"mkBuy", "mkSale", "mkRetBuy", "mkRetSale", "mkTrans", "mkProd"};
        // Numbers already known are passed over, because SetUp runs before each test while the
        // registered kinds can outlast a single one.
        for (Integer i = 0; i < 6; ++i)
            if (vqClasses::MunClasses()->GetMunKinds(10 + i).Hit == 0) vqClasses::RegisterMunKind(10 + i, kinds[i]);
        // Unlike the registrations above, the statements below need the firm, so they follow the
        // base SetUp and are not reached when it skips or fails.
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The document kinds of the firm's bill kinds, as a kind's card stores them.
        Run("update \"Muniments\" set \"MunKind\" = case \"MunID\" when 31 then 10 when 32 then 11 when 33 then 13 "
            "when 34 then 14 when 35 then 15 when 36 then 11 end where \"MunID\" between 31 and 36");
        // The firm's own opening bill goes: the runs read the bills below.
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        // The bill goes after its lines, so that no line is ever left pointing to a missing bill.
        Run("delete from \"Bills\" where \"BilID\" = 900");
        // The two Latin names make the order by name differ from the order by id: by id the
        // materials come as 3, 7, 8, by name as 8, 7, 3.
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (7, 'Zinc "
            "sheet 2mm', 4, 0), (8, 'Apricot jam 450g', 4, 0)");
        // The sequence name is cut out of the column's nextval default, so it is not spelled out
        // here. After setval the next bill gets 5000000001, above 2^32 = 4294967296, so an id cut
        // to 32 bits would no longer match.
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5000000000) from information_schema.columns where table_name = 'Bills' and column_name = 'BilID'");
    }

    // A bill of kind vKind for vAccount on 2024-03-vDay, one line per entry.
    Int64 Bill(Integer vKind, Integer vAccount, Integer vDirection, int vDay, const std::vector<StcMvLine>& vLines) {
        // The returned id is 64 bits wide, as SetUp moves the sequence past the 32-bit range.
        std::unique_ptr<TBilWriter> writer = Writer(vKind, vAccount);
        writer->SetDate(stctest::WriterDay(vDay));
        // Material 4 is entered with 5 as the third argument of Line and the others with 4. The
        // unit size comes last in Line, although it is also last in the tuple after the price.
        for (const auto& [material, qnt, price, size] : vLines)
            (void)Line(*writer, material, material == 4 ? 5 : 4, qnt, price, "0", vDirection, size);
        return Save(*writer, false);
    }
    // Direction 1 puts the quantity on the debit side: a purchase of 10 is read back as Debit 10,
    // Credit 0.
    Int64 Buy(int vDay, const std::vector<StcMvLine>& vLines, Integer vAccount = stctest::accSupplier) {
        return Bill(stctest::kindBuy, vAccount, 1, vDay, vLines);
    }
    // Direction -1 puts the quantity on the credit side, so a sale of 3 is read back as Debit 0,
    // Credit 3.
    Int64 Sale(int vDay, const std::vector<StcMvLine>& vLines, Integer vAccount = stctest::accCustomer) {
        return Bill(stctest::kindSale, vAccount, -1, vDay, vLines);
    }

    static StcMvParams Bag(const std::vector<std::pair<std::string, Integer>>& vIntegers,
                           TDateTime vToDate = TDateTime(0)) {
        StcMvParams params = prmClasses::MakeParams();
        for (const auto& [name, value] : vIntegers)
            params->GetParam(name)->SetAsInteger(value);
        // A zero date means no date: the parameter is then left out of the bag instead of being
        // passed as zero.
        if (vToDate.Value != 0) params->GetParam("ToDate")->SetAsDateTime(vToDate);
        return params;
    }

    // The report run with the header-detail and detail cells: one line per
    // row, "H <cells>" for a header, "<cells>" for a detail row.
    template <typename R = TrepBtmMovement>
    std::vector<std::string> Rows(const StcMvParams& vParams, const std::vector<std::string>& vHeader,
                                  const std::vector<std::string>& vDetail, std::unique_ptr<R>* vKeep = nullptr) {
        auto report = rtl::New<R>(vParams);
        kvtest::TReportRunner runner(*report);
        // With no header cells the section is not shown at all, and the grouping rests on the
        // detail cells alone.
        if (!vHeader.empty()) runner.Show("HeaderDetail", vHeader);
        runner.Show("Detail", vDetail);
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        // Headers and details come in one list in printed order, so a header stands before the
        // rows of its group.
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"})) {
            std::string text = row->Section == "HeaderDetail" ? "H " : "";
            // A flag and not text.empty() decides on the space, so an empty first cell still
            // leaves its separator: a row without a dealer reads " 10 0 1".
            bool first = true;
            for (const kvtest::TReportDumpCell& cell : row->Cells) {
                text += (first ? "" : " ") + cell.Text;
                first = false;
            }
            rows.push_back(text);
        }
        // The runner refers to the report, but moving the pointer leaves the object where it is,
        // and the dump has been read by now. Callers use this to look at the filters after the
        // run.
        if (vKeep != nullptr) *vKeep = std::move(report);
        return rows;
    }
    static std::string Joined(const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows)
            text += row + "\n";
        return text;
    }
};

} // namespace

TEST_F(TstcReportsMovementsTest, DateHeaderWithMaterialDetailGroupsByDateThenMaterial) {
    (void)Buy(3, {{7, "10", 5, 1}, {3, "4", 2, 1}});
    (void)Sale(5, {{8, "2", 9, 1}, {3, "1", 3, 1}, {7, "3", 8, 1}});
    (void)Buy(5, {{3, "6", 2, 1}});
    // On 5 March the sale of 1 and the purchase of 6 of material 3 come from two bills but share
    // one row, "6 1". The sort changes only the order of materials within a date.
    struct TCase {
        const char* Name;
        Integer SortID;
        const char* Rows;
    } const cases[] = {
        {"by id", 0,
         "H 2024-03-03 00:00:00\nسكر 4 0\nZinc sheet 2mm 10 0\nH 2024-03-05 00:00:00\nسكر 6 1\nZinc sheet 2mm 0 3\nApricot jam 450g "
         "0 2\n"},
        {"by name", 2,
         "H 2024-03-03 00:00:00\nZinc sheet 2mm 10 0\nسكر 4 0\nH 2024-03-05 00:00:00\nApricot jam 450g 0 2\nZinc sheet 2mm 0 3\nسكر 6 "
         "1\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TrepBtmMovement> report;
        EXPECT_EQ(Joined(Rows(Bag({{"MatSortID", c.SortID}}), {"cmfDate"}, {"MatName", "Debit", "Credit"}, &report)),
                  c.Rows);
        ASSERT_GE(report->Movements().FiltersArr.size(), 2u);
        // The header's kind comes first and is also the master filter; the detail's material
        // follows it.
        EXPECT_EQ(report->Movements().FiltersArr[0].ID, mvkDate);
        EXPECT_EQ(report->Movements().FiltersArr[1].ID, smvMaterial);
        EXPECT_EQ(report->Movements().MasterFilter, mvkDate);
        const std::string sql = report->MakeSQL().MakeSelectSQL().str();
        EXPECT_NE(sql.find("\"BtmElement\""), std::string::npos);
    }
}

TEST_F(TstcReportsMovementsTest, ChosenSumsCountTheLinesAfterTheComparisonDate) {
    (void)Buy(1, {{3, "7", 2, 1}});
    (void)Buy(2, {{3, "5", 2, 1}});
    (void)Sale(20, {{3, "4", 3, 1}});
    // 31 March less 30 days is 1 March, and the bound itself is left out: the purchase of 7 on
    // that day is not chosen, the 5 of 2 March and the sale of 4 are. Debit stays 7 + 5 = 12 in
    // both cases.
    struct TCase {
        const char* Name;
        Integer Days;
        TDateTime ToDate;
        const char* Rows;
    } const cases[] = {
        {"no days: nothing is chosen", 0, TDateTime(0), "سكر 12 4 0 0\n"},
        {"30 days up to 31 March: after 1 March", 30, rtl::EncodeDate(2024, 3, 31), "سكر 12 4 5 4\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Joined(Rows(Bag({{"Days", c.Days}}, c.ToDate), {},
                              {"MatName", "Debit", "Credit", "ChosenDebit", "ChosenCredit"})),
                  c.Rows);
    }
}

TEST_F(TstcReportsMovementsTest, AGroupsFirstDetailRowLeavesTheRunningTotalsLaterRowsAdd) {
    (void)Buy(3, {{3, "10", 2, 1}});
    (void)Sale(5, {{3, "2", 3, 1}});
    (void)Sale(7, {{3, "3", 3, 1}});
    // MatTotal starts at 0 on the first row, whose own 10 is not added, then runs to -2 and -5.
    // MatBalance is the material's whole balance on each row, 10 - 2 - 3 = 5.
    EXPECT_EQ(Joined(Rows(Bag({}), {"MatName"}, {"cmfDate", "Debit", "Credit", "MatTotal", "MatBalance"})),
              "H سكر\n2024-03-03 00:00:00 10 0 0 5\n2024-03-05 00:00:00 0 2 -2 5\n2024-03-07 00:00:00 0 3 -5 5\n");
    // The account's running value: the first row of each account adds nothing.
    (void)Buy(9, {{3, "1", 2, 1}});
    // The purchase above is saved only after the first check, whose balance it would change. The
    // sales are worth -6 and -9, and the second row shows -9, not -15; the supplier's 20 is left
    // out in the same way.
    EXPECT_EQ(Joined(Rows(Bag({}), {"AccName"}, {"cmfDate", "Total", "AccTotal"})),
              "H شركة النور للتجارة\n2024-03-05 00:00:00 -6 0\n2024-03-07 00:00:00 -9 -9\nH O'Hara Trading\n2024-03-03 00:00:00 20 0\n"
              "2024-03-09 00:00:00 2 2\n");
}

TEST_F(TstcReportsMovementsTest, TheAccountsDealerAndRegionSplitTheGroups) {
    Run("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (801, 'المنطقة الوسطى'), (802, 'Eastern "
        "Province')");
    // Only account 501 gets a dealer. Account 502 keeps none, so its purchase must form a group of
    // its own with an empty name.
    Run("update \"Accounts\" set \"AccDealer\" = 533, \"AccRegion\" = 801 where \"ElmID\" = 501");
    Run("update \"Accounts\" set \"AccRegion\" = 802 where \"ElmID\" = 502");
    (void)Buy(3, {{3, "10", 2, 1}});
    (void)Sale(5, {{3, "2", 3, 1}});
    (void)Sale(6, {{3, "1", 3, 1}});
    // Count is the number of lines: one purchase, and two sales of 2 + 1 = 3.
    EXPECT_EQ(Joined(Rows(Bag({}), {}, {"cmfAccDealer", "Debit", "Credit", "Count"})),
              " 10 0 1\nالوسيط 0 3 2\n");
    EXPECT_EQ(Joined(Rows(Bag({}), {}, {"cmfRegion", "Debit", "Credit"})),
              "المنطقة الوسطى 0 3\nEastern Province 10 0\n");
}

TEST_F(TstcReportsMovementsTest, HorizontalRowSpreadsTheKindsOfOneGroup) {
    (void)Buy(3, {{3, "10", 2, 1}});
    (void)Buy(4, {{3, "2", 2, 1}});
    (void)Sale(5, {{3, "4", 3, 1}});
    // One row holds a cell for each document kind: purchases 10 + 2 = 12, sales signed as -4,
    // their value -4 x 3 = -12. Debit and Credit stay unsigned, and Count covers all three lines.
    EXPECT_EQ(Joined(Rows<TrepBtmMovementHorizontal>(
                  Bag({}), {}, {"MatName", "mkBuyQnt", "mkSaleQnt", "mkSaleValue", "Debit", "Credit", "Count"})),
              "سكر 12 -4 -12 12 4 3\n");
    // The quantity in the lines' units only with the material and the unit kinds.
    EXPECT_EQ(Joined(Rows<TrepBtmMovementHorizontal>(Bag({}), {}, {"MatName", "UntQnt"})), "سكر \n");
    // Only the start of the row is checked here, so the unit's name and quantity are left open.
    EXPECT_EQ(Joined(Rows<TrepBtmMovementHorizontal>(Bag({}), {}, {"MatName", "cmfUnity", "UntQnt"})).find("سكر"),
              0u);
}

TEST_F(TstcReportsMovementsTest, ADesignedMoveKindTakesItsPlaceAndTheLastKindIsMerged) {
    (void)Buy(3, {{3, "10", 2, 1}, {7, "5", 4, 1}});
    (void)Sale(5, {{3, "4", 3, 1}});
    std::unique_ptr<TrepBtmMovementHorizontal> report;
    // The two purchased materials share one row, 10 + 5 = 15, under the name of material 3.
    // Material is still recorded as the last filter, as the checks below show.
    EXPECT_EQ(Joined(Rows<TrepBtmMovementHorizontal>(Bag({}), {}, {"cmfMove", "MatName", "Debit", "Credit"}, &report)),
              "mkBuy سكر 15 0\nmkSale سكر 0 4\n");
    ASSERT_EQ(report->Movements().FiltersArr.size(), 2u);
    EXPECT_EQ(report->Movements().FiltersArr[0].ID, mvkMunKind);
    EXPECT_EQ(report->Movements().FiltersArr[1].ID, smvMaterial);
}

TEST_F(TstcReportsMovementsTest, AUnitSizeOfZeroCountsAsTheBaseUnit) {
    const Int64 buy = Buy(3, {{3, "10", 2, 1}});
    (void)Buy(4, {{3, "6", 2, 2}});
    // The zero is written straight into the saved line, after the bill writer is done with it. The
    // id is needed to reach that line alone; the second purchase keeps its size of 2.
    Run("update \"BilItems\" set \"BtmUntSize\" = 0 where \"BtmMaster\" = " + std::to_string(buy));
    const std::vector<std::string> rows =
        Rows<TrepBtmMovementHorizontal>(Bag({}), {}, {"MatName", "cmfUnity", "Debit", "UntQnt"});
    ASSERT_FALSE(rows.empty());
    // The quantities 10 and 6 must add up to 16. The search covers the whole text and does not pin
    // down the other cells.
    EXPECT_NE(Joined(rows).find("16"), std::string::npos);
}
