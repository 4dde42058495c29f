#pragma once

// The outside points' cashiers of an account group ("المستخدمين", seed
// "TrvUsers"): position, password (shown masked, kept enciphered), rights and
// discount limit.

#include "modules/datasync/plugin/TrvMasterData.h"
#include "modules/datasync/controls/dasGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include <memory>
#include <string>

class TTrvUsersForm : public TtrvFilterGridForm {
public:
    TTrvUsersForm();
    ~TTrvUsersForm() override;
    std::string ClassName() const override { return "TTrvUsersForm"; }
    TvqaAccGroupsEdit AccGroupsEdit;
    std::unique_ptr<TtrvUsersGrid> DataGridOwned;
    TtrvUsersGrid& DataGrid;
    void AccGroupsEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetGroup(0); }
};
