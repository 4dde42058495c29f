// The administration reports over sessions, idle times, activities, the
// application log, elements, bonds, the users list and the chat log.
#include "core/admin/vqdbaReports.h"

#include "core/session/vqe.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include <array>

namespace {

// Turns rows of database views and log tables, and the session's list of users, into report rows
// and cells. DetailSQL drops the parameter values kept from the last statement and calls the
// report's MakeSQL, which builds a select and queues the typed text filters; BindDetailParams then
// writes those values to the command. Layouts define the cells and requests of the same name
// supply their data, except where a layout has its own handler that computes the text. User names
// come from the elements cache, so a report that calls RequestSesUser also loads cciUsers in
// InitCache. The users tree defines no select and steps through the session's users instead.
const TpmrReportTable vqdbaDetailReportTable("TvqdbaDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable repUsersTable("TrepUsers", &TpmrCustomReport::Table);
const TpmrReportTable repIdleItemsTable("TrepIdleItems", &TpmrCustomReport::Table);
const TpmrReportTable repUserIdleItemsTable("TrepUserIdleItems", &TpmrCustomReport::Table);
const TpmrReportTable repActivitiesTable("TrepActivities", &TpmrCustomReport::Table);
const TpmrReportTable repAppLogsTable("TrepAppLogs", &TpmrCustomReport::Table);
const TpmrReportTable repDBActionsTable("TrepDBActions", &TpmrCustomReport::Table);
const TpmrReportTable repDBViewReportsTable("TrepDBViewReports", &TpmrCustomReport::Table);
const TpmrReportTable repElementsTable("TrepElements", &TpmrCustomReport::Table);
const TpmrReportTable repBondsTable("TrepBonds", &TpmrCustomReport::Table);
const TpmrReportTable repUsersTreeTable("TrepUsersTree", &TpmrCustomReport::Table);
const TpmrReportTable repChatsTable("TrepChats", &TpmrCustomReport::Table);

constexpr const char* sGeneral = "General";

template <typename T> TkvrLayoutClass LayoutOf() {
    return kvrClasses::LayoutClassOf<T>();
}

// The value of a text like pattern that finds vValue anywhere: its own
// wild cards and the escape character are escaped.
std::string ContainsPattern(const std::string& vValue) {
    std::string pattern = "%";
    for (const char c : vValue) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// The field of that name of the command's current row; nullptr before a result.
const TkvCustomField* FieldOf(TkvcSQLCommand* vCommand, const std::string& vName) {
    if (vCommand == nullptr || vCommand->Fields() == nullptr) return nullptr;
    return vCommand->Fields()->Field(vName);
}

// A number of seconds as the base library's period text.
std::string SecondsText(const TkvCustomField* vField) {
    const double seconds = vField != nullptr && !vField->GetIsNull() ? kvFields::ReadAsDouble(vField) : 0;
    return kvUtils::PeriodToString(seconds / 86400.0, true);
}

// The user's name of the command's "SesUser" through the report's elements cache.
class TvqdbaUserRequest : public TvqDBRequest {
public:
    TvqdbaUserRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD)
        : TvqDBRequest(AReport, AName, ACMD, AName) {}
    std::string ClassName() const override { return "TvqdbaUserRequest"; }
    std::string GetAsString() override {
        const auto* report = dynamic_cast<TvqeReport*>(Report());
        return report != nullptr ? report->ElementsCacheItems(GetAsData()) : std::string();
    }
};

} // namespace

// ---- the base -----------------------------------------------------------------------------

std::string TvqdbaDetailReport::DetailSQL() {
    ClearBinds();
    return MakeSQL();
}

// Must run after DetailSQL, which fills the list this loop reads. A name the command has no
// parameter for is skipped. Values are written as strings, so these filters suit text columns;
// numeric and date conditions in the reports go through the gather's own filter methods.
void TvqdbaDetailReport::BindDetailParams(TkvcSQLCommand& Command) {
    TvqeDetailReport::BindDetailParams(Command);
    for (const auto& [name, value] : FBinds)
        if (TkvcParam* param = Command.Param(name)) kvFields::WriteAsString(param, value);
}

// The condition and its kept value are added together or not at all, so the statement never names
// a parameter from here that has no value. With vField "BndGuid", vName "Guid" and value "abc" the
// statement gets "BndGuid" = ?Guid, and ("Guid", "abc") waits in FBinds. vName must be unique
// within one statement, because binding finds the parameter by that name alone.
void TvqdbaDetailReport::FilterEqual(TSQLGather& vGather, const TSQLName& vField, const std::string& vName,
                                     const std::string& vValue) {
    if (vValue.empty()) return;
    // Only the parameter's name enters the statement text, and the callers here pass it as a
    // literal; what the user typed must stay out of this string.
    vGather.FilterCustom(vGather.DBName(vField) + " = ?" + TSQLText::Trusted(TSQLName(vName).ParamName()));
    FBinds.emplace_back(vName, vValue);
}

// Takes a ready expression instead of a field name, so a caller can search several columns joined
// into one text. The empty test comes before the pattern is built, because an empty value would
// give "%%", which still drops rows where the expression is null.
void TvqdbaDetailReport::FilterContains(TSQLGather& vGather, const TSQLText& vExpression, const std::string& vName,
                                        const std::string& vValue) {
    if (vValue.empty()) return;
    vGather.FilterCustom(vExpression + " like ?" + TSQLText::Trusted(TSQLName(vName).ParamName()));
    FBinds.emplace_back(vName, ContainsPattern(vValue));
}

// Creates only the request; the report still has to create a "SesUser" layout, select that column
// and load cciUsers.
void TvqdbaDetailReport::RequestSesUser() {
    AddRequest<TvqdbaUserRequest>("SesUser", DetailCMD());
}

// The cell's name and its source column may differ: "IdlText" is computed from "IdltPeriod", so a
// report can show the raw seconds and the readable period side by side. The handler reads the
// column directly, so the layout needs no request.
void TvqdbaDetailReport::CreatePeriodLayout(TpmrGroups* AGroups, const std::string& vName,
                                            const std::string& vSecondsField) {
    AGroups->CreateLayout(
        sGeneral, LayoutOf<TpmrTextLayout>(), vName,
        [this, vSecondsField](TkvrCell* Cell) { Cell->SetAsString(SecondsText(FieldOf(DetailCMD(), vSecondsField))); },
        0, 0, nullptr, {}, {}, "", "");
}

// These layouts get no handler, so each name needs a request of the same name, made by
// CreateRequests or RequestSesUser. Layouts are created in the order of the calls, which is why a
// report calls this several times, once for each run of names of one class.
void TvqdbaDetailReport::CreateLayouts(TpmrGroups* AGroups, const TkvrLayoutClass& vClass,
                                       const std::vector<std::string>& vNames) {
    for (const std::string& name : vNames)
        AGroups->CreateLayout(sGeneral, vClass, name, nullptr, 0, 0, nullptr, {}, {}, "", "");
}

// The names serve both as request names and as column names of the main command, so they must
// match the columns MakeSQL selects.
void TvqdbaDetailReport::CreateRequests(const std::vector<std::string>& vNames) {
    for (const std::string& name : vNames)
        TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- sessions -------------------------------------------------------------------------------

std::string TrepUsers::MakeSQL() {
    TSQLGather gather("viewSessions");
    gather.RegisterField(TSQLName("*"));
    gather.FilterData("SesUser", prmUser);
    // The range tests the log-in time only: a session begun before the range and ended inside it
    // is not listed.
    gather.FilterDateTime("SesInDate", prmFromDate, prmToDate);
    return gather.MakeSelectSQL().str();
}

void TrepUsers::InitCache() {
    TvqdbaDetailReport::InitCache();
    InitCacheArrays({cciUsers});
}

void TrepUsers::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"SesUser"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"SesInDate", "SesOutDate"});
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"SesAddress", "SesNote"});
    CreateLayouts(AGroups, LayoutOf<TpmrBooleanLayout>(), {"SesIsAuto"});
    // "SesPeriod" is absent from the requests in DoInitRequests because this layout's handler
    // reads the column itself.
    CreatePeriodLayout(AGroups, "SesPeriod", "SesPeriod");
    CreateLayouts(AGroups, LayoutOf<TpmrIntegerLayout>(), {"Count", "InsertCount", "UpdateCount", "DeleteCount"});
}

