// A sale sent to its customer's phones as the client prints it, in this
// process: the firm database the client's first start makes, the reference
// data typed into the stock menu's cards, a phone descriptor typed into the
// descriptors card, a customer whose account holds two phones, the firm's SMS
// template and its gateway the loopback peer
// ../tests/stcFilerPeer.py. The sale kind sends itself ("AutoSend") in a
// design the firm has not stored ("A4"), so the bill print the stock plug-in
// registers prints the design shipped for the client's direction. The bill is
// typed and saved on its screen and locked by the screen's lock command,
// which sends it: the peer receives one PDF per phone, named by the number
// the kind's counter gave the bill (pdftotext reads its material, total and
// customer back), and psql reads the uploads and that number. Arabic (right to left) and English
// (left to right); each language starts the client again in this process.
#include "modules/stock/plugin/tests/stockplugDescriptorsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/stcClasses.h"
#include "modules/stock/stcClassesKinds.h"
#include "modules/stock/stcDBForms.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/commons/kvDON.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TSndCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    const char* Suffix;
};

class TstockplugSendWalkTest : public ::testing::TestWithParam<TSndCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        for (const char* tool : {"python3", "pdftotext"})
            if (!kvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
        StartStockplugWalk();
        if (HasFatalFailure()) return;
        Saved = std::make_unique<kvtest::ScopedEnvironment>("STC_FILER_SAVE", Dir.Path().string());
        Peer = std::make_unique<prmwebtest::TWebPeer>("../tests/stcFilerPeer.py");
        ASSERT_TRUE(Peer->Started());
    }
    void TearDown() override {
        EndStockplugWalk();
        Peer.reset();
        Saved.reset();
    }
    // The next vCount uploads the peer received, as their JSON bodies (the
    // peer's record is read in order; fewer when it ends).
    std::vector<std::unique_ptr<TDON_Value>> Posts(size_t vCount) {
        std::vector<std::unique_ptr<TDON_Value>> posts;
        while (posts.size() < vCount) {
            std::unique_ptr<TDON_Value> request = Peer->NextRequest();
            if (request == nullptr) break;
            if (request->FindItem("method")->ToString() == "POST")
                posts.push_back(kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {}));
        }
        return posts;
    }

    kvtest::TempDir Dir;
    std::unique_ptr<kvtest::ScopedEnvironment> Saved;
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
};

TEST_P(TstockplugSendWalkTest, ALockedSaleGoesToTheCustomersPhonesAsTheBillTheClientPrints) {
    const TSndCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    Integer customer = 0;
    Int64 bill = 0;
    std::vector<std::string> shownTexts;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة الندى", "1202", 0, 0, false);
        ASSERT_NE(customer, 0);
        // The customer's phones: a phone descriptor of accounts typed into the
        // descriptors card, and the text sent with the bill.
        const Int64 phones = stpwtest::TypeDescriptor(main, "الجوال", "Text.Phone", {"Accounts"});
        ASSERT_NE(phones, 0);
        vqetest::Exec(*Admin, "update \"Accounts\" set \"AccIsContact\" = true where \"ElmID\" = " +
                                  std::to_string(customer));
        for (const auto& [number, phone] : {std::pair{0, "0551234567"}, std::pair{1, "0557654321"}})
            vqetest::Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", "
                                  "\"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, " +
                                      std::to_string(customer) + ", " + std::to_string(number) + ", " +
                                      std::to_string(phones) + ", '" + phone + "')");
        vqetest::Exec(*Admin, "insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\") values "
                              "(1, 'فاتورة', 'فاتورتكم %MunNumber% على %Number%')");
        TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        TvqFilerClient gateway;
        gateway.Host = "http://127.0.0.1:" + Peer->Port();
        gateway.User = "firm";
        gateway.Pass = "gw-sécret";
        gateway.LocalCode = "966";
        session->GetTransaction()->Start();
        gateway.Save(*session->GetTransaction());
        session->GetTransaction()->Commit();

        const Integer saleID = std::stoi(Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'"));
        TstcBaseBillMuniment* kind = stpwtest::PrepareSaleKind(saleID, static_cast<Integer>(data.Retail),
                                                               data.TaxAccount);
        ASSERT_NE(kind, nullptr);
        kind->SetSendReport("A4");
        kind->SetSendSMSTemplate(1);
        kind->SetAutoSend(true);
        kind->SetSupportLock(true);
        kind->Save();
        kind = dynamic_cast<TstcBaseBillMuniment*>(session->Muniments().GetMunItem(saleID));
        ASSERT_NE(kind, nullptr);
        ASSERT_TRUE(kind->AutoSend() && kind->UseLock());

        TstcBilMunimentForm* form = stpwtest::TypeSale(main, customer, "101", "2", data.Warehouse);
        ASSERT_NE(form, nullptr) << ::testing::PrintToString(Boxer.Boxer->Messages);
        bill = form->ID();
        EXPECT_EQ(Sql("select count(*) from \"Uploads\""), "0") << "an unlocked bill is not sent";
        // The screen's lock command sends the locked bill.
        form->LockJournalClick();
        vqetest::WalkSettle();
        shownTexts = Boxer.Boxer->Messages;
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(shownTexts, std::vector<std::string>{prmLangs::_(vqeDBCtrls::LockConfirmText)})
        << "the lock's question alone was asked";
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    const std::string number = Sql("select \"BilMunNumber\" from \"Bills\" where \"BilID\" = " + id);
    EXPECT_EQ(number, "1") << "the first sale of the new firm is its kind's first";

    EXPECT_EQ(Psql("select \"UpsCode\", \"UpsIsError\", \"UpsKey\", \"UpsGuid\", \"UpsID\" = " + id +
                   " from \"Uploads\" order by \"UpsCode\""),
              "0551234567|f|k-1|Bills|t\n0557654321|f|k-2|Bills|t\n");
    // The peer's record is read only when it holds the two uploads (it waits for more otherwise).
    ASSERT_EQ(Sql("select count(*) from \"Uploads\" where not \"UpsIsError\""), "2");
    const std::vector<std::unique_ptr<TDON_Value>> posts = Posts(2);
    ASSERT_EQ(posts.size(), 2u) << "one upload for each phone";
    for (const auto& post : posts) {
        EXPECT_EQ(post->FindItem("name")->ToString(), "bill_" + number + ".pdf");
        const std::string file = post->FindItem("file")->ToString();
        int status = 0;
        const std::string text = QString::fromStdString(kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status))
                                     .normalized(QString::NormalizationForm_KC)
                                     .toStdString();
        EXPECT_EQ(status, 0) << text;
        for (const std::string& word : {std::string("أرز بسمتي"), std::string("264.5"), std::string("مؤسسة الندى")})
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugSendWalkTest,
                         ::testing::Values(TSndCase{"", "rtl"}, TSndCase{"English", "ltr"}),
                         [](const ::testing::TestParamInfo<TSndCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
