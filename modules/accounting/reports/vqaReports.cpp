// The unit vqaReports: the accounting report base (this file) and the trial
// balance (vqaReportsBalances.cpp).

#include "modules/accounting/reports/vqaReports.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrScripts.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlVariant.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// These objects are built at static initialisation, and each pairs a class name with the Table
// function of the common base. The names are plain strings, so renaming a class does not carry
// over to them.
const TpmrReportTable vqarReportTable("TvqaReport", &TpmrCustomReport::Table);
const TpmrReportTable vqarDetailReportTable("TvqaDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable vqarVoucherReportTable("TCustomVoucherReport", &TpmrCustomReport::Table);

// The filter kind of the financial period, in the filter registry.
constexpr Integer vqarCycleFilterID = 39;
// Ids above this one are not kept in a report's id-indexed arrays (an
// element id can reach 2^31, and each entry costs memory).
constexpr Integer vqarMaxKeyArrayID = 1 << 20;

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> vqarParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner gives a pointer that counts no references and
    // deletes nothing. Whoever receives it must not use it after the report is gone.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// A key array of the rows (id, name[, code]) of vSQL, sized to the highest
// id read + 1; rows of a negative id or one above vqarMaxKeyArrayID are
// left out and logged.
void vqarFillKeyArray(TkvcSQLTransaction* vTransaction, const std::string& vSQL, TKeyArray& vArray) {
    // Cleared before the transaction is tested, so a call without a transaction leaves an empty
    // array and not the entries of an earlier fill.
    vArray.clear();
    if (vTransaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction->CreateCommand(vSQL);
    if (!command->Execute(true)) return;
    const bool hasCode = command->Fields()->Count() > 2;
    for (; !command->Done(); command->Next()) {
        const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
        if (id < 0 || id > vqarMaxKeyArrayID) {
            prmClasses::LogWrite("Report key array: id " + std::to_string(id) + " left out of \"" + vSQL + "\"");
            continue;
        }
        // Grows for an id past the end, so rows may come in any order: ids 5 and then 2 give a
        // size of 6 with entries 5 and 2 hit. The gaps keep default entries, which is why readers
        // ask HasHit() before using one.
        if (static_cast<size_t>(id) >= vArray.size()) vArray.resize(static_cast<size_t>(id) + 1);
        TKeyRec& entry = vArray[static_cast<size_t>(id)];
        entry.Name = kvFields::ReadAsString(command->Fields()->Items(1));
        if (hasCode) entry.Code = kvFields::ReadAsString(command->Fields()->Items(2));
        entry.Hit = 1;
    }
}

// The largest date-time: 9999-12-31 23:59:59.999.
TDateTime vqarMaxDateTime() {
    // A date-time counts days with the time of day as the fraction, so the two parts are simply
    // added.
    return rtl::EncodeDate(9999, 12, 31) + rtl::EncodeTime(23, 59, 59, 999);
}

} // namespace

// ---- totals per currency ------------------------------------------------------------------

Currency TCurBalanceInfo::Cost() const {
    // The average local price of one unit of the currency: a balance of 200 that is worth 3000
    // locally gives 15. A zero balance answers 0 before the division is reached.
    const Currency value = Value.GetValue();
    if (value == Currency()) return Currency();
    return LocalValue.GetValue() / value;
}

// Empties the entries in place and keeps the array's size, because an entry's position is its
// currency id.
void TCurBalanceArrayHelper::Clear(TCurBalanceArray& Self) {
    for (TCurBalanceInfo& entry : Self)
        entry.Clear();
}

// Tag() is the currency's index, set when RegisterCurExchangeLayout creates the layout. A report
// of another class or an index outside the array leaves the cell as it was.
void TvqaCurExchangeLayout::DoRequest(TkvrCell* Cell) {
    const auto* report = dynamic_cast<const TvqaReport*>(Report());
    if (report == nullptr || Cell == nullptr) return;
    const TCurInfArray& currencies = report->Currencies();
    if (Tag() >= 0 && Tag() < currencies.Count()) Cell->SetAsDouble(currencies[static_cast<size_t>(Tag())].Equ);
}

// ---- the layouts a report shows

TShownLayouts::TShownLayouts(TpmrCustomReport& vReport) : FReport(vReport) {
    // FShown is filled once, here, while the call operator asks the report for its design layouts
    // and design cells again on each call.
    vReport.Sections()->EnumLayouts(FShown);
}

// A layout counts as shown when any of the three sources knows its name. A null list counts as one
// without the name.
bool TShownLayouts::operator()(std::string_view vLayout) const {
    const auto listed = [vLayout](const TkvrLayoutList* vList) {
        for (Int64 i = 0; vList != nullptr && i < vList->Count(); ++i)
            if (vList->Items(i)->Name() == vLayout) return true;
        return false;
    };
    return listed(&FShown) || listed(FReport.DesignLayouts()) ||
           FReport.Sections()->FindDesignCellName(vLayout) != nullptr;
}

// ---- the report base ------------------------------------------------------------------------

TvqaReport::~TvqaReport() = default;

TAccBuffers* TvqaReport::AccBuffers() {
    // Built on first use, and the descriptor list is attached at that moment. A null from
    // CreateAccBuffers is not remembered, so the next call tries again and callers have to test
    // the answer.
    if (!FAccBuffers) {
        FAccBuffers = CreateAccBuffers();
        if (FAccBuffers) FAccBuffers->SetDscList(&DscList());
    }
    return FAccBuffers.get();
}

TSbaBuffers* TvqaReport::SbaBuffers() {
    // Takes the bag and the transaction as they are at the first call and keeps the object until
    // Finish drops it.
    if (!FSbaBuffers) FSbaBuffers = rtl::New<TSbaBuffers>(vqarParamsRef(*this), Transaction());
    return FSbaBuffers.get();
}

std::unique_ptr<TAccBuffers> TvqaReport::CreateAccBuffers() {
    return rtl::New<TAccBuffers>(vqarParamsRef(*this), Transaction());
}

void TvqaReport::SetAccount(Integer vID) {
    // Selects the account that the "Accounts" layouts show. They ask the buffers for the current
    // account on each request, so this has to run before the row's cells are filled.
    if (TAccBuffers* buffers = AccBuffers()) buffers->SetElement(vID);
}

Integer TvqaReport::GetAccount() {
    // Asking for the account creates the buffers if there are none yet, unlike CurrentAccount,
    // which answers null in that case.
    TAccBuffers* buffers = AccBuffers();
    return buffers != nullptr ? buffers->GetElement() : 0;
}

void TvqaReport::SetSubAccount(Integer vID) {
    if (TSbaBuffers* buffers = SbaBuffers()) buffers->SetElement(vID);
}

Integer TvqaReport::GetSubAccount() {
    TSbaBuffers* buffers = SbaBuffers();
    return buffers != nullptr ? buffers->GetElement() : 0;
}

TAccBuffer* TvqaReport::CurrentAccount() const {
    // Creates nothing, so it can stay const and be called before any account was selected.
    return FAccBuffers ? FAccBuffers->Current() : nullptr;
}

TsbaBuffer* TvqaReport::CurrentSubAccount() const {
    return FSbaBuffers ? FSbaBuffers->Current() : nullptr;
}

TBalance TvqaReport::ActBalance() const {
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr) return {};
    // The totals are keyed by account id and loaded by Start. An account without a row there shows
    // a zero balance, as does a report that loaded no totals.
    const auto found = FAccTotals.find(account->ID);
    return found != FAccTotals.end() ? found->second : TBalance();
}

