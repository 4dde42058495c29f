#pragma once

// Part of the unit stcClasses: the weighted-average stock of a material as
// the database's costing keeps it, for the perpetual cost lines of a
// voucher (the FIFO and LIFO layers are stcClassesCosts' TStackElement).
// Kept apart from stcClassesCosts.h so that only its two users include it.

#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesMoney.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <vector>

class TvqeAgent;

// One material's quantity on hand, its stock value and the last unit cost
// known (the cost row's "BmcCost" until a take works out another), exact.
struct TAverageElement {
    Integer ID = 0;
    Currency OnHand;
    Currency Value;
    stcClasses::TStcDecimal Unit;

    // The cost of taking |vQnt| out, worked as the database's weighted
    // average works it: all that is on hand costs the whole value; a part,
    // quantity x (value / on hand to 24 decimals) rounded once to money,
    // halves away from zero; what goes beyond the stock on hand, at the unit
    // cost to 20 decimals (the last one known when nothing is on hand). What
    // is taken leaves the element, so the next line of the material goes on
    // from what is left. EOverflow past Currency's range.
    Currency GetCost(Currency vQnt);
};

using TAverageElementsArr = std::vector<TAverageElement>;

namespace stcClasses {

// The weighted-average materials among vMaterials in warehouse vWarehouse
// before the bill (vDate, vBill), from each one's newest cost row there as
// LookupStackElements reads the stacks: a material with no earlier row gets
// no entry; warehouse 0 matches only rows of warehouse 0. One query.
TAverageElementsArr LookupAverageElements(TvqeAgent& vAgent, Int64 vBill, Integer vWarehouse, TDateTime vDate,
                                          const std::vector<Integer>& vMaterials);
// The materials among vMaterials in warehouse vWarehouse before the bill
// (vDate, vBill) as both lookups above read them, in one query: the FIFO
// and LIFO ones' layers added to vStacks, the others' stock to vAverages. A
// material with no earlier cost row there is in neither: nothing of it is
// known to cost anything.
void LookupPerpetualElements(TvqeAgent& vAgent, Int64 vBill, Integer vWarehouse, TDateTime vDate,
                             const std::vector<Integer>& vMaterials, TStackElementsArr& vStacks,
                             TAverageElementsArr& vAverages);
// The entry of material vID (changes through it stay in the array); nullptr when absent.
TAverageElement* Find(TAverageElementsArr& vItems, Integer vID);

} // namespace stcClasses
