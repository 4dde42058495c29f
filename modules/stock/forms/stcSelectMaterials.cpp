/*
 * Fills a grid with the materials that match four filter edits and turns the ticked rows into an
 * array indexed by material id. Reload reads the edits, runs SelectMaterialsRows and stores each
 * id as its row's tag; Save later reads that tag to find the array entry. Every change of an edit
 * calls Reload, which starts all rows unticked, so an answer covers only the rows listed last. The
 * modal entry fills the list, shows the form and calls Save only on OK; the id list and the
 * installed hook both build on it.
 */
#include "modules/stock/forms/stcSelectMaterials.h"

#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/forms/stcDBForms.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <string>
#include <vector>

using prmLangs::_;

namespace {

constexpr Integer cSmtWidth = 640;
// An 8 margin and two edit rows of 30 put the grid at 68.
constexpr Integer cSmtGridTop = 8 + 2 * 30;
constexpr Integer cSmtGridHeight = 380;
// Two equal columns between three margins of 8: (640 - 24) / 2 = 308.
constexpr Integer cSmtColumn = (cSmtWidth - 3 * 8) / 2;

// The words as a bound text array of like patterns, each matching itself.
std::string smtWordArray(const std::string& vText) {
    // Builds an array literal: the words a and b give {"a","b"}, and no words give {}.
    std::string words = "{";
    for (const std::string& word : prmDBSQLHelper::SplitWords(vText)) {
        // The opening brace alone has size 1, so the first word gets no comma.
        if (words.size() > 1) words += ",";
        words += '"';
        for (const char c : prmDBSQLHelper::EscapeLike(word)) {
            // A second escape, for the array literal, on top of the one for like. The pattern \%
            // is written as \\%, the array parser turns it back into \%, and like then matches a
            // plain percent sign. A quote left bare would end the element early.
            if (c == '"' || c == '\\') words += '\\';
            words += c;
        }
        words += '"';
    }
    return words + "}";
}

// Places an edit in a grid of two columns and two rows, both counted from 0: column 1, row 1 lands
// at left 324, top 38 and ends at 632.
template <class TControl>
void smtPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
              Integer vRow) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(90);
    vControl.SetLabelText(_(vLabel));
    vControl.SetBounds(8 + vColumn * (cSmtColumn + 8), 8 + vRow * 30, cSmtColumn, 24);
}

} // namespace

namespace stcSelectMaterials {

// Conditions are added only for the filters in use. The same two tests, on ids and words, decide
// both the SQL text and the bound values, so they must change together.
std::vector<TSelectMaterialsRow> SelectMaterialsRows(TkvcSQLTransaction& vTransaction,
                                                     const TSelectMaterialsFilter& vFilter) {
    std::vector<TSelectMaterialsRow> rows;
    // An array in text form, cast in the query. Empty text adds no condition, so the list is then
    // not limited by id.
    const std::string ids = stcClasses::MatArrayAgg(vFilter.Book, vFilter.Category, vFilter.Group);
    // Tests the split words and not the text, so a text that yields no words does not filter.
    const bool words = !prmDBSQLHelper::SplitWords(vFilter.Text).empty();
    // A null book flag counts as not a book, and the left join keeps materials that have no row in
    // the view.
    std::string sql = "select m.\"ElmID\", m.\"ElmName\", m.\"ElmCode\", d.\"ElmdPntName\"\r\n"
                      "from \"Materials\" m\r\nleft join \"viewElmdData\" d on d.\"ElmdID\" = m.\"ElmID\"\r\n"
                      "where coalesce(m.\"ElmIsBook\", false) = false";
    if (!ids.empty()) sql += " and m.\"ElmID\" = any(cast(?IDs as integer[]))";
    // Every word must occur in the search text.
    if (words)
        sql += " and not exists (select 1 from unnest(cast(?Words as text[])) w where coalesce(d.\"ElmdData\", '') "
               "not like '%' || fnlower(w) || '%' escape '\\')";
    // The id comes last to settle the order of materials with equal code and name.
    sql += "\r\norder by m.\"ElmCode\", m.\"ElmName\", m.\"ElmID\"";
    prmDBSQLHelper::Reading(vTransaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
        if (!ids.empty()) kvFields::WriteAsString(command->Param("IDs"), ids);
        if (words) kvFields::WriteAsString(command->Param("Words"), smtWordArray(vFilter.Text));
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            TSelectMaterialsRow row;
            row.ID = kvFields::ReadAsInteger(command->Field("ElmID"));
            row.Name = prmStrings::MergeCode(kvFields::ReadAsString(command->Field("ElmCode")),
                                             kvFields::ReadAsString(command->Field("ElmName")));
            row.Parent = kvFields::ReadAsString(command->Field("ElmdPntName"));
            rows.push_back(std::move(row));
        }
    });
    return rows;
}

