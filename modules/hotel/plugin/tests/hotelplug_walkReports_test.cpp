// The hotel reports on a new firm in the client, as its first administrator
// meets them, in Arabic right to left and English left to right: each
// report of the hotel menu's reports opens its parameters' form; the
// booking states report is printed from its form to a PDF that pdftotext
// reads.
#include "modules/hotel/htlReports.h"
#include "modules/hotel/plugin/hotelplugReports.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct THrwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct THrwScreen {
    std::string Seed, Caption, Picture;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
};

class ThotelplugReportsWalkTest : public ::testing::TestWithParam<THrwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(ThotelplugReportsWalkTest, EachHotelReportOpensItsFormAndTheStatesPrintToAPdf) {
    const THrwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir folder;
    const std::string pdf = folder.File("states.pdf");
    std::vector<THrwScreen> screens;
    std::string menuCaption;
    bool printed = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugReports::ReportsMenu))
            menuCaption = menu->Caption();
        for (const char* seed : {"repBokStates", "repBokEntries", "repBokAccEntries", "repBokMovement", "repRomStates", "repBokActions"}) {
            SCOPED_TRACE(seed);
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), seed);
            ASSERT_NE(entry, nullptr) << "on the hotel menu";
            entry->Click();
            vqetest::WalkSettle();
            auto* form = vqetest::WalkShown<TvqeReportForm>();
            ASSERT_NE(form, nullptr) << "the entry opened its form";
            THrwScreen& screen = screens.emplace_back();
            screen.Seed = seed;
            screen.Caption = form->Caption();
            screen.RightToLeft = form->UseRightToLeftAlignment();
            screen.Keys = stpwtest::KeysShown(*form);
            screen.Picture = stpwtest::Picture(*form, std::string("hotelplug-") + seed + "-" + c.Suffix);
            if (std::string(seed) == "repBokStates") {
                std::shared_ptr<IMiscParams> params = form->GatherReportParams();
                ASSERT_NE(params, nullptr);
                params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
                params->GetParam("PDFExportFileName")->SetAsString(pdf);
                params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
                auto report = rtl::New<TrepBokStates>(params);
                report->Prepare();
                printed = report->Show();
            }
            form->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(menuCaption, prmLangs::_("تقارير الفنادق"));
    ASSERT_EQ(screens.size(), 6u);
    for (const THrwScreen& screen : screens) {
        SCOPED_TRACE(screen.Seed);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_FALSE(screen.Caption.empty());
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_TRUE(printed);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    int status = 0;
    (void)kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
    EXPECT_EQ(status, 0) << "a PDF pdftotext reads";
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugReportsWalkTest,
                         ::testing::Values(THrwCase{"", true, "rtl"}, THrwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THrwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
