/*
 * Computes the money texts that bill-lines grids draw per row, makes the editors of the price and
 * batch columns, and adds production lines while a sale is written. The drawn columns share one
 * path: DoGetRowText finds the grid through BilItemsGrid, reads cells with RowMoney, divides
 * through ProportionalShare and formats with MoneyText. The cost price column borrows Share from
 * the extra cost column. In the sale grid DoInitWriter has to run before RegisterBand, since it
 * loads the FMatCosts that price consumed materials. TstcAutoProdItemsGrid reads consumed lines
 * back by their face number.
 */
#include "modules/stock/grids/stcGridsCols.h"

#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/grids/stcGridsBaseMath.h"

#include "framework/controls/prmCtrls.h"
#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

template <typename T>
T* stcColsMake(TprmDBGrid& vGrid, const char* vName, const char* vCaption) {
    // The static_cast holds because the grid is asked for the column class of the same T. Callers
    // pass the caption as a language key, which is translated here.
    auto* column = static_cast<T*>(
        vGrid.CreateDBColumn(prmGrids::ColumnClassOf<T>(), vName, prmLangs::_(vCaption), 80, {}, {}));
    return column;
}

// vValue / vQnt at four decimals.
Currency stcColsPerUnit(Currency vValue, Currency vQnt) {
    // With 1 as the part, the share formula becomes value over quantity: 10 over 4 gives 2.5. The
    // quantity must not be 0; both callers return before this point when it is.
    return stcGrids::ProportionalShare(vValue, Currency(1), vQnt);
}

} // namespace

// ---------------------------------------------------------------- tax columns

Currency TTaxColsHelper::Value() const {
    Currency sum;
    // The array has a slot for each possible tax column, and a slot is null where the grid lacks
    // that column.
    for (TprmCustomColumn* column : FCols)
        if (column != nullptr) sum += column->AsCurrency();
    return sum;
}

// ---------------------------------------------------------------- the price and batch columns

std::unique_ptr<TprmCustomEdit> TMatPricesCol::DoCreateprmEdit() {
    // The fields are copied when the edit is made, so the grid must set them beforehand; a later
    // change of FElement or FCur does not reach an edit that is already open.
    auto edit = std::make_unique<TMatPricesEdit>();
    edit->Element = FElement;
    edit->Unity = FUnity;
    edit->Cur = FCur;
    edit->Equ = FEqu;
    if (auto* grid = dynamic_cast<TprmDBGrid*>(Grid()))
        if (TprmForm* form = grid->ParentForm()) edit->SeedItem = form->GetSeedItem();
    return edit;
}

std::unique_ptr<TprmCustomEdit> TstcBatchesCol::CreateDataEdit() {
    auto edit = std::make_unique<TstcBatchesEdit>();
    edit->SetBtmElement(FBtmElement);
    edit->SetFiltered(FFiltered);
    return edit;
}

// ---------------------------------------------------------------- drawn columns

TstcBaseGrid* TstcBilItemsDrawColumn::BilItemsGrid() const {
    return dynamic_cast<TstcBaseGrid*>(Grid());
}

Currency TstcBilItemsDrawColumn::RowQnt(Integer vRow) const {
    const TstcBaseGrid* grid = BilItemsGrid();
    return grid != nullptr ? grid->RowQnt(vRow) : Currency();
}

std::string TstcBilItemsDrawColumn::MoneyText(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4);
}

// On false vValue keeps what it held, so callers must not use it without checking the result.
bool TstcBilItemsDrawColumn::RowMoney(TprmCustomColumn* vColumn, Integer vRow, Currency& vValue) {
    if (vColumn == nullptr || vColumn->GetCells(vRow) == nullptr) return false;
    vValue = vColumn->ReadRowValue<Currency>(vRow);
    return true;
}

TstcMatExtCostColumn::TstcMatExtCostColumn() {
    SetFooterInfo(true);
}

TstcMatExtCostColumn* TstcMatExtCostColumn::Create(TprmDBGrid& vGrid) {
    return stcColsMake<TstcMatExtCostColumn>(vGrid, "_ExtCostCol", "stocks->msgExtCost");
}

