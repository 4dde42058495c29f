// The data-sync agent in the client as a new firm's first administrator
// meets it, in Arabic right to left and English left to right: the plug-in
// beside the program registers the agent (the test program registers none),
// the log-in opens it, and the user reaches it from the menu "تبادل البيانات".
// The reference data of a first sale typed into the stock cards (the
// material "101" at 115 with a 15 % output tax), an Aldelo point on
// 127.0.0.3 defined on its card (host, warehouse, accounts, sale kind);
// "تزامن" makes the point's database from the template shipped beside the
// program; the point's program then records a day of two orders in it, and
// "تزامن" with "تزامن العناصر فقط" unticked brings them in and posts them.
// psql reads the bill, its lines and its voucher back line by line against
// the day worked out by hand.

#include "modules/datasync/syncers/aldSyncUtils.h"
#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/plugin/aldPosesCard.h"
#include "modules/datasync/plugin/aldSync.h"
#include "modules/datasync/tests/aldStoreTesting.h"
#include "modules/datasync/plugin/tests/syncplugWalkScreens.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"

#include "base/db/kvcSQLite.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* cSmsHost = "127.0.0.3";

class TsyncplugMainStageWalkTest : public ::testing::TestWithParam<spwtest::TLanguageCase>,
                                   protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    spwtest::TScreen Shot(TCustomForm& vForm, const std::string& vName) {
        return spwtest::Shot(vForm, "syncplug-mainstage", vName, GetParam());
    }
    std::string PointDatabase() const { return Shares.File(cSmsHost) + "/aldelo/data.mdb"; }
    // What the point's own program writes: an order and its lines
    // "material:qnt:price:discount".
    static void Order(TkvcSQLiteConnection& vPoint, Integer vID, const std::string& vMoment, const std::string& vDue,
                      const std::string& vCashDiscount, const std::vector<std::string>& vLines) {
        vPoint.Execute("insert into OrderHeaders values (" + std::to_string(vID) + ", '" + vMoment + "', 0, 4, null, " +
                       vDue + ", " + vCashDiscount + ", null)");
        for (const std::string& line : vLines) {
            std::string values = line;
            for (char& c : values)
                if (c == ':') c = ',';
            vPoint.Execute("insert into OrderTransactions (OrderID, MenuItemID, Quantity, MenuItemUnitPrice, "
                           "DiscountAmountUsed) values (" +
                           std::to_string(vID) + ", " + values + ")");
        }
    }

    kvtest::TempDir Shares;
};

} // namespace

