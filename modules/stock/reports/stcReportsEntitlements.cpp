// The entitlement reports.

#include "modules/stock/reports/stcReportsEntitlements.h"
#include "modules/stock/reports/stcReportsRows.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <string>
#include <vector>

namespace {

// The names given here are the strings that ClassName() returns for the three reports below.
const TpmrReportTable stcreEnttReportTable("TenttReport", &TpmrCustomReport::Table);
const TpmrReportTable stcreEnttDuesTable("TrepEnttDues", &TpmrCustomReport::Table);
const TpmrReportTable stcreEntitlementsTable("TrepEntitlements", &TpmrCustomReport::Table);

// The layouts of group "Entitlements" that read their column as it is, with their class.
struct TstcreColumn {
    // Serves twice: as the layout's name in DoInitLayouts and as the name of the request that
    // DoInitRequests makes on the detail command.
    const char* Name;
    // A function pointer, so the layout class is asked for when the layouts are built and not when
    // the table is initialised.
    TkvrLayoutClass (*Class)();
};

template <typename L> TkvrLayoutClass stcreClass() {
    return kvrClasses::LayoutClassOf<L>();
}

const std::vector<TstcreColumn>& stcreColumns() {
    // Built on the first call and shared by DoInitLayouts and DoInitRequests, so an entry added
    // here gets both its layout and its request. The column must also be registered in MakeSQL.
    // Columns that need a lookup or a cell handler of their own, such as "EnttCur" and
    // "EntdDueID", stay out and are added by hand.
    static const std::vector<TstcreColumn> columns{
        {"EnttID", &stcreClass<TpmrDataLayout>},
        {"EntwName", &stcreClass<TpmrDataLayout>},
        {"EnttDate", &stcreClass<TpmrDateTimeLayout>},
        {"EnttCount", &stcreClass<TpmrIntegerLayout>},
        {"EnttCurDebit", &stcreClass<TpmrCurrencyLayout>},
        {"EnttCurCredit", &stcreClass<TpmrCurrencyLayout>},
        {"EnttEqu", &stcreClass<TpmrDoubleLayout>},
        {"EnttDebit", &stcreClass<TpmrCurrencyLayout>},
        {"EnttCredit", &stcreClass<TpmrCurrencyLayout>},
        {"EnttDoc", &stcreClass<TpmrTextLayout>},
        {"EnttNote", &stcreClass<TpmrTextLayout>},
        {"EnttBrnName", &stcreClass<TpmrDataLayout>},
        {"EnttDlrName", &stcreClass<TpmrDataLayout>},
        {"EnttSbaName", &stcreClass<TpmrDataLayout>},
        {"EnttCreateDate", &stcreClass<TpmrDateTimeLayout>},
        {"SesUserName", &stcreClass<TpmrDataLayout>},
        {"EntdUserName", &stcreClass<TpmrDataLayout>},
        {"EntdCreateDate", &stcreClass<TpmrDateTimeLayout>},
        {"EntpNote", &stcreClass<TpmrTextLayout>},
        {"EntpUserName", &stcreClass<TpmrDataLayout>},
        {"EntpCreateDate", &stcreClass<TpmrDateTimeLayout>},
        {"EnttDueCreated", &stcreClass<TpmrBooleanLayout>},
        {"EnttIsDroped", &stcreClass<TpmrBooleanLayout>},
    };
    return columns;
}

// Fills the fetch from the current row of the detail command, for the flat reports and for the
// detail rows of TrepEntitlements. Callers come here after NextRow has returned true, so there is
// a row to read.
void stcreFillRow(TenttReport& vReport, TkvrFetch& Fetch) {
    vReport.SetAccount(kvFields::ReadAsInteger(stcReports::RowField(vReport, "EnttAccount")));
    // Opening a row opens the due document made from it.
    Fetch.ID = kvFields::ReadAsInt64(stcReports::RowField(vReport, "EntdDueID"));
    // The kind goes with the id set above: together they name the document to open. The row has no
    // further keys and no colours.
    pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(stcReports::RowField(vReport, "EntdDueMuniment")), 0, 0,
                            0, clNone, clNone, false);
}

} // namespace

// ---- TenttReport ---------------------------------------------------------------------------------

void TenttReport::DoGatherReportParams() {
    TstcDetailReport::DoGatherReportParams();
    // Ties the members that MakeSQL filters on to their parameter names.
    SetParam("EnttWay", prmWay);
    SetParam("HideCreatedDues", prmHideCreatedDues, false);
    SetParam("HideDroped", prmHideDroped, false);
}

void TenttReport::InitCache() {
    TstcDetailReport::InitCache();
    // Kinds are shown by name for "EntdDueMuniment", and "EnttCur" is looked up among the
    // currencies.
    InitCacheArrays(TvqeCacheItems{cciMuniments});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies});
}

