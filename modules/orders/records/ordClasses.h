#pragma once

// The orders module's classes (unit ordClasses): callers include this header
// alone; each topic of the unit has a header of its own, included here.
//
//   ordClassesKinds.h   the 17 order kinds, the order payment kind, their registration
//   ordClassesAgent.h   the orders agent TordAgent and ordClasses::ordAgent()
//   ordClassesParams.h  the order-line parameters, a form's bill header, an order's materials
//   ordClassesWriter.h  the order writer TOrdWriter, its lines' side rows and its voucher
//   ordClassesItems.h   a stored order's lines with what was used of them, the material conversions
//   ordClassesInfo.h    the orders' section of a material's information panel
//   ordClassesRounders.h the year roll-over rounders, the bare line list

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesInfo.h"
#include "modules/orders/records/ordClassesItems.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/records/ordClassesParams.h"
#include "modules/orders/records/ordClassesRounders.h"
#include "modules/orders/records/ordClassesWriter.h"
