// The bill model reports and the automatic-production report.

#include "modules/stock/reports/stcReportsModels.h"

#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each entry ties a report's class name to a table function; all three names share the same one,
// TpmrCustomReport::Table.
const TpmrReportTable stcrmBilModelsTable("TrepBilModels", &TpmrCustomReport::Table);
const TpmrReportTable stcrmProdModelsTable("TrepProdModels", &TpmrCustomReport::Table);
const TpmrReportTable stcrmAutoProductTable("TrepAutoProduct", &TpmrCustomReport::Table);

// The entry of vID in an id-indexed array; nullptr outside it.
template <typename T> const T* stcrmAt(const std::vector<T>& vArray, Integer vID) {
    // The result points into the vector, so it holds only until that vector is resized or cleared.
    // Entry 0 counts as inside; a caller for whom id 0 means "none", such as stockName or
    // InRawScope, has to test for it itself.
    if (vID < 0 || static_cast<size_t>(vID) >= vArray.size()) return nullptr;
    return &vArray[static_cast<size_t>(vID)];
}

// A Currency from a product taken in double precision, rounded once.
Currency stcrmRound(double vValue) {
    return Currency::FromDouble(vValue);
}

} // namespace

// ---- TrepBilModels -------------------------------------------------------------------------------

void TrepBilModels::DoGatherReportParams() {
    // SetParam runs before the fallback, so it is handed the model guid as the report was given
    // it, empty if there was none. Only then does prmMdlGuid take the value of DoGetModelGuid, and
    // Start reads the models with that member, not with the parameter.
    TstcHeaderDetailReport::DoGatherReportParams();
    SetParam("ModelID", prmModelID);
    SetParam("MdlGuid", prmMdlGuid);
    if (prmMdlGuid.empty()) SetParam("MunGuid", prmMdlGuid);
    if (prmMdlGuid.empty()) prmMdlGuid = DoGetModelGuid();
}

// The BilWarehouse and BtmCategory cells look up their texts by id through ElementsCacheItems,
// hence these two kinds on top of the base's.
void TrepBilModels::InitCache() {
    TstcHeaderDetailReport::InitCache();
    InitCacheArrays(TstcCacheItems{ccsWarehouses, ccsCategories});
}

// FModel points into FModels, so it is cleared before the list is replaced, and it stays null if
// the missing transaction throws. The closing SetModelIndex(0) makes the first model and its
// account current before any fetch; with an empty list FModel simply remains null.
void TrepBilModels::Start() {
    TstcHeaderDetailReport::Start();
    FModel = nullptr;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot run the models report: not connected");
    FModels = vqeModels().CreateItems(*transaction, prmMdlGuid, prmModelID, prmAccount);
    SetModelIndex(0);
}

// The pointer goes before the list that owns its target, and the base finishes last.
void TrepBilModels::Finish() {
    FModel = nullptr;
    FModels.reset();
    TstcHeaderDetailReport::Finish();
}

// An index outside the list, or an item that is not a TBilModel, leaves FModel null. The current
// account is then not touched, so it stays that of the last model set.
void TrepBilModels::SetModelIndex(Integer vIndex) {
    FModel = nullptr;
    if (!FModels || vIndex < 0 || vIndex >= FModels->Count()) return;
    FModel = dynamic_cast<TBilModel*>(FModels->Items(vIndex));
    if (FModel != nullptr) SetAccount(FModel->Account());
}

// Null whenever there is no model or SubPos is outside its lines. DetailFetch and the line cells
// rely on this one range check.
TBilItemModel* TrepBilModels::CurrentLine() const {
    if (FModel == nullptr || SubPos < 0 || SubPos >= FModel->Count()) return nullptr;
    return FModel->GetItem(SubPos);
}

// Without a list the step gets a count of 0. The model is chosen here, and DetailFetch then walks
// the lines of that same model, so the header row has to be fetched first.
void TrepBilModels::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!Fetch.Step(BigPos, FModels ? FModels->Count() : 0)) return;
    SetModelIndex(BigPos);
    Fetch.ID = FModel != nullptr ? FModel->ID() : 0;
}

