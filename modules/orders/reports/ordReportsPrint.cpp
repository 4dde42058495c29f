// The printed order (part of the unit ordReports).

#include "modules/orders/reports/ordReports.h"

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/records/ordClassesAgent.h"

#include "modules/stock/reports/stcReportsPictures.h"
#include "modules/stock/reports/stcReportsRows.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesProduction.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/documents/vqrESign.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClasses.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Prints orders one by one with their lines, then the lists gathered on the way: material
// balances, serials and taxes. The statement is sorted by order and line; HeaderDetailFetch opens
// an order on the current row, and DetailFetch passes its accepted lines to LoadLine, which adds
// them up. Sums, serials and order taxes start afresh at each order, while material balances and
// total taxes run on from Start. The list sections and the cells only read what LoadLine and
// LoadProdInfo have left in the fields, so they depend on that order of calls.
const TpmrReportTable ordrpOrdPrintTable("TrepOrdPrint", &TpmrCustomReport::Table);

// The ids of the sections after the orders.
constexpr Integer ordrpMatBalancesID = 20001;
constexpr Integer ordrpOrdSerialsID = 30001;
constexpr Integer ordrpOrdTaxesID = 20003;
constexpr Integer ordrpTotalTaxesID = 20004;
// Used for a section nested in "Detail", so it runs within a line and not after the orders.
constexpr Integer ordrpProdMaterialsID = 20005;

} // namespace

// Defined in this unit, where the production model's header is included, so the models held by
// FModels are destroyed with that header in view.
TrepOrdPrint::~TrepOrdPrint() = default;

// ---- parameters and sections ---------------------------------------------------------------------

void TrepOrdPrint::FixupParams() {
    // An internal print forces "FilterDescriptors" on. This comes before the inherited fixup, so
    // that the inherited code already finds the changed value. A missing bag or a missing
    // "_IsInternal" changes nothing.
    if (IMiscParams* params = Params())
        if (const IParamItem* internal = params->ItemOfName("_IsInternal"); internal != nullptr && internal->GetAsBoolean())
            params->GetParam("FilterDescriptors")->SetAsBoolean(true);
    TrepOrdItems::FixupParams();
}

void TrepOrdPrint::DoGatherReportParams() {
    TrepOrdItems::DoGatherReportParams();
    // Read by MatKey, which decides whether the balances are kept by material or by its parent.
    SetParam("UseMatParent", prmUseMatParent, false);
}

void TrepOrdPrint::DoInitSections(TkvrSections* ASections) {
    // "HeaderDetail", its "Detail" and "FooterDetail" are the sections of
    // the header-detail mode, with the fetches here.
    TrepOrdItems::DoInitSections(ASections);
    if (ASections == nullptr) return;
    // Wraps a member function as a fetch callback bound to this report, so the sections must not
    // be fetched after the report is gone.
    const auto fetch = [this](void (TrepOrdPrint::*vHandler)(TkvrFetch&)) -> TOnFetch {
        return [this, vHandler](TkvrFetch& vFetch) { (this->*vHandler)(vFetch); };
    };
    const auto add = [&](TkvrSections* vIn, const char* vName, const char* vCaption, TkvrSectionClassID vClass,
                         Integer vID, void (TrepOrdPrint::*vHandler)(TkvrFetch&), TkvrSectionLoopWay vWay) {
        (void)vIn->RegisterSection(vName, prmLangs::_(vCaption), vClass, vID, fetch(vHandler), vWay);
    };
    add(ASections, "MatBalancesDetails", "ارصدة المواد", sciDetails, ordrpMatBalancesID,
        &TrepOrdPrint::MatBalancesFetch, slwAuto);
    add(ASections, "OrdSerialsDetails", "السيريال", sciDetails, ordrpOrdSerialsID, &TrepOrdPrint::OrdSerialsFetch,
        slwAuto);
    add(ASections, "OrdTaxesDetails", "ضرائب المواد", sciDetails, ordrpOrdTaxesID, &TrepOrdPrint::OrdTaxesFetch,
        slwAuto);
    // "Detail" comes from the inherited sections. When it is absent, the raw materials have no
    // line to hang on and their section is left out.
    if (TkvrSection* detail = ASections->Find("Detail"))
        add(detail->Sections(), "ProdMaterialsDetails", "المواد الاوليه", sciDetails, ordrpProdMaterialsID,
            &TrepOrdPrint::ProdMaterialsFetch, slwAuto);
    // Registered after the order's tax section on purpose: its first fetch turns FTaxesRef to the
    // run's taxes, and the order's section reads through the same pointer.
    add(ASections, "TotalTaxesDetails", "الضرائب", sciFooterReport, ordrpTotalTaxesID, &TrepOrdPrint::TotalTaxesFetch,
        slwMulti);
}

