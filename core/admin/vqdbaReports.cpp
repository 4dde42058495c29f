// The audit report: the registry of audit providers, the providers' sections
// and statements, and the report that gathers them.

#include "core/admin/vqdbaReports.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"


namespace {

// The section ids of the providers: 101 + index.
constexpr Integer ProviderSectionBase = 101;
// The group of the six common layouts.
constexpr const char* AuditsGroup = "Audits";

// A parameter name the program chose ("AdtKey"); anything else is refused so
// that no text of outside origin reaches a statement.
TSQLText ParamName(const std::string& vParam, const char* vSuffix) {
    // Starts false for an empty name, so the loop cannot turn it valid. The ranges are plain ASCII
    // and do not depend on the locale.
    bool valid = !vParam.empty();
    for (const char c : vParam)
        valid = valid && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!valid) throw ESQLTextError("Cannot use \"" + vParam + "\" as a parameter name: it is no identifier");
    // "AdtKey" with the suffix "From" gives "?AdtKeyFrom". The suffix is not checked, so callers
    // must pass literals.
    return TSQLText::Trusted("?" + vParam + vSuffix);
}

} // namespace

// ---- the registry -----------------------------------------------------------------------

std::string TAuditsProviderClass::Title() const {
    // The class name is the key of the translation, looked up anew on each call.
    return prmLangs::_(Name());
}

// Makes one provider and hands it to the list, which owns it; the returned pointer is only
// borrowed. Gives null when there is no list or the class has no Make.
TAuditsProvider* TAuditsProviderClass::Create(TAuditsProviderList* vList) const {
    if (!Make || vList == nullptr) return nullptr;
    std::unique_ptr<TAuditsProvider> provider = Make(vList);
    TAuditsProvider* made = provider.get();
    // The raw pointer was taken before the move and stays valid, since only ownership moves. The
    // index must be set before InitSection, which derives the section id from it.
    made->SetIndex(vList->Add(std::move(provider)));
    return made;
}

const TAuditsProviderClass& TAuditsProviders::Items(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= Count())
        throw EArgumentOutOfRangeException("Audit provider index " + std::to_string(vIndex) + " out of range");
    return FItems[static_cast<size_t>(vIndex)];
}

// Items is called only for its range check, which throws before the unchecked access below.
void TAuditsProviders::SetItems(Integer vIndex, TAuditsProviderClass vClass) {
    (void)Items(vIndex);
    FItems[static_cast<size_t>(vIndex)] = std::move(vClass);
}

// Builds a fresh set of providers for one report, in registration order. A class without Make adds
// nothing, so the later providers move up and their indexes can differ from those in the registry.
std::unique_ptr<TAuditsProviderList> TAuditsProviders::CreateProviders(TrepAudits* vReport) const {
    auto list = rtl::New<TAuditsProviderList>(vReport);
    for (const TAuditsProviderClass& providerClass : FItems)
        (void)providerClass.Create(list.get());
    return list;
}

namespace vqdbaReports {

TAuditsProviders& AuditsProviders() {
    // Built on the first call, so a registration made during static initialization finds the list
    // ready, whichever source file is initialized first.
    static TAuditsProviders providers;
    return providers;
}

void RegisterAuditProvider(TAuditsProviderClass vClass) {
    AuditsProviders().Add(std::move(vClass));
}

// A bound of 0 means an open end. From 5 to 9 gives "between ?AdtKeyFrom and ?AdtKeyTo" when
// vParam is "AdtKey"; 5 and 0 gives ">= ?AdtKeyFrom"; 0 and 9 gives "<= ?AdtKeyTo". Equal uses the
// "From" parameter alone.
void FilterKeyRange(TSQLGather& vGather, const TSQLName& vField, const TKeyRange& vRange, const std::string& vParam) {
    if (!vRange.Given()) return;
    const TSQLText field = vGather.DBName(vField);
    const TSQLText from = ParamName(vParam, "From");
    const TSQLText to = ParamName(vParam, "To");
    if (vRange.Equal)
        vGather.FilterCustom(field + " = " + from);
    else if (vRange.From != 0 && vRange.To != 0)
        vGather.FilterCustom(field + " between " + from + " and " + to);
    else if (vRange.From != 0)
        vGather.FilterCustom(field + " >= " + from);
    else
        vGather.FilterCustom(field + " <= " + to);
}

// Takes the same range and vParam as FilterKeyRange. Each parameter is looked up first because the
// statement names only the bounds it uses: an open or equal range leaves one of them out.
void BindKeyRange(TkvcSQLCommand& vCommand, const TKeyRange& vRange, const std::string& vParam) {
    if (!vRange.Given()) return;
    if (TkvcParam* from = vCommand.Param(vParam + "From")) kvFields::WriteAsInt64(from, vRange.From);
    if (TkvcParam* to = vCommand.Param(vParam + "To")) kvFields::WriteAsInt64(to, vRange.To);
}

} // namespace vqdbaReports

