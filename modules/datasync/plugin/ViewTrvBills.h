#pragma once

// The outside points' staged entries as received ("سند", seed
// "ViewTrvBills"): a read only journal card over TrvBills with its point,
// date, number, account, warehouse and note and its lines. An entry the
// posting set aside shows why, and can be tried again, dropped, or
// re-mapped (the material of the chosen line becomes the one picked), as
// the own points' bills viewer does it.

#include "modules/datasync/controls/dasDBCtrls.h"
#include "modules/datasync/controls/dasGrids.h"
#include "modules/datasync/plugin/dasSetAsideBar.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include <functional>
#include <memory>
#include <string>

class TViewTrvBillsForm : public TdasDBForm {
public:
    TViewTrvBillsForm();
    ~TViewTrvBillsForm() override;
    std::string ClassName() const override { return "TViewTrvBillsForm"; }

    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NumberEdit;
    TvqeDBEdit NoteEdit;
    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TTrvPosesEdit PoseEdit;
    std::unique_ptr<TtrvBilItemsGrid> ItemsGridOwned;
    TtrvBilItemsGrid& ItemsGrid;
    // Why the posting set the entry aside (or that a user dropped it) and
    // its actions, under the lines.
    TdasSetAsideBar SetAsideBar;

    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    bool DoGetReadOnly() override { return true; }
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoLoadID(Int64 vID) override;

private:
    void SetAsideAction(const std::function<void(TkvcSQLTransaction&, Int64)>& vAction);
};
