#pragma once

// The outside points' customers of an account group ("العملاء", seed
// "TrvAccounts"): each one's discount.

#include "modules/datasync/plugin/TrvMasterData.h"
#include "modules/datasync/controls/dasGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include <memory>
#include <string>

class TTrvAccountsForm : public TtrvFilterGridForm {
public:
    TTrvAccountsForm();
    ~TTrvAccountsForm() override;
    std::string ClassName() const override { return "TTrvAccountsForm"; }
    TvqaAccGroupsEdit AccGroupsEdit;
    std::unique_ptr<TtrvAccountsGrid> DataGridOwned;
    TtrvAccountsGrid& DataGrid;
    void AccGroupsEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetGroup(0); }
};
