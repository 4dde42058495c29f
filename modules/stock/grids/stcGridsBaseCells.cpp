// The bill-lines grid's cell-change engine: what a change of one cell of a
// line does to the rest of the line, and the line's recalculation.

#include "modules/stock/grids/stcGridsBase.h"

#include "modules/stock/agent/stcClassesMoney.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesMsgs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"

#include <charconv>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

namespace {

// The e-invoice rounding step re-runs the pre-tax branch; a line whose tax
// will not settle on whole hundredths stops after this many turns.
constexpr Integer cStcBgMaxRoundDepth = 8;

// A column the grid lacks reads as zero here and in the next two readers, and the setters after
// them skip it. The branches below can therefore run the same steps on a grid that made just some
// of the columns.
Currency stcBgCur(const TprmCustomColumn* vColumn) {
    return vColumn != nullptr ? vColumn->AsCurrency() : Currency();
}

double stcBgNum(const TprmCustomColumn* vColumn) {
    return vColumn != nullptr ? vColumn->AsDouble() : 0.0;
}

// An id of 0 stands both for a missing column and for an empty cell; the callers take it as no
// material or no unit.
Integer stcBgData(const TprmCustomColumn* vColumn) {
    return vColumn != nullptr ? vColumn->AsData() : 0;
}

void stcBgSetCur(TprmCustomColumn* vColumn, Currency vValue) {
    if (vColumn != nullptr) vColumn->SetAsCurrency(vValue);
}

void stcBgSetNum(TprmCustomColumn* vColumn, double vValue) {
    if (vColumn != nullptr) vColumn->SetAsDouble(vValue);
}

void stcBgSetData(TprmCustomColumn* vColumn, Integer vData, const std::string& vText) {
    if (vColumn != nullptr) vColumn->SetDataInfo(vData, vText);
}

void stcBgClear(TprmCustomColumn* vColumn) {
    if (vColumn != nullptr) vColumn->SetAsString({});
}

// To four decimals, ties to even.
double stcBgRound4(double vValue) {
    return Currency::FromDouble(vValue).ToDouble();
}

// To two decimals, halves away from zero.
Currency stcBgRound2(Currency vValue) {
    return stcClasses::MoneyRound2(vValue);
}

// What the e-invoice tax rounding did to a line, kept on its row: the
// discount and increment rates the line had before the rounding (the user's,
// or the kind's) and the ones the rounding left. The next recalculation of
// the line starts again from the rates before the rounding, each while its
// cell still holds the rounded one, so that the rounding follows each new
// quantity, unit or price instead of piling on the last one; a discount, an
// increment, a pre-tax or a total typed on the line changes the rates, which
// then are the line's own.
constexpr const char* cStcBgRoundedFrom = "stcRoundedFrom";
constexpr const char* cStcBgRoundedTo = "stcRoundedTo";

// A pair of rates as kept on the row: "<discount rate> <increment rate>".
std::string stcBgRates(double vDiscount, double vIncrement) {
    // Rates are kept as whole ten-thousandths, so they are compared later as integers and not as
    // doubles. A discount of 12.5 with no increment becomes "125000 0".
    return std::to_string(Currency::FromDouble(vDiscount).Raw()) + " " +
           std::to_string(Currency::FromDouble(vIncrement).Raw());
}

std::string stcBgRatesOf(const TprmCustomColumn* vDiscountRate, const TprmCustomColumn* vIncrementRate) {
    return stcBgRates(stcBgNum(vDiscountRate), stcBgNum(vIncrementRate));
}

void stcBgForgetRounding(TprmRow* vRow) {
    if (vRow == nullptr) return;
    // The texts are emptied, not removed: stcBgUndoRounding takes an empty first text as nothing
    // to undo.
    for (const char* name : {cStcBgRoundedFrom, cStcBgRoundedTo})
        if (const PDataString value = vRow->ParamsPtr()->Find(name)) value.SetAsString({});
}

// The two rates of a text of stcBgRates, as raw four-decimal values.
bool stcBgParseRates(const std::string& vText, int64_t& vDiscount, int64_t& vIncrement) {
    // The blank parts the two numbers. The first strtoll reads from the start and stops at it, the
    // second starts just after it.
    const size_t space = vText.find(' ');
    if (space == std::string::npos) return false;
    vDiscount = std::strtoll(vText.c_str(), nullptr, 10);
    vIncrement = std::strtoll(vText.c_str() + space + 1, nullptr, 10);
    return true;
}

// Puts the rates before the last rounding back into the cells, each rate
// whose cell still holds what the rounding left (a rate typed since is the
// line's own); forgets the rounding in every case.
void stcBgUndoRounding(TprmRow* vRow, TprmCustomColumn* vDiscountRate, TprmCustomColumn* vIncrementRate) {
    if (vRow == nullptr) return;
    const std::string from = vRow->ParamsPtr()->Find(cStcBgRoundedFrom).AsString();
    if (from.empty()) return;
    const std::string to = vRow->ParamsPtr()->Find(cStcBgRoundedTo).AsString();
    // The record goes before it is parsed, so it serves one recalculation at most and an
    // unreadable text does not linger on the row.
    stcBgForgetRounding(vRow);
    int64_t fromDiscount = 0, fromIncrement = 0, toDiscount = 0, toIncrement = 0;
    if (!stcBgParseRates(from, fromDiscount, fromIncrement) || !stcBgParseRates(to, toDiscount, toIncrement)) return;
    // The cell is compared at four decimals. The rate the rounding left is a quotient with more
    // digits than that, and comparing the doubles with a value read back from the text would fail.
    const auto undo = [](TprmCustomColumn* vColumn, int64_t vFrom, int64_t vTo) {
        if (vColumn != nullptr && Currency::FromDouble(stcBgNum(vColumn)).Raw() == vTo)
            stcBgSetNum(vColumn, Currency::FromRaw(vFrom).ToDouble());
    };
    // Each rate is judged on its own: a discount typed since the rounding stays, while an
    // increment nobody touched still goes back to its earlier value.
    undo(vDiscountRate, fromDiscount, toDiscount);
    undo(vIncrementRate, fromIncrement, toIncrement);
}

// A price typed with its taxes, kept on its row as "<price>|<cell>": the
// price's shortest text and that of the price cell's value made of it
// (without the taxes). The cell showing anything else means another price
// was put in since, which is then the line's.
constexpr const char* cStcBgTaxPrice = "stcTaxPrice";

std::string stcBgDoubleText(double vValue) {
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // whatever the locale. Two prices can thus be compared by their texts, and 64 characters are
    // ample for that form.
    char text[64];
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), vValue);
    return std::string(text, written.ptr);
}

