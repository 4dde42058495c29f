// The outside points' screens on a firm database with its administrator
// logged in and the data-sync agent open, driving the real synchronisers
// against points whose hosts no name service knows: the card refuses a
// point without its two accounts or its host and keeps the parcel mark
// through an edit; the sync screen lists the points by id (a suspended one
// unticked), syncs the ticked ones or every one not suspended and then opens
// the session summary on every session, and shows an administrator only
// "تفريغ البيانات"; the pending summary links only the points that gave one;
// the session summary selects the asked or the first session; the entries'
// form sends its twenty filters in their order; the master-data screens
// save the rows of the value they leave; the offers list and its editors
// store an empty amount as null and delete an offer with its items.

#include "modules/datasync/plugin/TrvAccounts.h"
#include "modules/datasync/plugin/TrvBanksCard.h"
#include "modules/datasync/plugin/TrvGroupsColors.h"
#include "modules/datasync/plugin/TrvOffers.h"
#include "modules/datasync/plugin/TrvPosesCard.h"
#include "modules/datasync/plugin/TrvSessionSummary.h"
#include "modules/datasync/plugin/TrvSubMaterialsTbl.h"
#include "modules/datasync/plugin/TrvUsers.h"
#include "modules/datasync/plugin/dasReportForms.h"
#include "modules/datasync/plugin/trvSync.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlDateTime.h"

#include "base/commons/kvUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace {

// These tests work the real forms from the outside: each fills a fresh firm database with SQL,
// opens a form, sets its edits, grid cells or links as a user would, and reads the tables back.
// Forms write through the fixture's Session while the checks read through Admin, so a Commit()
// often stands between an action and its check. Within a test the blocks build on one another:
// rows, ids and unsaved cells left by one are what the next starts from, so they can't be
// reordered freely. The small helpers ahead of the fixture turn links, grid rows and seed runs
// into plain vectors that compare in one expectation.
class TTarvelDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    // The same name SetUp() registers the class under; the two are written separately and have to
    // be changed together.
    std::string ClassName() const override { return "TTarvelDasAgent"; }
};

// Answers the message boxes with vBoxer while the scope lives. Its end sets no boxer at all rather
// than the one before it, so scopes must not be nested: the inner one's end would take the outer
// one's boxer away too.
struct TstsBoxerScope {
    explicit TstsBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) { prmClasses::MsgBox()->SetMsgBoxer(std::move(vBoxer)); }
    ~TstsBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
};

// The captions as shown, in the order of Links(), so a test can check both position and count.
// Controls that are not a TToolLink fail the cast and are passed over.
std::vector<std::string> StsLinks(TprmLinkOwner& vForm) {
    std::vector<std::string> captions;
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
    return captions;
}
// vCaption is the untranslated text: it goes through prmLangs::_ here, because the captions it is
// compared with are already in the language of the screen.
bool StsHasLink(TprmLinkOwner& vForm, const std::string& vCaption) {
    const std::vector<std::string> links = StsLinks(vForm);
    return std::find(links.begin(), links.end(), prmLangs::_(vCaption)) != links.end();
}
// The tag of each row from the top down, which for these grids is the id of the row's record; an
// empty grid gives an empty vector.
std::vector<Int64> StsTags(TprmCustomGrid& vGrid) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

// A seed of the process's seed list that keeps the parameters of each run.
struct TstsSeedProbe {
    // The seed's callback keeps the address of this probe, which is why copying is deleted. A run
    // without parameters is kept as an empty string, so the size of Runs counts the runs whatever
    // they were given.
    explicit TstsSeedProbe(const std::string& vName)
        : Seed(TSeedItem::Create<TProcSeed>(prmEngines::SeedList(), vName,
                                            [this](TSeedItem*, const std::shared_ptr<IMiscParams>& P) {
                                                Runs.push_back(P ? P->GetText() : std::string());
                                            })) {}
    // Takes the seed out of the process-wide list, which would otherwise keep a callback pointing
    // at a probe that is gone.
    ~TstsSeedProbe() { prmEngines::SeedList()->Remove(Seed); }
    TstsSeedProbe(const TstsSeedProbe&) = delete;
    TstsSeedProbe& operator=(const TstsSeedProbe&) = delete;
    // Members are initialised in the order they are declared, so the seed exists before Runs does;
    // the callback may only come once the constructor has finished.
    TSeedItem* Seed;
    std::vector<std::string> Runs;
};

