// The stock count lines, warehouse limits and warehouse totals reports.

#include "modules/stock/reports/stcReportsWarehouses.h"
#include "modules/stock/reports/stcReportsRows.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/records/stcConsts.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds three stock reports that share one pattern: Start runs the base class's start and then
// hands the query from MakeSQL to ExecuteDetail, and DetailFetch steps through the result with
// NextRow. The row reached by DetailFetch is the state the rest works on, since the colours, the
// balances and the cells with handlers read its fields by column name. A column name therefore has
// to agree between MakeSQL, DoInitLayouts, DoInitRequests and DetailFetch. The report flags act in
// the query for the count lines and the warehouse limits, but the warehouse totals test them row
// by row during the fetch.
const TpmrReportTable stcrwSrecMaterialsTable("TrepSrecMaterials", &TpmrCustomReport::Table);
const TpmrReportTable stcrwMatWhrLimitsTable("TrepMatWhrLimits", &TpmrCustomReport::Table);
const TpmrReportTable stcrwMatWhrTotalsTable("TrepMatWhrTotals", &TpmrCustomReport::Table);

} // namespace

// ---- TrepSrecMaterials ---------------------------------------------------------------------------

void TrepSrecMaterials::DoGatherReportParams() {
    // The three difference flags are combined in MakeSQL; with all of them true no condition on
    // the difference is added.
    TCustomBillsReport::DoGatherReportParams();
    SetParam("ScrID", prmIDs);
    SetParam("ShowQntMatch", prmShowQntMatch, true);
    SetParam("ShowQntOver", prmShowQntOver, true);
    SetParam("ShowQntLess", prmShowQntLess, true);
}

void TrepSrecMaterials::InitCache() {
    TCustomBillsReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaAccounts, ccaBranches, ccaSubAccounts});
    InitCacheArrays(TstcCacheItems{ccsWarehouses, ccsCategories});
}

// Gives one row per count line, with the columns of its "StcReconcilement" header repeated on
// each. The left join keeps a line whose header is absent, unless a filter on a header column
// rejects it.
TvqaGather TrepSrecMaterials::MakeSQL() {
    TvqaGather gather("SrecMaterials");
    gather.RegisterField(std::vector<TSQLName>{
        "ScrID",     "ScrMuniment",   "ScrName",      "ScrWarehouse", "ScrAccount",    "ScrAccMaterial", "ScrBranch",
        "ScrAccRaw", "ScrSubAccount", "ScrAccDealer", "ScrDate",      "ScrCreateDate", "ScrNote",        "ScrDoc",
        "ScrIsFull", "ScmatNumber",   "ScmatElement", "ScmatUnity",   "ScmatCategory", "ScmatVariety",   "ScmatQnt",
        "ScmatSize", "ScmatInvQnt",   "ScmatDiffQnt", "ScmatPrice",   "ScmatTotal",    "ScmatNote"});
    gather.RegisterJoin(TSQLText("left join \"StcReconcilement\" on \"ScrID\" = \"ScmatMaster\""));
    // The range is read as whole numbers; other text restricts nothing.
    gather.FilterFromTo(TSQLName("ScmatMaster"), prmIDs);
    stcReports::FilterIDs(gather, "ScmatElement", prmMaterialsArr, "MaterialsArr");
    gather.FilterData(TSQLName("ScrWarehouse"), prmWarehouse);
    gather.FilterData(TSQLName("ScrBranch"), prmBranch);
    gather.FilterData(TSQLName("ScrSubAccount"), prmSubAccount);
    // Ticking none of the flags restricts nothing, just like ticking all of them. A line whose
    // "ScmatDiffQnt" is null appears only in these two cases, because a null fails each of the
    // comparisons below.
    const bool all = prmShowQntMatch && prmShowQntOver && prmShowQntLess;
    const bool none = !prmShowQntMatch && !prmShowQntOver && !prmShowQntLess;
    if (!all && !none) {
        TSQLText any;
        // The first condition is taken as it is and later ones are joined with "or". With only
        // over and less ticked the text becomes "ScmatDiffQnt" > 0 or "ScmatDiffQnt" < 0.
        const auto orWith = [&any](const TSQLText& vCondition) {
            any = any.empty() ? vCondition : any + " or " + vCondition;
        };
        if (prmShowQntMatch) orWith(TSQLText("\"ScmatDiffQnt\" = 0"));
        if (prmShowQntOver) orWith(TSQLText("\"ScmatDiffQnt\" > 0"));
        if (prmShowQntLess) orWith(TSQLText("\"ScmatDiffQnt\" < 0"));
        // The brackets hold the alternatives together beside the other filters, since "and" binds
        // tighter than "or" in SQL.
        gather.FilterCustom("(" + any + ")");
    }
    // Ordering by count first and line number second keeps the lines of one count together and in
    // their own sequence.
    gather.RegisterOrder(TSQLName("ScmatMaster"));
    gather.RegisterOrder(TSQLName("ScmatNumber"));
    return gather;
}

