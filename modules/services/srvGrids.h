#pragma once

// The grids of the services screens (unit srvGrids): a service's
// descriptors and expense split, a service bill's descriptor values and
// expense lines, and the descriptor conditions of the services reports.
//
// An expense line holds one kind of amount: a rate of the bill's pre-total,
// a fixed value, or a price a unit of the bill's quantity; typing one kind
// clears the other two. The bill's lines carry their total by the rule of
// the service bill writer; a line on the bill's own account is shown with
// its account empty and written back with the bill's account.
//
// Main thread only; reads and writes run on the owning form's transaction.

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "modules/documents/vqrDBCtrls.h"
#include "modules/documents/vqrGrids.h"

#include "core/screens/vqeDscDataGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSrvPayMuniment;
class TsrvData;
class TVouWriter;
class TprmFormula;

class TsrvDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TsrvDBGrid"; }
};

// Services, edited with a TServicesEdit.
class TServiceCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TServiceCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// The descriptors of services.
class TsrvDescriptorCol : public TvqeDescriptorCol {
public:
    TsrvDescriptorCol();
    std::string ClassName() const override { return "TsrvDescriptorCol"; }
};

// The descriptors a service asks its bills for (SrvDescriptors), each once.
class TsrvDescriptorsGrid : public TsrvDBGrid {
public:
    TsrvDescriptorsGrid();
    std::string ClassName() const override { return "TsrvDescriptorsGrid"; }

    TsrvDescriptorCol* DescriptorCol = nullptr;

    // A variable DSC<id> of value 0 per row with a descriptor; the caller's.
    std::unique_ptr<TprmFormula> CreateFormula();

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// A service's expense split (SrvAccExpense), numbered from 1.
class TsrvAccExpenseGrid : public TsrvDBGrid {
public:
    TsrvAccExpenseGrid();
    std::string ClassName() const override { return "TsrvAccExpenseGrid"; }

    TvqaAccountCol* AccountCol = nullptr;
    TvqaAccountCol* AccBenefitCol = nullptr;
    TprmCustomColumn* RateCol = nullptr;
    TprmCustomColumn* ValueCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;

protected:
    void DoInitDBInfo() override;
    // Keeps one amount kind a row.
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // Every row with data has a rate, a value or a price:
    // "services->msgInvalidValue" otherwise.
    void DoInitPostValidators() override;

    // The grid replaced by the split of service vService.
    void ReadSplit(Int64 vService);
    // Fills the grid from a statement answering the split's columns with
    // AccName and AccBenefitName; vBillAccount's lines show no account.
    void FillRows(TkvcSQLCommand& vCommand, Integer vBillAccount);

    // vChange on Cell's row (the active row again after), as one change: the
    // cells it sets are not handled again.
    void ChangeAmounts(TprmGridCell* Cell, const std::function<void()>& vChange);
    bool FChangingAmounts = false;
};

// A bill's expense lines (SbilAccExpense), numbered from 0 and written
// again with every save of the bill.
class TsrvBillAccExpenseGrid : public TsrvAccExpenseGrid {
public:
    std::string ClassName() const override { return "TsrvBillAccExpenseGrid"; }

    TprmCustomColumn* TotalCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    // The bill's quantity and pre-tax total the line totals follow.
    Currency SrvQnt;
    Currency SrvTotal;

    // Stores the two and works out every row's total again.
    void UpdatePrices(Currency vQnt, Currency vTotal);
    // The rows from the split of service vID, with their totals.
    void LoadService(Integer vID);
    // The writer's lines replaced by the rows, in order.
    void WriteExpenses(TsrvData& vData);
    // One pair a row with an account and a total, as the bill writer posts.
    void WriteBands(TVouWriter& Writer, Integer vAcc, TDateTime vDate, Integer vCur, double vEqu);

protected:
    void DoInitDBInfo() override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    // vParams: "SbilAccount", the bill's account.
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    bool ForceWriteGrid() override { return true; }

private:
    // The active row's total by the line rule.
    Currency ActiveLineTotal() const;
    // The active row's total after a change of Column, or its own amount
    // after a change of the total.
    void TotalFollows(TprmCustomColumn* Column);
};

// A service bill's descriptor values (DscData under "SrvBills"): the
// service's descriptors in the service's order, then those only the bill
// holds values for.
class TsrvBillDescriptorsGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TsrvBillDescriptorsGrid"; }

    // A variable DSC<id> per row with a descriptor, of the row's value; the caller's.
    std::unique_ptr<TprmFormula> CreateFormula();

protected:
    // vParams: "SbilService", the bill's service; an id of 0 or below is a
    // bill not saved yet, with empty values.
    void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::string DoGetDscdGuid() const override;
};

// Descriptor conditions of the services reports.
class TsrvSQLDescriptorsGrid : public TvqrSQLDescriptorsGrid {
public:
    std::string ClassName() const override { return "TsrvSQLDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

// The unsettled service bills of one account, each with the payment or
// receipt kind its service's direction takes, to pay as one group.
class TsrvPayBillsGrid : public TvqaCustomPayGroupsGrid {
public:
    std::string ClassName() const override { return "TsrvPayBillsGrid"; }

    // The service-payment kind the grid works for; the form's.
    TSrvPayMuniment* Muniment = nullptr;
    TprmDataColumn* ServiceCol = nullptr;
    TprmCurrencyColumn* TaxRateCol = nullptr;

protected:
    void CreateColumns() override;
    // "Account", "Branch" (each when not 0), "FromDate", "ToDate" (either
    // may be 0); income bills take "ReceiptMun" in navy, expense bills
    // "PayMun" in maroon.
    void DoReadData(const std::shared_ptr<IMiscParams>& vParams) override;
    // The row's tax rate as the cut rate and its dealer.
    void DoUpdatePayment(TPaymentInfo& vInfo) override;
};
