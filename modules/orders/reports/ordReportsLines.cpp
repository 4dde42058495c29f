// The day limits, the production dictates and the order-line taxes (part of
// the unit ordReports).

#include "modules/orders/reports/ordReports.h"

#include "modules/orders/records/ordClassesParams.h"

#include "modules/stock/reports/stcReportsRows.h"
#include "modules/stock/agent/stccross.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// These three objects are not used by name below; constructing them at static initialisation is
// what ties each class name to the shared Table member.
const TpmrReportTable ordrlDayLimitsTable("TrepOrdDayLimits", &TpmrCustomReport::Table);
const TpmrReportTable ordrlProdDictatesTable("TrepOrdProdDictates", &TpmrCustomReport::Table);
const TpmrReportTable ordrlOtmTaxesTable("TrepOtmTaxes", &TpmrCustomReport::Table);

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> ordrlParamsRef(const TpmrCustomReport& vReport) {
    // The empty owner means no reference is counted and nothing is deleted on release; the result
    // must not outlive the report.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// The ids of the session's kinds of guid vGuid.
std::vector<Int64> ordrlKinds(const char* vGuid) {
    std::vector<Int64> ids;
    // Without a connected session the list stays empty. A condition "= any" over an empty array
    // matches nothing, so the dictates report then has no rows.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected()) {
        const TArrList<Integer> found = session->Muniments().EnumGuid(vGuid);
        for (Int64 i = 0; i < found.Count(); ++i)
            ids.push_back(found.FList[static_cast<size_t>(i)]);
    }
    return ids;
}

// Reads a column of the current row by name, for the cells of the day limits report.
Currency ordrlMoney(const TvqReport& vReport, const char* vName) {
    return kvFields::ReadAsCurrency(stcReports::RowField(vReport, vName));
}

} // namespace

// ---- TrepOrdDayLimits ----------------------------------------------------------------------------

TvqaGather TrepOrdDayLimits::MakeSQL() {
    // The sale requests' quantities per delivery day and material (their
    // lines go out, so negated), against each limit row of the material.
    TvqaGather gather("OrdItems");
    gather.RegisterField(std::vector<TSQLName>{"OrdDeliverDate", "OtmElement"});
    // Outgoing quantities of -4 and -6 for the same day and material add up to 10, which can be
    // compared directly with a positive limit.
    gather.RegisterField(TSQLText("sum(-\"OtmQnt\") \"OrdQnt\""), {});
    gather.RegisterField(std::vector<TSQLName>{"OdlQnt"});
    gather.RegisterJoin(TSQLText("left join \"Orders\" on \"OrdID\" = \"OtmMaster\""));
    // Being an inner join, this keeps only lines whose order is of the sale request kind.
    gather.RegisterJoin(
        TSQLText("inner join \"Muniments\" on \"MunID\" = \"OrdMuniment\" and \"MunGuid\" = 'ordSaleRequest'"));
    // Materials without a limit drop out, and a material with two limit rows appears once for each
    // of them.
    gather.RegisterJoin(TSQLText("inner join \"OrdDayLimits\" on \"OdlElement\" = \"OtmElement\""));
    ordClasses::ApplyOrdItemsParams(gather, ordrlParamsRef(*this));
    // A zero date leaves that side of the range open, and both bounds are inclusive. Once either
    // is set, requests without a delivery date disappear, since comparing null with a date is
    // never true.
    if (prmFromDeliverDate != 0)
        gather.FilterCustom(TSQLText("\"OrdDeliverDate\" >= ") + prmSQL::DateToSqlDate(prmFromDeliverDate));
    if (prmToDeliverDate != 0)
        gather.FilterCustom(TSQLText("\"OrdDeliverDate\" <= ") + prmSQL::DateToSqlDate(prmToDeliverDate));
    // OdlID is grouped although it is not selected. Two limit rows of 50 for one material would
    // otherwise fall into one group, and requests of 10 would be summed twice to 20. OdlQnt has to
    // be listed because it is selected without an aggregate.
    gather.GroupBy = TSQLText("\"OrdDeliverDate\", \"OtmElement\", \"OdlID\", \"OdlQnt\"");
    gather.RegisterOrder(std::vector<TSQLName>{"OrdDeliverDate", "OtmElement"}, false);
    return gather;
}

