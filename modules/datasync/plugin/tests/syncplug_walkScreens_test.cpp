// The own points' screens on a firm database with its administrator logged
// in and the data-sync agent open: the sync screen lists the top-level
// points not suspended, each ticked, and builds its synchroniser of the
// ticked ones (none ticked: every point); its maintenance links only for an
// administrator ("فحص" only with Shift held); the pending summary links only
// the points that gave one and writes its times with en dashes; the session
// summary lists the sessions with bills newest first (all with
// "ShowEmpty"), selects the asked one or the first and reloads nothing for
// the same one again; the points card keeps sub-points out of its records
// and tags, greys a suspended point's tag, refuses a point without code or
// host, disables its links while editing and stores a point's options only
// on the editor's OK; the sub-points list searches a
// quote literally and the dialog gives a new sub-point its parent.

#include "modules/datasync/plugin/VqePosesCard.h"
#include "modules/datasync/plugin/VqposSessionSummary.h"
#include "modules/datasync/plugin/vqposSync.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/pos/vqposOptions.h"
#include "modules/pos/vqposSyncClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Stands in for the data-sync agent under a class name of its own; behaviour and constructors are
// those of TdasAgent.
class TScreensDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    // The same text is given to RegisterAgents in SetUp; change the two together.
    std::string ClassName() const override { return "TScreensDasAgent"; }
};

// A desktop that holds Shift down while it is installed.
class TShiftDesktop : public osDesktop::TDefaultDesktop {
public:
    // Only virtual key 0x10, Shift, reads as held. The base class is not asked, so the real
    // keyboard has no influence and every other key reads as up.
    bool IsKeyDown(int vVirtualKey) const override { return vVirtualKey == 0x10; }
};

// Routes message boxes to a scripted boxer for the length of a block. The destructor sets nullptr
// and not the boxer that was there before, so scopes must not be nested: the end of an inner one
// would also end the outer one's effect.
struct TsssBoxerScope {
    // The boxer is shared: the test keeps its own pointer to read Messages and to change Answer
    // while the forms are using it.
    explicit TsssBoxerScope(std::shared_ptr<IMsgBoxer> vBoxer) { prmClasses::MsgBox()->SetMsgBoxer(std::move(vBoxer)); }
    ~TsssBoxerScope() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
};

// The captions of the form's side links and labels, in order.
std::vector<std::string> LinkCaptions(TprmLinkOwner& vForm) {
    // Links() holds plain controls; those that are no TToolLink are passed over, so an index in
    // the result need not be the index in Links().
    std::vector<std::string> captions;
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
    return captions;
}
// Takes the untranslated caption and translates it before comparing, so callers pass the source
// text whatever the language. Gives the first match, or nullptr when no link has that caption.
TToolLink* LinkOf(TprmLinkOwner& vForm, const std::string& vCaption) {
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == prmLangs::_(vCaption))
            return link;
    return nullptr;
}
bool HasLink(TprmLinkOwner& vForm, const std::string& vCaption) {
    return LinkOf(vForm, vCaption) != nullptr;
}

// Gives each test a logged-in firm with four points: 3 and 7 in use, 5 suspended, and 8 as a
// sub-point of 3. The tests count on exactly these rows, so a point added in SetUp changes their
// expected lists.
class TsyncplugScreensTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        // The agents are registered before the base SetUp runs, because the data-sync agent has to
        // exist by the time it returns.
        RegisterAgents<TScreensDasAgent>("TScreensDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        TScreensDialogTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // looked at here before Admin is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The pending summary's test calls through dasAgent() without a check of its own.
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
        // Points 3 and 7 on loopback, 5 suspended, 8 a till of 3.
        Exec("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposHost\", \"VqposParent\") "
             "values (3, 'فرع الملز', '101', '127.0.0.2', 0), (5, 'فرع موقوف', '105', '127.0.0.4', 0), "
             "(7, 'فرع O''Neil', '107', '127.0.0.3', 0), (8, 'كاشير 1', '108', '127.0.0.2', 3)");
        // Sets the flag on each row from a comparison: true for 5, false for 3, 7 and 8, so no row
        // is left with a null.
        Exec("update \"VqePoses\" set \"VqposSuspend\" = (\"VqposID\" = 5)");
    }
    // Runs through Admin and not through Session, so it still works after a test has disconnected
    // Session.
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // Pairs vNames[i] with vValues[i]. The loop runs over the names, so vValues must be at least
    // as long; without arguments the result is an empty parameter set.
    std::shared_ptr<IMiscParams> Params(const std::vector<std::string>& vNames = {},
                                        const std::vector<TValue>& vValues = {}) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        for (size_t i = 0; i < vNames.size(); ++i)
            params->AddValue(vNames[i], vValues[i]);
        return params;
    }
    // As a member it is constructed before SetUp registers the agents and destroyed after
    // TearDown, once for each test.
    vqetest::TRegisteredTakenBack TakenBack;
};

