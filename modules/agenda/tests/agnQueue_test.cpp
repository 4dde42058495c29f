// The agenda agent's queue on a firm database of the test PostgreSQL with the
// agenda schema: calling the next number, the reset of the numbers (all or
// nothing), the waiting counts, an item's state, a number's text and the calls
// for the queue-calling display, with keys past 32 bits.
#include "modules/agenda/agnClasses.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The administrator logs in; items 5 and 7 are queue items with numbers
// drawn by a second connection, their keys above 2^32.
class TagnQueueTest : public ::testing::Test {
protected:
    // The order matters: the firm database must exist before the session connects to it, and the
    // session must be connected before agnAgent is asked for. Admin is a second connection beside
    // the session's, so what a test writes through it reaches the agent as committed data of
    // another client.
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        Session = static_cast<TvqeSession*>(sessions->Items(sessions->Add(rtl::New<TvqeSession>())));
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        prmEngines::RecentItems()->Clear();
        ASSERT_NE(agnAgent(), nullptr);
        // setval leaves a sequence at the given value and the next key comes after it, so the
        // first number drawn gets a key above 5000000000, past 2^32 = 4294967296. A key cut to 32
        // bits anywhere on its way would fail the comparisons. The three ranges also differ, so a
        // number's key cannot pass for a call's.
        Exec(*Admin, "select setval('SeqQedID', 5000000000), setval('SeqQecID', 6000000000), "
                     "setval('SeqCldID', 7000000000)");
    }
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }
    void AddItems() {
        // Item 5 has a code range and counts A001, A002 and so on; item 7 has none and counts 1,
        // 2. The tests rely on both forms.
        Exec(*Admin, "insert into \"QueItems\" (\"QtmID\", \"QtmName\", \"QtmFromCode\", \"QtmToCode\") values "
                     "(5, 'عيادة الأسنان', 'A001', 'A999'), (7, 'المختبر', null, null)");
    }
    // Draws a number of the item at terminal 1; its QedID.
    Int64 Draw(Integer vItem) {
        // The insert names no QedNumber: the database fills it from the item's counter. Scalar
        // hands back the key as text, and stoll keeps its 64 bits.
        return std::stoll(Sql("insert into \"QueData\" (\"QedItem\", \"QedTerminal\") values (" +
                              std::to_string(vItem) + ", 1) returning \"QedID\""));
    }
    // "item:class:number" of every counter.
    std::string Counters() {
        // concat_ws skips nulls, so a counter whose number is an empty string reads "5:0:" while a
        // null number would read "5:0". The reset tests expect the first form.
        return Sql("select string_agg(concat_ws(':', \"QenItem\", \"QenClass\", \"QenNumber\"), ',' order by "
                   "\"QenItem\", \"QenClass\") from \"QueNumbers\"");
    }
    std::string ItemInfos() {
        return Sql("select string_agg(concat_ws(':', \"QinfItem\", \"QinfData\", \"QinfCall\"), ',' order by "
                   "\"QinfItem\") from \"QueItemInfo\"");
    }
    std::string Calls() {
        // QecData is the QedID of the number called, so this lists the called numbers in the order
        // of their calls. The coalesce makes an empty table read as an empty text.
        return Sql("select coalesce(string_agg(\"QecData\"::text, ',' order by \"QecID\"), '') from \"QueCalls\"");
    }

    // Declared before Admin: members are destroyed in reverse order, so Admin's connection closes
    // before the database object goes.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    TvqeSession* Session = nullptr;
};

