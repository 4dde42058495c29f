#pragma once

// The account inquiry ("استعلام حساب"): a small floating panel with the
// balance of one account at a glance: debit, credit, the held amounts, the
// available balance, the balance per currency, the whole balance converted
// into the currency of the chosen row and, in its "more" state, the
// account's descriptors. Shift+Enter sends the account with its balance to
// the open voucher, which appends a line settling it. The panel keeps the
// user's last account, its state and its place in his options. Main thread
// only; every statement runs on the session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace AccInquiry {

inline constexpr std::string_view Caption = "استعلام حساب";
// The user's options the panel keeps.
inline constexpr const char* OptAccount = "AccInquiry";
inline constexpr const char* OptMore = "AccInquiryMore";
inline constexpr const char* OptLeft = "AccInquiryLeft";
inline constexpr const char* OptTop = "AccInquiryTop";

// The available balance: debit plus held credit, less credit and held debit.
Currency AvailableBalance(const TBalance& vBalance);

} // namespace AccInquiry

class TAccInquiryForm : public TvqrForm {
    std::unique_ptr<TprmDrawGrid> FCurrGrid;
    std::unique_ptr<TaccDescriptorsGrid> FAccDescriptorsGrid;

public:
    TAccInquiryForm();
    ~TAccInquiryForm() override;
    std::string ClassName() const override { return "TAccInquiryForm"; }

    Integer AccID() const { return FAccID; }
    // Another account becomes the one shown; one that is not 0 is read.
    void SetAccID(Integer vID);
    bool StateMore() const { return FStateMore; }
    void SetStateMore(bool vValue);
    // Everything read again for the account; nothing without one.
    void Refresh();
    // The converted balance in currency vCur (0: hidden).
    void ShowCurBalance(Integer vCur);
    // The account and its balance to the open voucher; nothing without an account.
    void Send();

    TvqaAccountsEdit AccEdit;
    TprmNumberEdit DebitEdit;
    TprmNumberEdit CreditEdit;
    TprmNumberEdit HoldDebit;
    TprmNumberEdit HoldCredit;
    TLabel BalanceLbl;
    TprmDrawGrid& CurrGrid;
    TprmStringColumn* CurNameCol = nullptr;
    TprmStringColumn* CurEquCol = nullptr;
    TprmStringColumn* CurValueCol = nullptr;
    TLabel CurBalanceLbl;
    TaccDescriptorsGrid& AccDescriptorsGrid;
    TprmButton prmButton1;
    TprmButton AccInqRefereshBtn;
    TprmButton MoreBtn;

    // Shift+Enter sends, Escape closes, F5 refreshes.
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    // The user's last account, state and place.
    void DoParamsUpdated() override;
    // The account, state and place kept for the next opening.
    void DoClose(TCloseAction& Action) override;

private:
    void LayoutMore();
    Integer FAccID = 0;
    bool FStateMore = false;
    TCurInfArray FCurrencies;
};
