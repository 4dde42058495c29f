// The bill-lines grid: the checks registered before a bill is saved, the
// serial-number test behind the first of them, and the writing of a line
// with its descriptor values, taxes and serials through the bill writer.

#include "modules/stock/grids/stcGridsBase.h"
#include "modules/stock/grids/stcGridsBaseMath.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmTypedColumns.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlRtti.h"
#include "platform/rtl/rtlUnicode.h"

#include <string>
#include <unordered_set>

namespace {

std::string gbcText(const char* vID) {
    return prmLangs::_(vID);
}

// To two decimals, halves away from zero, as the e-invoice tax rounding does.
Currency gbcRound2(Currency vValue) {
    // The arithmetic shows Raw() counting in units a hundred times smaller than the second
    // decimal. Adding or taking off 50 before the truncating division sends a half away from zero:
    // 12350 becomes 12400, 12349 becomes 12300 and -12350 becomes -12400.
    const int64_t raw = vValue.Raw();
    const int64_t half = raw < 0 ? -50 : 50;
    return Currency::FromRaw((raw + half) / 100 * 100);
}

} // namespace

// ---------------------------------------------------------------- serials

bool TstcBaseGrid::NeedSerials() {
    // True at the first line whose serial count differs from the units its quantity calls for.
    // That line is then left active, so calling this moves the grid's active row. Kinds that keep
    // no serials are never tested.
    TstcBaseBillMuniment* kind = GetMunItem();
    if (kind == nullptr || !kind->IsSerials()) return false;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (RowMatData(row) == nullptr) continue;
        SetActiveRow(row);
        const TMatData* data = ActiveMatData();
        const Integer units = stcGrids::SerialUnits(ActiveQnt());
        // A line whose quantity gives no units is passed over, even if serials are attached to it.
        // With three units and two serials the test answers true; with three of each it goes on to
        // the next line.
        if (data->IsSerial() && units != 0 && units != static_cast<Integer>(data->Serials().Count())) return true;
    }
    return false;
}

TstcBaseGrid::TEditBilSerials& TstcBaseGrid::EditBilSerialsDialog() {
    // One dialog hook is shared by all grids. It is built on the first call, so it can be assigned
    // from any start-up code without depending on the order in which globals are initialised.
    static TEditBilSerials dialog;
    return dialog;
}

bool TstcBaseGrid::ShowSerials() {
    // False means either that no dialog was assigned, which is logged, or whatever the dialog
    // itself answers.
    const TEditBilSerials& dialog = EditBilSerialsDialog();
    if (!dialog) {
        prmClasses::LogWriteln("The bill serials dialog is not available");
        return false;
    }
    return dialog(*this, false);
}

// ---------------------------------------------------------------- save checks