bool DoSelectMaterials(TKeyArray& vArr) {
    auto* form = TprmForm::CreateModal<TstcSelectMaterialsForm>();
    // The constructor loads no rows; this first call fills the grid before the dialog opens.
    form->Reload();
    form->LoadDefaults(false);
    if (form->ShowModal() != mrOk) {
        vArr.clear();
        return false;
    }
    form->Save(vArr);
    return true;
}

// The array index is the id, so walking it upwards gives sorted ids: Hit set at entries 4 and 9
// returns 4, 9.
std::vector<Integer> DoSelectMaterials() {
    TKeyArray arr;
    std::vector<Integer> ids;
    if (!DoSelectMaterials(arr)) return ids;
    for (size_t id = 0; id < arr.size(); ++id)
        if (arr[id].Hit != 0) ids.push_back(static_cast<Integer>(id));
    return ids;
}

// Uses the array form because its bool tells a cancel from an OK with nothing ticked. The caller's
// list is replaced only on OK and is left as it was on cancel.
void InstallSelectMaterialsDialog() {
    stcDBForms::Dialogs().SelectMaterials = [](std::vector<Integer>& Materials) {
        TKeyArray arr;
        if (!DoSelectMaterials(arr)) return false;
        Materials.clear();
        for (size_t id = 0; id < arr.size(); ++id)
            if (arr[id].Hit != 0) Materials.push_back(static_cast<Integer>(id));
        return true;
    };
}

} // namespace stcSelectMaterials

TstcSelectMaterialsForm::TstcSelectMaterialsForm() {
    SetName("stcSelectMaterialsForm");
    SetCaption(_(std::string(stcSelectMaterials::Caption)));
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
    // 68 + 380 + 8 + 34 = 490: the buttons start at 456, are 26 high and leave 8 below.
    SetClientSize(cSmtWidth, cSmtGridTop + cSmtGridHeight + 8 + 34);
    SetBiDiMode(bdRightToLeft);

    smtPlace(BooksEdit, this, "BooksEdit", "الدفتر", 0, 0);
    smtPlace(MatGroupEdit, this, "MatGroupEdit", "مجموعة المواد", 1, 0);
    smtPlace(CategoryEdit, this, "CategoryEdit", "الصنف", 0, 1);
    smtPlace(FilterEdit, this, "FilterEdit", "تصفيه", 1, 1);
    BooksEdit.SetLeach(lchParents);
    // Books are looked up and completed by name only.
    BooksEdit.CodeField.clear();

    FGrid = rtl::New<TprmGrid>();
    TprmGrid& grid = *FGrid;
    grid.SetName("EmpGrid");
    grid.SetParent(this);
    grid.SetBounds(8, cSmtGridTop, cSmtWidth - 16, cSmtGridHeight);
    grid.SetSolid(true);
    grid.SetRowSelect(true);
    grid.SetCaption(_("المواد"));
    grid.SetShowCaption(true);
    CheckedCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&grid, "CheckedCol", _("تحديد"), 40, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&grid, "NameCol", _("الاسم"), 300, "");
    ParentCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&grid, "ParentCol", _("الدفتر"), 200, "");
    // Leaves the tick column as the one the user can edit.
    NameCol->SetReadOnly(true);
    ParentCol->SetReadOnly(true);

    const Integer top = cSmtGridTop + cSmtGridHeight + 8;
    OKBtn.SetName("OKBtn");
    OKBtn.SetParent(this);
    OKBtn.SetCaption(_("موافق"));
    OKBtn.SetBounds(cSmtWidth - 2 * 96 - 8, top, 90, 26);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetCaption(_("إلغاء"));
    // Left 542 and width 90 end at 632, flush with the grid's right edge.
    CancelBtn.SetBounds(cSmtWidth - 96 - 8 + 6, top, 90, 26);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);

    // Hooked up after the grid and its columns exist, since Reload writes to them.
    BooksEdit.OnDataChanged = [this] { Reload(); };
    MatGroupEdit.OnDataChanged = [this] { Reload(); };
    CategoryEdit.OnDataChanged = [this] { Reload(); };
    FilterEdit.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The change handlers are cut before the controls go, so that nothing during teardown can call
