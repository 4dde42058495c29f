// The movement filter set, its grouped query and the item movement reports
// on the firm of the statement tests (accounts 11 and 20 over two years, two
// currencies, 64-bit voucher ids): the kinds the design makes active, the
// master filter, the descriptor, group and sort joins, the chosen amounts,
// one block per account with a row per month and its totals, the show
// options, a rejected first row, the currency totals, and the horizontal
// report's document-kind columns.
#include "modules/accounting/reports/vqaReportsMovements.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TmvParams = std::vector<std::pair<std::string, TValue>>;

// Each test seeds the firm, logs in and reads a report back as flat text lines. Run feeds the
// named cells to a report runner, and those cells decide which filters the report groups by, so
// changing the cell list of a test changes the query and not only the printout.
class vqaReportsMovementsTest : public vqatest::TEntireFirmTest {
protected:
    // Splits the pairs into two parallel lists because MakeParams takes names and values apart;
    // entry i of one belongs to entry i of the other.
    static std::shared_ptr<IMiscParams> Params(const TmvParams& vParams) {
        std::vector<std::string> names;
        std::vector<TValue> values;
        for (const auto& [name, value] : vParams) {
            names.push_back(name);
            values.push_back(value);
        }
        return prmClasses::MakeParams(names, values);
    }
    // Every show option on, with more parameters.
    static TmvParams ShowAll(TmvParams vMore = {}) {
        TmvParams params = {
            {"ShowZero", TValue::From(true)}, {"ShowDebit", TValue::From(true)}, {"ShowCredit", TValue::From(true)}};
        // The caller's parameters go after the three show options. No caller here repeats one of
        // those three names, so no test depends on which of two equal names would win.
        params.insert(params.end(), vMore.begin(), vMore.end());
        return params;
    }

    // The report run with the header-detail and detail cells: one line per
    // row, "H <cells>" for a header, "<cells>" for a detail row.
    template <typename R = TrepItmMovement>
    std::vector<std::string> Run(const TmvParams& vParams, const std::vector<std::string>& vHeader,
                                 const std::vector<std::string>& vDetail, std::unique_ptr<R>* vKeep = nullptr) {
        auto report = rtl::New<R>(Params(vParams));
        kvtest::TReportRunner runner(*report);
        // An empty header list leaves the header section without cells, so the report has no
        // header kind to open a block with, and the tests that pass {} expect detail rows alone.
        if (!vHeader.empty()) runner.Show("HeaderDetail", vHeader);
        runner.Show("Detail", vDetail);
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"HeaderDetail", "Detail"})) {
            // A header starts from "H", so its first cell gets a space before it; a detail row
            // starts empty and gets none. A leading empty cell therefore leaves no trace ("1060"
            // for a row without a descriptor value), while a trailing empty cell leaves a space at
            // the end ("... 855 ").
            std::string text = row->Section == "HeaderDetail" ? "H" : "";
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                text += (text.empty() ? "" : " ") + cell.Text;
            rows.push_back(text);
        }
        // Only the ownership moves, so the runner's reference to the report stays good until it
        // goes out of scope. The caller gets the report in the state the run left it, with its
        // filters registered, and a report it held before is destroyed.
        if (vKeep != nullptr) *vKeep = std::move(report);
        return rows;
    }

    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    static size_t Occurrences(const std::string& vText, const std::string& vPart) {
        size_t count = 0;
        for (size_t at = vText.find(vPart); at != std::string::npos; at = vText.find(vPart, at + 1))
            ++count;
        return count;
    }
};

