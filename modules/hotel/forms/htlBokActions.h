#pragma once

// The booking actions dialog (unit htlBokActions): every change of a
// booking's life — registering, checking in and out, changing the room, the
// dates, the account and guest, the escorts or the note, cancelling — runs
// through ThtlBokActionsForm. The dialog shows the booking, lets the user
// change only what the action may change, checks the input when it closes,
// asks for confirmation and then inserts the action row (BokActions), which
// the database carries out in the same statement; the dialog writes nothing
// else. A database refusal (a room another booking holds that night, a
// state the action does not suit) is shown in the user's language and the
// dialog stays open with its input. Opened read-only (kind "NONE") it only
// shows a booking (DoViewBooking).
//
// Each action kind has a seed of its own ("htlBok" + the kind), and so a
// right of its own: DoBokAction opens nothing for a user the seed of the
// kind is not granted to. Main thread only; statements run on the session's
// transaction.

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/controls/htlGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace htlBokActions {

// The kind of a read-only view.
inline constexpr const char* ViewKind = "NONE";
// The action kinds that have a seed, in the menu's order.
const std::vector<std::string>& ActionKinds();
// The seed of an action kind: "htlBok" + the kind ("htlBokCheckOut").
std::string SeedName(const std::string& vKind);
// Whether the logged-in user may run the action kind: an administrator, or
// a user the kind's seed is granted to.
bool IsAllowed(const std::string& vKind);

// Runs one action with the keys of vParams ("BkactGuid", "BokUID",
// "BokMuniment", "SeedName", and for a new booking "BokDate",
// "BkstRomClass", "BkstRoom"; "BokRoom" is taken for "BkstRoom" too): an
// empty kind, a kind the user holds no right to, or a refusal of the
// settlement checks (htlUtils::ValidateAction) opens nothing. True when the
// dialog wrote the action (its booking's UID came back).
bool DoBokAction(TManagedParams& vParams);
// The booking of that UID shown read-only; nothing for an unknown one.
// Always true.
bool DoViewBooking(const std::string& vBokUID);

} // namespace htlBokActions

class ThtlBokActionsForm : public ThtlForm {
    std::unique_ptr<ThtlEscortsGrid> FEscortsGridOwned;

public:
    ThtlBokActionsForm();
    ~ThtlBokActionsForm() override;
    std::string ClassName() const override { return "ThtlBokActionsForm"; }

    // Fills the dialog for an action: the booking of "BokUID", or for a new
    // booking its date, room class, room, the options' guest account, one
    // night from the booking date, the base currency and the price.
    void Load(TManagedParams& vParams);
    // The controls from a row of viewBookings.
    void LoadBooking(TManagedParams& vRow);
    // The kind, the caption and which controls take input.
    void SetBkactGuid(const BokActionGuid& vKind);
    const BokActionGuid& BkactGuid() const { return FBkactGuid; }
    // The price of a night of the room class, booking class, currency and
    // account shown.
    void UpdatePrice();
    // The action's data: one member per control that takes input, a zero
    // or empty value left out; compact JSON.
    std::string ActionData();
    // Inserts the action row (and, for a registration checked in at once, a
    // "CheckIn" row of the booking the first returned) in one transaction;
    // the booking's UID the first insert returned. Database errors raise.
    std::string Save(bool vCheckIn);
    // The UID the last save returned; "" before.
    const std::string& SavedUID() const { return FSavedUID; }

    Int64 BokID() const { return FBokID; }
    const std::string& BokUID() const { return FBokUID; }
    BokState BkstState() const { return FBkstState; }
    Currency Price() const { return FPrice; }
    Currency DiscountRate() const { return FDiscountRate; }
    TprmButton* CheckInBtn() const { return FCheckInBtn; }
    // The activities of the booking, one side link each.
    const std::vector<std::shared_ptr<IMiscParams>>& Activities() const { return FActivities; }

    TvqeDBEdit BokCodeEdit;
    TvqeMunimentsEdit BokMunimentsEdit;
    TvqeMunimentsEdit BkactMunimentsEdit;
    ThtlBokGroupsEdit BokGroupsEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBDateEdit CheckInDateEdit;
    TvqeDBDateEdit CheckOutDateEdit;
    TvqeDBEdit DaysEdit;
    TvqeDBEdit PriceEdit;
    TvqeDBEdit DiscountRateEdit;
    TvqeDBEdit BokBalanceEdit;
    TvqeDBEdit GuestBalanceEdit;
    TvqeDBEdit AccBalanceEdit;
    TLabel BkstNoteLabel;
    TprmMemo BkstNoteEdit;
    TLabel NoteLabel;
    TprmMemo NoteEdit;
    TprmPageControl PageControl;
    ThtlGuestsEdit GuestsEdit;
    TvqaAccountsEdit AccEdit;
    ThtlRomClassesEdit RomClassesEdit;
    THotelsEdit RoomsEdit;
    ThtlBokClassesEdit BokClassesEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmSpinEdit AdultEdit;
    TprmSpinEdit ChildrenEdit;
    ThtlEscortsGrid& EscortsGrid;

    // The reactions to the user's input (public so that a test can fire them).
    void AccEditDataChanged();
    void RoomsEditHitChange();
    void BokClassesEditHitChange();
    void RomClassesEditDataChanged();
    void CheckInDateEditChange();
    void CheckInDateEditHitChange();
    void ShowActivityClick(const std::shared_ptr<IMiscParams>& vActivity);

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string DefaultsProfileName() override { return {}; }
    void DoInitCloseValidators(Integer vCloseMode) override;
    // The confirmation of the kind, then the action written: a database
    // refusal is shown and keeps the dialog open.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
    void DoCreateSidesControls(TprmPanel* vPanel) override;
    void DoBuildLinks() override;

private:
    void SetEditable(TWinControl& vControl, bool vEditable);
    bool Editable(const TWinControl& vControl) const;
    void ShowPrice();
    // The check-out's settlement on the day the dialog's date says the guest
    // leaves (htlUtils::ValidateAction); true when it may go ahead.
    bool SettleCheckOut();

    BokActionGuid FBkactGuid;
    Int64 FBokID = 0;
    std::string FBokUID;
    BokState FBkstState = 0;
    TprmButton* FCheckInBtn = nullptr;
    std::vector<std::shared_ptr<IMiscParams>> FActivities;
    Currency FPrice;
    Currency FDiscountRate;
    std::string FSavedUID;
};
