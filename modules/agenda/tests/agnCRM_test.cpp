// The agenda agent's CRM items on a firm database of the test PostgreSQL
// with the agenda schema: writing items and states with their reminders, the
// CRM list for users with and without the admin flag, the imports of the
// older agenda tables, the quick contact, the contact sub-tree and the
// contact cache, and the CRM document kind.
#include "modules/agenda/agnClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// Users "clerk", "four" and "nine" (without the admin flag), a contact with
// a phone number, a mark whose reminder goes a day ahead, a final mark and a
// final state mark. Rows are written by a second connection.
class TagnCrmTest : public ::testing::Test {
protected:
    // Order matters here: the users exist before UserID looks them up, the contact before its
    // phone row takes the id, and template 41 before mark 1 refers to it.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // The password is stored hashed, and LogIn sends the plain "pw" for these three users, so
        // the two places must be changed together.
        for (const char* login : {"clerk", "four", "nine"})
            Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") "
                         "values ('" +
                             std::string(login) + "', '" + login + "', false, '" + vqeSessions::HashPassword("pw") +
                             "')");
        Clerk = UserID("clerk");
        Four = UserID("four");
        Nine = UserID("nine");
        Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", "
                     "\"DscSubTypeName\", \"DscGuids\") values (31, 'الجوال', 0, 'Text', 'Phone', '{Contacts}')");
        Contact = std::stoi(Sql("insert into \"Contacts\" (\"ElmName\") values ('مستوصف الشفاء') returning \"ElmID\""));
        Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                     "\"DscdDescriptor\", \"DscdValue\") values ('Elements', 0, " +
                         std::to_string(Contact) + ", 0, 31, '+966500000009')");
        Exec(*Admin, "insert into \"HTMLTemplates\" (\"HtplID\", \"HtplName\", \"HtplBody\", \"HtplClass\") "
                     "overriding system value values (41, 'تذكير', 'موعدك %Name%', 17)");
        // Mark 1 leaves both flags null, so the tests also cover null counting as neither final
        // nor a state. Mark 2 is final but no state mark, 3 is both, and 4 is a state mark that is
        // not final.
        Exec(*Admin,
             "insert into \"CrmMarks\" (\"CrmkID\", \"CrmkName\", \"CrmkHTMLTemplate\", \"CrmkRemindHours\", "
             "\"CrmkIsFinal\", \"CrmkIsState\") overriding system value values (1, 'زيارة', 41, 24, null, null), "
             "(2, 'مغلق', null, 0, true, false), (3, 'منجز', null, 0, true, true), (4, 'جار', null, 0, false, "
             "true)");
        // setval makes the next value one higher, so the first item gets 5000000001 and the first
        // state 6000000001. Both lie beyond 32 bits, so an id cut to an Integer on the way would
        // fail the tests. The marks continue at 5, clear of the four ids written by hand above.
        Exec(*Admin, "select setval('SeqCrmdID', 5000000000), setval('SeqCmstID', 6000000000), setval('SeqCrmkID', 4)");
    }
    // Runs before the fixture's members are destroyed, so the sessions are gone before the
    // connection and the database are.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Replaces every open session with a new one. The tests use the returned reference only up to
    // the next LogIn, and a new test should keep to that. Without an argument the administrator's
    // parameters go in as they are; for another login only the name and password differ.
    TagnAgent& LogIn(const std::string& vLogin = vqetest::sAdminName) {
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        // Add gives the index at which Items finds the new session. The static_cast checks nothing
        // at run time and relies on the entry being the TvqeSession just made.
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        EXPECT_TRUE(Session->Connect(params));
        EXPECT_NE(agnAgent(), nullptr);
        return *agnAgent();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    Integer UserID(const std::string& vLogin) {
        return std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = '" + vLogin + "'"));
    }
    // An item written by another program, of the user's session when given.
    Int64 Item(const std::string& vTitle, Integer vMark, Integer vUser, const std::string& vFrom, Int64 vParent = 0,
               const std::string& vNote = "", Integer vCreator = 0) {
        // The creator is recorded through his newest session, so he must have logged in before.
        // With no session of his, max gives null and the item has no creator.
        const std::string session =
            vCreator == 0
                ? std::string("null")
                : "(select max(\"SesID\") from \"Sessions\" where \"SesUser\" = " + std::to_string(vCreator) + ")";
        // A mark or user of 0 is written as null, while a parent of 0 stays 0 and an empty note
        // stays an empty text. Only the note passes through Quoted, so a title or date given here
        // must not contain an apostrophe.
        return std::stoll(Sql("insert into \"CrmData\" (\"CrmdParent\", \"CrmdMark\", \"CrmdUser\", \"CrmdTitle\", "
                              "\"CrmdFromDate\", \"CrmdNote\", \"CrmdSession\") values (" +
                              std::to_string(vParent) + ", " + (vMark == 0 ? "null" : std::to_string(vMark)) + ", " +
                              (vUser == 0 ? "null" : std::to_string(vUser)) + ", '" + vTitle + "', '" + vFrom + "', " +
                              Quoted(vNote) + ", " + session + ") returning \"CrmdID\""));
    }
    // Doubles each apostrophe for an SQL literal: 50%_'x becomes '50%_''x'. Percent signs and
    // underscores need no change, since they mean something only in a pattern.
    static std::string Quoted(const std::string& vText) {
        std::string quoted = "'";
        for (const char c : vText)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }
    // The titles of the list for the parameters, in its order.
    static std::string Titles(const TDON_Array& vItems) {
        // An empty list gives an empty text. Entries that are no objects are left out without a
        // word, and titles are joined by a bare comma, so the titles in these tests contain none.
        std::string titles;
        for (Int64 i = 0; i < vItems.Count(); ++i)
            if (const auto* item = dynamic_cast<const TDON_Object*>(vItems.Item(i)))
                titles += (titles.empty() ? "" : ",") + agnElements::ParamText(TManagedParams(*item), "CrmdTitle");
        return titles;
    }
    // Keys and values belong together by position, so both lists need the same length.
    std::string List(TagnAgent& vAgent, const std::vector<std::string>& vKeys = {},
                     const std::vector<std::string>& vValues = {}) {
        return Titles(*vAgent.EnumUserCRMs(TManagedParams(vKeys, vValues)));
    }
    // "due:sent" of the item's reminders in SmsID order.
    std::string Reminders(Int64 vID) {
        // string_agg over no rows is null, hence the coalesce to an empty text. Joining with ||
        // writes a boolean as true or false, whereas concat_ws, used in other checks, writes t or
        // f; the expected texts differ for that reason.
        return Sql("select coalesce(string_agg(\"SmsAutoSendDate\" || ':' || \"SmsIsSent\", ',' order by \"SmsID\"), "
                   "'') from \"SMSs\" where \"SmsRefID\" = " +
                   std::to_string(vID) + " and \"SmsRefData\" = -2");
    }

    // Members are destroyed in reverse order, so Firm has to stay above Admin: the connection then
    // closes before the database object it was opened from goes away.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    // Set anew by each LogIn and never deleted here; after TearDown has cleared the sessions it
    // must not be used.
    TvqeSession* Session = nullptr;
    Integer Clerk = 0, Four = 0, Nine = 0, Contact = 0;
};

