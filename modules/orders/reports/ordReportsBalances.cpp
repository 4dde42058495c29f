// The order quantities in the stock reports (part of the unit ordReports):
// the material balances, the warehouse limits and the production quantities
// with what stands in orders.

#include "modules/orders/reports/ordReports.h"

#include "modules/orders/records/ordClassesParams.h"

#include "modules/stock/reports/stcReportsRows.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesProduction.h"

#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const TpmrReportTable ordrbBalancesTable("TrepOrdBalances", &TpmrCustomReport::Table);
const TpmrReportTable ordrbWhrLimitsTable("TrepOrdMatWhrLimits", &TpmrCustomReport::Table);
const TpmrReportTable ordrbProdQntTable("TrepOrdProdQnt", &TpmrCustomReport::Table);

// The largest material id the production quantities keep a slot for.
constexpr Integer ordrbMaxMaterialID = 10'000'000;

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> ordrbParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner gives a pointer without a control block. Copies
    // of it neither count nor free anything, so a callee that kept one beyond the report would
    // hold a dangling pointer.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// The sixteen order quantities of "viewOrdItems" summed, grouped by vKeys,
// under the report's order-line conditions.
TvqaGather ordrbInfoGather(const TpmrCustomReport& vReport, const std::vector<TSQLName>& vKeys) {
    TvqaGather gather("viewOrdItems");
    // The keys are grouped on and also come back as columns, which the callers read by the same
    // names to file each row.
    gather.RegisterFieldGroupBy(vKeys);
    for (const TOrderInfo::TField& field : TOrderInfo::Fields()) {
        // The name is built only from the constants of Fields(), no outside text enters the
        // statement here. "BuyRequest" gives sum("OtmBuyRequest") "OtmBuyRequest", and that alias
        // is the one TOrderInfo::FromRow looks up.
        const TSQLText column = TSQLText::Trusted(std::string("Otm") + field.Name);
        gather.RegisterField(TSQLText("sum(\"%s\") \"%s\""), {column, column});
    }
    ordClasses::ApplyOrdItemsParams(gather, ordrbParamsRef(vReport));
    return gather;
}

// The statement of vGather on a new command of the report's transaction, run.
std::unique_ptr<TkvcSQLCommand> ordrbRun(TvqReport& vReport, const TvqaGather& vGather) {
    std::unique_ptr<TkvcSQLCommand> command = vReport.CreateCMD();
    // Without a command there is nothing to read, so the run stops with the report's class name in
    // the message instead of showing every quantity as 0.
    if (!command) throw Exception("Cannot run the report \"" + vReport.ClassName() + "\": not connected");
    command->SetSQLText(vGather.MakeSelectSQL().str());
    vGather.Bind(*command);
    (void)command->Execute(true);
    // The caller owns the command and finds it on the first row already. The loops therefore test
    // Done() before they call Next(), and an empty result ends them at once.
    return command;
}

} // namespace

// ---- TOrderInfo ----------------------------------------------------------------------------------

const std::array<TOrderInfo::TField, 16>& TOrderInfo::Fields() {
    // This one table drives the summed columns, the reading of a row and the report layouts, so
    // its order is also the column order. A new quantity needs a member, an entry here, the larger
    // array size in both declarations and an "Otm" column of that name in "viewOrdItems". Being
    // local, it is built on the first call.
    static const std::array<TField, 16> fields = {{{"BuyBonus", &TOrderInfo::BuyBonus},
                                                   {"BuyQuotation", &TOrderInfo::BuyQuotation},
                                                   {"BuyRequest", &TOrderInfo::BuyRequest},
                                                   {"BuyDeliver", &TOrderInfo::BuyDeliver},
                                                   {"BuyRepeal", &TOrderInfo::BuyRepeal},
                                                   {"SaleBonus", &TOrderInfo::SaleBonus},
                                                   {"SaleQuotation", &TOrderInfo::SaleQuotation},
                                                   {"SaleRequest", &TOrderInfo::SaleRequest},
                                                   {"SaleDeliver", &TOrderInfo::SaleDeliver},
                                                   {"RetSale", &TOrderInfo::RetSale},
                                                   {"SaleBack", &TOrderInfo::SaleBack},
                                                   {"SaleRepeal", &TOrderInfo::SaleRepeal},
                                                   {"TransDictate", &TOrderInfo::TransDictate},
                                                   {"TransDeliver", &TOrderInfo::TransDeliver},
                                                   {"TransDeliverRepeal", &TOrderInfo::TransDeliverRepeal},
                                                   {"TransReceipt", &TOrderInfo::TransReceipt}}};
    return fields;
}

