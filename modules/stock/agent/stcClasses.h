#pragma once

// The stock core (unit stcClasses): the stock agent, the document kinds, the
// bill writer, the models and the other classes of the stock core, one topic
// header each; callers include this header alone.

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesBills.h"
#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesEInvoice.h"
#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/agent/stcClassesLines.h"
#include "modules/stock/agent/stcClassesMatData.h"
#include "modules/stock/agent/stcClassesMatBuffers.h"
#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesMoney.h"
#include "modules/stock/agent/stcClassesOps.h"
#include "modules/stock/agent/stcClassesParsers.h"
#include "modules/stock/agent/stcClassesPrices.h"
#include "modules/stock/agent/stcClassesSending.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/agent/stcClassesWriter.h"
