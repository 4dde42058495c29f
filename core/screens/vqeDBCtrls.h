#pragma once

// The ERP core's data-aware controls: the form bases of cards, journals and
// documents, and the grids, trees, look-up edits and boxes they hold.

#include "core/session/vqeSessions.h"
#include "core/users/vqDBCtrls.h"

// ---- Form bases: cards, journals and documents ----

// ---- Grids, trees, look-up edits and data-aware boxes ----
