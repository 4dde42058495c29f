// The data-sync reports on a new firm in the client, as its first
// administrator meets them, in Arabic right to left and English left to
// right: the menu "تبادل البيانات" holds the outside points' and the own
// points' reports; each entry opens its parameters' form with its own
// fields, browses, and the fields its design may place have their names in
// the language store; each prints, through its form's parameters, with the
// design shipped for the reading direction to a PDF (its page kept as a
// picture) that shows no key; the bills review's form
// lays its first column on the reading side and its "leave the cash bills
// out" reaches the report.
#include "modules/datasync/reports/dasReports.h"
#include "modules/datasync/plugin/dasReportForms.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct TsrwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

template <class TReport> std::unique_ptr<TpmrCustomReport> SrwReport(std::shared_ptr<IMiscParams> vParams) {
    return rtl::New<TReport>(vParams ? vParams : prmClasses::MakeParams());
}

struct TsrwReport {
    const char* Seed;
    const char* Menu; // the reports' menu it is under
    std::unique_ptr<TpmrCustomReport> (*Make)(std::shared_ptr<IMiscParams>);
};

const TsrwReport cSrwReports[] = {
    {"reptrvEntiers", "shpReports", &SrwReport<TreptrvEntiers>},
    {"reptrvPrintEntiers", "shpReports", &SrwReport<TreptrvPrintEntiers>},
    {"repvqposBookings", "vqposReports", &SrwReport<TrepvqposBookings>},
    {"repvqposBills", "vqposReports", &SrwReport<TrepvqposBills>},
    {"repvqposPrintBills", "vqposReports", &SrwReport<TrepvqposPrintBills>},
};

struct TsrwScreen {
    std::string Seed, Caption, Picture, Pdf;
    bool RightToLeft = false;
    bool Browsed = false;
    bool Printed = false;
    bool FirstColumnOnTheRight = false;
    std::vector<std::string> Keys;
    // The report's own fields without a name in the language store.
    std::vector<std::string> Unnamed;
};

// The layouts of the report whose "fields->" name the store lacks.
std::vector<std::string> SrwUnnamedFields(TpmrCustomReport& vReport) {
    std::vector<std::string> unnamed;
    vReport.Prepare();
    for (TkvrLayouts* group = vReport.Groups()->First(); group != nullptr; group = group->Next()) {
        const std::string name = group->Name();
        if (name != "Entiers" && name != "Items" && name != "Bills" && name != "Bookings") continue;
        for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next())
            if (vReport.Translate("fields->" + layout->Name()).empty())
                unnamed.push_back(name + "." + layout->Name());
    }
    return unnamed;
}

