// The designs the statement of account, the ledger and the trial balance ship
// with, which a firm that has stored none of its own shows: made here as the
// designer stores them (compared with resource/designs, or with
// KV_UPDATE_GOLDEN=1 written there), and printed to PDF from the shipped
// files on the statement's firm (vqaEntireFirm.h), in both directions.
#include "modules/accounting/vqaReports.h"
#include "modules/accounting/vqaReportsEntire.h"
#include "modules/accounting/vqaReportsLedger.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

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

struct TdsgCell {
    const char* Layout;
    const char* Arabic;
    const char* English;
    Integer Width;
};

using TdsgRows = std::vector<std::pair<std::string, std::vector<TdsgCell>>>;

struct TdsgReport {
    const char* Name;
    const char* Arabic;
    const char* English;
    std::function<std::unique_ptr<TpmrDesignReport>(const std::shared_ptr<IMiscParams>&)> Make;
    TdsgRows Rows;
};

template <class TReport> std::unique_ptr<TpmrDesignReport> DsgMake(const std::shared_ptr<IMiscParams>& vParams) {
    return rtl::New<TReport>(vParams);
}

const std::vector<TdsgReport>& DsgReports() {
    static const std::vector<TdsgReport> reports = {
        {"repAccEntire",
         "كشف حساب تفصيلي",
         "Statement of account",
         &DsgMake<TrepAccEntire>,
         {{"AccountsHeader", {{"AccCode", "رمز الحساب", "Account code", 1800}, {"AccName", "الحساب", "Account", 6000}}},
          {"PriorBalance",
           {{"PrrCur", "العملة", "Currency", 1500}, {"PrrBalance", "الرصيد السابق", "Prior balance", 1800}}},
          {"ItmDetails",
           {{"VouDate", "التاريخ", "Date", 1200},
            {"VouJurMunNumber", "الرقم", "No.", 800},
            {"JurMuniment", "المستند", "Document", 1300},
            {"ItmNote", "البيان", "Note", 2200},
            {"ItmDebit", "مدين", "Debit", 1400},
            {"ItmCredit", "دائن", "Credit", 1400},
            {"Balance", "الرصيد", "Balance", 1500}}},
          {"CurrencyDetails",
           {{"CurName", "العملة", "Currency", 1500},
            {"CurDebit", "مدين", "Debit", 1600},
            {"CurCredit", "دائن", "Credit", 1600},
            {"CurLocalBalance", "الرصيد", "Balance", 1600}}}}},
        {"repAccLedger",
         "دفتر الاستاذ",
         "General ledger",
         &DsgMake<TrepAccLedger>,
         {{"AccountsHeader", {{"AccCode", "رمز الحساب", "Account code", 1800}, {"AccName", "الحساب", "Account", 6000}}},
          {"ItmDetails",
           {{"VouDate", "التاريخ", "Date", 1200},
            {"JurMunNumber", "الرقم", "No.", 800},
            {"AccName", "الحساب المقابل", "Cross account", 2600},
            {"ItmNote", "البيان", "Note", 1800},
            {"ItmDebit", "مدين", "Debit", 1400},
            {"ItmCredit", "دائن", "Credit", 1400},
            {"SumBalance", "الرصيد", "Balance", 1500}}},
          {"AccSummary",
           {{"AccCode", "رمز الحساب", "Account code", 1200},
            {"AccName", "الحساب", "Account", 3000},
            {"SaccDebit", "مدين", "Debit", 1600},
            {"SaccCredit", "دائن", "Credit", 1600},
            {"SaccBalance", "الرصيد", "Balance", 1600}}}}},
        {"repAccBalances",
         "ميزان المراجعة",
         "Trial balance",
         &DsgMake<TrepAccBalances>,
         {{"Detail",
           {{"AccCode", "رمز الحساب", "Account code", 1200},
            {"AccName", "الحساب", "Account", 4000},
            {"AccDebit", "مدين", "Debit", 1600},
            {"AccCredit", "دائن", "Credit", 1600},
            {"AccBalance", "الرصيد", "Balance", 1700}}}}},
    };
    return reports;
}

