// The agenda agent's appointments and tasks on a firm database of the test
// PostgreSQL with the agenda schema: writing, reading and deleting
// appointments with their reminders, state items, printing, tasks and the
// lists a user with and without the admin flag sees.
#include "modules/agenda/agnClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// Users "clerk", "other" and "third" (none with the admin flag); a contact
// with a phone number and an appointment type whose reminder goes a day
// ahead. Rows are written by a second connection.
class TagnApptTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        for (const char* login : {"clerk", "other", "third"})
            Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") "
                         "values ('" +
                             std::string(login) + "', '" + login + "', false, '" + vqeSessions::HashPassword("pw") +
                             "')");
        Clerk = UserID("clerk");
        Other = UserID("other");
        Third = UserID("third");
        Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
                     "\"DscSubTypeName\", \"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Contacts}')");
        Contact = std::stoi(Sql("insert into \"Contacts\" (\"ElmName\") values ('مستوصف الشفاء الأهلي') returning "
                                "\"ElmID\""));
        Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                     "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, " +
                         std::to_string(Contact) + ", 0, 31, '+966500000009')");
        Exec(*Admin, "insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\", \"HtplClass\") "
                     "overriding system value values (41, 'تذكير', 'موعدك %Name%', 15)");
        Exec(*Admin, "insert into \"ApptTypes\" (\"AptyID\", \"AptyName\", \"AptyHTMLTemplate\", \"AptyRemindHours\") "
                     "overriding system value values (1, 'كشف', 41, 24), (2, 'متابعة', null, 0)");
        Exec(*Admin, "insert into \"ApptStates\" (\"AptsID\", \"AptsName\", \"AptsIsFinal\") overriding system value "
                     "values (3, 'مؤكد', false), (4, 'منتهي', true)");
        Exec(*Admin, "select setval('SeqApptID', 5000000000), setval('SeqTskID', 6000000000)");
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Logs vLogin in (the administrator by default) in a session of its own; the agenda agent.
    TagnAgent& LogIn(const std::string& vLogin = vqetest::sAdminName) {
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        EXPECT_TRUE(Session->Connect(params));
        prmEngines::RecentItems()->Clear();
        EXPECT_NE(agnAgent(), nullptr);
        return *agnAgent();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    Integer UserID(const std::string& vLogin) {
        return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
    }
    // "due:sent" of the appointment's reminders in SmsID order.
    std::string Reminders(Int64 vID) {
        return Sql("select coalesce(string_agg(\"SmsAutoSendDate\" || ':' || \"SmsIsSent\", ',' order by \"SmsID\"), "
                   "'') from \"SMSs\" where \"SmsRefID\" = " +
                   std::to_string(vID) + " and \"SmsRefData\" = -1");
    }
    // The names the gather selects for the logged-in user, by ApptID.
    std::string ApptNames() {
        TSQLGather gather;
        agnClasses::GatherApptSQL(gather);
        gather.RegisterOrder("ApptID");
        const std::string sql = gather.MakeSelectSQL().str();
        std::string names;
        Session->TRExecute([&](TkvcSQLCommand& Command) {
            Command.SetSQLText(sql);
            for (bool row = Command.Execute(true) && !Command.Done(); row; row = Command.Next() && !Command.Done())
                names += (names.empty() ? "" : ",") + kvFields::ReadAsString(Command.Fields()->FieldByName("ApptName"));
        });
        return names;
    }
    // The captions of the task list, in its order.
    std::string TaskCaptions(TagnAgent& vAgent, const TManagedParams& vParams = {}) {
        const std::unique_ptr<TDON_Array> tasks = vAgent.EnumUserTasks(vParams);
        std::string captions;
        for (Int64 i = 0; i < tasks->Count(); ++i) {
            const auto* task = dynamic_cast<const TDON_Object*>(tasks->Item(i));
            if (task == nullptr) continue;
            captions += (captions.empty() ? "" : ",") + agnElements::ParamText(TManagedParams(*task), "TskCaption");
        }
        return captions;
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    Integer Clerk = 0, Other = 0, Third = 0, Contact = 0;
};

TEST_F(TagnApptTest, AWrittenAppointmentKeepsItsRemindersCurrentAndADeleteDropsTheUnsentOnes) {
    TagnAgent& agent = LogIn();
    const Int64 id = agent.WriteAppointment(0, 1, "مراجعة الأسنان", rtl::EncodeDateTime(2030, 5, 10, 10, 0, 0, 0),
                                            rtl::EncodeDateTime(2030, 5, 10, 11, 30, 0, 0), Clerk, Contact, 0, 0);
    EXPECT_GT(id, Int64(5000000000));
    EXPECT_EQ(Reminders(id), "2030-05-09 10:00:00:false") << "a new appointment queues its reminder";

    // The first reminder went; the appointment moves a day on.
    Exec(*Admin, "update \"SMSs\" set \"SmsIsSent\" = true");
    EXPECT_EQ(agent.WriteAppointment(id, 1, "مراجعة الأسنان", rtl::EncodeDateTime(2030, 5, 11, 10, 0, 0, 0),
                                     rtl::EncodeDateTime(2030, 5, 11, 11, 30, 0, 0), Clerk, Contact, 0, 0),
              id);
    EXPECT_EQ(agent.WriteAppointment(id, 1, "مراجعة الأسنان", rtl::EncodeDateTime(2030, 5, 12, 10, 0, 0, 0),
                                     rtl::EncodeDateTime(2030, 5, 12, 11, 30, 0, 0), Clerk, Contact, 0, 0),
              id);
    EXPECT_EQ(Reminders(id), "2030-05-09 10:00:00:true,2030-05-11 10:00:00:false")
        << "an update drops the unsent reminder and queues it anew; the sent one stays";
    // A type without a template has no reminder: the unsent one goes.
    EXPECT_EQ(agent.WriteAppointment(id, 2, "مراجعة الأسنان", rtl::EncodeDateTime(2030, 5, 12, 10, 0, 0, 0),
                                     rtl::EncodeDateTime(2030, 5, 12, 11, 30, 0, 0), Clerk, Contact, 0, 0),
              id);
    EXPECT_EQ(Reminders(id), "2030-05-09 10:00:00:true");
    ASSERT_EQ(agent.WriteAppointment(id, 1, "مراجعة الأسنان", rtl::EncodeDateTime(2030, 5, 12, 10, 0, 0, 0),
                                     rtl::EncodeDateTime(2030, 5, 12, 11, 30, 0, 0), Clerk, Contact, 0, 0),
              id);
    EXPECT_TRUE(agent.DeleteAppointment(id));
    EXPECT_EQ(Sql("select count(*) from \"Appointments\""), "0");
    EXPECT_EQ(Reminders(id), "2030-05-09 10:00:00:true") << "the delete drops the unsent reminder only";

    // A reminder that cannot be queued takes the write back with it.
    Exec(*Admin, "create function fnSMSsRefuse() returns trigger as $$ begin raise exception 'refused'; end; "
                 "$$ language plpgsql");
    Exec(*Admin, "create trigger trgSMSsRefuse before insert on \"SMSs\" for each row execute procedure "
                 "fnSMSsRefuse()");
    EXPECT_THROW(agent.WriteAppointment(0, 1, "موعد بلا تذكير", rtl::EncodeDateTime(2030, 6, 1, 9, 0, 0, 0),
                                        rtl::EncodeDateTime(2030, 6, 1, 10, 0, 0, 0), Clerk, Contact, 0, 0),
                 std::exception);
    EXPECT_EQ(Sql("select count(*) from \"Appointments\""), "0");
    Exec(*Admin, "drop trigger trgSMSsRefuse on \"SMSs\"");

    EXPECT_TRUE(agent.DeleteAppointment(9000000000)) << "an unknown appointment";
    EXPECT_EQ(agent.WriteAppointment(9000000000, 1, "لا يوجد", rtl::EncodeDateTime(2030, 1, 1, 9, 0, 0, 0),
                                     rtl::EncodeDateTime(2030, 1, 1, 10, 0, 0, 0), 0, Contact, 0, 0),
              0)
        << "an update that finds no row";
    EXPECT_EQ(Sql("select count(*) from \"SMSs\" where \"SmsRefID\" = 9000000000"), "0");
}

TEST_F(TagnApptTest, ZeroKeysAreWrittenNullAndATypeOfZeroAsZero) {
    TagnAgent& agent = LogIn();
    const Int64 id = agent.WriteAppointment(0, 0, "", rtl::EncodeDateTime(2030, 1, 1, 9, 0, 0, 0),
                                            rtl::EncodeDateTime(2030, 1, 1, 10, 0, 0, 0), 0, 0, 0, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(
        Sql("select concat_ws('|', \"ApptType\", coalesce(\"ApptUser\"::text, 'null'), "
            "coalesce(\"ApptContact\"::text, 'null'), coalesce(\"ApptDealer\"::text, 'null'), "
            "coalesce(\"ApptSubAccount\"::text, 'null'), \"ApptName\") from \"Appointments\" where \"ApptID\" = " +
            std::to_string(id)),
        "0|null|null|null|null")
        << "the empty name travels as null, as every empty text of the database layer";
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "0");
}

TEST_F(TagnApptTest, TheAppointmentReadsBackWithItsLatestStateAndNames) {
    TagnAgent& agent = LogIn();
    const Int64 id = agent.WriteAppointment(0, 1, "فحص دوري", rtl::EncodeDateTime(2030, 3, 1, 8, 0, 0, 0),
                                            rtl::EncodeDateTime(2030, 3, 1, 9, 0, 0, 0), Clerk, Contact, 0, 0);
    // State items: nothing for a zero appointment or state or an empty note.
    struct TNoStateCase {
        Int64 Appt;
        Integer State;
        const char* Note;
    } const none[] = {{0, 3, "ملاحظة"}, {id, 0, "ملاحظة"}, {id, 3, ""}};
    for (const TNoStateCase& c : none) {
        SCOPED_TRACE(std::to_string(c.Appt) + "/" + std::to_string(c.State) + "/" + c.Note);
        EXPECT_EQ(agent.WriteApptState(c.Appt, c.State, c.Note, TDateTime(0), TDateTime(0)), 0);
    }
    EXPECT_EQ(Sql("select count(*) from \"AptsItems\""), "0");
    const Int64 first = agent.WriteApptState(id, 3, "تم التأكيد هاتفياً", TDateTime(0), TDateTime(0));
    const Int64 latest = agent.WriteApptState(id, 4, "انتهى الفحص", rtl::EncodeDateTime(2030, 3, 2, 8, 0, 0, 0),
                                              rtl::EncodeDateTime(2030, 3, 2, 9, 30, 0, 0));
    EXPECT_GT(latest, first);
    EXPECT_EQ(agent.UpdateState(latest, rtl::EncodeDateTime(2030, 3, 3, 8, 0, 0, 0),
                                rtl::EncodeDateTime(2030, 3, 3, 9, 30, 0, 0)),
              latest);
    EXPECT_EQ(agent.UpdateState(0, TDateTime(0), TDateTime(0)), 0);
    EXPECT_EQ(agent.UpdateState(9000000000, TDateTime(0), TDateTime(0)), 0);

    const TApptInfo info = agent.LookupAppointment(id);
    EXPECT_EQ(info.Appt.ID, id);
    EXPECT_EQ(info.Appt.Name, "فحص دوري");
    EXPECT_EQ(info.Appt.TypeFld, 1);
    EXPECT_EQ(info.Appt.User, Clerk);
    EXPECT_EQ(info.Appt.Contact, Contact);
    EXPECT_EQ(info.State.ID, latest);
    EXPECT_EQ(info.State.State, 4);
    EXPECT_EQ(info.State.Note, "انتهى الفحص");
    EXPECT_EQ(info.AptyName, "كشف");
    EXPECT_EQ(info.AptsName, "منتهي");
    EXPECT_EQ(info.UsrName, "clerk");
    EXPECT_EQ(info.CntName, "مستوصف الشفاء الأهلي");
    EXPECT_EQ(double(info.FromDate), double(rtl::EncodeDateTime(2030, 3, 3, 8, 0, 0, 0)));
    EXPECT_EQ(double(info.ToDate), double(rtl::EncodeDateTime(2030, 3, 3, 9, 30, 0, 0)));

    for (const Int64 unknown : {Int64(0), Int64(9000000000)}) {
        SCOPED_TRACE(unknown);
        const TApptInfo empty = agent.LookupAppointment(unknown);
        EXPECT_EQ(empty.Appt.ID, 0);
        EXPECT_EQ(empty.State.ID, 0);
        EXPECT_EQ(empty.AptyName, "");
    }
    EXPECT_EQ(agent.LookupApptTypeName(1), "كشف");
    EXPECT_EQ(agent.LookupApptTypeName(99), "");
    const TKeyArray types = agent.BuildApptTypesArr();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[2].Name, "متابعة");
    const TKeyArray states = agent.BuildApptStatesArr();
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(states[4].Name, "منتهي");
    EXPECT_EQ(states[0].Name, "");
}

