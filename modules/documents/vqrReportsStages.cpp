// The workflow stage reports (part of the unit vqrReports): the workflow
// documents with their current stage, and the history of their stage items.
#include "modules/documents/vqrReports.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"

#include <algorithm>

namespace {

// The four names match what the classes' ClassName() returns, and each entry points straight at
// the table of TpmrCustomReport, even where the class itself derives from another report here.
const TpmrReportTable dwfDetailReportTable("TdwfDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable repMunStagesTable("TrepMunStages", &TpmrCustomReport::Table);
const TpmrReportTable repStageItemsTable("TrepStageItems", &TpmrCustomReport::Table);
const TpmrReportTable repUserStageItemsTable("TrepUserStageItems", &TpmrCustomReport::Table);

// Fixed cells, the cells of a single report and the descriptor cells all go into this one layout
// group.
constexpr const char* sWorkFlowGroup = "WorkFlow";

// The workflow documents' fields every stage report shows.
const std::vector<std::string> sDwfTexts{"DwfName", "DwfDoc", "DwfNote", "DwfMunName", "DwfUserName", "DwfDocTypeName"};

} // namespace

// ---- the base -------------------------------------------------------------------------------

void TdwfDetailReport::DoGatherReportParams() {
    TvqrDetailReport::DoGatherReportParams();
    SetParam("HideFinished", prmHideFinished, false);
}

// The text kept here is read by ApplyDwfFilters while MakeSQL builds the statement, so this has to
// run before Start; a later change would not reach the rows.
void TdwfDetailReport::DoInitDscFilters(TvqeDescriptorsList& vDscList, const TvqlDSCDataList& vDscFilters) {
    TvqrDetailReport::DoInitDscFilters(vDscList, vDscFilters);
    // The values of stage items only, kept under "DocStageItems" by the item's id.
    prmDscDwfFilter = EnumDscIDs(vDscFilters, {vqrClasses::DscWorkflowGuid}, 0, false, "DocStageItems");
    if (Params() != nullptr) Params()->GetParam("DscDwfFilter")->SetAsString(prmDscDwfFilter);
}

TOnRequest TdwfDetailReport::RequestDescriptor() {
    return DescriptorRequest(vqrClasses::DscWorkflowGuid);
}

// MakeSQL binds values while it builds the text, so the old binds are cleared before it and not
// after; clearing later would leave the new statement's parameters without values.
void TdwfDetailReport::Start() {
    TvqrDetailReport::Start();
    ClearBinds();
    ExecuteDetail(MakeSQL());
}

// Adds one column and one join per descriptor that both belongs to the workflow and is shown by
// the design. The alias names the joined view and the resulting column alike, which keeps several
// joins of the same view apart. For DscID 7 the join asks for "DscdDescriptor" = 7 on the item in
// vItemColumn.
void TdwfDetailReport::GatherDwfDescriptors(TSQLGather& vGather, const std::string& vItemColumn) {
    TvqeDescriptorsList& descriptors = DscList();
    for (Integer i = 0; i < descriptors.Count(); ++i) {
        const TvqeDscItem& item = descriptors.Items(i);
        if (std::find(item.DscGuids.begin(), item.DscGuids.end(), vqrClasses::DscWorkflowGuid) == item.DscGuids.end() ||
            !DesignShowsDescriptor(item.DscID, vqrClasses::DscWorkflowGuid))
            continue;
        // Unquoted: the server answers the alias in lower case, found whatever its case.
        const std::string alias = vqeClasses::DscField(item.DscID, vqrClasses::DscWorkflowGuid, false);
        vGather.RegisterField(TSQLText::Trusted(alias + ".\"DscdText\" as " + alias), {});
        // A left join, so a stage item without a value for this descriptor keeps its row and shows
        // an empty cell.
        vGather.RegisterJoin(TSQLText::Trusted(
            "left join \"viewDscData\" " + alias + " on " + alias + ".\"DscdGuid\" = 'DocStageItems' and " + alias +
            ".\"DscdID\" = " + vItemColumn + " and " + alias + ".\"DscdDescriptor\" = " + std::to_string(item.DscID)));
    }
}

// vFields maps a filter's name to the SQL expression it tests, so each report decides what "User"
// or "Date" means for its rows. The expressions go in as trusted text and must therefore be
// constants of the code, never something typed.
void TdwfDetailReport::ApplyDwfFilters(TSQLGather& vGather, const std::map<std::string, std::string>& vFields,
                                       bool vDateTime, const std::string& vItemColumn) {
    TvqlFilterDataList& filters = Filters();
    if (filters.Count() > 0) {
        for (const auto& [name, field] : vFields) {
            // This entry stands for both ends of the range: "ToDate" is handled in the same call
            // and needs no entry of its own in vFields.
            if (name == "FromDate") {
                filters.FilterFromToDate(vGather, TSQLName(TSQLText::Trusted(field)), "FromDate", "ToDate", vDateTime);
                continue;
            }
            filters.FilterSQL(vGather, TSQLName(TSQLText::Trusted(field)), name);
        }
    }
    FilterWords(vGather, "\"DwfName\"", "DocName", prmDocName);
    // An empty text means no descriptor condition was set, so nothing is added. The text "{-1}" is
    // not empty and does go in, which leaves no rows when no item passed.
    if (!prmDscDwfFilter.empty())
        vGather.FilterAny(TSQLName(TSQLText::Trusted(vItemColumn)), std::string_view(prmDscDwfFilter));
}

// After the last row Fetch stays untouched. RowFontColor reads the current row of the detail
// command, so it may run only after DetailNext succeeded. In the stage items' history several rows
// carry the same Fetch.ID: a document with three items gives three rows with its DwfID.
void TdwfDetailReport::DetailFetch(TkvrFetch& Fetch) {
    if (!DetailNext(Fetch)) return;
    Fetch.ID = kvFields::ReadAsInt64(DetailField("DwfID"));
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(DetailField("DwfMuniment")), 0, 0, 0, clNone,
                            RowFontColor(), false);
}