// Reads the row tags, which hold the records' IDs, from top to bottom, so a comparison checks the
// order of the rows as well as their content.
std::vector<Int64> Tags(TprmCustomGrid& vGrid) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        tags.push_back(vGrid.Columns()->GetRowsTag(row));
    return tags;
}

} // namespace

// Goes from the ticks to the links and then to the clear question, on one form. The login changes
// to a clerk on the way and stays so until the end, so a check that needs an administrator belongs
// before that block.
TEST_F(TsyncplugScreensTest, TheSyncScreenSyncsTheTickedPointsOrEveryOneAndShowsAdminsTheirMaintenance) {
    auto* form = vqetest::OpenForm<TvqposSyncForm>(Params());
    // Point 5 is left out by its VqposSuspend and point 8 by its parent 3.
    EXPECT_EQ(Tags(form->DataGrid), (std::vector<Int64>{3, 7})) << "no suspended point, no till";
    EXPECT_EQ(form->ActivePoses(), "{3,7}") << "each listed point ticked";
    // SelectCol writes to the active row, so each row has to be made active before its tick is
    // taken away.
    for (Integer row = 0; row < form->DataGrid.RowCount(); ++row) {
        form->DataGrid.SetActiveRow(row);
        form->DataGrid.SelectCol->SetAsBoolean(false);
    }
    // With no tick the text is empty, not "{}".
    EXPECT_EQ(form->ActivePoses(), "");
    EXPECT_TRUE(form->CreateSyncer()->ActiveList().empty()) << "none ticked: every point";
    // Rows count from 0, so row 1 of the list {3, 7} is point 7.
    form->DataGrid.SetActiveRow(1);
    form->DataGrid.SelectCol->SetAsBoolean(true);
    EXPECT_EQ(form->ActivePoses(), "{7}");
    // Set before CreateSyncer, which returns a new synchroniser that carries the form's user and
    // ticks.
    form->UserEdit.SetData(12);
    const std::unique_ptr<TvqposSyncer> syncer = form->CreateSyncer();
    EXPECT_EQ(syncer->ActiveList(), std::vector<Integer>{7});
    EXPECT_EQ(syncer->User(), 12);
    // The doubled quote in SetUp's SQL is one quote in the stored name.
    EXPECT_EQ(form->DataGrid.NameCol->GetText(1), "فرع O'Neil");
    EXPECT_EQ(form->DataGrid.HostCol->GetText(0), "127.0.0.2");

    // The eight links that do not depend on the user or on Shift, in the order the screen lists
    // them.
    const std::vector<std::string> common{"تزامن",          "استعلام النقاط",      "استعلام التزامن",
                                          "تزامن العناصر",  "تزامن الصور",         "تصدير زبائن التوصيل",
                                          "تزامن الفواتير", "تزامن النقاط المحدده"};
    std::vector<std::string> translated;
    for (const std::string& caption : common)
        translated.push_back(prmLangs::_(caption));
    std::vector<std::string> links = LinkCaptions(*form);
    // Cuts off the links that follow the eight common ones. The minimum matters when there are
    // fewer: the list then stays short and the comparison fails, instead of being padded with
    // empty captions.
    links.resize(std::min(links.size(), translated.size()));
    EXPECT_EQ(links, translated) << "the links in their order";
    EXPECT_TRUE(HasLink(*form, "تفريغ البيانات")) << "an administrator's";
    EXPECT_FALSE(HasLink(*form, "فحص")) << "only with Shift held";
    {
        // SetDesktop hands back the desktop it replaces, which is kept so that it can be put back.
        const std::shared_ptr<osDesktop::IDesktop> before = osDesktop::SetDesktop(std::make_shared<TShiftDesktop>());
        // Shift is looked at while the links are built, so they have to be built again under the
        // new desktop. The old one can return before the check, as the links are there by then.
        form->BuildLinks();
        (void)osDesktop::SetDesktop(before);
        EXPECT_TRUE(HasLink(*form, "فحص"));
    }
    {
        // The form stays open while the same Session object logs in as someone else; only the next
        // BuildLinks shows the difference.
        SCOPED_TRACE("a user who is no administrator");
        (void)Session->Disconnect();
        // The row stores the hash, while the login below passes the plain password it was made
        // from.
        vqetest::Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                              "\"UsrPassword\") values ('clerk', 'clerk', false, '" +
                                  vqeSessions::HashPassword("pw") + "')");
        // Starts from the administrator's connection parameters for this firm and replaces just
        // the name and the password.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("clerk");
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(Session->Connect(params));
        // Shift is held here too, so that a missing "فحص" is due to the user and not to the key.
        const std::shared_ptr<osDesktop::IDesktop> before = osDesktop::SetDesktop(std::make_shared<TShiftDesktop>());
        form->BuildLinks();
        (void)osDesktop::SetDesktop(before);
        EXPECT_FALSE(HasLink(*form, "تفريغ البيانات"));
        EXPECT_FALSE(HasLink(*form, "فحص"));
        // Shows that the links were rebuilt for the clerk, and not merely emptied.
        EXPECT_TRUE(HasLink(*form, "تزامن"));
    }
    {
        SCOPED_TRACE("clearing asks first; a No clears nothing");
        auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
        // False is the answer No. The message list is compared as a whole, so the question must
        // come exactly once with no other message after it.
        boxer->Answer = false;
        const TsssBoxerScope boxing(boxer);
        form->ClearDataClick();
        EXPECT_EQ(boxer->Messages, std::vector<std::string>{prmLangs::_(vqposSync::ClearDataQuestion)});
    }
}

