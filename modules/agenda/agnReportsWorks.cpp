// The agenda's reports over the work log, the supports with their
// subscriptions, and the CRM items (part of the unit agnReports).
#include "modules/agenda/agnReports.h"

#include "modules/agenda/agnEditWork.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

namespace {

// The compiler does not compare these strings with the class names, so a renamed class leaves its
// string behind. The objects are built during static initialisation, before main or while the
// library loads.
const TpmrReportTable repWorkDataTable("TrepWorkData", &TpmrCustomReport::Table);
const TpmrReportTable agnSupportsDetailReportTable("TagnSupportsDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable repSupportsTable("TrepSupports", &TpmrCustomReport::Table);
const TpmrReportTable repContactSupportsTable("TrepContactSupports", &TpmrCustomReport::Table);
const TpmrReportTable repBillSupportsTable("TrepBillSupports", &TpmrCustomReport::Table);
const TpmrReportTable repCRMSTable("TrepCRMS", &TpmrCustomReport::Table);

// The layout group names are shared by the reports below. Columns of the report's own query go
// under General, while Users is passed only to RegisterUserLayouts.
constexpr const char* sAgnWorksGeneral = "General";
constexpr const char* sAgnWorksUsers = "Users";

// The row's ID: the drilled row, else the cell's.
Int64 AgnRepRowID(TkvrCell* Cell, TkvrRow* Row) {
    // An explicit row wins, and the cell's row is the fallback only when no row is given.
    if (Row == nullptr && Cell != nullptr) Row = Cell->Row();
    // Zero doubles as "no record": two null arguments, or a cell without a row, end here, and the
    // callers stop on it.
    return Row != nullptr ? Row->ID() : 0;
}

// A layout whose value a callback of the report gives.
template <class T> void AgnRepCallbackLayout(TpmrGroups* vGroups, const char* vGroup, const char* vName, TOnRequest vRequest) {
    // T selects the layout class at compile time. The callbacks passed in below capture the
    // report's this pointer, so they must not be called once the report is gone.
    vGroups->CreateLayout(vGroup, kvrClasses::LayoutClassOf<T>(), vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "",
                          "");
}

} // namespace

// ---- the work log --------------------------------------------------------------------------

void TrepWorkData::DoGatherReportParams() {
    // The inherited parameters go first. Kind and Note are the two added here, and MakeSQL turns
    // both into filters.
    TagnDetailReport::DoGatherReportParams();
    SetParam("Kind", prmKind);
    SetParam("Note", prmNote);
}

void TrepWorkData::InitCache() {
    TagnDetailReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
}

std::string TrepWorkData::MakeSQL() {
    TSQLGather gather(std::string("WokData"));
    gather.RegisterField(std::vector<TSQLName>{"WkdID", "WkdSession", "WkdName", "WkdDate", "WkdFromTime",
                                               "WkdToTime", "WkdKind", "WkdContact", "WkdNote", "WkdCreateDate",
                                               "SesUser", "WkkName"});
    // The left join keeps an entry whose kind has no match in WokKinds; its WkkName is then null.
    gather.RegisterJoin("WokKinds", "WkkID", "WkdKind", jtLeft);
    // A work entry carries only its session, so the user comes through this join. The user filter
    // and DetailFetch both depend on it.
    gather.RegisterJoin("Sessions", "SesID", "WkdSession", jtLeft);
    gather.FilterData("WkdContact", prmContact);
    gather.FilterData("SesUser", prmUser);
    gather.FilterData("WkdKind", prmKind);
    gather.FilterDateTime("WkdDate", prmFromDate, prmToDate);
    // The same column is passed twice, once quoted as an SQL expression and once as a plain name.
    // Change both together.
    FilterContains(gather, "\"WkdNote\"", "WkdNote", prmNote);
    // Ordering by key gives a stable sequence, but not one by date: entry 12 follows entry 11 even
    // when it is dated earlier.
    gather.RegisterOrder(TSQLName(std::string("WkdID")));
    return gather.MakeSelectSQL().str();
}

void TrepWorkData::Start() {
    TagnDetailReport::Start();
    // Old binds go before MakeSQL runs. Clearing them after the text is built would also drop any
    // value bound while building it.
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

void TrepWorkData::DetailFetch(TkvrFetch& Fetch) {
    // At the end of the data Fetch is left untouched, and the user and contact of the last row
    // stay set.
    if (!DetailNext(Fetch)) return;
    // User and contact move with each fetched row, to serve the user and contact layouts
    // registered in DoInitLayouts.
    SetUserID(static_cast<Integer>(DetailInt("SesUser")));
    SetContact(static_cast<Integer>(DetailInt("WkdContact")));
    // This is the ID that comes back through the row when it is opened, so it must be the key that
    // DoPerformDefaultChain expects.
    Fetch.ID = DetailInt("WkdID");
}

void TrepWorkData::DoInitLayouts(TpmrGroups* AGroups) {
    TagnDetailReport::DoInitLayouts(AGroups);
    // The base class sees the null first; without groups there is nothing to attach layouts to.
    if (AGroups == nullptr) return;
    RegisterUserLayouts(AGroups, sAgnWorksUsers);
    RegisterCntLatouts(AGroups, 0);
    // A layout name here has to agree with a request name in DoInitRequests and with a column
    // selected in MakeSQL. Adding a column means touching all three.
    Layouts<TagnIDLayout>(AGroups, sAgnWorksGeneral, {"WkdID"});
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"WkdName"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"WkdDate"});
    Layouts<TpmrTimeLayout>(AGroups, sAgnWorksGeneral, {"WkdFromTime", "WkdToTime"});
    // WkdPeriod is not a column of the query. Its text is worked out for each cell from the two
    // times, for instance from 09:00 to 11:30, and that is why DoInitRequests has no request for
    // it.
    AgnRepCallbackLayout<TpmrTextLayout>(AGroups, sAgnWorksGeneral, "WkdPeriod", [this](TkvrCell* Cell) {
        Cell->SetAsString(agnReports::PeriodText(DetailDate("WkdFromTime"), DetailDate("WkdToTime")));
    });
    Layouts<TpmrDataLayout>(AGroups, sAgnWorksGeneral, {"WkkName"});
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"WkdNote"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"WkdCreateDate"});
}

