// The session's application log, bonds, activities, uploads and inbound
// documents on a firm database of the test PostgreSQL.
#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/tests/prmWebPeer.h"
#include "framework/protocols/prmEInvoices.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvDON.h"

#include "base/net/kvBase64.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using vqetest::Scalar;
using vqetest::Exec;
using vqetest::TFirmDatabase;

// A firm database with its administrator logged in on Session.
class TvqeSessionLogsTest : public ::testing::Test {
protected:
    // An ASSERT or a skip here returns from this function alone, so a fixture that extends it must
    // check for both after calling it and before doing its own work.
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Admin = Firm.Connect();
        {
            // The administrator has to exist before Connect, because the session logs in with this
            // same name and password.
            std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
            (void)vqeSessions::CreateFirstAdministrator(*transaction, "مدير الحسابات", "Pa$$w0rd");
        }
        Session = rtl::New<TvqeSession>();
        // Connect takes the database and the login in one parameter list. The port travels as
        // text, like the other values.
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->AddValue("DBName", TValue::From(Firm.Name));
        params->AddValue("DBHost", TValue::From(Firm.Db.Host()));
        params->AddValue("DBPort", TValue::From(std::to_string(Firm.Db.Port())));
        params->AddValue("DBUserName", TValue::From(Firm.Db.User()));
        params->AddValue("UserName", TValue::From(std::string("مدير الحسابات")));
        params->AddValue("Password", TValue::From(std::string("Pa$$w0rd")));
        ASSERT_TRUE(Session->Connect(params));
    }
    // GoogleTest calls TearDown even when SetUp stopped early, so Session may still be null here.
    // A test may also have disconnected by itself, hence the check of Connected before the second
    // Disconnect.
    void TearDown() override {
        if (Session != nullptr && Session->GetDB() != nullptr && Session->GetDB()->Connected())
            (void)Session->Disconnect();
    }
    // Reads through Admin, a connection apart from the session's own. PostgreSQL shows it
    // committed rows only, so a value found here was really stored, and reading goes on after the
    // session has disconnected.
    std::string Sql(const std::string& SQL) { return Scalar(*Admin, SQL); }
    // The option belongs to the option manager and not to the fixture. A test therefore sets it
    // before relying on it, and the one that turns it on turns it off again at its end.
    static void SetLogDBActions(bool On) {
        prmEngines::OptionManager()->GetOption("aoptLogDBActions")->SetValue(On ? "True" : "False");
    }

    // Members are destroyed in reverse order: the session goes first, then the administrator's
    // connection, and the database object last. Moving Firm below them would take the database
    // away while connections to it still exist.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TvqeSession> Session;
};

// This is 2^53 + 1, which a double rounds to 9007199254740992. An id that passed through a double
// on its way to or from a row would fail the comparisons below.
constexpr Int64 BigID = 9007199254740993LL; // past a double's exact range

// Takes away one condition at a time while the others hold: the option, then the name, and at the
// end the connection. The row count goes 0, 0, 1, then 2 after the call without keys, and stays 2
// after the disconnect.
TEST_F(TvqeSessionLogsTest, DatabaseActionsAreLoggedOnlyWithTheFirmOptionANameAndAnOpenConnection) {
    SetLogDBActions(false);
    Session->AppLogsDB("Bills", "Post", 7, {"BilNumber"}, {Variant(Integer(7))});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "0");

    SetLogDBActions(true);
    // The option is on by now, so the empty name alone must keep the row out.
    Session->AppLogsDB("", "Post", 7, {"BilNumber"}, {Variant(Integer(7))});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "0");

    // Keys and values pair by position. The three values cover an integer past the exact range of
    // a double, a text with double quotes that JSON must escape, and a boolean.
    Session->AppLogsDB("فواتير المبيعات", "Drop", BigID, {"BilNumber", "BilNote", "BilPaid"},
                       {Variant(Int64(BigID)), Variant(std::string("ملاحظة \"مقتبسة\"")), Variant(true)});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "1");
    // The first argument ends up in AplgName, the action in AplgText and the id in AplgRefID,
    // while AplgGuid holds the fixed kind DBAction.
    EXPECT_EQ(Sql("select \"AplgGuid\" || '|' || \"AplgName\" || '|' || \"AplgText\" || '|' || \"AplgRefID\" "
                  "from \"AppLogs\""),
              "DBAction|فواتير المبيعات|Drop|" + std::to_string(BigID));
    // The cast to jsonb fails on malformed text, so this also shows that the params are valid
    // JSON. The ->> operator undoes the escaping, and jsonb keeps numbers as exact decimals, so
    // the large id comes back digit for digit.
    EXPECT_EQ(Sql("select ((\"AplgParams\"::jsonb)->>'BilNumber') || '|' || ((\"AplgParams\"::jsonb)->>'BilNote') || "
                  "'|' || ((\"AplgParams\"::jsonb)->>'BilPaid') from \"AppLogs\""),
              std::to_string(BigID) + "|ملاحظة \"مقتبسة\"|true");
    // The row is tied to the login session of the user. The comparison runs in SQL, and a lone
    // boolean column reads back as "t".
    EXPECT_EQ(Sql("select \"AplgSession\" = " + std::to_string(Session->GetLoginUser()->SessionID) +
                  " and \"AplgCreateDate\" is not null from \"AppLogs\""),
              "t");

    // Without keys the row carries no params.
    Session->AppLogsDB("Bills", "Post", 8);
    // The column is SQL null, not an empty object or an empty text; Scalar shows null as "<null>".
    EXPECT_EQ(Sql("select \"AplgParams\" from \"AppLogs\" where \"AplgRefID\" = 8"), "<null>");

    // With the connection closed the call has to return quietly, without an exception. The two
    // rows counted are those for BigID and for 8; the one for 9 was not written.
    ASSERT_TRUE(Session->Disconnect());
    Session->AppLogsDB("Bills", "Post", 9, {"k"}, {Variant(Integer(1))});
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\""), "2");
    SetLogDBActions(false);
}

