#pragma once

// The statement of account and the providers that merge other modules' rows
// into it (part of the unit vqaReports; include it itself, it stands on
// vqaReports.h).
//
// TrepAccEntire prints, for every account of its account cache that is no
// book, in tree order: a header ("AccountsHeader"), optionally one row per
// currency of the account's balance before the period ("PriorBalance"), then
// the account's voucher lines in date, journal, voucher and line order with a
// running balance ("ItmDetails"); after all accounts, the totals per currency
// ("CurrencyDetails").
//
// Other modules add rows of their own (bills, processes, activities ...)
// between the vouchers: each registers a class derived from
// TAccEntireProvider (vqaReports::RegisterAccEntireProvider<T>()), every
// statement makes one provider of each registered class, in registration
// order, and gives each a section under "ItmDetails" (its class name, id
// 10004 + its index, run by the statement, slCustom). Before each voucher of
// an account, and once after the last, the statement runs those sections:
// each provider prints its rows that come before the statement's current
// voucher position (ItmDate, ItmJurID ...) and answers acmEof, without
// moving on, at its first row that comes after it. After the account's last
// line the position is the largest date-time and journal INT64_MAX, so every
// provider prints what it has left before the next account's header.
//
// Ids of vouchers and journals are 64-bit throughout. The statement runs on
// the session's transaction; errors of its or a provider's command
// propagate out of the fetch, and Finish still frees the commands.

#include "modules/accounting/reports/vqaReports.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesLedger.h"
#include "modules/accounting/agent/vqaClassesCurDiff.h"

#include "framework/objects/prmClassesRoot.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlDateTime.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class TkvcSQLCommand;
class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvrSection;
class TkvrSections;
class TvqeDescriptorsList;
class TrepAccEntire;
class TAccEntireProvider;
class TAccEntireProviderList;

// A class reference of a statement provider: its name and its constructor.
struct TAccEntireProviderClass {
    std::function<std::unique_ptr<TAccEntireProvider>(TrepAccEntire* vReport)> Make;
    // The provider's C++ class, which Find compares.
    const std::type_info* Type = nullptr;

    template <std::derived_from<TAccEntireProvider> T> static TAccEntireProviderClass Of();
    explicit operator bool() const { return bool(Make); }
    // The class name ("TvqaAccProcsProvider"); "" for an empty reference.
    std::string Name() const { return FName ? FName() : std::string(); }

private:
    std::function<std::string()> FName;
};

// The registry of provider classes, in registration order; a class
// registered twice is listed twice.
class TAccEntireProviders {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TAccEntireProviderClass& Items(Integer vIndex) const;
    void Add(TAccEntireProviderClass vClass) { FItems.push_back(std::move(vClass)); }
    // Forgets every class (tests put the registry back as they found it).
    void Clear() { FItems.clear(); }
    // A new list for the report with one provider of every registered
    // class, in registration order, each Index its position.
    std::unique_ptr<TAccEntireProviderList> CreateProviders(TrepAccEntire* vReport) const;

private:
    std::vector<TAccEntireProviderClass> FItems;
};

// One provider of one statement. The hooks run at fixed points of the
// statement's life (see the file's head); all do nothing here, and the base
// fetch answers acmEof, so a provider that has no rows ends its loop.
class TAccEntireProvider : public TprmObject {
public:
    explicit TAccEntireProvider(TrepAccEntire* vReport = nullptr) : FReport(vReport) {}
    ~TAccEntireProvider() override;
    std::string ClassName() const override { return "TAccEntireProvider"; }

    // Its section; nullptr before InitSections.
    TkvrSection* Section() const { return FSection; }
    TrepAccEntire* Report() const { return FReport; }
    // Its position in the report's list.
    Integer Index() const { return FIndex; }
    void SetIndex(Integer vValue) { FIndex = vValue; }