void TdwfDetailReport::InitWorkflowLayouts(TpmrGroups* AGroups, const std::vector<std::string>& vTexts) {
    using kvrClasses::LayoutClassOf;
    // Ids in the kinds' tables are 64-bit: an integer cell would cut them.
    AGroups->CreateLayout(sWorkFlowGroup, LayoutClassOf<TpmrTextLayout>(), "DwfID", nullptr, 0, 0, nullptr, {}, {}, "",
                          "");
    for (const std::string& name : sDwfTexts)
        AGroups->CreateLayout(sWorkFlowGroup, LayoutClassOf<TpmrTextLayout>(), name, nullptr, 0, 0, nullptr, {}, {}, "",
                              "");
    AGroups->CreateLayout(sWorkFlowGroup, LayoutClassOf<TpmrDateTimeLayout>(), "DwfCreateDate", nullptr, 0, 0, nullptr,
                          {}, {}, "", "");
    for (const std::string& name : vTexts) {
        // The ending of the name picks the layout: in "DwfStageCreateDate", 18 characters, the
        // text from position 8 is "CreateDate", so it gets a date cell, while "DwfStageName" gets
        // a text cell. The length test comes first because the subtraction is unsigned and would
        // wrap on a short name.
        const bool date = name.size() > 10 && name.compare(name.size() - 10, 10, "CreateDate") == 0;
        AGroups->CreateLayout(sWorkFlowGroup,
                              date ? LayoutClassOf<TpmrDateTimeLayout>() : LayoutClassOf<TpmrTextLayout>(), name,
                              nullptr, 0, 0, nullptr, {}, {}, "", "");
    }
    RegisterDescLayouts(AGroups, sWorkFlowGroup, vqrClasses::DscWorkflowGuid, 0);
}

// ---- documents and their current stage ---------------------------------------------------------

