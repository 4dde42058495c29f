#pragma once

// The entries picker (unit htlSelectEntries, "اختيار"): the booking entries
// of the caller's filters (ThtlEntriesGrid's) above a filter edit whose text
// ("Text") narrows them by guest's or account's name. Return or a double
// click closes it with the cursor row, Escape without.

#include "modules/hotel/htlDBCtrls.h"
#include "modules/hotel/htlGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>

class ThtlSelectEntriesForm : public ThtlForm {
    std::unique_ptr<ThtlEntriesGrid> FEntriesGrid;

public:
    ThtlSelectEntriesForm();
    ~ThtlSelectEntriesForm() override;
    std::string ClassName() const override { return "ThtlSelectEntriesForm"; }

    void Load(const TManagedParams& vParams);
    void Reload();
    // The cursor row's entry UID; "" without one.
    std::string Chosen() const;

    ThtlEntriesGrid& EntriesGrid;
    TvqeFilterEdit FilterEdit;

    // Return and Escape close the picker, the list's moves reach the list.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoShow() override;

private:
    TManagedParams FParams;
};

namespace htlSelectEntries {

// The picker on vParams, modal: the chosen entry's UID, "" when cancelled or
// when the list is empty.
std::string DoSelectEntry(const TManagedParams& vParams);

} // namespace htlSelectEntries