TEST_P(TsyncplugMainStageWalkTest, ThePluginsAgentPostsAnAldeloPointsDayMadeFromTheShippedTemplate) {
    const spwtest::TLanguageCase& c = GetParam();
    ASSERT_TRUE(std::filesystem::is_regular_file(aldSyncUtils::TemplateName()))
        << "the build ships the template beside the program";
    ASSERT_EQ(vqeSessions::AgentClasses().Find("TGuidasAgent"), nullptr)
        << "the test program registers no data-sync agent of its own";
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const TvqeAgentClass* registered = vqeSessions::AgentClasses().Find("TGuidasAgent");
    ASSERT_NE(registered, nullptr) << "the data-sync plug-in beside the program registers its agent";
    EXPECT_EQ(registered->Priority, 1500);
    aldSyncUtils::SetStoreRoot(Shares.Path().string());
    std::filesystem::create_directories(Shares.File(cSmsHost) + "/aldelo");

    const std::string day = rtl::FormatDateTime("yyyy-mm-dd", rtl::IncDay(rtl::DateOf(rtl::Now()), -1));
    std::vector<spwtest::TScreen> screens;
    std::string agentClass, menuCaption, made, runLog;
    Int64 point = 0, material = 0;
    Integer cash = 0, sales = 0;
    Int64 warehouse = 0;
    std::vector<Int64> listed;
    bool elementsTicked = false;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        if (TdasAgent* agent = dasClasses::dasAgent()) agentClass = agent->ClassName();
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), "Syncplug")) menuCaption = menu->Caption();
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        material = data.Material;
        sales = data.SalesAccount;
        warehouse = data.Warehouse;
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        cash = vqaClasses::SpeedInsertAccount(*accounts, "صندوق مطعم الملقا", "1102", 0, 0, false);
        ASSERT_NE(cash, 0);
        ASSERT_NE(vqaClasses::SpeedInsertAccount(*accounts, "فروقات مطعم الملقا", "4902", 0, 0, false), 0);
        const std::string saleKind = rtl::Trim(Psql("select \"MunName\" from \"Muniments\" where \"MunGuid\" = "
                                                    "'SaleBill' order by \"MunID\" limit 1"));
        ASSERT_FALSE(saleKind.empty()) << "the new firm's sale kind";

        // The point on its card: name, host, warehouse, accounts, sale kind.
        TprmDBForm* card = stpwtest::OpenCard(main, "aldPosesCard", "TaldPosesCardForm");
        ASSERT_NE(card, nullptr) << "the Aldelo points card opened from the menu";
        stpwtest::NewCard(*card, "مطعم الملقا");
        stpwtest::TypeInto(*card, "HostEdit", cSmsHost);
        stpwtest::ChooseIn(*card, "WarehouseEdit", "المستودع الرئيسي");
        stpwtest::ChooseIn(*card, "AccCashEdit", "صندوق مطعم الملقا");
        stpwtest::ChooseIn(*card, "AccDiffEdit", "فروقات مطعم الملقا");
        stpwtest::ChooseIn(*card, "AccSaleEdit", "صندوق مطعم الملقا");
        stpwtest::ChooseIn(*card, "SaleMunimentEdit", saleKind);
        ASSERT_TRUE(stpwtest::SaveCard(*card)) << "the point saved";
        point = card->ID();
        screens.push_back(Shot(*card, "card"));
        stpwtest::CloseCard(*card);

        // The sync screen: its first run makes the point's database from the template.
        auto* sync = dynamic_cast<TaldSyncForm*>(vqetest::OpenScreen(main, "aldSync", "TaldSyncForm"));
        ASSERT_NE(sync, nullptr) << "the Aldelo sync screen opened from the menu";
        for (Integer row = 0; row < sync->DataGrid.RowCount(); ++row)
            listed.push_back(sync->DataGrid.Columns()->GetRowsTag(row));
        elementsTicked = sync->SyncElementsChk.Checked();
        screens.push_back(Shot(*sync, "sync"));
        TToolLink* syncLink = spwtest::Link(*sync, "تزامن");
        ASSERT_NE(syncLink, nullptr);
        const size_t logged = vqetest::LogSize();
        vqetest::ClickOn(*syncLink);
        vqetest::WalkSettle();
        ASSERT_TRUE(std::filesystem::exists(PointDatabase())) << vqetest::LogFrom(logged);
        {
            // The point's program records yesterday's two orders in the database it was given:
            // 2 at 115.00, and 1 at 115.00 less 15.00 on its line.
            std::unique_ptr<TkvcSQLiteConnection> store = rtl::New<TkvcSQLiteConnection>();
            store->SetResource(PointDatabase());
            store->SetAutoCreate(false);
            store->Connect();
            made = aldtest::StoreText(*store, "select count(*) || '|' || (select count(*) from OrderHeaders) from "
                                              "sqlite_master where type = 'table'");
            const std::string m = std::to_string(material);
            Order(*store, 31, day + " 13:00:00", "264.5", "0", {m + ":2:115:0"});
            Order(*store, 32, day + " 21:30:00", "115", "0", {m + ":1:115:15"});
        }
        sync->SyncElementsChk.SetChecked(false);
        try {
            vqetest::ClickOn(*syncLink);
        } catch (const std::exception& e) {
            // The client would show it; the walk goes on to say what the run left.
            ADD_FAILURE() << "the run raised: " << e.what();
        }
        vqetest::WalkSettle();
        runLog = vqetest::LogFrom(logged);
        screens.push_back(Shot(*sync, "synced"));
        sync->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(agentClass, "TGuidasAgent") << "the session's data-sync agent is the plug-in's";
    EXPECT_EQ(menuCaption, prmLangs::_("تبادل البيانات"));
    EXPECT_EQ(listed, std::vector<Int64>{point});
    EXPECT_TRUE(elementsTicked) << "a first run sends the master data only";
    EXPECT_EQ(made, "12|0") << "the template's twelve tables, no order in them";
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"AdbRefID\", \"AdbDate\"::date, \"AdbDue\", \"AdbDiscount\"), "
                   "' ' order by \"AdbRefID\") from \"AldBills\""),
              "31|" + day + "|264.5000|0.0000 32|" + day + "|115.0000|0.0000\n")
        << runLog;

    // The day: 3 of the material for 230.00 + 100.00 = 330.00, 110.00 each
    // before the tax.
    const std::string bill = rtl::Trim(Psql("select \"AdbBill\" from \"AldBills\" where \"AdbRefID\" = 31"));
    ASSERT_FALSE(bill.empty()) << runLog;
    EXPECT_EQ(Psql("select \"AdbBill\" from \"AldBills\" where \"AdbRefID\" = 32"), bill + "\n") << "one bill a day";
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    // The posting takes the point's net prices as they stand, without a tax
    // of the material's class: 330.00 on the point's bills account, its cash.
    EXPECT_EQ(Psql("select \"BilDate\"::date, \"BilAccount\", \"BilWarehouse\", \"BilDiscount\", \"BilCurCredit\", "
                   "\"BilCurDebit\" from \"Bills\" where \"BilID\" = " +
                   bill),
              day + "|" + n(cash) + "|" + n(warehouse) + "|0.0000|330.0000|0.0000\n");
    EXPECT_EQ(Psql("select \"BtmElement\", \"BtmCredit\", \"BtmPrice\", \"BtmTax\", \"BtmCurTotal\" from \"BilItems\" "
                   "where \"BtmMaster\" = " +
                   bill + " order by \"BtmNumber\""),
              n(material) + "|3.0000|110|0.0000|-330.0000\n")
        << "one line of the material, going out";
    EXPECT_EQ(Psql("select i.\"ItmAccount\", i.\"ItmDebit\", i.\"ItmCredit\" from \"VouItems\" i join \"Vouchers\" v on "
                   "v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = (select \"BilMuniment\" from \"Bills\" where "
                   "\"BilID\" = " +
                   bill + ") and v.\"VouRefID\" = " + bill +
                   " order by i.\"ItmAccount\", i.\"ItmDebit\", i.\"ItmCredit\""),
              n(sales) + "|0|330\n" + n(cash) + "|330|0\n")
        << "the sales account made before the point's cash";
    EXPECT_EQ(Psql("select count(*) from \"Vouchers\" where \"VouRefID\" = " + bill), "1\n") << "one voucher";
    spwtest::ExpectScreensShown(screens, c);
}

INSTANTIATE_TEST_SUITE_P(Languages, TsyncplugMainStageWalkTest, spwtest::Languages(), spwtest::LanguageName);
