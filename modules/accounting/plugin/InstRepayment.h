#pragma once

// The early repayment of installments ("تسديد الاقساط"): the open
// installments of an account under an installment kind from the dialog's
// date on; the user ticks what is paid now (the total shows in ValueEdit,
// in the base currency) and on OK the repayment vouchers are written
// (TvqaInstRepaymentsGrid). Nothing is written for a total of 0.

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/grids/vqaGridsRepayments.h"

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace InstRepayment {

inline constexpr std::string_view Caption = "تسديد الاقساط";

// The dialog for account vAccount and installment kind vKind; true when it
// closed with OK.
bool DoInstRepayment(Integer vAccount, Integer vKind);

} // namespace InstRepayment

class TInstRepaymentForm : public TvqrForm {
    std::unique_ptr<TvqaInstRepaymentsGrid> FInstRepaymentGrid;

public:
    TInstRepaymentForm();
    ~TInstRepaymentForm() override;
    std::string ClassName() const override { return "TInstRepaymentForm"; }

    // The server's date, the account and the kind into their edits.
    void LoadInfo(Integer vAccount, Integer vKind);
    // With both an account and a kind: value 0 and the open installments read.
    void Reload();
    // ValueEdit: the total being paid.
    void InstRepaymentGridCellChanged();

    TvqaAccountsEdit AccEdit;
    TvqaInstMunimentsEdit MunEdit;
    TprmDateEdit DateEdit;
    TvqaCurrenciesEdit CurEdit;
    TprmNumberEdit EquEdit;
    TprmNumberEdit ValueEdit;
    TprmEdit NoteEdit;
    TvqaInstRepaymentsGrid& InstRepaymentGrid;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    // On OK with a total other than 0 the repayments are written.
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;
};
