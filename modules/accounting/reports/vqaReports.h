#pragma once

// The accounting reports (unit vqaReports): the report base every accounting
// report and the account reports of other modules derive from, and the trial
// balance.
//
// TvqaReport stands on the documents' report base. It reads the accounting
// parameters (account, branch, sub-account, dealer, currencies, depths, the
// account, branch and sub-account selections), binds a report row to an
// account and a sub-account through the caches of vqaClassesBuffers
// (SetAccount, SetSubAccount) so that one set of account cells serves every
// report, loads the lookup arrays its cache items ask for, offers the
// account, balance, sub-account, currency and exchange-rate cells, keeps
// per-currency totals for the "CurrencyDetails" section, turns the
// descriptor criteria of accounts, sub-accounts and voucher lines into id
// selections, ties a report without a date filter to the current financial
// period, and gives report scripts the table "Currency" of rates.
//
// Calling order (the engine's): Prepare sets up the sections, then the
// layouts; FixupParams and DoGatherReportParams run when the parameters are
// given; each run calls Start, sets up the requests, runs the section
// fetches and calls Finish, also when a fetch fails. The account caches live
// from their first use to Finish; the key arrays and the currency table are
// loaded once per report object.
//
// Everything reads the open accounting agent (vqaClasses::AccAgent) and the
// session's transaction; database errors propagate out of Start and the
// fetches. Main thread only.

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "modules/documents/vqrReports.h"

#include "core/model/vqeReports.h"

#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/params/pmpClassesBalance.h"
#include "framework/reports/pmrNodes.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TpmrLuaEngine;

// The lookup arrays and element caches a report may load (InitCacheArrays);
// a flag's value is 1 << ordinal.
enum TvqaCacheItem : int {
    ccaCurrencies,   // CurrenciesArr from "Currencies"
    ccaAccounts,     // element names of "Accounts"
    ccaDealers,      // element names of "viewAccDealers", when ccaAccounts is not asked
    ccaBranches,     // element names of "Branches"
    ccaRegions,      // element names of "Regions"
    ccaSubAccounts,  // element names of "SubAccounts"
    ccaAccGroups,    // AccGroupsArr from "ElmGroups"
    ccaAccOperations // AccOperationsArr from "AccOperations"
};
using TvqaCacheItems = TSet<TvqaCacheItem>;

// The totals of one currency: its lines' amounts in the currency (Value) and
// the same lines in the base currency (LocalValue).
struct TCurBalanceInfo {
    TBalance Value;
    TBalance LocalValue;
    bool Hit = false; // at least one amount was added

    // LocalValue's value / Value's value rounded to four decimals (halves to
    // even): the average rate the currency was booked at; 0 when Value's
    // value is 0.
    Currency Cost() const;
    void Clear() { *this = TCurBalanceInfo(); }
};

// Indexed by currency id; entry 0 is the total of every line in the base currency.
using TCurBalanceArray = std::vector<TCurBalanceInfo>;

struct TCurBalanceArrayHelper {
    static Integer Count(const TCurBalanceArray& Self) { return static_cast<Integer>(Self.size()); }
    static void Clear(TCurBalanceArray& Self);
};

// The exchange-rate cell of one currency (the layout's tag): the rate of
// that currency in the report's currency table, as a double.
class TvqaCurExchangeLayout : public TpmrDoubleLayout {
public:
    using TpmrDoubleLayout::TpmrDoubleLayout;
    std::string ClassName() const override { return "TvqaCurExchangeLayout"; }

protected:
    void DoRequest(TkvrCell* Cell) override;
};

// Whether a report shows a layout: the loaded design lists it, a design cell
// shows it or a cell goes by its name (as the design's list takes them). A
// report selects a column that only one layout shows only when it is shown.
class TShownLayouts {
public:
    explicit TShownLayouts(TpmrCustomReport& vReport);
    bool operator()(std::string_view vLayout) const;

private:
    TpmrCustomReport& FReport;
    TkvrLayoutList FShown;
};

