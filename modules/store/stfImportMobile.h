#pragma once

// The import of the customers that sales people record in the field: the
// mobile survey keeps them in an SQLite file (table "ManualRecords"), the firm
// in MobCustomers, one customer per phone number.

#include "platform/rtl/rtlTypes.h"

#include <string>

class TkvcSQLTransaction;

namespace stfImportMobile {

// Copies every row of the file's ManualRecords into MobCustomers through
// vTransaction (the caller commits): a phone already there keeps its row; a
// name already there becomes "<name>_<phone>"; a region or dealer of 0 is
// stored null. A file that cannot be read or has no ManualRecords raises; the
// rows written before stay in vTransaction.
void ImportMobileCustomers(TkvcSQLTransaction& vTransaction, const std::string& vFileName, Integer vRegion,
                           Integer vDealer);

} // namespace stfImportMobile