// Adds to the dialog fixture the three agents, a list of the validator's errors and short ways to
// run SQL and to build a form's parameters.
class TsyncplugTarvelScreensTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        // The agents are registered before the base sets up, since the check after it already
        // expects the data-sync agent to be there.
        RegisterAgents<TTarvelDasAgent>("TTarvelDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        TScreensDialogTest::SetUp();
        // A skip or a failed assertion inside the base's SetUp() only returns from that function,
        // so it has to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
        // Keeps the text of errors only; messages of other kinds are dropped. The list grows
        // through the whole test, so a test that checks it clears it first.
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind vKind, const std::string& vText, bool&) {
                if (vKind == vkError) Errors.push_back(vText);
            });
    }
    // The validator outlives the test and its handler holds this fixture, so the handler is taken
    // off before anything else is torn down.
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        TScreensDialogTest::TearDown();
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // The session's work seen by the firm.
    void Commit() {
        // Needed before Sql() can see what a form wrote in a transaction still open; with none
        // active it does nothing.
        if (Session->Transaction()->Active()) Session->Transaction()->Commit();
    }
    // The two lists run in parallel, and vValues must have at least as many entries as vNames, as
    // it is indexed by the position of the name. The session is added to every set, an empty one
    // included.
    std::shared_ptr<IMiscParams> Params(const std::vector<std::string>& vNames = {},
                                        const std::vector<TValue>& vValues = {}) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (size_t i = 0; i < vNames.size(); ++i)
            params->AddValue(vNames[i], vValues[i]);
        params->GetParam("Session")->SetAsObject(Session);
        return params;
    }
    // Points 2, 5 and 9 (5 suspended) on hosts no name service knows.
    void AddPoints() {
        // The ids have gaps, so a row number taken for an id shows up at once: row 2 is point 9.
        // The parcel mark of point 2 is 2^40 + 3, too large for 32 bits, so passing it through a
        // narrower integer would change it. Names under .invalid are reserved and do not resolve,
        // so no run reaches a real host.
        Exec("insert into \"TrvPoses\" (\"ShpID\", \"ShpName\", \"ShpHost\", \"ShpSuspend\", \"ShpPrclID\") values "
             "(2, 'نقطة السوق', 'pos-2.invalid', false, 1099511627779), (5, 'نقطة موقوفة', 'pos-5.invalid', true, 0), "
             "(9, 'نقطة O''Neil', 'pos-9.invalid', false, 0)");
    }
    vqetest::TRegisteredTakenBack TakenBack;
    // One entry may hold several messages, parted by '\r', when a post fails for more than one
    // reason.
    std::vector<std::string> Errors;
};

} // namespace

TEST_F(TsyncplugTarvelScreensTest, TheCardNeedsBothAccountsAndAHostKeepsTheParcelMarkAndOffersTheBanksGroups) {
    AddPoints();
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (600, 'الصندوق', '600'), "
         "(601, 'الفروقات', '601')");
    // Two groups over different tables: the card's look-up has to offer the first and leave out
    // the second.
    const Integer banks = vqetest::AddElmGroup(*Admin, "بنوك الرياض", "TrvBanks", "{}");
    const Integer accounts = vqetest::AddElmGroup(*Admin, "عملاء", "Accounts", "{}");
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TstsBoxerScope boxing(boxer);
    auto* card = vqetest::OpenForm<TtrvPosesCardForm>(Params({"ID"}, {TValue::From(2)}));
    ASSERT_EQ(card->ID(), 2);
    EXPECT_EQ(card->HostEdit.Text(), "pos-2.invalid");
    {
        SCOPED_TRACE("the banks' groups are the Tarvel banks' groups only");
        // Takes the statement the look-up itself builds for an empty search text and runs it in
        // the session's transaction, so the filter is checked on its real SQL and not on a drawn
        // list.
        const TprmLookupStatement statement = card->BankGroupEdit.DBSQLHelper().GetDroopySQL("", 0, 500);
        EXPECT_EQ(vqetest::Keys(*Session->GetTransaction(), statement, "EmgID"), std::vector<Int64>{banks})
            << "not the accounts' group " << accounts;
    }
    {
        SCOPED_TRACE("an edit keeps the parcel mark the card does not show");
        card->Edit();
        prmdbformtest::Drain();
        card->NameEdit.SetText("نقطة السوق الجديدة");
        // Point 2 was added without accounts and a post needs both, so they are filled in here for
        // the edit to go through.
        card->AccCashEdit.SetData(600);
        card->AccDiffEdit.SetData(601);
        card->Post();
        prmdbformtest::Drain();
        ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Errors);
        // In SQL a null joined with || makes the whole text null, so this one comparison also
        // shows that none of the three columns was lost.
        EXPECT_EQ(Sql("select \"ShpName\" || '|' || \"ShpPrclID\" || '|' || \"ShpAccCash\" from \"TrvPoses\" where "
                      "\"ShpID\" = 2"),
                  "نقطة السوق الجديدة|1099511627779|600");
    }
    {
        SCOPED_TRACE("no cash account, no differences account, no host: nothing posted");
        // Drops whatever the edit above reported, so that only the refused post is compared.
        Errors.clear();
        card->New();
        prmdbformtest::Drain();
        card->NameEdit.SetText("نقطة بلا حسابات");
        card->Post();
        prmdbformtest::Drain();
        // A refused post leaves the card in its new state with the typed name, instead of going
        // back to browsing.
        EXPECT_EQ(card->DBState(), dbsNew);
        // The messages of one post are shown together, a line each.
        std::vector<std::string> lines;
        // One post gives its messages as a single text. Splitting at '\r' and dropping the blank
        // pieces turns it into the three lines expected below: cash account, differences account,
        // host.
        for (const std::string& error : Errors)
            for (const std::string& line : kvUtils::SplitAt(error, '\r'))
                if (!line.empty()) lines.push_back(line);
        EXPECT_EQ(lines, (std::vector<std::string>{TrvPosesCard::NoAccountText(TrvPosesCard::CashLabel),
                                                   TrvPosesCard::NoAccountText(TrvPosesCard::DiffLabel),
                                                   prmLangs::_(TrvPosesCard::NoHostMsg)}))
            << ::testing::PrintToString(Errors);
        // The three seeded points and no fourth.
        EXPECT_EQ(Sql("select count(*) from \"TrvPoses\""), "3");
        card->Cancel();
        prmdbformtest::Drain();
    }
}

