// The hotel reports on a new firm in the client, as its first administrator
// meets them, in Arabic right to left and English left to right: each
// report of the hotel menu's reports opens its parameters' form with its
// own fields, and the fields its design may place have their names in the
// language store; the booking states report, asked for the guests in the
// house through its form, is printed to a PDF that pdftotext reads.
#include "modules/hotel/reports/htlReports.h"
#include "modules/hotel/plugin/hotelplugReports.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "framework/controls/prmCtrlsToggles.h"
#include "framework/reports/pmrClasses.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One run of the test: the language to start in, the side the forms must then read from, and a
// suffix that ends both the picture's name and the test instance's name. GoogleTest wants instance
// names unique and made of letters, digits or underscores, so a new case needs such a suffix.
struct THrwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// What one report's form showed. It is filled while the client runs and judged after the client
// has ended, so one wrong form does not keep the later ones from being walked.
struct THrwScreen {
    std::string Seed, Caption, Picture;
    bool RightToLeft = false;
    // The first column's "from" date sits on the side the reading starts from.
    bool FromDateOnReadingSide = false;
    // What stpwtest::KeysShown finds on the open form; the test wants it empty.
    std::vector<std::string> Keys;
    // The report's own fields without a name in the language store.
    std::vector<std::string> Unnamed;
};

// Each instantiation has the same signature whatever the report class, which lets cHrwReports hold
// plain function pointers.
template <class TReport> std::unique_ptr<TpmrCustomReport> HrwReport() {
    return rtl::New<TReport>(prmClasses::MakeParams());
}

struct THrwReport {
    const char* Seed;
    std::unique_ptr<TpmrCustomReport> (*Make)();
};

// The seeds are looked up on the menu in this order, and the table's size is the number of screens
// the test demands, so a report added here is walked and counted without another change.
const THrwReport cHrwReports[] = {
    {"repBokStates", &HrwReport<TrepBokStates>},
    {"repBokEntries", &HrwReport<TrepBokEntries>},
    {"repBokAccEntries", &HrwReport<TrepBokAccEntries>},
    {"repBokMovement", &HrwReport<TrepBokMovement>},
    {"repRomStates", &HrwReport<TrepRomStates>},
    {"repBokActions", &HrwReport<TrepBokActions>},
    {"repBokVouItems", &HrwReport<TrepBokVouItems>},
    {"rephtlSerials", &HrwReport<TrephtlSerials>},
    {"repPrintGurarantee", &HrwReport<TrepPrintGurarantee>},
    {"rephtlMatBalances", &HrwReport<TrephtlMatBalances>},
};

// The layouts of the hotel's own groups whose "fields->" name the store lacks.
std::vector<std::string> HrwUnnamedFields(TpmrCustomReport& vReport) {
    // The report is prepared before its groups are walked. Groups other than the four named are
    // passed over, so a missing name there does not fail the test.
    std::vector<std::string> unnamed;
    vReport.Prepare();
    for (TkvrLayouts* group = vReport.Groups()->First(); group != nullptr; group = group->Next()) {
        const std::string name = group->Name();
        if (name != "BokStates" && name != "BokEntries" && name != "BokActions" && name != "RomStates") continue;
        for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next())
            if (vReport.Translate("fields->" + layout->Name()).empty()) unnamed.push_back(layout->Name());
    }
    return unnamed;
}