// A user without the admin flag sees the appointments of the users he is
// linked to: none without links, not even his own.
TEST_F(TagnApptTest, TheAppointmentListFollowsTheUserLinks) {
    for (const auto& [name, user] : std::vector<std::pair<std::string, Integer>>{
             {"موعد الكاتب", Clerk}, {"موعد الآخر", Other}, {"موعد الثالث", Third}})
        Exec(*Admin, "insert into \"Appointments\" (\"ApptName\", \"ApptUser\", \"ApptFromDate\", \"ApptToDate\") "
                     "values ('" +
                         name + "', " + std::to_string(user) + ", '2030-01-01 09:00', '2030-01-01 10:00')");
    LogIn("clerk");
    EXPECT_EQ(ApptNames(), "");
    Exec(*Admin, "insert into \"ApptUsers\" (\"AptuUser\", \"AptuLink\") values (" + std::to_string(Clerk) + ", " +
                     std::to_string(Other) + ")");
    EXPECT_EQ(ApptNames(), "موعد الآخر");
    Exec(*Admin, "insert into \"ApptUsers\" (\"AptuUser\", \"AptuLink\") values (" + std::to_string(Clerk) + ", " +
                     std::to_string(Clerk) + ")");
    EXPECT_EQ(ApptNames(), "موعد الكاتب,موعد الآخر");
    LogIn();
    EXPECT_EQ(ApptNames(), "موعد الكاتب,موعد الآخر,موعد الثالث") << "the administrator sees every appointment";
}

