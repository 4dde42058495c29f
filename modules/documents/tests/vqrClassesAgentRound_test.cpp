// The documents agent carrying the element archives from one firm database
// of the test PostgreSQL into another (the custom round of a database
// rebuild), and its info panel events.
#include "modules/documents/vqrClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlThreads.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// Runs the documents agent under a test name inside a logged-in session and lets it copy element
// archives from a source database to a target. The fixture fills both databases, each test adds
// source rows, and Round carries them over in one target transaction while a sink gathers the log.
// The tests then compare rows, file bytes and log lines, also after a failed round. Log lines and
// events pass through the main thread's queue, so it must be drained before they are read. A last
// test checks the agent's panel events without a database.
class TvqrRoundTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    // The same name is given to RegisterAgents in SetUp.
    std::string ClassName() const override { return "TvqrRoundTestAgent"; }
};

// The lines the framework log hands to its sink.
class TvqrRoundLogSink : public ILogger {
public:
    // Each call becomes an entry of its own, whether or not it ends a line, and the colour is
    // dropped. Tests that compare the whole list depend on this.
    void LogWrite(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    void LogWriteLn(const std::string& S, Integer /*vColor*/) override { Lines.push_back(S); }
    std::vector<std::string> Lines;
};

// Repeats until nothing is pending, so work that is queued while the queue is being emptied runs
// too.
void vqrRoundDrainQueue() {
    while (rtl::ProcessPending()) {
    }
}

// Two firm databases: the source, with its administrator logged in on
// Session, and the new one, Target, which has what the pump brought over
// (the kinds and descriptors) and no archive yet. Kind 70 is an element
// archive, 71 another archives kind, 72 a kind of no archive.
class TvqrRoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        ASSERT_TRUE(TargetFirm.Create());
        Target = TargetFirm.Connect();
        // Registered before the session is created and connected, so that the agent is known by
        // the time the session's round needs it.
        RegisterAgents<TvqrRoundTestAgent>("TvqrRoundTestAgent");
        // Both sides need the same kinds and descriptors, because documents and their values refer
        // to them by number, such as kind 70 and descriptor 501.
        for (TprmPGConnection* db : {Admin.get(), Target.get()}) {
            Exec(*db, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\") values "
                      "(70, 'أرشيف الحسابات', 'Archives', 'Elements'), (71, 'أرشيف عام', 'Archives', 'Journals'), "
                      "(72, 'فواتير', 'Bills', 'Elements')");
            Exec(*db, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
                      "(501, 'رقم العقد', 0, '{Archives}'), (502, 'تاريخ الانتهاء', 0, '{Archives}')");
        }
        // Ownership passes to the global session list, and Session stays behind as a plain
        // pointer. It is valid until TearDown clears that list.
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        // A log-in leaves its connection in the recent list, which outlives this test's databases.
        prmEngines::RecentItems()->Clear();
        Sink = std::make_shared<TvqrRoundLogSink>();
        prmClasses::Log()->SetLogger(Sink);
    }
    void TearDown() override {
        // The sink is taken off first, so that closing the session no longer writes to it. The
        // sessions then go while the databases still exist, since members are destroyed only after
        // TearDown.
        prmClasses::Log()->SetLogger(nullptr);
        prmEngines::Core()->Sessions()->Clear();
    }

    // Stores the text in the source's attachment store; its key.
    std::string Upload(const std::string& vText, const std::string& vName) {
        TStringStream stream(vText);
        return Session->UploadAttachment(stream, vName);
    }
    // The session's round into Target, in one transaction of Target committed
    // when it succeeds; the round's log lines.
    std::vector<std::string> Round() {
        // The order matters: lines still queued from earlier work are delivered first and then
        // thrown away, so that the result holds this round's lines alone.
        vqrRoundDrainQueue();
        Sink->Lines.clear();
        std::unique_ptr<TkvcSQLTransaction> transaction = Target->CreateTransaction();
        transaction->Start();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        try {
            // The source is read through the session's own transaction, while everything new is
            // written through the transaction on Target.
            Session->DoDBCustomRound(*Session->Transaction(), *transaction, *params);
        } catch (...) {
            // Undoes whatever the round had written before it failed, so the tests can expect an
            // unchanged target.
            transaction->Rollback();
            // The failed round's log lines may still be queued. They have to reach the sink before
            // the exception leaves, because the failure tests read Sink->Lines afterwards.
            vqrRoundDrainQueue();
            throw;
        }
        transaction->Commit();
        vqrRoundDrainQueue();
        return Sink->Lines;
    }
    // Reads the source over the administrator's separate connection, not the session's, so it sees
    // only what has been committed there.
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    std::string TargetSql(const std::string& vSQL) { return Scalar(*Target, vSQL); }

    // The databases are declared before the connections and so are destroyed after them.
    vqetest::TFirmDatabase Firm;
    vqetest::TFirmDatabase TargetFirm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TprmPGConnection> Target;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    std::shared_ptr<TvqrRoundLogSink> Sink;
};

