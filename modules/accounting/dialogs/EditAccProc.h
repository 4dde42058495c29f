#pragma once

// The account reconciliation editor (unit EditAccProc): one "AccProcs" row,
// the balance of an account for a branch and a currency as it stood on a
// day, with a document reference and a note. The debit, credit and balance
// edits show the ledger's figures (vqaClasses::LookupAccBalance) whenever the
// account, branch, currency or date changes; an opened record shows what was
// stored until then. The balance counts every line dated up to and
// including the date, for a new record and a stored one alike.
//
// OK writes the row through vqaClasses::WriteAccProc; a dialog without an
// account, or a failed write, stays open on what the user typed. Cancel
// writes nothing. Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

namespace EditAccProc {

inline constexpr std::string_view Caption = "المطابقة";
// The refusal of OK without an account.
inline constexpr std::string_view MsgNoAccount = "الحساب غير محدد";

// A new record of vAccount (0: the user chooses it, else the account edit is
// locked), dated the server's day; true when OK wrote it.
bool DoNewAccProc(Integer vAccount);
// Stored record vID; false at once, with no dialog, for 0 or an id no row
// has; true when OK wrote it back under the same id.
bool DoEditAccProc(Int64 vID);

} // namespace EditAccProc

class TEditAccProcForm : public TvqrForm {
public:
    TEditAccProcForm();
    ~TEditAccProcForm() override;
    std::string ClassName() const override { return "TEditAccProcForm"; }

    // The record edited; 0 for a new one.
    Int64 ID() const { return FID; }
    void SetID(Int64 Value) { FID = Value; }
    // The ledger balance of the chosen account, branch, currency and date
    // into the three amount edits.
    void UpdateBalance();
    // The stored amounts into the amount edits, with no look-up.
    void ShowAmounts(Currency vDebit, Currency vCredit);
    // Writes the record; its id.
    Int64 WriteData();
    // With OK: refused without an account; a failed write keeps the dialog open.
    bool CloseQuery() override;

    TvqaAccountsEdit AccEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBDateEdit DateEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TprmNumberEdit DebitEdit;
    TprmNumberEdit CreditEdit;
    TprmNumberEdit BalanceEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    std::string SupportLangSource() override { return "Accounts"; }
    std::string DefaultsProfileName() override { return {}; }

private:
    Int64 FID = 0;
};
