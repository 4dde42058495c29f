// The ERP core's report form: privileges of the report actions on a logged-in
// clerk, the filters grid beside the form's controls (made once, its rows in
// the report's params and the stored defaults), the chain-GUID preselection
// of look-up editors, and the form as it shows, left to right and right to left.

#include "core/screens/vqeReportForm.h"

#include "core/screens/vqeFiltersGrid.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace {

using vqetest::TFirmDatabase;

// ---- the filters grid the form is given ------------------------------------------------

Integer gGridsMade = 0;

// Rows of "filter id=value", drawn as a captioned list.
class TRowsPanel : public TprmPanel {
public:
    std::string ClassName() const override { return "TRowsPanel"; }
    std::string Title;
    std::vector<std::string> Lines;
    // Fills the panel, then the 22-pixel header band, then the texts, and draws the frame last so
    // that neither fill covers the border.
    void Paint() override {
        TCanvas& canvas = *Canvas();
        canvas.Brush().SetColor(clWhite);
        canvas.FillRect(ClientRect());
        // The colour number has red in its low byte: 0xE0C8A0 is red A0, green C8, blue E0. The
        // last test looks for exactly that colour in the grabbed picture, so the two must change
        // together.
        canvas.Brush().SetColor(0xE0C8A0);
        canvas.FillRect(TRect{0, 0, Width(), 22});
        canvas.Font().SetColor(clBlack);
        // Right to left, a text ends 4 pixels before the right edge: in a panel 200 wide, a text
        // 60 wide starts at 200 - 60 - 4 = 136. Left to right it starts at 4.
        const bool rtl = UseRightToLeftAlignment();
        const auto write = [&](Integer vTop, const std::string& vText) {
            const Integer width = canvas.TextWidth(vText);
            canvas.TextOut(rtl ? Width() - width - 4 : 4, vTop, vText);
        };
        write(3, Title);
        // Rows start below the header band and are 20 pixels apart: the first at 26, the second at
        // 46.
        for (size_t i = 0; i < Lines.size(); ++i)
            write(Integer(26 + 20 * i), Lines[i]);
        canvas.Brush().SetColor(clGray);
        canvas.FrameRect(ClientRect());
    }
};

// A filters grid kept in memory. Tests write Rows directly where a user would type, and the form
// reads them back through the text methods. Rows is a map, so the text lists filters by ascending
// id, whatever order they were entered in.
class TTestFiltersGrid : public IvqeReportFiltersGrid {
public:
    // Counting constructions lets a test see that a second UpdateParams makes no second grid;
    // SetUp sets the count back to zero.
    TTestFiltersGrid() { ++gGridsMade; }
    // The panel is a member, so the pointer lasts as long as this grid and must not be deleted
    // through its parent.
    TWinControl* Control() override { return &FPanel; }
    // Only the ids are noted. Rows stays empty until stored defaults or a test fill it.
    void CreateFilters(const TprmIntegerList& vFilterIDs) override { FFilters = vFilterIDs.GetAsArray(); }
    // Ends each row with a semicolon, the last one too: {10: "12-", 14: "7"} gives "10=12-;14=7;",
    // and no rows give an empty text. Values are not escaped, so a row's value must hold no
    // semicolon; an equals sign in it is fine, as reading splits at the first one.
    std::string VQLString() override {
        std::string text;
        for (const auto& [filter, value] : Rows)
            text += std::to_string(filter) + "=" + value + ";";
        return text;
    }
    // Reads what VQLString or FiltersVQLString wrote and replaces all rows. For "10=;14=7;" the
    // first row ends at 3 and gives 10 an empty value, the next runs from 4 to 8 and gives 14 the
    // value "7", then start is 9, the text's size, and the loop ends. An id given twice keeps its
    // last value.
    void SetVQLString(const std::string& vText) override {
        Rows.clear();
        size_t start = 0;
        while (start < vText.size()) {
            const size_t end = vText.find(';', start);
            // Without a closing semicolon end is npos and the length becomes huge; substr cuts it
            // to the rest of the text, so a last row left open is still read.
            const std::string row = vText.substr(start, end - start);
            const size_t eq = row.find('=');
            // A piece without an equals sign is skipped. The part before it must begin with a
            // number, as stoi throws otherwise.
            if (eq != std::string::npos) Rows[std::stoi(row.substr(0, eq))] = row.substr(eq + 1);
            // Needed before start moves on: npos + 1 wraps to 0 and would read the text from its
            // beginning again, without end.
            if (end == std::string::npos) break;
            start = end + 1;
        }
        Show();
    }
    // Keeps which filters were chosen but drops their values: "10=;14=;". The form is still "id=",
    // so SetVQLString reads it back as rows with empty values.
    std::string FiltersVQLString() override {
        std::string text;
        for (const auto& [filter, value] : Rows)
            text += std::to_string(filter) + "=;";
        return text;
    }
    void SetCaptions(const std::string& vGrid, const std::string& vFilterCol, const std::string& vValueCol,
                     const std::string& vCompareCol) override {
        // All four captions are kept for a test to compare, in the order of the parameters; the
        // panel draws only the first.
        Captions = {vGrid, vFilterCol, vValueCol, vCompareCol};
        FPanel.Title = vGrid;
        Show();
    }
    // Copies Rows into the lines the panel draws. Writing to Rows or RowNames alone changes
    // nothing on screen, so a test that takes a picture must get here afterwards, as it does by
    // calling SetCaptions.
    void Show() {
        FPanel.Lines.clear();
        // A filter without a name is drawn with an empty one, since the map's operator[] adds the
        // missing entry.
        for (const auto& [filter, value] : Rows)
            FPanel.Lines.push_back(RowNames[filter] + ": " + value);
        FPanel.Invalidate();
    }

