// The documents tree, its attachments and the documents statistics (part of
// the unit vqrReports).
#include "modules/documents/vqrReports.h"

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrUtils.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"

#include <algorithm>

namespace {

const TpmrReportTable repDocumentsTable("TrepDocuments", &TpmrCustomReport::Table);
const TpmrReportTable repDocAttachmentsTable("TrepDocAttachments", &TpmrCustomReport::Table);
const TpmrReportTable repStatisticsTable("TrepStatistics", &TpmrCustomReport::Table);

constexpr const char* sDocumentsGroup = "Documents";
constexpr const char* sAttachmentsGroup = "Attachments";

template <typename T> TkvrLayoutClass DocLayoutOf() {
    return kvrClasses::LayoutClassOf<T>();
}

// The layouts of one class in a group, titled by their names' translation.
void DocLayouts(TpmrGroups* vGroups, const char* vGroup, const TkvrLayoutClass& vClass,
                std::initializer_list<const char*> vNames) {
    for (const char* name : vNames)
        vGroups->CreateLayout(vGroup, vClass, name, nullptr, 0, 0, nullptr, {}, {}, "", "");
}

// Whether a descriptor applies to the family.
bool DocHasKind(const TvqeDscItem& vItem, const std::string& vKind) {
    return std::find(vItem.DscGuids.begin(), vItem.DscGuids.end(), vKind) != vItem.DscGuids.end();
}

// Yields digits and at most a minus sign, so the result can stand in statement text without
// quoting.
std::string DocNumber(Int64 vValue) {
    return std::to_string(vValue);
}

} // namespace

// ---- requests ------------------------------------------------------------------------------

void TDocNameRequest::DoCellRequested(TkvrCell* Cell) {
    // The base fills the text first, then the icon is set. DocCount has rows only for parents, so
    // a nonzero "DoccCount" tells a document with sub-documents from a single one.
    TvqDBRequest::DoCellRequested(Cell);
    const auto* report = dynamic_cast<const TrepDocuments*>(Report());
    auto* cell = dynamic_cast<TpmrTextReportCell*>(Cell);
    if (report == nullptr || cell == nullptr || !report->prmShowIcon) return;
    const bool isBook = kvFields::ReadAsInt64(ReadField("DoccCount")) != 0;
    TprmAppResources* resources = prmEngines::AppRes();
    cell->SetImageIndex(resources != nullptr ? resources->FindIconIndex(isBook ? "Book" : "Element", {}) : -1);
}

// Keeps the address of the map, not a copy: the map must outlive the request, and names loaded
// into it later are still found.
TvqrCacheNameRequest::TvqrCacheNameRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD,
                                           const std::map<Int64, std::string>* AMap)
    : TvqDBRequest(AReport, AName, ACMD, AName), FMap(AMap) {}

// An id the map does not know gives an empty text, not the bare number. A cache that was not
// loaded therefore shows as blank cells.
std::string TvqrCacheNameRequest::GetAsString() {
    const TkvcField* field = ReadField(ReadName());
    if (field == nullptr || field->GetIsNull() || FMap == nullptr) return {};
    const auto found = FMap->find(kvFields::ReadAsInt64(field));
    return found != FMap->end() ? found->second : std::string();
}

TvqrNullableRequest::TvqrNullableRequest(TpmrCustomReport* AReport, const std::string& AName, TkvcSQLCommand* ACMD)
    : TvqDBRequest(AReport, AName, ACMD) {}

// The base fills the cell first; marking it null afterwards replaces the value it wrote for a
// missing or null field.
void TvqrNullableRequest::DoCellRequested(TkvrCell* Cell) {
    TvqDBRequest::DoCellRequested(Cell);
    const TkvcField* field = ReadField(ReadName());
    if (Cell != nullptr && (field == nullptr || field->GetIsNull())) Cell->SetIsNull(true);
}

// ---- the documents tree ------------------------------------------------------------------------

