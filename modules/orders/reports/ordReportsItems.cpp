// The order lines report (part of the unit ordReports).

#include "modules/orders/reports/ordReports.h"

#include "modules/orders/records/ordClassesParams.h"

#include "modules/stock/reports/stcReportsRows.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Nothing else here refers to this object by name: its constructor, run during static
// initialisation, ties the class name to the Table member that TpmrCustomReport supplies.
const TpmrReportTable ordriOrdItemsTable("TrepOrdItems", &TpmrCustomReport::Table);

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> ordriParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner yields a pointer that counts no references, so
    // dropping the last copy does not delete the bag. A callee must not keep the result beyond the
    // life of the report.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

} // namespace

// ---- parameters ----------------------------------------------------------------------------------

void TrepOrdItems::DoGatherReportParams() {
    // The inherited parameters are handled first. The key HideZeroRemain lacks the prefix that the
    // field carries while prmHideEnded keeps it, so both keys have to be spelled exactly as here.
    // MakeGather tests prmHideZeroRemain when it adds its filters.
    TrepOrders::DoGatherReportParams();
    SetParam("HideZeroRemain", prmHideZeroRemain, false);
    SetParam("prmHideEnded", prmHideEnded, false);
}

// ---- the statement -------------------------------------------------------------------------------

