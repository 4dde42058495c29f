// A new firm's first start in the client, in this process: the firm database
// made as the client's first start makes it, the client's whole start-up with
// the plug-ins beside the program, the log-in dialog and the main window, in
// the language of the local option. The first log-in names the firm's
// document kinds in that log-in's language, as psql reads them back; the
// main window opens maximised on a 1600 x 1000 screen and comes back at the
// size the user left it; the options viewer's "لغة البرنامج" turns the next
// start to English, while the kinds keep the names the firm gave them; a
// new currency's card shows its rate 1. The pictures go to
// $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/CurrenciesCard.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "modules/documents/vqrCtrls.h"

#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/users/OptionsViewer.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TFswCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Store;      // the store's name of the log-in's language
    const char* OtherStore; // and of the other one
};

class TlgpFirstStartWalkTest : public lgwtest::TLedgerWalkTest<TFswCase> {
protected:
    // The firm's kinds as psql reads them: class (MunGuid) and name.
    std::vector<std::pair<std::string, std::string>> Kinds() {
        std::vector<std::pair<std::string, std::string>> kinds;
        std::istringstream lines(Psql("select \"MunGuid\", \"MunName\" from \"Muniments\" order by \"MunID\""));
        for (std::string line; std::getline(lines, line);)
            if (const size_t bar = line.find('|'); bar != std::string::npos)
                kinds.emplace_back(line.substr(0, bar), line.substr(bar + 1));
        return kinds;
    }
};

// The entry of the seed vSeed on the main window's menus, or nullptr.
TTBCustomItem* FswEntry(TvqeMainForm& vMain, const std::string& vSeed) {
    return vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
}

std::string FswCaptionOfKind(TvqeMainForm& vMain, const std::string& vName) {
    TTBCustomItem* entry =
        vqetest::WalkEntry(vMain.MenuBar()->Items(), [&vName](const TSeedItem& Seed) { return Seed.Hint() == vName; });
    return entry != nullptr ? entry->Caption() : std::string();
}

} // namespace

TEST_P(TlgpFirstStartWalkTest, TheFirstLogInNamesTheFirmsKindsInItsLanguage) {
    const TFswCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> headings;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        Keep(main.Grab(), "first-start-menu");
        // The kinds list of the reports' filters heads each module's kinds with the module's name.
        auto kindsList = rtl::New<TMunimentsListBox>();
        kindsList->SetParent(&main);
        kindsList->SetBounds(0, 0, 320, 480);
        kindsList->LoadItems();
        for (Integer i = 0; i < kindsList->Items()->Count(); ++i)
            if (kindsList->Items()->Items(i)->Tag() == -1) headings.push_back(kindsList->Items()->Items(i)->Text());
        Keep(kindsList->Grab(), "first-start-kinds");
        kindsList->SetParent(nullptr);
    });
    ASSERT_TRUE(ran) << "the main window showed its menu";
    const std::string accounting = c.RightToLeft ? "محاسبة" : "Accounting";
    EXPECT_NE(std::find(headings.begin(), headings.end(), accounting), headings.end())
        << ::testing::PrintToString(headings);
    for (const std::string& heading : headings) {
        if (!c.RightToLeft) break;
        EXPECT_TRUE(std::any_of(heading.begin(), heading.end(), [](char Byte) { return (Byte & 0x80) != 0; }))
            << "an Arabic heading, not \"" << heading << "\"";
    }
    const std::vector<std::pair<std::string, std::string>> kinds = Kinds();
    EXPECT_GE(kinds.size(), 7u) << "the accounting kinds at least";
    for (const auto& [guid, name] : kinds) {
        SCOPED_TRACE(guid + " \"" + name + "\"");
        const std::string wanted = prmLangs::_("msgMuniment." + guid, c.Store);
        const std::string other = prmLangs::_("msgMuniment." + guid, c.OtherStore);
        EXPECT_EQ(name, wanted) << "named in the log-in's language";
        if (other != wanted) {
            EXPECT_NE(name, other) << "not in the other language";
        }
        EXPECT_NE(name, "Muniment." + guid) << "a name, not its message key";
        EXPECT_NE(name, "Accounting");
    }
    EXPECT_EQ(Psql("select \"CurName\" from \"Currencies\" where \"CurID\" = 1"),
              std::string(vqaClasses::sSeededBaseCurrencyNames[c.RightToLeft ? 0 : 1]) + "\n");
    EXPECT_EQ(Psql("select count(*) from \"Muniments\" where \"MunName\" ~ '^Muniment\\.'"), "0\n");
}

