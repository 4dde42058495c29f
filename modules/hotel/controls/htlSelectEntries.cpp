/*
 * Builds the 760 wide entries picker, whose filter edit starts without the caller's text, and runs
 * it modally for the chosen UID.
 */
#include "modules/hotel/controls/htlSelectEntries.h"

#include "framework/engines/prmLangs.h"

ThtlSelectEntriesForm::ThtlSelectEntriesForm()
    : ThtlPickerForm({"htlSelectEntriesForm", prmLangs::_("اختيار"), "EntriesGrid", 760, false}), EntriesGrid(List) {}

namespace htlSelectEntries {

std::string DoSelectEntry(const TManagedParams& vParams) {
    return htlPickerForm::Pick<ThtlSelectEntriesForm>(vParams);
}

} // namespace htlSelectEntries