void TrepDocuments::DoGatherReportParams() {
    TvqrDetailReport::DoGatherReportParams();
    SetParam("ShowIcon", prmShowIcon, false);
    SetParam("AttText", prmAttText);
    // Converted right after it is read, so every later test and bind sees the query form that
    // to_tsquery takes. An entry that converts to nothing counts as no condition.
    prmAttText = vqrUtils::to_tsQuery(prmAttText);
    SetParam("AttName", prmAttName);
    SetParam("AttNumber", prmAttNumber);
    SetParam("AttNote", prmAttNote);
    SetParam("AttDate", prmAttDate);
}

// These caches feed the name requests made in DoInitRequests. A column of ids added there needs
// its cache loaded here as well.
void TrepDocuments::InitCache() {
    TvqrDetailReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments, cciDepartments});
    InitCacheArrays(TvqrCacheItems{cciDocTypes});
}

// The binds are cleared before MakeSQL because composing the statement is what fills them;
// clearing later would leave its parameters without values.
void TrepDocuments::Start() {
    TvqrDetailReport::Start();
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

// Turns the entered list into array text, or into an empty text when no number is given. "{1,
// 2,3}" loses its braces and blanks and gives {1,2,3}. A comma at the very start or end is
// tolerated, but "1,,2" is refused. Since the result goes into a filter as one piece, anything
// other than digits, a leading minus, commas and blanks makes the whole list fail.
std::string TrepDocuments::MunimentsArray() const {
    std::string result;
    std::string item;
    bool bad = false;
    const auto flush = [&](bool vEnd) {
        if (item.empty() || item == "-") {
            // An empty piece between two commas is no number; blanks and the
            // braces of array text around the list are allowed.
            bad = bad || item == "-" || (!vEnd && !result.empty());
            item.clear();
            return;
        }
        // A comma is written only when something is already there, so the result never starts with
        // one.
        result += (result.empty() ? "" : ",") + item;
        item.clear();
    };
    std::string text = prmMuniments;
    // Trimmed before the braces are looked for, so blanks around them do not hide them.
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            item += c;
        else if (c == '-' && item.empty())
            item += c;
        else if (c == ',')
            flush(false);
        else if (c != ' ')
            bad = true;
        // Ten characters, with the sign counted, is the longest piece accepted.
        if (item.size() > 10) bad = true;
    }
    flush(true);
    // Thrown only after the whole text has been read, and shows the list as the user entered it.
    if (bad)
        throw Exception("Cannot run the report: the document kinds \"" + prmMuniments +
                        "\" are not a list of whole numbers");
    return result.empty() ? std::string() : "{" + result + "}";
}

// Starts with the document itself and adds the children of the rows found so far, level by level:
// for 7 with child 8, whose child is 9, the rows are 7, 8 and 9. "union all" drops no repeats, so
// the parent links must not form a loop.
std::string TrepDocuments::DocSubtreeCTE(Int64 vID) {
    return "\"DocTree\"(\"ID\", \"Parent\") as (select \"DocID\", \"DocParent\" from \"Documents\" where \"DocID\" = " +
           DocNumber(vID) +
           " union all select d.\"DocID\", d.\"DocParent\" from \"Documents\" d inner join \"DocTree\" t on "
           "d.\"DocParent\" = t.\"ID\")";
}

