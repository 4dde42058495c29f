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
#include "modules/stock/stcClasses.h"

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

constexpr const char* cStockplugAdministrator = "admin";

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
}

// The picture of the main window into $KV_PNG_DIR, else the build's folder.
std::string StockplugPicture(TCustomForm& vForm, const std::string& vName) {
    const char* folder = std::getenv("KV_PNG_DIR");
    const std::string path =
        (folder != nullptr && *folder != '\0' ? std::string(folder) : std::string(".")) + "/" + vName + ".png";
    EXPECT_TRUE(vForm.Grab().save(QString::fromStdString(path))) << path;
    return path;
}

void StockplugSettle() {
    for (int i = 0; i < 5; ++i) {
        Application()->ProcessMessages();
        tkAppEvents::Idle();
    }
}

// The menu's entries that run a seed, in the menu's order.
void StockplugEntries(TTBCustomItem& vItem, std::vector<TTBCustomItem*>& vEntries) {
    for (Integer i = 0; i < vItem.Count(); ++i) {
        TTBCustomItem* item = vItem.Items(i);
        auto* seed = dynamic_cast<TSeedItem*>(item->TagObject());
        if (item->Count() > 0 || (seed != nullptr && seed->SubMenu()))
            StockplugEntries(*item, vEntries);
        else if (seed != nullptr)
            vEntries.push_back(item);
    }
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

TEST(stockplugClient, TheAgentsOpenAfterLogInAndTheBillKindsStandInTheMenuInBothDirections) {
    KV_REQUIRE_PG();
    tkForms::EnsureApplication();
    // The plug-ins beside the program, loaded as the start-up loads them.
    prmEngines::Core()->LoadPlugins();
    kvtest::ScopedUserFolders user;
    vqusertest::TBoxerScope boxer;
    vqetest::TRegisteredTakenBack registered;
    vqetest::TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::string password;
    {
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
        password = vqeSessions::CreateFirstAdministrator(*transaction, cStockplugAdministrator);
    }
    TprmRecentItem::Create(firm.Name, firm.Db.Host(), std::to_string(firm.Db.Port()), firm.Db.User(), "",
                           cStockplugAdministrator, "", false, false, false, false);
    EXPECT_EQ(stcClasses::stcAgent(), nullptr) << "before log-in";
    EXPECT_EQ(srvClasses::srvAgent(), nullptr);

    const auto start = [&](const std::string& vPicture, const std::function<void()>& vInside) {
        TStockplugSeen seen;
        vqusertest::TDialogDriver driver({vqusertest::TypeAndOK(cStockplugAdministrator, password)});
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* main = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
            if (main == nullptr || !main->Visible() || main->MenuBar()->Items().Count() == 0) return;
            timer.stop();
            seen.Shown = true;
            seen.StockAgent = stcClasses::stcAgent() != nullptr;
            seen.ServicesAgent = srvClasses::srvAgent() != nullptr;
            seen.RightToLeft = Application()->BiDiMode() == bdRightToLeft;
            StockplugSettle();
            seen.Picture = StockplugPicture(*main, vPicture);
            std::vector<TTBCustomItem*> entries;
            StockplugEntries(main->MenuBar()->Items(), entries);
            std::vector<std::string> names;
            for (TTBCustomItem* entry : entries)
                names.push_back(entry->Name());
            for (const std::string& name : names) {
                std::vector<TTBCustomItem*> now;
                StockplugEntries(main->MenuBar()->Items(), now);
                for (TTBCustomItem* entry : now) {
                    if (entry->Name() != name) continue;
                    auto* seed = dynamic_cast<TvqMunimentSeed*>(entry->TagObject());
                    if (seed == nullptr || (seed->MunData.Guid != "SaleBill" && seed->MunData.Guid != "BuyBill")) break;
                    seen.KindEntries.push_back(seed->MunData.Guid + ": " + entry->Caption());
                    // Opened as the user opens it: the entry's click.
                    try {
                        entry->Click();
                        StockplugSettle();
                    } catch (const std::exception& error) {
                        seen.Messages.push_back(std::string("raised: ") + error.what());
                    }
                    break;
                }
            }
            seen.Messages.insert(seen.Messages.end(), boxer.Boxer->Messages.begin(), boxer.Boxer->Messages.end());
            if (vInside) vInside();
            main->Close();
        });
        timer.start(20);
        TvqeAppInfo info;
        info.Title = "Velqor";
        info.AppGuid = "{3E6B1C2A-8F4D-4B7E-9A51-6D0C2F8B4E17}";
        info.AppID = 1;
        info.LogoName = "logo.png";
        EXPECT_EQ(RunVQE(info), 0);
        Application()->ProcessMessages();
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmEngines::Core()->Sessions()->Clear();
        return seen;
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
    EXPECT_EQ(vqetest::Scalar(*firm.Connect(), "select string_agg(\"MunGuid\", ',' order by \"MunID\") from "
                                               "\"Muniments\" where \"MunGuid\" in ('SaleBill', 'BuyBill')"),
              "SaleBill,BuyBill");
    // A kind the firm deletes stays deleted at the next log-in.
    vqetest::Exec(*firm.Connect(), "delete from \"Muniments\" where \"MunGuid\" = 'BuyBill'");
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
