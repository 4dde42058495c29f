// The stock count lines, warehouse limits and warehouse totals reports on the
// bill writer's firm of the test PostgreSQL, run headless: count headers and
// lines as the count dialogs write them, limits as the material card keeps
// them and bill lines of a parent warehouse and its child.
#include "modules/stock/reports/stcReportsWarehouses.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/records/stcConsts.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcWhrBag = std::vector<std::pair<std::string, std::string>>;

// Logs in one administrator session for the reports to run on, then reduces each report run to
// plain texts: Bag makes the parameters, RunReport gives the dump and Rows flattens it, so that a
// case is a single comparison of text lists.
class TstcReportsWarehousesTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that call, so it has to be
        // tested here before its firm is used.
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterAgents<TAccAgent>("TAccAgent");
        // Classes goes before the session list is emptied and is built again below, on the
        // transaction in use once the new session is connected.
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move, because the session list owns the session
        // from then on and owned is left null.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());
    }

    // Values are passed as text whatever their kind, for example "101" for a warehouse and "false"
    // for a flag; the report converts them itself.
    static std::shared_ptr<IMiscParams> Bag(const StcWhrBag& vValues) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }
    // TReport is built from the bag alone. The report and its runner end with this call, so a
    // caller has just the returned dump to check.
    template <typename TReport>
    kvtest::TReportDump RunReport(const StcWhrBag& vValues, const std::vector<std::string>& vLayouts) {
        std::unique_ptr<TReport> report = rtl::New<TReport>(Bag(vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", vLayouts);
        return runner.Run();
    }
    // One text per detail row: the cells of vLayouts joined by "/".
    static std::vector<std::string> Rows(const kvtest::TReportDump& vDump, const std::vector<std::string>& vLayouts) {
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : vDump.Of({"Detail"})) {
            std::string text;
            // The separator depends on the text so far, not on the position: empty cells after a
            // filled first one still show as "//", but an empty first cell would leave no mark. A
            // layout that is never blank belongs in front.
            for (const std::string& layout : vLayouts)
                text += (text.empty() ? "" : "/") + row->Cell(layout);
            rows.push_back(text);
        }
        return rows;
    }
};

using Texts = std::vector<std::string>;