void TrepUsers::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    RequestSesUser();
    CreateRequests({"SesInDate", "SesOutDate", "SesAddress", "SesNote", "SesIsAuto", "Count", "InsertCount",
                    "UpdateCount", "DeleteCount"});
}

// ---- idle times -----------------------------------------------------------------------------

std::string TrepIdleItems::MakeSQL() {
    // The view carries the session's user and date; its own columns are
    // named with the view so that the join of "Sessions" leaves them one meaning.
    TSQLGather gather("viewIdleTiems");
    for (const char* field : {"SesUser", "SesDate", "IdltFromDate", "IdltToDate", "IdltPeriod", "IdltAddress"})
        gather.RegisterField(std::string(field), false, {}, TSQLName(TSQLText("\"viewIdleTiems\"")));
    gather.RegisterJoin("Sessions", "SesID", "IdltSession", jtLeft);
    gather.FilterData(TSQLName("\"viewIdleTiems\".\"SesUser\""), prmUser);
    // The range applies to the session's date and not to "IdltFromDate", so an idle time that runs
    // past midnight is listed with the day its session belongs to.
    gather.FilterDateTime(TSQLName("\"viewIdleTiems\".\"SesDate\""), prmFromDate, prmToDate);
    return gather.MakeSelectSQL().str();
}