    std::map<Integer, std::string> Rows;
    std::map<Integer, std::string> RowNames;
    std::vector<std::string> Captions;
    const std::vector<Integer>& Filters() const { return FFilters; }

private:
    TRowsPanel FPanel;
    std::vector<Integer> FFilters;
};

// ---- the report, its seeds and its form --------------------------------------------------

class TrepVqeTest : public TvqReport {
public:
    using TvqReport::TvqReport;
    std::string ClassName() const override { return "TrepVqeTest"; }
};

// A report seed that offers vFilters.
class TFilterSeed : public TvqReportSeed {
public:
    TFilterSeed(std::string vName, TvqReportClass vReport, std::vector<Integer> vFilters = {})
        : TvqReportSeed(std::move(vName), std::move(vReport)), FFilters(std::move(vFilters)) {}
    std::string ClassName() const override { return "TFilterSeed"; }

protected:
    // With an empty list the report offers no filters, and the form then makes no grid at all.
    void DoEnumFilterIDs(TprmIntegerList& vFilterIDs) override { vFilterIDs.Add(FFilters); }
    // The ids must be handed on with the name and the report, or the new instance would offer no
    // filters.
    std::unique_ptr<TSeedItem> NewInstance() const override {
        return rtl::New<TFilterSeed>(Name(), Report(), FFilters);
    }

private:
    std::vector<Integer> FFilters;
};

// A look-up editor with a fixed chain GUID, the name under which the form finds its preselected
// value in the params.
class TChainEdit : public TprmLookupEdit {
public:
    explicit TChainEdit(std::string vGuid) : FGuid(std::move(vGuid)) {}
    std::string ClassName() const override { return "TChainEdit"; }

protected:
    std::string DoGetChainGuid() override { return FGuid; }
    // Shows the number itself as text, so an editor can be given any value without a database
    // behind it.
    void DoLookup(Int64 vData, std::string& vText) override { vText = std::to_string(vData); }

private:
    std::string FGuid;
};

// A parameters form as a module builds one: a title edit across the top,
// then two look-up editors.
class TVqeTestReportForm : public TvqeReportForm {
public:
    TVqeTestReportForm() {
        SetBounds(100, 80, 360, 240);
        Title.SetParent(this);
        Title.SetBounds(8, 8, 250, 24);
        // Being anchored to both sides makes this the edit the grid has to stay below; the
        // expected top of the grid is worked out from its bottom, 8 + 24.
        Title.SetAnchors(TAnchors{akLeft, akTop, akRight});
        Account.SetParent(this);
        Account.SetBounds(8, 44, 250, 24);
        Branch.SetParent(this);
        Branch.SetBounds(8, 76, 250, 24);
    }
    std::string ClassName() const override { return "TVqeTestReportForm"; }
    using TvqeReportForm::FiltersGridBoundsRect;