// Three counts in warehouse 101 cover the range text of ScrID, the three difference flags and the
// material filter, then the tint and row data, and last a line without a header.
TEST_F(TstcReportsWarehousesTest, CountLinesByRangeAndDifference) {
    for (const char* id : {"4", "5", "6"})
        Run(std::string("insert into \"StcReconcilement\" (\"ScrID\", \"ScrName\", \"ScrWarehouse\", \"ScrAccount\", "
                        "\"ScrBranch\", \"ScrDate\", \"ScrDoc\", \"ScrIsFull\") values (") +
            id + ", 'جرد المستودع " + id + "', 101, 511, 71, '2024-03-0" + id + "', 'J-" + id + "', true)");
    // Counted (ScmatQnt) against the books (ScmatInvQnt): the difference is computed.
    Run("insert into \"SrecMaterials\" (\"ScmatMaster\", \"ScmatNumber\", \"ScmatElement\", \"ScmatQnt\", "
        "\"ScmatInvQnt\", \"ScmatPrice\") values (4, 0, 3, 10, 10, 2), (5, 0, 3, 7, 9, 2), (5, 1, 4, 12, 10, 6), "
        "(6, 0, 6, 3, 3, 1.5), (6, 1, 4, 0, 922337203685.4775, 1)");
    // The inserts give no ScmatDiffQnt, so the expected values are counted less booked: 7 - 9 =
    // -2, 12 - 10 = 2, and 0 - 922337203685.4775 for a very large shortage that must keep its four
    // decimals.
    const Texts layouts{"ScrID", "MatName", "ScmatDiffQnt", "ScrWarehouse"};
    const std::string main = "/المستودع الرئيسي";
    const Texts all{"4/سكر/0" + main, "5/سكر/-2" + main, "5/ثلاجة/2" + main, "6/أرز/0" + main,
                    "6/ثلاجة/-922337203685.4775" + main};
    // Rows are picked from all by index: 0 and 3 match the books, 1 and 4 are short, 2 is over. A
    // flag that is not given counts as true, and switching off all three lists the same rows as
    // giving none. An open range includes its bound: "5-" gives counts 5 and 6, "-5" gives 4 and
    // 5.
    const struct {
        const char* Trace;
        StcWhrBag Params;
        Texts Rows;
    } cases[] = {
        {"all", {}, all},
        {"5", {{"ScrID", "5"}}, {all[1], all[2]}},
        {"5-", {{"ScrID", "5-"}}, {all[1], all[2], all[3], all[4]}},
        {"-5", {{"ScrID", "-5"}}, {all[0], all[1], all[2]}},
        {"4-5", {{"ScrID", "4-5"}}, {all[0], all[1], all[2]}},
        // Only whole numbers are read from the range; other text restricts nothing.
        {"text that is no range", {{"ScrID", "5' or 1=1 --"}}, all},
        {"only less", {{"ShowQntMatch", "false"}, {"ShowQntOver", "false"}}, {all[1], all[4]}},
        {"match and over", {{"ShowQntLess", "false"}}, {all[0], all[2], all[3]}},
        {"none of the flags", {{"ShowQntMatch", "false"}, {"ShowQntOver", "false"}, {"ShowQntLess", "false"}}, all},
        {"material 4", {{"Material", "4"}}, {all[2], all[4]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        EXPECT_EQ(Rows(RunReport<TrepSrecMaterials>(c.Params, layouts), layouts), c.Rows);
    }
    // Only the negative differences, each tinted light red, opening the count at its line.
    const kvtest::TReportDump less =
        RunReport<TrepSrecMaterials>({{"ShowQntMatch", "false"}, {"ShowQntOver", "false"}}, layouts);
    // These pointers refer to rows held by less, which therefore has to outlive them.
    const std::vector<const kvtest::TReportDumpRow*> rows = less.Of({"Detail"});
    ASSERT_EQ(rows.size(), 2u);
    // The expected colour comes from the function for a difference of -1, while the rows differ by
    // -2 and -922337203685.4775: the size of a shortage does not change its tint.
    const std::string red = std::to_string(static_cast<Integer>(stcClasses::stcDiffToColor(Currency(-1))));
    // Without this check the two comparisons below would also pass if shortages had no tint at
    // all.
    EXPECT_NE(red, std::to_string(clNone));
    EXPECT_EQ(rows[0]->Data("Color"), red);
    EXPECT_EQ(rows[1]->Data("Color"), red);
    EXPECT_EQ(rows[0]->ID, 5);
    EXPECT_EQ(rows[1]->Data("Number"), "1");

    // A line whose header is gone is still listed, with empty header cells.
    Run("set session_replication_role = replica");
    // In the replica role PostgreSQL fires no ordinary triggers, foreign key checks included, so a
    // line for the absent count 77 can be stored. Its difference is written by hand here.
    Run("insert into \"SrecMaterials\" (\"ScmatMaster\", \"ScmatNumber\", \"ScmatElement\", \"ScmatQnt\", "
        "\"ScmatInvQnt\", \"ScmatDiffQnt\") values (77, 0, 3, 1, 1, 0)");
    // Back to the normal role, so that later statements on this connection are checked again.
    Run("set session_replication_role = origin");
    // The range 77 finds the line by its own master number although the ScrID cell, taken from the
    // header, shows 0. Joined, the cells "0", "", the material and "" give one slash after each of
    // the first three.
    const Texts orphan =
        Rows(RunReport<TrepSrecMaterials>({{"ScrID", "77"}}, {"ScrID", "ScrName", "MatName", "ScrWarehouse"}),
             {"ScrID", "ScrName", "MatName", "ScrWarehouse"});
    EXPECT_EQ(orphan, (Texts{"0//سكر/"}));
}

// One material is set up for each limit state, so that each flag must list exactly one row and the
// tints can be told apart by material name.
TEST_F(TstcReportsWarehousesTest, LimitStatesAndTheirTints) {
    // All-time quantities in 101: material 4 10 (firm's bill), 3 30; 6 none.
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\") values (7, 'شاي', 4), (8, 'قهوة', 4)");
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmEqu\") values (900, 2, '2024-03-02', 101, 7, 5, 0, 1), (900, 3, "
        "'2024-03-02', 101, 8, 20, 0, 1)");
    // 3 within (30 equals the upper limit), 4 under (10 < 12), 7 over (5 > 4), 8 no limits kept.
    Run("insert into \"MatWhrLimits\" (\"MwlElement\", \"MwlWarehouse\", \"MwlMin\", \"MwlMax\") values (3, 101, 5, "
        "30), (4, 101, 12, 50), (7, 101, 1, 4)");
    const Texts layouts{"MatName", "WhrID", "MwlBalance", "MwlState"};
    // Takes the state wording from stcConsts, so the cases fix the codes (-1 no limits, 0 normal,
    // 1 under, 2 over) and not the text.
    const auto state = [](int vState) { return stcConsts::MWLStateNames(vState); };
    // Here a flag that is not given counts as false, unlike in the count lines report, so an empty
    // bag lists nothing. Material 6 has neither stock nor limits and does not appear even under
    // ShowNoLimits.
    const struct {
        const char* Trace;
        StcWhrBag Params;
        Texts Rows;
    } cases[] = {
        {"none of the flags", {}, {}},
        {"no limits", {{"ShowNoLimits", "true"}}, {"قهوة/المستودع الرئيسي/20/" + state(-1)}},
        {"under", {{"ShowUnderMinLimit", "true"}}, {"ثلاجة/المستودع الرئيسي/10/" + state(1)}},
        {"over", {{"ShowOverMaxLimit", "true"}}, {"شاي/المستودع الرئيسي/5/" + state(2)}},
        {"normal, a quantity at the limit", {{"ShowNormalLimits", "true"}}, {"سكر/المستودع الرئيسي/30/" + state(0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        EXPECT_EQ(Rows(RunReport<TrepMatWhrLimits>(c.Params, layouts), layouts), c.Rows);
    }
    const kvtest::TReportDump all = RunReport<TrepMatWhrLimits>({{"ShowNoLimits", "true"},
                                                                 {"ShowUnderMinLimit", "true"},
                                                                 {"ShowOverMaxLimit", "true"},
                                                                 {"ShowNormalLimits", "true"},
                                                                 {"Warehouse", "101"}},
                                                                layouts);
    std::vector<std::pair<std::string, std::string>> tints;
    for (const kvtest::TReportDumpRow* row : all.Of({"Detail"}))
        tints.emplace_back(row->Cell("MatName"), row->Data("Color"));
    // Sorting by name makes the comparison independent of the report's row order; the expected
    // list below is in the same byte order.
    std::sort(tints.begin(), tints.end());
    // In this order the materials are under, normal, over and without limits; the last one has no
    // tint.
    EXPECT_EQ(tints, (std::vector<std::pair<std::string, std::string>>{{"ثلاجة", std::to_string(0xC1B6FF)},
                                                                       {"سكر", std::to_string(0x90EE90)},
                                                                       {"شاي", std::to_string(0xE0FFFF)},
                                                                       {"قهوة", std::to_string(clNone)}}));
}

// Asking for warehouse 101 must give 101 and its child 103, each with the three materials, hence
// six pairs. The 9 units booked in 102 must not turn up in any of them.
TEST_F(TstcReportsWarehousesTest, TotalsOfAParentWarehouseListItsChildrenAndTheShownPairs) {
    // Warehouse 103 under 101; 102 is not under 101.
    Run("insert into \"Warehouses\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (103, 'مستودع فرعي تابع للرئيسي', "
        "101)");
    // In 103: material 3 in 4 out 4 (zero), material 6 out 2 (credit); 4 nothing.
    Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
        "\"BtmDebit\", \"BtmCredit\", \"BtmEqu\") values (900, 2, '2024-03-02', 103, 3, 4, 0, 1), (900, 3, "
        "'2024-03-02', 103, 3, 0, 4, 1), (900, 4, '2024-03-02', 103, 6, 0, 2, 1), (900, 5, '2024-03-02', 102, 3, 9, "
        "0, 1)");
    const Texts layouts{"WhrID", "MatName", "BtmDebit", "BtmCredit", "BtmBalance"};
    const StcWhrBag parent{{"Warehouse", "101"}};
    // Takes a fresh copy of parent for each case, so the flags of one case do not reach the next.
    const auto with = [&parent](StcWhrBag vMore) {
        StcWhrBag bag = parent;
        bag.insert(bag.end(), vMore.begin(), vMore.end());
        return bag;
    };
    // A pair is empty when nothing was booked and zero when its movements cancel, as 4 in and 4
    // out do; both show balance 0 but obey different flags. A debit pair has a positive balance, a
    // credit pair a negative one (0 - 2 = -2). Flags not given count as true.
    const struct {
        const char* Trace;
        StcWhrBag Params;
        Texts Rows;
    } cases[] = {
        {"every pair",
         parent,
         {"المستودع الرئيسي/سكر/30/0/30", "المستودع الرئيسي/ثلاجة/10/0/10", "المستودع الرئيسي/أرز/0/0/0",
          "مستودع فرعي تابع للرئيسي/سكر/4/4/0", "مستودع فرعي تابع للرئيسي/ثلاجة/0/0/0",
          "مستودع فرعي تابع للرئيسي/أرز/0/2/-2"}},
        {"debit and credit only",
         with({{"ShowEmpty", "false"}, {"ShowZero", "false"}}),
         {"المستودع الرئيسي/سكر/30/0/30", "المستودع الرئيسي/ثلاجة/10/0/10", "مستودع فرعي تابع للرئيسي/أرز/0/2/-2"}},
        {"zero only",
         with({{"ShowEmpty", "false"}, {"ShowDebit", "false"}, {"ShowCredit", "false"}}),
         {"مستودع فرعي تابع للرئيسي/سكر/4/4/0"}},
        {"empty only",
         with({{"ShowZero", "false"}, {"ShowDebit", "false"}, {"ShowCredit", "false"}}),
         {"المستودع الرئيسي/أرز/0/0/0", "مستودع فرعي تابع للرئيسي/ثلاجة/0/0/0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        EXPECT_EQ(Rows(RunReport<TrepMatWhrTotals>(c.Params, layouts), layouts), c.Rows);
    }
}

} // namespace
