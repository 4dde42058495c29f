// The accounting agent's menu on a logged-in session of a firm database of
// the test PostgreSQL: the default shortcuts and a user's own in their
// place, the rights that keep cards, documents and managers to holders of
// "Cards" and the period and chart tools to administrators, the internal
// seeds, the voucher workflow actions on real rows, and the number formats
// following a change of the options.
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "core/model/vqeClasses.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/db/kvcSQL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two users stored here and the firm's administrator cover the three levels of rights the cases
// below compare. Each case logs in and then calls InitSeeds itself, since the fixture's SetUp
// leaves the session closed.
class TLedgerSeedsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    // The base SetUp can skip or fail, and neither leaves this method by itself, so both are
    // tested before any row is inserted.
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Granted the seeds by name, without "Cards"; and the same with "Cards".
        AddUser("named", "AccountsCard,GeneralVoucher,SheetsManager,AccCyclesCard,ManageAccounts,AccTree");
        // This list differs from the one above by "Cards" alone, so any difference in what the two
        // users may open comes from that one grant.
        AddUser("carder", "Cards,AccountsCard,GeneralVoucher,SheetsManager,AccCyclesCard,ManageAccounts,AccTree");
    }
    // Turns a comma-separated list into the JSON array kept in "UsrRules": "Cards,AccTree" becomes
    // two objects named Cards and AccTree, each with Security 2. An empty list would still give
    // one object, with an empty name.
    void AddUser(const std::string& vLogin, const std::string& vGrants) {
        std::string rules = "[";
        size_t start = 0;
        while (start <= vGrants.size()) {
            // For the last name find returns npos, which min cuts down to the text's length; start
            // then becomes length + 1 and ends the loop.
            const size_t end = std::min(vGrants.find(',', start), vGrants.size());
            // At the first name rules holds only the opening bracket, so its size is 1 and no
            // comma is written.
            rules += (rules.size() > 1 ? "," : "") + std::string("{\"Name\":\"") +
                     vGrants.substr(start, end - start) + "\",\"Security\":2}";
            start = end + 1;
        }
        rules += "]";
        // The stored hash is of "pw", the password LogInAs sends; the two must change together.
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\") values ('" +
             vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', '" + rules + "')");
    }
    // An empty login means the administrator through the base LogIn; any other must have been
    // stored by AddUser. A failed assertion returns from this method only, so callers check
    // HasFatalFailure before going on.
    void LogInAs(const std::string& vLogin) {
        if (vLogin.empty()) return LogIn();
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        // The earlier session is dropped and a fresh one added, so rights loaded for one user
        // cannot carry over to the next pass of the loop.
        sessions->Clear();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        // The administrator's parameters supply the connection to the firm; only the name and
        // password are replaced.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(Session->Connect(params));
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    // A missing seed is reported by name but does not end the test, so callers that go on to use
    // the pointer at length assert it themselves.
    static TSeedItem* Seed(const char* vName) {
        TSeedItem* seed = prmEngines::SeedList()->Find(vName);
        EXPECT_NE(seed, nullptr) << vName;
        return seed;
    }
};

TEST_F(TLedgerSeedsTest, TheDefaultShortcutsOpenTheirScreensAndAUsersOwnReplacesThem) {
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    vqeSessions::AgentClasses().InitSeeds();
    // A key is a code with 0x4000 or-ed in where needed: 0x4000 | '1' is 0x4031. DefShortCut and
    // ShortCut must agree until a user's own key is applied.
    const struct {
        const char* Seed;
        TShortCut Key;
    } cases[] = {{"AccTree", 0x77},           {"AccInquiry", 0x4000 | 0x77}, {"repAccEntire", 0x4000 | '1'},
                 {"repAccLedger", 0x4000 | '2'}, {"repAccBalances", 0x4000 | '3'}, {"repVouItems", 0x4000 | '4'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Seed);
        TSeedItem* seed = Seed(c.Seed);
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(seed->DefShortCut(), c.Key);
        EXPECT_EQ(seed->ShortCut(), c.Key);
        TSeedItems* seeds = prmEngines::SeedList();
        // Walks the whole seed list, not just the accounting seeds, so a clash with another
        // module's entry is found too.
        for (Integer i = 0; i < seeds->Count(); ++i)
            if (seeds->Items(i) != seed && seeds->Items(i)->ShortCut() == c.Key)
                ADD_FAILURE() << "the key also opens " << seeds->Items(i)->Name();
    }
    TprmShortCutItems own;
    own.SetShortCut("repAccBalances", 0x4000 | '9');
    prmEngines::SeedList()->ApplyShortCuts(own);
    EXPECT_EQ(Seed("repAccBalances")->ShortCut(), 0x4000 | '9');
    EXPECT_EQ(Seed("repAccBalances")->DefShortCut(), 0x4000 | '3') << "the default stays";
    // Puts the default key back, because the seed list is reached through prmEngines and not held
    // by this fixture.
    own.SetShortCut("repAccBalances", 0x4000 | '3');
    prmEngines::SeedList()->ApplyShortCuts(own);
}