TEST_F(TvqrRoundTest, ASourceWithoutElementArchivesWritesNothing) {
    // Neither a document of another kind nor an attachment of another owner is carried.
    Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocMuniment\") values "
                 "(5000000001, 'دفتر اليومية', 0, 71)");
    // The stored file is real and has a valid key, so only its owner, 'Bills', can keep it from
    // being carried.
    Exec(*Admin, "insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\", \"AttOID\") values "
                 "('Bills', 40, 'فاتورة.pdf', '" +
                     Upload("فاتورة", "فاتورة.pdf") + "')");
    // Counted beforehand and compared later, so the test does not assume that a new database has
    // no documents.
    const std::string documents = TargetSql("select count(*) from \"Documents\"");

    const std::vector<std::string> lines = Round();

    // The documents heading is missing because the only document is of kind 71. It shares the guid
    // 'Archives' with kind 70 and differs in its sub-guid alone.
    EXPECT_EQ(lines, (std::vector<std::string>{"Rounding ElmAttachments ......"}));
    EXPECT_EQ(TargetSql("select count(*) from \"Attachments\""), "0");
    EXPECT_EQ(TargetSql("select count(*) from \"Documents\""), documents);
    EXPECT_EQ(TargetSql("select count(*) from \"DscData\""), "0");
}

