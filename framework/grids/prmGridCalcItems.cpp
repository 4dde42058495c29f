// The list of a grid's calculated columns.

#include "framework/grids/prmGridCalcItems.h"

#include "framework/grids/prmDesignGrids.h"
#include "framework/grids/prmEditCalcItem.h"
#include "platform/toolkit/tkForms.h"

namespace {

// Edits a grid's calculated columns in a modal dialog that works on copied rows. EditCalcItems
// hands the grid to the form, Revert copies its items in through RegisterItem, and Apply writes
// them back after OK. Both directions go through the list's active row, which the columns'
// AsString and SetAsString work on, so that row is moved before each access. The formula is held
// twice, as readable text for the user and as source text in a hidden column, and it is the source
// text that returns to the grid.
const std::string CaptionText = "\u0627\u0644\u0639\u0646\u0627\u0635\u0631";       // العناصر
const std::string CaptionColText = "\u0627\u0644\u062a\u0633\u0645\u064a\u0629";    // التسمية
const std::string FormulaText = "\u0627\u0644\u0645\u0639\u0627\u062f\u0644\u0629"; // المعادلة

constexpr Integer FormWidth = 420;
constexpr Integer FormHeight = 300;

} // namespace

void TprmGridCalcItemsGrid::DblClick() {
    TprmGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

TprmGridCalcItemsForm::TprmGridCalcItemsForm() {
    InitDialog("prmGridCalcItemsForm", CaptionText, FormWidth, FormHeight);

    ItemsGrid = Own(rtl::New<TprmGridCalcItemsGrid>(), "ItemsGrid");
    TprmGridCalcItemsGrid& grid = *ItemsGrid;
    grid.SetReadOnly(true);
    grid.SetAllowMoveRows(true);
    grid.SetRowSelect(true);
    grid.SetFullWidth(true);
    grid.SetSolid(true);
    grid.SetAllowProperties(false);
    grid.SetShowFooter(false);
    CaptionCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(&grid, "CaptionCol", CaptionColText, 100, "");
    FormulaCol = TprmCustomColumn::AutoCreate<TprmStdColumn>(&grid, "FormulaCol", FormulaText, 200, "");
    FormulaNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "FormulaNameCol", FormulaText, 80, "");
    for (TprmCustomColumn* column : std::initializer_list<TprmCustomColumn*>{CaptionCol, FormulaCol, FormulaNameCol})
        column->SetReadOnly(true);
    // Hidden from the user but read by EditItem and Apply; the readable text in FormulaCol does
    // not go back to the grid.
    FormulaNameCol->SetHidden(true);
    grid.OnDblClick = [this] { EditItem(); };

    DeleteItemBtn = Own(std::make_unique<TprmButton>(), "DeleteItemBtn");
    DeleteItemBtn->SetSign(sinPlus);
    DeleteItemBtn->OnClick = [this] { NewItem(); };
    prmImageButton1 = Own(std::make_unique<TprmButton>(), "prmImageButton1");
    prmImageButton1->SetSign(sinClose);
    prmImageButton1->OnClick = [this] { DeleteItem(); };
    AddOkCloseButtons();
    Arrange();
}

TprmGridCalcItemsForm::~TprmGridCalcItemsForm() {
    // The handler captures this form, so it is dropped while the form is still whole; the grid may
    // outlive the form's own part.
    ItemsGrid->OnDblClick = nullptr;
}

// In the 420 by 300 form the grid takes 8, 8 to 372, 252, the two sign buttons the strip from 380
// to 412, and OK (244 to 328) and Close (332 to 412) the bottom line.
std::vector<std::pair<TControl*, TRect>> TprmGridCalcItemsForm::Places() {
    return {
        {ItemsGrid, {8, 8, FormWidth - 48, FormHeight - 48}},
        {DeleteItemBtn, {FormWidth - 40, 8, FormWidth - 8, 36}},
        {prmImageButton1, {FormWidth - 40, 40, FormWidth - 8, 68}},
        {OkBtn, {FormWidth - 176, FormHeight - 36, FormWidth - 92, FormHeight - 8}},
        {CloseBtn, {FormWidth - 88, FormHeight - 36, FormWidth - 8, FormHeight - 8}},
    };
}

