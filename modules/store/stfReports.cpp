/*
 * Builds the store's reports from database rows: production cycles, activities and dictates,
 * coupons and mobile customers. A report's query is assembled from its parameters and run in
 * Start, or extended in DoGatherSQL where the inherited report runs it; DetailFetch then moves
 * through the rows. DoInitLayouts registers the cells, whose callbacks read the current row by
 * column name when they are shown. Computed figures go through FData, which DetailFetch has to
 * refill for each accepted row before its cells are drawn. Layout names, column names and
 * callbacks are tied together by plain strings, so a renamed view column has to be followed here
 * by hand.
 */
#include "modules/store/stfReports.h"

#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/reports/stcReportsRows.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"
#include "core/session/vqeSessions.h"

#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The design filers find a report's stored design by its class name.
const TpmrReportTable stfrpReportTable("TstfReport", &TpmrCustomReport::Table);
// The language does not tie these strings to the classes, so renaming a class means changing its
// string as well.
const TpmrReportTable stfrpDetailTable("TstfDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable stfrpHeaderDetailTable("TstfHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable stfrpProdTable("TrepStuffProd", &TpmrCustomReport::Table);
const TpmrReportTable stfrpCyclesTable("TrepProdCycles", &TpmrCustomReport::Table);
const TpmrReportTable stfrpActivitiesTable("TrepProdActivities", &TpmrCustomReport::Table);
const TpmrReportTable stfrpDictatesTable("TrepStuffProdDictates", &TpmrCustomReport::Table);
const TpmrReportTable stfrpCouponsTable("TrepWsitCoupons", &TpmrCustomReport::Table);
const TpmrReportTable stfrpCustomersTable("TrepmobCustomers", &TpmrCustomReport::Table);

// How a layout shows its column of the current row.
enum class TstfCell { Text, Integer, Money, Instant, Flag };

// Adds one layout per column, named like the column. The callbacks run long after this call
// returns: they hold the report by reference and the name as a bare pointer, so the report must
// outlive its layouts and the names must be string literals.
void stfrpColumns(TvqReport& vReport, TpmrGroups* vGroups, const char* vGroup, TstfCell vKind,
                  std::initializer_list<const char*> vNames) {
    using kvrClasses::LayoutClassOf;
    for (const char* name : vNames) {
        TkvrLayoutClass layoutClass = LayoutClassOf<TpmrTextLayout>();
        std::function<void(TkvrCell*, TkvcField*)> show;
        switch (vKind) {
        case TstfCell::Text:
            show = [](TkvrCell* vCell, TkvcField* vField) { vCell->SetAsString(kvFields::ReadAsString(vField)); };
            break;
        case TstfCell::Integer:
            layoutClass = LayoutClassOf<TpmrIntegerLayout>();
            show = [](TkvrCell* vCell, TkvcField* vField) {
                // A null stays an empty cell and does not read as 0. The value goes through 64
                // bits and text, not through an integer cell.
                if (!kvFields::ReadIsNull(vField)) vCell->SetAsString(std::to_string(kvFields::ReadAsInt64(vField)));
            };
            break;
        case TstfCell::Money:
            layoutClass = LayoutClassOf<TpmrCurrencyLayout>();
            show = [](TkvrCell* vCell, TkvcField* vField) { vCell->SetAsCurrency(kvFields::ReadAsCurrency(vField)); };
            break;
        case TstfCell::Instant:
            layoutClass = LayoutClassOf<TpmrDateTimeLayout>();
            show = [](TkvrCell* vCell, TkvcField* vField) {
                // Null is tested first, so a missing date leaves the cell empty and does not show
                // the zero date.
                if (!kvFields::ReadIsNull(vField)) vCell->SetAsDateTime(kvFields::ReadAsDateTime(vField));
            };
            break;
        case TstfCell::Flag:
            layoutClass = LayoutClassOf<TpmrBooleanLayout>();
            show = [](TkvrCell* vCell, TkvcField* vField) { vCell->SetAsBoolean(kvFields::ReadAsBoolean(vField)); };
            break;
        }
        stcReports::AddLayout(vGroups, vGroup, layoutClass, name,
                              stcReports::OnRow(vReport, [&vReport, name, show](TkvrCell* vCell) {
                                  show(vCell, stcReports::RowField(vReport, name));
                              }));
    }
}

// A data layout of an id column shown by the name column beside it.
struct TstfKeyed {
    // The id column, which also names the layout; Name is the column whose text is shown.
    const char* Key;
    const char* Name;
};

// The cell shows the name and carries the id as its data id, so it still knows which record it
// stands for. An id of 0 leaves it empty. The pair is copied into the callback because the loop
// variable is gone by the time the cell is shown.
void stfrpKeyed(TvqReport& vReport, TpmrGroups* vGroups, const char* vGroup, std::initializer_list<TstfKeyed> vKeys) {
    for (const TstfKeyed& keyed : vKeys)
        stcReports::AddLayout(vGroups, vGroup, kvrClasses::LayoutClassOf<TpmrDataLayout>(), keyed.Key,
                              stcReports::OnRow(vReport, [&vReport, keyed](TkvrCell* vCell) {
                                  const Int64 id = kvFields::ReadAsInt64(stcReports::RowField(vReport, keyed.Key));
                                  if (id == 0) return;
                                  vCell->SetAsString(kvFields::ReadAsString(stcReports::RowField(vReport, keyed.Name)));
                                  vCell->SetDataID(id);
                              }));
}

// Currency layouts of the effectiveness record: vLayout shows the member vMember.
struct TstfMember {
    const char* Layout;
    const char* Member;
};

// Takes vData by reference and reads it only when a cell is shown. The record must therefore be a
// member of the report that is assigned anew for each row; a local one would be gone by then.
void stfrpMembers(TvqReport& vReport, TpmrGroups* vGroups, const char* vGroup, const TOEEData& vData,
                  std::initializer_list<TstfMember> vMembers) {
    for (const TstfMember& member : vMembers) {
        // Compared as string_view, because comparing the bare pointers would compare addresses and
        // not letters.
        const bool instant = std::string_view(member.Member) == "FromDate" || std::string_view(member.Member) == "ToDate";
        const TkvrLayoutClass layoutClass = instant ? kvrClasses::LayoutClassOf<TpmrDateTimeLayout>()
                                                    : kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
        stcReports::AddLayout(vGroups, vGroup, layoutClass, member.Layout,
                              stcReports::OnRow(vReport, [&vData, member, instant](TkvrCell* vCell) {
                                  // A member for which OEEValue gives no value counts as 0: a
                                  // currency cell shows 0, while a date cell stays empty.
                                  const double value = stfcross::OEEValue(vData, member.Member).value_or(0);
                                  if (!instant)
                                      vCell->SetAsCurrency(stfcross::OEECurrency(value));
                                  else if (value != 0)
                                      vCell->SetAsDateTime(TDateTime(value));
                              }));
    }
}

// Layout and member share one name here, unlike the Pinf layouts of the dictates' report.
constexpr TstfMember cOEEResults[] = {{"ElapseTime", "ElapseTime"},   {"Production", "Production"},
                                      {"StandardProduction", "StandardProduction"},
                                      {"Availability", "Availability"}, {"Quality", "Quality"},
                                      {"Performance", "Performance"},   {"OEE", "OEE"}};

// The words of the columns, joined by blanks, contain vText (bound, taken
// literally, letter case ignored); nothing for an empty text.
void stfrpContains(TvqaGather& vGather, std::initializer_list<const char*> vColumns, const std::string& vText) {
    const std::string text = rtl::Trim(vText);
    if (text.empty()) return;
    std::string columns;
    // A plain name gets its quotes here; one that begins with a quote, such as a column qualified
    // by its view, is taken as written. The joined text enters the query unbound, so vColumns must
    // be names written in the code and not input.
    for (const char* column : vColumns)
        columns += std::string(columns.empty() ? "" : ", ") + (column[0] == '"' ? column : "\"" + std::string(column) + "\"");
    // With strpos, % and _ stand for themselves, which they would not in a LIKE. concat_ws leaves
    // out nulls, so one empty column does not void the row's text. As the columns are joined by a
    // blank, a search may also match across the end of one and the start of the next.
    vGather.FilterCustom(TSQLText("strpos(lower(concat_ws(' ', ") + TSQLText::Trusted(columns) +
                         TSQLText(")), lower(") + vGather.BindText(text) + TSQLText(")) > 0"));
}

// Bound as text to the whole second and cast in the query; fractions of a second are dropped.
TSQLText stfrpInstant(TvqaGather& vGather, TDateTime vValue) {
    return vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", vValue)) + TSQLText("::timestamp");
}

// The time of day is cut off, so comparisons built on this work with whole days.
TSQLText stfrpDay(TvqaGather& vGather, TDateTime vValue) {
    return vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", vValue)) + TSQLText("::date");
}

// A value of 0 means that the user chose nothing and adds no filter: device 7 with model 0 filters
// on the device alone.
void stfrpEqual(TvqaGather& vGather, std::initializer_list<std::pair<const char*, Int64>> vValues) {
    for (const auto& [column, value] : vValues)
        if (value != 0) vGather.FilterData(TSQLName(column), value);
}

} // namespace

