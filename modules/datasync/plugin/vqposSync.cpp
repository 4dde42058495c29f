/*
 * Runs the synchronisation of the own points and shows the sums it yields. TvqposSyncForm lists
 * the points that are not suspended and sends its synchroniser actions through WithSyncer, which
 * builds a TvqposSyncer from the user, the date and the ticked rows, lends it to one action and
 * frees it. A pending summary goes on through ShowSummary to the modal TvqeSummaryForm, where a
 * link per point fills a TdasSummaryGrid. Row tags carry the point ids from the grid to the
 * synchroniser, while the summary form matches points and accounts by index.
 */
#include "modules/datasync/plugin/vqposSync.h"

#include "modules/datasync/controls/dasGrids.h"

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

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <utility>

namespace {

constexpr Integer cSyncWidth = 520;
constexpr Integer cSyncHeight = 420;
constexpr Integer cSummaryWidth = 900;
constexpr Integer cSummaryHeight = 420;
constexpr int cShiftKey = 0x10;

// Returns the concrete column type, so callers reach its own setters without a cast.
template <class TColumn>
TColumn* vqpsColumn(TprmCustomGrid& vGrid, const std::string& vName, const std::string& vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vName, vTitle, vWidth, "");
}

// Without a session or a login user the answer is false, which hides the maintenance links.
bool vqpsIsAdmin() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->LoginUser() != nullptr && session->LoginUser()->IsAdmin;
}

} // namespace

// ---------------------------------------------------------------- the summary grid

std::string vqposSync::SummaryTime(TDateTime vTime) {
    // Zero stands for no time and gives an empty cell instead of the calendar's starting day.
    if (vTime.Value == 0) return {};
    const char* dash = "\u2013";
    // The dashes are joined outside the format strings. Month 3, day 5 at 14:07:09 ends in "03–05
    // 14:07:09"; mm is the month here and nn the minutes.
    return rtl::FormatDateTime("yyyy", vTime) + dash + rtl::FormatDateTime("mm", vTime) + dash +
           rtl::FormatDateTime("dd hh:nn:ss", vTime);
}

// Both values are read in CreateColumns: the flag decides whether the date columns exist, the
// title what the bank column is called.
TdasSummaryGrid::TdasSummaryGrid(bool vWithDates, std::string vBankTitle)
    : FWithDates(vWithDates), FBankTitle(std::move(vBankTitle)) {
    SetReadOnly(true);
    SetRowSelect(true);
    // The first row is the whole ("All"): a footer summing the rows would
    // count every amount twice.
    SetShowFooter(false);
}

