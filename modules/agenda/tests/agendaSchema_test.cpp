// The agenda schema project (resource/agenda.psq) merged after the core and
// documents projects into a firm database, as the client's first start makes
// it: its objects, a second run that changes nothing, the defaults of the
// session and insert-time columns, e-mails written with their documents, the
// upkeep of the status, summary and queue tables, the "agenda" notifications,
// the queue, supports and CRM functions, and the views.
#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

// The names are in the exact case of the quoted SQL names. The merge test looks up each as an
// ordinary table, kind "r"; a table added to the project goes unchecked until it is listed here.
const char* const kAgendaTables[] = {
    "Contacts",   "EmailAccounts", "HTMLTemplates", "Emails",       "UserEmails", "EmlStatus",    "EmlStates",
    "EmlLinks",   "SMSs",          "TskStates",     "TskUsers",     "Tasks",      "TskItems",     "TskInfo",
    "ApptUsers",  "ApptTypes",     "ApptStates",    "Appointments", "AptsItems",  "QueTerminals", "QueItems",
    "QueNumbers", "QueData",       "QueCalls",      "QueItemInfo",  "CallGuids",  "CallData",     "NewsData",
    "WokKinds",   "WokData",       "SublKinds",     "SupportBills", "Supports",   "CrmUsers",     "CrmkGroups",
    "CrmMarks",   "CrmData",       "CrmdStates",    "CrmdInfo"};

// Kind first: "v" is a view, "f" a function, "S" a sequence. A name created without quotes is
// folded to lower case by PostgreSQL, so fnCrmDataTree is listed as fncrmdatatree, while the
// quoted "procQueNext" keeps its capitals.
const vqetest::TSchemaObject kAgendaObjects[] = {
    {"v", "viewIsContacts"},
    {"v", "viewEmails"},
    {"v", "viewSMSs"},
    {"v", "viewTasks"},
    {"v", "viewAppointments"},
    {"v", "viewQueItemInfo"},
    {"v", "viewContactActiveSubl"},
    {"v", "viewSupports"},
    {"v", "viewUserLastSupports"},
    {"v", "viewCrmData"},
    {"v", "viewCrmMarks"},
    {"v", "viewCrmuData"},
    {"v", "viewCmkgData"},
    {"f", "procQueNext"},
    {"f", "fncrmdatatree"},
    {"f", "fnopensupport"},
    {"f", "fnclosesupport"},
    {"f", "procfixtskinfo"},
    {"f", "procfixcrmdinfo"},
    {"S", "seqsmsid"},
    {"S", "seqcldid"},
};

// A firm database and a connection logged in as user 7 ("procLogin").
struct TAgendaSchemaFirm {
    // When the database cannot be made, Connection stays null. Each test therefore has to assert
    // Made before it calls Sql or Run, which dereference it.
    TAgendaSchemaFirm() : Made(Firm.Create()) {
        if (!Made) return;
        Connection = Firm.Connect();
        // Kept as text, to be compared with the session columns that later inserts on this
        // connection fill in.
        Session = Scalar(*Connection, "select procLogin(7, 'agenda')");
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }
    void Run(const std::string& SQL) { Exec(*Connection, SQL); }
    // The order of the members matters: Firm is built before the initialiser of Made uses it, and
    // Connection, declared after it, is destroyed before it.
    TFirmDatabase Firm;
    bool Made;
    std::unique_ptr<TprmPGConnection> Connection;
    std::string Session;
};

// What arrived on the channel "agenda" of a listening connection since the last call.
struct TAgendaListener {
    // The callback holds this, so the listener has to stay where it was built. It must also exist
    // before the statements it is to hear, since PostgreSQL does not deliver earlier notifications
    // to a new listener.
    explicit TAgendaListener(TFirmDatabase& vFirm) : Connection(vFirm.Connect()) {
        Connection->Dispatchers().RegisterDispatcher(
            "test", "agenda", [this](const std::string& Message, intptr_t, bool&) { Received.push_back(Message); });
    }
    // The payloads delivered (each delivery hands the newest one): waiting up
    // to five seconds for one when one is expected, else a fifth of a second.
    std::vector<std::string> Take(bool vExpected) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(vExpected ? 5000 : 200);
        // When a payload is expected, the first one ends the wait. When none is, the loop runs its
        // full 200 ms, so that an unwanted one has time to show up.
        while (std::chrono::steady_clock::now() < end && !(vExpected && !Received.empty())) {
            Connection->Dispatchers().Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::string> taken;
        // The swap leaves Received empty, so a payload is reported by one Take and not by the
        // next.
        taken.swap(Received);
        return taken;
    }
    std::unique_ptr<TprmPGConnection> Connection;
    std::vector<std::string> Received;
};

} // namespace

TEST(AgendaSchema, TheProjectIsMergedAfterTheOthersAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const char* table : kAgendaTables) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, {"r", table}));
    }
    for (const vqetest::TSchemaObject& object : kAgendaObjects) {
        SCOPED_TRACE(std::string(object.Kind) + " " + object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, object));
    }
    // The whole list is compared, in name order, so a project added to the firm database has to be
    // added here as well.
    EXPECT_EQ(Scalar(*connection, "select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                                  "\"GudClassGuid\" = 'Database'"),
              "Agendary,Core,Docvault,Innkeep,Ledgerwise,Medicore,Orderly,Payrollix,Servicedesk,Stockwell,Storefront,Syncdesk,Transitry");
    // pg_inherits holds pairs of child and parent: Contacts has to be a child table of Elements.
    // The rebuild test below relies on the same link when it reads Elements with "only".
    EXPECT_EQ(Scalar(*connection, "select c.relname from pg_inherits i join pg_class c on c.oid = i.inhparent "
                                  "join pg_class t on t.oid = i.inhrelid where t.relname = 'Contacts'"),
              "Elements");
    // Written before the second run, so that run meets data as well as objects; the row is looked
    // for again afterwards.
    connection->Execute("insert into \"Contacts\" (\"ElmName\") values ('شركة النور')");
    vqetest::ExpectCurrentAndASecondRunChangesNothing(firm, connection);
    // The insert gave only a name. The class name has to be filled in by the database with the
    // table the row belongs to.
    EXPECT_EQ(Scalar(*connection, "select \"ElmName\" || '|' || \"ElmClassName\" from \"viewIsContacts\""),
              "شركة النور|Contacts");
}

