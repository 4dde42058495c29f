// The statement of account and its providers (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcPostgre.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <iterator>

namespace {

// The report's own settings (direction, language, paper) stored with its designs.
const TpmrReportTable vqarEntireTable("TrepAccEntire", &TpmrCustomReport::Table);

constexpr Integer sEntireAccountsID = 10000;
constexpr Integer sEntireCurrenciesID = 10001;
constexpr Integer sEntirePriorID = 10002;
constexpr Integer sEntireItemsID = 10003;
constexpr Integer sEntireProvidersID = 10004;

// The line fields of the statement, in the order the outer query lists them.
const std::vector<TSQLName>& EntireLineFields() {
    static const std::vector<TSQLName> fields = {"ItmMaster",   "ItmNumber", "ItmCurDebit",   "ItmCurCredit",
                                                 "ItmAccount",  "ItmBranch", "ItmSubAccount", "ItmAccDealer",
                                                 "ItmMuniment", "ItmDate",   "ItmCur",        "ItmEqu",
                                                 "ItmDebit",    "ItmCredit", "ItmNote",       "ItmDoc"};
    return fields;
}

// The voucher and line columns that only a cell of one layout shows, with
// that layout: a statement whose design shows none of them spares the server
// sorting and sending them (most of a line's width) and the client reading
// them. The columns every line reads (its voucher, journal, date, kind and
// amounts) are always selected.
struct TEntireShownColumn {
    const char* Column;
    const char* Layout;
};
constexpr TEntireShownColumn sEntireShownColumns[] = {
    {"VouID", "VouID"},
    {"JurMunNumber", "VouJurMunNumber"},
    {"JurDate", "JurDate"},
    {"VouDate", "VouDate"},
    {"VouNote", "VouNote"},
    {"VouDoc", "VouDoc"},
    {"VouIsHold", "VouIsHold"},
    {"VouDebit", "VouDebit"},
    {"VouCredit", "VouCredit"},
    {"VouCreateDate", "VouCreateDate"},
    {"ItmBranch", "ItmBranch"},
    {"ItmSubAccount", "ItmSubAccount"},
    {"ItmAccDealer", "ItmAccDealer"},
    {"ItmEqu", "ItmEqu"},
    {"ItmNote", "ItmNote"},
    {"ItmDoc", "ItmDoc"},
};

// The layout that alone shows the column; nullptr for a column every line reads.
const char* ShowingLayout(std::string_view vColumn) {
    for (const TEntireShownColumn& shown : sEntireShownColumns)
        if (vColumn == shown.Column) return shown.Layout;
    return nullptr;
}

// The lines of an account read in parts are read as the server sends them
// where the engine streams them (PostgreSQL), so that the report shows the
// first lines while the server still sends the rest; a statement of a cell
// or a provider on the same session reads the rest into memory first. An
// account of fewer lines is read whole (vOn false), as a stream's reader
// would cost more than it spares. False for an engine that reads a result
// whole.
bool StreamItmLines(TkvcSQLCommand& vCommand, bool vOn = true) {
    auto* command = dynamic_cast<TkvcPGCommand*>(&vCommand);
    if (command == nullptr) return false;
    command->SetSingleRowMode(vOn);
    return true;
}

TkvcField* EntireField(const TkvcSQLCommand* vCommand, const char* vName) {
    return vCommand != nullptr && !vCommand->Done() ? vCommand->Field(vName) : nullptr;
}

// A column of the lines statement, read as TvqDBRequest reads it, its field
// (and data field) looked up once for each run of the statement: looked up
// by name for every cell, it was a tenth of what a statement of many lines
// cost its report.
class TEntireLineRequest final : public TvqDBRequest {
public:
    TEntireLineRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                       const TrepAccEntire& AEntire, const std::string& ADataFld = {})
        : TvqDBRequest(AReport, AName, ACMD, ADataFld), FEntire(AEntire) {}
    std::string ClassName() const override { return "TvqDBRequest"; }

    std::string GetAsString() override {
        const TBound& bound = Bound();
        return AutoTrans ? TvqDBRequest::GetAsString() : kvFields::ReadAsString(bound.Value);
    }
    Integer GetAsInteger() override { return kvFields::ReadAsInteger(Bound().Value); }
    bool GetAsBoolean() override { return kvFields::ReadAsBoolean(Bound().Value); }
    Currency GetAsCurrency() override { return kvFields::ReadAsCurrency(Bound().Value); }
    double GetAsDouble() override { return kvFields::ReadAsDouble(Bound().Value); }
    TDateTime GetAsDateTime() override { return kvFields::ReadAsDateTime(Bound().Value); }
    Int64 GetAsData() override { return DataFld.empty() ? 0 : kvFields::ReadAsInt64(Bound().Data); }

private:
    struct TBound {
        TkvcField* Value = nullptr;
        TkvcField* Data = nullptr;
    };
    // The fields of the statement's current run (of the part being read);
    // ReadField's errors as TvqDBRequest raises them.
    const TBound& Bound() {
        if (FRun != FEntire.ItmRuns()) {
            CMD = FEntire.ItmCMD();
            FBound.Value = ReadField(ReadName());
            FBound.Data = DataFld.empty() ? nullptr : ReadField(DataFld);
            // Before the statement has a result the fields are looked up again.
            FRun = FBound.Value != nullptr ? FEntire.ItmRuns() : -1;
        }
        return FBound;
    }