// ============================================================================
// TstfReport
// ============================================================================

TkvrProfilerClass TstfReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

// ============================================================================
// TrepStuffProd
// ============================================================================

TvqaGather TrepStuffProd::MakeSQL() {
    // An empty query that only holds the place; each descendant supplies its own, and Start runs
    // whichever it gets.
    return TvqaGather();
}

void TrepStuffProd::DoGatherReportParams() {
    TstfDetailReport::DoGatherReportParams();
    SetParam("Dictate", prmDictate);
    SetParam("Device", prmDevice);
    SetParam("Model", prmModel);
    SetParam("Employee", prmEmployee);
    SetParam("Filter", prmFilter);
}

// Runs the descendant's query on the detail command after the inherited start. The text must be
// set before values are bound to it, and the gather is kept until then because it holds those
// values.
void TrepStuffProd::Start() {
    TstfDetailReport::Start();
    const TvqaGather gather = MakeSQL();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the report \"" + ClassName() + "\": not connected");
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    // The descriptor parameters come on top of the gather's own; TrepProdActivities brings
    // descriptors into its query through GatherDescSQL.
    BindDescParams(*command);
    (void)command->Execute(true);
}

void TrepStuffProd::DetailFetch(TkvrFetch& Fetch) {
    (void)stcReports::NextRow(*this, Fetch);
}

