// The accounting agent's actions on a firm database of the test PostgreSQL
// with the accounting schema: holding vouchers and linking payments under the
// kinds' rights, quick creation of accounts and sub-accounts, contacts and
// drafts made accounts, printing and opening records through the session's
// seeds and kinds, and the information panels queued to the main thread.
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The call in the condition does the work, so the body is empty. Looping until it answers false
// also covers calls queued by the ones just run.
void ActDrainQueue() {
    while (rtl::ProcessPending()) {
    }
}

// A seed of the session's list that records the bags it runs with.
class TActRecordingSeed : public TSeedItem {
public:
    using TSeedItem::TSeedItem;
    std::string ClassName() const override { return "TActRecordingSeed"; }
    // Not owned, and null until TActSeedScope sets it; an instance from NewInstance starts with
    // null and records nothing.
    std::vector<std::string>* Runs = nullptr;

protected:
    // Adds one entry a run, an empty one when there are no parameters, so the size of Runs is the
    // number of runs.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& /*vResult*/) override {
        if (Runs != nullptr) Runs->push_back(vParams != nullptr ? vParams->GetText() : std::string());
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TActRecordingSeed>(Name()); }
};

// The seed vName in the session's list while the object lives.
class TActSeedScope {
public:
    // Runs is set before the seed moves into the list, and the pointer AddNew returns is kept for
    // the removal. The vector must outlive this object, so tests declare it first.
    TActSeedScope(const std::string& vName, std::vector<std::string>& vRuns) {
        auto seed = rtl::New<TActRecordingSeed>(vName);
        seed->Runs = &vRuns;
        FSeed = prmEngines::SeedList()->AddNew(std::move(seed));
    }
    // Taking the seed out here keeps later tests from running one that points at a vector already
    // gone.
    ~TActSeedScope() { (void)prmEngines::SeedList()->Remove(FSeed); }

private:
    TSeedItem* FSeed = nullptr;
};

// The info panel events as the listening windows receive them.
class TActEventsListener : public IEventer {
public:
    // Other events are passed over and Handled is left as it came. Both vectors grow together, so
    // entry i of Threads is the thread that delivered entry i of Events.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& /*Handled*/) override {
        if (EventName != "evntShowInfo" && EventName != "evntShowImages") return;
        Events.push_back(EventName + " " + (Params != nullptr ? Params->GetText() : std::string()));
        Threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Events;
    std::vector<std::thread::id> Threads;
};