// The line is looked up only after Step has accepted the position. Fetch.ID is the id of the
// model, not of the line, so the detail rows of one model share it.
void TrepBilModels::DetailFetch(TkvrFetch& Fetch) {
    if (!Fetch.Step(SubPos, FModel != nullptr ? FModel->Count() : 0)) return;
    const TBilItemModel* line = CurrentLine();
    SetMaterial(line != nullptr ? line->Element() : 0);
    Fetch.ID = FModel != nullptr ? FModel->ID() : 0;
}

// The handlers registered here run later, when a cell is filled, and read FModel and SubPos as
// they are at that moment. They may therefore capture "this" and copies of local helpers, but no
// reference to a local.
void TrepBilModels::DoInitLayouts(TpmrGroups* AGroups) {
    TstcHeaderDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("Bills", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Wraps a filler so that it runs only with a current model; otherwise the cell is left as it
    // was.
    const auto onModel = [this](std::function<void(const TBilModel&, TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (FModel != nullptr) vFill(*FModel, vCell);
        };
    };
    // The same guard for line cells, with the line found anew for each cell through CurrentLine.
    const auto onLine = [this](std::function<void(const TBilItemModel&, TkvrCell*)> vFill) -> TOnRequest {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (const TBilItemModel* line = CurrentLine()) vFill(*line, vCell);
        };
    };
    // Gives an empty name for an id outside the array and also for 0, even though the array may
    // have an entry there.
    const auto stockName = [this](Integer vID) {
        const TKeyRec* key = stcrmAt(StockElementsArr, vID);
        return key != nullptr && vID > 0 ? key->Name : std::string();
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    add(text, "BilWarehouse", onModel([this](const TBilModel& m, TkvrCell* c) {
            if (m.Warehouse() != 0) c->SetAsString(ElementsCacheItems(m.Warehouse()));
        }));
    add(money, "BilTotal", onModel([](const TBilModel& m, TkvrCell* c) { c->SetAsCurrency(m.Total()); }));
    add(money, "BilTotalDiscount",
        onModel([](const TBilModel& m, TkvrCell* c) { c->SetAsCurrency(m.TotalDiscount()); }));
    add(text, "BilNote", onModel([](const TBilModel& m, TkvrCell* c) { c->SetAsString(m.Note()); }));
    // Besides the name, the cell carries the unit's id as its data id.
    add(data, "BtmUnity", onLine([stockName](const TBilItemModel& l, TkvrCell* c) {
            c->SetAsString(stockName(l.Unity()));
            c->SetDataID(l.Unity());
        }));
    add(text, "BtmCategory", onLine([this](const TBilItemModel& l, TkvrCell* c) {
            if (l.Category() != 0) c->SetAsString(ElementsCacheItems(l.Category()));
        }));
    add(text, "BtmVariety",
        onLine([stockName](const TBilItemModel& l, TkvrCell* c) { c->SetAsString(stockName(l.Variety())); }));
    add(money, "BtmUntSize",
        onLine([](const TBilItemModel& l, TkvrCell* c) { c->SetAsCurrency(stcrmRound(l.Size())); }));
    add(money, "BtmQnt", onLine([](const TBilItemModel& l, TkvrCell* c) { c->SetAsCurrency(l.Qnt()); }));
    add(money, "BtmPrice", onLine([](const TBilItemModel& l, TkvrCell* c) { c->SetAsCurrency(l.Price()); }));
    add(money, "BtmDiscountRate",
        onLine([](const TBilItemModel& l, TkvrCell* c) { c->SetAsCurrency(l.DiscountRate()); }));
    add(money, "BtmDiscount", onLine([](const TBilItemModel& l, TkvrCell* c) { c->SetAsCurrency(l.Discount()); }));
    add(money, "BtmTotal", onLine([](const TBilItemModel& l, TkvrCell* c) { c->SetAsCurrency(l.Total()); }));
    add(text, "BtmNote", onLine([](const TBilItemModel& l, TkvrCell* c) { c->SetAsString(l.Note()); }));
}

// ---- TrepAutoProduct -----------------------------------------------------------------------------

void TrepAutoProduct::DoGatherReportParams() {
    TstcDetailReport::DoGatherReportParams();
    SetParam("RawMaterial", prmRawMaterial);
    SetParam("RawMatGroup", prmRawMatGroup);
    SetParam("ProdMaterial", prmProdMaterial);
    SetParam("ProdMatGroup", prmProdMatGroup);
}

// Yields one row per material with its summed credit and total. A null credit counts as 0, so
// lines without a credit are dropped before the sums. The bills are joined by the line's master,
// which makes their columns available to the statement's filters.
TvqaGather TrepAutoProduct::MakeSaleSQL() {
    TvqaGather gather("BilItems");
    gather.RegisterFieldGroupBy(TSQLName("BtmElement"));
    gather.RegisterAggregate(TSQLText("sum"), TSQLName("BtmCredit"), TSQLName("BtmCredit"));
    gather.RegisterAggregate(TSQLText("sum"), TSQLName("BtmTotal"), TSQLName("BtmTotal"));
    gather.RegisterJoin("left join \"viewBills\" on \"BilID\" = \"BtmMaster\"");
    gather.FilterCustom(TSQLText("coalesce(\"BtmCredit\", 0) <> 0"));
    // The product filter is written into a local parameter set that only this statement is given.
    std::shared_ptr<IMiscParams> copy = prmClasses::MakeParams(Params(), "");
    copy->GetParam("MaterialsArr")->SetAsString(stcClasses::MatArrayAgg(prmProdMaterial, 0, prmProdMatGroup));
    stcClasses::ApplyBilItemsParams(gather, copy);
    return gather;
}

// Returns a copy, and a default entry for an id outside the array, so callers need no range check;
// they test Hit to tell whether the material was sold.
TMatSalesInfo TrepAutoProduct::Sales(Integer vMaterial) const {
    const TMatSalesInfo* info = stcrmAt(FMatSales, vMaterial);
    return info != nullptr ? *info : TMatSalesInfo();
}

// Column index to material id, the reverse of KeyToIndex. If material 42 is the first raw material
// found, ConvArray[0].Tag is 42 and KeyArray[42].Tag is 0, so IndexToKey(0) gives 42 and
// KeyToIndex(42) gives 0. An index without a column gives 0.
Integer TrepAutoProduct::IndexToKey(Integer vIndex) const {
    const TKeyRec* key = stcrmAt(ConvArray, vIndex);
    return key != nullptr ? key->Tag : 0;
}

// Tag is a column index only in an entry that was hit. "Not found" is -1 here because 0 is a valid
// column.
Integer TrepAutoProduct::KeyToIndex(Integer vMaterial) const {
    const TKeyRec* key = stcrmAt(KeyArray, vMaterial);
    return key != nullptr && key->HasHit() ? key->Tag : -1;
}

bool TrepAutoProduct::InRawScope(Integer vMaterial) const {
    const TKeyRec* key = stcrmAt(FRawMaterials, vMaterial);
    return vMaterial > 0 && key != nullptr && key->HasHit();
}

// The array is indexed by material id, hence highest + 1 entries. It is sized before the command
// is tested, so without a command, or when the statement fails, every material reads as unsold and
// DetailFetch skips all models.
void TrepAutoProduct::InitSales() {
    FMatSales.clear();
    const Integer highest = std::max<Integer>(GetMatBuffers()->MaxID(), 0);
    FMatSales.resize(static_cast<size_t>(highest) + 1);
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) return;
    const TvqaGather gather = MakeSaleSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    if (!command->Execute(true)) return;
    for (; !command->Done(); command->Next()) {
        const Int64 material = kvFields::ReadAsInt64(command->Field("BtmElement"));
        // A material made after the cache was read is left out.
        if (material <= 0 || material > highest) continue;
        // The statement groups by material, so each one arrives in a single row and plain
        // assignment is enough. The total is stored without its sign; the quantity keeps its own.
        TMatSalesInfo& info = FMatSales[static_cast<size_t>(material)];
        info.Hit = 1;
        info.Qnt = kvFields::ReadAsCurrency(command->Field("BtmCredit"));
        info.Total = kvFields::ReadAsCurrency(command->Field("BtmTotal")).Abs();
    }
}