// Both ends are included, to the second, and an unset date leaves its side open. An end of
// 2024-03-05 00:00:00 therefore leaves out a record of 08:00 on that day, unlike the whole days of
// TrepmobCustomers.
void TrepStuffProd::FilterInstants(TvqaGather& vGather, const char* vColumn) const {
    const TSQLText column = TSQLText::Trusted("\"" + std::string(vColumn) + "\"");
    if (prmFromDate != TDateTime()) vGather.FilterCustom(column + TSQLText(" >= ") + stfrpInstant(vGather, prmFromDate));
    if (prmToDate != TDateTime()) vGather.FilterCustom(column + TSQLText(" <= ") + stfrpInstant(vGather, prmToDate));
}

// ============================================================================
// TrepProdCycles
// ============================================================================

TvqaGather TrepProdCycles::MakeSQL() {
    TvqaGather gather(TSQLName("viewProdCycles"));
    gather.RegisterField(TSQLName("*"));
    stfrpEqual(gather, {{"PactDevice", prmDevice},
                        {"PactModel", prmModel},
                        {"PactEmployee", prmEmployee},
                        {"PactMaterial", prmMaterial}});
    // Filters on the time of the cycle itself, not on the dates of its activity.
    FilterInstants(gather, "PcycDate");
    gather.RegisterOrder(std::vector<TSQLName>{"PcycID"}, false);
    return gather;
}

void TrepProdCycles::DoInitLayouts(TpmrGroups* AGroups) {
    TrepStuffProd::DoInitLayouts(AGroups);
    // The inherited call comes first and accepts a null group list; there is nothing to add to in
    // that case.
    if (AGroups == nullptr) return;
    const char* group = "ProdCycles";
    stfrpKeyed(*this, AGroups, group, {{"PcycDevice", "DevName"}});
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"PcycNumber"});
    // Times go into currency cells, which keep their decimals; an integer cell would cut them off.
    stfrpColumns(*this, AGroups, group, TstfCell::Money, {"PcycUpTime", "PcycDownTime"});
    stfrpColumns(*this, AGroups, group, TstfCell::Flag, {"PcycIsManual"});
    stfrpColumns(*this, AGroups, group, TstfCell::Instant, {"PcycDate"});
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"PcycCode"});
    stfrpColumns(*this, AGroups, group, TstfCell::Instant, {"PcycCreateDate"});
    stfrpKeyed(*this, AGroups, group,
               {{"PactDictate", "OrdName"}, {"PactModel", "MdlName"}, {"PactEmployee", "EmpName"}});
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"PactOpenNote", "PactCloseNote"});
}