void TdasSummaryGrid::CreateColumns() {
    TdasGrid::CreateColumns();
    NameCol = vqpsColumn<TprmStringColumn>(*this, "NameCol", "الاسم", 180);
    // The currency columns share one width; the two counts are made apart as integer columns.
    const auto money = [&](const char* vName, const std::string& vTitle) {
        return vqpsColumn<TprmCurrencyColumn>(*this, vName, vTitle, 80);
    };
    SaleCol = money("SaleCol", "Sale");
    SaleNetCol = money("SaleNetCol", "SaleNet");
    SaleDebtCol = money("SaleDebtCol", "SaleDebt");
    SaleCashCol = money("SaleCashCol", "SaleCash");
    RejectSaleCol = money("RejectSaleCol", "RejectSale");
    RejectBuyCol = money("RejectBuyCol", "RejectBuy");
    BuyCol = money("BuyCol", "Buy");
    TransCol = money("TransCol", "Trans");
    PaidCol = money("PaidCol", "Paid");
    CashCol = money("CashCol", "Cash");
    DebtCol = money("DebtCol", "Debt");
    BankCol = money("BankCol", FBankTitle);
    ReceiveCol = money("ReceiveCol", "Receive");
    RebateCol = money("RebateCol", "Rebate");
    AdditionCol = money("AdditionCol", "Addition");
    PaymentsCol = money("PaymentsCol", "Payments");
    PayCountCol = vqpsColumn<TprmIntegerColumn>(*this, "PayCountCol", "PayCount", 60);
    CommissionsCol = money("CommissionsCol", "Commissions");
    CountCol = vqpsColumn<TprmIntegerColumn>(*this, "CountCol", "Count", 60);
    OthersCol = money("OthersCol", "Others");
    // Without dates the two column pointers are not set here, which is why AddSummaryRow tests the
    // same flag before it uses them.
    if (FWithDates) {
        FromDateCol = vqpsColumn<TprmStringColumn>(*this, "FromDateCol", "FromDate", 130);
        ToDateCol = vqpsColumn<TprmStringColumn>(*this, "ToDateCol", "ToDate", 130);
    }
    // Hidden columns exist all the same and are filled for each row, so showing one later needs no
    // reload.
    SetColsHidden({SaleDebtCol, SaleCashCol, RejectSaleCol, RejectBuyCol, BuyCol, TransCol, CountCol, OthersCol});
    // Comes before the bank title is set, so that the screen's own title is the one that stays.
    dasGrids::TranslateTitles(*this);
    // A title of the screen's own, not a field's name.
    if (FBankTitle != "Bank") BankCol->SetTitle(prmLangs::_(FBankTitle));
    // Last, when the titles have their final text.
    dasGrids::KeepTitlesWhole(*this);
}

void TdasSummaryGrid::AddSummaryRow(const std::string& vName, const TposSummaryInfo& vInfo) {
    // The count before adding is the index of the new row: with 2 rows present the next one is row
    // 2. Rows are appended, so the caller clears the grid first.
    const Integer row = RowCount();
    (void)Columns()->GetForceRows(row);
    // The setters below write into the active row.
    SetActiveRow(row);
    NameCol->SetAsString(vName);
    SaleCol->SetAsCurrency(vInfo.Sale);
    // The net sale, like Others further down, is worked out by the info's method and not read from
    // a field.
    SaleNetCol->SetAsCurrency(vInfo.SaleNet());
    SaleDebtCol->SetAsCurrency(vInfo.SaleDebt);
    SaleCashCol->SetAsCurrency(vInfo.SaleCash);
    RejectSaleCol->SetAsCurrency(vInfo.RejectSale);
    RejectBuyCol->SetAsCurrency(vInfo.RejectBuy);
    BuyCol->SetAsCurrency(vInfo.Buy);
    TransCol->SetAsCurrency(vInfo.Trans);
    PaidCol->SetAsCurrency(vInfo.Paid);
    CashCol->SetAsCurrency(vInfo.Cash);
    DebtCol->SetAsCurrency(vInfo.Debt);
    BankCol->SetAsCurrency(vInfo.Bank);
    ReceiveCol->SetAsCurrency(vInfo.Receive);
    RebateCol->SetAsCurrency(vInfo.Rebate);
    AdditionCol->SetAsCurrency(vInfo.Addition);
    PaymentsCol->SetAsCurrency(vInfo.Payments);
    PayCountCol->SetAsInteger(vInfo.PayCount);
    CommissionsCol->SetAsCurrency(vInfo.Commissions);
    CountCol->SetAsInteger(vInfo.Count);
    OthersCol->SetAsCurrency(vInfo.Others());
    // A zero FromDate leaves both date cells blank. When FromDate is set, a zero ToDate still
    // comes out blank, through SummaryTime.
    if (FWithDates && vInfo.FromDate.Value != 0) {
        FromDateCol->SetAsString(vqposSync::SummaryTime(vInfo.FromDate));
        ToDateCol->SetAsString(vqposSync::SummaryTime(vInfo.ToDate));
    }
}

// ---------------------------------------------------------------- the points grid

TvqposPosesGrid::TvqposPosesGrid() {
    SetReadOnly(true);
    SetRowSelect(true);
}

