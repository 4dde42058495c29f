// Workflow routes, the workflow statements over the document-type classes,
// and the seed of the workflow reports.
#include "modules/documents/vqrClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcConnections.h"

#include "platform/rtl/rtlExceptions.h"

namespace {

// The fourteen workflow columns every document-type class gives, with the
// type of a null standing in for a column no class has.
struct TvqrRoutesColumn {
    // The name is kept with its double quotes, ready to be put into a statement as it stands.
    TSQLText Name;
    TSQLText NullType;
};

// The order matters: the column list of "DwfCTE" names the union's columns by position, so each
// class's select must give its columns in this same order.
const TvqrRoutesColumn vqrRoutesColumns[] = {
    {"\"DwfGuid\"", "text"},          {"\"DwfID\"", "bigint"},
    {"\"DwfMuniment\"", "integer"},   {"\"DwfCreateDate\"", "timestamp"},
    {"\"DwfSession\"", "bigint"},     {"\"DwfDoc\"", "text"},
    {"\"DwfNote\"", "text"},          {"\"DwfMunName\"", "text"},
    {"\"DwfJournal\"", "bigint"},     {"\"DwfName\"", "text"},
    {"\"DwfDepartment\"", "integer"}, {"\"DwfDocType\"", "integer"},
    {"\"DwfDocTypeName\"", "text"},   {"\"DwfDepName\"", "text"},
};

// Declares "DwfCTE" (the fourteen columns) as the union of vUnion; without
// any class, as a select of no rows. It is not materialized: the server then
// plans it inline with the statistics of the classes' tables (a materialized
// one is estimated blind, and a list of a hundred thousand documents ran its
// stage joins as nested loops, twice as slow).
void vqrRoutesDeclareDwfCTE(TSQLGather& vGather, TSQLText vUnion) {
    TSQLText names;
    if (vUnion.empty()) {
        TSQLText nulls;
        // Builds "select cast(null as text), cast(null as bigint), ... where false". The casts
        // give the columns definite types, so that the joins and comparisons on them still resolve
        // when no class is there to supply the types.
        for (const TvqrRoutesColumn& column : vqrRoutesColumns)
            nulls += (nulls.empty() ? TSQLText() : TSQLText(", ")) + "cast(null as " + column.NullType + ")";
        vUnion = "select " + nulls + " where false";
    }
    for (const TvqrRoutesColumn& column : vqrRoutesColumns)
        names += (names.empty() ? TSQLText() : TSQLText(", ")) + column.Name;
    vGather.RegisterWithStatement("\"DwfCTE\"(" + names + ") as (\r\n" + vUnion + "\r\n)");
}

// A class's own field, with its table's name before it.
TSQLText vqrRoutesOwnField(const TSQLGather& vGather, const TWorkFlowData& vData, const std::string& vField) {
    return vGather.DBName(TSQLName(vData.DwfTable)) + "." + vGather.DBName(TSQLName(vField));
}

// "{" + ids + "}" of integer array text, or "" when vText is none: the ids are
// read as numbers, so nothing else reaches the statement.
std::string vqrRoutesIntArray(const std::string& vText) {
    // Digits gather in item until another character ends the number. "12, -3;7" gives "{12,-3,7}".
    // A minus counts only at the start of a number: in "5-3" it ends the 5 and is dropped, giving
    // "{5,3}". Passing through std::stoll also normalizes, so "007" becomes 7, and a number beyond
    // 64 bits raises.
    std::string result;
    std::string item;
    auto flush = [&] {
        if (item.empty()) return;
        result += (result.empty() ? "" : ",") + std::to_string(std::stoll(item));
        item.clear();
    };
    for (char c : vText) {
        if ((c >= '0' && c <= '9') || (c == '-' && item.empty()))
            item += c;
        else
            flush();
    }
    // A number at the very end of the text has no separator after it, so it is still waiting in
    // item.
    flush();
    return result.empty() ? std::string() : "{" + result + "}";
}

PDataString vqrRoutesParam(TManagedParams& vParams, std::string_view vName) {
    return vParams.Find(vName);
}

// An absent parameter and a stored 0 come out the same. GatherWorkflowEX relies on this: a
// "Journal" of 0 means no restriction by journal.
Int64 vqrRoutesInt(TManagedParams& vParams, std::string_view vName) {
    const PDataString value = vqrRoutesParam(vParams, vName);
    return value ? value.AsInt64() : 0;
}

bool vqrRoutesBool(TManagedParams& vParams, std::string_view vName) {
    const PDataString value = vqrRoutesParam(vParams, vName);
    return value ? value.AsBoolean() : false;
}

// An absent date reads as 0, which the callers test to leave the date filter out.
TDateTime vqrRoutesDate(TManagedParams& vParams, std::string_view vName) {
    const PDataString value = vqrRoutesParam(vParams, vName);
    return value ? value.AsDateTime() : TDateTime(0);
}

} // namespace