// ============================================================================
// TrepProdActivities
// ============================================================================

TvqaGather TrepProdActivities::MakeSQL() {
    TvqaGather gather(TSQLName("viewProdActivities"));
    gather.RegisterField(TSQLText("\"viewProdActivities\".*"), {});
    gather.RegisterField(TSQLText("\"viewPactInfo\".*"), {});
    // Activities without counters stay in the report with null Pinf columns, which DetailFetch has
    // to allow for.
    gather.RegisterJoin(TSQLText("left join \"viewPactInfo\" on \"PinfMaster\" = \"PactID\""));
    stfrpEqual(gather, {{"PactDictate", prmDictate},
                        {"PactDevice", prmDevice},
                        {"PactModel", prmModel},
                        {"PactEmployee", prmEmployee},
                        {"PactMaterial", prmMaterial}});
    // The period is tested against the start of the activity alone: one that began before it and
    // ran into it is not listed.
    FilterInstants(gather, "PactFromDate");
    stfrpContains(gather, {"OrdName", "PactOpenNote", "PactCloseNote", "\"viewProdActivities\".\"DscdText\""},
                  prmFilter);
    (void)GatherDescSQL(gather, "ProdActivities", "ProdActivities", TSQLName("PactID"));
    gather.RegisterOrder(std::vector<TSQLName>{"PactID"}, false);
    return gather;
}

// Takes the new row's figures over into FData, from which the effectiveness cells are worked out.
void TrepProdActivities::DetailFetch(TkvrFetch& Fetch) {
    TrepStuffProd::DetailFetch(Fetch);
    // Without an accepted row there are no fields to read, so the material and FData stay as they
    // are.
    if (!Fetch.Accepted()) return;
    const auto field = [this](const char* vName) { return stcReports::RowField(*this, vName); };
    const auto number = [&](const char* vName) { return kvFields::ReadAsCurrency(field(vName)).ToDouble(); };
    SetMaterial(kvFields::ReadAsInteger(field("PactMaterial")));
    // Starts from an empty record on every row. The dates below are set only when not null, so
    // without this a row lacking them would show those of the row before.
    FData = TOEEData();
    if (!kvFields::ReadIsNull(field("PinfFromDate"))) FData.FromDate = kvFields::ReadAsDateTime(field("PinfFromDate"));
    if (!kvFields::ReadIsNull(field("PinfToDate"))) FData.ToDate = kvFields::ReadAsDateTime(field("PinfToDate"));
    FData.UpTime = number("PinfUpTime");
    FData.DownTime = number("PinfDownTime");
    // The count is taken as it stands, with the mould's figure beside it in MdlCount.
    // SumActivities multiplies the two itself, because its activities may have different moulds.
    FData.Count = number("PinfCount");
    FData.Depreciation = number("PinfDepreciation");
    FData.MdlCount = kvFields::ReadAsInteger(field("MdlCount"));
    FData.StandardTime = number("MdlStandardTime");
}

// Fills the descriptor cells of the activities from the current row, under the column name that
// DscField gives for the layout's number. The guid compared here must stay the string that
// GatherDescSQL and RegisterDescLayouts are given; cells with another guid go to the inherited
// method.
void TrepProdActivities::DoRequestDescriptor(TkvrCell* Cell) {
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Guid() == "ProdActivities") {
        const std::string column = vqeClasses::DscField(Cell->Layout()->Number(), "ProdActivities", false);
        Cell->SetAsString(kvFields::ReadAsString(stcReports::RowField(*this, column.c_str())));
        return;
    }
    TrepStuffProd::DoRequestDescriptor(Cell);
}

