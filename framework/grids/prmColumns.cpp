// The column edited through the framework edit.

#include "framework/grids/prmColumns.h"

TprmEditColumn::TprmEditColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmStringCell>());
}

TprmEditColumn::~TprmEditColumn() = default;

std::unique_ptr<TprmCustomEdit> TprmEditColumn::CreateprmEdit() {
    std::unique_ptr<TprmCustomEdit> edit = FEditClass ? FEditClass() : DoCreateprmEdit();
    if (!edit) return nullptr;
    edit->SetSkinStyle(sknNone);
    edit->SetLabelStyle(elsNone);
    edit->SetInplacer(this);
    // The edit's memo setter also gives it the memo's ellipsis button: set
    // only when it changes, so that a combo or date edit keeps its arrow.
    if (edit->UseMemo() != FMultiLine) edit->SetUseMemo(FMultiLine);
    if (IsPassword()) edit->SetPasswordChar('*');
    return edit;
}

std::unique_ptr<TWinControl> TprmEditColumn::DoCreateEdit() {
    return CreateprmEdit();
}

void TprmEditColumn::ShowEdit() {
    TprmControlColumn::ShowEdit();
    if (AutoDropDown())
        if (TprmCustomEdit* edit = EditControl()) edit->DropDown();
}

void TprmEditColumn::DoAcceptEdit() {
    if (TprmCustomEdit* edit = EditControl()) SetAsString(edit->Text());
}