// ---- statements -------------------------------------------------------------------

void TvqrWorkflowStatement::BindParams(TkvcSQLCommand& vCommand) const {
    // Texts and DateTimes hold the values for the ?names that were written into the filters. The
    // command must already have this statement's SQL, and a filter added with a new ?name needs
    // its value added to one of these lists too.
    for (const auto& [name, value] : Texts)
        kvFields::WriteAsString(vCommand.Param(name), value);
    for (const auto& [name, value] : DateTimes)
        kvFields::WriteAsDateTime(vCommand.Param(name), value);
}

// Builds the statement in two layers: "DwfCTE" unites the documents of the classes, already
// narrowed by journal and date, and the outer select adds each document's stage, sign and user.
// TDctRoutes adds its filters to the returned gather by the column names joined here, so renaming
// a join's columns affects CheckUserDocs and SelectUserDocs as well.
TvqrWorkflowStatement TvqrDocTypeClassesHelper::GatherWorkflowEX(TManagedParams vParams) {
    TvqrWorkflowStatement result;
    TSQLGather& gather = result.Gather;
    gather.Create("DwfCTE");
    // The initial stage of each document type (inline, as "DwfCTE").
    gather.RegisterWithStatement("\"DtsCTE\" as (select \"DtsType\", \"DtsStage\", \"AcsName\" as "
                                 "\"DtsStageName\", \"AcsIsFinal\" as \"DtsStageIsFinal\" from \"DctStages\" "
                                 "left join \"ArcStages\" on \"AcsID\" = \"DtsStage\" where \"DtsNumber\" = 0)");
    const Int64 journal = vqrRoutesInt(vParams, "Journal");
    std::string family;
    if (journal != 0) {
        TvqrAgent* agent = vqrAgent();
        // The agent's answer is reduced to plain numbers, for example "{5,8}", and serves below as
        // the array that each class's journal field is matched against.
        family = vqrRoutesIntArray(agent != nullptr ? agent->EnumWorkflowJurnals(journal) : std::string());
        // A journal without a family (none such) is the journal alone, which
        // then matches nothing, rather than no restriction at all.
        if (family.empty()) family = "{" + std::to_string(journal) + "}";
    }
    const TDateTime fromDate = vqrRoutesDate(vParams, "FromDate");
    // The time of day is cut off, so a date of the 5th at 14:30 takes in documents from the 5th at
    // 00:00. The value is listed once, although the filter of each class with a creation date
    // refers to the same ?DwfFromDate.
    if (fromDate != 0) result.DateTimes.emplace_back("DwfFromDate", rtl::DateOf(fromDate));
    // The callback is given each class with the gather of its own select, so these filters work
    // inside the union, on the class's table, before the outer joins.
    const TSQLText classes = DocTypeClasses().GatherSQL([&](const TDocTypeClass& Class, TSQLGather& Gather) {
        const TWorkFlowData& data = Class.Data();
        // With a journal asked for, a class that has no journal field answers false: its documents
        // cannot be matched to the journal family, and there would be no field to filter on.
        if (journal != 0 && data.DwfJournalFld.empty()) return false;
        // The class's own column is named here because the common names such as "DwfCreateDate"
        // exist only outside the union. A class without a creation date field gets no date filter.
        if (fromDate != 0 && !data.DwfCreateDateFld.empty())
            Gather.FilterCustom(vqrRoutesOwnField(Gather, data, data.DwfCreateDateFld) + " >= ?DwfFromDate");
        if (!family.empty())
            Gather.FilterAny(TSQLName(vqrRoutesOwnField(Gather, data, data.DwfJournalFld)), std::string_view(family));
        return true;
    });
    vqrRoutesDeclareDwfCTE(gather, classes);
    gather.RegisterField("\"DwfCTE\".*");
    gather.RegisterField("\"DstmID\"", false, "DwfStageID");
    // A document with a current stage row shows that stage; one without shows the initial stage of
    // its type. If the type starts at stage 4 and nothing is recorded yet, "DwfStage" is 4 while
    // "DwfStageID" is null, which is how the two cases can be told apart.
    gather.RegisterField("coalesce(\"DstmStage\", \"DtsStage\")", false, "DwfStage");
    gather.RegisterField("coalesce(\"DstmStageName\", \"DtsStageName\")", false, "DwfStageName");
    gather.RegisterField("coalesce(\"DstmStageIsFinal\", \"DtsStageIsFinal\")", false, "DwfStageIsFinal");
    // For a document still at its initial stage, the creation date stands in as the date the stage
    // began.
    gather.RegisterField("coalesce(\"DstmCreateDate\", \"DwfCreateDate\")", false, "DwfStageCreateDate");
    gather.RegisterField("\"DstmSign\"", false, "DwfStageSign");
    gather.RegisterField("\"DstmSignName\"", false, "DwfStageSignName");
    gather.RegisterField("\"DstmSignColor\"", false, "DwfStageSignColor");
    gather.RegisterField("\"DstmNote\"", false, "DwfStageNote");
    gather.RegisterField("\"SesUser\"", false, "DwfUser");
    gather.RegisterField("\"SesUserName\"", false, "DwfUserName");
    // This inner join drops documents whose type has no stage numbered 0. The two joins after it
    // are left joins, so a document without a recorded stage or a matching session stays, with
    // nulls in those columns.
    gather.RegisterJoin("inner join \"DtsCTE\" on \"DtsType\" = \"DwfDocType\"");
    gather.RegisterJoin("left join \"viewMunCurrentStages\" on \"DstmMuniment\" = \"DwfMuniment\" and "
                        "\"DstmRefID\" = \"DwfID\"");
    gather.RegisterJoin("left join \"viewInSessions\" on \"SesID\" = \"DwfSession\"");
    return result;
}

