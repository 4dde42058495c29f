// The sales-return and bill-note grids (stcGridsItems.h): the lines of a
// saved sale with the columns a return or a note adds, and the alteration
// JSON they are stored as.

#include "modules/stock/grids/stcGridsItems.h"

#include "modules/stock/agent/stcClassesWriter.h"
#include "modules/stock/grids/stcGridsBaseMath.h"
#include "modules/stock/grids/stcGridsCols.h"
#include "modules/stock/agent/stccross.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The lines these grids show are a sale's: they were taxed with the taxes of
// a sale's direction.
constexpr Integer sgrSaleDirection = -1;

// "لم يتم تحديد اي قيمة"
const char* const sgrNoValue = "\xD9\x84\xD9\x85 \xD9\x8A\xD8\xAA\xD9\x85 \xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF "
                               "\xD8\xA7\xD9\x8A \xD9\x82\xD9\x8A\xD9\x85\xD8\xA9";
// "لم يتم تحديد الارقام التسلسلية"
const char* const sgrNoSerials =
    "\xD9\x84\xD9\x85 \xD9\x8A\xD8\xAA\xD9\x85 \xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF "
    "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB1\xD9\x82\xD8\xA7\xD9\x85 "
    "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xB3\xD9\x84\xD8\xB3\xD9\x84\xD9\x8A\xD8\xA9";

// Gives empty text when the caller passed no parameter object at all, so both DoReadGrid methods
// can hand the result straight to ApplyJson.
std::string sgrParam(const std::shared_ptr<IMiscParams>& vParams, const char* vName) {
    return vParams ? prmClasses::ParamAsString(vParams->ItemOfName(vName)) : std::string();
}


// The frame both grids write: "items", "links" with the referred bill,
// "count" 1; "icount" is added by sgrFinish.
std::unique_ptr<TDON_Object> sgrFrame(Integer vMun, Int64 vBilID, TJSONArray*& vItems) {
    auto data = std::make_unique<TDON_Object>(nullptr);
    // vItems points into the object being returned, so the caller may use it only while it keeps
    // that object alive.
    vItems = TJSONObjectHelper::AddJsonArray(data.get(), "items");
    TJSONObject* link = TJSONArrayHelper::AddJsonObject(TJSONObjectHelper::AddJsonArray(data.get(), "links"));
    TJSONObjectHelper::AddData(link, "ID", vBilID);
    TJSONObjectHelper::AddData(link, "Muniment", vMun);
    TJSONObjectHelper::AddData(data.get(), "count", Integer{1});
    return data;
}

// Has to run after the rows are added, since it counts the array. With five sold lines of which
// two are returned, "icount" is 2 while "count" stays 1.
void sgrFinish(TDON_Object& vData, const TJSONArray& vItems) {
    TJSONObjectHelper::AddData(&vData, "icount", static_cast<Integer>(vItems.Count()));
}

} // namespace

// ============================================================================
// TstcSalesBackGrid
// ============================================================================

TstcSalesBackGrid::TstcSalesBackGrid() {
    SetSolid(true);
}

void TstcSalesBackGrid::DoInitDBInfo() {
    TstcBilItemsGrid::DoInitDBInfo();
    BakRemainQntCol = CreateDBColumn<TprmDBQntColumn>("BilItems", "BtmBackRemain", 80);
    BakQntCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmBakQnt", 80);
    BakTotalCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "BtmBakTotal", 80);
    BakNoteCol = CreateDBColumn<TprmDBStringColumn>("BilItems", "BtmBakNote", 80);
    BakRemainQntCol->SetCaption(prmLangs::_("stocks->msgBtmBackRemain"));
    BakQntCol->SetCaption(prmLangs::_("stocks->msgBtmBakQnt"));
    BakTotalCol->SetCaption(prmLangs::_("stocks->msgBtmBakTotal"));
    BakNoteCol->SetCaption(prmLangs::_("stocks->msgBtmBakNote"));
    // Collected after the four new columns are created, so the remaining quantity and the returned
    // total are locked along with the sale's own columns. Only the returned quantity and its note
    // are left for typing.
    std::vector<TprmCustomColumn*> fixed;
    for (Integer i = 0; i < Columns()->Count(); ++i)
        if (TprmCustomColumn* column = Columns()->Column(i); column != BakQntCol && column != BakNoteCol)
            fixed.push_back(column);
    SetColsReadOnly(fixed, true);
    SetColsReadOnly({BakQntCol, BakNoteCol}, false);
    SetColsAbsolute({BakQntCol, BakTotalCol});
}

// A sold line with no returned quantity counts as empty, which is how DataAsJson and
// LockAndCheckReturnable pass over the lines the customer keeps. The null test covers calls made
// before DoInitDBInfo has created the column.
bool TstcSalesBackGrid::ActiveRowIsEmpty() const {
    return TstcBilItemsGrid::ActiveRowIsEmpty() || BakQntCol == nullptr || BakQntCol->AsCurrency() == Currency();
}