    TprmEdit Title;
    TChainEdit Account{"Accounts"};
    TChainEdit Branch{"Branches"};
    // Counts the calls of DoCreateFiltersGrid, which must come once for a form, however often its
    // params change.
    Integer GridsAnnounced = 0;

protected:
    void DoCreateFiltersGrid(IvqeReportFiltersGrid* vGrid) override {
        ++GridsAnnounced;
        // The cast gives null for the core's own grid, which one test uses with this form; then
        // only the count goes up.
        if (auto* grid = dynamic_cast<TTestFiltersGrid*>(vGrid)) grid->RowNames = {{10, "IDs"}, {14, "User"}};
    }
};

// Defaults kept in memory by profile name.
std::map<std::string, std::string> gStored;

// Holds nothing itself: all filers share gStored, so what one form saves through its filer another
// form can load through a different one.
class TMemoryFiler : public TprmDefaultsFiler {
public:
    void DeleteDefaults(const std::string& vName) override { gStored.erase(vName); }
    void LoadDefaults(const std::string& vName, TprmDefaultItems& vItems) override {
        // For a name never saved, vItems is left as it came.
        if (auto found = gStored.find(vName); found != gStored.end()) vItems.SetAsString(found->second);
    }
    void SaveDefaults(const std::string& vName, TprmDefaultItems& vItems) override {
        gStored[vName] = vItems.GetAsString();
    }
};

class TvqeReportFormTest : public ::testing::Test {
protected:
    // The application has to exist before any form is made, and both factories must be set before
    // a form opens, because the form takes its grid and its defaults from them. Clearing the
    // session list first leaves the plain session added here as the only one.
    void SetUp() override {
        tkForms::EnsureApplication();
        gGridsMade = 0;
        gStored.clear();
        vqeReportForm::FiltersGridClass() = {[] { return std::make_unique<TTestFiltersGrid>(); }, nullptr};
        prmEngines::DefaultsFilerClass() = [] { return std::make_unique<TMemoryFiler>(); };
        prmEngines::Core()->Sessions()->Clear();
        (void)prmEngines::Core()->Sessions()->Add(prmEngines::SessionClass<TprmSession>());
        FSession = prmEngines::prmSession();
    }
    // The factories are global to the test program, so they are set back for the tests that
    // follow. The forms go before the sessions, because their params hold a bare pointer to a
    // session.
    void TearDown() override {
        vqeReportForm::FiltersGridClass() = vqeReportForm::CoreFiltersGridClass();
        prmEngines::DefaultsFilerClass() = nullptr;
        FForms.clear();
        prmEngines::Core()->Sessions()->Clear();
    }
    // A form on the seed vName of vSession offering vFilters, its params given.
    TVqeTestReportForm* Open(TprmSession* vSession, const std::string& vName, std::vector<Integer> vFilters,
                             std::shared_ptr<IMiscParams> vParams = nullptr, bool vRightToLeft = false) {
        // The seed is made once per name and session. A later Open with the same name finds it and
        // ignores vFilters, so a test that wants other filters needs another seed name.
        if (vSession->Capsules()->Find(vName) == nullptr)
            (void)TSeedItem::Create<TFilterSeed>(vSession->Capsules(), vName, TvqReportClass::Of<TrepVqeTest>(),
                                                 std::move(vFilters));
        auto form = std::make_unique<TVqeTestReportForm>();
        if (vRightToLeft) {
            // Laid out right to left: the controls mirrored and anchored to the right.
            form->SetBiDiMode(bdRightToLeft);
            // Mirroring comes before UpdateParams, which sets up the grid: the grid has to find
            // the controls already in their right-to-left places.
            tkFrames::FlipChildControls(*form, true);
            // Anchored to the right, the editors keep their distance from that edge while the form
            // widens, which frees the left side for the grid. Title is left out and keeps the
            // anchors its constructor gave it.
            for (TControl* edit : {static_cast<TControl*>(&form->Account), static_cast<TControl*>(&form->Branch)})
                edit->SetAnchors(TAnchors{akRight, akTop});
        }
        // Params passed in are not copied here: the seed name and session are added to the
        // caller's own object.
        std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam("SeedName")->SetAsString(vName);
        params->GetParam("Session")->SetAsObject(vSession);
        form->UpdateParams(params);
        // The fixture owns the form, and the pointer returned stays good until FForms is cleared,
        // also when the vector grows, since only the unique_ptr moves.
        FForms.push_back(std::move(form));
        return FForms.back().get();
    }
    // The width of the form as loaded, with its column of report buttons.
    Integer BaseWidth() { return Open(FSession, "vqeTestNoFilters", {})->Width(); }
    // The static cast holds only while SetUp's grid factory is in force; a test that puts the
    // core's factory back must not call this. A form without a grid gives null.
    static TTestFiltersGrid* Grid(TvqeReportForm* vForm) {
        return static_cast<TTestFiltersGrid*>(vForm->FiltersGrid());
    }

