#pragma once

// The audit grids and the currency rate history (unit vqaGrids).
//
// TvqaAuditsGrid lists, read-only, the audit rows ("Audits") of one record:
// the action, its date and time, the user's name (empty for a user who no
// longer exists) and the address. TvqaVouAuditsGrid and TvqaPayAuditsGrid add
// the voucher's header or the payment's values as they stood at each audited
// moment, read from the views "viewVouAudits" and "viewPayAudits", which the
// database's triggers fill. Other modules derive their audit grids from
// TvqaAuditsGrid the same way.
//
// TvqaCurHistoryTable edits the rate history of one currency row by row,
// newest first; a row written carries the currency.
//
// Main thread only; every statement runs on the ERP session's transaction,
// with the record id bound. A database error while reading goes to the
// caller after the grid's update has ended.

#include "modules/accounting/controls/vqaCtrls.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include <memory>
#include <string>

class TkvcSQLCommand;

class TvqaAuditsGrid : public TvqaGrid {
public:
    TvqaAuditsGrid();
    std::string ClassName() const override { return "TvqaAuditsGrid"; }

    using TvqaGrid::ReadData;
    // The rows of the record whose id is the parameter "ID", in audit order.
    virtual void ReadData(const std::shared_ptr<IMiscParams>& vParams);

    TprmStringColumn* AdtActionCol = nullptr;
    TprmDateColumn* AdtDateCol = nullptr;
    TprmTimeColumn* AdtTimeCol = nullptr;
    TprmStringColumn* AdtUserCol = nullptr;
    TprmStringColumn* AdtAddressCol = nullptr;

protected:
    using TvqaGrid::DoGatherSQL;
    void CreateColumns() override;
    // Adjusts the select of record vID; nothing in the base.
    virtual void DoGatherSQL(TSQLGather& /*vGather*/, Int64 /*vID*/) {}
    // Fills the added columns of the active row from the fetched row.
    virtual void DoReadData(TkvcSQLCommand& /*vCommand*/) {}
    // "code – name" of two fields of the fetched row.
    static std::string CodeName(TkvcSQLCommand& vCommand, const char* vCode, const char* vName);
    // A field of the fetched row as text.
    static std::string AdtText(TkvcSQLCommand& vCommand, const char* vField);
    // A read-only column of the grid, for the columns a descendant adds.
    template <typename T> T* AdtColumn(const char* vName, const std::string& vTitle, Integer vWidth) {
        T* column = TprmCustomColumn::AutoCreate<T>(this, vName, vTitle, vWidth, "");
        column->SetReadOnly(true);
        return column;
    }
};

class TvqaVouAuditsGrid : public TvqaAuditsGrid {
public:
    std::string ClassName() const override { return "TvqaVouAuditsGrid"; }

    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* BranchCol = nullptr;
    TprmDataColumn* SubAccountCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
    void DoGatherSQL(TSQLGather& vGather, Int64 vID) override;
    void DoReadData(TkvcSQLCommand& vCommand) override;
};

class TvqaPayAuditsGrid : public TvqaAuditsGrid {
public:
    std::string ClassName() const override { return "TvqaPayAuditsGrid"; }

    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* AccMoveCol = nullptr;
    TprmDataColumn* AccBrokerCol = nullptr;
    TprmDataColumn* AccountCol = nullptr;
    TprmDataColumn* AccDealerCol = nullptr;
    TprmDataColumn* BranchCol = nullptr;
    TprmDataColumn* SubAccountCol = nullptr;
    TprmCurrencyColumn* ValueCol = nullptr;
    TprmCurrencyColumn* DebitCol = nullptr;
    TprmCurrencyColumn* CreditCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
    void DoGatherSQL(TSQLGather& vGather, Int64 vID) override;
    void DoReadData(TkvcSQLCommand& vCommand) override;
};

// The rate history of one currency ("CurHistory"), newest first.
class TvqaCurHistoryTable : public TvqaTableGrid {
public:
    std::string ClassName() const override { return "TvqaCurHistoryTable"; }

    Integer Curr() const { return FCurr; }
    // Another currency is shown and read; the same one does nothing.
    void SetCurr(Integer Value);

    TprmDBDateColumn* DateCol = nullptr;
    TprmDBDoubleColumn* EquCol = nullptr;
    TprmDBDoubleColumn* BuyCol = nullptr;
    TprmDBDoubleColumn* SaleCol = nullptr;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) override;
    void DoInitDBInfo() override;

private:
    Integer FCurr = 0;
};