void TvqposPosesGrid::CreateColumns() {
    TdasGrid::CreateColumns();
    SelectCol = vqpsColumn<TdasSelectCol>(*this, "SelectCol", "#", 30);
    NameCol = vqpsColumn<TprmStringColumn>(*this, "NameCol", "الاسم", 200);
    HostCol = vqpsColumn<TprmStringColumn>(*this, "HostCol", "المخدم", 160);
}

// Gives the ids in row order, empty when nothing is ticked. Reading a tick needs the row to be
// active, so the active row is moved and ends on the last one.
std::vector<Integer> TvqposPosesGrid::TickedPoses() {
    std::vector<Integer> ids;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (SelectCol->AsBoolean()) ids.push_back(static_cast<Integer>(Columns()->GetRowsTag(row)));
    }
    return ids;
}

void TvqposPosesGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TdasGrid::DoIndicatorClick(Row, RowObject, Point);
    // The callback gets the row's tag, the point's id, and is passed over when the click met no
    // row or no handler is set.
    if (RowObject != nullptr && OnIndicator) OnIndicator(RowObject->Tag());
}

// ---------------------------------------------------------------- the sync screen

TvqposSyncForm::TvqposSyncForm() : DataGridOwned(rtl::New<TvqposPosesGrid>()), DataGrid(*DataGridOwned) {
    vqeDialogControls::Frame(*this, "vqposSyncForm", "تزامن نقاط Velqor", cSyncWidth, cSyncHeight, true);
    // The user and the date above the points, the points filling the rest.
    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetBounds(0, 0, cSyncWidth, 70);
    TopPanel.SetAlign(alTop);
    UserEdit.SetName("UserEdit");
    UserEdit.SetParent(&TopPanel);
    UserEdit.SetLabelStyle(elsLabel);
    UserEdit.SetLabelWidth(90);
    UserEdit.SetLabelText("المستخدم");
    UserEdit.SetBounds(8, 8, 300, 24);
    ToDateEdit.SetName("ToDateEdit");
    ToDateEdit.SetParent(&TopPanel);
    ToDateEdit.SetLabelStyle(elsLabel);
    ToDateEdit.SetLabelWidth(90);
    ToDateEdit.SetLabelText("الى تاريخ");
    ToDateEdit.SetBounds(8, 38, 220, 24);
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetCaption("البيانات");
    DataGrid.SetAlign(alClient);
    DataGrid.OnIndicator = [](Int64 vPos) {
        // A row with tag 0 names no point, so no card is opened for it.
        if (vPos != 0) (void)prmEngines::SeedList()->Execute("VqePosesCard", {"ID"}, {TValue::From(vPos)});
    };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The panel holds its edits laid out left to right too.
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(TopPanel, false);
}

TvqposSyncForm::~TvqposSyncForm() {
    BeforeDestruction();
    // The handler is dropped before the grid is detached, so no click is answered while the form
    // is going.
    DataGrid.OnIndicator = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&UserEdit, &ToDateEdit, &TopPanel, &DataGrid})
        control->SetParent(nullptr);
}

void TvqposSyncForm::DoParamsChanged() {
    TdasForm::DoParamsChanged();
    // The links are built before the points are read, so they are there even when LoadData finds
    // no agent.
    BuildLinks();
    LoadData();
}

void TvqposSyncForm::LoadData() {
    const prmGrids::TUpdateScope update(DataGrid);
    // Cleared before the agent is tested, so without one the grid is empty and not left with old
    // points.
    DataGrid.Clear();
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    const TVqePoses poses = agent->BuildVqePoses(true);
    Integer row = 0;
    for (const TVqePosesInfo& pos : poses) {
        // Unused entries and suspended points take no row. Since row advances just for the others,
        // points 1 to 4 with 2 suspended fill rows 0, 1 and 2.
        if (!pos.Hit || pos.Data.Suspend) continue;
        // The tag is the one place where the row keeps its point id; TickedPoses, ActivePoses,
        // CreateSyncer and the indicator click read it back.
        DataGrid.Columns()->GetForceRows(row)->SetTag(pos.Data.ID);
        DataGrid.SetActiveRow(row++);
        // Points start ticked, so an untouched grid synchronises those shown. Loading again sets
        // the ticks anew.
        DataGrid.SelectCol->SetAsBoolean(true);
        DataGrid.NameCol->SetAsString(pos.Data.Name);
        DataGrid.HostCol->SetAsString(pos.Data.Host);
    }
}