// Accounts: 10 a bare book (no type, region, final, dealer or department),
// 20 a credit book of region 40, final 30, dealer 31 and department 50;
// kinds 12 vouchers, 13 and 14 payments; users "clerk" (no rights) and
// "keeper" (Update on kinds 12 and 13).
class TvqaActionsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip in the base SetUp only returns from that method, so it has to be asked for here
        // before the database is used.
        if (IsSkipped()) return;
        // Message boxes go to the recorder, which lets a test read them from Boxes->Shown;
        // TearDown takes it out again.
        prmClasses::MsgBox()->SetMsgBoxer(Boxes);
        // Department 50 and region 40 go in ahead of the accounts because account 20 names them.
        Exec("insert into \"Departments\" (\"ElmID\", \"ElmName\") values (50, 'الإدارة')");
        Exec("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (40, 'الرياض')");
        // Accounts 10 and 20 are the two parents for quick creation: one leaves every inherited
        // column null, the other fills them all with different values, so a mixed-up column would
        // show.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", \"AccType\", "
             "\"AccRegion\", \"AccFinal\", \"AccDealer\", \"ElmDepartment\", \"AccIsFinal\") values "
             "(10, 'حسابات بلا بيانات', '1', true, null, null, null, null, null, null, false), "
             "(30, 'الميزانية', '9', false, null, null, null, null, null, null, true), "
             "(31, 'مندوب', '8', false, null, null, null, null, null, null, false), "
             "(20, 'الموردون', '2', true, null, 2, 40, 30, 31, 50, false)");
        // Group 12 is the one a new account joins; group 13 is there to show that other groups
        // keep their items.
        Exec("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (12, 'مجموعة', '{3}'), "
             "(13, 'أخرى', '{4}')");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (12, 'قيد يومية', 'Vouchers', false, 0, ''), "
             "(13, 'سند قبض', 'DebitPayments', false, 0, ''), (14, 'سند صرف', 'CreditPayments', false, 0, '')");
        // A kind's right is named by its MunGuid and MunID, as in _Vouchers12.Update. Neither user
        // has one for kind 14, so both must be refused there.
        AddUser("clerk", "[]");
        AddUser("keeper", "[{\"Name\":\"Update\",\"Security\":2},{\"Name\":\"_Vouchers12.Update\",\"Security\":2},"
                          "{\"Name\":\"_DebitPayments13.Update\",\"Security\":2}]");
    }
    void TearDown() override {
        prmClasses::FinalizeMsgBox();
        TAccSessionTest::TearDown();
    }
    // Both arguments go into the statement as they are, so they may not hold a single quote; the
    // rules are JSON, which needs only double quotes.
    void AddUser(const std::string& vLogin, const std::string& vRules) {
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\") values ('" +
             vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', '" + vRules + "')");
    }
    // A session of the core's list logged in as vLogin; its agent.
    TAccAgent* LogInAs(const std::string& vLogin) {
        // The administrator's parameters already lead to the firm's database, so only the name and
        // password are replaced. The list is not cleared here: a caller that changes user clears
        // it first, and that ends the earlier agent.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString("pw");
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        // EXPECT and not ASSERT, since ASSERT can't be used in a method that returns a value;
        // callers check the agent for null themselves.
        EXPECT_TRUE(Session->Connect(params));
        return Session->Agents().Find<TAccAgent>();
    }
    // Payments of kind vKind with these ids.
    void Payments(Integer vKind, const std::vector<Int64>& vIDs) {
        // PayLink is not given, so new payments start unlinked and Links shows them with a dash.
        for (const Int64 id : vIDs)
            Exec("insert into \"Payments\" (\"PayID\", \"PayMuniment\", \"PayDate\", \"PayValue\") values (" +
                 std::to_string(id) + ", " + std::to_string(vKind) + ", '2024-05-01', 10)");
    }
    // A voucher of kind 12 with one line on account 31; its id.
    Int64 Voucher(Int64 vID) {
        // Only the header row is written, and VouIsHold is left to its default, which the test of
        // holding reads as f.
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" + std::to_string(vID) +
             ", 12, '2024-05-01')");
        return vID;
    }
    std::string Links() {
        // Without the coalesce an unlinked payment would make its whole text null, and string_agg
        // would drop it from the list.
        return Sql("select string_agg(\"PayID\" || ':' || coalesce(\"PayLink\"::text, '-'), ' ' order by \"PayID\") "
                   "from \"Payments\"");
    }

    std::shared_ptr<prmtest::TRecordingBoxer> Boxes = std::make_shared<prmtest::TRecordingBoxer>();
};

TEST_F(TvqaActionsTest, LinkingPaymentsGivesTheGroupItsFirstID) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Above 4294967296, so an id cut to 32 bits anywhere on the way would come back as 705032713.
    const Int64 big = 5000000009LL;
    Payments(13, {3, 7, big, 11});
    vqaClasses::LinkPayments(*agent, {7});
    EXPECT_EQ(Links(), "3:- 7:- 11:- 5000000009:-") << "one id links nothing";
    // The link is the first id as given, 7, and not the lowest, 3. Payment 11 is not in the call
    // and stays unlinked.
    vqaClasses::LinkPayments(*agent, {7, 3, big});
    EXPECT_EQ(Links(), "3:7 7:7 11:- 5000000009:7") << "the first id, itself included";

    // The entries come in the order 3, 7, 5000000009; Tag holds the payment's id and Data its
    // kind.
    const TDataKeyArray linked = vqaClasses::EnumPayLinks(*agent, 7);
    ASSERT_EQ(linked.size(), 3u);
    EXPECT_EQ(linked[2].Tag, big) << "64-bit payment ids kept whole";
    EXPECT_EQ(linked[2].Data, 13);
    // Payment 11 has no link at this point, yet asking for 0 must not bring it back.
    EXPECT_TRUE(vqaClasses::EnumPayLinks(*agent, 0).empty());
}

