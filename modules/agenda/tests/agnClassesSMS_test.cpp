// The agenda agent's SMS queue on a firm database of the test PostgreSQL
// with the agenda schema and the job agent's schema in "postgres": queued
// rows and the "email" job, a contact's phone numbers, the reminders of
// appointments and CRM items, the removal of a document's scheduled
// messages, the immediate send through the configured sender against a
// recording HTTPS peer with a test CA, and the sender's secrets at rest (the
// mail agent's tests, programs/mailagent, send the queue).
#include "modules/agenda/agnClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/tests/prmServicesPeer.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvScopedFormatSettings.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The job agent's schema in the cluster's "postgres" (the cluster script
// makes it; an older cluster gets it here).
bool AgnSMSHasJobAgent(TprmPGConnection& vServer) {
    // Creating the extension may fail, for example when its package is not installed on the
    // cluster. The exception is dropped because the count below is what decides.
    try {
        Exec(vServer, "create extension if not exists pgagent");
    } catch (...) {
    }
    // Scalar gives the value as text, hence the comparison with "1" and not with a number.
    return Scalar(vServer, "select count(*) from pg_extension where extname = 'pgagent'") == "1";
}

// Puts the registry's sender of that kind on the recorder while it lives,
// and takes its address and TLS context back afterwards.
template <class T> struct TAgnSenderOnPeer {
    // Find's result is dereferenced at once, so T must be a sender kind that is in the registry.
    // The old address and context are read in the initialiser list, before the body overwrites
    // them.
    explicit TAgnSenderOnPeer(prmwebtest::TServicesPeer& vPeer)
        : Sender(*prmEngines::SMSSenders()->Find<T>()), Endpoint(Sender.Endpoint()), Context(Sender.Context()) {
        Sender.SetEndpoint(vPeer.URL());
        Sender.SetContext(vPeer.Context());
    }
    // The sender belongs to the registry and outlives the test, so without this step later users
    // of the same kind would keep the address of a recorder that is gone.
    ~TAgnSenderOnPeer() {
        Sender.SetEndpoint(Endpoint);
        Sender.SetContext(Context);
    }
    // Must stay the first member: members are initialised in declaration order, and Endpoint and
    // Context are read through it.
    T& Sender;
    std::string Endpoint;
    // Only remembered so that it can be put back; this struct does not own or free it.
    TContext* Context;
};

