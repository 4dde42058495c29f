#pragma once

// The state-management form of payments ("سند"): the workflow shows the
// payment it moves through a stage here, read-only (accounts, branches,
// dates, amount and commission), beside the stage commands of its base. The
// unit registers it for the document type "Payments".

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/documents/vqrDBCtrlsWorkflow.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/designers/pmrStatusBar.h"

#include <string>
#include <string_view>

namespace ManagePayStates {
inline constexpr std::string_view Caption = "سند";
} // namespace ManagePayStates

class TManagePayStatesForm : public TvqrManageStatesForm {
public:
    TManagePayStatesForm();
    ~TManagePayStatesForm() override;
    std::string ClassName() const override { return "TManagePayStatesForm"; }
    // The document type the form serves.
    static std::string DWFGuid() { return "Payments"; }

    TvqaAccountsEdit AccMoveEdit;
    TvqaAccountsEdit AccBenefitEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaBranchesEdit ToBranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBDateEdit DueDateEdit;
    TvqaAccDealersEdit DealerEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqeDBNumberEdit ValueEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TvqaAccountsEdit AccCommissionEdit;
    TvqeDBNumberEdit CommissionRateEdit;
    TpmrStatusBar StatusBar;

protected:
    std::string SupportLangSource() override { return "accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    bool DoGetReadOnly() override { return true; }
};