TEST_F(TagnQueueTest, QueNextCallsTheNumbersInTurnAndTheItemsStateFollows) {
    TagnAgent& agent = *agnAgent();
    AddItems();
    const Int64 first = Draw(5);
    const Int64 second = Draw(5);
    EXPECT_GT(first, Int64(4294967296));

    // Item 0 sends nothing: with the procedure gone it still answers 0.
    Exec(*Admin, "alter function \"procQueNext\"(integer) rename to \"procQueNextAway\"");
    EXPECT_EQ(agent.QueNext(0), 0);
    // The counterpart of the line above: item 5 does reach the missing procedure, so the 0 for
    // item 0 comes from returning early and not from a swallowed error.
    EXPECT_THROW(agent.QueNext(5), std::exception);
    Exec(*Admin, "alter function \"procQueNextAway\"(integer) rename to \"procQueNext\"");

    const Int64 call = agent.QueNext(5);
    EXPECT_GT(call, Int64(6000000000));
    // The state joins two different numbers of the item: DataID and the Qed fields tell of the
    // latest one drawn (A002), the Qec fields of the latest one called (A001). Drawing two and
    // calling one keeps them apart.
    TQueItemsInfo info = agent.LookupQueItemsInfo(5);
    EXPECT_EQ(info.ID, 5);
    EXPECT_EQ(info.DataID, second);
    EXPECT_EQ(info.CallID, call);
    EXPECT_EQ(info.QedTerminal, 1);
    EXPECT_EQ(info.QedNumber, "A002");
    EXPECT_EQ(info.QecData, first);
    EXPECT_EQ(info.QecTerminal, 1);
    EXPECT_EQ(info.QecNumber, "A001");
    EXPECT_EQ(agent.LookupQueNumber(second), "A002");

    // This calls A002, the last one waiting, so the next request has nothing left and answers 0.
    EXPECT_GT(agent.QueNext(5), call);
    EXPECT_EQ(agent.QueNext(5), 0) << "nothing waiting";
    EXPECT_EQ(agent.QueNext(7), 0) << "an item without numbers";
    EXPECT_EQ(agent.QueNext(424242), 0) << "no such item";

    // Unknown items and numbers read cleared.
    for (const Integer id : {0, 7, 424242}) {
        SCOPED_TRACE(id);
        const TQueItemsInfo none = agent.LookupQueItemsInfo(id);
        EXPECT_EQ(none.DataID, 0);
        EXPECT_EQ(none.CallID, 0);
        EXPECT_EQ(none.QecData, 0);
        EXPECT_EQ(none.QedTerminal, 0);
        EXPECT_EQ(none.QecTerminal, 0);
        EXPECT_EQ(none.QedNumber, "");
        EXPECT_EQ(none.QecNumber, "");
    }
    // ID is what tells a listed item without numbers from an unknown one, since their other fields
    // read the same.
    EXPECT_EQ(agent.LookupQueItemsInfo(7).ID, 7) << "a listed item without numbers";
    EXPECT_EQ(agent.LookupQueItemsInfo(424242).ID, 0);
    EXPECT_EQ(agent.LookupQueNumber(0), "");
    EXPECT_EQ(agent.LookupQueNumber(9000000000), "");
}

// The cases of the reset: item 5 has three numbers (none called), item 7 two
// (one called), item 8 none; 5 and 7 have a class-1 counter too.
struct TagnQueueResetCase {
    // The argument of ResetQueNumbers: an item's key, or 0 for a reset of all items.
    Integer Item;
    // What Counters() must read after the reset.
    const char* Counters;
    // Whether the reset must write a call for the item's latest number.
    bool Item5Called, Item7Called;
};

class TagnQueueResetTest : public TagnQueueTest {
protected:
    // Builds the state described above the case, resets, and compares counters, calls and item
    // states. The two QueNext checks stand at the end because a successful one writes a further
    // call and changes the item's state.
    void Check(const TagnQueueResetCase& c) {
        TagnAgent& agent = *agnAgent();
        AddItems();
        Exec(*Admin, "insert into \"QueItems\" (\"QtmID\", \"QtmName\") values (8, 'الأشعة')");
        Draw(5);
        Draw(5);
        const Int64 last5 = Draw(5);
        Draw(7);
        const Int64 last7 = Draw(7);
        // Calls the first number of item 7, so its second one is still waiting when the reset
        // comes.
        ASSERT_GT(agent.QueNext(7), 0);
        // Class 1 counters must outlive both kinds of reset; the expected texts keep B7 and C3.
        Exec(*Admin, "insert into \"QueNumbers\" (\"QenItem\", \"QenClass\", \"QenNumber\") values (5, 1, 'B7'), "
                     "(7, 1, 'C3')");
        const std::string callsBefore = Calls();
        // The list is ordered by item and 7 is its last, so the tail from "7:" is that item's
        // whole state.
        const std::string info7 = ItemInfos().substr(ItemInfos().find("7:"));
        agent.ResetQueNumbers(c.Item);
        EXPECT_EQ(Counters(), c.Counters);
        std::string expected = callsBefore;
        // A 0 stands for no call expected. If the five numbers have the keys 5000000001 to
        // 5000000005, the calls before are "5000000004"; a reset of item 5 appends 5000000003, and
        // a reset of all appends 5000000003 and then 5000000005, item 5 before item 7.
        for (const Int64 id : {c.Item5Called ? last5 : 0, c.Item7Called ? last7 : 0})
            if (id != 0) expected += "," + std::to_string(id);
        EXPECT_EQ(Calls(), expected) << "one call per reset item, for its latest number";
        // The reset item's state row goes and its new call makes it again.
        EXPECT_EQ(Sql("select string_agg(\"QinfItem\"::text, ',' order by \"QinfItem\") from \"QueItemInfo\""), "5,7");
        EXPECT_EQ(agent.LookupQueItemsInfo(5).QecData, last5);
        if (c.Item == 5) {
            EXPECT_EQ(ItemInfos().substr(ItemInfos().find("7:")), info7) << "item 7's state is untouched";
        } else {
            EXPECT_EQ(agent.LookupQueItemsInfo(7).QecData, last7);
        }
        // Three numbers of item 5 were never called one by one; the reset called the latest, and
        // the two before it must not come up again.
        EXPECT_EQ(agent.QueNext(5), 0) << "the numbers before the reset wait no more";
        EXPECT_EQ(agent.QueNext(7) != 0, c.Item == 5) << "item 7's waiting number goes only with a reset of all";
    }
};

