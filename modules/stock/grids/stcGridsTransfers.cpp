// The bill items grids of transfers, of bills split into outgoing and
// incoming lines, and of production (stcGridsItems.h).

#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include <cmath>

namespace {

// Turns the rows of bill grids into bands of a bill writer, then posts the bands and writes the
// voucher, in that order and inside the grid's own transaction. A transfer registers a line twice,
// once leaving the source and once, with its sides swapped, entering the target warehouse. A split
// bill is shown by two grids told apart by the sign of the quantity; the incoming one gathers the
// lines of both into one writer and then has the out grid read again. Production works the same
// way, but sends its products to the target warehouse and spreads the cost of the raw lines over
// their prices.
TkvcSQLTransaction& TransGridsTransaction(TstcBilItemsGrid& vGrid, const std::string& vName) {
    TkvcSQLTransaction* transaction = vGrid.Transaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the lines of \"" + vName + "\": the grid has no transaction");
    return *transaction;
}

TBilInfo TransGridsHeader(TstcBilItemsGrid& vGrid, const std::shared_ptr<IMiscParams>& vParams) {
    return vParams ? vGrid.ParentBilInfo(*vParams) : vGrid.ParentBilInfo();
}

// Restores the writer's account, warehouse and branch when it goes.
class TTransGridsWriterState {
public:
    // Takes the writer's values before the caller changes them. The destructor puts them back even
    // when a registration throws, so the next line starts from the bill's own settings.
    explicit TTransGridsWriterState(TBilWriter& vWriter)
        : FWriter(vWriter), FAccount(vWriter.Account()), FWarehouse(vWriter.Warehouse()), FBranch(vWriter.Branch()) {}
    ~TTransGridsWriterState() {
        FWriter.SetAccount(FAccount);
        FWriter.SetWarehouse(FWarehouse);
        FWriter.SetBranch(FBranch);
    }
    // A copy would restore the same writer a second time, at a moment when others may have set it.
    TTransGridsWriterState(const TTransGridsWriterState&) = delete;
    TTransGridsWriterState& operator=(const TTransGridsWriterState&) = delete;
    Integer Account() const { return FAccount; }

private:
    // Held by reference, so the writer has to outlive this object.
    TBilWriter& FWriter;
    Integer FAccount;
    Integer FWarehouse;
    Integer FBranch;
};

} // namespace

// ============================================================================
// TstcTransBilItemsGrid
// ============================================================================

void TstcTransBilItemsGrid::GoToNumber(Integer vNumber) {
    TstcBilItemsGrid::GoToNumber(vNumber / 2);
}

void TstcTransBilItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = TransGridsTransaction(*this, Name());
    if (MatClasses() == nullptr)
        throw Exception("Cannot write the lines of \"" + Name() + "\": the grid is not bound");
    const TBilInfo info = TransGridsHeader(*this, vParams);
    std::unique_ptr<TBilWriter> writer = BuildWriter(vID, info);
    // The cost prices are loaded once the writer holds the lines and before they are posted.
    if (TstcBaseBillMuniment* kind = GetMunItem(); kind != nullptr && kind->UseCostPrice()) writer->LoadCostPrice();
    writer->PostBands(transaction);
    writer->WriteVoucher(transaction, vID, *MatClasses(), AccExpenses);
}