// By factors when they add up to something; else by totals (vByPreTax:
// by pre-tax amounts, as the cost price weighs them).
bool TstcMatExtCostColumn::Share(TstcBaseGrid& vGrid, Integer vRow, bool vByPreTax, Currency& vShare) {
    // With a cost of 100 and factors 1 and 3, the factors add up to 4 and the lines get 25 and 75.
    // Without factors the same sum runs on the totals or the pre-tax amounts.
    const Currency cost = vGrid.BilCurCost();
    if (vGrid.FactorCol != nullptr && vGrid.FactorCol->Total() != Currency()) {
        Currency factor;
        // Once the factors add up, a line without a factor cell gets no share. Falling back to its
        // total would hand out more than the bill's cost, as the other lines already divide all of
        // it.
        if (!RowMoney(vGrid.FactorCol, vRow, factor)) return false;
        vShare = stcGrids::ProportionalShare(cost, factor, vGrid.FactorCol->Total());
        return true;
    }
    TprmCustomColumn* weights = vByPreTax ? vGrid.PreTaxCol : vGrid.TotalCol;
    // The sum is the divisor, so a bill whose weights add up to 0 has no shares at all.
    if (weights == nullptr || weights->Total() == Currency()) return false;
    Currency weight;
    if (!RowMoney(weights, vRow, weight)) return false;
    vShare = stcGrids::ProportionalShare(cost, weight, weights->Total());
    return true;
}

void TstcMatExtCostColumn::DoGetRowText(Integer Row, std::string& Text) {
    TstcBilItemsDrawColumn::DoGetRowText(Row, Text);
    TstcBaseGrid* grid = BilItemsGrid();
    Currency share;
    if (grid != nullptr && Share(*grid, Row, false, share)) Text = MoneyText(share);
}

// Returns the bill's cost itself, not the sum of the drawn shares, which can differ by rounding: a
// cost of 10 over three equal lines draws 3.3333 three times, or 9.9999.
Currency TstcMatExtCostColumn::GetTotal() const {
    const TstcBaseGrid* grid = BilItemsGrid();
    return grid != nullptr ? grid->BilCurCost() : Currency();
}

TstcMatCostPriceColumn::TstcMatCostPriceColumn() = default;

TstcMatCostPriceColumn* TstcMatCostPriceColumn::Create(TprmDBGrid& vGrid) {
    return stcColsMake<TstcMatCostPriceColumn>(vGrid, "_MatCostPriceCol", "stocks->msgMatCostPrice");
}

void TstcMatCostPriceColumn::DoGetRowText(Integer Row, std::string& Text) {
    TstcBilItemsDrawColumn::DoGetRowText(Row, Text);
    TstcBaseGrid* grid = BilItemsGrid();
    const Currency qnt = RowQnt(Row);
    Currency preTax;
    if (grid == nullptr || qnt == Currency() || !RowMoney(grid->PreTaxCol, Row, preTax)) return;
    Currency share;
    // A share that cannot be computed counts as 0, and the price is then pre-tax over quantity.
    // With pre-tax 200, share 30 and quantity 10 the text is 23.0000; without the share it is
    // 20.0000.
    if (!TstcMatExtCostColumn::Share(*grid, Row, true, share)) share = Currency();
    Text = MoneyText(stcColsPerUnit(preTax + share, qnt));
}

TstcBtmTotalPriceColumn::TstcBtmTotalPriceColumn() = default;

TstcBtmTotalPriceColumn* TstcBtmTotalPriceColumn::Create(TprmDBGrid& vGrid) {
    return stcColsMake<TstcBtmTotalPriceColumn>(vGrid, "_BtmTotalPrice", "stocks->msgBtmTotalPrice");
}

void TstcBtmTotalPriceColumn::DoGetRowText(Integer Row, std::string& Text) {
    TstcBilItemsDrawColumn::DoGetRowText(Row, Text);
    TstcBaseGrid* grid = BilItemsGrid();
    const Currency qnt = RowQnt(Row);
    Currency total;
    // A zero quantity would be the divisor below, so such a row keeps the inherited text.
    if (grid == nullptr || qnt == Currency() || !RowMoney(grid->TotalCol, Row, total)) return;
    Text = MoneyText(stcColsPerUnit(total, qnt));
}

// ---------------------------------------------------------------- auto-production grids

TSaleAutoProdBillMuniment* TstcSaleAutoProdGrid::GetAutoProdKind() {
    return dynamic_cast<TSaleAutoProdBillMuniment*>(GetMunItem());
}

