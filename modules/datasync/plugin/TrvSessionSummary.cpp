/*
 * Shows the import sessions beside the summary and bills of the chosen one. DoParamsUpdated stores
 * the parameters and calls LoadSessions, which fills the session grid and picks a row. That choice
 * and later row changes both go through SettrvSession, which ignores the session already shown and
 * otherwise has ShowSessionSummary refill the other two grids from the agent.
 */
#include "modules/datasync/plugin/TrvSessionSummary.h"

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

#include <initializer_list>
#include <memory>

namespace {

constexpr Integer cTrvSessionsWidth = 980;
constexpr Integer cTrvSessionsHeight = 520;
constexpr Integer cTrvToolsWidth = 240;

} // namespace

// A session without bills has no group in the CTE, so the left join gives it a null "Count", not
// 0. With sessions 5, 6 and 7 and bills only in 5 and 7, the list is 7, 5, or 7, 6, 5 when
// vShowEmpty is set.
std::string TrvSessionSummary::SessionsSQL(bool vShowEmpty) {
    std::string sql = "with \"BillsCTE\" as (select \"ShbSession\", count(*) \"Count\" from \"TrvBills\" group by "
                      "\"ShbSession\")\n"
                      "select *\n"
                      "from \"TrvSessions\"\n"
                      "left join \"BillsCTE\" on \"ShbSession\" = \"ShsID\"\n";
    if (!vShowEmpty) sql += "where \"Count\" is not null\n";
    sql += "order by \"ShsID\" desc";
    return sql;
}

// Each grid reference is bound to the object its owning pointer has just received, so the pointer
// must stay declared before the reference in the class.
TtrvSessionSummaryForm::TtrvSessionSummaryForm()
    : trvSessionGridOwned(rtl::New<TvqposSessionsGrid>()), trvSessionGrid(*trvSessionGridOwned),
      SummaryGridOwned(rtl::New<TdasSummaryGrid>(false)), SummaryGrid(*SummaryGridOwned),
      BillsGridOwned(rtl::New<TvqposSessionBillsGrid>()), BillsGrid(*BillsGridOwned) {
    vqeDialogControls::Frame(*this, "trvSessionSummaryForm", "استعلام النقاط", cTrvSessionsWidth, cTrvSessionsHeight,
                             false);
    SetPosition(poScreenCenter);
    // The sessions and the close button docked on the right, in "أدوات".
    ToolsPanel.SetName("ToolsPanel");
    ToolsPanel.SetParent(this);
    ToolsPanel.SetCaption("أدوات");
    ToolsPanel.SetBounds(cTrvSessionsWidth - cTrvToolsWidth, 0, cTrvToolsWidth, cTrvSessionsHeight);
    ToolsPanel.SetAlign(alRight);
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetParent(&ToolsPanel);
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetBounds(0, cTrvSessionsHeight - 30, cTrvToolsWidth, 30);
    CloseBtn.SetAlign(alBottom);
    CloseBtn.SetModalResult(mrOk);
    trvSessionGrid.SetName("trvSessionGrid");
    trvSessionGrid.SetParent(&ToolsPanel);
    trvSessionGrid.SetCaption("العمليات");
    trvSessionGrid.SetAlign(alClient);
    // The new row can lie outside the list, for instance when there is no current row, so it is
    // checked before its tag is read. The tag holds the session's id.
    trvSessionGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer vNew) {
        if (vNew >= 0 && vNew < trvSessionGrid.RowCount())
            SettrvSession(static_cast<Integer>(trvSessionGrid.Columns()->GetRowsTag(vNew)));
    };
    // The tools panel leaves 980 - 240 = 740 for the left side. The summary takes 520 / 2 - 4 =
    // 256 of the height and the bills the rest.
    const Integer width = cTrvSessionsWidth - cTrvToolsWidth;
    SummaryGrid.SetName("SummaryGrid");
    SummaryGrid.SetParent(this);
    SummaryGrid.SetCaption("الملخص");
    SummaryGrid.SetBounds(0, 0, width, cTrvSessionsHeight / 2 - 4);
    SummaryGrid.SetAlign(alTop);
    if (SummaryGrid.BankCol != nullptr) SummaryGrid.BankCol->SetVisible(false);
    BillsGrid.SetName("BillsGrid");
    BillsGrid.SetParent(this);
    BillsGrid.SetCaption("الفواتير");
    BillsGrid.SetAlign(alClient);
    if (TdasAgent* agent = dasClasses::dasAgent()) FtrvPoses = agent->BuildtrvPoses();
    // Entry 0 must exist even without an agent or points, because it is given the name for all
    // points here.
    if (FtrvPoses.empty()) FtrvPoses.resize(1);
    FtrvPoses[0].Data.Name = prmLangs::_(vqposSync::AllText);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtrvSessionSummaryForm::~TtrvSessionSummaryForm() {
    BeforeDestruction();
    // The handler captures this, so it is cleared before the grids are detached and no row change
    // can reach a form being destroyed.
    trvSessionGrid.OnRowChanged = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&trvSessionGrid, &CloseBtn, &ToolsPanel, &SummaryGrid, &BillsGrid})
        control->SetParent(nullptr);
}

