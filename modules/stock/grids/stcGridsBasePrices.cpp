// The bill-lines grid: a line's tax rates and taxes, re-pricing every line
// from a price source, the bill account's change with its account prices,
// a bill discount spread over the lines and the scaling of every quantity.
// Each operation writes into a line and leaves the rest of the line to the
// cell-change engine (stcGridsBaseCells.cpp).

#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/grids/stcGridsBaseMath.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesMsgs.h"

#include "base/commons/kvDON.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkMenus.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int gbpVkControl = 0x11;

// The price sources of re-pricing other than the price lists.
constexpr Integer gbpSourceCost = -1;
// DoApplyPrice takes a source other than these two and 0 as the id of a price list.
constexpr Integer gbpSourceAccount = -2;

// Passes a price through Currency, so that it carries no more than four decimals before it is put
// in a cell.
double gbpMoney(double vValue) {
    return Currency(vValue).ToDouble();
}

} // namespace

// ---------------------------------------------------------------- taxes

Currency TstcBaseGrid::UpdateActiveTaxRates(bool vConvertPrice) {
    // Blanks the tax cells of the active line, then fills in the rates of its material's class and
    // returns their sum. Without a material, without taxes in use or without the class list it
    // returns 0 and leaves the cells as they are.
    TMatData* data = ActiveMatData();
    if (data == nullptr || !DoUseTaxes() || FMatClasses == nullptr) return Currency();
    // The two column lists share one index, rates in the first and amounts in the second. They are
    // cleared before the new class is read, so that a tax of the former material does not stay on
    // the line.
    for (size_t id = 0; id < FTaxCols[0].size(); ++id) {
        if (TprmCustomColumn* rate = FTaxCols[0][id]) {
            rate->ActiveHitReset();
            rate->SetAsString({});
        }
        if (TprmCustomColumn* amount = FTaxCols[1][id]) amount->SetAsCurrency(Currency());
    }
    if (data->ClassID() == 0) return Currency();
    Currency sum;
    if (const TMatClassesItem* item = FMatClasses->GetMatClasses(data->ClassID())) {
        for (const Integer taxID : item->TaxOrder()) {
            TprmCustomColumn* rate = TaxRateColOf(taxID);
            const TMatTaxesItem* tax = FMatClasses->Taxes().GetMatTaxes(taxID);
            // A tax with no column or no definition is left out of the sum as well, so the sum
            // matches the rates shown.
            if (rate == nullptr || tax == nullptr) continue;
            // The rate the tax is computed at: the class's, or the tax's own
            // where the class gives 0.
            const Currency effective = FMatClasses->TaxRateOf(*item, *tax);
            rate->ActiveHit();
            rate->SetAsCurrency(effective);
            sum += effective;
        }
    }
    if (TaxRateCol != nullptr) TaxRateCol->SetAsCurrency(sum);
    TstcBaseBillMuniment* kind = GetMunItem();
    // A price with its taxes is converted from the price kept on the row, so
    // that a refresh of the rates never takes the taxes out twice.
    if (vConvertPrice && kind != nullptr && kind->TaxPrice() && PriceCol != nullptr && PriceCol->AsDouble() != 0 &&
        sum != Currency())
        SetActiveTaxPrice(ActiveTaxPrice(), sum);
    return sum;
}