void TvqaReport::AddCurBalance(const TBalance& vLocal, Integer vCur, const TBalance& vCurAmounts) {
    if (FCurBalances.empty()) return;
    // Entry 0 is the sum over all currencies and is kept in local money in both fields. For 3000
    // local that are 200 in currency 2, entry 0 gains 3000 twice, while entry 2 gains 200 in Value
    // and 3000 in LocalValue.
    TCurBalanceInfo& total = FCurBalances[0];
    total.Value.Inc(vLocal);
    total.LocalValue.Inc(vLocal);
    // Amounts without a currency, or with an id past the array, stay in the overall total alone.
    // SubPos and the Hit marks are then left as they were.
    if (vCur <= 0 || vCur >= TCurBalanceArrayHelper::Count(FCurBalances)) return;
    TCurBalanceInfo& entry = FCurBalances[static_cast<size_t>(vCur)];
    entry.Value.Inc(vCurAmounts);
    entry.LocalValue.Inc(vLocal);
    entry.Hit = true;
    // Moves the current currency to this one, so that the "Currencies" layouts show the entry just
    // updated.
    SubPos = vCur;
}

void TvqaReport::CurrenciesFetch(TkvrFetch& Fetch) {
    if (!Fetch.Step(SubPos, static_cast<Integer>(CurrenciesArr.size()))) return;
    const auto index = static_cast<size_t>(SubPos);
    // The array is indexed by id and has gaps where no currency exists; those positions are
    // skipped and not shown as blank rows.
    if (!CurrenciesArr[index].HasHit()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    // A currency that exists but got no amounts in this run is skipped too. AddCurBalance sets the
    // Hit mark tested here.
    if (!FCurBalances.empty() && index < FCurBalances.size() && !FCurBalances[index].Hit) Fetch.AcceptMode = acmSkip;
}

namespace {

// The layouts that show a book's name or code from ElmBooksArr: the
// accounts' parent here, the materials' parent and its code in the stock reports.
constexpr const char* vqarBookLayouts[] = {"AccParent", "MatParent", "MatParentCode"};

bool vqarShowsBooks(const TvqaReport& vReport) {
    const TkvrSections* sections = vReport.Sections();
    // One of the names in the design is enough. A report without sections answers false, so no
    // books are read for it.
    return sections != nullptr && std::any_of(std::begin(vqarBookLayouts), std::end(vqarBookLayouts),
                                               [sections](const char* vName) {
                                                   return sections->FindDesignCellName(vName) != nullptr;
                                               });
}

} // namespace

void TvqaReport::InitCacheArrays(TvqaCacheItems vCaches) {
    TkvcSQLTransaction* transaction = Transaction();
    // The books are read once, and only for a design that shows one.
    if (!FElmBooksLoaded && transaction != nullptr && vqarShowsBooks(*this)) {
        vqarFillKeyArray(transaction,
                         "select \"ElmdID\", \"ElmdName\", \"ElmdCode\" from \"viewElmdData\" where \"ElmdIsBook\" = true",
                         ElmBooksArr);
        FElmBooksLoaded = true;
    }
    // Here an empty array means "not loaded yet", so a second call costs no query once rows have
    // arrived. The same test guards the groups and operations below.
    if (vCaches.Contains(ccaCurrencies) && CurrenciesArr.empty())
        vqarFillKeyArray(transaction, "select \"CurID\", \"CurName\", \"CurCode\" from \"Currencies\"", CurrenciesArr);
    if (vCaches.Contains(ccaAccounts)) CacheData("Accounts", "ElmID", "ElmName");
    // Dealers get a cache of their own when the accounts are not requested as well; with both
    // requested, the "Accounts" cache is the one loaded.
    if (vCaches.Contains(ccaDealers) && !vCaches.Contains(ccaAccounts)) CacheData("viewAccDealers", "ElmID", "ElmName");
    if (vCaches.Contains(ccaBranches)) CacheData("Branches", "ElmID", "ElmName");
    if (vCaches.Contains(ccaRegions)) CacheData("Regions", "ElmID", "ElmName");
    if (vCaches.Contains(ccaSubAccounts)) CacheData("SubAccounts", "ElmID", "ElmName");
    if (vCaches.Contains(ccaAccGroups) && AccGroupsArr.empty())
        vqarFillKeyArray(transaction, "select \"EmgID\", \"EmgName\" from \"ElmGroups\"", AccGroupsArr);
    if (vCaches.Contains(ccaAccOperations) && AccOperationsArr.empty())
        vqarFillKeyArray(transaction, "select \"AcopID\", \"AcopName\" from \"AccOperations\"", AccOperationsArr);
}

void TvqaReport::InitCache() {
    TvqrReport::InitCache();
    // The base loader takes its own set type, so it is called by its qualified name. The
    // currencies loaded next must be there before Start, which sizes the per-currency totals from
    // them.
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciDescriptors});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies});
}