void TrepWorkData::DoInitRequests() {
    TagnDetailReport::DoInitRequests();
    // WkdSession, WkdKind, WkdContact and SesUser are selected too but get no request here: they
    // serve the joins, the filters and DetailFetch.
    for (const char* name :
         {"WkdID", "WkdName", "WkdDate", "WkdFromTime", "WkdToTime", "WkkName", "WkdNote", "WkdCreateDate"})
        TvqDBRequest::Create(this, name, DetailCMD());
}

void TrepWorkData::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    const Int64 id = AgnRepRowID(Cell, Row);
    if (id == 0) return;
    // A callback installed in ShowWorkEntry replaces the built-in editor; DoShowWork runs only
    // when none is set.
    if (const agnReports::TShowIDProc& show = agnReports::ShowWorkEntry())
        (void)show(id);
    else
        (void)agnEditWork::DoShowWork(id);
}

// ---- the supports base ---------------------------------------------------------------------

void TagnSupportsDetailReport::DoGatherReportParams() {
    // The reports built on this class use different parts of these parameters: TrepSupports
    // filters by Kind and Note, TrepBillSupports by Kind and the end dates, and
    // TrepContactSupports by none of the four.
    TagnDetailReport::DoGatherReportParams();
    SetParam("Kind", prmKind);
    SetParam("Note", prmNote);
    SetParam("FromEndDate", prmFromEndDate);
    SetParam("ToEndDate", prmToEndDate);
}

void TagnSupportsDetailReport::InitCache() {
    TagnDetailReport::InitCache();
    // Clearing first keeps a second InitCache from piling up entries, and leaves the list empty
    // when there is no transaction.
    FSublKindsArr.clear();
    if (TkvcSQLTransaction* transaction = Transaction())
        vqClasses::FillKeyArray(transaction, "SublKinds", "SlknID", "SlknName", FSublKindsArr);
    InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
}