std::string TrepMunStages::MakeSQL() {
    TvqrWorkflowStatement statement = TvqrDocTypeClassesHelper::WorkflowCTE();
    TSQLGather& gather = statement.Gather;
    // The prepared statement brings its own named values; they must be bound here, after Start
    // cleared the binds, or its placeholders stay without values.
    for (const auto& [name, value] : statement.Texts)
        BindText(name, value);
    for (const auto& [name, value] : statement.DateTimes)
        BindDate(name, value);
    GatherDwfDescriptors(gather, "\"DwfStageID\"");
    // "Date" compares whole days through the cast, while "FromDate" tests the full date and time.
    // Stage, sign and dates here are those of the current stage.
    ApplyDwfFilters(gather,
                    {{"Date", "cast(\"DwfStageCreateDate\" as date)"},
                     {"FromDate", "\"DwfStageCreateDate\""},
                     {"IDs", "\"DwfID\""},
                     {"MunGroup", "\"DwfMuniment\""},
                     {"Muniment", "\"DwfMuniment\""},
                     {"User", "\"DwfUser\""},
                     {"ArcStage", "\"DwfStage\""},
                     {"AcsSign", "\"DwfStageSign\""},
                     {"DocType", "\"DwfDocType\""}},
                    true, "\"DwfStageID\"");
    // A stage without the flag is no final one.
    if (prmHideFinished) gather.FilterCustom("coalesce(\"DwfStageIsFinal\", false) = false");
    return gather.MakeSelectSQL().str();
}

// The colour comes with the row itself, from the statement; a missing field or a null value gives
// clNone.
TColor TrepMunStages::RowFontColor() {
    const TkvCustomField* color = DetailField("DwfStageSignColor");
    return color == nullptr || color->GetIsNull() ? clNone : TColor(kvFields::ReadAsInteger(color));
}

void TrepMunStages::DoInitLayouts(TpmrGroups* AGroups) {
    TdwfDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    InitWorkflowLayouts(AGroups, {"DwfStageName", "DwfStageSignName", "DwfStageNote", "DwfStageCreateDate"});
}

void TrepMunStages::DoInitRequests() {
    TdwfDetailReport::DoInitRequests();
    // These names repeat the ones laid out by DoInitLayouts; a new column needs its entry in both
    // places and in the statement.
    for (const char* name : {"DwfID", "DwfName", "DwfDoc", "DwfNote", "DwfMunName", "DwfUserName", "DwfDocTypeName",
                             "DwfCreateDate", "DwfStageName", "DwfStageSignName", "DwfStageNote", "DwfStageCreateDate"})
        TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- the stage items' history ----------------------------------------------------------------

void TrepStageItems::InitCache() {
    TdwfDetailReport::InitCache();
    // The qualified call takes the overload for TvqeCacheItems, the next line the one for
    // TvqrCacheItems. The stage and sign arrays serve the key cells of DoInitRequests, and the
    // signs also RowFontColor.
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers});
    InitCacheArrays(TvqrCacheItems{cciDocTypes, cciArcStages, cciAcsSigns});
}