void TrepOrdDayLimits::Start() {
    TordDetailReport::Start();
    // The statement is run after the base has started, and it comes from this class's own MakeSQL.
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepOrdDayLimits::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    // The material is the only object bound here, because a row sums many orders and has no single
    // account or user. The material layouts registered below depend on it.
    if (Fetch.Accepted()) SetMaterial(kvFields::ReadAsInteger(stcReports::RowField(*this, "OtmElement")));
}

void TrepOrdDayLimits::DoInitLayouts(TpmrGroups* AGroups) {
    TordDetailReport::DoInitLayouts(AGroups);
    // The base still gets its call with null groups; the rest needs real ones.
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const auto cell = [this](std::function<void(TkvrCell*)> vFill) { return stcReports::OnRow(*this, std::move(vFill)); };
    stcReports::AddLayout(AGroups, "Orders", LayoutClassOf<TpmrDateTimeLayout>(), "OrdDeliverDate",
                          cell([this](TkvrCell* vCell) {
                              // A row without a delivery date leaves the cell unset, so no date is
                              // shown in its place.
                              if (const TkvcField* field = stcReports::RowField(*this, "OrdDeliverDate");
                                  field != nullptr && !field->GetIsNull())
                                  vCell->SetAsDateTime(kvFields::ReadAsDateTime(field));
                          }));
    stcReports::AddLayout(AGroups, "Orders", money, "OrdQnt",
                          cell([this](TkvrCell* vCell) { vCell->SetAsCurrency(ordrlMoney(*this, "OrdQnt")); }));
    stcReports::AddLayout(AGroups, "Orders", money, "LimitQnt",
                          cell([this](TkvrCell* vCell) { vCell->SetAsCurrency(ordrlMoney(*this, "OdlQnt")); }));
    // Limit minus requested: a limit of 50 with 60 requested gives -10, so a negative figure shows
    // by how much the day is over its limit.
    stcReports::AddLayout(AGroups, "Orders", money, "RemainQnt", cell([this](TkvrCell* vCell) {
                              vCell->SetAsCurrency(ordrlMoney(*this, "OdlQnt") - ordrlMoney(*this, "OrdQnt"));
                          }));
}

// ---- TrepOrdProdDictates -------------------------------------------------------------------------

void TrepOrdProdDictates::DoGatherSQL(TvqaGather& vGather) {
    // The inherited additions come first. MakeGather calls this after its own joins, so the
    // conditions below may use OrdJournal, OrdMuniment and OtmElement.
    TrepOrdItems::DoGatherSQL(vGather);
    const std::vector<Int64> kinds = ordrlKinds("ordProdDictate");
    vGather.RegisterField(std::vector<TSQLName>{"JDebit", "JCredit"});
    // The records filed under the production dictates' journals, and what
    // their bills moved of each material per dictate journal.
    vGather.RegisterWithStatement(TSQLText("\"JurCTE\" as (select \"JurParent\" \"JID\", \"JurRefID\" \"JRefID\" from "
                                           "\"Journals\" where \"JurParent\" in (select \"OrdJournal\" from \"Orders\" "
                                           "where \"OrdMuniment\" = any(") +
                                  vGather.BindIntArray(kinds) + ")))");
    // This reads JurCTE and therefore has to follow it. Grouping by journal and element leaves at
    // most one row per pair, so the join below cannot multiply order lines. Bills of 3 and 4 for
    // element 40 under journal 12 become a single row with JDebit 7.
    vGather.RegisterWithStatement(TSQLText(
        "\"JtmCTE\" as (select \"JID\", \"BtmElement\" \"JElement\", sum(\"BtmDebit\") \"JDebit\", sum(\"BtmCredit\") "
        "\"JCredit\" from \"BilItems\" inner join \"JurCTE\" on \"BtmMaster\" = \"JRefID\" group by \"JID\", "
        "\"BtmElement\")"));
    // Restricts the inherited line report to production dictates, using the same kinds that select
    // the journals in JurCTE.
    vGather.FilterCustom("\"OrdMuniment\" = any(" + vGather.BindIntArray(kinds) + ")");
    // A left join, so a dictate line for which no bill has moved anything yet stays in the report.
    vGather.RegisterJoin(TSQLText("left join \"JtmCTE\" on \"JID\" = \"OrdJournal\" and \"JElement\" = \"OtmElement\""));
}