// ---- a provider --------------------------------------------------------------------------

TAuditsProvider::~TAuditsProvider() = default;

TrepAudits* TAuditsProvider::Report() const {
    return FList != nullptr ? FList->Report() : nullptr;
}

// Creates the command on first use and keeps it for later fetches. It stays null while there is no
// report, or the report supplies no command, and the next call tries again.
TkvcSQLCommand* TAuditsProvider::ItemsCMD() {
    if (FItemsCMD == nullptr)
        if (TrepAudits* report = Report()) FItemsCMD = report->CreateCMD();
    return FItemsCMD.get();
}

// Adds a layout that shows a muniment's name for the id in vField. The callback keeps a pointer to
// this provider, so the provider must outlive the layout.
void TAuditsProvider::CreateMunimentLayout(TpmrGroups* vGroups, const std::string& vGroup, const std::string& vField) {
    vGroups->CreateLayout(
        vGroup, kvrClasses::LayoutClassOf<TpmrTextLayout>(), vField,
        [this, vField](TkvrCell* vCell) {
            TkvcSQLCommand* command = ItemsCMD();
            // Without a current row the id is 0, which leaves the name blank.
            const Int64 id = command != nullptr && !command->Done() ? kvFields::ReadAsInt64(command->Field(vField)) : 0;
            std::string name;
            if (TrepAudits* report = Report(); report != nullptr && id != 0) {
                const auto found = report->MunimentsArr().find(id);
                if (found != report->MunimentsArr().end()) name = found->second;
            }
            vCell->SetAsString(name);
            // Set even when the name was not found, so the cell still carries the id.
            vCell->SetDataID(id);
        },
        0, 0, nullptr, {}, {}, "", vField);
}

std::string TAuditsProvider::Title() const {
    return prmLangs::_(ClassName());
}

// The section id is 101 plus the index, so the provider at index 2 gets 103. The class name serves
// as the section's name, and each fetch comes back to this object.
void TAuditsProvider::InitSection(TkvrSections* vSections) {
    if (vSections == nullptr) return;
    FSection = vSections->RegisterSection(
        ClassName(), ClassName(), sciDetails, ProviderSectionBase + FIndex,
        [this](TkvrFetch& vFetch) { SectionFetch(vFetch); }, slwMulti);
}

// Builds the statement from the provider's own part and the report's filters, and stores the
// parsed key range in FKeys. BindParams reads FKeys, so it must run after this method.
std::string TAuditsProvider::MakeSQL() {
    TSQLGather gather;
    gather.RegisterField({"AdtID", "AdtAction", "AdtDate", "AdtUser", "AdtAddress", "AdtKey"});
    DoGatherSQL(gather);
    // Cleared first so that no range of an earlier run is bound when there is no report.
    FKeys = {};
    if (TrepAudits* report = Report()) {
        if (report->prmUser != 0) gather.FilterCustom(gather.DBName("AdtUser") + " = ?AdtUser");
        gather.FilterDateTime("AdtDate", report->prmFromDate, report->prmToDate);
        // Each switch that is off excludes its own action letter. With only prmInsert on, "U" and
        // "D" are filtered out and "I" remains.
        if (!report->prmInsert) gather.FilterStr("AdtAction", "I", "<>");
        if (!report->prmUpdate) gather.FilterStr("AdtAction", "U", "<>");
        if (!report->prmDelete) gather.FilterStr("AdtAction", "D", "<>");
        FKeys = vqdbaReports::ReadKeyRange(report->prmKeys);
        vqdbaReports::FilterKeyRange(gather, "AdtKey", FKeys, "AdtKey");
    }
    gather.RegisterOrder("AdtID");
    return gather.MakeSelectSQL().str();
}

