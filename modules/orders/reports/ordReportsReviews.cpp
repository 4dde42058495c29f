// The order reviews and the order materials (part of the unit ordReports).

#include "modules/orders/reports/ordReports.h"

#include "modules/stock/reports/stcReportsRows.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <string>
#include <vector>

namespace {

// Both constants are built during static initialisation and pair a report's class name, as text,
// with the same Table member. The compiler does not check the text against the class.
const TpmrReportTable ordrvReviewsTable("TrepOrdReviews", &TpmrCustomReport::Table);
const TpmrReportTable ordrvMaterialsTable("TrepOrdMaterials", &TpmrCustomReport::Table);

} // namespace

// ---- the delivery test ---------------------------------------------------------------------------

bool TrepOrders::DeliveryAccepted(Currency vQnt, Currency vRefQnt) const {
    const Currency zero;
    // The three cases exclude each other and cover every pair. With vQnt 10, a vRefQnt of 10 is
    // delivered, 4 or 12 is partly delivered and 0 is not delivered. Two zeros are equal and so
    // count as delivered. With all three flags off no order passes.
    return (prmShowDelivered && vQnt == vRefQnt) || (prmShowPartlyDelivered && vQnt != vRefQnt && vRefQnt != zero) ||
           (prmShowNotDelivered && vQnt != zero && vRefQnt == zero);
}

// ---- TrepOrdReviews ------------------------------------------------------------------------------

void TrepOrdReviews::DoMakeSQL(TvqaGather& vGather) {
    // The base goes first because the lateral join added below reads "OrdJournal", which must come
    // from a table placed before it. A count without grouping gives exactly one row, so an order
    // without attachments shows 0 and no order is doubled.
    TrepOrders::DoMakeSQL(vGather);
    vGather.RegisterField(std::vector<TSQLName>{"AttCount", "OdnfDiscount", "OdnfTax", "OdnfQnt", "OdnfRefQnt"});
    // Each listed order's journal's attachments, counted apart: the review
    // lists a few of the firm's journals, whose attachments were otherwise
    // all grouped.
    vGather.RegisterJoin(TSQLText("left join lateral (select count(*) as \"AttCount\" from \"Attachments\" where "
                                  "\"AttGuid\" = 'Journals' and \"AttRefID\" = \"OrdJournal\") \"JurAtt\" on true"));
}

void TrepOrdReviews::DoOrdAccepted(bool& vAccepted) {
    TrepOrders::DoOrdAccepted(vAccepted);
    // The delivery test can only narrow the base's verdict; an order the base rejected stays
    // rejected.
    if (vAccepted) vAccepted = DeliveryAccepted(MoneyOf("OdnfQnt"), MoneyOf("OdnfRefQnt"));
}

void TrepOrdReviews::DoInitLayouts(TpmrGroups* AGroups) {
    TrepOrders::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    const auto add = [&](const char* vName, TOnRequest vRequest) {
        stcReports::AddLayout(AGroups, "Orders", money, vName, std::move(vRequest));
    };
    // A layout added without a function has its value supplied by the request of the same name
    // from DoInitRequests.
    add("AttCount", nullptr);
    // The order-level query has no line tax: the totals less the order's
    // tax of its information row ("OdnfTax", in the order's currency), taken
    // off the total's size whatever its sign.
    const auto lessTax = [](Currency vTotal, Currency vTax) {
        // A total of 110 with tax 10 gives 100, and -110 gives -100. Abs makes the sign of the
        // stored tax irrelevant.
        return vTotal < Currency() ? vTotal + vTax.Abs() : vTotal - vTax.Abs();
    };
    // The cell function runs after this method has returned, so it holds lessTax by value.
    add("OrdCurPreTax", stcReports::OnRow(*this, [this, lessTax](TkvrCell* vCell) {
            vCell->SetAsCurrency(lessTax(PayData().CurTotal, MoneyOf("OdnfTax")));
            vCell->SetDataID(PayData().Cur);
        }));
    add("OrdPreTax", stcReports::OnRow(*this, [this, lessTax](TkvrCell* vCell) {
            // Total is not in the order's currency, so the tax is multiplied by the rate first:
            // tax 10 at rate 3 takes 30 off a total of 330 and leaves 300.
            vCell->SetAsCurrency(lessTax(PayData().Total, MoneyOf("OdnfTax") * Currency::FromDouble(PayData().Equ)));
        }));
    for (const char* name : {"OdnfDiscount", "OdnfTax", "OdnfQnt", "OdnfRefQnt"})
        add(name, nullptr);
}