// Every table with a session column: after procLogin an insert takes the
// log-in's session and the time of the insert; 64-bit keys from the sequences.
TEST(AgendaSchema, InsertsAfterTheLogInTakeTheSessionAndTheTime) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    // One case is one insert, together with the three columns the database has to fill without
    // being told.
    struct TSessionCase {
        const char* Table;
        const char* Columns; // what the insert gives
        const char* Values;
        const char* Session;
        const char* CreateDate;
        const char* Key;
    };
    // Each table appears once, because the test expects the key 1 for every case; a second case
    // for the same table would get another key.
    const TSessionCase cases[] = {
        {"SMSs", "\"SmsNumber\"", "'0551234567'", "SmsSession", "SmsCreateDate", "SmsID"},
        {"Tasks", "\"TskCaption\", \"TskUser\"", "'مهمة', 7", "TskSession", "TskCreateDate", "TskID"},
        {"Appointments", "\"ApptName\"", "'موعد'", "ApptSession", "ApptCreateDate", "ApptID"},
        {"QueCalls", "\"QecData\"", "null", "QecSession", "QecCreateDate", "QecID"},
        {"CallData", "\"CldGuid\"", "'Agenda'", "CldSession", "CldCreateDate", "CldID"},
        {"NewsData", "\"NsdText\"", "'خبر'", "NsdSession", "NsdCreateDate", "NsdID"},
        {"WokData", "\"WkdName\"", "'زيارة'", "WkdSession", "WkdCreateDate", "WkdID"},
        {"SupportBills", "\"SublNote\"", "'اشتراك'", "SublSession", "SublCreateDate", "SublID"},
        {"Supports", "\"SppsAction\"", "3", "SppsSession", "SppsCreateDate", "SppsID"},
        {"CrmData", "\"CrmdTitle\"", "'عنصر'", "CrmdSession", "CrmdCreateDate", "CrmdID"},
    };
    for (const TSessionCase& c : cases) {
        SCOPED_TRACE(c.Table);
        const std::string row = db.Sql(std::string("insert into \"") + c.Table + "\" (" + c.Columns + ") values (" +
                                       c.Values + ") returning concat_ws('|', \"" + c.Key + "\", \"" + c.Session +
                                       "\", \"" + c.CreateDate + "\" > now() - interval '1 minute')");
        // The parts are the first key of a fresh table, the log-in's session, and whether the
        // creation time lies within the last minute. concat_ws writes a true boolean as t.
        EXPECT_EQ(row, "1|" + db.Session + "|t");
    }
    // 4294967296 is 2^32, more than a 32-bit column can hold. setval marks it as used, so the next
    // insert takes 4294967297. Unquoted inside the string, SeqSmsID is folded to seqsmsid, the
    // name listed above.
    db.Run("select setval('SeqSmsID', 4294967296)");
    EXPECT_EQ(db.Sql("insert into \"SMSs\" (\"SmsNumber\") values ('1') returning \"SmsID\""), "4294967297");
    // This connection never calls procLogin, so it has no session to give, while the creation time
    // is still filled. Joined with ||, the boolean reads true, not t as from concat_ws.
    std::unique_ptr<TprmPGConnection> anonymous = db.Firm.Connect();
    EXPECT_EQ(Scalar(*anonymous, "insert into \"SMSs\" (\"SmsNumber\") values ('2') returning coalesce("
                                 "\"SmsSession\"::text, 'none') || '|' || (\"SmsCreateDate\" is not null)"),
              "none|true")
        << "without a log-in the session stays empty";
}

TEST(AgendaSchema, AnEmailIsWrittenThroughItsViewTogetherWithItsDocument) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    // The row that DocMuniment 40 in the next insert refers to.
    db.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\") values "
           "(40, 'البريد', 'Archives', 'Emails')");
    // One insert into the view has to make two rows, in Documents and in Emails, under one key.
    // The value for EmlRefID is 2^53 + 1, the first whole number a double cannot hold; passed
    // through floating point it would come back as 9007199254740992.
    const std::string id = db.Sql(
        "insert into \"viewEmails\" (\"DocName\", \"DocMuniment\", \"EmlAccount\", \"EmlAddress\", \"EmlSubject\", "
        "\"EmlDate\", \"EmlBody\", \"EmlDirection\", \"EmlAttCount\", \"EmlRefID\") values ('عرض السعر', 40, 3, "
        "'a@b.sa', 'عرض السعر', now(), '<p>مرحبا</p>', -1, 0, 9007199254740993) returning \"DocID\"");
    EXPECT_EQ(id, "1");
    EXPECT_EQ(db.Sql("select concat_ws('|', \"DocName\", \"DocMuniment\", \"DocCode\", \"DocSession\" = " + db.Session +
                     ") from \"Documents\" where \"DocID\" = " + id),
              "عرض السعر|40|01|t")
        << "the document with its code and session from the table";
    // EmlDocID repeats the document's key, which ties the two rows together. The sent and deleted
    // flags were not given and have to start as false.
    EXPECT_EQ(db.Sql("select concat_ws('|', \"EmlDocID\", \"EmlAccount\", \"EmlSubject\", \"EmlRefID\", \"EmlIsSent\", "
                     "\"EmlIsDeleted\") from \"Emails\""),
              id + "|3|عرض السعر|9007199254740993|f|f");
    // Both key columns of the answer carry the new key 2, and the document code counts on from 01
    // to 02.
    EXPECT_EQ(db.Sql("insert into \"viewEmails\" (\"DocName\", \"EmlSubject\", \"EmlDirection\") values ('مسودة', "
                     "'مسودة', 0) returning \"DocID\" || '|' || \"EmlDocID\" || '|' || \"DocCode\""),
              "2|2|02")
        << "the insert answers the row as the view shows it";

    // Name and subject of document 2 are equal here, so the new subject has to rename the document
    // too. The row is found by EmlDocID this time, the view's other key column.
    db.Run(
        "update \"viewEmails\" set \"EmlAddress\" = 'c@d.sa', \"EmlSubject\" = 'مسودة ثانية' where \"EmlDocID\" = 2");
    EXPECT_EQ(db.Sql("select concat_ws('|', \"DocID\", \"DocName\", \"DocCode\", \"EmlAddress\", \"EmlSubject\", "
                     "\"EmlDirection\") from \"viewEmails\" where \"DocID\" = 2"),
              "2|مسودة ثانية|02|c@d.sa|مسودة ثانية|0")
        << "a document named after its subject follows it";
    // From here name and subject differ. The same statement tries to change DocID to 99, and the
    // row must still be found under 2.
    db.Run("update \"viewEmails\" set \"DocName\" = 'ملف', \"DocID\" = 99 where \"DocID\" = 2");
    EXPECT_EQ(db.Sql("select \"DocName\" || '|' || \"EmlSubject\" from \"viewEmails\" where \"DocID\" = 2"),
              "ملف|مسودة ثانية")
        << "the key stays";
    db.Run("delete from \"viewEmails\" where \"DocID\" = 2");
    // One document and one e-mail are left, the pair made first; the two counts are joined as
    // text, hence "11" and not 2.
    EXPECT_EQ(db.Sql("select count(*) from \"Documents\"") + db.Sql("select count(*) from \"Emails\""), "11");
}