    // Owned by the session list, so it must not be used once a test has cleared that list, as
    // LogIn does.
    TprmSession* FSession = nullptr;
    std::vector<std::unique_ptr<TVqeTestReportForm>> FForms;
};

// ---- the filters grid ------------------------------------------------------------------

TEST_F(TvqeReportFormTest, AReportWithoutFilterIDsKeepsItsSizeAndPassesAndStoresNoFilters) {
    TVqeTestReportForm* form = Open(FSession, "vqeTestNoFilters", {});
    EXPECT_EQ(form->FiltersGrid(), nullptr);
    EXPECT_EQ(gGridsMade, 0);
    EXPECT_EQ(form->Width(), 360 + prmUtils::PointsToPixels(90) + 1) << "the form and its buttons only";
    // ItemOfName can show that an item is absent. GetParam would not do: Open relies on it to give
    // an item for names that fresh params do not hold yet.
    EXPECT_EQ(form->GatherReportParams()->ItemOfName("Filters"), nullptr);
    const std::unique_ptr<TprmDefaultItems> defaults = form->EnumDefaults(true);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->Find("Filters"), nullptr);
}

TEST_F(TvqeReportFormTest, TheGridStandsBesideTheControlsOnceAndItsRowsReachTheReport) {
    // A descriptor cached before the form opened is dropped once the grid is set up.
    class TDescriptorsEntry : public TprmCacheItem {
    public:
        // The group is what ties this entry to the form's descriptors and gets it dropped with
        // them.
        TDescriptorsEntry() { SetGroup(vqeReportForm::DescriptorsCacheGroup); }
    };
    prmEngines::prmCaches()->Add(rtl::New<TDescriptorsEntry>());
    bool requested = false;
    // The hook refers to a local variable. That holds because TearDown replaces the whole hook
    // record before another test opens a form.
    vqeReportForm::FiltersGridClass().RequestDescriptors = [&] { requested = true; };

    // Opens a second form on a seed without filters. It makes no grid, so the count of one
    // expected further down belongs to the form under test alone.
    const Integer base = BaseWidth();
    TVqeTestReportForm* form = Open(FSession, "vqeTestFilters", {10, 14});
    ASSERT_NE(form->FiltersGrid(), nullptr);
    EXPECT_TRUE(requested);
    EXPECT_EQ(prmEngines::prmCaches()->Count(), 0) << "the descriptors group is dropped";
    EXPECT_EQ(Grid(form)->Filters(), (std::vector<Integer>{10, 14}));
    EXPECT_EQ(form->GridsAnnounced, 1);

    const auto points = [](Integer vPoints) { return prmUtils::PointsToPixels(vPoints); };
    const TRect grid = form->FiltersGrid()->Control()->BoundsRect();
    EXPECT_EQ(grid.Width(), points(270));
    EXPECT_EQ(form->Width(), base + grid.Width()) << "widened by the grid";
    EXPECT_EQ(form->Left(), 100 + grid.Width()) << "then moved right by as much";
    EXPECT_EQ(grid.Left, base - points(1)) << "in the area the form grew by";
    // The title edit ends at 8 + 24 = 32, so the grid starts at 52 pixels plus one point.
    EXPECT_EQ(grid.Top, 8 + 24 + points(1) + 20) << "below the edit anchored to both sides";
    EXPECT_EQ(grid.Bottom, 240 - points(2));
    EXPECT_EQ(form->FiltersGrid()->Control()->Parent(), form);

    // Changing the params again makes no second grid.
    form->UpdateParams(prmClasses::MakeParams({"Accounts"}, {TValue::From(Int64(0))}));
    EXPECT_EQ(gGridsMade, 1);
    EXPECT_EQ(form->GridsAnnounced, 1);
    EXPECT_EQ(form->Width(), base + grid.Width());

    Grid(form)->Rows = {{10, "12-"}, {14, "مدير النظام"}};
    // The form asks the grid for its text at this moment, so rows changed after opening are
    // included without any redraw.
    EXPECT_EQ(form->GatherReportParams()->GetParam("Filters")->GetAsString(), "10=12-;14=مدير النظام;");
}

