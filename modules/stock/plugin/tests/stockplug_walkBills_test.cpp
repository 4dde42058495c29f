// The bill screen as a new user meets it: the client started on the firm
// database its first start makes, with every plug-in beside the program;
// the sale kind opened from the main window's menu shows the bill screen of
// that kind; pictured in
// Arabic (right to left) and in English (left to right).
// (After stockplug_test.cpp: this walk loads the plug-ins, which that file's
// first test must not find loaded.)
#include "modules/stock/stcClasses.h"
#include "modules/stock/stcDBForms.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMain.h"
#include "core/users/tests/vqUserPassTesting.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkToolbars.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* cBillsWalkAdministrator = "admin";

void BillsWalkSettle() {
    for (int i = 0; i < 5; ++i) {
        Application()->ProcessMessages();
        tkAppEvents::Idle();
    }
}

void BillsWalkEntries(TTBCustomItem& vItem, std::vector<TTBCustomItem*>& vEntries) {
    for (Integer i = 0; i < vItem.Count(); ++i) {
        TTBCustomItem* item = vItem.Items(i);
        auto* seed = dynamic_cast<TSeedItem*>(item->TagObject());
        if (item->Count() > 0 || (seed != nullptr && seed->SubMenu()))
            BillsWalkEntries(*item, vEntries);
        else if (seed != nullptr)
            vEntries.push_back(item);
    }
}

std::string BillsWalkPicture(TCustomForm& vForm, const std::string& vName) {
    const char* folder = std::getenv("KV_PNG_DIR");
    const std::string path =
        (folder != nullptr && *folder != '\0' ? std::string(folder) : std::string(".")) + "/" + vName + ".png";
    EXPECT_TRUE(vForm.Grab().save(QString::fromStdString(path))) << path;
    return path;
}

struct TBillsWalkSeen {
    bool Shown = false;
    bool Opened = false;
    bool RightToLeft = false;
    Integer Muniment = 0;
    std::string Picture;
    std::vector<std::string> Messages;
};

TEST(stockplugBillsWalk, TheSaleKindOpensTheBillScreenFromTheMenuInBothDirections) {
    KV_REQUIRE_PG();
    // One client start per process: the client's walk of stockplug_test.cpp
    // has started and stopped it here already (ctest runs each test alone).
    if (vqeSessions::AgentClasses().Find("TstcAgent") != nullptr)
        GTEST_SKIP() << "the client already ran in this process";
    tkForms::EnsureApplication();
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
        password = vqeSessions::CreateFirstAdministrator(*transaction, cBillsWalkAdministrator);
    }
    TprmRecentItem::Create(firm.Name, firm.Db.Host(), std::to_string(firm.Db.Port()), firm.Db.User(), "",
                           cBillsWalkAdministrator, "", false, false, false, false);

    const auto start = [&](const std::string& vPicture, const std::function<void()>& vInside) {
        TBillsWalkSeen seen;
        vqusertest::TDialogDriver driver({vqusertest::TypeAndOK(cBillsWalkAdministrator, password)});
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* main = dynamic_cast<TvqeMainForm*>(Application()->MainForm());
            if (main == nullptr || !main->Visible() || main->MenuBar()->Items().Count() == 0) return;
            timer.stop();
            seen.Shown = true;
            seen.RightToLeft = Application()->BiDiMode() == bdRightToLeft;
            BillsWalkSettle();
            std::vector<TTBCustomItem*> entries;
            BillsWalkEntries(main->MenuBar()->Items(), entries);
            for (TTBCustomItem* entry : entries) {
                auto* seed = dynamic_cast<TvqMunimentSeed*>(entry->TagObject());
                if (seed == nullptr || seed->MunData.Guid != "SaleBill") continue;
                try {
                    entry->Click();
                    BillsWalkSettle();
                } catch (const std::exception& error) {
                    seen.Messages.push_back(std::string("raised: ") + error.what());
                }
                break;
            }
            // The plug-in's screen, known here by its class name.
            TstcBilMunimentForm* bill = nullptr;
            for (Integer i = 0; i < Application()->FormCount(); ++i)
                if (auto* form = dynamic_cast<TstcBilMunimentForm*>(Application()->Forms(i));
                    form != nullptr && form->ClassName() == "TstockplugBillsForm")
                    bill = form;
            if (bill != nullptr) {
                seen.Opened = true;
                seen.Muniment = bill->Params() ? bill->Params()->GetParam("Muniment")->GetAsInteger() : 0;
                seen.Picture = BillsWalkPicture(*bill, vPicture);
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

    const TBillsWalkSeen arabic = start("stockplug-bill-rtl", [] {
        TprmCustomOption* language = prmEngines::OptionManager()->GetOption(vqeMain::sLanguageOption);
        ASSERT_NE(language, nullptr);
        language->SetValue("English");
        prmEngines::OptionManager()->Save("LocalGroup");
    });
    const std::string sale = vqetest::Scalar(*firm.Connect(), "select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'");
    ASSERT_TRUE(arabic.Shown);
    EXPECT_TRUE(arabic.RightToLeft);
    ASSERT_TRUE(arabic.Opened) << "the sale kind's entry opens the bill screen";
    EXPECT_EQ(std::to_string(arabic.Muniment), sale);
    EXPECT_EQ(arabic.Messages, std::vector<std::string>{});

    const TBillsWalkSeen english = start("stockplug-bill-ltr", nullptr);
    ASSERT_TRUE(english.Opened);
    EXPECT_FALSE(english.RightToLeft);
    EXPECT_EQ(english.Messages, std::vector<std::string>{});
    for (const std::string& picture : {arabic.Picture, english.Picture})
        EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull()) << picture;
}

} // namespace
