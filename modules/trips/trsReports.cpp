/*
 * Builds the trip reports from a single SQL statement per report, whose rows nested report
 * sections walk with one shared cursor, the detail command. Start has MakeGather compose the
 * statement and runs it; a header fetch then notes the current order in FID without moving the
 * cursor, and the detail fetch advances it until a row of another order appears, which the next
 * header takes up. Derived reports change the statement through MakeGather or DoGatherSQL and add
 * their own parameters, layouts and requests to those of their base. The grouping relies on the
 * sort order: rows of one order, and in the account report rows of one account, must follow each
 * other.
 */
#include "modules/trips/trsReports.h"

#include "modules/trips/trsClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/documents/vqrReports.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const TpmrReportTable trsrTripOrdersTable("TrepTripOrders", &TpmrCustomReport::Table);
const TpmrReportTable trsrTripScheduleTable("TrepTripSchedule", &TpmrCustomReport::Table);
const TpmrReportTable trsrTptmBusesTable("TrepTptmBuses", &TpmrCustomReport::Table);
const TpmrReportTable trsrAccTripsTable("TrepAccTrips", &TpmrCustomReport::Table);

// The id of the section of the customer accounts in the accounts report.
constexpr Integer trsrAccountsSectionID = 10000;

// Per journal, what was booked on the revenue account of the order's kind.
TSQLText trsrBookedMoney() {
    TSQLGather booked(TSQLName("VouItems"));
    // Reads the revenue account of each document kind out of its JSON options. A kind without that
    // option gives null, which equals no account in the join below, so nothing is summed for its
    // orders.
    booked.RegisterWithStatement(
        TSQLText("\"MunCTE\" as (select \"MunID\",  cast(\"MunData\"->'Options'->>'MnoAccRevenue' as integer) "
                 "\"MunAccRevenue\" from \"Muniments\")"));
    // Grouping by journal leaves one row per journal, so joining this result to the orders cannot
    // multiply their legs.
    booked.RegisterFieldGroupBy(TSQLName("VouJournal"));
    booked.RegisterField(TSQLText("sum(\"ItmDebit\") \"Debit\""), {});
    booked.RegisterField(TSQLText("sum(\"ItmCredit\") \"Credit\""), {});
    booked.RegisterJoin("Vouchers", "VouID", "ItmMaster", jtLeft);
    booked.RegisterJoin("TripOrders", "TpoJournal", "VouJournal", jtLeft);
    // This join must follow the one on TripOrders, because it compares TpoMuniment. Being an inner
    // join, it drops items on other accounts and items of journals without a trip order, although
    // the joins before it are left joins. Example: a sale that debits the customer 500 and credits
    // the revenue account 500 contributes only the credit of 500.
    booked.RegisterJoin(
        TSQLText("inner join \"MunCTE\" on \"MunID\" = \"TpoMuniment\" and \"MunAccRevenue\" = \"ItmAccount\""));
    return booked.MakeSelectSQL();
}

// The rows whose column, as text, contains vText; nothing for "". The
// document number is a number in the journals: it is compared as its text.
void trsrFilterContains(TvqaGather& vGather, const char* vColumn, const std::string& vText) {
    // An empty text adds no condition at all. Otherwise "12" finds 12, 112 and 1205, while a row
    // whose column is null drops out, since null is not like anything. The text travels as a bound
    // value and only the column name becomes part of the statement.
    if (vText.empty()) return;
    vGather.FilterCustom(TSQLText("cast(") + prmSQL::GDBName(TSQLName(vColumn)) + TSQLText(" as text) like ") +
                         vGather.BindText("%" + vText + "%"));
}

} // namespace

// ============================================================================
// TtrsReport
// ============================================================================

void TtrsReport::InitCacheArrays(TtrsCacheItems vCaches) {
    // The bus types are read only while the array is empty, so repeated calls do not fill it
    // twice; a change to the table during the report's life is not picked up once it is filled.
    if (vCaches.Contains(ccsBuyTypes) && BusTypesArr.empty())
        vqClasses::FillKeyArray(Transaction(), "BusTypes", "BstID", "BstName", BusTypesArr);
    // Drivers are accounts and buses sub-accounts: their names are the elements'.
    if (vCaches.Contains(ccsDrivers)) CacheData("Accounts", "ElmID", "ElmName");
    if (vCaches.Contains(ccsBuses)) CacheData("SubAccounts", "ElmID", "ElmName");
}

