// The entitlement reports on the bill writer's firm of the test PostgreSQL,
// run headless: plans and dues under ids past 32 bits, a due whose document
// was made, a dropped plan, a plan without dues.
#include "modules/stock/reports/stcReportsEntitlements.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcEnttBag = std::vector<std::pair<std::string, std::string>>;
using StcEnttTexts = std::vector<std::string>;

// Seeds instalment plans and their dues, runs three entitlement reports over them without a screen
// and compares the rows as text. A plan is a row of "Entitlements" with parent 0, and a due names
// its plan as parent; "EnttDues" links a due to the document made from it and "EnttDrops" marks a
// dropped plan. Each test fills a parameter bag, runs a report into a dump and reads cells or
// flattened rows from it. The expected lists depend on the seeded ids and dates, so a new row in
// SetUp touches several tests.
class TstcReportsEntitlementsTest : public TstcWriterFirmTest {
public:
    // Replaces the base fixture's session by a new one that is connected after the accounting
    // agent has been registered, then seeds the tables. The members Session, Agent and Classes
    // must all be renewed together, as each of them belongs to the session being replaced.
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterAgents<TAccAgent>("TAccAgent");
        // Classes is built from the address of the transaction, so it is let go before the old
        // sessions are cleared and made again once the new one is connected.
        Classes.reset();
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        // The plain pointer is taken before the move below, which leaves owned empty. From then on
        // the engine's session list owns the session, and Session only points at it.
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // A failed assertion ends SetUp here, and the test body is then not run, so the tests may
        // use Session and Agent without checking them.
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        Agent = Session->Agents().Find<TstcAgent>();
        ASSERT_NE(Agent, nullptr);
        Classes = std::make_unique<TMatClassesItems>(&Transaction());

        // Way 2 is used only by plan 7000000010, which has no dues. That gives the dues list a way
        // that exists and still finds nothing.
        Run("insert into \"EnttWays\" (\"EntwID\", \"EntwName\") values (1, 'أقساط شهرية'), (2, 'أقساط أسبوعية')");
        // Plan ...001 of three dues (the first made into sale 8000000001),
        // plan ...010 without dues, plan ...020 dropped with one due.
        Run("insert into \"Entitlements\" (\"EnttID\", \"EnttParent\", \"EnttWay\", \"EnttAccount\", \"EnttDate\", "
            "\"EnttCount\", \"EnttCurDebit\", \"EnttCurCredit\", \"EnttCur\", \"EnttEqu\", \"EnttDebit\", "
            "\"EnttCredit\", \"EnttDoc\", \"EnttNote\") values "
            "(7000000001, 0, 1, 501, '2024-03-01', 3, 300, 0, 1, 1, 300, 0, 'F-1', 'خطة تقسيط الثلاجة'), "
            "(7000000002, 7000000001, 1, 501, '2024-04-01', 0, 100, 0, 1, 1, 100, 0, '', 'القسط الأول'), "
            "(7000000003, 7000000001, 1, 501, '2024-05-01', 0, 100, 0, 1, 1, 100, 0, '', 'القسط الثاني'), "
            "(7000000004, 7000000001, 1, 501, '2024-03-15', 0, 100, 0, 1, 1, 100, 0, '', 'الدفعة المقدمة'), "
            "(7000000010, 0, 2, 502, '2024-03-20', 0, 0, 50, 1, 1, 0, 50, 'F-2', ''), "
            "(7000000020, 0, 1, 501, '2024-03-01', 1, 922337203685.4775, 0, 1, 1, 922337203685.4775, 0, 'F-3', ''), "
            "(7000000021, 7000000020, 1, 501, '2024-04-10', 0, 922337203685.4775, 0, 1, 1, 922337203685.4775, 0, '', "
            "'')");
        // Due 7000000002 has the lowest id of its plan but not the earliest date: 7000000004 is
        // dated 2024-03-15, before its 2024-04-01. The tests use this to tell id order from date
        // order.
        Run("insert into \"EnttDues\" (\"EntdID\", \"EntdDueID\", \"EntdDueMuniment\") values (7000000002, 8000000001, "
            "32)");
        // The drop is stored for the plan alone. Its due 7000000021 has no row here, yet the
        // reports are expected to treat it as dropped through its parent.
        Run("insert into \"EnttDrops\" (\"EntpID\", \"EntpNote\") values (7000000020, 'ألغي بطلب العميل')");
    }

    // Values go in as text, flags and ids included ("true", "501"), and an empty list leaves the
    // report to its defaults. Dates are not given this way: the period test sets them as date
    // values on the bag it gets back.
    static std::shared_ptr<IMiscParams> Bag(const StcEnttBag& vValues) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }
    // One text per row showing any of vLayouts: "<section>:" then its cells joined by "/".
    static StcEnttTexts Rows(const kvtest::TReportDump& vDump, const std::vector<std::string>& vLayouts) {
        // A layout missing from a row is skipped without a placeholder, so header and detail rows
        // can be read with one list of layouts: a header gives "HeaderDetail:7000000001/شركة النور
        // للتجارة/1/100", its detail just "Detail:8000000001".
        StcEnttTexts rows;
        for (const kvtest::TReportDumpRow& row : vDump.Rows) {
            std::string text = row.Section + ":";
            bool first = true;
            for (const std::string& layout : vLayouts)
                if (const kvtest::TReportDumpCell* cell = row.FindCell(layout)) {
                    text += (first ? "" : "/") + cell->Text;
                    first = false;
                }
            // first is still true when no cell was found, and such a row is left out. A cell that
            // is found but empty counts, so its row stays.
            if (!first) rows.push_back(text);
        }
        return rows;
    }
    template <typename TReport>
    kvtest::TReportDump RunDetail(std::shared_ptr<IMiscParams> vParams, const std::vector<std::string>& vLayouts) {
        // The report is declared before the runner that refers to it and so outlives it. Both are
        // gone when the dump reaches the caller, which reads its rows from the dump alone.
        std::unique_ptr<TReport> report = rtl::New<TReport>(std::move(vParams));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", vLayouts);
        return runner.Run();
    }
};

