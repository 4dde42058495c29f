// The guarantees' menu on a new firm in the client, in this process, as its
// first administrator meets it: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// the main window in the language of the local option (Arabic right to
// left, English left to right). The guarantees' agent opens after the
// log-in. The menu "الضمانات" holds the guarantee kinds' screen, where a
// guarantee purchase kind is added through the new kind's dialog; its entry
// then opens the guarantee bill's screen with its lines and serials pages,
// and the reports' entries open their parameter forms. Each screen is
// pictured and shows no message key; psql reads the kind back with its
// option.

#include "modules/guarantees/grntClasses.h"

#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

struct TGmwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct TGmwScreen {
    std::string Name, Caption, ClassName;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
};

class TgrntplugMenuWalkTest : public ::testing::TestWithParam<TGmwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The screen the entry opened, looked at and closed.
    void Visit(TTBCustomItem* vEntry, const std::string& vName, std::vector<TGmwScreen>& vScreens) {
        EXPECT_NE(vEntry, nullptr) << vName << " is on the menu";
        if (vEntry == nullptr) return;
        vEntry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TCustomForm>();
        EXPECT_NE(form, nullptr) << "the entry " << vName << " opened its screen";
        if (form == nullptr) return;
        TGmwScreen screen;
        screen.Name = vName;
        screen.Caption = form->Caption();
        screen.ClassName = form->ClassName();
        screen.RightToLeft = form->UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(*form);
        screen.Picture = stpwtest::Picture(*form, "grntplug-" + vName + "-" + GetParam().Suffix);
        vScreens.push_back(screen);
        form->Close();
        vqetest::WalkSettle();
    }
};

TEST_P(TgrntplugMenuWalkTest, TheGuaranteesMenuOpensTheKindsWhoseEntryOpensTheBillAndTheReportsOpenTheirForms) {
    const TGmwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    bool agentOpen = false;
    bool kindDialog = false;
    std::string menuCaption;
    std::vector<TGmwScreen> screens;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        agentOpen = grntClasses::grntAgent() != nullptr;
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "grntMenu")) menuCaption = menu->Caption();
        TTBCustomItem* kindsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "grntKinds");
        ASSERT_NE(kindsEntry, nullptr);
        kindsEntry->Click();
        vqetest::WalkSettle();
        auto* kinds = vqetest::WalkShown<TvqeKindsForm>();
        ASSERT_NE(kinds, nullptr);
        kindDialog = stpwtest::AddKindInDialog(*kinds, "grntBill", "ضمان مشتريات", "1");
        kinds->Close();
        vqetest::WalkSettle();
        const std::pair<TTBCustomItem*, const char*> entries[] = {
            {stpwtest::KindEntry(main, "grntBill"), "bill"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "repgrntSerials"), "serials"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "repgrntMatBalances"), "balances"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "repPrintGurarantee"), "print"}};
        for (const auto& [entry, name] : entries)
            Visit(entry, name, screens);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(agentOpen) << "the guarantees' agent opens after log-in";
    EXPECT_EQ(menuCaption, prmLangs::_("الضمانات"));
    if (!c.RightToLeft) EXPECT_EQ(menuCaption, "Guarantees");
    EXPECT_TRUE(kindDialog);
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[0].ClassName, "TgrntplugBillsForm");
    EXPECT_EQ(screens[2].ClassName, "TrepgrntMatBalancesForm");
    for (const TGmwScreen& screen : screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_FALSE(screen.Caption.empty());
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_EQ(Psql("select \"MunName\" || '|' || \"MnoIsGrnt\" from \"viewMuniments\" where \"MunGuid\" = 'grntBill'"),
              "ضمان مشتريات|true\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TgrntplugMenuWalkTest,
                         ::testing::Values(TGmwCase{"", true, "rtl"}, TGmwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TGmwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