TOrderInfo TOrderInfo::FromRow(const TkvcSQLCommand& vCommand) {
    TOrderInfo info;
    for (const TField& field : Fields()) {
        const TkvcField* column = vCommand.Field(std::string("Otm") + field.Name);
        // In SQL a sum over nothing but nulls is itself null, hence the null test besides the one
        // for a missing column.
        info.*field.Member = column != nullptr && !column->GetIsNull() ? kvFields::ReadAsCurrency(column) : Currency();
    }
    return info;
}

// ---- TOrderInfoProvider --------------------------------------------------------------------------

bool TOrderInfoProvider::CurrentStock(Currency& vStock) const {
    const TMatBuffer* current = FReport != nullptr ? FReport->GetMatBuffers()->Current() : nullptr;
    // On false vStock keeps what it held, so callers must look at the result before they use it.
    if (current == nullptr) return false;
    vStock = current->Balance.GetValue();
    return true;
}

void TOrderInfoProvider::RequestSaleBalance(TkvrCell* Cell) const {
    Currency stock;
    if (!CurrentStock(stock)) return;
    const TBalance open(FInfo.SaleRequest - FInfo.SaleDeliver - FInfo.SaleRepeal);
    // With a stock of 100 and 30 requested, 10 delivered and 5 repealed, 15 are still open and the
    // cell shows 85. The result may go below zero when more is requested than is in stock.
    Cell->SetAsCurrency(stock - open.GetValue());
}

void TOrderInfoProvider::InitLayouts(TpmrGroups* vGroups) {
    if (vGroups == nullptr) return;
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    for (const TOrderInfo::TField& field : TOrderInfo::Fields()) {
        const auto member = field.Member;
        // The handler keeps the provider's address and reads FInfo only when a cell is asked for.
        // The provider must therefore outlive the layouts, and FInfo must be set for the row
        // before its cells are drawn.
        stcReports::AddLayout(vGroups, "Materials", money, field.Name,
                              [this, member](TkvrCell* vCell) { vCell->SetAsCurrency(FInfo.*member); });
        // The stock left after the open sale requests, after the sale-repeal column.
        if (std::string(field.Name) == "SaleRepeal")
            stcReports::AddLayout(vGroups, "Materials", money, "SaleBalance",
                                  [this](TkvrCell* vCell) { RequestSaleBalance(vCell); });
    }
}

// ---- TrepOrdBalances -----------------------------------------------------------------------------

void TrepOrdBalances::DoGatherReportParams() {
    TrepMatBalances::DoGatherReportParams();
    SetParam("RefID", prmRefID);
    SetParam("NoneOrder", prmNoneOrder, false);
    SetParam("BuyOrder", prmBuyOrder, false);
    SetParam("SaleOrder", prmSaleOrder, false);
    SetParam("TransOrder", prmTransOrder, false);
}

void TrepOrdBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatBalances::DoInitLayouts(AGroups);
    // The provider is made once and kept if the layouts are initialized again, because handlers
    // added earlier still point to it.
    if (!FProvider) FProvider = std::make_unique<TOrderInfoProvider>(this);
    FProvider->InitLayouts(AGroups);
}