void TagnSupportsDetailReport::Start() {
    TagnDetailReport::Start();
    // One Start serves the derived reports because MakeSQL is supplied by each of them. As in the
    // work log, the binds are cleared before the query text is built.
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

// ---- supports ------------------------------------------------------------------------------

std::string TrepSupports::MakeSQL() {
    // One row of the view holds both a support (Spps columns) and its closing (Sppc columns); the
    // latter may be empty.
    TSQLGather gather(std::string("viewSupports"));
    gather.RegisterField(std::vector<TSQLName>{"SppsID", "SppsContact", "SppsNote", "SppsBill", "SppsUser",
                                               "SppsCreateDate", "SppcID", "SppcNote", "SppcUser", "SppcCreateDate"});
    // No column of SupportBills is selected; the join is there for the kind filter. Being a left
    // join it keeps supports without a subscription, but a condition on SublKind drops them, since
    // null matches no value.
    gather.RegisterJoin("SupportBills", "SublID", "SppsBill", jtLeft);
    FilterIDs(gather, "SppsContact", prmContactsArr);
    gather.FilterData("SppsUser", prmUser);
    gather.FilterData("SublKind", prmKind);
    gather.FilterDateTime("SppsCreateDate", prmFromDate, prmToDate);
    FilterContains(gather, "\"SppsNote\"", "SppsNote", prmNote);
    gather.RegisterOrder(TSQLName(std::string("SppsID")));
    return gather.MakeSelectSQL().str();
}

void TrepSupports::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    // SetUserID is not called here, because a row has two users, SppsUser and SppcUser. The
    // userName callbacks resolve each one separately.
    SetContact(static_cast<Integer>(DetailInt("SppsContact")));
    Fetch.ID = DetailInt("SppsID");
}

void TrepSupports::DoInitLayouts(TpmrGroups* AGroups) {
    TagnSupportsDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterCntLatouts(AGroups, 0);
    // Builds a callback for one user column: the cell gets the numeric user as its data ID and the
    // name from the cache as its text. For user 7 that is data ID 7 and the cached entry for 7.
    // The field name is captured as a bare pointer, so pass a string literal or something that
    // lives as long as the layout.
    const auto userName = [this](const char* vField) {
        return [this, vField](TkvrCell* Cell) {
            const Int64 user = DetailInt(vField);
            Cell->SetDataID(user);
            Cell->SetAsString(ElementsCacheItems(user));
        };
    };
    Layouts<TagnIDLayout>(AGroups, sAgnWorksGeneral, {"SppsID"});
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"SppsNote"});
    Layouts<TagnIDLayout>(AGroups, sAgnWorksGeneral, {"SppsBill"});
    AgnRepCallbackLayout<TpmrDataLayout>(AGroups, sAgnWorksGeneral, "SppsUser", userName("SppsUser"));
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"SppsCreateDate"});
    Layouts<TagnIDLayout>(AGroups, sAgnWorksGeneral, {"SppcID"});
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"SppcNote"});
    AgnRepCallbackLayout<TpmrTextLayout>(AGroups, sAgnWorksGeneral, "SppcUser", userName("SppcUser"));
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"SppcCreateDate"});
    AgnRepCallbackLayout<TpmrTextLayout>(AGroups, sAgnWorksGeneral, "SppcPeriod", [this](TkvrCell* Cell) {
        const TDateTime closed = DetailDate("SppcCreateDate");
        // A zero closing date means the support is still open, and the cell gets no text.
        // Otherwise the period runs from creation to closing, for example from 10:00 to 10:45.
        if (double(closed) != 0) Cell->SetAsString(agnReports::PeriodText(DetailDate("SppsCreateDate"), closed));
    });
}

