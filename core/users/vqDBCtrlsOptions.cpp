// Part of the unit vqDBCtrls: the option kinds of a fingerprint device, a map
// location and a map provider.

#include "core/users/vqDBCtrls.h"

#include "core/maps/mapClasses.h"
#include "core/users/vqEditLocation.h"

namespace {

// Binds a combo box of fingerprint devices, a combo box of map names and a read-only location edit
// to the option kinds that use them. Each option names its control through ControlClass. For the
// two combo boxes the stored value is an item's name: DoUpdateControlValue selects the item of
// that name and GetControlValue reads the selected name back. The location option only names its
// control, and the edit changes its own text when its button is clicked.
template <class TBox> TOptionControlClass OptionBoxOf() {
    return [] { return std::unique_ptr<TWinControl>(std::make_unique<TBox>()); };
}

// The stored name selected (nothing selected for a name no item has).
void SelectStored(TprmCustomEdit* vEdit, const std::string& vValue) {
    // The cast is unchecked. It holds because both options that call this make a TprmComboBox
    // descendant in ControlClass; another caller must do the same.
    auto* box = static_cast<TprmComboBox*>(vEdit);
    if (!box->SelectByName(vValue, true)) box->ChangeItemIndex(-1, true);
}

std::string SelectedOf(const TWinControl* vControl) {
    // The pointer is null while the option has no control yet, and the answer is then "".
    const auto* box = static_cast<const TprmComboBox*>(vControl);
    return box ? box->SelectedName() : std::string();
}

} // namespace

// ---- the fingerprint device ----------------------------------------------------------------

void TvqFingerPrintDevicesBox::DoCreateRuntimeItems() {
    TprmComboBox::DoCreateRuntimeItems();
    // The empty item and the first device both carry tag 0: devices A and B give the tags 0, 0, 1.
    // Only the name tells "no device" from the first one.
    Items()->Add("", "", 0);
    const TFingerPrintDevices* devices = vqClasses::FingerPrintDevices();
    for (Integer i = 0; i < devices->Count(); ++i) {
        const std::string name = devices->Items(i).Name();
        Items()->Add(name, name, i);
    }
}

TOptionControlClass TprmFingerPrintDevicesOption::ControlClass() const {
    return OptionBoxOf<TvqFingerPrintDevicesBox>();
}

void TprmFingerPrintDevicesOption::DoUpdateControlValue() {
    TprmEditOption::DoUpdateControlValue();
    SelectStored(Edit(), Value());
}

std::string TprmFingerPrintDevicesOption::GetControlValue() const {
    return SelectedOf(ControlIfCreated());
}

// ---- the map location ----------------------------------------------------------------------

TvqeMapEdit::TvqeMapEdit() {
    SetButtonStyle(ebsEllipsis);
    SetAlignment(eaLeftJustify);
    SetBounds(Left(), Top(), 145, 18);
    SetReadOnly(true);
}

void TvqeMapEdit::DoButtonClick() {
    // The text shown now is the editor's starting point, and the answer comes back in the same
    // text form, so the next click can start from it.
    const TmapPoint point = vqEditLocation::DoEditLocation(Text());
    if (!point.IsEmpty()) SetText(point.AsString());
}

TOptionControlClass TvqMapEditOption::ControlClass() const {
    return OptionBoxOf<TvqeMapEdit>();
}

// ---- the map provider ----------------------------------------------------------------------

void TvqMapDevicesBox::DoCreateRuntimeItems() {
    // Both items carry tag 0, so a map is known by its name alone, which is also what the option
    // stores.
    TprmComboBox::DoCreateRuntimeItems();
    // Maps made without a cache only answer their names.
    for (const std::string& name :
         {TOSMapHttpStream(TMapCacheClass{}).GetMapName(), TGoogleMap(TMapCacheClass{}).GetMapName()})
        Items()->Add(name, name, 0);
}

TOptionControlClass TvqMapDeviceOption::ControlClass() const {
    return OptionBoxOf<TvqMapDevicesBox>();
}

void TvqMapDeviceOption::DoUpdateControlValue() {
    TprmEditOption::DoUpdateControlValue();
    SelectStored(Edit(), Value());
}

std::string TvqMapDeviceOption::GetControlValue() const {
    return SelectedOf(ControlIfCreated());
}