// Needs the statement already set on the command, as the parameters are looked up there. "AdtUser"
// is in the common filter only when a user was chosen, hence the lookup before writing.
void TAuditsProvider::BindParams(TkvcSQLCommand& vCommand) {
    if (TrepAudits* report = Report())
        if (TkvcParam* user = vCommand.Param("AdtUser")) kvFields::WriteAsInteger(user, report->prmUser);
    vqdbaReports::BindKeyRange(vCommand, FKeys, "AdtKey");
    DoBindParams(vCommand);
}

// The first fetch chooses whether this provider takes part, runs its statement and stands on the
// first row; each later fetch moves one row on. FHasRows carries the outcome between calls.
void TAuditsProvider::DoSectionFetch(TkvrFetch& vFetch) {
    TrepAudits* report = Report();
    if (vFetch.IsFirst()) {
        FHasRows = false;
        if (report == nullptr) {
            vFetch.AcceptMode = acmEof;
            return;
        }
        // An empty prmProvider lets every provider run. Otherwise it must equal ClassName(), so
        // the name under which a class is registered has to be its class name for the selection to
        // match.
        if (!report->prmProvider.empty() && report->prmProvider != ClassName()) {
            vFetch.AcceptMode = acmSkipAll;
            return;
        }
        TkvcSQLCommand* command = ItemsCMD();
        if (command == nullptr)
            throw EprmException("Cannot read the audit rows of \"" + ClassName() + "\": the report has no transaction");
        // The order matters: MakeSQL fills FKeys, setting the text brings in the parameters, and
        // only then can BindParams write them before Execute.
        command->SetSQLText(MakeSQL());
        BindParams(*command);
        // A failed Execute and an empty result both end the section here.
        FHasRows = command->Execute(true) && !command->Done();
        if (!FHasRows) {
            vFetch.AcceptMode = acmEof;
            return;
        }
    } else {
        // A section skipped on its first fetch has no rows to move on to.
        TkvcSQLCommand* command = FItemsCMD.get();
        if (!FHasRows || command == nullptr || !command->Next() || command->Done()) {
            FHasRows = false;
            vFetch.AcceptMode = acmEof;
            return;
        }
    }
    if (!vFetch.Accepted()) return;
    TkvcSQLCommand* command = FItemsCMD.get();
    // Points the shared layouts at this provider's row. The report cannot be null here: the first
    // fetch returns without one, and later fetches get this far only after FHasRows was set.
    report->SetCurCMD(command);
    const std::string munimentFld = DoGetMunimentFld();
    if (munimentFld.empty()) return;
    // The row's id is the key of the audited record, not the audit entry's "AdtID".
    vFetch.ID = kvFields::ReadAsInt64(command->Field("AdtKey"));
    pmrClasses::FillRowData(vFetch.Data, kvFields::ReadAsInteger(command->Field(munimentFld)), 0, 0, 0, clNone, clNone,
                            false);
}

// ---- the providers of a run ----------------------------------------------------------------

void TAuditsProviderList::InitSections(TkvrSections* vSections) {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->InitSection(vSections);
}

void TAuditsProviderList::InitLayouts(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    // Ties a common layout to the method that fills its cells; Name is also passed on as the
    // layout's last argument.
    struct TCommon {
        const char* Name;
        TkvrLayoutClass Class;
        void (TAuditsProviderList::*Request)(TkvrCell*);
    };
    const TCommon common[] = {
        {"AdtID", kvrClasses::LayoutClassOf<TpmrIntegerLayout>(), &TAuditsProviderList::RequestAdtID},
        {"AdtAction", kvrClasses::LayoutClassOf<TpmrTextLayout>(), &TAuditsProviderList::RequestAdtAction},
        {"AdtDate", kvrClasses::LayoutClassOf<TpmrDateTimeLayout>(), &TAuditsProviderList::RequestAdtDate},
        {"AdtUser", kvrClasses::LayoutClassOf<TpmrTextLayout>(), &TAuditsProviderList::RequestAdtUser},
        {"AdtAddress", kvrClasses::LayoutClassOf<TpmrTextLayout>(), &TAuditsProviderList::RequestAdtAddress},
        {"AdtKey", kvrClasses::LayoutClassOf<TpmrTextLayout>(), &TAuditsProviderList::RequestAdtKey},
    };
    // The callback copies the method pointer, because the array is gone once this method returns.
    // It also holds this list, which must outlive the layouts.
    for (const TCommon& layout : common)
        vGroups->CreateLayout(
            AuditsGroup, layout.Class, layout.Name,
            [this, request = layout.Request](TkvrCell* vCell) { (this->*request)(vCell); }, 0, 0, nullptr, {}, {}, "",
            layout.Name);
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->InitLayouts(vGroups);
}