void stcBgForgetTaxPrice(TprmRow* vRow) {
    if (vRow == nullptr) return;
    if (const PDataString value = vRow->ParamsPtr()->Find(cStcBgTaxPrice)) value.SetAsString({});
}

// The price with its taxes kept on the row while vCell still shows what was
// made of it.
bool stcBgKeptTaxPrice(TprmRow* vRow, double vCell, double& vPrice) {
    if (vRow == nullptr) return false;
    const std::string kept = vRow->ParamsPtr()->Find(cStcBgTaxPrice).AsString();
    const size_t bar = kept.find('|');
    // With "115|100" kept, a cell showing 100 gives back 115; a cell showing 101 fails the
    // comparison and the line is priced from its cell. An empty text has no bar and ends here too.
    if (bar == std::string::npos || kept.substr(bar + 1) != stcBgDoubleText(vCell)) return false;
    const std::from_chars_result read = std::from_chars(kept.data(), kept.data() + bar, vPrice);
    // The number must fill the text right up to the bar. When the answer is false vPrice may hold
    // anything, so callers use it after true alone.
    return read.ec == std::errc() && read.ptr == kept.data() + bar;
}

// vCell has to be read back from the price cell after the write, as the callers do: the later
// comparison is with what the cell returns, not with what was sent to it.
void stcBgKeepTaxPrice(TprmRow* vRow, double vPrice, double vCell) {
    if (vRow != nullptr) vRow->GetParams(cStcBgTaxPrice).SetAsString(stcBgDoubleText(vPrice) + "|" + stcBgDoubleText(vCell));
}

// The active row again when the engine leaves, as it was when it came.
class TStcBgActiveRow {
public:
    // The old row is remembered before the move, and no move is made when the wanted row is
    // already active.
    TStcBgActiveRow(TprmCustomGrid& vGrid, Integer vRow) : FGrid(vGrid), FRow(vGrid.ActiveRow()) {
        if (vRow != FRow) FGrid.SetActiveRow(vRow);
    }
    // This also runs when a branch throws, for instance on a missing stock agent, so the caller
    // finds its row active again.
    ~TStcBgActiveRow() {
        if (FGrid.ActiveRow() != FRow) FGrid.SetActiveRow(FRow);
    }
    // A copy would put the row back a second time, at a moment of its own.
    TStcBgActiveRow(const TStcBgActiveRow&) = delete;
    TStcBgActiveRow& operator=(const TStcBgActiveRow&) = delete;

private:
    TprmCustomGrid& FGrid;
    Integer FRow;
};

} // namespace

// ---------------------------------------------------------------- the engine

void TstcBaseGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TvqaDscDBGrid::DoCellChanged(Column, Cell);
    // The lines' shares of the bill's discount are written as worked out:
    // a total written there is no total typed.
    if (Column == nullptr || FShowingDiscount) return;
    // The helpers and branches work on the active row, while the changed cell may lie on another
    // one. The guard makes that row active for the whole call; calls nested in a branch stack
    // their own guards.
    const TStcBgActiveRow row(*this, Cell != nullptr ? Cell->Row() : ActiveRow());
    TstcBaseBillMuniment* kind = GetMunItem();

    // Column is not null at this point, so a column field the grid left at nullptr matches none of
    // these comparisons.
    if (Column == SerialsCol) {
        SerialsChanged();
    } else if (Column == BarcodeCol) {
        BarcodeChanged(Cell);
    } else if (Column == BtmElementCol) {
        MaterialChanged();
    } else if (Column == UnityCol) {
        UnitChanged();
    } else if (Column == CategoryCol) {
        const TMatData* data = ActiveMatData();
        // The category is part of the key of a quantity price, so the price is looked up again. On
        // other lines a new category leaves the price alone and just drops the barcode.
        if (DoUseQntPrices() && data != nullptr && data->IsQntPrices()) {
            stcBgSetNum(PriceCol, ActiveQntPrice(data->ID()));
            (void)UpdateActiveTaxRates(true);
            RecalcActiveLine();
        }
        stcBgClear(BarcodeCol);
    } else if (Column == VarietyCol) {
        stcBgClear(BarcodeCol);
    } else if (Column == QntCol) {
        const TMatData* data = ActiveMatData();
        // A quantity price depends on the quantity and is looked up before the amounts are worked
        // out. ActiveQntPrice multiplies the quantity and unit size cells itself, so it does not
        // matter that the base quantity is written further down.
        if (DoUseQntPrices() && data != nullptr && data->IsQntPrices()) {
            stcBgSetNum(PriceCol, ActiveQntPrice(data->ID()));
            (void)UpdateActiveTaxRates(true);
        } else {
            (void)UpdateActiveTaxRates(false);
        }
        const Currency quantity = stcBgCur(QntCol);
        stcBgSetCur(SizeCol, stcClasses::MoneyProduct(quantity, stcBgNum(UntSizeCol)));
        RecalcActiveLine();
        if (data != nullptr && data->ID() != 0) stcClasses::ShowMatInfo(data->ID(), quantity);
    } else if (Column == UntSizeCol) {
        stcBgSetCur(SizeCol, stcClasses::MoneyProduct(stcBgCur(QntCol), stcBgNum(UntSizeCol)));
    } else if (Column == SizeCol) {
        const Currency quantity = stcBgCur(QntCol);
        // A base quantity typed on the line changes the unit size, not the quantity: 24 base units
        // for a quantity of 2 make a unit of 12. With a quantity of 0 there is nothing to divide
        // by and the old size stays.
        if (quantity != Currency()) stcBgSetNum(UntSizeCol, stcBgCur(SizeCol).ToDouble() / quantity.ToDouble());
    } else if (Column == PriceCol) {
        // Without a cell the price is taken as it stands. With one it counts as typed: on a kind
        // with TaxPrice and a line with a tax rate, 115 at 15 percent is a price with its tax, and
        // the cell then shows 100.
        if (Cell == nullptr) {
            (void)UpdateActiveTaxRates(true);
        } else {
            const double price = stcBgNum(PriceCol);
            const Currency rate = stcBgCur(TaxRateCol);
            // Forgotten first, because the old pair would match again if the new price happened to
            // equal the cell's former one. On a line without a rate just now, the old price with
            // its taxes would then come back as soon as the line had a rate.
            stcBgForgetTaxPrice(ActiveGridRow());
            if (kind != nullptr && kind->TaxPrice() && price != 0 && rate != Currency()) SetActiveTaxPrice(price, rate);
        }
        RecalcActiveLine();
    } else if (Column == PreTotalCol) {
        const double preTotal = stcBgNum(PreTotalCol);
        if (preTotal == 0) {
            for (TprmCustomColumn* column :
                 {DiscountRateCol, DiscountCol, IncrementRateCol, IncrementCol, PreTaxCol, TotalCol})
                stcBgSetNum(column, 0);
            RecalcActiveLine();
        } else if (const Currency quantity = stcBgCur(QntCol); quantity != Currency() && PriceCol != nullptr) {
            // The pre-total is turned into a price, 10 for a quantity of 4 giving 2.5, and the
            // price branch does the rest. It is called directly because the write itself does not
            // re-enter the engine.
            stcBgSetNum(PriceCol, preTotal / quantity.ToDouble());
            DoCellChanged(PriceCol, PriceCol->ActiveCell());
        }
    } else if (Column == DiscountRateCol || Column == IncrementRateCol) {
        // A rate outside 0 to 100 is brought to the nearer bound before the recalculation, so a
        // typed discount of 120 cannot turn the pre-tax amount against the pre-total.
        const double rate = stcBgNum(Column);
        if (rate > 100)
            stcBgSetNum(Column, 100);
        else if (rate < 0)
            stcBgSetNum(Column, 0);
        RecalcActiveLine();
    } else if (Column == DiscountCol) {
        const double discount = stcBgNum(DiscountCol);
        const double preTotal = stcBgNum(PreTotalCol);
        // Both amounts are compared at four decimals, so noise in the last digits of a double does
        // not matter. A discount above the pre-total is dropped altogether, not cut down to it.
        if (Currency::FromDouble(discount) > Currency::FromDouble(preTotal)) {
            stcBgSetNum(DiscountRateCol, 0);
            stcBgSetNum(DiscountCol, 0);
        } else {
            // The amount has to become a rate, since the recalculation rewrites the discount cell
            // from the rate: 25 on a pre-total of 200 is kept as 12.5 percent.
            stcBgSetNum(DiscountRateCol, preTotal != 0 ? discount * 100 / preTotal : 0);
        }
        RecalcActiveLine();
    } else if (Column == IncrementCol) {
        const double preTotal = stcBgNum(PreTotalCol);
        // As with the discount, the rate is what survives the recalculation. On a pre-total of 0
        // the rate is 0, and the typed increment goes back to 0 with it.
        stcBgSetNum(IncrementRateCol, preTotal != 0 ? stcBgNum(IncrementCol) * 100 / preTotal : 0);
        RecalcActiveLine();
    } else if (Column == PreTaxCol) {
        // The difference from the pre-total becomes one rate and the opposite one is cleared: on a
        // pre-total of 200, a pre-tax of 180 is a discount of 10 percent and 220 an increment of
        // 10 percent. The amount cells are set to 0 because RecalcActiveLine fills them from the
        // rates. The e-invoice tax rounding enters here too.
        const double preTax = stcBgNum(PreTaxCol);
        const double preTotal = stcBgNum(PreTotalCol);
        if (preTotal == 0) {
            // Nothing to take a rate of: the line carries no discount nor increment.
            for (TprmCustomColumn* column : {DiscountRateCol, DiscountCol, IncrementRateCol, IncrementCol})
                stcBgSetNum(column, 0);
        } else if (preTax < preTotal) {
            stcBgSetNum(IncrementRateCol, 0);
            stcBgSetNum(IncrementCol, 0);
            stcBgSetNum(DiscountRateCol, (preTotal - preTax) * 100 / preTotal);
            stcBgSetNum(DiscountCol, 0);
        } else {
            stcBgSetNum(IncrementRateCol, (preTax - preTotal) * 100 / preTotal);
            stcBgSetNum(IncrementCol, 0);
            stcBgSetNum(DiscountRateCol, 0);
            stcBgSetNum(DiscountCol, 0);
        }
        RecalcActiveLine();
    } else if (Column == TotalCol) {
        // A line with a kept price with taxes is tried first, as its total maps straight to a
        // rate. On other lines the tax is taken out of the total, 115 at 15 percent giving 100,
        // and the pre-tax branch finds the rate.
        if (TypedTaxPriceTotal()) {
            RecalcActiveLine();
        } else if (PreTaxCol != nullptr) {
            stcBgSetNum(PreTaxCol,
                        stcClasses::IncludedPercent(stcBgCur(TotalCol), Currency(100), stcBgCur(TaxRateCol)).ToDouble());
            DoCellChanged(PreTaxCol, PreTaxCol->ActiveCell());
        }
    } else if (Column == FactorCol) {
        // The factor enters none of the line's own amounts, so nothing is recalculated; the drawn
        // columns are what has to be refreshed.
        InvalidateDrawnColumns();
    } else if (kind != nullptr && !kind->QntFormula().empty()) {
        // Descriptor columns matter to the engine just on a kind that works the quantity out from
        // them by a formula.
        for (TprmCustomColumn* descriptor : DscCols())
            if (descriptor == Column) {
                DescriptorChanged();
                break;
            }
    }
}

// ---------------------------------------------------------------- branches

void TstcBaseGrid::FillMaterialCells(const TMatData& vData) {
    if (BtmElementCol != nullptr) BtmElementCol->SetDataInfo(vData.ID(), vData.Code(), vData.Name());
    stcBgSetData(UnityCol, vData.UntID(), vData.UntName());
    stcBgSetData(CategoryCol, vData.CatID(), vData.CatName());
    stcBgSetData(VarietyCol, vData.VarID(), vData.VarName());
}

void TstcBaseGrid::SerialsChanged() {
    // The row's context must be set before this branch runs, since everything is filled from it; a
    // row without one is left as it is.
    TMatData* data = ActiveMatData();
    if (data == nullptr) return;
    FillMaterialCells(*data);
    // A size or a quantity of 0 in the context counts as 1, so the line does not come out with an
    // amount of nothing.
    const double size = data->UntSize() != 0 ? data->UntSize() : 1.0;
    const Currency quantity = data->Qnt() != Currency() ? data->Qnt() : Currency(1);
    stcBgSetNum(UntSizeCol, size);
    stcBgSetCur(QntCol, quantity);
    stcBgSetCur(SizeCol, stcClasses::MoneyProduct(quantity, size));
    // The price comes after the cells: NewMaterialPrice reads the category, the unit, the quantity
    // and the unit size from the row, not from the context.
    ApplyNewPrice(NewMaterialPrice(*data), *data);
    RecalcActiveLine();
}