TEST_F(TvqrRoundTest, ElementArchivesCarryOverWithTheirFilesAtVersionZero) {
    // The texts are stored first because the rows below need the keys of their bytes.
    const std::string contract = Upload("عقد إيجار المستودع", "عقد.pdf");
    const std::string photo = Upload("صورة الموقع", "موقع.png");
    const std::string scan = Upload("المسح الضوئي", "مسح.tif");
    // Element attachments: one with bytes and a null caption, one without bytes
    // (key 0), one of a document (carried with its document below).
    Exec(*Admin, "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefMuniment\", \"AttRefID\", "
                 "\"AttRefNumber\", \"AttName\", \"AttSize\", \"AttExtension\", \"AttType\", \"AttOID\", \"AttData\", "
                 "\"AttCaption\", \"AttNumber\", \"AttNote\", \"AttDate\", \"AttCreateDate\") values "
                 "(7000000001, 'Elements', 0, 300000001, 0, 'عقد.pdf', 36, '.pdf', 0, '" +
                     contract +
                     "', to_tsvector('english', 'lease'), null, 1, 'O''Neil', '2024-02-29', "
                     "'2024-02-29 13:45:10'), "
                     "(7000000002, 'Elements', 0, 300000001, 0, 'فارغ.txt', 0, '.txt', 0, '0', null, null, 2, null, "
                     "null, '2024-03-01 08:00:00'), "
                     "(7000000003, 'Documents', 70, 5000000001, 5, 'موقع.png', 20, '.png', 1, '" +
                     photo +
                     "', to_tsvector('english', 'site'), 'صورة', 0, 'من الشمال', '2024-03-02', '2024-03-02 09:00:00'), "
                     "(7000000004, 'Documents', 70, 5000000002, 9, 'مسح.tif', 24, '.tif', 0, '" +
                     scan + "', null, null, 0, null, null, '2024-03-03 10:00:00')");
    // A folder of version 3 with a child of no level, and a document of another kind.
    Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocMuniment\", \"DocMunNumber\", "
                 "\"DocParent\", \"DocFullName\", \"DocExt\", \"DocCreateDate\", \"DocVersion\", \"DocElement\", "
                 "\"DocLevel\", \"DocNote\", \"DocTemplateName\") values "
                 "(5000000001, 'عقود الموردين', '07', 70, 'م/12', 0, '/srv/عقود', '', '2024-01-15 11:30:00', 3, "
                 "300000001, null, 'ملاحظة', null), "
                 "(5000000002, 'عقد شركة النور', '0701', 70, null, 5000000001, '/srv/عقود/النور.tif', '.tif', "
                 "'2024-01-16 12:00:00', 0, 300000001, null, null, null), "
                 "(5000000003, 'دفتر', '01', 71, null, 0, null, null, '2024-01-17 08:00:00', 0, null, null, null, "
                 "null)");
    // The first document stands at version 3, so its two values of that version are carried and
    // renumbered to 0. The version 2 value is out of date, and the last value belongs to a
    // document of kind 71. Two of the four rows arrive.
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values "
                 "('Documents', 3, 5000000001, 0, 501, 'ع-2024-17'), ('Documents', 3, 5000000001, 1, 502, "
                 "'2025-12-31'), ('Documents', 2, 5000000001, 0, 501, 'قديم'), "
                 "('Documents', 3, 5000000003, 0, 501, 'ليس من الأرشيف')");

    const std::vector<std::string> lines = Round();

    EXPECT_EQ(lines, (std::vector<std::string>{"Rounding ElmAttachments ......", "Rounding Documents ......"}));
    // concat_ws leaves out null arguments, which would shift the columns after them. The coalesce
    // calls put a visible mark in each such place, so a lost value cannot pass for its neighbour.
    EXPECT_EQ(TargetSql("select string_agg(concat_ws('|', \"DocID\", \"DocName\", \"DocCode\", \"DocMuniment\", "
                        "coalesce(\"DocMunNumber\", '-'), \"DocParent\", \"DocFullName\", \"DocCreateDate\", "
                        "\"DocVersion\", \"DocElement\", coalesce(\"DocLevel\"::text, 'none'), "
                        "coalesce(\"DocNote\", '-'), coalesce(\"DocTemplateName\", '-')), ' ; ' order by \"DocID\") "
                        "from \"Documents\""),
              "5000000001|عقود الموردين|07|70|م/12|0|/srv/عقود|2024-01-15 11:30:00|0|300000001|none|ملاحظة|- ; "
              "5000000002|عقد شركة النور|0701|70|-|5000000001|/srv/عقود/النور.tif|2024-01-16 12:00:00|0|300000001|"
              "none|-|-")
        << "the ids and parents are kept, the version is 0, no level stays no level";
    EXPECT_EQ(TargetSql("select string_agg(\"DscdVersion\" || ':' || \"DscdID\" || ':' || \"DscdNumber\" || ':' || "
                        "\"DscdDescriptor\" || ':' || \"DscdValue\", ' ' order by \"DscdNumber\") from \"DscData\" "
                        "where \"DscdGuid\" = 'Documents'"),
              "0:5000000001:0:501:ع-2024-17 0:5000000001:1:502:2025-12-31")
        << "only the values of the current version";
    // Row 7000000002 is absent because its key is 0. Reference numbers 5 and 9 arrive as null, and
    // so does the kind reference 0 of the first row, each shown as a dash. The closing true tells
    // that the search data is null, although two of the source rows had some.
    EXPECT_EQ(TargetSql("select string_agg(concat_ws('|', \"AttID\", \"AttGuid\", coalesce(\"AttRefMuniment\"::text, "
                        "'-'), \"AttRefID\", coalesce(\"AttRefNumber\"::text, '-'), \"AttName\", \"AttSize\", "
                        "\"AttExtension\", \"AttType\", coalesce(\"AttCaption\", 'null'), \"AttNumber\", "
                        "coalesce(\"AttNote\", '-'), coalesce(\"AttDate\"::text, '-'), \"AttCreateDate\", "
                        "(\"AttData\" is null)::text), ' ; ' order by \"AttID\") from \"Attachments\""),
              "7000000001|Elements|-|300000001|-|عقد.pdf|36|.pdf|0|null|1|O'Neil|2024-02-29 00:00:00|"
              "2024-02-29 13:45:10|true ; "
              "7000000003|Documents|70|5000000001|-|موقع.png|20|.png|1|صورة|0|من الشمال|2024-03-02 00:00:00|"
              "2024-03-02 09:00:00|true ; "
              "7000000004|Documents|70|5000000002|-|مسح.tif|24|.tif|0|null|0|-|-|2024-03-03 10:00:00|true")
        << "a file without bytes stays behind; a document's files lose their reference number and search data";
    // The copies point at new keys of the new database's store, holding the same bytes.
    const struct {
        const char* ID;
        std::string OldKey;
        const char* Text;
    } files[] = {{"7000000001", contract, "عقد إيجار المستودع"},
                 {"7000000003", photo, "صورة الموقع"},
                 {"7000000004", scan, "المسح الضوئي"}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.ID);
        // The key is read back from the target because large objects belong to one database: a
        // source key would not lead to these bytes there.
        const std::string key =
            TargetSql("select \"AttOID\" from \"Attachments\" where \"AttID\" = " + std::string(file.ID));
        // An empty key would make the next statement invalid SQL, so the test stops here.
        ASSERT_FALSE(key.empty());
        // lo_get returns the whole large object as bytes, which are decoded as UTF-8 to compare
        // with the uploaded text.
        EXPECT_EQ(TargetSql("select convert_from(lo_get(" + key + "::oid), 'UTF8')"), file.Text);
    }
    EXPECT_EQ(Sql("select count(*) from \"Attachments\""), "4") << "the source is left as it was";
    // New rows of the new database take ids past the kept ones.
    EXPECT_EQ(TargetSql("select (nextval('SeqDocID') > 5000000002)::text"), "true");
    // No id is given, so the column's default supplies it, and returning compares it with the
    // highest carried id in the same statement.
    EXPECT_EQ(TargetSql("insert into \"Attachments\" (\"AttGuid\", \"AttName\") values ('Elements', 'x') "
                        "returning (\"AttID\" > 7000000004)::text"),
              "true");
}

