// The production options and the production dictates' follow-up in the
// client as a new user meets them, in this process: the firm database its
// first start makes, the client's whole start-up with every plug-in beside
// the program, the log-in dialog and the main window in the language of the
// local option. "خيارات فعاليات الانتاج" is opened from the menu and two days
// typed into "ايام الفعاليات", then OK; psql reads the stored options back.
// "متابعه اوامر الانتاج" is opened from the menu: its form (the orders'
// filters) browses, and prints through its own parameters to a PDF with the
// design shipped for the reading direction (of no rows on a new firm: the
// rows' print is the forms' test), which shows no key. Both are
// pictured in Arabic (right to left) and English (left to right).
#include "modules/store/plugin/PactOptions.h"
#include "modules/store/stfReports.h"

#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeReportForm.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/designers/pmrBrowser.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct TspwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TstuffsProdReportsWalkTest : public ::testing::TestWithParam<TspwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(TstuffsProdReportsWalkTest, TheOptionsAreTypedAndTheDictatesFollowUpBrowsesAndPrints) {
    const TspwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const kvtest::TempDir folder;
    std::string optionsPicture, optionsCaption, formPicture, formCaption;
    std::vector<std::string> optionsKeys, formKeys;
    bool optionsOpened = false, formRightToLeft = !c.RightToLeft, browsed = false, printed = false;
    const std::string pdf = folder.File("repStuffProdDictates.pdf");
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // The options, typed and kept.
        TTBCustomItem* options = vqetest::WalkEntry(main.MenuBar()->Items(), "PactOptions");
        ASSERT_NE(options, nullptr) << "\"خيارات فعاليات الانتاج\" on the main window's menu";
        // The dialog, once its modal loop shows it.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            TPactOptionsForm* dialog = vqetest::ShownDialog<TPactOptionsForm>();
            if (dialog == nullptr || optionsOpened) return;
            optionsOpened = true;
            optionsCaption = dialog->Caption();
            dialog->PactDaysEdit.SetText("2");
            optionsPicture = stpwtest::Picture(*dialog, std::string("stuffs-pactoptions-") + c.Suffix);
            optionsKeys = stpwtest::KeysShown(*dialog);
            dialog->SetModalResult(mrOk);
        });
        answer.start(20);
        options->Click();
        QElapsedTimer waiting;
        waiting.start();
        while (!optionsOpened && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        answer.stop();
        vqetest::WalkSettle();

        // The dictates' follow-up: its form, a browse, a print.
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "repStuffProdDictates");
        ASSERT_NE(entry, nullptr) << "\"متابعه اوامر الانتاج\" on the main window's menu";
        entry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TvqeReportForm>();
        ASSERT_NE(form, nullptr) << "the entry opened its form";
        formCaption = form->Caption();
        formRightToLeft = form->UseRightToLeftAlignment();
        formPicture = stpwtest::Picture(*form, std::string("stuffs-proddictates-") + c.Suffix);
        formKeys = stpwtest::KeysShown(*form);
        form->BrowseBtn()->Click();
        vqetest::WalkSettle();
        if (auto* browser = vqetest::WalkShown<TpmrBrowserForm>()) {
            browsed = true;
            browser->Close();
            vqetest::WalkSettle();
        }
        std::shared_ptr<IMiscParams> params = form->GatherReportParams();
        ASSERT_NE(params, nullptr);
        EXPECT_TRUE(prmClasses::ParamAsBoolean(params->ItemOfName(TstcPrintDesignProfiler::UseShippedParam)))
            << "the form asks for the shipped design";
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(pdf);
        std::unique_ptr<TrepStuffProdDictates> print = rtl::New<TrepStuffProdDictates>(params);
        print->Prepare();
        printed = print->Show();
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(optionsOpened);
    EXPECT_EQ(optionsCaption, prmLangs::_("خيارات فعاليات الانتاج")) << "titled by its menu entry";
    EXPECT_TRUE(stpwtest::PictureNotBlank(optionsPicture)) << optionsPicture;
    EXPECT_EQ(optionsKeys, std::vector<std::string>{});
    EXPECT_EQ(Psql("select \"RegValue\"::jsonb ->> 'PactDays' from \"Registry\" where \"RegGuid\" = 'Profile' and "
                   "\"RegName\" = 'PactOptions'"),
              "2\n");
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_FALSE(formCaption.empty());
    EXPECT_TRUE(stpwtest::PictureNotBlank(formPicture)) << formPicture;
    EXPECT_EQ(formKeys, std::vector<std::string>{});
    EXPECT_TRUE(browsed) << "Browse opened its window";
    EXPECT_TRUE(printed);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    int status = 0;
    const std::string text = QString::fromStdString(kvtest::RunTool({"pdftotext", "-layout", pdf, "-"}, status))
                                 .normalized(QString::NormalizationForm_KC)
                                 .toStdString();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text.find("fields->"), std::string::npos) << text;
    EXPECT_EQ(text.find("msg"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Languages, TstuffsProdReportsWalkTest,
                         ::testing::Values(TspwCase{"", true, "rtl"}, TspwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TspwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
