#pragma once

// The base of the movement reports (part of the unit vqaReports; the
// movement reports' headers include it).
//
// A movement report sums lines by the grouping keys ("filter kinds") whose
// layouts the user puts into the design: the period of the line date, the
// account, its group, its ancestor at a depth, the dealer, the branch, the
// sub-account and its ancestor, the user, the document, the currency, the
// document kind, a descriptor's value, and the kinds a module adds. A kind
// is the Tag of its layout; the cells of the header-detail section and of
// the detail section, in order, decide which kinds are active, and the first
// one of the header-detail section (the master filter) opens one header
// block per value.
//
// TMovementsData holds the active kinds, the result column of each, the
// values of the current row and the master filter. TMovementReport, over the
// report base of a module (TCustomVoucherReport of the voucher lines,
// TCustomBillsReport of the bill and order lines), holds what every movement
// report keeps of its current row (debit and credit, the "chosen" amounts
// after the comparison date, the first and last dates, the line count) and
// the cells they show alike; the vqaReports routines below write the parts
// of their grouped statements that differ only in the lines' column names.
// Each report keeps its own statement, kinds and totals.
//
// Every kind, account, currency and document kind read from a row is checked
// against the array it indexes: one outside it reads and writes nothing.

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/reports/vqaReports.h"

#include "framework/params/pmpClassesBalance.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TkvcField;
class TkvcSQLCommand;
class TkvrCell;

// The filter kinds of every movement report (the layout's Tag).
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
    // The default column of kind vKind; "" outside the kinds.
    std::string FilterName(Integer vKind) const;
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

// Whether vIndex indexes an array of vSize entries.
bool MovementInside(Int64 vIndex, size_t vSize);
// An id read from a row as a 32-bit id; 0 outside its range.
Integer MovementID(Int64 vID);
// The column vName of the command's current row; null without a row.
TkvcField* MovementField(const TkvcSQLCommand* vCommand, const char* vName);
// vGather's statement run on vCommand; without a command the report vWhat
// ("movements") cannot run.
void ExecuteMovements(TkvcSQLCommand* vCommand, const TvqaGather& vGather, const char* vWhat);

// ---- parts of the grouped statements ----------------------------------------------------------

// The ancestor at depth vDepth of the line's element vColumn: the recursive
// tree vTree ("AccDepthTree") of the elements of vTable, whose columns begin
// with vLetter ("AID", "AParent", "ALevel", "AParents"; roots at depth 0,
// the ancestors from the top beginning with 0) as a with-statement, the
// column fnDepthOF(ancestors || element, depth) under vAlias and its join.
// The element ends its own ancestors, so one at the depth stands for itself.
void RegisterDepthAncestor(TvqaGather& vGather, const std::string& vTree, const std::string& vLetter,
                           const std::string& vTable, const std::string& vColumn, Integer vDepth,
                           const std::string& vAlias);
// The line's element vElement as a key under vAlias; sort 1 or 2 first
// joins the elements (vJoin) and orders by their code (vCode) or name (vName).
void RegisterSortedElement(TvqaGather& vGather, Integer vSortID, const TSQLText& vJoin, const TSQLText& vCode,
                           const TSQLText& vName, const TSQLName& vElement, const std::string& vAlias);
// The group (vGroupField) holding the line's element: only group vGroup
// (through vJoinOne, taking its id) when it is set, otherwise every group
// (through vJoinAll).
void RegisterElementGroup(TvqaGather& vGather, const TSQLText& vGroupField, Integer vGroup, const TSQLText& vJoinOne,
                          const TSQLText& vJoinAll, const std::string& vAlias);
// The sums of the debit and credit columns of the lines dated (vDate) after
// vCmpDate, as vPrefix + "ChosenDebit" and vPrefix + "ChosenCredit".
void RegisterChosenSums(TvqaGather& vGather, const std::string& vDate, const std::string& vDebit,
                        const std::string& vCredit, TDateTime vCmpDate, const std::string& vPrefix);
// The first and last dates of the lines, of the debit lines and of the
// credit lines, as vPrefix + "MinDate", "MinDebitDate", "MinCreditDate",
// "MaxDate", "MaxDebitDate" and "MaxCreditDate".
void RegisterDateRange(TvqaGather& vGather, const std::string& vDate, const std::string& vDebit,
                       const std::string& vCredit, const std::string& vPrefix);

// ---- cells ------------------------------------------------------------------------------------

// A money cell vName of vGroup; vValue answers false for an empty cell.
void AddMoneyLayout(TpmrGroups* vGroups, const char* vGroup, const char* vName, std::function<bool(Currency&)> vValue);
// A date cell vName of group "General" showing *vValue, empty for day 0.
void AddDateLayout(TpmrGroups* vGroups, const char* vName, const TDateTime* vValue);
// A text cell vName of group "Filter" showing vValue().
void AddFilterTextLayout(TpmrGroups* vGroups, const char* vName, std::function<std::string()> vValue);
// The filter cells of group "Filter": "cmfDate" (kind 1), then one data
// cell per entry of vKinds (its name, its kind), each shown by vFilter.
void AddFilterLayouts(TpmrGroups* vGroups, const TOnRequest& vFilter,
                      std::initializer_list<std::pair<const char*, Integer>> vKinds);

} // namespace vqaReports