    const TrepAccEntire& FEntire;
    TBound FBound;
    Integer FRun = -1;
};

} // namespace

// ---- the registry --------------------------------------------------------------------------

const TAccEntireProviderClass& TAccEntireProviders::Items(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= Count())
        throw EArgumentOutOfRangeException("Statement provider index " + std::to_string(vIndex) + " out of range");
    return FItems[static_cast<size_t>(vIndex)];
}

std::unique_ptr<TAccEntireProviderList> TAccEntireProviders::CreateProviders(TrepAccEntire* vReport) const {
    auto list = rtl::New<TAccEntireProviderList>(vReport);
    for (const TAccEntireProviderClass& providerClass : FItems) {
        if (!providerClass) continue;
        std::unique_ptr<TAccEntireProvider> provider = providerClass.Make(vReport);
        TAccEntireProvider* made = provider.get();
        made->SetIndex(static_cast<Integer>(list->Add(std::move(provider))));
    }
    return list;
}

namespace vqaReports {

TAccEntireProviders& AccEntireProviders() {
    static TAccEntireProviders providers;
    return providers;
}

void RegisterAccEntireProvider(TAccEntireProviderClass vClass) {
    AccEntireProviders().Add(std::move(vClass));
}

} // namespace vqaReports

// ---- one provider --------------------------------------------------------------------------

TAccEntireProvider::~TAccEntireProvider() = default;

void TAccEntireProvider::InitSections(TkvrSections* vSections) {
    if (vSections == nullptr) return;
    FSection = vSections->RegisterSection(
        ClassName(), ClassName(), sciDetails, sEntireProvidersID + FIndex,
        [this](TkvrFetch& vFetch) { SectionFetch(vFetch); }, slCustom);
    DoInitSections(vSections, FSection);
}

void TAccEntireProvider::DoSectionFetch(TkvrFetch& vFetch) {
    vFetch.AcceptMode = acmEof;
}

bool TAccEntireProvider::GetIsVisible() const {
    return FSection != nullptr && FSection->DesignRows()->Count() > 0;
}

// ---- the providers of a statement ----------------------------------------------------------

void TAccEntireProviderList::InitSections(TkvrSections* vSections) {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->InitSections(vSections);
}

void TAccEntireProviderList::InitAccountData(Integer vAccount) {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->IsVisible()) Items(i)->InitAccountData(vAccount);
}

void TAccEntireProviderList::InitLayouts(TpmrGroups* vGroups) {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->InitLayouts(vGroups);
}

bool TAccEntireProviderList::RequestDescriptor(TvqeDescriptorsList& vDscList, TkvrCell* vCell, Integer vID,
                                               const std::string& vGuid, const std::string& vName) {
    const TkvrSection* cellSection = vCell != nullptr && vCell->Row() != nullptr ? vCell->Row()->Section() : nullptr;
    bool handled = false;
    for (Int64 i = 0; i < Count() && !handled; ++i) {
        TAccEntireProvider* provider = Items(i);
        if (cellSection != nullptr && provider->Section() != cellSection) continue;
        provider->RequestDescriptor(vDscList, vCell, vID, vGuid, vName, handled);
    }
    return handled;
}

void TAccEntireProviderList::InitRequests() {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->InitRequests();
}

void TAccEntireProviderList::Start() {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->Start();
}

void TAccEntireProviderList::Finish() {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->Finish();
}

TAccEntireProvider* TAccEntireProviderList::Find(const TAccEntireProviderClass& vClass) const {
    if (vClass.Type == nullptr) return nullptr;
    for (Int64 i = 0; i < Count(); ++i) {
        TAccEntireProvider* provider = Items(i);
        if (typeid(*provider) == *vClass.Type) return provider;
    }
    return nullptr;
}

// ---- the statement -------------------------------------------------------------------------

TrepAccEntire::~TrepAccEntire() {
    FProviders.reset();
}

void TrepAccEntire::DoInitSections(TkvrSections* ASections) {
    TrepAccBalances::DoInitSections(ASections);
    FAccSection = ASections->RegisterSection(
        "AccountsHeader", prmLangs::_("الحساب"), sciHeaderDetails, sEntireAccountsID,
        [this](TkvrFetch& vFetch) { AccountsFetch(vFetch); }, slwAuto);
    FPriorBalanceSection = FAccSection->Sections()->RegisterSection(
        "PriorBalance", prmLangs::_("الرصيد السابق"), sciDetails, sEntirePriorID,
        [this](TkvrFetch& vFetch) { PriorBalanceFetch(vFetch); }, slwMulti);
    FItmSection = FAccSection->Sections()->RegisterSection(
        "ItmDetails", prmLangs::_("السندات"), sciDetails, sEntireItemsID,
        [this](TkvrFetch& vFetch) { VouItemsFetch(vFetch); }, slwAuto);
    FProviders = vqaReports::AccEntireProviders().CreateProviders(this);
    FProviders->InitSections(FItmSection->Sections());
    SetCurSection(ASections->RegisterSection(
        "CurrencyDetails", prmLangs::_("تفصيل العملات"), sciDetails, sEntireCurrenciesID,
        [this](TkvrFetch& vFetch) { CurrenciesFetch(vFetch); }, slwAuto));
}