// No host answers here, so the points a run visited are read from the log, where each failed
// connection names its host. Both runs use the same form, and each stores a session even though it
// brings no bills.
TEST_F(TsyncplugTarvelScreensTest, TheSyncScreenSyncsTheTickedPointsOrEveryOneNotSuspendedThenShowsEverySession) {
    AddPoints();
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TstsBoxerScope boxing(boxer);
    auto* form = vqetest::OpenForm<TtrvSyncForm>(Params());
    EXPECT_EQ(StsTags(form->DataGrid), (std::vector<Int64>{2, 5, 9})) << "the points by id, gaps and all";
    std::vector<Integer> ticked;
    // The list receives the ids of the ticked points, not their rows: 2 and 9, which stand in rows
    // 0 and 2.
    form->UpdateAcceptList(ticked);
    EXPECT_EQ(ticked, (std::vector<Integer>{2, 9})) << "the suspended point unticked";
    EXPECT_EQ(form->DataGrid.HostCol->GetText(2), "pos-9.invalid");
    EXPECT_TRUE(StsHasLink(*form, "تفريغ البيانات")) << "an administrator's";
    const std::vector<std::string> links = StsLinks(*form);
    ASSERT_GE(links.size(), 3u);
    EXPECT_EQ(links[0], prmLangs::_("تزامن"));

    // Registered before the first run, so that each opening of the session summary adds one entry
    // to Runs.
    const TstsSeedProbe summaries("trvSessionSummary");
    struct TCase {
        const char* Name;
        // Positions in the grid and not ids: {1} is the second row, the suspended point 5.
        std::vector<Integer> Tick; // rows ticked; none: every row unticked
        std::vector<std::string> Visited, Left;
    };
    const TCase cases[] = {
        {"nothing ticked: every point not suspended", {}, {"pos-2.invalid", "pos-9.invalid"}, {"pos-5.invalid"}},
        {"the suspended point ticked alone", {1}, {"pos-5.invalid"}, {"pos-2.invalid", "pos-9.invalid"}},
    };
    Integer runs = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every row is set, ticked or not, which overwrites both the ticks the form opened with
        // and those of the case before. SelectCol writes to the active row, so the row has to be
        // made active first.
        for (Integer row = 0; row < form->DataGrid.RowCount(); ++row) {
            form->DataGrid.SetActiveRow(row);
            form->DataGrid.SelectCol->SetAsBoolean(std::find(c.Tick.begin(), c.Tick.end(), row) != c.Tick.end());
        }
        // The list holds just the ticked points. With nothing ticked its size is 0, although that
        // run goes on to visit points 2 and 9, so the choice of every point not suspended is not
        // made in this list.
        EXPECT_EQ(form->CreateSyncer()->FActiveList.size(), c.Tick.size());
        // Only what is logged from here on counts. The second case expects no trace of
        // pos-2.invalid, which the first run has already logged.
        const size_t logged = vqetest::LogSize();
        form->SyncDataClick();
        const std::string log = vqetest::LogFrom(logged);
        for (const std::string& host : c.Visited)
            EXPECT_NE(log.find("Data Not Found: data@" + host), std::string::npos) << host << "\n" << log;
        for (const std::string& host : c.Left)
            EXPECT_EQ(log.find("data@" + host), std::string::npos) << host << "\n" << log;
        ++runs;
        // An assertion and not an expectation, because the next line calls back(), which is
        // undefined on an empty vector.
        ASSERT_EQ(summaries.Runs.size(), static_cast<size_t>(runs)) << "the session summary after each run";
        EXPECT_NE(summaries.Runs.back().find("ShowEmpty"), std::string::npos) << summaries.Runs.back();
    }
    Commit();
    EXPECT_EQ(Sql("select count(*) from \"TrvSessions\""), "2") << "a session a run, none with bills";
    {
        SCOPED_TRACE("the session summary after a run lists the newest session without bills");
        auto summary = std::make_unique<TtrvSessionSummaryForm>();
        // Neither run brought bills, so both sessions are listed only because ShowEmpty is given;
        // the newest of the two has the highest id.
        summary->UpdateParams(Params({"ShowEmpty"}, {TValue::From(true)}));
        ASSERT_EQ(summary->trvSessionGrid.RowCount(), 2);
        EXPECT_EQ(summary->trvSession(), std::stoll(Sql("select max(\"ShsID\") from \"TrvSessions\"")));
    }
    {
        SCOPED_TRACE("the pending summary: no link for a point whose host did not answer");
        std::vector<std::string> shown;
        // The handler has to be in place before ShowSummaryClick() opens the dialog; it copies the
        // links and then ends the dialog by cancelling it.
        vqetest::OnDialog<TtrvSummaryForm>([&](TtrvSummaryForm& vSummary) {
            shown = StsLinks(vSummary);
            vSummary.SetModalResult(mrCancel);
        });
        form->ShowSummaryClick();
        EXPECT_EQ(shown, std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("a user who is no administrator");
        (void)Session->Disconnect();
        // The table holds the hash of the password, while the connection below is given the plain
        // one.
        vqetest::Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                              "\"UsrPassword\") values ('clerk', 'clerk', false, '" +
                                  vqeSessions::HashPassword("pw") + "')");
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("clerk");
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(Session->Connect(params));
        // The same form and session object now serve another user; the links are built anew so
        // that they follow the rights of that user.
        form->BuildLinks();
        EXPECT_FALSE(StsHasLink(*form, "تفريغ البيانات"));
        EXPECT_TRUE(StsHasLink(*form, "تزامن العناصر"));
    }
}