// Fills a summary by hand and loads it into the form, so no point has to be reached over the
// network.
TEST_F(TsyncplugScreensTest, ThePendingSummaryLinksThePointsThatGaveOneAndWritesItsTimesWithEnDashes) {
    // Account 12 supplies the code and name that the summary's second row is expected to show.
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (12, 'أمين الصندوق', 'C12')");
    TVqePoses poses = dasClasses::dasAgent()->BuildVqePoses(false);
    // The outer index is the point's ID and the inner one the account's ID, with 0 for the row of
    // all accounts. Hence the size 13 for point 3: account 12 needs index 12 to exist.
    TvqeSummary summary(poses.size());
    summary[3].resize(13);
    // Hit marks an entry as present. Entries 1 to 11 keep it unset and get no row, which leaves
    // two rows out of thirteen.
    summary[3][0].Hit = true;
    // The largest amount shows that the grid keeps a Currency exactly, without rounding it on the
    // way.
    summary[3][0].Sale = Currency::MaxValue();
    summary[3][0].FromDate = rtl::EncodeDateTime(2026, 3, 1, 8, 30, 0, 0);
    summary[3][0].ToDate = rtl::EncodeDateTime(2026, 3, 1, 22, 5, 9, 0);
    summary[3][12].Hit = true;
    // The raw value counts ten-thousandths, so 105000 is 10.5.
    summary[3][12].Sale = Currency::FromRaw(105000);
    auto form = std::make_unique<TvqeSummaryForm>();
    form->UpdateParams(Params());
    form->Load(poses, summary);
    const std::vector<std::string> links = LinkCaptions(*form);
    ASSERT_EQ(links.size(), 1u) << "one point: 7 gave no summary";
    EXPECT_EQ(links[0], "فرع الملز [127.0.0.2]");
    // The first linked point is shown at once, without a click.
    EXPECT_EQ(form->vqePos(), 3);
    ASSERT_EQ(form->SummaryGrid.RowCount(), 2);
    EXPECT_EQ(form->SummaryGrid.NameCol->GetText(0), prmLangs::_(vqposSync::AllText));
    EXPECT_EQ(form->SummaryGrid.NameCol->GetText(1), "C12 – أمين الصندوق");
    // U+2013 stands between year, month and day; the time keeps its colons.
    EXPECT_EQ(form->SummaryGrid.FromDateCol->GetText(0), "2026\u201303\u201301 08:30:00");
    EXPECT_EQ(form->SummaryGrid.ToDateCol->GetText(0), "2026\u201303\u201301 22:05:09");
    // Entry 12 was given no FromDate, and a default TDateTime is written as empty text, as the
    // direct call to SummaryTime below confirms.
    EXPECT_EQ(form->SummaryGrid.FromDateCol->GetText(1), "") << "no first entry time: empty";
    form->SummaryGrid.SetActiveRow(0);
    EXPECT_EQ(form->SummaryGrid.SaleCol->AsCurrency(), Currency::MaxValue());
    EXPECT_EQ(vqposSync::SummaryTime(TDateTime()), "");
    EXPECT_NE(form->SummaryGrid.Caption().find("فرع الملز"), std::string::npos);
}

