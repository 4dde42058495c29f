#pragma once

// The check every store record passes, over a firm database made with the
// store schema (testing/kvRecordTesting.h): one row per table whose every
// column holds a value of its own (the edges of its type, numerics at the
// edge of Currency, arrays as arrays), read back from a command, a bag, JSON
// and the key, each source giving the same record with each column in its
// field.
#include "modules/store/tests/stfFirmDatabase.h"

#include "testing/kvRecordTesting.h"

#include <string>

namespace stftest {

using kvtest::KeyedRecord;
using kvtest::Select;
using kvtest::TRecordList;

// Every record of the list reads exactly its table's columns in order and
// agrees from every source; its reference columns are nullable. Tables are
// named as the records' tables; a record read from a view is left to its own test.
template <typename TList> void ExpectEveryRecordReadsItsRow(TStoreFirm& vFirm, const std::string& vTables) {
    const kvtest::TCellKind kind{9223372036854775807LL, "متجر", true}; // the edge of Currency
    kvtest::ExpectEveryRecordReadsItsRow<TList>(vFirm, vTables, kind, "select * from only ");
}

} // namespace stftest
