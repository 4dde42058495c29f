#pragma once

// The payment dialog of a journal ("التسديد"): the journal's balance in the
// payment currency, the amount required and what remains, the amount paid,
// its currency and rate, and for kinds that exchange currency the amount in
// the exchange currency. Typing one of the two amounts recomputes the other
// through the base currency; Ctrl+Enter (or the full-payment button) pays
// the required amount and, without an exchange, closes with OK.
//
// PayUtils::DoPayJournal shows it and writes what it edits. Main thread only.

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace PayJournal {

inline constexpr std::string_view Caption = "التسديد";
inline constexpr std::string_view PayFullCaption = "تسديد كامل  CTRL+ENTER";

} // namespace PayJournal

class TPayJournalForm : public TvqrForm {
public:
    TPayJournalForm();
    ~TPayJournalForm() override;
    std::string ClassName() const override { return "TPayJournalForm"; }

    // Fills the dialog for journal vJurInfo and payment kind vPayMun (not
    // owned): the server's date, the accounts, the currency at vEqu, the
    // caption, the rights of the kind's seed and the exchange group.
    void Init(const TJurInfo& vJurInfo, TPaymentMuniment* vPayMun, Integer vCur, double vEqu, Integer vAcc,
              Integer vSubAccount, Integer vAccCash);
    // The journal's amounts in the payment currency at vRate (not 0, other
    // than the rate applied); then UpdateCex in every case.
    void UpdateEqu(double vRate);
    // The required amount paid; closes with OK unless the kind exchanges.
    void PayEntier();
    // The exchange amount from the payment's local value, and the local
    // value's text.
    void UpdateCex();

    const TJurInfo& JurInfo() const { return FJurInfo; }
    TPaymentMuniment* PayMun() const { return FPayMun; }
    bool HasExchange() const;
    // The payment's value in the base currency.
    double LocalValue() const;

    TvqaAccountsEdit AccEdit;
    TvqaAccountsEdit AccCashEdit;
    TvqaSubAccountsEdit SubAccountsEdit;
    TprmEdit DebitEdit;
    TprmEdit CreditEdit;
    TprmEdit BalanceEdit;
    TprmEdit LocalValueEdit;
    TprmEdit RequireValueEdit;
    TprmEdit RemainValueEdit;
    TprmEdit PayValueEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmEdit EquEdit;
    TprmDateEdit DateEdit;
    TprmDateEdit DueDateEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TLabel CexLabel;
    TprmEdit CexValueEdit;
    TvqaCurrenciesEdit CexCurEdit;
    TprmEdit CexEquEdit;
    TButton PayFullBtn;
    TButton OKBtn;
    TButton CancelBtn;

    // Ctrl+Enter pays in full.
    bool PreviewKeyDown(Word& Key, TShiftState Shift) override;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    std::string SupportLangSource() override { return "Accounts"; }

private:
    void PayValueEditChange();
    void CexValueEditChange();
    void UpdateRemain();

    TJurInfo FJurInfo;
    TPaymentMuniment* FPayMun = nullptr;
    Integer FCur = 0;
    double FEqu = 0;
    bool FInit = false;
    bool FLock = false;
};
