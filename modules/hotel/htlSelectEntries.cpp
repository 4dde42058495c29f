/*
 * Lets the user pick one booking entry from a modal list and returns that row's Name. Load copies
 * the caller's bag into FParams, and Reload sets its "Text" from the edit before the grid reads
 * it, so typing and the first fill share one path. The form ends with mrOk or another modal
 * result, and DoSelectEntry turns everything but mrOk into an empty string.
 */
#include "modules/hotel/htlSelectEntries.h"

#include "modules/stock/stcPickKeys.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

constexpr Integer cHseWidth = 760;
constexpr Integer cHseHeight = 347;
constexpr Integer cHseFilterHeight = 26;

} // namespace

// EntriesGrid is only a reference to the grid that FEntriesGrid owns, so the pointer has to stay
// declared ahead of it.
ThtlSelectEntriesForm::ThtlSelectEntriesForm() : FEntriesGrid(rtl::New<ThtlEntriesGrid>()), EntriesGrid(*FEntriesGrid) {
    vqeDialogControls::Frame(*this, "htlSelectEntriesForm", prmLangs::_("اختيار"), cHseWidth, cHseHeight, false);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    EntriesGrid.SetName("EntriesGrid");
    EntriesGrid.SetParent(this);
    EntriesGrid.SetRows(9999);
    EntriesGrid.SetBounds(0, 0, cHseWidth, cHseHeight - cHseFilterHeight - 4);
    EntriesGrid.SetAnchors({akLeft, akTop, akRight, akBottom});
    EntriesGrid.OnDblClick = [this] { SetModalResult(mrOk); };
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(155);
    FilterEdit.SetLabelText(prmLangs::_("تصفيه"));
    FilterEdit.SetHint(prmLangs::_("تصفيه"));
    // The edit starts at 347 - 26 = 321 and ends at the form height of 347. Its anchors leave out
    // akTop, so it keeps to the bottom edge while the grid takes up the change in height.
    FilterEdit.SetBounds(0, cHseHeight - cHseFilterHeight, cHseWidth, cHseFilterHeight);
    FilterEdit.SetAnchors({akLeft, akRight, akBottom});
    FilterEdit.SetTabOrder(0);
    FilterEdit.OnHitChange = [this] { Reload(); };
    for (TControl* control : std::initializer_list<TControl*>{&EntriesGrid, &FilterEdit})
        control->SetBiDiMode(BiDiMode());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The lambdas hold this and are dropped before the controls are taken off the form, so no late
// event can call Reload or SetModalResult on a form being destroyed.
ThtlSelectEntriesForm::~ThtlSelectEntriesForm() {
    BeforeDestruction();
    FilterEdit.OnHitChange = nullptr;
    EntriesGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&EntriesGrid, &FilterEdit})
        control->SetParent(nullptr);
}

void ThtlSelectEntriesForm::Load(const TManagedParams& vParams) {
    FParams = vParams;
    Reload();
}

void ThtlSelectEntriesForm::Reload() {
    FParams.Force("Text").SetAsString(FilterEdit.Text());
    EntriesGrid.Reload(FParams);
}

std::string ThtlSelectEntriesForm::Chosen() const {
    const Integer row = EntriesGrid.CurRow();
    // The cursor is checked against the current row count because a reload may leave the list
    // empty; GetRows is then not asked for a row outside it.
    if (row < 0 || row >= EntriesGrid.RowCount()) return {};
    const TprmRow* gridRow = EntriesGrid.Columns()->GetRows(row);
    return gridRow != nullptr ? gridRow->Name() : std::string();
}

bool ThtlSelectEntriesForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // ThtlForm sees the key only when PickerKeyDown returns false, so a key the picker has used is
    // not handled twice.
    return stcPickKeys::PickerKeyDown(*this, EntriesGrid, Key) || ThtlForm::PreviewKeyDown(Key, Shift);
}

void ThtlSelectEntriesForm::DoShow() {
    ThtlForm::DoShow();
    FilterEdit.SetFocus();
}

namespace htlSelectEntries {

// Chosen reads the grid after the modal loop has ended, so the form must still exist at that
// point.
std::string DoSelectEntry(const TManagedParams& vParams) {
    auto* form = TprmForm::CreateModal<ThtlSelectEntriesForm>();
    form->Load(vParams);
    if (form->ShowModal() != mrOk) return {};
    return form->Chosen();
}

} // namespace htlSelectEntries