TEST(AgendaSchema, StateRowsKeepEachUsersFlagsAndASentRowMarksTheEmailSent) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    // E-mail 10 is outgoing (-1) and 11 is a draft (0). State 4 at the end of the test treats the
    // two differently.
    db.Run("insert into \"viewEmails\" (\"DocID\", \"DocName\", \"EmlDirection\") values (10, 'صادر', -1), "
           "(11, 'مسودة', 0)");
    const auto flags = [&](int Email, int User) {
        return db.Sql("select concat_ws('|', \"ElsIsRead\", \"ElsIsStar\", \"ElsIsDeleted\", \"ElsIsSent\") from "
                      "\"EmlStatus\" where \"ElsEmail\" = " +
                      std::to_string(Email) + " and \"ElsUser\" = " + std::to_string(User));
    };
    struct TStateCase {
        int User;
        int State;
        const char* Value;
        const char* Flags; // read, star, deleted, sent of user 7 afterwards
    };
    // The cases run in this order on one e-mail and build on each other, so moving one changes
    // what the later ones expect. State 1 sets the read flag, 2 the star and -1 the deleted flag.
    // The flags checked are those of user 7 throughout, which is why the row for user 8 leaves
    // them as they were.
    const TStateCase cases[] = {
        {7, 1, "true", "t|f|f|f"},   {7, 2, "true", "t|t|f|f"},  {8, 1, "true", "t|t|f|f"},  {7, -1, "true", "t|t|t|f"},
        {7, -1, "false", "t|t|f|f"}, {7, 2, "false", "t|f|f|f"}, {7, 1, "false", "f|f|f|f"}, {7, 9, "true", "f|f|f|f"},
    };
    for (const TStateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.User) + " " + std::to_string(c.State) + " " + c.Value);
        db.Run("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", \"ElstValue\") values (10, " +
               std::to_string(c.User) + ", " + std::to_string(c.State) + ", " + c.Value + ")");
        EXPECT_EQ(flags(10, 7), c.Flags);
    }
    EXPECT_EQ(flags(10, 8), "t|f|f|f") << "each user has his own row";
    EXPECT_EQ(db.Sql("select count(*) from \"EmlStates\""), "8") << "the unknown state is kept, without flags";
    // Each row repeats what is already so: user 8 has read the e-mail and user 7 has no star on
    // it. User 9 has no flags row at all, which counts as unread.
    for (const char* repeat : {"(10, 8, 1, true)", "(10, 7, 2, false)", "(10, 9, 1, false)"}) {
        SCOPED_TRACE(repeat);
        db.Run(std::string("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", "
                           "\"ElstValue\") values ") +
               repeat);
    }
    EXPECT_EQ(db.Sql("select count(*) from \"EmlStates\""), "8") << "a state the flags already show is not recorded";
    // Both rows say the same, and user 8's deleted flag is false already, yet both are kept: 8 + 2
    // = 10.
    db.Run("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", \"ElstValue\") values (10, 8, -1, "
           "false), (10, 8, -1, false)");
    EXPECT_EQ(db.Sql("select count(*) from \"EmlStates\""), "10") << "deleted states are always recorded";
    // The rows of users 7 and 8 for e-mail 10. The skipped state of user 9 made none.
    EXPECT_EQ(db.Sql("select count(*) from \"EmlStatus\""), "2");

    db.Run("insert into \"EmlStates\" (\"ElstEmail\", \"ElstState\", \"ElstValue\") values (10, 4, true), "
           "(11, 4, true)");
    EXPECT_EQ(db.Sql("select string_agg(\"EmlDocID\" || ':' || \"EmlIsSent\", ',' order by \"EmlDocID\") from "
                     "\"Emails\""),
              "10:true,11:false")
        << "the mail agent's state 4 marks an outgoing e-mail sent, never a draft";
    EXPECT_EQ(db.Sql("select count(*) from \"EmlStatus\""), "2") << "a state row without a user has no flags row";
    // With a user given, state 4 sets the sent flag in that user's row. The rows without a user
    // above changed only the e-mail itself.
    db.Run("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", \"ElstValue\") values (10, 7, 4, "
           "true)");
    EXPECT_EQ(flags(10, 7), "f|f|f|t");
}

TEST(AgendaSchema, TheTaskSummaryFollowsItsStateItemsAndATaskWithoutOneIsOpen) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    // User 7 is the one logged in and so appears as the task's sender; user 8 receives it.
    db.Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\") values (7, 'سارة', 'sara'), "
           "(8, 'خالد', 'khaled')");
    // The final flag comes in three forms, false, true and null; the view has to show null as not
    // final.
    db.Run("insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\") values (1, 'جديدة', false), "
           "(2, 'منجزة', true), (3, 'معلقة', null)");
    // 2^53 + 1, a key that a double cannot hold. It is kept as text, so the test itself cannot
    // round it.
    const std::string task = "9007199254740993";
    db.Run("insert into \"Tasks\" (\"TskID\", \"TskUser\", \"TskCaption\") values (" + task + ", 8, 'اتصل بالعميل')");
    const auto row = [&] {
        // coalesce is needed because concat_ws leaves null values out: without it a task with no
        // state would give a shorter text with its fields moved.
        return db.Sql("select concat_ws('|', \"TskID\", coalesce(\"TkiState\"::text, 'null'), \"TkiCount\", "
                      "\"TksIsFinal\", \"FromUsrID\", \"FromUsrName\", \"ToUsrID\", \"ToUsrName\") from \"viewTasks\"");
    };
    EXPECT_EQ(row(), task + "|null|0|f|7|سارة|8|خالد") << "no state yet, not final, shown";
    // In SQL a null is not equal to false, so this filter would lose a task without a state unless
    // the view itself answers false for it.
    EXPECT_EQ(db.Sql("select count(*) from \"viewTasks\" where (\"TksIsFinal\" = false)"), "1");

    const auto item = [&](int State) {
        return db.Sql("insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (" + task + ", " +
                      std::to_string(State) + ", 'ملاحظة') returning \"TstmID\"");
    };
    const std::string first = item(1);
    const std::string second = item(2);
    // State 2, two items, final: the summary follows the item written last and counts them all.
    EXPECT_EQ(row(), task + "|2|2|t|7|سارة|8|خالد");
    EXPECT_EQ(db.Sql("select \"TkiStateItem\" from \"TskInfo\""), second);
    db.Run("delete from \"TskItems\" where \"TstmID\" = " + second);
    EXPECT_EQ(row(), task + "|1|1|f|7|سارة|8|خالد") << "the item before becomes current";
    // State 3 has the null final flag. With the item of state 1 still there, the task has two
    // items again.
    item(3);
    EXPECT_EQ(db.Sql("select \"TksIsFinal\" from \"viewTasks\""), "f") << "a state whose final flag is null";
    // The summary is removed by hand, and procFixTskInfo has to build it again from the items.
    // Those of states 1 and 3 remain, so it gives state 3 and count 2.
    db.Run("delete from \"TskInfo\"");
    db.Run("select procFixTskInfo()");
    EXPECT_EQ(db.Sql("select \"TkiState\" || '|' || \"TkiCount\" from \"TskInfo\""), "3|2") << "the repair";
    db.Run("delete from \"Tasks\"");
    // Deleting the task takes its summary and its items with it; the two zero counts joined as
    // text give "00".
    EXPECT_EQ(db.Sql("select count(*) from \"TskInfo\"") + db.Sql("select count(*) from \"TskItems\""), "00");
}