// A report seed of the name the agent runs; keeps the bag it was run with.
class TagnApptPrintSeed : public TSeedItem {
public:
    explicit TagnApptPrintSeed(std::shared_ptr<IMiscParams>* vSeen) : TSeedItem("repAppointments"), FSeen(vSeen) {}
    std::string ClassName() const override { return "TagnApptPrintSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        *FSeen = vParams;
        vResult = true;
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TagnApptPrintSeed>(FSeen); }

private:
    std::shared_ptr<IMiscParams>* FSeen;
};

TEST_F(TagnApptTest, PrintingRunsTheAppointmentsReportToThePrinterAndNothingWithoutIt) {
    TagnAgent& agent = LogIn();
    // The menu's report seed would print on the printer: the test's seed stands in for it.
    for (Int64 i = Session->Capsules()->Count() - 1; i >= 0; --i)
        if (Session->Capsules()->Items(i)->Name() == "repAppointments") Session->Capsules()->Delete(i);
    EXPECT_NO_THROW(agent.PrintAppointment(5000000001)) << "no report seed: nothing";
    std::shared_ptr<IMiscParams> seen;
    Session->Capsules()->AddNew(rtl::New<TagnApptPrintSeed>(&seen));
    agent.PrintAppointment(5000000001);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(prmClasses::ParamAsString(seen->ItemOfName("ApptID")), "5000000001");
    EXPECT_EQ(prmClasses::ParamAsString(seen->ItemOfName("Viewer")), "pmrPrintViewer");
    EXPECT_TRUE(prmClasses::ParamAsBoolean(seen->ItemOfName("Run")));
}

