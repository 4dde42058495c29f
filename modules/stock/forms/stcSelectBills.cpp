/*
 * Lets the user pick a bill from a searchable list and returns its id and kind. The selection
 * functions pack account, warehouse and kinds into named parameters, and the form keeps these and
 * rebuilds its filter from them on every reload. SelectBillsRows turns the filter into one
 * parameterised query, and Reload copies the rows into the grid with id and kind attached to each.
 * Load must run before the dialog is shown, and Chosen reads the current row after it closes with
 * OK. InstallSelectBillsDialogs offers the pickers to other forms as hooks.
 */
#include "modules/stock/forms/stcSelectBills.h"

#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/controls/stcPickKeys.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGridsKeys.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>
#include <string>
#include <vector>

using prmLangs::_;

namespace {

constexpr Integer cSlbWidth = 820;
constexpr Integer cSlbHeight = 460;

// "{1,2,3}" for a bound integer array.
std::string slbIntArray(const std::vector<Integer>& vItems) {
    std::string text = "{";
    for (const Integer item : vItems) {
        // Anything longer than the opening brace means that an item has already been written. An
        // empty list gives "{}", but the query binds this array just when there are kinds.
        if (text.size() > 1) text += ",";
        text += std::to_string(item);
    }
    return text + "}";
}

std::vector<Integer> slbSplitKinds(const std::string& vText) {
    std::vector<Integer> kinds;
    size_t start = 0;
    while (start <= vText.size()) {
        // When no comma is left, find returns npos and min turns it into the text's length, so the
        // last piece is read like the others. For "3, 7" the pieces end at 1 and 4, and start then
        // becomes 5, which ends the loop.
        const size_t comma = std::min(vText.find(',', start), vText.size());
        const Integer kind = rtl::StrToIntDef(rtl::Trim(vText.substr(start, comma - start)), 0);
        // Pieces that are empty, not numeric or 0 are dropped: "3,,x,7" gives 3 and 7, and an
        // empty text gives no kinds.
        if (kind != 0) kinds.push_back(kind);
        start = comma + 1;
    }
    return kinds;
}

std::string slbParamText(const IMiscParams* vParams, std::string_view vName) {
    if (vParams == nullptr) return {};
    const IParamItem* item = vParams->ItemOfName(vName);
    return item != nullptr ? item->GetAsString() : std::string();
}

Integer slbParamInteger(const IMiscParams* vParams, std::string_view vName) {
    if (vParams == nullptr) return 0;
    const IParamItem* item = vParams->ItemOfName(vName);
    // A missing parameter and an empty one both read as 0, which the filter takes as no
    // restriction.
    return item != nullptr && !item->GetIsEmpty() ? item->GetAsInteger() : 0;
}

// The counterpart of TSelectBillsFilter::FromParams: the three names and the comma-separated kinds
// must match what is read there. Kinds 3 and 7 are stored as "3,7".
std::shared_ptr<IMiscParams> slbParams(Integer vAccount, Integer vWarehouse, const std::vector<Integer>& vKinds) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Account")->SetAsInteger(vAccount);
    params->GetParam("Warehouse")->SetAsInteger(vWarehouse);
    std::string kinds;
    for (const Integer kind : vKinds)
        kinds += (kinds.empty() ? "" : ",") + std::to_string(kind);
    params->GetParam("Muniments")->SetAsString(kinds);
    return params;
}

} // namespace