void TrepOrdBalances::Start() {
    TrepMatBalances::Start();
    FData.clear();
    TvqaGather gather = ordrbInfoGather(*this, {"OtmElement"});
    // The inner join drops the lines of orders that have no link to prmRefID, so they are missing
    // from the sums themselves. With 0 there is no join and all orders under the report's
    // conditions count.
    if (prmRefID != 0)
        gather.RegisterJoin(TSQLText("inner join \"viewOrdLinks\" on \"ID\" = \"OrdID\" and \"RefID\" = %d"),
                            {prmRefID});
    const std::unique_ptr<TkvcSQLCommand> command = ordrbRun(*this, gather);
    const TMatBuffers* buffers = GetMatBuffers();
    for (; !command->Done(); (void)command->Next()) {
        const Integer material = kvFields::ReadAsInteger(command->Field("OtmElement"));
        // The grouping gives one row per material, so no entry overwrites another. Materials the
        // report holds no buffer for are passed over.
        if (buffers->Find(material) != nullptr) FData[material] = TOrderInfo::FromRow(*command);
    }
}

TOrderInfo TrepOrdBalances::Info(Integer vID) const {
    const auto found = FData.find(vID);
    return found != FData.end() ? found->second : TOrderInfo();
}

bool TrepOrdBalances::MatAccepted() {
    if (!TrepMatBalances::MatAccepted()) return false;
    const TMatBuffer* material = GetMatBuffers()->Current();
    if (material->IsBook) return true;
    const TOrderInfo info = Info(material->ID);
    const Currency zero;
    // The order test asks whether anything was ever requested, not whether it is still open. A
    // material with 10 requested and 10 delivered passes here, but prmBuyOrder then drops it since
    // BuyRemain() is 0. Several flags add up: with purchase and sale both set, both sides must be
    // open. Because the flags come after prmNoneOrder, they also drop a material without orders.
    bool accepted = prmNoneOrder || info.BuyRequest != zero || info.SaleRequest != zero || info.TransDictate != zero;
    if (prmBuyOrder) accepted = accepted && info.BuyRemain() != zero;
    if (prmSaleOrder) accepted = accepted && info.SaleRemain() != zero;
    if (prmTransOrder) accepted = accepted && info.TransRemain() != zero;
    return accepted;
}

void TrepOrdBalances::DetailFetch(TkvrFetch& Fetch) {
    TrepMatBalances::DetailFetch(Fetch);
    // FInfo is renewed only for rows the base has accepted, after the base fetch has settled which
    // material is current.
    if (!Fetch.Accepted() || !FProvider) return;
    const TMatBuffer* material = GetMatBuffers()->Current();
    FProvider->FInfo = material != nullptr ? Info(material->ID) : TOrderInfo();
}

// ---- TrepOrdMatWhrLimits -------------------------------------------------------------------------

namespace {

// The stock of the row's material in the row's warehouse.
class TordrbWhrInfoProvider : public TOrderInfoProvider {
public:
    using TOrderInfoProvider::TOrderInfoProvider;

protected:
    bool CurrentStock(Currency& vStock) const override {
        // A current material is required although the figure comes from the row, so that
        // "SaleBalance" stays empty without one, as in the base provider.
        if (FReport == nullptr || !stcReports::HasRow(*FReport) || FReport->GetMatBuffers()->Current() == nullptr)
            return false;
        vStock = kvFields::ReadAsCurrency(stcReports::RowField(*FReport, "BtmDebit")) -
                 kvFields::ReadAsCurrency(stcReports::RowField(*FReport, "BtmCredit"));
        return true;
    }
};

} // namespace

void TrepOrdMatWhrLimits::DoInitLayouts(TpmrGroups* AGroups) {
    TrepMatWhrLimits::DoInitLayouts(AGroups);
    // The derived provider goes into the base pointer. RequestSaleBalance reaches the warehouse
    // stock through the virtual CurrentStock, while the layouts stay the same.
    if (!FProvider) FProvider = std::make_unique<TordrbWhrInfoProvider>(this);
    FProvider->InitLayouts(AGroups);
}

void TrepOrdMatWhrLimits::Start() {
    TrepMatWhrLimits::Start();
    FillOrdBalances();
}

