#pragma once

// The quick guest dialog of the hotel plug-in: what the guests look-up's
// add-new ("AddNewGuest") opens for a name it does not know, the booking
// dialog's guest among them. It proposes the typed name, trimmed, the
// guests' account of the hotel options and the descriptors of the guests'
// group; OK adds the guest with them in one transaction of the session and
// puts him into the look-up that asked.
//
// The seed that opens it is internal: the dialog itself asks for the guests
// card and its insert right, and a user without them, or a dialog opened
// without a look-up, can only cancel. Main thread only.

#include "modules/accounting/dialogs/vqaAddNewBase.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDscDataGrid.h"

#include <memory>
#include <string>
#include <string_view>

class TSeedItem;
class TSeedItems;

namespace hotelplugAddNewGuest {

inline constexpr std::string_view Seed = "AddNewGuest";

// Lists the internal modal seed that opens ThotelplugAddNewGuestForm, once.
TSeedItem* RegisterSeed(TSeedItems* vItems);

} // namespace hotelplugAddNewGuest

class ThotelplugAddNewGuestForm : public TAddNewElementForm {
public:
    ThotelplugAddNewGuestForm();
    ~ThotelplugAddNewGuestForm() override;
    std::string ClassName() const override { return "ThotelplugAddNewGuestForm"; }

    // The guests card's insert right.
    bool CanInsert() const override;

    TvqaAccountsEdit AccountEdit;
    std::unique_ptr<TvqeElmDscDataGrid> DescriptorsGridOwned;
    TvqeElmDscDataGrid& DescriptorsGrid;

protected:
    void DoParamsChanged() override;
    void InsertRecord() override;
};