// First checks which sessions are listed and which one is shown for different parameters, then the
// captions and reloading of one form, and last the pending takings, loaded from a summary made by
// hand.
TEST_F(TsyncplugTarvelScreensTest, TheSummariesShowTheAskedOrFirstSessionAndLeaveAnUnknownFirstEntryTimeEmpty) {
    AddPoints();
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'أمين الصندوق', 'C7')");
    Exec("insert into \"TrvSessions\" (\"ShsID\", \"ShsCreateDate\") values (11, '2026-03-01 09:00'), "
         "(12, '2026-03-02 09:00'), (13, '2026-03-03 09:00')");
    // Session 12 gets no bill, which tells the two listings apart: 13 and 11 without ShowEmpty,
    // 13, 12 and 11 with it.
    Exec("insert into \"TrvBills\" (\"ShbPos\", \"ShbRefID\", \"ShbSession\", \"ShbTotal\") values (2, 1, 11, 11.5), "
         "(2, 2, 11, 20.25), (9, 1, 13, 5)");
    struct TCase {
        const char* Name;
        std::vector<std::string> Keys;
        std::vector<TValue> Values;
        // The ids expected in the grid from the top down, newest first.
        std::vector<Int64> Sessions;
        Integer Shown;
    };
    const TCase cases[] = {
        {"from the menu: the sessions with bills, the newest shown", {}, {}, {13, 11}, 13},
        {"after a run: every session", {"ShowEmpty"}, {TValue::From(true)}, {13, 12, 11}, 13},
        {"an unknown session: the first row", {"ID"}, {TValue::From(99)}, {13, 11}, 13},
        {"an asked session", {"ID"}, {TValue::From(11)}, {13, 11}, 11},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = std::make_unique<TtrvSessionSummaryForm>();
        form->UpdateParams(Params(c.Keys, c.Values));
        EXPECT_EQ(StsTags(form->trvSessionGrid), c.Sessions);
        EXPECT_EQ(form->trvSession(), c.Shown);
    }
    auto form = std::make_unique<TtrvSessionSummaryForm>();
    form->UpdateParams(Params({"ID"}, {TValue::From(11)}));
    EXPECT_EQ(form->SummaryGrid.Caption(), prmLangs::_(vqposSync::SummaryText) + " [11]");
    EXPECT_EQ(form->BillsGrid.Caption(), prmLangs::_(vqposSync::BillsText) + " [11]");
    // The count stands for the number of times a session was loaded: the same number before and
    // after shows that asking for session 11 again did no work.
    const Integer shown = form->ShownCount();
    form->SettrvSession(11);
    EXPECT_EQ(form->ShownCount(), shown) << "the same session again reloads nothing";
    // Row 0 is the newest session with bills, so moving there has to switch from 11 to 13 without
    // SettrvSession() being called here.
    form->trvSessionGrid.SetCurRow(0);
    EXPECT_EQ(form->trvSession(), 13) << "a row change shows its session";

    SCOPED_TRACE("the pending takings");
    // The outer index is the point's id, so ten places are needed to reach point 9. The inner
    // index is the account's id, with 0 for all accounts together; eight places make index 7, the
    // cashier C7, valid.
    TtrvSummary summary(10);
    summary[2].resize(8);
    summary[2][0].Hit = true;
    // The largest amount there is, read back from the grid at the end to show that it gets there
    // unchanged.
    summary[2][0].Sale = Currency::MaxValue();
    summary[2][0].FromDate = rtl::EncodeDateTime(2026, 3, 1, 8, 30, 0, 0);
    summary[2][0].ToDate = rtl::EncodeDateTime(2026, 3, 1, 22, 5, 9, 0);
    // This entry is given no FromDate, the case the empty cell below stands for.
    summary[2][7].Hit = true;
    summary[2][7].Sale = Currency::FromRaw(105000);
    auto pending = std::make_unique<TtrvSummaryForm>();
    pending->UpdateParams(Params());
    pending->Load(summary);
    const std::vector<std::string> links = StsLinks(*pending);
    ASSERT_EQ(links.size(), 1u) << "point 2: 9 gave none";
    EXPECT_EQ(links[0], "نقطة السوق [pos-2.invalid]");
    EXPECT_EQ(pending->trvPos(), 2);
    // Of the eight entries for point 2 only 0 and 7 are marked as hit, and only those become rows,
    // so row 1 is account 7 and not account 1.
    ASSERT_EQ(pending->SummaryGrid.RowCount(), 2);
    EXPECT_EQ(pending->SummaryGrid.NameCol->GetText(0), prmLangs::_(vqposSync::AllText));
    EXPECT_EQ(pending->SummaryGrid.NameCol->GetText(1), "C7 – أمين الصندوق");
    EXPECT_EQ(pending->SummaryGrid.FromDateCol->GetText(0), "2026\u201303\u201301 08:30:00");
    EXPECT_EQ(pending->SummaryGrid.FromDateCol->GetText(1), "") << "no first entry time: empty";
    // GetText() is given its row, but AsCurrency() reads the active one, so row 0 is made active
    // first.
    pending->SummaryGrid.SetActiveRow(0);
    EXPECT_EQ(pending->SummaryGrid.SaleCol->AsCurrency(), Currency::MaxValue());
}