// ============================================================================
// TrepTripOrders: parameters, caches, the statement
// ============================================================================

void TrepTripOrders::DoGatherReportParams() {
    TtrsHeaderDetailReport::DoGatherReportParams();
    // The parameter is called TpoID but lands in prmTripID, which ApplyParams compares with
    // TptmMaster, the order id stored on the leg.
    SetParam("TpoID", prmTripID);
    SetParam("Number", prmNumber);
    SetParam("Note", prmNote);
    SetParam("From", prmFrom);
    SetParam("To", prmTo);
}

void TrepTripOrders::InitCache() {
    TtrsHeaderDetailReport::InitCache();
    // Each level has its own InitCacheArrays taking its own set of cache items, so the calls to
    // the bases are qualified with the class whose set they pass.
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciMuniments});
    // The accounts' names come with the drivers' below.
    TvqaReport::InitCacheArrays(TvqaCacheItems{ccaCurrencies, ccaRegions});
    // The bus types loaded here must be present before any cell is drawn: the "Buses" layout turns
    // type ids into names with BusTypesArr.
    InitCacheArrays(TtrsCacheItems{ccsDrivers, ccsBuyTypes, ccsBuses});
}

// Adds the conditions and the sort order shared by the order, schedule and bus reports. It names
// columns of TripOrders, TpoItems and Journals, so the gather passed in has to supply all three.
void TrepTripOrders::ApplyParams(TvqaGather& vGather) {
    trsrFilterContains(vGather, "TpoDoc", prmDoc);
    trsrFilterContains(vGather, "JurMunNumber", prmNumber);
    // The kinds arrive as a text list and are bound as one integer array; an order passes when its
    // kind is any member. A blank text, even one of spaces only, means no restriction.
    if (!rtl::Trim(prmMuniments).empty())
        vGather.FilterCustom(TSQLText("\"TpoMuniment\" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(prmMuniments, "Muniments")) + ")");
    trsrFilterContains(vGather, "TpoNote", prmNote);
    // This range is on the order's date. The date of the single leg is a separate filter, added by
    // TrepTptmBuses.
    vGather.FilterDateTime(TSQLName("TpoDate"), prmFromDate, prmToDate);
    vGather.FilterData(TSQLName("TptmMaster"), prmTripID);
    vGather.FilterData(TSQLName("TptmFrom"), prmFrom);
    vGather.FilterData(TSQLName("TptmTo"), prmTo);
    // TpoID follows the date so that two orders of the same day do not interleave their legs;
    // DetailFetch ends an order at the first row with another id, and mixed rows would split it
    // into several headers.
    vGather.RegisterOrder(std::vector<TSQLName>{"TpoDate", "TpoID", "TptmNumber"}, false);
    // "AccountsArr": the account asked with its sub-tree, within the user's limits.
    if (!rtl::Trim(prmAccountsArr).empty())
        vGather.FilterCustom(TSQLText("\"TpoAccount\" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(prmAccountsArr, "AccountsArr")) + ")");
    // A user limited to his document kinds sees only their orders.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        session->FilterUserMuniments(TSQLName("TpoMuniment"), vGather);
}

// Composes the statement with one row per leg. Start calls it, and TrepTripSchedule replaces it
// with a statement of its own.
TvqaGather TrepTripOrders::MakeGather() {
    TvqaGather gather(TSQLName("TripOrders"));
    gather.RegisterField(TSQLText("*"), {});
    gather.RegisterWithStatement(TSQLText("\"TripCTE\" as (") + trsrBookedMoney() + TSQLText(")"));
    // The inner join leaves out orders that have no legs. The joins below are left joins, so an
    // order without a dealer, journal or booked money still shows, with those columns null.
    gather.RegisterJoin("TpoItems", "TptmMaster", "TpoID", jtInner);
    gather.RegisterJoin("TripDealers", "TdrID", "TpoDealer", jtLeft);
    gather.RegisterJoin("Journals", "JurID", "TpoJournal", jtLeft);
    gather.RegisterJoin("TripCTE", "VouJournal", "TpoJournal", jtLeft);
    ApplyParams(gather);
    // The hook for derived reports runs after ApplyParams, so sort columns it registers come after
    // date, order and leg number.
    DoGatherSQL(gather);
    return gather;
}

void TrepTripOrders::Start() {
    TtrsHeaderDetailReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    // Without a command there is nothing to fetch from, so the report stops with an error here
    // instead of printing as empty.
    if (command == nullptr) throw Exception("Cannot run the trips report: not connected");
    FID = 0;
    const TvqaGather gather = MakeGather();
    // The text holds placeholders only, and the values collected while the filters were added are
    // bound to the command afterwards. Text and values must therefore come from the same gather
    // object.
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

void TrepTripOrders::Finish() {
    TtrsHeaderDetailReport::Finish();
    FID = 0;
}

// Gives null when there is no command or the cursor is past the last row, so a column can be read
// only while the cursor stands on a row.
TkvcField* TrepTripOrders::Field(const char* vName) const {
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// ============================================================================
// TrepTripOrders: rows
// ============================================================================

bool TrepTripOrders::OnCurrentOrder() const {
    // Tells whether the cursor is still on the order whose header was fetched last. The end of the
    // rows counts as having left the order.
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() && kvFields::ReadAsInt64(Field("TpoID")) == FID;
}

// Serves both header and leg rows: a header passes leg number 0, a detail row its TptmNumber, and
// both carry the order id as the row's id.
void TrepTripOrders::FillOrderRow(TkvrFetch& Fetch, bool vWithLeg) {
    Fetch.ID = FID;
    pmrClasses::FillRowData(Fetch, kvFields::ReadAsInteger(Field("TpoMuniment")), 0, 0,
                            vWithLeg ? kvFields::ReadAsInteger(Field("TptmNumber")) : 0, clNone, clNone, false);
}

// Opens the next order on the row where the cursor already stands. It never advances the cursor
// itself; the detail fetch does, and a new header is reached because the previous order's details
// have moved past its last leg.
void TrepTripOrders::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    FID = kvFields::ReadAsInt64(Field("TpoID"));
    FillOrderRow(Fetch, false);
    // The account is set per order, before its cells are drawn, as each order may belong to a
    // different customer.
    SetAccount(kvFields::ReadAsInteger(Field("TpoAccount")));
}

void TrepTripOrders::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The first leg shares its row with the header, so moving on the first call would lose it.
    // Example: order 7 has legs 1 and 2, followed by order 9. The first call shows leg 1, the
    // second moves to leg 2, the third moves to order 9 and ends the section, leaving the cursor
    // there for the next header.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (!OnCurrentOrder()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.Accepted()) FillOrderRow(Fetch, true);
}

// ============================================================================
// TrepTripOrders: cells
// ============================================================================

void TrepTripOrders::DoInitLayouts(TpmrGroups* AGroups) {
    TtrsHeaderDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    // Group and name identify a cell. Apart from "Buses", which computes its own text, every name
    // added in this method needs a request of the same name in DoInitRequests, so a new column has
    // to be entered in both.
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName) {
        AGroups->CreateLayout(vGroup, vClass, vName, nullptr, 0, 0, nullptr, {}, {}, "", vName);
    };
    for (const char* name : {"TpoID", "TpoMuniment", "JurMunNumber"}) add("TripOrder", text, name);
    add("TripOrder", date, "TpoDate");
    for (const char* name : {"TpoNote", "TpoDoc", "TpoCur"}) add("TripOrder", text, name);
    for (const char* name : {"TpoEqu", "TpoCurDebit", "TpoCurCredit", "Debit", "Credit"}) add("TripOrder", amount, name);
    // The buses ordered, by type: "كوستر [2], حافلة كبيرة [1]".
    AGroups->CreateLayout(
        "TripOrder", text, "Buses",
        [this](TkvrCell* vCell) {
            // Past the last row there is no order to read, so the cell is left as it is.
            if (DetailCMD() == nullptr || DetailCMD()->Done()) return;
            vCell->SetAsString(trsClasses::GetTripBuses(kvFields::ReadAsString(Field("TpoBuses")), BusTypesArr));
        },
        0, 0, nullptr, {}, {}, "", "Buses");
    for (const char* name : {"TpoTaxRate", "TpoTax"}) add("TripOrder", amount, name);

    add("TripItems", date, "TptmDate");
    for (const char* name : {"TptmFrom", "TptmTo", "TptmNote", "TptmHotelName", "TptmFlyName", "TptmFlyCode"})
        add("TripItems", text, name);
    add("TripItems", LayoutClassOf<TpmrTimeLayout>(), "TptmFlyTime");

    for (const char* name : {"TdrName", "TdrTel", "TdrMobile", "TdrAddress", "TdrNote"}) add("TripDealer", text, name);
}

void TrepTripOrders::DoInitRequests() {
    TtrsHeaderDetailReport::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    // Columns shown as stored. Those that hold an id are registered separately below, with the
    // array or cache that gives their name.
    for (const char* name :
         {"TpoID", "JurMunNumber", "TpoDate", "TpoNote", "TpoDoc", "TpoEqu", "TpoCurDebit", "TpoCurCredit", "Debit",
          "Credit", "TpoTaxRate", "TpoTax", "TptmDate", "TptmNote", "TptmHotelName", "TptmFlyName", "TptmFlyCode",
          "TptmFlyTime", "TdrName", "TdrTel", "TdrMobile", "TdrAddress", "TdrNote"})
        (void)TvqDBRequest::Create(this, name, command);
    (void)AddRequest<TvqrCacheNameRequest>("TpoMuniment", command, &MunimentsArr());
    (void)TvqDBKeyRequest::Create(this, "TpoCur", command, static_cast<const TKeyArray&>(CurrenciesArr));
    for (const char* name : {"TptmFrom", "TptmTo"}) (void)AddRequest<TvqrCacheNameRequest>(name, command, &ElementsCache());
}

// ============================================================================
// TrepTripSchedule
// ============================================================================

void TrepTripSchedule::DoGatherReportParams() {
    TrepTripOrders::DoGatherReportParams();
    SetParam("RepeatCount", prmRepeatCount, false);
}

// Takes the agent's schedule statement as its start instead of the TripOrders one, then applies
// the same filters and the same hook, so Start and the order fetches of the base work on it
// unchanged.
TvqaGather TrepTripSchedule::MakeGather() {
    const TtrsAgent* agent = trsClasses::trsAgent();
    if (agent == nullptr) throw Exception("Cannot run the trip schedule: the trips agent is not open");
    TvqaGather gather;
    // The agent returns the plain base type, so only that part of the gather is assigned. This has
    // to come first: it would overwrite any fields, joins or filters registered before it.
    static_cast<TSQLGather&>(gather) = agent->GatherTripsSchedule(Params());
    gather.RegisterField(TSQLText("*"), {});
    gather.RegisterJoin("TripDealers", "TdrID", "TpoDealer", jtLeft);
    ApplyParams(gather);
    DoGatherSQL(gather);
    return gather;
}

// Like the base's detail fetch, but with RepeatCount on it shows a row TpoCount times, once per
// bus ordered, by leaving the cursor in place until FCount is used up.
void TrepTripSchedule::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.IsFirst()) {
        // Example with TpoCount 3 and repeating on: the first call shows the row with FCount 3,
        // the next two lower it to 2 and 1 and show the row again, and the fourth reaches 0 and
        // moves on. A count of 0 still shows its row once, because the count is tested only on the
        // following call.
        FCount = kvFields::ReadAsInteger(Field("TpoCount"));
    } else if (--FCount < 1 || !prmRepeatCount) {
        (void)command->Next();
        // The count belongs to the new row and must be read again after each move, or the
        // repetitions of the previous row would run on.
        FCount = kvFields::ReadAsInteger(Field("TpoCount"));
    }
    // Tested after the move and before filling, so a repeated row passes while the first row of
    // another order ends the section.
    if (!OnCurrentOrder()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.Accepted()) FillOrderRow(Fetch, true);
}

