#pragma once

// The settlement dialog ("التسديد", unit stcBalancePayments): a journal of an
// account settled against another journal of the same account, as two linked
// payments, one on each journal, written in one transaction. The value's
// local amount may not exceed what either journal still owes; the reference
// amounts and the typed value follow the rate. Currency, rate and date as in
// the plain dialog (stcPayments::ApplyPayRights). Main thread only.

#include "modules/stock/controls/stcCtrls.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkStdCtrls.h"

namespace stcBalancePayments {

// Settles journal vJurInfo against vRefJurInfo on account vAcc with kind
// vPayMun; false without a journal or when the user cancels; otherwise both
// payments are written and linked and vID is the first one's id. A failure
// rolls both back and propagates.
bool DoBalancePayments(const TJurInfo& vJurInfo, const TJurInfo& vRefJurInfo, Int64 vRefID, Integer vAcc,
                       Integer vDealer, Integer vBranch, Integer vSubAccount, Integer vCur, double vEqu,
                       TPaymentMuniment* vPayMun, Int64& vID);

} // namespace stcBalancePayments

class TstcBalancePaymentsForm : public TstcForm {
public:
    TstcBalancePaymentsForm();
    ~TstcBalancePaymentsForm() override;
    std::string ClassName() const override { return "TstcBalancePaymentsForm"; }

    void Init(Integer vAcc, const TJurInfo& vJurInfo, const TJurInfo& vRefJurInfo, TPaymentMuniment* vPayMun,
              Integer vCur, double vEqu);
    // The reference amounts and the typed value at rate vRate, unless the
    // form is filling, vRate is 0 or it is the rate applied.
    void UpdateEqu(double vRate);
    // |ElmDebit - ElmCredit| of the journal and of the other journal.
    Currency JurValue() const;
    Currency RefJurValue() const;
    // The value at the rate, in the local currency.
    double LocalValue() const;
    // Above 0 and not above what either journal owes.
    bool AcceptValue() const;

    TvqaAccountsEdit AccBrokerEdit;
    TvqaAccountsEdit AccountEdit;
    TprmEdit RefValueEdit;
    TprmEdit BalanceEdit;
    TprmEdit ValueEdit;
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
    TJurInfo FJurInfo;
    TJurInfo FRefJurInfo;
    TPaymentMuniment* FPayMun = nullptr;
    Integer FCur = 0;
    double FEqu = 0;
    bool FInit = false;
};