// Drives the filter set on its own, without a firm, a login or a query, so the kinds and field
// names are set by hand.
TEST(vqaMovementsData, KindsRegisterOnceAndOutsideKindsReadNothing) {
    TMovementsData data;
    data.Init(70);
    data.FilterNames[2] = "ItmAccount";
    data.FilterNames[1] = "ItmDate";
    // With Init(70) the usable kinds are 1 to 69. The second 2 is a duplicate and 0, -3, 70 and
    // 1000 fall outside, which leaves 2, 1 and 66 in the order they were registered.
    const Integer kinds[] = {2, 1, 2, 0, -3, 70, 1000, 66};
    for (const Integer kind : kinds)
        data.RegisterFilter(kind, kind == 66 ? "VouItems" : "");
    ASSERT_EQ(data.FiltersCount, 3);
    EXPECT_EQ(data.FiltersArr[0].ID, 2);
    EXPECT_EQ(data.FiltersArr[1].ID, 1);
    EXPECT_EQ(data.FiltersArr[2].FieldName, "Dcv2VouItems");
    EXPECT_EQ(data.Filters[2], 1);
    EXPECT_EQ(data.GetFilterFieldName(1), "ItmDate");
    // 0 and 70 are the values just outside the range at either end. The getters must answer with
    // false, an empty text or 0 here instead of indexing their arrays.
    for (const Integer kind : {0, -1, 70, 5000}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(data.GetIsFilter(kind));
        EXPECT_EQ(data.GetFilterData(kind), "");
        EXPECT_EQ(data.GetIntCurrFilters(kind), 0);
    }
    // Without a command every kind reads its snapshot: no change, no master change.
    data.CurrFilters[2] = "11";
    // UpdateMasterFilterData copies the current value of the master kind, so "11" set for kind 2
    // must come back as MasterData.
    data.MasterFilter = 2;
    data.UpdateMasterFilterData();
    EXPECT_EQ(data.MasterData, "11");
    EXPECT_FALSE(data.CurrentChanged());
    EXPECT_FALSE(data.MasterFilterChanged());
    // MasterData still holds "11" at this point; without a master kind there is nothing to compare
    // it with, so no change may be reported.
    data.MasterFilter = 0;
    EXPECT_FALSE(data.MasterFilterChanged());
}

TEST_F(vqaReportsMovementsTest, TheDesignMakesEachKindActiveOnceWithTheFirstHeaderKindAsMaster) {
    ASSERT_NE(LogIn(), nullptr);
    std::unique_ptr<TrepItmMovement> report;
    (void)Run(ShowAll(), {"AccCode", "AccName"}, {"cmfDate", "cmfDate", "Balance"}, &report);
    const TMovementsData& data = report->Movements();
    // Four cells give two filters: AccCode and AccName share kind 2, and the repeated cmfDate is
    // kind 1 once. The header's kind comes first, which is also what makes it the master.
    ASSERT_EQ(data.FiltersCount, 2);
    EXPECT_EQ(data.FiltersArr[0].ID, 2);
    EXPECT_EQ(data.FiltersArr[1].ID, 1);
    EXPECT_EQ(data.MasterFilter, 2);
    // The query is built again from the kept report, so it uses the filters which the run
    // registered. A kind registered twice would repeat its expression in the select list, and the
    // counts below would be 2.
    const std::string sql = report->MakeSQL().MakeSelectSQL().str();
    EXPECT_EQ(Occurrences(sql, "fnSeasonOF("), 1u) << sql;
    EXPECT_EQ(Occurrences(sql, "\"ItmAccount\" \"ItmAccount\""), 1u) << sql;

    // No filter cell in the header: no master filter, one block to the end.
    const std::vector<std::string> rows =
        Run(ShowAll({{"Account", TValue::From(Integer(11))}}), {"Total"}, {"cmfCurrency", "Balance"}, &report);
    // Asked from the report anew, because the reference taken above belongs to the first report,
    // which the second Run has replaced. The header shows 1230, the total as of the first row, not
    // the 855 that 1230 and -375 add up to.
    EXPECT_EQ(report->Movements().MasterFilter, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"H 1230", "ليرة 1230", "دولار -375"}));
}