// Lists the documents of the classes with their users only. Without the stage joins, documents
// whose type has no initial stage are kept too, but the gather has no "DstmStage" or "DtsStage",
// so CheckUserDocs cannot be applied to it.
TvqrWorkflowStatement TvqrDocTypeClassesHelper::GatherWFDocuments() {
    TvqrWorkflowStatement result;
    TSQLGather& gather = result.Gather;
    gather.Create("DwfCTE");
    vqrRoutesDeclareDwfCTE(gather, DocTypeClasses().GatherSQL());
    gather.RegisterField("\"DwfCTE\".*");
    gather.RegisterField("sdwf.\"SesUser\"", false, "DwfUser");
    gather.RegisterField("sdwf.\"SesUserName\"", false, "DwfUserName");
    gather.RegisterJoin("left join \"viewInSessions\" sdwf on sdwf.\"SesID\" = \"DwfSession\"");
    return result;
}

TvqrWorkflowStatement TvqrDocTypeClassesHelper::WorkflowCTE() {
    // The inner statement goes in as text and its Texts and DateTimes are not carried over. That
    // works because empty parameters add no ?name; passing a "FromDate" here would require copying
    // its value into the result.
    const TvqrWorkflowStatement inner = GatherWorkflowEX(TManagedParams());
    TvqrWorkflowStatement result;
    TSQLGather& gather = result.Gather;
    gather.Create("WkfCTE");
    gather.RegisterWithStatement("\"WkfCTE\" as (\r\n" + inner.SQL() + "\r\n)");
    // These are the fourteen columns of "DwfCTE" and the eleven that GatherWorkflowEX adds. A name
    // listed here must be one the inner statement gives, and a column added there is not seen
    // outside until it is listed.
    for (const char* name : {"DwfGuid",        "DwfJournal",       "DwfMuniment",
                             "DwfID",          "DwfName",          "DwfCreateDate",
                             "DwfSession",     "DwfDoc",           "DwfNote",
                             "DwfDepartment",  "DwfDocType",       "DwfMunName",
                             "DwfUser",        "DwfUserName",      "DwfDepName",
                             "DwfDocTypeName", "DwfStageID",       "DwfStage",
                             "DwfStageName",   "DwfStageIsFinal",  "DwfStageCreateDate",
                             "DwfStageSign",   "DwfStageSignName", "DwfStageSignColor",
                             "DwfStageNote"})
        gather.RegisterField(TSQLName(std::string(name)));
    gather.RegisterOrder(TSQLName(std::string("DwfMuniment")), false);
    gather.RegisterOrder(TSQLName(std::string("DwfID")), false);
    return result;
}