void TstcBaseGrid::DoInitPostValidators() {
    TvqaDscDBGrid::DoInitPostValidators();
    // NeedSerials() is evaluated here, while the checks are being registered; the lambda merely
    // offers the dialog for the failing case. In these calls a true condition means the check has
    // failed.
    TprmValidateItem::CreateWithProc(NeedSerials(), "لم يتم تحديد الارقام التسلسلية", vkError,
                                     [this] { (void)ShowSerials(); });
    TvqeSession* session = vqeSession();
    // How severe the discount and cost checks are depends on the user; without a session they fall
    // back to a full error.
    const TprmValidateKind userKind = session != nullptr ? session->GetUserValidateKind() : vkError;
    TstcBaseBillMuniment* kind = GetMunItem();
    const bool isSale = kind != nullptr && kind->Kind() == 11;
    const TstcAgent* agent = StcAgent();
    std::unordered_set<std::string> keys;
    std::string noPrice;
    bool any = false;
    // On an e-invoiced kind that rounds the tax, the line's discount holds the
    // rounding too, which is no discount given: the active line is within
    // vAllowed (a fraction) when the line at the largest discount allowed
    // rounds to the same tax or to less, the rounding alone taking it to what
    // it holds.
    const bool rounding = IsEInvoice() && RoundTax();
    const auto discountWithinLimitBeforeRounding = [&](Currency vPreTotal, double vAllowed) {
        // The limit is tested through the tax, since the held discount can't be split into its
        // parts. With 10.03 before tax, 5% allowed and a 15% rate, the lowest base is 9.5285 and
        // its tax rounds to 1.43. A line holding 1.43 of tax passes, though its discount of 0.51
        // is 5.08%.
        const double rate = TaxRateCol != nullptr ? TaxRateCol->AsCurrency().ToDouble() : 0;
        if (!rounding || TaxCol == nullptr || rate <= 0 || vPreTotal <= Currency()) return false;
        const double lowest = vPreTotal.ToDouble() * (1 - vAllowed);
        return gbcRound2(Currency::FromDouble(lowest * rate / 100)) <= TaxCol->AsCurrency();
    };
    for (Integer row = 0; row < RowCount(); ++row) {
        // Rows that cannot be activated are skipped and don't count as content, so a grid holding
        // only such rows is treated as empty at the end.
        if (!ActivateRow(row)) continue;
        any = true;
        const Integer n = row + 1;
        TMatData* data = ActiveMatData();
        // The column wins over the material context, and zero stands for missing in both, so a
        // line with neither fails the unit and size checks below.
        const Integer unit = UnityCol != nullptr ? UnityCol->AsData() : data != nullptr ? data->UntID() : 0;
        const double size = UntSizeCol != nullptr ? UntSizeCol->AsDouble() : data != nullptr ? data->UntSize() : 0;
        TprmValidateItem::Create(!DoGetAllowEmptyQnt() && ActiveQnt() == Currency(), "%s: %d{$t-}",
                                 {gbcText("stocks->msgEmptyQnt"), n}, vkError, this);
        TprmValidateItem::Create(unit == 0, "%s: %d{$t-}", {gbcText("stocks->msgEmptyUnity"), n}, vkError, this);
        TprmValidateItem::Create(size == 0, "%s: %d{$t-}", {gbcText("stocks->msgEmptySize"), n}, vkError, this);
        if (TotalCol != nullptr) {
            const Currency preTotal = PreTotalCol != nullptr ? PreTotalCol->AsCurrency() : Currency();
            const Currency discount = DiscountCol != nullptr ? DiscountCol->AsCurrency() : Currency();
            TprmValidateItem::Create(preTotal < discount, "تجاوز نسبة الحسم", vkError);
            // The value -1 says that no limit could be looked up; the allowed >= 0 test below then
            // switches the rate check off.
            const double allowed = data != nullptr && agent != nullptr ? data->UserDiscountRate(*agent) : -1;
            // The order of these conditions matters: the amount is tested against zero before it
            // divides the discount. A discount of 12 on 100 gives 0.12, which exceeds an allowed
            // 0.10 unless the rounding test excuses it.
            TprmValidateItem::Create(DoCheckDiscountRate() && data != nullptr && isSale && allowed >= 0 &&
                                         preTotal != Currency() &&
                                         discount.ToDouble() / preTotal.ToDouble() > allowed &&
                                         !discountWithinLimitBeforeRounding(preTotal, allowed),
                                     "تجاوز نسبة الحسم", userKind);
            TprmValidateItem::Create(kind != nullptr && kind->DenyPriceUnderCost() && data != nullptr &&
                                         DiffCost() < Currency(),
                                     "%s: %d{$t-}", {gbcText("stocks->msgUnderCost"), n}, userKind);
            // Line numbers are gathered into one text, so that lines without a price raise a
            // single warning after the loop.
            if (!FIgnoreEmptyPrices && PriceCol != nullptr && PriceCol->AsDouble() == 0)
                stcGrids::AppendLineNumber(noPrice, n);
        }
        // The position of a column in DscCols() is its descriptor's id, so gaps are skipped and
        // never closed up. RegisterBand relies on the same numbering.
        for (size_t id = 0; id < DscCols().size(); ++id) {
            TprmCustomColumn* column = DscCols()[id];
            if (column == nullptr) continue;
            const TvqeDscItem* descriptor = DscList().Find(static_cast<Integer>(id));
            if (descriptor == nullptr) continue;
            const std::string text = column->AsString();
            TprmValidateItem::Create(descriptor->DscNotEmpty && text.empty(), "%s [%d]: %s{$t-}",
                                     {column->Title(), n, gbcText("archives->msgErrorEmpty")}, vkError);
            // A non-zero size demands that exact length, not a maximum. It is counted in UTF-16
            // units instead of bytes, so an Arabic letter counts as one.
            TprmValidateItem::Create(descriptor->DscSize != 0 &&
                                         static_cast<Integer>(rtl::Utf16Length(text)) != descriptor->DscSize,
                                     "%s [%d]: %s{$t-}", {column->Title(), n, gbcText("archives->msgErrorSizeNotMatch")},
                                     vkError);
        }
        // Everything after this point dereferences the material context, so a line without one
        // gets its warning and ends here.
        if (data == nullptr) {
            TprmValidateItem::Create(true, "%s [%d]{$t-}", {gbcText("stocks->msgEmptyMat"), n}, vkWarning);
            continue;
        }
        const Integer category = CategoryCol != nullptr ? CategoryCol->AsData() : data->CatID();
        const Integer variety = VarietyCol != nullptr ? VarietyCol->AsData() : data->VarID();
        // The insert fails when an earlier line already holds the same material, category and
        // variety. For three equal lines the second and third are reported, and the first is not.
        const bool duplicate = !keys.insert(stcGrids::DuplicateKey(data->ID(), category, variety)).second;
        TprmValidateItem::Create(duplicate, "%s %s: %d{$t-}", {gbcText("stocks->msgDuplicateMat"), data->Name(), n},
                                 vkWarning);
        const Integer batch = BatchCol != nullptr ? BatchCol->AsData() : data->BatID();
        // A batch is demanded only when the bill kind and the material both work with batches.
        TprmValidateItem::Create(kind != nullptr && kind->IsBatches() && data->IsBatch() && batch == 0,
                                 "%s %s [%d]{$t-}", {gbcText("stocks->msgMissingBatch"), data->Name(), n}, vkError);
    }
    TprmValidateItem::Create(!noPrice.empty(), "%s: [ %s ]{$t-}", {gbcText("stocks->msgNoPrice"), noPrice},
                             vkWarning);
    // The right is the form's seed's where it has one, else the user's own:
    // a grid without a form does not let an empty bill through unchecked.
    bool allowEmpty = false;
    if (session != nullptr) {
        TprmForm* form = ParentForm();
        TSeedItem* seed = form != nullptr ? form->GetSeedItem() : nullptr;
        allowEmpty = seed != nullptr ? session->IsAllow(seed, "SaveEmpty") : session->IsAllow("SaveEmpty");
    }
    TprmValidateItem::Create(!allowEmpty && !any, "msgEmptyGrid", vkError);
}