// ReportPrintCount counts the rows LogReportPrinted adds, matching both the kind and the record
// id. Two prints of one kind and one of the other make three PrintReport rows, since the call with
// id 0 adds none.
TEST_F(TvqeSessionLogsTest, EveryPrintIsCountedPerKindAndRecord) {
    EXPECT_EQ(Session->ReportPrintCount("فاتورة", BigID), 0);
    Session->LogReportPrinted("فاتورة", BigID);
    Session->LogReportPrinted("فاتورة", BigID);
    Session->LogReportPrinted("فاتورة", 0); // no record: nothing
    Session->LogReportPrinted("سند", BigID);
    EXPECT_EQ(Session->ReportPrintCount("فاتورة", BigID), 2);
    EXPECT_EQ(Session->ReportPrintCount("سند", BigID), 1);
    // The same kind with another record id starts from zero, so prints of different records are
    // not added together.
    EXPECT_EQ(Session->ReportPrintCount("فاتورة", 1), 0);
    EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgGuid\" = 'PrintReport'"), "3");
    // The application log itself is written whatever the firm option says.
    SetLogDBActions(false);
    // The quotes in the text and in the last argument, which lands in AplgRefUID, must arrive
    // unchanged. The query joins the two columns, so "a'b" and "to 'x'" read as one string.
    Session->AppLogs("Mail", "sent", "to 'x'", 0, 0, "a'b");
    EXPECT_EQ(Sql("select \"AplgRefUID\" || \"AplgText\" from \"AppLogs\" where \"AplgGuid\" = 'Mail'"), "a'bto 'x'");
}

// A bond is found by its kind, its name and its id together. Writing the same three again replaces
// the text, and any text is accepted: whether it is a JSON object matters only when TvqeBonds
// loads it.
TEST_F(TvqeSessionLogsTest, ABondKeepsOneRowPerKeyAndParsesOnlyObjects) {
    Session->WriteBond("SFDA", "Bills", BigID, "{\"first\":1}");
    // Same kind, name and id as the line above, so this replaces the first text and the table
    // keeps one row.
    Session->WriteBond("SFDA", "Bills", BigID, "{\"رقم\":\"٤٢\"}");
    EXPECT_EQ(Sql("select count(*) from \"Bonds\""), "1");
    EXPECT_EQ(Session->ReadBond("SFDA", "Bills", BigID), "{\"رقم\":\"٤٢\"}");
    EXPECT_EQ(Session->ReadBond("SFDA", "Bills", 1), "");
    // An array and a text that is no JSON at all are both stored. They count in the load below,
    // where their JsonData is null.
    Session->WriteBond("SFDA", "Bills", 2, "[1,2]");
    Session->WriteBond("SFDA", "Bills", 3, "not json");
    // The quote makes this another name, so the row must stay out of what is loaded and deleted
    // under the plain name.
    Session->WriteBond("SFDA", "Bills'", 4, "{}");

    TvqeBonds bonds(*Session);
    // The three are ids 2, 3 and BigID; id 4 sits under the quoted name. The first item is the
    // smallest id although BigID was written first.
    ASSERT_EQ(bonds.Load("SFDA", "Bills"), 3);
    EXPECT_EQ(bonds.Items(0).ID, 2);
    EXPECT_EQ(bonds.Find(2)->JsonData(), nullptr);
    EXPECT_EQ(bonds.Find(3)->JsonData(), nullptr);
    // An ASSERT, because the next line dereferences the pointer and would crash the whole run if
    // it were null.
    ASSERT_NE(bonds.Find(BigID)->JsonData(), nullptr);
    EXPECT_EQ(bonds.Find(BigID)->JsonData()->FindItem("رقم")->ToString(), "٤٢");
    EXPECT_EQ(bonds.Find(BigID)->Guid, "SFDA");
    // A list of ids narrows the load. Of the three asked for, 99 has no row, so two are loaded.
    // Loading again also drops the earlier items, which is why id 2 is no longer found.
    ASSERT_EQ(bonds.Load("SFDA", "Bills", {3, BigID, 99}), 2);
    EXPECT_EQ(bonds.Find(2), nullptr);
    ASSERT_EQ(bonds.Load("SFDA", "Bills'"), 1);

    Session->DeleteBond("SFDA", "Bills", 3);
    EXPECT_EQ(Session->ReadBond("SFDA", "Bills", 3), "");
    // Without an id the call deletes the remaining bonds of that kind and name, here 2 and BigID.
    // The name with the quote must survive it.
    Session->DeleteBond("SFDA", "Bills");
    EXPECT_EQ(Sql("select string_agg(\"BndName\", ',') from \"Bonds\""), "Bills'");
}