void TstcSaleAutoProdGrid::DoInitWriter(TBilWriter& vWriter, const TBilInfo& vInfo) {
    TstcBilItemsGrid::DoInitWriter(vWriter, vInfo);
    TSaleAutoProdBillMuniment* kind = GetAutoProdKind();
    // The costs are loaded once per write, for the bill's date and warehouse, instead of once per
    // line. A warehouse of 0 is passed as an empty text. RegisterBand indexes the result by
    // material id.
    if (kind != nullptr && kind->UseCostPrice())
        if (TstcAgent* agent = StcAgent())
            FMatCosts = stcClasses::LookupCosts(*agent, {}, vInfo.Date,
                                                vInfo.Warehouse != 0 ? std::to_string(vInfo.Warehouse) : std::string(),
                                                vInfo.ID);
}

void TstcSaleAutoProdGrid::RegisterBand(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo) {
    TSaleAutoProdBillMuniment* kind = GetAutoProdKind();
    const TMatData* data = ActiveMatData();
    if (data != nullptr && !data->Info.MdlData.empty()) {
        TAutoProdModel model;
        model.LoadFromString(data->Info.MdlData);
        TBilItemModel* first = model.Count() > 0 ? model.GetItem(0) : nullptr;
        // The first item of the model is the yardstick for the others. A zero quantity there would
        // divide by zero, and a sold quantity of 0 needs no production.
        if (first != nullptr && first->Qnt() != Currency() && vBand.Qnt != Currency()) {
            // If the model's first item has quantity 10 and 5 are sold, the factor is 0.5. The
            // absolute value keeps the sign of the sold line out of the factor, so the signs in
            // the model still tell consumed items from produced ones.
            const double factor = std::fabs(vBand.Qnt.ToDouble() / first->Qnt().ToDouble());
            for (Integer i = 0; i < model.Count(); ++i) {
                TBilItemModel* item = model.GetItem(i);
                // Negative quantities are the consumed materials, and just these are priced at
                // cost; produced items keep the model's price.
                if (kind != nullptr && kind->UseCostPrice() && item->Qnt() < Currency()) {
                    const Integer material = item->Element();
                    const double cost = material >= 0 && static_cast<size_t>(material) < FMatCosts.size()
                                            ? FMatCosts[static_cast<size_t>(material)]
                                            : 0;
                    // FMatCosts is per base unit, so the size turns it into the price of the
                    // line's unit, rounded to four decimals: 1.23456 for a size of 12 becomes
                    // 14.8147. A material outside the array is priced 0.
                    item->SetPrice(Currency::FromDouble(std::round(cost * item->Size() * 10000) / 10000));
                }
                TBtmBand line = item->CreateBand(factor);
                line.Account = vWriter.Account();
                line.Branch = vWriter.Branch();
                line.SubAccount = vWriter.SubAccount();
                line.Date = vWriter.Date();
                line.Kind = 100;
                line.Auto = true;
                if (item->Qnt() <= Currency()) {
                    // Consumption leaves the kind's production warehouse if it names one, else the
                    // model's, else the bill's. Produced items go to the bill's warehouse, where
                    // the sale takes them from.
                    const Integer production = kind != nullptr ? kind->ProdWarehouse() : 0;
                    line.Warehouse = production != 0        ? production
                                     : model.Warehouse() != 0 ? model.Warehouse()
                                                              : vWriter.Warehouse();
                } else {
                    line.Warehouse = vWriter.Warehouse();
                }
                vWriter.RegisterBand(line, false);
            }
        }
    }
    // The sold line is registered after its production lines and before IncFace, so that they all
    // carry one face number. Moving IncFace up would part the sale from the lines
    // TstcAutoProdItemsGrid looks for.
    TstcBilItemsGrid::RegisterBand(vWriter, vBand, vInfo);
    vWriter.IncFace();
}

TstcAutoProdItemsGrid::TstcAutoProdItemsGrid() {
    SetReadOnly(true);
}

void TstcAutoProdItemsGrid::DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) {
    // Without parameters the grid reads the lines of face 0.
    const Integer face = vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName("Face")) : 0;
    vGather.AddWhere(TSQLText::Trusted("\"BtmIsAuto\" = true and \"BtmQnt\" < 0 and \"BtmFace\" = " +
                                       std::to_string(face)));
}
