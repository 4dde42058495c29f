/*
 * Shows sessions in a left-hand grid and, for the one chosen, a summary grid and a bills grid on
 * the right. Parameters arrive in DoParamsChanged, which has LoadSessions run the statement and
 * fill the left grid, tagging each row with its session id. That tag is the link between the
 * sides: a row change or a reload passes it to SetvqeSession, which drops a repeated value and
 * otherwise calls ShowSessionSummary. The figures and bills come from the agent, and the bills
 * grid keeps in each row what OpenBill needs to open the document.
 */
#include "modules/datasync/plugin/VqposSessionSummary.h"

#include "modules/datasync/controls/dasGrids.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <memory>

namespace {

constexpr Integer cSessionsWidth = 980;
constexpr Integer cSessionsHeight = 520;
constexpr Integer cSessionsGridWidth = 240;

// The concrete column type matters only at creation: the grids keep the result as a
// TprmCustomColumn pointer and write cells through that base.
template <class TColumn>
TColumn* vqssColumn(TprmCustomGrid& vGrid, const std::string& vName, const std::string& vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vName, vTitle, vWidth, "");
}

} // namespace

// The left join keeps sessions that have no bill, their "Count" being null. With session 7 holding
// three bills and session 8 none, true gives 8 (null) and then 7 (3), while false gives 7 alone.
std::string VqposSessionSummary::SessionsSQL(bool vShowEmpty) {
    std::string sql = "with \"BillsCTE\" as (select \"CpblSession\", count(*) \"Count\" from \"VqposBills\" group by "
                      "\"CpblSession\")\n"
                      "select *\n"
                      "from \"VqposSessions\"\n"
                      "left join \"BillsCTE\" on \"CpblSession\" = \"CpssID\"\n";
    // Appended between the join and the order clause, so the text before it must end in a line
    // break, as must this piece.
    if (!vShowEmpty) sql += "where \"Count\" is not null\n";
    sql += "order by \"CpssID\" desc";
    return sql;
}

// ---------------------------------------------------------------- grids

TvqposSessionsGrid::TvqposSessionsGrid() {
    SetReadOnly(true);
    SetRowSelect(true);
    SetShowIndicator(false);
    SetAllowResize(false);
}

// The column pointers are null until this has run, and Fill writes through them. Titles are
// translated last, once the columns exist.
void TvqposSessionsGrid::CreateColumns() {
    TdasGrid::CreateColumns();
    ShsIDCol = vqssColumn<TprmIntegerColumn>(*this, "ShsIDCol", "ID", 60);
    ShsDateCol = vqssColumn<TprmDateColumn>(*this, "ShsDateCol", "Date", 100);
    ShsCountCol = vqssColumn<TprmIntegerColumn>(*this, "ShsCountCol", "Count", 60);
    dasGrids::TranslateTitles(*this);
}

// Adds rows from index 0 without clearing, so the caller clears first. An empty result never
// enters the loop and returns -1; so does a vFind of 0, which stands for "no search".
Integer TvqposSessionsGrid::Fill(TkvcSQLCommand& vCommand, const char* vIDField, const char* vDateField, Int64 vFind) {
    const prmGrids::TUpdateScope update(*this);
    Integer found = -1;
    Integer row = 0;
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next()) {
        const Int64 id = kvFields::ReadAsInt64(vCommand.Field(vIDField));
        Columns()->GetForceRows(row)->SetTag(id);
        // The column setters take no row: they write to the active one, so it has to be chosen
        // before the cells are set.
        SetActiveRow(row);
        ShsIDCol->SetAsInteger(static_cast<Integer>(id));
        ShsDateCol->SetAsDateTime(kvFields::ReadAsDateTime(vCommand.Field(vDateField)));
        ShsCountCol->SetAsInteger(kvFields::ReadAsInteger(vCommand.Field("Count")));
        if (vFind != 0 && id == vFind) found = row;
        ++row;
    }
    return found;
}

TvqposSessionBillsGrid::TvqposSessionBillsGrid() {
    SetReadOnly(true);
    SetRowSelect(true);
}