// WriteActivity fills in the UID of the record it is given. Writing the same record again, now
// with a UID, updates its row and adds no second one.
TEST_F(TvqeSessionLogsTest, AnActivityNeedsAKindAndAReferenceAndIsInsertedThenUpdated) {
    struct TCase {
        const char* Guid;
        Int64 RefID;
        const char* RefUID;
    };
    // The cases are an id without a kind, a kind without a reference, and a text reference without
    // a kind. The last shows that RefUID does not make up for a missing kind.
    const TCase refused[] = {{"", BigID, ""}, {"Contacts", 0, ""}, {"", 0, "u-1"}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Guid);
        TActivitiesRec rec;
        rec.Guid = c.Guid;
        rec.RefID = c.RefID;
        rec.RefUID = c.RefUID;
        Session->WriteActivity(rec);
        // The UID left empty is how a caller can tell that nothing was written, since the call
        // raises no exception.
        EXPECT_EQ(rec.UID, "");
    }
    EXPECT_EQ(Sql("select count(*) from \"Activities\""), "0");

    TActivitiesRec first;
    first.Guid = "Contacts";
    first.RefID = BigID;
    first.RefNumber = 3;
    first.Name = "اتصال هاتفي";
    first.Note = "متابعة";
    // The raw value counts ten-thousandths, so 999999999999999999 is 99999999999999.9999, the text
    // expected from the column below.
    first.Value = Currency::FromRaw(999999999999999999LL); // the column's largest amount
    Session->WriteActivity(first);
    ASSERT_FALSE(first.UID.empty());
    EXPECT_EQ(Sql("select \"ActvUID\" from \"Activities\""), first.UID);
    first.Note = "تمت المتابعة";
    // A copy, because WriteActivity can change the record it receives; comparing first.UID with
    // itself would prove nothing.
    const std::string uid = first.UID;
    Session->WriteActivity(first);
    EXPECT_EQ(first.UID, uid);
    // The grouping is needed because note and amount stand beside the count. One row gives one
    // group, whose text starts with "1"; a second row would change the count or add a group.
    EXPECT_EQ(Sql("select count(*) || \"ActvNote\" || \"ActvValue\" from \"Activities\" group by \"ActvNote\", "
                  "\"ActvValue\""),
              "1تمت المتابعة99999999999999.9999");

    TActivitiesRec second;
    second.Guid = "Contacts";
    second.RefID = BigID;
    second.RefNumber = 4;
    second.Name = "زيارة";
    Session->WriteActivity(second);
    // The two activities are written moments apart. A fixed creation date on the second one
    // separates them clearly, and the list below then starts with it although it was written last.
    Exec(*Admin,
         "update \"Activities\" set \"ActvCreateDate\" = '2026-01-01' where \"ActvUID\" = '" + second.UID + "'");

    const std::vector<std::shared_ptr<IMiscParams>> all = Session->EnumActivities("Contacts", BigID);
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetParam("ActvName")->GetAsString(), "زيارة");
    EXPECT_EQ(all[1]->GetParam("ActvUID")->GetAsString(), uid);
    EXPECT_EQ(all[1]->GetParam("ActvNote")->GetAsString(), "تمت المتابعة");
    // The largest amount must come back equal as a Currency, with no step through a double that
    // would round it.
    EXPECT_EQ(all[1]->GetParam("ActvValue")->GetAsCurrency(), first.Value);
    // The third argument narrows the list to one RefNumber: 3 belongs to the first activity and 4
    // to the second.
    EXPECT_EQ(Session->EnumActivities("Contacts", BigID, 3).size(), 1u);
    // A missing kind or a zero id gives an empty list and not the activities of all kinds or
    // records.
    EXPECT_TRUE(Session->EnumActivities("", BigID).empty());
    EXPECT_TRUE(Session->EnumActivities("Contacts", 0).empty());
}

// InboundReaded answers the id of the user held as reader, and sets the current user first when
// the row has none. An identifier that no row carries answers 0.
TEST_F(TvqeSessionLogsTest, AnInboundDocumentKeepsItsFirstReader) {
    // One row already has reader 77 and the next has none, so the test covers both keeping a
    // reader and setting one.
    Exec(*Admin, "insert into \"Inbounds\" (\"InbUUID\", \"InbSID\", \"InbUser\") values ('u-read', 's1', 77)");
    Exec(*Admin, "insert into \"Inbounds\" (\"InbUUID\", \"InbSID\") values ('u-new', 's2')");
    const Integer me = Session->UserID();
    EXPECT_EQ(Session->InboundReaded("u-new"), me);
    EXPECT_EQ(Session->InboundReaded("u-new"), me);
    // This call shows that a reader is kept: the session's user asks, yet 77 is answered and, as
    // the last query confirms, still stored.
    EXPECT_EQ(Session->InboundReaded("u-read"), 77);
    EXPECT_EQ(Session->InboundReaded("unknown"), 0);
    // The whole text is taken as one identifier, which no row has. Had it acted as a condition,
    // the readers checked below would differ.
    EXPECT_EQ(Session->InboundReaded("x' or true --"), 0);
    // Ordering by InbSID puts s1 with 77 before s2 with the current user, so the expected text
    // does not depend on the physical order of the rows.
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
    // The quote checks that the key reaches its column unchanged.
    rec.Key = "k'1";
    rec.Data = "{}";
    Session->RegisterUpload(rec);
    // A boolean joined to text becomes "true", unlike the "t" of a lone boolean column. The first
    // "true" is IsError, then comes the key, and the last "true" says that the upload carries the
    // session's own id.
    EXPECT_EQ(Sql("select \"UpsAgent\" || \"UpsID\" || \"UpsMessage\" || \"UpsIsError\" || \"UpsKey\" || "
                  "(\"UpsSession\" = " +
                  std::to_string(Session->GetLoginUser()->SessionID) + ") from \"Uploads\""),
              "agent-1" + std::to_string(BigID) + "تم الإرسالtruek'1true");
}