TEST_F(TagnApptTest, TasksAndTheirStatesAreWrittenOnlyWithWhatTheyNeed) {
    TagnAgent& agent = LogIn();
    EXPECT_EQ(agent.WriteTask(0, Clerk, Contact, "", "نص", TDateTime(0)), 0);
    EXPECT_EQ(Sql("select count(*) from \"Tasks\""), "0");
    const Int64 task =
        agent.WriteTask(0, Clerk, 0, "مراجعة العقد", "قبل نهاية الشهر", rtl::EncodeDateTime(2030, 2, 1, 12, 0, 0, 0));
    EXPECT_GT(task, Int64(6000000000));
    EXPECT_EQ(agent.WriteTask(task, Other, Contact, "مراجعة العقد المعدل", "", TDateTime(0)), task);
    EXPECT_EQ(Sql("select concat_ws('|', \"TskUser\" = " + std::to_string(Other) +
                  ", \"TskContact\", \"TskCaption\", \"TskBody\") from \"Tasks\""),
              "t|" + std::to_string(Contact) + "|مراجعة العقد المعدل")
        << "the empty body travels as null";
    EXPECT_EQ(agent.WriteTask(9000000000, Other, 0, "لا يوجد", "", TDateTime(0)), 0);
    Exec(*Admin, "insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\") overriding system value values "
                 "(7, 'قيد التنفيذ', false), (8, 'منجز', true), (9, 'بلا حكم', null)");
    struct TNoStateCase {
        Int64 Task;
        Integer State;
        const char* Note;
    } const none[] = {{0, 7, "ملاحظة"}, {task, 0, "ملاحظة"}, {task, 7, ""}};
    for (const TNoStateCase& c : none) {
        SCOPED_TRACE(c.Note);
        EXPECT_EQ(agent.WriteTskState(c.Task, c.State, c.Note), 0);
    }
    // Answered without a statement: with the table gone they still answer.
    Exec(*Admin, "alter table \"TskItems\" rename to \"TskItemsAway\"");
    EXPECT_EQ(agent.WriteTskState(task, 7, ""), 0);
    EXPECT_EQ(agent.LookupTskState(0).ID, 0);
    EXPECT_THROW(agent.WriteTskState(task, 7, "ملاحظة"), std::exception);
    Exec(*Admin, "alter table \"TskItemsAway\" rename to \"TskItems\"");
    const Int64 item = agent.WriteTskState(task, 8, "أنجزت");
    ASSERT_NE(item, 0);
    const TTskItemsRec state = agent.LookupTskState(item);
    EXPECT_EQ(state.ID, item);
    EXPECT_EQ(state.Task, task);
    EXPECT_EQ(state.State, 8);
    EXPECT_EQ(state.Note, "أنجزت");
    EXPECT_EQ(agent.LookupTskState(0).ID, 0);
    EXPECT_EQ(agent.LookupTskState(9000000000).ID, 0);
    struct TFinalCase {
        Integer State;
        bool Final;
    } const finals[] = {{0, false}, {7, false}, {8, true}, {9, false}, {99, false}};
    for (const TFinalCase& c : finals) {
        SCOPED_TRACE(c.State);
        EXPECT_EQ(agent.LookupTskStateIsFinal(c.State), c.Final);
    }
}