void TrepOrdReviews::DoInitRequests() {
    TrepOrders::DoInitRequests();
    // The names match the fields registered in DoMakeSQL. OrdCurPreTax and OrdPreTax are absent
    // because their cells compute their own values.
    for (const char* name : {"AttCount", "OdnfDiscount", "OdnfTax", "OdnfQnt", "OdnfRefQnt"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- TrepOrdMaterials ----------------------------------------------------------------------------

void TrepOrdMaterials::DoGatherSQL(TvqaGather& vGather) {
    TrepOrdItems::DoGatherSQL(vGather);
    // The base's order is dropped because the fetches below need all lines of a material in one
    // run; "OtmElement" has to stay the first sort key.
    vGather.OrderBy = TSQLText();
    vGather.RegisterField(std::vector<TSQLName>{"OdtDebit", "OdtCredit"});
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected()) {
        const TArrList<Integer> kinds = session->Muniments().EnumGuids(
            std::vector<std::string>{"ordBuyDictate", "ordBuyQuotation", "ordBuyRequest", "ordSaleRequest",
                                     "ordSaleQuotation", "ordTransDictate", "ordTransDeliver"});
        // The ids are widened to Int64 for BindIntArray. If no kind is found, no filter on the
        // kind is added.
        std::vector<Int64> ids;
        for (Int64 i = 0; i < kinds.Count(); ++i)
            ids.push_back(kinds.FList[static_cast<size_t>(i)]);
        if (!ids.empty()) vGather.FilterCustom("\"OrdMuniment\" = any(" + vGather.BindIntArray(ids) + ")");
    }
    vGather.RegisterOrder(std::vector<TSQLName>{"OtmElement", "OrdDate", "OtmMaster", "OtmNumber"}, false);
}

void TrepOrdMaterials::DoOrdAccepted(bool& vAccepted) {
    TrepOrdItems::DoOrdAccepted(vAccepted);
    if (vAccepted) vAccepted = DeliveryAccepted(MoneyOf("OdtDebit"), MoneyOf("OdtCredit"));
}

void TrepOrdMaterials::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    // The first row of the next material the acceptance keeps; the detail
    // left the command on it.
    while (command != nullptr && !command->Done() && !OrdAccepted())
        (void)command->Next();
    // A material whose rows were all rejected gets no header, since the loop has already passed
    // them.
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FMaterial = IntOf("OtmElement");
    BindLineElements();
}

void TrepOrdMaterials::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    // This test comes before the acceptance test. A rejected row of the next material must still
    // end this detail, so that HeaderDetailFetch starts from it.
    if (IntOf("OtmElement") != FMaterial) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    if (!OrdAccepted()) {
        // Skipping drops this one row and lets the detail go on, while acmEof would end the
        // material.
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetAccount(IntOf("OrdAccount"));
    SetUserID(IntOf("SesUser"));
    BindLineElements();
    Fetch.ID = Int64Of("OrdID");
    pmrClasses::FillRowData(Fetch.Data, IntOf("OrdMuniment"), 0, 0, IntOf("OtmNumber"), clNone, clNone, false);
}

void TrepOrdMaterials::DoInitLayouts(TpmrGroups* AGroups) {
    TrepOrdItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // The function keeps only the pointer to the name, which stays valid because string literals
    // live as long as the program.
    for (const char* name : {"OdtDebit", "OdtCredit"})
        stcReports::AddLayout(
            AGroups, "Orders", kvrClasses::LayoutClassOf<TpmrTextLayout>(), name,
            stcReports::OnRow(*this, [this, name](TkvrCell* vCell) { vCell->SetAsCurrency(MoneyOf(name)); }));
}