// --- e-invoice credentials -------------------------------------------------------------------

std::string LogText() {
    // Joins the pending lines of the logger into one text, so that one search covers them all,
    // both for a message that must be there and for secrets that must not.
    std::string text;
    for (const std::string& line : prmClasses::Log()->PendingLines())
        text += line + "\n";
    return text;
}

// The logged-in session, and the portal and the gateway answering from loopback.
class TvqeSessionPeerTest : public TvqeSessionLogsTest {
protected:
    void SetUp() override {
        TvqeSessionLogsTest::SetUp();
        // A fatal failure or a skip in the base SetUp does not stop this function. Without the
        // check the peer would be started for a test that is not going to run.
        if (HasFatalFailure() || IsSkipped()) return;
        Peer = std::make_unique<prmwebtest::TWebPeer>("tests/vqeZatcaPeer.py");
        ASSERT_TRUE(Peer->Started());
    }
    // A pointer, because the peer is made only after the base set-up has succeeded; it stays null
    // otherwise.
    std::unique_ptr<prmwebtest::TWebPeer> Peer;
};

// An agent of the firm on the loopback portal.
class TvqeSessionEInvoiceTest : public TvqeSessionPeerTest {
protected:
    void SetUp() override {
        TvqeSessionPeerTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Saved before it is replaced, because the gateway is a setting outside the fixture and
        // later tests would otherwise keep calling this peer.
        SavedGateway = prmEInvoices::ZatcaGateway();
        prmEInvoices::SetZatcaGateway("http://127.0.0.1:" + Peer->Port() + "/");
        // Portal 1 leads to the simulation prompt and paths checked below, and the csr entries
        // give the certificate request its subject. The tests read EinvAgents without a condition,
        // which works because this is its one row.
        Exec(*Admin, "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgName\", \"EnvgParams\") values ('agent-1', "
                     "'الفرع الرئيسي', '{\"Portal\": 1, \"csr.common.name\": \"TST-886431145-399999999900003\", "
                     "\"csr.serial.number\": \"1-TST|2-TST|3-ed22f1d8\", \"csr.organization.identifier\": "
                     "\"399999999900003\", \"csr.organization.unit.name\": \"الفرع الرئيسي\", "
                     "\"csr.organization.name\": \"شركة الاختبار\", \"csr.country.name\": \"SA\", "
                     "\"csr.invoice.type\": \"1100\", \"csr.location.address\": \"الرياض\", "
                     "\"csr.industry.business.category\": \"Supply\"}')");
        // Stands in for the user at the prompt: it keeps each prompt for the tests and answers
        // OTP. An empty OTP counts as a cancelled prompt.
        Session->OnZatcaOTP = [this](const std::string& Prompt) {
            Prompts.push_back(Prompt);
            return OTP;
        };
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped before saving the gateway. SavedGateway is then
        // empty and the setting, never changed, is left alone.
        if (!SavedGateway.empty()) prmEInvoices::SetZatcaGateway(SavedGateway);
        TvqeSessionPeerTest::TearDown();
    }
    // Asks through the administrator's connection, so the answer rests on what is stored and not
    // on anything the session holds in memory.
    bool IsProduction(const std::string& UUID) {
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        return vqe::ZatcaIsProduction(*transaction, UUID);
    }
    // The credentials handed to the procedure, as JSON text ("" when it was not called).
    std::string Handed(bool Production) {
        std::string text;
        // The credentials are turned into text during the call, so the tests never keep a
        // reference to an object that belongs to the session.
        const TvqeSession::TZatcaProc proc = [&](const TDON_Object& Credentials) {
            text = kvDON::JsonSaveString(&Credentials, {});
        };
        if (Production)
            Session->WithZatcaProduction("agent-1", proc);
        else
            Session->WithZatcaCompliance("agent-1", proc);
        return text;
    }

    std::string SavedGateway;
    std::string OTP = "739152";
    std::vector<std::string> Prompts;
};