void TrepIdleItems::InitCache() {
    TvqdbaDetailReport::InitCache();
    InitCacheArrays({cciUsers});
}

void TrepIdleItems::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"SesUser"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"SesDate", "IdltFromDate", "IdltToDate"});
    // The raw number of seconds; "IdlText" below shows the same column as a period.
    CreateLayouts(AGroups, LayoutOf<TpmrIntegerLayout>(), {"IdltPeriod"});
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"IdltAddress"});
    CreatePeriodLayout(AGroups, "IdlText", "IdltPeriod");
}

void TrepIdleItems::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    RequestSesUser();
    CreateRequests({"SesDate", "IdltFromDate", "IdltToDate", "IdltPeriod", "IdltAddress"});
}

// ---- daily user activity --------------------------------------------------------------------

std::string TrepUserIdleItems::MakeSQL() {
    TSQLGather idle("viewIdleTiems");
    idle.RegisterField("IdltSession");
    idle.RegisterAggregate("sum", "IdltPeriod", "IdltPeriod");
    idle.RegisterField(TSQLName("count(*)"), false, "IdltCount");
    idle.RegisterGroup("IdltSession");

    TSQLGather gather("Sessions");
    gather.RegisterWithStatement("IdltCTE", idle.MakeSelectSQL(), false);
    gather.RegisterField("SesUser");
    // The day takes the alias "SesDate", the name of the column it is cut from. The grouping below
    // therefore repeats the cast instead of using the alias, so that it cannot be taken for the
    // full date and time.
    gather.RegisterField(TSQLName("cast(\"SesDate\" as date)"), false, "SesDate");
    gather.RegisterAggregate("sum", "IdltPeriod", "IdltPeriod");
    gather.RegisterAggregate("sum", "IdltCount", "IdltCount");
    // The earliest session of the group, which is the user's first log-in of that day.
    gather.RegisterAggregate("min", "SesDate", "SesMinDate");
    gather.RegisterField(TSQLName("count(*)"), false, "SesCount");
    // The left join keeps sessions without idle times. When no session of a group has idle times
    // the sums are null, and the period text then shows zero.
    gather.RegisterJoin("IdltCTE", "IdltSession", "SesID", jtLeft);
    gather.FilterData("SesUser", prmUser);
    gather.FilterNumber("SesAction", Int64(1));
    gather.FilterDateTime("SesDate", prmFromDate, prmToDate);
    gather.RegisterGroup(std::vector<TSQLName>{"SesUser", TSQLName("cast(\"SesDate\" as date)")});
    return gather.MakeSelectSQL().str();
}

