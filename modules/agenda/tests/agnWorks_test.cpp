// The agenda agent's works, supports, subscriptions and news on a firm
// database of the test PostgreSQL with the agenda schema, and the rounder
// that carries the subscriptions into a second firm database.
#include "modules/agenda/agnClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "framework/engines/prmEnginesSeeds.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// Users "clerk" and "other" (without the admin flag), a contact group with
// three contacts and a fourth contact elsewhere, two work kinds and a
// subscription kind. Rows are written by a second connection.
class TagnWorksTest : public ::testing::Test {
protected:
    // GoogleTest calls TearDown even when SetUp stops early, so TearDown touches only the
    // process-wide message box and session list, not Admin or Session.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        // The password is stored hashed, while LogIn sends the plain "pw" for these two users.
        for (const char* login : {"clerk", "other"})
            Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\") "
                         "values ('" +
                             std::string(login) + "', '" + login + "', false, '" + vqeSessions::HashPassword("pw") +
                             "')");
        Clerk = std::stoi(Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'"));
        // The group is itself a row of "Contacts", marked by "ElmIsBook"; its members point to it
        // through "ElmParent".
        Group = std::stoi(Sql("insert into \"Contacts\" (\"ElmName\", \"ElmIsBook\") values ('عملاء الرياض', true) "
                              "returning \"ElmID\""));
        // Members keeps the order of insertion. The test of group subscriptions expects the bills
        // in this same order, so a contact added here must also be added to its expected string.
        for (const char* name : {"مؤسسة النور", "شركة الأمل للتجارة", "مستوصف الشفاء"})
            Members.push_back(
                std::stoi(Sql("insert into \"Contacts\" (\"ElmName\", \"ElmParent\") values ('" + std::string(name) +
                              "', " + std::to_string(Group) + ") returning \"ElmID\"")));
        // This contact has no parent and no children, so it serves both as a contact outside the
        // group and as a group without contacts.
        Outside = std::stoi(Sql("insert into \"Contacts\" (\"ElmName\") values ('خارج المجموعة') returning \"ElmID\""));
        // The indexes run against the keys: sorted by index the kinds come as 5, 4, 3, so a list
        // sorted by ID would fail the test. "overriding system value" lets the insert choose the
        // keys of an identity column.
        Exec(*Admin, "insert into \"WokKinds\" (\"WkkID\", \"WkkName\", \"WkkColor\", \"WkkIndex\") overriding system "
                     "value values (3, 'صيانة', 255, null), (4, 'Install', 65280, 2), (5, 'تدريب', 16711680, 1)");
        Exec(*Admin, "insert into \"SublKinds\" (\"SlknID\", \"SlknName\", \"SlknColor\") overriding system value "
                     "values (2, 'سنوي', 4210752)");
        // The sequences start above 4294967296, so a key cut to 32 bits anywhere would no longer
        // match. The first key handed out is one past the value set, such as 5000000001, which is
        // why the tests compare with "greater than". Each table has its own range, so a key of the
        // wrong table stands out.
        Exec(*Admin, "select setval('SeqWkdID', 5000000000), setval('SeqSublID', 6000000000), "
                     "setval('SeqSppsID', 7000000000), setval('SeqNsdID', 8000000000)");
        // Questions the agent asks are answered by Boxer->Answer, so no test waits for a user.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    // The message box and the sessions belong to the process and outlive the fixture. Both are
    // reset here, while Firm and Admin still exist, so that nothing is carried into the next test.
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmEngines::Core()->Sessions()->Clear();
    }

    // Logs vLogin in (the administrator by default); the agenda agent.
    TagnAgent& LogIn(const std::string& vLogin = vqetest::sAdminName) {
        // Ends the earlier login first. An agent reference or Session pointer from before this
        // call must not be used afterwards; the tests take the new reference each time.
        prmEngines::Core()->Sessions()->Clear();
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        // Another user logs in with the same firm parameters; just the name and the password are
        // given anew.
        if (vLogin != vqetest::sAdminName) {
            params->AddValue("UserName", TValue::From(vLogin));
            params->AddValue("Password", TValue::From(std::string("pw")));
        }
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        // Add gives the index of the new session and Items looks it up again. The cast is valid
        // because the object just added is a TvqeSession.
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference does not allow.
        EXPECT_TRUE(Session->Connect(params));
        EXPECT_NE(agnAgent(), nullptr);
        return *agnAgent();
    }
    // Also used for "insert ... returning", where the scalar is the new key.
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    // The works' names of the list, in its order.
    static std::string WorkNames(const TDON_Array& vWorks, const char* vMember = "WkdName") {
        // Joins one member of each work with commas, so a single comparison checks both the
        // content and the order. Items that are not objects are skipped.
        std::string names;
        for (Int64 i = 0; i < vWorks.Count(); ++i)
            if (const auto* work = dynamic_cast<const TDON_Object*>(vWorks.Item(i)))
                names += (names.empty() ? "" : ",") + agnElements::ParamText(TManagedParams(*work), vMember);
        return names;
    }

    // Members are destroyed in reverse order, so Firm stands before Admin: the connection closes
    // before the database object goes.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
    // Shared with the message box, so a test can set Answer and read Messages while the box is
    // using it.
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    Integer Clerk = 0, Group = 0, Outside = 0;
    std::vector<Integer> Members;
};