void TstcBaseGrid::BarcodeChanged(TprmGridCell* /*vCell*/) {
    if (BarcodeCol == nullptr) return;
    const std::string typed = BarcodeCol->AsString();
    const std::string text = stcGrids::MatCodeOf(typed);
    // Written back when the code differs from what was typed, so that the cell holds the same text
    // that is looked up below.
    if (text != typed) BarcodeCol->SetAsString(text);
    // An emptied barcode empties the line: its context, material, unit, category, quantity, price
    // and tax rate. The recalculation then brings the amounts down to match.
    if (text.empty()) {
        SetActiveMatData(nullptr);
        for (TprmCustomColumn* column :
             {static_cast<TprmCustomColumn*>(BtmElementCol), static_cast<TprmCustomColumn*>(UnityCol),
              static_cast<TprmCustomColumn*>(CategoryCol)})
            if (column != nullptr) column->Clear();
        for (TprmCustomColumn* column : {UntSizeCol, QntCol, SizeCol, PriceCol, TaxRateCol})
            stcBgClear(column);
        RecalcActiveLine();
        return;
    }
    TstcAgent* agent = StcAgent();
    if (agent == nullptr) throw Exception("Cannot look up the barcode \"" + text + "\": no stock agent is open");
    const std::unique_ptr<TMatData> found = TMatData::Create(*agent, text, MunItemPrice());
    // An unknown barcode costs the line just its barcode cell. The context, the material and the
    // amounts from before stay, because nothing else has been written yet.
    if (found == nullptr || found->ID() == 0) {
        (void)prmEngines::MsgError("stocks->msgInvalidBarcode");
        BarcodeCol->SetAsString({});
        return;
    }
    // The row must point to the context MatItems owns. The record found here is freed when the
    // method returns and would leave the row with a dangling pointer.
    TMatData* data = AddMatData(*found);
    SetActiveMatData(data);
    FillMaterialCells(*data);
    stcBgSetData(BatchCol, data->BatID(), data->BatCode());
    stcBgSetNum(UntSizeCol, data->UntSize());
    stcBgSetCur(QntCol, data->Qnt());
    stcBgSetCur(SizeCol, stcClasses::MoneyProduct(data->Qnt(), data->UntSize()));
    if (NoteCol != nullptr) NoteCol->SetAsString(data->Info.Note);

    // The barcode's price is in its own currency.
    double price = FCurArr.Exchange(Currency::FromDouble(data->Price()), data->Info.Cur, FCurInfo.ID, GetEqu());
    TstcBaseBillMuniment* kind = GetMunItem();
    // The account price replaces the barcode's own price, but not with 0, which means the account
    // has none for this material and unit.
    if (kind != nullptr && kind->UseAccPrice() && kind->BarcodeUseAccPrice() && FMatPrices != nullptr) {
        const double account = FMatPrices->LookupAccPrice(data->ID(), FBilAccount, data->UntID(), FCurInfo);
        if (account != 0) price = account;
    }
    // The price list is the last resort, for a barcode and an account that gave no price. Its
    // value is in the base currency: 50 at a bill rate of 2 becomes 25.
    if (price == 0 && MunItemPrice() != 0)
        price = PriceListValue(data->ID(), MunItemPrice(), stcBgData(UnityCol)) / GetEqu();
    ApplyNewPrice(price, *data);
    RecalcActiveLine();
}

void TstcBaseGrid::MaterialChanged() {
    // This depends on the framework's re-entrancy lock. If the engine handled the emptied barcode
    // as a change, the barcode branch would clear the material just chosen.
    stcBgClear(BarcodeCol);
    const Integer material = stcBgData(BtmElementCol);
    std::unique_ptr<TMatData> found;
    if (material != 0) {
        TstcAgent* agent = StcAgent();
        if (agent == nullptr)
            throw Exception("Cannot look up material " + std::to_string(material) + ": no stock agent is open");
        found = TMatData::Create(*agent, material, MunItemPrice());
    }
    // Material 0 and a material the lookup does not find end the same way: the row loses its
    // context, unit, category, quantity, price and tax rate, and the amounts are worked out from
    // what is left.
    if (found == nullptr || found->ID() == 0) {
        SetActiveMatData(nullptr);
        for (TprmCustomColumn* column :
             {static_cast<TprmCustomColumn*>(UnityCol), static_cast<TprmCustomColumn*>(CategoryCol)})
            if (column != nullptr) column->Clear();
        for (TprmCustomColumn* column : {UntSizeCol, QntCol, SizeCol, PriceCol, TaxRateCol})
            stcBgClear(column);
        RecalcActiveLine();
        return;
    }
    TMatData* data = AddMatData(*found);
    SetActiveMatData(data);
    // Read before the cells are overwritten, because the price decision below compares the old
    // unit, category and size with the new ones.
    const Integer oldUnit = stcBgData(UnityCol);
    const Integer oldCategory = stcBgData(CategoryCol);
    const double oldSize = stcBgNum(UntSizeCol);
    stcBgSetData(UnityCol, data->UntID(), data->UntName());
    stcBgSetData(CategoryCol, data->CatID(), data->CatName());
    stcBgSetNum(UntSizeCol, data->UntSize());
    // The quantity is the context's, else the one already on the line, else 1. Changing the
    // material of a line of 5 keeps the 5 when the new context brings no quantity.
    Currency quantity = data->Qnt();
    if (quantity == Currency()) quantity = stcBgCur(QntCol);
    if (quantity == Currency()) quantity = Currency(1);
    stcBgSetCur(QntCol, quantity);
    stcBgSetCur(SizeCol, stcClasses::MoneyProduct(quantity, data->UntSize()));
    // This has to come before the price: ApplyNewPrice may write the account's discount rate,
    // which a later reset would wipe out.
    ResetEInvoiceDiscounts();
    const double price = NewMaterialPrice(*data);
    // A price of 0 is written just when the unit, the category or the unit size changed, since the
    // old price was for the old ones. Otherwise the price, discount rate and tax rates in the
    // cells stay.
    if (price != 0 || oldUnit != data->UntID() || oldCategory != data->CatID() || oldSize != data->UntSize())
        ApplyNewPrice(price, *data);
    RecalcActiveLine();
}