TEST_F(TvqeReportFormTest, TheDefaultsKeepFilterValuesOnlyWhenSavedWithAllValues) {
    TVqeTestReportForm* form = Open(FSession, "vqeTestFilters", {10, 14});
    ASSERT_NE(form->FiltersGrid(), nullptr);
    Grid(form)->Rows = {{10, "5-9"}, {14, "7"}};
    // All values: how a favourite saves; otherwise only which filters were chosen.
    EXPECT_EQ(form->EnumDefaults(true)->GetAsString("Filters"), "10=5-9;14=7;");
    EXPECT_EQ(form->EnumDefaults(false)->GetAsString("Filters"), "10=;14=;");
    EXPECT_EQ(form->EnumFavoritesStr().find("5-9") != std::string::npos, true);

    // Closing without a favourite stores the chosen filters; the next form reads them.
    form->SaveDefaults(false);
    TVqeTestReportForm* next = Open(FSession, "vqeTestFilters", {10, 14});
    // The first form saved "10=;14=;", which the new form's grid reads as both filters with empty
    // values; "5-9" and "7" must not come back.
    EXPECT_EQ(Grid(next)->Rows, (std::map<Integer, std::string>{{10, ""}, {14, ""}}));

    // A stored default without rows leaves none.
    Grid(next)->Rows.clear();
    // Saving without rows has to replace the "10=;14=;" stored before, or the next form would show
    // both filters again.
    next->SaveDefaults(true);
    TVqeTestReportForm* empty = Open(FSession, "vqeTestFilters", {10, 14});
    EXPECT_TRUE(Grid(empty)->Rows.empty());
}

TEST_F(TvqeReportFormTest, OnlyTheFirstLookupEditorNamedInTheParamsIsPreselected) {
    // Branches stands first in the params, yet Account gets its value: the order of the editors on
    // the form decides, not that of the params. The Accounts value is the largest Int64, so a
    // detour through a narrower type or a double would show.
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(
        {"Branches", "Accounts"}, {TValue::From(Int64(7)), TValue::From(Int64(9223372036854775807LL))});
    TVqeTestReportForm* form = Open(FSession, "vqeTestChains", {10}, params);
    EXPECT_EQ(form->Account.Data(), 9223372036854775807LL);
    EXPECT_EQ(form->Branch.Data(), 0) << "later editors are not touched";
    EXPECT_EQ(Grid(form)->Captions, (std::vector<std::string>{prmLangs::_("reports->FiltersGrid.Caption"),
                                                              prmLangs::_("reports->FiltersGrid.FilterCol.Title"),
                                                              prmLangs::_("reports->FiltersGrid.ValueCol.Title"),
                                                              prmLangs::_("reports->FiltersGrid.CompareCol.Title")}));

    // An empty item is passed over for the next editor's.
    TVqeTestReportForm* second =
        Open(FSession, "vqeTestChains", {10},
             prmClasses::MakeParams({"Accounts", "Branches"}, {TValue::From(std::string()), TValue::From(Int64(7))}));
    EXPECT_EQ(second->Account.Data(), 0);
    EXPECT_EQ(second->Branch.Data(), 7);
}

// ---- privileges ------------------------------------------------------------------------

class TvqeReportFormRightsTest : public TvqeReportFormTest {
protected:
    // The base SetUp leaves a plain session behind; LogIn later replaces it with one connected to
    // Firm's database.
    void SetUp() override {
        KV_REQUIRE_PG();
        TvqeReportFormTest::SetUp();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
    }
    // Logs in a clerk holding vRules (the JSON form of the rights editor).
    TvqeSession* LogInClerk(const std::string& vRules) {
        // The password is stored hashed, while LogIn is given it in plain form. vRules is put
        // between single quotes as it stands, so it must contain none.
        vqetest::Exec(*Admin, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", "
                              "\"UsrPassword\", \"UsrRules\") values ('كاتب الحسابات', 'clerk', false, '" +
                                  vqeSessions::HashPassword("pw-٣") + "', '" + vRules + "')");
        return LogIn("clerk", "pw-٣");
    }
    // Replaces the current session. The list is cleared first, so a session pointer got from an
    // earlier call must not be used afterwards.
    TvqeSession* LogIn(const std::string& vUser, const std::string& vPassword) {
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> made = rtl::New<TvqeSession>();
        // Taken before the move, which leaves made empty.
        TvqeSession* session = made.get();
        prmEngines::Core()->Sessions()->Add(std::move(made));
        // Starts from the administrator's params to reach the right database, then puts the given
        // user in their place.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vUser);
        params->GetParam("Password")->SetAsString(vPassword);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return one. After a failed login the session is still returned.
        EXPECT_TRUE(session->Connect(params));
        return session;
    }
    // Forms are freed while their session is still connected, then the session is disconnected,
    // and only then does the base class clear the list.
    void TearDown() override {
        FForms.clear();
        if (TvqeSession* session = vqeSession()) (void)session->Disconnect();
        TvqeReportFormTest::TearDown();
    }

