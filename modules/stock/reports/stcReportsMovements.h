#pragma once

// The bill-line movement reports (part of the unit stcReports; include
// stcReports.h itself or this header).
//
// TrepBtmMovement sums bill lines by the grouping keys whose layouts the
// design holds, on the base of every movement report (TMovementReport, the
// filter set TMovementsData): the layout's Tag is the kind, the first kind of the
// header-detail section the master filter. The stock kinds add the
// warehouse, category, variety, batch, unit, material and its group and
// ancestor to the accounting ones; the account's dealer (6) and region (7)
// are read from the line's account. The operating account (12) is no
// column of a bill line and is not offered. One grouped statement per run,
// ordered by the keys; the first detail row of a block is the header's row
// and adds nothing to the running balances, every later row adds.
//
// TrepBtmMovementHorizontal adds the document kind as the last key and
// spreads the rows of one group into one report row with value, tax,
// quantity, first and last dates and count per document kind.
//
// Every kind and document kind read from a row is checked against the
// array it indexes. Only integers and constant identifiers are formatted
// into the statement; the bag's filters are bound by the stock core.

#include "modules/stock/reports/stcReports.h"

#include "modules/accounting/reports/vqaReportsMovements.h"
#include "modules/accounting/reports/vqaReportsMovementsBase.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <vector>

class TkvcField;

// The kinds the stock movement reports add to TvqaMovementKind.
enum TstcMovementKind : int {
    smvWarehouse = 9,
    smvCategory = 16,
    smvVariety = 17,
    smvBatch = 18,
    smvUnity = 19,
    smvMaterial = 20,
    smvMatGroup = 21,
    smvMatParent = 22
};

// The bill-line movement report.
class TrepBtmMovement : public TMovementReport<TCustomBillsReport> {
public:
    using TMovementReport::TMovementReport;
    std::string ClassName() const override { return "TrepBtmMovement"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    // "Movement", "ShowNoneData" and "IgnoreZeroBalance" are read and change nothing here.
    Integer prmMovement = 0;
    bool prmShowNoneData = false;
    bool prmIgnoreZeroBalance = false;
    // With the currency kind: tax and value in the line currency.
    bool prmUseCurTotal = false;

    // The grouped statement with its bound values (DoGatherSQL has run).
    TvqaGather MakeSQL();

    // One block per master value; the statement is not moved.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // One row per statement row of the block.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // After the filter values of a row are copied; nothing here.
    virtual void DoFillCurrentFilters() {}
    // The last change of the statement before its text is made; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    // The account (2), sub-account (10), material (20) and batch (18) cells,
    // the "Filter" cells of the kinds, the bill's texts and the descriptor cells.
    virtual void DoInitFilterLayouts(TpmrGroups* AGroups);
    // "cmfMove" and the sums in "General", "Accounts" and "Materials".
    virtual void DoInitGeneralLayouts(TpmrGroups* AGroups);
    // The columns of the lines a movement statement groups (the bill lines',
    // the order lines'); a kind whose column is empty has none.
    struct TLineColumns {
        std::string Date;
        std::string Account;
        std::string SubAccount;
        std::string Element;
        std::string AccountTable; // the accounts' tree, for the account's ancestor
        std::string Dealer;
        std::string Branch;
        std::string Warehouse;
        std::string Currency;
        std::string Category;
        std::string Variety;
        std::string Batch;
        std::string Unity;
        std::string MunKind;
    };
    // The key of kind vKind (under vAlias) for the kinds every line table
    // has: the date's period, the account, its group, ancestor, dealer and
    // region (the account joined once, vAccountJoined), the sub-account and
    // its ancestor, the material, its group and ancestor, and the plain
    // columns; false for another kind, or one whose column is empty.
    bool RegisterLineKind(TvqaGather& vGather, Integer vKind, const std::string& vAlias, const TLineColumns& vColumns,
                          bool& vAccountJoined);
    // The statement Start runs: MakeSQL here.
    virtual TvqaGather DoMakeStatement() { return MakeSQL(); }
    // The kinds' columns of the bill lines.
    void SetupMovements() override;

    // The base's start, the statement run, then the stored balances of every
    // material (kind 20) and every account (kind 2).
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // The base's caches, the filter set, then the names the active kinds need.
    void InitCache() override;
    // A descriptor kind's cell shows the current row's value; others the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;

    void FillCurrentFilters();
    void UpdateCurrentValues();
    // The kind-14 bill of the row: its id and row data.
    void FillBillRow(TkvrFetch& Fetch) const;
    // The running balances of the current material, batch and account grow
    // by the row's quantities vQnt and value vValue.
    void AddRunning(const TBalance& vQnt, Currency vValue);
    void RequestFilter(TkvrCell* Cell) override;
    // The cells "Debit", "Credit", "ChosenDebit", "ChosenCredit" and
    // "Balance" of group "General".
    void RegisterDebitCreditLayouts(TpmrGroups* AGroups);
    // The cells "Tax", "Total" and "Count" of group "General".
    void RegisterTaxTotalCountLayouts(TpmrGroups* AGroups);
    // "cmfMove" in group "Filter" (kind 63), once.
    void RegisterMoveLayout(TpmrGroups* AGroups);
    // The cells of groups "Accounts" and "Materials".
    void RegisterBalanceLayouts(TpmrGroups* AGroups);
    void RegisterAccBalanceLayouts(TpmrGroups* AGroups);
    void RegisterMatBalanceLayouts(TpmrGroups* AGroups);

    Int64 FBilID = 0;
    Int64 FBilRefID = 0;
    Integer FBilMuniment = 0;
    std::string FBilMunNumber;
    std::string FBilDoc;
    std::string FBilNote;
    std::vector<TBalance> FMatBalances; // by material id
    TKeyArray FMoveNames; // the document kinds' translated names, for "cmfMove"
    Currency FTax;
    Currency FTotal;

private:
    const TBalance* CurrentBalanceOf(const std::vector<TBalance>& vBalances, Integer vKind, Integer vID) const;
};

// The movement report with one set of columns per document kind.
class TrepBtmMovementHorizontal : public TrepBtmMovement {
public:
    using TrepBtmMovement::TrepBtmMovement;
    std::string ClassName() const override { return "TrepBtmMovementHorizontal"; }