// Follows one agent through its stages in order: no credentials, compliance, then production. The
// order matters, because the production request is signed in with the compliance credentials, and
// both must exist before the final search for leaked secrets means anything.
TEST_F(TvqeSessionEInvoiceTest, CredentialsAreEncipheredAtRestAndHandedDecipheredOnlyToTheProcedure) {
    // Without stored credentials the procedure is not called and nothing is raised. For production
    // the reason appears in the log.
    EXPECT_EQ(Handed(false), "");
    EXPECT_EQ(Handed(true), "");
    EXPECT_NE(LogText().find("zatca not in production"), std::string::npos);

    ASSERT_TRUE(Session->ZatcaCreateCompliance("agent-1"));
    // One prompt was shown, and its text names the portal chosen by the agent's parameters.
    EXPECT_EQ(Prompts, std::vector<std::string>{"OTP-Simulation"});
    // Each request is taken from the peer right after the call that caused it, so the later
    // NextRequest yields the production request and not this one.
    std::unique_ptr<TDON_Value> request = Peer->NextRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->FindItem("path")->ToString(), "/e-invoicing/simulation/compliance");
    EXPECT_EQ(prmwebtest::TWebPeer::Header(request.get(), "OTP"), "739152");
    // The csr entry is the Base64 form of a whole PEM text. Decoding it once gives the PEM with
    // its header line, which is checked next.
    const std::string csr =
        kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {})->FindItem("csr")->ToString();
    EXPECT_NE(kvBase64::Base64Decode(csr).find("BEGIN CERTIFICATE REQUEST"), std::string::npos);

    // Reads the column itself, past the session, to see the text as it is stored: it begins with
    // the cipher header and the secret cannot be found in it.
    const std::string storedCompliance = Sql("select \"EnvgCompliance\" from \"EinvAgents\"");
    EXPECT_TRUE(storedCompliance.starts_with(prmClasses::prmEncryptHeader));
    EXPECT_EQ(storedCompliance.find("compliance-secret"), std::string::npos);
    // The same credentials, now through the session, arrive deciphered. The private key, the
    // request and the portal are kept with them, as the production step needs more than the
    // portal's answer.
    std::unique_ptr<TDON_Value> compliance = kvDON::JsonParseValueString(Handed(false), {});
    ASSERT_NE(compliance, nullptr);
    EXPECT_EQ(compliance->FindItem("secret")->ToString(), "compliance-secret");
    EXPECT_EQ(compliance->FindItem("requestID")->ToString(), "1234567890123");
    EXPECT_EQ(compliance->FindItem("Portal")->ToString(), "1");
    EXPECT_TRUE(compliance->FindItem("PrivateKey")->ToString().starts_with("-----BEGIN"));
    EXPECT_TRUE(compliance->FindItem("CSR")->ToString().starts_with("-----BEGIN CERTIFICATE REQUEST"));
    EXPECT_FALSE(IsProduction("agent-1"));
    // An agent that already has compliance credentials is refused with an exception, not with a
    // false result as after a cancelled prompt.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)Session->ZatcaCreateCompliance("agent-1"); }),
              "certificate already exists");

    ASSERT_TRUE(Session->ZatcaCreateProduction("agent-1", "864209"));
    request = Peer->NextRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->FindItem("path")->ToString(), "/e-invoicing/simulation/production/csids");
    // The compliance token serves as user and the compliance secret as password, joined by a colon
    // and encoded as Basic authentication requires.
    EXPECT_EQ(prmwebtest::TWebPeer::Header(request.get(), "Authorization"),
              "Basic " + kvBase64::Base64Encode(compliance->FindItem("binarySecurityToken")->ToString() +
                                                ":compliance-secret"));
    EXPECT_TRUE(IsProduction("agent-1"));
    // An unknown agent is simply not in production; the question raises no exception.
    EXPECT_FALSE(IsProduction("other"));
    const std::string storedProduction = Sql("select \"EnvgProduction\" from \"EinvAgents\"");
    EXPECT_TRUE(storedProduction.starts_with(prmClasses::prmEncryptHeader));
    std::unique_ptr<TDON_Value> production = kvDON::JsonParseValueString(Handed(true), {});
    ASSERT_NE(production, nullptr);
    EXPECT_EQ(production->FindItem("secret")->ToString(), "production-secret");
    EXPECT_EQ(production->FindItem("Certificate")->ToString(), "PRODUCTION-CERT");
    // The production credentials carry the private key made for the compliance request. A new key
    // here would not match the request that was certified.
    EXPECT_EQ(production->FindItem("PrivateKey")->ToString(), compliance->FindItem("PrivateKey")->ToString());
    EXPECT_EQ(production->FindItem("Portal")->ToString(), "1");

    // Each call is wrapped in a function so that it raises inside MessageOf and not while the
    // table is built.
    struct TCase {
        std::function<void()> Action;
        const char* Message;
    };
    // The first agent is already in production and the other two do not exist. The messages are
    // compared whole, so changing one in the session breaks this test.
    const TCase cases[] = {
        {[&] { (void)Session->ZatcaCreateProduction("agent-1", "1"); }, "ZatcaIsProduction"},
        {[&] { (void)Session->ZatcaCreateProduction("missing", "1"); }, "Agent not found"},
        {[&] { (void)Session->ZatcaCreateCompliance("missing"); }, "Agent not found"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(kvtest::MessageOf<Exception>(c.Action), c.Message);
    }

    // Neither one-time password nor any secret is kept or logged anywhere.
    const std::string log = LogText();
    // "PRIVATE KEY" is part of a PEM header, so it finds a logged key without knowing its
    // contents.
    for (const char* secret : {"739152", "864209", "compliance-secret", "production-secret", "PRIVATE KEY"}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(log.find(secret), std::string::npos);
        // Looks in both the text and the params of the application log. Where AplgParams is null
        // its comparison is null too, so such a row is judged by its text alone.
        EXPECT_EQ(Sql("select count(*) from \"AppLogs\" where \"AplgText\" like '%" + std::string(secret) +
                      "%' or \"AplgParams\" like '%" + std::string(secret) + "%'"),
                  "0");
    }
    // The one-time passwords must not be kept among the credentials either, which only the
    // deciphered text can show.
    EXPECT_EQ(Handed(false).find("739152"), std::string::npos);
    EXPECT_EQ(Handed(true).find("864209"), std::string::npos);
}