namespace stcSelectBills {

TSelectBillsFilter TSelectBillsFilter::FromParams(const IMiscParams* vParams) {
    // The search text is not among the parameters; Reload adds it from the filter edit afterwards.
    TSelectBillsFilter filter;
    filter.Account = slbParamInteger(vParams, "Account");
    filter.Warehouse = slbParamInteger(vParams, "Warehouse");
    filter.Muniments = slbSplitKinds(slbParamText(vParams, "Muniments"));
    return filter;
}

std::vector<TSelectBillsRow> SelectBillsRows(TkvcSQLTransaction& vTransaction, const TSelectBillsFilter& vFilter) {
    std::vector<TSelectBillsRow> rows;
    // Reload asks the same question, but testing it here gives any direct caller an empty result
    // without a query.
    if (!vFilter.Lists()) return rows;
    const bool kinds = !vFilter.Muniments.empty();
    // The lines' summary per bill, restricted as the bills are.
    std::string cte = "with \"BtmCTE\" as (\r\n  select \"BtmMaster\", count(*) \"ElmCount\", string_agg('[' || "
                      "coalesce(ee.\"ElmName\", '') || ']', '' order by \"BtmNumber\") \"Elements\"\r\n"
                      "  from \"BilItems\"\r\n"
                      "  left join \"Muniments\" mm on mm.\"MunID\" = \"BtmMuniment\"\r\n"
                      "  left join \"viewMatElements\" ee on ee.\"ElmID\" = \"BtmElement\"\r\n  where true";
    // Starting from a condition that is always true lets each restriction below add itself with
    // "and", whichever of them come first.
    std::string where = "where true";
    // Account and kinds are also tested on the lines, so ElmCount and Elements cover just the
    // lines that carry them. Warehouse and search text act on the bills alone; a summary whose
    // bill they exclude finds no partner in the join and drops out.
    if (vFilter.Account != 0) {
        cte += " and \"BtmAccount\" = ?Account";
        where += " and b.\"BilAccount\" = ?Account";
    }
    if (vFilter.Warehouse != 0) where += " and b.\"BilWarehouse\" = ?Warehouse";
    // The kinds travel as one text parameter that the database casts to an integer array, so the
    // statement stays the same for any number of kinds.
    if (kinds) {
        cte += " and \"BtmMuniment\" = any(cast(?Kinds as integer[]))";
        where += " and b.\"BilMuniment\" = any(cast(?Kinds as integer[]))";
    }
    // The filter text is a bound value: it is never part of the statement.
    if (!vFilter.Text.empty())
        where += " and strpos(concat_ws(' ', b.\"BilID\", a.\"ElmName\", b.\"BilNote\", b.\"BilDoc\", "
                 "j.\"JurMunNumber\"), ?Filter) > 0";
    cte += "\r\n  group by \"BtmMaster\")\r\n";
    // The left joins keep a bill that has no lines, account or journal. Ordering by id after date
    // gives bills of the same date a fixed order, and the list is cut at 9999 rows.
    const std::string sql =
        cte +
        "select b.\"BilID\", b.\"BilMuniment\", b.\"BilNote\", b.\"BilDoc\", b.\"BilDate\", m.\"MunName\", "
        "j.\"JurMunNumber\", a.\"ElmName\", c.\"ElmCount\", c.\"Elements\"\r\n"
        "from \"viewBills\" b\r\n"
        "left join \"Muniments\" m on m.\"MunID\" = b.\"BilMuniment\"\r\n"
        "left join \"Accounts\" a on a.\"ElmID\" = b.\"BilAccount\"\r\n"
        "left join \"Journals\" j on j.\"JurID\" = b.\"BilJournal\"\r\n"
        "left join \"BtmCTE\" c on c.\"BtmMaster\" = b.\"BilID\"\r\n" +
        where + "\r\norder by b.\"BilDate\", b.\"BilID\"\r\nlimit 9999";
    prmDBSQLHelper::Reading(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
        // Each parameter is bound under the same condition that put its placeholder into the
        // statement. A new restriction has to be added in both places.
        if (vFilter.Account != 0) kvFields::WriteAsInteger(command->Param("Account"), vFilter.Account);
        if (vFilter.Warehouse != 0) kvFields::WriteAsInteger(command->Param("Warehouse"), vFilter.Warehouse);
        if (kinds) kvFields::WriteAsString(command->Param("Kinds"), slbIntArray(vFilter.Muniments));
        // strpos looks for this text as it stands, so % and _ are ordinary characters. concat_ws
        // skips nulls, so a bill without a note or document can still be found by its id.
        if (!vFilter.Text.empty()) kvFields::WriteAsString(command->Param("Filter"), vFilter.Text);
        // Execute moves to the first row, Next to the following ones; an empty result never enters
        // the body.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const auto text = [&](std::string_view vName) { return kvFields::ReadAsString(command->Field(vName)); };
            TSelectBillsRow row;
            row.ID = kvFields::ReadAsForeign(command->Field("BilID"));
            row.Muniment = kvFields::ReadAsInteger(command->Field("BilMuniment"));
            row.MunName = text("MunName");
            row.MunNumber = text("JurMunNumber");
            row.AccName = text("ElmName");
            row.Date = kvFields::ReadAsDateTime(command->Field("BilDate"));
            row.Doc = text("BilDoc");
            row.Note = text("BilNote");
            row.Count = kvFields::ReadAsInteger(command->Field("ElmCount"));
            row.Elements = text("Elements");
            rows.push_back(std::move(row));
        }
    });
    return rows;
}

