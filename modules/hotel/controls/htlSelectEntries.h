#pragma once

// The entries picker (unit htlSelectEntries, "اختيار"): the booking entries
// of the caller's filters (ThtlEntriesGrid's) above a filter edit whose text
// ("Text") narrows them by guest's or account's name. A row answers the
// entry's UID.

#include "modules/hotel/controls/htlGrids.h"
#include "modules/hotel/controls/htlPickerForm.h"

#include "framework/params/pmpClassesParams.h"

#include <string>

class ThtlSelectEntriesForm : public ThtlPickerForm<ThtlEntriesGrid> {
public:
    ThtlSelectEntriesForm();
    std::string ClassName() const override { return "ThtlSelectEntriesForm"; }

    ThtlEntriesGrid& EntriesGrid;
};

namespace htlSelectEntries {

// The picker on vParams, modal: the chosen entry's UID, "" when cancelled or
// when the list is empty.
std::string DoSelectEntry(const TManagedParams& vParams);

} // namespace htlSelectEntries