void TrepSrecMaterials::Start() {
    TCustomBillsReport::Start();
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepSrecMaterials::DetailFetch(TkvrFetch& Fetch) {
    // When no further row is available the method leaves before any field is read.
    if (!stcReports::NextRow(*this, Fetch)) return;
    SetMaterial(kvFields::ReadAsInteger(stcReports::RowField(*this, "ScmatElement")));
    SetAccount(kvFields::ReadAsInteger(stcReports::RowField(*this, "ScrAccount")));
    // The ID is that of the count, not of the line, so all lines of one count carry the same
    // Fetch.ID. The line is told apart by "ScmatNumber" in the row data.
    Fetch.ID = kvFields::ReadAsInt64(stcReports::RowField(*this, "ScrID"));
    // The row's colour is derived from the signed difference, so it follows the same value that
    // the match, over and less flags filter on.
    pmrClasses::FillRowData(
        Fetch.Data, kvFields::ReadAsInteger(stcReports::RowField(*this, "ScrMuniment")), 0, 0,
        kvFields::ReadAsInteger(stcReports::RowField(*this, "ScmatNumber")),
        stcClasses::stcDiffToColor(kvFields::ReadAsCurrency(stcReports::RowField(*this, "ScmatDiffQnt"))), clNone,
        false);
}

// Cells added with nullptr have no handler here and rely on a request of the same name made in
// DoInitRequests. A new plain column needs an entry in both methods, as well as in the field list
// of MakeSQL.
void TrepSrecMaterials::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const char* group = "Reconcilement";
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrIntegerLayout>(), "ScrID", nullptr);
    stcReports::AddLayout(AGroups, group, text, "ScrName", nullptr);
    stcReports::AddLayout(AGroups, group, data, "ScrMuniment", stcReports::KindName(*this, "ScrMuniment"));
    // These columns hold ids. Each cell gets a handler built for its own column name, which is why
    // none of them appears in DoInitRequests.
    for (const char* name :
         {"ScrWarehouse", "ScrAccMaterial", "ScrAccRaw", "ScrBranch", "ScrSubAccount", "ScrAccDealer", "ScmatCategory"})
        stcReports::AddLayout(AGroups, group, data, name, stcReports::ElementName(*this, name));
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrDateTimeLayout>(), "ScrDate", nullptr);
    stcReports::AddLayout(AGroups, group, text, "ScrDoc", nullptr);
    stcReports::AddLayout(AGroups, group, text, "ScrNote", nullptr);
    stcReports::AddLayout(AGroups, group, LayoutClassOf<TpmrBooleanLayout>(), "ScrIsFull", nullptr);
    stcReports::AddLayout(AGroups, group, data, "ScmatUnity", nullptr);
    stcReports::AddLayout(AGroups, group, data, "ScmatVariety", nullptr);
    for (const char* name : {"ScmatQnt", "ScmatSize", "ScmatInvQnt", "ScmatDiffQnt", "ScmatPrice", "ScmatTotal"})
        stcReports::AddLayout(AGroups, group, money, name, nullptr);
    stcReports::AddLayout(AGroups, group, text, "ScmatNote", nullptr);
}