class ThotelplugReportsWalkTest : public ::testing::TestWithParam<THrwCase>, protected stpwtest::TStockplugWalk {
protected:
    // GTEST_SKIP leaves SetUp at once, before the walk is started. GoogleTest still calls TearDown
    // after a skip, so EndStockplugWalk also runs when StartStockplugWalk did not.
    void SetUp() override {
        KV_REQUIRE_PG();
        if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(ThotelplugReportsWalkTest, EachHotelReportOpensItsFormAndTheStatesPrintToAPdf) {
    const THrwCase& c = GetParam();
    // The language, the agents and the folder are declared ahead of RunClient and live to the end
    // of the test: the client runs inside their scope, and the PDF must still be there for the
    // checks that follow.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir folder;
    const std::string pdf = folder.File("states.pdf");
    std::vector<THrwScreen> screens;
    std::string menuCaption;
    bool printed = false;
    bool inHouseAsked = false;
    // An ASSERT inside this lambda returns from the lambda only, not from the test. The results
    // gathered so far survive, and the count of screens checked below shows that the walk stopped
    // early.
    const bool ran = RunClient([&](TvqeMainForm& main) {
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugReports::ReportsMenu))
            menuCaption = menu->Caption();
        for (const THrwReport& hotelReport : cHrwReports) {
            const char* seed = hotelReport.Seed;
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
            // Twice the control's centre is compared with the form's width, which avoids halving.
            // With Left 300, Width 100 and ClientWidth 500, 700 > 500 puts the date on the right:
            // correct for Arabic, wrong for English. A form without a FromDateEdit keeps the flag
            // false and fails.
            for (int i = 0; i < form->ControlCount(); ++i)
                if (const TControl* from = form->Controls(i); from->Name() == "FromDateEdit")
                    screen.FromDateOnReadingSide =
                        (2 * from->Left() + from->Width() > form->ClientWidth()) == c.RightToLeft;
            screen.Keys = stpwtest::KeysShown(*form);
            screen.Picture = stpwtest::Picture(*form, std::string("hotelplug-") + seed + "-" + c.Suffix);
            // A separate report with parameters of its own, made just for the check of names; it
            // shares nothing with the open form.
            std::unique_ptr<TpmrCustomReport> report = hotelReport.Make();
            screen.Unnamed = HrwUnnamedFields(*report);
            if (std::string(seed) == "repBokStates") {
                // Stays null when no control has the name, and also when the one that has it is
                // not a TprmCheckBox; the assertion below covers both.
                TprmCheckBox* inHouse = nullptr;
                for (int i = 0; i < form->ControlCount() && inHouse == nullptr; ++i)
                    if (form->Controls(i)->Name() == "InHouseChk")
                        inHouse = dynamic_cast<TprmCheckBox*>(form->Controls(i));
                ASSERT_NE(inHouse, nullptr) << "the booking filters' form";
                inHouse->SetChecked(true);
                std::shared_ptr<IMiscParams> params = form->GatherReportParams();
                ASSERT_NE(params, nullptr);
                // Read from the gathered parameters and not from the box, which proves that the
                // form passes the tick on.
                inHouseAsked = prmClasses::ParamAsBoolean(params->ItemOfName("BokInHouse"));
                // The output is directed to the file before the report is made from these
                // parameters, so Prepare and Show already work with them.
                params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
                params->GetParam("PDFExportFileName")->SetAsString(pdf);
                params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
                auto report = rtl::New<TrepBokStates>(params);
                report->Prepare();
                printed = report->Show();
            }
            // Closed and settled before the next entry is clicked, so that the next WalkShown is
            // not faced with two report forms.
            form->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(menuCaption, prmLangs::_("تقارير الفنادق"));
    // An ASSERT, because fewer screens than reports means the walk broke off and the loop would
    // pass over the rest in silence.
    ASSERT_EQ(screens.size(), std::size(cHrwReports));
    for (const THrwScreen& screen : screens) {
        SCOPED_TRACE(screen.Seed);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_TRUE(screen.FromDateOnReadingSide);
        EXPECT_FALSE(screen.Caption.empty());
        // Compared with an empty list instead of asking empty(), so that a failure prints the
        // offending names.
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_EQ(screen.Unnamed, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_TRUE(inHouseAsked) << "the form's tick reached the report";
    EXPECT_TRUE(printed);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The dash sends the text to standard output, where it is dropped: the exit status alone
    // decides.
    int status = 0;
    (void)kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status);
    EXPECT_EQ(status, 0) << "a PDF pdftotext reads";
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugReportsWalkTest,
                         ::testing::Values(THrwCase{"", true, "rtl"}, THrwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THrwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
