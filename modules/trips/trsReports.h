#pragma once

// The trips reports (unit trsReports) on the accounting report base.
//
// TtrsReport loads the bus types' names (BusTypesArr) and caches the names
// of drivers (accounts) and buses (sub-accounts). Four header-detail
// reports read one statement each in their detail command, one header per
// trip order and one detail per leg:
//  - TrepTripOrders: the orders with their legs, dealer, bus counts
//    ("كوستر [2]") and the money booked on the revenue account of the
//    order's kind;
//  - TrepTripSchedule: the schedule of a day (the agent's schedule query),
//    one detail per leg and ordered bus type; with "RepeatCount" a type of
//    n buses prints n times, one line per bus;
//  - TrepTptmBuses: the buses activated on each leg ("ShowAll" lists the
//    legs without any too, their bus cells empty); the bus cells drill down
//    to the seed "TripActivate";
//  - TrepAccTrips: the same grouped by customer account, each account a
//    section of its own with its balance.
// The library registers no seed: the trips plug-in does.
//
// The filters: "TpoID", "From", "To" (ids, 0 none), "Number", "Doc", "Note"
// (contained texts), "Muniments" (kinds), "FromDate"/"ToDate" (order date),
// "Account" (with its sub-tree, within the user's limits) and, for the
// buses, "BusType", "Bus", "Driver", "TripFromDate"/"TripToDate" (leg
// date, the last day whole). Every value from outside reaches the statement
// bound or as a number; database errors propagate out of Start and the
// fetches. Main thread only.

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/reports/vqaReports.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"

#include <string>

class TkvcField;

// The caches a trips report may load (InitCacheArrays); a flag's value is 1 << ordinal.
enum TtrsCacheItem : int {
    ccsDrivers,  // driver names: "Accounts" into the element cache
    ccsBuyTypes, // BusTypesArr from "BusTypes"
    ccsBuses     // bus names: "SubAccounts" into the element cache
};
using TtrsCacheItems = TSet<TtrsCacheItem>;

class TtrsReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    std::string ClassName() const override { return "TtrsReport"; }

    // Indexed by id. Drivers and buses are named through the element cache,
    // so only BusTypesArr is filled.
    TKeyArray DriversArr;
    TKeyArray BusTypesArr;
    TKeyArray BusesArr;

    using TvqaReport::InitCacheArrays;
    void InitCacheArrays(TtrsCacheItems vCaches);
};

class TtrsHeaderDetailReport : public TtrsReport {
public:
    using TtrsReport::TtrsReport;
    std::string ClassName() const override { return "TtrsHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

class TtrsDetailReport : public TtrsReport {
public:
    using TtrsReport::TtrsReport;
    std::string ClassName() const override { return "TtrsDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

// The trip orders and their legs ("repTripOrders"; also the order's print).
class TrepTripOrders : public TtrsHeaderDetailReport {
public:
    using TtrsHeaderDetailReport::TtrsHeaderDetailReport;
    std::string ClassName() const override { return "TrepTripOrders"; }

    Int64 prmTripID = 0;    // "TpoID"
    Integer prmFrom = 0;    // "From": the leg's start region
    Integer prmTo = 0;      // "To": its end region
    std::string prmNumber;  // "Number": contained in the document number
    std::string prmNote;    // "Note": contained in the order's note
    // "Doc" (contained in TpoDoc) and "Muniments" (the kinds) are the bases'
    // prmDoc and prmMuniments.

    // The statement of the report's parameters with its bound values.
    virtual TvqaGather MakeGather();
    std::string MakeSQL() { return MakeGather().MakeSelectSQL().str(); }

    // The order of the current header; 0 before the first.
    Int64 CurrentOrder() const { return FID; }

    // One header per order; the command is not moved.
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    // The order's legs; the next order's first row is left for its header.
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The conditions every trips report applies, with the order by date,
    // order and leg.
    void ApplyParams(TvqaGather& vGather);
    // The last addition to the statement before it is made; nothing here.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}

    // The base's, then the statement executed.
    void Start() override;
    void Finish() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The base's, users and kinds, currencies, accounts and regions, and the
    // three trips caches.
    void InitCache() override;

    // The detail command's column; nullptr at the end or without it.
    TkvcField* Field(const char* vName) const;
    // The accepted row's id and row data: the order, its kind, the leg's number.
    void FillOrderRow(TkvrFetch& Fetch, bool vWithLeg);
    // Whether the command stands on a row of the current order.
    bool OnCurrentOrder() const;

    Int64 FID = 0;
};

// The schedule of a day ("repTripSchedule"): one detail per leg and
// ordered bus type, "Date" the day (every day for none).
class TrepTripSchedule : public TrepTripOrders {
public:
    using TrepTripOrders::TrepTripOrders;
    std::string ClassName() const override { return "TrepTripSchedule"; }

    bool prmRepeatCount = false; // "RepeatCount"

    TvqaGather MakeGather() override;
    // With "RepeatCount" a row of n buses is printed n times (once for 0).
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;

private:
    Integer FCount = 0; // repeats left of the current row
};

// The buses activated on the legs ("repTptmBuses").
class TrepTptmBuses : public TrepTripOrders {
public:
    using TrepTripOrders::TrepTripOrders;
    std::string ClassName() const override { return "TrepTptmBuses"; }

    Integer prmBusType = 0; // "BusType"
    Integer prmBus = 0;     // "Bus"
    Integer prmDriver = 0;  // "Driver"
    TDateTime prmTripFromDate = 0; // "TripFromDate"
    TDateTime prmTripToDate = 0;   // "TripToDate", the day whole
    bool prmShowAll = false; // "ShowAll": legs without buses too

protected:
    // The base's, then the bus cells drill down to "TripActivate".
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoInitRequests() override;
    void DoGatherReportParams() override;
    // The activated buses of each leg joined, with their filters.
    void DoGatherSQL(TvqaGather& vGather) override;
};

// The activated buses grouped by customer account ("repAccTrips"): an
// account section ("AccountsHeader") holding the orders of that account by
// date and id.
class TrepAccTrips : public TrepTptmBuses {
public:
    using TrepTptmBuses::TrepTptmBuses;
    std::string ClassName() const override { return "TrepAccTrips"; }
    // The base's sections are replaced while they are made (see DoInitSections).
    TpmrReportMode ReportMode() const override { return FOwnSections ? rmCustom : rmHeaderDetail; }

    // One row per customer account; the command is not moved.
    void AccountsFetch(TkvrFetch& Fetch);
    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;

    TkvrSection* AccSection() const { return FAccSection; }

protected:
    void DoInitSections(TkvrSections* ASections) override;
    // The base's, then the accounts' balances filled.
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // The base's, then ordered by account, date, order and leg.
    void DoGatherSQL(TvqaGather& vGather) override;

private:
    // The row's customer account differs from the current section's.
    bool OtherAccount() const;

    TkvrSection* FAccSection = nullptr;
    Integer FSectionAccount = 0;
    bool FOwnSections = false;
};
