// The web orders' main road in the client as a new user meets it, in this
// process: the firm database its first start makes, the client's whole
// start-up with every plug-in beside the program (stock, orders, store ...),
// the log-in dialog and the main window in the language of the local option.
// The reference data is typed into the stock menu's cards (a material of
// barcode 6281000000019 at 115, 15 % VAT) and the first sale kind given its
// price list and tax account. The store's site is written as its editor keeps
// it and the web user linked to the customer's account as the web users'
// screen links it (neither screen is built yet). Then the web shop writes a
// buyer and two new orders into the firm database from its own process
// (tests/stfWebShopPeer.py through psql). "تزامن الطلبيات" is opened from the
// "المتجر الالكتروني" menu; both orders are listed, newest first; the older
// one is accepted by its side link, which asks first; with "المزامنه" ticked
// its row's indicator opens its sale bill. psql reads the bill, its lines and
// the orders back. The screen is pictured in Arabic (right to left) and
// English (left to right).
#include "modules/store/plugin/webSyncOrders.h"
#include "modules/store/stfAgent.h"
#include "modules/store/stfClasses.h"
#include "modules/store/stfWebPays.h"

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugSaleTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/forms/stcDBForms.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TSowCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Caption; // the screen's title in that language: its menu entry's
};

constexpr Int64 kFirstOrder = 8100000001;
constexpr Integer kBuyer = 50;
constexpr Integer kSite = 7;
constexpr const char* kBarcode = "6281000000019";

// Answers yes to every question and keeps it; what else the client shows
// goes on to the walk's recording boxer.
class TYesBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        return mrYes;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Messages;
};

class TstuffsOrdersWalkTest : public ::testing::TestWithParam<TSowCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The web shop's peer, run as its own process on the firm database.
    void Shop(const std::vector<std::string>& vArgs) {
        std::vector<std::string> command = {"/usr/bin/python3",
                                            kvtest::SourcePath("plugin/tests/stfWebShopPeer.py"),
                                            "--host",
                                            Firm.Db.Host(),
                                            "--port",
                                            std::to_string(Firm.Db.Port()),
                                            "--user",
                                            Firm.Db.User(),
                                            "--db",
                                            Firm.Name};
        command.insert(command.end(), vArgs.begin(), vArgs.end());
        int status = 0;
        const std::string out = kvtest::RunTool(command, status);
        ASSERT_EQ(status, 0) << out;
    }
    static std::string Listed(TwebSyncOrdersForm& vForm) {
        std::string ids;
        for (Integer row = 0; row < vForm.WebOrdersGrid.RowCount(); ++row)
            ids += (ids.empty() ? "" : " ") + std::to_string(vForm.WebOrdersGrid.Columns()->GetRowsTag(row));
        return ids;
    }
    // The shown link of that caption, in the shown language.
    static TToolLink* ShownLink(TwebSyncOrdersForm& vForm, const std::string& vCaption) {
        const std::string shown = prmLangs::_(vCaption);
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == shown)
                return link;
        return nullptr;
    }
    // Texts the screen shows that are message keys, not words.
    static std::vector<std::string> ShownKeys(TwebSyncOrdersForm& vForm) {
        std::vector<std::string> keys;
        const auto check = [&keys](const std::string& vText) {
            if (vText.rfind("msg", 0) == 0 || vText.find("->") != std::string::npos) keys.push_back(vText);
        };
        for (TControl* control : vForm.Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control)) check(link->Caption());
            if (auto* label = dynamic_cast<TTBXLabel*>(control)) check(label->Caption());
        }
        for (TprmLabelControl* sheet : {&vForm.InfoControl, &vForm.WordInfoControl})
            for (Integer i = 0; i < sheet->Items().Count(); ++i)
                check(sheet->Items().Items(i)->LabelText());
        check(vForm.Caption());
        return keys;
    }
};