// The agents count open tasks again on each notification: one comes for every
// change that may give a user a task, after the commit, and none for others.
TEST(AgendaSchema, ChangesThatMayAssignATaskNotifyTheAgendaChannel) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    // Made before the first statement, so that no notification is missed.
    TAgendaListener listener(db.Firm);
    struct TNotifyCase {
        const char* SQL;
        const char* Payload; // the newest payload delivered; "" for none
    };
    // The statements run in order on one task; the user 9 in the later payloads comes from the
    // third statement. A TskItems payload carries the key of the task, not that of the item. New
    // captions, state names and messages assign nothing to anyone and stay silent, while a changed
    // final flag can reopen tasks and is announced.
    const TNotifyCase cases[] = {
        {"insert into \"Tasks\" (\"TskID\", \"TskUser\", \"TskCaption\") values (5000000001, 8, 'أ')",
         R"({"Table" : "Tasks", "ID" : 5000000001, "User" : 8})"},
        {"update \"Tasks\" set \"TskCaption\" = 'ب' where \"TskID\" = 5000000001", ""},
        {"update \"Tasks\" set \"TskUser\" = 9 where \"TskID\" = 5000000001",
         R"({"Table" : "Tasks", "ID" : 5000000001, "User" : 9})"},
        {"insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\") values (2, 'منجزة', true)", ""},
        {"insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (5000000001, 2, 'تم')",
         R"({"Table" : "TskItems", "ID" : 5000000001, "User" : 9})"},
        {"update \"TskStates\" set \"TksName\" = 'انتهت'", ""},
        {"update \"TskStates\" set \"TksIsFinal\" = false", R"({"Table" : "TskStates", "ID" : 2})"},
        {"delete from \"TskItems\"", R"({"Table" : "TskItems", "ID" : 5000000001, "User" : 9})"},
        {"insert into \"SMSs\" (\"SmsNumber\") values ('1')", ""},
    };
    for (const TNotifyCase& c : cases) {
        SCOPED_TRACE(c.SQL);
        db.Run(c.SQL);
        const std::vector<std::string> received = listener.Take(*c.Payload != '\0');
        if (*c.Payload == '\0') {
            // The streamed text is evaluated only when the expectation fails, that is when
            // something was received, so front() does not meet an empty vector.
            EXPECT_TRUE(received.empty()) << received.front();
        } else {
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0], c.Payload);
        }
    }
    // An explicit transaction keeps the insert uncommitted while the listener looks. PostgreSQL
    // holds notifications back until the commit and drops them on a rollback.
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    transaction->Start();
    {
        // Scoped, so the command is gone before the transaction is rolled back.
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("insert into \"Tasks\" (\"TskUser\", \"TskCaption\") values (8, 'ج')");
        (void)command->Execute(false);
    }
    EXPECT_TRUE(listener.Take(false).empty()) << "nothing before the commit";
    transaction->Rollback();
    EXPECT_TRUE(listener.Take(false).empty()) << "nor after a rollback";
}