// The administrator logs in; the agenda agent is open. Contacts, their
// phone numbers and the agenda's rows are written by a second connection.
class TagnSMSTest : public ::testing::Test {
protected:
    // The order matters: the firm database has to exist before a session can log in to it, and the
    // agent is asked for only once the session is connected. An ASSERT or skip in here keeps the
    // test body from running, though TearDown still runs.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        // The cast down to TvqeSession holds because the item at the index returned by Add is the
        // session just created.
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        prmEngines::RecentItems()->Clear();
        ASSERT_NE(agnAgent(), nullptr);
        // Both descriptors have the same DscType and type name; only the subtype tells a phone
        // from an e-mail address. AddContact refers to them by the fixed ids 31 and 32.
        Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
                     "\"DscSubTypeName\", \"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Contacts}'), "
                     "(32, 'البريد', 0, 'Text', 'Email', '{Contacts}')");
    }
    void TearDown() override {
        // Jobs live in the cluster's shared "postgres" database, not in the firm's, so they are
        // removed by name. Server is null unless UseJobAgent ran. starts_with takes the underscore
        // literally, where LIKE would read it as a wildcard.
        if (Server != nullptr)
            Exec(*Server, "delete from pgagent.pga_job where starts_with(jobname, '" + Firm.Name + "_')");
        prmEngines::Core()->Sessions()->Clear();
    }
    // Runs on the second connection, so it sees what the agent has committed and not merely what
    // the session holds.
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // A contact with its phone numbers (and an e-mail address that is no phone); its id.
    Integer AddContact(const std::string& vName, const std::vector<std::string>& vPhones) {
        const Integer id =
            std::stoi(Sql("insert into \"Contacts\" (\"ElmName\") values ('" + vName + "') returning \"ElmID\""));
        // Phones are numbered from 0 in the order given, which is the order the tests expect their
        // rows in. The e-mail address below takes number 9, so up to nine phones (0 to 8) stay
        // clear of it.
        Integer number = 0;
        for (const std::string& phone : vPhones)
            Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                         "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, " +
                             std::to_string(id) + ", " + std::to_string(number++) + ", 31, '" + phone + "')");
        // Every contact gets this address, so a query that picked up contact data without looking
        // at the descriptor would queue an extra row and fail the row comparisons.
        Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                     "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, " +
                         std::to_string(id) + ", 9, 32, 'info@example.com')");
        return id;
    }
    // "id|number|message|contact|muniment|ref|data|due|auto|sent" of each row, in SmsID order.
    std::vector<std::string> Rows(const std::string& vWhere = "true") {
        std::vector<std::string> rows;
        // concat_ws leaves out null arguments, which would shift the later fields to the left; the
        // nullable columns are therefore spelled 'null'. Each string begins with SmsNumber. With
        // no matching rows string_agg gives null, which becomes an empty string.
        const std::string all = Sql(
            "select coalesce(string_agg(concat_ws('|', \"SmsNumber\", \"SmsMessage\", coalesce(\"SmsContact\"::text, "
            "'null'), coalesce(\"SmsRefMuniment\"::text, 'null'), coalesce(\"SmsRefID\"::text, 'null'), "
            "coalesce(\"SmsRefData\"::text, 'null'), coalesce(\"SmsAutoSendDate\"::text, 'null'), \"SmsIsAuto\"::text, "
            "\"SmsIsSent\"::text), E'\\n' order by \"SmsID\"), '') from \"SMSs\" where " +
            vWhere);
        // Splits at line feeds: "a\nb" gives "a" from 0 up to 1, then starts at 2, finds no
        // further line feed, adds "b" and stops. An empty result gives an empty vector, not one
        // empty row. A message with a line feed in it would be split into two entries.
        for (size_t start = 0; !all.empty() && start <= all.size();) {
            const size_t end = all.find('\n', start);
            rows.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return rows;
    }
    // The firm's "email" job in the job agent; skips the test without the agent's schema.
    void UseJobAgent() {
        // Setting Server also tells TearDown that there may be jobs to delete.
        Server = Firm.Connect("postgres");
        // The skip returns from this helper only, so the calling test must look at IsSkipped()
        // itself before it goes on.
        if (!AgnSMSHasJobAgent(*Server))
            GTEST_SKIP() << "the cluster has no pgagent extension (scripts/deps installs it)";
        ASSERT_TRUE(Session->CreateAutoJobs());
        // Far from now, so that a run made due now shows.
        Exec(*Server,
             "update pgagent.pga_job set jobnextrun = '2099-01-01 00:00' where jobname = '" + Firm.Name + "_email'");
    }
    // Reads "now" when the next run lies within ten seconds of the server's clock on either side,
    // which allows for the time the test takes; otherwise the timestamp as text, so two readings
    // can be compared for equality.
    std::string EmailJobNextRun() {
        return Scalar(*Server, "select case when abs(extract(epoch from jobnextrun - now())) < 10 then 'now' else "
                               "jobnextrun::text end from pgagent.pga_job where jobname = '" +
                                   Firm.Name + "_email'");
    }

    // Declared before the connections: members are destroyed in reverse order, so Server and Admin
    // are gone before the firm database object is.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    std::unique_ptr<TprmPGConnection> Server;
    // Borrowed from the session list; not to be used after TearDown clears that list.
    TvqeSession* Session = nullptr;
};