// The quantity of a row is what is being returned, not the sold quantity in QntCol; it is zero
// until the column exists.
Currency TstcSalesBackGrid::RowQnt(Integer vRow) const {
    return BakQntCol != nullptr ? BakQntCol->ReadRowValue<Currency>(vRow) : Currency();
}

Integer TstcSalesBackGrid::TaxColsDirection() {
    return sgrSaleDirection;
}

void TstcSalesBackGrid::DoGatherReadSQL(TSQLGather& vGather, const std::shared_ptr<IMiscParams>& vParams) {
    TstcBilItemsGrid::DoGatherReadSQL(vGather, vParams);
    // DoReadBtmRow reads this field as the line's share of the bill's discount, so the select has
    // to carry it.
    vGather.RegisterField(TSQLName(TSQLText::Trusted("\"BtmBilDiscount\"")));
}

void TstcSalesBackGrid::DoReadBtmRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams,
                                     TkvcSQLCommand& vCommand) {
    TstcBilItemsGrid::DoReadBtmRow(vID, vParams, vCommand);
    const Integer number = kvFields::ReadAsInteger(vCommand.Field("BtmNumber"));
    // The row takes the stored line number, not its position. KeepLineTaxes files the taxes under
    // this number, and ApplyJson and ReadSaleBacks find the row by it, so it must be set before
    // any of them runs.
    Columns()->GetForceRows(ActiveRow())->SetNumber(number);
    KeepLineTaxes();
    // Amounts are kept without their sign, because the shares in PriceActiveReturn are worked out
    // on positive sold quantities and amounts.
    const auto money = [&](const std::string& vName) { return kvFields::ReadAsCurrency(vCommand.Field(vName)).Abs(); };
    // This copy of the sold amounts is what every later pricing starts from. PriceActiveReturn
    // overwrites the discount, increment and tax cells, so the cells cannot serve as the source a
    // second time.
    TSoldLine& sold = FSoldLines[number];
    sold.Qnt = money("BtmQnt");
    sold.Discount = money("BtmDiscount");
    sold.Increment = money("BtmIncrement");
    sold.BilDiscount = money("BtmBilDiscount");
    sold.Tax = money("BtmTax");
    // The amounts follow the order KeepLineTaxes has just stored, so index i means the same tax in
    // sold.Taxes and in FLineTaxes[number]. Tax id 2 is read from the field "Tax2V".
    sold.Taxes.clear();
    for (const TTaxRatePair& tax : FLineTaxes[number])
        sold.Taxes.push_back(money("Tax" + std::to_string(tax.Tax) + "V"));
}

// The maps are emptied before the base read because DoReadBtmRow refills them line by line.
// ApplyJson goes before ReadSaleBacks, which needs this return's own quantities to work out how
// much each line may still give back. FSoldBill is kept for WriteBill and LockAndCheckReturnable.
void TstcSalesBackGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    FLineTaxes.clear();
    FSoldLines.clear();
    FSoldBill = vID;
    TstcBilItemsGrid::DoReadGrid(vID, vParams);
    ApplyJson(sgrParam(vParams, "BaltData"));
    ReadSaleBacks(vID);
}

// Puts a stored return back on the sold lines, reading the layout that DataAsJson writes. Text
// that does not parse to an object, or has no "items", leaves the rows as the sale was read. An
// item whose number matches no row is skipped.
void TstcSalesBackGrid::ApplyJson(const std::string& vText) {
    std::unique_ptr<TJSONObject> data = TJSONObjectHelper::ParseJSONObject(vText, true, false);
    if (!data) return;
    TJSONArray* items = TJSONValueHelper::GetAsJsonArray(data.get(), "items");
    if (items == nullptr) return;
    prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
    for (const TJSONValue* item : *items) {
        if (!ActivateRowNumber(TJSONValueHelper::GetAsInteger(item, "Number"))) continue;
        BakQntCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(item, "Qnt"));
        BakTotalCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(item, "Total"));
        BakNoteCol->SetAsString(TJSONValueHelper::GetAsString(item, "Note"));
        // The row's taxes are the stored return's, not the whole sold line's.
        ClearActiveTaxes();
        Currency sum;
        if (TJSONArray* taxes = TJSONValueHelper::GetAsJsonArray(item, "Taxes"))
            for (const TJSONValue* tax : *taxes) {
                const Integer id = TJSONValueHelper::GetAsInteger(tax, "ID");
                TprmCustomColumn* rate = TaxRateColOf(id);
                // A tax without a column in this grid is dropped, and its amount stays out of the
                // row's sum as well.
                if (rate == nullptr) continue;
                // The hit marks the tax as belonging to this row. ActiveTaxesJson writes only hit
                // taxes, so without the mark the tax would vanish at the next save.
                rate->ActiveHit();
                rate->SetAsCurrency(TJSONValueHelper::GetAsCurrency(tax, "Rate"));
                const Currency amount = TJSONValueHelper::GetAsCurrency(tax, "Tax");
                if (TprmCustomColumn* column = TaxAmountColOf(id)) column->SetAsCurrency(amount);
                sum += amount;
            }
        if (TaxCol != nullptr) TaxCol->SetAsCurrency(sum);
        if (TJSONArray* serials = TJSONValueHelper::GetAsJsonArray(item, "Serials"))
            if (TMatData* context = ActiveMatData()) {
                // The stored serials replace the row's list, even when the stored array is empty.
                // An item without a "Serials" array leaves the list alone.
                context->Serials().Clear();
                for (const TJSONValue* serial : *serials)
                    context->RegisterSerial(serial->GetAsString());
            }
    }
}