TEST_F(TagnQueueResetTest, TheResetOfOneItemLeavesTheOthers) {
    // Item 5's class 0 counter goes from A003 to empty, while item 7 stays at 2.
    Check({5, "5:0:,5:1:B7,7:0:2,7:1:C3", true, false});
}

TEST_F(TagnQueueResetTest, TheResetOfAllClearsEveryClassZeroCounter) {
    Check({0, "5:0:,5:1:B7,7:0:,7:1:C3", true, true});
}

TEST_F(TagnQueueTest, AFailingLastStepOfTheResetChangesNothing) {
    TagnAgent& agent = *agnAgent();
    AddItems();
    Draw(5);
    Draw(7);
    const std::string counters = Counters();
    const std::string infos = ItemInfos();
    // An ASSERT, because the comparisons after the failure mean something only if there are
    // counters to lose.
    ASSERT_EQ(counters, "5:0:A001,7:0:1");
    Exec(*Admin, "create function fnQueCallsRefuse() returns trigger as $$ begin raise exception 'refused'; end; "
                 "$$ language plpgsql");
    // The trigger refuses the insert of the reset's call, so whatever the reset changed before
    // that insert has to be rolled back with it.
    Exec(*Admin, "create trigger trgQueCallsRefuse before insert on \"QueCalls\" for each row execute procedure "
                 "fnQueCallsRefuse()");
    // Both forms are tried, the reset of all and the reset of one item, on the same untouched
    // data.
    for (const Integer item : {0, 5}) {
        SCOPED_TRACE(item);
        EXPECT_THROW(agent.ResetQueNumbers(item), std::exception);
        EXPECT_EQ(Counters(), counters);
        EXPECT_EQ(ItemInfos(), infos);
        EXPECT_EQ(Calls(), "");
    }
    // With the trigger gone the same session must be able to reset again, which it could not
    // inside a transaction left in its failed state.
    Exec(*Admin, "drop trigger trgQueCallsRefuse on \"QueCalls\"");
    agent.ResetQueNumbers(5);
    EXPECT_EQ(Counters(), "5:0:,7:0:1") << "the session goes on after the failure";
}

TEST_F(TagnQueueTest, WaitingCountsPerItemStayInsideTheArray) {
    TagnAgent& agent = *agnAgent();
    TKeyArray none = agent.CurrentQueWaitingCount();
    ASSERT_EQ(none.size(), 1u) << "no queue items: one cleared entry";
    EXPECT_EQ(none[0].Tag, 0);
    EXPECT_EQ(none[0].Data, 0);

    AddItems();
    Draw(5);
    Draw(5);
    Draw(5);
    Draw(7);
    ASSERT_GT(agent.QueNext(7), 0);
    ASSERT_GT(agent.QueNext(5), 0);
    // A number of an item above the highest QtmID (no such item).
    Exec(*Admin, "insert into \"QueData\" (\"QedItem\", \"QedTerminal\", \"QedNumber\") values (900, 1, 'Z1')");
    const TKeyArray counts = agent.CurrentQueWaitingCount();
    // The array is indexed by QtmID, so its size is the highest QtmID plus one: 7 + 1 = 8. The
    // number of item 900 has no entry and must be left out rather than written past the end.
    ASSERT_EQ(counts.size(), 8u);
    struct TCountCase {
        size_t Item;
        // Item 5 has three numbers less the one called, so Data is 2. Item 7's only number is
        // called and 6 is a gap between the keys, so both entries stay cleared.
        Integer Tag, Data;
    } const cases[] = {{0, 0, 0}, {5, 1, 2}, {6, 0, 0}, {7, 0, 0}};
    for (const TCountCase& c : cases) {
        SCOPED_TRACE(c.Item);
        EXPECT_EQ(counts[c.Item].Tag, c.Tag);
        EXPECT_EQ(counts[c.Item].Data, c.Data);
        EXPECT_EQ(counts[c.Item].Name, "");
        EXPECT_EQ(counts[c.Item].Hit, 0);
    }
}

