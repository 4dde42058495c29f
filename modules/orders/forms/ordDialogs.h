#pragma once

// The order pickers (unit ordDialogs): what the quotation picker and the
// order picker list, one row per order with its kind, account, date, note,
// number of lines and their materials' names in square brackets, and
// whether an order already refers to it. The forms that show them and the
// entries DoSelectQuotation and DoSelectOrder are the orders plug-in's.
//
// Every value a caller or the user gives (kind, account, warehouse, the
// filter text) is a bound parameter of the statement; the order picker
// lists only the kinds the user may use and the accounts of his departments.

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

class TkvcSQLTransaction;
class TvqeSession;

namespace ordDialogs {

// One listed order.
struct TOrdPickRow {
    Int64 ID = 0;
    std::string MunName;
    std::string AccName;
    TDateTime Date = 0;
    std::string Note;
    Integer Count = 0;
    std::string Elements;
    // Ordered and delivered quantities (the order picker only).
    Currency DebitQnt, CreditQnt;
    // Some order refers to this one ("OrdRefID"); the pickers show the
    // others in maroon.
    bool Used = false;
};

// The quotation picker's list: orders of the kinds of guid vGuid
// ("ordSaleQuotation", "ordBuyQuotation", "ordTransDictate" ...) that have
// not ended before today, of account vAccount and warehouse vWarehouse
// (0: any), without those an order refers to when vHideUsed; the newest
// first. Accounts of the user's departments only.
std::vector<TOrdPickRow> QuotationRows(TvqeSession& vSession, const std::string& vGuid, Integer vAccount,
                                       Integer vWarehouse, bool vHideUsed);

// What the order picker lists.
struct TOrdPickFilter {
    Integer Muniment = 0;    // the kind; 0 any kind, and then only orders not ended before today
    Integer OrdMuniment = 0; // a second kind condition ("OrdMuniment" of the caller's parameters)
    Integer Account = 0;
    Integer Warehouse = 0;
    std::string MunGuid;     // the kinds' guid; "" any
    bool Delivered = false;  // only orders delivered in full
    std::string Text;        // must occur in the id, note, kind name and account name joined with blanks
};

// The order picker's list: nothing while the filter text is empty; else the
// orders vFilter names, of the kinds the user may use, newest first.
std::vector<TOrdPickRow> OrderRows(TvqeSession& vSession, const TOrdPickFilter& vFilter);

} // namespace ordDialogs