    // Registers its section in vSections (the children of "ItmDetails"):
    // name and caption the class name, sciDetails, id 10004 + Index,
    // slCustom; then DoInitSections.
    void InitSections(TkvrSections* vSections);
    void SectionFetch(TkvrFetch& vFetch) { DoSectionFetch(vFetch); }
    // Whether the report's design prints its section (GetIsVisible).
    bool IsVisible() const { return GetIsVisible(); }

    // The hooks, called by the provider list.
    void InitAccountData(Integer vAccount) { DoInitAccountData(vAccount); }
    void InitLayouts(TpmrGroups* vGroups) { DoInitLayouts(vGroups); }
    void RequestDescriptor(TvqeDescriptorsList& vDscList, TkvrCell* vCell, Integer vID, const std::string& vGuid,
                           const std::string& vName, bool& vHandled) {
        DoRequestDescriptor(vDscList, vCell, vID, vGuid, vName, vHandled);
    }
    void InitRequests() { DoInitRequests(); }
    void Start() { DoStart(); }
    void Finish() { DoFinish(); }

protected:
    // The account of the next block (visible providers only).
    virtual void DoInitAccountData(Integer /*vAccount*/) {}
    // The merge protocol: acmEof here.
    virtual void DoSectionFetch(TkvrFetch& vFetch);
    virtual void DoInitLayouts(TpmrGroups* /*vGroups*/) {}
    // A descriptor cell of another kind than the voucher lines': set vHandled
    // when the provider gave it its value.
    virtual void DoRequestDescriptor(TvqeDescriptorsList& /*vDscList*/, TkvrCell* /*vCell*/, Integer /*vID*/,
                                     const std::string& /*vGuid*/, const std::string& /*vName*/, bool& /*vHandled*/) {}
    virtual void DoInitRequests() {}
    virtual void DoStart() {}
    virtual void DoFinish() {}
    virtual void DoInitSections(TkvrSections* /*vSections*/, TkvrSection* /*vSection*/) {}
    // Whether its section has at least one design row.
    virtual bool GetIsVisible() const;

private:
    TrepAccEntire* FReport;
    TkvrSection* FSection = nullptr;
    Integer FIndex = 0;
};

// The providers of one statement, in registration order (owned).
class TAccEntireProviderList : public TprmObjectList<TAccEntireProvider> {
public:
    explicit TAccEntireProviderList(TrepAccEntire* vReport = nullptr) : FReport(vReport) {}
    std::string ClassName() const override { return "TAccEntireProviderList"; }
    TrepAccEntire* Report() const { return FReport; }

    void InitSections(TkvrSections* vSections);
    // The visible providers only.
    void InitAccountData(Integer vAccount);
    void InitLayouts(TpmrGroups* vGroups);
    // In list order, skipping a provider whose section is not the cell's
    // design section (when the cell has one), until one handles the cell.
    bool RequestDescriptor(TvqeDescriptorsList& vDscList, TkvrCell* vCell, Integer vID, const std::string& vGuid,
                           const std::string& vName);
    void InitRequests();
    void Start();
    void Finish();
    // The first provider whose class is exactly that class; nullptr when none.
    TAccEntireProvider* Find(const TAccEntireProviderClass& vClass) const;
    template <std::derived_from<TAccEntireProvider> T> T* Find() const {
        return static_cast<T*>(Find(TAccEntireProviderClass::Of<T>()));
    }

private:
    TrepAccEntire* FReport;
};

// The statement of account "repAccEntire".
class TrepAccEntire : public TrepAccBalances {
public:
    using TrepAccBalances::TrepAccBalances;
    ~TrepAccEntire() override;
    std::string ClassName() const override { return "TrepAccEntire"; }
    // The report defines all its sections itself.
    TpmrReportMode ReportMode() const override { return rmCustom; }

    // The journal and date of the current voucher position once an
    // account's lines are exhausted (or when it has none).
    static constexpr Int64 EndJournal = INT64_MAX;
    static constexpr TDateTime EndDate{2958465.99999};

