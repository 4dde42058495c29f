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
// the booking's creation, with the booking's balance (0 without vouchers),
// the room's current state and the booking's escorts (the section
// "EscrortsDetails" under Detail, one row per escort, whose sub-account
// descriptor cells show the escort's values); every value of the user
// reaches the statement bound.

#include "modules/hotel/records/htlElements.h"

#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/reports/vqaReports.h"
#include "modules/accounting/reports/vqaReportsMovements.h"
#include "modules/accounting/reports/vqaReportsVouchers.h"
#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsCosts.h"

#include "framework/params/pmpClassesBalance.h"
#include "framework/params/pmpClassesParams.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TDON_Array;
class TDON_Value;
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
    // The business book's accounts (the hotel options' BusinessBook and
    // its subtree, within the user's restriction) as an array text, set at
    // start; "" when there is no book and no restriction.
    const std::string& BusinessAccounts() const { return FBusinessAccounts; }
    // The name of row vID of the room classes, room states or booking
    // classes ("RomClasses", "RomStates", "BokClasses"), cached at start;
    // "" for none.
    std::string CachedName(const std::string& vTable, Int64 vID) const;

protected:
    void Start() override;
    void InitCache() override;
    void FixupParams() override;
    void DoGatherReportParams() override;
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    bool UseAccTotals() const override { return true; }
    // The firm's stored design, else, when the client's seed asks for it,
    // the one shipped beside the program.
    TkvrProfilerClass DoGetProfilerClass() const override;

    std::string FBusinessAccounts;

private:
    // "<table><id>" to the name.
    std::map<std::string, std::string> FNames;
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
    // The current escorts become the array of vText; none for a text that
    // is empty, does not parse or is no array.
    void UpdateEscorts(const std::string& vText);
    // The current booking's escorts; nullptr when it has none.
    const TDON_Array* Escorts() const;
    // The escorts' section (under Detail); nullptr without escorts.
    TkvrSection* EscortsSection() const { return FEscortsSection; }

    void DetailFetch(TkvrFetch& Fetch) override;
    // Steps SubPos over the current escorts.
    void EscortsFetch(TkvrFetch& Fetch);

protected:
    virtual bool UseEscorts() const { return true; }
    // The statement before the filters, for a descendant to change.
    virtual void DoGatherSQL(TvqaGather& /*vGather*/) {}
    // The account column the accounts' filter applies to.
    virtual std::string AccountsFld() const { return "BkstAccount"; }

    void Start() override;
    void Finish() override;
    void DoInitSections(TkvrSections* ASections) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    // In the escorts' section a sub-account descriptor is the current
    // escort's cell "_Dsc<number>"; every other as the accounting base's.
    void DoRequestDescriptor(TkvrCell* Cell) override;

    // The current row's column; nullptr at the end or without it.
    TkvcField* Field(const char* vName) const;

    Int64 FBokJournal = 0;

private:
    TkvrSection* FEscortsSection = nullptr;
    std::unique_ptr<TDON_Value> FEscorts;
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
    bool UseEscorts() const override { return false; }
    void DoGatherReportParams() override;
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
};

// The booking account entries report ("repBokAccEntries"): a statement of
// account per booking. A header row is a booking state with one business
// account that has voucher lines in the booking's journal (states without
// such lines give none); its details are those lines, the lines of one
// voucher that agree on account, branch, sub-account, dealer, kind, date,
// currency and rate as one (the lowest number, the amounts summed, the
// documents and notes joined " + "), with running local totals, split into
// payments ("Pay...") and the rest ("Debt..."), the totals per currency
// ("CurrencyDetails", the currencies the lines used) and the taxes of the
// booking's bills on the account in the local currency ("BokTaxesDetails",
// one row per tax). The business accounts are bound as an array; without
// any (no business book and no restriction) the report has no rows.
class TrepBokAccEntries : public TrepBokStates {
public:
    using TrepBokStates::TrepBokStates;
    ~TrepBokAccEntries() override;
    std::string ClassName() const override { return "TrepBokAccEntries"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;
    void BokTaxesFetch(TkvrFetch& Fetch);

    // The current header's lines and taxes, each a set of its columns.
    const std::vector<TManagedParams>& VouItems() const { return FVouItems; }
    const std::vector<TManagedParams>& BokTaxes() const { return FBokTaxes; }

protected:
    std::string AccountsFld() const override { return "ItmAccount"; }
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitSections(TkvrSections* ASections) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    // The rows of vSQL with ?Account and ?Journal bound to the current header's.
    std::vector<TManagedParams> ReadRows(const std::string& vSQL);

    Integer FBokItmAccount = 0;
    std::vector<TManagedParams> FVouItems;
    TManagedParams* PVouItem = nullptr;
    std::vector<TManagedParams> FBokTaxes;
    TManagedParams* PBokTaxes = nullptr;
    TkvrSection* FBtxSection = nullptr;
    TBalance FPayBalance;
    TBalance FDebtBalance;
    std::set<Integer> FPayKinds;
};

// The booking movement report ("repBokMovement"): the booking states grouped
// by the dimensions the design places, in the order placed (the first of the
// header-detail section the master): the nights' season bucket ("cmfDate",
// the "Period" of fnSeasonOF), the business account (every one, also without
// states), the guest, the user, the booking, the currency, the room, the
// room and booking classes and the account and guest descriptors. Each group
// shows its distinct bookings, days, prices (in each state's currency under
// the currency dimension, else local), adults, children and booking
// balances; cancelled and ended states never count. Under the nights'
// dimension a booking's balance counts once, in the bucket of its first
// night, not once per night.
class TrepBokMovement : public TrepBokStates {
public:
    using TrepBokStates::TrepBokStates;
    ~TrepBokMovement() override;
    std::string ClassName() const override { return "TrepBokMovement"; }
    TpmrReportMode ReportMode() const override { return rmHeaderDetail; }