TEST_F(TstcReportsEntitlementsTest, DuesListHoldsNoPlanAndFollowsTheFlags) {
    // By date the four dues are 7000000004 (03-15), 7000000002 (04-01), 7000000021 (04-10) and
    // 7000000003 (05-01). Hiding made dues takes out 7000000002 and hiding dropped ones takes out
    // 7000000021. Way 0 filters nothing. The three plans must not turn up in any case.
    const std::vector<std::string> layouts{"EnttID", "EnttDate", "EnttDueCreated", "EnttIsDroped"};
    const struct {
        const char* Trace;
        StcEnttBag Params;
        StcEnttTexts IDs;
    } cases[] = {
        {"every due, by date", {}, {"7000000004", "7000000002", "7000000021", "7000000003"}},
        {"every way", {{"EnttWay", "0"}}, {"7000000004", "7000000002", "7000000021", "7000000003"}},
        {"the way of no due", {{"EnttWay", "2"}}, {}},
        {"made dues hidden", {{"HideCreatedDues", "true"}}, {"7000000004", "7000000021", "7000000003"}},
        {"dropped hidden", {{"HideDroped", "true"}}, {"7000000004", "7000000002", "7000000003"}},
        {"both hidden", {{"HideCreatedDues", "true"}, {"HideDroped", "true"}}, {"7000000004", "7000000003"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        const kvtest::TReportDump dump = RunDetail<TrepEnttDues>(Bag(c.Params), layouts);
        StcEnttTexts ids;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            ids.push_back(row->Cell("EnttID"));
        EXPECT_EQ(ids, c.IDs);
    }
    // The flags as the view keeps them; a row opens the due document made from it.
    const kvtest::TReportDump dump = RunDetail<TrepEnttDues>(
        Bag({}), {"EnttID", "EnttDueCreated", "EnttIsDroped", "EntdDueID", "EntdDueMuniment", "EntpNote"});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    // The indexes below rely on four rows in date order, so the count is asserted first: row 1 is
    // the made due and row 2 the due of the dropped plan.
    ASSERT_EQ(rows.size(), 4u);
    // A true flag is shown as -1 and a false one as 0.
    EXPECT_EQ(rows[1]->Cell("EnttDueCreated"), "-1");
    EXPECT_EQ(rows[1]->Cell("EntdDueID"), "8000000001");
    EXPECT_EQ(rows[1]->Cell("EntdDueMuniment"), "فاتورة مبيعات");
    // The row's ID is that of the document made from the due, not of the due itself. The cell
    // shows the document's kind by name while the row's data keeps the number 32; without a
    // document both ID and kind are 0.
    EXPECT_EQ(rows[1]->ID, 8000000001);
    EXPECT_EQ(rows[1]->Data("Muniment"), "32");
    EXPECT_EQ(rows[0]->Cell("EnttDueCreated"), "0");
    EXPECT_EQ(rows[0]->ID, 0);
    EXPECT_EQ(rows[0]->Data("Muniment"), "0");
    EXPECT_EQ(rows[2]->Cell("EnttIsDroped"), "-1") << "a due of a dropped plan is dropped";
    EXPECT_EQ(rows[2]->Cell("EntpNote"), "ألغي بطلب العميل");
    EXPECT_EQ(rows[0]->Cell("EnttIsDroped"), "0");
}

TEST_F(TstcReportsEntitlementsTest, EveryRowInIdOrder) {
    // Plans and dues come in one list here, seven rows in all. The amount 922337203685.4775 has
    // sixteen digits and must come back digit for digit; counted in ten-thousandths it lies just
    // above 2 to the power 53, where a double no longer holds every whole number.
    const kvtest::TReportDump all = RunDetail<TenttReport>(Bag({}), {"EnttID", "EntwName", "EnttCurDebit"});
    EXPECT_EQ(Rows(all, {"EnttID", "EntwName", "EnttCurDebit"}),
              (StcEnttTexts{"Detail:7000000001/أقساط شهرية/300", "Detail:7000000002/أقساط شهرية/100",
                            "Detail:7000000003/أقساط شهرية/100", "Detail:7000000004/أقساط شهرية/100",
                            "Detail:7000000010/أقساط أسبوعية/0", "Detail:7000000020/أقساط شهرية/922337203685.4775",
                            "Detail:7000000021/أقساط شهرية/922337203685.4775"}));
    // Hiding the dropped takes out plan 7000000020 together with its due, and account 501 takes
    // out 7000000010, which is booked on 502. What is left is the first plan and its three dues.
    const kvtest::TReportDump kept =
        RunDetail<TenttReport>(Bag({{"HideDroped", "true"}, {"Account", "501"}}), {"EnttID"});
    EXPECT_EQ(Rows(kept, {"EnttID"}),
              (StcEnttTexts{"Detail:7000000001", "Detail:7000000002", "Detail:7000000003", "Detail:7000000004"}));
}

TEST_F(TstcReportsEntitlementsTest, PlansAsHeadersWithTheirDues) {
    // The headers and the details show different layouts, which RunDetail can't do, so the report
    // is run here with a Show call for each section.
    const auto run = [this](std::shared_ptr<IMiscParams> vParams) {
        std::unique_ptr<TrepEntitlements> report = rtl::New<TrepEntitlements>(std::move(vParams));
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"EnttID", "AccName", "EndiCount", "EndiValue"});
        runner.Show("Detail", {"EntdDueID"});
        return Rows(runner.Run(), {"EnttID", "AccName", "EndiCount", "EndiValue", "EntdDueID"});
    };
    // EndiCount and EndiValue cover the dues already made into documents: one of 100 for the first
    // plan, although it has three. Its detail for 8000000001 comes first even though another due
    // is dated earlier, so the details don't follow the dates. A plan without dues is a header
    // with nothing below it.
    EXPECT_EQ(run(Bag({})), (StcEnttTexts{"HeaderDetail:7000000001/شركة النور للتجارة/1/100", "Detail:8000000001",
                                          "Detail:0", "Detail:0", "HeaderDetail:7000000010/O'Hara Trading/0/0",
                                          "HeaderDetail:7000000020/شركة النور للتجارة/0/0", "Detail:0"}));
    // The plans dated before the period are left out: each of their dues is a header of its own.
    std::shared_ptr<IMiscParams> period = Bag({});
    // Plans 7000000001 and 7000000020 are dated 2024-03-01 and fall before this day, while their
    // dues fall after it. Plan 7000000010, of 2024-03-20, stays in.
    period->GetParam("FromDate")->SetAsDateTime(rtl::EncodeDate(2024, 3, 10));
    period->GetParam("ToDate")->SetAsDateTime(rtl::EncodeDate(2024, 12, 31));
    const StcEnttTexts rows = run(period);
    StcEnttTexts headers;
    for (const std::string& row : rows)
        if (row.starts_with("HeaderDetail:")) headers.push_back(row.substr(13, 10));
    EXPECT_EQ(headers, (StcEnttTexts{"7000000002", "7000000003", "7000000004", "7000000010", "7000000021"}));
    EXPECT_EQ(rows.size(), headers.size()) << "no header has a detail row";
}

} // namespace