// ---- the statement -------------------------------------------------------------------------------

void TrepOrdPrint::DoGatherSerialsSQL(TvqaGather& vGather) {
    // The serials are folded into one text per line before the join. A line with three serials
    // thus stays one row, with the three separated by chr(13) in index order; joining the serials
    // directly would return that line three times and triple its sums.
    vGather.RegisterField(TSQLName("OtsSerial"));
    vGather.RegisterJoin(TSQLText(
        "left join (select \"OtsMaster\", \"OtsNumber\", string_agg(\"OtsSerial\", chr(13) order by \"OtsIndex\") "
        "\"OtsSerial\" from \"viewOtmSerials\" group by \"OtsMaster\", \"OtsNumber\") \"OtsCTE\" on \"OtsMaster\" = "
        "\"OtmMaster\" and \"OtsNumber\" = \"OtmNumber\""));
}

// The inherited statement is built first and its ordering then thrown away. The fetches rely on
// the new one: an order's rows must be adjacent, since a change of order id is what ends an order.
void TrepOrdPrint::DoGatherSQL(TvqaGather& vGather) {
    TrepOrdItems::DoGatherSQL(vGather);
    // Order by order, its lines in their order.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"OtmMaster", "OtmNumber"}, false);
    vGather.RegisterField(std::vector<TSQLName>{"MdlGuid", "MdlName", "MdlData", "EntwName"});
    // LoadLine builds the line's production model from these columns. The left join keeps lines
    // without a model; their "MdlGuid" is null.
    vGather.RegisterJoin(TSQLText("left join \"Models\" on \"MdlID\" = \"OtmModel\""));
    // Matched on the order's id and its muniment together; an order with no such row is still
    // printed.
    vGather.RegisterJoin(TSQLText(
        "left join \"viewEnttLookups\" on \"EnttRefID\" = \"OrdID\" and \"EnttRefMuniment\" = \"OrdMuniment\""));
}

// ---- start and finish ----------------------------------------------------------------------------

void TrepOrdPrint::Start() {
    // The inherited start comes first, since the file name below is read from the current row.
    // Everything after it clears what an earlier run may have left.
    TrepOrdItems::Start();
    stcReports::StartPrintLists(*this, FMatBalances, FOrdTaxes, FTotalTaxes);
    FOrdSerials.clear();
    // An earlier run ends with this pointer on the total taxes, so it has to be turned back before
    // the first order.
    FTaxesRef = &FOrdTaxes;
    FProdInfo.Reset();
    FModels.clear();
    // FModel only borrows from FModels, so it is reset whenever that list is emptied.
    FModel = nullptr;
    FID = 0;
    FJournal = 0;
    FMun = 0;
    FsumsArr = {};
    FDefFileName.clear();
    // With no rows the default file name stays empty.
    if (!HasRow()) return;
    std::string account;
    if (TAccBuffers* accounts = AccBuffers())
        if (const TAccBuffer* current = accounts->Current()) account = current->Name;
    // For example, number 125 and account Cash give "125-Cash"; without a current account the part
    // after the dash is empty.
    FDefFileName = kvFields::ReadAsString(Field("JurMunNumber")) + "-" + account;
}

void TrepOrdPrint::Finish() {
    FOrdSerials.clear();
    TrepOrdItems::Finish();
}

// ---- orders and lines ----------------------------------------------------------------------------