// Works in two passes. The first treats every line as not returned at all, since the query brings
// rows only for lines that have returns; the second lowers the lines it finds.
void TstcSalesBackGrid::ReadSaleBacks(Int64 vID) {
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row)) continue;
        const Currency sold = QntCol->AsCurrency();
        BakRemainQntCol->SetAsCurrency(sold);
        if (TMatData* context = ActiveMatData()) context->TagBalance = sold;
    }
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(TSQLText::Trusted("select \"Number\", \"Qnt\" from \"viewBaltmData\" where \"Master\" = ?ID "
                                        "order by \"Number\""),
                      "read the returned quantities of");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    while (command->Fetch()) {
        if (!ActivateRowNumber(kvFields::ReadAsInteger(command->Field("Number")))) continue;
        const Currency remain = QntCol->AsCurrency() - kvFields::ReadAsCurrency(command->Field("Qnt"));
        BakRemainQntCol->SetAsCurrency(remain);
        // TagBalance is the most this return may take of the line. The return's own quantity is
        // part of the returned sum, so it is added back. With 10 sold and 6 returned, 2 of them by
        // this return, 4 remain and TagBalance is 4 + 2 = 6.
        if (TMatData* context = ActiveMatData()) context->TagBalance = remain + BakQntCol->AsCurrency();
    }
}

void TstcSalesBackGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcBilItemsGrid::DoCellChanged(Column, Cell);
    // Only a new returned quantity reprices the row; a change of the note or of any other column
    // ends here.
    if (Column == nullptr || Column != BakQntCol) return;
    TMatData* context = ActiveMatData();
    prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
    Currency qnt = BakQntCol->AsCurrency();
    // With a TagBalance of 6, typing 8 puts 6 back in the cell, and the row is priced for 6. A row
    // without material data has no balance to compare with, so its quantity is taken as typed.
    if (context != nullptr && qnt > context->TagBalance) {
        qnt = context->TagBalance;
        BakQntCol->SetAsCurrency(qnt);
    }
    PriceActiveReturn(qnt);
}

// The customer gets back what he paid for the part he returns: the line's
// price less the returned part of the line's discount and of its share of
// the bill's discount, with the returned part of the line's taxes. Each
// amount of the sold line is returned in proportion to the quantity, and
// this return's part is what the quantities returned after it and before
// it come to, each rounded once to the money's four decimals: however a
// line is returned, in one return or in several, its returns add up to
// exactly what it was sold for, and a whole bill returned to its net.
void TstcSalesBackGrid::PriceActiveReturn(Currency vQnt) {
    const Integer number = Columns()->ActiveNumber();
    const auto found = FSoldLines.find(number);
    // A number with no kept line gives a blank TSoldLine, whose discounts, increment and taxes add
    // nothing to the return.
    const TSoldLine sold = found != FSoldLines.end() ? found->second : TSoldLine();
    // What the other returns of the sale took of the line; this return's
    // part follows theirs.
    const TMatData* context = ActiveMatData();
    // With 10 sold and a TagBalance of 6, the other returns took 4. The lower bound of zero keeps
    // a balance above the sold quantity from giving a negative start.
    const Currency before = context != nullptr ? std::max(Currency(), sold.Qnt - context->TagBalance) : Currency();
    // Takes the difference of two running shares instead of rounding each part by itself. A
    // discount of 10 on 3 pieces returned one at a time has running shares of 3.3333, 6.6667 and
    // 10, so the parts are 3.3333, 3.3334 and 3.3333 and add up to 10. Three parts rounded
    // separately would come to 9.9999.
    const auto part = [&](Currency vAmount) {
        return stcGrids::ProportionalShare(vAmount, before + vQnt, sold.Qnt) -
               stcGrids::ProportionalShare(vAmount, before, sold.Qnt);
    };
    // The discount cell holds the returned part of both discounts, which
    // the return's line and voucher take as the line's discount.
    TBtmBand band;
    band.Qnt = vQnt;
    band.Price = PriceCol != nullptr ? PriceCol->AsDouble() : 0;
    band.Discount = (part(sold.Discount) + part(sold.BilDiscount)).ToDouble();
    band.Increment = part(sold.Increment).ToDouble();
    // Read once the quantity, price, discount and increment are all in the band, since the amount
    // before tax depends on them.
    const Currency preTax = band.PreTax();
    if (DiscountCol != nullptr) DiscountCol->SetAsDouble(band.Discount);
    if (IncrementCol != nullptr) IncrementCol->SetAsDouble(band.Increment);
    if (PreTaxCol != nullptr) PreTaxCol->SetAsDouble(preTax.ToDouble());
    Currency tax;
    if (DoUseTaxes()) {
        const TTaxRatePairs& taxes = FLineTaxes[number];
        if (taxes.empty()) {
            // A line taxed without its taxes' rows: its one tax.
            ClearActiveTaxes();
            tax = part(sold.Tax);
            if (TaxCol != nullptr) TaxCol->SetAsCurrency(tax);
        } else {
            std::vector<Currency> amounts;
            for (size_t i = 0; i < taxes.size(); ++i) {
                // The size test gives zero for a tax that has no sold amount beside it, so the two
                // lists handed to PutActiveTaxes have the same length.
                amounts.push_back(part(i < sold.Taxes.size() ? sold.Taxes[i] : Currency()));
                tax += amounts.back();
            }
            PutActiveTaxes(taxes, amounts);
        }
    } else if (TaxCol != nullptr) {
        // With taxes switched off the tax cell is set to zero, and the returned total below is the
        // amount before tax alone.
        TaxCol->SetAsCurrency(Currency());
    }
    BakTotalCol->SetAsCurrency(preTax + tax);
}