// The main window on a 1600 x 1000 screen: the test runs itself again on such
// an offscreen screen (the screen is the platform's, set before the
// application starts).
TEST_P(TlgpFirstStartWalkTest, TheMainWindowOpensMaximisedThenAsTheUserLeftIt) {
    const TFswCase& c = GetParam();
    if (std::getenv("KV_FIRSTSTART_SCREEN") == nullptr) {
        const std::string config = Pictures.File("screen.json");
        std::ofstream(config) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,)"
                              << R"( "screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                              << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        int status = 0;
        const std::string out =
            kvtest::RunTool({"env", "QT_QPA_PLATFORM=offscreen:configfile=" + config, "KV_FIRSTSTART_SCREEN=1",
                             std::filesystem::read_symlink("/proc/self/exe").string(),
                             std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
                            status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(desktop.size(), QSize(1600, 1000)) << "the screen of the run";
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    bool firstMaximised = false, secondMaximised = true;
    QRect first, second;
    const QRect left(120, 90, 1280, 800);
    ASSERT_TRUE(RunClient([&](TvqeMainForm& main) {
        QWidget* window = main.Widget();
        firstMaximised = window->isMaximized();
        first = window->geometry();
        Keep(main.Grab(), "main-window-first");
        // The user restores the window and drags it smaller.
        window->showNormal();
        vqetest::WalkSettle();
        main.SetBounds(left.left(), left.top(), left.width(), left.height());
        vqetest::WalkSettle();
    }));
    // The next start reads what the first kept in the user's options file.
    vqeMain::LocalOptions()->Load();
    EXPECT_EQ(prmEngines::OptionManager()->GetOption(vqeMain::sMainWindowOption)->Value(), "120,90,1280,800,0");
    ASSERT_TRUE(RunClient([&](TvqeMainForm& main) {
        secondMaximised = main.Widget()->isMaximized();
        second = main.Widget()->geometry();
        Keep(main.Grab(), "main-window-again");
    }));
    EXPECT_TRUE(firstMaximised) << "the first start opens maximised";
    EXPECT_EQ(first, desktop) << "over the whole screen";
    EXPECT_FALSE(secondMaximised);
    EXPECT_EQ(second, left) << "the window comes back where and as large as the user left it";
}

// "عام" > "ادوات" > "خيارات": the general options offer the client's
// language; English chosen and OK pressed, the next start runs in English
// (its menus left to right), and the kinds the first log-in named keep the
// firm's names (which the menus show through the language store).
TEST_P(TlgpFirstStartWalkTest, TheOptionsChooseTheLanguageOfTheNextStart) {
    const TFswCase& c = GetParam();
    const char* const chosen = c.RightToLeft ? "English" : "Arabic";
    // A start in English earlier in this process may have turned the option's caption in place.
    (void)vqeMain::LocalOptions();
    prmEngines::OptionManager()->GetOption(vqeMain::sLanguageOption)->SetCaption("لغة البرنامج");
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> offered;
    std::string caption, firstBiDi, saleKind;
    bool shown = false;
    ASSERT_TRUE(RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = FswEntry(main, "OptionsViewer");
        ASSERT_NE(entry, nullptr) << "the options entry under the general menu's tools";
        QTimer act;
        QObject::connect(&act, &QTimer::timeout, [&] {
            TOptionsViewerForm* viewer = vqetest::WalkShown<TOptionsViewerForm>();
            if (viewer == nullptr || !viewer->Modal()) return;
            act.stop();
            shown = true;
            for (TprmTreeNode* node = viewer->Tree.Root()->First(); node != nullptr; node = node->Next())
                if (node->Name() == "LocalGroup") viewer->Tree.SetSelectedNode(node);
            vqetest::WalkSettle();
            TprmCustomOption* option = prmEngines::OptionManager()->GetOption(vqeMain::sLanguageOption);
            caption = option->Caption();
            if (auto* box = dynamic_cast<TprmComboBox*>(option->WinControl())) {
                box->CreateRuntimeItems();
                for (Integer i = 0; i < box->Items()->Count(); ++i)
                    offered.push_back(box->Items()->Items(i)->Text());
                (void)box->SelectByName(chosen, true);
            }
            Keep(viewer->Grab(), "options-language");
            viewer->OKBtn.Click();
        });
        act.start(20);
        entry->Click();
        vqetest::WalkSettle();
        firstBiDi = main.UseRightToLeftAlignment() ? "rtl" : "ltr";
    }));
    EXPECT_TRUE(shown) << "the entry opened the options viewer";
    EXPECT_EQ(caption, c.RightToLeft ? "لغة البرنامج" : "Language");
    EXPECT_EQ(offered, (std::vector<std::string>{"", "العربية", "English"}));
    const std::vector<std::pair<std::string, std::string>> named = Kinds();
    // The next start reads the user's options file.
    vqeMain::LocalOptions()->Load();
    EXPECT_EQ(prmEngines::OptionManager()->GetOption(vqeMain::sLanguageOption)->Value(), chosen);
    std::string secondBiDi, vouchersCaption, vouchersShown;
    ASSERT_TRUE(RunClient([&](TvqeMainForm& main) {
        secondBiDi = main.UseRightToLeftAlignment() ? "rtl" : "ltr";
        Keep(main.Grab(), "options-next-start");
        for (const auto& [guid, name] : named)
            if (guid == "Vouchers") {
                vouchersCaption = FswCaptionOfKind(main, name);
                vouchersShown = prmLangs::_(name);
            }
    }));
    EXPECT_EQ(firstBiDi, c.RightToLeft ? "rtl" : "ltr");
    EXPECT_EQ(secondBiDi, c.RightToLeft ? "ltr" : "rtl") << "the next start runs in the chosen language";
    EXPECT_EQ(Kinds(), named) << "the firm's kinds keep the names the first log-in gave them";
    EXPECT_FALSE(vouchersCaption.empty()) << "the general voucher kind is on the menus";
    EXPECT_EQ(vouchersCaption, vouchersShown) << "under the firm's name, as the language store shows it";
}