TEST_F(vqaReportsMovementsTest, DescriptorGroupAndSortJoins) {
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscGuids\") values "
         "(41, 'مركز الكلفة', 0, 'Text', '{VouItems}'), (42, 'التصنيف', 0, 'Text', '{Accounts}')");
    Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
         "\"DscdValue\") values ('VouItems', 0, " +
         VouID(3) + ", 1, 41, 'فرع الرياض'), ('VouItems', 0, " + VouID(3) +
         ", 2, 41, 'فرع جدة'), ('Accounts', 0, 11, "
         "0, 42, 'عميل مميز')");
    // Account 11 is in both groups and account 20 only in group 32, so one account's lines have to
    // count under two groups at once.
    Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values (31, 'كبار العملاء', "
         "'Accounts', '{11,12}'), (32, 'عملاء الجملة', 'Accounts', '{11,20}')");
    ASSERT_NE(LogIn(), nullptr);
    // In the first case below, the 200 debited by voucher 3 splits into 120 and 80 by line, and
    // the 1060 without a descriptor stays as a row of its own; together they make the account's
    // full debit of 1260.
    std::unique_ptr<TrepItmMovement> report;
    // A line descriptor joins on the voucher and the line number.
    EXPECT_EQ(Run(ShowAll({{"Account", TValue::From(Integer(11))}}), {}, {"Dcv41VouItems", "Debit"}, &report),
              (std::vector<std::string>{"فرع الرياض 120", "فرع جدة 80", "1060"}));
    std::string sql = report->MakeSQL().MakeSelectSQL().str();
    // The line number in the join is what keeps the sums right. Without it both values would join
    // to both lines, and the voucher's 200 would appear under each of them.
    EXPECT_NE(sql.find("\"Dcv41VouItems\".\"DscdID\" = \"ItmMaster\" and \"Dcv41VouItems\".\"DscdNumber\" = "
                       "\"ItmNumber\""),
              std::string::npos)
        << sql;
    // An account descriptor on the account.
    EXPECT_EQ(Run(ShowAll(), {}, {"Dcv42Accounts", "Balance"}, &report),
              (std::vector<std::string>{"عميل مميز 855", "-855"}));
    sql = report->MakeSQL().MakeSelectSQL().str();
    EXPECT_NE(sql.find("\"Dcv42Accounts\".\"DscdID\" = \"ItmAccount\" and \"Dcv42Accounts\".\"DscdDescriptor\" = 42"),
              std::string::npos)
        << sql;
    // Every group of an account, or only the group asked for.
    struct TCase {
        Integer Group;
        std::vector<std::string> Rows;
    };
    // Group 31 holds only account 11's movement, 855. Group 32 adds account 20: 855 - 855 = 0, a
    // row that appears because ShowZero is on. Asking for group 32 must also drop account 11's
    // second membership, or a row for group 31 would remain.
    const TCase groups[] = {{0, {"كبار العملاء 855", "عملاء الجملة 0"}}, {32, {"عملاء الجملة 0"}}};
    for (const TCase& c : groups) {
        SCOPED_TRACE(c.Group);
        EXPECT_EQ(Run(ShowAll({{"AccGroup", TValue::From(c.Group)}}), {}, {"cmfAccGroup", "Balance"}), c.Rows);
    }
    // Accounts by id, by code or by name.
    const TCase sorts[] = {{0, {"11 855", "2 -855"}}, {1, {"11 855", "2 -855"}}, {2, {"2 -855", "11 855"}}};
    // Here the Group field carries the sort choice. Accounts 11 and 20 have the codes "11" and
    // "2", and codes compare as text, so sorting by id and by code gives the same order; only the
    // sort by name turns it round.
    for (const TCase& c : sorts) {
        SCOPED_TRACE(c.Group);
        EXPECT_EQ(Run(ShowAll({{"AccSortID", TValue::From(c.Group)}}), {}, {"AccCode", "Balance"}), c.Rows);
    }
}

// The comparison is strict. Account 11 has 50 debit and 30 credit on the comparison date itself,
// so including that day would give 60 and 30 instead of 10 and 0. Debit, Credit and Count still
// cover all seven lines: 1260, 405 and 7.
TEST_F(vqaReportsMovementsTest, ChosenAmountsCountOnlyLinesAfterTheComparisonDate) {
    ASSERT_NE(LogIn(), nullptr);
    // 90 days before the last line (2026-06-30): 2026-04-01, whose lines do not count.
    EXPECT_EQ(Run(ShowAll({{"Days", TValue::From(Integer(90))}, {"Account", TValue::From(Integer(11))}}), {},
                  {"AccCode", "ChosenDebit", "ChosenCredit", "Debit", "Credit", "Count"}),
              (std::vector<std::string>{"11 10 0 1260 405 7"}));
}