// ---------------------------------------------------------------- line writing

TBtmBand& TstcBaseGrid::ActiveBand(TBtmBand& vBand) {
    // The caller owns the band and may reuse it from line to line; clearing it first keeps the
    // previous line's values out. The returned reference is that same band.
    vBand.Clear();
    ActiveToBand(vBand);
    // A taxed line keeps its taxes' own rates: Fixup would otherwise work a
    // missing rate back from the rounded tax and pre-tax amount.
    if (vBand.TaxRate == 0 && vBand.Tax != Currency()) vBand.TaxRate = ActiveSumTaxRates().ToDouble();
    (void)vBand.Fixup(BtmDirection());
    return vBand;
}

Integer TstcBaseGrid::MatAccMovement(const TMatData& vData) {
    // The account of the material's class for this kind of bill comes first, then the kind's own
    // material account. Zero means not set at each step, and is the result when there is no bill
    // kind.
    TstcBaseBillMuniment* kind = GetMunItem();
    Integer account = 0;
    if (kind != nullptr && FMatClasses != nullptr)
        if (const TMatClassesItem* item = FMatClasses->GetMatClasses(vData.ClassID())) {
            const TMatClassesRec& rec = item->MatClass();
            const std::string guid = kind->Guid();
            if (guid == "BuyBill")
                account = rec.AccBuy;
            else if (guid == "RetBuyBill")
                account = rec.AccRejectBuy;
            else if (guid == "SaleBill")
                account = rec.AccSale;
            else if (guid == "RetSaleBill")
                account = rec.AccRejectSale;
        }
    if (account == 0 && kind != nullptr) account = kind->AccMaterial();
    return account;
}