void TstcBaseGrid::UnitChanged() {
    stcBgClear(BarcodeCol);
    if (UnityCol == nullptr) return;
    const Integer material = stcBgData(BtmElementCol);
    Integer unit = UnityCol->AsData();
    TstcAgent* agent = StcAgent();
    TUnityInfo info;
    if (agent != nullptr) info = stcClasses::LookupUntInfo(*agent, material, unit);
    // A lookup that answers with another unit id means the unit is not one of this material's.
    // With no material there is no default to fall back on, and the typed unit stays.
    if (info.UntID != unit && material != 0) {
        // A unit the material does not have: its default unit instead.
        TkvcSQLTransaction* transaction = GetTransaction();
        if (transaction != nullptr) {
            const TElmUnits units(*transaction, material);
            if (const TUnityItem* item = units.DefUnity(material)) {
                // The local unit, the cell and the record all move to the default unit together:
                // the size below comes from the record and the prices are looked up by the local
                // unit.
                unit = item->UntID;
                UnityCol->SetDataInfo(item->UntID, item->UntName);
                info.UntID = item->UntID;
                info.UntName = item->UntName;
                info.UntSize = item->Exchange;
            }
        }
    }
    const double size = info.UntSize.ToDouble();
    stcBgSetNum(UntSizeCol, size);
    stcBgSetCur(SizeCol, stcClasses::MoneyProduct(stcBgCur(QntCol), size));
    ResetEInvoiceDiscounts();
    // Without a material or a unit no price can be looked up; the size cells are already up to
    // date and the price and amounts stay as they are.
    if (material == 0 || unit == 0) return;

    TstcBaseBillMuniment* kind = GetMunItem();
    const TMatData* data = ActiveMatData();
    double price = 0;
    // Quantity price, account price and price list are tried in this order. A line with quantity
    // prices skips the account price even when its quantity price is 0, and goes on to the price
    // list.
    if (DoUseQntPrices() && data != nullptr && data->IsQntPrices())
        price = ActiveQntPrice(material);
    else if (kind != nullptr && kind->UseAccPrice() && FMatPrices != nullptr)
        price = FMatPrices->LookupAccPrice(material, FBilAccount, unit, FCurInfo);
    // A price-list value is in the base currency: over the rate, as every
    // other path takes it.
    if (price == 0 && MunItemPrice() != 0) price = PriceListValue(material, MunItemPrice(), unit) / GetEqu();
    // Written even when it is 0, so that the price of the former unit does not stay on a line that
    // now counts in another one.
    stcBgSetNum(PriceCol, price);
    if (kind != nullptr && kind->UseAccDiscount() && GetTransaction() != nullptr)
        stcBgSetNum(DiscountRateCol, TMatPriceItems::LookupAccDiscount(*GetTransaction(), material, FBilAccount, unit,
                                                                       FCurInfo.ID)
                                         .ToDouble());
    (void)UpdateActiveTaxRates(true);
    RecalcActiveLine();
}

void TstcBaseGrid::DescriptorChanged() {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr) return;
    std::unique_ptr<TprmFormula> formula = kind->CreateQntFormula();
    formula->SetVQLString(kind->QntFormula());
    // Variables are matched by column name. A descriptor column the formula does not mention is
    // passed over.
    for (TprmCustomColumn* column : DscCols())
        if (column != nullptr)
            if (TprmFormulaVarItem* variable = formula->Variables().Find(column->Name()))
                variable->SetValue(Variant(column->AsCurrency()));
    stcBgSetCur(QntCol, formula->AsCurrency());
    RecalcActiveLine();
}

// ---------------------------------------------------------------- prices of a new material

double TstcBaseGrid::PriceListValue(Integer vMaterial, Integer vPrice, Integer vUnit) {
    // A missing key or price cache answers 0, which the callers read as no price and follow with
    // their next source.
    if (FMatPrices == nullptr || vMaterial == 0 || vPrice == 0) return 0;
    return FMatPrices->GetValues(vMaterial, vPrice, vUnit).ToDouble();
}

double TstcBaseGrid::ActiveQntPrice(Integer vMaterial) {
    if (FMatPrices == nullptr) return 0;
    // Quantity prices are looked up by base units: 3 boxes of 12 ask for the price at 36. The
    // product is taken from its two cells because the base quantity cell may not have been
    // rewritten yet.
    const double size = stcBgCur(QntCol).ToDouble() * stcBgNum(UntSizeCol);
    const Currency price = FMatPrices->LookupQntPrice(vMaterial, stcBgData(CategoryCol), Currency::FromDouble(size));
    return stcBgRound4(price.ToDouble() / GetEqu());
}

// The first source that gives a price other than 0 wins: quantity price, account price, the kind's
// price list, then the price in the context. The quantity, size, category and unit are read from
// the line, so those cells must be filled before the call.
double TstcBaseGrid::NewMaterialPrice(const TMatData& vData) {
    TstcBaseBillMuniment* kind = GetMunItem();
    const double rate = GetEqu();
    double price = 0;
    if (DoUseQntPrices() && vData.IsQntPrices() && FMatPrices != nullptr) {
        const double size = stcBgCur(QntCol).ToDouble() * stcBgNum(UntSizeCol);
        price = FMatPrices->LookupQntPrice(vData.ID(), stcBgData(CategoryCol), Currency::FromDouble(size)).ToDouble() /
                rate;
    }
    // The account price is asked for in the bill's currency and is not divided by the rate, unlike
    // the quantity, list and context prices around it.
    if (price == 0 && kind != nullptr && kind->UseAccPrice() && FMatPrices != nullptr)
        price = FMatPrices->LookupAccPrice(vData.ID(), FBilAccount, vData.UntID(), FCurInfo);
    if (price == 0 && MunItemPrice() != 0)
        price = PriceListValue(vData.ID(), MunItemPrice(), stcBgData(UnityCol)) / rate;
    if (price == 0) price = vData.Price() / rate;
    return price;
}

// The line's amounts are not touched here; the callers follow with RecalcActiveLine. The account
// discount overwrites the rate on the line even when it is 0.
void TstcBaseGrid::ApplyNewPrice(double vPrice, const TMatData& vData) {
    stcBgSetNum(PriceCol, vPrice);
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind != nullptr && kind->UseAccDiscount() && GetTransaction() != nullptr)
        stcBgSetNum(DiscountRateCol, TMatPriceItems::LookupAccDiscount(*GetTransaction(), vData.ID(), FBilAccount,
                                                                       vData.UntID(), FCurInfo.ID)
                                         .ToDouble());
    (void)UpdateActiveTaxRates(true);
}

