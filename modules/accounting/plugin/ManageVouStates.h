#pragma once

// The state-management form of vouchers ("سند"): the workflow shows the
// voucher it moves through a stage here, read-only (date, note and lines),
// beside the stage commands of its base. The unit registers it for the
// document type "Vouchers".

#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "modules/documents/vqrDBCtrlsWorkflow.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/designers/pmrStatusBar.h"

#include <memory>
#include <string>
#include <string_view>

namespace ManageVouStates {
inline constexpr std::string_view Caption = "سند";
} // namespace ManageVouStates

class TManageVouStatesForm : public TvqrManageStatesForm {
public:
    TManageVouStatesForm();
    ~TManageVouStatesForm() override;
    std::string ClassName() const override { return "TManageVouStatesForm"; }
    // The document type the form serves.
    static std::string DWFGuid() { return "Vouchers"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    std::unique_ptr<TvqaVouItemsGrid> VouItemsGridOwned;
    TvqaVouItemsGrid& VouItemsGrid;
    TpmrStatusBar StatusBar;

protected:
    std::string SupportLangSource() override { return "accounts"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoDocInfoChanged() override;
    bool DoGetReadOnly() override { return true; }
};