// The stock agent keeps EnvgParams enciphered: the certificate request reads
// its subject from them as from an older plain row.
TEST_F(TvqeSessionEInvoiceTest, EncipheredAgentParametersGiveTheRequestItsSubject) {
    // Takes the parameters the fixture stored in the clear, so that the enciphered row differs
    // from the plain one in its form and not in its content.
    const std::string plain = Sql("select \"EnvgParams\" from \"EinvAgents\"");
    const std::string stored = prmClasses::prmTextEncrypt(plain);
    // Guards the test itself: if the number could still be read, the row would not be enciphered
    // and the checks below would prove nothing.
    ASSERT_EQ(stored.find("399999999900003"), std::string::npos);
    Exec(*Admin, "update \"EinvAgents\" set \"EnvgParams\" = '" + stored + "'");
    ASSERT_TRUE(Session->ZatcaCreateCompliance("agent-1"));
    EXPECT_EQ(Prompts, std::vector<std::string>{"OTP-Simulation"}) << "the portal of the enciphered parameters";
    std::unique_ptr<TDON_Value> request = Peer->NextRequest();
    ASSERT_NE(request, nullptr);
    const std::string pem = kvBase64::Base64Decode(
        kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {})->FindItem("csr")->ToString());
    std::string body;
    // Collects the Base64 lines between the PEM header and footer. It starts after the first line
    // break and stops at the line that begins with dashes, so a header, "AAAA", "BBBB" and a
    // footer give "AAAABBBB". The min covers a last line without a line break, where find answers
    // npos.
    for (size_t at = pem.find('\n') + 1; at < pem.size();) {
        const size_t end = std::min(pem.find('\n', at), pem.size());
        const std::string line = pem.substr(at, end - at);
        if (line.starts_with("-----")) break;
        body += line;
        at = end + 1;
    }
    // DER keeps these ASCII values as plain bytes, so a text search finds them without an ASN.1
    // parser.
    const std::string der = kvBase64::Base64Decode(body);
    EXPECT_NE(der.find("TST-886431145-399999999900003"), std::string::npos) << "the common name";
    EXPECT_NE(der.find("1-TST|2-TST|3-ed22f1d8"), std::string::npos) << "the serial number";
}

TEST_F(TvqeSessionEInvoiceTest, ACancelledOneTimePasswordAsksNothing) {
    // An empty answer at the prompt cancels the request: the call returns false and raises
    // nothing.
    OTP.clear();
    EXPECT_FALSE(Session->ZatcaCreateCompliance("agent-1"));
    // coalesce makes null and empty text read alike, since both mean that no credentials are
    // stored.
    EXPECT_EQ(Sql("select coalesce(\"EnvgCompliance\", '') from \"EinvAgents\""), "");
    EXPECT_FALSE(Session->ZatcaCreateProduction("agent-1", "1")); // no compliance credentials
    EXPECT_EQ(Sql("select coalesce(\"EnvgProduction\", '') from \"EinvAgents\""), "");
}

TEST_F(TvqeSessionEInvoiceTest, CredentialsAreReadWithTheConfiguredKeyAndARefusalStoresNothing) {
    // The cipher key is a setting outside the fixture. There is no ASSERT between its change and
    // its return, because one would leave the test early and later tests would run under the wrong
    // key.
    const TprmCipherKey saved = prmClasses::TextCipherKey();
    TprmCipherKey firmKey{};
    // Any value serves as long as it differs from the saved key; the last step depends on the two
    // being different.
    firmKey.fill(0x5A);
    prmClasses::SetTextCipherKey(firmKey);
    // Credentials written straight into the row, enciphered under the new key, so no compliance
    // request is needed first. That they can be handed over shows that the session deciphers with
    // the key set now.
    const std::string compliance = prmClasses::prmTextEncrypt(
        "{\"binarySecurityToken\":\"dG9r\",\"secret\":\"s\",\"requestID\":\"refused\",\"Portal\":0}");
    Exec(*Admin, "update \"EinvAgents\" set \"EnvgCompliance\" = '" + compliance + "'");
    EXPECT_NE(Handed(false).find("refused"), std::string::npos);
    // The portal refuses: nothing is stored.
    EXPECT_FALSE(Session->ZatcaCreateProduction("agent-1", "1"));
    EXPECT_EQ(Sql("select coalesce(\"EnvgProduction\", '') from \"EinvAgents\""), "");
    // Under another key the stored text does not decipher.
    prmClasses::SetTextCipherKey(saved);
    // The saved key is back, so text enciphered under the other one must raise an exception and
    // not hand out empty or garbled credentials.
    EXPECT_THROW(Handed(false), Exception);
}

