// The stock plug-in as the program loads it, and the client with it as a new
// user meets it: copied alone into a plug-in folder and loaded by the engine,
// it registers the stock and services agents; in the client's whole start-up
// on the firm database the client's first start makes (the schema projects
// beside the program, then its first administrator), with every plug-in
// beside the program, both agents open after log-in, the sale and purchase
// bill kinds stand in the main window's menu and their entries open without
// an error; the main window is pictured in the store's default language
// (Arabic, right to left) and in English (left to right), the language being
// chosen by the local option the client starts with; a kind the firm
// deletes is not made again at the next log-in.
#include "modules/services/srvClasses.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvPluginFolder.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

TEST(stockplug, TheLoadedPluginRegistersTheStockAndServicesAgents) {
    tkForms::EnsureApplication();
    kvtest::TempDir data;
    const kvtest::ScopedEnvironment home("XDG_DATA_HOME", data.Path().string());
    const vqetest::TRegisteredTakenBack takenBack;
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TstcAgent"), nullptr) << "not before the plug-in is loaded";
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TsrvAgent"), nullptr);

    const kvtest::PluginFolder plugins(KV_STOCKPLUG, "libstockplug.so");
    prmEngines::Core()->LoadPlugins(plugins.Path());
    const TvqeAgentClass* stock = vqeSessions::AgentClasses().Find("TstcAgent");
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->Priority, 25);
    EXPECT_EQ(stock->ClassGuid(), "stcAgent") << "the module name of its seeds";
    const TvqeAgentClass* services = vqeSessions::AgentClasses().Find("TsrvAgent");
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->Priority, 30);
    EXPECT_EQ(services->ClassGuid(), "srvAgent");
    EXPECT_EQ(stcClasses::stcAgent(), nullptr) << "no session yet";
    EXPECT_EQ(srvClasses::srvAgent(), nullptr);
    // The bill entry aids answer the bill form's and the lines grid's hooks.
    const stcDBForms::TFormDialogs& dialogs = stcDBForms::Dialogs();
    EXPECT_TRUE(dialogs.SelectMaterials && dialogs.SelectSaleMaterials && dialogs.SelectBill &&
                dialogs.SelectAccBill && dialogs.ImportBill);
    EXPECT_TRUE(static_cast<bool>(TstcBaseGrid::EditBilSerialsDialog()));
}

// What one start of the client saw in its main window.
struct TStockplugSeen {
    bool Shown = false;
    bool StockAgent = false;
    bool ServicesAgent = false;
    bool RightToLeft = false;
    std::vector<std::string> KindEntries; // "<guid>: <caption>"
    std::vector<std::string> Messages;
    std::string Picture;
};

class TStockplugClientTest : public ::testing::Test, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // One start of the client; vInside runs in its main window after the
    // kinds' entries were opened.
    TStockplugSeen Start(const std::string& vPicture, const std::function<void()>& vInside) {
        TStockplugSeen seen;
        seen.Shown = RunClient([&](TvqeMainForm& main) {
            seen.StockAgent = stcClasses::stcAgent() != nullptr;
            seen.ServicesAgent = srvClasses::srvAgent() != nullptr;
            seen.RightToLeft = Application()->BiDiMode() == bdRightToLeft;
            seen.Picture = stpwtest::Picture(main, vPicture);
            std::vector<TTBCustomItem*> entries;
            stpwtest::Entries(main.MenuBar()->Items(), entries);
            std::vector<std::string> names;
            for (TTBCustomItem* entry : entries)
                names.push_back(entry->Name());
            for (const std::string& name : names) {
                std::vector<TTBCustomItem*> now;
                stpwtest::Entries(main.MenuBar()->Items(), now);
                for (TTBCustomItem* entry : now) {
                    if (entry->Name() != name) continue;
                    auto* seed = dynamic_cast<TvqMunimentSeed*>(entry->TagObject());
                    if (seed == nullptr || (seed->MunData.Guid != "SaleBill" && seed->MunData.Guid != "BuyBill")) break;
                    seen.KindEntries.push_back(seed->MunData.Guid + ": " + entry->Caption());
                    // Opened as the user opens it: the entry's click.
                    try {
                        entry->Click();
                        vqetest::WalkSettle();
                    } catch (const std::exception& error) {
                        seen.Messages.push_back(std::string("raised: ") + error.what());
                    }
                    break;
                }
            }
            seen.Messages.insert(seen.Messages.end(), Boxer.Boxer->Messages.begin(), Boxer.Boxer->Messages.end());
            if (vInside) vInside();
        });
        // What the start opened is closed before the next one.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Core()->Sessions()->Clear();
        return seen;
    }
};