class TsyncplugReportsWalkTest : public ::testing::TestWithParam<TsrwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        for (const char* tool : {"pdftotext", "pdftoppm"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(TsyncplugReportsWalkTest, EachSyncReportOpensItsFormBrowsesAndPrintsWithItsShippedDesign) {
    const TsrwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir folder;
    std::vector<TsrwScreen> screens;
    std::string menuCaption;
    bool hideCashAsked = false;
    std::vector<std::string> toolsShown;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "Syncplug")) menuCaption = menu->Caption();
        // The administrator's tools: the material codes as barcodes, under each family.
        for (const char* action : {"shpFixMatCodeBarcodes", "vqposFixMatCodeBarcodes"})
            if (vqetest::WalkEntry(main.MenuBar()->Items(), action) != nullptr) toolsShown.push_back(action);
        for (const TsrwReport& syncReport : cSrwReports) {
            SCOPED_TRACE(syncReport.Seed);
            TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), syncReport.Menu);
            ASSERT_NE(menu, nullptr) << syncReport.Menu << " on the data-sync menu";
            TTBCustomItem* entry = vqetest::WalkEntry(*menu, syncReport.Seed);
            ASSERT_NE(entry, nullptr) << "under " << syncReport.Menu;
            TsrwScreen& screen = screens.emplace_back();
            screen.Seed = syncReport.Seed;
            entry->Click();
            vqetest::WalkSettle();
            auto* form = vqetest::WalkShown<TvqeReportForm>();
            ASSERT_NE(form, nullptr) << "the entry opened its form";
            screen.Caption = form->Caption();
            screen.RightToLeft = form->UseRightToLeftAlignment();
            screen.Keys = stpwtest::KeysShown(*form);
            screen.Picture = stpwtest::Picture(*form, std::string("syncplug-") + syncReport.Seed + "-" + c.Suffix);
            std::unique_ptr<TpmrCustomReport> report = syncReport.Make(nullptr);
            screen.Unnamed = SrwUnnamedFields(*report);
            form->BrowseBtn()->Click();
            vqetest::WalkSettle();
            if (auto* browser = vqetest::WalkShown<TpmrBrowserForm>()) {
                screen.Browsed = true;
                browser->Close();
                vqetest::WalkSettle();
            }
            if (auto* bills = dynamic_cast<TrepvqposBillsForm*>(form); bills != nullptr && screen.Seed == "repvqposBills") {
                // The first column's fields lie on the reading side.
                screen.FirstColumnOnTheRight = bills->MaterialEdit.Left() > bills->MatGroupEdit.Left();
                bills->HideCashChk.SetChecked(true);
            }
            // Printed through its form's parameters with the design shipped for the direction.
            std::shared_ptr<IMiscParams> params = form->GatherReportParams();
            ASSERT_NE(params, nullptr);
            if (screen.Seed == "repvqposBills") hideCashAsked = prmClasses::ParamAsBoolean(params->ItemOfName("HideCash"));
            screen.Pdf = folder.File(screen.Seed + ".pdf");
            params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
            params->GetParam("PDFExportFileName")->SetAsString(screen.Pdf);
            params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
            std::unique_ptr<TpmrCustomReport> print = syncReport.Make(params);
            print->Prepare();
            screen.Printed = print->Show();
            form->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(menuCaption, prmLangs::_("تبادل البيانات"));
    EXPECT_EQ(toolsShown, (std::vector<std::string>{"shpFixMatCodeBarcodes", "vqposFixMatCodeBarcodes"}));
    ASSERT_EQ(screens.size(), std::size(cSrwReports));
    for (const TsrwScreen& screen : screens) {
        SCOPED_TRACE(screen.Seed);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_FALSE(screen.Caption.empty());
        EXPECT_TRUE(screen.Browsed) << "Browse opened its window";
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_EQ(screen.Unnamed, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
        if (screen.Seed == "repvqposBills") {
            EXPECT_EQ(screen.FirstColumnOnTheRight, c.RightToLeft);
        }
        // The print: a PDF (of no rows on a new firm: the rows' print is the
        // library's test) showing no key.
        EXPECT_TRUE(screen.Printed);
        ASSERT_TRUE(std::filesystem::exists(screen.Pdf));
        int status = 0;
        const std::string text = kvtest::RunTool({"pdftotext", "-layout", screen.Pdf, "-"}, status);
        EXPECT_EQ(status, 0) << "a PDF pdftotext reads";
        EXPECT_EQ(text.find("fields->"), std::string::npos) << text;
        EXPECT_EQ(text.find("msg"), std::string::npos) << text;
        const char* folderOfPictures = std::getenv("KV_PNG_DIR");
        const std::string page = (folderOfPictures != nullptr && *folderOfPictures != '\0'
                                      ? std::string(folderOfPictures)
                                      : std::filesystem::temp_directory_path().string()) +
                                 "/syncplug-" + screen.Seed + "-print-" + c.Suffix;
        (void)kvtest::RunTool({"pdftoppm", "-r", "60", "-singlefile", "-png", screen.Pdf, page}, status);
        EXPECT_EQ(status, 0) << page;
    }
    EXPECT_TRUE(hideCashAsked) << "the form's tick reached the report";
}

INSTANTIATE_TEST_SUITE_P(Languages, TsyncplugReportsWalkTest,
                         ::testing::Values(TsrwCase{"", true, "rtl"}, TsrwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TsrwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