void TrepSrecMaterials::DoInitRequests() {
    TCustomBillsReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    for (const char* name :
         {"ScrID", "ScrName", "ScrDate", "ScrCreateDate", "ScrDoc", "ScrNote", "ScrIsFull", "ScmatQnt", "ScmatSize",
          "ScmatInvQnt", "ScmatDiffQnt", "ScmatPrice", "ScmatTotal", "ScmatNote"})
        (void)TvqDBRequest::Create(this, name, command);
    // The values of these two columns are keys, so their requests also receive StockElementsArr,
    // unlike the plain column requests above.
    for (const char* name : {"ScmatUnity", "ScmatVariety"})
        (void)TvqDBKeyRequest::Create(this, name, command, static_cast<const TKeyArray&>(StockElementsArr));
}

// ---- TrepMatWhrLimits ----------------------------------------------------------------------------

void TrepMatWhrLimits::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    SetParam("ShowNoLimits", prmShowNoLimits, false);
    SetParam("ShowUnderMinLimit", prmShowUnderMinLimit, false);
    SetParam("ShowOverMaxLimit", prmShowOverMaxLimit, false);
    SetParam("ShowNormalLimits", prmShowNormalLimits, false);
}

void TrepMatWhrLimits::InitCache() {
    TCustomBillsReport::InitCache();
    InitCacheArrays(TstcCacheItems{ccsWarehouses});
}

// Each ticked flag adds its state code, and the row's "MwlState" has to be in the list. Ticking
// under minimum and over maximum, for example, gives the list 1, 2. Unlike the count lines report,
// ticking nothing here shows nothing.
TvqaGather TrepMatWhrLimits::MakeSQL() {
    TvqaGather gather("viewMatWhrLimits");
    // All columns of the view are taken, so the names used by the fetch, the layouts and the
    // requests, such as "MatID", "WhrID" and "MwlState", must be columns of "viewMatWhrLimits".
    gather.RegisterField(TSQLText("*"), {});
    std::vector<Int64> states;
    if (prmShowNoLimits) states.push_back(-1);
    if (prmShowUnderMinLimit) states.push_back(1);
    if (prmShowOverMaxLimit) states.push_back(2);
    if (prmShowNormalLimits) states.push_back(0);
    // No state asked for: an empty list, which matches no row.
    gather.FilterCustom("\"MwlState\" = any(" + gather.BindIntArray(states) + ")");
    gather.FilterData(TSQLName("WhrID"), prmWarehouse);
    stcReports::FilterIDs(gather, "MatID", prmMaterialsArr, "MaterialsArr");
    return gather;
}

// The names are stored one place up because the states begin at -1: state -1 reads entry 0, state
// 0 entry 1 and state 2 entry 3. A state of 7 falls outside the range and reads entry 1, the name
// of state 0.
const std::string& TrepMatWhrLimits::StateName(int vState) const {
    // Any other value shows as within the limits.
    return FStateNames[vState >= -1 && vState <= 2 ? vState + 1 : 1];
}

void TrepMatWhrLimits::Start() {
    TCustomBillsReport::Start();
    // Fills the four entries that StateName indexes, before the query runs, so the state cells
    // find their texts ready. A further state would need this loop, the range test in StateName
    // and the size of the array changed together.
    for (int state = -1; state <= 2; ++state)
        FStateNames[state + 1] = stcConsts::MWLStateNames(state);
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepMatWhrLimits::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    SetMaterial(kvFields::ReadAsInteger(stcReports::RowField(*this, "MatID")));
    // A row here stands for a material in a warehouse and is given no record ID.
    Fetch.ID = 0;
    const int state = kvFields::ReadAsInteger(stcReports::RowField(*this, "MwlState"));
    // The colour is looked up with the state as read from the row; the fallback to state 0 in
    // StateName applies to the text only.
    pmrClasses::FillRowData(Fetch.Data, 0, 0, 0, 0, static_cast<TColor>(stcConsts::MWLStateColors(state)), clNone,
                            false);
}