bool TvqaReport::CanForceAccCycle() const {
    // Decided by the class name alone, with case respected: a class whose name contains "Print" is
    // never given a forced period. Renaming a report class can therefore change its filters.
    return ClassName().find("Print") == std::string::npos;
}

bool TvqaReport::ForceAccCycle() {
    if (!CanForceAccCycle()) return false;
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected()) return false;
    const TUserItem* user = session->LoginUser();
    // Administrators are exempt, and so is a session without a user. The registry switch below
    // counts as off when it is not set.
    if (user == nullptr || user->IsAdmin) return false;
    if (!session->ReadRegistryAs("System", 0, "UseAccCycles", Variant(false)).AsBoolean()) return false;
    // A period or date the user has already chosen wins; one filter of these names is enough to
    // keep the forced period away.
    for (const char* name : {"Cycle", "FromDate", "ToDate", "Date"})
        if (Filters().Find(name) != nullptr) return false;
    return true;
}

void TvqaReport::AddCycleFilter() {
    // Without the registered filter kind, a transaction or a period row, the method returns and
    // the report runs with its filters unchanged.
    const TSQLFilterClasses::TEntry* kind = prmSQL::SQLFilterClasses().Find(vqarCycleFilterID);
    TkvcSQLTransaction* transaction = Transaction();
    if (kind == nullptr || transaction == nullptr) return;
    // The current period is the newest one.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"AccyID\", \"AccyName\" from \"AccCycles\" order by \"AccyID\" desc limit 1");
    // Newest means the highest AccyID, as the query sorts by id and looks at no dates.
    if (!command->Execute(true) || command->Done()) return;
    const Integer id = kvFields::ReadAsInteger(command->Fields()->Items(0));
    if (id == 0) return;
    std::unique_ptr<TCustomSQLFilter> filter = kind->Create();
    // Id, data string and text must describe the same period, since the filter carries all three.
    // Filters() then takes ownership of the object.
    filter->SetID(id);
    filter->SetDataString(std::to_string(id));
    filter->SetText(kvFields::ReadAsString(command->Fields()->Items(1)));
    Filters().Add(std::move(filter));
}

void TvqaReport::FixupParams() {
    TvqrReport::FixupParams();
    IMiscParams* params = Params();
    if (params == nullptr) return;
    // The user's level and department limits hold for every report: a bag
    // from a form or a drill-down never lifts them.
    for (const char* name : {"IgnoreLevels", "IgnoreDepartments"})
        if (params->ItemOfName(name) != nullptr) params->GetParam(name)->SetAsBoolean(false);
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return;
    const Integer account = prmClasses::ParamAsInteger(params->ItemOfName("Account"));
    // Whether the account is a book is looked up afresh and replaces a value that came with the
    // bag. With no account chosen, the bag's own value stays.
    if (account != 0) params->GetParam("AccIsBook")->SetAsBoolean(agent->LookupAccIsBook(account));
    const std::shared_ptr<IMiscParams> bag = vqarParamsRef(*this);
    // The three lists are stored in the bag under the names that DoGatherReportParams reads, so
    // this has to run before the parameters are gathered.
    params->GetParam("AccountsArr")->SetAsString(vqaClasses::AccArrayAgg(bag));
    params->GetParam("BranchesArr")->SetAsString(vqaClasses::BrnArrayAgg(bag));
    params->GetParam("SubAccountsArr")->SetAsString(vqaClasses::SbaArrayAgg(bag));
    if (ForceAccCycle()) AddCycleFilter();
}