TEST_F(TsyncplugTarvelScreensTest, TheEntriesFormSendsItsTwentyFiltersInOrderAndEmptyLookupsAsZero) {
    // The forms have to be registered before the list can find them by name.
    dasReportForms::RegisterForms();
    for (const char* name : {"reptrvEntiers", "reptrvPrintEntiers"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(vqClasses::repForms()->FindForm(name), nullptr) << "registered";
    }
    auto form = std::make_unique<TreptrvEntiersForm>();
    std::shared_ptr<IMiscParams> params = Params();
    params->GetParam("Seed.Caption")->SetAsString("حركة الفواتير");
    form->UpdateParams(params);
    prmdbformtest::Drain();
    tkAppEvents::Idle();
    prmdbformtest::Drain();
    EXPECT_EQ(form->Caption(), prmLangs::_("حركة الفواتير")) << "the seed's caption, not the form's own";
    const std::shared_ptr<IMiscParams> sent = form->GatherReportParams();
    ASSERT_NE(sent, nullptr);
    const std::vector<std::string> expected{"Material",  "MatGroup",  "Account",  "AccGroup",   "AccRegion",
                                            "AccDealer", "Warehouse", "Category", "Variety",    "FromDate",
                                            "ToDate",    "Note",      "Branch",   "SubAccount", "Dealer",
                                            "IDs",       "User",      "TrvPos",   "TrvPoint",   "TrvKind"};
    // Goes through the parameters in the order they are sent and keeps the names that belong to
    // the table. Others are ignored, while a missing, repeated or misplaced filter makes the lists
    // differ.
    std::vector<std::string> names;
    for (IParamItem* item : sent->EnumItems())
        if (std::find(expected.begin(), expected.end(), item->GetName()) != expected.end())
            names.push_back(item->GetName());
    EXPECT_EQ(names, expected) << "in the table's order";
    for (const char* lookup : {"Material", "Account", "Warehouse", "Branch", "User", "TrvPos", "TrvPoint", "TrvKind"})
        EXPECT_EQ(prmClasses::ParamAsInteger(sent->ItemOfName(lookup)), 0) << lookup;
}

// Starts with the four grid screens while nothing is chosen, then follows the cashiers' screen
// through changes of its group, where each block relies on the cells the one before left unsaved,
// and ends with the banks card.
TEST_F(TsyncplugTarvelScreensTest, TheMasterDataScreensSaveTheRowsOfTheValueTheyLeaveAndTheBanksCardPostsABank) {
    {
        SCOPED_TRACE("every grid screen: empty and read only until a value is chosen; a close writes nothing");
        using TOpened = std::pair<TCustomForm*, TprmCustomGrid*>;
        // The four forms differ in type and so do their grids; this lambda brings each down to its
        // base types, so that one loop can check them all. The functions in the list open a form
        // only when its turn comes.
        const auto opened = [](auto* vForm) { return TOpened{vForm, &vForm->DataGrid}; };
        const std::vector<std::pair<const char*, std::function<TOpened()>>> screens{
            {"sub-materials",
             [&] { return opened(vqetest::OpenForm<TTrvSubMaterialsTblForm>(prmClasses::MakeParams())); }},
            {"colours", [&] { return opened(vqetest::OpenForm<TTrvGroupsColorsForm>(prmClasses::MakeParams())); }},
            {"cashiers", [&] { return opened(vqetest::OpenForm<TTrvUsersForm>(prmClasses::MakeParams())); }},
            {"customers", [&] { return opened(vqetest::OpenForm<TTrvAccountsForm>(prmClasses::MakeParams())); }},
        };
        for (const auto& [name, open] : screens) {
            SCOPED_TRACE(name);
            const auto [form, grid] = open();
            EXPECT_TRUE(grid->IsReadOnly());
            EXPECT_EQ(grid->RowCount(), 0);
            form->Close();
            prmdbformtest::Drain();
        }
        Commit();
        // Four counts added together: 0 means that none of the tables got a row.
        EXPECT_EQ(
            Sql("select (select count(*) from \"TrvSubMaterials\") + (select count(*) from \"TrvGroupsColors\") + "
                "(select count(*) from \"TrvUsers\") + (select count(*) from \"TrvAccounts\")"),
            "0");
    }
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (7, 'محمد العتيبي', 'C7'), "
         "(8, 'O''Neil Trading', 'C8'), (9, 'خالد', 'C9')");
    // Accounts 7 and 8 in one group and 9 in the other, so the rows in the grid tell which group
    // is loaded.
    const Integer first = vqetest::AddElmGroup(*Admin, "كاشيرية الفرع", "Accounts", "{7,8}");
    const Integer second = vqetest::AddElmGroup(*Admin, "كاشيرية المطار", "Accounts", "{9}");
    auto* users = vqetest::OpenForm<TTrvUsersForm>(Params());
    TtrvUsersGrid& grid = users->DataGrid;
    users->AccGroupsEdit.SetData(first);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_FALSE(grid.IsReadOnly());
    grid.SetActiveRow(0);
    grid.PositionCol->SetAsInteger(3);
    grid.PasswordCol->SetAsString("1234");
    grid.SetModified(true);
    EXPECT_EQ(grid.PasswordCol->GetCells(0)->DisplayText(), "****") << "the password shows masked";
    {
        SCOPED_TRACE("the same value again reloads nothing");
        // The position 3 is still unsaved, so a reload would lose it and a write would leave rows
        // in the table; it stays in the grid and the count stays 0.
        users->AccGroupsEdit.SetData(first);
        grid.SetActiveRow(0);
        EXPECT_EQ(grid.PositionCol->AsInteger(), 3);
        Commit();
        EXPECT_EQ(Sql("select count(*) from \"TrvUsers\""), "0");
    }
    // Leaving the first group writes both its rows, the changed 7 and the untouched 8, before the
    // second is loaded. The position of 8 reads as 0 below whether it was stored as null or as
    // zero.
    users->AccGroupsEdit.SetData(second);
    Commit();
    EXPECT_EQ(grid.Group(), second);
    EXPECT_EQ(Sql("select string_agg(\"ShusID\" || ':' || coalesce(\"ShusPosition\", 0), ',' order by \"ShusID\") "
                  "from \"TrvUsers\""),
              "7:3,8:0")
        << "the previous group's rows written first";
    // Comparing a null gives null and not true, so 't' also shows that a password was stored.
    EXPECT_EQ(Sql("select \"ShusPassword\" <> '1234' from \"TrvUsers\" where \"ShusID\" = 7"), "t")
        << "kept enciphered";
    {
        SCOPED_TRACE("a failing write keeps the grid on its value");
        grid.SetActiveRow(0);
        grid.PositionCol->SetAsInteger(4);
        grid.SetModified(true);
        // With its table renamed the write has to fail. PostgreSQL makes ALTER TABLE wait for open
        // transactions that have used the table, so the Commit() above has to come before this;
        // without it the test could hang here.
        Exec("alter table \"TrvUsers\" rename to \"TrvUsersAway\"");
        EXPECT_ANY_THROW(users->AccGroupsEdit.SetData(first));
        Exec("alter table \"TrvUsersAway\" rename to \"TrvUsers\"");
        // The throw came before the switch: the grid still belongs to the second group, can be
        // edited and keeps the unsaved position 4.
        EXPECT_EQ(grid.Group(), second);
        EXPECT_FALSE(grid.IsReadOnly());
    }
    {
        SCOPED_TRACE("clearing the filter writes and leaves the grid read only");
        // Clearing the group counts as leaving it, so the 4 that could not be written above is
        // stored now, with the table back under its name.
        users->AccGroupsEdit.SetData(0);
        Commit();
        EXPECT_EQ(grid.Group(), 0);
        EXPECT_TRUE(grid.IsReadOnly());
        EXPECT_EQ(Sql("select coalesce(\"ShusPosition\", 0) from \"TrvUsers\" where \"ShusID\" = 9"), "4");
    }

    SCOPED_TRACE("the banks card");
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (31, 'حساب الراجحي', '31')");
    auto* banks = vqetest::OpenForm<TTrvBanksCardForm>(Params());
    banks->New();
    prmdbformtest::Drain();
    banks->NameEdit.SetText("بنك الراجحي");
    banks->AccountEdit.SetData(31);
    banks->CommissionEdit.SetText("2.75");
    banks->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(banks->DBState(), dbsBrowse) << ::testing::PrintToString(Errors);
    // The commission typed as 2.75 reads back with four decimals. There is no condition because
    // the card's bank is the only row.
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"ShbkAccount\" || '|' || \"ShbkCommission\" from \"TrvBanks\""),
              "بنك الراجحي|31|2.7500");
}