void TrepProdActivities::DoInitLayouts(TpmrGroups* AGroups) {
    TrepStuffProd::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    const char* group = "ProdActivities";
    // The ids pass 2^31, which an integer cell cannot hold.
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"PactID"});
    stfrpKeyed(*this, AGroups, group,
               {{"PactDictate", "OrdName"}, {"PactDevice", "DevName"}, {"PactModel", "MdlName"},
                {"PactEmployee", "EmpName"}});
    stfrpColumns(*this, AGroups, group, TstfCell::Instant, {"PactFromDate", "PactOpenDate"});
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"PactOpenNote"});
    // The sessions are shown by their users' names.
    const auto user = [this](const char* vColumn) {
        // vColumn is copied into the callback, since this lambda's own parameter ends with the
        // call.
        return stcReports::OnRow(*this, [this, vColumn](TkvrCell* vCell) {
            vCell->SetAsString(kvFields::ReadAsString(stcReports::RowField(*this, vColumn)));
        });
    };
    using kvrClasses::LayoutClassOf;
    // The layout keeps the name of the session column but reads the user's name from another one,
    // so stfrpColumns, which uses one name for both, does not fit.
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrTextLayout>(), "PactOpenSession", user("PactOpenUser"));
    stfrpColumns(*this, AGroups, group, TstfCell::Instant, {"PactToDate", "PactCloseDate"});
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"PactCloseNote"});
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrTextLayout>(), "PactCloseSession", user("PactCloseUser"));
    stfrpColumns(*this, AGroups, group, TstfCell::Flag, {"PactIsClosed"});
    stfrpColumns(*this, AGroups, group, TstfCell::Money, {"PinfCount", "PinfUpTime", "PinfDownTime"});
    stfrpColumns(*this, AGroups, group, TstfCell::Instant, {"PinfFromDate", "PinfToDate"});
    stfrpColumns(*this, AGroups, group, TstfCell::Money, {"PinfDepreciation", "MdlStandardTime", "MdlStandardCount"});
    stfrpColumns(*this, AGroups, group, TstfCell::Integer, {"MdlCount"});
    // The scrap material by its name in the report's materials.
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrTextLayout>(), "ElmDepreciation",
                          stcReports::OnRow(*this, [this](TkvrCell* vCell) {
                              const Integer id = kvFields::ReadAsInteger(stcReports::RowField(*this, "ElmDepreciation"));
                              if (id == 0) return;
                              // An id that the report's materials do not hold leaves the cell
                              // empty.
                              if (const TMatBuffer* material = GetMatBuffers()->Find(id)) vCell->SetAsString(material->Name);
                          }));
    stfrpColumns(*this, AGroups, group, TstfCell::Money, {"ElmWeight"});
    // stfrpMembers takes an initializer_list, which an array cannot be turned into, so each entry
    // is wrapped and passed alone.
    for (const TstfMember& result : cOEEResults)
        stfrpMembers(*this, AGroups, group, FData, {result});
    RegisterDescLayouts(AGroups, group, "ProdActivities", 0);
}

// ============================================================================
// TrepStuffProdDictates
// ============================================================================