// "محاسبة" > "بطاقات" > "العملات": a new currency's card shows the rate it
// will be saved with, 1, before and after the save.
TEST_P(TlgpFirstStartWalkTest, ANewCurrencysCardShowsItsRate) {
    const TFswCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::string before, after;
    Int64 id = 0;
    ASSERT_TRUE(RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = FswEntry(main, "CurrenciesCard");
        ASSERT_NE(entry, nullptr) << "the currencies card under the accounting cards";
        entry->Click();
        auto* card = WaitShown<TCurrenciesCardForm>();
        ASSERT_NE(card, nullptr);
        card->New();
        vqetest::WalkSettle();
        card->NameEdit.SetText("دولار");
        card->CurCodeEdit.SetText("USD");
        before = card->CurEquEdit.Text();
        Keep(card->Grab(), "currency-new");
        card->Post();
        vqetest::WalkSettle();
        id = card->ID();
        after = card->CurEquEdit.Text();
        Keep(card->Grab(), "currency-saved");
        card->Close();
        vqetest::WalkSettle();
    }));
    EXPECT_EQ(before, "1") << "a new currency is worth one local unit until its rate is given";
    ASSERT_NE(id, 0) << "the card saved the currency";
    EXPECT_EQ(after, "1") << "the card shows the rate stored";
    EXPECT_EQ(Psql("select \"CurEqu\" from \"Currencies\" where \"CurID\" = " + std::to_string(id)), "1\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpFirstStartWalkTest,
                         ::testing::Values(TFswCase{"", true, "rtl", "Arabic", "English"},
                                           TFswCase{"English", false, "ltr", "English", "Arabic"}),
                         [](const ::testing::TestParamInfo<TFswCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });
