#pragma once

// The movement reports (part of the unit vqaReports; include it itself).
//
// A movement report sums voucher lines by the grouping keys ("filter
// kinds") whose layouts the user puts into the design: the period of the
// line date, the account, its group, its ancestor at a depth, the dealer,
// the branch, the sub-account and its ancestor, the user, the voucher, the
// currency, the document kind, or a descriptor's value. A kind is the Tag of
// its layout; the cells of the header-detail section and of the detail
// section, in order, decide which kinds are active, and the first one of the
// header-detail section (the master filter) opens one header block per value.
//
// TMovementsData holds the active kinds, the result column of each, the
// values of the current row and the master filter; GatherItmMovementSQL
// turns it into one grouped query over the voucher lines (the stock module's
// movement reports join its result to their own). TrepItmMovement walks the
// query's rows, one detail row per group; TrepItmMovementHorizontal turns
// the document kind into one money column per registered kind.
//
// Every kind, account, currency and document kind read from a row is checked
// against the array it indexes: one outside it reads and writes nothing.

#include "modules/accounting/vqaReports.h"

#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TkvcField;
class TkvcSQLCommand;
class TkvrCell;

// The filter kinds the accounting reports use (the layout's Tag).
enum TvqaMovementKind : int {
    mvkDate = 1,          // the period of the line date ("Period")
    mvkAccount = 2,       // the line's account
    mvkAccGroup = 3,      // each element group holding the account
    mvkAccParent = 4,     // the account's ancestor at depth "AccDepth"
    mvkDealer = 5,        // the line's dealer
    mvkAccDealer = 6,     // the account's dealer (no column)
    mvkRegion = 7,        // the account's region (no column)
    mvkBranch = 8,        // the line's branch
    mvkSubAccount = 10,   // the line's sub-account
    mvkSbaParent = 11,    // the sub-account's ancestor at depth "SbaDepth"
    mvkAccOperating = 12, // the line's operating account (no column)
    mvkUser = 13,         // the user who wrote the voucher
    mvkVoucher = 14,      // the voucher
    mvkCurrency = 15,     // the line's currency
    mvkMunKind = 63,      // the document kind of the line
    mvkDescriptor = 64    // 64 + n: the value of descriptor n
};

// One active kind: the Guid of the layout that made it active (the record
// kind "Accounts", "SubAccounts" or "VouItems" of a descriptor) and the
// result column carrying its value.
struct TFilterData {
    Integer ID = 0;
    std::string Guid;
    std::string FieldName;
};

// The filter set of a movement report, held by value.
struct TMovementsData {
    Integer MaxFilters = 0;               // every kind used is below it
    std::vector<TFilterData> FiltersArr;  // the active kinds in registration order
    std::vector<std::string> FilterNames; // the default result column per kind
    std::vector<Integer> Filters;         // per kind: 0 inactive, else its 1-based position
    Integer FiltersCount = 0;
    std::vector<std::string> CurrFilters; // per kind: the current row's value as text
    Integer MasterFilter = 0;             // the kind of the master filter; 0 none
    std::string MasterData;               // its value when the current block began
    TkvcSQLCommand* DataCmd = nullptr;    // the rows' command (not owned)

    // count kinds, none active.
    void Init(Integer vCount);
    // Init with room for the descriptor kinds up to the highest id of
    // vDescriptors (64 + id; ids from 2^20 up are left out, however sparse
    // the ids), the rows' command and the default column of each kind.
    void Setup(const std::map<Int64, TvqeCacheName>& vDescriptors, TkvcSQLCommand* vCommand,
               std::initializer_list<std::pair<Integer, const char*>> vNames);
    // Nothing for kind 0, a kind outside 1 .. MaxFilters - 1 or one already
    // active; else it joins FiltersArr with its column: a descriptor's
    // (kind > 64) unquoted column name, otherwise FilterNames[kind].
    void RegisterFilter(Integer vKind, const std::string& vGuid);
    void UpdateFilterFieldName(Integer vKind, const std::string& vName);
    bool GetIsFilter(Integer vKind) const;
    // The column of an active kind; "" otherwise.
    std::string GetFilterFieldName(Integer vKind) const;
    // The kind's value in the current row as text: "" for kind 0, one not
    // active or without a column; the snapshot when the command is at its
    // end; kind 1 the whole day number; others the column's text (a missing
    // column or a null "").
    std::string GetFilterData(Integer vKind) const;
    // The current value, the snapshot, as integers (0 when empty or no number).
    Int64 GetIntFilterData(Integer vKind) const;
    Int64 GetIntCurrFilters(Integer vKind) const;
    // The snapshot: CurrFilters of every active kind := GetFilterData.
    void FillCurrentFilters();
    // Whether any active kind but the last one differs from its snapshot.
    bool CurrentChanged() const;
    std::string MasterFilterData() const;
    Int64 IntMasterFilterData() const;
    void UpdateMasterFilterData();
    // False without a master filter; else whether its value left MasterData.
    bool MasterFilterChanged() const;
    // The kinds of the design cells of the report's header-detail section
    // (the first one the master filter), then of its detail section.
    void FillMovementFilters(TpmrDesignReport& vReport);

