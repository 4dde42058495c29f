#pragma once

// The import of the customers that sales people record in the field: the
// mobile survey keeps them in an SQLite file (table "ManualRecords"), the firm
// in MobCustomers, one customer per phone number.

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

class TkvcSQLTransaction;

namespace stfImportMobile {

// Copies every row of the file's ManualRecords into MobCustomers through
// vTransaction (the caller commits): a phone already there keeps its row; a
// name already there becomes "<name>_<phone>"; a region or dealer of 0 is
// stored null; a location without its latitude or longitude is stored null.
// A row whose date (yyyy-mm-dd) or interest (yes or no) cannot be read is
// not imported: its refusal, "Row <n>, column <name>: <reason>", is logged
// and answered, and the other rows go on. A file that cannot be read or has
// no ManualRecords raises; the rows written before stay in vTransaction.
std::vector<std::string> ImportMobileCustomers(TkvcSQLTransaction& vTransaction, const std::string& vFileName,
                                               Integer vRegion, Integer vDealer);

} // namespace stfImportMobile