// The sum runs over the whole grid, so one returned line is enough to pass and untouched lines do
// no harm. The serials check comes with a procedure that opens the serials window, where the
// missing numbers can be entered.
void TstcSalesBackGrid::DoInitPostValidators() {
    TstcBilItemsGrid::DoInitPostValidators();
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total += BakQntCol->ReadRowValue<Currency>(row);
    TprmValidateItem::Create(total == Currency(), sgrNoValue, vkError, this);
    TprmValidateItem::CreateWithProc(NeedSerials(), sgrNoSerials, vkError, [this] { (void)ShowSerials(); });
}

void TstcSalesBackGrid::ActiveToBand(TBtmBand& vBand) {
    TstcBilItemsGrid::ActiveToBand(vBand);
    // The base has filled the band from the sold line; the quantity has to become the returned one
    // before the band is used for writing. The note keeps the sold line's text and adds the
    // return's own.
    vBand.Qnt = BakQntCol->AsCurrency();
    vBand.Note = prmStrings::ConcatWS(std::vector<std::string>{vBand.Note, BakNoteCol->AsString()});
}

// Used by both grids when they build their JSON. The position in FTaxCols is the tax id, with
// rates in list 0 and amounts in list 1. Only taxes marked as hit are written, a zero amount
// included, and vSum is the total of exactly those amounts, so an item's "Tax" agrees with its
// "Taxes".
std::unique_ptr<TDON_Array> TstcBilItemsGrid::ActiveTaxesJson(Currency& vSum) {
    auto taxes = std::make_unique<TDON_Array>(nullptr);
    vSum = Currency();
    for (size_t id = 0; id < FTaxCols[0].size(); ++id) {
        TprmCustomColumn* rate = FTaxCols[0][id];
        if (rate == nullptr || !rate->ActiveIsHit()) continue;
        TprmCustomColumn* amount = TaxAmountColOf(static_cast<Integer>(id));
        const Currency value = amount != nullptr ? amount->AsCurrency() : Currency();
        TJSONObject* tax = TJSONArrayHelper::AddJsonObject(taxes.get());
        TJSONObjectHelper::AddData(tax, "ID", static_cast<Integer>(id));
        TJSONObjectHelper::AddData(tax, "Rate", rate->AsCurrency());
        TJSONObjectHelper::AddData(tax, "Tax", value);
        vSum += value;
    }
    return taxes;
}

// Remembers which taxes the active row was sold with, under the row's number. The callers set that
// number first; otherwise the taxes would be filed under the wrong line.
void TstcBilItemsGrid::KeepLineTaxes() {
    TTaxRatePairs taxes;
    for (size_t id = 0; id < FTaxCols[0].size(); ++id)
        if (TprmCustomColumn* rate = FTaxCols[0][id]; rate != nullptr && rate->ActiveIsHit())
            taxes.push_back({static_cast<Integer>(id), rate->AsCurrency()});
    // The class's order decides which tax takes the rounding rest; taxes
    // the class no longer lists follow by id.
    const TMatData* data = ActiveMatData();
    const TMatClassesItem* item =
        data != nullptr && FMatClasses != nullptr ? FMatClasses->GetMatClasses(data->ClassID()) : nullptr;
    if (item != nullptr) {
        const std::vector<Integer>& order = item->TaxOrder();
        const auto rank = [&](const TTaxRatePair& vPair) {
            // A tax the class does not list gets the rank order.size(), behind all listed ones,
            // and the stable sort keeps such taxes in id order. With class order 5, 2 and a line
            // taxed with 2, 3 and 5, the result is 5, 2, 3.
            return static_cast<size_t>(std::find(order.begin(), order.end(), vPair.Tax) - order.begin());
        };
        std::stable_sort(taxes.begin(), taxes.end(),
                         [&](const TTaxRatePair& a, const TTaxRatePair& b) { return rank(a) < rank(b); });
    }
    FLineTaxes[Columns()->ActiveNumber()] = std::move(taxes);
}