TEST_F(TvqaActionsTest, HoldingAndLinkingNeedTheKindsUpdateRight) {
    Payments(13, {1, 2});
    Payments(14, {5, 6});
    Voucher(5000000001LL);
    struct TCase {
        const char* User;
        bool Voucher;   // holds the voucher of kind 12
        bool Payments13; // links the payments of kind 13
    } cases[] = {{"clerk", false, false}, {"keeper", true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User);
        TAccAgent* agent = LogInAs(c.User);
        ASSERT_NE(agent, nullptr);
        // Answers whether the action was refused, and checks the message too. Only EprmException
        // counts as a refusal; another exception leaves the lambda and fails the test.
        const auto refused = [&](const std::function<void()>& Action) {
            try {
                Action();
                return false;
            } catch (const EprmException& error) {
                EXPECT_EQ(std::string(error.what()), prmLangs::_("accounts->msgNoUpdateRight"));
                return true;
            }
        };
        EXPECT_EQ(refused([&] { vqaClasses::HoldVoucher(*agent, 5000000001LL, true); }), !c.Voucher);
        // Read from the table and not from the agent, so a refusal that came after the write would
        // be caught. There is one voucher, so no condition is needed.
        EXPECT_EQ(Sql("select \"VouIsHold\" from \"Vouchers\""), c.Voucher ? "t" : "f");
        EXPECT_EQ(refused([&] { vqaClasses::LinkPayments(*agent, {1, 2}); }), !c.Payments13);
        EXPECT_TRUE(refused([&] { vqaClasses::LinkPayments(*agent, {5, 6}); })) << "nobody may update kind 14";
        // The count covers both kinds: for the keeper 2 and not 4 means that payments 5 and 6
        // stayed unlinked.
        EXPECT_EQ(Sql("select count(*) from \"Payments\" where \"PayLink\" is not null"), c.Payments13 ? "2" : "0");
        // Puts the rows back so that the next user starts from the same state.
        Exec("update \"Vouchers\" set \"VouIsHold\" = false");
        Exec("update \"Payments\" set \"PayLink\" = null");
        // Ends this user's session, and the agent with it, before the next log-in.
        prmEngines::Core()->Sessions()->Clear();
    }
    TAccAgent* admin = LogIn();
    ASSERT_NE(admin, nullptr);
    // The same two payments that both users were refused, so the difference lies in the user
    // alone.
    vqaClasses::LinkPayments(*admin, {5, 6});
    EXPECT_EQ(Sql("select count(*) from \"Payments\" where \"PayLink\" = 5"), "2") << "an administrator passes";
    // No voucher has id 777. The call must pass quietly and leave the one that exists unheld.
    vqaClasses::HoldVoucher(*admin, 777, true);
    EXPECT_EQ(Sql("select \"VouIsHold\" from \"Vouchers\""), "f") << "an unknown voucher changes nothing";
}

TEST_F(TvqaActionsTest, QuickAccountsTakeTheParentsDataAndJoinTheGroup) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // An empty name answers 0, the sign that no account was made, even with a valid parent and
    // group.
    EXPECT_EQ(vqaClasses::SpeedInsertAccount(*agent, "", 10, 12, false), 0);
    // The quotes in the name have to reach the table unchanged. Group 0 means the account joins
    // none.
    const Integer bare = vqaClasses::SpeedInsertAccount(*agent, "عميل 'جديد'", "101", 10, 0, true);
    ASSERT_NE(bare, 0);
    // concat_ws leaves nulls out, which would shift the fields, so each column that may be null is
    // given a text. Region, final and dealer show null and 0 apart; type and department show both
    // as 0.
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmCode\", \"ElmParent\", coalesce(\"AccType\", 0), "
                  "coalesce(\"AccRegion\"::text, 'null'), coalesce(\"AccFinal\"::text, 'null'), "
                  "coalesce(\"AccDealer\"::text, 'null'), coalesce(\"ElmDepartment\", 0), \"AccIsContact\"::text) "
                  "from \"Accounts\" where \"ElmID\" = " +
                  std::to_string(bare)),
              "عميل 'جديد'|101|10|0|null|null|null|0|true")
        << "the bare parent's zeros are written null";
    // This call gives no code, and its parent fills every inherited column: 2, 40, 30, 31 and 50
    // are the values of account 20.
    const Integer full = vqaClasses::SpeedInsertAccount(*agent, "مورد", 20, 12, false);
    EXPECT_EQ(Sql("select concat_ws('|', \"AccType\", \"AccRegion\", \"AccFinal\", \"AccDealer\", \"ElmDepartment\", "
                  "\"AccIsContact\"::text) from \"Accounts\" where \"ElmID\" = " +
                  std::to_string(full)),
              "2|40|30|31|50|false");
    // The new id goes after the 3 already there. The account made before it with group 0 must not
    // appear.
    EXPECT_EQ(Sql("select \"EmgItems\"::text from \"ElmGroups\" where \"EmgID\" = 12"),
              "{3," + std::to_string(full) + "}");
    EXPECT_EQ(Sql("select \"EmgItems\"::text from \"ElmGroups\" where \"EmgID\" = 13"), "{4}");
}