TEST_F(TagnSMSTest, AMessageDueNowWritesNullsAndMakesTheEmailJobDueAScheduledOneLeavesTheJob) {
    UseJobAgent();
    if (IsSkipped()) return;
    TagnAgent& agent = *agnAgent();
    // Zero for the contact, the document kind, the reference, its data and the date means "none",
    // and each of them is expected as null in the row below.
    const Int64 now = agent.SendSMS(0, "+966501234567", "تم شحن طلبك رقم ٤٢", false, 0, 0, 0, TDateTime(0));
    EXPECT_GT(now, 0);
    EXPECT_EQ(Rows(),
              std::vector<std::string>{"+966501234567|تم شحن طلبك رقم ٤٢|null|null|null|null|null|false|false"});
    EXPECT_EQ(EmailJobNextRun(), "now");

    // The first message made the job due, so it is moved far away again; otherwise a second
    // trigger could not be told from the first.
    Exec(*Server,
         "update pgagent.pga_job set jobnextrun = '2099-01-01 00:00' where jobname = '" + Firm.Name + "_email'");
    // Read back and not spelled out, as the text of the timestamp depends on the connection's time
    // zone.
    const std::string scheduled = EmailJobNextRun();
    ASSERT_NE(scheduled, "now");
    // Values at the edges: 2147483647 is the largest 32-bit integer, and 9007199254740993 is 2^53
    // + 1, which a double would round to ...992, so a detour through floating point would show.
    // The reference data is negative.
    const Int64 due = agent.SendSMS(2147483647, "0501234567", "تذكير", true, 12, 9007199254740993, -7,
                                    rtl::EncodeDateTime(2030, 1, 2, 3, 4, 0, 0));
    EXPECT_GT(due, now);
    EXPECT_EQ(
        Rows("\"SmsID\" = " + std::to_string(due)),
        std::vector<std::string>{"0501234567|تذكير|2147483647|12|9007199254740993|-7|2030-01-02 03:04:00|true|false"});
    EXPECT_EQ(EmailJobNextRun(), scheduled) << "a scheduled message waits for the job's schedule";

    // An empty number or message writes nothing.
    struct TEmptyCase {
        const char* Number;
        const char* Message;
    } const cases[] = {{"", "نص"}, {"0501234567", ""}, {"", ""}};
    // One case lacks the number, one the message and one both. Each returns id 0, and the count
    // after the loop is still the two rows queued above.
    for (const TEmptyCase& c : cases) {
        SCOPED_TRACE(std::string(c.Number) + "/" + c.Message);
        EXPECT_EQ(agent.SendSMS(5, c.Number, c.Message, false, 0, 0, 0, TDateTime(0)), 0);
    }
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "2");
}

TEST_F(TagnSMSTest, AContactGetsOneRowPerPhoneNumberEachWithItsOwnNumber) {
    TagnAgent& agent = *agnAgent();
    const Integer contact =
        AddContact("مؤسسة الرياض للتجارة والمقاولات العامة", {"0501111111", "0502222222", "0503333333"});
    // This overload takes a contact in place of a number and answers true or false, not an id. The
    // variables are filled in for each row separately, and their names are case-sensitive:
    // "%contact%" stays as written. The reference 9000000000 does not fit in 32 bits.
    EXPECT_TRUE(agent.SendSMS(contact, "عزيزي %Contact%، رقمك %CntNumber% (%contact%)", true, 7, 9000000000, 3));
    const std::string c = std::to_string(contact);
    // The due date is null although the rows are marked automatic, since this call passes no date.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "0501111111|عزيزي مؤسسة الرياض للتجارة والمقاولات العامة، رقمك 0501111111 (%contact%)|" + c +
                              "|7|9000000000|3|null|true|false",
                          "0502222222|عزيزي مؤسسة الرياض للتجارة والمقاولات العامة، رقمك 0502222222 (%contact%)|" + c +
                              "|7|9000000000|3|null|true|false",
                          "0503333333|عزيزي مؤسسة الرياض للتجارة والمقاولات العامة، رقمك 0503333333 (%contact%)|" + c +
                              "|7|9000000000|3|null|true|false"}));

    // This contact still has its e-mail address, so the refusal shows that the address is not
    // taken for a phone number.
    const Integer silent = AddContact("بدون جوال", {});
    EXPECT_FALSE(agent.SendSMS(silent, "نص", false, 0, 0, 0)) << "no phone number";
    EXPECT_FALSE(agent.SendSMS(contact, "", false, 0, 0, 0)) << "no message";
    EXPECT_FALSE(agent.SendSMS(2147483000, "نص", false, 0, 0, 0)) << "no such contact";
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "3");
}