TEST_F(TagnQueueTest, CallsGoToTheDisplayWithTheirOriginNameAndText) {
    TagnAgent& agent = *agnAgent();
    EXPECT_EQ(agent.SendCall("", "العيادة", "رقم ٥"), 0) << "no origin, nothing written";
    EXPECT_EQ(Sql("select count(*) from \"CallData\""), "0");
    // This form takes just the text and fills in the origin "Agenda" and the name "Call", as the
    // rows read below show.
    EXPECT_GT(agent.SendCall(""), 0) << "the one-argument form has its origin";
    const Int64 medical = agent.SendCall("Medical", "عيادة الأسنان", "الرقم A001 إلى العيادة ٣");
    EXPECT_GT(medical, Int64(7000000000));
    const Int64 empty = agent.SendCall("Medical", "", "");
    EXPECT_GT(empty, medical);
    // The coalesce inside concat_ws is needed: concat_ws would drop a null without trace, and
    // 'null' also sets it apart from an empty string.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"CldGuid\", coalesce(\"CldName\", 'null'), "
                  "coalesce(\"CldText\", 'null')), E'\\n' order by \"CldID\") from \"CallData\""),
              "Agenda|Call|null\nMedical|عيادة الأسنان|الرقم A001 إلى العيادة ٣\nMedical|null|null")
        << "empty texts travel as null, as every empty text of the database layer";
}

// The display reads the calls above the last key it announced. A call of the
// session's open transaction and a second one of another connection, which
// commits first: the second waits for the first, so each reading after a
// commit sees every call up to its key.
TEST_F(TagnQueueTest, TheDisplaySeesEveryCallOfTwoTransactions) {
    TagnAgent& agent = *agnAgent();
    // Keeps the first call uncommitted until CommitTransaction below, so its lock is held while
    // the other connection tries to insert.
    agent.StartTransaction();
    const Int64 first = agent.SendCall("رقم ١");
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    // Read before the thread starts, because from then on this connection is busy with the blocked
    // insert.
    const std::string otherPid = Scalar(*other, "select pg_backend_pid()");
    std::string second;
    // The insert blocks, so it needs a thread of its own. It writes second, which the test reads
    // only after join.
    std::thread medical([&] {
        second = Scalar(*other, "insert into \"CallData\" (\"CldGuid\", \"CldName\", \"CldText\") values ('Medical', "
                                "'العيادة', 'رقم ٢') returning \"CldID\"");
    });
    std::string waiting;
    // Polls up to 300 times with 10 ms between, about three seconds, and stops as soon as the
    // server reports the other backend waiting for a lock.
    for (int i = 0; i < 300 && waiting != "Lock"; ++i) {
        waiting = Sql("select coalesce(wait_event_type, '') from pg_stat_activity where pid = " + otherPid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An EXPECT and not an ASSERT: leaving the test here would destroy a thread not yet joined,
    // which ends the whole program.
    EXPECT_EQ(waiting, "Lock") << "the other call waits for the open one";
    EXPECT_EQ(Sql("select count(*) from \"CallData\""), "0") << "the display sees nothing uncommitted";
    // The commit must come before join, since the thread's insert waits for this transaction to
    // end.
    agent.CommitTransaction();
    medical.join();
    // The call that commits later has the higher key, so a reader that goes on from the last key
    // it saw does not skip it.
    EXPECT_GT(std::stoll(second), first);
    EXPECT_EQ(Sql("select string_agg(\"CldGuid\" || ':' || \"CldText\", ',' order by \"CldID\") from \"CallData\" "
                  "where \"CldID\" > 0"),
              "Agenda:رقم ١,Medical:رقم ٢");
}

} // namespace