// Tasks: A made by the clerk for "other", B given to the clerk, C of "other"
// made by someone else, D given to the clerk and finished, E given to the
// clerk and under way; A and B have no state.
TEST_F(TagnApptTest, TheTaskListShowsWhatTheUserMadeOrWasGivenAndHidesFinishedWork) {
    Exec(*Admin, "insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\") overriding system value values "
                 "(7, 'قيد التنفيذ', false), (8, 'منجز', true)");
    TagnAgent& clerk = LogIn("clerk");
    ASSERT_NE(clerk.WriteTask(0, Other, 0, "A", "", rtl::EncodeDateTime(2030, 1, 5, 0, 0, 0, 0)), 0);
    const auto add = [&](const char* vCaption, Integer vUser, const char* vDate, Integer vState) {
        const std::string id =
            Sql("insert into \"Tasks\" (\"TskUser\", \"TskCaption\", \"TskDate\") values (" + std::to_string(vUser) +
                ", '" + vCaption + "', '" + vDate + "') returning \"TskID\"");
        if (vState != 0)
            Exec(*Admin, "insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (" + id + ", " +
                             std::to_string(vState) + ", 'x')");
    };
    add("B", Clerk, "2030-01-04", 0);
    add("C", Other, "2030-01-03", 0);
    add("D", Clerk, "2030-01-02", 8);
    add("E", Clerk, "2030-01-01", 7);

    struct TListCase {
        const char* Why;
        std::vector<std::string> Keys, Values;
        const char* Captions;
    } const cases[] = {
        {"the default list", {}, {}, "A,B,E"},
        {"finished work shown", {"ShowHideFinalTasks"}, {"True"}, "A,B,D,E"},
        {"finished work hidden", {"ShowHideFinalTasks"}, {"False"}, "A,B,E"},
        {"stateless only", {"FilterState", "ShowHideFinalTasks"}, {"-2048", "True"}, "A,B"},
        {"with a state", {"FilterState", "ShowHideFinalTasks"}, {"-1024", "True"}, "D,E"},
        {"one state", {"FilterState", "ShowHideFinalTasks"}, {"8", "True"}, "D"},
        {"no filter", {"FilterState"}, {"0"}, "A,B,E"},
    };
    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(TaskCaptions(clerk, TManagedParams(c.Keys, c.Values)), c.Captions);
    }
    // One member per field, named as the field.
    const std::unique_ptr<TDON_Array> tasks = clerk.EnumUserTasks(TManagedParams());
    ASSERT_EQ(tasks->Count(), 3);
    const auto* newest = dynamic_cast<const TDON_Object*>(tasks->Item(0));
    ASSERT_NE(newest, nullptr);
    const TManagedParams a(*newest);
    struct TMemberCase {
        const char* Name;
        std::string Value;
    } const members[] = {{"TskCaption", "A"},
                         {"TskUser", std::to_string(Other)},
                         {"SesUser", std::to_string(Clerk)},
                         {"FromUsrID", std::to_string(Clerk)},
                         {"ToUsrID", std::to_string(Other)},
                         {"FromUsrName", "clerk"},
                         {"ToUsrName", "other"},
                         {"TkiCount", "0"}};
    for (const TMemberCase& c : members) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(agnElements::ParamText(a, c.Name), c.Value);
    }
    for (const char* name : {"TskID", "TskDate", "TkiState", "TksIsFinal"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(a.Exists(name));
    }
    // Once any link exists, only tasks of users linked to him.
    Exec(*Admin, "insert into \"TskUsers\" (\"TkuUser\", \"TkuLink\") values (" + std::to_string(Third) + ", " +
                     std::to_string(Clerk) + ")");
    EXPECT_EQ(TaskCaptions(clerk), "");
    Exec(*Admin, "insert into \"TskUsers\" (\"TkuUser\", \"TkuLink\") values (" + std::to_string(Clerk) + ", " +
                     std::to_string(Other) + ")");
    EXPECT_EQ(TaskCaptions(clerk), "A") << "his own tasks only when linked to their assignee";

    TagnAgent& admin = LogIn();
    EXPECT_EQ(TaskCaptions(admin, TManagedParams({"ShowHideFinalTasks"}, std::vector<std::string>{"True"})),
              "A,B,C,D,E");
}

} // namespace