TEST_F(TagnCrmTest, AnItemIsInsertedWithItsMarkAndParentAndAnUpdateChangesTheSixColumnsAndItsReminders) {
    TagnAgent& agent = LogIn();
    TCrmDataRec data;
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. Passed
    // through a double anywhere, it would come back as 9007199254740992.
    data.Parent = 9007199254740993LL;
    data.Mark = 1;
    data.User = Clerk;
    data.Title = "";
    data.Contact = Contact;
    data.FromDate = rtl::EncodeDateTime(2030, 5, 10, 10, 0, 0, 0);
    data.ToDate = rtl::EncodeDateTime(2030, 5, 10, 11, 0, 0, 0);
    EXPECT_EQ(agent.WriteCRMData(data), 0) << "an empty title writes nothing";
    EXPECT_EQ(Sql("select count(*) from \"CrmData\""), "0");

    data.Title = "زيارة العميل";
    data.Note = "الطابق الأول";
    const Int64 id = agent.WriteCRMData(data);
    EXPECT_GT(id, Int64(5000000000));
    // concat_ws leaves out null values together with their separator, so a null in any of the
    // eight columns would shorten the text and fail the comparison.
    EXPECT_EQ(Sql("select concat_ws('|', \"CrmdParent\", \"CrmdMark\", \"CrmdUser\", \"CrmdTitle\", \"CrmdContact\", "
                  "\"CrmdFromDate\", \"CrmdToDate\", \"CrmdNote\") from \"CrmData\" where \"CrmdID\" = " +
                  std::to_string(id)),
              "9007199254740993|1|" + std::to_string(Clerk) + "|زيارة العميل|" + std::to_string(Contact) +
                  "|2030-05-10 10:00:00|2030-05-10 11:00:00|الطابق الأول");
    // Mark 1 reminds 24 hours ahead: the start at 2030-05-10 10:00 gives a reminder at 2030-05-09
    // 10:00.
    EXPECT_EQ(Reminders(id), "2030-05-09 10:00:00:false") << "a new item queues its reminder";

    // With the first reminder marked as sent, the updates below must leave it alone and add one of
    // their own.
    Exec(*Admin, "update \"SMSs\" set \"SmsIsSent\" = true");
    TCrmDataRec changed = data;
    changed.ID = id;
    changed.Parent = 7;
    // Mark 2 reminds 0 hours ahead. The reminder expected below still lies 24 hours before the new
    // start, which shows that the stored mark 1 counts and not the one handed in.
    changed.Mark = 2;
    changed.User = 0;
    changed.Title = "زيارة مؤجلة";
    changed.FromDate = rtl::EncodeDateTime(2030, 5, 12, 9, 0, 0, 0);
    changed.ToDate = rtl::EncodeDateTime(2030, 5, 12, 9, 30, 0, 0);
    changed.Note = "";
    EXPECT_EQ(agent.WriteCRMData(changed), id);
    // Written a second time on purpose: the unsent reminder of the first update has to be
    // replaced, or the list below would hold three entries.
    EXPECT_EQ(agent.WriteCRMData(changed), id);
    EXPECT_EQ(Sql("select concat_ws('|', \"CrmdParent\", \"CrmdMark\", coalesce(\"CrmdUser\"::text, 'null'), "
                  "\"CrmdTitle\", \"CrmdContact\", \"CrmdFromDate\", \"CrmdToDate\", coalesce(\"CrmdNote\", 'null')) "
                  "from \"CrmData\" where \"CrmdID\" = " +
                  std::to_string(id)),
              "9007199254740993|1|null|زيارة مؤجلة|" + std::to_string(Contact) +
                  "|2030-05-12 09:00:00|2030-05-12 09:30:00|null")
        << "mark and parent stay; a user of 0 is written null";
    EXPECT_EQ(Reminders(id), "2030-05-09 10:00:00:true,2030-05-11 09:00:00:false")
        << "the update queues the unsent reminder anew once; the sent one stays";
    // Only one item exists, so this id has no row. An id that is not 0 means an update, which must
    // not fall back to inserting.
    changed.ID = id + 1;
    EXPECT_EQ(agent.WriteCRMData(changed), 0) << "an update that finds no row";

    // Without an item or without a mark no state is written and the answer is 0. The call after
    // these shows that an empty note, in contrast, is accepted.
    EXPECT_EQ(agent.WriteCRMState(0, 3, "x"), 0);
    EXPECT_EQ(agent.WriteCRMState(id, 0, "x"), 0);
    const Int64 state = agent.WriteCRMState(id, 3, "");
    EXPECT_GT(state, Int64(6000000000));
    EXPECT_EQ(Sql("select concat_ws('|', \"CmstData\", \"CmstMark\") from \"CrmdStates\" where \"CmstID\" = " +
                  std::to_string(state)),
              std::to_string(id) + "|3");
}