// Splits an outgoing line over the stock layers of its material when the kind costs by quantity,
// with one pair of bands for each layer quantity taken. Incoming lines and other kinds get one
// pair for the whole line.
void TstcTransBilItemsGrid::RegisterBand(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo) {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr || !kind->UseCostQnt() || vBand.IsDebit()) {
        RegisterPair(vWriter, vBand, vInfo);
        return;
    }
    TstcAgent* agent = StcAgent();
    TStackElementsArr stacks;
    if (agent != nullptr)
        stacks = stcClasses::LookupStackElements(*agent, vWriter.ID(), vWriter.Warehouse(), vWriter.Date(),
                                                 {vBand.Element});
    // Without an agent or without layers the line stays whole.
    if (stacks.empty()) {
        RegisterPair(vWriter, vBand, vInfo);
        return;
    }
    // The layers count in base units. A unit size of 0 is taken as 1, which also keeps the
    // divisions below defined. A quantity of 5 in a unit of 12 asks the layers for 60.
    const double size = vBand.UntSize != 0 ? vBand.UntSize : 1;
    double remaining = vBand.Qnt.ToDouble() * size;
    // The lookup was made for one material, so the first stack is the one wanted.
    TStackElement& stack = stacks.front();
    for (;;) {
        // GetQnt hands out one layer's share and lowers the remaining quantity by it; 0 means that
        // the layers are used up.
        const double taken = stack.GetQnt(remaining);
        if (taken == 0) break;
        TBtmBand part = vBand;
        // Back to the line's unit, at four decimals: 30 taken with a unit size of 12 gives 2.5,
        // and 10 with a size of 3 gives 3.3333.
        part.Qnt = Currency::FromDouble(std::round(taken / size * 10000) / 10000);
        (void)part.Fixup(-1);
        RegisterPair(vWriter, part, vInfo);
        if (remaining == 0) break;
    }
    // What the layers do not cover still leaves the warehouse: one more pair,
    // which the writer costs at the material's average.
    if (std::fabs(remaining) >= 0.00005) {
        // The limit above is half of the fourth decimal, so what floating-point subtraction leaves
        // behind makes no band of its own.
        TBtmBand rest = vBand;
        rest.Qnt = Currency::FromDouble(std::round(remaining / size * 10000) / 10000);
        (void)rest.Fixup(-1);
        // A small rest can still round to nothing in a large unit: 0.001 with a size of 100 is
        // 0.00001, which becomes 0 and is not registered.
        if (rest.Qnt != Currency()) RegisterPair(vWriter, rest, vInfo);
    }
}

void TstcTransBilItemsGrid::RegisterPair(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo) {
    // The base method is named outright: a virtual call would come back to RegisterBand and split
    // the band again without end.
    TstcBaseGrid::RegisterBand(vWriter, vBand, vInfo);
    RegisterTransBand(vWriter, vBand, vInfo);
}

// Registers the incoming twin. The writer's account, warehouse and branch are changed for this one
// call and return to the outgoing side's values on leaving.
void TstcTransBilItemsGrid::RegisterTransBand(TBilWriter& vWriter, const TBtmBand& vBand, const TBilInfo& vInfo) {
    TTransGridsWriterState state(vWriter);
    TstcBaseBillMuniment* kind = GetMunItem();
    const Integer material = kind != nullptr ? kind->AccMaterial() : 0;
    // A kind without a material account keeps the account the writer already had.
    vWriter.SetAccount(material != 0 ? material : state.Account());
    vWriter.SetWarehouse(vInfo.ToWarehouse);
    // A transfer that names no target branch stays in the bill's own branch.
    vWriter.SetBranch(vInfo.ToBranch != 0 ? vInfo.ToBranch : vInfo.Branch);
    // The caller's band is left as it is, since the swap is made on a copy.
    TBtmBand twin = vBand;
    twin.SwapDebitCredit();
    twin.Warehouse = vInfo.ToWarehouse;
    twin.Auto = true;
    TstcBaseGrid::RegisterBand(vWriter, twin, vInfo);
}

void TstcTransBilItemsGrid::DoReadSerials(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Each line stands as two bill lines, the outgoing and the incoming.
    ReadSerialsBy(
        TSQLText::Trusted("select s.\"BtsNumber\", s.\"BtsSerial\" from \"BtmSerials\" s inner join \"BilItems\" i on "
                          "i.\"BtmMaster\" = s.\"BtsMaster\" and i.\"BtmNumber\" = s.\"BtsNumber\" and i.\"BtmIsAuto\" "
                          "= false where s.\"BtsMaster\" = ?ID order by s.\"BtsMaster\", s.\"BtsNumber\", "
                          "s.\"BtsIndex\""),
        vID, 2);
}