TEST_F(TLedgerSeedsTest, CardsDocumentsAndManagersNeedCardsAndThePeriodAndChartToolsAnAdministrator) {
    const struct {
        const char* Login;
        bool Cards;     // AccountsCard, GeneralVoucher, SheetsManager
        bool AdminOnly; // AccCyclesCard, ManageAccounts
        bool Tree;      // AccTree: the seed's own grant only
    } cases[] = {{"named", false, false, true}, {"carder", true, false, true}, {"", true, true, true}};
    // "named" is granted the first five seeds by name and is still refused them; "carder" gains
    // the first three through "Cards" but not the other two. AccTree opens for both on its own
    // grant.
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.Login != '\0' ? c.Login : "admin");
        LogInAs(c.Login);
        ASSERT_FALSE(HasFatalFailure());
        vqeSessions::AgentClasses().InitSeeds();
        for (const char* name : {"AccountsCard", "GeneralVoucher", "SheetsManager"})
            EXPECT_EQ(Session->AllowSeed(Seed(name)), c.Cards) << name;
        for (const char* name : {"AccCyclesCard", "ManageAccounts"})
            EXPECT_EQ(Session->AllowSeed(Seed(name)), c.AdminOnly) << name;
        EXPECT_EQ(Session->AllowSeed(Seed("AccTree")), c.Tree);
    }
}

TEST_F(TLedgerSeedsTest, TheDocumentFormsAndTheInternalPrintAreNoMenuEntries) {
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    vqeSessions::AgentClasses().InitSeeds();
    for (const char* name : {"GeneralVoucher", "CashVoucher", "Payment", "Installment", "ViewJurVoucher",
                             "repIntVouPrint", "AddNewAccount", "AddNewSubAccount"}) {
        SCOPED_TRACE(name);
        TSeedItem* seed = Seed(name);
        ASSERT_NE(seed, nullptr);
        EXPECT_TRUE(seed->Options().Contains(doInternal));
    }
    EXPECT_EQ(Seed("repIntVouPrint")->SecurityLevel(), slNone);
    EXPECT_EQ(Seed("repAccVouItems")->Tag(), 100);
    EXPECT_EQ(Seed("repAccCurBalances")->Tag(), 100);
    EXPECT_EQ(Seed("repAccBalances")->Parent(), "AccReportsSummary");
    EXPECT_EQ(Seed("repAccDebtAges")->Parent(), "AccReportsManagerial");
    auto* sba = dynamic_cast<TvqReportSeed*>(Seed("repSbaBalances"));
    ASSERT_NE(sba, nullptr);
    EXPECT_TRUE(sba->FilterIDs()->Find(41)) << "the sub-account descriptor filter";
    EXPECT_EQ(Seed("vqaManageEmailTemplates")->Tag(), 20);
    EXPECT_EQ(Seed("vqaManageSMSTemplates")->Tag(), 21);
    EXPECT_NE(prmEngines::Privileges()->Find("viewJurVoucher"), nullptr);
}

TEST_F(TLedgerSeedsTest, TheWorkflowActionsHoldAVoucherAndLockItsJournal) {
    // The rows refer to each other: kind 30, journal 7000000010 and voucher 9000000001, with
    // JurRefID naming the voucher and VouJournal the journal. Both long ids exceed 32 bits, so a
    // narrowed id would miss its row. They are stored before the login.
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunNumber\") values "
         "(30, 'سند قيد', 'Vouchers', 0)");
    Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
         "values (7000000010, 30, 9000000001, '2026-05-01', 1)");
    Exec("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\") values "
         "(9000000001, 7000000010, 30, '2026-05-01')");
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    vqeSessions::AgentClasses().InitSeeds();
    const auto apply = [this](const char* vGuid) {
        Session->TRExecute([&](TkvcSQLTransaction& vTransaction) {
            DocActions().Execute(vTransaction, 12, 7000000010, 30, 9000000001, vGuid);
        });
    };
    // Reads hold and lock together as "hold/lock", a null counting as false, so each step also
    // shows that the other flag stayed as it was.
    const auto state = [this] {
        return Sql("select coalesce(\"VouIsHold\", false) || '/' || coalesce(\"JurIsLocked\", false) from "
                   "\"Vouchers\" join \"Journals\" on \"JurID\" = \"VouJournal\" where \"VouID\" = 9000000001");
    };
    for (const char* guid : {"VouHold", "VouUnHold", "VouLock", "VouUnLock"}) {
        ASSERT_NE(DocActions().Find(guid), nullptr) << guid;
        EXPECT_EQ(DocActions().Find(guid)->DocTypeGuid(), "Vouchers");
    }
    // The steps build on each other: each undo must bring the pair back to false/false before the
    // next action starts.
    apply("VouHold");
    EXPECT_EQ(state(), "true/false");
    apply("VouUnHold");
    EXPECT_EQ(state(), "false/false");
    apply("VouLock");
    EXPECT_EQ(state(), "false/true") << "the journal is locked, not the voucher";
    apply("VouUnLock");
    EXPECT_EQ(state(), "false/false");
}

TEST_F(TLedgerSeedsTest, AChangedMoneyFormatReachesWhatOpensAfterwards) {
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    vqeSessions::AgentClasses().InitSeeds();
    TprmCustomOption* money = prmEngines::OptionManager()->GetOption("aoptMoneyFormat");
    ASSERT_NE(money, nullptr);
    // The name is checked besides the pointer, so that the changes below are known to act on this
    // option.
    ASSERT_EQ(money->Name(), "aoptMoneyFormat");
    EXPECT_EQ(money->ClassName(), "TprmCurrFormatStrOption");
    EXPECT_EQ(money->Group(), std::string(vqaSeeds::AdminGroup));
    const std::string before = prmUtils::MoneyFormat;
    money->SetValue("#,##0.000");
    TAccAgent* agent = vqaClasses::AccAgent();
    ASSERT_NE(agent, nullptr);
    // The new value is expected in prmUtils::MoneyFormat after this call; setting the option is
    // only the first half.
    agent->DoOptionsUpdated();
    EXPECT_EQ(prmUtils::MoneyFormat, "#,##0.000");
    // The format is a global that other tests read, so the old value goes back by the same two
    // steps.
    money->SetValue(before);
    agent->DoOptionsUpdated();
    EXPECT_EQ(prmUtils::MoneyFormat, before);
}

} // namespace
