/*
 * Extends the bills report at each of its hooks, calling the base first every time, to add review
 * columns to its statement and cells. Layout set-up collects the session's payment kinds in
 * FPayments and creates one cell per kind; the statement builder reads that list later, so layouts
 * must be initialised before the SQL is made. The track-and-trace report stacks one more join on
 * top, and each accepted fetch parses the joined JSON into FSFDA. Its three extra cells read
 * FSFDA, not the columns of the row.
 */
#include "modules/stock/reports/stcReportsReviews.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/params/pmpClasses.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"

namespace {

const TpmrReportTable stcrBilReviewsTable("TrepBilReviews", &TpmrCustomReport::Table);
const TpmrReportTable stcrSFDABilReviewsTable("TrepSFDABilReviews", &TpmrCustomReport::Table);

// Built on the first call and then shared by reference, so it does not depend on the order in
// which static objects are initialised.
const std::vector<std::string>& stcrPaymentGuids() {
    static const std::vector<std::string> guids{"DebitPayments", "CreditPayments", "PointPayments", "UpCostPayments",
                                                "DownCostPayments"};
    return guids;
}

// Gives an empty name without a connected session. The payment cells are named with this function
// and DoMakeSQL looks them up with it again, so both sides must keep using it or the joins go
// missing.
std::string stcrKindName(Integer vKind) {
    const TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session->Muniments().GetMunName(vKind) : std::string();
}

} // namespace

// ---- TrepBilReviews ------------------------------------------------------------------------------

void TrepBilReviews::FixupParams() {
    TrepBills::FixupParams();
    if (IMiscParams* params = Params()) {
        const IParamItem* warehouse = params->ItemOfName("Warehouse");
        // A missing Warehouse item is passed on as 0, the same as an item whose value is 0, so
        // WarehousesArr is overwritten in both cases.
        params->GetParam("WarehousesArr")
            ->SetAsString(stcClasses::WhrArrayAgg(warehouse != nullptr ? warehouse->GetAsInteger() : 0));
    }
}

void TrepBilReviews::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBills::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Layouts may be initialised more than once. Without the clear the kinds would be appended
    // again and DoMakeSQL would register each Mun alias twice.
    FPayments.clear();
    if (const TvqeSession* session = vqeSession(); session != nullptr && session->Connected()) {
        const TArrList<Integer> kinds = session->Muniments().EnumGuids(stcrPaymentGuids());
        for (Int64 i = 0; i < kinds.Count(); ++i)
            FPayments.push_back(kinds.GetItems(i));
    }
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // The cell of the current row, nothing at the end.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
        };
    };
    const auto add = [&](const TkvrLayoutClass& vClass, const std::string& vName, TOnRequest vRequest,
                         Integer vNumber = 0) {
        AGroups->CreateLayout("Bills", vClass, vName, std::move(vRequest), vNumber, 0, nullptr, {}, {}, "", vName);
    };
    // Cells created with nullptr get their value from a request of the same name, tied to the
    // detail command in DoInitRequests.
    add(LayoutClassOf<TpmrIntegerLayout>(), "AttCount", nullptr);
    add(money, "BtmDiscount", nullptr);
    add(money, "BtmTax", nullptr);
    // Total and line tax are both in the bill's currency here, so they subtract directly: 115 with
    // a tax of 15 gives 100.
    add(money, "BilCurPreTax", onRow([this](TkvrCell* vCell) {
            vCell->SetAsCurrency(BilCurTotal() - kvFields::ReadAsCurrency(Field("BtmTax")));
        }));
    // The line tax is in the bill's currency and BilTotal is not, so the tax is first multiplied
    // by the bill's rate. With a total of 431.25, a tax of 15 and a rate of 3.75, the tax becomes
    // 56.25 and the cell shows 375.
    add(money, "BilPreTax", onRow([this](TkvrCell* vCell) {
            const Currency tax = kvFields::ReadAsCurrency(Field("BtmTax"));
            vCell->SetAsCurrency(BilTotal() - Currency::FromDouble(tax.ToDouble() * BilEqu()));
        }));
    for (const Integer kind : FPayments) {
        // Must spell the alias DoMakeSQL gives the column, "Pay7" for kind 7. It is captured by
        // value because the cell runs long after this loop has ended.
        const std::string column = "Pay" + std::to_string(kind);
        add(money, stcrKindName(kind), onRow([this, column](TkvrCell* vCell) {
                vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field(column.c_str())));
            }),
            kind);
    }
}