TEST_F(TagnCrmTest, TheListFiltersByFinalStateDayTextAndSubTree) {
    TagnAgent& agent = LogIn();
    const Int64 plain = Item("بدون حالة", 1, Clerk, "2030-05-10 00:00:00");
    // Half a second before midnight, to test the end of the day: a limit of 23:59:59 would lose
    // this item. The next item starts exactly at the following midnight and the one after it lies
    // a second before the day begins.
    const Int64 finalMark = Item("علامة نهائية", 2, Clerk, "2030-05-10 23:59:59.5");
    const Int64 finalState = Item("حالة نهائية", 1, Clerk, "2030-05-11 00:00:00");
    const Int64 openState = Item("حالة جارية", 1, Four, "2030-05-09 23:59:59", 0, "50%_'x");
    // Item states are rows of their own: mark 3 makes one item final through its state, while mark
    // 4 leaves the other open. The first two items get no state.
    Exec(*Admin, "insert into \"CrmdStates\" (\"CmstData\", \"CmstMark\") values (" + std::to_string(finalState) +
                     ", 3), (" + std::to_string(openState) + ", 4)");
    (void)plain;
    (void)finalMark;

    EXPECT_EQ(List(agent), "حالة نهائية,علامة نهائية,بدون حالة,حالة جارية") << "newest first; final ones shown";
    EXPECT_EQ(List(agent, {"SortAsc"}, {"True"}), "حالة جارية,بدون حالة,علامة نهائية,حالة نهائية");
    EXPECT_EQ(List(agent, {"ShowFinal"}, {"True"}), List(agent));
    // Two separate tests are at work: one item drops out by its own mark 2, the other by its state
    // 3. The item without a state has only nulls to compare, both for the state and for the flag
    // of mark 1, and has to survive that.
    EXPECT_EQ(List(agent, {"ShowFinal"}, {"False"}), "بدون حالة,حالة جارية")
        << "a final mark or state hides an item; one without a state stays";
    // The day runs from midnight up to, but not including, the next midnight: 23:59:59.5 is in and
    // 2030-05-11 00:00:00 is out.
    EXPECT_EQ(List(agent, {"Date"}, {"2030-05-10"}), "علامة نهائية,بدون حالة") << "the whole day, and only it";
    // Explicit limits are taken to the second as given. The item at exactly 00:00:00 is in, so the
    // lower limit is inclusive, and the one at 23:59:59.5 lies past the upper limit.
    EXPECT_EQ(List(agent, {"CrmdFromDate", "CrmdToDate"}, {"2030-05-10T00:00:00", "2030-05-10T23:59:59"}), "بدون حالة");
    EXPECT_EQ(List(agent, {"CrmdState"}, {"-2048"}), "علامة نهائية,بدون حالة") << "stateless only";
    EXPECT_EQ(List(agent, {"CrmdState"}, {"4"}), "حالة جارية");
    EXPECT_EQ(List(agent, {"CrmdUser"}, {std::to_string(Four)}), "حالة جارية");

    // The filter is a plain piece of text, looked for anywhere in the title or the note. Used as a
    // pattern, 5_% and 5% would both match the note 50%_'x, and a single % would list all four
    // items; here each finds only what contains these very characters. A quote in the filter must
    // stay part of the text too, or the last case would list everything.
    struct TCrmFilterCase {
        const char* Filter;
        const char* Titles;
    } const filters[] = {
        {"50%_'x", "حالة جارية"},
        {"50%", "حالة جارية"},
        {"5_%", ""},
        {"5%", ""},
        {"%", "حالة جارية"},
        {"_", "حالة جارية"},
        {"'", "حالة جارية"},
        {"نهائية", "حالة نهائية,علامة نهائية"},
        {"\\", ""},
        {"x' or '1'='1", ""},
    };
    for (const TCrmFilterCase& c : filters) {
        // Adds the filter in use to a failure message, since all cases share one check.
        SCOPED_TRACE(c.Filter);
        EXPECT_EQ(List(agent, {"Filter"}, {c.Filter}), c.Titles);
    }

    const Int64 root = Item("الجذر", 1, Clerk, "2030-01-01 00:00:00");
    const Int64 child = Item("فرع", 1, Clerk, "2030-01-02 00:00:00", root);
    (void)Item("فرع الفرع", 1, Clerk, "2030-01-03 00:00:00", child);
    // The parent itself belongs to its sub-tree, and so do descendants at every depth. The four
    // items above have parent 0 and stay out.
    EXPECT_EQ(List(agent, {"CrmdParent"}, {std::to_string(root)}), "فرع الفرع,فرع,الجذر");
    // Now the root hangs under its own child. Starting from the child, the walk reaches the
    // grandchild and the root and then meets the child again, so three items are expected, each of
    // them once.
    Exec(*Admin, "update \"CrmData\" set \"CrmdParent\" = " + std::to_string(child) +
                     " where \"CrmdID\" = " + std::to_string(root));
    EXPECT_EQ(List(agent, {"CrmdParent"}, {std::to_string(child)}), "فرع الفرع,فرع,الجذر") << "a cycle ends";
}