    // The snapshot of kind k; "" outside the kinds.
    const std::string& CurrFilter(Integer vKind) const;

    // The cell of a filter layout (the kind is its Tag): data := the kind's
    // current value; the text of the kinds of every movement report: the
    // date, the account group and currency from vReport's arrays, the names
    // of its element cache, the voucher id, the document kind's code in
    // vMunKinds, a descriptor's value. False for a kind it does not know
    // (its data set all the same); nothing without a layout.
    bool RequestFilter(TkvrCell* vCell, const TvqaReport& vReport, const TKeyArray& vMunKinds) const;
    // A descriptor kind's cell (a layout with a Guid and a Tag past 64)
    // shows the current value; false for any other cell.
    bool RequestDescriptor(TkvrCell* vCell) const;
};

namespace vqaReports {

// The grouped query of the active kinds over "VouItems": one row per
// combination of their values, ordered by them, with the sums of debit,
// credit and the currency amounts, the "chosen" sums of the lines dated
// after the report's comparison date, the first and last dates and the line
// count, under the report's voucher-line filters. Reads the report's
// "Period", "AccSortID", "AccGroup", "AccDepth", "SbaDepth", its comparison
// date and its parameter bag.
TvqaGather GatherItmMovementSQL(const TMovementsData& vMovements, TvqaReport& vReport);

} // namespace vqaReports

// The item movement report "repItmMovement".
class TrepItmMovement : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepItmMovement"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    // "ShowZero", "ShowDebit", "ShowCredit" (false when absent).
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;

    const TMovementsData& Movements() const { return FMovements; }
    TvqaGather MakeSQL() { return vqaReports::GatherItmMovementSQL(FMovements, *this); }
    // Zero shown by ShowZero (debit = credit, not both 0), a debit by
    // ShowDebit, a credit by ShowCredit; a row of no amounts never.
    bool CurrentAccepted() const;

    Currency Total() const { return FTotal; }
    Currency DetailTotal() const { return FDetailTotal; }

    // One block per master value; a rejected first row is skipped.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // One row per query row of the block.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // After the filter set is read from the design; nothing here.
    virtual void DoInitMovements() {}
    // The account cells (tag 2), sub-account cells (tag 10), the filter
    // cells of group "Filter", the voucher's texts and the descriptor cells.
    virtual void DoInitFilterLayouts(TpmrGroups* AGroups);

    // The base's start (the filter set built), every account's totals, the query run.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // The base's caches, kinds and descriptors, the filter set, then the
    // names the active kinds need.
    void InitCache() override;
    // A descriptor kind's cell shows the current row's value.
    void DoRequestDescriptor(TkvrCell* Cell) override;

    // The current row's kinds; the account, sub-account and voucher of the row.
    void FillCurrentFilters();
    // The row's amounts, dates and count; the totals grow.
    void UpdateCurrentValues();
    // The block's totals zeroed.
    void InitDetailTotals();
    // The kind-14 voucher of the row: its id and row data.
    void FillVoucherRow(TkvrFetch& Fetch) const;
    // The amount at currency vCur of FDetailCurTotal grows (nothing outside it).
    void AddDetailCurTotal(Integer vCur, const TBalance& vAmounts);
    void RequestFilter(TkvrCell* Cell);

    TkvcField* Field(const char* vName) const;
    Currency MoneyOf(const char* vName) const;

    TMovementsData FMovements;
    std::vector<TBalance> FAccBalances; // by account id
    TKeyArray FMunKinds;                // by document kind
    Integer FVouMuniment = 0;
    Int64 FVouJournal = 0;
    std::string FVouMunNumber;
    std::string FVouDoc;
    std::string FVouNote;
    TBalance FBalance;
    TBalance FCurBalance;
    TBalance FChosenBalance;
    Integer FCount = 0;
    TDateTime FMinDate = 0;
    TDateTime FMinDebitDate = 0;
    TDateTime FMinCreditDate = 0;
    TDateTime FMaxDate = 0;
    TDateTime FMaxDebitDate = 0;
    TDateTime FMaxCreditDate = 0;
    Currency FTotal;
    Currency FDetailTotal;
    TCurBalanceArray FDetailCurTotal;

private:
    void InitMovements();
    const TBalance* CurrentAccBalance();
};

// The same report with one money column per document kind "repItmMovementHorizontal".
class TrepItmMovementHorizontal : public TrepItmMovement {
public:
    using TrepItmMovement::TrepItmMovement;
    std::string ClassName() const override { return "TrepItmMovementHorizontal"; }

    // Per document kind, the merged row's debit less credit.
    const std::vector<Currency>& ValueArray() const { return FValueArray; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    // Then one money layout in group "General" per registered document kind.
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // Then the document kind as the last active kind.
    void DoInitMovements() override;

private:
    // The query rows that differ from the first only in the document kind,
    // merged into one report row; the command moves past them.
    void FillArray();

    std::vector<Currency> FValueArray;
};
