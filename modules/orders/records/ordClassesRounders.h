#pragma once

// The orders' year roll-over and the bare line list (part of the unit
// ordClasses; include "modules/orders/records/ordClasses.h").
//
// The four data rounders the orders agent hands the session, in this order,
// each reading the closing year's database (the source transaction) and
// writing the new year's (the target), through the order and bill writers:
// - TBrokerWarhousesRounder: what bills made from orders left in broker
//   warehouses, one opening bill with its voucher per run of rows of one
//   branch and warehouse (note "[Orders]", account "AccProfitLoss" else the
//   opening-bill kind's); nothing without a kind of GUID "OpenBill";
// - TQuotationOrdersRounder: the quotations still valid (no end date, or one
//   of today or later), copied whole under their kind, note "[id] note";
// - TRequestOrdersRounder: the requests with a line not served in full, each
//   under the request kind the roll-over names for its side
//   ("OrdBuyRequestMun", "OrdSaleRequestMun") with its open lines at their
//   whole quantity and its voucher, note "[old account] note"; an order of a
//   side without a kind is left out, with a line in the log;
// - TTransDictateRounder: the transfer dictates not received in full, each
//   line at what is still to receive (dictated less repealed and received).
// No rounder catches an error: it reaches the session's roll-over.
//
// TOtmxxBandList: order lines written into "OrdItems" for an order whose
// header exists, with nothing else of the writer: one statement of bound
// column arrays (every value bound), none for an empty list.

#include "modules/stock/agent/stcClassesBuffers.h"
#include "modules/stock/agent/stcClassesLines.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

class IMiscParams;
class TkvcSQLTransaction;

class TBrokerWarhousesRounder {
public:
    static void DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);
};

class TQuotationOrdersRounder {
public:
    static void DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);
};

class TRequestOrdersRounder {
public:
    static void DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);
};

class TTransDictateRounder {
public:
    static void DoRoundData(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams);
};

class TOtmxxBandList : public TBtmBandList {
public:
    std::string ClassName() const override { return "TOtmxxBandList"; }

    // The sum of Factor over every line, automatic and service lines too.
    Currency SumFactor() const;
    // The insert of the lines for order vID (bound as ?Master when it runs;
    // a line's own RefID, else vRefID; 0 is null) of kind vMun; nullptr for
    // an empty list.
    std::unique_ptr<TStcBoundRows> CreateBandsScript(Int64 vID, Int64 vRefID, Integer vMun) const;
    // Runs it on vTransaction (in the debug mode its text goes to the recent
    // statements); nothing for an empty list. A failure is logged with its
    // statement and propagates.
    void WriteOtmData(Int64 vID, Int64 vRefID, Integer vMun, TkvcSQLTransaction& vTransaction) const;
};