void TstcBaseGrid::ResetEInvoiceDiscounts() {
    if (!IsEInvoice() || !RoundTax()) return;
    for (TprmCustomColumn* column : {DiscountRateCol, DiscountCol, IncrementRateCol, IncrementCol})
        stcBgSetNum(column, 0);
    // Without this the next recalculation could bring an old rate back: where the rounding had
    // left a rate at 0, the cell just set to 0 would look untouched and get its value from before
    // the rounding.
    stcBgForgetRounding(ActiveGridRow());
}

// ---------------------------------------------------------------- the line

void TstcBaseGrid::RecalcActiveLine() {
    // The amounts come first, because the shares of the bill's discount are worked out from the
    // pre-tax cells, this line's included.
    RecalcActiveAmounts();
    // The other lines' shares of the bill's discount follow this line's
    // pre-tax amount; the rounding's own re-runs leave that to the first.
    if (FRoundDepth == 0 && !FShowingDiscount && (FBillDiscount != Currency() || FDiscountShown)) ShowBillDiscount();
}

// The rates from before the last tax rounding are put back, the amounts are worked out by one of
// two ways, the margin, descriptor text and displays follow from them, and the tax rounding comes
// last. That last step calls the engine again, which leads back here one level deeper.
void TstcBaseGrid::RecalcActiveAmounts() {
    const TMatData* data = ActiveMatData();
    const Integer material = stcBgData(BtmElementCol);
    Columns()->SetActiveTag(material);
    // The line is worked out from the rates it had before its last tax
    // rounding, which is then done again for the new amounts.
    if (FRoundDepth == 0) stcBgUndoRounding(ActiveGridRow(), DiscountRateCol, IncrementRateCol);
    const bool taxPrice = RecalcTaxPriceLine();
    if (!taxPrice) {
        // Each product on exact decimals, rounded once to money (ties to
        // even): the pre-total, the discount and the increment of their
        // rates, the taxes of the pre-tax amount; sums and differences are
        // exact.
        const Currency preTotal = stcClasses::MoneyProduct(stcBgCur(QntCol), stcBgNum(PriceCol));
        stcBgSetNum(PreTotalCol, preTotal.ToDouble());
        // Both rates apply to the pre-total, not one on top of the other: 100 with a discount of
        // 10 and an increment of 5 percent has a pre-tax amount of 95, and at 15 percent tax a
        // total of 109.25.
        const Currency discount = stcClasses::PercentOf(preTotal, stcBgNum(DiscountRateCol));
        const Currency increment = stcClasses::PercentOf(preTotal, stcBgNum(IncrementRateCol));
        stcBgSetNum(DiscountCol, discount.ToDouble());
        stcBgSetNum(IncrementCol, increment.ToDouble());
        const Currency preTax = preTotal - discount + increment;
        stcBgSetNum(PreTaxCol, preTax.ToDouble());
        if (DoUseTaxes()) {
            stcBgSetCur(TotalCol, preTax + DoCalcActiveTaxes(preTax, false));
        } else {
            // The tax cell is cleared here because no tax calculation runs on this path, and a tax
            // shown earlier would otherwise stay beside a total without it.
            stcBgSetCur(TaxCol, Currency());
            stcBgSetCur(TotalCol, preTax);
        }
    }
    // The margin is total less tax, so it has to follow both cells. It is worked out for a showing
    // column alone, since it may have to load the material's cost.
    if (DiffCostCol != nullptr && DiffCostCol->Visible() && !DiffCostCol->Hidden() && data != nullptr)
        DiffCostCol->SetAsCurrency(DiffCost());
    if (FMDscCol != nullptr) {
        TvqeSession* session = vqeSession();
        FMDscCol->SetAsString(session != nullptr && material != 0
                                  ? session->LookupDscdText("Elements", FMDscID, material)
                                  : std::string());
    }
    InvalidateDrawnColumns();
    UpdateCustomerDisplay();

    // A line of a price with its taxes had its tax rounded as it was taken out.
    if (taxPrice || PreTaxCol == nullptr || FRoundDepth >= cStcBgMaxRoundDepth || !IsEInvoice() || !RoundTax()) return;
    const Currency tax = stcBgCur(TaxCol);
    const Currency rounded = stcBgRound2(tax);
    const Currency rate = stcBgCur(TaxRateCol);
    // This is where the re-runs end normally, with a tax already on whole hundredths. A rate of 0
    // must stop here as well, being the divisor below.
    if (rounded == tax || rate == Currency()) return;
    // The pre-tax amount whose tax is the rounded one; the pre-tax branch
    // turns it into a discount or an increment rate.
    const bool outer = FRoundDepth == 0;
    // Read before the re-run changes them: these are the rates the next recalculation has to start
    // from.
    const std::string from = stcBgRatesOf(DiscountRateCol, IncrementRateCol);
    {
        ++FRoundDepth;
        // The destructor lowers the depth even if the nested run throws. A depth left above 0
        // would switch off the undoing of roundings and the sharing of the bill's discount from
        // then on.
        struct TDepth {
            Integer& Depth;
            ~TDepth() { --Depth; }
        } depth{FRoundDepth};
        // A pre-tax of 90.05 at 15 percent has a tax of 13.5075, rounded to 13.51. The pre-tax
        // becomes 90.0667, which the pre-tax branch expresses as an increment rate of about 0.0185
        // percent, and the tax then comes out as 13.51.
        PreTaxCol->SetAsDouble((rounded * Currency(100) / rate).ToDouble());
        DoCellChanged(PreTaxCol, PreTaxCol->ActiveCell());
    }
    // The outermost run alone keeps the pair. A nested one would record rates already changed by
    // the rounding as the ones to return to.
    if (!outer) return;
    if (TprmRow* row = ActiveGridRow()) {
        row->GetParams(cStcBgRoundedFrom).SetAsString(from);
        row->GetParams(cStcBgRoundedTo).SetAsString(stcBgRatesOf(DiscountRateCol, IncrementRateCol));
    }
}

// ---------------------------------------------------------------- the bill's discount

void TstcBaseGrid::SetBillDiscount(Currency vDiscount, bool vShow) {
    // The lines are taken to show their shares already, so the flag is set without touching a
    // cell. A later change of the discount then knows that their taxes have to be redone.
    if (!vShow) {
        FBillDiscount = vDiscount;
        FDiscountShown = vDiscount != Currency();
        return;
    }
    // Nothing to do when the discount is the same and the lines already show it. The same discount
    // still goes on if the flag says the lines do not show it yet.
    if (vDiscount == FBillDiscount && FDiscountShown == (vDiscount != Currency())) return;
    FBillDiscount = vDiscount;
    // FDiscountShown still tells how the lines stood before. Going from 50 to 0, each share is 0
    // and that flag alone gets the full taxes written back.
    ShowBillDiscount();
}

