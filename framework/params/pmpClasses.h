#pragma once

// The parameter library's classes and helpers.
//
// - Managed parameters (pmpClassesParams.cpp): TManagedParams, the general
//   name and value bag that modules pass everywhere, with typed access through
//   PDataString, its typed JSON form, and TManagedParamsArray, one bag per row.
// - Balances and currencies (pmpClassesBalance.cpp): TBalance, the money
//   balance of debit, credit and held amounts with its JSON text, and the
//   currency table TCurInfArray with look-ups and exchange. Money is Currency
//   (exact ten-thousandths) all the way: the text forms read and write amounts
//   with the rtl's exact routines, never through a double.
// - JSON helpers (pmpClassesJson.cpp): typed getters with defaults over a path,
//   member adders that leave out empty values, strict parsing, compact, pretty
//   and streamed writing, and the error envelope of JSON replies. The JSON
//   model is the document tree of kvDON; numbers made or read here are
//   TJSONNumber nodes, which keep their text so that 64-bit integers and the
//   digits as written survive.
// - Object helpers and settings (pmpClassesObjects.cpp, pmpClassesValues.cpp):
//   objects to JSON through their property tables, methods by name, the
//   per-object monitor lock, the settings list of jobs, the three-valued state
//   and small helpers on streams, bytes, encodings, time spans, paths,
//   identifiers, colours and tick counts.
// - Generic containers (pmpClassesContainers.cpp): a dictionary
//   with default-returning reads and a change hook, trios with member-wise
//   arithmetic, a growable array with text input and output, a linked
//   first-in-first-out queue.
// - Pooled jobs (pmpClassesPool.cpp): one worker thread per process that runs
//   queued jobs one after another in the order they were made.
//
// Helpers of types this library does not own (the JSON tree, streams, Booleans,
// strings) are structs of static functions that take the helped value first,
// so TJSONValueHelper::GetAsInteger(Json, "a.b") reads what the old helper
// wrote as Json.GetAsInteger('a.b'). They accept nullptr where a missing value
// is an ordinary answer.
//
// Each topic is declared in a header of its own (pmpClassesContainers.h,
// pmpClassesJson.h, ...; the settings list in pmpClassesSettings.h), all
// included here: include this header, not a topic header.

#include "framework/params/pmpClassesContainers.h"
#include "framework/params/pmpClassesValues.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpClassesObjects.h"
#include "framework/params/pmpClassesBalance.h"
#include "framework/params/pmpClassesParams.h"
#include "framework/params/pmpClassesSettings.h"
#include "framework/params/pmpClassesPool.h"