// Appointments of a type with a text template and a lead time get one
// reminder per phone number of their contact, due that many hours before.
class TagnApptSMSTest : public TagnSMSTest {
protected:
    void SetUp() override {
        TagnSMSTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function; going on from
        // here would use a connection that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        Contact = AddContact("سارة العتيبي", {"+966500000001", "+966500000002"});
        // "overriding system value" lets the insert choose the identity column's value, so the
        // types below can name template 41.
        Exec(*Admin, "insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\", \"HtplClass\") "
                     "overriding system value values (41, 'تذكير الموعد', '" +
                         std::string(cBody) + "', 15)");
        // Type 1 has both a template and a lead time; type 2 lacks the lead time and type 3 the
        // template, so each of the two fails for one reason only.
        Exec(*Admin, "insert into \"ApptTypes\" (\"AptyID\", \"AptyName\", \"AptyHTMLTemplate\", \"AptyRemindHours\") "
                     "overriding system value values (1, 'كشف', 41, 24), (2, 'بلا مهلة', 41, 0), "
                     "(3, 'بلا قالب', null, 24)");
    }
    Int64 AddAppointment(Int64 vID, Integer vType, Integer vContact) {
        Exec(*Admin, "insert into \"Appointments\" (\"ApptID\", \"ApptType\", \"ApptName\", \"ApptFromDate\", "
                     "\"ApptToDate\", \"ApptContact\") overriding system value values (" +
                         std::to_string(vID) + ", " + std::to_string(vType) +
                         ", 'مراجعة الأسنان', '2024-05-10 10:00', '2024-05-10 11:30', " + std::to_string(vContact) +
                         ")");
        return vID;
    }

    // Uses each variable once, so one message checks them all. The lower-case "%name%" at the end
    // is no variable and has to come through unchanged.
    static constexpr const char* cBody =
        "%Name%%Number% %Date% %FromTime%-%ToTime% %Type% %CntName% #%ID% [%AltDate%] %name%";
    Integer Contact = 0;
};

TEST_F(TagnApptSMSTest, ATwentyFourHourTypeQueuesADayAheadWithTheDateAndTimeVariables) {
    // The expected text spells the date 10/05/2024, so the separator is fixed here and does not
    // depend on the machine's settings.
    TFormatSettings settings = rtl::FormatSettings();
    settings.DateSeparator = "/";
    const kvtest::ScopedFormatSettings format(settings);
    // 5000000001 is above the 32-bit range, so a key cut short on its way to SmsRefID or "%ID%"
    // would show.
    const Int64 id = AddAppointment(5000000001, 1, Contact);
    agnAgent()->SendApptSMS(id);
    // "%AltDate%" in the second date system, Umm al-Qura: 2 Dhu al-Qadah 1445.
    const std::string tail = " 10/05/2024 10:00 am-11:30 am كشف سارة العتيبي #5000000001 [1445-11-02] %name%|" +
                             std::to_string(Contact) + "|null|5000000001|-1|2024-05-09 10:00:00|true|false";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"+966500000001|مراجعة الأسنان+966500000001" + tail,
                                                "+966500000002|مراجعة الأسنان+966500000002" + tail}));
}

TEST_F(TagnApptSMSTest, NoLeadTimeNoTemplateOrNoPhoneQueuesNothing) {
    const Integer silent = AddContact("بلا هاتف", {});
    struct TNoneCase {
        const char* Why;
        Int64 ID;
        Integer Type;
        Integer Contact;
    } const cases[] = {{"0 hours", 11, 2, Contact}, {"no template", 12, 3, Contact}, {"no phone", 13, 1, silent}};
    // The count is checked after every case, so a row queued by mistake is reported under the case
    // that caused it.
    for (const TNoneCase& c : cases) {
        SCOPED_TRACE(c.Why);
        agnAgent()->SendApptSMS(AddAppointment(c.ID, c.Type, c.Contact));
        EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "0");
    }
    // Key 0 stands for no appointment: the call returns without queueing anything.
    agnAgent()->SendApptSMS(0);
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "0");
}

