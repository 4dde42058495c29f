#pragma once

// The order-line parameters (part of the unit ordClasses): the one
// translation of a parameter bag into order-line conditions, shared by the
// reports, the line grids and the order form, the bill header of an order
// form's values, and an order's materials as an array.
//
// The conditions need the orders agent's session (the user's kinds) and are
// written for a select over "OrdItems" joined with its order, journal and
// session (the columns of Orders and OrdItems, "JurMunNumber", "JurIsLocked",
// "SesUser"). Every list of ids a bag holds ("BranchesArr", "MaterialsArr",
// "DscOrdFilter" ...) is read as a list of integers and bound as a parameter
// of the gather (integer[] or, for order ids, bigint[]): a text that is not
// such a list raises EprmException naming the parameter. Texts go in bound,
// numbers as the program's own integers.

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/stock/agent/stcClassesBills.h"

#include <memory>
#include <string>

class IMiscParams;

namespace ordClasses {

using TParamsPtr = std::shared_ptr<IMiscParams>;

// Appends the order-line conditions of vParams to vGather: those of the user
// filters of "FilterData" when it holds any, else the single parameters;
// then the user's order kinds, the accounts the bag selects, "MaterialsArr",
// "BilMaterialsArr", "JurID", the descriptor filters, "IgnoreAuto" and
// "LinkID". Nothing for a null bag. Raises EprmException without an open
// orders agent.
void ApplyOrdItemsParams(TvqaGather& vGather, const TParamsPtr& vParams);
// A cleared gather holding only those conditions and joins.
TvqaGather ApplyOrdItemsParams(const TParamsPtr& vParams);

// The bill header of an order form's values ("OrdDate", "CurID" ...; the
// account "OrdAccount", else "MunAccount"). ID and Commission stay 0.
TBilInfo GetOrdInfo(const TParamsPtr& vParams);

// The order's materials then their parents as an array text ("{3,8,1}");
// "{-1}" for an order without lines, "" for 0. Needs the orders agent.
std::string OrdMatArrayAgg(Int64 vID);

} // namespace ordClasses