void TrepUserIdleItems::InitCache() {
    TvqdbaDetailReport::InitCache();
    InitCacheArrays({cciUsers});
}

void TrepUserIdleItems::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"SesUser"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"SesDate", "SesMinDate"});
    CreateLayouts(AGroups, LayoutOf<TpmrIntegerLayout>(), {"SesCount", "IdltPeriod", "IdltCount"});
    CreatePeriodLayout(AGroups, "IdlText", "IdltPeriod");
}

void TrepUserIdleItems::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    RequestSesUser();
    CreateRequests({"SesDate", "SesMinDate", "SesCount", "IdltPeriod", "IdltCount"});
}

// ---- activities -----------------------------------------------------------------------------

void TrepActivities::DoGatherReportParams() {
    TvqdbaDetailReport::DoGatherReportParams();
    SetParam("IDs", prmIDs);
    SetParam("Filter", prmFilter);
    SetParam("GuidID", prmGuidID);
}

std::string TrepActivities::MakeSQL() {
    TSQLGather gather("viewActivities");
    gather.RegisterField(TSQLName("*"));
    gather.FilterData("ActvUser", prmUser);
    gather.FilterDateEx("ActvDate", prmFromDate, prmToDate, "and", true);
    // The parsed range is kept because the same bounds are needed twice: for the condition here
    // and for the values in BindDetailParams. Parsing again there could disagree with the
    // statement if prmIDs had changed in between.
    FKeys = vqdbaReports::ReadKeyRange(prmIDs);
    // The last argument is the stem of the parameter names and must equal the one in
    // BindDetailParams. An "IDs" of 10-20 uses ?ActvRefIDFrom with 10 and ?ActvRefIDTo with 20.
    vqdbaReports::FilterKeyRange(gather, "ActvRefID", FKeys, "ActvRefID");
    FilterEqual(gather, "ActvGuid", "GuidID", prmGuidID);
    // Name and note are searched as one text, so a match may cross from one into the other: name
    // "Paid" and note "late" are found by "id la". The space keeps the last word of the name from
    // running into the first word of the note.
    FilterContains(gather, "concat(" + gather.DBName("ActvName") + ", ' ', " + gather.DBName("ActvNote") + ")",
                   "Filter", prmFilter);
    return gather.MakeSelectSQL().str();
}

void TrepActivities::InitCache() {
    TvqdbaDetailReport::InitCache();
    // Loads the document kinds and not the users, because the user's name comes ready from the
    // view as "ActvUserName".
    InitCacheArrays({cciMuniments});
}

void TrepActivities::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"ActvGuid"});
    // Record ids are 64-bit: an integer cell would cut them.
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"ActvRefID"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"ActvDate"});
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"ActvName", "ActvNote"});
    CreateLayouts(AGroups, LayoutOf<TpmrCurrencyLayout>(), {"ActvValue"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"ActvCreateDate"});
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"ActvGuidName", "ActvUserName", "ActvText"});
}

void TrepActivities::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    CreateRequests({"ActvGuid", "ActvRefID", "ActvDate", "ActvName", "ActvNote", "ActvValue", "ActvCreateDate",
                    "ActvGuidName", "ActvUserName", "ActvText"});
}

// The range's values are not in FBinds, so the base does not bind them and they are added here.
void TrepActivities::BindDetailParams(TkvcSQLCommand& Command) {
    TvqdbaDetailReport::BindDetailParams(Command);
    vqdbaReports::BindKeyRange(Command, FKeys, "ActvRefID");
}