    // The current voucher position: the voucher whose lines the statement
    // is about to print or is printing.
    Int64 ItmID() const { return FItmID; }
    TDateTime ItmDate() const { return FItmDate; }
    Int64 ItmJurID() const { return FItmJurID; }
    Int64 ItmRefID() const { return FItmRefID; }
    Integer ItmMuniment() const { return FItmMuniment; }
    Integer ItmRefMun() const { return FItmRefMun; }
    // The account whose block is printing; 0 before the first.
    Integer BlockAccount() const { return FAccount; }
    TAccEntireProviderList* Providers() const { return FProviders.get(); }
    TkvrSection* AccSection() const { return FAccSection; }
    TkvrSection* ItmSection() const { return FItmSection; }
    TkvrSection* PriorBalanceSection() const { return FPriorBalanceSection; }
    // The voucher-lines command whose rows are being read; nullptr outside
    // a run. An account of many lines is read in parts (see PartedLines),
    // each a command of its own: this is then the current part's.
    TkvcSQLCommand* ItmCMD() const { return FItmCMD; }
    // How many times the lines statement has run (or been closed for an
    // account outside the selection, or moved on to its next part): its
    // fields are new each time.
    Integer ItmRuns() const { return FItmRuns; }
    // How many accounts of the run were read in parts.
    Integer PartedAccounts() const { return FPartedAccounts; }
    // The running base-currency balance of the current account.
    const TBalance& RunningBalance() const { return FBalance; }

    // "FromLastProc", "PriorBalance", "GroupAccount" (false when absent).
    bool prmFromLastProc = false;
    bool prmPriorBalance = false;
    bool prmGroupAccount = false;

    // The lines of a part of an account's lines (the undated ones, which
    // the order puts last, in the last part).
    using TItmSpan = TAccLinesSpan;

    // The voucher-lines statement of the report's parameters, its values
    // kept for Bind; "?ItmAccount" is the account of each block.
    TvqaGather MakeItmSQL(TItmSpan vSpan = TItmSpan::All);

    // From how many lines on an account is read in parts by date, each part
    // run at once on a further connection of the session while the report
    // shows the rows of the parts before it (the server sorts a part while
    // the report is busy with the one before), the lines of every part read
    // as the server sends them where the engine streams them (a look-up of
    // a cell on the session's connection meanwhile reads the rest of the
    // first part into memory first). Statements inside an open
    // transaction, whose changes only the session's connection sees, and
    // those the server refuses further connections read every account by
    // one statement. Tests lower it.
    static inline Integer PartedLines = 20000;

protected:
    void DoInitSections(TkvrSections* ASections) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    void InitCache() override;
    void Start() override;
    void Finish() override;
    // Only when a cell shows one of the account's balances.
    bool DoNeedsAccBalances() override;
    // "VouItems": the column of the voucher-lines command; other kinds the
    // providers', else the base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;

    void AccountsFetch(TkvrFetch& vFetch);
    void PriorBalanceFetch(TkvrFetch& vFetch);
    void VouItemsFetch(TkvrFetch& vFetch);

private:
    // The position of the command's current row, or the end position.
    void MovePosition();
    // The command's column as a 64-bit id; 0 without a row.
    Int64 ItmInt64(const char* vColumn) const;
    // The columns every line reads, looked up by name once for each run of
    // the lines statement rather than about fifteen times a line.
    void BindItmFields();
    // Runs the lines statement of the current account: in parts when it
    // has many lines and further connections can be had, else at once.
    void ExecuteItmLines();
    // The dates that part the current account's lines; none for one statement.
    std::vector<TDateTime> ItmPartBounds();
    // Opens the further connections once a run; false when there are none.
    bool OpenSideLinks();
    // Opens the snapshot of the current account's parts on the session's
    // connection; false (logged) when the server refuses it.
    bool OpenItmSnapshot();
    // Goes on to the next part that has rows once the current one is done.
    void NextItmPart();
    // The next line of the current part, then of the parts after it.
    void NextItmLine();
    // Waits for every part still running and frees them.
    void CloseItmParts();

