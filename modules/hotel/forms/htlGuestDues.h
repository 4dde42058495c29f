#pragma once

// The guest dues dialog (unit htlGuestDues, "الاستحقاق"): the unbilled
// nights of one booking's stay, all ticked, of which OK saves the ticked
// ones as a due document (a BokDues row with their total as its debit, the
// due entries under it and their bills), in one transaction of the
// session: a failure leaves neither the document nor any entry. The
// booking, its dates, guest, account and room are shown, not edited; only
// the ticks take input. Main thread only.

#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/controls/htlGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <string_view>

namespace htlGuestDues {

inline constexpr std::string_view Caption = "الاستحقاق";

// The dialog of booking vBooking (its viewBokStates row), modal; true when
// OK saved a due document. False, with nothing shown, for a booking that
// does not exist. With a departure (a check-out's real day) the nights
// listed end the night before it, whatever the stay planned.
bool DoCheckBokDues(const std::string& vSeedName, const std::string& vBooking, TDateTime vDeparture = TDateTime());

} // namespace htlGuestDues

class ThtlGuestDuesForm : public ThtlForm {
    std::unique_ptr<ThtlDueItemsGrid> FDueItemsGrid;

public:
    ThtlGuestDuesForm();
    ~ThtlGuestDuesForm() override;
    std::string ClassName() const override { return "ThtlGuestDuesForm"; }

    // The booking of a viewBokStates row (and "SeedName") shown, its
    // unbilled nights loaded.
    void Load(TManagedParams& vParams);
    // The unbilled nights of the booking between the two dates shown (up to
    // the night before the departure, when one is set).
    void LoadDueItems();
    // The day the guest leaves; 0 (the stay's planned days) by default. Set
    // before Load.
    void SetDeparture(TDateTime vDeparture) { FDeparture = vDeparture; }
    // The ticked nights as a new due document with their bills; its id, 0
    // (nothing written) when no night is ticked.
    Int64 Save();
    // "msgCancelDues" and a line "date-service" per ticked row, shown as it
    // is; "" when none is ticked.
    std::string CancelDuesMessage();
    // After a confirmation and a note, each ticked row's due entry cancelled.
    void CancelDueClick();

    const std::string& BkenUID() const { return FBkenUID; }
    void SetBkenUID(const std::string& Value) { FBkenUID = Value; }
    // The booking shown.
    const std::string& UID() const { return FUID; }

    TvqeDBEdit BokCodeEdit;
    TvqeDBDateEdit FromDateEdit;
    TvqeDBDateEdit ToDateEdit;
    ThtlGuestsEdit GuestsEdit;
    TvqaAccountsEdit AccEdit;
    THotelsEdit RoomsEdit;
    ThtlDueItemsGrid& DueItemsGrid;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    // The base's links, then "الغاء الاستحقاق" (CancelDueClick) for a user
    // holding the seed's right "CancelDues".
    void DoBuildLinks() override;

private:
    std::string FBkenUID;
    std::string FUID;
    TDateTime FDeparture;
};