TEST_F(vqaReportsMovementsTest, ABlockPerAccountAndARowPerMonth) {
    ASSERT_NE(LogIn(), nullptr);
    const std::vector<std::string> rows =
        Run(ShowAll({{"Period", TValue::From(Integer(2))}}), {"AccCode"},
            {"cmfDate", "Balance", "DetailTotal", "Total", "AccCurBalance", "AccBalance", "CurTotal"});
    // DetailTotal and AccCurBalance restart with each account, while Total runs on through the
    // report: account 2 opens at 855 - 1000 = -145 and ends at 0. AccBalance is the account's
    // closing balance on each row, even the first. CurTotal stays empty without a currency cell,
    // hence the space at the end of each row.
    const std::vector<std::string> expected = {"H 11",
                                               "2025-03-01 00:00:00 1000 1000 1000 1000 855 ",
                                               "2025-11-01 00:00:00 -375 625 625 625 855 ",
                                               "2026-02-01 00:00:00 200 825 825 825 855 ",
                                               "2026-04-01 00:00:00 20 845 845 845 855 ",
                                               "2026-06-01 00:00:00 10 855 855 855 855 ",
                                               "H 2",
                                               "2025-03-01 00:00:00 -1000 -1000 -145 -1000 -855 ",
                                               "2025-11-01 00:00:00 375 -625 230 -625 -855 ",
                                               "2026-02-01 00:00:00 -200 -825 30 -825 -855 ",
                                               "2026-04-01 00:00:00 -20 -845 10 -845 -855 ",
                                               "2026-06-01 00:00:00 -10 -855 0 -855 -855 "};
    EXPECT_EQ(rows, expected);
}

TEST_F(vqaReportsMovementsTest, ShowOptionsAndARejectedFirstRow) {
    ASSERT_NE(LogIn(), nullptr);
    const TmvParams month = {{"Period", TValue::From(Integer(2))}};
    // With no show option given, each row is rejected, and a block whose rows are all rejected
    // must not leave its header behind.
    EXPECT_EQ(Run(month, {"AccCode"}, {"cmfDate", "Balance"}), std::vector<std::string>{}) << "nothing shown";
    // Debits only: account 2's first month is a credit, so its block opens
    // at its next row; the credits inside a block are skipped.
    TmvParams debits = month;
    debits.emplace_back("ShowDebit", TValue::From(true));
    // The row's net amount decides, not its single lines: April has 50 debit and 30 credit on
    // account 11 and shows as 20. November's -375 is skipped there, while the same month is
    // account 2's only debit row.
    EXPECT_EQ(Run(debits, {"AccCode"}, {"cmfDate", "Balance"}),
              (std::vector<std::string>{"H 11", "2025-03-01 00:00:00 1000", "2026-02-01 00:00:00 200",
                                        "2026-04-01 00:00:00 20", "2026-06-01 00:00:00 10", "H 2",
                                        "2025-11-01 00:00:00 375"}));
}

TEST_F(vqaReportsMovementsTest, CurrencyTotalsNeedTheCurrencyCellAndVouchersOpenTheirRows) {
    ASSERT_NE(LogIn(), nullptr);
    std::unique_ptr<TrepItmMovement> report;
    // CurTotal and CurBalance are in the row's own currency: the dollar row that counts -375 in
    // local money elsewhere is -100 here.
    EXPECT_EQ(
        Run(ShowAll({{"Account", TValue::From(Integer(11))}}), {"AccCode"}, {"cmfCurrency", "CurTotal", "CurBalance"}),
        (std::vector<std::string>{"H 11", "ليرة 1230 1230", "دولار -100 -100"}));
    // Run returns only the cell texts, so this part drives the runner itself to reach the row ids
    // and the data attached to the rows.
    auto voucher = rtl::New<TrepItmMovement>(Params(ShowAll({{"Account", TValue::From(Integer(11))}})));
    kvtest::TReportRunner runner(*voucher);
    runner.Show("Detail", {"cmfID", "VouMunNumber", "Balance"});
    const kvtest::TReportDump dump = runner.Run();
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    // The account's seven lines belong to six vouchers; the two lines of voucher 3 fold into one
    // row of 120 + 80 = 200. The rows are indexed below, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(rows.size(), 6u);
    // The block's first row opens its voucher like the later ones.
    EXPECT_EQ(rows[0]->Cell("cmfID"), VouID(1));
    EXPECT_EQ(rows[0]->ID, 9000000001);
    EXPECT_EQ(rows[0]->Data("Journal"), JurID(10));
    EXPECT_EQ(rows[2]->ID, 9000000003);
    EXPECT_EQ(rows[2]->Cell("VouMunNumber"), "3");
    EXPECT_EQ(rows[2]->Cell("Balance"), "200");
}

