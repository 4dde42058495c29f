#pragma once

// The orders module's classes (unit ordClasses): callers include this header
// alone; each topic of the unit has a header of its own, included here.
//
//   ordClassesKinds.h   the 17 order kinds, the order payment kind, their registration
//   ordClassesAgent.h   the orders agent TordAgent and ordClasses::ordAgent()
//   ordClassesParams.h  the order-line parameters, a form's bill header, an order's materials

#include "modules/orders/ordClassesAgent.h"
#include "modules/orders/ordClassesKinds.h"
#include "modules/orders/ordClassesParams.h"