void TrepAccEntire::DoInitLayouts(TpmrGroups* AGroups) {
    TrepAccBalances::DoInitLayouts(AGroups);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };

    // The current prior-balance row: currency SubPos, its entry FAccCurBalancesInfo.
    const auto prior = [this](Currency (*vValue)(const TAccCurBalancesInfo&)) {
        return [this, vValue](TkvrCell* vCell) { vCell->SetAsCurrency(vValue(FAccCurBalancesInfo)); };
    };
    add("PriorBalance", LayoutClassOf<TpmrTextLayout>(), "PrrCur", [this](TkvrCell* vCell) {
        const size_t index = static_cast<size_t>(FPriorIndex);
        vCell->SetAsString(FPriorIndex >= 0 && index < CurrenciesArr.size() ? CurrenciesArr[index].Name
                                                                            : std::string());
    });
    add("PriorBalance", LayoutClassOf<TpmrCurrencyLayout>(), "PrrCurDebit",
        prior([](const TAccCurBalancesInfo& v) { return v.PriorCurDebit; }));
    add("PriorBalance", LayoutClassOf<TpmrCurrencyLayout>(), "PrrCurCredit",
        prior([](const TAccCurBalancesInfo& v) { return v.PriorCurCredit; }));
    add("PriorBalance", LayoutClassOf<TpmrCurrencyLayout>(), "PrrCurBalance",
        prior([](const TAccCurBalancesInfo& v) { return v.PriorCurDebit - v.PriorCurCredit; }));
    add("PriorBalance", LayoutClassOf<TpmrCurrencyLayout>(), "PrrDebit",
        prior([](const TAccCurBalancesInfo& v) { return v.PriorDebit; }));
    add("PriorBalance", LayoutClassOf<TpmrCurrencyLayout>(), "PrrCredit",
        prior([](const TAccCurBalancesInfo& v) { return v.PriorCredit; }));
    add("PriorBalance", LayoutClassOf<TpmrCurrencyLayout>(), "PrrBalance",
        prior([](const TAccCurBalancesInfo& v) { return v.PriorDebit - v.PriorCredit; }));

    // The voucher lines: columns of FItmCMD through the requests of their
    // names. Voucher, journal and document ids are 64-bit: they show as text,
    // which an integer cell (32 bits) could not hold.
    struct TEntireLayout {
        const char* Name;
        TkvrLayoutClass Class;
    };
    const TEntireLayout columns[] = {
        {"VouID", LayoutClassOf<TpmrTextLayout>()},           {"VouDate", LayoutClassOf<TpmrDateTimeLayout>()},
        {"VouNote", LayoutClassOf<TpmrTextLayout>()},         {"VouDoc", LayoutClassOf<TpmrTextLayout>()},
        {"VouIsHold", LayoutClassOf<TpmrBooleanLayout>()},    {"VouJournal", LayoutClassOf<TpmrTextLayout>()},
        {"VouJurMunNumber", LayoutClassOf<TpmrTextLayout>()}, {"VouJurDescriptors", LayoutClassOf<TpmrJsonLayout>()},
        {"JurDate", LayoutClassOf<TpmrDateTimeLayout>()},     {"VouCreateDate", LayoutClassOf<TpmrDateTimeLayout>()},
        {"VouDebit", LayoutClassOf<TpmrCurrencyLayout>()},    {"VouCredit", LayoutClassOf<TpmrCurrencyLayout>()},
        {"JurRefID", LayoutClassOf<TpmrTextLayout>()},        {"JurMuniment", LayoutClassOf<TpmrDataLayout>()},
        {"ItmCurDebit", LayoutClassOf<TpmrCurrencyLayout>()}, {"ItmCurCredit", LayoutClassOf<TpmrCurrencyLayout>()},
        {"ItmMuniment", LayoutClassOf<TpmrDataLayout>()},     {"ItmBranch", LayoutClassOf<TpmrDataLayout>()},
        {"ItmSubAccount", LayoutClassOf<TpmrDataLayout>()},   {"ItmAccDealer", LayoutClassOf<TpmrDataLayout>()},
        {"ItmDate", LayoutClassOf<TpmrDateTimeLayout>()},     {"ItmCur", LayoutClassOf<TpmrDataLayout>()},
        {"ItmEqu", LayoutClassOf<TpmrCurrencyLayout>()},      {"ItmDebit", LayoutClassOf<TpmrCurrencyLayout>()},
        {"ItmCredit", LayoutClassOf<TpmrCurrencyLayout>()},   {"ItmNote", LayoutClassOf<TpmrTextLayout>()},
        {"ItmDoc", LayoutClassOf<TpmrTextLayout>()},
    };
    for (const TEntireLayout& column : columns)
        add("Vouchers", column.Class, column.Name, nullptr);

    // Names of the ids, from the report's caches, the id as the cell's data.
    const auto named = [this](const char* vColumn, std::function<std::string(Int64)> vName) {
        return [this, vColumn, vName = std::move(vName)](TkvrCell* vCell) {
            const Int64 id = ItmInt64(vColumn);
            vCell->SetAsString(id != 0 ? vName(id) : std::string());
            vCell->SetDataID(id);
        };
    };
    const auto kind = [this](Int64 vID) {
        const auto found = MunimentsArr().find(vID);
        return found != MunimentsArr().end() ? found->second : std::string();
    };
    const auto element = [this](Int64 vID) { return ElementsCacheItems(vID); };
    const auto currency = [this](Int64 vID) {
        return vID > 0 && static_cast<size_t>(vID) < CurrenciesArr.size() ? CurrenciesArr[static_cast<size_t>(vID)].Name
                                                                          : std::string();
    };
    AGroups->FindLayout("JurMuniment")->SetOnRequest(named("JurMuniment", kind));
    AGroups->FindLayout("ItmMuniment")->SetOnRequest(named("ItmMuniment", kind));
    AGroups->FindLayout("ItmBranch")->SetOnRequest(named("ItmBranch", element));
    AGroups->FindLayout("ItmSubAccount")->SetOnRequest(named("ItmSubAccount", element));
    AGroups->FindLayout("ItmAccDealer")->SetOnRequest(named("ItmAccDealer", element));
    AGroups->FindLayout("ItmCur")->SetOnRequest(named("ItmCur", currency));
    AGroups->FindLayout("VouJurMunNumber")->SetOnRequest([this](TkvrCell* vCell) {
        vCell->SetAsString(kvFields::ReadAsString(EntireField(FItmCMD, "JurMunNumber")));
    });
    AGroups->FindLayout("VouJurDescriptors")->SetOnRequest([this](TkvrCell* vCell) {
        TvqeSession* session = vqeSession();
        const Integer muniment = kvFields::ReadAsInteger(EntireField(FItmCMD, "JurMuniment"));
        const Int64 ref = ItmInt64("JurRefID");
        vCell->SetAsString(session != nullptr && muniment != 0 && ref != 0
                               ? session->LookupMunDescriptors(muniment, ref)
                               : std::string());
    });
    add("Vouchers", LayoutClassOf<TpmrCurrencyLayout>(), "Balance", [this](TkvrCell* vCell) {
        vCell->SetAsCurrency(FBalance.GetValue());
        if (TAccAgent* agent = vqaClasses::AccAgent()) vCell->SetAsData(agent->BaseCur().ID);
    });
    RegisterDescLayouts(AGroups, "Vouchers", "VouItems", 0);
    FProviders->InitLayouts(AGroups);
    RegisterCurrenciesLayout(AGroups);
}