// Adds the conditions shared by the documents tree and the statistics. The tree passes false for
// vUseDocID, because its own "DocTree" already starts at the wanted document; the statistics pass
// true and have the subtree declared here under that same name.
void TrepDocuments::ApplyParams(TSQLGather& vGather, bool vUseDocID) {
    if (vUseDocID && prmDocID != 0) {
        // A book stands for itself and everything below it, so it needs the subtree; a single
        // document needs only a comparison.
        if (prmDocIsBook) {
            vGather.RegisterWithStatement(TSQLText::Trusted(DocSubtreeCTE(prmDocID)), true);
            vGather.RegisterJoin("inner join \"DocTree\" on \"ID\" = \"DocID\"");
        } else {
            vGather.FilterCustom(TSQLText::Trusted("\"DocID\" = " + DocNumber(prmDocID)));
        }
    }
    vGather.FilterData("SesUser", prmUser);
    vGather.FilterAny("DocID", std::string_view(prmDscDocFilter));
    vGather.FilterData("DocType", prmType);
    vGather.FilterData("DocDepartment", prmDepartment);
    FilterContains(vGather, "\"DocCode\"", "DocCode", prmDocCode);
    FilterContains(vGather, "\"DocName\"", "DocName", prmDocName);
    // The distinct list holds each document once, so one with three matching files still gives a
    // single row after the join.
    if (!prmAttText.empty()) {
        vGather.RegisterWithStatement("\"AttDocCTE\"(\"AdcDocument\") as (select distinct \"AttRefID\" from "
                                      "\"Attachments\" where \"AttGuid\" = 'Documents' and \"AttData\" @@ "
                                      "to_tsquery('english', ?AttText))");
        vGather.RegisterJoin("inner join \"AttDocCTE\" on \"AdcDocument\" = \"DocID\"");
        BindText("AttText", prmAttText);
    }
    // A list that cannot be read throws here, before any statement has been run.
    vGather.FilterAny("DocMuniment", std::string_view(MunimentsArray()));
    if (TvqrAgent* agent = vqrAgent()) {
        agent->AppendDocLevels(vGather);
        agent->FilterDepartments(vGather, std::string("DocDepartment"));
    }
}