// Takes both the hit and the text away, so the row no longer counts as carrying the tax. The two
// lists are read with the same index and therefore have to be equally long.
void TstcBilItemsGrid::ClearActiveTaxes() {
    for (size_t id = 0; id < FTaxCols[0].size(); ++id) {
        if (TprmCustomColumn* rate = FTaxCols[0][id]) {
            rate->ActiveHitReset();
            rate->SetAsString({});
        }
        if (TprmCustomColumn* amount = FTaxCols[1][id]) amount->SetAsString({});
    }
}

// Splits the active row's tax over its kept taxes and returns the whole tax. With vIsTotal the
// amount already contains the tax: 115 at 15% gives a net of 115 * 100 / 115 = 100 and a tax of
// 15. Without it the amount is the net, and 100 gives the same 15. A row with no kept taxes has a
// rate sum of 0 and so returns 0.
Currency TstcBilItemsGrid::ApplyLineTaxes(Currency vAmount, bool vIsTotal) {
    const auto found = FLineTaxes.find(Columns()->ActiveNumber());
    const TTaxRatePairs none;
    const TTaxRatePairs& taxes = found != FLineTaxes.end() ? found->second : none;
    const Currency rates = TTaxRatePairsHelper::SumRates(taxes);
    const Currency hundred(100);
    const Currency net = vIsTotal ? stcGrids::ProportionalShare(vAmount, hundred, hundred + rates) : vAmount;
    const Currency total = vIsTotal ? vAmount - net : stcGrids::ProportionalShare(vAmount, rates, hundred);
    Currency rest = total;
    std::vector<Currency> amounts;
    for (size_t i = 0; i < taxes.size(); ++i) {
        // The last tax takes what is left, so the parts add up to the total. For 100 with tax at
        // 5% and 10%, the net is 86.9565 and the tax 13.0435; the first tax gets 4.3478 and the
        // last 8.6957.
        amounts.push_back(i + 1 == taxes.size() ? rest : stcGrids::ProportionalShare(net, taxes[i].Rate, hundred));
        rest -= amounts.back();
    }
    PutActiveTaxes(taxes, amounts);
    return total;
}

void TstcBilItemsGrid::PutActiveTaxes(const TTaxRatePairs& vTaxes, const std::vector<Currency>& vAmounts) {
    // Clearing first removes taxes the row showed before that are not in vTaxes.
    ClearActiveTaxes();
    for (size_t i = 0; i < vTaxes.size() && i < vAmounts.size(); ++i) {
        if (TprmCustomColumn* rate = TaxRateColOf(vTaxes[i].Tax)) {
            rate->ActiveHit();
            rate->SetAsCurrency(vTaxes[i].Rate);
        }
        if (TprmCustomColumn* amount = TaxAmountColOf(vTaxes[i].Tax)) amount->SetAsCurrency(vAmounts[i]);
    }
    // Both totals are taken from the columns after the loop has filled them, so they describe what
    // the row shows; a tax without a column is not in them.
    if (TaxRateCol != nullptr) TaxRateCol->SetAsCurrency(TTaxColsHelper(FTaxCols[0]).Value());
    if (TaxCol != nullptr) TaxCol->SetAsCurrency(TTaxColsHelper(FTaxCols[1]).Value());
}