// Ticked points 3 and 7 give "{3,7}"; with nothing ticked the text is empty, not "{}".
std::string TvqposSyncForm::ActivePoses() {
    std::string ids;
    for (Integer row = 0; row < DataGrid.RowCount(); ++row) {
        DataGrid.SetActiveRow(row);
        if (!DataGrid.SelectCol->AsBoolean()) continue;
        if (!ids.empty()) ids += ",";
        ids += std::to_string(DataGrid.Columns()->GetRowsTag(row));
    }
    return ids.empty() ? std::string() : "{" + ids + "}";
}

// Takes the user, the date and the ticks as they stand now; later changes on the screen do not
// reach this synchroniser. With no row ticked its active list gets nothing.
std::unique_ptr<TvqposSyncer> TvqposSyncForm::CreateSyncer() {
    auto syncer = std::make_unique<TvqposSyncer>();
    syncer->SetUser(static_cast<Integer>(UserEdit.Data()));
    syncer->SetToDate(ToDateEdit.AsDate());
    for (Integer row = 0; row < DataGrid.RowCount(); ++row) {
        DataGrid.SetActiveRow(row);
        if (DataGrid.SelectCol->AsBoolean())
            syncer->ActiveList().push_back(static_cast<Integer>(DataGrid.Columns()->GetRowsTag(row)));
    }
    return syncer;
}

void TvqposSyncForm::WithSyncer(const std::function<void(TvqposSyncer&)>& vRun) {
    // Held here for the length of vRun, so it is freed on return and also when the action throws.
    // vRun must not keep the reference it is given.
    const std::unique_ptr<TvqposSyncer> syncer = CreateSyncer();
    vRun(*syncer);
}

void TvqposSyncForm::SyncDataClick() {
    // The synchroniser is gone before the session summary opens, and a run that throws skips the
    // summary.
    WithSyncer([](TvqposSyncer& vSyncer) { vSyncer.Execute({csiData}); });
    (void)prmEngines::SeedList()->Execute("VqposSessionSummary", {"ShowEmpty"}, {TValue::From(true)});
}

void TvqposSyncForm::SyncElementsClick() {
    WithSyncer([](TvqposSyncer& vSyncer) { vSyncer.Execute({csiElements}); });
}

void TvqposSyncForm::SyncImagesClick() {
    WithSyncer([](TvqposSyncer& vSyncer) { vSyncer.Execute({csiImages}); });
}

void TvqposSyncForm::SyncAccDeliverClick() {
    WithSyncer([](TvqposSyncer& vSyncer) { vSyncer.Execute({csiDelivers}); });
}

void TvqposSyncForm::ChekDataClick() {
    // Follows SyncDataClick in opening the session summary afterwards, as the elements, images and
    // deliveries actions do not.
    WithSyncer([](TvqposSyncer& vSyncer) { vSyncer.Execute({csiCheck}); });
    (void)prmEngines::SeedList()->Execute("VqposSessionSummary", {"ShowEmpty"}, {TValue::From(true)});
}

void TvqposSyncForm::ClearDataClick() {
    // Asked first, so a refusal builds no synchroniser.
    if (!prmEngines::MsgYes(vqposSync::ClearDataQuestion)) return;
    WithSyncer([](TvqposSyncer& vSyncer) { (void)vSyncer.ClearPoses(); });
}