void TrepAccEntire::DoInitRequests() {
    TrepAccBalances::DoInitRequests();
    TkvcSQLCommand* command = FItmCMD;
    for (const char* name :
         {"VouID", "VouDate", "VouNote", "VouDoc", "VouIsHold", "VouJournal", "JurDate", "VouCreateDate", "VouDebit",
          "VouCredit", "JurRefID", "ItmDate", "ItmEqu", "ItmDebit", "ItmCredit", "ItmNote", "ItmDoc"})
        (void)AddRequest<TEntireLineRequest>(name, command, *this);
    (void)AddRequest<TEntireLineRequest>("ItmCurDebit", command, *this, std::string("ItmCur"));
    (void)AddRequest<TEntireLineRequest>("ItmCurCredit", command, *this, std::string("ItmCur"));
    FProviders->InitRequests();
}

void TrepAccEntire::DoGatherReportParams() {
    TrepAccBalances::DoGatherReportParams();
    SetParam("FromLastProc", prmFromLastProc, false);
    SetParam("PriorBalance", prmPriorBalance, false);
    SetParam("GroupAccount", prmGroupAccount, false);
}

void TrepAccEntire::InitCache() {
    TrepAccBalances::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    // A line's dealer is an account: the names of all accounts serve the
    // dealers' cells without a view of dealers.
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts});
}