Integer TstcBaseGrid::MatAccTax(const TMatData& vData) {
    // The first non-zero account wins: the material's class, then the material itself, then the
    // bill kind. Zero comes back if none of them has one.
    if (FMatClasses != nullptr)
        if (const TMatClassesItem* item = FMatClasses->GetMatClasses(vData.ClassID());
            item != nullptr && item->MatClass().AccTax != 0)
            return item->MatClass().AccTax;
    if (vData.AccTax() != 0) return vData.AccTax();
    TstcBaseBillMuniment* kind = GetMunItem();
    return kind != nullptr ? kind->AccTax() : 0;
}

void TstcBaseGrid::RegisterBand(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& /*vInfo*/) {
    // The columns and the material context are read at the active row, so the row that vBand was
    // filled from must still be active. The band's number ties the descriptors, taxes and serials
    // registered below to their line.
    vWriter.RegisterBand(vBand);
    const Integer number = vBand.Number;
    for (size_t id = 0; id < DscCols().size(); ++id) {
        TprmCustomColumn* column = DscCols()[id];
        if (column == nullptr || column->AsString().empty()) continue;
        const auto descriptor = static_cast<Integer>(id);
        TValue value;
        switch (DscTypeOf(descriptor)) {
        // Dates keep their date type beside the float value, so they don't pass for plain numbers.
        case vqaGrids::DscTypeDate:
            value = TValue::FromFloat(rtl::DateTypeInfo(), column->AsDateTime().Value);
            break;
        // For these two types the stored value is the cell's data number, not the text it
        // displays.
        case vqaGrids::DscTypeList:
        case vqaGrids::DscTypeElement:
            value = TValue::From(column->AsData());
            break;
        // A typed column can hand over its data as a string; a column of another class has only
        // its displayed text to give.
        case vqaGrids::DscTypeMulti:
            if (const auto* typed = dynamic_cast<const TprmTypedColumn*>(column))
                value = TValue::From(typed->AsDataString());
            else
                value = TValue::From(column->AsString());
            break;
        default:
            value = TValue::From(column->AsString());
            break;
        }
        vWriter.DscBuffer().RegisterDescriptor(number, descriptor, value);
    }
    // Only the amounts change sign with the direction, never the rates: a 15% tax of 7.50 is
    // registered as 15 and -7.50 when the direction is -1.
    const bool negate = BtmDirection() == -1;
    for (size_t id = 0; id < FTaxCols[0].size(); ++id) {
        TprmCustomColumn* rate = FTaxCols[0][id];
        if (rate == nullptr || (!rate->ActiveIsHit() && rate->AsString().empty())) continue;
        // Rates and amounts are two parallel lists paired by index. The amounts list may be
        // shorter, and a rate without its partner is registered with a zero amount.
        TprmCustomColumn* amount = id < FTaxCols[1].size() ? FTaxCols[1][id] : nullptr;
        const Currency tax = amount != nullptr ? amount->AsCurrency() : Currency();
        vWriter.TaxBuffer().RegisterTax(number, static_cast<Integer>(id), rate->AsCurrency(), negate ? -tax : tax);
    }
    if (const TMatData* data = ActiveMatData())
        for (Int64 i = 0; i < data->Serials().Count(); ++i)
            vWriter.SerBuffer().RegisterSerial(number, data->Serials().Items(i)->Serial, 0);
}