class TvqaReport : public TvqrReport {
public:
    using TvqrReport::TvqrReport;
    ~TvqaReport() override;
    std::string ClassName() const override { return "TvqaReport"; }

    // ---- the parameters, read by GatherReportParams after the documents' ones
    Integer prmAccount = 0;    // "Account"
    Integer prmAccGroup = 0;   // "AccGroup"
    Integer prmBranch = 0;     // "Branch"
    Integer prmSubAccount = 0; // "SubAccount"
    Integer prmDealer = 0;     // "Dealer"
    Integer prmAccDepth = 0;   // "AccDepth"
    Integer prmSbaDepth = 0;   // "SbaDepth"
    Integer prmPeriod = 0;     // filled by reports that read a "Period"
    bool prmAccIsBook = false; // "AccIsBook" (FixupParams sets it from "Account")
    Integer prmCur = 0;        // "Cur"
    Integer prmReportCur = 0;  // "ReportCur"
    bool prmBalanceByType = false;
    bool prmBreakDetails = false;
    Integer prmAccSortID = 0;
    Integer prmDays = 0;
    // "Days" 0: the largest date-time; else "ToDate" (the last line's date
    // when it is 0) less "Days" days.
    TDateTime prmCmpDate = 0;
    // Integer array texts of the selections (FixupParams writes them).
    std::string prmAccountsArr;
    std::string prmBranchesArr;
    std::string prmSubAccountsArr;
    std::string prmDoc;
    // The ids passing the descriptor criteria of accounts (filter id 40),
    // sub-accounts (41) and voucher lines (43, master and line number
    // joined): "" without a criterion, "{-1}" when nothing passes.
    std::string prmDscAccFilter;
    std::string prmDscSbaFilter;
    std::string prmDscItmFilter;

    // ---- lookup arrays, indexed by id, loaded once per report object
    TKeyArray ElmBooksArr;      // book elements: name and code
    TKeyArray CurrenciesArr;    // currencies; entry 0 the local-currency total
    TKeyArray AccGroupsArr;     // element groups
    TKeyArray AccOperationsArr; // account operations

    // ---- binding a row to an account and a sub-account
    // The account cache, made on first use (CreateAccBuffers) with the
    // report's descriptor list; freed by Finish.
    TAccBuffers* AccBuffers();
    TAccBuffers* GetAccBuffers() { return AccBuffers(); }
    // The sub-account cache on the report's transaction and parameters, made
    // on first use; freed by Finish.
    TSbaBuffers* SbaBuffers();
    TSbaBuffers* GetSbaBuffers() { return SbaBuffers(); }
    // The account of that id becomes the cache's current one (none for 0 or
    // an id not cached); the id of the current one, 0 when none.
    void SetAccount(Integer vID);
    Integer GetAccount();
    Integer Account() { return GetAccount(); }
    void SetSubAccount(Integer vID);
    Integer GetSubAccount();
    Integer SubAccount() { return GetSubAccount(); }
    // The current account's buffer; nullptr when none (no cache is made).
    TAccBuffer* CurrentAccount() const;
    TsbaBuffer* CurrentSubAccount() const;
    // ActDebit and ActCredit of the current account's "AccTotals" row; zero
    // when there is none or UseAccTotals is false.
    TBalance ActBalance() const;

    // ---- per-currency totals
    // Rebuilt zeroed at every Start, as long as CurrenciesArr.
    TCurBalanceArray& CurBalances() { return FCurBalances; }
    // The rule of every report that adds amounts: the line's base amounts
    // vLocal go to Value and LocalValue of entry 0; its currency amounts
    // vCurAmounts to Value of entry vCur and vLocal to its LocalValue, which
    // is marked Hit. A currency outside the array adds to entry 0 only.
    void AddCurBalance(const TBalance& vLocal, Integer vCur, const TBalance& vCurAmounts);
    // The fetch of the "CurrencyDetails" section: one row per currency of
    // CurrenciesArr that had amounts; the row index (SubPos) is the currency id.
    void CurrenciesFetch(TkvrFetch& Fetch);
    // The "CurrencyDetails" section of reports that register one; nullptr otherwise.
    TkvrSection* CurSection() const { return FCurSection; }
    void SetCurSection(TkvrSection* vSection) { FCurSection = vSection; }
    // All currencies with their current rates, by id (RegisterCurExchangeLayout loads them).
    const TCurInfArray& Currencies() const { return FCurrencies; }