void TrepSupports::DoInitRequests() {
    TagnSupportsDetailReport::DoInitRequests();
    // Nullable requests let an open support show empty closing cells. The two user columns are
    // missing from the list because their callbacks read the row directly.
    for (const char* name : {"SppsID", "SppsNote", "SppsBill", "SppsCreateDate", "SppcID", "SppcNote", "SppcCreateDate"})
        AddRequest<TvqrNullableRequest>(name, DetailCMD());
}

void TrepSupports::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    // The inherited step runs before the ID is checked, so it happens even when no record can be
    // found.
    TagnSupportsDetailReport::DoPerformDefaultChain(Cell, Row);
    const Int64 id = AgnRepRowID(Cell, Row);
    if (id == 0) return;
    // There is no built-in viewer to fall back on: without an installed callback nothing more
    // happens.
    if (const agnReports::TShowIDProc& show = agnReports::ShowSupportEntry()) (void)show(id);
}

// ---- supports by contact -------------------------------------------------------------------

std::string TrepContactSupports::MakeSQL() {
    // Subscriptions and supports are counted in separate subqueries, each grouped by contact,
    // before they are joined. Joining the raw rows would multiply them: a contact with 2
    // subscriptions and 3 supports would yield 6 rows, where this gives the counts 2 and 3.
    TSQLGather bills(std::string("SupportBills"));
    bills.RegisterFieldGroupBy(TSQLName(std::string("SublContact")));
    // The alias is what the outer select and DetailFetch read. Here SublCount is a number of
    // subscriptions, whereas TrepBillSupports selects a SublCount without counting anything.
    bills.RegisterField(TSQLName(TSQLText::Trusted("count(*)")), false, TSQLName(std::string("SublCount")));
    FilterIDs(bills, "SublContact", prmContactsArr);
    TSQLGather supports(std::string("viewSupports"));
    supports.RegisterFieldGroupBy(TSQLName(std::string("SppsContact")));
    supports.RegisterField(TSQLName(TSQLText::Trusted("count(*)")), false, TSQLName(std::string("SppsCount")));
    FilterIDs(supports, "SppsContact", prmContactsArr);
    // The period limits only the supports. The subscription count covers all dates, so a contact
    // with no recent support still appears.
    supports.FilterDateTime("SppsCreateDate", prmFromDate, prmToDate);
    TSQLGather gather(std::string("viewIsContacts"));
    gather.RegisterWithStatement(TSQLName(std::string("SubCTE")), bills.MakeSelectSQL(), false);
    gather.RegisterWithStatement(TSQLName(std::string("SppsCTE")), supports.MakeSelectSQL(), false);
    gather.RegisterField(std::vector<TSQLName>{"ElmID", "SublCount", "SppsCount"});
    // The quoted names in these raw joins must repeat the names given to RegisterWithStatement
    // exactly. Left joins keep contacts that have no match in either subquery.
    gather.RegisterJoin("left join \"SubCTE\" on \"SublContact\" = \"ElmID\"");
    gather.RegisterJoin("left join \"SppsCTE\" on \"SppsContact\" = \"ElmID\"");
    // The contact filter is applied three times: inside the subqueries it cuts down what is
    // grouped, and here it decides which contacts are listed.
    FilterIDs(gather, "ElmID", prmContactsArr);
    gather.RegisterOrder(TSQLName(std::string("ElmName")));
    return gather.MakeSelectSQL().str();
}

void TrepContactSupports::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    // A grouped count(*) is at least 1, so 0 can only stand for a contact with no match in SubCTE.
    // Such a row is skipped without setting the contact or the ID.
    if (DetailInt("SublCount") == 0) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetContact(static_cast<Integer>(DetailInt("ElmID")));
    Fetch.ID = DetailInt("ElmID");
}

void TrepContactSupports::DoInitLayouts(TpmrGroups* AGroups) {
    TagnSupportsDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterCntLatouts(AGroups, 0);
    Layouts<TpmrIntegerLayout>(AGroups, sAgnWorksGeneral, {"SublCount", "SppsCount"});
}

