#pragma once

// The order-line grids' side controls (unit ordGrids; include
// "modules/orders/controls/ordGrids.h"):
// - TordBtmElementCol and TordExBtmElementsEdit: the material column of the
//   order-line grids and its look-up, which with ProdDictate offers only the
//   materials that have a production model ("OrdMatModels"); both show a
//   material's information through the orders agent;
// - TOrdersCol: a column of order ids edited through TOrdersEdit;
// - TordDescriptorsGrid: an order's header descriptors of one group, every
//   descriptor of the group in the group's order, with or without a value;
// - TordDayLimitTable: the daily quantity limits per material
//   ("OrdDayLimits", keys from "SeqOdlID"), the material shown as
//   "code – name".
// Main thread only; every statement runs on the ERP session's transaction.

#include "modules/orders/controls/ordDBCtrlsLookups.h"

#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGrids.h"
#include "modules/stock/grids/stcGridsMbrGroups.h"

#include "modules/accounting/grids/vqaGridsAudits.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscDataGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>

class TordExBtmElementsEdit : public TExBtmElementsEdit {
public:
    std::string ClassName() const override { return "TordExBtmElementsEdit"; }
    bool ProdDictate() const { return FProdDictate; }
    void SetProdDictate(bool Value) { FProdDictate = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    // The orders agent's information panel of the material.
    void DoShowInfo(Integer vID) override;

private:
    bool FProdDictate = false;
};

class TordBtmElementCol : public TBtmElementCol {
public:
    std::string ClassName() const override { return "TordBtmElementCol"; }
    bool ProdDictate() const { return FProdDictate; }
    void SetProdDictate(bool Value) { FProdDictate = Value; }

protected:
    // A TordExBtmElementsEdit of the materials (no groups) of the column's
    // group and direction, inactive ones hidden.
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    // While the grid has the focus: the orders agent's information panel of
    // the material of the row just made active (else of the active row).
    void DoShowMatInfo() override;

private:
    bool FProdDictate = false;
    Integer FShownRow = -1;
};

class TOrdersCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TOrdersCol"; }
    Integer Direction() const { return FDirection; }
    void SetDirection(Integer Value) { FDirection = Value; }
    TOrdLeach OrdLeach() const { return FOrdLeach; }
    void SetOrdLeach(TOrdLeach Value) { FOrdLeach = Value; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;

private:
    Integer FDirection = 0;
    TOrdLeach FOrdLeach = olAll;
};

class TordDescriptorsGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TordDescriptorsGrid"; }

protected:
    std::string DoGetDscdGuid() const override { return "Orders"; }
    // A write replaces the values of the group's descriptors only: the
    // order's values of other descriptors stay.
    bool DoDeleteVisible() const override { return true; }
    // The descriptors of the group "DscGroup" of vParams in the group's
    // order, each with the value order vID has, if any.
    void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// The descriptor criteria grid of the order reports: the stock one.
class TordSQLDescriptorsGrid : public TstcSQLDescriptorsGrid {
public:
    std::string ClassName() const override { return "TordSQLDescriptorsGrid"; }
};

class TordTableGrid : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TordTableGrid"; }
};

class TordDayLimitTable : public TordTableGrid {
public:
    std::string ClassName() const override { return "TordDayLimitTable"; }
    TBtmElementCol* ElementCol = nullptr;
    TprmCustomColumn* QntCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoUpdateSelectGather(TSQLGather& vGather) override;
};

// The audit log of one order (the parameter "ID" of ReadData): each
// recorded action ("viewOrdAudits") with the order's header as it stood
// then: dates, the account as "code – name", the dealer, warehouses,
// branches and sub-account by name (empty when the row names none or one
// that is gone), amounts, line count, document and note. Read-only.
class TordAuditsGrid : public TvqaAuditsGrid {
public:
    std::string ClassName() const override { return "TordAuditsGrid"; }

    TprmDateColumn* DateCol = nullptr;
    TprmDateColumn* DeliverDateCol = nullptr;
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