// Adds the columns, the joins, the filters and the default order, then hands the gather to
// DoGatherSQL. The method is not virtual: derived reports vary the statement through that hook
// alone.
TvqaGather TenttReport::MakeSQL() {
    TvqaGather gather("viewEntitlements");
    gather.RegisterField(std::vector<TSQLName>{
        "EnttID",         "EnttSession",     "EnttParent",      "EnttWay",        "EnttAccount",   "EnttDate",
        "EnttRefID",      "EnttRefMuniment", "EnttCount",       "EnttCurDebit",   "EnttCurCredit", "EnttCur",
        "EnttEqu",        "EnttDebit",       "EnttCredit",      "EnttDoc",        "EnttNote",      "EnttBranch",
        "EnttSubAccount", "EnttDealer",      "EnttCreateDate",  "EntwName",       "EnttBrnName",   "EnttDlrName",
        "EnttSbaName",    "EntdDueID",       "EntdDueMuniment", "EntdCreateDate", "EntpNote",      "EntpCreateDate",
        "EnttDueCreated"});
    // A plan is dropped as a whole: a due shows its own drop, else its plan's.
    gather.RegisterField(TSQLText("entpd.\"EntpID\" is not null \"EnttIsDroped\""), {});
    // The session view is joined three times, for the row, its due document and its drop, so the
    // user name needs a table alias to pick the session and a column alias to tell the three
    // results apart.
    gather.RegisterField(TSQLText("entt.\"SesUserName\" \"SesUserName\""), {});
    gather.RegisterField(TSQLText("entd.\"SesUserName\" \"EntdUserName\""), {});
    gather.RegisterField(TSQLText("entp.\"SesUserName\" \"EntpUserName\""), {});
    gather.RegisterJoin(TSQLText("left join \"EnttDues\" on \"EntdID\" = \"viewEntitlements\".\"EnttID\""));
    // Looks for a drop of the row itself or of its plan and keeps one. True sorts above false, so
    // with "desc" the row's own drop wins: due 12 of plan 10 takes drop 12 if there is one, else
    // drop 10. The limit keeps a row with both from being listed twice, and the test for parent 0
    // keeps a plan from matching on its empty parent.
    gather.RegisterJoin(TSQLText(
        "left join lateral (select p.\"EntpID\", p.\"EntpSession\", p.\"EntpNote\", p.\"EntpCreateDate\" from "
        "\"EnttDrops\" p where p.\"EntpID\" = \"viewEntitlements\".\"EnttID\" or (\"viewEntitlements\".\"EnttParent\" "
        "<> 0 and p.\"EntpID\" = \"viewEntitlements\".\"EnttParent\") order by p.\"EntpID\" = "
        "\"viewEntitlements\".\"EnttID\" desc limit 1) entpd on true"));
    gather.RegisterJoin(TSQLText("left join \"viewInSessions\" entt on entt.\"SesID\" = \"EnttSession\""));
    gather.RegisterJoin(TSQLText("left join \"viewInSessions\" entd on entd.\"SesID\" = \"EntdSession\""));
    // Reads the session of the drop found above, so this join has to follow the lateral one.
    gather.RegisterJoin(TSQLText("left join \"viewInSessions\" entp on entp.\"SesID\" = entpd.\"EntpSession\""));
    stcReports::FilterIDs(gather, "EnttAccount", prmAccountsArr, "AccountsArr");
    gather.FilterData(TSQLName("EnttWay"), prmWay);
    gather.FilterDateTime(TSQLName("EnttDate"), prmFromDate, prmToDate);
    // A null flag counts as not created, so such rows stay in the list.
    if (prmHideCreatedDues) gather.FilterCustom(TSQLText("not coalesce(\"EnttDueCreated\", false)"));
    // The lateral join also finds the plan's drop, so this one test removes the dues of a dropped
    // plan without a second condition.
    if (prmHideDroped) gather.FilterCustom(TSQLText("entpd.\"EntpID\" is null"));
    gather.RegisterOrder(TSQLName("EnttID"));
    // Comes last, so a derived report finds the default order already set and can clear it and put
    // its own in place.
    DoGatherSQL(gather);
    return gather;
}