// Numbers are drawn by inserting QueData rows: each item counts on from its
// first code, keeps the width, and starts again past its last code.
TEST(AgendaSchema, QueueNumbersAreDrawnCalledInOrderAndShownPerItem) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"QueTerminals\" (\"QetID\", \"QetName\") values (1, 'المدخل'), (2, 'الطابق الثاني')");
    // Item 5 has a range of four codes, A098 to A101. Item 6 has no codes and counts plainly from
    // 1. Nothing is ever drawn for item 7, which gives the empty case for the calls and the view.
    db.Run("insert into \"QueItems\" (\"QtmID\", \"QtmName\", \"QtmFromCode\", \"QtmToCode\") values "
           "(5, 'العيادة أ', 'A098', 'A101'), (6, 'العيادة ب', null, null), (7, 'فارغة', null, null)");
    // Answers the row's key and the drawn number. The keys run on through all items, the numbers
    // through each item on its own.
    const auto draw = [&](int Item, int Terminal) {
        return db.Sql("insert into \"QueData\" (\"QedItem\", \"QedTerminal\") values (" + std::to_string(Item) + ", " +
                      std::to_string(Terminal) + ") returning \"QedID\" || ':' || \"QedNumber\"");
    };
    EXPECT_EQ(draw(5, 1), "1:A098");
    // The terminals share the item's counter: terminal 2 gets A099 right after terminal 1 got
    // A098.
    EXPECT_EQ(draw(5, 2), "2:A099");
    EXPECT_EQ(draw(6, 1), "3:1");
    EXPECT_EQ(draw(5, 1), "4:A100");
    EXPECT_EQ(draw(5, 1), "5:A101");
    EXPECT_EQ(draw(5, 1), "6:A098") << "past the last code";
    EXPECT_EQ(draw(6, 1), "7:2");
    // One counter for each item that was drawn from, holding the last number given. Item 5 stands
    // at A098 after its wrap, and item 7 has no row.
    EXPECT_EQ(db.Sql("select string_agg(\"QenItem\" || ':' || \"QenClass\" || ':' || \"QenNumber\", ',' order by "
                     "\"QenItem\") from \"QueNumbers\""),
              "5:0:A098,6:0:2");
    // The arguments are the last number, the first code and the last code. The first four answers
    // run together as B8Q1110: B7 gives B8, X has no digits and gives the first code Q1, the third
    // call gives 1, and 9 gives 10. A999 widens to A1000 without a last code, but returns to A001
    // when A999 is the last one.
    EXPECT_EQ(db.Sql("select fnNextQueNumber('B7', null, null) || fnNextQueNumber('X', 'Q1', null) || "
                     "fnNextQueNumber('', null, null) || fnNextQueNumber('9', null, '99') || ',' || "
                     "fnNextQueNumber('A999', null, null) || ',' || fnNextQueNumber('A999', 'A001', 'A999')"),
              "B8Q1110,A1000,A001");

    // Calls the item's next waiting number, the oldest first, and answers the key of the call, the
    // key of the drawn row and its number.
    const auto next = [&](int Item) {
        return db.Sql("select concat_ws('|', \"QecID\", \"QecData\", \"QedNumber\") from \"procQueNext\"(" +
                      std::to_string(Item) + ")");
    };
    EXPECT_EQ(next(5), "1|1|A098");
    EXPECT_EQ(next(5), "2|2|A099");
    // The number is null here and concat_ws drops it, so only the two zeros remain.
    EXPECT_EQ(next(7), "0|0") << "nothing waiting: one row of zeros";
    // Nulls of the joined columns are left out by concat_ws, so an item without a call gives a
    // shorter text; Data and Call are forced to 0 to keep their places.
    const auto info = [&](int Item) {
        return db.Sql("select concat_ws('|', \"Item\", coalesce(\"Data\", 0), coalesce(\"Call\", 0), \"QedTerminal\", "
                      "\"QedNumber\", \"QecData\", \"QecTerminal\", \"QecNumber\") from \"viewQueItemInfo\" where "
                      "\"Item\" = " +
                      std::to_string(Item));
    };
    // Item 5, last drawn row 6, last call 2. Then come the terminal and number of row 6 (1, A098),
    // and the called row 2 with its terminal and number (2, A099).
    EXPECT_EQ(info(5), "5|6|2|1|A098|2|2|A099");
    // Row 7 was drawn last, at terminal 1 with number 2. The 0 says that no call was made, and the
    // called fields are missing after it.
    EXPECT_EQ(info(6), "6|7|0|1|2");
    EXPECT_EQ(info(7), "7|0|0");

    // The reset of the agenda agent: empty class-0 counters, no state rows, the latest number called.
    db.Run("update \"QueNumbers\" set \"QenNumber\" = '' where \"QenClass\" = 0 and \"QenItem\" = 5");
    db.Run("delete from \"QueItemInfo\" where \"QinfItem\" = 5");
    // "distinct on" keeps the first row of each item, and the descending key makes that the newest
    // one, row 6. Calling it takes the item past rows 4 and 5, which were never called themselves.
    db.Run("insert into \"QueCalls\" (\"QecData\") with \"ItemCTE\" as (select distinct on (\"QedItem\") \"QedID\" "
           "from \"QueData\" where \"QedItem\" = 5 order by \"QedItem\", \"QedID\" desc) select \"QedID\" from "
           "\"ItemCTE\"");
    EXPECT_EQ(info(5), "5|6|3|1|A098|6|1|A098");
    EXPECT_EQ(next(5), "0|0") << "the numbers before the reset are not called";
    EXPECT_EQ(draw(5, 2), "8:A098") << "counting starts again";
    // Row 8 was drawn after the called row 6, so it is the first that may be called again.
    EXPECT_EQ(next(5), "4|8|A098");
    // Eight rows were drawn. Rows 1, 2, 6 and 8 have a call; 3, 4, 5 and 7 have none, though 4 and
    // 5 are already passed over.
    EXPECT_EQ(db.Sql("select count(*) from \"QueData\" d where not exists (select 1 from \"QueCalls\" c where "
                     "c.\"QecData\" = d.\"QedID\")"),
              "4")
        << "waiting numbers: those without a call";
}

// Two connections announce calls at once: the second key waits for the first
// to be committed, so the display never passes over a key committed late.
TEST(AgendaSchema, CallKeysAreCommittedInTheirOrder) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    std::unique_ptr<TprmPGConnection> other = db.Firm.Connect();
    // Stays open after its insert, so its key is taken but not yet visible to other connections.
    std::unique_ptr<TkvcSQLTransaction> first = db.Connection->CreateTransaction();
    first->Start();
    std::string firstID;
    {
        std::unique_ptr<TkvcSQLCommand> command = first->CreateCommand(
            "insert into \"CallData\" (\"CldGuid\", \"CldName\", \"CldText\") values ('Agenda', 'Call', 'رقم ١') "
            "returning \"CldID\"");
        ASSERT_TRUE(command->Execute(true));
        firstID = kvFields::ReadAsString(command->Fields()->Items(0));
    }
    // Asked before the thread starts: from then until join the connection belongs to the thread.
    const std::string otherPid = Scalar(*other, "select pg_backend_pid()");
    std::string secondID;
    // The insert blocks inside the server until the first transaction ends, so it needs a thread
    // of its own; on this one the commit below would never be reached.
    std::thread second([&] {
        // The guid differs from the first insert's, so the waiting is shown to cover the whole
        // table and not just one receiver.
        secondID = Scalar(*other, "insert into \"CallData\" (\"CldGuid\", \"CldName\", \"CldText\") values ('Medical', "
                                  "'العيادة', 'رقم ٢') returning \"CldID\"");
    });
    // A third connection, because the first is inside its open transaction and the other one is
    // blocked.
    std::unique_ptr<TprmPGConnection> watcher = db.Firm.Connect();
    std::string waiting;
    // At most 200 looks with 10 ms between them, a little over two seconds. PostgreSQL reports the
    // wait event type "Lock" for a session that waits for another one's lock.
    for (int i = 0; i < 200 && waiting != "Lock"; ++i) {
        waiting =
            Scalar(*watcher, "select coalesce(wait_event_type, '') from pg_stat_activity where pid = " + otherPid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An EXPECT, so the test goes on to the commit and the join even when it fails; returning here
    // would destroy a thread still joinable, which ends the whole program.
    EXPECT_EQ(waiting, "Lock") << "the second insert waits";
    first->Commit();
    // secondID is written by the thread and may be read only after this.
    second.join();
    EXPECT_GT(std::stoll(secondID), std::stoll(firstID));
    EXPECT_EQ(db.Sql("select string_agg(\"CldGuid\", ',' order by \"CldID\") from \"CallData\""), "Agenda,Medical");
}

TEST(AgendaSchema, ASupportIsOpenedOnceAgainstAnActiveSubscriptionAndClosedByItsUser) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"Contacts\" (\"ElmID\", \"ElmName\") values (30, 'مؤسسة الأمل')");
    // Bill 1 ended yesterday. Bills 2 and 3 are of the same kind, and bill 3 ends today, which
    // still counts as running. Bill 4 is of another kind.
    db.Run("insert into \"SupportBills\" (\"SublID\", \"SublKind\", \"SublContact\", \"SublEndDate\", \"SublCount\") "
           "values (1, 2, 30, current_date - 1, 5), (2, 2, 30, current_date + 30, 10), (3, 2, 30, current_date, 3), "
           "(4, 9, 30, current_date + 60, 1)");
    // Kind 2 adds up the running bills 2 and 3, 10 + 3 = 13, and leaves out the 5 of the ended
    // one.
    EXPECT_EQ(db.Sql("select string_agg(\"SublContact\" || ':' || \"SublKind\" || ':' || \"SublCount\", ',' order by "
                     "\"SublKind\") from \"viewContactActiveSubl\""),
              "30:2:13,30:9:1")
        << "the subscriptions still running, one row per contact and kind";

    // 0 is the answer for a refusal; otherwise it is the key of the new row. The keys 1, 2 and 3
    // below show that a refused call uses up no key.
    EXPECT_EQ(db.Sql("select fnOpenSupport(2, 0, 'x')"), "0") << "no contact";
    const std::string open = db.Sql("select fnOpenSupport(2, 30, 'مشكلة في الطابعة')");
    EXPECT_EQ(open, "1");
    EXPECT_EQ(db.Sql("select fnOpenSupport(2, 30, 'مرة ثانية')"), "0") << "one open support per user";
    EXPECT_EQ(db.Sql("select concat_ws('|', \"SppsAction\", \"SppsContact\", \"SppsBill\", \"SppsUser\") from "
                     "\"viewUserLastSupports\""),
              "1|30|3|7")
        << "counted against the subscription that ends first";
    EXPECT_EQ(db.Sql("select fnCloseSupport('x', 8)"), "0") << "user 8 has none open";
    // A null user stands for the one logged in, user 7, whose support is open.
    const std::string close = db.Sql("select fnCloseSupport('تم الحل', null)");
    EXPECT_EQ(close, "2");
    EXPECT_EQ(db.Sql("select fnCloseSupport('again', null)"), "0");
    // Opening and closing are two rows of Supports, keys 1 and 2; the view puts them side by side
    // in one row.
    EXPECT_EQ(db.Sql("select concat_ws('|', \"SppsID\", \"SppsNote\", \"SppcID\", \"SppcNote\", \"SppcUser\", "
                     "\"SppcCreateDate\" is not null) from \"viewSupports\""),
              "1|مشكلة في الطابعة|2|تم الحل|7|t");
    // The last action is now 2, a closing, so user 7 may open a support again.
    EXPECT_EQ(db.Sql("select \"SppsAction\" from \"viewUserLastSupports\" where \"SppsUser\" = 7"), "2");
    // Kind 0 asks for no particular kind and still finds a running subscription.
    EXPECT_EQ(db.Sql("select fnOpenSupport(0, 30, 'any kind')"), "3");
    EXPECT_EQ(db.Sql("select \"SppcID\" is null from \"viewSupports\" where \"SppsID\" = 3"), "t") << "still open";
    std::unique_ptr<TprmPGConnection> anonymous = db.Firm.Connect();
    EXPECT_EQ(Scalar(*anonymous, "select fnOpenSupport(2, 30, 'x')"), "0") << "no logged-in user";
}