void TrepTripSchedule::DoInitLayouts(TpmrGroups* AGroups) {
    TrepTripOrders::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    AGroups->CreateLayout("TripItems", LayoutClassOf<TpmrTextLayout>(), "TpoType", nullptr, 0, 0, nullptr, {}, {}, "",
                          "TpoType");
    AGroups->CreateLayout("TripItems", LayoutClassOf<TpmrIntegerLayout>(), "TpoCount", nullptr, 0, 0, nullptr, {}, {},
                          "", "TpoCount");
}

void TrepTripSchedule::DoInitRequests() {
    TrepTripOrders::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    (void)TvqDBKeyRequest::Create(this, "TpoType", command, static_cast<const TKeyArray&>(BusTypesArr));
    (void)TvqDBRequest::Create(this, "TpoCount", command);
}

// ============================================================================
// TrepTptmBuses
// ============================================================================

void TrepTptmBuses::DoGatherReportParams() {
    TrepTripOrders::DoGatherReportParams();
    SetParam("BusType", prmBusType);
    SetParam("Bus", prmBus);
    SetParam("Driver", prmDriver);
    SetParam("TripFromDate", prmTripFromDate);
    SetParam("TripToDate", prmTripToDate);
    SetParam("ShowAll", prmShowAll, false);
}

