#pragma once

// The order-line grids (unit ordGrids): the umbrella header over the unit's
// topic headers.
//   - ordGridsBase: TordMatData, TordDBGrid and TordBaseGrid, the editor of
//     an order's lines on the stock bill-lines grid.
//   - ordGridsSide: the material column and look-up of the order lines, the
//     order-id column, an order's header descriptors and the day limits.
//   - ordGridsDictates: TordDictatesGrid, the dictates' lines without prices.
//   - ordGridsPayments: TOrdersPayGrid, orders paid as the bills are.
//   - ordGridsProduction: the material conversions and production models
//     grids, TordProdDictatesGrid.
//   - ordGridsUploads: TOrdUploaderGrid, orders sent to customers' phones.

#include "modules/orders/controls/ordGridsBase.h"
#include "modules/orders/controls/ordGridsDictates.h"
#include "modules/orders/controls/ordGridsPayments.h"
#include "modules/orders/controls/ordGridsProduction.h"
#include "modules/orders/controls/ordGridsSide.h"
#include "modules/orders/controls/ordGridsUploads.h"

