#pragma once

// The hotel reports (unit htlReports) on the accounting report base.
//
// ThtlReport reads the hotel's report parameters: "Period", "BokID" (which
// names the booking when "BokUID" is empty), "BokUID", "BokCode",
// "BokArrivals", "BokDepartures", "BokInHouse", "BkstAccount" (the account
// and its subtree, within the user's restriction, as "AccountsArr") and the
// booking-state filters under their column names ("BkstState", "BkstStates",
// "BkstGuest" ...) or their field names ("State" ...). A row that carries a
// booking drills down to the seed "htlBookings" with its "BokUID".
//
// TrepBokStates: the booking states of viewBokStates by their first day and
// the booking's creation, with the booking's balance (0 without vouchers)
// and the room's current state; every value of the user reaches the
// statement bound.

#include "modules/hotel/htlElements.h"

#include "modules/accounting/vqaClassesBalances.h"
#include "modules/accounting/vqaReports.h"

#include <memory>
#include <string>

class TkvcField;

class ThtlReport : public TvqaReport {
public:
    using TvqaReport::TvqaReport;
    std::string ClassName() const override { return "ThtlReport"; }

    std::string prmBokCode;
    Int64 prmBokID = 0;
    std::string prmBokUID;
    bool prmArrivals = false;
    bool prmDepartures = false;
    bool prmInHouse = false;
    // The booking-state filter of the parameters.
    TBokStatesRec FBkstParams;

protected:
    void FixupParams() override;
    void DoGatherReportParams() override;
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    bool UseAccTotals() const override { return true; }
};

class ThtlHeaderDetailReport : public ThtlReport {
public:
    using ThtlReport::ThtlReport;
    std::string ClassName() const override { return "ThtlHeaderDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }
};

class ThtlDetailReport : public ThtlReport {
public:
    using ThtlReport::ThtlReport;
    std::string ClassName() const override { return "ThtlDetailReport"; }
    TpmrReportMode ReportMode() const override { return rmDetail; }
};

class TrepCustomBookings : public ThtlDetailReport {
public:
    using ThtlDetailReport::ThtlDetailReport;
    std::string ClassName() const override { return "TrepCustomBookings"; }
};

// The booking states report ("repBokStates").
class TrepBokStates : public TrepCustomBookings {
public:
    using TrepCustomBookings::TrepCustomBookings;
    std::string ClassName() const override { return "TrepBokStates"; }

    // The statement of the report's parameters with its bound values.
    TvqaGather MakeGather();
    // Adds the booking filters to vGather.
    void ApplyBkstParams(TvqaGather& vGather);

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    // The statement before the filters, for a descendant to change.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    // The account column the accounts' filter applies to.
    virtual std::string AccountsFld() const { return "BkstAccount"; }

    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

    // The current row's column; nullptr at the end or without it.
    TkvcField* Field(const char* vName) const;
};

// The booking entries report ("repBokEntries"): the entries of viewBokEntries
// with their booking's state, by date and creation. "BkenGuids" (an array
// text of kinds) keeps those kinds; "FromDate" and "ToDate" bound the
// entry's date; a "BkenState" below 0 shows the cancelled and deleted
// entries too, locked and struck out, else only the live ones. The booking
// filters apply as in the states report.
class TrepBokEntries : public TrepBokStates {
public:
    using TrepBokStates::TrepBokStates;
    std::string ClassName() const override { return "TrepBokEntries"; }

    std::string prmGuids;
    Integer prmBkenState = 0;

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};