void TvqaReport::DoGatherReportParams() {
    TvqrReport::DoGatherReportParams();
    SetParam("Account", prmAccount);
    SetParam("AccGroup", prmAccGroup);
    SetParam("AccDepth", prmAccDepth);
    SetParam("SbaDepth", prmSbaDepth);
    SetParam("Branch", prmBranch);
    SetParam("SubAccount", prmSubAccount);
    SetParam("Dealer", prmDealer);
    SetParam("AccIsBook", prmAccIsBook, false);
    SetParam("BalanceByType", prmBalanceByType, false);
    SetParam("BreakDetails", prmBreakDetails, false);
    SetParam("AccSortID", prmAccSortID);
    SetParam("Cur", prmCur);
    SetParam("ReportCur", prmReportCur);
    SetParam("Doc", prmDoc);
    SetParam("Days", prmDays);
    SetParam("AccountsArr", prmAccountsArr);
    SetParam("BranchesArr", prmBranchesArr);
    SetParam("SubAccountsArr", prmSubAccountsArr);
    // No number of days means no cut-off, so the comparison date is set beyond any real date and
    // comparing against it excludes nothing.
    if (prmDays == 0) {
        prmCmpDate = vqarMaxDateTime();
        return;
    }
    TDateTime from = prmToDate;
    // A to-date of 0 is an open end, and the latest date the agent finds takes its place. The
    // earliest date is fetched along with it and not used.
    if (from == 0) {
        TDateTime first = 0;
        if (TAccAgent* agent = vqaClasses::AccAgent()) vqaClasses::LookupMinMaxDate(*agent, first, from);
    }
    // Plain day arithmetic: a to-date of 31 March with 30 days gives 1 March.
    prmCmpDate = from - prmDays;
}

void TvqaReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TvqrReport::DoInitDscFilters(vDscList, vDscFilters);
    // Searched in the values of each kind's own records, as the caches and the
    // balance query read them: a record of another kind with the same id and a
    // matching value lets nothing through.
    prmDscAccFilter = EnumDscIDs(vDscFilters, vqaClasses::DscSetAccounts(), 40, false, vqaClasses::DscGuidAccounts);
    prmDscSbaFilter = EnumDscIDs(vDscFilters, vqaClasses::DscSetSubAccounts(), 41, false, "SubAccounts");
    prmDscItmFilter = EnumDscIDs(vDscFilters, vqaClasses::DscSetVouItems(), 43, true, "VouItems");
    // The results go into the bag as well as the members, because the buffers and the gather calls
    // are handed the bag and not the report's fields.
    if (IMiscParams* params = Params()) {
        params->GetParam("DscAccFilter")->SetAsString(prmDscAccFilter);
        params->GetParam("DscSbaFilter")->SetAsString(prmDscSbaFilter);
        params->GetParam("DscItmFilter")->SetAsString(prmDscItmFilter);
    }
}

void TvqaReport::Start() {
    TvqrReport::Start();
    // Puts these layouts on the "Accounts" chain, the name DoSendEvent compares and
    // DoBuildChainParams reads its account from.
    ApplyChain({"AccID", "AccName", "AccCode", "AccParent", "AccCodeName", "AccTreeName"}, "Accounts");
    // Emptied before the resize, because resizing alone would keep the sums of an earlier run.
    // With no currencies loaded it stays empty, and AddCurBalance then adds nothing.
    FCurBalances.clear();
    if (!CurrenciesArr.empty()) {
        FCurBalances.resize(CurrenciesArr.size());
        // Entry 0 belongs to no currency row, so it is marked as present and named by hand to
        // serve as the local currency.
        CurrenciesArr[0].Hit = 1;
        CurrenciesArr[0].Name = prmLangs::_("accounts->msgLocalCurrency");
    }
    FAccTotals.clear();
    // The same switch decides whether RegisterAccLayout offers the Act... layouts, so the totals
    // are read just where they can be shown.
    if (UseAccTotals()) LoadAccTotals();
}

void TvqaReport::LoadAccTotals() {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"ActAccount\", \"ActDebit\", \"ActCredit\" from \"AccTotals\"");
    if (!command->Execute(true)) return;
    // One pass reads the whole table, so ActBalance needs no query per account. A second row for
    // an account would replace the first and not add to it.
    for (; !command->Done(); command->Next())
        FAccTotals[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
            TBalance(kvFields::ReadAsCurrency(command->Fields()->Items(1)),
                     kvFields::ReadAsCurrency(command->Fields()->Items(2)));
}