TEST_F(TagnWorksTest, AWorkIsWrittenWithItsDayAndTimesAndAnUpdateKeepsItsKind) {
    TagnAgent& agent = LogIn();
    // Key 0 asks for a new work, and a result of 0 means nothing was written. The count below
    // confirms that no row was left behind.
    EXPECT_EQ(agent.WriteWokData(0, "", Members[0], 3, rtl::EncodeDate(2026, 5, 1), TDateTime(0), TDateTime(0), ""), 0)
        << "an empty name writes nothing";
    EXPECT_EQ(Sql("select count(*) from \"WokData\""), "0");

    // The date carries 17:45 on purpose: the row must hold 2026-05-01 alone, with the times taken
    // from the two arguments after it.
    const Int64 id = agent.WriteWokData(0, "تركيب الشبكة", Members[0], 3, rtl::EncodeDateTime(2026, 5, 1, 17, 45, 0, 0),
                                        rtl::EncodeTime(9, 30, 15, 0), rtl::EncodeTime(11, 5, 0, 0), "الطابق الثاني");
    EXPECT_GT(id, Int64(5000000000));
    EXPECT_EQ(Sql("select concat_ws('|', \"WkdKind\", \"WkdContact\", \"WkdName\", \"WkdDate\", \"WkdFromTime\", "
                  "\"WkdToTime\", \"WkdNote\") from \"WokData\" where \"WkdID\" = " +
                  std::to_string(id)),
              "3|" + std::to_string(Members[0]) + "|تركيب الشبكة|2026-05-01|09:30:15|11:05:00|الطابق الثاني")
        << "the date keeps its day only";

    // Kind 4 is passed but the row keeps kind 3, while contact, name, day, times and note all
    // change. An update returns the key it was given.
    EXPECT_EQ(agent.WriteWokData(id, "صيانة دورية", 0, 4, rtl::EncodeDate(2026, 5, 2), rtl::EncodeTime(8, 0, 0, 0),
                                 rtl::EncodeTime(8, 30, 0, 0), "تم"),
              id);
    // concat_ws leaves out nulls, so without the coalesce a null contact would vanish from the
    // string instead of showing as a value.
    EXPECT_EQ(Sql("select concat_ws('|', \"WkdKind\", coalesce(\"WkdContact\"::text, 'null'), \"WkdName\", "
                  "\"WkdDate\", \"WkdFromTime\", \"WkdToTime\", \"WkdNote\") from \"WokData\" where \"WkdID\" = " +
                  std::to_string(id)),
              "3|null|صيانة دورية|2026-05-02|08:00:00|08:30:00|تم")
        << "the update keeps the kind and writes contact 0 as null";
    // The key after the last one handed out belongs to no row, so the update must report 0 rather
    // than insert.
    EXPECT_EQ(agent.WriteWokData(id + 1, "لا شيء", 0, 4, rtl::EncodeDate(2026, 5, 2), TDateTime(0), TDateTime(0), ""),
              0)
        << "an update that finds no row";

    const TWkdInfo info = agent.LookupWork(id);
    EXPECT_EQ(info.Work.ID, id);
    EXPECT_EQ(info.Work.Name, "صيانة دورية");
    EXPECT_EQ(info.User, Session->UserID()) << "the writer of the work";
    // Key 0 and an unknown key both give a record whose ID is 0, so callers can test the ID to see
    // whether the work exists.
    EXPECT_EQ(agent.LookupWork(0).Work.ID, 0);
    EXPECT_EQ(agent.LookupWork(id + 1).Work.ID, 0);
}