// ---- routes -----------------------------------------------------------------------

TDctRoutes::TDctRoutes(TvqeSession* vSession) : TprmObjectList<TDctRoute>(true), FSession(vSession) {}

TvqeSession* TDctRoutes::Session() const {
    // Without a session of its own the list follows the current one, asked for at each call, so it
    // may be created before there is a session.
    return FSession != nullptr ? FSession : vqeSession();
}

// Raises instead of returning nothing, so Load gets either a usable transaction or an exception.
TkvcSQLTransaction& TDctRoutes::Transaction() const {
    TvqeSession* session = Session();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) throw Exception("Cannot read the workflow routes: no connected session");
    return *transaction;
}

void TDctRoutes::Load() {
    // Clearing comes first, so a load that raises does not leave the previous routes in the list.
    // An empty list also makes CheckUserDocs let a user who is no administrator see nothing.
    Clear();
    TvqeSession* session = Session();
    const Integer user = session != nullptr ? session->UserID() : 0;
    prmDB::TRExecute(
        Transaction(),
        [&](TkvcSQLCommand& Command) {
            // The stage and sign names and flags come from the same statement:
            // a stage or sign of id 0 (none) finds no row and reads as empty.
            Command.SetSQLText(
                "select r.\"DtrID\", r.\"DtrType\", r.\"DtrUser\", r.\"DtrUsers\", r.\"DtrIsUserDocs\", "
                "r.\"DtrUseDepartment\", r.\"DtrStage\", g.\"EmgID\", a.\"DraName\", a.\"DraStage\", a.\"DraSign\", "
                "a.\"DraDscGroup\", a.\"DraActionGuid\", s.\"AcsName\", s.\"AcsIsFinal\", n.\"AcsName\", "
                "i.\"AcssName\", i.\"AcssIsDeny\", i.\"AcssIsApprove\" "
                "from \"DctRoutes\" r "
                "left join \"ElmGroups\" g on g.\"EmgID\" = r.\"DtrUsers\" and ?User = any(g.\"EmgItems\") "
                "left join \"DtrActions\" a on a.\"DraMaster\" = r.\"DtrID\" "
                "left join \"ArcStages\" s on s.\"AcsID\" = r.\"DtrStage\" "
                "left join \"ArcStages\" n on n.\"AcsID\" = a.\"DraStage\" "
                "left join \"AcsSigns\" i on i.\"AcssID\" = a.\"DraSign\" "
                "order by r.\"DtrType\", a.\"DraNumber\", r.\"DtrID\"");
            // The user is tested in the join condition and not in a where clause: routes of groups
            // without this user are still loaded, just with a null "EmgID".
            kvFields::WriteAsInteger(Command.Param("User"), user);
            for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                auto* fields = Command.Fields();
                // There is one item per pair of route and action. A route with three actions gives
                // three items sharing one DtrID, and a route without actions gives one item whose
                // action fields are empty.
                auto route = std::make_unique<TDctRoute>();
                // Fields are read by their position in the select list, partly because "AcsName"
                // occurs in it twice (13 and 15). A column inserted into the select shifts the
                // numbers after it.
                route->DtrID = kvFields::ReadAsInteger(fields->Items(0));
                route->DtrType = kvFields::ReadAsInteger(fields->Items(1));
                route->DtrUser = kvFields::ReadAsInteger(fields->Items(2));
                route->DtrUsers = kvFields::ReadAsInteger(fields->Items(3));
                route->DtrIsUserDocs = kvFields::ReadAsBoolean(fields->Items(4));
                route->DtrUseDepartment = kvFields::ReadAsBoolean(fields->Items(5));
                route->DtrStage = kvFields::ReadAsInteger(fields->Items(6));
                // "EmgID" is filled only when the route's group contains the user, so a value that
                // is not null marks the route as one the user acts on.
                route->IsUserStage = !kvFields::ReadIsNull(fields->Items(7));
                route->DraName = kvFields::ReadAsString(fields->Items(8));
                route->DraStage = kvFields::ReadAsInteger(fields->Items(9));
                route->DraSign = kvFields::ReadAsInteger(fields->Items(10));
                route->DraDscGroup = kvFields::ReadAsInteger(fields->Items(11));
                route->DraActionGuid = kvFields::ReadAsString(fields->Items(12));
                route->DtrStageName = kvFields::ReadAsString(fields->Items(13));
                route->AcsIsFinal = kvFields::ReadAsBoolean(fields->Items(14));
                route->DraStageName = kvFields::ReadAsString(fields->Items(15));
                route->DraSignName = kvFields::ReadAsString(fields->Items(16));
                route->AcssIsDeny = kvFields::ReadAsBoolean(fields->Items(17));
                route->AcssIsApprove = kvFields::ReadAsBoolean(fields->Items(18));
                Add(std::move(route));
            }
        },
        false);
}