void TvqaReport::Finish() {
    // The buffers were built on the report's borrowed bag and its transaction, so they go before
    // the base class finishes.
    FSbaBuffers.reset();
    FAccBuffers.reset();
    TvqrReport::Finish();
}

void TvqaReport::DoBuildChainParams(IMiscParams& vParams) {
    // The chain delivers the clicked id as "Accounts", while the reports read "Account". The
    // region, group and dealer are set to 0 so that the opened report is not narrowed by them as
    // well.
    const Integer account = prmClasses::ParamAsInteger(vParams.ItemOfName("Accounts"));
    vParams.GetParam("Account")->SetAsInteger(account);
    for (const char* name : {"AccRegion", "AccGroup", "AccDealer"})
        vParams.GetParam(name)->SetAsInteger(0);
}

void TvqaReport::DoSendEvent(TkvrCell* Cell) {
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Chain() == "Accounts") {
        const Int64 id = Cell->DataID();
        // The data id is 64 bits wide and account ids are not, so the range is tested before the
        // cast. An id outside it shows no panel, and the event still counts as handled.
        if (id > 0 && id <= std::numeric_limits<Integer>::max()) DoShowAccInfo(static_cast<Integer>(id));
        return;
    }
    TvqrReport::DoSendEvent(Cell);
}

void TvqaReport::DoShowAccInfo(Integer vAccount) {
    // Queued: the panel shows when the main thread next runs its queue.
    if (vAccount != 0) vqaClasses::ShowAccInfo(vAccount);
}

TOnRequest TvqaReport::RequestDescriptor() {
    // The returned function holds a plain pointer to this report and must not be called after the
    // report is destroyed.
    return [this](TkvrCell* Cell) { DoRequestDescriptor(Cell); };
}

void TvqaReport::DoRequestDescriptor(TkvrCell* Cell) {
    if (Cell == nullptr || Cell->Layout() == nullptr) return;
    // The layout's Guid tells which kind of record the descriptor belongs to, and its Number which
    // descriptor to show. Another Guid, or no current record, leaves the cell untouched.
    const std::string& guid = Cell->Layout()->Guid();
    const Integer descriptor = Cell->Layout()->Number();
    if (guid == vqaClasses::DscGuidAccounts) {
        TAccBuffers* buffers = AccBuffers();
        if (buffers != nullptr && buffers->Current() != nullptr) Cell->SetAsString(buffers->DscValue(descriptor));
    } else if (guid == "SubAccounts") {
        TSbaBuffers* buffers = SbaBuffers();
        if (buffers != nullptr && buffers->Current() != nullptr) Cell->SetAsString(buffers->DscValue(descriptor));
    }
}

void TvqaReport::PrepareCode(TpmrLuaEngine& vEngine) {
    TvqrReport::PrepareCode(vEngine);
    TpmrLuaEngine* engine = &vEngine;
    // Scripts read exchange rates by currency id through the first function. The second does
    // nothing, so it leaves the rates as they are. Both the report and the engine are captured by
    // pointer and have to outlive the table.
    vEngine.SetProxyTable(
        "Currency",
        [this, engine](lua_State* L) {
            TpmrLuaLibrary& lua = engine->Lua();
            int isNumber = 0;
            const double key = lua.lua_tonumberx(L, 2, &isNumber);
            // Lua numbers are doubles, so the key is rounded to the nearest index: 1.6 reads entry
            // 2. Anything that is not a finite number becomes -1 and falls out in the next test.
            const double rounded = isNumber != 0 && std::isfinite(key) ? std::nearbyint(key) : -1;
            // Compared as doubles before the cast, because casting a double that does not fit the
            // target type is undefined. The script gets nil for such a key.
            if (rounded < 0 || rounded >= static_cast<double>(FCurrencies.size())) {
                lua.lua_pushnil(L);
                return 1;
            }
            lua.lua_pushnumber(L, FCurrencies[static_cast<size_t>(rounded)].Equ);
            return 1;
        },
        [](lua_State*) { return 0; });
}

// ---- layouts --------------------------------------------------------------------------------

namespace {

// A layout of vGroup whose request gets the report's current account; its
// cell stays empty without one.
template <typename L, typename F>
void vqarAccountLayout(TvqaReport& vReport, TpmrGroups* vGroups, const std::string& vGroup, const std::string& vName,
                       Integer vTag, F&& vValue) {
    // The value function is stored inside the request, while the report is held by reference.
    // Buffers and account are looked up on each request, so one layout serves every row as
    // SetAccount moves on.
    vGroups->CreateLayout(
        vGroup, kvrClasses::LayoutClassOf<L>(), vName,
        [&vReport, value = std::forward<F>(vValue)](TkvrCell* Cell) {
            TAccBuffers* buffers = vReport.AccBuffers();
            TAccBuffer* account = buffers != nullptr ? buffers->Current() : nullptr;
            if (account != nullptr)
                value(*buffers, *account, Cell);
            else
                Cell->SetIsNull(true);
        },
        0, vTag, nullptr, {}, {}, "", "");
}

} // namespace