// Builds the text that ApplyJson reads back. The accessors used here work on the active row, so
// each row is activated before it is tested and read.
std::unique_ptr<TDON_Object> TstcSalesBackGrid::DataAsJson(Integer vMun, Int64 vBilID) {
    TJSONArray* items = nullptr;
    std::unique_ptr<TDON_Object> data = sgrFrame(vMun, vBilID, items);
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        TJSONObject* item = TJSONArrayHelper::AddJsonObject(items);
        TJSONObjectHelper::AddData(item, "ID", vBilID);
        TJSONObjectHelper::AddData(item, "Muniment", vMun);
        TJSONObjectHelper::AddData(item, "Number", Columns()->ActiveNumber(), true);
        TJSONObjectHelper::AddData(item, "Qnt", BakQntCol->AsCurrency());
        TJSONObjectHelper::AddData(item, "Total", BakTotalCol->AsCurrency());
        Currency sum;
        // Has to run before "Tax" is added, because this call fills sum.
        std::unique_ptr<TDON_Array> taxes = ActiveTaxesJson(sum);
        TJSONObjectHelper::AddData(item, "Tax", sum);
        TJSONObjectHelper::AddData(item, "Note", BakNoteCol->AsString());
        TJSONObjectHelper::AddJson(item, "Taxes", std::move(taxes));
        TJSONArray* serials = TJSONObjectHelper::AddJsonArray(item, "Serials");
        if (const TMatData* context = ActiveMatData())
            for (const TMatSerialNumber* serial : context->Serials())
                serials->Add(serial->Serial);
        const TMatData* context = ActiveMatData();
        // ApplyJson restores none of the next four values; it finds the line by its number and
        // takes unit and material from the sale itself.
        TJSONObjectHelper::AddData(item, "Unity", UnityCol != nullptr ? UnityCol->AsData() : 0, true);
        TJSONObjectHelper::AddData(item, "Element", BtmElementCol->AsData(), true);
        item->Add("UntName", UnityCol != nullptr ? UnityCol->AsString() : std::string());
        item->Add("ElmName", context != nullptr ? context->Info.Name : std::string());
    }
    sgrFinish(*data, *items);
    return data;
}

std::string TstcSalesBackGrid::DataAsJsonStr(Integer vMun, Int64 vBilID) {
    // The temporary object lives until the end of this statement, which keeps the pointer valid
    // while the text is made.
    return pmpClasses::JsonText(DataAsJson(vMun, vBilID).get());
}

Int64 TstcSalesBackGrid::WriteBill(Int64 vID, Int64 /*vRefID*/, const std::shared_ptr<IMiscParams>& vParams) {
    // The three tests stand before the first write, so a grid that is not ready raises with
    // nothing stored. FSoldBill is set by DoReadGrid, so the sale must have been read into this
    // grid first.
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw Exception("Cannot write the return of \"" + Name() + "\": the grid has no transaction");
    if (MatClasses() == nullptr)
        throw Exception("Cannot write the return of \"" + Name() + "\": the grid is not bound");
    if (FSoldBill == 0)
        throw Exception("Cannot write the return of \"" + Name() + "\": the grid has read no sold bill");
    const TBilInfo info = vParams ? ParentBilInfo(*vParams) : ParentBilInfo();
    std::unique_ptr<TBilWriter> writer = BuildWriter(vID, info);
    // The reference is the bill the grid was read from; the vRefID passed in is ignored.
    writer->SetRefID(FSoldBill);
    const Int64 result = writer->Write(*transaction);
    // The voucher needs the id that Write returns, so it can only follow it, and both run on the
    // same transaction.
    writer->WriteVoucher(*transaction, result, *MatClasses(), AccExpenses);
    return result;
}

// Raises when a row returns more than the sale still has left, counted afresh from the database
// and not from the grid's TagBalance. The row locks last until the transaction ends, so the check
// protects a write only when both share one transaction. Locking in line order makes two returns
// of the same bill wait for each other instead of blocking crosswise.
void TstcSalesBackGrid::LockAndCheckReturnable(Int64 vOwnAlter) {
    if (FSoldBill == 0) return;
    std::map<Integer, Currency> left;
    std::unique_ptr<TkvcSQLCommand> sold = CreateCommand(
        TSQLText::Trusted("select \"BtmNumber\", abs(\"BtmQnt\") as \"Qnt\" from \"BilItems\" where \"BtmMaster\" = "
                          "?ID order by \"BtmNumber\" for update"),
        "lock the sold lines of");
    kvFields::WriteAsInt64(sold->Param("ID"), FSoldBill);
    while (sold->Fetch())
        left[kvFields::ReadAsInteger(sold->Field("BtmNumber"))] += kvFields::ReadAsCurrency(sold->Field("Qnt"));
    // Read after the lock: a return of this bill committed meanwhile counts.
    std::unique_ptr<TkvcSQLCommand> returned = CreateCommand(
        TSQLText::Trusted("select i.\"BaltmNumber\", sum(abs(i.\"BaltmQnt\")) as \"Qnt\" from \"viewBaltItems\" i left "
                          "join \"Muniments\" m on m.\"MunID\" = i.\"BaltMuniment\" where i.\"BaltmRefID\" = ?ID and "
                          "i.\"BaltID\" <> ?Own and coalesce(m.\"MunGuid\", '') not in ('BilNote', 'SaleDebitNote', "
                          "'SaleCreditNote', 'SaleDiscountNote') group by i.\"BaltmNumber\""),
        "read the returned quantities of");
    // The query leaves out the return being saved, whose old quantities are about to be replaced,
    // and the four kinds of notes, which do not use up returnable quantity. The coalesce matters:
    // a null guid compared with "not in" gives null, and the row would drop out of the sum.
    kvFields::WriteAsInt64(returned->Param("ID"), FSoldBill);
    kvFields::WriteAsInt64(returned->Param("Own"), vOwnAlter);
    while (returned->Fetch())
        left[kvFields::ReadAsInteger(returned->Field("BaltmNumber"))] -= kvFields::ReadAsCurrency(returned->Field("Qnt"));
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        const auto found = left.find(Columns()->ActiveNumber());
        // With 10 sold and 7 returned elsewhere, 3 are allowed: a row with 3 passes and one with 4
        // raises. A line number missing from the sale is allowed 0, so any positive quantity on it
        // raises.
        const Currency allowed = found != left.end() ? found->second : Currency();
        if (BakQntCol->AsCurrency() <= allowed) continue;
        const TMatData* data = ActiveMatData();
        throw EprmException(prmLangs::_("stocks->msgReturnAboveSold") + ": " +
                            (data != nullptr ? data->Info.Name : std::to_string(Columns()->ActiveNumber())));
    }
}

