#pragma once

// The installments screen ("تقسيط"): an amount a client account owes (or is
// owed), a row of "Installments", split into dated installments by the
// installment lines grid. Saving posts one two-line voucher on the
// document's journal that moves the amount between the client account and
// the intermediate account (a positive value credits the client, a negative
// one debits it), rewritten only when the lines changed; the grid writes the
// installments and their own vouchers in the same transaction.
//
// The value is entered in the base currency and shown in the chosen one:
// leaving the currency or the rate converts the kept base value once, however
// often the user leaves them; a value the user types is the new base value.
// Main thread only.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"
#include "modules/accounting/grids/vqaGridsInstallments.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace Installments {

inline constexpr std::string_view Caption = "تقسيط";
inline constexpr std::string_view MsgNoAccount = "الحساب غير محدد";
inline constexpr std::string_view MsgNoBroker = "الحساب الوسيط غير محدد";
inline constexpr std::string_view MsgValueNotPays = "القيمة لا تساوي الدفعات";
inline constexpr std::string_view MsgNoBranch = "الفرع غير محدد";
inline constexpr std::string_view PlanLink = "توزيع الدفعات";
inline constexpr std::string_view RepaymentLink = "تسديد الاقساط";

} // namespace Installments

class TInstallmentsForm : public TvqaMunimentForm {
    std::unique_ptr<TvqaInstItemsGrid> FInstItemsGrid;

public:
    TInstallmentsForm();
    ~TInstallmentsForm() override;
    std::string ClassName() const override { return "TInstallmentsForm"; }

    // The form's kind as an installment kind; nullptr when it is none.
    TInstallmentMuniment* InstMunItem();

    TvqaAccountsEdit AccEdit;
    TvqaAccountsEdit AccBrokerEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqeDBDateEdit DateEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqeDBNumberEdit ValueEdit;
    TvqeDBEdit NoteEdit;
    TvqeDBNumberEdit DebitEdit;
    TvqeDBNumberEdit CreditEdit;
    TprmNumberEdit BalanceEdit;
    TvqaInstItemsGrid& InstItemsGrid;
    TPanel StatusBar;

    // The status bar's two texts: the entering user and the document number.
    std::string StatusText(Integer vPanel) const;

    // What leaving a control does: the account, the intermediate account and
    // the date read the balance; the currency and the rate convert the value.
    void AccEditExit() { UpdateEdits(true, false); }
    void AccBrokerEditExit() { UpdateEdits(true, false); }
    void DateEditExit() { UpdateEdits(true, false); }
    void CurEditExit() { UpdateEdits(false, true); }
    void EquEditExit() { UpdateEdits(false, true); }
    // The plan dialog; on OK the lines grid makes the installments.
    void PlanClick();
    // The plan the screen's controls give the plan dialog.
    TvqaInstWay CurrentPlan();
    // The repayment dialog for the account and this kind; true on OK.
    bool RepaymentClick();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoLoadID(Int64 vID) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoMunimentChanged() override;
    void InitPostValidators() override;
    void DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoPreviewReport() override;
    void DoBuildLinks(TprmDBState State) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    bool DoUseJurID() override { return true; }
    bool DoCheckHiddenItems() override { return false; }
    std::string AccountField() override { return "InstAccount"; }

private:
    void UpdateEdits(bool vBalance, bool vValue);
    void UpdateStatus();
    Integer Broker();
    bool FUpdating = false;
    // The value in the base currency that the shown value was converted
    // from, and the shown value it gave; a shown value that differs was typed.
    Currency FLocalValue;
    Currency FShownValue;
    bool FHasLocal = false;
    std::string FStatus[2];
};
