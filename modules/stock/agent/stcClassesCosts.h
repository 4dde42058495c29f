#pragma once

// Costs and cost stacks of the stock agent (part of the unit stcClasses;
// include "modules/stock/agent/stcClasses.h").
//
// The database keeps one "BtmCosts" row per stock-moving bill line (the
// schema's procBtmCostsRebuild): the line's signed value ("BmcStock", summing
// to the stock value on hand) and, for FIFO and LIFO materials, the layers
// left after it ("BmcStack", the text {q1,c1,...,qn,cn} whose last pair is
// consumed next). These routines are the read side: the weighted-average
// unit cost of materials at a point in time, the stacks of a bill's FIFO and
// LIFO materials before it, and TStackElement, which consumes a stack.
//
// A point before a bill (date D, bill B) counts the rows dated before D's
// day, and those of D's day whose bill id is smaller than B: the bills of
// one day follow each other in id order. A date without a bill counts the
// whole day; date 0 counts every row.
//
// Id sets are the array texts the stock routines pass around ("{3,8,12}";
// braces optional; empty means no restriction, "{-1}" matches nothing).
// They are read into integers here and bound as arrays; a member that is not
// an integer raises EprmException and nothing is queried.
//
// Each look-up runs on a level of the agent's session transaction (nested by
// count); database errors propagate to the caller. Main thread only.

#include "modules/stock/agent/stcClassesMoney.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>
#include <vector>

struct TBtmBand;
class TBtmBandList;
class TvqeAgent;

// The cost layers of one material: quantity, unit cost, quantity, unit cost
// ...; the last pair is the top, the layer taken next. Stack holds them as
// money; Exact, beside it entry for entry, as the database keeps them (unit
// costs to 20 decimals), and what a take costs is worked from Exact.
struct TStackElement {
    Integer ID = 0;
    std::vector<Currency> Stack;
    std::vector<stcClasses::TStcDecimal> Exact;

    static TStackElement Create(Integer vID, std::vector<Currency> vStack);
    // The stack text: empty or "{}" is an empty stack; the braces are
    // optional; a part that is not a number reads as 0.
    static TStackElement Create(Integer vID, std::string_view vStack);

    // The cost of taking |vQnt| off the stack, layer after layer from the
    // top, as the database's costing works it: a take costs the layer's
    // value before less its value after, each quantity x exact unit cost
    // rounded once to money (halves away from zero); the layers taken are
    // removed and a layer taken in part keeps the rest. What the stack does
    // not cover is charged at the unit cost of the last layer taken (nothing
    // when the stack was empty), so a sale beyond the recorded layers is not
    // costed at 0.
    Currency GetCost(Currency vQnt);
    // The part of a negative remaining quantity vRemain that the top layer
    // covers: vRemain itself when the top layer holds at least |vRemain|
    // (vRemain becomes 0, the stack stays), else minus the top layer's
    // quantity (vRemain grows by it and the layer is dropped). 0 with
    // vRemain unchanged for vRemain >= 0 or a stack without a whole layer.
    double GetQnt(double& vRemain);
    // The stack as text, "{q1,c1,...}", each entry exact.
    std::string Text() const;
};

using TStackElementsArr = std::vector<TStackElement>;

namespace stcClasses {

// The entry of material vID (changes through it stay in the array); nullptr
// when absent.
TStackElement* Find(TStackElementsArr& vItems, Integer vID);
bool Exists(const TStackElementsArr& vItems, Integer vID);

// The ids of an id-set text ("{3,8,12}", "3, 8", "" for none). Raises
// EprmException "Cannot read the id set \"<text>\"" for a member that is
// not an integer.
std::vector<Int64> ReadIdSet(std::string_view vText);
// One id as a set text: "{id}", empty for 0.
std::string IdSetOf(Int64 vID);

// Weighted-average unit costs indexed by material id, length the largest
// ElmID of viewMatElements + 1: the stock value on hand over the quantity on
// hand in the warehouses of vWarehouses (all for an empty set) at the point
// (vDate, vBill); 0 for materials with nothing on hand or without rows. One
// grouped query for every material of vMaterials (all for an empty set).
std::vector<double> LookupCosts(TvqeAgent& vAgent, std::string_view vMaterials, TDateTime vDate,
                                std::string_view vWarehouses, Int64 vBill);
// The weighted-average unit cost of vOnHand held for the stock value
// vValue, as LookupCosts gives it: 0 with nothing on hand.
double AverageCost(Currency vOnHand, Currency vValue);
std::vector<double> LookupCosts(TvqeAgent& vAgent);
std::vector<double> LookupCosts(TvqeAgent& vAgent, Integer vMaterial);
std::vector<double> LookupCosts(TvqeAgent& vAgent, Integer vMaterial, TDateTime vDate);
std::vector<double> LookupCosts(TvqeAgent& vAgent, Integer vMaterial, TDateTime vDate, Int64 vBill,
                                Integer vWarehouse);
// One material's weighted-average unit cost (warehouse 0: all warehouses);
// 0 for material 0, without a query.
double LookupElmCost(TvqeAgent& vAgent, Integer vMaterial, TDateTime vDate = 0, Integer vWarehouse = 0,
                     Int64 vBill = 0);
// "MatCostWay" of the material (1 FIFO, 2 LIFO, else weighted average); 0
// for material 0 or a missing one.
Integer LookupElmCostWay(TvqeAgent& vAgent, Integer vMaterial);

// The stacks of the FIFO and LIFO materials among vMaterials in warehouse
// vWarehouse before the bill (vDate, vBill): each material's newest cost row
// there (latest date, then bill, then line). A material with no earlier row
// in the warehouse gets no entry; warehouse 0 matches only rows of warehouse
// 0. One query.
TStackElementsArr LookupStackElements(TvqeAgent& vAgent, Int64 vBill, Integer vWarehouse, TDateTime vDate,
                                      const std::vector<Integer>& vMaterials);
// The ids among vMaterials whose costing way is FIFO or LIFO, in fetch order.
std::vector<Integer> LookupStackElements(TvqeAgent& vAgent, const std::vector<Integer>& vMaterials);

// --- pricing bill lines at cost (the bill writer's LoadCostPrice and ProdLoComplete)

// The cost price of one line at rate vEqu (0 taken as 1): a service line
// keeps its Price; a material with an entry in vStacks takes its base
// quantity off that stack (so the next line of the material continues down
// it) and gets the cost over the quantity; any other the average cost of
// vCosts (by material id, 0 beyond it) times its unit size.
double LineCostPrice(const TBtmBand& vBand, TStackElementsArr& vStacks, const std::vector<double>& vCosts,
                     double vEqu);
// Prices the lines of a bill at cost. A transfer (vTransfer) comes in pairs,
// the outgoing line and its incoming twin: the twin gets the outgoing line's
// price. Any other bill (production) prices its consumed lines (negative
// Qnt) at cost and, when its produced lines carry no total yet, gives each
// produced base unit the same share of the consumed cost.
void LoadCostPrice(TBtmBandList& vBands, TStackElementsArr& vStacks, const std::vector<double>& vCosts, double vEqu,
                   bool vTransfer);
// Shares the cost of the consumed lines (minus the CurTotal of the material
// lines that are not debit lines) over the produced (debit) lines by their
// WorkFactor: each gets the Price that makes its total its share, and no
// discount or surcharge. Nothing changes when the cost or the factors are 0.
void ProdLoComplete(TBtmBandList& vBands);

} // namespace stcClasses
