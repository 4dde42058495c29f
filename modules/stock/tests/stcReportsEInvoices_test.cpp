// The e-invoice reports on the bill writer's firm of the test PostgreSQL, run
// headless: one bill's rows by "RefID" and "RefMun", the stored state shown
// as it is, a row opening its document, and the log report keeping to the
// e-invoice entries.
#include "modules/stock/reports/stcReportsEInvoices.h"

#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/tests/vqaDesignsTesting.h"

#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TstcEInvoiceReportsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Two bills of kind 32 with e-invoices (the second refused), one of kind 36.
        Run("insert into \"EInvoices\" (\"EinvID\", \"EinvAgent\", \"EinvUUID\", \"EinvNumber\", \"EinvRefID\", "
            "\"EinvRefMuniment\", \"EinvHash\", \"EinvStatus\", \"EinvValidate\", \"EinvReported\", "
            "\"EinvIsStandard\", \"EinvCreateDate\") values "
            "(11, 'agent-1', 'a1', 'INV0000000011', 5000000001, 32, 'h11', 'REPORTED', true, true, false, "
            "'2026-12-29 10:00:00'), "
            "(12, 'agent-1', 'a2', 'INV0000000012', 5000000002, 32, null, null, false, false, false, "
            "'2026-12-29 11:00:00'), "
            "(13, 'agent-1', 'a3', 'INV0000000013', 5000000001, 36, 'h13', 'CLEARED', true, true, true, "
            "'2026-12-29 12:00:00')");
        // In the order of their times (the report's order).
        Run("insert into \"AppLogs\" (\"AplgGuid\", \"AplgName\", \"AplgText\", \"AplgRefID\", \"AplgRefNumber\", "
            "\"AplgCreateDate\") values ('EInvoice', 'SaleBill', 'Reported', 5000000001, 32, '2026-12-29 10:00:00'), "
            "('EInvoice', 'SaleBill', 'Report.Error', 5000000002, 32, '2026-12-29 10:00:01'), ('DBAction', 'Bills', "
            "'Post', 5000000001, 32, '2026-12-29 10:00:02'), ('Login', '', 'Login', 0, 0, '2026-12-29 10:00:03')");
    }
    kvtest::TReportDump RunReport(TpmrDesignReport& vReport, const std::vector<std::string>& vLayouts) {
        kvtest::TReportRunner runner(vReport);
        runner.Show("Detail", vLayouts);
        return runner.Run();
    }
};

TEST_F(TstcEInvoiceReportsTest, OneBillsRowsByRefIDAndRefMunWithTheirStoredState) {
    struct TCase {
        Int64 RefID;
        Integer RefMun;
        const char* Rows; // "number:status:validate" per row
    } cases[] = {
        {0, 0, "INV0000000011:REPORTED:-1 INV0000000012::0 INV0000000013:CLEARED:-1"},
        {5000000001, 32, "INV0000000011:REPORTED:-1"},
        {5000000002, 32, "INV0000000012::0"},
        {5000000001, 36, "INV0000000013:CLEARED:-1"},
        {5000000003, 32, ""},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.RefID) + "/" + std::to_string(test.RefMun));
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("RefID", TValue::From(test.RefID));
        params->AddValue("RefMun", TValue::From(test.RefMun));
        std::unique_ptr<TrepEinvoices> report = rtl::New<TrepEinvoices>(params);
        const kvtest::TReportDump dump =
            RunReport(*report, {"EinvID", "EinvNumber", "EinvStatus", "EinvValidate", "EinvRefMuniment"});
        std::string rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"})) {
            rows += (rows.empty() ? "" : " ") + row->Cell("EinvNumber") + ":" + row->Cell("EinvStatus") + ":" +
                    row->Cell("EinvValidate");
            EXPECT_EQ(row->ID, row->Cell("EinvNumber") == "INV0000000012" ? 5000000002 : 5000000001)
                << "a row opens its document";
        }
        EXPECT_EQ(rows, test.Rows);
    }
}

TEST_F(TstcEInvoiceReportsTest, TheLogReportListsOnlyTheEInvoiceEntries) {
    std::unique_ptr<TrepEinvLogs> report = rtl::New<TrepEinvLogs>(prmClasses::MakeParams());
    const kvtest::TReportDump dump = RunReport(*report, {"AplgGuid", "AplgText", "AplgRefID"});
    std::string rows;
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        rows += (rows.empty() ? "" : " ") + row->Cell("AplgText") + ":" + row->Cell("AplgRefID");
    // (The GUID cell shows its translation once a language is loaded.)
    EXPECT_EQ(rows, "Reported:5000000001 Report.Error:5000000002");
}

// With no design stored, the log prints the one shipped under its name in
// both directions: the replies to both bills.
TEST_F(TstcEInvoiceReportsTest, TheLogReportPrintsItsShippedDesignInBothDirections) {
    const std::vector<vqatest::TdsgPrint> prints = {
        {"repEinvLogs", &vqatest::DsgMake<TrepEinvLogs>, {"Reported", "5000000001", "Report.Error", "5000000002"},
         "الحدث", "Event"},
    };
    vqatest::DsgExpectPrints(prints);
}

} // namespace