// Prepares what the later steps need: FCurGuid for DoNewCell, and the row's id and data for the
// default action. Rows whose "ActvGuid" is neither "Muniments" nor "Elements" get no id or data
// here.
void TrepActivities::DoDetailRow(TkvrFetch& Fetch, TkvcSQLCommand& Command) {
    TvqdbaDetailReport::DoDetailRow(Fetch, Command);
    FCurGuid = kvFields::ReadAsString(FieldOf(&Command, "ActvGuid"));
    const Int64 refID = kvFields::ReadAsInt64(FieldOf(&Command, "ActvRefID"));
    if (FCurGuid == "Muniments") {
        // For a document the row's id is the document's own id, and the row data carry its kind
        // from "ActvRefNumber".
        Fetch.ID = refID;
        pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(FieldOf(&Command, "ActvRefNumber")), 0, 0, 0,
                                clNone, clNone, false);
    } else if (FCurGuid == "Elements") {
        // For an element the class name and the id go into the row data, where
        // DoPerformDefaultChain looks for them.
        pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsString(FieldOf(&Command, "ActvGuidName")), refID);
    }
}

// Runs after the base so that the cell's text is there to be replaced by its translation:
// "Elements" is looked up as "msgElements". On a document row "ActvGuidName" is left as the view
// gives it.
void TrepActivities::DoNewCell(TkvrCell* Cell) {
    TvqdbaDetailReport::DoNewCell(Cell);
    const TkvrLayout* layout = Cell->Layout();
    if (layout == nullptr) return;
    // FCurGuid holds the untranslated value from DoDetailRow. The text of the "ActvGuid" cell
    // could not serve for this test, since it is translated here.
    if (layout->Name() == "ActvGuid" || (layout->Name() == "ActvGuidName" && FCurGuid != "Muniments"))
        Cell->SetAsString(Translate("msg" + Cell->AsString()));
}

void TrepActivities::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    TvqdbaDetailReport::DoPerformDefaultChain(Cell, Row);
    // The action may arrive with only a cell, in which case the row is taken from it.
    if (Row == nullptr && Cell != nullptr) Row = Cell->Row();
    if (Row == nullptr || Row->JData() == nullptr) return;
    const TDON_Value* guid = Row->JData()->FindItem("Guid");
    const Int64 refID = TpmrRowHelper::RefID(*Row);
    // Rows without a class name or a record id have no card to open, so only the inherited action
    // applies to them.
    if (guid == nullptr || guid->GetAsString().empty() || refID == 0) return;
    (void)prmEngines::SeedList()->Execute(guid->GetAsString() + "Card", {"ID"}, {TValue::From(refID)});
}

// ---- the application log --------------------------------------------------------------------

void TrepAppLogs::DoGatherReportParams() {
    TvqdbaDetailReport::DoGatherReportParams();
    SetParam("RefID", prmRefID);
    SetParam("RefName", prmRefName);
    SetParam("RefText", prmRefText);
}

std::string TrepAppLogs::MakeSQL() {
    TSQLGather gather("AppLogs");
    gather.RegisterField(std::vector<TSQLName>{"SesUser", "AplgGuid", "AplgName", "AplgText", "AplgRefID",
                                               "AplgRefNumber", "AplgRefUID", "AplgCreateDate", "AplgAddress",
                                               "AplgParams"});
    // The log row holds only its session, and the user comes from "Sessions". The left join keeps
    // log rows whose session is not found; their user is null, so a filter on a user leaves them
    // out.
    gather.RegisterJoin("Sessions", "SesID", "AplgSession", jtLeft);
    FilterEqual(gather, "AplgName", "RefName", prmRefName);
    FilterEqual(gather, "AplgText", "RefText", prmRefText);
    gather.FilterData("AplgRefID", prmRefID);
    gather.FilterData("SesUser", prmUser);
    gather.FilterDateTime("AplgCreateDate", prmFromDate, prmToDate);
    gather.RegisterOrder("AplgCreateDate");
    // The hook must run before the select text is made, because conditions added to the gather
    // afterwards would not reach it. TrepDBActions narrows the log this way and inherits the rest
    // of the statement.
    DoGatherSQL(gather);
    return gather.MakeSelectSQL().str();
}

void TrepAppLogs::InitCache() {
    TvqdbaDetailReport::InitCache();
    InitCacheArrays({cciUsers});
}

