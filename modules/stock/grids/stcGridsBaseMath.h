#pragma once

// The arithmetic of the bill-lines grid that needs no grid (part of the unit
// stcGrids; the grid is TstcBaseGrid of stcGridsBase.h): a bill discount
// spread over lines, tax-included prices, cost prices of a line from its
// material's cost layers or average cost, the whole units a line needs
// serials for, and the small texts of the save checks.
//
// Money is Currency throughout; a share of a spread is rounded to money
// (ties to even) from the exact product, never through a double, so that the
// shares and the remainder add up to the amount spread.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

struct TStackElement;

namespace stcGrids {

// vAmount x vValue / vTotal rounded to money, ties to even; 0 for a total of
// 0. Computed exactly in 128 bits: a result outside Currency's range raises
// EOverflow.
Currency ProportionalShare(Currency vAmount, Currency vValue, Currency vTotal);

// vAmount spread over vValues in proportion to each value: every share but
// the last one's is ProportionalShare of it, and the last value that is not
// 0 takes what is left, so the shares add up to vAmount exactly. Values of 0
// get 0. All 0 when the values add up to 0.
std::vector<Currency> SpreadAmount(const std::vector<Currency>& vValues, Currency vAmount);

// A price typed with its taxes: vPrice / (1 + vRate / 100), vRate the sum of
// the line's rates in percent. vPrice itself when either is 0.
double TaxExcludedPrice(double vPrice, Currency vRate);

// The price of a line at cost, in the bill currency at rate vEqu (0 taken as
// 1). With the material's cost layers (vStack): the line's signed base
// quantity vQnt x vUntSize x vDirection, when negative (stock goes out), is
// taken off the stack (later lines of the material go on down it) and its
// cost over vQnt is the price; a line that brings stock in costs 0. Without
// layers: vAverage (a base unit's average cost) x vUntSize over the rate,
// rounded to money.
double CostPrice(Currency vQnt, double vUntSize, Integer vDirection, TStackElement* vStack, double vAverage,
                 double vEqu);

// The serial numbers a line of quantity vQnt needs: its whole units (2 for
// 2.5), whatever its sign.
Integer SerialUnits(Currency vQnt);

// Appends a line number to the list of lines without a price: "," first
// when the list is not empty, then a blank and the number (" 1, 3").
void AppendLineNumber(std::string& vList, Integer vLine);

// The key of a line's material, category and variety for the duplicate
// check: "<material>_<category>_<variety>".
std::string DuplicateKey(Integer vMaterial, Integer vCategory, Integer vVariety);

} // namespace stcGrids
