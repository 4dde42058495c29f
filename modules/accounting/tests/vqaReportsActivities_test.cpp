// The statement of account's activity and CRM sections on the two-year firm
// of the statement tests: each activity or CRM entry under the first
// statement line of its day or later, those after an account's last line and
// those of an account without lines nowhere, same-day ones in time order,
// activities of other records never; the CRM section opens the agenda's CRM
// screen, and the three statement providers of the module register once, in
// their order.
#include "modules/accounting/reports/vqaReportsActivities.h"

#include "modules/accounting/reports/vqaReportsProcs.h"
#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class vqaReportsActivitiesTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        FSaved = vqaReports::AccEntireProviders();
        vqaReports::AccEntireProviders().Clear();
        // Account 11's lines run from 2025-03-10 to 2026-06-30; 12 has none.
        Exec("insert into \"Activities\" (\"ActvGuid\", \"ActvRefID\", \"ActvName\", \"ActvDate\", \"ActvNote\", "
             "\"ActvValue\") values "
             "('Elements', 11, 'مكالمة أولى', '2025-01-05 11:00', 'قبل أول سند', 12.5), "
             "('Elements', 11, 'زيارة المساء', '2026-04-01 16:00', '', 0), "
             "('Elements', 11, 'زيارة الصباح', '2026-04-01 09:00', '', 0), "
             "('Elements', 11, 'بعد آخر سند', '2026-08-01 10:00', '', 0), "
             "('Invoices', 11, 'سجل فاتورة', '2026-02-01 10:00', '', 0), "
             "('Elements', 12, 'عميل بلا حركة', '2026-02-01 10:00', '', 0)");
        Exec("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\") overriding system value values (4, 'متابعة')");
        Exec("insert into \"CrmData\" (\"CrmdID\", \"CrmdMark\", \"CrmdTitle\", \"CrmdContact\", \"CrmdFromDate\", "
             "\"CrmdToDate\") values "
             "(8000000001, 4, 'عرض سعر', 11, '2025-11-20 10:00', '2025-11-20 11:00'), "
             "(8000000002, 4, 'متابعة السداد', 11, '2026-09-01 10:00', '2026-09-01 11:00'), "
             "(8000000003, 4, 'اتصال', 12, '2026-01-10 10:00', '2026-01-10 10:30')");
    }
    void TearDown() override {
        vqaReports::AccEntireProviders() = FSaved;
        TEntireFirmTest::TearDown();
    }

    // "H <code>", "V <voucher>", "A <name>" and "C <title> #<id>" in print order.
    static std::vector<std::string> Statement(TrepAccEntire& vReport) {
        kvtest::TReportRunner runner(vReport);
        runner.Show("AccountsHeader", {"AccCode"});
        runner.Show("ItmDetails", {"VouID"});
        runner.Show("TvqaAccActivitiesProvider", {"ActvName", "ActvValue"});
        runner.Show("TvqaAccCRMsProvider", {"CrmdTitle", "CrmkName"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> lines;
        for (const kvtest::TReportDumpRow& row : dump.Rows) {
            if (row.Section == "AccountsHeader") lines.push_back("H " + row.Cell("AccCode"));
            if (row.Section == "ItmDetails") lines.push_back("V " + row.Cell("VouID").substr(8));
            if (row.Section == "TvqaAccActivitiesProvider") lines.push_back("A " + row.Cell("ActvName"));
            if (row.Section == "TvqaAccCRMsProvider")
                lines.push_back("C " + row.Cell("CrmdTitle") + " " + row.Cell("CrmkName") + " #" +
                                std::to_string(row.ID));
        }
        return lines;
    }

    TAccEntireProviders FSaved;
};

TEST_F(vqaReportsActivitiesTest, EachRowHangsUnderTheFirstLineOfItsDayOrLater) {
    ASSERT_NE(LogIn(), nullptr);
    vqaReports::RegisterAccEntireProvider<TvqaAccActivitiesProvider>();
    vqaReports::RegisterAccEntireProvider<TvqaAccCRMsProvider>();
    auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams({"Account"}, {TValue::From(Integer(10))}));
    // Before the first line: the first call and the offer; the two visits of
    // 2026-04-01 in time order before that day's first line (V5, journal
    // 50); the later activity and follow-up, account 12's and the invoice
    // record's nowhere.
    const std::vector<std::string> expected = {"H 11",   "A مكالمة أولى", "V 01",   "C عرض سعر متابعة #8000000001",
                                               "V 02",   "V 03",          "V 03",   "A زيارة الصباح",
                                               "A زيارة المساء", "V 05",  "V 04",   "V 06",
                                               "H 12"};
    EXPECT_EQ(Statement(*report), expected);
    auto* section = dynamic_cast<TpmrSection*>(report->Providers()->Items(1)->Section());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Chain(), "agnCRMs");
}

TEST_F(vqaReportsActivitiesTest, TheStatementsPeriodLimitsTheActivities) {
    ASSERT_NE(LogIn(), nullptr);
    vqaReports::RegisterAccEntireProvider<TvqaAccActivitiesProvider>();
    vqaReports::RegisterAccEntireProvider<TvqaAccCRMsProvider>();
    auto report = rtl::New<TrepAccEntire>(prmClasses::MakeParams(
        {"Account", "FromDate", "ToDate"},
        {TValue::From(Integer(11)), TValue::From(rtl::EncodeDate(2026, 1, 1)), TValue::From(rtl::EncodeDate(2026, 4, 1))}));
    std::vector<std::string> activities;
    for (const std::string& line : Statement(*report))
        if (line.starts_with("A ")) activities.push_back(line);
    // The whole last day counts: its evening visit too.
    EXPECT_EQ(activities, (std::vector<std::string>{"A زيارة الصباح", "A زيارة المساء"}));
}

TEST_F(vqaReportsActivitiesTest, TheModulesProvidersRegisterOnceInTheirOrder) {
    vqaReports::RegisterAccEntireProviders();
    vqaReports::RegisterAccEntireProviders();
    const TAccEntireProviders& providers = vqaReports::AccEntireProviders();
    std::vector<std::string> names;
    for (Integer i = 0; i < providers.Count(); ++i)
        names.push_back(providers.Items(i).Name());
    // Nothing else in this program registers them: the fixture's empty
    // registry gets the three once.
    EXPECT_EQ(names, (std::vector<std::string>{"TvqaAccProcsProvider", "TvqaAccActivitiesProvider",
                                                   "TvqaAccCRMsProvider"}));
}

} // namespace