void TprmGridCalcItemsForm::Revert() {
    if (FGrid == nullptr) return;
    TprmCalcColItems& items = *FGrid->CalcItems();
    for (Integer i = 0; i < items.Count(); ++i)
        RegisterItem(i, items.Items(i)->Caption(), items.Items(i)->Formula());
}

void TprmGridCalcItemsForm::RegisterItem(Integer Position, const std::string& Caption, const std::string& Formula) {
    const prmGrids::TUpdateScope update(*ItemsGrid);
    // A formula from the grid has its columns as variables; without a grid a plain one does the
    // conversion to readable text.
    std::unique_ptr<TprmFormula> formula = FGrid != nullptr ? FGrid->CreateFormula() : rtl::New<TprmFormula>();
    // The column setters below write into the active row, so it moves first; a Position equal to
    // the row count appends.
    ItemsGrid->SetActiveRow(Position);
    CaptionCol->SetAsString(Caption);
    FormulaNameCol->SetAsString(Formula);
    formula->SetVQLString(Formula);
    FormulaCol->SetAsString(formula->DisplayText());
}

std::vector<std::string> TprmGridCalcItemsForm::CaptionsBut(Integer Except) {
    std::vector<std::string> captions;
    for (Integer row = 0; row < ItemsGrid->RowCount(); ++row)
        if (row != Except) captions.push_back(CaptionCol->GetText(row));
    return captions;
}

void TprmGridCalcItemsForm::NewItem() {
    std::string caption;
    std::string formula;
    if (!prmEditCalcItem::DoEditCalcItem(FGrid, caption, formula, CaptionsBut(-1))) return;
    RegisterItem(ItemsGrid->RowCount(), caption, formula);
}

void TprmGridCalcItemsForm::EditItem() {
    if (ItemsGrid->RowCount() == 0) {
        NewItem();
        return;
    }
    const Integer row = ItemsGrid->CurRow();
    // The cursor and the active row are separate: without this the texts would come from the row
    // last written or read.
    ItemsGrid->ActivateCurrentRow();
    std::string caption = CaptionCol->AsString();
    std::string formula = FormulaNameCol->AsString();
    // The row's own caption is left out of the list, so keeping it does not look like a duplicate.
    if (!prmEditCalcItem::DoEditCalcItem(FGrid, caption, formula, CaptionsBut(row))) return;
    RegisterItem(row, caption, formula);
}

void TprmGridCalcItemsForm::DeleteItem() {
    if (ItemsGrid->RowCount() == 0) return;
    const prmGrids::TUpdateScope update(*ItemsGrid);
    ItemsGrid->Columns()->DeleteRow(ItemsGrid->CurRow());
}

void TprmGridCalcItemsForm::Apply() {
    if (FGrid == nullptr) return;
    const prmGrids::TUpdateScope update(*FGrid);
    TprmCalcColItems& items = *FGrid->CalcItems();
    items.Clear();
    for (Integer row = 0; row < ItemsGrid->RowCount(); ++row) {
        // Moving rows in the list therefore changes the order of the new items.
        ItemsGrid->SetActiveRow(row);
        items.CreateCalcItem(CaptionCol->AsString(), FormulaNameCol->AsString());
    }
}

namespace prmGridCalcItems {

// The grid must be set before Revert reads it. With a null grid the list opens empty and OK writes
// nothing, yet the answer is still true.
bool EditCalcItems(TprmCustomGrid* Grid) {
    auto* form = TprmForm::CreateModal<TprmGridCalcItemsForm>();
    form->SetGrid(Grid);
    form->Revert();
    if (form->ShowModal() != mrOk) return false;
    form->Apply();
    return true;
}

} // namespace prmGridCalcItems

namespace {
// The constant exists for its initializer, which installs the editor while the library loads.
const bool gCalcItemsInstalled = [] {
    prmDesignGrids::SetEditCalcItems([](TprmCustomGrid* Grid) { return prmGridCalcItems::EditCalcItems(Grid); });
    return true;
}();
} // namespace