TEST_F(TagnCrmTest, AUserWithoutTheAdminFlagSeesWhatHeMadeAndWhatHisMarksGroupsLetHimSee) {
    // This login is needed for its session row: Item looks up the clerk's newest session to record
    // him as the creator.
    LogIn("clerk");
    const Int64 made = Item("من صنعه", 2, Nine, "2030-01-01 00:00:00", 0, "", Clerk);
    LogIn("four");
    (void)Item("للرابع", 1, Four, "2030-01-02 00:00:00", 0, "", Four);
    (void)Item("للتاسع", 1, Nine, "2030-01-03 00:00:00", 0, "", Four);
    (void)Item("للتاسع بعلامة أخرى", 2, Nine, "2030-01-04 00:00:00", 0, "", Four);
    (void)Item("له", 2, Clerk, "2030-01-05 00:00:00", 0, "", Four);
    (void)made;

    // A second session of the clerk. The item he made belongs to the first one, so being its
    // creator has to be decided by the session's user and not by the running session.
    TagnAgent& clerk = LogIn("clerk");
    EXPECT_EQ(List(clerk), "له,من صنعه") << "no user sets: what he made and what the plain marks give him";
    // With an empty set of marks the item that is assigned to him under mark 2 disappears, while
    // the item he made needs no mark to be seen.
    EXPECT_EQ(Titles(*clerk.EnumUserCRMs(TManagedParams(), {})), "من صنعه") << "no marks: what he made";

    // Mark 1 lets the clerk see the items of users four and nine; a state
    // mark with a set adds nothing.
    const std::string set =
        Sql("insert into \"CrmUsers\" (\"CrmuName\", \"CrmuItems\") values ('فريق', '{\"" + std::to_string(Clerk) +
            "\": [" + std::to_string(Four) + ", " + std::to_string(Nine) + "], \"" + std::to_string(Four) + "\": [" +
            std::to_string(Four) + "]}') returning \"CrmuID\"");
    // The set maps a user to those whose items he may see: the clerk to four and nine, four to
    // himself alone. Mark 2 keeps no set, so under it a user still gets only the items assigned to
    // him.
    Exec(*Admin, "update \"CrmMarks\" set \"CrmkUsers\" = " + set + " where \"CrmkID\" in (1, 4)");
    // The two middle titles come from the set on mark 1. The item of user nine under mark 2 stays
    // hidden, because a set works only for the marks that carry it.
    EXPECT_EQ(List(clerk), "له,للتاسع,للرابع,من صنعه");
    // The item he made has mark 2, so the mark filter removes it as well; having made an item does
    // not get it past a filter.
    EXPECT_EQ(List(clerk, {"CrmdMark"}, {"1"}), "للتاسع,للرابع");

    TagnAgent& four = LogIn("four");
    EXPECT_EQ(List(four), "له,للتاسع بعلامة أخرى,للتاسع,للرابع") << "he made these";
    // Handing all of four's sessions to the clerk takes away what four has made, while he stays
    // logged in. What his list still shows can then come only from the marks.
    Exec(*Admin, "update \"Sessions\" set \"SesUser\" = " + std::to_string(Clerk) +
                     " where \"SesUser\" = " + std::to_string(Four));
    EXPECT_EQ(List(four), "للرابع") << "his set gives him his own items of mark 1 only";

    TagnAgent& admin = LogIn();
    EXPECT_EQ(List(admin), "له,للتاسع بعلامة أخرى,للتاسع,للرابع,من صنعه");
}