TEST_F(TvqrRoundTest, AFileWhoseBytesCannotBeCopiedStopsTheRound) {
    // Key 999999 names no stored bytes.
    Exec(*Admin, "insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttOID\") values "
                 "(7000000001, 'Elements', 300000007, 'مفقود.pdf', '999999')");

    // Unlike key 0, which marks a file without bytes and is passed over, this key is tried and
    // fails. The message names the element, 300000007, and not the attachment's own id.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)Round(); }), "Missing Element[300000007] OID");
    // Nothing remains in the target, as Round rolled its transaction back.
    EXPECT_EQ(TargetSql("select count(*) from \"Attachments\""), "0");
    // The command is recognised by its condition on the owner, so the rest of its wording may
    // change freely.
    const auto logged = std::find_if(Sink->Lines.begin(), Sink->Lines.end(), [](const std::string& vLine) {
        return vLine.find("\"AttGuid\" = 'Elements'") != std::string::npos;
    });
    EXPECT_NE(logged, Sink->Lines.end()) << "the source command's SQL goes to the log";
}

TEST_F(TvqrRoundTest, ADocumentThatFailsLogsItsStatementsAndStopsTheRound) {
    // The new database already holds the document's id.
    Exec(*Target, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\") values (5000000001, 'x', 0)");
    // The same id in both databases makes the insert into the target clash.
    Exec(*Admin, "insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocMuniment\") values "
                 "(5000000001, 'عقود', 0, 70)");

    // Any raised message will do, since the database words this one. The compared text is what
    // MessageOf gives when nothing was raised.
    EXPECT_NE(kvtest::MessageOf<Exception>([&] { (void)Round(); }), "(nothing raised)");
    // The name is still 'x', so the row already there was neither replaced nor updated.
    EXPECT_EQ(TargetSql("select \"DocName\" from \"Documents\" where \"DocID\" = 5000000001"), "x");
    const auto logged = [&](const std::string& vPart) {
        return std::any_of(Sink->Lines.begin(), Sink->Lines.end(),
                           [&](const std::string& vLine) { return vLine.find(vPart) != std::string::npos; });
    };
    // Both sides of the copy are logged: this condition comes from the command that reads the
    // source, and the insert below from the one that writes the target.
    EXPECT_TRUE(logged("\"MunSubGuid\" = 'Elements'"));
    EXPECT_TRUE(logged("insert into \"Documents\""));
}

// The agent's info panel events, as the listening windows receive them.
class TvqrShowInfoListener : public IEventer {
public:
    // Name and parameters are kept as one text, so that a single comparison covers the events,
    // their order and their values. Handled is left as it came.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        Events.push_back(EventName + " " + (Params != nullptr ? Params->GetText() : std::string("(none)")));
    }
    std::vector<std::string> Events;
};

TEST(TvqrAgentShowInfo, RaisesTheInfoAndThenTheImagesOfTheDocument) {
    // The events need no database: a session that is not connected.
    std::unique_ptr<TvqeSession> session = rtl::New<TvqeSession>();
    // The agent is created directly on the session, without registration, because only its own
    // ShowInfo is of interest.
    std::unique_ptr<TvqrAgent> agent = rtl::New<TvqrRoundTestAgent>(session.get());
    auto listener = std::make_shared<TvqrShowInfoListener>();
    prmEngines::Eventer()->Add(listener);
    // Clears out earlier work, so that what is delivered later comes from the two ShowInfo calls.
    vqrRoundDrainQueue();

    agent->ShowInfo(0);
    agent->ShowInfo(5000000001);
    // Checked before the queue is drained: an event raised directly inside ShowInfo would already
    // be in the list.
    EXPECT_TRUE(listener->Events.empty()) << "delivered from the main thread's queue";
    vqrRoundDrainQueue();
    // The eventer is global and would otherwise go on delivering later events to this listener.
    // The shared pointer here keeps the recorded events readable after the removal.
    prmEngines::Eventer()->Remove(listener.get());
    agent->Close();

    // The id is larger than 32 bits can hold: cut to 32 bits, 5000000001 would appear as
    // 705032705.
    EXPECT_EQ(listener->Events, (std::vector<std::string>{"evntShowInfo Name=Documents\r\nUID=5000000001\r\n",
                                                          "evntShowImages Guid=Documents\r\nRefID=5000000001\r\n"}))
        << "nothing for id 0; the info, then the images, with the document's 64-bit id";
}

} // namespace