TvqaGather TrepAccEntire::MakeItmSQL(TItmSpan vSpan) {
    // The account's lines, one per voucher and line kind when grouped.
    TSQLGather inner("VouItems");
    if (prmGroupAccount) {
        inner.RegisterFieldGroupBy(std::vector<TSQLName>{"ItmMaster", "ItmAccount", "ItmBranch", "ItmSubAccount",
                                                         "ItmAccDealer", "ItmMuniment", "ItmDate", "ItmCur", "ItmEqu",
                                                         "ItmIsAuto"});
        inner.RegisterField(TSQLText("min(\"ItmNumber\") \"ItmNumber\""), {});
        for (const char* sum : {"ItmCurDebit", "ItmCurCredit", "ItmDebit", "ItmCredit"})
            inner.RegisterField(TSQLText::Trusted("sum(\"" + std::string(sum) + "\") \"" + sum + "\""), {});
        inner.RegisterField(TSQLText("string_agg(distinct(\"ItmDoc\"), ' + ') \"ItmDoc\""), {});
        inner.RegisterField(TSQLText("string_agg(distinct(\"ItmNote\"), ' + ') \"ItmNote\""), {});
    } else {
        inner.RegisterField(EntireLineFields());
        inner.RegisterField(TSQLName("ItmIsAuto"));
    }
    inner.FilterCustom(TSQLText("\"ItmAccount\" = ?ItmAccount"));
    if (const std::string span = vqaClasses::AccLinesSpanFilter(vSpan); !span.empty())
        inner.FilterCustom(TSQLText::Trusted(span));

    TvqaGather gather("ItemsCTE");
    gather.RegisterWithStatement(TSQLText("\"ItemsCTE\" as (") + inner.MakeSelectSQL() + ")");
    const TShownLayouts shownLayouts(*this);
    const auto shown = [&](std::string_view vColumn) {
        const char* layout = ShowingLayout(vColumn);
        return layout == nullptr || shownLayouts(layout);
    };
    std::vector<TSQLName> fields;
    for (const TSQLName& name :
         std::vector<TSQLName>{"VouID", "JurMuniment", "JurMunNumber", "JurRefID", "JurDate", "VouJournal", "VouDate",
                               "VouRefID", "VouNote", "VouDoc", "VouIsHold", "VouDebit", "VouCredit", "VouCreateDate"})
        if (shown(name.View())) fields.push_back(name);
    for (const TSQLName& name : EntireLineFields())
        if (shown(name.View())) fields.push_back(name);
    gather.RegisterField(fields);
    gather.RegisterJoin(TSQLText("inner join \"Vouchers\" on \"VouID\" = \"ItmMaster\""));
    gather.RegisterJoin(TSQLText("inner join \"Journals\" on \"JurID\" = \"VouJournal\""));
    // The user of the voucher's session, which the "User" filter reads.
    gather.RegisterJoin(TSQLText("left join \"Sessions\" on \"SesID\" = \"VouSession\""));
    // The selection's list of accounts is checked before the statement runs
    // (AccountsFetch): beside the bound account it only misleads the
    // planner, which then takes a fraction of the lines for the whole.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->Merge(Params());
    params->GetParam("AccountsArr")->SetAsString(std::string());
    vqaClasses::ApplyVouItemsParams(params, gather);
    if (prmFromLastProc) {
        gather.RegisterJoin(TSQLText("inner join \"viewAccLastProcs\" on \"AccID\" = \"ItmAccount\""));
        gather.FilterCustom(TSQLText("(\"ItmDate\">\"AccLastProc\" or (\"ItmDate\"=\"AccLastProc\" and "
                                     "\"VouJournal\">\"AccLastID\"))"),
                            "and");
    }
    (void)GatherDescSQL(gather, "VouItems", "VouItems", "ItmMaster", "ItmNumber");
    gather.RegisterOrder(std::vector<TSQLName>{"ItmDate", "JurID", "ItmMaster", "ItmNumber"}, false);
    return gather;
}

bool TrepAccEntire::DoNeedsAccBalances() {
    // The running balance starts from the prior balances, asked apart; the
    // accounts' own sums serve only the cells that show them.
    const TShownLayouts shown(*this);
    return std::ranges::any_of(AccBalanceLayouts(), [&](const std::string& vLayout) { return shown(vLayout); });
}

void TrepAccEntire::Start() {
    TrepAccBalances::Start();
    FItmOwn = CreateCMD();
    if (!FItmOwn) throw Exception("Cannot run the statement of account: not connected");
    FItmCMD = FItmOwn.get();
    FItmGather = MakeItmSQL();
    FItmSQL = FItmGather.MakeSelectSQL().str();
    FItmCMD->SetSQLText(FItmSQL);
    const TItmSpan spans[] = {TItmSpan::Before, TItmSpan::Between, TItmSpan::From};
    for (size_t i = 0; i < std::size(spans); ++i) {
        FItmPartGathers[i] = MakeItmSQL(spans[i]);
        FItmPartSQL[i] = FItmPartGathers[i].MakeSelectSQL().str();
    }
    FSideTried = false;
    FSideFailed = false;
    FPartedAccounts = 0;
    FProviders->Start();
    FBalance.Clear();
    FAccount = 0;
    FAcceptedAccounts = vqaClasses::AccountsKeyArr(prmAccountsArr);
    FAccCurBalances.clear();
    // Only the prior-balance rows and the start of the running balance read
    // them: a statement without them spares the query.
    if (prmPriorBalance)
        TAccCurBalancesDataHelper{FAccCurBalances}.Init(std::shared_ptr<IMiscParams>(Params(), [](IMiscParams*) {}));
}

void TrepAccEntire::Finish() {
    // The parts' commands go before the connections they run on.
    CloseItmParts();
    FSideTransactions.clear();
    FSideConnections.clear();
    FItmCMD = nullptr;
    FItmOwn.reset();
    if (FProviders) FProviders->Finish();
    TrepAccBalances::Finish();
}