// Items whose parents run in a circle: the tree of any of them still ends,
// each item once, parents before children.
TEST(AgendaSchema, TheCrmTreeEndsOverAParentCycle) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    // Items 1, 2 and 3 form the circle: 1 hangs under 3, 2 under 1 and 3 under 2. Item 4 hangs
    // under 2 without being part of it, 5 is its own parent and 6 is a root. The keys lie beyond
    // 32 bits.
    db.Run("insert into \"CrmData\" (\"CrmdID\", \"CrmdParent\", \"CrmdMark\", \"CrmdTitle\") values "
           "(5000000001, 5000000003, 1, 'أ'), (5000000002, 5000000001, 1, 'ب'), (5000000003, 5000000002, 2, 'ج'), "
           "(5000000004, 5000000002, 2, 'د'), (5000000005, 5000000005, 3, 'ذاتي'), (5000000006, 0, 3, 'جذر')");
    struct TTreeCase {
        const char* Root;
        const char* Tree; // id:level in the order given
    };
    // The root is always at level 0, whatever its own parent. From item 1 the walk goes to 2, then
    // to 3 and 4; the child of 3 would be 1 again, which is already in the tree, so it ends there.
    // An unknown root gives no rows.
    const TTreeCase cases[] = {
        {"5000000001", "5000000001:0,5000000002:1,5000000003:2,5000000004:2"},
        {"5000000003", "5000000003:0,5000000001:1,5000000002:2,5000000004:3"},
        {"5000000005", "5000000005:0"},
        {"5000000006", "5000000006:0"},
        {"424242", ""},
    };
    for (const TTreeCase& c : cases) {
        SCOPED_TRACE(c.Root);
        // string_agg has no order here, so the order in which the function gives its rows is
        // compared as well.
        EXPECT_EQ(db.Sql(std::string("select coalesce(string_agg(\"ID\" || ':' || \"Level\", ','), '') from "
                                     "fnCrmDataTree(") +
                         c.Root + ")"),
                  c.Tree);
    }
    // Depth first: item 1, the child of 3, comes before item 4, the sibling of 3.
    EXPECT_EQ(db.Sql("select string_agg(\"Mark\" || \"Title\", ',') from fnCrmDataTree(5000000002)"), "1ب,2ج,1أ,2د");
}