std::string TrepStageItems::MakeSQL() {
    TvqrWorkflowStatement statement = TvqrDocTypeClassesHelper::GatherWFDocuments();
    TSQLGather& gather = statement.Gather;
    for (const auto& [name, value] : statement.Texts)
        BindText(name, value);
    for (const auto& [name, value] : statement.DateTimes)
        BindDate(name, value);
    gather.RegisterField(std::vector<TSQLName>{"DstmID", "DstmPriorStage", "DstmStage", "DstmSign", "DstmSession",
                                               "DstmCreateDate", "DstmNote"});
    // A stage item stores only its session, so its user is reached through the join on "Sessions"
    // below; being a left join, it keeps items whose session is not found, with a null user.
    gather.RegisterField("sdstm.\"SesUser\"", false, "DstmUser");
    // Kind and number are both needed: documents of different kinds may share a number, and the
    // number alone would mix their histories. Documents without stage items drop out.
    gather.RegisterJoin("inner join \"DocStageItems\" on \"DstmMuniment\" = \"DwfMuniment\" and \"DstmRefID\" = "
                        "\"DwfID\"");
    gather.RegisterJoin("left join \"Sessions\" sdstm on sdstm.\"SesID\" = \"DstmSession\"");
    if (prmHideFinished) {
        // Only the history of documents whose current stage is not final;
        // a stage without the flag is no final one.
        gather.RegisterWithStatement("\"csCTE\" as (select \"DstmMuniment\" as \"csMun\", \"DstmRefID\" as \"csID\" "
                                     "from \"viewMunCurrentStages\" where coalesce(\"DstmStageIsFinal\", false) = "
                                     "false)");
        // The inner join works on whole documents: once the current stage is final, all of its
        // items vanish, the earlier ones included.
        gather.RegisterJoin("inner join \"csCTE\" on \"csMun\" = \"DwfMuniment\" and \"csID\" = \"DwfID\"");
    }
    GatherDwfDescriptors(gather, "\"DstmID\"");
    // Dates, stage and sign test the single item, not the document's current stage, so a filter on
    // one stage leaves just the matching items of a history. "User" tests the session alias sdwf
    // of the document, not sdstm, which supplies the "DstmUser" cell.
    ApplyDwfFilters(gather,
                    {{"Date", "cast(\"DstmCreateDate\" as date)"},
                     {"FromDate", "\"DstmCreateDate\""},
                     {"IDs", "\"DwfID\""},
                     {"MunGroup", "\"DwfMuniment\""},
                     {"Muniment", "\"DwfMuniment\""},
                     {"User", "sdwf.\"SesUser\""},
                     {"ArcStage", "\"DstmStage\""},
                     {"AcsSign", "\"DstmSign\""},
                     {"DocType", "\"DwfDocType\""}},
                    true, "\"DstmID\"");
    gather.RegisterOrder(TSQLName("\"DstmID\""));
    // Called once all joins are registered, so an override can put conditions on any of their
    // columns.
    DoGatherSQL(gather);
    return gather.MakeSelectSQL().str();
}

// The sign's id serves as index into the cached array, whose Tag holds the colour. With 5
// elements, ids 1 to 4 are looked up, while 0, 5 or an element without a hit give clNone.
TColor TrepStageItems::RowFontColor() {
    const TkvCustomField* sign = DetailField("DstmSign");
    if (sign == nullptr || sign->GetIsNull()) return clNone;
    const Int64 id = kvFields::ReadAsInt64(sign);
    const TKeyArray& signs = AcsSignsArr();
    if (id <= 0 || static_cast<size_t>(id) >= signs.size() || !signs[static_cast<size_t>(id)].HasHit()) return clNone;
    return TColor(signs[static_cast<size_t>(id)].Tag);
}

void TrepStageItems::DoInitLayouts(TpmrGroups* AGroups) {
    TdwfDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    InitWorkflowLayouts(AGroups, {"DstmUser", "DstmPriorStage", "DstmStage", "DstmSign", "DstmNote", "DstmCreateDate"});
}

void TrepStageItems::DoInitRequests() {
    TdwfDetailReport::DoInitRequests();
    for (const char* name : {"DwfID", "DwfName", "DwfDoc", "DwfNote", "DwfMunName", "DwfUserName", "DwfDocTypeName",
                             "DwfCreateDate", "DstmNote", "DstmCreateDate"})
        TvqDBRequest::Create(this, name, DetailCMD());
    // These four columns hold ids, so their cells look the names up, the user in a map and the
    // others in the cached arrays; the names above are shown as the statement returns them.
    AddRequest<TvqrCacheNameRequest>("DstmUser", DetailCMD(), &ElementsCache());
    TvqDBKeyRequest::Create(this, "DstmPriorStage", DetailCMD(), ArcStagesArr());
    TvqDBKeyRequest::Create(this, "DstmStage", DetailCMD(), ArcStagesArr());
    TvqDBKeyRequest::Create(this, "DstmSign", DetailCMD(), AcsSignsArr());
}

void TrepUserStageItems::DoGatherSQL(TSQLGather& vGather) {
    TrepStageItems::DoGatherSQL(vGather);
    // Without a session the condition compares with user 0 instead of being left out, so the
    // report does not widen to the documents of all users.
    const TvqeSession* session = vqeSession();
    vGather.FilterCustom(
        TSQLText::Trusted("sdwf.\"SesUser\" = " + std::to_string(session != nullptr ? session->UserID() : 0)));
}