// An appointment and a CRM item may carry the same key (two sequences): each
// kind marks its reminders with its own reference data, and a changed or
// deleted item drops only its own unsent ones.
TEST_F(TagnApptSMSTest, AChangedOrDeletedItemDropsOnlyItsOwnUnsentReminders) {
    const Int64 id = AddAppointment(77, 1, Contact);
    Exec(*Admin, "insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkHTMLTemplate\", \"CrmkRemindHours\") "
                 "overriding system value values (5, 'زيارة', 41, 2)");
    // The key 77 is the appointment's key too. With a lead time of 2 hours, the start at 09:15
    // gives a due time of 07:15.
    Exec(*Admin, "insert into \"CrmData\" (\"CrmdID\", \"CrmdMark\", \"CrmdTitle\", \"CrmdContact\", \"CrmdFromDate\", "
                 "\"CrmdToDate\") overriding system value values (77, 5, 'عرض سعر', " +
                     std::to_string(Contact) + ", '2024-06-01 09:15', '2024-06-01 13:45')");
    TFormatSettings settings = rtl::FormatSettings();
    settings.DateSeparator = "/";
    const kvtest::ScopedFormatSettings format(settings);
    agnAgent()->SendApptSMS(id);
    agnAgent()->SendCRMSMS(77);
    // Two items with two phones each make four rows: -1 marks the appointment's, -2 the CRM
    // item's. Joining with || gives null if a part is null, and string_agg leaves nulls out, so a
    // row without a due date would be missing from the list.
    EXPECT_EQ(Sql("select string_agg(\"SmsRefData\" || ':' || \"SmsAutoSendDate\", ',' order by \"SmsID\") "
                  "from \"SMSs\" where \"SmsRefID\" = 77"),
              "-1:2024-05-09 10:00:00,-1:2024-05-09 10:00:00,-2:2024-06-01 07:15:00,-2:2024-06-01 07:15:00");
    EXPECT_EQ(Sql("select \"SmsMessage\" from \"SMSs\" where \"SmsRefData\" = -2 order by \"SmsID\" limit 1"),
              "عرض سعر+966500000001 01/06/2024 09:15 am-01:45 pm زيارة سارة العتيبي #77 [" +
                  UniDates::udtISOCorrespondStr(rtl::EncodeDateTime(2024, 6, 1, 13, 45, 0, 0), '-') + "] %name%");

    // The appointment moves a day on: its reminders are queued anew, once.
    Exec(*Admin, "update \"SMSs\" set \"SmsIsSent\" = true where \"SmsID\" = (select min(\"SmsID\") from \"SMSs\")");
    Exec(*Admin, "update \"Appointments\" set \"ApptFromDate\" = '2024-05-11 10:00', \"ApptToDate\" = "
                 "'2024-05-11 11:30' where \"ApptID\" = 77");
    // Queueing again first drops the one unsent reminder of this appointment, then adds two: 4 - 1
    // + 2 = 5 rows. The new ones are due a day later, on 2024-05-10 at 10:00, and come last as
    // their ids are the newest.
    agnAgent()->SendApptSMS(id);
    EXPECT_EQ(Sql("select string_agg(\"SmsRefData\" || ':' || \"SmsAutoSendDate\" || ':' || \"SmsIsSent\", ',' "
                  "order by \"SmsID\") from \"SMSs\""),
              "-1:2024-05-09 10:00:00:true,-2:2024-06-01 07:15:00:false,-2:2024-06-01 07:15:00:false,"
              "-1:2024-05-10 10:00:00:false,-1:2024-05-10 10:00:00:false");

    // Deleted: its unsent reminders go, the sent one and the CRM item's stay.
    agnAgent()->DeleteApptSMS(id);
    EXPECT_EQ(Sql("select string_agg(\"SmsRefData\" || ':' || \"SmsIsSent\", ',' order by \"SmsID\") from \"SMSs\""),
              "-1:true,-2:false,-2:false");
    // The sent reminder has the same reference 77 but data -1, so it stays.
    agnAgent()->DeleteCRMSMS(77);
    EXPECT_EQ(Sql("select string_agg(\"SmsRefData\" || ':' || \"SmsIsSent\", ',' order by \"SmsID\") from \"SMSs\""),
              "-1:true");
}

