#pragma once

// The two grids of the bill form's side dialogs (unit stcGrids, topic
// header of its own): the audit log of one bill with the bill's header as
// it stood at each audited moment (the view "viewBilAudits"), and the
// bill's descriptor values of the descriptor group its kind names, saved
// under the descriptor class "Bills".
//
// Main thread only; both read on the ERP session's transaction with the ids
// bound. A database error while reading goes to the caller.

#include "modules/accounting/grids/vqaGridsAudits.h"

#include "core/screens/vqeDscDataGrid.h"

#include "framework/grids/prmColumns.h"

#include <memory>
#include <string>

class TkvcSQLCommand;

class TstcBilAuditsGrid : public TvqaAuditsGrid {
public:
    std::string ClassName() const override { return "TstcBilAuditsGrid"; }

    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* AccMaterialCol = nullptr;
    TprmDataColumn* AccRawCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* AccDealerCol = nullptr;
    TprmDataColumn* WarehouseCol = nullptr;
    TprmDataColumn* ToWarehouseCol = nullptr;
    TprmDataColumn* BranchCol = nullptr;
    TprmDataColumn* ToBranchCol = nullptr;
    TprmDataColumn* SubAccountCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmCurrencyColumn* DiscountCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
    void DoGatherSQL(TSQLGather& vGather, Int64 vID) override;
    void DoReadData(TkvcSQLCommand& vCommand) override;
};

// The parameter "DscGroup" of ReadGrid and WriteGrid names the group: one
// row per descriptor of it, in the group's order, with the bill's value or
// empty.
class TstcBilDescriptorsGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TstcBilDescriptorsGrid"; }

protected:
    std::string DoGetDscdGuid() const override { return "Bills"; }
    // A save replaces the values of the listed descriptors only: a value of
    // a descriptor outside the group stays as it is.
    bool DoDeleteVisible() const override { return true; }
    void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};
