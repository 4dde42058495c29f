/*
 * Works out the money of a bill line and keeps the lines of one bill with totals that are computed
 * on demand. Amounts stay in exact decimals through quantity, price, discount, increment and tax,
 * and are rounded to money once at the end. TBtmBand::Fixup gives a line its signs and its debit
 * or credit side, and the list later adds up the signed CurTotal of its lines. Add, DeleteIndex
 * and Clear drop FBalancesUpdated, and the next total read recomputes; a change made through a
 * pointer from GetItems needs BalancesChanged first.
 */
#include "modules/stock/agent/stcClassesLines.h"

#include "modules/stock/agent/stcClassesMoney.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <unordered_set>

namespace {

// Qnt x vSize in base units, rounded to money.
Currency StcLinesBaseQuantity(Currency vQnt, double vSize) {
    return stcClasses::MoneyProduct(vQnt, vSize);
}

// Qnt x vPrice - vDiscount + vIncrement, exactly.
stcClasses::TStcDecimal StcLinesPreTax(Currency vQnt, double vPrice, double vDiscount, double vIncrement) {
    using namespace stcClasses;
    // The signs set by Fixup carry through: Qnt 2, price 10, discount 3 and increment 1 give 20 -
    // 3 + 1 = 18, and with the three amounts negated, -20 + 3 - 1 = -18.
    return DecimalSum(DecimalSum(DecimalProduct(vQnt, vPrice), DecimalOf(-vDiscount)), DecimalOf(vIncrement));
}

} // namespace

// ============================================================================
// TBtmBand
// ============================================================================

Currency TBtmBand::PreTax() const {
    return stcClasses::MoneyOf(StcLinesPreTax(Qnt, Price, Discount, Increment));
}

// The same sum as PreTax but turned into a double without the rounding to money.
double TBtmBand::CurPreTax() const {
    return stcClasses::DoubleOf(StcLinesPreTax(Qnt, Price, Discount, Increment));
}

Currency TBtmBand::CurTotal() const {
    const stcClasses::TStcDecimal preTax = StcLinesPreTax(Qnt, Price, Discount, Increment);
    // Tax joins the unrounded sum, so the total is rounded once and can differ from PreTax() +
    // Tax.
    return stcClasses::MoneyOf(IgnoreTax ? preTax : stcClasses::DecimalSum(preTax, stcClasses::DecimalOf(Tax)));
}

// Makes the amounts positive first, so a line that already has signs can pass through again.
// Direction -1 makes a credit line, while other values make a debit line. With Qnt 3, UntSize 12
// and -1, Credit becomes 36, Debit 0 and Qnt -3, and 36 is returned.
Currency TBtmBand::Fixup(Integer vDirection) {
    Qnt = Qnt.Abs();
    Discount = std::fabs(Discount);
    Increment = std::fabs(Increment);
    Tax = Tax.Abs();
    // A rate already set is kept. Otherwise it comes from the amounts, as a percentage: tax 14 on
    // 200 gives 14 * 100 / 200 = 7. A zero PreTax leaves the rate at 0 and avoids the division.
    if (TaxRate == 0) {
        const Currency preTax = PreTax();
        if (preTax != Currency()) TaxRate = (Tax * Currency(100) / preTax).ToDouble();
    }
    if (vDirection == -1) {
        Debit = Currency();
        Credit = StcLinesBaseQuantity(Qnt, UntSize);
        Qnt = -Qnt;
        Discount = -Discount;
        Increment = -Increment;
        Tax = -Tax;
        return Credit;
    }
    Debit = StcLinesBaseQuantity(Qnt, UntSize);
    Credit = Currency();
    return Debit;
}

// Moves the base quantity to the other side as it stands, without computing it again from Qnt and
// UntSize. Qnt, Discount and Increment turn together, so PreTax changes its sign but not its size.
void TBtmBand::SwapDebitCredit() {
    if (IsDebit()) {
        Credit = Debit;
        Debit = Currency();
    } else {
        Debit = Credit;
        Credit = Currency();
    }
    Qnt = -Qnt;
    Discount = -Discount;
    Increment = -Increment;
}

// The result is above zero whatever the line holds: Factor 0 and Qnt -3 give 3, and both at 0 give
// 1.
Currency TBtmBand::WorkFactor() const {
    if (Factor != Currency()) return Factor.Abs();
    if (Qnt != Currency()) return Qnt.Abs();
    return Currency(1);
}

std::string TBtmBand::Note255() const {
    return rtl::LeftStr(Note, 255);
}

std::string TBtmBand::ElmNote() const {
    if (ElmName.empty()) return Note;
    return Note + "[" + ElmName + "]";
}

// ============================================================================
// TBtmBandList
// ============================================================================

Integer TBtmBandList::Add(const TBtmBand& vBand) {
    // The room grows a thousand lines at a time, so that a line's address
    // holds while the next ones are added up to it; a line is made only when
    // it is added (a bill of six lines makes six, not a thousand).
    if (FCount == FSize) {
        FSize += 1000;
        FBtmBandArray.reserve(static_cast<size_t>(FSize));
    }
    // DeleteIndex and Clear lower FCount but keep the slots, which are refilled here. Three lines
    // added and one deleted leave FCount 2 and size 3, so the next line overwrites slot 2.
    if (static_cast<size_t>(FCount) == FBtmBandArray.size())
        FBtmBandArray.push_back(vBand);
    else
        FBtmBandArray[static_cast<size_t>(FCount)] = vBand;
    FBalancesUpdated = false;
    return FCount++;
}

