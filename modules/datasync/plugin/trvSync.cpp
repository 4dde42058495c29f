/*
 * Drives the synchronisation of the outside points from two forms that share nothing but the
 * summary passed between them. TtrvSyncForm fills its grid with the points when its parameters
 * change, and a click that needs a synchroniser reads the user and the ticks afresh into a new
 * TtrvSyncer, runs it and frees it. For the pending takings the result is moved through
 * ShowSummary into a modal TtrvSummaryForm, which makes links of its points and refills its grid
 * when another one is chosen. There the summary, the points and the accounts are matched by index.
 */
#include "modules/datasync/plugin/trvSync.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <utility>

namespace {

constexpr Integer cTrvSyncWidth = 520;
constexpr Integer cTrvSyncHeight = 420;
constexpr Integer cTrvSummaryWidth = 900;
constexpr Integer cTrvSummaryHeight = 420;

// A missing session or login user counts as not being an administrator; the chain stops at the
// first null.
bool trvsfIsAdmin() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->LoginUser() != nullptr && session->LoginUser()->IsAdmin;
}

} // namespace

// ---------------------------------------------------------------- the sync screen

TtrvSyncForm::TtrvSyncForm() : DataGridOwned(rtl::New<TvqposPosesGrid>()), DataGrid(*DataGridOwned) {
    vqeDialogControls::Frame(*this, "trvSyncForm", "تزامن نقاط تارفل", cTrvSyncWidth, cTrvSyncHeight, true);
    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetBounds(0, 0, cTrvSyncWidth, 40);
    TopPanel.SetAlign(alTop);
    UserEdit.SetName("UserEdit");
    UserEdit.SetParent(&TopPanel);
    UserEdit.SetLabelStyle(elsLabel);
    UserEdit.SetLabelWidth(90);
    UserEdit.SetLabelText("المستخدم");
    UserEdit.SetBounds(8, 8, 300, 24);
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetCaption("البيانات");
    DataGrid.SetAlign(alClient);
    // The bounds above are given for left-to-right reading, so mirroring has to follow them; the
    // panel's own children are flipped in a separate step.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(TopPanel, false);
}

TtrvSyncForm::~TtrvSyncForm() {
    // The controls are owned by this object and destroyed right after this body, ahead of the base
    // form, so they are detached here while both sides still exist.
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&UserEdit, &TopPanel, &DataGrid})
        control->SetParent(nullptr);
}

void TtrvSyncForm::DoParamsChanged() {
    TdasForm::DoParamsChanged();
    BuildLinks();
    LoadData();
}

void TtrvSyncForm::LoadData() {
    TdasAgent* agent = dasClasses::dasAgent();
    // Without an agent the grid is filled from an empty list. decltype does not evaluate its
    // operand, so the null pointer is not followed in the second branch.
    DataGrid.FillPoses(agent != nullptr ? agent->BuildtrvPoses() : decltype(agent->BuildtrvPoses())());
}

// Appends to what the list already holds; with no row ticked it adds nothing.
void TtrvSyncForm::UpdateAcceptList(std::vector<Integer>& vList) {
    const std::vector<Integer> ticked = DataGrid.TickedPoses();
    vList.insert(vList.end(), ticked.begin(), ticked.end());
}

std::unique_ptr<TtrvSyncer> TtrvSyncForm::CreateSyncer() {
    auto syncer = std::make_unique<TtrvSyncer>();
    syncer->FUser = static_cast<Integer>(UserEdit.Data());
    UpdateAcceptList(syncer->FActiveList);
    return syncer;
}

void TtrvSyncForm::SyncDataClick() {
    {
        // The inner block frees the synchroniser before the session summary opens. If Execute
        // throws, the summary is not opened at all.
        const std::unique_ptr<TtrvSyncer> syncer = CreateSyncer();
        syncer->FSyncElements = false;
        syncer->Execute();
    }
    (void)prmEngines::SeedList()->Execute("trvSessionSummary", {"ShowEmpty"}, {TValue::From(true)});
}

void TtrvSyncForm::SyncElementsClick() {
    const std::unique_ptr<TtrvSyncer> syncer = CreateSyncer();
    // This flag is the one difference from SyncDataClick, which sets it to false before the same
    // Execute.
    syncer->FSyncElements = true;
    syncer->Execute();
}

void TtrvSyncForm::ShowSummaryClick() {
    // Declared outside the block so that it outlives the synchroniser, which is gone before the
    // modal form starts waiting for the user.
    TtrvSummary summary;
    {
        const std::unique_ptr<TtrvSyncer> syncer = CreateSyncer();
        summary = syncer->Summury();
    }
    (void)trvSync::ShowSummary(std::move(summary));
}

void TtrvSyncForm::ShowSessionSummaryClick() {
    (void)prmEngines::SeedList()->Execute("trvSessionSummary");
}

void TtrvSyncForm::ClearDataClick() {
    // Asked before a synchroniser is built, so a refusal leaves nothing to undo.
    if (!prmEngines::MsgYes(vqposSync::ClearDataQuestion)) return;
    const std::unique_ptr<TtrvSyncer> syncer = CreateSyncer();
    (void)syncer->ClearPoses();
}

void TtrvSyncForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("تزامن", [this](TToolLink*) { SyncDataClick(); });
    (void)RegisterToolLink("استعلام النقاط", [this](TToolLink*) { ShowSummaryClick(); });
    (void)RegisterToolLink("استعلام التزامن", [this](TToolLink*) { ShowSessionSummaryClick(); });
    (void)RegisterToolLabel("");
    (void)RegisterToolLabel("");
    (void)RegisterToolLink("تزامن العناصر", [this](TToolLink*) { SyncElementsClick(); });
    (void)RegisterToolLabel("");
    (void)RegisterToolLabel("");
    // The user is checked when the links are built, not at the click; a change of user shows after
    // the next BuildLinks.
    if (trvsfIsAdmin()) (void)RegisterToolLink("تفريغ البيانات", [this](TToolLink*) { ClearDataClick(); });
}

// ---------------------------------------------------------------- the pending takings

TtrvSummaryForm::TtrvSummaryForm() : SummaryGridOwned(rtl::New<TdasSummaryGrid>(true)), SummaryGrid(*SummaryGridOwned) {
    vqeDialogControls::Frame(*this, "trvSummaryForm", "استعلام النقاط", cTrvSummaryWidth, cTrvSummaryHeight, false);
    SummaryGrid.SetName("SummaryGrid");
    SummaryGrid.SetParent(this);
    SummaryGrid.SetCaption("الملخص");
    SummaryGrid.SetAlign(alClient);
    // The outside points give no bank column.
    if (SummaryGrid.BankCol != nullptr) SummaryGrid.BankCol->SetVisible(false);
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Transaction() != nullptr)
        vqClasses::FillKeyArray(session->Transaction(), "Accounts", "ElmID", "ElmName", FAccounts, "ElmCode");
    // Entry 0 is written next and must exist even when there is no session and nothing was read.
    // It stands for the whole, not for an account, hence the replaced name and the cleared code.
    if (FAccounts.empty()) FAccounts.resize(1);
    FAccounts[0].Name = prmLangs::_(vqposSync::AllText);
    FAccounts[0].Code.clear();
    if (TdasAgent* agent = dasClasses::dasAgent()) FtrvPoses = agent->BuildtrvPoses();
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtrvSummaryForm::~TtrvSummaryForm() {
    BeforeDestruction();
    SummaryGrid.SetParent(nullptr);
}

void TtrvSummaryForm::Load(TtrvSummary vSummary) {
    FSummary = std::move(vSummary);
    // Reset before the links are built, because DoBuildLinks picks a first point just when none is
    // shown.
    FtrvPos = 0;
    SummaryGrid.SetShowFooter(false);
    BuildLinks();
}

void TtrvSummaryForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    Integer first = 0;
    // Stops at the shorter of the two lists: with 6 summaries and 4 points, positions 0 to 3 are
    // looked at. A position without a point or without amounts gets no link.
    for (size_t pos = 0; pos < FSummary.size() && pos < FtrvPoses.size(); ++pos) {
        if (!FtrvPoses[pos].Hit || FSummary[pos].empty()) continue;
        const auto tag = static_cast<Integer>(pos);
        (void)RegisterToolLink(
            FtrvPoses[pos].NameHost() + "{$t-}", [this, tag](TToolLink*) { SettrvPos(tag); }, Int64(tag));
        // Position 0 means that no point is chosen. With amounts at 3 and 5, first stays 3 and
        // that point is opened below.
        if (first == 0) first = tag;
    }
    // A point already shown is kept when the links are built again.
    if (FtrvPos == 0 && first != 0) SettrvPos(first);
}

void TtrvSummaryForm::SettrvPos(Integer Value) {
    // Choosing the shown point again does not refill the grid. Going to 0 forgets the choice but
    // leaves the rows as they are.
    if (Value == FtrvPos) return;
    FtrvPos = Value;
    if (Value != 0) ShowPosSummary(Value);
}

void TtrvSummaryForm::ShowPosSummary(Integer vPos) {
    // Holds the grid in one update until the method returns, the early return included.
    const prmGrids::TUpdateScope update(SummaryGrid);
    const std::string name =
        vPos >= 0 && static_cast<size_t>(vPos) < FtrvPoses.size() ? FtrvPoses[vPos].Data.Name : std::string();
    SummaryGrid.SetCaption(rtl::Format("%s [%s]", {prmLangs::_(vqposSync::SummaryText), name}));
    SummaryGrid.Clear();
    // Tested after the caption and the rows were reset, so a position out of range leaves an empty
    // grid instead of another point's amounts.
    if (vPos < 0 || static_cast<size_t>(vPos) >= FSummary.size()) return;
    const TtrvPosSummary& summary = FSummary[vPos];
    for (size_t account = 0; account < summary.size(); ++account) {
        if (!summary[account].Hit) continue;
        // An account index beyond the array, as when no session was there to read the names, still
        // gets its row, with an empty name.
        const std::string accountName = account < FAccounts.size() ? FAccounts[account].CodeName() : std::string();
        SummaryGrid.AddSummaryRow(account == 0 ? prmLangs::_(vqposSync::AllText) : accountName, summary[account]);
    }
}

bool trvSync::ShowSummary(TtrvSummary vSummary) {
    TtrvSummaryForm* form = TprmForm::CreateModal<TtrvSummaryForm>();
    // Takes over the form before anything else can throw; the deleter hands it back to the
    // application, and the result of ShowModal is read before that happens.
    const std::unique_ptr<TtrvSummaryForm, void (*)(TtrvSummaryForm*)> owned(
        form, [](TtrvSummaryForm* vForm) { Application()->FreeForm(vForm); });
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(std::move(vSummary));
    return form->ShowModal() == mrOk;
}