void TrepOrdMatWhrLimits::FillOrdBalances() {
    FData.clear();
    const std::unique_ptr<TkvcSQLCommand> command =
        ordrbRun(*this, ordrbInfoGather(*this, {"OrdWarehouse", "OtmElement"}));
    const TMatBuffers* buffers = GetMatBuffers();
    for (; !command->Done(); (void)command->Next()) {
        const Integer material = kvFields::ReadAsInteger(command->Field("OtmElement"));
        if (buffers->Find(material) == nullptr) continue;
        // The outer entry is created only once a material has passed the buffer test, so a
        // warehouse whose materials are all unknown gets none.
        FData[kvFields::ReadAsInteger(command->Field("OrdWarehouse"))][material] = TOrderInfo::FromRow(*command);
    }
}

void TrepOrdMatWhrLimits::DetailFetch(TkvrFetch& Fetch) {
    TrepMatWhrLimits::DetailFetch(Fetch);
    if (!Fetch.Accepted() || !FProvider) return;
    // Clearing comes before the lookups because either may fail. Otherwise a row without orders
    // would show the quantities of the row before it.
    FProvider->FInfo.Clear();
    const auto warehouse = FData.find(kvFields::ReadAsInteger(stcReports::RowField(*this, "WhrID")));
    if (warehouse == FData.end()) return;
    const auto material = warehouse->second.find(GetMaterial());
    if (material != warehouse->second.end()) FProvider->FInfo = material->second;
}

// ---- TrepOrdProdQnt ------------------------------------------------------------------------------

void TrepOrdProdQnt::FillProdQnt(std::vector<Currency>& vProdQnt) {
    TvqaGather gather("viewOtmProduct");
    gather.RegisterFieldGroupBy(std::vector<TSQLName>{"OtmElement", "OtmModel", "OtmDebit", "BtmDebit"});
    gather.RegisterFieldGroupBy(std::vector<TSQLName>{"MdlGuid", "MdlName", "MdlData"});
    // The left join keeps lines whose model is not in "Models". Their "MdlGuid" is then null, and
    // the loop leaves them out by the empty guid.
    gather.RegisterJoin(TSQLText("left join \"Models\" on \"MdlID\" = \"OtmModel\""));
    gather.FilterCustom(TSQLText("\"OtmModel\" is not null"));
    gather.FilterCustom(TSQLText("\"OtmDebit\" > \"BtmDebit\""));
    const std::unique_ptr<TkvcSQLCommand> command = ordrbRun(*this, gather);
    for (; !command->Done(); (void)command->Next()) {
        const std::string guid = kvFields::ReadAsString(command->Field("MdlGuid"));
        if (guid.empty()) continue;
        const std::unique_ptr<TProdBilModel> model = stcClasses::CreateProdModel(
            guid, kvFields::ReadAsString(command->Field("MdlName")), kvFields::ReadAsString(command->Field("MdlData")));
        if (!model) continue;
        // The filter on the two quantities keeps this above zero: 10 dictated and 4 produced leave
        // 6 to make.
        const Currency need =
            kvFields::ReadAsCurrency(command->Field("OtmDebit")) - kvFields::ReadAsCurrency(command->Field("BtmDebit"));
        // The model scaled to make what is left of the product.
        const Currency ratio = model->Ratio(kvFields::ReadAsInteger(command->Field("OtmElement")), need);
        for (Integer i = 0; i < model->Count(); ++i) {
            const TBilItemModel* line = model->GetItem(i);
            // Only lines with a negative quantity are consumed materials. Zero and positive ones,
            // such as the product itself, are skipped.
            if (line == nullptr || line->Qnt() >= Currency()) continue;
            const Integer id = line->Element();
            // The id serves as the vector index, so its limit also caps the memory: the highest id
            // allowed makes a vector of 10,000,001 slots. A negative id would turn into a huge
            // index.
            if (id < 0 || id > ordrbMaxMaterialID) continue;
            if (static_cast<size_t>(id) >= vProdQnt.size()) vProdQnt.resize(static_cast<size_t>(id) + 1);
            // A consumed quantity of -2 with a ratio of 3 lowers the slot by 6. Further dictates
            // using the same material lower it again, on top of what the vector already held.
            vProdQnt[static_cast<size_t>(id)] -= line->Qnt().Abs() * ratio;
        }
    }
}