// A movement report over the report base TReportBase of its module.
template <class TReportBase> class TMovementReport : public TReportBase {
public:
    using TReportBase::TReportBase;

    const TMovementsData& Movements() const { return FMovements; }

protected:
    // The default result column of each kind (FMovements.Setup).
    virtual void SetupMovements() = 0;
    // After the filter set is read from the design; nothing here.
    virtual void DoInitMovements() {}
    // A filter cell (its layout's Tag the kind) shows the current row's value.
    virtual void RequestFilter(TkvrCell* Cell) = 0;

    // The filter set: the kinds' columns, the kinds the design places, then
    // DoInitMovements.
    void InitMovements() {
        SetupMovements();
        FMovements.FillMovementFilters(*this);
        DoInitMovements();
    }
    // The statement run on the detail command.
    void ExecuteMovements(const TvqaGather& vGather, const char* vWhat) {
        vqaReports::ExecuteMovements(this->DetailCMD(), vGather, vWhat);
    }
    // The statement at the block's next row (its first is the one the
    // header read); false, the fetch at its end, past the block.
    bool NextDetailRow(TkvrFetch& Fetch) {
        TkvcSQLCommand* command = this->DetailCMD();
        if (command != nullptr && !Fetch.IsFirst()) (void)command->Next();
        if (command == nullptr || command->Done() || FMovements.MasterFilterChanged()) {
            Fetch.AcceptMode = acmEof;
            return false;
        }
        return true;
    }
    bool HasRow() const {
        const TkvcSQLCommand* command = this->DetailCMD();
        return command != nullptr && !command->Done();
    }
    // The current row's column; null past the last row.
    TkvcField* Field(const char* vName) const { return vqaReports::MovementField(this->DetailCMD(), vName); }
    Currency MoneyOf(const char* vName) const { return kvFields::ReadAsCurrency(Field(vName)); }
    TDateTime DateOf(const std::string& vName) const { return kvFields::ReadAsDateTime(Field(vName.c_str())); }

    // The row's first and last dates, read from the columns vPrefix + "MinDate" ...
    void ReadDates(const std::string& vPrefix) {
        FMinDate = DateOf(vPrefix + "MinDate");
        FMinDebitDate = DateOf(vPrefix + "MinDebitDate");
        FMinCreditDate = DateOf(vPrefix + "MinCreditDate");
        FMaxDate = DateOf(vPrefix + "MaxDate");
        FMaxDebitDate = DateOf(vPrefix + "MaxDebitDate");
        FMaxCreditDate = DateOf(vPrefix + "MaxCreditDate");
    }
    // Before the rows of a group are merged into one report row: no amounts,
    // dates or lines.
    void ClearRowFigures() {
        FBalance = TBalance();
        FChosenBalance = TBalance();
        FMinDate = FMinDebitDate = FMinCreditDate = FMaxDate = FMaxDebitDate = FMaxCreditDate = TDateTime(0);
        FCount = 0;
    }

    // A money cell in vGroup; vValue answers false for an empty cell.
    void MoneyLayout(TpmrGroups* AGroups, const char* vGroup, const char* vName,
                     std::function<bool(Currency&)> vValue) {
        vqaReports::AddMoneyLayout(AGroups, vGroup, vName, std::move(vValue));
    }
    // A money cell in group "General" that always shows vValue().
    void GeneralMoneyLayout(TpmrGroups* AGroups, const char* vName, std::function<Currency()> vValue) {
        MoneyLayout(AGroups, "General", vName, [vValue = std::move(vValue)](Currency& v) {
            v = vValue();
            return true;
        });
    }
    // "MinDate", "MinDebitDate", "MinCreditDate", "MaxDate", "MaxDebitDate"
    // and "MaxCreditDate" of group "General".
    void RegisterDateLayouts(TpmrGroups* AGroups) {
        vqaReports::AddDateLayout(AGroups, "MinDate", &FMinDate);
        vqaReports::AddDateLayout(AGroups, "MinDebitDate", &FMinDebitDate);
        vqaReports::AddDateLayout(AGroups, "MinCreditDate", &FMinCreditDate);
        vqaReports::AddDateLayout(AGroups, "MaxDate", &FMaxDate);
        vqaReports::AddDateLayout(AGroups, "MaxDebitDate", &FMaxDebitDate);
        vqaReports::AddDateLayout(AGroups, "MaxCreditDate", &FMaxCreditDate);
    }
    // "cmfDate" and the data cells of vKinds in group "Filter", shown by RequestFilter.
    void RegisterFilterLayouts(TpmrGroups* AGroups, std::initializer_list<std::pair<const char*, Integer>> vKinds) {
        vqaReports::AddFilterLayouts(
            AGroups, [this](TkvrCell* vCell) { RequestFilter(vCell); }, vKinds);
    }
    // "cmfMove" (kind 63) in group "Filter", shown by RequestFilter.
    void CreateMoveLayout(TpmrGroups* AGroups) {
        AGroups->CreateLayout(
            "Filter", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "cmfMove",
            [this](TkvrCell* vCell) { RequestFilter(vCell); }, 0, mvkMunKind, nullptr, {}, {}, "", "cmfMove");
    }
    // The texts of the current row's document in group "Filter": vPrefix +
    // "Muniment" (its kind's name), "MunNumber", "Doc" and "Note".
    void RegisterDocumentLayouts(TpmrGroups* AGroups, const std::string& vPrefix, const Integer* vMuniment,
                                 const std::string* vMunNumber, const std::string* vDoc, const std::string* vNote) {
        const auto text = [&](const char* vName, std::function<std::string()> vValue) {
            const std::string name = vPrefix + vName;
            vqaReports::AddFilterTextLayout(AGroups, name.c_str(), std::move(vValue));
        };
        text("Muniment", [this, vMuniment] {
            const auto found = this->MunimentsArr().find(*vMuniment);
            return found != this->MunimentsArr().end() ? found->second : std::string();
        });
        text("MunNumber", [vMunNumber] { return *vMunNumber; });
        text("Doc", [vDoc] { return *vDoc; });
        text("Note", [vNote] { return *vNote; });
    }
    // The descriptor cells of group "Filter" of the record kinds vGuids.
    void RegisterDescriptorLayouts(TpmrGroups* AGroups, std::initializer_list<const char*> vGuids) {
        for (const char* guid : vGuids)
            this->RegisterDescLayouts(AGroups, "Filter", guid, mvkDescriptor);
    }
    // vPrefix + "Debit", "Credit" and "Balance" of vGroup: the balance
    // vBalance() answers, empty without one.
    void RegisterBalanceCells(TpmrGroups* AGroups, const char* vGroup, const std::string& vPrefix,
                              const std::function<const TBalance*()>& vBalance) {
        BalanceLayout(AGroups, vGroup, vPrefix + "Debit", vBalance, [](const TBalance& b) { return b.Debit; });
        BalanceLayout(AGroups, vGroup, vPrefix + "Credit", vBalance, [](const TBalance& b) { return b.Credit; });
        BalanceLayout(AGroups, vGroup, vPrefix + "Balance", vBalance, [](const TBalance& b) { return b.GetValue(); });
    }
    // vPrefix + "HoldDebit", "HoldCredit" and "HoldBalance" of vGroup.
    void RegisterHoldCells(TpmrGroups* AGroups, const char* vGroup, const std::string& vPrefix,
                           const std::function<const TBalance*()>& vBalance) {
        BalanceLayout(AGroups, vGroup, vPrefix + "HoldDebit", vBalance, [](const TBalance& b) { return b.HoldDebit; });
        BalanceLayout(AGroups, vGroup, vPrefix + "HoldCredit", vBalance,
                      [](const TBalance& b) { return b.HoldCredit; });
        BalanceLayout(AGroups, vGroup, vPrefix + "HoldBalance", vBalance,
                      [](const TBalance& b) { return b.HoldDebit - b.HoldCredit; });
    }
    // The running balance of the current account's buffer; false without
    // the account kind or its buffer.
    bool CurrentAccountTotal(Currency& v) const {
        if (!FMovements.GetIsFilter(mvkAccount)) return false;
        TAccBuffer* account = this->CurrentAccount();
        if (account == nullptr) return false;
        v = account->Balance().GetValue();
        return true;
    }

    TMovementsData FMovements;
    TBalance FBalance;       // the current row's debit and credit
    TBalance FChosenBalance; // its part after the comparison date
    Integer FCount = 0;      // its lines
    TDateTime FMinDate = 0;
    TDateTime FMinDebitDate = 0;
    TDateTime FMinCreditDate = 0;
    TDateTime FMaxDate = 0;
    TDateTime FMaxDebitDate = 0;
    TDateTime FMaxCreditDate = 0;
    TKeyArray FMunKinds;                // by document kind
    std::vector<TBalance> FAccBalances; // the stored balances by account id

private:
    void BalanceLayout(TpmrGroups* AGroups, const char* vGroup, const std::string& vName,
                       const std::function<const TBalance*()>& vBalance, Currency (*vPart)(const TBalance&)) {
        MoneyLayout(AGroups, vGroup, vName.c_str(), [vBalance, vPart](Currency& v) {
            const TBalance* balance = vBalance();
            if (balance == nullptr) return false;
            v = vPart(*balance);
            return true;
        });
    }
};