TEST_F(TagnSMSTest, DeleteRefSMSDropsOnlyTheDocumentsUnsentScheduledMessages) {
    TagnAgent& agent = *agnAgent();
    const TDateTime later = rtl::EncodeDateTime(2031, 3, 4, 8, 0, 0, 0);
    // The row that is to go. Those that follow differ from it in being sent, in being immediate
    // without a date, in the reference, or in the document kind, so each one guards a separate
    // condition of the delete.
    const Int64 scheduled = agent.SendSMS(0, "0501", "موعد", true, 5, 8000000000, 0, later);
    const Int64 sent = agent.SendSMS(0, "0502", "أرسلت", true, 5, 8000000000, 0, later);
    Exec(*Admin, "update \"SMSs\" set \"SmsIsSent\" = true where \"SmsID\" = " + std::to_string(sent));
    const Int64 immediate = agent.SendSMS(0, "0503", "فوري", false, 5, 8000000000, 0, TDateTime(0));
    const Int64 other = agent.SendSMS(0, "0504", "مستند آخر", true, 5, 8000000001, 0, later);
    const Int64 otherKind = agent.SendSMS(0, "0505", "نوع آخر", true, 6, 8000000000, 0, later);
    // The ids before any delete, against which the two calls with a zero key are compared.
    const std::string all = Sql("select string_agg(\"SmsID\"::text, ',' order by \"SmsID\") from \"SMSs\"");
    // A zero in either half of the key must delete nothing, even though rows with the other half
    // exist.
    agent.DeleteRefSMS(0, 8000000000);
    agent.DeleteRefSMS(5, 0);
    EXPECT_EQ(Sql("select string_agg(\"SmsID\"::text, ',' order by \"SmsID\") from \"SMSs\""), all);
    agent.DeleteRefSMS(5, 8000000000);
    EXPECT_EQ(Sql("select string_agg(\"SmsID\"::text, ',' order by \"SmsID\") from \"SMSs\""),
              std::to_string(sent) + "," + std::to_string(immediate) + "," + std::to_string(other) + "," +
                  std::to_string(otherKind));
    // A real id here shows that the message was queued at first, so its absence from the list
    // above comes from the delete.
    EXPECT_GT(scheduled, 0);
}

// The configured sender against a recording HTTPS peer whose certificate a
// test CA signed, the process's text cipher under a deployment key.
class TagnSMSSenderTest : public TagnSMSTest {
protected:
    void SetUp() override {
        TagnSMSTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string why;
        // Requests for the account "ACdown" are answered with 503, which lets a test choose a
        // refusing gateway by the account name alone. The directory is relative, so it depends on
        // where the test is started. If the peer cannot start, the test is skipped with the
        // reason.
        if (!Peer.Start({{"/2010-04-01/Accounts/ACdown", {503, "down"}}}, "../../framework/objects/tests/", why))
            GTEST_SKIP() << why;
        // The deployment's own key, in an owner-only file.
        const std::string keyFile = KeyDir.File("deployment.key");
        // The temporary stream is closed at the end of this statement, so the key is on disk
        // before the file is loaded. The mode is set before the load as well.
        std::ofstream(keyFile) << "00112233445566778899AABBCCDDEEFF\n";
        ::chmod(keyFile.c_str(), 0600);
        prmClasses::LoadTextCipherKeyFile(keyFile);
    }
    void TearDown() override {
        // The key is held for the whole process, so it is put back for the tests that run after
        // this one. This also runs after a skipped SetUp, when no other key was loaded.
        prmClasses::SetTextCipherKey(prmClasses::DefaultTextCipherKey());
        TagnSMSTest::TearDown();
    }
    // The firm's Twilio settings, saved as the settings dialog's caller saves them.
    void SaveTwilio(const std::string& vKindName, const std::string& vAccount) {
        // A separate object that only carries the settings into the profile. The registry's own
        // sender is left alone, so whatever it holds later must have been read from the profile.
        const std::unique_ptr<TprmTwilioSMSSender> settings = rtl::New<TprmTwilioSMSSender>();
        settings->SetAccount(vAccount);
        settings->SetNumber("+15550001111");
        settings->SetToken(cToken);
        settings->SetLocalCode("+966");
        // Two entries: the kind that is chosen, and the settings under the fixed Twilio name. A
        // test can thus vary the spelling of the kind without losing the settings.
        Session->WriteProfile(0, "SMSSender", vKindName);
        Session->WriteProfile(0, "prmTwilioSMSSender", settings->GetAsString());
    }

    // Latin, Cyrillic and Arabic letters together, so enciphering and the authentication header
    // are both tried with text outside ASCII.
    static constexpr const char* cToken = "tok-Секрет-سر-42";
    prmwebtest::TServicesPeer Peer;
    kvtest::TempDir KeyDir;
};