void TrepContactSupports::DoInitRequests() {
    TagnSupportsDetailReport::DoInitRequests();
    // A contact without supports in the period has no count rather than 0.
    for (const char* name : {"SublCount", "SppsCount"})
        AddRequest<TvqrNullableRequest>(name, DetailCMD());
}

// ---- supports by subscription --------------------------------------------------------------

std::string TrepBillSupports::MakeSQL() {
    // Grouping by contact and subscription gives one count per pair. No period is applied, so the
    // count covers every support on the subscription.
    TSQLGather supports(std::string("viewSupports"));
    supports.RegisterFieldGroupBy(std::vector<TSQLName>{"SppsContact", "SppsBill"});
    supports.RegisterField(TSQLName(TSQLText::Trusted("count(*)")), false, TSQLName(std::string("SppsCount")));
    FilterIDs(supports, "SppsContact", prmContactsArr);
    TSQLGather gather(std::string("viewIsContacts"));
    gather.RegisterWithStatement(TSQLName(std::string("SppsCTE")), supports.MakeSelectSQL(), false);
    gather.RegisterField(std::vector<TSQLName>{"ElmID", "SublID", "SublKind", "SublEndDate", "SublCount", "SublNote",
                                               "SublCreateDate", "SppsCount"});
    // The inner join gives one row per subscription and drops contacts that have none, so
    // DetailFetch needs no skip like the one in TrepContactSupports.
    gather.RegisterJoin("inner join \"SupportBills\" on \"SublContact\" = \"ElmID\"");
    // Both keys are needed: matching on the contact alone would repeat each subscription once for
    // every SppsCTE row of that contact.
    gather.RegisterJoin("left join \"SppsCTE\" on \"SppsContact\" = \"ElmID\" and \"SppsBill\" = \"SublID\"");
    FilterIDs(gather, "ElmID", prmContactsArr);
    gather.FilterData("SublKind", prmKind);
    // The report's period applies to the creation date of the subscription; its end date has a
    // separate pair of parameters on the next line.
    gather.FilterDateTime("SublCreateDate", prmFromDate, prmToDate);
    gather.FilterDateEx("SublEndDate", prmFromEndDate, prmToEndDate, "and", false);
    // The name comes first to keep a contact's subscriptions together. Contacts sharing a name may
    // interleave, since SublID then decides.
    gather.RegisterOrder(std::vector<TSQLName>{"ElmName", "SublID"}, false);
    return gather.MakeSelectSQL().str();
}

void TrepBillSupports::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    SetContact(static_cast<Integer>(DetailInt("ElmID")));
    // The contact repeats from row to row here, so the subscription's key identifies the row.
    Fetch.ID = DetailInt("SublID");
}

void TrepBillSupports::DoInitLayouts(TpmrGroups* AGroups) {
    TagnSupportsDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterCntLatouts(AGroups, 0);
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"SublKind"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"SublEndDate"});
    Layouts<TpmrIntegerLayout>(AGroups, sAgnWorksGeneral, {"SublCount"});
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"SublNote"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"SublCreateDate"});
    Layouts<TpmrIntegerLayout>(AGroups, sAgnWorksGeneral, {"SppsCount"});
}

void TrepBillSupports::DoInitRequests() {
    TagnSupportsDetailReport::DoInitRequests();
    // The stored kind is a key, shown as a name through the SlknID and SlknName pairs loaded by
    // InitCache. That is why its layout is a text one.
    TvqDBKeyRequest::Create(this, "SublKind", DetailCMD(), SublKindsArr());
    for (const char* name : {"SublEndDate", "SublCount", "SublNote", "SublCreateDate"})
        TvqDBRequest::Create(this, name, DetailCMD());
    // Only this column comes from the left join, so it is null for a subscription without
    // supports.
    AddRequest<TvqrNullableRequest>("SppsCount", DetailCMD());
}

// ---- CRM items -----------------------------------------------------------------------------

void TrepCRMS::DoGatherReportParams() {
    TagnDetailReport::DoGatherReportParams();
    SetParam("Mark", prmMark);
    SetParam("State", prmState);
    SetParam("Note", prmNote);
    SetParam("CrmParent", prmCrmParent);
}

