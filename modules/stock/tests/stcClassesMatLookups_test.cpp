// The material look-ups, the serial look-up, the information panel and the
// quick creation of a material, on a firm database of the test PostgreSQL.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

namespace {

// Service 60 and material 4 lie in warehouses 101 and 102; material 3 in
// 101 alone. Material 20 is a group of class 4 with two unit rows.
class stcMatLookupsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Run("select setval('SeqElmID', 1000)");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (1, 'قطعة'), (2, 'كرتون')");
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"MatClass\") values (20, "
            "'أغذية', 'abc', true, 4)");
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
            "values (20, 0, 1, 1, true), (20, 1, 2, 12, false)");
        Run("insert into \"Bills\" (\"BilID\", \"BilDate\") values (901, '2024-03-02'), (902, '2024-03-03')");
        Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmDate\", \"BtmWarehouse\", \"BtmElement\", "
            "\"BtmDebit\", \"BtmCredit\") values (901, 0, '2024-03-02', 102, 4, 5, 0), (902, 0, '2024-03-03', 101, 4, "
            "0, 2)");
        Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (901, 0, "
            "0, 'sn-77'), (902, 0, 0, 'sn-77'), (900, 1, 0, 'Sn-88')");
    }
};

} // namespace

TEST_F(stcMatLookupsTest, SerialsAreFoundInLowerOrUpperCaseAndTheNewestLineWins) {
    TMatSerialInfo serial;
    ASSERT_TRUE(serial.Lookup(*Agent, "SN-77"));
    EXPECT_EQ(serial.ElmID, 4);
    EXPECT_EQ(serial.ClassID, 5);
    EXPECT_EQ(serial.MatInfo().IsSerial, true);
    // Stored in mixed case: typed in any case it is not found.
    EXPECT_FALSE(serial.Lookup(*Agent, "SN-88"));
    EXPECT_EQ(serial.ElmID, 0);
    EXPECT_FALSE(serial.Lookup(*Agent, ""));
}

TEST_F(stcMatLookupsTest, AnswersSingleQuestions) {
    EXPECT_EQ(stcClasses::LookupMatCodeID(*Agent, "abc"), 20);
    EXPECT_EQ(stcClasses::LookupMatCodeID(*Agent, "ABC"), 0);
    EXPECT_EQ(stcClasses::LookupMatCodeID(*Agent, "' or ''='"), 0);
    EXPECT_TRUE(stcClasses::LookupMatIsBook(*Agent, 20));
    EXPECT_FALSE(stcClasses::LookupMatIsBook(*Agent, 0));
    EXPECT_FALSE(stcClasses::LookupMatIsService(*Agent, 4));
    EXPECT_TRUE(stcClasses::LookupMatIsService(*Agent, 60)) << "a service is a row of its own table";
    EXPECT_FALSE(stcClasses::LookupMatIsService(*Agent, 0));
    EXPECT_FALSE(stcClasses::LookupMatIsService(*Agent, 999'999)) << "no element of that id";
    EXPECT_EQ(stcClasses::LookupMatParent(*Agent, 4), 0);
    EXPECT_EQ(stcClasses::LookupMatInfo(*Agent, std::string("unknown")).ID, 0);
}

TEST_F(stcMatLookupsTest, SpeedInsertCopiesTheParentsUnits) {
    const Integer child = stcClasses::SpeedInsertMaterial(*Agent, "معلبات", 20);
    ASSERT_NE(child, 0);
    EXPECT_EQ(Sql("select string_agg(\"MtuUnity\" || 'x' || trim_scale(\"MtuExchange\"), ',' order by \"MtuNumber\") "
                  "from \"MatUnits\" where \"MtuElement\" = " + std::to_string(child)),
              "1x1,2x12");
    EXPECT_EQ(Sql("select \"MatClass\" || '|' || \"ElmParent\" from \"Materials\" where \"ElmID\" = " +
                  std::to_string(child)),
              "4|20");
    const Integer alone = stcClasses::SpeedInsertMaterial(*Agent, "وحيد", 0);
    EXPECT_EQ(Sql("select count(*) from \"MatUnits\" where \"MtuElement\" = " + std::to_string(alone)), "0");
    EXPECT_EQ(stcClasses::SpeedInsertMaterial(*Agent, "", 20), 0);
}

TEST_F(stcMatLookupsTest, ThePanelShowsBalancesOfMaterialsOnly) {
    TInfoProvider* provider = InfoProviders().Find("Materials");
    ASSERT_NE(provider, nullptr);
    const auto names = [](const TInfoItems& vItems) {
        std::string text;
        for (Integer i = 0; i < vItems.Count(); ++i)
            text += vItems.Items(i).Name + "=" + vItems.Items(i).Value + ";";
        return text;
    };
    TManagedParams params;
    std::unique_ptr<TInfoItems> fridge = provider->FillInfo("4", params);
    const std::string text = names(*fridge);
    // Two warehouses: the total (13) and each warehouse's balance.
    EXPECT_NE(text.find("المستودع الرئيسي=8"), std::string::npos) << text;
    EXPECT_NE(text.find("مستودع الفرع=5"), std::string::npos) << text;
    std::unique_ptr<TInfoItems> sugar = provider->FillInfo("3", params);
    EXPECT_EQ(names(*sugar).find("المستودع الرئيسي"), std::string::npos) << names(*sugar);
    std::unique_ptr<TInfoItems> service = provider->FillInfo("60", params);
    EXPECT_EQ(names(*service).find(prmLangs::_("Balance")), std::string::npos) << names(*service);
}

TEST_F(stcMatLookupsTest, ShowMatInfoNeverBroadcastsInline) {
    struct TListener : IEventer {
        void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& /*Params*/,
                          bool& /*Handled*/) override {
            if (EventName == "evntShowInfo" || EventName == "evntShowImages") Events.push_back(EventName);
        }
        std::vector<std::string> Events;
    };
    // What an earlier test left queued (a screen's own ShowMatInfo) is
    // broadcast before the listener hears anything.
    while (rtl::ProcessPending()) {
    }
    auto listener = std::make_shared<TListener>();
    prmEngines::Eventer()->Add(listener);
    stcClasses::ShowMatInfo(4, Currency(2));
    EXPECT_TRUE(listener->Events.empty());
    while (rtl::ProcessPending()) {
    }
    prmEngines::Eventer()->Remove(listener.get());
    EXPECT_EQ(listener->Events, (std::vector<std::string>{"evntShowInfo", "evntShowImages"}));
}
