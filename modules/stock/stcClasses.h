#pragma once

// The stock core (unit stcClasses): the stock agent, the document kinds, the
// bill writer, the models and the other classes of the stock core, one topic
// header each; callers include this header alone.

#include "modules/stock/stcClassesAgent.h"
#include "modules/stock/stcClassesBalances.h"
#include "modules/stock/stcClassesBills.h"
#include "modules/stock/stcClassesBuffers.h"
#include "modules/stock/stcClassesCosts.h"
#include "modules/stock/stcClassesEInvoice.h"
#include "modules/stock/stcClassesKinds.h"
#include "modules/stock/stcClassesLines.h"
#include "modules/stock/stcClassesMatData.h"
#include "modules/stock/stcClassesMatBuffers.h"
#include "modules/stock/stcClassesMatLookups.h"
#include "modules/stock/stcClassesMoney.h"
#include "modules/stock/stcClassesOps.h"
#include "modules/stock/stcClassesParsers.h"
#include "modules/stock/stcClassesPrices.h"
#include "modules/stock/stcClassesSending.h"
#include "modules/stock/stcClassesUnits.h"
#include "modules/stock/stcClassesWriter.h"