void TrepAppLogs::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"SesUser", "AplgGuid"});
    AGroups->CreateLayout(
        sGeneral, LayoutOf<TpmrTextLayout>(), "AplgName", [this](TkvrCell* Cell) { RequestAplgName(Cell); }, 0, 0,
        nullptr, {}, {}, "", "");
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"AplgText"});
    // Record ids and numbers are 64-bit: an integer cell would cut them.
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"AplgRefID", "AplgRefNumber"});
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"AplgRefUID", "AplgAddress", "AplgParams"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"AplgCreateDate"});
}

void TrepAppLogs::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    RequestSesUser();
    TvqDBRequest::Create(this, "AplgGuid", DetailCMD(), true);
    // "AplgName" is missing from this list because its layout's handler fills the cell.
    CreateRequests(
        {"AplgText", "AplgRefID", "AplgRefNumber", "AplgRefUID", "AplgAddress", "AplgParams", "AplgCreateDate"});
}

void TrepAppLogs::RequestAplgName(TkvrCell* Cell) {
    Cell->SetAsString(kvFields::ReadAsString(FieldOf(DetailCMD(), "AplgName")));
}

// ---- the users' database actions ------------------------------------------------------------

void TrepDBActions::DoGatherReportParams() {
    // The inherited log filters still apply, in addition to the six kinds below.
    TrepAppLogs::DoGatherReportParams();
    SetParam("DBOpen", prmOpen, true);
    SetParam("DBLoad", prmLoad, true);
    SetParam("DBPost", prmPost, true);
    SetParam("DBDelete", prmDelete, true);
    SetParam("DBInfo", prmInfo, true);
    SetParam("DBError", prmError, true);
}

void TrepDBActions::DoGatherSQL(TSQLGather& vGather) {
    TrepAppLogs::DoGatherSQL(vGather);
    // Added before the early return below, so the report stays limited to 'DBAction' rows even
    // when the kinds add no condition.
    vGather.FilterStr("AplgGuid", "DBAction");
    const std::array<std::pair<bool, const char*>, 6> kinds{{{prmOpen, "Open"},
                                                             {prmLoad, "Load"},
                                                             {prmPost, "Post"},
                                                             {prmDelete, "Delete"},
                                                             {prmInfo, "Info"},
                                                             {prmError, "Error"}}};
    std::string names;
    size_t asked = 0;
    // Collects the kinds asked for into a comma-separated list: with only Open and Error set,
    // names becomes "Open,Error", asked is 2 and the filter receives "{Open,Error}". The names are
    // the fixed strings above, so no typed text enters this list.
    for (const auto& [flag, name] : kinds) {
        if (!flag) continue;
        ++asked;
        names += (names.empty() ? "" : ",") + std::string(name);
    }
    // Every kind or none asked: every action.
    if (asked == 0 || asked == kinds.size()) return;
    vGather.FilterAny("AplgText", "{" + names + "}");
}

// Falls back to the logged name when no entry is found or its caption is empty, so a row stays
// readable after a menu entry is gone. An empty name skips the lookup.
void TrepDBActions::RequestAplgName(TkvrCell* Cell) {
    const std::string name = kvFields::ReadAsString(FieldOf(DetailCMD(), "AplgName"));
    const TSeedItem* seed = name.empty() ? nullptr : prmEngines::SeedList()->Find(name);
    Cell->SetAsString(seed != nullptr && !seed->Caption().empty() ? seed->Caption() : name);
}

// ---- report views ---------------------------------------------------------------------------

std::string TrepDBViewReports::MakeSQL() {
    TSQLGather gather("AppLogs");
    gather.RegisterField(
        std::vector<TSQLName>{"SesUser", "AplgName", "AplgText", "AplgParams", "AplgCreateDate", "AplgAddress"});
    gather.RegisterJoin("Sessions", "SesID", "AplgSession", jtLeft);
    gather.FilterStr("AplgGuid", "ViewReport");
    gather.FilterData("SesUser", prmUser);
    gather.FilterDateTime("AplgCreateDate", prmFromDate, prmToDate);
    gather.RegisterOrder("AplgCreateDate");
    return gather.MakeSelectSQL().str();
}

