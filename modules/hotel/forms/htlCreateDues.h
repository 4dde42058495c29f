#pragma once

// The dues form of a booking (unit htlCreateDues, "الاستحقاق"): one "Due"
// entry per night of a period inside the stay, all of one element at the
// price the booking's reception kind lists for it, with the booking's
// discount rate beside it. The period and the note are all the user
// changes; a night the booking already owes for that element is skipped,
// so that running the form twice charges no night twice, and the nights
// are written in one transaction, all or none.
//
// ThtlBookingChargeForm is the layout the dues form shares with the sale
// form (htlCreateSales): the booking's code, stay, guest, account, room,
// element, price, discount rate, currency, exchange rate and note. Main
// thread only; statements run on the session's transaction.

#include "modules/hotel/controls/htlClassesKinds.h"
#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <string_view>

class TkvcSQLTransaction;

namespace htlCreateDues {

inline constexpr std::string_view Caption = "الاستحقاق";

// The dues form for the booking state vBkstUID and element vElement, run
// under seed vSeedName; true when OK wrote at least one night. An unknown
// booking opens nothing (false).
bool DoCreateDues(const std::string& vSeedName, const std::string& vBkstUID, Integer vElement);

} // namespace htlCreateDues

class ThtlBookingChargeForm : public ThtlForm {
public:
    ThtlBookingChargeForm(const char* vName, bool vDues);
    ~ThtlBookingChargeForm() override;

    // The booking's reception kind (its "BokMuniment"); nullptr for another kind or none.
    ThtlReceptionMuniment* MunItem() const;
    // The element's price in the kind's price list, as money (0 without a kind or a price).
    Currency ListPrice(Integer vElement) const;
    const TManagedParams& Booking() const { return FBooking; }

    TvqeDBEdit BokCodeEdit;
    TvqeDBDateEdit BokFromDateEdit;
    TvqeDBDateEdit BokToDateEdit;
    ThtlGuestsEdit GuestsEdit;
    TvqaAccountsEdit AccEdit;
    THotelsEdit RoomsEdit;
    TBtmElementsEdit ElementsEdit;
    TvqeDBEdit PriceEdit;
    TvqeDBEdit DiscountRateEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBEdit EquEdit;
    TLabel NoteLabel;
    TprmMemo NoteEdit;

protected:
    // The row kept, "SeedName" and the session in the form's parameters, the
    // read-only edits filled, the element vElement priced from the list.
    void LoadBooking(TManagedParams& vRow, Integer vElement);
    // The edit set read-only (face colour) or editable (window colour).
    static void SetEditable(TWinControl& vControl, bool vEditable);
    // An edit placed at the form's grid cell vPlace (three a row), labelled.
    void PlaceDate(TprmCustomEdit& vEdit, const char* vName, const char* vLabel, Integer vPlace);
    // The note moved down vRows rows and the form made that much taller.
    void GrowNote(Integer vRows);
    TkvcSQLTransaction& Transaction() const;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }

    mutable TManagedParams FBooking;
};

class ThtlCreateDuesForm : public ThtlBookingChargeForm {
public:
    ThtlCreateDuesForm();
    ~ThtlCreateDuesForm() override;
    std::string ClassName() const override { return "ThtlCreateDuesForm"; }

    // A viewBokStates row carrying "SeedName" and "ElmID" shown, the period the whole stay.
    void Load(TManagedParams& vRow);
    // The nights from the from date up to the night before the to date, each
    // a "Due" entry unless the booking already owes that night for the
    // element; true when a night was written.
    bool Save();

    TvqeDBDateEdit FromDateEdit;
    TvqeDBDateEdit ToDateEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
};