TOEEData TrepStuffProdDictates::SumActivities(std::string_view vActivities) {
    // Merges the activities of one dictate line into a single record, as if one machine had worked
    // from the first start to the last end. Sums are taken over the activities, while the time
    // between them is added as down time and the differing moulds are replaced by one computed
    // standard time.
    TOEEData data;
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(std::string(vActivities));
    // A text that is no JSON array gives the empty record, so a line without activities shows
    // zeros and blank dates.
    if (json == nullptr || json->DONKind() != TDON_Value::dkArray) return data;
    // Empty names are passed over, but equal ones are not merged: two activities on device A give
    // "A - A".
    const auto join = [](std::string& vNames, const std::string& vName) {
        if (vName.empty()) return;
        vNames += (vNames.empty() ? "" : " - ") + vName;
    };
    double elapsed = 0;
    double standard = 0; // the activities' standard production, pieces
    for (const TJSONValue* item : *static_cast<TJSONArray*>(json.get())) {
        join(data.DevName, TJSONValueHelper::GetAsString(item, "DevName"));
        join(data.MdlName, TJSONValueHelper::GetAsString(item, "MdlName"));
        const TDateTime from = TJSONValueHelper::GetAsDateTime(item, "PinfFromDate");
        const TDateTime to = TJSONValueHelper::GetAsDateTime(item, "PinfToDate");
        // The first start is taken as it is, because the empty date lies before any present one
        // and would win the min. The end needs no such case, since max moves off the empty date by
        // itself.
        data.FromDate = data.FromDate == TDateTime() ? from : std::min(data.FromDate, from);
        data.ToDate = std::max(data.ToDate, to);
        const auto number = [item](const char* vName) {
            return TJSONValueHelper::GetAsDouble(item, vName).ToDouble();
        };
        const double cavities = number("MdlCount");
        data.UpTime += number("PinfUpTime");
        data.DownTime += number("PinfDownTime");
        // Turned from cycles into pieces here, with each activity's own mould: 100 cycles at 2
        // pieces and 50 at 1 give 250.
        data.Count += number("PinfCount") * cavities;
        data.Depreciation += number("PinfDepreciation");
        const double seconds = static_cast<double>(rtl::SecondsBetween(to, from));
        elapsed += seconds;
        // An hour at 2 pieces per cycle of 30 seconds adds 3600 * 2 / 30 = 240 pieces; another at
        // 1 per 60 seconds adds 60. Over a span of 7800 seconds the 300 pieces give a StandardTime
        // of 26 seconds. A standard time of 0 is passed over, as it cannot be divided by.
        if (const double cycle = number("MdlStandardTime"); cycle != 0) standard += seconds * cavities / cycle;
    }
    // Count already holds pieces, so the merged record must stand for one piece a cycle; otherwise
    // the mould's figure would enter twice.
    data.MdlCount = 1;
    const double span = static_cast<double>(rtl::SecondsBetween(data.ToDate, data.FromDate));
    // Adds the time in which no activity ran. With activities of 08:00 to 09:00 and 09:10 to 10:10
    // the span is 7800 seconds and 7200 have elapsed, so 600 are added. If each activity's up and
    // down time fill its own hour, UpTime and DownTime together then equal the span.
    data.DownTime += span - elapsed;
    // With one piece a cycle, StandardProduction = span / StandardTime: so
    // the standard time is the span over the activities' standard pieces.
    if (elapsed != 0 && standard != 0) data.StandardTime = span / standard;
    return data;
}

void TrepStuffProdDictates::DoGatherSQL(TvqaGather& vGather) {
    TrepOrdProdDictates::DoGatherSQL(vGather);
    // The line's activities and the names of their employees.
    vGather.RegisterField(TSQLText("\"viewPcycDictate\".*"), {});
    vGather.RegisterField(TSQLName("PactEmployeeNames"));
    // Joined on dictate and material, so that each line of an order gets the activities of its own
    // material and not those of the whole order.
    vGather.RegisterJoin(TSQLText("left join \"viewPcycDictate\" on \"PactDictate\" = \"OrdID\" and \"PactMaterial\" = "
                                  "\"OtmElement\""));
    // PactEmployee is an array in this view, hence any(). The aggregate gives one row even when no
    // employee matches, so the join does not change the number of lines.
    vGather.RegisterJoin(TSQLText("left join lateral (select string_agg(e.\"ElmName\", ' - ' order by e.\"ElmName\") "
                                  "\"PactEmployeeNames\" from \"viewElmData\" e where e.\"ElmID\" = any(\"PactEmployee\")) "
                                  "xx on true"));
}

void TrepStuffProdDictates::DetailFetch(TkvrFetch& Fetch) {
    TrepOrdProdDictates::DetailFetch(Fetch);
    if (!Fetch.Accepted()) return;
    // In this query PactDevice holds the JSON array of the line's activities, not a device id as
    // in the other production reports. FData is replaced on every accepted row, which clears the
    // figures of the line before.
    FData = SumActivities(kvFields::ReadAsString(Field("PactDevice")));
}