TEST_F(TagnWorksTest, TheWorkListShowsAUserWithoutTheAdminFlagHisOwnWorksAlsoOfEndedSessions) {
    TagnAgent& clerk = LogIn("clerk");
    const Int64 first = clerk.WriteWokData(0, "زيارة أولى", Members[0], 3, rtl::EncodeDate(2026, 5, 1),
                                           rtl::EncodeTime(9, 0, 0, 0), rtl::EncodeTime(10, 0, 0, 0), "");
    const Int64 second = clerk.WriteWokData(0, "زيارة ثانية", Members[1], 4, rtl::EncodeDate(2026, 5, 2),
                                            rtl::EncodeTime(9, 0, 0, 0), rtl::EncodeTime(10, 0, 0, 0), "ملاحظة");
    // The orders expected below rest on the second work having the higher key.
    ASSERT_GT(second, first);
    TagnAgent& other = LogIn("other");
    (void)other.WriteWokData(0, "عمل آخر", Members[2], 3, rtl::EncodeDate(2026, 5, 1), TDateTime(0), TDateTime(0), "");
    // Empty parameters set no filter; what remains is the limit to the user's own works.
    EXPECT_EQ(WorkNames(*other.EnumUserWorks({})), "عمل آخر");

    // The clerk's first session has ended: his works are still his.
    TagnAgent& again = LogIn("clerk");
    EXPECT_EQ(WorkNames(*again.EnumUserWorks({})), "زيارة ثانية,زيارة أولى") << "newest first";
    // The filter is given as 15:00 on 1 May and still finds the work of that day, so its time of
    // day does not count.
    EXPECT_EQ(WorkNames(*again.EnumUserWorks(
                  TManagedParams::FromValue("WkdDate", TValue::From(std::string("2026-05-01T15:00:00"))))),
              "زيارة أولى")
        << "the works of that day";
    const std::unique_ptr<TDON_Array> works = again.EnumUserWorks({});
    // The contacts follow the order of the works: the second work went to Members[1], the first to
    // Members[0].
    EXPECT_EQ(WorkNames(*works, "CntName"), "شركة الأمل للتجارة,مؤسسة النور");
    EXPECT_EQ(WorkNames(*works, "SesUser"), std::to_string(Clerk) + "," + std::to_string(Clerk));
    EXPECT_EQ(WorkNames(*works, "SesUserName"), "clerk,clerk");

    TagnAgent& admin = LogIn();
    // The other user's work is dated 1 May yet stands before the one of 2 May, so the list follows
    // the order of writing, not the date of the work.
    EXPECT_EQ(WorkNames(*admin.EnumUserWorks({})), "عمل آخر,زيارة ثانية,زيارة أولى") << "an administrator sees all";
}

