#pragma once

// The stock payment dialog ("التسديد", unit stcPayments): a plain payment of
// a posted bill's journal by one of the stock payment kinds (the stock
// payment and the kinds that raise or lower a cost). The movement and
// beneficiary accounts are the kind's when it fixes them; the reference
// value follows the rate. DostcPayments looks the journal up, shows the
// dialog and writes the payment through the accounting module.
//
// Currency, rate and date are changed only by a user who holds "PayCur",
// "PayEqu" and "PayDate" in the kind's seed; without a seed nobody may
// (ApplyPayRights, shared with the balance and point dialogs).
//
// InstallPaymentDialogs fills the stock agent's three payment hooks with
// this dialog and those of stcBalancePayments and stcPointPayments; the
// stock plug-in calls it when it loads.
// Main thread only.

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string_view>

class TControl;
class TvqeSession;

namespace stcPayments {

inline constexpr std::string_view Caption = "التسديد";

// Enables vCur, vEqu and vDate (each when given) only for a user holding
// "PayCur", "PayEqu" and "PayDate" in the seed of kind vPayMun; disabled
// when the kind, its seed or the session is missing.
void ApplyPayRights(TvqeSession* vSession, const TPaymentMuniment* vPayMun, TControl* vCur, TControl* vEqu,
                    TControl* vDate);

// "%s - %s [%d]": the kind's name, the journal's kind and its number.
std::string PayCaption(const TPaymentMuniment* vPayMun, const TJurInfo& vJurInfo);

// The payment kind vID of the open accounting agent; nullptr for none.
TPaymentMuniment* PayMuniment(Integer vID);

// Pays journal vJur with kind vPayMun: "Journal Not Found %d" in the log and
// false for an unknown journal; false when the user cancels; otherwise the
// payment is written and vID is its id.
bool DostcPayments(Int64 vJur, Int64 vRefID, Integer vDealer, Integer vBranch, Integer vSubAccount, Integer vCur,
                   double vEqu, TPaymentMuniment* vPayMun, Int64& vID);

// The stock agent's StcPayments, BalancePayments and PointPayments hooks.
void InstallPaymentDialogs();

} // namespace stcPayments

class TstcPaymentsForm : public TvqrForm {
public:
    TstcPaymentsForm();
    ~TstcPaymentsForm() override;
    std::string ClassName() const override { return "TstcPaymentsForm"; }

    void Init(const TJurInfo& vJurInfo, TPaymentMuniment* vPayMun, Integer vCur, double vEqu);
    // The journal's amount in the payment currency at rate vRate, unless
    // the form is filling, vRate is 0 or it is the rate applied.
    void UpdateEqu(double vRate);

    const TJurInfo& JurInfo() const { return FJurInfo; }
    TPaymentMuniment* PayMun() const { return FPayMun; }

    TvqaAccountsEdit AccMoveEdit;
    TvqaAccountsEdit AccBenefitEdit;
    TprmEdit RefValueEdit;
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
    std::string SupportLangSource() override { return "Accounts"; }

private:
    TJurInfo FJurInfo;
    TPaymentMuniment* FPayMun = nullptr;
    Integer FCur = 0;
    double FEqu = 0;
    bool FInit = false;
};