// ============================================================================
// TstcOutBilItemsGrid
// ============================================================================

void TstcOutBilItemsGrid::DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) {
    TstcBilItemsGrid::DoGatherReadSQL(vGather, vParams);
    // The sign decides which grid shows a line: negative here, positive in the incoming grid. A
    // line with a quantity of 0 is read by neither.
    vGather.AddWhere(TSQLText::Trusted("\"BtmQnt\" < 0"));
}

void TstcOutBilItemsGrid::DoMunimentChanged() {
    TstcBilItemsGrid::DoMunimentChanged();
    // The raw side takes materials of any direction.
    if (BtmElementCol != nullptr) BtmElementCol->SetDirection(0);
}

// ============================================================================
// TstcInBilItemsGrid
// ============================================================================

TstcOutBilItemsGrid& TstcInBilItemsGrid::RequireOutGrid() const {
    // For the steps that cannot go on without the out grid. Other methods test the pointer
    // themselves and skip their part.
    if (FOutItemsGrid == nullptr)
        throw Exception("Cannot use the lines of \"" + Name() + "\": the grid has no out grid");
    return *FOutItemsGrid;
}

void TstcInBilItemsGrid::DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) {
    TstcBilItemsGrid::DoGatherReadSQL(vGather, vParams);
    vGather.AddWhere(TSQLText::Trusted("\"BtmQnt\" > 0"));
}

void TstcInBilItemsGrid::DoNeedDeleteItems(Int64 vID, bool& vNeed) {
    TstcBilItemsGrid::DoNeedDeleteItems(vID, vNeed);
    // Overrules the base's answer: the out grid already deletes the lines of the bill that both
    // grids share.
    vNeed = false;
}

void TstcInBilItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = TransGridsTransaction(*this, Name());
    if (MatClasses() == nullptr)
        throw Exception("Cannot write the lines of \"" + Name() + "\": the grid is not bound");
    TstcOutBilItemsGrid& out = RequireOutGrid();
    const TBilInfo info = TransGridsHeader(*this, vParams);
    // The out grid creates the writer with its lines, and this grid then adds its own to it. One
    // posting and one voucher thus cover both sides of the bill.
    std::unique_ptr<TBilWriter> writer = out.BuildWriter(vID, info);
    BuildWriter(*writer, info);
    writer->PostBands(transaction);
    writer->WriteVoucher(transaction, vID, *MatClasses(), AccExpenses);
    RefreshOutGrid(vID, vParams);
}

void TstcInBilItemsGrid::RefreshOutGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The out grid deleted the bill's lines and wrote none: it takes its lines
    // back as this save stored them, so that its next save finds the bill's
    // lines as it last saw them and not changed by another user.
    if (FOutItemsGrid != nullptr) FOutItemsGrid->ReadGrid(vID, vParams);
}

void TstcInBilItemsGrid::DoInitPostValidators() {
    TstcBilItemsGrid::DoInitPostValidators();
    if (FOutItemsGrid != nullptr) FOutItemsGrid->InitPostValidators();
}

void TstcInBilItemsGrid::DoMultiple(Currency vValue, bool vIsPercent) {
    TstcBilItemsGrid::DoMultiple(vValue, vIsPercent);
    // Both sides take the same factor, so raw materials and products stay in proportion.
    RequireOutGrid().Multiple(vValue, vIsPercent);
}

void TstcInBilItemsGrid::DoMunimentChanged() {
    TstcBilItemsGrid::DoMunimentChanged();
    // Compared first, so that an out grid already on this kind is not set again.
    if (FOutItemsGrid != nullptr && FOutItemsGrid->Muniment() != Muniment()) FOutItemsGrid->SetMuniment(Muniment());
}

// ============================================================================
// TstcProdInBilItemsGrid
// ============================================================================

void TstcProdInBilItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    TkvcSQLTransaction& transaction = TransGridsTransaction(*this, Name());
    if (MatClasses() == nullptr)
        throw Exception("Cannot write the lines of \"" + Name() + "\": the grid is not bound");
    TstcOutBilItemsGrid& out = RequireOutGrid();
    const TBilInfo info = TransGridsHeader(*this, vParams);
    // The raw materials leave the bill's warehouse, the products (lines
    // without a warehouse of their own) enter the target one.
    std::unique_ptr<TBilWriter> writer = out.BuildWriter(vID, info);
    writer->SetWarehouse(info.ToWarehouse);
    BuildWriter(*writer, info);
    // Put back before the costs are loaded and the bands posted, so that those steps find the
    // bill's own warehouse in the writer.
    writer->SetWarehouse(info.Warehouse);
    if (TstcBaseBillMuniment* kind = GetMunItem(); kind != nullptr && kind->UseCostPrice()) writer->LoadCostPrice();
    writer->PostBands(transaction);
    writer->WriteVoucher(transaction, vID, *MatClasses(), AccExpenses);
    RefreshOutGrid(vID, vParams);
}

void TstcProdInBilItemsGrid::DoLoadFromModel(const std::string& vTable, const TBilModel& vModel) {
    TstcInBilItemsGrid::DoLoadFromModel(vTable, vModel);
    TstcOutBilItemsGrid& out = RequireOutGrid();
    prmGrids::TUpdateScope<TstcBaseGrid> update(out);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("TableName", TValue::From(vTable));
    out.DoReadGrid(-1, params);
    for (Integer row = 0; row < out.RowCount(); ++row) {
        if (!out.ActivateRow(row) || out.ActiveRowIsEmpty()) continue;
        // Run as if the price had just been entered, so that the row's dependent values are worked
        // out. It acts on the active row, hence the activation before it.
        out.DoCellChanged(out.PriceCol, nullptr);
    }
}

void TstcProdInBilItemsGrid::DoSaveToModel(TBilModel& vModel) {
    TstcInBilItemsGrid::DoSaveToModel(vModel);
    RequireOutGrid().SaveToModel(vModel);
}

// Prices the products from the raw materials' total, shared out by factor. With a raw total of
// 600, a SumFactor of 3 and two rows of factors 1 and 2 and quantities 10 and 8, the prices are
// 600*1/(3*10) = 20 and 600*2/(3*8) = 50, and the line totals 200 and 400 give back the 600.
void TstcProdInBilItemsGrid::DoLoComplete() {
    TstcInBilItemsGrid::DoLoComplete();
    if (FOutItemsGrid == nullptr || FOutItemsGrid->TotalCol == nullptr || QntCol == nullptr || PriceCol == nullptr)
        return;
    Currency raw;
    for (Integer row = 0; row < FOutItemsGrid->RowCount(); ++row)
        raw += FOutItemsGrid->TotalCol->ReadRowValue<Currency>(row);
    const Currency factors = SumFactor();
    // Without a raw cost or factors there is nothing to share, and the prices stay as they were.
    if (raw == Currency() || factors == Currency()) return;
    {
        prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        for (Integer row = 0; row < RowCount(); ++row) {
            const Currency qnt = QntCol->ReadRowValue<Currency>(row);
            if (qnt == Currency() || !ActivateRow(row)) continue;
            const Currency share = raw * RowFactor(row);
            const Currency divisor = factors * qnt;
            // Two small amounts can multiply to zero once rounded, even though neither is zero
            // itself.
            if (divisor == Currency()) continue;
            // Divided as doubles, so that the quotient is not rounded before the column takes it.
            PriceCol->SetAsDouble(share.ToDouble() / divisor.ToDouble());
            // A discount or increment left on the line would move its total away from its share of
            // the cost, so both are cleared before the line is recalculated.
            if (DiscountCol != nullptr) DiscountCol->SetAsDouble(0);
            if (IncrementCol != nullptr) IncrementCol->SetAsDouble(0);
            RecalcActiveLine();
        }
    }
    SetModified(true);
}