bool DoSelectBill(const std::shared_ptr<IMiscParams>& vParams, Int64& vID, Integer& vKind) {
    auto* form = TprmForm::CreateModal<TstcSelectBillsForm>();
    form->LoadDefaults(false);
    // Fills the list before the dialog is shown.
    form->Load(vParams);
    if (form->ShowModal() != mrOk) return false;
    // Chosen may write its outputs and still return false, so it works on locals and the caller's
    // variables change just on success.
    Int64 id = 0;
    Integer kind = 0;
    // OK does not guarantee a row: with an empty list the dialog can still be accepted, and that
    // counts as no choice.
    if (!form->Chosen(id, kind)) return false;
    vID = id;
    vKind = kind;
    return true;
}

Int64 DoSelectBill(const std::shared_ptr<IMiscParams>& vParams) {
    Int64 id = 0;
    Integer kind = 0;
    // Returning 0 for "nothing chosen" is unambiguous, because Chosen refuses a row whose id is 0.
    return DoSelectBill(vParams, id, kind) ? id : 0;
}

bool DoSelectAccBill(Integer vAccount, Int64& vID, Integer& vKind) {
    // An account of 0 means no restriction to the filter, so it is stopped here instead of opening
    // a list that is not limited to one account.
    if (vAccount == 0) return false;
    return DoSelectBill(slbParams(vAccount, 0, {}), vID, vKind);
}

Int64 DoSelectAccBill(Integer vAccount) {
    Int64 id = 0;
    Integer kind = 0;
    return DoSelectAccBill(vAccount, id, kind) ? id : 0;
}

Int64 DoSelectMunBill(const std::vector<Integer>& vKinds, Integer vWarehouse) {
    // An empty list of kinds would lift the kind restriction in the same way.
    if (vKinds.empty()) return 0;
    return DoSelectBill(slbParams(0, vWarehouse, vKinds));
}

Int64 DoSelectMunBill(Integer vKind) {
    // Naming the vector type selects the overload that takes several kinds.
    return DoSelectMunBill(std::vector<Integer>{vKind}, 0);
}

Int64 DoSelectMunBill(const std::string& vGuid) {
    if (vGuid.empty()) return 0;
    TvqeSession* session = vqeSession();
    if (session == nullptr) return 0;
    std::vector<Integer> kinds;
    // One guid can stand for several kinds, and the dialog then lists bills of all of them. If
    // none is found, the call below returns 0 without opening it.
    const TArrList<Integer> found = session->Muniments().EnumGuid(vGuid);
    for (Int64 i = 0; i < found.FCount; ++i)
        kinds.push_back(found.FList[static_cast<size_t>(i)]);
    return DoSelectMunBill(kinds, 0);
}

void InstallSelectBillsDialogs() {
    stcDBForms::TFormDialogs& dialogs = stcDBForms::Dialogs();
    // The Integer argument picks the overload for a single kind.
    dialogs.SelectBill = [](Integer Kind) { return DoSelectMunBill(Kind); };
    dialogs.SelectAccBill = [](Integer Account, Int64& ID, Integer& Kind) {
        return DoSelectAccBill(Account, ID, Kind);
    };
}

} // namespace stcSelectBills

// ============================================================================
// The dialog
// ============================================================================

void TstcSelectBillsGrid::DblClick() {
    TprmGrid::DblClick();
    // The hook is optional and is cleared by the form's destructor, so it is tested before the
    // call.
    if (OnDblClick) OnDblClick();
}