TEST_F(TStockplugClientTest, TheAgentsOpenAfterLogInAndTheBillKindsStandInTheMenuInBothDirections) {
    // The store's default language first; the option is given back afterwards.
    const vqetest::TStartLanguage language("");
    const vqetest::TPluginAgents agents;
    EXPECT_EQ(stcClasses::stcAgent(), nullptr) << "before log-in";
    EXPECT_EQ(srvClasses::srvAgent(), nullptr);
    const auto start = [this](const std::string& vPicture, const std::function<void()>& vInside) {
        return Start(vPicture, vInside);
    };

    // The first start, in the store's default language; the next one in English.
    const TStockplugSeen arabic = start("stockplug-main-rtl", [] {
        TprmCustomOption* language = prmEngines::OptionManager()->GetOption(vqeMain::sLanguageOption);
        ASSERT_NE(language, nullptr);
        language->SetValue("English");
        prmEngines::OptionManager()->Save("LocalGroup");
    });
    ASSERT_TRUE(arabic.Shown) << "the main window never showed its menu";
    EXPECT_TRUE(arabic.StockAgent);
    EXPECT_TRUE(arabic.ServicesAgent);
    EXPECT_TRUE(arabic.RightToLeft);
    EXPECT_EQ(arabic.KindEntries, (std::vector<std::string>{"SaleBill: " + prmLangs::_("msgMuniment.SaleBill"),
                                                            "BuyBill: " + prmLangs::_("msgMuniment.BuyBill")}))
        << "the firm's first kinds, in the menu's order";
    EXPECT_EQ(arabic.Messages, std::vector<std::string>{});
    EXPECT_EQ(stcClasses::stcAgent(), nullptr) << "after log-out";
    EXPECT_EQ(srvClasses::srvAgent(), nullptr);

    const TStockplugSeen english = start("stockplug-main-ltr", nullptr);
    ASSERT_TRUE(english.Shown);
    EXPECT_TRUE(english.StockAgent);
    EXPECT_TRUE(english.ServicesAgent);
    EXPECT_FALSE(english.RightToLeft) << "English reads left to right";
    EXPECT_EQ(english.KindEntries.size(), 2u) << "the kinds are made once and stay";
    EXPECT_EQ(english.Messages, std::vector<std::string>{});
    EXPECT_EQ(Sql("select string_agg(\"MunGuid\", ',' order by \"MunID\") from "
                  "\"Muniments\" where \"MunGuid\" in ('SaleBill', 'BuyBill')"),
              "SaleBill,BuyBill");
    // A kind the firm deletes stays deleted at the next log-in.
    vqetest::Exec(*Admin, "delete from \"Muniments\" where \"MunGuid\" = 'BuyBill'");
    const TStockplugSeen after = start("stockplug-main-after-delete", nullptr);
    ASSERT_TRUE(after.Shown);
    ASSERT_EQ(after.KindEntries.size(), 1u);
    EXPECT_EQ(after.KindEntries[0].rfind("SaleBill: ", 0), 0u) << after.KindEntries[0];
    for (const std::string& picture : {arabic.Picture, english.Picture}) {
        SCOPED_TRACE(picture);
        EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull());
    }
    EXPECT_EQ(stcClasses::stcAgent(), nullptr);
}

} // namespace