TEST_F(TagnSMSSenderTest, TheProfileFindsTheTwilioSenderWithItsSettingsAndSendsAtOnceQueueingNothing) {
    // Captures the log from before the first send, so the checks at the end cover everything this
    // test does.
    prmwebtest::TScopedLog log;
    const TAgnSenderOnPeer<TprmTwilioSMSSender> onPeer(Peer);
    // Upper case on purpose: the kind is found without regard to case, while ClassName below gives
    // the usual spelling.
    SaveTwilio("PRMTWILIOSMSSENDER", "AC5f3e");
    TprmCustomSMSSender* sender = agnAgent()->SMSSender();
    ASSERT_NE(sender, nullptr);
    ASSERT_EQ(sender->ClassName(), "TprmTwilioSMSSender");
    EXPECT_EQ(sender, prmEngines::SMSSenders()->Find<TprmTwilioSMSSender>()) << "the registry's own";
    // The class name was asserted above, which makes this cast valid.
    const auto* twilio = static_cast<TprmTwilioSMSSender*>(sender);
    EXPECT_EQ(twilio->Account(), "AC5f3e");
    EXPECT_EQ(twilio->Token(), cToken);
    EXPECT_EQ(twilio->LocalCode(), "+966");

    // The overload with just a number and a text sends at once. The local code replaces the
    // leading zero, so 0501234567 becomes +966501234567, and the plus sign appears as %2B in the
    // form body.
    EXPECT_TRUE(agnAgent()->SendSMS("0501234567", "موعدك غدا"));
    const std::unique_ptr<TDON_Value> request = Peer.Peer().NextRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->FindItem("path")->ToString(), "/2010-04-01/Accounts/AC5f3e/Messages.json");
    EXPECT_EQ(request->FindItem("body")->ToString(),
              "From=%2B15550001111&To=%2B966501234567&Body=" + kvUtils::URLEncodeComponent("موعدك غدا"));
    EXPECT_EQ(prmwebtest::TWebPeer::Header(request.get(), "Authorization"),
              prmClasses::BasicAuthentication("AC5f3e", cToken));
    EXPECT_EQ(Sql("select count(*) from \"SMSs\""), "0") << "nothing queued";

    // A gateway that refuses: false. An unknown kind or none: no sender, false.
    SaveTwilio("prmTwilioSMSSender", "ACdown");
    // The changed account takes effect without a new login, as the settings are read from the
    // profile again. The request that was refused is then taken off the recorder.
    EXPECT_FALSE(agnAgent()->SendSMS("0501234567", "x"));
    (void)Peer.Peer().NextRequest();
    for (const char* name : {"prmNoSuchSMSSender", ""}) {
        SCOPED_TRACE(name);
        Session->WriteProfile(0, "SMSSender", name);
        EXPECT_EQ(agnAgent()->SMSSender(), nullptr);
        EXPECT_FALSE(agnAgent()->SendSMS("0501234567", "x"));
    }
    // The token must not reach the log in clear, nor inside the Basic header, where it is merely
    // encoded and easily turned back.
    EXPECT_FALSE(log->Holds(cToken));
    EXPECT_FALSE(log->Holds(prmClasses::BasicAuthentication("AC5f3e", cToken)));
}

TEST_F(TagnSMSSenderTest, TheTokenIsStoredEncipheredUnderTheDeploymentKey) {
    SaveTwilio("prmTwilioSMSSender", "AC5f3e");
    // Reads the raw registry row on the second connection, past the code that would decipher it.
    const std::string stored = Sql("select \"RegValue\" from \"Registry\" where \"RegData\" = 0 and \"RegGuid\" = "
                                   "'Profile' and \"RegName\" = 'prmTwilioSMSSender'");
    EXPECT_EQ(stored.find(cToken), std::string::npos) << stored;
    // Looks for a piece of the token too, as the check for the whole would miss one enciphered
    // only in part.
    EXPECT_EQ(stored.find("Секрет"), std::string::npos) << stored;
    EXPECT_NE(stored.find("AC5f3e"), std::string::npos) << "only the secret is enciphered";
    const size_t at = stored.find(prmClasses::prmEncryptHeader);
    ASSERT_NE(at, std::string::npos) << stored;
    // The enciphered value stands inside a quoted string, so it runs from the header up to the
    // closing quote.
    const size_t end = stored.find('\'', at);
    const std::string token = stored.substr(at, end - at);
    // Deciphering with the key now in force gives the token back, while the default key must
    // throw; together they show which key was used.
    EXPECT_EQ(prmClasses::prmTextDecrypt(token, prmClasses::TextCipherKey()), cToken);
    EXPECT_ANY_THROW((void)prmClasses::prmTextDecrypt(token, prmClasses::DefaultTextCipherKey()))
        << "not under the key shipped with the program";
}

} // namespace