TEST_F(TagnWorksTest, WorkKindsComeInTheirOrderAndAreFoundByIdOrName) {
    TagnAgent& agent = LogIn();
    // The list is filled on creation, without a call of Reload, and is therefore made after the
    // login.
    const std::unique_ptr<TWokKinds> kinds = rtl::New<TWokKinds>();
    ASSERT_EQ(kinds->Count(), 3);
    EXPECT_EQ(kinds->Items(0)->Name(), "تدريب");
    EXPECT_EQ(kinds->Items(1)->Name(), "Install");
    EXPECT_EQ(kinds->Items(2)->Name(), "صيانة") << "a kind without an index comes last";
    // MaxID is the highest key, not the number of kinds: three kinds with the keys 3, 4 and 5 give
    // 5.
    EXPECT_EQ(kinds->MaxID(), 5);
    EXPECT_EQ(kinds->Find(4)->Color(), 65280);
    // Compares pointers: both lookups must give the same item, not just an equal one.
    EXPECT_EQ(kinds->Find("INSTALL"), kinds->Find(4)) << "a name is found whatever its case";
    EXPECT_EQ(kinds->Find("لا يوجد"), nullptr);
    EXPECT_EQ(kinds->Find(9), nullptr);
    // The row is deleted behind the list's back, so the list shows the change once Reload has run;
    // MaxID then falls from 5 to 4.
    Exec(*Admin, "delete from \"WokKinds\" where \"WkkID\" = 5");
    kinds->Reload();
    EXPECT_EQ(kinds->Count(), 2);
    EXPECT_EQ(kinds->MaxID(), 4);

    // The array is indexed by the kind's ID, with the colour in Tag. The highest key left is 4, so
    // it has the five slots 0 to 4, and slots without a kind stay unnamed.
    const TKeyArray all = agent.BuildWorkKindsArr(0);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3].Name, "صيانة");
    EXPECT_EQ(all[3].Tag, 255);
    // Asking for one kind keeps the full size, so its ID still works as the index; the other slots
    // stay empty.
    const TKeyArray one = agent.BuildWorkKindsArr(4);
    ASSERT_EQ(one.size(), 5u);
    EXPECT_EQ(one[4].Name, "Install");
    EXPECT_EQ(one[3].Name, "") << "only the kind asked for";
    // Indexed by ID in the same way: the one kind has key 2, which gives three slots.
    const TKeyArray subscriptions = agent.EnumSublKinds();
    ASSERT_EQ(subscriptions.size(), 3u);
    EXPECT_EQ(subscriptions[2].Name, "سنوي");
    EXPECT_EQ(subscriptions[2].Tag, 4210752);
}

