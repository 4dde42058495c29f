#pragma once

// The order payments grid (part of the unit ordGrids): the stock module's
// bills-payment grid pointed at "Orders". An order id typed into its ID
// column fills the row with the order's number, account, branch,
// sub-account, warehouse, currency, amounts and journal, the dealer left
// empty; 0, an unknown id and an order the user may not see (a kind he may
// not use, an account outside his departments) are refused alike. The
// account's orders whose journal is still open by a whole unit are offered
// by DoGatherAccBills, oldest first.
//
// Main thread only; the look-up runs on the grid's transaction.

#include "modules/stock/grids/stcGridsPayments.h"

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlTypes.h"

#include <string>

class TOrdersPayGrid : public TstcBillsPayGrid {
public:
    std::string ClassName() const override { return "TOrdersPayGrid"; }

    // The order of id vID as the row to pay, made for the grid's payment
    // kind; an empty item (ID 0) for 0, an unknown order or one the user may
    // not see. Database errors propagate.
    TBilPayItem DoLookupBilPayInfo(Int64 vID) override;
    // The select of the ids ("BilID") of account vAccount's orders whose
    // journal's debit and credit still differ by at least 1, by date, then id.
    static TSQLGather DoGatherAccBills(Integer vAccount);
};