// ============================================================================
// TstcBilNotesGrid
// ============================================================================

TstcBilNotesGrid::TstcBilNotesGrid() {
    SetSolid(true);
}

void TstcBilNotesGrid::DoInitDBInfo() {
    TstcBilItemsGrid::DoInitDBInfo();
    ntTaxCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "ntTax", 80);
    ntTotalCol = CreateDBColumn<TprmDBCurrencyColumn>("BilItems", "ntTotal", 80);
    ntNoteCol = CreateDBColumn<TprmDBStringColumn>("BilItems", "ntNote", 80);
    ntTaxCol->SetCaption(prmLangs::_("stocks->msgntTax"));
    ntTotalCol->SetCaption(prmLangs::_("stocks->msgntTotal"));
    ntNoteCol->SetCaption(prmLangs::_("stocks->msgntNote"));
    // The loop runs after the note columns exist, so ntTaxCol is locked too: its value is worked
    // out from the typed total in DoCellChanged.
    std::vector<TprmCustomColumn*> fixed;
    for (Integer i = 0; i < Columns()->Count(); ++i)
        if (TprmCustomColumn* column = Columns()->Column(i); column != ntTotalCol && column != ntNoteCol)
            fixed.push_back(column);
    SetColsReadOnly(fixed, true);
    SetColsReadOnly({ntTotalCol, ntNoteCol}, false);
    SetColsAbsolute({ntTaxCol, ntTotalCol});
}

// A line without a note amount counts as empty and stays out of the JSON.
bool TstcBilNotesGrid::ActiveRowIsEmpty() const {
    return TstcBilItemsGrid::ActiveRowIsEmpty() || ntTotalCol == nullptr || ntTotalCol->AsCurrency() == Currency();
}

// Kinds 19 and 20 fix the direction at 1 and -1; any other kind, or none, keeps the base's answer.
Integer TstcBilNotesGrid::BtmDirection() {
    if (const TstcBaseBillMuniment* kind = GetMunItem()) {
        if (kind->Kind() == 19) return 1;
        if (kind->Kind() == 20) return -1;
    }
    return TstcBilItemsGrid::BtmDirection();
}

// Does not follow BtmDirection: a note of kind 19 has direction 1, yet its tax columns remain
// those of the sale being shown.
Integer TstcBilNotesGrid::TaxColsDirection() {
    return sgrSaleDirection;
}

void TstcBilNotesGrid::DoReadBtmRow(Int64 vID, const std::shared_ptr<IMiscParams>& vParams, TkvcSQLCommand& vCommand) {
    TstcBilItemsGrid::DoReadBtmRow(vID, vParams, vCommand);
    Columns()->GetForceRows(ActiveRow())->SetNumber(kvFields::ReadAsInteger(vCommand.Field("BtmNumber")));
    // Needs the row number set just above. The kept rates stay available to ApplyLineTaxes after
    // ApplyJson has zeroed the cells.
    KeepLineTaxes();
}

void TstcBilNotesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    FLineTaxes.clear();
    TstcBilItemsGrid::DoReadGrid(vID, vParams);
    ApplyJson(sgrParam(vParams, "BaltData"));
}