TvqaGather TrepOrdItems::MakeGather() {
    // The statement is built on the order lines, so a result row stands for a line and the order's
    // own columns repeat on each of its lines.
    TvqaGather gather("OrdItems");
    // The orders the report's lines were made from, and their lines.
    std::string restrict;
    Int64 order = 0;
    // The parameter is text, so it is trimmed and parsed first and only the resulting number
    // enters the SQL. Text that does not parse, or a zero, leaves the restriction out, and the
    // first CTE then covers every order that some line refers to.
    if (rtl::TryStrToInt64(rtl::Trim(prmOrdID), order) && order != 0)
        restrict = " where \"OtmMaster\" = " + std::to_string(order);
    // Grouping gives each source order a single row however many lines refer to it. If three lines
    // of order 9 refer to order 5, ungrouped rows would list order 5 three times, and the later
    // join on OdfID would turn those three lines into nine.
    gather.RegisterWithStatement(TSQLText::Trusted(
        "\"OdfCTE\" as (select \"OrdID\" as \"OdfID\", \"OrdMuniment\" as \"OdfMuniment\" from \"Orders\" inner join "
        "\"OrdItems\" on \"OtmRefID\" = \"OrdID\"" +
        restrict + " group by \"OrdID\", \"OrdMuniment\")"));
    // This CTE selects from OdfCTE and so has to be registered after it. It lists the lines of the
    // source orders, with debit minus credit as the quantity: a debit of 10 and a credit of 0 give
    // 10, the reverse gives -10.
    gather.RegisterWithStatement(
        TSQLText("\"OtmfCTE\" as (select \"OdfID\" as \"OtmfID\", \"OdfMuniment\" as \"OtmfMuniment\", \"OtmNumber\" as "
                 "\"OtmfNumber\", \"OtmElement\" as \"OtmfElement\", \"OtmDebit\" - \"OtmCredit\" as \"OtmfQnt\" from "
                 "\"OrdItems\" inner join \"OdfCTE\" on \"OdfID\" = \"OtmMaster\")"));
    gather.RegisterField(std::vector<TSQLName>{
        "SesUser", "JurIsLocked", "JurElmDebit", "JurElmCredit", "OrdID", "OrdJournal", "OrdMuniment", "JurMunNumber",
        "OrdDate", "OrdEndDate", "OrdDeliverDate", "OrdAccount", "OrdBranch", "OrdToBranch", "OrdSubAccount",
        "OrdWarehouse", "OrdToWarehouse", "OrdNote", "OrdDoc", "OrdRefID", "OrdCreateDate"});
    gather.RegisterField(std::vector<TSQLName>{"OrdCur", "OrdEqu", "OrdDiscountRate", "OrdDiscount", "OrdDebit",
                                               "OrdCredit", "OrdAccDealer", "OrdCount", "OrdRound", "OrdBill",
                                               "OdnfTaxRates", "OdnfTaxValue"});
    gather.RegisterField(std::vector<TSQLName>{"OtmMaster", "OtmNumber", "OtmMuniment", "OtmBarcode", "OtmElement",
                                               "OtmUnity", "OtmCategory", "OtmVariety", "OtmBatch", "OtmQnt",
                                               "OtmUntSize", "OtmDiscountRate", "OtmIncrementRate", "OtmTaxRate",
                                               "OtmDebit", "OtmCredit", "OtmFactor", "OtmNote", "OtxdRates",
                                               "OtxdValue"});
    // The purchase side's money only for users with the right.
    TvqeSession* session = vqeSession();
    // vqeSession may return null, so the pointer is tested before any call on it. Both the right
    // and the list of kinds are asked for only on a connected session.
    const bool connected = session != nullptr && session->Connected();
    static constexpr const char* maskedMoney[] = {"OtmPrice", "OtmDiscount", "OtmIncrement", "OtmTax"};
    if (connected && session->IsAllow("stcReportCostPrices")) {
        for (const char* name : maskedMoney)
            gather.RegisterField(TSQLName(std::string(name)));
    } else {
        // The ids are joined with commas and no trailing separator, because they become the body
        // of an array literal: kinds 3 and 8 give "3,8" here and "{3,8}" below.
        std::string kinds;
        if (connected) {
            const TArrList<Integer> found = session->Muniments().EnumGuids(std::vector<std::string>{"ordBuyRequest", "ordBuyDeliver"});
            for (Int64 i = 0; i < found.Count(); ++i)
                kinds += (kinds.empty() ? "" : ",") + std::to_string(found.FList[static_cast<size_t>(i)]);
        }
        const TSQLText array = TSQLText::Trusted("{" + kinds + "}");
        for (const char* name : maskedMoney) {
            const TSQLText field = TSQLText::Trusted(name);
            // For the kinds above, OtmPrice becomes: case when "OtmMuniment" = any ('{3,8}') then
            // 0 else "OtmPrice" end "OtmPrice". Keeping the column's own name as the alias lets
            // the cells and the total methods read the masked value without knowing about the
            // right, so OtmAmount is 0 for such a line too.
            gather.RegisterField(TSQLText("case when \"OtmMuniment\" = any ('%s') then 0 else \"%s\" end \"%s\""),
                                 {array, field, field});
        }
    }
    // The totals come from a left join, so a line without a totals row has nulls on both sides;
    // coalesce turns these into a remainder of 0. abs drops the direction: debit 3 and credit 10
    // give 7.
    gather.RegisterField(TSQLText("abs(coalesce(\"OdtDebit\", 0) - coalesce(\"OdtCredit\", 0)) \"OtmRemain\""), {});
    gather.RegisterField(std::vector<TSQLName>{"OdfID", "OdfMuniment", "OtmfID", "OtmfMuniment", "OtmfQnt", "PrntCount",
                                               "OdblBill", "EinvBarcode", "EinvNumber", "EinvRefNumbers",
                                               "EinvIsStandard", "EinvCreateDate"});
    // This join comes first because later ones use its columns: OrdJournal for the journal,
    // OrdRefID for the source line, OrdID for the states and bills. A join condition can only name
    // tables joined before it.
    gather.RegisterJoin(TSQLText("left join \"viewOrders\" on \"OrdID\" = \"OtmMaster\""));
    gather.RegisterJoin(TSQLText("left join \"Journals\" on \"JurID\" = \"OrdJournal\""));
    gather.RegisterJoin(
        TSQLText("left join \"OrdTotals\" on \"OdtMaster\" = \"OtmMaster\" and \"OdtNumber\" = \"OtmNumber\""));
    gather.RegisterJoin(
        TSQLText("left join \"PrintTotals\" on \"PrntGuid\" = 'Orders' and \"PrntRefID\" = \"OtmMaster\""));
    gather.RegisterJoin(TSQLText("left join \"OdfCTE\" on \"OdfID\" = \"OtmRefID\""));
    gather.RegisterJoin(TSQLText("left join \"OtmfCTE\" on \"OtmfID\" = \"OrdRefID\" and \"OtmfID\" = \"OtmRefID\" and "
                                 "\"OtmfNumber\" = \"OtmNumber\" and \"OtmfElement\" = \"OtmElement\""));
    // The inner join acts as a filter: it removes the lines of orders in state -1, and also those
    // of orders that have no row in viewOrdStates.
    if (prmHideDisabled)
        gather.RegisterJoin(TSQLText("inner join \"viewOrdStates\" on \"OdstOrder\" = \"OrdID\" and \"OdstState\" <> %d"),
                            {-1});
    gather.RegisterJoin(TSQLText("left join \"viewOtxData\" on \"OtxdID\" = \"OtmMaster\""));
    gather.RegisterJoin(TSQLText("left join \"viewOrdBills\" on \"OdblOrder\" = \"OrdID\""));
    // The BilItems name given to GatherDescSQL is also the one DoInitLayouts passes to
    // RegisterDescLayouts, so the columns and their layouts should change together.
    GatherOrdDescSQL(gather, "OtmMaster");
    (void)GatherDescSQL(gather, "BilItems", "OrdItems", "OtmMaster", "OtmNumber");

    // DoInitLayouts tests the same condition before it registers the tax layouts, so these columns
    // are selected exactly when there are layouts to show them.
    if (UseTaxLayouts()) {
        const TMatTaxesItems& taxes = GetMatClasses()->Taxes();
        for (Integer i = 0; i < taxes.Count(); ++i) {
            const TMatTaxesItem* tax = taxes.Items(i);
            // The names are "Tax<id>", "Tax<id>R" and "Tax<id>V" of a numeric id.
            const TSQLText alias = TSQLText::Trusted(tax->BaseFldName());
            gather.RegisterField(TSQLText("\"%s\".\"%s\" \"%s\""),
                                 {alias, TSQLText("OtxTaxRate"), TSQLText::Trusted(tax->RateFldName())});
            gather.RegisterField(TSQLText("\"%s\".\"%s\" \"%s\""),
                                 {alias, TSQLText("OtxTaxValue"), TSQLText::Trusted(tax->ValueFldName())});
            // OtmTaxes is joined once per tax under its own alias, which turns tax rows into
            // columns. For id 4 the join is on "Tax4"."OtxMaster", "Tax4"."OtxNumber" and
            // "Tax4"."OtxTax" = 4, and the rate is read as "Tax4R". Being a left join, it keeps a
            // line without that tax and leaves its two columns null.
            gather.RegisterJoin(TSQLText("left join \"OtmTaxes\" \"%s\" on \"%s\".\"%s\" = \"%s\" and \"%s\".\"%s\" = "
                                         "\"%s\" and \"%s\".\"%s\" = %d "),
                                {alias, alias, TSQLText("OtxMaster"), TSQLText("OtmMaster"), alias,
                                 TSQLText("OtxNumber"), TSQLText("OtmNumber"), alias, TSQLText("OtxTax"), tax->ID()});
        }
    }
    // A line without a totals row makes this comparison null, which does not pass a filter, so it
    // is hidden just like a line whose debit equals its credit.
    if (prmHideZeroRemain) gather.FilterCustom(TSQLText("(\"OdtDebit\"-\"OdtCredit\")<>0"));
    // The ended orders and the user's own sessions; the other conditions are
    // the order-line parameters'.
    GatherCommonFilters(gather, false);
    ordClasses::ApplyOrdItemsParams(gather, ordriParamsRef(*this));
    // Orders of the same date are separated by OtmMaster, which keeps the lines of one order
    // together and in their own sequence.
    gather.RegisterOrder(std::vector<TSQLName>{"OrdDate", "OtmMaster", "OtmNumber"}, false);
    DoGatherSerialsSQL(gather);
    // The hook runs last, so an override can join on any column gathered above.
    // TrepOrdProdDictates relies on OrdJournal and OtmElement being there.
    DoGatherSQL(gather);
    return gather;
}