// Builds the tree from one document, or from all documents without a parent when no id is given; a
// null parent and a parent of 0 both count as none. The conditions are applied to the finished
// tree, so a document can appear although its parent was filtered out.
std::string TrepDocuments::MakeSQL() {
    const std::string anchor =
        prmDocID != 0 ? "aa.\"DocID\" = " + DocNumber(prmDocID) : std::string("coalesce(aa.\"DocParent\", 0) = 0");
    // The tree takes the document id: no later condition filters on it again.
    prmDocID = 0;
    TSQLGather gather(std::string("DocTree"));
    // Each step puts the parent's name in front of the parent's path and appends the code to the
    // code path. For A with code 1, its child B with code 2 and B's child C with code 3, C gets
    // the code path 1.2.3 and a path beginning with B – A. A starting document that has a parent
    // takes that parent's name from the join with bb, but its code path begins with its own code.
    gather.RegisterWithStatement(
        TSQLText::Trusted(
            "\"DocTree\"(\"ID\", \"Name\", \"Parent\", \"ParentName\", \"Path\", \"CodePath\") as (select "
            "aa.\"DocID\", aa.\"DocName\", aa.\"DocParent\", bb.\"DocName\", cast(coalesce(bb.\"DocName\", '') as "
            "text), cast(aa.\"DocCode\" as text) from \"Documents\" aa left join \"Documents\" bb on bb.\"DocID\" = "
            "aa.\"DocParent\" where " +
            anchor +
            " union all select d.\"DocID\", d.\"DocName\", d.\"DocParent\", t.\"Name\", t.\"Name\" || ' – ' || "
            "t.\"Path\", t.\"CodePath\" || '.' || d.\"DocCode\" from \"Documents\" d inner join \"DocTree\" t on "
            "d.\"DocParent\" = t.\"ID\")"),
        true);
    // Counts direct children only, and only parents have a row.
    gather.RegisterWithStatement("\"DocCount\"(\"DoccID\", \"DoccCount\") as (select \"DocParent\", count(*) from "
                                 "\"Documents\" group by \"DocParent\")");
    gather.RegisterField(std::vector<TSQLName>{"DocID", "SesUser", "DocMuniment", "DocExt", "DocType", "DocDepartment",
                                               "DocTemplateName", "DocName", "DocCode", "DocCreateDate", "ParentName",
                                               "Path", "CodePath", "DoccCount"});
    // The order of these joins matters: "DocSession" comes from "Documents" and "SesUser" from
    // "Sessions", so each table has to be joined before the one that refers to it.
    gather.RegisterJoin("Documents", "DocID", "ID", jtLeft);
    gather.RegisterJoin("DocCount", "DoccID", "ID", jtLeft);
    gather.RegisterJoin("Sessions", "SesID", "DocSession", jtLeft);
    gather.RegisterJoin("Users", "ElmID", "SesUser", jtLeft);
    ApplyParams(gather, false);
    // Joined only when the design shows the cell, which spares other designs the grouping over all
    // values. The texts of one document version are put together as name=value pairs parted by
    // semicolons, and the join on the version keeps values of other versions out.
    if (DesignShows("DccValue")) {
        gather.RegisterWithStatement("\"DscCTE\"(\"DccID\", \"DccVersion\", \"DccValue\") as (select \"DscdID\", "
                                     "\"DscdVersion\", string_agg(\"DscdDscName\" || '=' || \"DscdText\", ';') from "
                                     "\"viewDscData\" where \"DscdGuid\" = 'Documents' and \"DscdText\" is not null "
                                     "group by \"DscdID\", \"DscdVersion\")");
        gather.RegisterJoin("left join \"DscCTE\" on \"DccID\" = \"DocID\" and \"DccVersion\" = \"DocVersion\"");
        gather.RegisterField("DccValue");
    }
    // Also built on demand only. A file without a caption is listed by its name.
    if (DesignShows("DttValue")) {
        // The files of documents only: other records' files of the same number stay out.
        gather.RegisterWithStatement("\"AttCTE\"(\"DttID\", \"DttValue\") as (select \"AttRefID\", "
                                     "string_agg(coalesce(\"AttCaption\", \"AttName\"), ' – ') from \"Attachments\" "
                                     "where \"AttGuid\" = 'Documents' group by \"AttRefID\")");
        gather.RegisterJoin("left join \"AttCTE\" on \"DttID\" = \"DocID\"");
        gather.RegisterField("DttValue");
    }
    // Each descriptor in the design gets a join and a column of its own, so several of them stand
    // side by side in one row per document.
    TvqeDescriptorsList& descriptors = DscList();
    for (Integer i = 0; i < descriptors.Count(); ++i) {
        const TvqeDscItem& item = descriptors.Items(i);
        if (!DocHasKind(item, vqrClasses::DscArchivesGuid) ||
            !DesignShowsDescriptor(item.DscID, vqrClasses::DscArchivesGuid))
            continue;
        // The quoted-in-SQL form and the plain form used by DescriptorRequest come from the same
        // function, id and family. Changing one without the other would leave the cells empty.
        const std::string alias = vqeClasses::DscField(item.DscID, vqrClasses::DscArchivesGuid, true);
        gather.RegisterField(TSQLText::Trusted(alias + ".\"DscdText\" as " + alias), {});
        // The conditions stand in the join and not in the where part, so a document without this
        // value stays in the report with an empty cell.
        gather.RegisterJoin(TSQLText::Trusted(
            "left join \"viewDscData\" " + alias + " on " + alias + ".\"DscdGuid\" = 'Documents' and " + alias +
            ".\"DscdID\" = \"DocID\" and " + alias + ".\"DscdVersion\" = \"DocVersion\" and " + alias +
            ".\"DscdDescriptor\" = " + DocNumber(item.DscID)));
    }
    // A code path is the beginning of the paths below it, so sorting by it puts a parent ahead of
    // its descendants. The codes are compared as text, not as numbers.
    gather.RegisterOrder(TSQLName(std::string("CodePath")));
    // Called after the order by code path is registered, so an order added by a derived report
    // sorts only within a document.
    DoGatherSQL(gather);
    return gather.MakeSelectSQL().str();
}

// At the end of the data DetailNext has already marked the fetch, and no field may be read any
// more.
void TrepDocuments::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    Fetch.ID = kvFields::ReadAsInt64(DetailField("DocID"));
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(DetailField("DocMuniment")), 0, 0, 0, clNone, clNone,
                            false);
}