TEST_P(TstuffsOrdersWalkTest, TwoShopOrdersAreListedOneIsAcceptedAndItsRowOpensItsSaleBill) {
    const TSowCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const std::string first = std::to_string(kFirstOrder), second = std::to_string(kFirstOrder + 1);
    stpwtest::TFirstSaleData data;
    Integer customer = 0;
    std::string listed, listedAfter, journal, picture, caption;
    std::vector<std::string> asked, keys;
    bool formRightToLeft = !c.RightToLeft, acceptOffered = false, rejectOffered = false;
    Int64 openedBill = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "هدى العتيبي – متجر", "1203", 0, 0, false);
        ASSERT_NE(customer, 0);
        const Integer saleKind =
            std::stoi(Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'"));
        ASSERT_NE(stpwtest::PrepareSaleKind(saleKind, static_cast<Integer>(data.Retail), data.TaxAccount), nullptr);

        // The site as its editor keeps it: its name, its sale kind and no
        // payment kind (the door payment is paid to the courier).
        const std::unique_ptr<TwebSitesData> site = rtl::New<TwebSitesData>();
        site->SetName("متجر هدى");
        site->SetSaleMuniment(saleKind);
        vqetest::Exec(*Admin, "insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\") values (" +
            std::to_string(kSite) + ", 'متجر هدى', 'HUDA', " + prmSQL::SQLStr(site->JSONString()).str() + ")");

        // The shop: a buyer registers and orders twice.
        Shop({"user", std::to_string(kBuyer), "huda@example.com", "هدى"});
        const std::string cur = std::to_string(data.Currency), warehouse = std::to_string(data.Warehouse);
        const std::string material = std::to_string(data.Material);
        Shop({"order", first, std::to_string(kSite), std::to_string(kBuyer), "1", cur, "1", warehouse,
              stfClasses::GuidOnDoorWepPayment, "الدفع عند الاستلام",
              std::string(kBarcode) + ":" + material + ":2:115:مغلف هدية"});
        Shop({"order", second, std::to_string(kSite), std::to_string(kBuyer), "1", cur, "1", warehouse,
              stfClasses::GuidOnDoorWepPayment, "الدفع عند الاستلام", std::string(kBarcode) + ":" + material + ":1:115"});
        // The buyer's account, as the web users' screen links it.
        TstfAgent* store = stfClasses::stfAgent();
        ASSERT_NE(store, nullptr) << "the store plug-in's agent opened with the session";
        store->UpdateWebUserAccount(kBuyer, customer);

        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "webSyncOrders");
        ASSERT_NE(entry, nullptr) << "\"تزامن الطلبيات\" on the main window's menu";
        entry->Click();
        TwebSyncOrdersForm* form = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((form = vqetest::WalkShown<TwebSyncOrdersForm>()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        ASSERT_NE(form, nullptr) << "the entry opened the orders' screen";
        formRightToLeft = form->UseRightToLeftAlignment();
        caption = form->Caption();
        listed = Listed(*form);
        picture = stpwtest::Picture(*form, std::string("stuffs-orders-") + c.Suffix);
        keys = ShownKeys(*form);

        // The older order, picked in the list, accepted by its link.
        form->WebOrdersGrid.SetCurRow(1);
        vqetest::WalkSettle();
        ASSERT_EQ(form->WebOrder().ID, kFirstOrder);
        rejectOffered = ShownLink(*form, "رفض الطلب") != nullptr;
        TToolLink* accept = ShownLink(*form, "قبول الطلب");
        acceptOffered = accept != nullptr;
        ASSERT_NE(accept, nullptr);
        const auto yes = std::make_shared<TYesBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(yes);
        accept->Click();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        asked = yes->Messages;
        listedAfter = Listed(*form);

        // The billed order's row opens its sale bill.
        form->SyncedChk.SetChecked(true);
        vqetest::WalkSettle();
        Integer billedRow = -1;
        for (Integer row = 0; row < form->WebOrdersGrid.RowCount(); ++row)
            if (form->WebOrdersGrid.Columns()->GetRowsTag(row) == kFirstOrder) billedRow = row;
        ASSERT_GE(billedRow, 0);
        journal = std::to_string(form->WebOrdersGrid.Columns()->GetRowsNumber(billedRow));
        form->WebOrdersGridClickRowIndicator(billedRow);
        TstcBilMunimentForm* bill = nullptr;
        waiting.restart();
        while ((bill = stpwtest::BillScreen()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        ASSERT_NE(bill, nullptr) << "the row's indicator opened the sale bill";
        waiting.restart();
        while (bill->ID() == 0 && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        openedBill = bill->ID();
        vqetest::WalkSettle();
        (void)stpwtest::Picture(*bill, std::string("stuffs-orders-bill-") + c.Suffix);
        bill->Close();
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(listed, second + " " + first) << "both new orders, newest first";
    EXPECT_EQ(keys, std::vector<std::string>{}) << "no message key on the screen";
    EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull()) << picture;
    EXPECT_TRUE(acceptOffered);
    EXPECT_TRUE(rejectOffered) << "a new order may be rejected";
    EXPECT_EQ(asked, std::vector<std::string>{prmLangs::_("syncplug->msgAcceptOrder")}) << "accepting asks first";
    EXPECT_EQ(listedAfter, second) << "the billed order leaves the list";
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no other message was shown";

    EXPECT_EQ(Psql("select \"WordID\", \"WordState\", \"WordJournal\" is not null, \"WordIsSynced\" from "
                   "\"WebOrders\" order by \"WordID\""),
              first + "|2|t|t\n" + second + "|1|f|f\n");
    ASSERT_NE(journal, "0");
    const std::string billID = Psql("select \"BilID\" from \"Bills\" where \"BilJournal\" = " + journal);
    EXPECT_EQ(billID, std::to_string(openedBill) + "\n") << "the bill the row opened is the order's";
    EXPECT_EQ(Psql("select \"BilAccount\", \"BilWarehouse\", \"BilCurCredit\" from \"Bills\" where \"BilJournal\" = " +
                   journal),
              std::to_string(customer) + "|" + std::to_string(data.Warehouse) + "|264.5000\n")
        << "2 x 115 and 15 % VAT, to the buyer's account";
    EXPECT_EQ(Psql("select \"BtmElement\", \"BtmCredit\", \"BtmPrice\" from \"BilItems\" i join \"Bills\" b on "
                   "b.\"BilID\" = i.\"BtmMaster\" where b.\"BilJournal\" = " +
                   journal),
              std::to_string(data.Material) + "|2.0000|115\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstuffsOrdersWalkTest,
                         ::testing::Values(TSowCase{"", true, "rtl", "تزامن الطلبيات"},
                                           TSowCase{"English", false, "ltr", "Synchronise orders"}),
                         [](const ::testing::TestParamInfo<TSowCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
