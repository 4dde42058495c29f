#pragma once

// The hotel options' screen ("خيارات الفنادق", seed "htlOptions", for
// administrators): the module's settings (ThtlOptions, the Registry row
// "Hotels", 0, "Options") shown in pickers and written back whole by "حفظ",
// on the session's transaction; a failure keeps the row as it was. The hotel
// agent's copy follows the save at once. Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"

#include "platform/toolkit/tkForms.h"

#include <string>
#include <string_view>

namespace hotelplugOptions {

inline constexpr std::string_view Caption = "خيارات الفنادق";
inline constexpr const char* SeedName = "htlOptions";

} // namespace hotelplugOptions

class ThotelplugOptionsForm : public ThtlForm {
public:
    ThotelplugOptionsForm();
    ~ThotelplugOptionsForm() override;
    std::string ClassName() const override { return "ThotelplugOptionsForm"; }

    // The pickers as the stored options are.
    void LoadData();
    // The pickers' values as the options, replacing the stored row.
    void SaveData();

    TvqeMunimentsEdit DueMunimentEdit;
    TvqeDescriptorsEdit DscRoomEdit;
    TvqeDscGroupsEdit DcgRoomsEdit;
    TvqeDscGroupsEdit DcgGuestsEdit;
    TvqeDscGroupsEdit DcgEscortsEdit;
    TvqaAccountsEdit GuestAccountEdit;
    TvqaAccountsEdit InhouseAccountEdit;
    TvqaAccountsEdit BusinessBookEdit;
    ThtlRomStatesEdit RomStateEdit;
    ThtlRomStatesEdit CheckOutStateEdit;
    ThtlRomClassesEdit RomClassEdit;
    TButton SaveBtn;
    TButton CloseBtn;

protected:
    void DoStartUp() override;
};
