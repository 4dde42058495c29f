// The pick dialog.

#include "framework/grids/prmSelectListItem.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/grids/prmGridsKeys.h"
#include "framework/objects/prmStrings.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

void TprmSelectListItemGrid::DblClick() {
    TprmBasicGrid::DblClick();
    // Calling an empty std::function would throw, so a grid without a handler skips the call.
    if (OnDblClick) OnDblClick();
}

TprmSelectListItemForm::TprmSelectListItemForm() {
    SetName("prmSelectListItemForm");
    SetCaption("\xD8\xA7\xD8\xAE\xD8\xAA\xD9\x8A\xD8\xA7\xD8\xB1"); // اختيار
    SetBounds(0, 0, 360, 420);
    // PreviewKeyDown relies on this: the form has to see Enter, Escape and the row keys before the
    // focused find field does.
    SetKeyPreview(true);

    FFindEdit = std::make_unique<TprmEdit>();
    FFindEdit->SetName("FindEdit");
    FFindEdit->SetLabelStyle(elsNone);
    FFindEdit->SetParent(this);
    FFindEdit->SetAlign(alBottom);
    // Reload uses FItemsGrid and both columns, which are made further down, so the find text must
    // not change before the constructor ends.
    FFindEdit->OnChange = [this] { Reload(); };

    FItemsGrid = rtl::New<TprmSelectListItemGrid>();
    TprmSelectListItemGrid& grid = *FItemsGrid;
    grid.SetName("ItemsGrid");
    grid.SetParent(this);
    grid.SetAlign(alClient);
    grid.SetReadOnly(true);
    grid.SetSolid(true);
    grid.SetRowHeight(21);
    grid.SetShowIndicator(false);
    grid.SetShowFooter(false);
    grid.SetFullWidth(true);
    grid.SetRowSelect(true);
    grid.SetScrollBars(TprmCustomScrollControl::ssNone);
    // Keeps the Tab key from taking the focus out of the find field into the grid.
    grid.SetTabStop(false);
    grid.OnDblClick = [this] { SetModalResult(mrOk); };
    FIDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&grid, "IDCol", "ID", 60, "");
    FIDCol->SetReadOnly(true);
    FNameCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&grid, "NameCol", "Name", 300, "");
    FNameCol->SetReadOnly(true);
}

TprmSelectListItemForm::~TprmSelectListItemForm() {
    // The find field's change event reaches the grid: silence it first.
    if (FFindEdit) FFindEdit->OnChange = nullptr;
}

void TprmSelectListItemForm::Reload() {
    TprmSelectListItemGrid& grid = *FItemsGrid;
    const prmGrids::TUpdateScope update(grid);
    grid.Clear();
    // Starts before row 0, so the first match becomes row 0.
    grid.SetActiveRow(-1);
    if (FItems == nullptr) return;
    const std::string words = FFindEdit->Text();
    for (Integer p = 0; p < FItems->Count(); ++p) {
        const std::string& text = (*FItems)[p]->Text();
        // An empty find text lets every item through.
        if (!words.empty() && !prmStrings::ContainWords(words, text)) continue;
        grid.ActivateNextRow();
        // The number is the place in the full list, not the row. If only the third item matches,
        // row 0 shows 3 and holds data 2, which DataIndex returns.
        FIDCol->SetAsInteger(p + 1);
        FNameCol->SetAsData(p);
        FNameCol->SetAsString(text);
    }
}

Integer TprmSelectListItemForm::DataIndex() {
    TprmSelectListItemGrid& grid = *FItemsGrid;
    if (grid.RowCount() == 0) return -1;
    // Reload leaves the last row it added active, so the highlighted row is activated before its
    // data is read.
    grid.ActivateCurrentRow();
    return FNameCol->AsData();
}

bool TprmSelectListItemForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    TKeyAction action;
    switch (Key) {
    case tkKeys::VkReturn:
        SetModalResult(mrOk);
        return true;
    case tkKeys::VkEscape:
        SetModalResult(mrCancel);
        return true;
    case tkKeys::VkPageUp:
        action.Key = kvPageUp;
        break;
    case tkKeys::VkPageDown:
        action.Key = kvPageDown;
        break;
    case tkKeys::VkUp:
        action.Key = kvUp;
        break;
    case tkKeys::VkDown:
        action.Key = kvDown;
        break;
    default:
        // Other keys take the form's normal route, so typing still reaches the find field.
        return TprmForm::PreviewKeyDown(Key, Shift);
    }
    // The grid gets the movement as an action and needs no focus for it.
    FItemsGrid->ProcessKeyEvent(action);
    return true;
}

namespace prmSelectListItem {

bool DoSelectListItem(const TprmListItems& Items, const std::string& Text, Integer& Index) {
    auto* form = TprmForm::CreateModal<TprmSelectListItemForm>();
    // The list must be set before the text: the change event runs Reload, which makes no rows
    // while FItems is null.
    form->SetItems(&Items);
    if (!Text.empty())
        form->FindEdit().SetText(Text); // reloads through the change event
    else
        form->Reload();
    if (form->ShowModal() != mrOk) return false;
    // Enter also confirms an empty grid, so a caller has to check Index for -1 as well as the
    // answer.
    Index = form->DataIndex();
    return true;
}

} // namespace prmSelectListItem

namespace {

// The combo box and the list edit browse through this dialog: installed when
// the library loads (tests stand in for it through the same hook).
const bool gPickDialogInstalled = [] {
    prmPickListItem::SetHandler([](TprmListItems& Items, const std::string& Filter, Integer& Index) {
        return prmSelectListItem::DoSelectListItem(Items, Filter, Index);
    });
    // The value only gives the constant something to hold; its initialisation is there to run
    // SetHandler.
    return true;
}();

} // namespace