TEST_F(TagnWorksTest, SupportsOpenAndCloseOnceAndAContactOfZeroCallsNothing) {
    TagnAgent& agent = LogIn("clerk");
    // Contact 0 sends nothing: with the function gone it still answers 0.
    Exec(*Admin, "alter function fnOpenSupport(integer, integer, text) rename to fnOpenSupportAway");
    EXPECT_EQ(agent.OpenSupport(2, 0, "بلا جهة"), 0);
    // A real contact does reach the missing function and throws. This proves that the 0 above came
    // without a call.
    EXPECT_THROW((void)agent.OpenSupport(2, Members[0], "x"), std::exception);
    Exec(*Admin, "alter function fnOpenSupportAway(integer, integer, text) rename to fnOpenSupport");

    // The state runs through three values in this test: 0 before any support, 1 while one is open,
    // 2 after the last one was closed.
    EXPECT_EQ(agent.UserSupportState(), 0);
    EXPECT_TRUE(agent.EnumOpenSupportUsers().empty()) << "no open support: the array as given";
    // OpenSupport is not told about this subscription, yet LookupSupports below must report it as
    // the support's bill. Its end in 2099 keeps it running whenever the test is run.
    const Int64 bill = agent.WriteSupportBill(0, 2, Members[0], rtl::EncodeDate(2099, 1, 1), 12, "اشتراك");
    const Int64 open = agent.OpenSupport(2, Members[0], "اتصال العميل");
    EXPECT_GT(open, Int64(7000000000));
    // A second opening is refused with 0, not with an exception, and leaves the first support
    // open.
    EXPECT_EQ(agent.OpenSupport(2, Members[1], "ثان"), 0) << "one open support per user";
    EXPECT_EQ(agent.UserSupportState(), 1);
    const TKeyArray users = agent.EnumOpenSupportUsers();
    // With a support open the array is indexed by user ID, hence the highest ID plus one. The size
    // is asserted first because the next line indexes by Clerk.
    ASSERT_EQ(Integer(users.size()), Session->Users().MaxID() + 1);
    EXPECT_EQ(users[size_t(Clerk)].Hit, 1);
    EXPECT_EQ(agent.LookupUserLastSupport().ID, open);

    // Closing writes a row with a key of its own, drawn after the opening's key, and finds the
    // open support by the user alone.
    const Int64 close = agent.CloseSupport("انتهى");
    EXPECT_GT(close, open);
    EXPECT_EQ(agent.CloseSupport("مرة أخرى"), 0) << "nothing open";
    EXPECT_EQ(agent.UserSupportState(), 2);
    // Looked up by the opening's key, the record joins both halves: the Spps fields hold the
    // opening, the Sppc fields the closing.
    const TSupportData data = agent.LookupSupports(open);
    EXPECT_EQ(data.SppsID, open);
    EXPECT_EQ(data.SppsContact, Members[0]);
    EXPECT_EQ(data.SppsNote, "اتصال العميل");
    EXPECT_EQ(data.SppsBill, bill);
    EXPECT_EQ(data.SppsUser, Clerk);
    EXPECT_EQ(data.SppcID, close);
    EXPECT_EQ(data.SppcNote, "انتهى");
    EXPECT_EQ(data.SppcUser, Clerk);
    EXPECT_EQ(agent.LookupSupports(0).SppsID, 0);

    // Deleting by the closing's key removes the closing alone; the opening stays and counts as
    // open again.
    agent.DeleteSupports(close);
    EXPECT_EQ(agent.LookupSupports(open).SppcID, 0) << "open again";
    // The trigger makes the database itself refuse the delete. It stays in place from here on, so
    // any step that deletes supports has to come before it.
    Exec(*Admin, "create function agnRefuseSupportDelete() returns trigger as $$ begin raise exception 'refused'; end "
                 "$$ language plpgsql");
    Exec(*Admin, "create trigger trgRefuse before delete on \"Supports\" for each row execute procedure "
                 "agnRefuseSupportDelete()");
    EXPECT_THROW(agent.DeleteSupports(open), std::exception);
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so a
    // lookup that still answers matters as much as the row it finds.
    EXPECT_EQ(agent.LookupSupports(open).SppsID, open) << "the failed delete is rolled back";
}

TEST_F(TagnWorksTest, SubscriptionsOfAGroupGoToEachOfItsContactsOnceConfirmed) {
    TagnAgent& agent = LogIn();
    // The boxer declines the question, so the call must write no subscription and return 0.
    Boxer->Answer = false;
    EXPECT_EQ(agent.WriteSupportBills(0, 2, Group, rtl::EncodeDate(2027, 1, 1), 5, "جماعي"), 0);
    EXPECT_EQ(Sql("select count(*) from \"SupportBills\""), "0") << "declined";
    // One question stands for the whole group, not one for each of its three contacts.
    ASSERT_EQ(Boxer->Messages.size(), 1u);

    Boxer->Answer = true;
    // One call writes three rows and returns the key of the last, which is checked against the
    // highest key in the table.
    const Int64 last = agent.WriteSupportBills(0, 2, Group, rtl::EncodeDate(2027, 1, 1), 5, "جماعي");
    EXPECT_EQ(Sql("select string_agg(\"SublContact\"::text, ',' order by \"SublID\") from \"SupportBills\""),
              std::to_string(Members[0]) + "," + std::to_string(Members[1]) + "," + std::to_string(Members[2]));
    EXPECT_EQ(std::to_string(last), Sql("select max(\"SublID\") from \"SupportBills\""));
    EXPECT_EQ(agent.WriteSupportBills(0, 2, Outside, rtl::EncodeDate(2027, 1, 1), 5, ""), 0)
        << "a group without contacts";

    const TSupportBillsRec bill = agent.LookupSupportBill(last);
    EXPECT_EQ(bill.Kind, 2);
    EXPECT_EQ(bill.Count, 5);
    // Kind 0 is passed but the row keeps kind 2; contact, end date and note change. The end date
    // is a leap day, which must come back unchanged.
    EXPECT_EQ(agent.WriteSupportBill(last, 0, Outside, rtl::EncodeDate(2028, 2, 29), 7, "مجدد"), last);
    const TSupportBillsRec changed = agent.LookupSupportBill(last);
    EXPECT_EQ(changed.Kind, 2) << "an update keeps the kind";
    EXPECT_EQ(changed.Contact, Outside);
    EXPECT_EQ(changed.EndDate, rtl::EncodeDate(2028, 2, 29));
    EXPECT_EQ(changed.Note, "مجدد");
    agent.DeleteSupportBill(last);
    EXPECT_EQ(agent.LookupSupportBill(last).ID, 0);
}