void TvqposSessionBillsGrid::CreateColumns() {
    TdasGrid::CreateColumns();
    BilIDCol = vqssColumn<TprmIntegerColumn>(*this, "BilIDCol", "BilID", 70);
    BilMunimentCol = vqssColumn<TprmStringColumn>(*this, "BilMunimentCol", "BilMuniment", 120);
    BilDateCol = vqssColumn<TprmDateColumn>(*this, "BilDateCol", "BilDate", 90);
    BilWarehouseCol = vqssColumn<TprmStringColumn>(*this, "BilWarehouseCol", "BilWarehouse", 120);
    BilAccountCol = vqssColumn<TprmStringColumn>(*this, "BilAccountCol", "BilAccount", 140);
    BilDealerCol = vqssColumn<TprmStringColumn>(*this, "BilDealerCol", "BilDealer", 120);
    BilBranchCol = vqssColumn<TprmStringColumn>(*this, "BilBranchCol", "BilBranch", 100);
    BilSubAccountCol = vqssColumn<TprmStringColumn>(*this, "BilSubAccountCol", "BilSubAccount", 100);
    dasGrids::TranslateTitles(*this);
    dasGrids::KeepTitlesWhole(*this);
}

// A row outside the grid, a tag of 0 or a missing session opens nothing. Names and values are
// paired by position, seven of each, so a change to one list needs the same change in the other.
void TvqposSessionBillsGrid::OpenBill(Integer vRow) {
    if (vRow < 0 || vRow >= RowCount()) return;
    TprmRow* row = Columns()->GetForceRows(vRow);
    TvqeSession* session = ::vqeSession();
    if (session == nullptr || row->Tag() == 0) return;
    session->RunMuniment(row->Number(), {"ID", "Muniment", "Journal", "RefID", "Serial", "Number", "IsSingle"},
                         {TValue::From(row->Tag()), TValue::From(row->Number()), TValue::From(0), TValue::From(0),
                          TValue::From(0), TValue::From(0), TValue::From(true)});
}

// Replaces the whole content: an empty vBills leaves an empty grid under the new caption, which
// for session 12 ends in "[12]".
void TvqposSessionBillsGrid::Fill(Integer vSession, const TvqeBills& vBills) {
    const prmGrids::TUpdateScope update(*this);
    SetCaption(rtl::Format("%s [%d]", {prmLangs::_(vqposSync::BillsText), vSession}));
    Clear();
    Integer row = 0;
    for (const TvqeBillInfo& bill : vBills) {
        TprmRow* gridRow = Columns()->GetForceRows(row);
        // OpenBill reads this tag and number back as the bill's ID and document kind; the visible
        // cells play no part in opening it.
        gridRow->SetTag(bill.ID);
        gridRow->SetNumber(bill.Muniment);
        SetActiveRow(row++);
        BilIDCol->SetAsInteger(static_cast<Integer>(bill.ID));
        BilMunimentCol->SetAsString(bill.MunName);
        BilDateCol->SetAsDateTime(bill.Date);
        BilWarehouseCol->SetAsString(bill.WhrName);
        BilAccountCol->SetAsString(bill.AccName);
        BilDealerCol->SetAsString(bill.DlrName);
        BilBranchCol->SetAsString(bill.BrnName);
        BilSubAccountCol->SetAsString(bill.SbaName);
    }
}

// A click that carries no row object gets the inherited handling only.
void TvqposSessionBillsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TdasGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject != nullptr) OpenBill(Row);
}

// ---------------------------------------------------------------- the form

TVqposSessionSummaryForm::TVqposSessionSummaryForm()
    : vqeSessionGridOwned(rtl::New<TvqposSessionsGrid>()), vqeSessionGrid(*vqeSessionGridOwned),
      SummaryGridOwned(rtl::New<TdasSummaryGrid>(false, "بنك")), SummaryGrid(*SummaryGridOwned),
      BillsGridOwned(rtl::New<TvqposSessionBillsGrid>()), BillsGrid(*BillsGridOwned) {
    vqeDialogControls::Frame(*this, "VqposSessionSummaryForm", "استعلام النقاط", cSessionsWidth, cSessionsHeight,
                             false);
    SetPosition(poScreenCenter);
    // The three grids belong to unique_ptr members; SetParent places them in the window, and the
    // destructor has to take them out again.
    vqeSessionGrid.SetName("vqeSessionGrid");
    vqeSessionGrid.SetParent(this);
    vqeSessionGrid.SetCaption("العمليات");
    vqeSessionGrid.SetBounds(0, 0, cSessionsGridWidth, cSessionsHeight);
    vqeSessionGrid.SetAnchors(TAnchors{akLeft, akTop, akBottom});
    // The index is checked because a change may report no valid row, and the tag of such a row
    // can't be read.
    vqeSessionGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer vNew) {
        if (vNew >= 0 && vNew < vqeSessionGrid.RowCount())
            SetvqeSession(static_cast<Integer>(vqeSessionGrid.Columns()->GetRowsTag(vNew)));
    };
    // 980 - 240 - 8 = 732 wide. The right-hand grids are 520 / 2 - 4 = 256 high each, the lower
    // one starting at 264, which leaves a gap of 8 between them.
    const Integer right = cSessionsWidth - cSessionsGridWidth - 8;
    SummaryGrid.SetName("SummaryGrid");
    SummaryGrid.SetParent(this);
    SummaryGrid.SetCaption("الملخص");
    SummaryGrid.SetBounds(cSessionsGridWidth + 8, 0, right, cSessionsHeight / 2 - 4);
    SummaryGrid.SetAnchors(TAnchors{akLeft, akTop, akRight});
    BillsGrid.SetName("BillsGrid");
    BillsGrid.SetParent(this);
    BillsGrid.SetCaption("الفواتير");
    BillsGrid.SetBounds(cSessionsGridWidth + 8, cSessionsHeight / 2 + 4, right, cSessionsHeight / 2 - 4);
    BillsGrid.SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    if (TdasAgent* agent = dasClasses::dasAgent()) FvqePoses = agent->BuildVqePoses(false);
    // Entry 0 is given the "all" text below, so the list needs at least one entry even without an
    // agent.
    if (FvqePoses.empty()) FvqePoses.resize(1);
    FvqePoses[0].Data.Name = prmLangs::_(vqposSync::AllText);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Members are destroyed before the base form, so the grids leave it here, while they still exist.