Int64 TrepAccEntire::ItmInt64(const char* vColumn) const {
    return kvFields::ReadAsInt64(EntireField(FItmCMD, vColumn));
}

void TrepAccEntire::BindItmFields() {
    ++FItmRuns;
    const auto field = [this](const char* vName) { return EntireField(FItmCMD, vName); };
    FItm.Master = field("ItmMaster");
    FItm.Muniment = field("ItmMuniment");
    FItm.Journal = field("VouJournal");
    FItm.JurRefID = field("JurRefID");
    FItm.JurMuniment = field("JurMuniment");
    FItm.Date = field("ItmDate");
    FItm.Number = field("ItmNumber");
    FItm.VouRefID = field("VouRefID");
    FItm.Debit = field("ItmDebit");
    FItm.Credit = field("ItmCredit");
    FItm.Cur = field("ItmCur");
    FItm.CurDebit = field("ItmCurDebit");
    FItm.CurCredit = field("ItmCurCredit");
}

namespace {

// The parts an account of many lines is read in: the first, which the
// report waits for, small, each of the others about as large as those
// before it together, so that a part's statement has ended on the server
// by the time the report has shown the rows before it. The shares are of
// the days from the account's first line to its last.
constexpr double sItmPartEnds[] = {1.0 / 15, 3.0 / 15, 7.0 / 15};
constexpr size_t sItmSideLinks = std::size(sItmPartEnds);

} // namespace

bool TrepAccEntire::OpenSideLinks() {
    if (FSideTried) return !FSideTransactions.empty();
    FSideTried = true;
    TkvcSQLTransaction* session = FItmOwn->Transaction();
    const TkvcSQLConnection* own = session != nullptr ? session->Connection() : nullptr;
    TAccAgent* agent = vqaClasses::AccAgent();
    if (own == nullptr || agent == nullptr || session->Active() || own->StartCount() > 0) return false;
    try {
        FSideConnections = agent->CreateConnections(sItmSideLinks);
        for (const std::unique_ptr<TkvcSQLConnection>& connection : FSideConnections)
            FSideTransactions.push_back(connection->CreateTransaction());
    } catch (const std::exception& vError) {
        (void)prmClasses::LogError(true, std::string("The statement of account reads every account by one "
                                                     "statement on the session's connection: ") +
                                             vError.what());
        FSideTransactions.clear();
        FSideConnections.clear();
        return false;
    }
    return true;
}

std::vector<TDateTime> TrepAccEntire::ItmPartBounds() {
    if (PartedLines < 1 || FSideFailed || (FSideTried && FSideTransactions.empty())) return {};
    TkvcSQLTransaction* session = FItmOwn->Transaction();
    if (session == nullptr) return {};
    std::vector<TDateTime> bounds = vqaClasses::AccLinesPartBounds(
        *session, FAccount, PartedLines, std::vector<double>(std::begin(sItmPartEnds), std::end(sItmPartEnds)));
    if (bounds.empty() || !OpenSideLinks()) return {};
    return bounds;
}

void TrepAccEntire::BindItmPart(TkvcSQLCommand& vCommand, const TItmPart& vPart) {
    const size_t index = vPart.Span == TItmSpan::Before ? 0 : vPart.Span == TItmSpan::Between ? 1 : 2;
    const TvqaGather& gather = FItmPartGathers[index];
    vCommand.Close();
    vCommand.SetSQLText(FItmPartSQL[index]);
    gather.Bind(vCommand);
    kvFields::WriteAsInteger(vCommand.Param("ItmAccount"), FAccount);
    vqaClasses::BindAccLinesSpan(vCommand, vPart.Span, vPart.From, vPart.To);
    BindDescParams(vCommand);
}

bool TrepAccEntire::OpenItmSnapshot() {
    try {
        FSnapshot.Open(*FItmOwn->Transaction());
        return true;
    } catch (const std::exception& vError) {
        (void)prmClasses::LogError(true, std::string("The statement of account reads every account by one "
                                                     "statement on the session's connection: ") +
                                             vError.what());
        FSnapshot.Close();
        FSideFailed = true;
        return false;
    }
}