void TrepDocuments::DoInitLayouts(TpmrGroups* AGroups) {
    TvqrDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Document ids are 64-bit: an integer cell would cut them.
    AGroups->CreateLayout(sDocumentsGroup, DocLayoutOf<TpmrTextLayout>(), "DocID", nullptr, 0, 0, nullptr, {}, {},
                          "evntShowDocProps", "");
    // The names are the link between layouts, requests and result fields. A new column needs its
    // layout here, a request in DoInitRequests and a field in MakeSQL.
    DocLayouts(AGroups, sDocumentsGroup, DocLayoutOf<TpmrTextLayout>(),
               {"DocName", "DocCode", "DocMuniment", "SesUser", "DocType", "DocDepartment", "DocTemplateName"});
    DocLayouts(AGroups, sDocumentsGroup, DocLayoutOf<TpmrDateTimeLayout>(), {"DocCreateDate"});
    RegisterDescLayouts(AGroups, sDocumentsGroup, vqrClasses::DscArchivesGuid, 0);
    DocLayouts(AGroups, sDocumentsGroup, DocLayoutOf<TpmrTextLayout>(), {"DccValue", "DttValue", "ParentName", "Path"});
    // With "ShowIcon" the name cells carry the index of their icon in the
    // application's 16-pixel list (TDocNameRequest); the engine's layouts take
    // only image lists that are framework objects, which that list is not.
}

void TrepDocuments::DoInitRequests() {
    TvqrDetailReport::DoInitRequests();
    for (const char* name :
         {"DocID", "DocCode", "DocTemplateName", "DocCreateDate", "DccValue", "DttValue", "ParentName", "Path"})
        TvqDBRequest::Create(this, name, DetailCMD());
    // These columns hold ids or need an icon, so they get requests of their own in place of the
    // plain field request.
    AddRequest<TDocNameRequest>("DocName", DetailCMD());
    AddRequest<TvqrCacheNameRequest>("DocMuniment", DetailCMD(), &MunimentsArr());
    // Users, document types and departments are looked up in one common map, which InitCache
    // fills.
    for (const char* name : {"SesUser", "DocType", "DocDepartment"})
        AddRequest<TvqrCacheNameRequest>(name, DetailCMD(), &ElementsCache());
}

TOnRequest TrepDocuments::RequestDescriptor() {
    return DescriptorRequest(vqrClasses::DscArchivesGuid);
}

// ---- the documents' attachments -------------------------------------------------------------

void TrepDocAttachments::DoGatherReportParams() {
    // The tree's version must run first: it reads the search text and converts it, and the
    // converted text is what is taken over below.
    TrepDocuments::DoGatherReportParams();
    // The query finds attachments, not documents.
    prmText = prmAttText;
    // Emptied so that ApplyParams does not also pick documents by it. DoGatherSQL applies the text
    // to the single attachment instead, so other files of a matching document stay out.
    prmAttText.clear();
}

// Extends the tree's statement through the hook MakeSQL calls near its end. The values bound here
// are still in time, because ExecuteDetail binds only after MakeSQL has returned.
void TrepDocAttachments::DoGatherSQL(TSQLGather& vGather) {
    TrepDocuments::DoGatherSQL(vGather);
    vGather.RegisterField(std::vector<TSQLName>{"AttID", "AttName", "AttCaption", "AttSize", "AttExtension",
                                                "AttNumber", "AttDate", "AttNote"});
    // The inner join drops documents without files and repeats a document's row for each of its
    // files.
    vGather.RegisterJoin("inner join \"Attachments\" on \"AttRefID\" = \"ID\" and \"AttGuid\" = 'Documents'");
    if (!prmText.empty()) {
        vGather.FilterCustom("\"AttData\" @@ to_tsquery('english', ?Text)");
        BindText("Text", prmText);
    }
    // Searches the caption, or the name where there is no caption.
    FilterContains(vGather, "coalesce(\"AttCaption\", \"AttName\")", "AttName", prmAttName);
    // Compared as text, so 12 also finds the number 3124.
    FilterContains(vGather, "cast(\"AttNumber\" as text)", "AttNumber", prmAttNumber);
    FilterContains(vGather, "\"AttNote\"", "AttNote", prmAttNote);
    // A date of 0 means no condition. Both sides are cut to the day, so a file dated at any hour
    // of that day is found.
    if (prmAttDate != 0) {
        vGather.FilterCustom("cast(\"AttDate\" as date) = cast(?AttDate as date)");
        BindDate("AttDate", rtl::DateOf(prmAttDate));
    }
    // Keeps the files of one document in a steady order after the code path.
    vGather.RegisterOrder(TSQLName(std::string("AttID")));
}