void TrepOrdPrint::HeaderDetailFetch(TkvrFetch& Fetch) {
    // Opens an order on the row where the command already stands. Its lines are read by
    // DetailFetch, which leaves the command ready for the next call here.
    TkvcSQLCommand* command = DetailCMD();
    // The orders the pay flags refuse are passed with all their lines.
    while (command != nullptr && !command->Done() && !OrdAccepted())
        (void)stcReports::PassDocument(*this, "OtmMaster");
    // Tested again after the loop, because the refused orders may have been the last ones.
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    SetUserID(IntOf("SesUser"));
    SetAccount(IntOf("OrdAccount"));
    SetSubAccount(IntOf("OrdSubAccount"));
    FID = Int64Of("OtmMaster");
    // FJournal is kept for the payment cells, which look payments up by journal and stay untouched
    // when it is 0.
    FJournal = Int64Of("OrdJournal");
    FMun = IntOf("OrdMuniment");
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch.Data, FMun, 0, 0, 0, clNone, clNone, false);
    // Collected for DoPrinted. Refused orders were passed above, so they are not recorded as
    // printed.
    IDList().push_back(FID);
    // Only the order's own figures restart here. FMatBalances and FTotalTaxes are left alone, as
    // they go on across orders.
    FOrdSerials.clear();
    FsumsArr = {};
    TBilTaxesArrayHelper::Clear(FOrdTaxes);
    // Has to follow the assignments of FID and FMun, which choose the order and tell whether it is
    // a production dictate.
    LoadProdInfo();
}

void TrepOrdPrint::DetailFetch(TkvrFetch& Fetch) {
    // The order ends when "OrdID" no longer equals FID. Only accepted lines reach LoadLine, so a
    // skipped line enters no sum, serial or tax list.
    if (stcReports::NextPrintedLine(*this, Fetch, "OrdID", FID) && Fetch.Accepted()) LoadLine(Fetch);
}

// Gives the id under which a line enters the material summary. Material 57 with parent 12 counts
// under 12 when parents are used and under 57 otherwise. Without a current material the key is 0.
Integer TrepOrdPrint::MatKey() {
    const TMatBuffer* material = GetMatBuffers()->Current();
    if (material == nullptr) return 0;
    // A material at the root of the tree has no parent to be summed under:
    // it keeps its own entry rather than drop out of the summary.
    return prmUseMatParent && material->Parent > 0 ? material->Parent : material->ID;
}

void TrepOrdPrint::LoadLine(TkvrFetch& Fetch) {
    // Comes first, because MatKey and GetMaterial below work on the line's current material.
    BindLineElements();
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch.Data, FMun, 0, 0, IntOf("OtmNumber"), clNone, clNone, false);
    // Lines with the same key share an entry, over all orders of the run.
    stcReports::AddPrintedMaterial(FMatBalances, MatKey(), MoneyOf("OtmDebit"), MoneyOf("OtmCredit"), OtmTotal());
    FsumsArr[sumPreTotal] += OtmAmount();
    FsumsArr[sumDiscount] += MoneyOf("OtmDiscount");
    FsumsArr[sumIncrement] += MoneyOf("OtmIncrement");
    FsumsArr[sumTax] += MoneyOf("OtmTax");
    const Currency base = OtmPreTax();
    // Each line gets its entry, even one with empty serial text, paired with the material it
    // belongs to.
    FOrdSerials.emplace_back(kvFields::ReadAsString(Field("OtsSerial")), GetMaterial());

    // The same base goes into both lists: FOrdTaxes is cleared at the next order, FTotalTaxes
    // keeps growing.
    stcReports::AddPrintedTaxes(
        *this, [this](const char* vName) { return Field(vName); }, FOrdTaxes, FTotalTaxes, base, PayData().Equ);

    // Reset for each line, or a line without a model would print the raw materials and ratio of
    // the line before it.
    FModel = nullptr;
    FRatio = Currency(1);
    const std::string guid = kvFields::ReadAsString(Field("MdlGuid"));
    if (!guid.empty()) {
        // The factory may return nothing; the line then keeps a null FModel and ratio 1.
        std::unique_ptr<TProdBilModel> model = stcClasses::CreateProdModel(
            guid, kvFields::ReadAsString(Field("MdlName")), kvFields::ReadAsString(Field("MdlData")));
        if (model) {
            FRatio = model->Ratio(IntOf("OtmElement"), MoneyOf("OtmQnt"));
            // The plain pointer is taken before ownership moves into FModels. It stays valid when
            // that list grows, because only the owning pointers move, not the model.
            FModel = model.get();
            FModels.push_back(std::move(model));
        }
    }
}