void TrepStuffProdDictates::DoInitLayouts(TpmrGroups* AGroups) {
    TrepOrdProdDictates::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const char* group = "Orders";
    // Makes the callback for either list of names. It reads FData when the cell is shown, so it
    // follows the current row although it is registered only once.
    const auto names = [this](bool vDevices) {
        return stcReports::OnRow(*this, [this, vDevices](TkvrCell* vCell) {
            vCell->SetAsString(vDevices ? FData.DevName : FData.MdlName);
        });
    };
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrTextLayout>(), "DevNames", names(true));
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrTextLayout>(), "MdlNames", names(false));
    stfrpColumns(*this, AGroups, group, TstfCell::Money, {"ElmDepreciation", "ElmWeight"});
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"PactEmployeeNames"});
    // These layouts bear the names of the Pinf columns but show the merged FData. PinfCount is in
    // pieces here: 100 cycles of a mould with 2 pieces show 200, where the activities' report
    // shows 100.
    stfrpMembers(*this, AGroups, group, FData,
                 {{"PinfCount", "Count"},
                  {"PinfUpTime", "UpTime"},
                  {"PinfDownTime", "DownTime"},
                  {"PinfFromDate", "FromDate"},
                  {"PinfToDate", "ToDate"},
                  {"PinfDepreciation", "Depreciation"}});
    for (const TstfMember& result : cOEEResults)
        stfrpMembers(*this, AGroups, group, FData, {result});
}

// ============================================================================
// TrepWsitCoupons
// ============================================================================

void TrepWsitCoupons::DoGatherReportParams() {
    TstfDetailReport::DoGatherReportParams();
    SetParam("WebSite", prmWebSite);
    SetParam("Code", prmCode);
    SetParam("Departments", prmDepartments);
    SetParam("Filter", prmFilter);
    SetParam("IsUsed", prmIsUsed, false);
    SetParam("IsActive", prmIsActive, false);
}

// Lists coupons with the number of their uses. The counts are grouped per coupon in a with clause
// before the join, so a coupon used five times is still one row.
TvqaGather TrepWsitCoupons::MakeSQL() {
    TvqaGather gather(TSQLName("viewWsitCoupons"));
    gather.RegisterWithStatement(TSQLText("\"CopCTE\" as (select \"UcopCoupon\", count(*) \"UcopCount\" from "
                                          "\"UserCoupons\" group by \"UcopCoupon\")"));
    gather.RegisterField(TSQLName("*"));
    stfrpEqual(gather, {{"WcopSite", prmWebSite}, {"WcopDepartment", prmDepartment}});
    stcReports::FilterLike(gather, TSQLName("WcopCode"), rtl::Trim(prmCode));
    stfrpContains(gather, {"WcopName", "WcopUserName", "WcopUserGroupName", "WcopMbrGroupName", "WcopNote"}, prmFilter);
    if (prmIsActive) gather.FilterCustom(TSQLText("\"WcopIsActive\""));
    // A coupon without uses has no row in CopCTE and so a null count. The comparison with null is
    // not true, which drops it here without a test of its own.
    if (prmIsUsed) gather.FilterCustom(TSQLText("\"UcopCount\"<>0"));
    gather.RegisterJoin(TSQLText("left join \"CopCTE\" on \"UcopCoupon\" = \"WcopID\""));
    // prmDepartments is the id of a group whose EmgItems lists departments, while prmDepartment
    // above is a single one. The inner join does the filtering, so it is added only when a group
    // was chosen; with an id of 0 it would have to find a group 0.
    if (prmDepartments != 0)
        gather.RegisterJoin(TSQLText("inner join \"ElmGroups\" dpt on dpt.\"EmgID\" = %d and \"WcopDepartment\" = "
                                     "any(dpt.\"EmgItems\")"),
                            {prmDepartments});
    return gather;
}

