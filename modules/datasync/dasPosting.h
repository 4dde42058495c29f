#pragma once

// What the points' posting passes share (the own points' and the outside
// points'): the first set id of a list, a staged line summed per material
// made into a bill line whose price leaves out the tax its total holds, the
// line's taxes, the lines a sold material's automatic-production model
// adds to the bill, and the reporting request of an invoice a point or a
// device signed.

#include "modules/stock/stcClasses.h"

#include "platform/rtl/rtlCurrency.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TDON_Object;
class TkvcSQLCommand;

namespace dasPosting {

// The first of the values that is not 0; 0 when all are.
Integer FirstOf(std::initializer_list<Integer> vValues);

// The bill line of one row of a lines statement: the staged columns named
// vPrefix + "Element", "Unity", "Category", "Variety", "Qnt", "Size",
// "Total" (and "Barcode" with vByBarcode), with the material's columns
// "ElmIsService", "ElmName", "ElmAccount", "ElmAccTax", "ElmDirection",
// "MatClass" and "MdlData". The total holds the tax at the class's output
// rate: the price is what is left without it, the tax the rest, and vPreTax
// the line's amount without tax. Not fixed up.
TBtmBand SoldBand(const TkvcSQLCommand& vRow, std::string_view vPrefix, bool vByBarcode,
                  const TMatClassesItems& vClasses, Currency& vPreTax);

// The class's taxes of the line's pre-tax amount into a writer's tax
// buffer, signed as the line; the last takes what the line's tax leaves, so
// the taxes add up to the line's tax and the voucher balances.
void RegisterTaxes(TTaxesBuffer& vTaxes, const TMatClassesItems& vClasses, const TstcBaseBillMuniment& vKind,
                   const TBtmBand& vBand, Currency vPreTax);

// The lines the material's saved automatic-production model (vMatModels,
// indexed by material) adds for vQnt sold: each model line scaled by
// |vQnt / its first line's quantity|, consumed materials priced at their cost
// (vCosts, indexed by material) when the kind asks, kind 100, from the kind's
// production warehouse, else the model's, else the bill's. Nothing without
// a model or with a first line of 0.
void RegisterProductionBands(const TKeyArray& vMatModels, TSaleAutoProdBillMuniment& vKind, TBilWriter& vWriter,
                             Integer vMaterial, Currency vQnt, const std::vector<double>& vCosts);

// The lines of a group summed per material, the current row of vLines the
// first and vNext fetching the next: each line of quantity other than 0 with
// the production lines its model adds before it (when vAutoProd, consumed
// materials at their cost when the kind asks), fixed for the kind's
// direction, with its taxes, and a face of its own when vFacePerLine.
void RegisterSoldLines(TkvcSQLCommand& vLines, const std::function<bool()>& vNext, std::string_view vPrefix,
                       bool vByBarcode, const TMatClassesItems& vClasses, const TstcBaseBillMuniment& vKind,
                       const TKeyArray& vMatModels, TSaleAutoProdBillMuniment* vAutoProd, bool vFacePerLine,
                       TBilWriter& vWriter);

// The reporting request of a simplified invoice the point or the device
// signed: the e-invoicing unit's production credentials
// ("binarySecurityToken", "secret", "Portal"), the invoice's UUID, hash and
// document, and "Standard" false. It carries the secret: never log it.
void FillReportingRequest(TDON_Object& vRequest, const TDON_Object& vCredentials, const std::string& vUUID,
                          const std::string& vHash, const std::string& vData);

} // namespace dasPosting
