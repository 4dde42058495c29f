#pragma once

// The trips agent and the trips document kinds (unit trsClasses).
//
// The agent, one per session, is reached through trsClasses::trsAgent()
// while its session has it open. It adds and removes the rows that make an
// account a driver and a sub-account a bus, numbers an order's legs, lists
// the buses activated on an order, reads the bus-count text of an order
// ("{{3,5}, {2,1}}": types 3 and 5, two and one buses) and releases a
// payment from the buses it paid. Its statements run on the session's main
// transaction; the writes each run in one level of it, rolled back and the
// error propagated when the database refuses them.
//
// No library registers the agent: the trips screens' plug-in registers a
// descendant of its own. The trip order and trips payment kinds join the
// document kinds when the library loads.

#include "modules/trips/trsElements.h"

#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesLists.h"
#include "framework/objects/prmClassesRoot.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlStrings.h"

#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TtrsAgent;

namespace trsClasses {
// The open agent; nullptr before the session opened it and after it closed.
TtrsAgent* trsAgent();

// Fills vArr, indexed by bus type, with the counts of a bus-count text: a
// type and count both non-zero and the type within the array set that entry
// (a later position of the same type wins); every other entry keeps its
// value. Empty, null or malformed text sets nothing.
void FillTripBuses(const std::string& vStr, std::vector<Integer>& vArr);
// "<type name> [<count>]" for each type present in vBusTypes with a count,
// by type, separated by ", "; empty when none qualifies.
std::string GetTripBuses(const std::string& vStr, const TKeyArray& vBusTypes);
// A driver's commission: (Value - vExpense) x vRate / 100 to the nearest
// 0.0001, halves to even.
Currency Commission(Currency Value, Currency vExpense, Currency vRate);
} // namespace trsClasses

class TtrsAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TtrsAgent() override;
    std::string ClassName() const override { return "TtrsAgent"; }

    static Integer Priority() { return 100; }

    // The base's, then this agent is the open one.
    void DoOpen(TvqeSession* vSession) override;
    // The base's; trsAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;

    // The account becomes a driver; false, writing nothing, for 0 or a book
    // (grouping) account.
    bool InsertDriver(Integer vAcc);
    bool RemoveDriver(Integer vID);
    // The sub-account becomes a bus; false for 0.
    bool InsertBus(Integer vSba);
    bool RemoveBus(Integer vID);
    // The highest leg number of the order; -1 for 0 or an order without legs,
    // so that the first leg written is 0.
    Integer MaxTripItemsNumber(Int64 vID) const;
    // The buses activated on the order by TptmbID: each entry the bus's name,
    // its object the TptmbID (reinterpret_cast of the id). Empty for 0.
    std::unique_ptr<TStringList> EnumTripBusses(Int64 vID) const;
    // Every bus paid by the voucher is unpaid again (TptmbPayID 0); the
    // voucher itself stays. False for 0.
    bool DeletePayVoucher(Int64 vPayID);

    // The schedule of trip legs: one row per leg and ordered bus type
    // ("TpoType", "TpoCount"), the buses activated of it ("TptmfCount", null
    // for none), the customer's name ("ElmName") and the money booked on the
    // revenue account of the order's kind in the order's journal ("Debit",
    // "Credit"), by "TptmDate"; every column of TripOrders and TpoItems can
    // be named. The one parameter read is "Date": the legs of that day
    // (23:59 included), of every day for 0 or none. A leg whose order has
    // no bus counts gives no row. The caller adds fields, filters and joins.
    TSQLGather GatherTripsSchedule(const IMiscParams* vParams) const;
    // The voucher of one activated bus (vID its TptmbID) in the order's
    // journal, every line in the base currency with the bus as sub-account:
    // the trip value from the kind's revenue account to vAcc, the expense
    // from vAcc to the kind's expense account, and the driver's commission
    // ((Value - vExpense) x vCommissionRate / 100, halves to even) from vAcc
    // to vDriver. VouID 0 writes a new voucher; its id, or 0 when there is
    // no line. A kind without a revenue or an expense account, or a kind the
    // session does not know, raises before anything is written.
    Int64 WriteTripVoucher(Int64 vID, Int64 vMaster, Int64 VouID, Integer vMun, Int64 vJur, Integer vAcc,
                           Integer vDriver, Integer vBus, TDateTime vDate, Currency Value, Currency vExpense,
                           Currency vCommissionRate);

    void FillTripBuses(const std::string& vStr, std::vector<Integer>& vArr) const {
        trsClasses::FillTripBuses(vStr, vArr);
    }
    std::string GetTripBuses(const std::string& vStr, const TKeyArray& vBusTypes) const {
        return trsClasses::GetTripBuses(vStr, vBusTypes);
    }

private:
    // Runs vSQL in one level of the main transaction; true.
    bool WriteRow(const std::string& vSQL);
    bool IsBookAccount(Integer vAcc) const;
};

// --- the route price list --------------------------------------------------------------------

// One price row: a route (either direction), a bus type and the price of one bus.
class TtrsPriceItem : public TObject {
public:
    std::string ClassName() const override { return "TtrsPriceItem"; }

    Integer FromRgn = 0;
    Integer ToRgn = 0;
    Integer BusType = 0;
    std::string FromRgnName;
    std::string ToRgnName;
    std::string BusTypeName;
    Currency Value;
};

// The TripPrices rows as the agent's transaction reads them when the list
// is made; prices edited later are seen by the next list.
class TtrsPrices : public TprmObjectList<TtrsPriceItem> {
public:
    explicit TtrsPrices(const TvqeAgent& vAgent);
    std::string ClassName() const override { return "TtrsPrices"; }

    // Appends one item per TripPrices row, in the order the database gives.
    void Reload();
    // The first item of the type on the route from vFrom to vTo in either
    // direction; nullptr when none.
    const TtrsPriceItem* Find(Integer vFrom, Integer vTo, Integer vType) const;
    // Find's price; 0 when none.
    Currency GetPrice(Integer vFrom, Integer vTo, Integer vType) const;

private:
    const TvqeAgent& FAgent;
};

// --- document kinds ----------------------------------------------------------------------------

// "TripOrders": a customer's order of trip legs with the buses of each.
class TTripOrderMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TTripOrderMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, AccRevenue)
    VQE_KIND_SETTING(Integer, AccExpense)
    VQE_KIND_SETTING(Integer, AccCash)
    VQE_KIND_SETTING(Integer, AccTax)
    VQE_KIND_SETTING(Currency, TaxRate)
    VQE_KIND_SETTING(Integer, DefCur)

protected:
    // The base's, then Guid "TripOrders", group "Trips", table "TripOrders",
    // browser "TripOrders", report "repTripOrders".
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher", "MnoIsTrip", then the revenue, expense and cash accounts.
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "TripPay": the payment of the buses' expenses.
class TTripsPayMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TTripsPayMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, AccCash)
    VQE_KIND_SETTING(Integer, DefCur)

protected:
    // The base's, then Guid "TripPay", group "Trips", browser "TripsPay".
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher", then the cash account.
    void DoEnumOptions(TMunOptions& vOptions) override;
};