TEST_F(TagnCrmTest, ContactsTreesArchivesAndTheQuickContact) {
    TagnAgent& agent = LogIn();
    // An id of 0 or below gives an empty text, but an unknown contact gives {-1}. A caller has to
    // treat these as two different answers.
    EXPECT_EQ(agnClasses::CntArrayAgg(0), "");
    EXPECT_EQ(agnClasses::CntArrayAgg(-3), "");
    EXPECT_EQ(agnClasses::CntArrayAgg(987654), "{-1}") << "no such contact";
    const Integer top = agent.SpeedInsertContact("عملاء جدة", 0);
    ASSERT_GT(top, 0);
    EXPECT_EQ(agent.SpeedInsertContact("", top), 0);
    // The department is set after the insert, so only the contacts added below can take it over
    // from their parent.
    Exec(*Admin, "update \"Contacts\" set \"ElmDepartment\" = 77 where \"ElmID\" = " + std::to_string(top));
    const Integer child = agent.SpeedInsertContact("مؤسسة البحر", top);
    const Integer grandChild = agent.SpeedInsertContact("فرع الميناء", child);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"ElmDepartment\") from \"Contacts\" where "
                  "\"ElmID\" = " +
                  std::to_string(child)),
              "مؤسسة البحر|" + std::to_string(top) + "|77")
        << "the parent's department, the administrator having none";
    EXPECT_EQ(Sql("select coalesce(\"ElmDepartment\"::text, 'null') from \"Contacts\" where \"ElmID\" = " +
                  std::to_string(top)),
              "77");
    const std::string tree =
        "{" + std::to_string(top) + "," + std::to_string(child) + "," + std::to_string(grandChild) + "}";
    EXPECT_EQ(agnClasses::CntArrayAgg(top), tree);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Contact", TValue::From(std::to_string(child)));
    // This overload reads the id from the parameter Contact, given as text, and leaves out the
    // ancestors.
    EXPECT_EQ(agnClasses::CntArrayAgg(*params), "{" + std::to_string(child) + "," + std::to_string(grandChild) + "}");
    // Closes the circle: top now lies under its grandchild, so all three contacts are below each
    // other.
    Exec(*Admin, "update \"Contacts\" set \"ElmParent\" = " + std::to_string(grandChild) +
                     " where \"ElmID\" = " + std::to_string(top));
    // The walk starts at child, yet the text equals the one that began at top. The order of the
    // ids therefore does not follow the walk, and top is reached through the cycle.
    EXPECT_EQ(agnClasses::CntArrayAgg(child), tree) << "a parent cycle ends";

    // The cache of the contacts under a contact, or of chosen ones.
    params = prmClasses::MakeParams();
    params->AddValue("Contact", TValue::From(std::to_string(child)));
    const std::unique_ptr<TCntBuffers> under = rtl::New<TCntBuffers>(Session->GetTransaction(), params);
    // Three and not two, because the cycle made above brings top under child.
    EXPECT_EQ(under->Count(), 3);
    ASSERT_NE(under->Find(grandChild), nullptr);
    EXPECT_EQ(under->Find(grandChild)->Name, "فرع الميناء");
    params = prmClasses::MakeParams();
    // Put into a statement as it stands, this text would close the list of ids and choose every
    // contact. Only its leading id may take effect.
    params->AddValue("DscCntFilter", TValue::From("{" + std::to_string(child) + ",0) or (true}"));
    const std::unique_ptr<TCntBuffers> chosen = rtl::New<TCntBuffers>(Session->GetTransaction(), params);
    EXPECT_EQ(chosen->Count(), 1) << "only the ids of the list count";

    EXPECT_EQ(agent.LookupElmArchive(0), 0);
    EXPECT_EQ(agent.LookupElmArchive(987654), 0);
    // A contact that names no archive is its own archive, so 0 is left to mean that there is no
    // such contact.
    EXPECT_EQ(agent.LookupElmArchive(child), child) << "no archive named";
    // The contact is changed through Elements, where it is found under the same ElmID. The archive
    // is read from the JSON in ElmInfo.
    Exec(*Admin, "update \"Elements\" set \"ElmInfo\" = '{\"ElmArchive\": " + std::to_string(top) +
                     "}' where \"ElmID\" = " + std::to_string(child));
    EXPECT_EQ(agent.LookupElmArchive(child), top);
}

TEST_F(TagnCrmTest, TheCrmKindIsRegisteredWithItsOption) {
    // The kind is looked up by its guid; the class name checked below is a different text.
    const TMunimentItemClass* found = vqClasses::MunClasses()->Find("AgnCRM");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, "TagnCRMMuniment");
    const TMunData data = found->MunData();
    EXPECT_EQ(data.Guid, "AgnCRM");
    EXPECT_EQ(data.Group, "Agenda");
    EXPECT_EQ(data.BrowserGuid, "AgnCRMs");
    EXPECT_EQ(data.ReportName, "repAgnCRM");
    std::unique_ptr<TCustomMunimentItem> item = found->Create();
    // The ASSERT checks end the test here on a null, since the line that reads the option would
    // otherwise use it.
    ASSERT_NE(item->Options(), nullptr);
    ASSERT_NE(item->Options()->Find("MnoCRM"), nullptr);
    // The item is newly created and nothing has set the option, so this is its default.
    EXPECT_TRUE(item->Options()->GetAsBoolean("MnoCRM"));
}

// ---- the imports ----

