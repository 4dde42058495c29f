// The designs the bills report and the material balances ship with, which a
// firm that has stored none of its own shows: made here as the designer
// stores them (compared with resource/designs, or with KV_UPDATE_GOLDEN=1
// written there), and printed to PDF from the shipped files on the bill
// writer's firm (stcWriterFirm.h), in both directions.
#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsBills.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/accounting/vqaClasses.h"

#include "core/model/vqeReports.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TsdsgCell {
    const char* Layout;
    const char* Arabic;
    const char* English;
    Integer Width;
    bool Absolute = false; // an amount a sale stores negative, shown without its sign
};

using TsdsgRows = std::vector<std::pair<std::string, std::vector<TsdsgCell>>>;

struct TsdsgReport {
    const char* Name;
    const char* Arabic;
    const char* English;
    std::function<std::unique_ptr<TpmrDesignReport>(const std::shared_ptr<IMiscParams>&)> Make;
    TsdsgRows Rows;
};

template <class TReport> std::unique_ptr<TpmrDesignReport> SdsgMake(const std::shared_ptr<IMiscParams>& vParams) {
    return rtl::New<TReport>(vParams);
}

const std::vector<TsdsgReport>& SdsgReports() {
    static const std::vector<TsdsgReport> reports = {
        {"repBills",
         "الفواتير",
         "Bills",
         &SdsgMake<TrepBills>,
         {{"Detail",
           {{"JurMunNumber", "الرقم", "No.", 900},
            {"BilDate", "التاريخ", "Date", 1200},
            {"BilMuniment", "النوع", "Kind", 1600},
            {"AccName", "الحساب", "Account", 2600},
            {"BilTotal", "الإجمالي", "Total", 1400, true},
            {"BilPaid", "المسدد", "Paid", 1300, true},
            {"BilRemain", "المتبقي", "Remaining", 1300, true}}}}},
        {"repMatBalances",
         "ارصدة المواد",
         "Material balances",
         &SdsgMake<TrepMatBalances>,
         {{"Detail",
           {{"MatCode", "الرمز", "Code", 1000},
            {"MatName", "المادة", "Material", 3200},
            {"MatDebit", "الوارد", "In", 1400},
            {"MatCredit", "الصادر", "Out", 1400},
            {"MatBalance", "الرصيد", "Balance", 1500}}}}},
    };
    return reports;
}

// The design of vReport: the rows' cells with the direction's captions and
// fixed guids (vSeed), so that the stored text is the same at every run.
void SdsgBuildDesign(TpmrDesignReport& vReport, const TsdsgRows& vRows, bool vRightToLeft, const char* vNote,
                     Integer vSeed) {
    vReport.SetBidiMode(vRightToLeft ? prbRightToLeft : prbLeftToRight);
    vReport.SetLangName(vRightToLeft ? "Arabic" : "English");
    vReport.SetNote(vNote);
    kvtest::TReportRunner runner(vReport);
    Integer serial = 0;
    for (const auto& [section, cells] : vRows) {
        std::vector<std::string> names;
        for (const TsdsgCell& cell : cells)
            names.push_back(cell.Layout);
        runner.Show(section, names);
        auto* pmrSection = static_cast<TpmrSection*>(vReport.Sections()->Find(section));
        TkvrDesignCell* made = pmrSection->DesignRows()->Last()->First();
        for (const TsdsgCell& cell : cells) {
            auto* design = static_cast<TpmrDesignCell*>(made);
            design->SetWidth(cell.Width);
            design->SetIsAbsolute(cell.Absolute);
            const std::string number = std::to_string(vSeed * 100 + ++serial);
            design->SetGuid("{0D0E7A33-0000-4000-8000-" + std::string(12 - number.size(), '0') + number + "}");
            design->SetTitle(vRightToLeft ? cell.Arabic : cell.English);
            design->SetAddTitle(false);
            made = made->Next();
        }
        pmrSection->SetAppendDetailTitles(true);
    }
}

class TstcReportsDesignsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterAgents<TAccAgent>("TAccAgent");
        LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    }
};

} // namespace

// The shipped designs as the designer stores them.
TEST_F(TstcReportsDesignsTest, TheShippedDesignsAreTheDesignersText) {
    Integer seed = 0;
    for (const TsdsgReport& report : SdsgReports()) {
        ++seed;
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(report.Name) + (rtl ? ".rtl" : ".ltr"));
            std::unique_ptr<TpmrDesignReport> made =
                report.Make(prmClasses::MakeParams({"_Extension"}, {TValue::From(std::string(rtl ? "rtl" : "ltr"))}));
            SdsgBuildDesign(*made, report.Rows, rtl, rtl ? report.Arabic : report.English, seed);
            made->Profiler()->SaveReport();
        }
    }
    const kvtest::TempDir dir;
    ASSERT_EQ(vqeReports::ExportReports(Transaction(), dir.Path().string()),
              static_cast<int>(2 * SdsgReports().size()));
    for (const TsdsgReport& report : SdsgReports())
        for (const char* direction : {"ltr", "rtl"}) {
            const std::string name = std::string(report.Name) + "." + direction;
            std::ifstream file(dir.Path() / name, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            kvtest::ExpectGoldenFile(bytes, "resource/designs/" + name);
        }
}

// With no design stored, the bills report and the material balances run as
// the menu runs them print their shipped designs' columns: a sale of 2.5
// refrigerators at 1000.5 to an Arabic-named customer, out of the 10 bill
// 900 brought in.
TEST_F(TstcReportsDesignsTest, TheReportsPrintTheirShippedDesignsToPDFInBothDirections) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    (void)Line(*writer, 4, 5, "2.5", 1000.5, "0", -1);
    (void)Save(*writer, false);
    const kvtest::TempDir dir;
    struct TCase {
        const char* Report;
        std::vector<std::string> Words;
        const char* Arabic;
        const char* English;
    };
    const std::vector<TCase> cases = {
        {"repBills", {"شركة النور للتجارة", "2501.25"}, "المتبقي", "Remaining"},
        {"repMatBalances", {"ثلاجة", "7.5", "2.5"}, "الصادر", "Out"},
    };
    for (const TCase& c : cases) {
        const TsdsgReport* report = nullptr;
        for (const TsdsgReport& candidate : SdsgReports())
            if (std::string(candidate.Name) == c.Report) report = &candidate;
        ASSERT_NE(report, nullptr);
        for (const char* direction : {"ltr", "rtl"}) {
            SCOPED_TRACE(std::string(c.Report) + "." + direction);
            const char* kept = std::getenv("KV_SCREENS_PNG_DIR");
            const std::filesystem::path folder = kept != nullptr && *kept != '\0' ? kept : dir.Path();
            const std::string file = (folder / (std::string(c.Report) + "-" + direction + ".pdf")).string();
            std::unique_ptr<TpmrDesignReport> made = report->Make(prmClasses::MakeParams(
                {"Viewer", "PDFExportFileName", "_Extension", TstcPrintDesignProfiler::UseShippedParam},
                {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file), TValue::From(std::string(direction)),
                 TValue::From(true)}));
            made->Prepare();
            ASSERT_TRUE(made->Show());
            ASSERT_TRUE(std::filesystem::exists(file));
            int status = 0;
            std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
            ASSERT_EQ(status, 0);
            text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
            std::vector<std::string> words = c.Words;
            words.emplace_back(std::string(direction) == "rtl" ? c.Arabic : c.English);
            for (const std::string& word : words)
                EXPECT_NE(text.find(word), std::string::npos) << word;
            EXPECT_FALSE(HasFailure()) << text;
        }
    }
}
