#pragma once

// The booking-account payments dialog (unit htlBokAccPayments, "التسديد"):
// the booking's unsettled accounts, each a tag showing its balance, and the
// payment kinds of the booking's kind that settle the selected one (a debit
// balance the kinds of direction -1, a credit balance those of 1). A click
// on a kind opens the payment of that account; the accounts are read again
// after it, and once none is left unsettled the dialog closes with OK by
// itself. Main thread only; statements run on the flow's transaction.

#include "modules/stock/controls/stcCtrls.h"

#include "framework/grids/prmTags.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TkvcSQLTransaction;

namespace htlBokAccPayments {

// Whether some account row is unsettled (more than 1.0000 off zero).
bool BokNeedsPays(const TManagedParamsArray& vAccounts);
// False for ""; true when the booking has no unsettled account (nothing
// shown) or the dialog closed with OK.
bool DoBokAccPayments(TkvcSQLTransaction& vTR, const std::string& vBooking);

} // namespace htlBokAccPayments

class ThtlBokAccPaymentsForm : public TstcForm {
    std::unique_ptr<TTagsControl> FAccountsTagControl;
    std::unique_ptr<TTagsControl> FMunimentsTagControl;

public:
    ThtlBokAccPaymentsForm();
    ~ThtlBokAccPaymentsForm() override;
    std::string ClassName() const override { return "ThtlBokAccPaymentsForm"; }

    // The booking (BokUID, BokJournal, BokMuniment, BokAccount), its account
    // rows and the flow's transaction, then Init.
    void Setup(TManagedParams vBooking, TManagedParamsArray vAccounts, TkvcSQLTransaction* vTR);
    // The unsettled accounts' tags (the first selected) and the kinds.
    void Init();
    // The kinds allowed for the booking's kind in the selected account's direction.
    void UpdateMuniments();
    void AccountsTagControlTagClick();
    void MunimentsTagControlTagClick();

    TTagsControl& AccountsTagControl;
    TTagsControl& MunimentsTagControl;
    TLabel AccountsLabel;
    TLabel MunimentsLabel;
    const TManagedParamsArray& BokAccounts() const { return FBokAccounts; }

private:
    TManagedParams FBooking;
    TManagedParamsArray FBokAccounts;
    TkvcSQLTransaction* FTR = nullptr;
};