TEST(AgendaSchema, TheCrmViewsReadTheUserSetsGroupsAndCurrentStates) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\") values (7, 'سارة', 'sara'), "
           "(9, 'خالد', 'khaled')");
    // Three contents for a user set: an object from users to their groups, a text that is not
    // JSON, and a JSON array. The last two must add no rows and must not make the view fail.
    db.Run("insert into \"CrmUsers\" (\"CrmuID\", \"CrmuName\", \"CrmuItems\") values "
           "(1, 'TaskUsers', '{\"7\": [4, 9], \"9\": [9]}'), (2, 'تالف', 'not json'), (3, 'قائمة', '[1, 2]')");
    EXPECT_EQ(db.Sql("select string_agg(\"ID\" || ':' || \"CrmuUser\" || ':' || \"CrmuGroupItems\"::text, ',' order by "
                     "\"ID\", \"CrmuUser\") from \"viewCrmuData\""),
              "1:7:{4,9},1:9:{9}")
        << "only a set of the object form lists users";
    // CrmuUser is a JSON value, so the number has to be converted before the comparison; the
    // groups are an array that any() can search.
    EXPECT_EQ(db.Sql("select count(*) from \"viewCrmuData\" where \"ID\" = 1 and \"CrmuUser\" = to_jsonb(7) and "
                     "4 = any(\"CrmuGroupItems\")"),
              "1");
    // Mark 1 uses the good user set, mark 4 the unreadable set 2, and mark 2 names none. Marks 2
    // and 3 are states, and 3 is the final one.
    db.Run("insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkColor\", \"CrmkIsState\", \"CrmkIsFinal\", "
           "\"CrmkUsers\") values (1, 'زيارة', 255, false, null, 1), (2, 'مفتوحة', 65280, true, false, null), "
           "(3, 'مغلقة', 16711680, true, true, null), (4, 'اتصال', 0, false, false, 2)");
    // Compared as text, so the spacing and the order of the fields count too.
    EXPECT_EQ(db.Sql("select \"CrmuData\" from \"viewCrmMarks\" where \"CrmkID\" = 1"),
              R"([{"CrmuUser": 7, "CrmuGroupItems": "{4,9}"}, {"CrmuUser": 9, "CrmuGroupItems": "{9}"}])");
    // Mark 4 has a set that gives no users and mark 2 has no set; both come out as null, not as an
    // empty list.
    EXPECT_EQ(db.Sql("select coalesce(\"CrmuData\", 'null') || '|' || coalesce((select \"CrmuData\" from "
                     "\"viewCrmMarks\" where \"CrmkID\" = 2), 'null') from \"viewCrmMarks\" where \"CrmkID\" = 4"),
              "null|null");

    // The group names mark 77, which does not exist and has to be left out, and puts 3 before 2,
    // an order the view has to keep.
    db.Run("insert into \"CrmkGroups\" (\"CmkgID\", \"CmkgName\", \"CmkgItems\", \"CmkgIsState\") values "
           "(1, 'Task States', '{3,2,77}', true), (2, 'تالف', 'x', false)");
    EXPECT_EQ(db.Sql("select \"CmkgData\" from \"viewCmkgData\" where \"CmkgID\" = 1"),
              R"([{"ID" : 3, "Name" : "مغلقة", "Color" : 16711680}, {"ID" : 2, "Name" : "مفتوحة", "Color" : 65280}])")
        << "the marks in the order of the group";
    // Items that cannot be read as a list give an empty JSON array, so a reader still gets valid
    // JSON.
    EXPECT_EQ(db.Sql("select \"CmkgData\" from \"viewCmkgData\" where \"CmkgID\" = 2"), "[]");

    // No session is given, so the item's sender is the logged-in user 7, while 9 is the user it
    // goes to.
    db.Run("insert into \"CrmData\" (\"CrmdID\", \"CrmdMark\", \"CrmdUser\", \"CrmdTitle\") values "
           "(5000000001, 1, 9, 'زيارة العميل'), (5000000002, 4, 9, 'اتصال')");
    const auto item = [&](const char* ID) {
        return db.Sql(std::string("select concat_ws('|', \"CrmkName\", \"CrmkIsFinal\", coalesce(\"CrmdState\", 0), "
                                  "coalesce(\"CrmdStateName\", '-'), \"CrmdStateIsFinal\", \"CrmdFromUser\", "
                                  "\"CrmdFromUserName\", \"CrmdToUser\", \"CrmdToUserName\") from \"viewCrmData\" "
                                  "where \"CrmdID\" = ") +
                      ID);
    };
    EXPECT_EQ(item("5000000001"), "زيارة|f|0|-|f|7|سارة|9|خالد") << "no state: not final";
    // Both states arrive in one statement; the later one, mark 3, has to become the current state,
    // and the count is 2.
    db.Run("insert into \"CrmdStates\" (\"CmstData\", \"CmstMark\", \"CmstNote\") values (5000000001, 2, 'بدأ'), "
           "(5000000001, 3, 'انتهى')");
    EXPECT_EQ(item("5000000001"), "زيارة|f|3|مغلقة|t|7|سارة|9|خالد");
    EXPECT_EQ(db.Sql("select \"CmfoCount\" from \"CrmdInfo\" where \"CmfoCRM\" = 5000000001"), "2");
    // Item 5000000001 is now in a final state and drops out. Item 5000000002 has no state, and it
    // remains only because the view answers false, not null, for it.
    EXPECT_EQ(db.Sql("select count(*) from \"viewCrmData\" where (\"CrmkIsFinal\" = false) and "
                     "(\"CrmdStateIsFinal\" = false)"),
              "1")
        << "the open item stays in a list that hides final ones";
    // Without its final state the item falls back to the one before, mark 2, and is open again.
    db.Run("delete from \"CrmdStates\" where \"CmstMark\" = 3");
    EXPECT_EQ(item("5000000001"), "زيارة|f|2|مفتوحة|f|7|سارة|9|خالد");
    db.Run("delete from \"CrmdInfo\"");
    // Builds the removed summary again from the one state row left: mark 2, count 1.
    db.Run("select procFixCrmdInfo()");
    EXPECT_EQ(db.Sql("select \"CmfoMark\" || '|' || \"CmfoCount\" from \"CrmdInfo\""), "2|1");
}