    TFirmDatabase Firm;
    // Declared after Firm, so it is destroyed first and the connection does not outlive the
    // database object.
    std::unique_ptr<TprmPGConnection> Admin;
};

TEST_F(TvqeReportFormRightsTest, EachReportActionNeedsItsPrivilegeOnTheFormsSeed) {
    // Only the first entry fits fully: the form's seed, with security 2. The browser entry names
    // the seed but has 1, and the print and design entries have 2 but name no seed, so those three
    // actions must be refused.
    TvqeSession* clerk = LogInClerk(R"([{"Name":"repClerk.pmrPreviewViewer","Security":2},)"
                                    R"({"Name":"repClerk.pmrBrowserViewer","Security":1},)"
                                    R"({"Name":"pmrPrintViewer","Security":2},{"Name":"Design","Security":2}])");
    ASSERT_NE(clerk->GetLoginUser(), nullptr);
    // An administrator would pass every case, so the refusals mean something only for a user who
    // is not one.
    ASSERT_FALSE(clerk->GetLoginUser()->IsAdmin);
    TVqeTestReportForm* form = Open(clerk, "repClerk", {});
    struct TCase {
        TReportAction Action;
        bool Allowed;
    };
    const TCase cases[] = {{raPreview, true}, {raPrint, false}, {raBrowse, false}, {raDesign, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Action));
        EXPECT_EQ(form->AcceptReportAction(c.Action), c.Allowed);
    }

    // This ends the clerk's session. The admin's session has its own capsules, so Open makes the
    // seed repClerk again there.
    TvqeSession* admin = LogIn(vqetest::sAdminName, vqetest::sAdminPassword);
    TVqeTestReportForm* adminForm = Open(admin, "repClerk", {});
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Action));
        EXPECT_TRUE(adminForm->AcceptReportAction(c.Action)) << "an administrator holds every privilege";
    }
}

// The core's filters grid on a logged-in session: its rows reach the report
// and the defaults, and it shows beside the form's controls on either side.
TEST_F(TvqeReportFormRightsTest, TheCoreFiltersGridKeepsItsRowsInTheParamsAndTheDefaults) {
    // SetUp installed the in-memory grid; this puts the core's own back before the first form
    // opens.
    vqeReportForm::FiltersGridClass() = vqeReportForm::CoreFiltersGridClass();
    TvqeSession* admin = LogIn(vqetest::sAdminName, vqetest::sAdminPassword);
    kvtest::TempDir folder;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        TVqeTestReportForm* form = Open(admin, "repCoreFilters", {10, 13}, nullptr, rtl);
        ASSERT_NE(form->FiltersGrid(), nullptr);
        auto* grid = dynamic_cast<TvqeFiltersGrid*>(form->FiltersGrid()->Control());
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->FiltersCol()->Filters()->Count(), 2);
        EXPECT_EQ(grid->Caption(), prmLangs::_("reports->FiltersGrid.Caption"));
        EXPECT_EQ(grid->ValueCol()->Title(), prmLangs::_("reports->FiltersGrid.ValueCol.Title"));
        // With a real session other things may be cached too, so each remaining item's group is
        // checked instead of expecting an empty cache.
        for (Integer i = 0; i < prmEngines::prmCaches()->Count(); ++i)
            EXPECT_NE(prmEngines::prmCaches()->Items(i)->Group(), vqeReportForm::DescriptorsCacheGroup);

        // The column setters below take no row number and work on the active row, so the row has
        // to be chosen first.
        grid->SetActiveRow(0);
        grid->FiltersCol()->SetAsData(0);
        grid->ValueCol()->SetDataStringInfo("12-", "12-");
        // The grid's own text serves as the expected value, so the test does not depend on how the
        // core writes a row, only on the value "12-" being in it.
        const std::string rows = grid->VQLString();
        EXPECT_NE(rows.find("12-"), std::string::npos) << rows;
        EXPECT_EQ(form->GatherReportParams()->GetParam("Filters")->GetAsString(), rows);
        EXPECT_EQ(form->EnumDefaults(true)->GetAsString("Filters"), rows);
        const std::string chosen = form->EnumDefaults(false)->GetAsString("Filters");
        EXPECT_EQ(chosen, grid->FiltersVQLString());
        EXPECT_EQ(chosen.find("12-"), std::string::npos) << chosen;

        form->SetCaption(rtl ? "كشف حساب" : "Statement of account");
        form->Title.SetText(rtl ? "كشف حساب العميل" : "Customer statement");
        if (rtl) {
            grid->FiltersCol()->SetTitle("تصفيه");
            grid->ValueCol()->SetTitle("القيمه");
        }
        EXPECT_EQ(grid->BiDiMode(), form->BiDiMode()) << "the grid reads the way the form does";
        form->Show();
        const QImage image = form->Widget()->grab().toImage();
        form->Hide();
        const std::string name = std::string("vqeReportFormCoreGrid_") + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(folder.File(name))));
        // The second copy has a fixed name in gtest's temporary directory, so each run overwrites
        // the last one. Saving a null image returns false, which makes a failed grab fail here.
        ASSERT_TRUE(image.save(QString::fromStdString(::testing::TempDir() + name)));
    }
}