void TrepOrdItems::DoGatherSerialsSQL(TvqaGather& vGather) {
    vGather.RegisterField(TSQLName("OtsSerial"));
    // The left join keeps lines that have no serial.
    vGather.RegisterJoin(
        TSQLText("left join \"viewOtmSerials\" on \"OtsMaster\" = \"OtmMaster\" and \"OtsNumber\" = \"OtmNumber\""));
}

// ---- rows ----------------------------------------------------------------------------------------

void TrepOrdItems::BindLineElements() {
    // Makes the row's material, unity and batch the current ones of the report. DetailFetch calls
    // this for accepted rows only.
    SetMaterial(IntOf("OtmElement"));
    SetUnity(IntOf("OtmUnity"));
    SetBatch(IntOf("OtmBatch"));
}

// Moves to the next row and, if it is accepted, binds the report's current objects to it. The
// binding has to precede the filling of the row data, and rejected rows leave the earlier bindings
// as they were.
void TrepOrdItems::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    // OrdAccepted is asked only about rows that NextRow has accepted. A refusal marks the row as
    // skipped, so it is passed over and nothing is bound to it.
    if (Fetch.Accepted() && !OrdAccepted()) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    if (!Fetch.Accepted()) return;
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("OrdAccount"));
    SetSubAccount(IntOf("OrdSubAccount"));
    BindLineElements();
    // The id is that of the order, so all lines of one order share it; the line number passed to
    // FillRowData is what tells them apart.
    Fetch.ID = Int64Of("OrdID");
    pmrClasses::FillRowData(Fetch.Data, IntOf("OtmMuniment"), 0, 0, IntOf("OtmNumber"), clNone, clNone, false);
}