TEST(AgendaSchema, TheAppointmentAndSmsViewsGiveTheCurrentPeriodAndTheDueTime) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"UsrLoginName\") values (7, 'سارة', 'sara'), "
           "(9, 'خالد', 'khaled')");
    db.Run("insert into \"Contacts\" (\"ElmID\", \"ElmName\") values (30, 'مؤسسة الأمل')");
    db.Run("insert into \"ApptTypes\" (\"AptyID\", \"AptyName\") values (2, 'كشف')");
    // State 1 has no final flag, which must not count as final; state 2 is final.
    db.Run("insert into \"ApptStates\" (\"AptsID\", \"AptsName\", \"AptsIsFinal\") values (1, 'مؤكد', null), "
           "(2, 'تم', true)");
    db.Run("insert into \"Appointments\" (\"ApptID\", \"ApptType\", \"ApptName\", \"ApptFromDate\", \"ApptToDate\", "
           "\"ApptUser\", \"ApptContact\") values (5000000001, 2, 'مراجعة', '2026-03-01 10:00', '2026-03-01 10:30', 9, "
           "30)");
    const auto row = [&] {
        // Two users appear: SesUser wrote the appointment, UsrName is the one it is for. coalesce
        // keeps the places of the fields that may be null, since concat_ws would drop them.
        return db.Sql("select concat_ws('|', \"ApptID\", \"ApptType\", \"AptyName\", coalesce(\"AstmState\", 0), "
                      "coalesce(\"AptsName\", '-'), \"AptsIsFinal\", \"SesUser\", \"SesUserName\", \"FromDate\", "
                      "\"ToDate\", \"UsrName\", \"CntName\", coalesce(\"DlrName\", '-')) from \"viewAppointments\"");
    };
    // Without a state item the period is the appointment's own, 10:00 to 10:30, and the state
    // counts as not final.
    EXPECT_EQ(row(), "5000000001|2|كشف|0|-|f|7|سارة|2026-03-01 10:00:00|2026-03-01 10:30:00|خالد|مؤسسة الأمل|-");
    // Both items carry a period of their own. The later one has to replace the appointment's time,
    // so 11:05 to 11:40 is expected next.
    db.Run("insert into \"AptsItems\" (\"AstmAppointment\", \"AstmState\", \"AstmNote\", \"AstmFromDate\", "
           "\"AstmToDate\") values (5000000001, 1, 'أكد', '2026-03-01 11:00', '2026-03-01 11:45'), "
           "(5000000001, 2, 'حضر', '2026-03-01 11:05', '2026-03-01 11:40')");
    EXPECT_EQ(row(), "5000000001|2|كشف|2|تم|t|7|سارة|2026-03-01 11:05:00|2026-03-01 11:40:00|خالد|مؤسسة الأمل|-")
        << "the latest state item and its period";

    db.Run("insert into \"SMSs\" (\"SmsID\", \"SmsNumber\", \"SmsCreateDate\", \"SmsAutoSendDate\") values "
           "(1, '1', '2026-02-01 09:00', null), (2, '2', '2026-02-01 09:00', '2026-02-28 10:00')");
    // Message 1 has no time set and falls due when it was created; message 2 takes its
    // SmsAutoSendDate instead.
    EXPECT_EQ(db.Sql("select string_agg(\"SmsID\" || '=' || \"SmsDate\", ',' order by \"SmsID\") from \"viewSMSs\""),
              "1=2026-02-01 09:00:00,2=2026-02-28 10:00:00")
        << "due at once, or at the moment given";
    // Only the flag is set. The time of sending has to be filled in by the database, and message 2
    // has to stay without one.
    db.Run("update \"SMSs\" set \"SmsIsSent\" = true where \"SmsID\" = 1");
    EXPECT_EQ(db.Sql("select string_agg(\"SmsID\" || ':' || (\"SmsSendDate\" is not null), ',' order by \"SmsID\") "
                     "from \"SMSs\""),
              "1:true,2:false")
        << "the time of sending is kept when a message is marked sent";
}

// A rebuild pumps the agenda rows into a new database made from the project:
// the rows, their keys and summaries are kept, the upkeep and the e-mails'
// view work on them, and the sequences go on after the highest keys.
TEST(AgendaSchema, ARebuildKeepsTheAgendaRowsAndItsUpkeepGoesOn) {
    KV_REQUIRE_PG();
    TAgendaSchemaFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"Contacts\" (\"ElmName\") values ('مؤسسة الأمل')");
    // Written through the view, so the rebuild has a document and its e-mail to carry over
    // together.
    db.Run("insert into \"viewEmails\" (\"DocName\", \"EmlSubject\", \"EmlDirection\") values ('عرض', 'عرض', -1)");
    db.Run("insert into \"EmlStates\" (\"ElstEmail\", \"ElstUser\", \"ElstState\", \"ElstValue\") values (1, 7, 2, "
           "true)");
    db.Run("insert into \"Tasks\" (\"TskID\", \"TskUser\", \"TskCaption\") values (5000000001, 8, 'مهمة')");
    db.Run("insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (5000000001, 1, 'بدأ')");
    db.Run("insert into \"QueItems\" (\"QtmID\", \"QtmName\", \"QtmFromCode\") values (5, 'العيادة', 'A001')");
    // Draws A001, so the rebuild has a counter to keep; the next draw at the end must not start
    // over.
    db.Run("insert into \"QueData\" (\"QedItem\") values (5)");
    db.Run("insert into \"CallData\" (\"CldGuid\") values ('Agenda')");
    const std::string contact = db.Sql("select \"ElmID\" from \"Contacts\"");
    // A table the project does not know. Its absence afterwards shows that the database was made
    // anew from the project and not just brought up to date.
    db.Run("create table \"AgnNotOfTheProject\" (\"X\" integer)");
    // Closed before the rebuild, as PostgreSQL refuses to drop or rename a database while sessions
    // are connected to it.
    db.Connection.reset();

    std::unique_ptr<TPGScriptor> scriptor = db.Firm.Scriptor();
    ASSERT_TRUE(scriptor->RebuildDB(db.Firm.Name));
    db.Connection = db.Firm.Connect();
    // The new connection has no session until it logs in, and the inserts below take theirs from
    // it.
    db.Session = db.Sql("select procLogin(7, 'after')");
    EXPECT_FALSE(vqetest::SchemaObjectExists(*db.Connection, {"r", "AgnNotOfTheProject"})) << "made anew";
    EXPECT_EQ(db.Sql("select \"ElmID\" || ':' || \"ElmName\" from \"Contacts\""), contact + ":مؤسسة الأمل");
    // "only" leaves out the child tables. Read without it, Elements would list the contact too;
    // here the count must be 0, since the row's home is Contacts.
    EXPECT_EQ(db.Sql("select count(*) from only \"Elements\" where \"ElmName\" = 'مؤسسة الأمل'"), "0")
        << "a contact stays a contact";
    // The join shows that the document, its e-mail and the star of user 7 still belong together
    // after the move.
    EXPECT_EQ(db.Sql("select concat_ws('|', \"DocID\", \"EmlSubject\", \"ElsIsStar\") from \"viewEmails\" join "
                     "\"EmlStatus\" on \"ElsEmail\" = \"DocID\""),
              "1|عرض|t");
    // Still one item: had copying the rows counted them a second time, the summary would stand at
    // 2.
    EXPECT_EQ(db.Sql("select \"TkiTask\" || ':' || \"TkiState\" || ':' || \"TkiCount\" from \"TskInfo\""),
              "5000000001:1:1");
    // The second item is added to the one carried over, so the summary moves to state 2 with count
    // 2.
    db.Run("insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (5000000001, 2, 'انتهى')");
    EXPECT_EQ(db.Sql("select \"TkiState\" || ':' || \"TkiCount\" from \"TskInfo\""), "2:2") << "the upkeep goes on";
    EXPECT_EQ(db.Sql("insert into \"viewEmails\" (\"DocName\", \"EmlSubject\") values ('ثان', 'ثان') returning "
                     "\"DocID\""),
              "2");
    // The key goes on from 1 to 2 and the number from A001 to A002: both the sequence and the
    // item's counter came along.
    EXPECT_EQ(db.Sql("insert into \"QueData\" (\"QedItem\") values (5) returning \"QedID\" || ':' || \"QedNumber\""),
              "2:A002");
    EXPECT_EQ(db.Sql("insert into \"CallData\" (\"CldGuid\") values ('Agenda') returning \"CldID\""), "2");
    // Asked last, after the new writes: the check of the rebuilt database has to end with nothing
    // to report.
    EXPECT_TRUE(scriptor->Check(db.Firm.Name)->State().Empty());
}