TEST_F(TvqeSessionLogsTest, TheEInvoiceOptionsAreTheFirmsJsonObject) {
    const auto roundTax = [&] {
        // This value remains if the procedure is never called. An empty result below therefore
        // means that it was called, with an object that has no RoundTax.
        std::string text = "<none>";
        Session->WithEInvoiceOptions([&](const TDON_Object& Options) {
            const TDON_Value* value = Options.FindItem("RoundTax");
            text = value != nullptr ? value->ToString() : "";
        });
        return text;
    };
    // With nothing in the registry the procedure still receives an object, an empty one, so
    // callers need no check for missing options.
    EXPECT_EQ(roundTax(), "");
    Session->WriteRegistry("System", 0, "EInvoiceOptions", std::string("{\"RoundTax\": 2}"));
    EXPECT_EQ(roundTax(), "2");
    // Valid JSON that is not an object counts as no options: the procedure runs and finds no
    // entry.
    Session->WriteRegistry("System", 0, "EInvoiceOptions", std::string("[2]"));
    EXPECT_EQ(roundTax(), "");
}

// --- the filer client --------------------------------------------------------------------------

TEST(vqeSessions, AFilerClientIsValidOnlyWithHostUserAndPassword) {
    struct TCase {
        const char *Host, *User, *Pass;
        bool Valid;
    };
    // One complete client, then the same with one of the three fields empty each time, so a
    // failure points to the field that was not checked.
    const TCase cases[] = {
        {"https://gw.example", "firm-7", "s3cret", true},
        {"", "firm-7", "s3cret", false},
        {"https://gw.example", "", "s3cret", false},
        {"https://gw.example", "firm-7", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Host) + "|" + c.User + "|" + c.Pass);
        TvqFilerClient client;
        client.Host = c.Host;
        client.User = c.User;
        client.Pass = c.Pass;
        EXPECT_EQ(client.Valid(), c.Valid);
        // An invalid client gives an empty address for all three forms. A valid one gives the
        // account address, the pull address for a key, and an empty text for an empty key, so a
        // missing key cannot turn into a request for the account.
        EXPECT_EQ(client.URL(), c.Valid ? "https://gw.example/firm-7/filer/account/" : "");
        EXPECT_EQ(client.URL("k-9"), c.Valid ? "https://gw.example/firm-7/filer/account/pull/k-9" : "");
        EXPECT_EQ(client.URL(""), "");
    }
}

TEST(vqeSessions, AFilerClientNormalisesPhones) {
    TvqFilerClient client;
    // The country code put in front of local numbers, without a plus sign or zeros.
    client.LocalCode = "966";
    struct TCase {
        const char *Phone, *Expected;
    };
    // A single leading zero gives way to the local code: 0501234567 loses its 0 and becomes
    // 966501234567. A leading 00 or plus is dropped, as are spaces and hyphens. An empty phone
    // stays empty and does not become the bare code.
    const TCase cases[] = {
        {"0501234567", "966501234567"},
        {"00966501234567", "966501234567"},
        {"+966 50 123 4567", "966501234567"},
        {"966-50-123-4567", "966501234567"},
        {"", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Phone);
        EXPECT_EQ(client.NormalizePhone(c.Phone), c.Expected);
    }
}

class TvqeSessionFilerTest : public TvqeSessionPeerTest {
protected:
    void SetUp() override {
        TvqeSessionPeerTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The name has Arabic letters and a space, so the upload test also shows that it reaches
        // the request unharmed.
        File = Dir.File("فاتورة 42.pdf");
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // written and closed before any test uploads it.
        std::ofstream(File, std::ios::binary) << "%PDF-1.4 bill";
    }
    // The user name is part of the request path, and the tests get different answers from the peer
    // by changing it. The password contains a character outside ASCII, to test both the encoding
    // of the header and the storing.
    TvqFilerClient Client(const std::string& User) {
        TvqFilerClient client;
        client.Host = "http://127.0.0.1:" + Peer->Port();
        client.User = User;
        client.Pass = "gw-pa$$-٧";
        client.LocalCode = "966";
        return client;
    }
    // Answers the reply's error text, or an empty text when the reply has none. Within this
    // fixture the name hides the framework's Exception class.
    static std::string Exception(const TDON_Value* Reply) {
        const TDON_Value* message = TDON_Value::Values(Reply, "Exception");
        return message != nullptr ? message->ToString() : "";
    }
    kvtest::TempDir Dir;
    std::string File;
};