// ---- cells ---------------------------------------------------------------------------------------

Currency TrepOrdItems::OtmAmount() const {
    // The common base of the three totals below. With quantity 3 and price 20 it gives 60.
    return MoneyOf("OtmQnt") * MoneyOf("OtmPrice");
}

// Leaves the increment and the discount out: amount 60 and tax 5 give 65, even on a line that has
// a discount.
Currency TrepOrdItems::OtmPreTotal() const {
    // Kept as the stored designs read it: quantity x price with the tax.
    return OtmAmount() + MoneyOf("OtmTax");
}

// With amount 60, increment 4 and discount 6 this gives 58.
Currency TrepOrdItems::OtmPreTax() const {
    return OtmAmount() + MoneyOf("OtmIncrement") - MoneyOf("OtmDiscount");
}

// Equals OtmPreTax plus the tax: 60 + 4 + 5 - 6 = 63.
Currency TrepOrdItems::OtmTotal() const {
    return OtmAmount() + MoneyOf("OtmIncrement") + MoneyOf("OtmTax") - MoneyOf("OtmDiscount");
}

void TrepOrdItems::DoRequestDescriptor(TkvrCell* Cell) {
    TrepOrders::DoRequestDescriptor(Cell);
}

void TrepOrdItems::DoInitLayouts(TpmrGroups* AGroups) {
    TrepOrders::DoInitLayouts(AGroups);
    // The base is called even with null groups; only the registration below needs them.
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    RegisterBatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    // Captures by reference, which is fine only because it is used up within this method. The cell
    // requests it registers live on after the return, so they capture their own data by value.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        stcReports::AddLayout(AGroups, "Orders", vClass, vName, std::move(vRequest));
    };
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) { return stcReports::OnRow(*this, std::move(vFill)); };
    // Only the pointer to the column name is stored, so callers have to pass a string literal or
    // another string that outlives the report.
    const auto textOf = [this, onRow](const char* vColumn) {
        return onRow([this, vColumn](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(vColumn))); });
    };
    // Takes one of the total methods as a member pointer, so the sum is worked out when the cell
    // is filled. The order's currency id goes along as the data id of the cell.
    const auto lineMoney = [this, onRow](Currency (TrepOrdItems::*vValue)() const) {
        return onRow([this, vValue](TkvrCell* vCell) {
            vCell->SetAsCurrency((this->*vValue)());
            vCell->SetDataID(Int64Of("OrdCur"));
        });
    };
    // The stock balance of the current material.
    const auto material = [this](std::function<Currency(const TBalance&)> vValue) -> TOnRequest {
        return [this, vValue = std::move(vValue)](TkvrCell* vCell) {
            // With no current material the cell is left untouched.
            if (const TMatBuffer* current = GetMatBuffers()->Current()) vCell->SetAsCurrency(vValue(current->Balance));
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    // The order the line's order was made from and the same line there; empty without one.
    add(text, "OtmfID", textOf("OtmfID"));
    add(data, "OtmfMuniment", onRow([this](TkvrCell* vCell) {
            const Int64 id = Int64Of("OtmfMuniment");
            const auto found = MunimentsArr().find(id);
            // An id of 0 or one absent from the array leaves the text unset, while the data id is
            // still written.
            if (id != 0 && found != MunimentsArr().end()) vCell->SetAsString(found->second);
            vCell->SetDataID(id);
        }));
    add(money, "OtmfQnt", onRow([this](TkvrCell* vCell) {
            const TkvcField* field = Field("OtmfQnt");
            // Null is passed on as null, so a line without a source line can be told from one
            // whose source quantity is 0.
            if (field == nullptr || field->GetIsNull())
                vCell->SetIsNull(true);
            else
                vCell->SetAsCurrency(kvFields::ReadAsCurrency(field));
        }));
    // A layout registered with nullptr has no fill of its own here; DoInitRequests creates a
    // database request under the same name. Adding such a layout means adding its request there as
    // well.
    add(text, "OtmBarcode", nullptr);
    add(data, "OtmUnity", nullptr);
    add(data, "OtmCategory", stcReports::ElementName(*this, "OtmCategory"));
    add(data, "OtmVariety", nullptr);
    for (const char* name : {"OtmQnt", "OtmUntSize", "OtmPrice", "OtmTaxRate", "OtmTax", "OtmDiscountRate",
                             "OtmDiscount", "OtmIncrementRate", "OtmIncrement"})
        add(money, name, nullptr);
    add(money, "OtmPreTotal", lineMoney(&TrepOrdItems::OtmPreTotal));
    add(money, "OtmPreTax", lineMoney(&TrepOrdItems::OtmPreTax));
    add(money, "OtmTotal", lineMoney(&TrepOrdItems::OtmTotal));
    for (const char* name : {"OtmDebit", "OtmCredit", "OtmFactor"})
        add(money, name, nullptr);
    add(text, "OtmNote", nullptr);
    add(money, "OtmRemain", nullptr);
    add(text, "OtsSerial", nullptr);
    // These three cells show the stock figures of the material, not those of the order line, so
    // they repeat on every line with the same material.
    add(money, "MatDebit", material([](const TBalance& b) { return b.Debit; }));
    add(money, "MatCredit", material([](const TBalance& b) { return b.Credit; }));
    add(money, "MatBalance", material([](const TBalance& b) { return b.GetValue(); }));
    RegisterDescLayouts(AGroups, "Orders", "BilItems", 0);
    if (UseTaxLayouts()) RegisterTaxLayouts(AGroups, "Orders");
}

void TrepOrdItems::DoInitRequests() {
    TrepOrders::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // The names match the columns or aliases that MakeGather and DoGatherSerialsSQL select, and
    // each request reads from the detail command. Renaming an alias there means renaming it here
    // and in the layouts.
    for (const char* name : {"OtmBarcode", "OtmQnt", "OtmUntSize", "OtmPrice", "OtmTaxRate", "OtmTax",
                             "OtmDiscountRate", "OtmDiscount", "OtmIncrementRate", "OtmIncrement", "OtmDebit",
                             "OtmCredit", "OtmFactor", "OtmNote", "OtmRemain", "OtsSerial"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)TvqDBKeyRequest::Create(this, "OtmUnity", command, static_cast<const TKeyArray&>(StockElementsArr));
    (void)TvqDBKeyRequest::Create(this, "OtmVariety", command, static_cast<const TKeyArray&>(StockElementsArr));
}