TEST_F(TagnCrmTest, TheAppointmentImportNeedsUserLinksAndMovesEverythingInOneGo) {
    Exec(*Admin, "insert into \"ApptTypes\" (\"AptyID\", \"AptyName\", \"AptyColor\", \"AptyHTMLTemplate\", "
                 "\"AptyRemindHours\", \"AptyPeriod\") overriding system value values (1, 'كشف', 255, 41, 24, 30), "
                 "(2, 'زيارة', 65280, 0, 0, 0)");
    // The three names cover the three cases of finding a mark for a state: one equals the name of
    // state mark 3, one equals mark 2, which is no state mark, and one is new.
    Exec(*Admin, "insert into \"ApptStates\" (\"AptsID\", \"AptsName\", \"AptsIsFinal\", \"AptsColor\") overriding "
                 "system value values (3, 'منجز', true, 1), (4, 'مغلق', false, 2), (5, 'جديدة', false, 3)");
    // The first id is again too large for a double. The second appointment has type 7, which does
    // not exist, and no user, contact or message, so it tests what becomes of missing references.
    Exec(*Admin, "insert into \"Appointments\" (\"ApptID\", \"ApptType\", \"ApptName\", \"ApptFromDate\", "
                 "\"ApptToDate\", \"ApptUser\", \"ApptContact\", \"ApptMessage\") overriding system value values "
                 "(9007199254740993, 1, 'مراجعة', '2030-05-10 10:00', '2030-05-10 11:00', " +
                     std::to_string(Clerk) + ", " + std::to_string(Contact) +
                     ", 'رسالة'), (9007199254740995, 7, 'بلا نوع', '2030-06-01 08:00', '2030-06-01 09:00', null, "
                     "null, null)");
    // Two states for one appointment: both have to be moved, and the later one has to end up as
    // the item's current state.
    Exec(*Admin, "insert into \"AptsItems\" (\"AstmAppointment\", \"AstmState\", \"AstmNote\") values "
                 "(9007199254740993, 3, 'تم'), (9007199254740993, 5, 'جديد')");
    Exec(*Admin, "insert into \"HTMLTemplates\" (\"HtplName\", \"HtplBody\", \"HtplClass\") values ('موعد', 'نص', 15)");
    Exec(*Admin, "insert into \"SMSs\" (\"SmsNumber\", \"SmsMessage\", \"SmsAutoSendDate\", \"SmsRefID\", "
                 "\"SmsRefData\", \"SmsIsSent\") values ('+966500000009', 'تذكير', '2030-05-09 10:00', "
                 "9007199254740993, -1, false)");
    // One text that sums up both sides, new tables and old, and the classes of the templates.
    // Comparing it before and after a run shows at once whether a refused or failed import left
    // something behind.
    const std::string counts = "select concat_ws('|', (select count(*) from \"CrmData\"), (select count(*) from "
                               "\"CrmMarks\"), (select count(*) from \"CrmkGroups\"), (select count(*) from "
                               "\"CrmUsers\"), (select count(*) from \"Appointments\"), (select count(*) from "
                               "\"AptsItems\"), (select string_agg(\"HtplClass\"::text, ',' order by \"HtplID\") from "
                               "\"HTMLTemplates\"))";
    const std::string before = Sql(counts);

    TagnAgent& clerk = LogIn("clerk");
    EXPECT_THROW(clerk.CrmImportAppointments(), Exception) << "administrators only";
    EXPECT_EQ(Sql(counts), before);

    TagnAgent& agent = LogIn();
    // True is also the answer when there was nothing to do, so the result alone does not prove an
    // import; the unchanged counts do.
    EXPECT_TRUE(agent.CrmImportAppointments()) << "without user links it ends at once";
    EXPECT_EQ(Sql(counts), before) << "msgNoData, nothing changed";

    // The clerk is linked to himself and to four. These rows both allow the import to go ahead and
    // become the user set checked below.
    Exec(*Admin, "insert into \"ApptUsers\" (\"AptuUser\", \"AptuLink\") values (" + std::to_string(Clerk) + ", " +
                     std::to_string(Clerk) + "), (" + std::to_string(Clerk) + ", " + std::to_string(Four) + ")");
    // A dealer a CRM item cannot hold: nothing moves.
    Exec(*Admin, "update \"Appointments\" set \"ApptDealer\" = 12 where \"ApptID\" = 9007199254740995");
    EXPECT_THROW(agent.CrmImportAppointments(), Exception);
    EXPECT_EQ(Sql(counts), before);
    Exec(*Admin, "update \"Appointments\" set \"ApptDealer\" = null");
    // A failure on the way (no CRM state table) changes nothing either.
    Exec(*Admin, "alter table \"CrmdStates\" rename to \"CrmdStatesAway\"");
    // The missing table makes the import fail after it has started, so the unchanged counts show
    // that its steps are undone together.
    EXPECT_THROW(agent.CrmImportAppointments(), std::exception);
    // The table must be back before the next run, which needs it to store the states.
    Exec(*Admin, "alter table \"CrmdStatesAway\" rename to \"CrmdStates\"");
    EXPECT_EQ(Sql(counts), before);

    EXPECT_TRUE(agent.CrmImportAppointments());
    EXPECT_EQ(Sql("select count(*) from \"CrmMarks\" where \"CrmkName\" = 'منجز'"), "1")
        << "a state named like a state mark takes that mark";
    // Two marks share this name now. The new one has the higher id, as the sequence was set past
    // the marks written by hand, so max finds it. The coalesce keeps a null flag from emptying its
    // part of the text.
    EXPECT_EQ(Sql("select string_agg(\"CrmkID\"::text || ':' || coalesce(\"CrmkIsState\", false), ',' order by "
                  "\"CrmkID\") from \"CrmMarks\" where \"CrmkName\" = 'مغلق'"),
              "2:false," + Sql("select max(\"CrmkID\") from \"CrmMarks\" where \"CrmkName\" = 'مغلق'") + ":true")
        << "a mark that is no state mark is not taken for a state";
    const std::string group = Sql("select \"CmkgItems\" || '|' || \"CmkgName\" || '|' || \"CmkgIsState\" from "
                                  "\"CrmkGroups\"");
    EXPECT_EQ(group,
              "{3," + Sql("select \"CrmkID\" from \"CrmMarks\" where \"CrmkName\" = 'مغلق' and \"CrmkIsState\"") + "," +
                  Sql("select \"CrmkID\" from \"CrmMarks\" where \"CrmkName\" = 'جديدة'") + "}|Appoitment States|true")
        << "the states' marks in the order of the states";
    // Compared as jsonb, so spaces and the order of keys do not matter. The order inside the array
    // does.
    EXPECT_EQ(Sql("select \"CrmuItems\"::jsonb = '{\"" + std::to_string(Clerk) + "\": [" + std::to_string(Clerk) +
                  ", " + std::to_string(Four) + "]}'::jsonb from \"CrmUsers\" where \"CrmuName\" = 'ApptUsers'"),
              "t");
    // The subqueries have no condition and so also require that there is exactly one group and one
    // user set: a second row would make the statement fail, and none would drop the value from the
    // text.
    EXPECT_EQ(Sql("select concat_ws('|', \"CrmkColor\", \"CrmkIsRange\", \"CrmkHTMLTemplate\", \"CrmkRemindHours\", "
                  "\"CrmkPeriod\", \"CrmkStates\" = (select \"CmkgID\" from \"CrmkGroups\"), \"CrmkUsers\" = (select "
                  "\"CrmuID\" from \"CrmUsers\")) from \"CrmMarks\" where \"CrmkName\" = 'كشف'"),
              "255|t|41|24|30|t|t");
    // The view shows the state of the second, later row for the first item. The unknown type 7
    // gives an item without a mark instead of stopping the import. The coalesce calls keep null
    // columns visible, which concat_ws would leave out.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"CrmdTitle\", coalesce(\"CrmkName\", '-'), "
                  "coalesce(\"CrmdUser\"::text, 'null'), coalesce(\"CrmdContact\"::text, 'null'), \"CrmdFromDate\", "
                  "\"CrmdToDate\", coalesce(\"CrmdNote\", 'null'), coalesce(\"CrmdStateName\", '-')), ',' order by "
                  "\"CrmdID\") from \"viewCrmData\""),
              "مراجعة|كشف|" + std::to_string(Clerk) + "|" + std::to_string(Contact) +
                  "|2030-05-10 10:00:00|2030-05-10 11:00:00|رسالة|جديدة,بلا نوع|-|null|null|2030-06-01 "
                  "08:00:00|2030-06-01 09:00:00|null|-");
    EXPECT_EQ(Sql("select string_agg(\"CmstNote\", ',' order by \"CmstID\") from \"CrmdStates\""), "تم,جديد");
    // The first appointment became the item with the lowest id, so min finds the item this
    // reminder must point to. Its kind changes from -1 to -2, the value Reminders looks for.
    EXPECT_EQ(Sql("select \"SmsRefData\" || ':' || (\"SmsRefID\" = (select min(\"CrmdID\") from \"CrmData\")) from "
                  "\"SMSs\""),
              "-2:true")
        << "the unsent reminder now reminds of the CRM item";
    EXPECT_EQ(
        Sql("select concat_ws('|', (select count(*) from \"Appointments\"), (select count(*) from \"AptsItems\"), "
            "(select count(*) from \"ApptStates\"), (select count(*) from \"ApptTypes\"), (select count(*) from "
            "\"ApptUsers\"), (select string_agg(\"HtplClass\"::text, ',' order by \"HtplID\") from "
            "\"HTMLTemplates\"))"),
        "0|0|0|0|0|17,17")
        << "the old tables are empty; appointment texts are CRM texts";
    // The first run emptied the link table too, so this one ends early like the run without links
    // above, and the items are not doubled.
    EXPECT_TRUE(agent.CrmImportAppointments()) << "a second run finds no links";
    EXPECT_EQ(Sql("select count(*) from \"CrmData\""), "2");
}