void TrepDBViewReports::InitCache() {
    TvqdbaDetailReport::InitCache();
    InitCacheArrays({cciUsers});
}

void TrepDBViewReports::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"SesUser"});
    AGroups->CreateLayout(
        sGeneral, LayoutOf<TpmrTextLayout>(), "AplgName",
        [this](TkvrCell* Cell) {
            const std::string name = kvFields::ReadAsString(FieldOf(DetailCMD(), "AplgName"));
            // Here the logged name is that of a report, so its caption is sought among the
            // session's report seeds and not in the general seed list. Without a session, a match
            // or a caption the cell shows the logged name.
            const TvqeSession* session = vqeSession();
            const TvqReportSeed* seed = session != nullptr && !name.empty() ? session->FindReportSeed(name) : nullptr;
            Cell->SetAsString(seed != nullptr && !seed->Caption().empty() ? seed->Caption() : name);
        },
        0, 0, nullptr, {}, {}, "", "");
    AGroups->CreateLayout(
        sGeneral, LayoutOf<TpmrTextLayout>(), "AplgText",
        [this](TkvrCell* Cell) {
            const std::string name = kvFields::ReadAsString(FieldOf(DetailCMD(), "AplgText"));
            // In 'ViewReport' rows "AplgText" holds a viewer's name. A viewer that is no longer
            // found leaves the logged name in the cell.
            const TpmrViewer* viewer = name.empty() ? nullptr : FindViewer(name);
            Cell->SetAsString(viewer != nullptr ? viewer->Title() : name);
        },
        0, 0, nullptr, {}, {}, "", "");
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"AplgParams", "AplgAddress"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"AplgCreateDate"});
}

void TrepDBViewReports::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    RequestSesUser();
    // "AplgName" and "AplgText" have handlers of their own and need no request.
    CreateRequests({"AplgParams", "AplgAddress", "AplgCreateDate"});
}

// ---- elements -------------------------------------------------------------------------------

void TrepElements::DoGatherReportParams() {
    TvqdbaDetailReport::DoGatherReportParams();
    SetParam("Name", prmName);
}

std::string TrepElements::MakeSQL() {
    TSQLGather gather("viewElements");
    gather.RegisterField(TSQLName("*"));
    // A "Name" filter here finds the text anywhere in the element's name, while the one in
    // TrepBonds must equal the whole name.
    FilterContains(gather, gather.DBName("ElmName"), "Name", prmName);
    gather.FilterData("ElmDepartment", prmDepartment);
    // The class comes before the id, so the elements of one class stay together.
    gather.RegisterOrder(std::vector<TSQLName>{"ElmClassName", "ElmID"}, false);
    return gather.MakeSelectSQL().str();
}

void TrepElements::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"ElmClassName"});
    CreateLayouts(AGroups, LayoutOf<TpmrIntegerLayout>(), {"ElmID"});
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"ElmName", "ElmCode", "PntName", "DeptName"});
}

void TrepElements::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    CreateRequests({"ElmClassName", "ElmID", "ElmName", "ElmCode", "PntName", "DeptName"});
}

// ---- bonds ----------------------------------------------------------------------------------

void TrepBonds::DoGatherReportParams() {
    TvqdbaDetailReport::DoGatherReportParams();
    SetParam("Guid", prmGuid);
    SetParam("Name", prmName);
    SetParam("ID", prmID);
}

std::string TrepBonds::MakeSQL() {
    TSQLGather gather("Bonds");
    gather.RegisterField(TSQLName("*"));
    // The two text filters travel as parameters and are bound later by the base. They combine with
    // the id, so a bond must meet each condition given.
    FilterEqual(gather, "BndGuid", "Guid", prmGuid);
    FilterEqual(gather, "BndName", "Name", prmName);
    gather.FilterData("BndID", prmID);
    gather.RegisterOrder("BndCreateDate");
    return gather.MakeSelectSQL().str();
}