void TvqaReport::DoInitLayouts(TpmrGroups* AGroups) {
    TvqrReport::DoInitLayouts(AGroups);
    // Needs the list of currencies, which is taken from the agent at this point if the report has
    // none yet.
    RegisterCurExchangeLayout(AGroups);
}

void TvqaReport::RegisterAccLayout(TpmrGroups* vGroups, Integer vTag) {
    if (vGroups == nullptr) return;
    const std::string group = "Accounts";
    using B = TAccBuffers;
    using A = TAccBuffer;
    vqarAccountLayout<TpmrDataLayout>(*this, vGroups, group, "AccCode", vTag, [](B&, A& a, TkvrCell* Cell) {
        Cell->SetAsString(a.Code);
        // The text is for display; the id goes along as data, so the cell still identifies its
        // account.
        Cell->SetAsData(a.ID);
    });
    vqarAccountLayout<TpmrDataLayout>(*this, vGroups, group, "AccName", vTag, [](B&, A& a, TkvrCell* Cell) {
        Cell->SetAsString(a.Name);
        Cell->SetAsData(a.ID);
    });
    vqarAccountLayout<TpmrDataLayout>(*this, vGroups, group, "AccCodeName", vTag, [](B&, A& a, TkvrCell* Cell) {
        Cell->SetAsString(a.CodeName());
        Cell->SetAsData(a.ID);
    });
    vqarAccountLayout<TpmrDataLayout>(*this, vGroups, group, "AccParent", vTag, [this](B& b, A& a, TkvrCell* Cell) {
        // A parent of 0 or less means there is none, and the cell is left without text or data.
        if (a.Parent <= 0) return;
        const auto index = static_cast<size_t>(a.Parent);
        // The books array is filled just for designs that show a book and leaves out very high
        // ids, so the buffers' own parent lookup is the fallback. The parent's id is set as data
        // even when neither has a name.
        if (index < ElmBooksArr.size() && ElmBooksArr[index].HasHit())
            Cell->SetAsString(ElmBooksArr[index].CodeName());
        else if (const TElmBuffer* parent = b.GetParent(a.ID))
            Cell->SetAsString(parent->CodeName());
        Cell->SetAsData(a.Parent);
    });
    vqarAccountLayout<TpmrDataLayout>(*this, vGroups, group, "AccBarcode", vTag,
                                      [](B&, A& a, TkvrCell* Cell) { Cell->SetAsString(a.Barcode); });
    vqarAccountLayout<TpmrDataLayout>(*this, vGroups, group, "AccRegion", vTag,
                                      [](B&, A& a, TkvrCell* Cell) { Cell->SetAsString(a.RgnName); });
    vqarAccountLayout<TpmrDataLayout>(*this, vGroups, group, "AccFinal", vTag, [](B& b, A& a, TkvrCell* Cell) {
        Cell->SetAsString(b.FinalName());
        Cell->SetAsData(a.AccFinal);
    });
    // The picture's large object: the cell keeps its OID; the painter loads it.
    vqarAccountLayout<TpmrGraphicsLayout>(*this, vGroups, group, "AccImage", vTag, [](B&, A& a, TkvrCell* Cell) {
        // The cell may be of another class, hence the cast with a test. Tag gets the number when
        // the text parses as one and otherwise keeps its value.
        if (auto* graphics = dynamic_cast<TpmrGraphicsCell*>(Cell)) {
            graphics->Data = a.ImageOID;
            Int64 oid = 0;
            if (rtl::TryStrToInt64(a.ImageOID, oid)) graphics->Tag = oid;
        }
    });
    vqarAccountLayout<TpmrCurrencyLayout>(*this, vGroups, group, "AccMinBalance", vTag,
                                          [](B&, A& a, TkvrCell* Cell) { Cell->SetAsCurrency(a.MinBalance); });
    vqarAccountLayout<TpmrCurrencyLayout>(*this, vGroups, group, "AccMaxBalance", vTag,
                                          [](B&, A& a, TkvrCell* Cell) { Cell->SetAsCurrency(a.MaxBalance); });
    vqarAccountLayout<TpmrJsonLayout>(*this, vGroups, group, "AccAddress", vTag,
                                      [](B& b, A&, TkvrCell* Cell) { Cell->SetAsString(b.Address()); });
    vqarAccountLayout<TpmrTextLayout>(*this, vGroups, group, "AccLocation", vTag,
                                      [](B&, A& a, TkvrCell* Cell) { Cell->SetAsString(a.Location); });
    // A tag other than 0 registers a further set of the basic layouts. Descriptors and stored
    // totals belong to the set with tag 0.
    if (vTag != 0) return;
    RegisterDescLayouts(vGroups, group, vqaClasses::DscGuidAccounts, 0);
    if (!UseAccTotals()) return;
    vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, "ActDebit", 0,
                                       [this](B&, A&, TkvrCell* Cell) { Cell->SetAsCurrency(ActBalance().Debit); });
    vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, "ActCredit", 0,
                                       [this](B&, A&, TkvrCell* Cell) { Cell->SetAsCurrency(ActBalance().Credit); });
    vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, "ActBalance", 0, [this](B&, A&, TkvrCell* Cell) {
        Cell->SetAsCurrency(ActBalance().GetValue());
    });
}