// First names every material by id, then gives a column to each raw material in scope that a sold
// product's model consumes. Columns follow the order in which the models' lines first mention
// them. Needs FRawMaterials, FMatSales and FModels filled beforehand; returns the number of raw
// materials, 0 without models.
Integer TrepAutoProduct::InitKeyArray() {
    ConvArray.clear();
    KeyArray.clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction != nullptr) {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select \"ElmID\", \"ElmName\" from \"viewMatElements\"");
        if (command->Execute(true))
            for (; !command->Done(); command->Next()) {
                const Int64 id = kvFields::ReadAsInt64(command->Fields()->Items(0));
                // Ids come as 64 bits; one that does not fit Integer is passed over, as it could
                // not serve as an index after the casts.
                if (id <= 0 || id > std::numeric_limits<Integer>::max()) continue;
                // Rows come in no stated order, so the array grows whenever a higher id turns up.
                if (static_cast<size_t>(id) >= KeyArray.size()) KeyArray.resize(static_cast<size_t>(id) + 1);
                KeyArray[static_cast<size_t>(id)].Name = kvFields::ReadAsString(command->Fields()->Items(1));
            }
    }
    if (!FModels) return 0;
    for (const std::unique_ptr<TvqeModel>& item : *FModels) {
        const auto* model = dynamic_cast<const TAutoProdModel*>(item.get());
        if (model == nullptr || Sales(model->Material()).Hit == 0) continue;
        for (Integer i = 0; i < model->Count(); ++i) {
            const TBilItemModel* line = model->GetItem(i);
            const Integer element = line->Element();
            // Consumed materials have a negative quantity in the model; lines of zero or more get
            // no column.
            if (line->Qnt() >= Currency() || !InRawScope(element)) continue;
            if (element <= 0 || static_cast<size_t>(element) >= KeyArray.size()) continue;
            TKeyRec& key = KeyArray[static_cast<size_t>(element)];
            // A raw material shared by several models or lines keeps its first column.
            if (key.HasHit()) continue;
            TKeyRec column;
            column.Tag = element;
            column.Name = key.Name;
            column.Hit = 1;
            // Taken before the push, so the size is the position the new column is about to get.
            key.Tag = static_cast<Integer>(ConvArray.size());
            key.Hit = 1;
            ConvArray.push_back(std::move(column));
        }
    }
    return static_cast<Integer>(ConvArray.size());
}