void TrepBonds::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"BndGuid", "BndName"});
    // Bond ids are 64-bit: an integer cell would cut them.
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"BndID"});
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"BndData"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"BndCreateDate"});
}

void TrepBonds::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    CreateRequests({"BndGuid", "BndName", "BndID", "BndData", "BndCreateDate"});
}

// ---- the users tree -------------------------------------------------------------------------

void TrepUsersTree::FixupParams() {
    TvqdbaDetailReport::FixupParams();
    const IParamItem* users = Params()->ItemOfName("Users");
    if (users == nullptr || users->GetAsString().empty()) return;
    Params()->GetParam("User")->SetAsInteger(prmClasses::ParamAsInteger(users));
}

void TrepUsersTree::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    RegisterUserLayouts(AGroups, "Users");
}

// Replaces the fetch from a command: each call looks at one user, and FIndex keeps the place
// between calls. Without a session the count is 0, so there is nothing to step over and no user is
// read.
void TrepUsersTree::DetailFetch(TkvrFetch& Fetch) {
    const TvqeSession* session = vqeSession();
    const Integer count = session != nullptr ? session->Users().Count() : 0;
    if (!Fetch.Step(FIndex, count)) return;
    const TUserItem& user = session->Users().Items(FIndex);
    // With prmUser 7 the rows are user 7 itself and the users whose Category is 7; with 0 every
    // user is accepted. Only the direct category is compared, so members of a category inside
    // category 7 are not included.
    if (prmUser != 0 && user.ID != prmUser && user.Category != prmUser) {
        // Skipping drops this user but lets the fetch go on, since later users may still match.
        Fetch.AcceptMode = acmSkip;
        return;
    }
    Fetch.ID = user.ID;
    SetUserID(user.ID);
}

// ---- the chat log ---------------------------------------------------------------------------

std::string TrepChats::MakeSQL() {
    // The filter text is read from the parameters each time the statement is made and is not kept
    // in a member. Its value survives for binding because FilterContains stores the finished
    // pattern in FBinds.
    std::string message;
    SetParam("MsgContain", message);
    TSQLGather gather("ChatLog");
    gather.RegisterField(TSQLName("*"));
    // The chat row refers to a session, and the join supplies "SesUser" for both the user filter
    // and the user's name in the cell.
    gather.RegisterJoin("Sessions", "SesID", "chtlSession", jtLeft);
    gather.FilterData("SesUser", prmUser);
    gather.FilterDateTime("chtlDate", prmFromDate, prmToDate);
    FilterContains(gather, gather.DBName("chtlMessage"), "MsgContain", message);
    gather.RegisterOrder("chtlDate");
    return gather.MakeSelectSQL().str();
}

void TrepChats::InitCache() {
    TvqdbaDetailReport::InitCache();
    InitCacheArrays({cciUsers});
}

void TrepChats::DoInitLayouts(TpmrGroups* AGroups) {
    TvqdbaDetailReport::DoInitLayouts(AGroups);
    CreateLayouts(AGroups, LayoutOf<TpmrTextLayout>(), {"SesUser", "chtlName", "chtlTargetName", "chtlMessage"});
    CreateLayouts(AGroups, LayoutOf<TpmrDateTimeLayout>(), {"chtlDate"});
    AGroups->CreateLayout(
        sGeneral, LayoutOf<TpmrTextLayout>(), "chtlAction",
        [this](TkvrCell* Cell) {
            // The column holds a number, so the handler turns it into text; this is why
            // "chtlAction" has no request in DoInitRequests.
            Cell->SetAsString(vqe::ChatActionStr(kvFields::ReadAsInteger(FieldOf(DetailCMD(), "chtlAction"))));
        },
        0, 0, nullptr, {}, {}, "", "");
}

void TrepChats::DoInitRequests() {
    TvqdbaDetailReport::DoInitRequests();
    RequestSesUser();
    CreateRequests({"chtlName", "chtlTargetName", "chtlMessage", "chtlDate"});
}