TEST_F(TvqaActionsTest, QuickSubAccountsGoOnlyToSubAccountTables) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Department 50 is not passed in; it comes from account 20, which serves here as both parent
    // and account.
    const Integer id = vqaClasses::SpeedInsertSubAccount(*agent, "مشروع البحر", "7", 20, 20, true, "SubAccounts");
    ASSERT_NE(id, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"ElmDepartment\", \"SbaAccount\", "
                  "\"SbaIsContact\"::text) from \"SubAccounts\" where \"ElmID\" = " +
                  std::to_string(id)),
              "مشروع البحر|20|50|20|true");
    // The empty name is answered with 0 before the table name is looked at, so this table name
    // does not raise here as the ones below do.
    EXPECT_EQ(vqaClasses::SpeedInsertSubAccount(*agent, "", "", 20, 20, false, "Accounts\"; drop table x; --"), 0);
    // The first two are real tables but not for sub-accounts. The third begins with an accepted
    // name, so the name must match as a whole.
    for (const char* table : {"Accounts", "Users", "SubAccounts\" (\"ElmName\") values ('x'); --"}) {
        SCOPED_TRACE(table);
        EXPECT_THROW((void)vqaClasses::SpeedInsertSubAccount(*agent, "x", "", 20, 0, false, table), EprmException);
    }
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmName\" = 'x'"), "0");
    // The one row is the sub-account made at the start of the test; none of the calls after it
    // added another.
    EXPECT_EQ(Sql("select count(*) from \"SubAccounts\""), "1");
    // Names are checked when registered too: one with a space is refused.
    EXPECT_THROW(vqaClasses::RegisterSubAccountTable("Bad Name"), EprmException);
}

TEST_F(TvqaActionsTest, ContactsAndDraftsBecomeAccountsOfTheirOwnID) {
    Exec("insert into \"Contacts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (700, 'مؤسسة النور', 'C7')");
    Exec("insert into \"DraftAccounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\") values "
         "(701, 'حساب مسودة', 'D1', 10)");
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The new account keeps the contact's id, which is also the answer, and takes type 2 from its
    // parent 20.
    EXPECT_EQ(vqaClasses::ImportContact(*agent, 700, 20), 700);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"AccType\", \"AccIsContact\"::text) from "
                  "\"Accounts\" where \"ElmID\" = 700"),
              "مؤسسة النور|20|2|true");
    EXPECT_TRUE(vqaClasses::LookupAccIsContact(*agent, 700)) << "the contact stays";
    // Importing again with another parent still answers 700 but must not move the account from 20
    // to 10.
    EXPECT_EQ(vqaClasses::ImportContact(*agent, 700, 10), 700);
    EXPECT_EQ(Sql("select \"ElmParent\" from \"Accounts\" where \"ElmID\" = 700"), "20") << "an account already";

    EXPECT_TRUE(vqaClasses::LookupAccIsDraft(*agent, 701));
    // The parent is not passed: the 10 expected below is the one stored with the draft. The call
    // with 0 after it has nothing to do and must not raise.
    vqaClasses::MakeAccount(*agent, 701);
    vqaClasses::MakeAccount(*agent, 0);
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmCode\", \"ElmParent\") from \"Accounts\" where "
                  "\"ElmID\" = 701"),
              "حساب مسودة|D1|10");
    // Here a draft differs from a contact: once it is an account it no longer counts as a draft,
    // while contact 700 still counts as a contact.
    EXPECT_FALSE(vqaClasses::LookupAccIsDraft(*agent, 701));
}