// The handler goes first, because it captures this and a row change during the teardown would call
// back into the form.
TVqposSessionSummaryForm::~TVqposSessionSummaryForm() {
    BeforeDestruction();
    vqeSessionGrid.OnRowChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&vqeSessionGrid, &SummaryGrid, &BillsGrid})
        control->SetParent(nullptr);
}

void TVqposSessionSummaryForm::DoParamsChanged() {
    TdasForm::DoParamsChanged();
    // Both values are stored before LoadSessions, which reads them from the fields.
    FID = static_cast<Integer>(prmClasses::ParamAsInteger(Params()->ItemOfName("ID")));
    FShowEmpty = prmClasses::ParamAsBoolean(Params()->ItemOfName("ShowEmpty"));
    LoadSessions();
}

void TVqposSessionSummaryForm::LoadSessions() {
    Integer found = -1;
    {
        // The inner block ends the update scope before a current row is chosen.
        const prmGrids::TUpdateScope update(vqeSessionGrid);
        vqeSessionGrid.Clear();
        TvqeSession* session = ::vqeSession();
        if (session == nullptr || session->Transaction() == nullptr) return;
        std::unique_ptr<TkvcSQLCommand> command =
            session->Transaction()->CreateCommand(VqposSessionSummary::SessionsSQL(FShowEmpty));
        found = vqeSessionGrid.Fill(*command, "CpssID", "CpssCreateDate", FID);
    }
    if (vqeSessionGrid.RowCount() == 0) return;
    // This may already reach SetvqeSession through OnRowChanged. The direct call after it covers a
    // current row that did not change, and a second call with the same id returns at once.
    vqeSessionGrid.SetCurRow(found >= 0 ? found : 0);
    SetvqeSession(static_cast<Integer>(vqeSessionGrid.Columns()->GetRowsTag(vqeSessionGrid.CurRow())));
}

void TVqposSessionSummaryForm::SetvqeSession(Integer Value) {
    if (Value == FvqeSession) return;
    // Stored before anything is shown, so a nested call with the same id stops at the comparison.
    // An id of 0 is remembered but shows nothing.
    FvqeSession = Value;
    if (Value != 0) ShowSessionSummary(Value);
}

void TVqposSessionSummaryForm::ShowSessionSummary(Integer vID) {
    ++FShownCount;
    TdasAgent* agent = dasClasses::dasAgent();
    {
        const prmGrids::TUpdateScope update(SummaryGrid);
        SummaryGrid.SetCaption(rtl::Format("%s [%d]", {prmLangs::_(vqposSync::SummaryText), vID}));
        SummaryGrid.Clear();
        if (agent != nullptr) {
            const TvqePosSummary summary = agent->VqposSessionSummary(vID);
            for (size_t pos = 0; pos < summary.size(); ++pos) {
                // Skipped entries still advance pos, which keeps names aligned with FvqePoses:
                // hits at 0 and 2 give two rows, named by entries 0 and 2. A position past the
                // list gets an empty name.
                if (!summary[pos].Hit) continue;
                const std::string name = pos < FvqePoses.size() ? FvqePoses[pos].Data.Name : std::string();
                SummaryGrid.AddSummaryRow(name, summary[pos]);
            }
        }
    }
    // Without an agent an empty list is passed, so the bills of the session shown before do not
    // stay under the new one.
    BillsGrid.Fill(vID, agent != nullptr ? agent->VqposSessionBills(vID) : TvqeBills());
}
