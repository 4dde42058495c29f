/*
 * Two edits feed one grid: each edit's change event passes its value straight to the grid, which
 * holds the rates and works on them. The constructor wires these handlers and the destructor
 * unhooks them. A change of the form's parameters makes the grid read its data again.
 */
#include "modules/accounting/plugin/CurRates.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

constexpr Integer cRatesWidth = 720;
constexpr Integer cRatesHeight = 420;
constexpr Integer cRatesTop = 40;

} // namespace

TCurRatesForm::TCurRatesForm() : CurRatesGridOwned(rtl::New<TvqaCurRatesGrid>()), CurRatesGrid(*CurRatesGridOwned) {
    vqeDialogControls::Frame(*this, "CurRatesForm", CurRates::Caption, cRatesWidth, cRatesHeight, false);
    CurEdit.SetName("CurEdit");
    CurEdit.SetParent(this);
    CurEdit.SetLabelStyle(elsLabel);
    CurEdit.SetLabelWidth(60);
    CurEdit.SetLabelText("العملة");
    CurEdit.SetBounds(8, 8, 300, 24);
    CurEdit.SetTabOrder(0);
    CurEdit.OnDataChanged = [this] { CurEditDataChanged(); };
    ValueEdit.SetName("ValueEdit");
    ValueEdit.SetParent(this);
    ValueEdit.SetLabelStyle(elsLabel);
    ValueEdit.SetLabelWidth(60);
    ValueEdit.SetLabelText("القيمة");
    ValueEdit.SetHint("القيمة");
    ValueEdit.SetAlignment(eaCenter);
    ValueEdit.SetBounds(324, 8, 220, 24);
    ValueEdit.SetTabOrder(1);
    ValueEdit.OnHitChange = [this] { ValueEditHitChange(); };
    CurRatesGrid.SetName("CurRatesGrid");
    CurRatesGrid.SetParent(this);
    // The grid takes the full width below the edits, so its height is 420 - 40 = 380.
    CurRatesGrid.SetBounds(0, cRatesTop, cRatesWidth, cRatesHeight - cRatesTop);
    CurRatesGrid.SetTabOrder(2);
    // Runs after every SetBounds, because it works on the positions set above.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TCurRatesForm::~TCurRatesForm() {
    BeforeDestruction();
    // Both handlers capture this, so they are dropped before the members they reach are destroyed.
    CurEdit.OnDataChanged = nullptr;
    ValueEdit.OnHitChange = nullptr;
    // Members die before the base form does, so the controls leave their parent while all of them
    // still exist.
    for (TControl* control : std::initializer_list<TControl*>{&CurEdit, &ValueEdit, &CurRatesGrid})
        control->SetParent(nullptr);
}

void TCurRatesForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    CurRatesGrid.ReadData();
}

void TCurRatesForm::CurEditDataChanged() {
    CurRatesGrid.SetCur(static_cast<Integer>(CurEdit.Data()));
}

void TCurRatesForm::ValueEditHitChange() {
    CurRatesGrid.SetValue(ValueEdit.AsCurrency());
}