void TvqaReport::RegisterSbaLayout(TpmrGroups* vGroups, Integer vTag) {
    if (vGroups == nullptr) return;
    vGroups->CreateLayout(
        "SubAccounts", kvrClasses::LayoutClassOf<TpmrCodeNameLayout>(), "SbaName",
        [this](TkvrCell* Cell) {
            TSbaBuffers* buffers = SbaBuffers();
            const TsbaBuffer* sba = buffers != nullptr ? buffers->Current() : nullptr;
            // Here the cell is left as it is without a current sub-account, whereas the account
            // layouts set theirs to null.
            if (sba == nullptr) return;
            Cell->SetAsString(sba->CodeName());
            Cell->SetAsData(sba->ID);
        },
        0, vTag, nullptr, {}, {}, "", "");
    if (vTag == 0) RegisterDescLayouts(vGroups, "SubAccounts", "SubAccounts", 0);
}

void TvqaReport::RegisterAccBalanceLayout(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    const std::string group = "Accounts";
    using B = TAccBuffers;
    using A = TAccBuffer;
    const auto money = [&](const std::string& Name, Currency (*Value)(A&)) {
        // Value is a plain function pointer, so it takes lambdas that capture nothing. It is
        // copied into the request, because this helper is gone when the cells are filled.
        vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, Name, 0,
                                           [Value](B&, A& a, TkvrCell* Cell) { Cell->SetAsCurrency(Value(a)); });
    };
    // Debit, credit and their difference of one of the account's balances.
    const auto triple = [&](const std::string& Prefix, TBalance& (A::*Of)()) {
        // Of points to the accessor and is called on each request, so the cell follows the current
        // account. The prefix "AccOpen" yields AccOpenDebit, AccOpenCredit and AccOpenBalance.
        vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, Prefix + "Debit", 0,
                                           [Of](B&, A& a, TkvrCell* Cell) { Cell->SetAsCurrency((a.*Of)().Debit); });
        vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, Prefix + "Credit", 0,
                                           [Of](B&, A& a, TkvrCell* Cell) { Cell->SetAsCurrency((a.*Of)().Credit); });
        vqarAccountLayout<TpmrMoneyLayout>(
            *this, vGroups, group, Prefix + "Balance", 0,
            [Of](B&, A& a, TkvrCell* Cell) { Cell->SetAsCurrency((a.*Of)().GetValue()); });
    };
    money("AccDebit", [](A& a) { return a.Balance().Debit; });
    money("AccCredit", [](A& a) { return a.Balance().Credit; });
    vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, "AccBalance", 0, [](B&, A& a, TkvrCell* Cell) {
        Cell->SetAsCurrency(a.Balance().GetValue());
        // The data here is the id of the base currency and not the account's, unlike the name and
        // code layouts. Without an agent no data is set.
        if (const TAccAgent* agent = vqaClasses::AccAgent()) Cell->SetAsData(agent->BaseCur().ID);
    });
    money("AccHoldDebit", [](A& a) { return a.Balance().HoldDebit; });
    money("AccHoldCredit", [](A& a) { return a.Balance().HoldCredit; });
    money("AccHoldBalance", [](A& a) { return a.Balance().HoldBalance(); });
    money("AccAvailableDebit", [](A& a) { return a.Balance().AvailableDebit(); });
    money("AccAvailableCredit", [](A& a) { return a.Balance().AvailableCredit(); });
    money("AccAvailableBalance", [](A& a) { return a.Balance().AvailableDebit() - a.Balance().AvailableCredit(); });
    triple("AccCur", &A::CurBalance);
    triple("AccPrior", &A::PriorBalance);
    triple("AccOpen", &A::OpenBalance);
    triple("AccAfter", &A::AfterBalance);
    money("AccCurrentDebit", [](A& a) { return a.CurrentDebit(); });
    money("AccCurrentCredit", [](A& a) { return a.CurrentCredit(); });
    money("AccCurrentBalance", [](A& a) { return a.CurrentBalance().GetValue(); });
    vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, "BalanceDebit", 0, [this](B&, A& a, TkvrCell* Cell) {
        // The account's own type counts when the balance is split by type; otherwise type 0 is
        // used for all. The parameter is read on each request, so its value at registration does
        // not matter.
        const auto type = static_cast<TBalanceType>(prmBalanceByType ? a.AccType : 0);
        Cell->SetAsCurrency(a.Balance().AsDebitValue(type));
    });
    vqarAccountLayout<TpmrMoneyLayout>(*this, vGroups, group, "BalanceCredit", 0, [this](B&, A& a, TkvrCell* Cell) {
        const auto type = static_cast<TBalanceType>(prmBalanceByType ? a.AccType : 0);
        Cell->SetAsCurrency(a.Balance().AsCreditValue(type));
    });
    money("ExchangeBalance", [](A& a) { return a.RealCurrBalance().GetValue(); });
    money("LocalDiff", [](A& a) { return a.LocalDiff(); });
    vqarAccountLayout<TpmrDateTimeLayout>(*this, vGroups, group, "MinDate", 0,
                                          [](B&, A& a, TkvrCell* Cell) { Cell->SetAsDateTime(a.MinDate()); });
    vqarAccountLayout<TpmrDateTimeLayout>(*this, vGroups, group, "MaxDate", 0,
                                          [](B&, A& a, TkvrCell* Cell) { Cell->SetAsDateTime(a.MaxDate()); });
}