TEST_F(TvqaActionsTest, PrintingRunsThePaymentsReportForPaymentKinds) {
    std::vector<std::string> runs;
    // Declared after runs, so the seed leaves the list before the vector is destroyed.
    const TActSeedScope scope(vqaClasses::sRepPaymentsSeed, runs);
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TPaymentMuniment* kind = vqaClasses::FindPayMuniment(*agent, 13);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(vqaClasses::FindPayMuniment(*agent, 12), nullptr) << "a voucher kind is no payment kind";
    kind->SetAutoPrint(false);
    // The last argument marks an automatic print, which needs the kind's AutoPrint: true with
    // AutoPrint off prints nothing, while the same payment with false prints below although it is
    // still off.
    vqaClasses::PrintPayment(*agent, 5000000001LL, 13, true);
    vqaClasses::PrintPayment(*agent, 0, 13, false);
    vqaClasses::PrintPayment(*agent, 5, 12, false);
    EXPECT_TRUE(runs.empty()) << "off AutoPrint, id 0 and a voucher kind print nothing";
    vqaClasses::PrintPayment(*agent, 5000000001LL, 13, false);
    kind->SetAutoPrint(true);
    // With AutoPrint on, the automatic call goes through as well, which makes the second run.
    vqaClasses::PrintPayment(*agent, 6, 13, true);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].find("PayIDs={5000000001}"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("Viewer=pmrPrintViewer"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("MunGuid=DebitPayments"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("SeedName=" + kind->SeedName()), std::string::npos) << runs[0];
    EXPECT_NE(runs[1].find("PayIDs={6}"), std::string::npos);

    // This overload takes the ids as an array text and passes them on without the space: {3, 4}
    // becomes {3,4}.
    vqaClasses::PrintPayment(*agent, "{3, 4}");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NE(runs[2].find("PayIDs={3,4}"), std::string::npos) << runs[2];
    // Text that is not a list of ids raises before the seed runs, so the count stays at 3.
    EXPECT_THROW(vqaClasses::PrintPayment(*agent, "{3}); drop table x"), EprmException);
    EXPECT_EQ(runs.size(), 3u);
}

TEST_F(TvqaActionsTest, OpeningAMissingRecordShowsNotFound) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    Voucher(5000000002LL);
    // Leaves an id that had a voucher but has no row any more.
    Exec("delete from \"Vouchers\" where \"VouID\" = 5000000002");
    vqaClasses::RunVoucher(*agent, 5000000002LL);
    vqaClasses::RunPayment(*agent, 9);
    vqaClasses::RunVoucher(*agent, 0);
    // Three calls give two boxes, one for the voucher and one for payment 9.
    ASSERT_EQ(Boxes->Shown.size(), 2u) << "nothing for 0";
    EXPECT_EQ(Boxes->Shown[0].Msg, prmLangs::_("msgNotFound"));
    EXPECT_EQ(Boxes->Shown[0].Kind, msgkError) << "a stop box";
}

TEST_F(TvqaActionsTest, TheJournalsVouchersNeedTheirPrivilege) {
    std::vector<std::string> runs;
    const TActSeedScope scope(vqaClasses::sViewJurVoucher, runs);
    {
        // The block keeps the clerk's agent from being used after the sessions are cleared at its
        // end.
        TAccAgent* clerk = LogInAs("clerk");
        ASSERT_NE(clerk, nullptr);
        vqaClasses::ShowJurVouchers(*clerk, 40, 5000000003LL);
        EXPECT_TRUE(runs.empty()) << "without \"ViewJurVoucher\" nothing opens";
        prmEngines::Core()->Sessions()->Clear();
    }
    TAccAgent* admin = LogIn();
    ASSERT_NE(admin, nullptr);
    // Journal 0 opens nothing even for an administrator, so the single run checked below comes
    // from the next call.
    vqaClasses::ShowJurVouchers(*admin, 0, 5);
    // Both ids are beyond 32 bits, so the search for their full text shows that neither was cut.
    vqaClasses::ShowJurVouchers(*admin, 6000000000LL, 5000000003LL);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].find("Journal=6000000000"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("ID=5000000003"), std::string::npos) << runs[0];
}

// A plain TEST without the fixture: the panels need no log-in and no database here.
TEST(TvqaActionsPanels, AskedFromAWorkerTheyArriveOnTheMainThread) {
    // What earlier tests queued arrives before the listener listens.
    ActDrainQueue();
    auto listener = std::make_shared<TActEventsListener>();
    prmEngines::Eventer()->Add(listener);
    std::thread worker([] {
        vqaClasses::ShowAccInfo(2147483607);
        vqaClasses::ShowSbaInfo(12);
    });
    // Joining first means both calls have finished queuing, and the listener's vectors are read by
    // one thread only.
    worker.join();
    // The worker has ended and nothing has arrived, so delivery waits for the queue to be run.
    EXPECT_TRUE(listener->Events.empty()) << "queued, not run on the worker";
    ActDrainQueue();
    // The eventer lets go of the listener, but the local pointer keeps it alive for the checks
    // that follow.
    prmEngines::Eventer()->Remove(listener.get());
    // Two calls give three events, in the order they were asked for: an account brings its info
    // and its images, a sub-account only its info.
    EXPECT_EQ(listener->Events, (std::vector<std::string>{"evntShowInfo Name=Accounts\r\nUID=2147483607\r\n",
                                                          "evntShowImages Guid=Elements\r\nRefID=2147483607\r\n",
                                                          "evntShowInfo Name=SubAccounts\r\nUID=12\r\n"}));
    for (const std::thread::id thread : listener->Threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

} // namespace