    bool prmHideZeroAccounts = false;
    bool prmHideZeroBookings = false;

    void HeaderDetailFetch(TkvrFetch& Fetch) override;
    void DetailFetch(TkvrFetch& Fetch) override;
    const TMovementsData& Movements() const { return FMovements; }

protected:
    bool UseEscorts() const override { return false; }
    virtual void DoInitFilterLayouts(TpmrGroups* AGroups);
    virtual void DoInitMovements() {}
    void DoGatherReportParams() override;
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoRequestDescriptor(TkvrCell* Cell) override;
    void InitCache() override;

private:
    void InitMovements();
    void FillCurrentFilters();
    void UpdateCurrentValues();
    bool CurrentAccepted();
    void RequestData(TkvrCell* Cell);
    void RequestFilter(TkvrCell* Cell);

    TMovementsData FMovements;
    TManagedParams FData;
};

namespace htlReports {

// The movement report's statement of its placed dimensions, period and
// business accounts.
TvqaGather GatherBokMovementSQL(const TMovementsData& vMovements, TrepBokMovement& vReport);

} // namespace htlReports

// The room states report ("repRomStates"): each state a room was put in
// (viewRsdtDates) by room and time, with the state that followed it and how
// long it lasted; "RmdtRoom" and "RmdtState" keep one room or state,
// "FromDate" and "ToDate" bound the change's time.
class TrepRomStates : public ThtlDetailReport {
public:
    using ThtlDetailReport::ThtlDetailReport;
    std::string ClassName() const override { return "TrepRomStates"; }

    Integer prmRoom = 0;
    Integer prmState = 0;

    virtual TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoGatherReportParams() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    TkvcField* Field(const char* vName) const;
};

namespace htlReports {

// A span of whole seconds as the reports write it: "45S", "02M:05S",
// "03H:00M:00S", "1D:00H:00M:00S" (days only from a whole day, hours with
// hours or days, minutes with minutes, hours or days; seconds always).
std::string PeriodText(Int64 vSeconds);

} // namespace htlReports

// The booking actions report ("repBokActions"): the actions done on
// bookings (viewBokActions) by time, with the data each carried, the names
// of its account, guest, room and entry element and its user. "BkstAccount",
// "BkstGuest", "BkstBokClass" and "BkstRoom" keep those of the action,
// "BokUID" (or "BokID") one booking, "BokCode" the booking of exactly that
// code; "BkstFromDate" to "BkstToDate" and "FromDate" to "ToDate" both bound
// the action's time. A row drills down to its booking.
class TrepBokActions : public ThtlDetailReport {
public:
    using ThtlDetailReport::ThtlDetailReport;
    std::string ClassName() const override { return "TrepBokActions"; }

    virtual TvqaGather MakeSQL();
    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void Start() override;
    void DoInitLayouts(TpmrGroups* AGroups) override;

private:
    TkvcField* Field(const char* vName) const;
};

// The booking vouchers report ("repBokVouItems"): the voucher lines of the
// bookings' journals (each booking's own and its bills', which lie under it)
// with the booking's current state beside each line; "BokID" keeps one
// booking's, 0 every booking's. Lines of journals no booking owns never
// show. A row drills down to its booking.
class TrepBokVouItems : public TrepVouItems {
public:
    using TrepVouItems::TrepVouItems;
    std::string ClassName() const override { return "TrepBokVouItems"; }

    Int64 prmBokID = 0;

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherReportParams() override;
    void DoGatherSQL(TvqaGather& vGather) override;
    void DoInitLayouts(TpmrGroups* AGroups) override;
    void DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) override;
    // The firm's stored design, else the shipped one.
    TkvrProfilerClass DoGetProfilerClass() const override;
};

// The hotel serials report ("rephtlSerials"): the serials report of the
// stock over the lines of the hotel bill kinds only (option "MnoIshtl");
// each row's "Number" is the serial's index and breaks the page after it, so
// that a design prints one serial a page.
class TrephtlSerials : public TrepSerials {
public:
    using TrepSerials::TrepSerials;
    std::string ClassName() const override { return "TrephtlSerials"; }

    void DetailFetch(TkvrFetch& Fetch) override;

protected:
    void DoGatherSQL(TvqaGather& vGather) override;
    TkvrProfilerClass DoGetProfilerClass() const override;
    // The options of the kinds whose lines are listed.
    virtual std::vector<std::string> KindOptions() const { return {"MnoIshtl"}; }
};

// The hotel bill kind's print ("repPrintGurarantee"), which the guarantee
// kinds name too: the serials of the hotel and the guarantee bills.
class TrepPrintGurarantee : public TrephtlSerials {
public:
    using TrephtlSerials::TrephtlSerials;
    std::string ClassName() const override { return "TrepPrintGurarantee"; }

protected:
    std::vector<std::string> KindOptions() const override { return {"MnoIshtl", "MnoIsGrnt"}; }
};

// The hotel material balances ("rephtlMatBalances"): the stock's material
// balances in one fixed order, books first, then by parent and name, a flat
// list whatever "ShowBooks" and "MatSortID" say.
class TrephtlMatBalances : public TrepMatBalances {
public:
    using TrepMatBalances::TrepMatBalances;
    std::string ClassName() const override { return "TrephtlMatBalances"; }

protected:
    std::unique_ptr<TBufIndexer> CreateIndexer() override;
    TkvrProfilerClass DoGetProfilerClass() const override;
};