void TstcBilNotesGrid::ApplyJson(const std::string& vText) {
    std::unique_ptr<TJSONObject> data = TJSONObjectHelper::ParseJSONObject(vText, true, false);
    if (!data) return;
    prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
    // The rows still show the taxes of the whole sold lines. They are zeroed before the items are
    // looked at, so lines the note does not mention show no tax, even when the text has no
    // "items".
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row)) continue;
        for (const std::vector<TprmCustomColumn*>& columns : FTaxCols)
            for (TprmCustomColumn* column : columns)
                if (column != nullptr) column->SetAsCurrency(Currency());
    }
    TJSONArray* items = TJSONValueHelper::GetAsJsonArray(data.get(), "items");
    if (items == nullptr) return;
    for (const TJSONValue* item : *items) {
        if (!ActivateRowNumber(TJSONValueHelper::GetAsInteger(item, "Number"))) continue;
        ntTotalCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(item, "Total"));
        ntTaxCol->SetAsCurrency(TJSONValueHelper::GetAsCurrency(item, "Tax"));
        ntNoteCol->SetAsString(TJSONValueHelper::GetAsString(item, "Note"));
        if (TJSONArray* taxes = TJSONValueHelper::GetAsJsonArray(item, "Taxes"))
            for (const TJSONValue* tax : *taxes) {
                const Integer id = TJSONValueHelper::GetAsInteger(tax, "ID");
                TprmCustomColumn* rate = TaxRateColOf(id);
                // A stored tax with no column here is skipped, but ntTaxCol above keeps the stored
                // sum, which includes it.
                if (rate == nullptr) continue;
                rate->SetAsCurrency(TJSONValueHelper::GetAsCurrency(tax, "Rate"));
                if (TprmCustomColumn* column = TaxAmountColOf(id))
                    column->SetAsCurrency(TJSONValueHelper::GetAsCurrency(tax, "Tax"));
            }
    }
}

void TstcBilNotesGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TstcBilItemsGrid::DoCellChanged(Column, Cell);
    if (Column == nullptr || Column != ntTotalCol) return;
    prmGrids::TUpdateScope<TstcBaseGrid> update(*this);
    const TstcBaseBillMuniment* kind = GetMunItem();
    Currency amount = ntTotalCol->AsCurrency();
    // Only a "SaleCreditNote" is held to the line's total: on a line of 115, typing 120 becomes
    // 115. Other kinds keep the amount as typed.
    if (kind != nullptr && kind->Guid() == "SaleCreditNote" && TotalCol != nullptr && amount > TotalCol->AsCurrency()) {
        amount = TotalCol->AsCurrency();
        ntTotalCol->SetAsCurrency(amount);
    }
    // The typed amount includes tax, hence the true: 115 on a line taxed at 15% puts 15 in
    // ntTaxCol. The capped amount is used, so the tax fits what the cell now shows.
    ntTaxCol->SetAsCurrency(DoUseTaxes() ? ApplyLineTaxes(amount, true) : Currency());
}

// One line with an amount is enough to pass, as the sum covers all rows.
void TstcBilNotesGrid::DoInitPostValidators() {
    TstcBilItemsGrid::DoInitPostValidators();
    Currency total;
    for (Integer row = 0; row < RowCount(); ++row)
        total += ntTotalCol->ReadRowValue<Currency>(row);
    TprmValidateItem::Create(total == Currency(), sgrNoValue, vkError, this);
}

std::unique_ptr<TDON_Object> TstcBilNotesGrid::DataAsJson(Integer vMun, Int64 vBilID) {
    TJSONArray* items = nullptr;
    std::unique_ptr<TDON_Object> data = sgrFrame(vMun, vBilID, items);
    for (Integer row = 0; row < RowCount(); ++row) {
        if (!ActivateRow(row) || ActiveRowIsEmpty()) continue;
        TJSONObject* item = TJSONArrayHelper::AddJsonObject(items);
        TJSONObjectHelper::AddData(item, "ID", vBilID);
        TJSONObjectHelper::AddData(item, "Muniment", vMun);
        TJSONObjectHelper::AddData(item, "Number", Columns()->ActiveNumber(), true);
        // This is the sold line's full quantity, since a note changes money and has no quantity of
        // its own; the return grid writes the returned quantity under the same name.
        TJSONObjectHelper::AddData(item, "Qnt", QntCol->AsCurrency());
        TJSONObjectHelper::AddData(item, "Total", ntTotalCol->AsCurrency());
        Currency sum;
        // Fills sum for the "Tax" value below; the array itself is handed over at the end of the
        // item.
        std::unique_ptr<TDON_Array> taxes = ActiveTaxesJson(sum);
        TJSONObjectHelper::AddData(item, "Tax", sum);
        TJSONObjectHelper::AddData(item, "Note", ntNoteCol->AsString());
        const TMatData* context = ActiveMatData();
        TJSONObjectHelper::AddData(item, "Unity", UnityCol != nullptr ? UnityCol->AsData() : 0, true);
        TJSONObjectHelper::AddData(item, "Element", BtmElementCol->AsData(), true);
        item->Add("UntName", UnityCol != nullptr ? UnityCol->AsString() : std::string());
        item->Add("ElmName", context != nullptr ? context->Info.Name : std::string());
        TJSONObjectHelper::AddJson(item, "Taxes", std::move(taxes));
    }
    sgrFinish(*data, *items);
    return data;
}

std::string TstcBilNotesGrid::DataAsJsonStr(Integer vMun, Int64 vBilID) {
    return pmpClasses::JsonText(DataAsJson(vMun, vBilID).get());
}