void TrepBilReviews::DoInitRequests() {
    TrepBills::DoInitRequests();
    // "AttCount" is among the bills report's own requests.
    for (const char* name : {"BtmDiscount", "BtmTax"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}

void TrepBilReviews::DoMakeSQL(TvqaGather& vGather) {
    TrepBills::DoMakeSQL(vGather);
    vGather.RegisterField(std::vector<TSQLName>{"AttCount", "BtmDiscount", "BtmTax"});
    // Payments are summed per journal and kind before the join, so a bill paid in several parts
    // still gives one row. Payments of 100 at rate 1 and 20 at rate 3.75 come out as 175.
    vGather.RegisterWithStatement("PayCTE",
                                  TSQLText("select \"PayJournal\", \"PayMuniment\", sum(\"PayValue\" * \"PayEqu\") "
                                           "\"PayValue\" from \"Payments\" where \"PayRefID\" <> 0 group by "
                                           "\"PayJournal\", \"PayMuniment\""),
                                  false);
    // Each listed bill's journal's attachments, counted apart: the review
    // lists a few of the firm's journals, whose attachments were otherwise
    // all grouped.
    vGather.RegisterJoin(TSQLText("left join lateral (select count(*) as \"AttCount\" from \"Attachments\" where "
                                  "\"AttGuid\" = 'Journals' and \"AttRefID\" = \"BilJournal\") \"JurAtt\" on true"));
    // Summed per bill for the same reason: joining the lines themselves would repeat a bill of
    // three lines three times.
    vGather.RegisterWithStatement("BtmCTE",
                                  TSQLText("select \"BtmMaster\", sum(\"BtmTax\") \"BtmTax\", sum(\"BtmDiscount\") "
                                           "\"BtmDiscount\" from \"BilItems\" group by \"BtmMaster\""),
                                  false);
    vGather.RegisterJoin(TSQLText("left join \"BtmCTE\" on \"BtmMaster\" = \"BilID\""));
    // A kind no cell of the design shows costs no join.
    const TkvrLayoutList* used = DesignLayouts();
    for (const Integer kind : FPayments) {
        const std::string name = stcrKindName(kind);
        bool shown = false;
        // Without a design list nothing counts as shown, and no payment column is added.
        for (Integer i = 0; used != nullptr && !shown && i < used->Count(); ++i)
            shown = used->Items(i)->Name() == name;
        if (!shown) continue;
        // Kind 7 yields the column Mun7."PayValue" as "Pay7" and a join of its own under the alias
        // Mun7. The kind is tested in the join condition, not in the filter, so a bill without a
        // payment of that kind stays listed.
        vGather.RegisterField(TSQLText("Mun%d.\"PayValue\" \"Pay%d\""), {kind, kind});
        vGather.RegisterJoin(
            TSQLText(
                "left join \"PayCTE\" Mun%d on Mun%d.\"PayJournal\" = \"BilJournal\" and Mun%d.\"PayMuniment\" = %d"),
            {kind, kind, kind, kind});
    }
    if (Filters().Count() > 0)
        Filters().FilterFromToDate(vGather, TSQLName("EinvCreateDate"), "FromEDate", "ToEDate", true);
}

// ---- TrepSFDABilReviews --------------------------------------------------------------------------

void TrepSFDABilReviews::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBilReviews::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Bills", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    add(LayoutClassOf<TpmrTextLayout>(), "NotificationID",
        [this](TkvrCell* vCell) { vCell->SetAsString(FSFDA.NotificationID); });
    add(LayoutClassOf<TpmrBooleanLayout>(), "ItemsError",
        [this](TkvrCell* vCell) { vCell->SetAsBoolean(FSFDA.ItemsError); });
    add(LayoutClassOf<TpmrTextLayout>(), "ItemsMessage",
        [this](TkvrCell* vCell) { vCell->SetAsString(FSFDA.ItemsMessage); });
}

void TrepSFDABilReviews::DoMakeSQL(TvqaGather& vGather) {
    TrepBilReviews::DoMakeSQL(vGather);
    // Both come from the sub-selection joined below. It is a left join, so a bill without a bond
    // keeps its row and brings no data for DetailFetch to parse.
    vGather.RegisterField(std::vector<TSQLName>{"SfndID", "SfndData"});
    // The track-and-trace bonds under the names of their view.
    vGather.RegisterJoin(TSQLText("left join (select \"BndID\" \"SfndID\", \"BndName\" \"SfndName\", \"BndData\" "
                                  "\"SfndData\" from \"Bonds\" where \"BndGuid\" = 'SFDA') \"viewSFDABonds\" on "
                                  "\"SfndName\" = 'BILL' and \"SfndID\" = \"BilID\""));
}

void TrepSFDABilReviews::DetailFetch(TkvrFetch& Fetch) {
    TrepBilReviews::DetailFetch(Fetch);
    // A row that was refused or lies past the end is not parsed; FSFDA then still holds the state
    // of the row before.
    if (!Fetch.Accepted()) return;
    // Cleared before the parse, because the early return below would otherwise leave the previous
    // bill's outcome on a bill that has none.
    FSFDA.Clear();
    const std::unique_ptr<TJSONValue> data = pmpClasses::ParseJSONValue(kvFields::ReadAsString(Field("SfndData")));
    if (data == nullptr || data->DONKind() != TDON_Value::dkObject) return;
    FSFDA.NotificationID = TJSONValueHelper::GetAsString(data.get(), "NotificationID");
    FSFDA.ItemsError = TJSONValueHelper::GetAsBoolean(data.get(), "ItemsError");
    if (const TJSONArray* items = TJSONValueHelper::GetAsJsonArray(data.get(), "Items"))
        for (const TDON_Value* item : *items) {
            // The separator goes in only once some text is there, so two answers A and B give A, a
            // carriage return, B, with none at either end.
            if (!FSFDA.ItemsMessage.empty()) FSFDA.ItemsMessage += '\r';
            FSFDA.ItemsMessage += pmpClasses::JsonText(item);
        }
}