TstcSelectBillsForm::TstcSelectBillsForm() {
    SetName("stcSelectBillsForm");
    SetCaption(_(std::string(stcSelectBills::Caption)));
    SetPosition(poScreenCenter);
    SetClientSize(cSlbWidth, cSlbHeight);
    SetBiDiMode(bdRightToLeft);
    // Gives the form the keys ahead of the focused control, so PreviewKeyDown can work the grid
    // while the user types in the filter.
    SetKeyPreview(true);

    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(60);
    FilterEdit.SetLabelText(_("تصفيه"));
    FilterEdit.SetBounds(8, 8, cSlbWidth - 16, 24);
    // Every change of the text runs the query again with the parameters that Load stored.
    FilterEdit.OnChange = [this] { Reload(); };

    FGrid = rtl::New<TstcSelectBillsGrid>();
    TstcSelectBillsGrid& grid = *FGrid;
    grid.SetName("AccBillsGrid");
    grid.SetParent(this);
    grid.SetBounds(8, 40, cSlbWidth - 16, cSlbHeight - 48);
    grid.SetReadOnly(true);
    grid.SetSolid(true);
    grid.SetRowSelect(true);
    grid.SetTabStop(false);
    // A double click on an empty grid must not close the dialog as if a bill had been picked.
    grid.OnDblClick = [this] {
        if (FGrid->RowCount() > 0) SetModalResult(mrOk);
    };
    // T is deduced from the member passed in, so the member's declared type decides which column
    // class is created. The form keeps plain pointers to columns created for the grid, so they
    // must not be used once the grid is gone.
    const auto column = [&]<class T>(T*& vColumn, const char* vName, const char* vTitle, Integer vWidth) {
        vColumn = TprmCustomColumn::AutoCreate<T>(&grid, vName, _(vTitle), vWidth, "");
        vColumn->SetReadOnly(true);
    };
    column(IDCol, "IDCol", "المتسلسل", 96);
    column(MunCol, "MunCol", "Mun", 120);
    column(MunNumberCol, "MunNumberCol", "MunNumber", 70);
    column(AccountCol, "AccountCol", "الحساب", 160);
    column(DateCol, "DateCol", "Date", 80);
    column(DocCol, "DocCol", "Doc", 80);
    column(NoteCol, "NoteCol", "Note", 134);
    column(CountCol, "CountCol", "Count", 50);
    column(ElementsCol, "ElementsCol", "Elements", 200);
    // Reload still fills this column; it is just not shown at first.
    ElementsCol->SetVisible(false);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TstcSelectBillsForm::~TstcSelectBillsForm() {
    BeforeDestruction();
    // Cleared first, because a change event during teardown would start Reload on a grid that is
    // going away.
    FilterEdit.OnChange = nullptr;
    FilterEdit.SetParent(nullptr);
    // The grid is held by FGrid, unlike the filter edit, which is a member. It loses its handler
    // and its parent before it is released, so the form is not left with a dead child.
    if (FGrid != nullptr) {
        FGrid->OnDblClick = nullptr;
        FGrid->SetParent(nullptr);
    }
    FGrid.reset();
}

void TstcSelectBillsForm::Load(const std::shared_ptr<IMiscParams>& vParams) {
    // Kept for the life of the form, since each filter change rebuilds the filter from it. A null
    // pointer is tolerated: the parameter helpers then return empty values.
    FParams = vParams;
    Reload();
}

void TstcSelectBillsForm::Reload() {
    stcSelectBills::TSelectBillsFilter filter = stcSelectBills::TSelectBillsFilter::FromParams(FParams.get());
    filter.Text = FilterEdit.Text();
    // With a fixed account, repeating its name in every row would tell the user nothing.
    AccountCol->SetVisible(filter.Account == 0);
    TstcSelectBillsGrid& grid = *FGrid;
    // Covers the rest of the method, including the early return, because the scope object ends
    // with it.
    const prmGrids::TUpdateScope update(grid);
    grid.Clear();
    // Puts the position ahead of the first row, so that ActivateNextRow fills the grid from the
    // top.
    grid.SetActiveRow(-1);
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    // Tested after the grid is cleared, so rows from an earlier search do not remain when nothing
    // can be listed.
    if (transaction == nullptr || !filter.Lists()) return;
    std::vector<stcSelectBills::TSelectBillsRow> rows;
    prmClasses::LogTick("Loading Bills", [&] { rows = stcSelectBills::SelectBillsRows(*transaction, filter); });
    for (const stcSelectBills::TSelectBillsRow& row : rows) {
        grid.ActivateNextRow();
        // Id and kind are attached to the row itself. Chosen reads them from there, so the visible
        // cells can change their format without affecting the result.
        grid.Columns()->SetActiveTag(row.ID);
        grid.Columns()->SetActiveNumber(row.Muniment);
        IDCol->SetAsString(std::to_string(row.ID));
        MunCol->SetAsString(row.MunName);
        MunNumberCol->SetAsString(row.MunNumber);
        AccountCol->SetAsString(row.AccName);
        DateCol->SetAsDateTime(row.Date);
        DocCol->SetAsString(row.Doc);
        NoteCol->SetAsString(row.Note);
        CountCol->SetAsInteger(row.Count);
        ElementsCol->SetAsString(row.Elements);
    }
}

bool TstcSelectBillsForm::Chosen(Int64& vID, Integer& vKind) {
    TstcSelectBillsGrid& grid = *FGrid;
    // The current row can be -1 or lie outside the grid after a reload, so both ends are checked
    // before the row is read.
    if (grid.RowCount() == 0 || grid.CurRow() < 0 || grid.CurRow() >= grid.RowCount()) return false;
    vID = grid.Columns()->GetRowsTag(grid.CurRow());
    vKind = grid.Columns()->GetRowsNumber(grid.CurRow());
    return vID != 0;
}

bool TstcSelectBillsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // The picker sees the key first; the base class gets it just when the picker did not use it.
    return stcPickKeys::PickerKeyDown(*this, *FGrid, Key) || TstcForm::PreviewKeyDown(Key, Shift);
}