// The base moves to the next row and fills it for the document; the data is then filled again with
// the attachment's number. At the end of the data, or without row data, there is nothing to add.
void TrepDocAttachments::DetailFetch(TkvrFetch& Fetch) {
    TrepDocuments::DetailFetch(Fetch);
    if (!Fetch.Accepted() || Fetch.Data == nullptr) return;
    const Int64 attachment = kvFields::ReadAsInt64(DetailField("AttID"));
    // The row's number holds 32 bits; the attachment's full id goes beside it.
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(DetailField("DocMuniment")), 0, 0,
                            attachment > 0 && attachment <= 2147483647 ? static_cast<Integer>(attachment) : 0, clNone,
                            clNone, false);
    Fetch.Data->Add("AttID", attachment);
}

// Opens the attachment of the row clicked, taking the row from the cell when none is given. Rows
// without an "AttID", such as those not filled by DetailFetch, do nothing. A handler in
// OpenAttachment replaces the standard editor.
void TrepDocAttachments::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    if (Row == nullptr && Cell != nullptr) Row = Cell->Row();
    if (Row == nullptr || Row->JData() == nullptr) return;
    const TDON_Value* value = Row->JData()->FindItem("AttID");
    const Int64 attachment = value != nullptr ? value->GetAsInt64() : 0;
    if (attachment == 0) return;
    if (OpenAttachment)
        (void)OpenAttachment(attachment, true);
    else
        (void)vqrUtils::EditAttachment(attachment, true);
}

void TrepDocAttachments::DoInitLayouts(TpmrGroups* AGroups) {
    // The tree's layouts stay available, so a design can mix document and attachment columns.
    TrepDocuments::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    DocLayouts(AGroups, sAttachmentsGroup, DocLayoutOf<TpmrTextLayout>(),
               {"AttID", "AttName", "AttCaption", "AttNumber", "AttNote"});
    DocLayouts(AGroups, sAttachmentsGroup, DocLayoutOf<TpmrDateTimeLayout>(), {"AttDate"});
    DocLayouts(AGroups, sAttachmentsGroup, DocLayoutOf<TpmrTextLayout>(), {"AttExtension"});
    DocLayouts(AGroups, sAttachmentsGroup, DocLayoutOf<TpmrIntegerLayout>(), {"AttSize"});
}