void TtrvSessionSummaryForm::DoParamsUpdated() {
    TdasForm::DoParamsUpdated();
    // Read only, one row at a time, without footers (also over the defaults loaded).
    for (TprmCustomGrid* grid : std::initializer_list<TprmCustomGrid*>{&trvSessionGrid, &SummaryGrid, &BillsGrid})
        grid->SetShowFooter(false);
    FID = static_cast<Integer>(prmClasses::ParamAsInteger(Params()->ItemOfName("ID")));
    FShowEmpty = prmClasses::ParamAsBoolean(Params()->ItemOfName("ShowEmpty"));
    // Both parameters must be stored first: FID chooses the row and FShowEmpty the statement.
    LoadSessions();
}

void TtrvSessionSummaryForm::LoadSessions() {
    Integer found = -1;
    {
        const prmGrids::TUpdateScope update(trvSessionGrid);
        trvSessionGrid.Clear();
        TvqeSession* session = ::vqeSession();
        // Without a session or transaction the list stays empty and no row is chosen.
        if (session == nullptr || session->Transaction() == nullptr) return;
        std::unique_ptr<TkvcSQLCommand> command =
            session->Transaction()->CreateCommand(TrvSessionSummary::SessionsSQL(FShowEmpty));
        found = trvSessionGrid.Fill(*command, "ShsID", "ShsCreateDate", FID);
    }
    if (trvSessionGrid.RowCount() == 0) return;
    // Setting the row may already run OnRowChanged, but need not if that row was current. The
    // explicit call below covers this, and SettrvSession drops the repeat. A negative found means
    // that FID is not in the list.
    trvSessionGrid.SetCurRow(found >= 0 ? found : 0);
    SettrvSession(static_cast<Integer>(trvSessionGrid.Columns()->GetRowsTag(trvSessionGrid.CurRow())));
}

// The value is kept before the grids are filled, so a repeated call for it returns at once. 0 is
// remembered but fills nothing.
void TtrvSessionSummaryForm::SettrvSession(Integer Value) {
    if (Value == FtrvSession) return;
    FtrvSession = Value;
    if (Value != 0) ShowSessionSummary(Value);
}

void TtrvSessionSummaryForm::ShowSessionSummary(Integer vID) {
    ++FShownCount;
    TdasAgent* agent = dasClasses::dasAgent();
    {
        const prmGrids::TUpdateScope update(SummaryGrid);
        SummaryGrid.SetCaption(rtl::Format("%s [%d]", {prmLangs::_(vqposSync::SummaryText), vID}));
        SummaryGrid.Clear();
        if (agent != nullptr) {
            // The summary and FtrvPoses are matched by position, entry 0 being all points. Entries
            // without Hit are left out, and one beyond the known points gets an empty name: with 3
            // names, entry 3 has none.
            const TtrvPosSummary summary = agent->trvSessionSummary(vID);
            for (size_t pos = 0; pos < summary.size(); ++pos) {
                if (!summary[pos].Hit) continue;
                const std::string name = pos < FtrvPoses.size() ? FtrvPoses[pos].Data.Name : std::string();
                SummaryGrid.AddSummaryRow(name, summary[pos]);
            }
        }
    }
    // Without an agent an empty list is passed, so the bills are still refilled for the new
    // session.
    BillsGrid.Fill(vID, agent != nullptr ? agent->trvSessionBills(vID) : TvqeBills());
}