void TrepOrdPrint::LoadProdInfo() {
    // Cleared before the early returns, so an order that is no production dictate cannot show the
    // figures of the previous one.
    FProdInfo.Reset();
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected() || FID == 0) return;
    const TCustomMunimentItem* kind = session->Muniments().Find(FMun);
    // The guid is lowered first, so the comparison ignores its case; the literal must therefore
    // stay in lower case.
    if (kind == nullptr || rtl::LowerCase(kind->Guid()) != "ordproddictate") return;
    const std::string id = std::to_string(FID);
    // The documents filed under the order's journal, the stock movement of
    // its materials over every bill and their movement in those documents (a
    // bill counts when its journal names it).
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    // A command of its own is used because the detail command still stands on the order's rows and
    // its position must not be lost.
    if (!command) return;
    // The left joins keep a material that never moved, with null amounts, and "distinct" gives a
    // material found on several lines a single row. "Btm" amounts cover all bills, "Jur" amounts
    // only those of the order's journal.
    command->SetSQLText(
        "with \"JurCTE\" as (select \"JurRefID\", \"JurMuniment\" from \"Journals\" where \"JurParent\" = (select "
        "\"OrdJournal\" from \"Orders\" where \"OrdID\" = " +
        id +
        ")), \"BtmCTE\" as (select \"BtmElement\", sum(\"BtmDebit\") \"BtmDebit\", sum(\"BtmCredit\") \"BtmCredit\" "
        "from \"BilItems\" where \"BtmElement\" in (select \"OtmElement\" from \"OrdItems\" where \"OtmMaster\" = " +
        id +
        ") group by \"BtmElement\"), \"JtmCTE\" as (select \"BtmElement\" \"JurElement\", sum(\"BtmDebit\") "
        "\"JurDebit\", sum(\"BtmCredit\") \"JurCredit\" from \"BilItems\" inner join \"Bills\" on \"BilID\" = "
        "\"BtmMaster\" inner join \"JurCTE\" on \"JurRefID\" = \"BtmMaster\" and \"JurMuniment\" = \"BilMuniment\" "
        "group by \"BtmElement\") select distinct \"OtmElement\", \"BtmCTE\".\"BtmDebit\", \"BtmCTE\".\"BtmCredit\", "
        "\"JurDebit\", \"JurCredit\" from \"OrdItems\" left join \"BtmCTE\" on \"BtmCTE\".\"BtmElement\" = "
        "\"OtmElement\" left join \"JtmCTE\" on \"JurElement\" = \"OtmElement\" where \"OtmMaster\" = " +
        id);
    // Turns a missing field or a null from those left joins into zero.
    const auto money = [&command](const char* vName) {
        const TkvcField* field = command->Field(vName);
        return field != nullptr && !field->GetIsNull() ? kvFields::ReadAsCurrency(field) : Currency();
    };
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Integer material = kvFields::ReadAsInteger(command->Field("OtmElement"));
        auto info = std::make_unique<TJSONObject>(nullptr);
        info->Add("OtmElement", material);
        for (const char* name : {"BtmDebit", "BtmCredit", "JurDebit", "JurCredit"})
            info->Add(name, pmpClasses::NewJsonNumber(money(name)));
        // Filed under the material's id, the key by which the production cells look it up.
        FProdInfo.SetData(material, std::move(info));
    }
}

// ---- the list sections ---------------------------------------------------------------------------

void TrepOrdPrint::MatBalancesFetch(TkvrFetch& Fetch) {
    stcReports::MatBalancesFetch(*this, Fetch, FMatBalances);
}

