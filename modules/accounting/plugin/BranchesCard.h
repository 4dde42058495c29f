#pragma once

// The branches card ("بطاقة فرع"): a branch or a book of branches, its
// current and cash accounts (which payments between branches post against)
// and its department. Main thread only; every statement runs on the
// session's transaction.

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/designers/pmrStatusBar.h"

#include <string>
#include <string_view>

namespace BranchesCard {
inline constexpr std::string_view Caption = "بطاقة فرع";
} // namespace BranchesCard

class TBranchesCardForm : public TvqrDBForm {
public:
    TBranchesCardForm();
    ~TBranchesCardForm() override;
    std::string ClassName() const override { return "TBranchesCardForm"; }

    TvqeDBEdit NameEdit;
    TvqaBranchesEdit BrnParentEdit;
    TvqeDBEdit BrnCodeEdit;
    TvqeDBCheckBox IsBookChk;
    TvqaAccountsEdit AccCurrentEdit;
    TvqaAccountsEdit AccCashEdit;
    TvqeDepartmentsEdit DepartmentsEdit;
    TpmrStatusBar StatusBar;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    // The branch is not offered as its own book.
    void DoLoadID(Int64 vID) override;
};