void TrepAccEntire::ExecuteItmLines() {
    std::vector<TDateTime> bounds = ItmPartBounds();
    // The parts read one snapshot, that of the session's connection.
    if (!bounds.empty() && !OpenItmSnapshot()) bounds.clear();
    if (bounds.empty()) {
        (void)StreamItmLines(*FItmCMD, false);
        FItmCMD->SetSQLText(FItmSQL);
        FItmGather.Bind(*FItmCMD);
        kvFields::WriteAsInteger(FItmCMD->Param("ItmAccount"), FAccount);
        BindDescParams(*FItmCMD);
        (void)FItmCMD->Execute(true);
        return;
    }
    ++FPartedAccounts;
    FItmParts.resize(bounds.size() + 1);
    for (size_t i = 0; i < FItmParts.size(); ++i) {
        TItmPart& part = FItmParts[i];
        part.Span = vqaClasses::AccLinesPartSpan(i, FItmParts.size());
        if (i > 0) part.From = bounds[i - 1];
        if (i < bounds.size()) part.To = bounds[i];
    }
    // The later parts run at once, each on a further connection of its own
    // and read there; the first, on the session's connection, is read here.
    for (size_t i = 1; i < FItmParts.size(); ++i) {
        TItmPart& part = FItmParts[i];
        if (!FSnapshot.TryJoin(*FSideTransactions[i - 1], "The statement of account reads a part of its lines "
                                                           "on the session's connection: ")) {
            // Read on the session's connection in its turn (see NextItmPart).
            FSideFailed = true;
            continue;
        }
        part.Command = FSideTransactions[i - 1]->CreateCommand();
        BindItmPart(*part.Command, part);
        if (!StreamItmLines(*part.Command)) {
            part.Run = std::async(std::launch::async, [command = part.Command.get()] { (void)command->Execute(true); });
            continue;
        }
        try {
            (void)part.Command->Execute(false);
            part.Side = true;
        } catch (const std::exception& vError) {
            // Read on the session's connection in its turn.
            (void)prmClasses::LogError(true, std::string("The statement of account reads a part of its lines "
                                                         "on the session's connection: ") +
                                                 vError.what());
            FSideFailed = true;
            part.Command.reset();
        }
    }
    BindItmPart(*FItmCMD, FItmParts[0]);
    (void)StreamItmLines(*FItmCMD);
    (void)FItmCMD->Execute(true);
    FItmPart = 0;
    NextItmPart();
}

void TrepAccEntire::NextItmPart() {
    while (FItmCMD->Done() && FItmPart + 1 < FItmParts.size()) {
        TItmPart& part = FItmParts[++FItmPart];
        bool read = part.Run.valid() || part.Side;
        if (read) {
            try {
                if (part.Run.valid())
                    part.Run.get();
                else
                    (void)part.Command->Next();
            } catch (const std::exception& vError) {
                // A further connection the server has dropped: the part
                // reads nothing it changes, so it runs again on the session's
                // (in the same snapshot), and the accounts after this one are
                // read by one statement. The further connections stay until
                // the run ends: the other parts' commands are on them.
                (void)prmClasses::LogError(true, std::string("The statement of account reads a part of its lines "
                                                             "again on the session's connection: ") +
                                                     vError.what());
                FSideFailed = true;
                read = false;
            }
        }
        if (!read) {
            part.Side = false;
            part.Command = CreateCMD();
            BindItmPart(*part.Command, part);
            (void)StreamItmLines(*part.Command);
            (void)part.Command->Execute(true);
        }
        part.Shown = part.Command->Done() ? 0 : 1;
        FItmCMD = part.Command.get();
        BindItmFields();
    }
}

void TrepAccEntire::NextItmLine() {
    TItmPart* part = FItmPart < FItmParts.size() && FItmParts[FItmPart].Side ? &FItmParts[FItmPart] : nullptr;
    if (part == nullptr) {
        (void)FItmCMD->Next();
    } else {
        try {
            if (FItmCMD->Next()) ++part->Shown;
        } catch (const std::exception& vError) {
            // A further connection lost in the middle of its part: the part
            // is read again on the session's connection, in the same
            // snapshot and order, from the line after the last one shown.
            (void)prmClasses::LogError(true, std::string("The statement of account reads a part of its lines "
                                                         "again on the session's connection: ") +
                                                 vError.what());
            FSideFailed = true;
            part->Side = false;
            part->Command = CreateCMD();
            BindItmPart(*part->Command, *part);
            (void)StreamItmLines(*part->Command);
            (void)part->Command->Execute(true);
            for (Int64 i = 0; i < part->Shown && !part->Command->Done(); ++i)
                (void)part->Command->Next();
            FItmCMD = part->Command.get();
            BindItmFields();
        }
    }
    if (FItmCMD->Done()) NextItmPart();
}

void TrepAccEntire::CloseItmParts() {
    for (TItmPart& part : FItmParts)
        if (part.Run.valid()) part.Run.wait();
    FItmParts.clear();
    FItmPart = 0;
    FItmCMD = FItmOwn.get();
    FSnapshot.Close();
}

void TrepAccEntire::MovePosition() {
    if (FItmCMD->Done()) {
        FItmID = EndJournal;
        FItmMuniment = INT32_MAX;
        FItmJurID = EndJournal;
        FItmRefID = EndJournal;
        FItmRefMun = 0;
        FItmDate = EndDate;
        return;
    }
    FItmID = kvFields::ReadAsInt64(FItm.Master);
    FItmMuniment = kvFields::ReadAsInteger(FItm.Muniment);
    FItmJurID = kvFields::ReadAsInt64(FItm.Journal);
    FItmRefID = kvFields::ReadAsInt64(FItm.JurRefID);
    FItmRefMun = kvFields::ReadAsInteger(FItm.JurMuniment);
    FItmDate = kvFields::ReadAsDateTime(FItm.Date);
}