void TrepMatWhrLimits::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // The handler below captures this helper by value, because it is a local that is gone once the
    // method returns, while the handler is kept with the layout.
    const auto qnt = [this](const char* vName) { return kvFields::ReadAsCurrency(stcReports::RowField(*this, vName)); };
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrDataLayout>(), "WhrID",
                          stcReports::ElementName(*this, "WhrID"));
    stcReports::AddLayout(AGroups, "Materials", money, "BtmDebit", nullptr);
    stcReports::AddLayout(AGroups, "Materials", money, "BtmCredit", nullptr);
    // The balance is no column of its own request but is worked out from the current row: a debit
    // of 120 and a credit of 45 show 75.
    stcReports::AddLayout(AGroups, "Materials", money, "MwlBalance", stcReports::OnRow(*this, [qnt](TkvrCell* vCell) {
                              vCell->SetAsCurrency(qnt("BtmDebit") - qnt("BtmCredit"));
                          }));
    stcReports::AddLayout(AGroups, "Materials", money, "MwlMin", nullptr);
    stcReports::AddLayout(AGroups, "Materials", money, "MwlMax", nullptr);
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrTextLayout>(), "MwlState",
                          stcReports::OnRow(*this, [this](TkvrCell* vCell) {
                              vCell->SetAsString(
                                  StateName(kvFields::ReadAsInteger(stcReports::RowField(*this, "MwlState"))));
                          }));
}