// Reload on a grid that is gone. The member controls then leave their parent before they are
// destroyed.
TstcSelectMaterialsForm::~TstcSelectMaterialsForm() {
    BeforeDestruction();
    BooksEdit.OnDataChanged = nullptr;
    MatGroupEdit.OnDataChanged = nullptr;
    CategoryEdit.OnDataChanged = nullptr;
    FilterEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&BooksEdit, &MatGroupEdit, &CategoryEdit, &FilterEdit,
                                                              &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
    if (FGrid != nullptr) FGrid->SetParent(nullptr);
    FGrid.reset();
}

void TstcSelectMaterialsForm::Reload() {
    TprmGrid& grid = *FGrid;
    // Lasts until the method returns, the early return included.
    const prmGrids::TUpdateScope update(grid);
    // Cleared before the transaction is looked up, so without a session the grid ends up empty
    // instead of showing old rows.
    grid.Clear();
    grid.SetActiveRow(-1);
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    stcSelectMaterials::TSelectMaterialsFilter filter;
    filter.Book = BooksEdit.Data();
    filter.Group = MatGroupEdit.Data();
    filter.Category = CategoryEdit.Data();
    filter.Text = FilterEdit.Text();
    for (const stcSelectMaterials::TSelectMaterialsRow& row : stcSelectMaterials::SelectMaterialsRows(*transaction,
                                                                                                       filter)) {
        // Must come first: the tag and the three cells below are written to the active row.
        grid.ActivateNextRow();
        grid.Columns()->SetActiveTag(row.ID);
        CheckedCol->SetAsBoolean(false);
        NameCol->SetAsString(row.Name);
        ParentCol->SetAsString(row.Parent);
    }
}

// Sizes the array first, then writes an entry for each listed row, ticked or not. Without a
// session transaction the array starts empty and grows as rows are met: id 120 in an array of 100
// entries makes it 121 long.
void TstcSelectMaterialsForm::Save(TKeyArray& vArr) {
    vArr.clear();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction())
        (void)vqClasses::InitKeyArray(transaction, "viewMatElements", "ElmID", vArr);
    TprmGrid& grid = *FGrid;
    for (Integer row = 0; row < grid.RowCount(); ++row) {
        const Int64 tag = grid.Columns()->GetRowsTag(row);
        // The tag becomes an index, so zero and negative values are passed over, and the upper
        // limit keeps one huge id from blowing up the array.
        if (tag <= 0 || tag > vqClasses::MaxKeyArraySize.load()) continue;
        const auto id = static_cast<size_t>(tag);
        // A listed material above the largest id the array was sized for
        // still gets its entry.
        if (id >= vArr.size()) vArr.resize(id + 1);
        // A missing cell counts as an empty name or as not ticked.
        const TprmGridCell* name = NameCol->GetCells(row);
        const TprmGridCell* ticked = CheckedCol->GetCells(row);
        vArr[id].Name = name != nullptr ? name->GetAsString() : std::string();
        vArr[id].Hit = ticked != nullptr && ticked->GetAsBoolean() ? 1 : 0;
    }
}