Integer TDctRoutes::UserStages() const {
    Integer count = 0;
    Integer last = 0;
    for (Int64 i = 0; i < Count(); ++i) {
        const TDctRoute* route = Items(i);
        // The actions of a route share its DtrID, so an item with the same id as the last one
        // counted is passed over.
        if (!route->IsUserStage || route->DtrID == last) continue;
        last = route->DtrID;
        ++count;
    }
    return count;
}

// Limits the gather to documents standing at a stage where the user acts, one term per route
// joined by "or". Load must have run, since the terms come from the list. The gather must come
// from GatherWorkflowEX, whose joins supply "DstmStage", "DtsStage" and "SesUser".
void TDctRoutes::CheckUserDocs(TSQLGather& vGather) const {
    TvqeSession* session = Session();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    // An administrator gets no filter at all, whatever routes are loaded.
    if (user != nullptr && user->IsAdmin) return;
    const std::string departments = vqrRoutesIntArray(user != nullptr ? user->DepElements : std::string());
    TSQLText terms;
    Integer last = 0;
    for (Int64 i = 0; i < Count(); ++i) {
        const TDctRoute* route = Items(i);
        if (!route->IsUserStage || route->DtrID == last) continue;
        last = route->DtrID;
        // For type 3 at stage 5 with own documents only, and type 4 at stage 2, user 17 gets
        // ("DwfDocType" = 3 and stage = 5 and "SesUser" = 17) or ("DwfDocType" = 4 and stage = 2),
        // where stage is the coalesce below. The brackets keep each route's conditions to that
        // route.
        TSQLText term = prmSQL::FormatSQL("(\"DwfDocType\" = %d and coalesce(\"DstmStage\", \"DtsStage\") = %d",
                                          {route->DtrType, route->DtrStage});
        // Both flags: the user's own documents of his departments.
        if (route->DtrIsUserDocs) term += prmSQL::FormatSQL(" and \"SesUser\" = %d", {user != nullptr ? user->ID : 0});
        if (route->DtrUseDepartment && !departments.empty())
            term += " and \"DwfDepartment\" = any(" + prmSQL::SQLStr(departments) + ")";
        term += ")";
        terms += (terms.empty() ? TSQLText() : TSQLText(" or ")) + term;
    }
    // A user who acts on no route sees no workflow document.
    vGather.FilterCustom(terms.empty() ? TSQLText("1 = 0") : terms);
}