// Computes the taxes of vAmount for the active line, shows them in the tax columns and returns
// their total. In the array from CalcTaxes, entry 0 holds the total and the other entries are
// found by tax id, with Hit telling whether the tax applies.
Currency TstcBaseGrid::DoCalcActiveTaxes(Currency vAmount, bool vIsTotal, bool vRoundTotal) {
    if (FMatClasses == nullptr) return Currency();
    const TMatData* data = ActiveMatData();
    TDataKeyArray taxes =
        stccross::CalcTaxes(*FMatClasses, BtmDirection(), BtmRegion(), data != nullptr ? &data->Info : nullptr,
                            vAmount, vIsTotal);
    if (vRoundTotal && !taxes.empty()) {
        // Rounding the total would leave it different from the sum of its parts, so the difference
        // goes to the applied tax with the highest id. If 1.234 and 2.222 total 3.456 and this is
        // rounded to 3.46, the second tax becomes 2.226. When no tax applies, the total is left as
        // computed.
        const Currency rounded = stcClasses::MoneyRound2(taxes[0].Value);
        // The loop runs down from the last entry and stops at 1, so the total in entry 0 is not
        // taken for a tax.
        for (size_t id = taxes.size(); id-- > 1;)
            if (taxes[id].Hit != 0) {
                // The tax must be corrected before entry 0 is overwritten, because the difference
                // is taken from the unrounded total.
                taxes[id].Value += rounded - taxes[0].Value;
                taxes[0].Value = rounded;
                break;
            }
    }
    const TMatClassesItem* item = data != nullptr ? FMatClasses->GetMatClasses(data->ClassID()) : nullptr;
    const TMatTaxesItems& list = FMatClasses->Taxes();
    for (Integer i = 0; i < static_cast<Integer>(list.Count()); ++i) {
        const TMatTaxesItem* tax = list.Items(i);
        if (tax == nullptr) continue;
        TprmCustomColumn* rate = TaxRateColOf(tax->ID());
        if (rate == nullptr) continue;
        TprmCustomColumn* amount = TaxAmountColOf(tax->ID());
        const auto id = static_cast<size_t>(tax->ID());
        // The array may be shorter than the highest tax id, so the bound is tested before the
        // entry is read. A tax beyond it counts as not applied and its cells are blanked.
        if (id < taxes.size() && taxes[id].Hit != 0) {
            rate->ActiveHit();
            // A line without a class has no rate of its own to offer, so the tax's own rate is
            // shown.
            rate->SetAsCurrency(item != nullptr ? FMatClasses->TaxRateOf(*item, *tax) : tax->Rate());
            if (amount != nullptr) amount->SetAsCurrency(taxes[id].Value);
        } else {
            rate->ActiveHitReset();
            rate->SetAsString({});
            if (amount != nullptr) amount->SetAsString({});
        }
    }
    const Currency total = taxes.empty() ? Currency() : taxes[0].Value;
    if (TaxCol != nullptr) TaxCol->SetAsCurrency(total);
    return total;
}

// Raises a price change on each line, which makes the cell-change engine compute the line again
// with its taxes. The walk moves the active row, so the row that was active is noted first and
// restored at the end.
void TstcBaseGrid::RecalcTaxes() {
    if (PriceCol == nullptr) return;
    const Integer active = ActiveRow();
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row)) continue;
        CellChanged(PriceCol, nullptr);
    }
    SetActiveRow(active);
}

// The option is read from the session once and kept in FRoundTax, since it is asked for far more
// often than it changes hands. Without a session or without the option, false is what gets stored.
bool TstcBaseGrid::RoundTax() {
    if (FRoundTax.Value == TStateEXEnum::unknown) {
        bool round = false;
        if (TvqeSession* session = vqeSession())
            session->WithEInvoiceOptions([&round](const TDON_Object& vOptions) {
                if (const TDON_Value* value = vOptions.FindItem("RoundTax")) round = value->GetAsBoolean();
            });
        FRoundTax = TStateEX(round);
    }
    return FRoundTax.AsBoolean();
}

// ---------------------------------------------------------------- re-pricing

bool TstcBaseGrid::CanApplyPrice() {
    // Judges the active line, so callers must activate the row first. It also guarantees a
    // material and a unit, which is why they use ActiveMatData() afterwards without a null test. A
    // material priced by quantity is refused while such prices are in use.
    const TMatData* data = ActiveMatData();
    if (data == nullptr || data->ID() == 0 || ActiveUnit() == 0) return false;
    return !(data->IsQntPrices() && DoUseQntPrices());
}

// The unit chosen on the line comes first, then the material's own unit. 0 means neither is known,
// and CanApplyPrice turns such a line down.
Integer TstcBaseGrid::ActiveUnit() const {
    if (UnityCol != nullptr && UnityCol->AsData() != 0) return UnityCol->AsData();
    const TMatData* data = ActiveMatData();
    return data != nullptr ? data->UntID() : 0;
}

// List prices are divided by the bill's rate: a list price of 100 at rate 4 gives 25. No price
// list loaded or price id 0 gives 0.
double TstcBaseGrid::ListPrice(Integer vMaterial, Integer vPrice, Integer vUnit) {
    if (FMatPrices == nullptr || vPrice == 0) return 0;
    return gbpMoney(FMatPrices->GetValues(vMaterial, vPrice, vUnit).ToDouble() / GetEqu());
}

