#pragma once

// The point payment dialog ("التسديد", unit stcPointPayments): a journal paid
// with the points of the account's membership. The value opens at what the
// points can pay of the journal; value and points follow each other at the
// membership's points per unit of money; the points may not exceed the
// balance, nor the value what the journal owes. The currency and rate are
// the journal's and stay as they are; the date as in the plain dialog
// (stcPayments::ApplyPayRights). Main thread only.

#include "modules/stock/controls/stcCtrls.h"

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkStdCtrls.h"

namespace stcPointPayments {

// The log line's colour when the account has no membership.
inline constexpr Integer NoMembershipColor = 3937500;

// Pays journal vJurInfo with the points of account vAcc: "[<account>]" and
// the no-membership text in the log, and false, when the account has no
// membership; false without a journal or when the user cancels; otherwise
// the payment is written in one transaction and vID is its id.
bool DoPointPayments(const TJurInfo& vJurInfo, Integer vAcc, Integer vDealer, Integer vBranch, Integer vSubAccount,
                     Integer vCur, double vEqu, TPaymentMuniment* vPayMun, Int64& vID);

} // namespace stcPointPayments

class TstcPointPaymentsForm : public TstcForm {
public:
    TstcPointPaymentsForm();
    ~TstcPointPaymentsForm() override;
    std::string ClassName() const override { return "TstcPointPaymentsForm"; }

    void Init(Integer vAcc, const TJurInfo& vJurInfo, TPaymentMuniment* vPayMun, Integer vCur, double vEqu);
    // The value at what the points pay of the journal, the points within
    // the balance.
    void AutoCalc();
    // |ElmDebit - ElmCredit| of the journal.
    Currency JurValue() const;
    // The value at the rate in the local currency, to four decimals.
    Currency LocalValue() const;
    bool AcceptValue() const;
    bool AcceptPoints() const;
    const TAccPointData& AccPointData() const { return FAccPointData; }
    // The membership the points come from; before Init.
    void SetAccPointData(const TAccPointData& vData) { FAccPointData = vData; }

    TvqaAccountsEdit AccBrokerEdit;
    TvqaAccountsEdit AccountEdit;
    TprmEdit RefValueEdit;
    TprmEdit PointBalanceEdit;
    TprmEdit ValueEdit;
    TprmEdit PointsEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmEdit EquEdit;
    TprmDateEdit DateEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    void ValueEditChange();
    void PointsEditChange();
    void UpdatePointsNote();

    TJurInfo FJurInfo;
    TPaymentMuniment* FPayMun = nullptr;
    TAccPointData FAccPointData;
};