TEST_F(TagnWorksTest, TheRounderCarriesEverySubscriptionWithItsKeyAndTheTargetKeepsGivingFreshKeys) {
    TagnAgent& agent = LogIn();
    // This subscription ended long ago and must be carried all the same. The quotes in its note
    // would break a statement that joined the text in unescaped.
    const Int64 first = agent.WriteSupportBill(0, 2, Members[0], rtl::EncodeDate(2020, 1, 1), 3, "منتهي 'قديم'");
    const Int64 second = agent.WriteSupportBill(0, 0, Members[1], TDateTime(0), 0, "");
    // The open end is set directly in the table, so the round also meets a null date.
    Exec(*Admin, "update \"SupportBills\" set \"SublEndDate\" = null where \"SublID\" = " + std::to_string(second));
    // Times of the day to the millisecond, as the client's date-times hold them.
    Exec(*Admin, "update \"SupportBills\" set \"SublCreateDate\" = '2024-02-29 23:59:58.125'");
    // One query serves both databases, so the two results can be compared as plain strings. The
    // coalesce calls keep a null kind or end visible, which concat_ws would drop, and the sort by
    // key makes the order fixed.
    const std::string rows = "select string_agg(concat_ws('|', \"SublID\", coalesce(\"SublKind\"::text, 'null'), "
                             "\"SublContact\", coalesce(\"SublEndDate\"::text, 'open'), \"SublCount\", \"SublNote\", "
                             "\"SublCreateDate\"), ',' order by \"SublID\") from \"SupportBills\"";
    const std::string source = Sql(rows);

    TvqeDataRounderClassList rounders;
    agent.DoEnumDataRounders(rounders);
    // Asserted, since the next line reads item 0.
    ASSERT_EQ(rounders.Count(), 1);
    EXPECT_EQ(rounders.Items(0).Name, "TSupportBillsRounder");

    vqetest::TFirmDatabase target;
    ASSERT_TRUE(target.Create());
    std::unique_ptr<TprmPGConnection> targetConnection = target.Connect();
    std::unique_ptr<TkvcSQLTransaction> targetTransaction = targetConnection->CreateTransaction();
    // The round works inside two transactions that its caller controls: TRExecute supplies the
    // source's, while the target's is started here and committed after the round.
    targetTransaction->Start();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    Session->TRExecute(
        [&](TkvcSQLTransaction& Transaction) { Session->DoDBDataRound(Transaction, *targetTransaction, *params); });
    targetTransaction->Commit();

    EXPECT_EQ(Scalar(*targetConnection, rows), source) << "keys, kinds, ends (an open one too), counts, notes, dates";
    // The insert names no key, so the target's sequence supplies it. This test never sets that
    // sequence, so a key above both copied ones shows that the round moved it on.
    const Int64 next = std::stoll(Scalar(*targetConnection, "insert into \"SupportBills\" (\"SublContact\") values (" +
                                                                std::to_string(Members[2]) + ") returning \"SublID\""));
    EXPECT_GT(next, std::max(first, second)) << "the target's key sequence went past the copied keys";
}