void TrepTptmBuses::DoGatherSQL(TvqaGather& vGather) {
    TrepTripOrders::DoGatherSQL(vGather);
    // With "ShowAll" the legs without activated buses come too.
    const TSQLText join = prmShowAll ? TSQLText("left join") : TSQLText("inner join");
    // A leg is identified by order and number together, since leg numbers repeat from order to
    // order. A leg with three activated buses gives three rows, each shown as a detail row of its
    // own.
    vGather.RegisterJoin(join + TSQLText(" \"TptmBuses\" on \"TptmbMaster\" = \"TptmMaster\" and "
                                         "\"TptmbNumber\" = \"TptmNumber\""));
    vGather.FilterData(TSQLName("TptmbBusType"), prmBusType);
    vGather.FilterData(TSQLName("TptmbBus"), prmBus);
    vGather.FilterData(TSQLName("TptmbDriver"), prmDriver);
    // Here the date is that of the leg, so an order taken in May can be found by a trip in June.
    vGather.FilterDateTime(TSQLName("TptmDate"), prmTripFromDate, prmTripToDate);
    // The buses of one leg in the order they were activated.
    vGather.RegisterOrder(TSQLName("TptmbID"));
}

void TrepTptmBuses::Start() {
    TrepTripOrders::Start();
    ApplyChain({"TptmbID", "TptmbBusType", "TptmbBus", "TptmbDriver"}, "TripActivate");
}