// The order matters: InitKeyArray reads the raw material scope, the sales and the models, so all
// three are loaded before it. Each raw material takes three cells, so 4 of them explode the layout
// into 12.
void TrepAutoProduct::Start() {
    TstcDetailReport::Start();
    FModel = nullptr;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot run the automatic production: not connected");
    FRawMaterials = stcClasses::MatKeyArray(prmRawMaterial, 0, prmRawMatGroup);
    InitSales();
    FModels = vqeModels().CreateItems(*transaction, "AutoProd");
    GetMatBuffers()->FillBalances();
    ExplodeLayout("RawMaterials", 3 * InitKeyArray());
}

void TrepAutoProduct::Finish() {
    FModel = nullptr;
    FModels.reset();
    TstcDetailReport::Finish();
}

// FModel is cleared first, so past the last row the cells find no model. A model whose product had
// no sales, or of another type, is skipped rather than shown as an empty row.
void TrepAutoProduct::DetailFetch(TkvrFetch& Fetch) {
    FModel = nullptr;
    if (!Fetch.Step(BigPos, FModels ? FModels->Count() : 0)) return;
    FModel = dynamic_cast<TAutoProdModel*>(FModels->Items(BigPos));
    if (FModel == nullptr || Sales(FModel->Material()).Hit == 0) {
        Fetch.AcceptMode = acmSkip;
        return;
    }
    SetMaterial(FModel->Material());
}