TEST_F(TagnCrmTest, TheTaskImportMovesItsTasksWithTheirAttachmentsOnly) {
    Exec(*Admin, "insert into \"TskStates\" (\"TksID\", \"TksName\", \"TksIsFinal\", \"TksColor\") overriding system "
                 "value values (1, 'منجز', true, 5)");
    Exec(*Admin, "insert into \"Tasks\" (\"TskID\", \"TskUser\", \"TskCaption\", \"TskBody\", \"TskDate\", "
                 "\"TskContact\") overriding system value values (9007199254740993, " +
                     std::to_string(Four) + ", 'اتصل بالعميل', 'اليوم', '2030-01-01 09:00', " +
                     std::to_string(Contact) + ")");
    Exec(*Admin, "insert into \"TskItems\" (\"TstmTask\", \"TstmState\", \"TstmNote\") values (9007199254740993, 1, "
                 "'تم')");
    Exec(*Admin, "insert into \"TskUsers\" (\"TkuUser\", \"TkuLink\") values (" + std::to_string(Clerk) + ", " +
                     std::to_string(Four) + ")");
    // Only the first row matches in both kind and id. The second has the kind of a task but
    // another id, the third the same id but another kind, so matching on one column alone would
    // move too much.
    Exec(*Admin, "insert into \"Attachments\" (\"AttGuid\", \"AttRefID\", \"AttName\") values ('Tasks', "
                 "9007199254740993, 'مرفق المهمة'), ('Tasks', 5, 'مهمة أخرى'), ('Documents', 9007199254740993, "
                 "'وثيقة')");
    TagnAgent& agent = LogIn();
    EXPECT_THROW(agent.CrmImportTasks(""), Exception) << "the tasks' mark needs a name";
    EXPECT_TRUE(agent.CrmImportTasks("مهام"));
    const std::string item = Sql("select \"CrmdID\" from \"CrmData\"");
    // A task has a single date, which becomes both start and end of the item. The name handed to
    // the import becomes the name of the mark that the moved tasks carry.
    EXPECT_EQ(Sql("select concat_ws('|', \"CrmdTitle\", \"CrmkName\", \"CrmkColor\", \"CrmdUser\", \"CrmdFromDate\", "
                  "\"CrmdToDate\", \"CrmdNote\", \"CrmdStateName\", \"CrmdStateIsFinal\") from \"viewCrmData\""),
              "اتصل بالعميل|مهام|17919|" + std::to_string(Four) +
                  "|2030-01-01 09:00:00|2030-01-01 09:00:00|اليوم|منجز|t");
    // Both the kind and the id are rewritten, since the item has a new id of its own. The order by
    // AttID keeps the rows in the order they were written above.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"AttGuid\", \"AttRefID\", \"AttName\"), ',' order by \"AttID\") "
                  "from \"Attachments\""),
              "CrmData|" + item + "|مرفق المهمة,Tasks|5|مهمة أخرى,Documents|9007199254740993|وثيقة")
        << "only the attachments of the moved tasks follow them";
    // Counts cannot be negative, so a sum of 0 means that each of the five tables is empty.
    EXPECT_EQ(Sql("select (select count(*) from \"Tasks\") + (select count(*) from \"TskItems\") + (select count(*) "
                  "from \"TskStates\") + (select count(*) from \"TskUsers\") + (select count(*) from \"TskInfo\")"),
              "0");
}