void TrepTptmBuses::DoInitLayouts(TpmrGroups* AGroups) {
    TrepTripOrders::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    // The names repeat in DoInitRequests below, where ids are turned into names and values that
    // may be null get a nullable request.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName) {
        AGroups->CreateLayout("Buses", vClass, vName, nullptr, 0, 0, nullptr, {}, {}, "", vName);
    };
    for (const char* name : {"TptmbID", "TptmbBusType", "TptmbBus", "TptmbDriver"})
        add(LayoutClassOf<TpmrDataLayout>(), name);
    add(LayoutClassOf<TpmrTextLayout>(), "TptmbAccount");
    for (const char* name : {"TptmbCommissionRate", "TptmbValue", "TptmbExpense"})
        add(LayoutClassOf<TpmrCurrencyLayout>(), name);
    add(LayoutClassOf<TpmrTextLayout>(), "TptmbNote");
}

void TrepTptmBuses::DoInitRequests() {
    TrepTripOrders::DoInitRequests();
    TkvcSQLCommand* command = DetailCMD();
    (void)TvqDBKeyRequest::Create(this, "TptmbBusType", command, static_cast<const TKeyArray&>(BusTypesArr));
    // Each name by the row's own bus, driver and account id.
    for (const char* name : {"TptmbBus", "TptmbDriver", "TptmbAccount"})
        (void)AddRequest<TvqrCacheNameRequest>(name, command, &ElementsCache());
    (void)TvqDBRequest::Create(this, "TptmbID", command, std::string("TptmbID"));
    // A leg without buses ("ShowAll") leaves them empty.
    for (const char* name : {"TptmbCommissionRate", "TptmbValue", "TptmbExpense", "TptmbNote"})
        (void)AddRequest<TvqrNullableRequest>(name, command);
}