void TrepDocAttachments::DoInitRequests() {
    TrepDocuments::DoInitRequests();
    for (const char* name :
         {"AttID", "AttName", "AttCaption", "AttNumber", "AttNote", "AttDate", "AttExtension", "AttSize"})
        TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- statistics ----------------------------------------------------------------------------

void TrepStatistics::InitCache() {
    // Works out from the design what the statistics are grouped by, and so has to run before
    // MakeSQL, which reads FFilters. The list is emptied first, so a second run does not keep
    // groupings of an earlier design.
    TvqrDetailReport::InitCache();
    FFilters.clear();
    TkvrLayoutList layouts;
    if (Sections() != nullptr) Sections()->EnumLayouts(layouts);
    const auto take = [&](Integer vNumber) {
        // Each grouping is taken once, in the order the design first shows it.
        if (std::find(FFilters.begin(), FFilters.end(), vNumber) == FFilters.end()) FFilters.push_back(vNumber);
    };
    for (Integer i = 0; i < layouts.Count(); ++i) {
        const TkvrLayout* layout = layouts.Items(i);
        const std::string name = layout->Name();
        if (layout->Guid() == vqrClasses::DscArchivesGuid) {
            // Descriptors share the list with the fixed groupings 1 to 5. Adding 6 keeps them
            // apart: ids start at 1, so the lowest number is 7, and descriptor 4 becomes 10.
            if (layout->Number() > 0) take(layout->Number() + 6);
        } else if (rtl::SameText(name, "ElmName")) {
            take(1);
        } else if (rtl::SameText(name, "DocMuniment")) {
            take(2);
        } else if (rtl::SameText(name, "DocCreateDate")) {
            take(3);
        } else if (rtl::SameText(name, "DocType")) {
            // Both names lead to the same grouping, since MakeSQL always groups by id and name
            // together.
            take(4);
        } else if (rtl::SameText(name, "DocID") || rtl::SameText(name, "DocName")) {
            take(5);
        }
    }
    const auto uses = [&](Integer vNumber) {
        return std::find(FFilters.begin(), FFilters.end(), vNumber) != FFilters.end();
    };
    // Only the names that a grouping will show are loaded.
    if (uses(1)) TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers});
    if (uses(2)) TvqeReport::InitCacheArrays(TvqeCacheItems{cciMuniments});
    if (uses(4)) InitCacheArrays(TvqrCacheItems{cciDocTypes});
}

// Selects from "Documents" directly instead of the tree, one row per combination of the groupings.
// With no grouping in the design the counts cover all documents that pass the conditions.
std::string TrepStatistics::MakeSQL() {
    TSQLGather gather(std::string("Documents"));
    for (const Integer grouping : FFilters) {
        switch (grouping) {
        case 1:
            gather.RegisterFieldGroupBy(TSQLName(std::string("SesUser")), true);
            break;
        case 2:
            gather.RegisterFieldGroupBy(TSQLName(std::string("DocMuniment")), true);
            break;
        case 3:
            gather.RegisterFieldGroupBy(TSQLName(std::string("DocCreateDate")), true);
            break;
        case 4:
            gather.RegisterFieldGroupBy(TSQLName(std::string("DocType")), true);
            break;
        case 5:
            gather.RegisterFieldGroupBy(std::vector<TSQLName>{std::string("DocID"), std::string("DocName")}, true);
            break;
        default: {
            // Takes back the 6 added in InitCache: 10 is descriptor 4 again.
            const Integer descriptor = grouping - 6;
            const std::string alias = vqeClasses::DscField(descriptor, vqrClasses::DscArchivesGuid, true);
            // Grouped by the value's text, and named in the plain form under which
            // DescriptorRequest looks for the field.
            gather.RegisterFieldGroupBy(TSQLName(TSQLText::Trusted(alias + ".\"DscdText\"")), true,
                                        TSQLName(vqeClasses::DscField(descriptor, vqrClasses::DscArchivesGuid, false)));
            // The left join keeps documents without a value; they form a group of their own.
            gather.RegisterJoin(TSQLText::Trusted(
                "left join \"viewDscData\" " + alias + " on " + alias + ".\"DscdGuid\" = 'Documents' and " + alias +
                ".\"DscdID\" = \"DocID\" and " + alias + ".\"DscdVersion\" = \"DocVersion\" and " + alias +
                ".\"DscdDescriptor\" = " + DocNumber(descriptor)));
        }
        }
    }
    // The conditions first: a book's tree, declared there, also bounds the attachments counted.
    ApplyParams(gather, true);
    // Counts documents, not files: "AttCTE" is grouped by document, so joining it adds at most one
    // row to each and does not raise the count.
    gather.RegisterField(TSQLName("count(*)"), false, "Count");
    // The sums take the columns over all files and name them "AttCount" and "AttSize". The columns
    // of those names inside "AttCTE" cover only the files whose "AttType" is 1.
    gather.RegisterAggregate("sum", "AllCount", "AttCount");
    gather.RegisterAggregate("sum", "AllSize", "AttSize");
    std::string bound;
    std::string tree;
    // For the single document 7 the files are limited by "AttRefID" = 7; for a book they are
    // joined to its tree. Without an id the files of all documents are grouped.
    if (prmDocID != 0) {
        if (prmDocIsBook)
            tree = " inner join \"DocTree\" on \"ID\" = \"AttRefID\"";
        else
            bound = " and \"AttRefID\" = " + DocNumber(prmDocID);
    }
    gather.RegisterWithStatement(TSQLText::Trusted(
        "\"AttCTE\" as (select \"AttRefID\", count(*) as \"AllCount\", sum(\"AttSize\") as \"AllSize\", "
        "count(*) filter (where \"AttType\" = 0) as \"DocCount\", sum(\"AttSize\") filter (where \"AttType\" = 0) as "
        "\"DocSize\", count(*) filter (where \"AttType\" = 1) as \"AttCount\", sum(\"AttSize\") filter (where "
        "\"AttType\" = 1) as \"AttSize\" from \"Attachments\"" +
        tree + " where \"AttGuid\" = 'Documents'" + bound + " group by \"AttRefID\")"));
    gather.RegisterJoin("left join \"AttCTE\" on \"AttCTE\".\"AttRefID\" = \"DocID\"");
    // Sessions come before users here too, since the user's id is a field of the session.
    gather.RegisterJoin("Sessions", "SesID", "DocSession", jtLeft);
    gather.RegisterJoin("Users", "ElmID", "SesUser", jtLeft);
    return gather.MakeSelectSQL().str();
}