void TvqposSyncForm::ReportEInvoices(Int64 vTag) {
    // The synchroniser takes the ids without the braces: "3,7".
    std::string poses = vTag == 1 ? ActivePoses() : std::string();
    // Drops the first and the last character: "{3,7}" has length 5, so 3 characters from index 1
    // remain. The length test keeps the subtraction from wrapping round on an empty text.
    if (poses.size() >= 2) poses = poses.substr(1, poses.size() - 2);
    WithSyncer([&](TvqposSyncer& vSyncer) { (void)vSyncer.ReportEInvoices(poses); });
}

void TvqposSyncForm::ShowSummaryClick() {
    // Filled inside the lambda by reference, so the result outlives the synchroniser that made it.
    TvqeSummary summary;
    WithSyncer([&](TvqposSyncer& vSyncer) { summary = vSyncer.Summury(); });
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    (void)vqposSync::ShowSummary(agent->BuildVqePoses(false), std::move(summary));
}

void TvqposSyncForm::ShowSessionSummaryClick() {
    (void)prmEngines::SeedList()->Execute("VqposSessionSummary");
}

void TvqposSyncForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    (void)RegisterToolLink("تزامن", [this](TToolLink*) { SyncDataClick(); });
    (void)RegisterToolLink("استعلام النقاط", [this](TToolLink*) { ShowSummaryClick(); });
    (void)RegisterToolLink("استعلام التزامن", [this](TToolLink*) { ShowSessionSummaryClick(); });
    (void)RegisterToolLabel("");
    (void)RegisterToolLink("تزامن العناصر", [this](TToolLink*) { SyncElementsClick(); });
    (void)RegisterToolLink("تزامن الصور", [this](TToolLink*) { SyncImagesClick(); });
    (void)RegisterToolLink("تصدير زبائن التوصيل", [this](TToolLink*) { SyncAccDeliverClick(); });
    (void)RegisterToolLabel("");
    (void)RegisterToolLabel("الفواتير الالكترونيه");
    (void)RegisterToolLink("تزامن الفواتير", [this](TToolLink*) { ReportEInvoices(0); }, Int64(0));
    (void)RegisterToolLink("تزامن النقاط المحدده", [this](TToolLink*) { ReportEInvoices(1); }, Int64(1));
    // Whatever is registered after this return is for administrators; a link meant for other users
    // has to stand above it.
    if (!vqpsIsAdmin()) return;
    (void)RegisterToolLabel("");
    (void)RegisterToolLabel("صيانه");
    // The key is looked at while the links are being built, so Shift has to be down at that
    // moment, not when a link is clicked.
    if (osDesktop::Desktop().IsKeyDown(cShiftKey))
        (void)RegisterToolLink("فحص", [this](TToolLink*) { ChekDataClick(); });
    (void)RegisterToolLink("تفريغ البيانات", [this](TToolLink*) { ClearDataClick(); });
}

// ---------------------------------------------------------------- the pending summary

TvqeSummaryForm::TvqeSummaryForm() : SummaryGridOwned(rtl::New<TdasSummaryGrid>(true)), SummaryGrid(*SummaryGridOwned) {
    vqeDialogControls::Frame(*this, "vqeSummaryForm", "استعلام النقاط", cSummaryWidth, cSummaryHeight, false);
    SummaryGrid.SetName("SummaryGrid");
    SummaryGrid.SetParent(this);
    SummaryGrid.SetCaption("الملخص");
    SummaryGrid.SetAlign(alClient);
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Transaction() != nullptr)
        vqClasses::FillKeyArray(session->Transaction(), "Accounts", "ElmID", "ElmName", FAccounts, "ElmCode");
    // Without a session or accounts the array is still given an entry 0, which the next two lines
    // write to. It names the row that holds the whole.
    if (FAccounts.empty()) FAccounts.resize(1);
    FAccounts[0].Name = prmLangs::_(vqposSync::AllText);
    FAccounts[0].Code.clear();
    // A starting list; Load replaces it with the one that belongs to the summary.
    if (TdasAgent* agent = dasClasses::dasAgent()) FvqePoses = agent->BuildVqePoses(false);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqeSummaryForm::~TvqeSummaryForm() {
    // The grid is owned by this form's own members and goes before the base form does, so it is
    // detached first.
    BeforeDestruction();
    SummaryGrid.SetParent(nullptr);
}