void TrepOrdPrint::OrdSerialsFetch(TkvrFetch& Fetch) {
    stcReports::SerialsFetch(*this, Fetch, FOrdSerials);
}

void TrepOrdPrint::OrdTaxesFetch(TkvrFetch& Fetch) {
    // Only the firm's taxes: a line of none has its amounts under tax 0.
    stcReports::TaxesFetch(*this, Fetch, *FTaxesRef, true);
}

// The switch lasts until the next Start, so no order's tax section may be fetched after this one.
void TrepOrdPrint::TotalTaxesFetch(TkvrFetch& Fetch) {
    // The tax cells read the run's taxes from here on.
    if (Fetch.IsFirst()) FTaxesRef = &FTotalTaxes;
    stcReports::TaxesFetch(*this, Fetch, *FTaxesRef, false);
}

void TrepOrdPrint::ProdMaterialsFetch(TkvrFetch& Fetch) {
    // A line without a model counts 0 items, so FModel is not touched after a successful step.
    const Integer count = FModel != nullptr ? FModel->Count() : 0;
    if (!Fetch.Step(SubPos, count)) return;
    // The sign tells consumed from produced: an item of -3 is printed, items of 0 and 5 are
    // skipped.
    const TBilItemModel* item = FModel->GetItem(SubPos);
    // Only the consumed raw materials are printed.
    if (item == nullptr || item->Qnt() >= Currency()) Fetch.AcceptMode = acmSkip;
}

// ---- print record --------------------------------------------------------------------------------

void TrepOrdPrint::DoPrinted() {
    // Logs each order opened in this run. Without an order agent nothing is logged.
    TrepOrdItems::DoPrinted();
    if (const TordAgent* agent = ordClasses::ordAgent())
        for (const Int64 id : IDList())
            agent->LogOrdPrinted(id);
}

// ---- cells ---------------------------------------------------------------------------------------