// The currency goes into the lookup itself, so the result is not divided by the rate as in
// ListPrice.
double TstcBaseGrid::AccountPrice(Integer vMaterial, Integer vAccount, Integer vUnit) {
    if (FMatPrices == nullptr || vAccount == 0) return 0;
    return gbpMoney(FMatPrices->LookupAccPrice(vMaterial, vAccount, vUnit, FCurInfo));
}

// Writing the cell alone would leave the rest of the line at the old price, so the change is also
// reported to the engine. The row must be active and PriceCol present, which DoApplyPrice checks
// before it starts.
void TstcBaseGrid::RepriceActive(double vPrice) {
    PriceCol->SetAsDouble(vPrice);
    DoCellChanged(PriceCol, PriceCol->ActiveCell());
}

// Works in two passes: the first collects the materials so that layers and average costs are
// loaded once for all lines, the second prices the lines. Rows are taken from the top down,
// because lines of one material share a stack and each outgoing line starts where the one before
// it stopped.
void TstcBaseGrid::ApplyCostPrices() {
    TstcAgent* agent = StcAgent();
    if (agent == nullptr) return;
    TBilInfo info = ParentBilInfo();
    // A header without a warehouse or a date falls back on the grid's own, so that both cost
    // lookups use the same place and day.
    if (info.Warehouse == 0) info.Warehouse = FBilWarehouse;
    if (info.Date.Value == 0) info.Date = FBilDate;
    std::vector<Integer> materials;
    for (Integer row = 0; row < RowCount(); ++row)
        if (const TMatData* data = RowMatData(row); data != nullptr && data->ID() != 0 &&
                                                    std::find(materials.begin(), materials.end(), data->ID()) ==
                                                        materials.end())
            materials.push_back(data->ID());
    if (materials.empty()) return;
    // Builds the id list as text in braces, for example "{3,7}" for materials 3 and 7.
    std::string set = "{";
    for (size_t i = 0; i < materials.size(); ++i) set += (i == 0 ? "" : ",") + std::to_string(materials[i]);
    set += "}";
    TStackElementsArr stacks =
        stcClasses::LookupStackElements(*agent, info.ID, info.Warehouse, info.Date, materials);
    const std::vector<double> costs =
        stcClasses::LookupCosts(*agent, set, info.Date, stcClasses::IdSetOf(info.Warehouse), info.ID);
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row) || !CanApplyPrice()) continue;
        const TMatData* data = ActiveMatData();
        const auto id = static_cast<size_t>(data->ID());
        // The costs are indexed by material id, not by position in the list. An id beyond the end
        // has no known cost and counts as 0.
        const double average = id < costs.size() ? costs[id] : 0;
        const double size = UntSizeCol != nullptr ? UntSizeCol->AsDouble() : data->UntSize();
        RepriceActive(stcGrids::CostPrice(ActiveQnt(), size, BtmDirection(), stcClasses::Find(stacks, data->ID()),
                                          average, GetEqu()));
    }
}

void TstcBaseGrid::DoApplyPrice(Integer vSource) {
    if (vSource == 0 || PriceCol == nullptr) return;
    {
        // Holds the update scope for the whole run. The block ends before SetModified, so the grid
        // is marked as changed once the scope is closed.
        prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        if (vSource == gbpSourceCost) {
            ApplyCostPrices();
        } else if (vSource == gbpSourceAccount && osDesktop::Desktop().IsKeyDown(gbpVkControl)) {
            if (ActivateRow(CurRow()) && CanApplyPrice())
                RepriceActive(AccountPrice(ActiveMatData()->ID(), FBilAccount, ActiveUnit()));
        } else {
            // The loaded list prices are dropped and read again, so that a list is applied as it
            // stands now.
            if (vSource != gbpSourceAccount && FMatPrices != nullptr) {
                FMatPrices->Clear();
                FMatPrices->LoadPrices();
            }
            for (Integer row = 0; row < RowCount(); ++row) {
                if (!ActivateRow(row) || !CanApplyPrice()) continue;
                const Integer material = ActiveMatData()->ID();
                // A price that is not found is written as 0 here, whereas ChangeToAccount keeps
                // the old one.
                RepriceActive(vSource == gbpSourceAccount ? AccountPrice(material, FBilAccount, ActiveUnit())
                                                          : ListPrice(material, vSource, ActiveUnit()));
            }
        }
    }
    SetModified(true);
}