    // One part of an account's lines: its command, on a further connection
    // of its own, and the run of its statement there (an engine that
    // streams the rows needs none: the statement is sent at once and its
    // rows are read in their turn).
    struct TItmPart {
        std::unique_ptr<TkvcSQLCommand> Command;
        TAccLinesSpan Span = TAccLinesSpan::All;
        TDateTime From;
        TDateTime To;
        // The command streams on its further connection; the lines of it shown.
        bool Side = false;
        Int64 Shown = 0;
        // Declared last: freed first, it waits for the statement to end.
        std::future<void> Run;
    };
    // Binds the part's statement of the current account on vCommand.
    void BindItmPart(TkvcSQLCommand& vCommand, const TItmPart& vPart);
    std::vector<TItmPart> FItmParts;
    size_t FItmPart = 0;
    std::vector<std::unique_ptr<TkvcSQLConnection>> FSideConnections;
    std::vector<std::unique_ptr<TkvcSQLTransaction>> FSideTransactions;
    // Whether the further connections were tried this run.
    bool FSideTried = false;
    // A further connection failed: the accounts after it are read by one statement.
    bool FSideFailed = false;
    // The snapshot the current account's parts read; ended (in
    // CloseItmParts) before the further connections are freed.
    vqaClasses::TAccSharedSnapshot FSnapshot;
    Integer FPartedAccounts = 0;

    struct TItmFields {
        TkvcField* Master = nullptr;
        TkvcField* Muniment = nullptr;
        TkvcField* Journal = nullptr;
        TkvcField* JurRefID = nullptr;
        TkvcField* JurMuniment = nullptr;
        TkvcField* Date = nullptr;
        TkvcField* Number = nullptr;
        TkvcField* VouRefID = nullptr;
        TkvcField* Debit = nullptr;
        TkvcField* Credit = nullptr;
        TkvcField* Cur = nullptr;
        TkvcField* CurDebit = nullptr;
        TkvcField* CurCredit = nullptr;
    };
    TItmFields FItm;
    Integer FItmRuns = 0;

    Integer FItmMuniment = 0;
    Int64 FItmRefID = 0;
    Integer FItmRefMun = 0;
    Int64 FItmID = 0;
    TDateTime FItmDate{0.0};
    Int64 FItmJurID = 0;
    Integer FAccount = 0;
    // The accounts the report's selection names (empty: no list); the lines
    // statement reads one account at a time and is run only for these.
    TKeyArray FAcceptedAccounts;
    // The lines command on the session's connection, and the one being read.
    std::unique_ptr<TkvcSQLCommand> FItmOwn;
    TkvcSQLCommand* FItmCMD = nullptr;
    TvqaGather FItmGather;
    // The statements of the parts: before, between and from.
    TvqaGather FItmPartGathers[3];
    std::string FItmSQL;
    std::string FItmPartSQL[3];
    TBalance FBalance;
    TkvrSection* FAccSection = nullptr;
    TkvrSection* FItmSection = nullptr;
    TkvrSection* FPriorBalanceSection = nullptr;
    std::unique_ptr<TAccEntireProviderList> FProviders;
    TAccCurBalancesData FAccCurBalances;
    TAccCurBalancesInfo FAccCurBalancesInfo;
    Integer FPriorIndex = 0;
};

namespace vqaReports {

// The process-wide registry, made on first use.
TAccEntireProviders& AccEntireProviders();
// Appends the class to the registry (no check for duplicates).
void RegisterAccEntireProvider(TAccEntireProviderClass vClass);
template <std::derived_from<TAccEntireProvider> T> void RegisterAccEntireProvider() {
    RegisterAccEntireProvider(TAccEntireProviderClass::Of<T>());
}

} // namespace vqaReports

template <std::derived_from<TAccEntireProvider> T> TAccEntireProviderClass TAccEntireProviderClass::Of() {
    TAccEntireProviderClass result;
    result.Make = [](TrepAccEntire* vReport) -> std::unique_ptr<TAccEntireProvider> { return rtl::New<T>(vReport); };
    result.Type = &typeid(T);
    result.FName = [] {
        static const std::string name = rtl::New<T>(nullptr)->ClassName();
        return name;
    };
    return result;
}