    // ---- caches, the period, drill-down
    using TvqrReport::InitCacheArrays;
    // ElmBooksArr once, then what each member asks (each array filled once).
    void InitCacheArrays(TvqaCacheItems vCaches);
    // Whether the current financial period is forced on this report: it may
    // be (CanForceAccCycle), the logged-in user is no administrator, the
    // firm's "UseAccCycles" (Registry "System") is on and the filters hold
    // none named "Cycle", "FromDate", "ToDate" or "Date".
    bool ForceAccCycle();
    // The parameters of a report opened from a cell: DoBuildChainParams.
    void BuildChainParams(IMiscParams& vParams) { DoBuildChainParams(vParams); }
    // Adds the table "Currency" to the report's script: Currency[i] is the
    // rate of currency round(i), nil outside the currency table.
    void PrepareCode(TpmrLuaEngine& vEngine) override;

protected:
    // ---- what derived reports change
    // A new account cache on the session's transaction with the report's
    // parameters; the ledger and the tree make their own.
    virtual std::unique_ptr<TAccBuffers> CreateAccBuffers();
    // Whether the report loads "AccTotals" and offers ActDebit, ActCredit
    // and ActBalance; false here.
    virtual bool UseAccTotals() const { return false; }
    // Whether the report may be tied to the current period: not when the
    // class name holds "Print".
    virtual bool CanForceAccCycle() const;
    // Account cells in group "Accounts" with vTag (with tag 0 the account
    // descriptors and, with UseAccTotals, the totals follow).
    virtual void RegisterAccLayout(TpmrGroups* vGroups, Integer vTag);
    // SbaName in group "SubAccounts" (with tag 0 the sub-account descriptors follow).
    virtual void RegisterSbaLayout(TpmrGroups* vGroups, Integer vTag);
    // The balance cells of the current account in group "Accounts".
    virtual void RegisterAccBalanceLayout(TpmrGroups* vGroups);
    // FCurrencies loaded, then "SYS_CUR_<id>" in group "SysCurExchange" per named currency.
    virtual void RegisterCurExchangeLayout(TpmrGroups* vGroups);
    // The cells of the "CurrencyDetails" rows in group "Currencies".
    virtual void RegisterCurrenciesLayout(TpmrGroups* vGroups);
    // After the core's: "Account" := "Accounts", and "AccRegion",
    // "AccGroup" and "AccDealer" := 0.
    virtual void DoBuildChainParams(IMiscParams& vParams);
    // A descriptor cell: the layout's Number is the descriptor, its Guid the
    // kind: "Accounts" the current account's value, "SubAccounts" the
    // current sub-account's; others are left unset. Derived reports handle
    // their own kinds first.
    virtual void DoRequestDescriptor(TkvrCell* Cell);
    // Shows the information panel of an account (a click on an account cell).
    virtual void DoShowAccInfo(Integer vAccount);

    // ---- the engine's operations
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void FixupParams() override;
    void DoGatherReportParams() override;
    void DoSendEvent(TkvrCell* Cell) override;
    TOnRequest RequestDescriptor() override;
    void InitCache() override;
    void DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) override;
    // TvqaDesignProfiler: the firm's stored design, else the one shipped.
    TkvrProfilerClass DoGetProfilerClass() const override;

private:
    void AddCycleFilter();
    void LoadAccTotals();

    std::unique_ptr<TAccBuffers> FAccBuffers;
    std::unique_ptr<TSbaBuffers> FSbaBuffers;
    TCurInfArray FCurrencies;
    TkvrSection* FCurSection = nullptr;
    TCurBalanceArray FCurBalances;
    std::map<Integer, TBalance> FAccTotals; // "AccTotals" by ActAccount
    bool FElmBooksLoaded = false;
};

