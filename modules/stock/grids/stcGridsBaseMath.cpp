/*
 * Works out the money and text a line of the grid needs from plain values, with no grid state
 * touched. SpreadAmount relies on ProportionalShare for all shares but the last, which is a
 * remainder. CostPrice is the one function with a side effect: it draws on the cost stack it is
 * given, so the order in which lines are priced changes their results.
 */
#include "modules/stock/grids/stcGridsBaseMath.h"

#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesMoney.h"

#include "platform/rtl/rtlExceptions.h"

namespace stcGrids {

Currency ProportionalShare(Currency vAmount, Currency vValue, Currency vTotal) {
    if (vTotal == Currency()) return Currency();
    // Raw a x raw v / raw t is already in ten-thousandths.
    const __int128 share = rtl::DivideRoundingToEven(static_cast<__int128>(vAmount.Raw()) * vValue.Raw(), vTotal.Raw());
    if (share > Currency::MaxRaw || share < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(share));
}

// The first pass finds the total and the last value that is not 0, the second hands out the
// shares. Spreading 10 over 1, 1 and 1 gives 3.3333, 3.3333 and the remainder 3.3334.
std::vector<Currency> SpreadAmount(const std::vector<Currency>& vValues, Currency vAmount) {
    std::vector<Currency> shares(vValues.size());
    Currency total;
    size_t last = vValues.size();
    for (size_t i = 0; i < vValues.size(); ++i) {
        total += vValues[i];
        if (vValues[i] != Currency()) last = i;
    }
    // Values that cancel out, such as 5 and -5, end here too, since no proportion exists.
    if (total == Currency()) return shares;
    Currency rest = vAmount;
    for (size_t i = 0; i < vValues.size(); ++i) {
        if (vValues[i] == Currency()) continue;
        if (i == last) {
            shares[i] = rest;
            break;
        }
        shares[i] = ProportionalShare(vAmount, vValues[i], total);
        rest -= shares[i];
    }
    return shares;
}

double TaxExcludedPrice(double vPrice, Currency vRate) {
    return stcClasses::TaxExcludedPrice(vPrice, vRate);
}

double CostPrice(Currency vQnt, double vUntSize, Integer vDirection, TStackElement* vStack, double vAverage,
                 double vEqu) {
    const double equ = vEqu == 0 ? 1 : vEqu;
    if (vStack != nullptr) {
        // The sign tells the way of the stock: 2 packs of 12 at direction -1 make -24, so 24 base
        // units are costed. A cost of 48 for them, over 2 packs at rate 1, gives a price of 24.
        const Currency base = stcClasses::MoneyProduct(vQnt, vUntSize) * Currency(vDirection);
        if (base >= Currency() || vQnt == Currency()) return 0;
        const Currency cost = vStack->GetCost(base.Abs());
        return cost.ToDouble() / vQnt.ToDouble() / equ;
    }
    return Currency(vAverage * vUntSize / equ).ToDouble();
}

Integer SerialUnits(Currency vQnt) {
    return static_cast<Integer>(vQnt.Abs().Trunc());
}

void AppendLineNumber(std::string& vList, Integer vLine) {
    if (!vList.empty()) vList += ",";
    vList += " " + std::to_string(vLine);
}

// The separators keep ids apart that would run together: 1 and 23 give "1_23", 12 and 3 give
// "12_3".
std::string DuplicateKey(Integer vMaterial, Integer vCategory, Integer vVariety) {
    return std::to_string(vMaterial) + "_" + std::to_string(vCategory) + "_" + std::to_string(vVariety);
}

} // namespace stcGrids
