/*
 * Shows a modal list of bookings and returns the Name of the row picked. One parameter bag,
 * FParams, drives the list: Load fills it from the caller, and Reload puts the edit's text into it
 * and hands it to the grid, again on each change the edit reports. A double click sets mrOk
 * directly, while keys are offered to PickerKeyDown first. DoSelectBooking asks for the row only
 * once ShowModal has returned mrOk.
 */
#include "modules/hotel/htlSelectBookings.h"

#include "modules/stock/stcPickKeys.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

constexpr Integer cHsbWidth = 824;
constexpr Integer cHsbHeight = 347;
constexpr Integer cHsbFilterHeight = 26;

} // namespace

// The owning pointer is declared before the reference BookingsGrid, so it is initialised first and
// the reference binds to an existing grid.
ThtlSelectBookingsForm::ThtlSelectBookingsForm()
    : FBookingsGrid(rtl::New<ThtlBookingsGrid>()), BookingsGrid(*FBookingsGrid) {
    vqeDialogControls::Frame(*this, "htlSelectBookingsForm", prmLangs::_("اختيار حجز"), cHsbWidth, cHsbHeight, false);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    BookingsGrid.SetName("BookingsGrid");
    BookingsGrid.SetParent(this);
    BookingsGrid.SetRows(9999);
    // The grid is 347 - 26 - 4 = 317 high, which leaves a gap of 4 above the edit at 321.
    BookingsGrid.SetBounds(0, 0, cHsbWidth, cHsbHeight - cHsbFilterHeight - 4);
    BookingsGrid.SetAnchors({akLeft, akTop, akRight, akBottom});
    BookingsGrid.OnDblClick = [this] { SetModalResult(mrOk); };
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(155);
    FilterEdit.SetLabelText(prmLangs::_("تصفيه"));
    FilterEdit.SetHint(prmLangs::_("تصفيه"));
    FilterEdit.SetBounds(0, cHsbHeight - cHsbFilterHeight, cHsbWidth, cHsbFilterHeight);
    FilterEdit.SetAnchors({akLeft, akRight, akBottom});
    FilterEdit.SetTabOrder(0);
    FilterEdit.OnHitChange = [this] { Reload(); };
    for (TControl* control : std::initializer_list<TControl*>{&BookingsGrid, &FilterEdit})
        control->SetBiDiMode(BiDiMode());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Both handlers capture this, so they are cleared first. The controls are members and die before
// the base form does, so they leave their parent here.
ThtlSelectBookingsForm::~ThtlSelectBookingsForm() {
    BeforeDestruction();
    FilterEdit.OnHitChange = nullptr;
    BookingsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&BookingsGrid, &FilterEdit})
        control->SetParent(nullptr);
}

void ThtlSelectBookingsForm::Load(const TManagedParams& vParams) {
    FParams = vParams;
    // The edit must have the caller's text before Reload, which overwrites "Text" with whatever
    // the edit holds.
    FilterEdit.SetText(FParams.GetData("Text").AsString());
    Reload();
}

void ThtlSelectBookingsForm::Reload() {
    FParams.Force("Text").SetAsString(FilterEdit.Text());
    BookingsGrid.Reload(FParams);
}

std::string ThtlSelectBookingsForm::Chosen() const {
    const Integer row = BookingsGrid.CurRow();
    // With 3 rows a cursor of -1 or 3 gives "", and 0 to 2 go on to the row lookup.
    if (row < 0 || row >= BookingsGrid.RowCount()) return {};
    const TprmRow* gridRow = BookingsGrid.Columns()->GetRows(row);
    return gridRow != nullptr ? gridRow->Name() : std::string();
}

bool ThtlSelectBookingsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    return stcPickKeys::PickerKeyDown(*this, BookingsGrid, Key) || ThtlForm::PreviewKeyDown(Key, Shift);
}

void ThtlSelectBookingsForm::DoShow() {
    ThtlForm::DoShow();
    FilterEdit.SetFocus();
}

namespace htlSelectBookings {

// An mrOk without a valid row also gives "", so the caller can't tell it from a cancel.
std::string DoSelectBooking(const TManagedParams& vParams) {
    auto* form = TprmForm::CreateModal<ThtlSelectBookingsForm>();
    form->Load(vParams);
    if (form->ShowModal() != mrOk) return {};
    return form->Chosen();
}

} // namespace htlSelectBookings