void TvqaReport::RegisterCurrenciesLayout(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    const std::string group = "Currencies";
    // The entry of the current row's currency; an empty one outside the array.
    const auto entry = [this]() -> TCurBalanceInfo {
        const auto index = static_cast<size_t>(SubPos);
        // SubPos is tested for being negative first, because the cast above turns a negative value
        // into a huge index. The entry is returned as a copy, so the layouts cannot change the
        // totals.
        return SubPos >= 0 && index < FCurBalances.size() ? FCurBalances[index] : TCurBalanceInfo();
    };
    const auto add = [&](const std::string& Name, std::function<void(TkvrCell*)> Request) {
        vGroups->CreateLayout(group, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), Name, std::move(Request), 0, 0,
                              nullptr, {}, {}, "", "");
    };
    vGroups->CreateLayout(
        group, kvrClasses::LayoutClassOf<TpmrDataLayout>(), "CurName",
        [this](TkvrCell* Cell) {
            const auto index = static_cast<size_t>(SubPos);
            if (SubPos >= 0 && index < CurrenciesArr.size()) Cell->SetAsString(CurrenciesArr[index].Name);
            // The currency id is set even when no name is found, so the cell can still be traced
            // to its currency.
            Cell->SetAsData(SubPos);
        },
        0, 0, nullptr, {}, {}, "", "");
    // The local lambda entry is captured by copy, since it ends with this method while the
    // requests run later.
    add("CurDebit", [this, entry](TkvrCell* Cell) {
        Cell->SetAsCurrency(entry().Value.Debit);
        Cell->SetAsData(SubPos);
    });
    add("CurCredit", [this, entry](TkvrCell* Cell) {
        Cell->SetAsCurrency(entry().Value.Credit);
        Cell->SetAsData(SubPos);
    });
    add("CurBalance", [this, entry](TkvrCell* Cell) {
        Cell->SetAsCurrency(entry().Value.GetValue());
        Cell->SetAsData(SubPos);
    });
    add("CurLocalDebit", [entry](TkvrCell* Cell) { Cell->SetAsCurrency(entry().LocalValue.Debit); });
    add("CurLocalCredit", [entry](TkvrCell* Cell) { Cell->SetAsCurrency(entry().LocalValue.Credit); });
    add("CurLocalBalance", [entry](TkvrCell* Cell) { Cell->SetAsCurrency(entry().LocalValue.GetValue()); });
    // Read from entry 0 whatever the current currency is. With 3000 local debit in currency 2 and
    // 1000 in currency 3, CurLocalDebit shows 3000 on the row of currency 2, while LocalDebit
    // shows 4000 on both rows.
    const auto total = [this]() { return FCurBalances.empty() ? TBalance() : FCurBalances[0].LocalValue; };
    add("LocalDebit", [total](TkvrCell* Cell) { Cell->SetAsCurrency(total().Debit); });
    add("LocalCredit", [total](TkvrCell* Cell) { Cell->SetAsCurrency(total().Credit); });
    add("LocalBalance", [total](TkvrCell* Cell) { Cell->SetAsCurrency(total().GetValue()); });
    // For entry 0 both balances are the same local sum, so its cost is 1, or 0 when the sum is
    // zero.
    add("CurCost", [entry](TkvrCell* Cell) { Cell->SetAsCurrency(entry().Cost()); });
}

void TvqaReport::RegisterCurExchangeLayout(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    // Filled once and then kept, so the layouts, the scripts and later registrations read the same
    // rates. Without an agent the array stays empty and the loop creates nothing.
    if (FCurrencies.empty())
        if (TAccAgent* agent = vqaClasses::AccAgent()) agent->InitCurrencies(FCurrencies);
    // Entry 0 gets no layout, and neither does an id without a name, which is a gap in the array.
    for (Integer i = 1; i < FCurrencies.Count(); ++i) {
        if (FCurrencies[static_cast<size_t>(i)].Name.empty()) continue;
        // The index goes into both the name and the tag: currency 3 becomes SYS_CUR_3 with tag 3.
        // No request function is passed, because TvqaCurExchangeLayout fills the cell in its own
        // DoRequest.
        vGroups->CreateLayout("SysCurExchange", kvrClasses::LayoutClassOf<TvqaCurExchangeLayout>(),
                              "SYS_CUR_" + std::to_string(i), nullptr, 0, i, nullptr, {}, {}, "", "");
    }
}

// ---- voucher-line reports -------------------------------------------------------------------

void TCustomVoucherReport::ApplyParams(TvqaGather& vGather) {
    // Hands the whole bag to the shared voucher-line filters. The pointer is borrowed, so it must
    // not be used once this report is gone.
    vqaClasses::ApplyVouItemsParams(vqarParamsRef(*this), vGather);
}