// ============================================================================
// TrepAccTrips
// ============================================================================

void TrepAccTrips::DoInitSections(TkvrSections* ASections) {
    // The bases' sections would be the report's top: made as a report of no
    // sections, the tree below is its own.
    FOwnSections = true;
    // The flag is lowered on both ways out. Were it left set after an exception, a later call
    // would still be treated as a report without sections.
    try {
        TrepTptmBuses::DoInitSections(ASections);
    } catch (...) {
        FOwnSections = false;
        throw;
    }
    FOwnSections = false;
    if (ASections == nullptr) return;
    // The tree is account, then order header, then details and footer. The fetches are called
    // through this class, so the order and detail sections use the versions below that also stop
    // at a change of account.
    FAccSection = ASections->RegisterSection(
        "AccountsHeader", prmLangs::_("الحساب"), sciHeaderDetails, trsrAccountsSectionID,
        [this](TkvrFetch& vFetch) { AccountsFetch(vFetch); }, slwAuto);
    TkvrSection* header = FAccSection->Sections()->RegisterSection(
        "HeaderDetail", prmLangs::_("راس التفصيل"), sciHeaderDetails, 6,
        [this](TkvrFetch& vFetch) { HeaderDetailFetch(vFetch); }, slwAuto);
    (void)header->Sections()->RegisterSection(
        "Detail", prmLangs::_("التفصيل"), sciDetails, 7, [this](TkvrFetch& vFetch) { DetailFetch(vFetch); }, slwAuto);
    (void)header->Sections()->RegisterSection(
        "FooterDetail", prmLangs::_("اسفل التفصيل"), sciFooterDetails, 8,
        [this](TkvrFetch& vFetch) { FooterDetailFetch(vFetch); }, slwAuto);
}

void TrepAccTrips::DoGatherSQL(TvqaGather& vGather) {
    TrepTptmBuses::DoGatherSQL(vGather);
    // The inherited order starts with the date and has to be cleared, not extended: the account
    // must be the first sort column. Sorted by date, a customer with orders on Monday and
    // Wednesday would get two sections whenever another customer's order fell on Tuesday.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"TpoAccount", "TpoDate", "TpoID", "TptmNumber", "TptmbID"}, false);
}

void TrepAccTrips::Start() {
    // Forgets the account of an earlier run before the statement is started again.
    FSectionAccount = 0;
    TrepTptmBuses::Start();
    // Balances are filled after the base's Start and only when there are account buffers.
    if (TAccBuffers* buffers = AccBuffers()) buffers->FillBalances(false);
}

void TrepAccTrips::DoInitLayouts(TpmrGroups* AGroups) {
    TrepTptmBuses::DoInitLayouts(AGroups);
    if (AGroups != nullptr) RegisterAccBalanceLayout(AGroups);
}

// Compares the current row with the account whose section is open. Callers test for the end of the
// rows first, so the column is read from an existing row.
bool TrepAccTrips::OtherAccount() const {
    return kvFields::ReadAsInteger(Field("TpoAccount")) != FSectionAccount;
}

// Opens a section for the account on the current row and leaves the cursor there. Example: with
// rows for account 5, orders 7 and 8, then account 9, order 6, it opens 5; the headers take 7 and
// 8, the header fetch stops at the row of 9, and the next call opens 9.
void TrepAccTrips::AccountsFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    FSectionAccount = kvFields::ReadAsInteger(Field("TpoAccount"));
    Fetch.ID = FSectionAccount;
    // Set once per account here, which is why the header fetch of this class, unlike the base's,
    // does not set it.
    SetAccount(FSectionAccount);
}

void TrepAccTrips::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    // A change of account ends the headers without moving the cursor, so AccountsFetch finds the
    // waiting row.
    if (command == nullptr || command->Done() || OtherAccount()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    FID = kvFields::ReadAsInt64(Field("TpoID"));
    FillOrderRow(Fetch, false);
}

void TrepAccTrips::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    // The order is tested first: that test is also true at the end of the rows, so the account is
    // then not read.
    if (!OnCurrentOrder() || OtherAccount()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.Accepted()) FillOrderRow(Fetch, true);
}