TEST_F(TagnWorksTest, NewsAreReadByKeyAndDeletedWithoutAStatementForZero) {
    TagnAgent& agent = LogIn();
    // Written directly by SQL, with double quotes in the text that must come back unchanged.
    const Int64 id = std::stoll(Sql("insert into \"NewsData\" (\"NsdGuid\", \"NsdText\", \"NsdIsActive\", "
                                    "\"NsdPriority\") values ('vqePoses', 'عرض خاص \"اليوم\"', true, 3) returning "
                                    "\"NsdID\""));
    const TNewsDataRec news = agent.LookupNews(id);
    EXPECT_EQ(news.ID, id);
    EXPECT_EQ(news.Guid, "vqePoses");
    EXPECT_EQ(news.Text, "عرض خاص \"اليوم\"");
    EXPECT_TRUE(news.IsActive);
    // An unknown key comes back in the record with an empty text, unlike LookupWork, which answers
    // with ID 0. The ID therefore does not tell whether the news exists.
    const TNewsDataRec unknown = agent.LookupNews(id + 5);
    EXPECT_EQ(unknown.ID, id + 5);
    EXPECT_EQ(unknown.Text, "");

    // With the table renamed any statement on it fails. DeleteNews(0) passes because it sends
    // none, and the real key throws, which proves that the rename takes effect.
    Exec(*Admin, "alter table \"NewsData\" rename to \"NewsDataAway\"");
    agent.DeleteNews(0);
    EXPECT_THROW(agent.DeleteNews(id), std::exception);
    Exec(*Admin, "alter table \"NewsDataAway\" rename to \"NewsData\"");
    agent.DeleteNews(id);
    EXPECT_EQ(Sql("select count(*) from \"NewsData\""), "0");
}

// A news form as the news seed opens it.
class TAgnNewsTestForm : public TprmForm {
public:
    std::string ClassName() const override { return "TAgnNewsTestForm"; }
};

// The open news forms, each by its key.
std::vector<std::string> AgnOpenNewsForms() {
    // Keys come in the order of the application's form list. A form without parameters or without
    // "NewsGuid" appears as "?", so it fails the comparison instead of being overlooked.
    std::vector<std::string> keys;
    for (int i = 0; i < Application()->FormCount(); ++i)
        if (const auto* form = dynamic_cast<const TAgnNewsTestForm*>(Application()->Forms(i)))
            keys.push_back(form->Params() == nullptr || form->Params()->ItemOfName("NewsGuid") == nullptr
                               ? std::string("?")
                               : form->Params()->ItemOfName("NewsGuid")->GetAsString());
    return keys;
}

// Needs the application but neither database nor session, so it stands outside the fixture.
TEST(agnNewsSeed, EachNewsKeyHasItsOneForm) {
    tkForms::EnsureApplication();
    TSeedItems seeds;
    auto* store = TSeedItem::Create<TagnNewsSeed>(&seeds, "wsitNews");
    store->SetFormClass(TFormClass::Of<TAgnNewsTestForm>());
    store->SetNewsGuid("Store");
    store->SetCaption("الاخبار");
    // CreateNew must give a seed of the same class with the key already copied; the cast checks
    // the class before the copy is used.
    auto* copy = dynamic_cast<TagnNewsSeed*>(store->CreateNew(&seeds));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->NewsGuid(), "Store") << "Assign copies the key";
    EXPECT_TRUE(copy->IsSingle());
    // From here on the two seeds differ by their key, so a second form can come from that
    // difference alone.
    copy->SetNewsGuid("vqePoses");

    // Both calls succeed although the second opens nothing new: one form with the key "Store" is
    // left.
    EXPECT_TRUE(store->Execute());
    EXPECT_TRUE(store->Execute());
    EXPECT_EQ(AgnOpenNewsForms(), (std::vector<std::string>{"Store"})) << "the open form is brought forward";
    EXPECT_TRUE(copy->Execute());
    EXPECT_EQ(AgnOpenNewsForms(), (std::vector<std::string>{"Store", "vqePoses"})) << "another key, another form";
    // Runs from the last form to the first because freeing one shortens the list; the indexes
    // still to come stay valid. The forms belong to the process-wide application and would
    // otherwise remain open after the test.
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (dynamic_cast<TAgnNewsTestForm*>(Application()->Forms(i)) != nullptr)
            Application()->FreeForm(Application()->Forms(i));
}

} // namespace