void TrepAccEntire::AccountsFetch(TkvrFetch& vFetch) {
    TTreeIndexer* index = Index();
    if (index == nullptr) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    if (vFetch.IsFirst())
        index->First();
    else
        index->Next();
    if (index->Eof()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    TElmBuffer* account = index->Current();
    if (account->IsBook) {
        vFetch.AcceptMode = acmSkipAll;
        return;
    }
    FAccount = account->ID;
    CloseItmParts();
    FItmCMD = FItmOwn.get();
    FItmCMD->Close();
    // An account outside the selection's list has no lines here.
    const bool accepted = FAcceptedAccounts.empty() ||
                          (FAccount >= 0 && static_cast<size_t>(FAccount) < FAcceptedAccounts.size() &&
                           FAcceptedAccounts[static_cast<size_t>(FAccount)].HasHit());
    if (accepted) ExecuteItmLines();
    // The fields are made anew by each run (none without a row).
    BindItmFields();
    MovePosition();
    FProviders->InitAccountData(FAccount);

    SetAccount(FAccount);
    pmrClasses::FillRowData(vFetch, 0, 0, FAccount, 0, clNone, clNone, false);
    FBalance.Clear();
    if (!prmPriorBalance) return;
    const TAccCurBalancesDataHelper balances{FAccCurBalances};
    for (size_t v = 0; v < CurrenciesArr.size(); ++v) {
        if (!CurrenciesArr[v].HasHit()) continue;
        FAccCurBalancesInfo = balances.LookupInfo(FAccount, static_cast<Integer>(v));
        if (FAccCurBalancesInfo.Hit == 0) continue;
        const TBalance local(FAccCurBalancesInfo.PriorDebit, FAccCurBalancesInfo.PriorCredit);
        FBalance.Inc(local);
        AddCurBalance(local, static_cast<Integer>(v),
                      TBalance(FAccCurBalancesInfo.PriorCurDebit, FAccCurBalancesInfo.PriorCurCredit));
    }
}

void TrepAccEntire::PriorBalanceFetch(TkvrFetch& vFetch) {
    if (!prmPriorBalance) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    if (!vFetch.Step(FPriorIndex, static_cast<Integer>(CurrenciesArr.size()))) return;
    SubPos = FPriorIndex;
    if (!CurrenciesArr[static_cast<size_t>(FPriorIndex)].HasHit()) {
        vFetch.AcceptMode = acmSkip;
        return;
    }
    FAccCurBalancesInfo = TAccCurBalancesDataHelper{FAccCurBalances}.LookupInfo(FAccount, FPriorIndex);
    if (FAccCurBalancesInfo.Hit == 0) vFetch.AcceptMode = acmSkip;
}

void TrepAccEntire::VouItemsFetch(TkvrFetch& vFetch) {
    if (vFetch.IsFirst()) {
        // The providers' rows before the account's first voucher (all of
        // them when it has no lines).
        FItmSection->Sections()->CustomLoop();
    } else {
        NextItmLine();
        if (FItmCMD->Done() || kvFields::ReadAsInt64(FItm.Master) != FItmID) {
            MovePosition();
            FItmSection->Sections()->CustomLoop();
        }
    }
    if (FItmCMD->Done()) {
        vFetch.AcceptMode = acmEof;
        return;
    }
    vFetch.ID = FItmID;
    const Integer muniment = kvFields::ReadAsInteger(FItm.Muniment);
    // The line's members are fields its rows keep: a statement of many lines
    // makes their row data only for the rows someone asks.
    // The lines of a voucher share its journal, read once at its first line.
    pmrClasses::FillRowData(vFetch, muniment, FItmJurID, 0, kvFields::ReadAsInteger(FItm.Number), clNone, clNone,
                            prmBreakDetails);
    if (const Int64 ref = kvFields::ReadAsInt64(FItm.VouRefID); ref != 0) vFetch.SetField("RefID", ref);
    if (muniment != 0) vFetch.SetField("RefMun", static_cast<Int64>(muniment));
    const TBalance local(kvFields::ReadAsCurrency(FItm.Debit), kvFields::ReadAsCurrency(FItm.Credit));
    FBalance.Inc(local);
    const Integer cur = kvFields::ReadAsInteger(FItm.Cur);
    AddCurBalance(local, cur,
                  TBalance(kvFields::ReadAsCurrency(FItm.CurDebit), kvFields::ReadAsCurrency(FItm.CurCredit)));
    SubPos = cur;
}

void TrepAccEntire::DoRequestDescriptor(TkvrCell* Cell) {
    const TkvrLayout* layout = Cell != nullptr ? Cell->Layout() : nullptr;
    if (layout == nullptr) return;
    const std::string& guid = layout->Guid();
    if (guid == "VouItems") {
        const std::string column = vqeClasses::DscField(layout->Number(), guid, false);
        Cell->SetAsString(kvFields::ReadAsString(EntireField(FItmCMD, column.c_str())));
        return;
    }
    const std::string name = guid.empty() ? std::string() : vqeClasses::DscField(layout->Number(), guid, false);
    if (FProviders && FProviders->RequestDescriptor(DscList(), Cell, layout->Number(), guid, name)) return;
    TrepAccBalances::DoRequestDescriptor(Cell);
}