void TstcBaseGrid::DoRowDeleted(Integer Row) {
    TvqaDscDBGrid::DoRowDeleted(Row);
    // With no discount now and none shown, the remaining lines' taxes do not depend on the deleted
    // one.
    if (FBillDiscount == Currency() && !FDiscountShown) return;
    ShowBillDiscount();
}

void TstcBaseGrid::ShowBillDiscount() {
    // Without these columns or without taxes there is nothing to lower; the discount stays in
    // FBillDiscount all the same.
    if (PreTaxCol == nullptr || TaxCol == nullptr || TotalCol == nullptr || !DoUseTaxes()) return;
    // While this is set DoCellChanged leaves the written cells alone and RecalcActiveLine does not
    // come back here. The scope exit clears it even when a line throws; left set, it would silence
    // the engine.
    FShowingDiscount = true;
    const rtl::TScopeExit done([this]() noexcept { FShowingDiscount = false; });
    std::vector<Integer> rows;
    const std::vector<Currency> shares = BillDiscountShares(rows);
    {
        // The guard makes no move itself; it brings the user's row back after the loop. The inner
        // block ends it before UpdateCustomerDisplay, which shows the active line.
        const TStcBgActiveRow active(*this, ActiveRow());
        for (size_t i = 0; i < rows.size(); ++i) {
            SetActiveRow(rows[i]);
            if (shares[i] != Currency())
                ShowActiveDiscountedTax(shares[i]);
            else if (FDiscountShown)
                ShowActiveUndiscountedTax();
        }
    }
    // Set after the loop, which needs the former value to decide whether lines without a share
    // must get their full tax back.
    FDiscountShown = FBillDiscount != Currency();
    UpdateCustomerDisplay();
}

// vRows and the answer run in parallel, one share for each row number. Pre-tax amounts of 100 and
// 300 with a discount of 40 give shares of 10 and 30. Rows are read by number, so the active row
// does not move.
std::vector<Currency> TstcBaseGrid::BillDiscountShares(std::vector<Integer>& vRows) const {
    // The lines the writer shares the discount over: every line of the grid,
    // in its order, by its pre-tax amount.
    vRows.clear();
    std::vector<Currency> taxables;
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row) {
        // Empty rows are left out, otherwise one at the end would count as the last line, the one
        // that takes the remainder.
        if (Columns()->GetIsEmpty(row)) continue;
        vRows.push_back(row);
        taxables.push_back(PreTaxCol != nullptr ? PreTaxCol->ReadRowValue<Currency>(row) : Currency());
        total += taxables.back();
    }
    return stcClasses::DiscountShares(taxables, total, FBillDiscount);
}

Currency TstcBaseGrid::UndiscountedTotal() {
    if (TotalCol == nullptr) return Currency();
    // While no discount is shown the total cells are already the full ones and their sum will do.
    if (!FDiscountShown || PreTaxCol == nullptr || !DoUseTaxes()) return TotalCol->Total();
    std::vector<Integer> rows;
    const std::vector<Currency> shares = BillDiscountShares(rows);
    const TStcBgActiveRow active(*this, ActiveRow());
    Currency total;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A line without a share shows its full total, so its cell is read directly; the others
        // are worked out again, which needs them active.
        if (shares[i] == Currency()) {
            total += TotalCol->ReadRowValue<Currency>(rows[i]);
            continue;
        }
        SetActiveRow(rows[i]);
        total += ActiveUndiscountedTotal();
    }
    return total;
}

// Nothing is written to the line. A line with a kept price with taxes gets its total from that
// price; any other adds its summed tax rate to the pre-tax amount, 100 at 15 percent giving 115.
Currency TstcBaseGrid::ActiveUndiscountedTotal() {
    TstcBaseBillMuniment* kind = GetMunItem();
    const Currency rates = stcBgCur(TaxRateCol);
    double price = 0;
    if (kind != nullptr && kind->TaxPrice() && rates != Currency() && PriceCol != nullptr &&
        stcBgKeptTaxPrice(ActiveGridRow(), stcBgNum(PriceCol), price))
        return stcClasses::TaxPriceLine(stcBgCur(QntCol), price, stcBgNum(DiscountRateCol), stcBgNum(IncrementRateCol),
                                        rates, IsEInvoice() && RoundTax())
            .Total;
    const Currency preTax = stcBgCur(PreTaxCol);
    return preTax + stcClasses::PercentOf(preTax, rates);
}

void TstcBaseGrid::ShowActiveDiscountedTax(Currency vShare) {
    const Currency preTax = stcBgCur(PreTaxCol);
    std::vector<Currency> rates;
    std::vector<TprmCustomColumn*> amounts;
    for (size_t id = 0; id < FTaxCols[0].size(); ++id) {
        TprmCustomColumn* rate = FTaxCols[0][id];
        // A tax belongs to the line when its rate cell is hit or holds text. One without an amount
        // column still counts, with nullptr in its place, so that rates and amounts keep the same
        // index.
        if (rate == nullptr || (!rate->ActiveIsHit() && rate->AsString().empty())) continue;
        rates.push_back(rate->AsCurrency());
        amounts.push_back(id < FTaxCols[1].size() ? FTaxCols[1][id] : nullptr);
    }
    // The share lowers what is taxed, not the pre-tax cell: 200 with a share of 20 is taxed on
    // 180, so 15 percent makes 27 and the total is 200 + 27 = 227.
    const Currency base = preTax.Abs() - vShare.Abs();
    Currency tax;
    // A line with no rate of its own by tax falls back on the summed rate. If that is 0 too, its
    // tax and total stay as they are.
    if (rates.empty()) {
        const Currency rate = stcBgCur(TaxRateCol);
        if (rate == Currency()) return;
        tax = stcClasses::PercentOf(base, rate);
    } else {
        const std::vector<Currency> parts = stcClasses::TaxParts(base, rates);
        for (size_t t = 0; t < parts.size(); ++t) {
            if (amounts[t] != nullptr) amounts[t]->SetAsCurrency(parts[t]);
            // The line's tax is the sum of the parts, so it agrees with the tax columns to the
            // last decimal.
            tax += parts[t];
        }
    }
    stcBgSetCur(TaxCol, tax);
    stcBgSetCur(TotalCol, preTax + tax);
}

void TstcBaseGrid::ShowActiveUndiscountedTax() {
    // A line with a kept price with taxes has its tax and total rewritten by that call; adding tax
    // to the pre-tax amount again could miss its exact total.
    if (RecalcTaxPriceLine()) return;
    const Currency preTax = stcBgCur(PreTaxCol);
    stcBgSetCur(TotalCol, preTax + DoCalcActiveTaxes(preTax, false));
}