TEST_F(TsyncplugScreensTest, TheSessionSummaryShowsTheNewestSessionWithBillsOrTheAskedOne) {
    // Four sessions, of which only 1 and 3 get bills: two at point 3 for session 1, one at point 7
    // for session 3. Sessions 2 and 4 stay empty and appear only with "ShowEmpty".
    Exec("insert into \"VqposSessions\" (\"CpssID\", \"CpssCreateDate\") values (1, '2026-03-01 09:00'), "
         "(2, '2026-03-02 09:00'), (3, '2026-03-03 09:00'), (4, '2026-03-04 09:00')");
    Exec("insert into \"VqposBills\" (\"CpblPos\", \"CpblRefID\", \"CpblPoint\", \"CpblMuniment\", \"CpblTotal\", "
         "\"CpblCash\", \"CpblPaid\", \"CpblSession\") values (3, 1, 3, 1, 11.5, 11.5, 11.5, 1), "
         "(3, 2, 3, 1, 20.25, 20.25, 20.25, 1), (7, 1, 7, 1, 5, 5, 5, 3)");
    // Keys and Values are parallel lists for Params; Sessions is the expected grid from top to
    // bottom, and Shown the session selected in it.
    struct TCase {
        const char* Name;
        std::vector<std::string> Keys;
        std::vector<TValue> Values;
        std::vector<Int64> Sessions;
        Integer Shown;
    };
    const TCase cases[] = {
        {"from the menu: sessions with bills, the newest shown", {}, {}, {3, 1}, 3},
        {"after an import: every session", {"ShowEmpty"}, {TValue::From(true)}, {4, 3, 2, 1}, 4},
        {"an unknown session: the first row", {"ID"}, {TValue::From(99)}, {3, 1}, 3},
        {"an asked session", {"ID"}, {TValue::From(1)}, {3, 1}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new form for each case, so that no selection is carried over from the one before.
        auto form = std::make_unique<TVqposSessionSummaryForm>();
        form->UpdateParams(Params(c.Keys, c.Values));
        EXPECT_EQ(Tags(form->vqeSessionGrid), c.Sessions);
        EXPECT_EQ(form->vqeSession(), c.Shown);
    }
    auto form = std::make_unique<TVqposSessionSummaryForm>();
    form->UpdateParams(Params({"ID"}, {TValue::From(1)}));
    // Both bills of session 1 are at point 3, so its summary has one point row below the row of
    // all points.
    ASSERT_EQ(form->SummaryGrid.RowCount(), 2) << "the point and all points";
    EXPECT_EQ(form->SummaryGrid.NameCol->GetText(0), prmLangs::_(vqposSync::AllText));
    EXPECT_EQ(form->SummaryGrid.NameCol->GetText(1), "فرع الملز");
    form->SummaryGrid.SetActiveRow(0);
    // 11.5 and 20.25 make 31.75, which is 317500 in ten-thousandths.
    EXPECT_EQ(form->SummaryGrid.SaleCol->AsCurrency(), Currency::FromRaw(317500));
    EXPECT_EQ(form->BillsGrid.RowCount(), 0) << "bills not yet posted";
    EXPECT_EQ(form->SummaryGrid.Caption(), prmLangs::_(vqposSync::SummaryText) + " [1]");
    EXPECT_NE(form->SummaryGrid.BankCol->Title(), TvqeSummaryForm().SummaryGrid.BankCol->Title())
        << "the session summary's own bank title";
    // The count is compared with its earlier value, so the test does not depend on how many loads
    // opening the form takes.
    const Integer shown = form->ShownCount();
    form->SetvqeSession(1);
    EXPECT_EQ(form->ShownCount(), shown) << "the same session again reloads nothing";
    // Row 0 is session 3, the newest with bills. The count must rise by exactly one, so a row
    // change that loaded twice would fail.
    form->vqeSessionGrid.SetCurRow(0);
    EXPECT_EQ(form->vqeSession(), 3) << "a row change shows its session";
    EXPECT_EQ(form->ShownCount(), shown + 1);
}

// The session summary's grids keep each column as wide as its title shows it
// whole (they scroll sideways instead of squeezing), its summary shows no
// footer adding the "All" row to the points' rows, and the points card holds
// the whole of its tags, their scroll buttons included.
TEST_F(TsyncplugScreensTest, TheSummaryTitlesAndThePointsTagsAreShownWhole) {
    auto form = std::make_unique<TVqposSessionSummaryForm>();
    form->UpdateParams(Params());
    // The two grids have different types; the list of base pointers lets one loop check both.
    for (TprmCustomGrid* grid : std::initializer_list<TprmCustomGrid*>{&form->SummaryGrid, &form->BillsGrid}) {
        SCOPED_TRACE(grid->Name());
        EXPECT_FALSE(grid->FullWidth()) << "the columns keep their widths";
        TprmColumnsList& columns = grid->GetVisibleColumns();
        // Without a lower bound the loop below could pass with hardly a column to look at.
        ASSERT_GT(columns.Count(), 5);
        for (Integer i = 0; i < columns.Count(); ++i) {
            TprmCustomColumn* column = columns.Column(i);
            const std::string title = column->DisplayText();
            // Measured in the grid's own font. The comparison is strict: a column exactly as wide
            // as its title's text fails.
            EXPECT_GT(column->DisplayWidth(), prmControls::GetTextExtent(title, grid->Font()).cx) << title;
        }
    }
    EXPECT_FALSE(form->SummaryGrid.ShowFooter()) << "the All row is the summary's total";
    std::shared_ptr<IMiscParams> params = Params({"ID"}, {TValue::From(3)});
    params->GetParam("Session")->SetAsObject(Session);
    auto* card = vqetest::OpenForm<TVqePosesCardForm>(params);
    // Both edges are checked, as tags placed too far to either side would be cut off.
    EXPECT_GE(card->PosesTags.Left(), 0);
    EXPECT_LE(card->PosesTags.Left() + card->PosesTags.Width(), card->ClientWidth()) << "the tags inside the card";
}

// The blocks share one card and one boxer and run in order: the new point made in the third block
// is still the current record when the fourth begins.
TEST_F(TsyncplugScreensTest, ThePointsCardKeepsItsTillsApartAndRefusesAPointWithoutCodeOrHost) {
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TsssBoxerScope boxing(boxer);
    std::shared_ptr<IMiscParams> params = Params({"ID"}, {TValue::From(3)});
    params->GetParam("Session")->SetAsObject(Session);
    auto* card = vqetest::OpenForm<TVqePosesCardForm>(params);
    ASSERT_EQ(card->ID(), 3);
    {
        SCOPED_TRACE("the tags: the top-level points, the suspended one grey and red");
        std::vector<Integer> ids;
        for (Integer i = 0; i < card->PosesTags.Items()->Count(); ++i) {
            const TCustomTag* tag = card->PosesTags.Items()->Items(i);
            ids.push_back(tag->ID());
            EXPECT_EQ(tag->Color(), tag->ID() == 5 ? VqePosesCard::SuspendedColor : clNone);
            EXPECT_EQ(tag->FontColor(), tag->ID() == 5 ? VqePosesCard::SuspendedFontColor : clNone);
            // The tag value is 0 for the suspended point and 1 for one in use.
            EXPECT_EQ(tag->Tag(), tag->ID() == 5 ? 0 : 1);
        }
        // Unlike the sync screen, the card keeps suspended point 5, since this is where it is
        // edited.
        EXPECT_EQ(ids, (std::vector<Integer>{3, 5, 7}));
        EXPECT_EQ(card->PosesTags.SelectedItemID(), 3);
    }
    {
        SCOPED_TRACE("the records from the first to the last: never the till 8");
        card->First();
        prmdbformtest::Drain();
        std::set<Int64> seen{card->ID()};
        // Six steps for three records run on past the last one, so a till at the end would be met
        // too. The set ignores the repeats.
        for (int step = 0; step < 6; ++step) {
            card->Next();
            prmdbformtest::Drain();
            seen.insert(card->ID());
        }
        EXPECT_EQ(seen, (std::set<Int64>{3, 5, 7}));
    }
    {
        SCOPED_TRACE("a point without code or host is refused; the links wait while editing");
        card->New();
        prmdbformtest::Drain();
        for (const char* caption : {"خيارات النقطه", "نقاط فرعيه", "تصميم الطباعه"}) {
            TToolLink* link = LinkOf(*card, caption);
            ASSERT_NE(link, nullptr) << caption;
            EXPECT_FALSE(link->Enabled()) << caption;
        }
        // Only the name is filled in, so one Post has to report the missing code and the missing
        // host together and leave the record in dbsNew.
        card->NameEdit.SetText("فرع العليا");
        card->Post();
        prmdbformtest::Drain();
        EXPECT_EQ(card->DBState(), dbsNew);
        const std::string shown = ::testing::PrintToString(boxer->Messages);
        EXPECT_NE(shown.find(prmLangs::_(VqePosesCard::NoCodeMsg)), std::string::npos) << shown;
        EXPECT_NE(shown.find(prmLangs::_(VqePosesCard::NoHostMsg)), std::string::npos) << shown;
        card->CodeEdit.SetText("102");
        card->HostEdit.SetText("127.0.0.5");
        card->Post();
        prmdbformtest::Drain();
        ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(boxer->Messages);
        // The parent is read through coalesce, so a null and a 0 both count as top level.
        EXPECT_EQ(Sql("select \"VqposName\" || '|' || coalesce(\"VqposParent\", 0) from \"VqePoses\" where \"VqposID\" "
                      "= " + std::to_string(card->ID())),
                  "فرع العليا|0");
        // Points 3, 5 and 7 and the one just stored.
        EXPECT_EQ(card->PosesTags.Items()->Count(), 4) << "the tags again after the post";
        EXPECT_TRUE(LinkOf(*card, "نقاط فرعيه")->Enabled());
    }
    {
        SCOPED_TRACE("the point's options: stored only when the editor answers OK");
        (void)card->LoadID(3);
        // A null reads as empty text, so "nothing stored" is one comparison.
        const std::string options = "select coalesce(\"VqposOptions\", '') from \"VqePoses\" where \"VqposID\" = 3";
        std::string shownName;
        // The handler must be set before the editor opens, because OptionsClick returns only after
        // the handler has answered the dialog.
        vqetest::OnDialog<TvqposOptionsForm>([&](TvqposOptionsForm& vForm) {
            shownName = vForm._NameLbl.Caption();
            vForm.CompanyNameEdit.SetText("لا يحفظ");
            vForm.SetModalResult(mrCancel);
        });
        card->OptionsClick();
        EXPECT_EQ(Sql(options), "");
        EXPECT_NE(shownName.find("فرع الملز"), std::string::npos) << shownName;
        // The second run calls EditPosOptions directly with the ID and name. The flag shows that
        // the dialog really came up, apart from the returned true.
        bool asked = false;
        vqetest::OnDialog<TvqposOptionsForm>([&](TvqposOptionsForm& vForm) {
            asked = true;
            vForm.CompanyNameEdit.SetText("مؤسسة 'النخيل'");
            vForm.SetModalResult(mrOk);
        });
        EXPECT_TRUE(VqePosesCard::EditPosOptions(3, "فرع الملز"));
        EXPECT_TRUE(asked);
        // Reads the stored text back through the options class instead of comparing it raw, so the
        // test does not fix its format. The quotes in the name must survive both the text form and
        // the SQL.
        auto stored = rtl::New<TvqposOptions>();
        stored->SetAsString(Sql(options));
        EXPECT_EQ(stored->CompanyName, "مؤسسة 'النخيل'") << Sql(options);
    }
}

TEST_F(TsyncplugScreensTest, TheSubPointsListSearchesAQuoteLiterallyAndANewSubPointTakesItsParent) {
    // Sub-point 10 belongs to point 7, so a list that ignored the parent would show it.
    Exec("insert into \"VqePoses\" (\"VqposID\", \"VqposName\", \"VqposCode\", \"VqposParent\") values "
         "(9, 'كاشير O''Neil', '109', 3), (10, 'كاشير 2', '110', 7)");
    auto list = std::make_unique<TVqeSubPosesForm>();
    // FID is the parent point here, and has to be set before the list is loaded.
    list->FID = 3;
    list->UpdateParams(Params());
    list->Reload();
    EXPECT_EQ(Tags(list->SubPosesGrid), (std::vector<Int64>{8, 9})) << "the tills of point 3 only";
    // Setting the text is enough to filter the list; no Reload follows.
    list->FindEdit.SetText("O'Neil");
    EXPECT_EQ(Tags(list->SubPosesGrid), (std::vector<Int64>{9}));
    // If the quote ended the SQL literal, the condition would hold for each row. An empty list
    // shows that the whole text is compared as a name.
    list->FindEdit.SetText("x' or '1'='1");
    EXPECT_EQ(Tags(list->SubPosesGrid), (std::vector<Int64>{}));
    list->FindEdit.SetText("");

    auto dialog = std::make_unique<TEditVqposSubPosForm>();
    // With FParent set and no FID the dialog makes a new sub-point; the edit further down sets
    // FID.
    dialog->FParent = 3;
    dialog->UpdateParams(Params());
    dialog->Load();
    EXPECT_EQ(dialog->NameEdit.Text(), "");
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    const TsssBoxerScope boxing(boxer);
    // CloseQuery is asked as if OK had been pressed, which is when the fields are checked.
    dialog->SetModalResult(mrOk);
    EXPECT_FALSE(dialog->CloseQuery()) << "no name";
    dialog->NameEdit.SetText("كاشير 3");
    EXPECT_FALSE(dialog->CloseQuery()) << "no code";
    // One message for each refusal, the name's before the code's.
    EXPECT_EQ(boxer->Messages, (std::vector<std::string>{prmLangs::_(VqePosesCard::NoNameMsg),
                                                         prmLangs::_(VqePosesCard::NoSubCodeMsg)}));
    dialog->CodeEdit.SetText("111");
    dialog->SuspendChk.SetChecked(true);
    EXPECT_TRUE(dialog->CloseQuery());
    dialog->Save();
    EXPECT_EQ(Sql("select \"VqposParent\" || '|' || \"VqposCode\" || '|' || \"VqposSuspend\" from \"VqePoses\" where "
                  "\"VqposName\" = 'كاشير 3'"),
              "3|111|true");
    {
        SCOPED_TRACE("an edit keeps the parent");
        auto edit = std::make_unique<TEditVqposSubPosForm>();
        // Deliberately not the stored parent, which is 3. If Save wrote FParent for an existing
        // record, sub-point 9 would move to point 7.
        edit->FParent = 7;
        edit->FID = 9;
        edit->UpdateParams(Params());
        edit->Load();
        EXPECT_EQ(edit->NameEdit.Text(), "كاشير O'Neil");
        edit->NameEdit.SetText("كاشير أول");
        edit->Save();
        EXPECT_EQ(Sql("select \"VqposParent\" || '|' || \"VqposName\" from \"VqePoses\" where \"VqposID\" = 9"),
                  "3|كاشير أول");
    }
    list->Reload();
    // Sub-points 8 and 9 and the new one, now that the search text is empty again.
    EXPECT_EQ(list->SubPosesGrid.RowCount(), 3);
    {
        SCOPED_TRACE("a delete asks first");
        boxer->Answer = false;
        list->SubPosesGrid.SetCurRow(0);
        list->DeleteClick();
        EXPECT_EQ(Sql("select count(*) from \"VqePoses\" where \"VqposParent\" = 3"), "3");
        // The same row is still current after the refused delete, so only the answer differs
        // between the two clicks.
        boxer->Answer = true;
        list->DeleteClick();
        EXPECT_EQ(Sql("select count(*) from \"VqePoses\" where \"VqposParent\" = 3"), "2");
        EXPECT_EQ(list->SubPosesGrid.RowCount(), 2);
    }
}
