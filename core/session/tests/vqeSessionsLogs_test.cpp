// The session's application log, bonds, activities, uploads and inbound
// documents on a firm database of the test PostgreSQL.
#include "core/session/vqeSessions.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvDON.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::TFirmDatabase;

void Exec(TkvcSQLConnection& Connection, const std::string& SQL) {
    prmDB::TRExecute(Connection, [&](TkvcSQLCommand& Command) {
        Command.SetSQLText(SQL);
        (void)Command.Execute(false);
    });
}

// A firm database with its administrator logged in on Session.
class TvqeSessionLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
        {
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, "مدير الحسابات", "Pa$$w0rd");
        }
        Session = rtl::New<TvqeSession>();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Firm.Name));
        params->AddValue("DBHost", TValue::From(Firm.Db.Host()));
        params->AddValue("DBPort", TValue::From(std::to_string(Firm.Db.Port())));
        params->AddValue("DBUserName", TValue::From(Firm.Db.User()));
        params->AddValue("UserName", TValue::From(std::string("مدير الحسابات")));
        params->AddValue("Password", TValue::From(std::string("Pa$$w0rd")));
        ASSERT_TRUE(Session->Connect(params));
    }
    void TearDown() override {
        if (Session != nullptr && Session->GetDB() != nullptr && Session->GetDB()->Connected())
            (void)Session->Disconnect();
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }
    static void SetLogDBActions(bool On) {
        prmEngines::OptionManager()->GetOption("aoptLogDBActions")->SetValue(On ? "True" : "False");
    }

    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
};

constexpr Int64 BigID = 9007199254740993LL; // past a double's exact range

TEST_F(TvqeSessionLogsTest, DatabaseActionsAreLoggedOnlyWithTheFirmOptionANameAndAnOpenConnection) {
    SetLogDBActions(false);
    Session->AppLogsDB("Bills", "Post", 7, {"BilNumber"}, {Variant(Integer(7))});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "0");

    SetLogDBActions(true);
    Session->AppLogsDB("", "Post", 7, {"BilNumber"}, {Variant(Integer(7))});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "0");

    Session->AppLogsDB("فواتير المبيعات", "Drop", BigID, {"BilNumber", "BilNote", "BilPaid"},
                       {Variant(Int64(BigID)), Variant(std::string("ملاحظة \"مقتبسة\"")), Variant(true)});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "1");
    EXPECT_EQ(Sql("select \"AplgGuid\" || '|' || \"AplgName\" || '|' || \"AplgText\" || '|' || \"AplgRefID\" "
                  "from \"AppLogs\""),
              "DBAction|فواتير المبيعات|Drop|" + std::to_string(BigID));
    EXPECT_EQ(Sql("select ((\"AplgParams\"::jsonb)->>'BilNumber') || '|' || ((\"AplgParams\"::jsonb)->>'BilNote') || "
                  "'|' || ((\"AplgParams\"::jsonb)->>'BilPaid') from \"AppLogs\""),
              std::to_string(BigID) + "|ملاحظة \"مقتبسة\"|true");
    EXPECT_EQ(Sql("select \"AplgSession\" = " + std::to_string(Session->GetLoginUser()->SessionID) +
                  " and \"AplgCreateDate\" is not null from \"AppLogs\""),
              "t");

    // Without keys the row carries no params.
    Session->AppLogsDB("Bills", "Post", 8);
    EXPECT_EQ(Sql("select \"AplgParams\" from \"AppLogs\" where \"AplgRefID\" = 8"), "<null>");

    ASSERT_TRUE(Session->Disconnect());
    Session->AppLogsDB("Bills", "Post", 9, {"k"}, {Variant(Integer(1))});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "2");
    SetLogDBActions(false);
}

TEST_F(TvqeSessionLogsTest, EveryPrintIsCountedPerKindAndRecord) {
    EXPECT_EQ(Session->ReportPrintCount("فاتورة", BigID), 0);
    Session->LogReportPrinted("فاتورة", BigID);
    Session->LogReportPrinted("فاتورة", BigID);
    Session->LogReportPrinted("فاتورة", 0); // no record: nothing
    Session->LogReportPrinted("سند", BigID);
    EXPECT_EQ(Session->ReportPrintCount("فاتورة", BigID), 2);
    EXPECT_EQ(Session->ReportPrintCount("سند", BigID), 1);
    EXPECT_EQ(Session->ReportPrintCount("فاتورة", 1), 0);
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgGuid\" = 'PrintReport'"), "3");
    // The application log itself is written whatever the firm option says.
    SetLogDBActions(false);
    Session->AppLogs("Mail", "sent", "to 'x'", 0, 0, "a'b");
    EXPECT_EQ(Sql("select \"AplgRefUID\" || \"AplgText\" from \"AppLogs\" where \"AplgGuid\" = 'Mail'"), "a'bto 'x'");
}

