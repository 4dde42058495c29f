#pragma once

// The due service form (unit htlCreateDueService, "الاستحقاق"): one priced
// entry of a booking. It adds a "Service" entry to a booking on a day of the
// stay; it edits a "Service" or "Due" entry by posting "EditEntry" (the
// database changes the entry; a due's bills are written again in the same
// transaction), or cancels it by posting "CancelEntry" after a question and
// a note; and it sells an element to the booking's guest on a sale bill of
// the reception kind's sale kind, with the discount typed here.
//
// The base service of a booking (its "Service" entry of the stay itself,
// BkenRefUID "00000001-0000-0000-0000-000000000000") follows the booking
// class: its class may be changed here, its element not, and it is never
// cancelled. Price, discount and discount rate follow each other; a rate
// above 100 becomes 100 and a discount above the price the price.
//
// Each edit the user may change is enabled only with the seed's right named
// after what it writes ("BkenGuest", "BkenAccount", "BkenRoom",
// "BkenElement", "BkenCur", "BkenEqu", "BkenCurDebit", "BkenDate",
// "BkenDiscountRate"; a sale's date, currency, rate and price "BtmDate",
// "BtmCur", "BtmEqu", "BtmPrice", as the sale form's). Main thread only;
// statements run on the session's transaction.

#include "modules/hotel/forms/htlCreateDues.h"

#include <string>
#include <string_view>

namespace htlCreateDueService {

// The base service's reference: the stay itself.
inline constexpr std::string_view BaseServiceRef = "00000001-0000-0000-0000-000000000000";

// The form on the "Service" or "Due" entry vBkenUID under seed vSeedName;
// true when the edit was saved. Another kind or an unknown entry opens nothing.
bool DoEditDueService(const std::string& vSeedName, const std::string& vBkenUID);
// The form adding a service of element vElement (0: picked in the form) to
// booking vBkstUID; true when it was saved. An unknown booking opens nothing.
bool DoCreateDueService(const std::string& vSeedName, const std::string& vBkstUID, Integer vElement);
// The form selling element vElement (0: picked in the form) to booking
// vBkstUID on a bill of reception kind vMuniment's sale kind; the bill's id,
// 0 when none was made (cancelled, unknown booking, no reception kind or no
// sale kind).
Int64 DoCreateSale(const std::string& vSeedName, const std::string& vBkstUID, Integer vMuniment, Integer vElement);

} // namespace htlCreateDueService

class ThtlCreateDueServiceForm : public ThtlBookingChargeForm {
public:
    ThtlCreateDueServiceForm();
    ~ThtlCreateDueServiceForm() override;
    std::string ClassName() const override { return "ThtlCreateDueServiceForm"; }

    bool IsBken() const;
    bool IsBkenService() const;
    bool IsBkenBaseService() const;

    // A viewBokEntries row carrying "SeedName": the entry to edit.
    void LoadBokEntry(TManagedParams& vRow);
    // A viewBokStates row carrying "SeedName" and "ElmID": a new service.
    void LoadBokState(TManagedParams& vRow);
    // The sale's edits opened (the bill fields' as the seed's rights allow),
    // dated today in the base currency at rate 1.
    void OpenForSale();
    // A new service inserted, or the edit's action posted (with the class
    // change or the due's bills); true.
    bool Save();
    // The sale bill written; its id, 0 when none was made.
    Int64 SaveSale();
    // The entry's cancellation: refused for a base service ("msgDueService"),
    // else asked ("msgCancelDue"), with a note, then posted and the form
    // closed with Cancel.
    void CancelDueClick();
    // The edit's action data (BkactData of "EditEntry").
    std::string EditData() const;

    ThtlBokClassesEdit BokClassesEdit;
    TvqeDBDateEdit FromDateEdit;
    TvqeDBEdit DiscountEdit;

protected:
    void DoBuildLinks() override;
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    void AccEditDataChanged();
    void BokClassesEditHitChange();
    void ElementsEditHitChange();
    void CurEditDataChanged();
    void PriceEditChange();
    void DiscountRateEditChange();
    void DiscountEditChange();
    // The element's listed price divided by the currency's rate, to four places.
    Currency CurPrice(Integer vElement, Integer vCur) const;
    Currency ClassPrice() const;
    // Whether the user holds the form's seed's right vRight.
    bool Allowed(const char* vRight) const;
    // The edit open (editable) and enabled exactly with the seed's right vRight ("" always).
    void Open(TWinControl& vEdit, const char* vRight);

    bool FLoading = false;
};