void TstcBaseGrid::SetActiveTaxPrice(double vPrice, Currency vRates) {
    stcBgSetNum(PriceCol, stcClasses::TaxExcludedPrice(vPrice, vRates));
    // The cell is read again after the write above, so the kept text matches what later reads of
    // that cell return.
    stcBgKeepTaxPrice(ActiveGridRow(), vPrice, stcBgNum(PriceCol));
}

double TstcBaseGrid::ActiveTaxPrice() {
    const double cell = stcBgNum(PriceCol);
    double price = 0;
    return stcBgKeptTaxPrice(ActiveGridRow(), cell, price) ? price : cell;
}

bool TstcBaseGrid::RecalcTaxPriceLine() {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr || !kind->TaxPrice() || PriceCol == nullptr || !DoUseTaxes()) return false;
    const Currency rates = stcBgCur(TaxRateCol);
    double price = 0;
    // A line with no rate, or whose price cell has changed since, is left to the ordinary
    // calculation, which adds the taxes instead of taking them out.
    if (rates == Currency() || !stcBgKeptTaxPrice(ActiveGridRow(), stcBgNum(PriceCol), price)) return false;
    const bool roundTax = IsEInvoice() && RoundTax();
    // A quantity of 2 at 115 with 15 percent tax and no discount has a total of 230, of which 30
    // is tax and 200 the pre-tax amount.
    const stcClasses::TStcTaxPriceLine line = stcClasses::TaxPriceLine(
        stcBgCur(QntCol), price, stcBgNum(DiscountRateCol), stcBgNum(IncrementRateCol), rates, roundTax);
    // Each tax's part of what was taken out of the total.
    (void)DoCalcActiveTaxes(line.Total, true, roundTax);
    stcBgSetNum(PriceCol, line.Price);
    // The pair is kept anew against the cell just written. Otherwise a changed cell value would
    // fail the next comparison and the typed price with its taxes would be lost.
    stcBgKeepTaxPrice(ActiveGridRow(), price, stcBgNum(PriceCol));
    stcBgSetNum(PreTotalCol, line.PreTotal.ToDouble());
    stcBgSetNum(DiscountCol, line.Discount.ToDouble());
    stcBgSetNum(IncrementCol, line.Increment.ToDouble());
    stcBgSetNum(PreTaxCol, line.PreTax.ToDouble());
    // Written after DoCalcActiveTaxes, so the line's tax and total are the figures that add up
    // with the pre-tax amount above.
    stcBgSetCur(TaxCol, line.Tax);
    stcBgSetCur(TotalCol, line.Total);
    return true;
}

bool TstcBaseGrid::TypedTaxPriceTotal() {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr || !kind->TaxPrice() || PriceCol == nullptr || !DoUseTaxes()) return false;
    double price = 0;
    if (stcBgCur(TaxRateCol) == Currency() || !stcBgKeptTaxPrice(ActiveGridRow(), stcBgNum(PriceCol), price))
        return false;
    const Currency gross = stcClasses::MoneyProduct(stcBgCur(QntCol), price);
    // A rate needs an amount to be a part of. With a gross of 0 the caller goes the way of the
    // pre-tax amount instead.
    if (gross == Currency()) return false;
    // The rate of the difference as the nearest double of its exact
    // quotient: quantity x price less (plus) that rate's part rounds to the
    // total typed again.
    const Currency typed = stcBgCur(TotalCol);
    // The needed rate has no column to hold it, so the total could not be reached this way; false
    // is answered before any cell is changed.
    if ((typed < gross && DiscountRateCol == nullptr) || (typed > gross && IncrementRateCol == nullptr)) return false;
    const auto rateOf = [gross](Currency vPart) {
        // The part is widened to 128 bits before it is multiplied by 100, so a large raw amount
        // does not overflow.
        return stcClasses::QuotientToDouble(static_cast<__int128>(vPart.Raw()) * 100, gross.Raw());
    };
    // A gross of 230 with 207 typed leaves 23, a discount of 10 percent. The opposite rate is set
    // to 0, and a typed total equal to the gross clears both.
    stcBgSetNum(DiscountRateCol, typed < gross ? rateOf(gross - typed) : 0);
    stcBgSetNum(IncrementRateCol, typed > gross ? rateOf(typed - gross) : 0);
    return true;
}

bool TstcBaseGrid::LoadCostPrice() {
    if (DiffCostCol != nullptr && DiffCostCol->Visible() && !DiffCostCol->Hidden()) return true;
    TstcBaseBillMuniment* kind = GetMunItem();
    return kind != nullptr && kind->DenyPriceUnderCost();
}

double TstcBaseGrid::CostRate() {
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr || kind->CostRate() == Currency()) return 1.0;
    // The rate is a percent: 110 makes the cost count 1.1 times.
    return kind->CostRate().ToDouble() / 100;
}

Currency TstcBaseGrid::DiffCost() {
    TMatData* data = ActiveMatData();
    if (data == nullptr) return Currency();
    // A cost of 0 counts as not loaded yet. It is fetched as of the bill's date, for the warehouse
    // and id in the bill's header, and just when the margin shows or the kind refuses prices under
    // cost.
    if (LoadCostPrice() && data->Cost() == Currency()) {
        if (TstcAgent* agent = StcAgent()) {
            const TBilInfo bill = ParentBilInfo();
            data->LoadCost(*agent, FBilDate, bill.Warehouse, bill.ID);
        }
    }
    // Total less tax is the pre-tax amount, so a shown share of the bill's discount, which lowers
    // both by the same sum, leaves the margin alone. The bill's rate takes it to the base
    // currency, in which the cost is held.
    const double net = (stcBgCur(TotalCol) - stcBgCur(TaxCol)).ToDouble() * GetEqu();
    // The cost is per base unit. With a net of 200, a quantity of 2 in units of 12 at a cost of 5
    // and a cost rate of 1, the cost is 120 and the margin 80.
    const double cost = stcBgCur(QntCol).ToDouble() * stcBgNum(UntSizeCol) * data->Cost().ToDouble() * CostRate();
    return Currency::FromDouble(net - cost);
}

void TstcBaseGrid::InvalidateDrawnColumns() {
    for (TprmCustomColumn* column : {MatExtCostCol, MatCostPriceCol, BtmTotalPriceCol})
        if (column != nullptr) column->Invalidate();
}