// An accounting report of one detail section ("Detail", with "FooterDetail").
class TvqaDetailReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    std::string ClassName() const override { return "TvqaDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

// The base of the reports over voucher lines.
class TCustomVoucherReport : public TvqaDetailReport {
public:
    using TvqaDetailReport::TvqaDetailReport;
    std::string ClassName() const override { return "TCustomVoucherReport"; }
    // The standard voucher-line filters of the report's parameters
    // (vqaClasses::ApplyVouItemsParams) applied to a query over "VouItems".
    void ApplyParams(TvqaGather& vGather);
};

// The firm's stored design; else, when the report's parameter UseShippedParam
// is true (the menu's seeds and forms set it), the design shipped beside the
// program in resource/designs/ under the report's name: the one its
// "_Extension" names when shipped, else "repAccEntire.rtl" or ".ltr" by the
// client's reading direction, so that a new firm's statements
// and balances show their main columns before it designs any.
class TvqaDesignProfiler : public TvqeDBProfiler {
public:
    using TvqeDBProfiler::TvqeDBProfiler;
    std::string ClassName() const override { return "TvqaDesignProfiler"; }

    static constexpr const char* UseShippedParam = "UseShippedDesign";

protected:
    std::unique_ptr<TStream> CreateReportStream() override;
};

// The trial balance: one row per account of the report's cache, parents
// before their children, chosen by "ShowBooks", "ShowEmpty", "ShowZero",
// "ShowDebit", "ShowCredit", "ShowHasBalance", "AccLevel", "IsContact",
// "AccFinal" and the core's "Department". The base of the statement of
// account, the ledger, the tree and the ageing reports.
class TrepAccBalances : public TCustomVoucherReport {
public:
    using TCustomVoucherReport::TCustomVoucherReport;
    std::string ClassName() const override { return "TrepAccBalances"; }

    bool prmShowBooks = false;
    bool prmShowEmpty = false;
    bool prmShowZero = false;
    bool prmShowDebit = false;
    bool prmShowCredit = false;
    bool prmShowHasBalance = false;
    bool prmIsContact = false;
    Integer prmAccLevel = 0;
    Integer prmAccFinal = 0;

    // Whether the current account belongs in the report (see the source).
    bool AccAccepted();
    // The average balance of the current account over the report's period;
    // 0 without one. The averages load at the first call and stay for the
    // report object's life.
    Currency GetCurrentAccAverage();
    // The accounts in tree order; nullptr outside a run.
    TTreeIndexer* Index() const { return FIndex; }

    // Rows: the accepted accounts of the index; Serial is the account id,
    // Color 0xEEEEEE for a book; with ShowBooks a row below the top level is locked.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The base's start; the balances of every cached account filled (books
    // summed when ShowBooks) when DoNeedsAccBalances; the tree index built.
    void Start() override;
    // Whether the run reads the accounts' balances; here always. A report that
    // only shows them through AccBalanceLayouts may answer whether it does.
    virtual bool DoNeedsAccBalances() { return true; }
    // The layouts of group "Accounts" that read the current account's
    // balances (those RegisterAccBalanceLayout made, and AccParentPercent).
    const std::vector<std::string>& AccBalanceLayouts() const { return FAccBalanceLayouts; }
    void Finish() override;
    // The base's layouts, the account cells (tag 0), the balance cells, then
    // AccAverage, AccLevel and AccParentPercent in group "Accounts".
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoGatherReportParams() override;
    // The base's caches and the levels.
    void InitCache() override;

    void RequestAccAverage(TkvrCell* Cell);
    void RequestAccLevel(TkvrCell* Cell);
    // The share of the parent's balance, rounded to four decimals: 0 under a
    // parent of balance 0; 100 for a top account whose balance is not 0,
    // else no value.
    void RequestAccParentPercent(TkvrCell* Cell);

private:
    TTreeIndexer* FIndex = nullptr;
    std::vector<std::string> FAccBalanceLayouts;
    TDataKeyArray FAccAverage;
    bool FAccAverageLoaded = false;
};