TEST_F(TagnCrmTest, TheWorkImportNeedsNoLinksAndAnUnknownKindGivesNoMark) {
    Exec(*Admin, "insert into \"WokKinds\" (\"WkkID\", \"WkkName\", \"WkkColor\", \"WkkIndex\") overriding system "
                 "value values (3, 'صيانة', 255, 4)");
    // The clerk writes the works and the administrator imports them, so the user in the items
    // below shows that the writer is kept and not replaced by whoever runs the import. The second
    // work has kind 8, which does not exist, and contact 0.
    TagnAgent& clerk = LogIn("clerk");
    (void)clerk.WriteWokData(0, "تركيب", Contact, 3, rtl::EncodeDate(2030, 2, 1), rtl::EncodeTime(9, 30, 0, 0),
                             rtl::EncodeTime(11, 0, 0, 0), "ملاحظة");
    (void)clerk.WriteWokData(0, "بلا نوع", 0, 8, rtl::EncodeDate(2030, 2, 2), rtl::EncodeTime(8, 0, 0, 0),
                             rtl::EncodeTime(8, 15, 0, 0), "");
    TagnAgent& agent = LogIn();
    EXPECT_TRUE(agent.CrmImportWorks());
    // Start and end are the day joined with each time: 2030-02-01 with 09:30 and 11:00. Contact 0
    // turns up as null. The bar at the end of each item shows that the location is an empty text,
    // as a null would have taken its separator with it.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"CrmdTitle\", coalesce(\"CrmkName\", '-'), \"CrmdUser\", "
                  "coalesce(\"CrmdContact\"::text, 'null'), \"CrmdFromDate\", \"CrmdToDate\", \"CrmdLocation\"), ',' "
                  "order by \"CrmdID\") from \"viewCrmData\""),
              "تركيب|صيانة|" + std::to_string(Clerk) + "|" + std::to_string(Contact) +
                  "|2030-02-01 09:30:00|2030-02-01 11:00:00|,بلا نوع|-|" + std::to_string(Clerk) +
                  "|null|2030-02-02 08:00:00|2030-02-02 08:15:00|");
    // The kind's colour and index pass to the mark, which is also made a range mark, fitting items
    // that have a start and an end.
    EXPECT_EQ(Sql("select concat_ws('|', \"CrmkColor\", \"CrmkIndex\", \"CrmkIsRange\") from \"CrmMarks\" where "
                  "\"CrmkName\" = 'صيانة'"),
              "255|4|t");
    EXPECT_EQ(Sql("select (select count(*) from \"WokData\") + (select count(*) from \"WokKinds\")"), "0");
}

} // namespace