// Titles an exploded cell with the raw material's name, a carriage return and the caption of its
// figure. Cell 7 belongs to group 7 / 3 = 2, the third raw material, and 7 % 3 = 1 picks the
// quantity caption. The captions must keep the order of the cases in RequestRawMaterial.
void TrepAutoProduct::DoCellExploded(TpmrDesignCell* DesignCell) {
    TstcDetailReport::DoCellExploded(DesignCell);
    if (DesignCell == nullptr || DesignCell->Layout() == nullptr || DesignCell->Layout()->Name() != "RawMaterials")
        return;
    const Integer number = DesignCell->Number();
    const Integer group = number / 3;
    // The negative number needs its own test: -1 / 3 is 0 in C++, which would pass as the first
    // group.
    if (number < 0 || group >= ColumnCount()) return;
    static const char* const titles[] = {"stocks->msgDefQnt", "stocks->msgQnt", "stocks->msgTotal"};
    const TKeyRec* key = stcrmAt(KeyArray, IndexToKey(group));
    DesignCell->Info().Title = (key != nullptr ? key->Name : std::string()) + "\r" + prmLangs::_(titles[number % 3]);
}

void TrepAutoProduct::RequestRawMaterial(TkvrCell* Cell) {
    if (Cell == nullptr) return;
    const Integer number = Cell->DesignCell() != nullptr ? Cell->DesignCell()->Number() : -1;
    const Integer group = number / 3;
    // Stays 0 for a cell without a number or beyond the columns; the search below then does not
    // run and the cell becomes null.
    const Integer raw = number >= 0 && group < ColumnCount() ? IndexToKey(group) : 0;
    const TBilItemModel* line = nullptr;
    for (Integer i = 0; FModel != nullptr && raw != 0 && i < FModel->Count() && line == nullptr; ++i)
        if (FModel->GetItem(i)->Element() == raw) line = FModel->GetItem(i);
    // A model that does not use the raw material leaves its cells empty.
    if (line == nullptr) {
        Cell->SetIsNull(true);
        return;
    }
    const double qnt = line->Qnt().ToDouble();
    const double sold = Sales(FModel->Material()).Qnt.ToDouble();
    // Model quantities of consumed materials are negative, so each figure is negated. With a
    // quantity of -2, a size of 0.5, a price of 3 and 10 sold, the cells show 2 per product, 2 x
    // 0.5 x 10 = 10 consumed and 10 x 3 = 30 in value.
    switch (number % 3) {
    case 0:
        Cell->SetAsCurrency(-line->Qnt());
        break;
    case 1:
        Cell->SetAsCurrency(stcrmRound(-(qnt * line->Size() * sold)));
        break;
    default:
        Cell->SetAsCurrency(stcrmRound(-(qnt * line->Size() * line->Price().ToDouble() * sold)));
        break;
    }
}

void TrepAutoProduct::DoInitLayouts(TpmrGroups* AGroups) {
    TstcDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    // Wraps a value of the current model as a money cell; without a model the cell is left alone.
    const auto add = [&](const char* vName, std::function<Currency(const TAutoProdModel&)> vValue) {
        AGroups->CreateLayout(
            "Materials", money, vName,
            [this, vValue = std::move(vValue)](TkvrCell* vCell) {
                if (FModel != nullptr) vCell->SetAsCurrency(vValue(*FModel));
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    add("InTotal", [](const TAutoProdModel& m) { return m.InTotal(); });
    add("OutTotal", [](const TAutoProdModel& m) { return m.OutTotal(); });
    add("InCost", [](const TAutoProdModel& m) { return m.InCost(); });
    add("SaleQnt", [this](const TAutoProdModel& m) { return Sales(m.Material()).Qnt; });
    add("SaleTotal", [this](const TAutoProdModel& m) { return Sales(m.Material()).Total; });
    // The sold quantity times the model's InCost, rounded once at the end: 10 sold at 2.5 give 25.
    add("SaleCost", [this](const TAutoProdModel& m) {
        return stcrmRound(Sales(m.Material()).Qnt.ToDouble() * m.InCost().ToDouble());
    });
    // The layout that Start explodes. DoCellExploded finds its cells by this name too, so the
    // three places must agree on it.
    AGroups->CreateLayout(
        "Materials", money, "RawMaterials", [this](TkvrCell* vCell) { RequestRawMaterial(vCell); }, 0, 0, nullptr, {},
        {}, "", "RawMaterials");
}