// The fixture's session is a plain TprmSession with no ERP user whose privileges could be asked,
// so even the preview is refused.
TEST_F(TvqeReportFormTest, WithoutAnErpSessionNoReportActionIsAccepted) {
    TVqeTestReportForm* form = Open(FSession, "vqeTestNoSession", {});
    for (TReportAction action : {raDesign, raBrowse, raPreview, raPrint})
        EXPECT_FALSE(form->AcceptReportAction(action));
}

// ---- the form as it shows --------------------------------------------------------------

TEST_F(TvqeReportFormTest, TheFormShowsItsFiltersGridLeftToRightAndRightToLeft) {
    kvtest::TempDir folder;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        TVqeTestReportForm* form = Open(FSession, "vqeTestShown", {10, 14}, nullptr, rtl);
        form->SetCaption(rtl ? "كشف حساب" : "Statement of account");
        form->Title.SetText(rtl ? "كشف حساب العميل" : "Customer statement");
        TTestFiltersGrid* grid = Grid(form);
        // Replaces the names given when the grid was made. The order matters: names and rows
        // first, then SetCaptions, which rebuilds the lines that get painted.
        grid->RowNames = rtl ? std::map<Integer, std::string>{{10, "الأرقام"}, {14, "المستخدم"}}
                             : std::map<Integer, std::string>{{10, "IDs"}, {14, "User"}};
        grid->Rows = {{10, "12-"}, {14, rtl ? "مدير النظام" : "Manager"}};
        grid->SetCaptions(rtl ? "المرشحات" : "Filters", "", "", "");
        form->Show();
        const QImage image = form->Widget()->grab().toImage();
        form->Hide();
        const std::string file = folder.File(std::string("vqeReportForm_") + (rtl ? "rtl" : "ltr") + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(file)));
        ASSERT_TRUE(image.save(
            QString::fromStdString(::testing::TempDir() + "vqeReportForm_" + (rtl ? "rtl" : "ltr") + ".png")));
        // Read after showing, so the check covers the places the controls have in the picture.
        const TRect place = grid->Control()->BoundsRect();
        const TRect account = form->Account.BoundsRect();
        EXPECT_EQ(place.Left, rtl ? prmUtils::PointsToPixels(1) : form->Width() - place.Width() - 1);
        if (rtl)
            EXPECT_LE(place.Right, account.Left) << "the grid stands left of the form's own controls";
        else
            EXPECT_GE(place.Left, account.Right) << "the grid stands right of the form's own controls";
        // The grid's header band is drawn where the grid stands.
        const QColor header = image.pixelColor(place.Left + place.Width() / 2, place.Top + 10);
        // The point tested is 10 pixels down in a band 22 high, and in the middle, where a short
        // title written from the edge does not reach. It takes one image pixel for each form
        // pixel. The bytes are those of Paint's colour number in reverse order.
        EXPECT_EQ(header, QColor(0xA0, 0xC8, 0xE0));
    }
}

} // namespace
