#include "modules/medical/medBillAmounts.h"

namespace {

const Currency cHundred(100);

} // namespace

void TmedBillAmounts::Recalc(TChanged vChanged) {
    const Currency zero;
    bool sumTyped = false;
    // A rate cleared clears its discount: left standing, the discount would
    // give the rate back below, and no discount could ever be taken off.
    if (vChanged == bacDiscountRate && DiscountRate == zero) Discount = zero;
    if (vChanged == bacPreTotal && Qnt != zero) {
        Price = PreTotal / Qnt;
        sumTyped = true;
    } else if (vChanged == bacDiscount && PreTotal != zero && DiscountRate == zero) {
        // Only without a rate: a set rate gives the discount (below).
        DiscountRate = Discount * cHundred / PreTotal;
    } else if (vChanged == bacTax && PreTotal != zero) {
        TaxRate = Tax * cHundred / PreTotal;
    }
    // A sum typed over a quantity stays as typed: the price derived from it
    // may not give it back (100 over 3 is 33.3333, and 3 x 33.3333 is 99.9999).
    if (!sumTyped) PreTotal = Price * Qnt;
    if (DiscountRate != zero)
        Discount = PreTotal * DiscountRate / cHundred;
    else if (Discount != zero && PreTotal != zero)
        DiscountRate = Discount * cHundred / PreTotal;
    Tax = TaxRate != zero ? (PreTotal - Discount) * TaxRate / cHundred : zero;
    Total = PreTotal + Tax - Discount;
}

void TmedBillAmounts::ApplyTotalFormula(Currency vSum) {
    const Currency zero;
    PreTotal = vSum;
    if (Qnt != zero) Price = PreTotal / Qnt;
    Discount = PreTotal * DiscountRate / cHundred;
    // Taxed after the discount, as a typed sum is.
    Tax = TaxRate != zero ? (PreTotal - Discount) * TaxRate / cHundred : zero;
    Total = PreTotal + Tax - Discount;
}