TEST_F(TvqeSessionFilerTest, ThePasswordIsEncipheredInTheRegistryAndReadBack) {
    {
        std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
        // Built on a transaction, the client loads its options from the registry. With none stored
        // it is empty and therefore not valid.
        TvqFilerClient empty(*transaction);
        EXPECT_FALSE(empty.Valid());
        TvqFilerClient client = Client("firm-7");
        client.StartDate = "2026-01-01";
        client.Save(*transaction);
    }
    const std::string stored = Sql("select \"RegValue\" from \"Registry\" where \"RegGuid\" = 'Stocks' and "
                                   "\"RegName\" = 'BillExportOptions'");
    EXPECT_EQ(stored.find("gw-pa$$"), std::string::npos);
    // The password is one entry inside a JSON text, so the start of the cipher header is looked
    // for anywhere in the value and not at its beginning.
    EXPECT_NE(stored.find(std::string(prmClasses::prmEncryptHeader).substr(0, 8)), std::string::npos);
    std::unique_ptr<TkvcSQLTransaction> transaction = Admin->CreateTransaction();
    // A new client, so the values come from the registry and not from the object that saved them.
    TvqFilerClient read(*transaction);
    EXPECT_EQ(read.Pass, "gw-pa$$-٧");
    EXPECT_EQ(read.User, "firm-7");
    EXPECT_EQ(read.StartDate, "2026-01-01");
    EXPECT_TRUE(read.Valid());

    // Options kept before, with the password in the clear, still read.
    Exec(*Admin, "update \"Registry\" set \"RegValue\" = '{\"Host\":\"h\",\"User\":\"u\",\"Pass\":\"plain\"}' "
                 "where \"RegName\" = 'BillExportOptions'");
    std::unique_ptr<TkvcSQLTransaction> again = Admin->CreateTransaction();
    EXPECT_EQ(TvqFilerClient(*again).Pass, "plain");
    // Text that cannot be parsed counts as no options: the client is not valid, and building it
    // raises nothing.
    Exec(*Admin, "update \"Registry\" set \"RegValue\" = 'not json' where \"RegName\" = 'BillExportOptions'");
    std::unique_ptr<TkvcSQLTransaction> third = Admin->CreateTransaction();
    EXPECT_FALSE(TvqFilerClient(*third).Valid());
}

// Upload reports failure inside the value it returns: a reply with an Exception entry takes the
// place of a thrown exception. The tests therefore read that entry first.
TEST_F(TvqeSessionFilerTest, AnUploadAnswersTheReplyOrWhyThereIsNone) {
    std::unique_ptr<TDON_Value> reply = Client("firm-7").Upload(File, "0501234567", "فاتورتكم", "{\"id\":1}");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Exception(reply.get()), "");
    EXPECT_EQ(reply->ByPath({"result", "key"})->ToString(), "k-1");
    std::unique_ptr<TDON_Value> request = Peer->NextRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->FindItem("path")->ToString(), "/firm-7/filer/account/");
    EXPECT_EQ(prmwebtest::TWebPeer::Header(request.get(), "Authorization"),
              "Basic " + kvBase64::Base64Encode("firm-7:gw-pa$$-٧"));
    // The body carries the normalised phone, the file name without its directory, and the content
    // in Base64. The local 0501234567 has become 966501234567 on the way.
    std::unique_ptr<TDON_Value> body = kvDON::JsonParseValueString(request->FindItem("body")->ToString(), {});
    EXPECT_EQ(body->FindItem("phone")->ToString(), "966501234567");
    EXPECT_EQ(body->FindItem("name")->ToString(), "فاتورة 42.pdf");
    EXPECT_EQ(kvBase64::Base64Decode(body->FindItem("file")->ToString()), "%PDF-1.4 bill");

    // The two user names make the peer answer differently. The first gives "Invalid Key"; the
    // second ends in the same "Server Error" as a connection that cannot be made.
    EXPECT_EQ(Exception(Client("nokey").Upload(File, "1", "m", "").get()), "Invalid Key");
    EXPECT_EQ(Exception(Client("silent").Upload(File, "1", "m", "").get()), "Server Error");
    TvqFilerClient closed = Client("firm-7");
    // Port 1 of the loopback address, where no server is expected, so the connection itself fails.
    closed.Host = "http://127.0.0.1:1";
    EXPECT_EQ(Exception(closed.Upload(File, "1", "m", "").get()), "Server Error");
    // Searched after the failures as well, since an error message is the likeliest place for a
    // password to slip into the log.
    EXPECT_EQ(LogText().find("gw-pa$$"), std::string::npos);
}

TEST_F(TvqeSessionFilerTest, DelegatesAreCalledOnlyForItems) {
    struct TCase {
        const char* User;
        int Calls;
    };
    // The first user has two items in its answer and the other has none; in that case the
    // delegates must not be called, not even with an empty list.
    const TCase cases[] = {{"firm-7", 1}, {"empty", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User);
        int statuses = 0, logs = 0;
        Int64 count = 0;
        Client(c.User).StatusesDelegate([&](const TDON_Value& Items) {
            ++statuses;
            // The delegate receives the items as a general value. The cast relies on that value
            // being an array, whose length is then compared: 2 for one call and 0 for none.
            count = static_cast<const TDON_Array&>(Items).Count();
        });
        Client(c.User).LogsDelegate([&](const TDON_Value&) { ++logs; });
        EXPECT_EQ(statuses, c.Calls);
        EXPECT_EQ(logs, c.Calls);
        EXPECT_EQ(count, c.Calls * 2);
        // The requests are read in the order of the calls, statuses before logs. Both are sent for
        // the empty user too, so the delegates stay silent because of the answer and not for lack
        // of a request.
        EXPECT_EQ(Peer->NextRequest()->FindItem("path")->ToString(),
                  "/" + std::string(c.User) + "/filer/account/statuses");
        EXPECT_EQ(Peer->NextRequest()->FindItem("path")->ToString(), "/" + std::string(c.User) + "/filer/account/logs");
    }
    // A client without host, user or password has no address to ask, so its delegate is not called
    // and nothing is raised.
    TvqFilerClient invalid;
    int calls = 0;
    invalid.StatusesDelegate([&](const TDON_Value&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

} // namespace