void TstcBaseGrid::ApplyPriceClick(TObject* Sender) {
    // The menu item carries its price source in Tag. A sender that is not a menu item is ignored.
    if (const auto* item = dynamic_cast<const TMenuItem*>(Sender)) DoApplyPrice(static_cast<Integer>(item->Tag()));
}

// Returns false only when the user declines the warning, and then neither prices nor account have
// changed.
bool TstcBaseGrid::ChangeToAccount(Integer vAccount) {
    TstcBaseBillMuniment* kind = GetMunItem();
    bool hasRows = false;
    for (Integer row = 0; row < RowCount() && !hasRows; ++row) hasRows = !Columns()->GetIsEmpty(row);
    // The question is put only when prices could change: another account, at least one filled line
    // and a bill kind that uses account prices. In other cases the account is simply taken over.
    if (vAccount != FBilAccount && hasRows && kind != nullptr && kind->UseAccPrice()) {
        if (!prmEngines::MsgWarning("stocks->msgChangeAccPrices")) return false;
        const Integer list = MunItemPrice();
        for (Integer row = 0; row < RowCount(); ++row) {
            if (!ActivateRow(row)) continue;
            const TMatData* data = ActiveMatData();
            if (data == nullptr || data->ID() == 0 || (data->IsQntPrices() && DoUseQntPrices())) continue;
            const Integer unit = ActiveUnit();
            double price = AccountPrice(data->ID(), vAccount, unit);
            // The bill kind's own price list steps in when the new account has no price for the
            // material.
            if (price == 0 && list != 0) price = ListPrice(data->ID(), list, unit);
            // A line whose new account has no price keeps the one it has.
            if (price == 0 || price == PriceCol->AsDouble()) continue;
            PriceCol->SetAsDouble(price);
        }
    }
    FBilAccount = vAccount;
    return true;
}

// ---------------------------------------------------------------- spreads

void TstcBaseGrid::Discount(Currency vValue, bool vOnPreTax, bool vIsPercent) {
    TprmCustomColumn* column = vOnPreTax ? PreTaxCol : TotalCol;
    if (column == nullptr) return;
    std::vector<Currency> values(static_cast<size_t>(std::max(RowCount(), 0)));
    Currency sum;
    for (Integer row = 0; row < RowCount(); ++row) {
        // All values are read before the first line is written, so the shares rest on the amounts
        // as they were before the discount.
        values[static_cast<size_t>(row)] = column->ReadRowValue<Currency>(row);
        sum += values[static_cast<size_t>(row)];
    }
    if (sum == Currency()) return;
    // A percentage is first turned into an amount of the sum: 10 percent of 250 gives 25. From
    // there both kinds of discount are spread alike.
    const Currency amount = vIsPercent ? stcGrids::ProportionalShare(vValue, sum, Currency(100)) : vValue;
    const std::vector<Currency> shares = stcGrids::SpreadAmount(values, amount);
    {
        prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        for (Integer row = 0; row < RowCount(); ++row) {
            const auto i = static_cast<size_t>(row);
            if (values[i] == Currency() || !ActivateRow(row)) continue;
            // The share is taken off the line: a discount of 40 on lines of 100 and 300 leaves 90
            // and 270. The engine then works the rest of the line back from the changed column.
            column->SetAsCurrency(values[i] - shares[i]);
            CellChanged(column, column->ActiveCell());
        }
    }
    SetModified(true);
}

void TstcBaseGrid::Multiple(Currency vValue, bool vIsPercent) {
    if (QntCol == nullptr) return;
    {
        prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
        for (Integer row = 0; row < RowCount(); ++row) {
            if (!ActivateRow(row)) continue;
            const Currency qnt = QntCol->AsCurrency();
            // With vIsPercent a quantity of 8 and a value of 50 give 4, without it they give 400.
            QntCol->SetAsCurrency(vIsPercent ? stcGrids::ProportionalShare(qnt, vValue, Currency(100)) : qnt * vValue);
            CellChanged(QntCol, QntCol->ActiveCell());
        }
        // Runs once after the lines, still inside the update scope, and gets the value as it was
        // passed in.
        DoMultiple(vValue, vIsPercent);
    }
    SetModified(true);
}