void TrepWsitCoupons::Start() {
    TstfDetailReport::Start();
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepWsitCoupons::DetailFetch(TkvrFetch& Fetch) {
    (void)stcReports::NextRow(*this, Fetch);
}

void TrepWsitCoupons::DoInitLayouts(TpmrGroups* AGroups) {
    TstfDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const char* group = "WsitCoupons";
    stfrpColumns(*this, AGroups, group, TstfCell::Text,
                 {"WcopSiteName", "WcopCode", "WcopName", "WcopUserName", "WcopUserGroupName", "WcopBarcode",
                  "WcopElementName", "WcopMbrGroupName", "WcopDepartmentName"});
    stfrpColumns(*this, AGroups, group, TstfCell::Instant, {"WcopFromDate", "WcopToDate"});
    stfrpColumns(*this, AGroups, group, TstfCell::Money, {"WcopDiscountRate"});
    stfrpColumns(*this, AGroups, group, TstfCell::Flag, {"WcopIsUser", "WcopIsActive"});
    // An unused coupon's null count shows as an empty cell, not as 0.
    stfrpColumns(*this, AGroups, group, TstfCell::Integer, {"UcopCount"});
}

// ============================================================================
// TrepmobCustomers
// ============================================================================

void TrepmobCustomers::DoGatherReportParams() {
    TstfDetailReport::DoGatherReportParams();
    SetParam("MobCustomer", prmMobCustomer);
    SetParam("MobRegion", prmMobRegion);
    SetParam("MobDealer", prmMobDealer);
    SetParam("Filter", prmFilter);
    SetParam("OnlyInterested", prmOnlyInterested, false);
}

// Reads MobCustomers directly, with the same columns that the survey import fills. Unset
// parameters add no condition, so without parameters the whole table is listed.
TvqaGather TrepmobCustomers::MakeSQL() {
    TvqaGather gather(TSQLName("MobCustomers"));
    gather.RegisterField(TSQLName("*"));
    stfrpEqual(gather, {{"ElmID", prmMobCustomer}, {"McustRegion", prmMobRegion}, {"McustAccDealer", prmMobDealer}});
    // Whole days: from the start of the first to the end of the last.
    if (prmFromDate != TDateTime())
        gather.FilterCustom(TSQLText("\"ElmCreateDate\" >= ") + stfrpDay(gather, prmFromDate));
    // An end of 2024-03-05 becomes "before 2024-03-06", which takes in all of the last day
    // whatever time prmToDate carries. Comparing with <= the day itself would stop at its
    // midnight.
    if (prmToDate != TDateTime())
        gather.FilterCustom(TSQLText("\"ElmCreateDate\" < ") + stfrpDay(gather, prmToDate) + TSQLText(" + 1"));
    if (prmOnlyInterested) gather.FilterCustom(TSQLText("\"McustInterested\""));
    stfrpContains(gather, {"ElmName", "McustPhone", "McustSupervisor", "McustJob", "McustNote"}, prmFilter);
    return gather;
}

void TrepmobCustomers::Start() {
    TstfDetailReport::Start();
    // The cast gives null when there is no section of that name or it is of another type; the
    // report then runs without the chain.
    if (auto* section = dynamic_cast<TpmrSection*>(Sections()->Find("Detail"))) section->SetChain("mobCustomers");
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepmobCustomers::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch) || !Fetch.Accepted()) return;
    // Gives the row the customer's id, so that what is done with the row can tell which customer
    // it stands for. It is set only when a row was really fetched.
    Fetch.ID = kvFields::ReadAsInt64(stcReports::RowField(*this, "ElmID"));
}

void TrepmobCustomers::DoInitLayouts(TpmrGroups* AGroups) {
    TstfDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const char* group = "MobCustomers";
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"ElmName", "ElmLocation"});
    stfrpColumns(*this, AGroups, group, TstfCell::Instant, {"ElmCreateDate"});
    stfrpColumns(*this, AGroups, group, TstfCell::Text, {"McustPhone", "McustSupervisor", "McustJob", "McustNote"});
    stfrpColumns(*this, AGroups, group, TstfCell::Flag, {"McustInterested"});
}

// The location cell opens the map with its own text, "latitude,longitude" as the import writes it.
// Every other cell keeps the inherited action.
void TrepmobCustomers::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    if (Cell != nullptr && Cell->Layout() != nullptr && Cell->Layout()->Name() == "ElmLocation") {
        TvqeMapCell::ShowGoogle(Cell->GetAsString());
        return;
    }
    TstfDetailReport::DoPerformDefaultChain(Cell, Row);
}

// ============================================================================

TvqReportClass stfReports::FindReport(const std::string& vName) {
    // The names are compared exactly, letter case included. An unknown name falls through to an
    // empty class, which the caller has to test before making a report from it.
    if (vName == "repProdCycles") return TvqReportClass::Of<TrepProdCycles>();
    if (vName == "repProdActivities") return TvqReportClass::Of<TrepProdActivities>();
    if (vName == "repStuffProdDictates") return TvqReportClass::Of<TrepStuffProdDictates>();
    if (vName == "repWsitCoupons") return TvqReportClass::Of<TrepWsitCoupons>();
    if (vName == "repmobCustomers") return TvqReportClass::Of<TrepmobCustomers>();
    return {};
}
