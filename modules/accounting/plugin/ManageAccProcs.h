#pragma once

// The reconciliation manager ("اداره مطابقة حساب"): the reconciliation
// records of every account the user's departments reach, or of one account
// (the parameter "ID"), filtered by a text the account's name contains, with
// new, edit and delete as the user's rights on the seed allow. Opened for an
// account, the filter shows its name and cannot be changed. Deleting asks
// first. Main thread only.

#include "modules/accounting/grids/vqaGridsReconcile.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace ManageAccProcs {

inline constexpr std::string_view SeedName = "ManageAccProcs";
inline constexpr std::string_view Caption = "اداره مطابقة حساب";
inline constexpr std::string_view MsgDeleteSelected = "default->msgDeleteSelected";

} // namespace ManageAccProcs

class TManageAccProcsForm : public TvqrForm {
    std::unique_ptr<TvqaAccProcsGrid> FAccProcsGrid;

public:
    TManageAccProcsForm();
    ~TManageAccProcsForm() override;
    std::string ClassName() const override { return "TManageAccProcsForm"; }

    // The account whose records are shown; 0 for all.
    Integer Acc() const { return FAcc; }

    void NewClick();
    void EditClick();
    // After the confirmation, the ticked records.
    void DeleteClick();

    TvqeFilterEdit FilterEdit;
    TvqaAccProcsGrid& AccProcsGrid;
    TButton NewBtn;
    TButton EditBtn;
    TButton DeleteBtn;
    TButton CloseBtn;

protected:
    std::string SupportLangSource() override { return "Accounts"; }
    void DoParamsUpdated() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

private:
    Integer FAcc = 0;
};