// The design of vReport: the rows' cells with the direction's captions and
// fixed guids (vSeed), so that the stored text is the same at every run.
void DsgBuildDesign(TpmrDesignReport& vReport, const TdsgRows& vRows, bool vRightToLeft, const char* vNote,
                    Integer vSeed) {
    vReport.SetBidiMode(vRightToLeft ? prbRightToLeft : prbLeftToRight);
    vReport.SetLangName(vRightToLeft ? "Arabic" : "English");
    vReport.SetNote(vNote);
    kvtest::TReportRunner runner(vReport);
    Integer serial = 0;
    for (const auto& [section, cells] : vRows) {
        std::vector<std::string> names;
        for (const TdsgCell& cell : cells)
            names.push_back(cell.Layout);
        runner.Show(section, names);
        auto* pmrSection = static_cast<TpmrSection*>(vReport.Sections()->Find(section));
        TkvrDesignCell* made = pmrSection->DesignRows()->Last()->First();
        const bool header = section == "AccountsHeader";
        for (const TdsgCell& cell : cells) {
            auto* design = static_cast<TpmrDesignCell*>(made);
            design->SetWidth(cell.Width);
            const std::string number = std::to_string(vSeed * 100 + ++serial);
            design->SetGuid("{0D0E7A22-0000-4000-8000-" + std::string(12 - number.size(), '0') + number + "}");
            design->SetTitle(vRightToLeft ? cell.Arabic : cell.English);
            design->SetAddTitle(header);
            made = made->Next();
        }
        if (!header) pmrSection->SetAppendDetailTitles(true);
    }
}

class vqaReportsDesignsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        Agent = LogIn();
        ASSERT_NE(Agent, nullptr);
    }
    TkvcSQLTransaction& Transaction() { return *Session->Transaction(); }

    TAccAgent* Agent = nullptr;
};

} // namespace

// The shipped designs as the designer stores them.
TEST_F(vqaReportsDesignsTest, TheShippedDesignsAreTheDesignersText) {
    Integer seed = 0;
    for (const TdsgReport& report : DsgReports()) {
        ++seed;
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(report.Name) + (rtl ? ".rtl" : ".ltr"));
            std::unique_ptr<TpmrDesignReport> made =
                report.Make(prmClasses::MakeParams({"_Extension"}, {TValue::From(std::string(rtl ? "rtl" : "ltr"))}));
            DsgBuildDesign(*made, report.Rows, rtl, rtl ? report.Arabic : report.English, seed);
            made->Profiler()->SaveReport();
        }
    }
    const kvtest::TempDir dir;
    ASSERT_EQ(vqeReports::ExportReports(Transaction(), dir.Path().string()),
              static_cast<int>(2 * DsgReports().size()));
    for (const TdsgReport& report : DsgReports())
        for (const char* direction : {"ltr", "rtl"}) {
            const std::string name = std::string(report.Name) + "." + direction;
            std::ifstream file(dir.Path() / name, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            kvtest::ExpectGoldenFile(bytes, "resource/designs/" + name);
        }
}

// With no design stored, each report run as the menu runs it prints its
// shipped design's columns: the account's Arabic name, its exact amounts and
// the direction's captions.
TEST_F(vqaReportsDesignsTest, TheReportsPrintTheirShippedDesignsToPDFInBothDirections) {
    const kvtest::TempDir dir;
    struct TCase {
        const char* Report;
        std::vector<std::string> Words;
        const char* Arabic;
        const char* English;
    };
    const std::string longName = "شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة";
    const std::vector<TCase> cases = {
        {"repAccEntire", {longName, "1000", "375", "855"}, "الرصيد", "Balance"},
        {"repAccLedger", {longName, "الصندوق", "1000", "855"}, "الحساب المقابل", "Cross account"},
        {"repAccBalances", {longName, "الصندوق", "1260", "405", "855"}, "رمز الحساب", "Account code"},
    };
    for (const TCase& c : cases) {
        const TdsgReport* report = nullptr;
        for (const TdsgReport& candidate : DsgReports())
            if (std::string(candidate.Name) == c.Report) report = &candidate;
        ASSERT_NE(report, nullptr);
        for (const char* direction : {"ltr", "rtl"}) {
            SCOPED_TRACE(std::string(c.Report) + "." + direction);
            const char* kept = std::getenv("KV_SCREENS_PNG_DIR");
            const std::filesystem::path folder = kept != nullptr && *kept != '\0' ? kept : dir.Path();
            const std::string file = (folder / (std::string(c.Report) + "-" + direction + ".pdf")).string();
            std::unique_ptr<TpmrDesignReport> made = report->Make(prmClasses::MakeParams(
                {"Viewer", "PDFExportFileName", "_Extension", TvqaDesignProfiler::UseShippedParam, "Account", "ShowDebit",
                 "ShowCredit"},
                {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file), TValue::From(std::string(direction)),
                 TValue::From(true), TValue::From(Integer(std::string(c.Report) == "repAccBalances" ? 0 : 11)),
                 TValue::From(true), TValue::From(true)}));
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