void TrepCRMS::InitCache() {
    TagnDetailReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers});
}

std::string TrepCRMS::MakeSQL() {
    TagnAgent* agent = agnAgent();
    // The query is built by the agenda agent, so without one the report stops with an exception
    // rather than showing an empty result.
    if (agent == nullptr) throw Exception("Cannot run the report \"repCRMS\": the agenda is not open");
    const std::vector<TManagedParams> marks = agent->EnumCRMMarks();
    // Names and values are two parallel lists of eight, paired by position; an entry added to one
    // needs its partner at the same place in the other. Filter, the last name, carries the note
    // text.
    const TManagedParams params(
        std::vector<std::string>{"CrmdMark", "CrmdContact", "CrmdState", "CrmdFromDate", "CrmdToDate", "CrmdUser",
                                 "CrmdParent", "Filter"},
        std::vector<TValue>{TValue::From(prmMark), TValue::From(prmContact), TValue::From(prmState),
                            TValue::From(prmFromDate), TValue::From(prmToDate), TValue::From(prmUser),
                            TValue::From(prmCrmParent), TValue::From(prmNote)});
    TSQLGather gather = agent->GatherUserCRMs(params, marks);
    // The agent's own ordering is emptied first, so that CrmdID becomes the sole sort key and not
    // an addition to it.
    gather.OrderBy = TSQLText();
    gather.RegisterOrder(TSQLName(std::string("CrmdID")));
    return gather.MakeSelectSQL().str();
}

void TrepCRMS::Start() {
    TagnDetailReport::Start();
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

void TrepCRMS::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    SetUserID(static_cast<Integer>(DetailInt("CrmdUser")));
    SetContact(static_cast<Integer>(DetailInt("CrmdContact")));
    Fetch.ID = DetailInt("CrmdID");
}

void TrepCRMS::DoInitLayouts(TpmrGroups* AGroups) {
    TagnDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterUserLayouts(AGroups, sAgnWorksUsers);
    RegisterCntLatouts(AGroups, 0);
    Layouts<TagnIDLayout>(AGroups, sAgnWorksGeneral, {"CrmdID"});
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"CrmdTitle"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"CrmdFromDate", "CrmdToDate"});
    // Like WkdPeriod, this text is computed per cell from two fetched dates and has no request of
    // its own.
    AgnRepCallbackLayout<TpmrTextLayout>(AGroups, sAgnWorksGeneral, "CrmdPeriod", [this](TkvrCell* Cell) {
        Cell->SetAsString(agnReports::PeriodText(DetailDate("CrmdFromDate"), DetailDate("CrmdToDate")));
    });
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"CrmdNote"});
    Layouts<TpmrDateTimeLayout>(AGroups, sAgnWorksGeneral, {"CrmdCreateDate"});
    Layouts<TpmrTextLayout>(AGroups, sAgnWorksGeneral, {"CrmdLocation", "CrmkName", "CrmdStateName", "CrmdToUserName"});
}

void TrepCRMS::DoInitRequests() {
    TagnDetailReport::DoInitRequests();
    // These names must be columns of the query the agent returns, since this class does not list
    // any fields itself.
    for (const char* name : {"CrmdID", "CrmdTitle", "CrmdFromDate", "CrmdToDate", "CrmdNote", "CrmdCreateDate",
                             "CrmdLocation", "CrmkName", "CrmdStateName", "CrmdToUserName"})
        TvqDBRequest::Create(this, name, DetailCMD());
}

void TrepCRMS::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    const Int64 id = AgnRepRowID(Cell, Row);
    if (id == 0) return;
    // The item is opened by running a seed with the ID as its parameter, so the seed's own checks
    // apply. Without a seed list nothing happens.
    if (TSeedItems* seeds = prmEngines::SeedList())
        (void)seeds->Execute("agnCRMs", {"ID"}, {TValue::From(id)});
}