void TrepMatWhrLimits::DoInitRequests() {
    TCustomBillsReport::DoInitRequests();
    // Only the cells without a handler need a request; "WhrID", "MwlBalance" and "MwlState" are
    // filled by the handlers given in DoInitLayouts.
    for (const char* name : {"BtmDebit", "BtmCredit", "MwlMin", "MwlMax"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- TrepMatWhrTotals ----------------------------------------------------------------------------

void TrepMatWhrTotals::DoGatherReportParams() {
    // These flags do not reach the query. MatWhrAccepted applies them to each fetched row.
    TCustomBillsReport::DoGatherReportParams();
    SetParam("ShowEmpty", prmShowEmpty, true);
    SetParam("ShowZero", prmShowZero, true);
    SetParam("ShowDebit", prmShowDebit, true);
    SetParam("ShowCredit", prmShowCredit, true);
}

void TrepMatWhrTotals::InitCache() {
    TCustomBillsReport::InitCache();
    InitCacheArrays(TstcCacheItems{ccsWarehouses});
}

// Starts from every chosen pair of warehouse and material and attaches the summed bill lines to
// it, so a pair without any lines still gives a row. With 3 warehouses and 200 materials the query
// returns 600 rows, whatever the flags say.
TvqaGather TrepMatWhrTotals::MakeSQL() {
    TvqaGather gather("MatWhrCTE");
    // The pairs: the chosen warehouse with those below it (within the
    // user's departments), crossed with the chosen materials.
    TSQLText pairs("select ww.\"ElmID\" as \"WhrID\", mm.\"ElmID\" as \"MatID\" from \"Warehouses\" ww cross join "
                   "\"Materials\" mm");
    TSQLText where;
    const auto andWith = [&where](const TSQLText& vCondition) {
        where = where.empty() ? vCondition : where + " and " + vCondition;
    };
    // An empty text from WhrArrayAgg adds no warehouse condition. Otherwise the ids are parsed to
    // integers and bound as one array.
    if (const std::string warehouses = stcClasses::WhrArrayAgg(prmWarehouse); !warehouses.empty())
        andWith("ww.\"ElmID\" = any(" + gather.BindIntArray(vqaClasses::ReadIntArray(warehouses, "warehouses")) + ")");
    if (!prmMaterialsArr.empty())
        andWith("mm.\"ElmID\" = any(" + gather.BindIntArray(vqaClasses::ReadIntArray(prmMaterialsArr, "MaterialsArr")) +
                ")");
    if (!where.empty()) pairs = pairs + " where " + where;
    // The name must equal the one the gather was created with, since the main query selects from
    // it. The arrays in the text were bound through this same gather, so the text cannot be moved
    // to another one.
    gather.RegisterWithStatement(TSQLName("MatWhrCTE"), pairs, false);
    // Every line of all time: no period, kind or other filter.
    gather.RegisterWithStatement(TSQLName("BtmCTE"),
                                 TSQLText("select \"BtmWarehouse\", \"BtmElement\", sum(\"BtmDebit\") \"BtmDebit\", "
                                          "sum(\"BtmCredit\") \"BtmCredit\" from \"BilItems\" group by "
                                          "\"BtmWarehouse\", \"BtmElement\""),
                                 false);
    gather.RegisterField(std::vector<TSQLName>{"WhrID", "MatID", "BtmDebit", "BtmCredit"});
    // The sums are grouped by warehouse and material before the join, so each pair meets at most
    // one sum row and is not multiplied. A pair without bill lines gets null in both sums.
    gather.RegisterJoin(
        TSQLText("left join \"BtmCTE\" on \"BtmElement\" = \"MatID\" and \"BtmWarehouse\" = \"WhrID\""));
    gather.RegisterOrder(TSQLName("WhrID"));
    gather.RegisterOrder(TSQLName("MatID"));
    return gather;
}

void TrepMatWhrTotals::Start() {
    TCustomBillsReport::Start();
    stcReports::ExecuteDetail(*this, MakeSQL());
}

// The row test and both balance cells go through this method, so they work on the same debit and
// credit of the current row.
TBalance TrepMatWhrTotals::CurrentQnt() const {
    return TBalance(kvFields::ReadAsCurrency(stcReports::RowField(*this, "BtmDebit")),
                    kvFields::ReadAsCurrency(stcReports::RowField(*this, "BtmCredit")));
}

// A row is accepted as soon as one ticked flag fits it; a value of -20 passes through
// prmShowCredit. With no flag ticked every row is refused. Currency() serves as the zero to
// compare with.
bool TrepMatWhrTotals::MatWhrAccepted() const {
    const TBalance qnt = CurrentQnt();
    return (prmShowEmpty && qnt.IsEmpty()) || (prmShowZero && qnt.IsZero()) ||
           (prmShowDebit && qnt.GetValue() > Currency()) || (prmShowCredit && qnt.GetValue() < Currency());
}

void TrepMatWhrTotals::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    if (!MatWhrAccepted()) {
        // Marks just this row as left out, which differs from the plain return above when no row
        // is left. The current material is not changed for a skipped row.
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetMaterial(kvFields::ReadAsInteger(stcReports::RowField(*this, "MatID")));
}

void TrepMatWhrTotals::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrDataLayout>(), "WhrID",
                          stcReports::ElementName(*this, "WhrID"));
    stcReports::AddLayout(AGroups, "Materials", money, "BtmDebit", nullptr);
    stcReports::AddLayout(AGroups, "Materials", money, "BtmCredit", nullptr);
    stcReports::AddLayout(AGroups, "Materials", money, "BtmBalance", stcReports::OnRow(*this, [this](TkvrCell* vCell) {
                              vCell->SetAsCurrency(CurrentQnt().GetValue());
                          }));
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrTextLayout>(), "BalanceByUnits",
                          stcReports::OnRow(*this, [this](TkvrCell* vCell) {
                              // The material is read from the row itself, so the quantity and the
                              // material passed to DecodeQnt belong to the same pair.
                              const Integer material = kvFields::ReadAsInteger(stcReports::RowField(*this, "MatID"));
                              vCell->SetAsString(GetMatBuffers()->DecodeQnt(material, CurrentQnt().GetValue()));
                          }));
}

void TrepMatWhrTotals::DoInitRequests() {
    TCustomBillsReport::DoInitRequests();
    // The two sums come straight from the query; "WhrID", "BtmBalance" and "BalanceByUnits" have
    // handlers and need no request.
    for (const char* name : {"BtmDebit", "BtmCredit"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}
