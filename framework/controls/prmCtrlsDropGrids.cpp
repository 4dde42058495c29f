#include "framework/controls/prmCtrlsDropGrids.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"

#include "platform/toolkit/tkKeys.h"

#include <QWidget>

namespace {

constexpr Integer SizeGripExtent = 5;

bool Inside(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// A text cell that also keeps a data value (an item's tag or position).
class TprmDataStringCell : public TprmStringCell {
public:
    using TprmStringCell::TprmStringCell;
    std::string ClassName() const override { return "TprmDataStringCell"; }
    Integer GetAsData() const override { return FData; }
    void SetAsData(Integer Value) override { FData = Value; }

private:
    Integer FData = 0;
};

class TprmCaptionColumn : public TprmStdColumn {
public:
    TprmCaptionColumn() { SetCellClass(prmGrids::CellClassOf<TprmDataStringCell>()); }
    std::string ClassName() const override { return "TprmCaptionColumn"; }
};

// The one text column of the combo and list drop-downs.
TprmCustomColumn* CreateCaptionColumn(TprmCustomGrid* Grid) {
    return TprmCustomColumn::AutoCreate<TprmCaptionColumn>(Grid, "Caption", "العنوان", 60, "");
}

} // namespace

namespace prmDropDowns {

bool IsWithin(const TControl* Control, const TControl* Popup) {
    for (const TControl* c = Control; c; c = c->Parent())
        if (c == Popup) return true;
    return false;
}

void Release(TControl* Popup) {
    if (prmPopups::IsKept(Popup)) prmPopups::PostRelease(Popup);
}

} // namespace prmDropDowns

// ---------------------------------------------------------------- grid

TprmForm* TprmGrid::ParentForm() {
    // Cached once found: a grid not yet placed on its form looks again.
    for (TWinControl* p = Parent(); p && !FParentForm; p = p->Parent())
        FParentForm = dynamic_cast<TprmForm*>(p);
    return FParentForm;
}

std::string TprmGrid::SeedPrefix() {
    if (TprmForm* form = ParentForm())
        if (TSeedItem* seed = form->GetSeedItem()) return seed->Name() + ".";
    return {};
}

std::string TprmGrid::SecurityName() {
    return SeedPrefix() + Name();
}

std::string TprmGrid::VirtualName(Integer Index) const {
    if (Index < 0 || Index >= Columns()->Count()) return {};
    const std::string& name = GetColumn(Index)->Name();
    return name.compare(0, 3, "col") == 0 ? name.substr(3) : name;
}

std::string TprmGrid::SecurityName(Integer Index) {
    if (Index < 0 || Index >= Columns()->Count()) return {};
    return SeedPrefix() + VirtualName(Index);
}

// ---------------------------------------------------------------- drop-down grid

TprmEditDroopyGrid::TprmEditDroopyGrid(TControl* Owner) : FEdit(dynamic_cast<TprmCustomEdit*>(Owner)) {
    if (!FEdit) throw EprmException("not prmCustomEdit");
}

TprmEditDroopyGrid::~TprmEditDroopyGrid() = default;

void TprmEditDroopyGrid::Created() {
    TprmGrid::Created();
    SetSkinStyle(sknFlat);
    SetFullWidth(true);
    SetSolid(true);
    SetReadOnly(true);
    SetShowIndicator(false);
    SetRowSelect(true);
    SetShowFooter(false);
    SetShowHeader(false);
    SetOddColor(clWindow);
    SetGridLines(glVertical);
    SetAllowResize(false);
    SetAllowMoveRows(false);
    SetTabStop(false);
    if (QWidget* widget = Widget()) widget->setFocusPolicy(Qt::NoFocus);
}

void TprmEditDroopyGrid::DoResetCurrentPos(Integer& Row, Integer& Col) {
    TprmGrid::DoResetCurrentPos(Row, Col);
    Row = -1;
    Col = -1;
}

void TprmEditDroopyGrid::ShowCurrent(Integer Row) {
    if (Row >= 0 && Row < RowCount())
        SetCurRow(Row);
    else
        ResetCurrentPos();
}

void TprmEditDroopyGrid::SetSizeGrip(bool Value) {
    if (Value == FSizeGrip) return;
    FSizeGrip = Value;
    Invalidate();
}

TRect TprmEditDroopyGrid::SizeGripRect() {
    if (!FSizeGrip) return {};
    const TRect client = ClientRect();
    const Integer left = UseRightToLeftAlignment() ? client.Left : client.Right - SizeGripExtent;
    return {left, client.Bottom - SizeGripExtent, left + SizeGripExtent, client.Bottom};
}

void TprmEditDroopyGrid::DoApply() {
    if (FEdit) FEdit->CloseUp(true);
}

void TprmEditDroopyGrid::DoCancel() {
    if (FEdit) FEdit->CloseUp(false);
}

void TprmEditDroopyGrid::DropperKeyDown(Word& Key, TShiftState Shift) {
    switch (Key) {
    case tkKeys::VkPageUp:
    case tkKeys::VkPageDown:
    case tkKeys::VkUp:
    case tkKeys::VkDown:
        ProcessKey(Key, Shift);
        Key = 0;
        break;
    default: // Home, End and the rest move the edit's caret
        break;
    }
}

bool TprmEditDroopyGrid::DropperMouseWheel(Integer WheelDelta, TShiftState Shift, TPoint MousePos) {
    return ProcessMouseWheel(Shift, MousePos, WheelDelta);
}

bool TprmEditDroopyGrid::IsDropped(const TControl* Control) {
    return prmDropDowns::IsWithin(Control, this);
}

void TprmEditDroopyGrid::CloseUp(bool Accept) {
    ActivateCurrentRow();
    if (FEdit) FEdit->SetText(Accept ? GetDisplayText() : FOldValue);
}

void TprmEditDroopyGrid::Release() {
    FEdit = nullptr;
    prmDropDowns::Release(this);
}

Integer TprmEditDroopyGrid::NCHitTest(Integer X, Integer Y) {
    if (FSizeGrip && Inside(SizeGripRect(), X, Y)) return UseRightToLeftAlignment() ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    return TprmGrid::NCHitTest(X, Y);
}

void TprmEditDroopyGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmGrid::MouseMove(Shift, X, Y);
    const Integer row = YToRow(Y);
    if (Shift.Contains(ssLeft))
        SetHoverRow(row);
    else if (row >= 0 && row < Rows())
        SetCurRow(row);
}

void TprmEditDroopyGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmGrid::MouseUp(Button, Shift, X, Y);
    if (Inside(SizeGripRect(), X, Y)) return; // the user is resizing
    const TRect client = ClientRect();
    if (!Inside(client, X, Y)) {
        DoCancel();
        return;
    }
    const Integer row = YToRow(Y);
    if (row >= 0 && row < Rows()) DoApply();
}

void TprmEditDroopyGrid::DblClick() {
    TprmGrid::DblClick();
    DoApply();
}

// ---------------------------------------------------------------- combo grid

TprmCustomComboBox* TprmComboGrid::ComboBox() const {
    return dynamic_cast<TprmCustomComboBox*>(EditControl());
}

void TprmComboGrid::CreateColumns() {
    TprmEditDroopyGrid::CreateColumns();
    FTextCol = CreateCaptionColumn(this);
}

void TprmComboGrid::DoPrepare() {
    TprmCustomComboBox* combo = ComboBox();
    if (!combo || !combo->Items()) return;
    const TprmListItems& items = *combo->Items();
    Integer sameText = -1;
    for (Integer i = 0; i < items.Count(); ++i) {
        const TprmListItem* item = items.Items(i);
        SetActiveRow(i);
        Columns()->SetActiveData(item->Data());
        FTextCol->SetDataInfo(Integer(item->Tag()), item->Text());
        if (item->Text() == combo->Text()) sameText = i; // the later of equal texts
    }
    ShowCurrent(combo->ItemIndex() != -1 ? combo->ItemIndex() : sameText);
}

void TprmComboGrid::CloseUp(bool Accept) {
    ActivateCurrentRow();
    // The edit's text never changed while the grid was open: a cancel
    // leaves it.
    if (Accept)
        if (TprmCustomComboBox* combo = ComboBox()) combo->ChangeItemIndex(CurRow(), true);
}

// ---------------------------------------------------------------- list edit drop-down

TprmCustomListEdit* TprmListEditDroopy::ListEdit() const {
    return dynamic_cast<TprmCustomListEdit*>(EditControl());
}

void TprmListEditDroopy::CreateColumns() {
    TprmEditDroopyGrid::CreateColumns();
    FTextCol = CreateCaptionColumn(this);
}

void TprmListEditDroopy::Reload() {
    TprmCustomListEdit* edit = ListEdit();
    if (!edit || !edit->Items()) return;
    BeginUpdate();
    struct TEndUpdate {
        TprmListEditDroopy& Grid;
        ~TEndUpdate() { Grid.EndUpdate(); }
    } endUpdate{*this};
    Reset();
    SetRows(0);
    SetActiveRow(-1);
    const std::string words = edit->Text();
    const TprmListItems& items = *edit->Items();
    Integer current = -1;
    Integer row = 0;
    for (Integer i = 0; i < items.Count(); ++i) {
        const std::string& text = items.Items(i)->Text();
        if (!words.empty() && !prmStrings::AnsiContainWords(words, text)) continue;
        SetActiveRow(row);
        FTextCol->SetDataInfo(i, text);
        if (Int64(i) == edit->Data() - 1) current = row;
        ++row;
    }
    ShowCurrent(current);
}

void TprmListEditDroopy::CloseUp(bool Accept) {
    if (!Accept) return;
    ActivateCurrentRow();
    TprmCustomListEdit* edit = ListEdit();
    if (edit && CurRow() >= 0 && CurRow() < RowCount()) edit->SetData(Int64(FTextCol->GetData(CurRow())) + 1);
}