TBtmBand* TBtmBandList::GetItems(Integer vIndex) {
    // The bound is FCount, not the vector's size, so emptied slots past the end are not handed
    // out.
    if (vIndex < 0 || vIndex >= FCount) return nullptr;
    return &FBtmBandArray[static_cast<size_t>(vIndex)];
}

const TBtmBand* TBtmBandList::GetItems(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= FCount) return nullptr;
    return &FBtmBandArray[static_cast<size_t>(vIndex)];
}

void TBtmBandList::DeleteIndex(Integer vIndex) {
    if (vIndex < 0 || vIndex >= FCount) return;
    for (Integer i = vIndex; i < FCount - 1; ++i)
        FBtmBandArray[static_cast<size_t>(i)] = std::move(FBtmBandArray[static_cast<size_t>(i) + 1]);
    --FCount;
    // After the shift the last slot is a leftover; it is emptied and waits for the next Add.
    FBtmBandArray[static_cast<size_t>(FCount)].Clear();
    FBalancesUpdated = false;
}

void TBtmBandList::Clear() {
    for (Integer i = 0; i < FCount; ++i)
        FBtmBandArray[static_cast<size_t>(i)].Clear();
    FCount = 0;
    FFace = 0;
    FFactor = Currency();
    FCurBalance.Clear();
    FMatCurBalance.Clear();
    FBalancesUpdated = false;
    // Runs last, so an override finds the list already empty.
    DoClear();
}

void TBtmBandList::IncFace() {
    if (FCount > 0) ++FFace;
}

void TBtmBandList::UpdateBalances() {
    if (FBalancesUpdated) return;
    FBalancesUpdated = true;
    FCurBalance.Clear();
    FMatCurBalance.Clear();
    FFactor = Currency();
    for (Integer i = 0; i < FCount; ++i) {
        const TBtmBand& band = FBtmBandArray[static_cast<size_t>(i)];
        // Auto lines stay out of both balances and the factor, in step with TaxableTotal.
        if (band.Auto) continue;
        const Currency total = band.CurTotal();
        FCurBalance.Inc(total);
        if (!band.IsService) {
            FMatCurBalance.Inc(total);
            FFactor += band.Factor;
        }
    }
}

void TBtmBandList::UpdateBtmBilDiscount(Currency vTotal, Currency vDiscount) {
    if (vDiscount == Currency() || vTotal == Currency()) return;
    // The lines that make the total: every line not Auto. Auto lines carry
    // no share, so the shares of the counted lines add up to the discount.
    Integer last = -1;
    for (Integer i = 0; i < FCount; ++i)
        if (!FBtmBandArray[static_cast<size_t>(i)].Auto) last = i;
    // Holds one entry per counted line, in list order; the loop below walks the same order, so
    // next pairs each share with its line. Lines of 100, Auto and 200 with vTotal 300 and discount
    // 30 get 10, 0 and 20.
    std::vector<Currency> taxables;
    for (Integer i = 0; i <= last; ++i)
        if (!FBtmBandArray[static_cast<size_t>(i)].Auto) taxables.push_back(FBtmBandArray[static_cast<size_t>(i)].PreTax());
    const std::vector<Currency> shares = stcClasses::DiscountShares(taxables, vTotal, vDiscount);
    size_t next = 0;
    for (Integer i = 0; i < FCount; ++i) {
        TBtmBand& band = FBtmBandArray[static_cast<size_t>(i)];
        // BilDiscount is not part of PreTax or CurTotal, so the cached totals stay valid.
        band.BilDiscount = band.Auto || i > last ? Currency() : shares[next++];
    }
}

std::vector<Integer> TBtmBandList::BtmElements() const {
    std::vector<Integer> elements;
    std::unordered_set<Integer> seen;
    for (Integer i = 0; i < FCount; ++i) {
        const Integer element = FBtmBandArray[static_cast<size_t>(i)].Element;
        // insert reports whether the id is new, so elements 5, 3, 5 give 5, 3.
        if (seen.insert(element).second) elements.push_back(element);
    }
    return elements;
}

// Not const, like the other total getters, because reading may first recompute the cached
// balances.
Currency TBtmBandList::CurDebit() {
    UpdateBalances();
    return FCurBalance.Debit;
}

Currency TBtmBandList::CurCredit() {
    UpdateBalances();
    return FCurBalance.Credit;
}

Currency TBtmBandList::CurTotal() {
    UpdateBalances();
    return FCurBalance.GetValue();
}

Currency TBtmBandList::MatCurDebit() {
    UpdateBalances();
    return FMatCurBalance.Debit;
}

Currency TBtmBandList::MatCurCredit() {
    UpdateBalances();
    return FMatCurBalance.Credit;
}

Currency TBtmBandList::MatCurTotal() {
    UpdateBalances();
    return FMatCurBalance.GetValue();
}

Currency TBtmBandList::Factor() {
    UpdateBalances();
    return FFactor;
}

// Adds amounts already rounded line by line, the same ones UpdateBtmBilDiscount shares out, so its
// result fits there as vTotal.
Currency TBtmBandList::TaxableTotal() const {
    Currency total;
    for (Integer i = 0; i < FCount; ++i)
        if (!FBtmBandArray[static_cast<size_t>(i)].Auto) total += FBtmBandArray[static_cast<size_t>(i)].PreTax();
    return total;
}