void TAuditsProviderList::InitRequests() {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->InitRequests();
}

void TAuditsProviderList::Start() {
    for (Int64 i = 0; i < Count(); ++i)
        Items(i)->Start();
}

// Reads from whichever command DoSectionFetch made current last, so one set of layouts serves all
// providers. Gives null while no command is current.
TkvcField* TAuditsProviderList::CurField(const char* vName) const {
    TkvcSQLCommand* command = FReport != nullptr ? FReport->CurCMD() : nullptr;
    return command != nullptr ? command->Field(vName) : nullptr;
}

void TAuditsProviderList::RequestAdtID(TkvrCell* vCell) {
    // Audit ids are 64-bit; a cell of the integer layout holds 32 bits and
    // raises beyond them rather than show another number.
    vCell->SetAsString(std::to_string(kvFields::ReadAsInt64(CurField("AdtID"))));
}

void TAuditsProviderList::RequestAdtAction(TkvrCell* vCell) {
    vCell->SetAsString(kvFields::ReadAsString(CurField("AdtAction")));
}

void TAuditsProviderList::RequestAdtDate(TkvrCell* vCell) {
    vCell->SetAsDateTime(kvFields::ReadAsDateTime(CurField("AdtDate")));
}

// Shows the user's name from the report's cache in place of the stored id.
void TAuditsProviderList::RequestAdtUser(TkvrCell* vCell) {
    const Int64 user = kvFields::ReadAsInt64(CurField("AdtUser"));
    vCell->SetAsString(FReport != nullptr ? FReport->ElementsCacheItems(user) : std::string());
}

void TAuditsProviderList::RequestAdtAddress(TkvrCell* vCell) {
    vCell->SetAsString(kvFields::ReadAsString(CurField("AdtAddress")));
}

void TAuditsProviderList::RequestAdtKey(TkvrCell* vCell) {
    vCell->SetAsString(std::to_string(kvFields::ReadAsInt64(CurField("AdtKey"))));
}

// ---- the report ----------------------------------------------------------------------------

TrepAudits::~TrepAudits() {
    // Drops the providers while the report's other members and its base still exist, since the
    // providers reach back to the report.
    FProviders.reset();
}

// Must run before the layouts, requests and Start: those steps pass over the providers while
// FProviders is empty.
void TrepAudits::DoInitSections(TkvrSections* ASections) {
    TvqeReport::DoInitSections(ASections);
    FProviders = vqdbaReports::AuditsProviders().CreateProviders(this);
    FProviders->InitSections(ASections);
}

void TrepAudits::DoInitLayouts(TpmrGroups* AGroups) {
    TvqeReport::DoInitLayouts(AGroups);
    if (FProviders) FProviders->InitLayouts(AGroups);
}

void TrepAudits::DoInitRequests() {
    TvqeReport::DoInitRequests();
    if (FProviders) FProviders->InitRequests();
}

void TrepAudits::DoGatherReportParams() {
    TvqeReport::DoGatherReportParams();
    SetParam("Provider", prmProvider);
    // Kept as raw text; MakeSQL parses it into a key range.
    SetParam("Keys", prmKeys);
    SetParam("Insert", prmInsert, false);
    SetParam("Update", prmUpdate, false);
    SetParam("Delete", prmDelete, false);
}

// Requests the users and muniments caches, the sources of the names that RequestAdtUser and
// CreateMunimentLayout show.
void TrepAudits::InitCache() {
    TvqeReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
}

void TrepAudits::Start() {
    TvqeReport::Start();
    // Forgets the previous run's command, so no cell reads an old row before the first accepted
    // fetch sets a new one.
    FCurCMD = nullptr;
    if (FProviders) FProviders->Start();
}
