#pragma once

// The framework's root classes, containers and encodings.
//
// - Root classes (prmClasses.cpp): TprmObject with its DoCreated hook, named
//   and numbered objects, interfaced objects, EprmException; the owning typed
//   list TprmObjectList<T> with its sort that never exchanges equal items, the
//   list of objects found by ID and the keyed item of the generic hash lists.
// - Hash lists (prmClassesHash.cpp): chained tables of fixed bucket count over
//   the ELF hash HashData: a family keyed by a Variant (name/value, name/data,
//   integer map) and a family keyed by a typed key (names, names with objects,
//   integer keys with values), and a case-insensitive string set.
// - Expression evaluation (prmClassesEval.cpp): numbers typed as arithmetic
//   (+ - * / % # and brackets), left to right or with precedence.
// - Encodings (prmClassesEncoding.cpp): Base64, the framework's text cipher
//   and its key setting, properties read and written by name, one element of
//   an argument array as text, and the argument parser.
// - Byte buffer (prmClassesBuffer.cpp): TprmBuffer, the growable block that
//   text is built in and that converts to Base64, hex, zlib and gzip, and the
//   read-only TprmPointerStream.
// - Parameter bag (prmClassesParams.cpp): TMiscParams behind IMiscParams
//   (prmInterfaces.h), its items and MakeParams, JsonOfParams.
// - Wrap items, sets and lists (prmClassesLists.cpp): TWrapItems, TByteSet,
//   TShortSet, string-list helpers, TprmIntegerList, the array text forms,
//   paint columns and key records.
// - Entities and CSV (prmClassesEntities.cpp): entity tables that escape and
//   unescape in one pass, the CSV reader over a buffer, balance arrays and
//   data key lists.
// - Small records (prmClassesRecords.cpp): debit/credit helpers, balances,
//   keyed and hit records, points, flags, ranges, the JSON settings file.
// - Logger (prmClassesLogger.cpp): the process-wide log and its tick stack.
// - Connection record and QR payload (prmClassesConnection.cpp): the record the
//   launcher hands the client, and the tag-length-value text of invoice QR codes.
// - Message boxer and gauge (prmClassesMsgBox.cpp): the facades MsgBox and Gauge
//   through which code without screens asks the user and reports progress.
//
// Objects whose set-up runs in DoCreated (or Created) are made with rtl::New.
//
// Each topic is declared in a header named after its source (prmClassesHash.h,
// ...; the root classes in prmClassesRoot.h), all included here: include this
// header, not a topic header.

#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmClassesHash.h"
#include "framework/objects/prmClassesEval.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesRecords.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesConnection.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesWebAPI.h"
#include "framework/objects/prmClassesWebClients.h"