void TrepOrdProdDictates::DoInitLayouts(TpmrGroups* AGroups) {
    TrepOrdItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    // Wraps a plain money function into a cell request. The function is moved into the request
    // because the cells are filled after this method has returned.
    const auto add = [&](const char* vName, std::function<Currency()> vValue) {
        stcReports::AddLayout(AGroups, "Orders", money, vName,
                              stcReports::OnRow(*this, [vValue = std::move(vValue)](TkvrCell* vCell) {
                                  vCell->SetAsCurrency(vValue());
                              }));
    };
    add("ProdRequest", [this] { return MoneyOf("OtmDebit"); });
    add("ProdDeliver", [this] { return MoneyOf("JDebit"); });
    // Requested minus delivered: 10 requested and 7 moved by the bills leave 3. The result turns
    // negative when more was moved than the dictate asked for.
    add("ProdRemain", [this] { return MoneyOf("OtmDebit") - MoneyOf("JDebit"); });
}

// ---- TrepOtmTaxes --------------------------------------------------------------------------------

void TrepOtmTaxes::DoGatherSQL(TvqaGather& vGather) {
    TrepOrdItems::DoGatherSQL(vGather);
    // The inner join changes what a row means: a line with two taxes gives two rows and a line
    // with none gives no row. The line's own quantities and amounts repeat on each of its tax
    // rows, so adding them up over rows counts them more than once.
    vGather.RegisterJoin(
        TSQLText("inner join \"OtmTaxes\" on \"OtxMaster\" = \"OtmMaster\" and \"OtxNumber\" = \"OtmNumber\""));
    vGather.RegisterField(std::vector<TSQLName>{"OtxTax", "OtxTaxRate", "OtxTaxValue"});
}

void TrepOtmTaxes::DoInitLayouts(TpmrGroups* AGroups) {
    TrepOrdItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    // The tax of the row by its id; its text is empty for a tax the material classes do not hold.
    const auto tax = [&](const char* vName, std::function<std::string(const TMatTaxesItem&)> vText) {
        stcReports::AddLayout(AGroups, "Orders", LayoutClassOf<TpmrDataLayout>(), vName,
                              stcReports::OnRow(*this, [this, vText = std::move(vText)](TkvrCell* vCell) {
                                  const Integer id = IntOf("OtxTax");
                                  // The lookup goes by id at the time the cell is filled and may
                                  // return null, hence the test before the text function gets a
                                  // reference.
                                  const TMatTaxesItem* item = GetMatClasses()->Taxes().GetMatTaxes(id);
                                  vCell->SetAsString(item != nullptr ? vText(*item) : std::string());
                                  // The id is written even when the tax was not found, so the cell
                                  // still tells which tax the row refers to.
                                  vCell->SetDataID(id);
                              }));
    };
    tax("OtxTax", [](const TMatTaxesItem& vTax) { return vTax.CodeName(); });
    tax("OtxTaxCode", [](const TMatTaxesItem& vTax) { return vTax.Code(); });
    tax("OtxTaxName", [](const TMatTaxesItem& vTax) { return vTax.Name(); });
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // The name is captured by value. The loop variable is gone by the time a cell is filled, but
    // the string literal it points to lasts for the whole program.
    for (const char* name : {"OtxTaxRate", "OtxTaxValue"})
        stcReports::AddLayout(AGroups, "Orders", money, name,
                              stcReports::OnRow(*this, [this, name](TkvrCell* vCell) {
                                  vCell->SetAsCurrency(MoneyOf(name));
                              }));
}