void TenttReport::Start() {
    TstcDetailReport::Start();
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TenttReport::DetailFetch(TkvrFetch& Fetch) {
    // When NextRow returns false the row's columns are not read and the fetch stays as NextRow
    // left it.
    if (!stcReports::NextRow(*this, Fetch)) return;
    stcreFillRow(*this, Fetch);
}

void TenttReport::DoInitLayouts(TpmrGroups* AGroups) {
    TstcDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    for (const TstcreColumn& column : stcreColumns())
        stcReports::AddLayout(AGroups, "Entitlements", column.Class(), column.Name, nullptr);
    // Kept out of the shared table because its request is a key request on the currencies, made in
    // DoInitRequests.
    stcReports::AddLayout(AGroups, "Entitlements", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "EnttCur", nullptr);
    // Document ids are 64-bit: the id shows as text, with the id as data.
    stcReports::AddLayout(AGroups, "Entitlements", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "EntdDueID",
                          stcReports::OnRow(*this, [this](TkvrCell* vCell) {
                              const Int64 id = kvFields::ReadAsInt64(stcReports::RowField(*this, "EntdDueID"));
                              vCell->SetAsString(std::to_string(id));
                              vCell->SetDataID(id);
                          }));
    stcReports::AddLayout(AGroups, "Entitlements", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "EntdDueMuniment",
                          stcReports::KindName(*this, "EntdDueMuniment"));
}

void TenttReport::DoInitRequests() {
    TstcDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // The layouts that were added with a null request get their values here, through a request of
    // the same name.
    for (const TstcreColumn& column : stcreColumns())
        (void)TvqDBRequest::Create(this, column.Name, command);
    (void)TvqDBKeyRequest::Create(this, "EnttCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
}

// ---- TrepEnttDues --------------------------------------------------------------------------------

void TrepEnttDues::DoGatherSQL(TvqaGather& vGather) {
    TenttReport::DoGatherSQL(vGather);
    vGather.FilterCustom(TSQLText("\"EnttParent\" <> 0"));
    // Drops the order by id that MakeSQL has set; left in place, it would come first and the date
    // would decide nothing between different ids.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(TSQLName("EnttDate"));
    // Dues of the same date follow in id order, which keeps the list the same from run to run.
    vGather.RegisterOrder(TSQLName("EnttID"));
}

// ---- TrepEntitlements ----------------------------------------------------------------------------

void TrepEntitlements::DoGatherSQL(TvqaGather& vGather) {
    TenttReport::DoGatherSQL(vGather);
    vGather.RegisterField(std::vector<TSQLName>{"EndiCount", "EndiValue"});
    // A left join, so a plan or due without a row in this view stays listed.
    vGather.RegisterJoin(TSQLText("left join \"viewEntdInfo\" on \"EndiID\" = \"viewEntitlements\".\"EnttID\""));
    // Each plan comes directly before its dues.
    vGather.OrderBy = TSQLText();
    // Groups a plan with its dues under the plan's id. Rows 10 (plan), 11 (plan), 12 (due of 10)
    // and 13 (due of 11) get the keys 10, 11, 10 and 11 and come out as 10, 12, 11, 13. Within a
    // group the id decides, which puts the plan first as long as its id is below those of its
    // dues.
    vGather.RegisterOrder(TSQLText("fniif(\"EnttParent\" = 0, \"viewEntitlements\".\"EnttID\", \"EnttParent\")"), {},
                          false);
    vGather.RegisterOrder(TSQLName("EnttID"));
}

// Takes the current row as the plan without moving on; DetailFetch does the moving. No row left
// ends the headers.
void TrepEntitlements::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::HasRow(*this)) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    // DetailFetch compares the parent of the following rows with this id.
    FID = kvFields::ReadAsInt64(stcReports::RowField(*this, "EnttID"));
    SetAccount(kvFields::ReadAsInteger(stcReports::RowField(*this, "EnttAccount")));
}

void TrepEntitlements::DetailFetch(TkvrFetch& Fetch) {
    // The header took the current row.
    if (!stcReports::NextRow(*this, Fetch, true)) return;
    // A row of another parent ends the details but stays current, so the next header takes it.
    // With rows 10 (parent 0), 11 (parent 10) and 12 (parent 0), header 10 gets detail 11, row 12
    // ends the details because 0 differs from 10, and 12 becomes the next header.
    if (kvFields::ReadAsInt64(stcReports::RowField(*this, "EnttParent")) != FID) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    stcreFillRow(*this, Fetch);
}

void TrepEntitlements::DoInitLayouts(TpmrGroups* AGroups) {
    TenttReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    // These two columns come from the join that this report adds, so they are not in the table
    // shared with the other reports.
    stcReports::AddLayout(AGroups, "Entitlements", LayoutClassOf<TpmrIntegerLayout>(), "EndiCount", nullptr);
    stcReports::AddLayout(AGroups, "Entitlements", LayoutClassOf<TpmrCurrencyLayout>(), "EndiValue", nullptr);
}

void TrepEntitlements::DoInitRequests() {
    TenttReport::DoInitRequests();
    for (const char* name : {"EndiCount", "EndiValue"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}