TEST_F(vqaReportsMovementsTest, TheHorizontalReportGivesAColumnPerRegisteredKind) {
    // Puts three kinds side by side: the existing document becomes kind 2, voucher 5 moves to a
    // document of kind 3 and voucher 6 to one of kind 5, which has no registered category.
    Exec("update \"Muniments\" set \"MunKind\" = 2 where \"MunID\" = 30");
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunKind\", \"MunData\") values "
         "(31, 'سند صرف', 0, 3, '{\"Options\": {}}'), (32, 'سند آخر', 0, 5, '{\"Options\": {}}')");
    Exec("update \"VouItems\" set \"ItmMuniment\" = 31 where \"ItmMaster\" = " + VouID(5));
    Exec("update \"VouItems\" set \"ItmMuniment\" = 32 where \"ItmMaster\" = " + VouID(6));
    ASSERT_NE(LogIn(), nullptr);
    // The kind categories the client registers when it collects its seeds.
    if (!vqClasses::MunClasses()->GetMunKinds(2).HasHit()) {
        // Runs only when the categories are absent, since the registry is reached through a global
        // accessor and may have been filled earlier in the same process.
        TSeedItems seeds;
        TAccAgent::InitSeeds(&seeds);
    }
    const TKeyRec general = vqClasses::MunClasses()->GetMunKinds(2);
    const TKeyRec cash = vqClasses::MunClasses()->GetMunKinds(3);
    // The category names serve as cell names in the run below, so an empty one would ask for no
    // column.
    ASSERT_FALSE(general.Name.empty());
    std::unique_ptr<TrepItmMovementHorizontal> report;
    const std::vector<std::string> rows = Run<TrepItmMovementHorizontal>(
        ShowAll({{"Period", TValue::From(Integer(2))}, {"Account", TValue::From(Integer(11))}}), {"AccCode"},
        {"cmfDate", general.Name, cash.Name, "Balance", "DetailTotal"}, &report);
    // April's voucher of each kind is one row; June's kind has no column.
    const std::vector<std::string> expected = {"H 11",
                                               "2025-03-01 00:00:00 1000 0 1000 1000",
                                               "2025-11-01 00:00:00 -375 0 -375 625",
                                               "2026-02-01 00:00:00 200 0 200 825",
                                               "2026-04-01 00:00:00 50 -30 20 845",
                                               "2026-06-01 00:00:00 0 0 10 855"};
    // Balance counts more than the columns show. In April 50 and -30 stand in their own columns
    // and net to 20; in June both columns are 0, yet the 10 of kind 5 still reaches Balance and
    // DetailTotal.
    EXPECT_EQ(rows, expected);
    std::set<Integer> numbers;
    const std::unique_ptr<TkvrLayoutList> layouts = report->Groups()->EnumLayouts();
    for (Int64 i = 0; i < layouts->Count(); ++i)
        if (layouts->Items(i)->Number() > 0 && layouts->Items(i)->Guid().empty())
            numbers.insert(layouts->Items(i)->Number());
    // A kind's layout is numbered one above the kind, so kind 0 gets 1 and is not lost to the
    // Number() > 0 test above. The comparison works both ways: a registered kind needs its layout,
    // and an unregistered one must have none.
    for (Integer kind = 0; kind < vqClasses::MunClasses()->MaxMunKinds(); ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(numbers.count(kind + 1) == 1, vqClasses::MunClasses()->GetMunKinds(kind).HasHit());
    }
    // June's expected row rests on this: if kind 5 were registered, its 10 would have a column to
    // go to.
    EXPECT_FALSE(vqClasses::MunClasses()->GetMunKinds(5).HasHit());
}

} // namespace