void TrepOrdPrint::DoInitLayouts(TpmrGroups* AGroups) {
    TrepOrdItems::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        stcReports::AddLayout(AGroups, vGroup, vClass, vName, std::move(vRequest));
    };
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) { return stcReports::OnRow(*this, std::move(vFill)); };
    // Makes both payment cells from one lookup: with true it is limited to the current account,
    // with false account 0 is passed instead.
    const auto payments = [this](bool vOfAccount) -> TOnRequest {
        return [this, vOfAccount](TkvrCell* vCell) {
            if (TAccAgent* agent = vqaClasses::AccAgent(); agent != nullptr && FJournal != 0)
                vCell->SetAsString(
                    vqaClasses::LookupJurPayments(*agent, FJournal, vOfAccount ? GetAccount() : 0));
        };
    };
    add("Orders", text, "OrdPayments", payments(false));
    add("Orders", text, "OrdAccPayments", payments(true));
    // The hash is looked up by the order current at the time of the request; without an agent the
    // text is empty.
    stcReports::AddESignLayout(
        AGroups, "Orders", "OrdESign", "OrdESign", [this] { return FID; },
        [](Int64 vID) { return ordClasses::ordAgent() != nullptr ? ordClasses::ordAgent()->LookupOrdEsignHash(vID) : ""; });
    // Takes a function and not a value, so the cell shows the sums as they stand when it is
    // printed.
    const auto sum = [this](std::function<Currency()> vValue) -> TOnRequest {
        return [vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsCurrency(vValue()); };
    };
    add("Orders", money, "sumOtmPreTotal", sum([this] { return FsumsArr[sumPreTotal]; }));
    add("Orders", money, "sumOtmDiscount", sum([this] { return FsumsArr[sumDiscount]; }));
    add("Orders", money, "sumOtmIncrement", sum([this] { return FsumsArr[sumIncrement]; }));
    // Derived from the running sums: 1000 before discounts, 50 added and 100 discounted give 950.
    add("Orders", money, "sumOtmPreTax",
        sum([this] { return FsumsArr[sumPreTotal] + FsumsArr[sumIncrement] - FsumsArr[sumDiscount]; }));
    add("Orders", money, "sumOtmTax", sum([this] { return FsumsArr[sumTax]; }));
    // The production figures of the line's material (a production dictate's only).
    const auto prodInfo = [this](const char* vName) {
        return TJSONValueHelper::GetAsCurrency(FProdInfo.GetData(IntOf("OtmElement")), vName);
    };
    // The quantity in single units: 5 of unit size 12 request 60.
    const auto requested = [this] { return MoneyOf("OtmQnt") * MoneyOf("OtmUntSize"); };
    // Stock over all bills: 100 in and 30 out leave 70.
    add("Orders", money, "ProdBalance", onRow([prodInfo](TkvrCell* vCell) {
            vCell->SetAsCurrency(prodInfo("BtmDebit") - prodInfo("BtmCredit"));
        }));
    add("Orders", money, "ProdRequest", onRow([requested](TkvrCell* vCell) { vCell->SetAsCurrency(requested()); }));
    add("Orders", money, "ProdDeliver", onRow([prodInfo](TkvrCell* vCell) { vCell->SetAsCurrency(prodInfo("JurDebit")); }));
    // Requested less what the journal's bills brought in: 60 requested and 45 received leave 15.
    // More received than requested gives a negative figure.
    add("Orders", money, "ProdRemain", onRow([prodInfo, requested](TkvrCell* vCell) {
            vCell->SetAsCurrency(requested() - prodInfo("JurDebit"));
        }));
    add("Orders", text, "EntwName", nullptr);

    stcReports::AddMatSummaryLayouts(*this, AGroups, FMatBalances);

    stcReports::AddSerialLayout(*this, AGroups, "OrdSerials", "OrdSerial", FOrdSerials);

    // Order and total taxes share these cells; FTaxesRef decides which list they read.
    stcReports::AddTaxListLayouts(*this, AGroups, "OrdTaxes", "Otx", FTaxesRef);

    // The consumed raw materials of the line's model, scaled to the line.
    const auto modelItem = [this](std::function<void(const TBilItemModel&, TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            // The cell stays unset when the line has no model or the position lies outside its
            // items.
            if (FModel == nullptr || SubPos < 0 || SubPos >= FModel->Count()) return;
            if (const TBilItemModel* item = FModel->GetItem(SubPos)) vFill(*item, vCell);
        };
    };
    add("ProdMaterials", text, "ProdMaterial", modelItem([this](const TBilItemModel& vItem, TkvrCell* vCell) {
            // Filled at the first such cell and kept, so a design without this column never runs
            // the query.
            if (FProdMaterials.empty())
                vqClasses::FillKeyArray(Transaction(), "viewMatElements", "ElmID", "ElmName", FProdMaterials, "ElmCode");
            const Integer id = vItem.Element();
            // The array is indexed by element id, so ids of 0 or less and ids past its end leave
            // the cell blank.
            if (id > 0 && id < static_cast<Integer>(FProdMaterials.size()))
                vCell->SetAsString(FProdMaterials[static_cast<size_t>(id)].CodeName());
        }));
    add("ProdMaterials", text, "ProdUnity", modelItem([this](const TBilItemModel& vItem, TkvrCell* vCell) {
            const Integer id = vItem.Unity();
            if (id > 0 && id < static_cast<Integer>(StockElementsArr.size()))
                vCell->SetAsString(StockElementsArr[static_cast<size_t>(id)].CodeName());
        }));
    // Consumption is stored as a negative quantity and shown as a positive one: -2 at ratio 3
    // prints 6.
    add("ProdMaterials", money, "ProdQnt", modelItem([this](const TBilItemModel& vItem, TkvrCell* vCell) {
            vCell->SetAsCurrency((vItem.Qnt() * FRatio).Abs());
        }));
    // The price is printed as the model has it; only the quantity is scaled by the ratio.
    add("ProdMaterials", money, "ProdPrice",
        modelItem([](const TBilItemModel& vItem, TkvrCell* vCell) { vCell->SetAsCurrency(vItem.Price()); }));
}