// A row stands for a group and not for one document, so it gets no id and no row data.
void TrepStatistics::DetailFetch(TkvrFetch& Fetch) {
    (void)DetailNext(Fetch);
}

void TrepStatistics::DoInitLayouts(TpmrGroups* AGroups) {
    // Its own layouts only, not the tree's.
    TvqrDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    DocLayouts(AGroups, "Filter", DocLayoutOf<TpmrTextLayout>(),
               {"ElmName", "DocID", "DocName", "DocMuniment", "DocType"});
    DocLayouts(AGroups, "Filter", DocLayoutOf<TpmrDateTimeLayout>(), {"DocCreateDate"});
    RegisterDescLayouts(AGroups, "Filter", vqrClasses::DscArchivesGuid, 0);
    DocLayouts(AGroups, "General", DocLayoutOf<TpmrIntegerLayout>(), {"Count", "AttCount", "AttSize"});
}

void TrepStatistics::DoInitRequests() {
    TvqrDetailReport::DoInitRequests();
    // Only the columns of groupings in use are in the result, but the requests are made for every
    // layout the design could hold.
    for (const char* name : {"Count", "DocID", "DocName", "DocCreateDate"})
        TvqDBRequest::Create(this, name, DetailCMD());
    // A group whose documents have no files shows no counts rather than 0.
    for (const char* name : {"AttCount", "AttSize"})
        AddRequest<TvqrNullableRequest>(name, DetailCMD());
    // The user's cell shows his name.
    TvqrCacheNameRequest* user = AddRequest<TvqrCacheNameRequest>("ElmName", DetailCMD(), &ElementsCache());
    // The request was made to read a field of its own name, and the result has no "ElmName". Both
    // fields are turned to the user's id, which is then looked up in the map.
    user->FieldName = "SesUser";
    user->DataFld = "SesUser";
    AddRequest<TvqrCacheNameRequest>("SesUser", DetailCMD(), &ElementsCache());
    AddRequest<TvqrCacheNameRequest>("DocType", DetailCMD(), &ElementsCache());
    AddRequest<TvqrCacheNameRequest>("DocMuniment", DetailCMD(), &MunimentsArr());
}