    // Per document kind: the group's quantity (debit less credit), tax,
    // value, count, first and last dates.
    const std::vector<Currency>& QntArray() const { return FQntArray; }
    const std::vector<Currency>& TaxArray() const { return FTaxArray; }
    const std::vector<Currency>& ValueArray() const { return FValueArray; }
    const std::vector<Integer>& CountArray() const { return FCountArray; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // Per statement row of a group, after its values went in; nothing here.
    virtual void DoFillArraysLoop() {}
    // At the start of every group; nothing here.
    virtual void DoStartFillArrays() {}

    void Start() override;
    void DoInitGeneralLayouts(TpmrGroups* AGroups) override;
    // Then the document kind as the last active kind.
    void DoInitMovements() override;

    // Reads the rows of the current group into the arrays; the statement
    // stops on the first row of the next group.
    void FillArrays();
    void ClearArrays();
    // The six layouts of one document kind.
    void RegisterMunKindLayouts(TpmrGroups* AGroups, Integer vKind, bool vTax);
    // The per-kind clones, one per suffix.
    void CloneMunKinds();

    TKeyArray FMunKindsTax;
    TKeyArray FMunKindsQnt;
    TKeyArray FMunKindsCount;
    TKeyArray FMunKindsMinDate;
    TKeyArray FMunKindsMaxDate;
    std::vector<Integer> FCountArray;
    std::vector<TDateTime> FMinDateArray;
    std::vector<TDateTime> FMaxDateArray;
    std::vector<Currency> FQntArray;
    std::vector<Currency> FTaxArray;
    std::vector<Currency> FValueArray;
    // The group's quantity in the lines' own units (with kinds 19 and 20).
    Currency FUntQnt;
};