void TvqeSummaryForm::Load(TVqePoses vPoses, TvqeSummary vSummary) {
    // Points and summary are replaced together, since they are read by the same index, and before
    // BuildLinks, which walks both.
    FvqePoses = std::move(vPoses);
    FSummary = std::move(vSummary);
    // Without this a point number left from an earlier summary could equal the new first one, and
    // SetvqePos would return without filling the grid.
    FvqePos = 0;
    BuildLinks();
}

void TvqeSummaryForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    Integer first = 0;
    // Bounded by both lists, which may differ in length. The position is copied into each link's
    // lambda, so a click does not depend on the loop.
    for (size_t pos = 0; pos < FSummary.size() && pos < FvqePoses.size(); ++pos) {
        if (!FvqePoses[pos].Hit || FSummary[pos].empty()) continue;
        const auto tag = static_cast<Integer>(pos);
        (void)RegisterToolLink(FvqePoses[pos].NameHost() + "{$t-}", [this, tag](TToolLink*) { SetvqePos(tag); },
                               Int64(tag));
        // Keeps the lowest position that got a link; 0 means that none was found yet. With links
        // for 2 and 6 the form opens on 2.
        if (first == 0) first = tag;
    }
    // Building the links again returns to the first point, whichever was shown before.
    if (first != 0) SetvqePos(first);
}

void TvqeSummaryForm::SetvqePos(Integer Value) {
    if (Value == FvqePos) return;
    FvqePos = Value;
    // Position 0 is recorded as no choice, and the rows on the screen stay.
    if (Value != 0) ShowPosSummary(Value);
}

void TvqeSummaryForm::ShowPosSummary(Integer vPos) {
    const prmGrids::TUpdateScope update(SummaryGrid);
    const std::string name =
        vPos >= 0 && static_cast<size_t>(vPos) < FvqePoses.size() ? FvqePoses[vPos].Data.Name : std::string();
    SummaryGrid.SetCaption(rtl::Format("%s [%s]", {prmLangs::_(vqposSync::SummaryText), name}));
    // Emptied before the range test, so an unknown position shows no rows and a caption with an
    // empty name.
    SummaryGrid.Clear();
    if (vPos < 0 || static_cast<size_t>(vPos) >= FSummary.size()) return;
    const TvqePosSummary& summary = FSummary[vPos];
    for (size_t account = 0; account < summary.size(); ++account) {
        if (!summary[account].Hit) continue;
        // The account's index in the summary is also its index in FAccounts; one past the end
        // gives an empty name, yet its amounts are still listed.
        const std::string accountName = account < FAccounts.size() ? FAccounts[account].CodeName() : std::string();
        // Entry 0 holds the amounts of the whole, so the rows below it are parts of it and not to
        // be added to it.
        SummaryGrid.AddSummaryRow(account == 0 ? prmLangs::_(vqposSync::AllText) : accountName, summary[account]);
    }
}

bool vqposSync::ShowSummary(TVqePoses vPoses, TvqeSummary vSummary) {
    TvqeSummaryForm* form = TprmForm::CreateModal<TvqeSummaryForm>();
    // The application owns the form; it is freed however the call ends.
    const std::unique_ptr<TvqeSummaryForm, void (*)(TvqeSummaryForm*)> owned(
        form, [](TvqeSummaryForm* vForm) { Application()->FreeForm(vForm); });
    form->UpdateParams(prmClasses::MakeParams());
    // The data goes in before ShowModal, which does not return until the form is closed.
    form->Load(std::move(vPoses), std::move(vSummary));
    return form->ShowModal() == mrOk;
}