TEST_F(TvqeSessionLogsTest, ABondKeepsOneRowPerKeyAndParsesOnlyObjects) {
    Session->WriteBond("SFDA", "Bills", BigID, "{\"first\":1}");
    Session->WriteBond("SFDA", "Bills", BigID, "{\"رقم\":\"٤٢\"}");
    EXPECT_EQ(Sql("select count(*) from \"Bonds\""), "1");
    EXPECT_EQ(Session->ReadBond("SFDA", "Bills", BigID), "{\"رقم\":\"٤٢\"}");
    EXPECT_EQ(Session->ReadBond("SFDA", "Bills", 1), "");
    Session->WriteBond("SFDA", "Bills", 2, "[1,2]");
    Session->WriteBond("SFDA", "Bills", 3, "not json");
    Session->WriteBond("SFDA", "Bills'", 4, "{}");

    TvqeBonds bonds(*Session);
    ASSERT_EQ(bonds.Load("SFDA", "Bills"), 3);
    EXPECT_EQ(bonds.Items(0).ID, 2);
    EXPECT_EQ(bonds.Find(2)->JsonData(), nullptr);
    EXPECT_EQ(bonds.Find(3)->JsonData(), nullptr);
    ASSERT_NE(bonds.Find(BigID)->JsonData(), nullptr);
    EXPECT_EQ(bonds.Find(BigID)->JsonData()->FindItem("رقم")->ToString(), "٤٢");
    EXPECT_EQ(bonds.Find(BigID)->Guid, "SFDA");
    ASSERT_EQ(bonds.Load("SFDA", "Bills", {3, BigID, 99}), 2);
    EXPECT_EQ(bonds.Find(2), nullptr);
    ASSERT_EQ(bonds.Load("SFDA", "Bills'"), 1);

    Session->DeleteBond("SFDA", "Bills", 3);
    EXPECT_EQ(Session->ReadBond("SFDA", "Bills", 3), "");
    Session->DeleteBond("SFDA", "Bills");
    EXPECT_EQ(Sql("select string_agg(\"BndName\", ',') from \"Bonds\""), "Bills'");
}

TEST_F(TvqeSessionLogsTest, AnActivityNeedsAKindAndAReferenceAndIsInsertedThenUpdated) {
    struct TCase {
        const char* Guid;
        Int64 RefID;
        const char* RefUID;
    };
    const TCase refused[] = {{"", BigID, ""}, {"Contacts", 0, ""}, {"", 0, "u-1"}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Guid);
        TActivitiesRec rec;
        rec.Guid = c.Guid;
        rec.RefID = c.RefID;
        rec.RefUID = c.RefUID;
        Session->WriteActivity(rec);
        EXPECT_EQ(rec.UID, "");
    }
    EXPECT_EQ(Sql("select count(*) from \"Activities\""), "0");

    TActivitiesRec first;
    first.Guid = "Contacts";
    first.RefID = BigID;
    first.RefNumber = 3;
    first.Name = "اتصال هاتفي";
    first.Note = "متابعة";
    first.Value = Currency::FromRaw(999999999999999999LL); // the column's largest amount
    Session->WriteActivity(first);
    ASSERT_FALSE(first.UID.empty());
    EXPECT_EQ(Sql("select \"ActvUID\" from \"Activities\""), first.UID);
    first.Note = "تمت المتابعة";
    const std::string uid = first.UID;
    Session->WriteActivity(first);
    EXPECT_EQ(first.UID, uid);
    EXPECT_EQ(Sql("select count(*) || \"ActvNote\" || \"ActvValue\" from \"Activities\" group by \"ActvNote\", "
                  "\"ActvValue\""),
              "1تمت المتابعة99999999999999.9999");

    TActivitiesRec second;
    second.Guid = "Contacts";
    second.RefID = BigID;
    second.RefNumber = 4;
    second.Name = "زيارة";
    Session->WriteActivity(second);
    Exec(*Admin, "update \"Activities\" set \"ActvCreateDate\" = '2026-01-01' where \"ActvUID\" = '" + second.UID + "'");

    const std::vector<std::shared_ptr<IMiscParams>> all = Session->EnumActivities("Contacts", BigID);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetParam("ActvName")->GetAsString(), "زيارة");
    EXPECT_EQ(all[1]->GetParam("ActvUID")->GetAsString(), uid);
    EXPECT_EQ(all[1]->GetParam("ActvNote")->GetAsString(), "تمت المتابعة");
    EXPECT_EQ(all[1]->GetParam("ActvValue")->GetAsCurrency(), first.Value);
    EXPECT_EQ(Session->EnumActivities("Contacts", BigID, 3).size(), 1u);
    EXPECT_TRUE(Session->EnumActivities("", BigID).empty());
    EXPECT_TRUE(Session->EnumActivities("Contacts", 0).empty());
}

TEST_F(TvqeSessionLogsTest, AnInboundDocumentKeepsItsFirstReader) {
    Exec(*Admin, "insert into \"Inbounds\" (\"InbUUID\", \"InbSID\", \"InbUser\") values ('u-read', 's1', 77)");
    Exec(*Admin, "insert into \"Inbounds\" (\"InbUUID\", \"InbSID\") values ('u-new', 's2')");
    const Integer me = Session->UserID();
    EXPECT_EQ(Session->InboundReaded("u-new"), me);
    EXPECT_EQ(Session->InboundReaded("u-new"), me);
    EXPECT_EQ(Session->InboundReaded("u-read"), 77);
    EXPECT_EQ(Session->InboundReaded("unknown"), 0);
    EXPECT_EQ(Session->InboundReaded("x' or true --"), 0);
    EXPECT_EQ(Sql("select string_agg(\"InbUser\"::text, ',' order by \"InbSID\") from \"Inbounds\""),
              "77," + std::to_string(me));
}

TEST_F(TvqeSessionLogsTest, AnUploadIsRegisteredWithItsSession) {
    TUploadsRec rec;
    rec.Agent = "agent-1";
    rec.Guid = "Bills";
    rec.ID = BigID;
    rec.Number = 2;
    rec.Code = "200";
    rec.Message = "تم الإرسال";
    rec.IsError = true;
    rec.Key = "k'1";
    rec.Data = "{}";
    Session->RegisterUpload(rec);
    EXPECT_EQ(Sql("select \"UpsAgent\" || \"UpsID\" || \"UpsMessage\" || \"UpsIsError\" || \"UpsKey\" || "
                  "(\"UpsSession\" = " +
                  std::to_string(Session->GetLoginUser()->SessionID) + ") from \"Uploads\""),
              "agent-1" + std::to_string(BigID) + "تم الإرسالtruek'1true");
}

} // namespace