// Follows one offer from its creation on an empty list, through an edit and an added item, to its
// deletion. Its id and the barcode's id are read from the tables on the way and used by the later
// steps.
TEST_F(TsyncplugTarvelScreensTest, TheOffersKeepAnEmptyAmountNullTheirRowAfterAnEditAndGoWithTheirItems) {
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TstsBoxerScope boxing(boxer);
    auto* list = vqetest::OpenForm<TTrvOffersForm>(Params());
    ASSERT_EQ(list->DataGrid.RowCount(), 0);
    {
        SCOPED_TRACE("\"&تعديل\" on an empty list opens a new offer; an empty name stays open");
        bool refused = false;
        // The first OK is put to CloseQuery() by hand, to see it refused while the name is empty.
        // The fields are then filled in and OK is set again for the dialog to end with.
        vqetest::OnDialog<TEditTrvOfferForm>([&](TEditTrvOfferForm& vEditor) {
            EXPECT_EQ(vEditor.ID(), 0);
            vEditor.SetModalResult(mrOk);
            refused = !vEditor.CloseQuery();
            vEditor.NameEdit.SetText("عرض الجمعة 'الكبير'");
            vEditor.CodeEdit.SetText("FRI");
            vEditor.FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 6));
            vEditor.SetModalResult(mrOk);
        });
        list->EditOffer();
        EXPECT_TRUE(refused);
        EXPECT_EQ(boxer->Messages, std::vector<std::string>{prmLangs::_(TrvOffers::NoNameMsg)});
        ASSERT_EQ(list->DataGrid.RowCount(), 1);
        EXPECT_EQ(list->NameCol->GetText(0), "عرض الجمعة 'الكبير'");
    }
    Commit();
    const std::string offer = Sql("select \"ShofID\" from \"TrvOffers\"");
    // A boolean joined to text reads 'true', whereas one selected alone reads 't', as the password
    // check in the test above expects.
    EXPECT_EQ(Sql("select \"ShofCode\" || '|' || \"ShofFromDate\"::date || '|' || (\"ShofToDate\" is null) from "
                  "\"TrvOffers\""),
              "FRI|2026-03-06|true");
    // A second offer; the first, now the second row, stays current after its edit.
    Exec("insert into \"TrvOffers\" (\"ShofName\") values ('عرض السبت')");
    // The second offer was added behind the form's back, so the list shows it only after a reload;
    // the first offer then stands in row 1, which the id check in the editor confirms.
    list->Reload();
    list->DataGrid.SetCurRow(1);
    vqetest::OnDialog<TEditTrvOfferForm>([&](TEditTrvOfferForm& vEditor) {
        EXPECT_EQ(std::to_string(vEditor.ID()), offer);
        vEditor.IsActiveChk.SetChecked(false);
        vEditor.SetModalResult(mrOk);
    });
    list->EditOffer();
    EXPECT_EQ(list->DataGrid.CurRow(), 1) << "the same row position after the edit";

    SCOPED_TRACE("the items");
    Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (41, 'قهوة عربية', 'COF')");
    Exec("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (41, 0, 'COF-41')");
    auto items = std::make_unique<TEditTrvOfferItemForm>();
    items->FOffer = std::stoll(offer);
    items->UpdateParams(Params());
    items->BuildLinks();
    // Fills the barcodes table from the materials and their barcodes. It has to run before the
    // next line, which reads the id the material look-up works with: a barcode's DbarID and not
    // the material's 41.
    items->UpdateBarcodesClick();
    const Int64 coffee = std::stoll(Sql("select \"DbarID\" from \"DasBarcodes\" where \"DbarBarcode\" = 'COF-41'"));
    // The price and the condition's material are left alone on purpose for the null checks below.
    vqetest::OnDialog<TEditShofItemForm>([&](TEditShofItemForm& vEditor) {
        vEditor.NameEdit.SetText("قهوتان بسعر واحدة");
        vEditor.MaterialEdit.SetData(coffee);
        vEditor.QntEdit.SetText("2");
        vEditor.SetModalResult(mrOk);
    });
    items->EditShofItem(true);
    ASSERT_EQ(items->ItemsGrid.RowCount(), 1);
    EXPECT_EQ(items->MaterialCol->GetText(0), prmStrings::MergeCode("COF-41", "قهوة عربية"));
    Commit();
    // The look-up was given the barcode's id, but the item keeps its text, COF-41.
    EXPECT_EQ(Sql("select (\"SftmPrice\" is null) || '|' || \"SftmQnt\" || '|' || \"SftmMatBarcode\" || '|' || "
                  "(\"SftmWhenMaterial\" is null) from \"ShofItems\""),
              "true|2.0000|COF-41|true")
        << "an empty amount and an empty look-up stored as null";
    const Int64 item = items->ItemsGrid.Columns()->GetRowsTag(0);
    {
        auto editor = std::make_unique<TEditShofItemForm>();
        editor->UpdateParams(Params());
        editor->Load(item, items->FOffer);
        EXPECT_EQ(editor->PriceEdit.Text(), "") << "a null amount reloads empty";
        // The item holds only the barcode's text, so loading it has to find the id that belongs to
        // it again.
        EXPECT_EQ(editor->MaterialEdit.Data(), coffee);
    }
    {
        SCOPED_TRACE("a new material is offered once the barcodes table is refreshed");
        Exec("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (42, 'شاي', 'TEA')");
        Exec("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\") values (42, 0, 'TEA-42')");
        // Makes a new look-up on each call, so that nothing is carried over from the one before,
        // and counts the rows it offers for TEA.
        const auto offered = [&] {
            TDasBarcodesEdit edit;
            const TprmLookupStatement statement = edit.DBSQLHelper().GetDroopySQL("TEA", 0, 50);
            return vqetest::Keys(*Session->GetTransaction(), statement, "DbarID").size();
        };
        // The material and its barcode are already stored, yet nothing is offered: the look-up
        // reads the barcodes table, which changes only with a refresh.
        EXPECT_EQ(offered(), 0u);
        items->UpdateBarcodesClick();
        EXPECT_EQ(offered(), 1u);
    }
    {
        SCOPED_TRACE("deleting an offer deletes its items with it");
        list->Reload();
        // Row 1 is again the first offer, the one that has an item; deleting the other would not
        // show whether items go too.
        list->DataGrid.SetCurRow(1);
        boxer->Answer = false;
        list->DeleteOffer();
        EXPECT_EQ(list->DataGrid.RowCount(), 2) << "a No deletes nothing";
        boxer->Answer = true;
        list->DeleteOffer();
        Commit();
        // The offer added by SQL is left, and no items are.
        EXPECT_EQ(Sql("select (select count(*) from \"TrvOffers\") || '/' || (select count(*) from \"ShofItems\")"),
                  "1/0");
    }
}