TvqrWorkflowStatement TDctRoutes::SelectUserDocs(TManagedParams vParams) const {
    // The parameters are used twice: "Journal" and "FromDate" already narrow the union here, and
    // the rest of the method filters the outer select.
    TvqrWorkflowStatement result = TvqrDocTypeClassesHelper::GatherWorkflowEX(vParams);
    TSQLGather& gather = result.Gather;
    CheckUserDocs(gather);
    gather.FilterData("DwfMuniment", vqrRoutesInt(vParams, "Muniment"));
    gather.FilterData("DwfDocType", vqrRoutesInt(vParams, "Type"));
    gather.FilterData("SesUser", vqrRoutesInt(vParams, "User"));
    // Compares the same expression that is shown as "DwfStage", so documents still at their type's
    // initial stage are found by that stage too.
    gather.FilterData("coalesce(\"DstmStage\", \"DtsStage\")", vqrRoutesInt(vParams, "Stage"));
    if (vqrRoutesBool(vParams, "NoFinalStages"))
        gather.FilterCustom("\"DstmStageIsFinal\" is null or \"DstmStageIsFinal\" = False");
    if (vqrRoutesBool(vParams, "OnlyFinalStages")) {
        // Finished documents are listed newest first; otherwise the order is by kind and id.
        gather.FilterCustom("coalesce(\"DstmStageIsFinal\", \"DtsStageIsFinal\") = True");
        gather.OrderBy = "\"DwfCreateDate\" desc";
    } else {
        gather.RegisterOrder("DwfMuniment", false);
        gather.RegisterOrder("DwfID", false);
    }
    TDateTime fromDate = vqrRoutesDate(vParams, "FromDate");
    TDateTime toDate = vqrRoutesDate(vParams, "ToDate");
    // Both bounds become the present moment and are widened below to the whole day: at 14:30 the
    // range runs from 00:00 to the end of today. This replaces "FromDate" and "ToDate" for the
    // stage date only, as the union has been built already.
    if (vqrRoutesBool(vParams, "TodayStages")) fromDate = toDate = rtl::Now();
    const TSQLText stageDate = "coalesce(\"DstmCreateDate\", \"DwfCreateDate\")";
    if (fromDate != 0) {
        result.DateTimes.emplace_back("StageFromDate", rtl::DateOf(fromDate));
        gather.FilterCustom(stageDate + " >= ?StageFromDate");
    }
    if (toDate != 0) {
        // The end of the day is used so that stages begun at any hour of the last day still pass
        // the "<=" comparison.
        result.DateTimes.emplace_back("StageToDate", rtl::EndOfTheDay(toDate));
        gather.FilterCustom(stageDate + " <= ?StageToDate");
    }
    const std::string findText =
        vqrRoutesParam(vParams, "FindText") ? vqrRoutesParam(vParams, "FindText").AsString() : "";
    if (!findText.empty()) {
        std::string pattern = "%";
        for (char c : findText) {
            // The backslash is the escape character of "like", so it is doubled to be matched as
            // itself: a\b becomes the pattern %a\\b%.
            if (c == '\\') pattern += '\\';
            pattern += c;
        }
        pattern += '%';
        // The search text reaches the server only as a bound value, never as part of the
        // statement's text.
        result.Texts.emplace_back("FindText", pattern);
        gather.FilterCustom(TSQLGather::LikeConcat({"cast(\"DwfID\" as text)", "\"DwfName\"", "\"DwfDoc\"",
                                                    "\"DwfNote\"", "\"DstmNote\""}) +
                            " like ?FindText");
    }
    return result;
}

TvqrWorkflowStatement TDctRoutes::SelectDocLinks(Int64 vJur) const {
    TManagedParams params;
    // The journal goes through the same parameter GatherWorkflowEX reads, so the result covers the
    // journal's whole family. With a vJur of 0 no journal filter is added and only the user's
    // routes limit the documents.
    params.Force("Journal").SetAsInt64(vJur);
    TvqrWorkflowStatement result = TvqrDocTypeClassesHelper::GatherWorkflowEX(params);
    CheckUserDocs(result.Gather);
    return result;
}

// ---- the workflow reports' seed ---------------------------------------------------

void TdwfFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    // The inherited filter ids come first and the workflow ones are added after them.
    TvqReportSeed::DoEnumFilterIDs(vList);
    for (Integer id : vqrClasses::WorkflowReportFilterIDs)
        vList.Add(id);
}
