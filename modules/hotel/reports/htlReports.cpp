/*
 * Runs the hotel reports over booking states, entries, account entries, movements, room states and
 * booking actions. Start collects fields, joins and bound filters in a TvqaGather and executes the
 * select on the detail command; the fetch methods step that cursor, and the layouts' closures fill
 * cells from its current row or from values copied out of it. Reports derived from the booking
 * states report change its query in DoGatherSQL, which MakeGather calls before it adds the
 * parameter filters. The parameters must be gathered before the query is built.
 */
#include "modules/hotel/reports/htlReports.h"

#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlConsts.h"
#include "modules/hotel/controls/htlDBCtrls.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkTypes.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The design filers find a report's stored design by its class name: without
// its table a design read for a hotel report would leave it no rows.
const TpmrReportTable htlrpReportTable("ThtlReport", &TpmrCustomReport::Table);
const TpmrReportTable htlrpHeaderDetailTable("ThtlHeaderDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable htlrpDetailTable("ThtlDetailReport", &TpmrCustomReport::Table);
const TpmrReportTable htlrpCustomBookingsTable("TrepCustomBookings", &TpmrCustomReport::Table);
const TpmrReportTable htlrpBokStatesTable("TrepBokStates", &TpmrCustomReport::Table);
const TpmrReportTable htlrpBokEntriesTable("TrepBokEntries", &TpmrCustomReport::Table);
const TpmrReportTable htlrpBokAccEntriesTable("TrepBokAccEntries", &TpmrCustomReport::Table);
const TpmrReportTable htlrpBokMovementTable("TrepBokMovement", &TpmrCustomReport::Table);
const TpmrReportTable htlrpRomStatesTable("TrepRomStates", &TpmrCustomReport::Table);
const TpmrReportTable htlrpBokActionsTable("TrepBokActions", &TpmrCustomReport::Table);
const TpmrReportTable htlrpBokVouItemsTable("TrepBokVouItems", &TpmrCustomReport::Table);
const TpmrReportTable htlrpSerialsTable("TrephtlSerials", &TpmrCustomReport::Table);
const TpmrReportTable htlrpPrintGuraranteeTable("TrepPrintGurarantee", &TpmrCustomReport::Table);
const TpmrReportTable htlrpMatBalancesTable("TrephtlMatBalances", &TpmrCustomReport::Table);

} // namespace

// ============================================================================
// ThtlReport
// ============================================================================

void ThtlReport::Start() {
    TvqaReport::Start();
    // The business book comes from the running agent's options; without an agent the options are
    // read from the database on the report's transaction, and with neither the book stays 0. The
    // account list is built from whichever book was found.
    Integer book = 0;
    if (ThtlAgent* agent = htlClasses::htlAgent())
        book = agent->Options()->BusinessBook;
    else if (TkvcSQLTransaction* transaction = Transaction())
        book = ThtlOptions::Create(*transaction).BusinessBook;
    FBusinessAccounts = vqaClasses::AccArrayAgg(book, 0, 0, 0, 0, false, false);
}

// Loads the names that cells show for ids. Room classes, room states and booking classes share the
// one map FNames, keyed by table name and id, so class 3 of the rooms is "RomClasses3" and class 3
// of the bookings "BokClasses3". Once the map holds a name, later calls leave it alone, and a name
// changed in the database meanwhile is not seen by this report.
void ThtlReport::InitCache() {
    TvqaReport::InitCache();
    InitCacheArrays(TvqeCacheItems{cciUsers});
    InitCacheArrays(TvqaCacheItems{ccaCurrencies});
    TkvcSQLTransaction* transaction = Transaction();
    // Without a transaction the map stays empty and CachedName answers with empty texts.
    if (transaction == nullptr || !FNames.empty()) return;
    // Table and column names are the program's own.
    const char* const tables[][3] = {
        {"RomClasses", "RmcsID", "RmcsName"}, {"RomStates", "RmstID", "RmstName"}, {"BokClasses", "BkcsID", "BkcsName"}};
    for (const auto& table : tables) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            std::string("select \"") + table[1] + "\", \"" + table[2] + "\" from \"" + table[0] + "\"");
        // Execute already loads the first row, so the loop tests Done before it reads and calls
        // Next only after a row has been stored.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            FNames[table[0] + kvFields::ReadAsString(command->Fields()->Items(0))] =
                kvFields::ReadAsString(command->Fields()->Items(1));
    }
}

// Rebuilds the key that InitCache stored, the table name followed directly by the id. An id that
// was not loaded gives an empty text, so a cell stays blank instead of failing.
std::string ThtlReport::CachedName(const std::string& vTable, Int64 vID) const {
    const auto found = FNames.find(vTable + std::to_string(vID));
    return found != FNames.end() ? found->second : std::string();
}

TkvrProfilerClass ThtlReport::DoGetProfilerClass() const {
    return kvrClasses::ProfilerClassOf<TstcPrintDesignProfiler>();
}

// Turns a single account given as "BkstAccount" into the list parameter "AccountsArr". The states
// query has no filter on FBkstParams.Account and tests account lists instead, so without this step
// the single account would not narrow it. An account of 0 leaves "AccountsArr" as it came.
void ThtlReport::FixupParams() {
    TvqaReport::FixupParams();
    IMiscParams* params = Params();
    if (params == nullptr) return;
    const Integer account = prmClasses::ParamAsInteger(params->ItemOfName("BkstAccount"));
    if (account != 0)
        params->GetParam("AccountsArr")->SetAsString(vqaClasses::AccArrayAgg(account, 0, 0, 0, 0, false, false));
}

// Reads the booking filters into the members that MakeGather and MakeSQL use later. FBkstParams
// serves here as a set of filters, not as a row: its empty values mean that nothing was asked for
// that column.
void ThtlReport::DoGatherReportParams() {
    TvqaReport::DoGatherReportParams();
    SetParam("Period", prmPeriod);
    SetParam("BokID", prmBokID);
    SetParam("BokUID", prmBokUID);
    SetParam("BokCode", prmBokCode);
    SetParam("BokArrivals", prmArrivals, false);
    SetParam("BokDepartures", prmDepartures, false);
    SetParam("BokInHouse", prmInHouse, false);
    // The queries filter by the text key, so a booking given only by its number is translated
    // here. A BokUID that was given wins and saves the query. A number without a row leaves
    // prmBokUID empty, which the queries take as no booking filter.
    if (prmBokUID.empty() && prmBokID != 0)
        if (TkvcSQLTransaction* transaction = Transaction()) {
            std::unique_ptr<TkvcSQLCommand> command =
                transaction->CreateCommand("select \"BokUID\" from \"Bookings\" where \"BokID\" = ?ID");
            kvFields::WriteAsInt64(command->Param("ID"), prmBokID);
            if (command->Execute(true) && !command->Done())
                prmBokUID = kvFields::ReadAsString(command->Fields()->Items(0));
        }
    // Each filter under its column name, else under its field name.
    FBkstParams = TBokStatesRec();
    // The second name is tried only while the value is still 0, so "BkstRoom" wins over "Room". A
    // 0 sent under the column name counts as not given: "BkstRoom" 0 with "Room" 12 gives 12. The
    // text and date helpers below follow the same rule with their own empty values.
    const auto integer = [this](const char* vColumn, const char* vField, Integer& vValue) {
        SetParam(vColumn, vValue);
        if (vValue == 0) SetParam(vField, vValue);
    };
    const auto text = [this](const char* vColumn, const char* vField, std::string& vValue) {
        SetParam(vColumn, vValue);
        if (vValue.empty()) SetParam(vField, vValue);
    };
    const auto date = [this](const char* vColumn, const char* vField, TDateTime& vValue) {
        SetParam(vColumn, vValue);
        if (vValue == TDateTime()) SetParam(vField, vValue);
    };
    integer("BkstState", "State", FBkstParams.State);
    integer("BkstRoom", "Room", FBkstParams.Room);
    integer("BkstGuest", "Guest", FBkstParams.Guest);
    integer("BkstAccount", "Account", FBkstParams.Account);
    integer("BkstBokClass", "BokClass", FBkstParams.BokClass);
    integer("BkstCur", "Cur", FBkstParams.Cur);
    text("BkstStates", "States", FBkstParams.States);
    date("BkstFromDate", "FromDate", FBkstParams.FromDate);
    date("BkstToDate", "ToDate", FBkstParams.ToDate);
}

// Links a row to its booking. The detail fetches store the booking's key in the row data as
// "BokUID"; it is read back here and passed to the "htlBookings" seed. A row without data or with
// an empty key keeps the base report's behaviour, so a new report gets this link just by adding
// that member to its rows.
void ThtlReport::DoPerformDefaultChain(TkvrCell* Cell, TkvrRow* Row) {
    TDON_Object* data = Row != nullptr ? Row->JData() : nullptr;
    const std::string booking = data != nullptr ? TJSONValueHelper::GetAsString(data, "BokUID") : std::string();
    if (booking.empty()) {
        TvqaReport::DoPerformDefaultChain(Cell, Row);
        return;
    }
    (void)prmEngines::SeedList()->Execute("htlBookings", {"BokUID"}, {TValue::From(booking)});
}

// ============================================================================
// TrepBokStates
// ============================================================================

TvqaGather TrepBokStates::MakeGather() {
    // The order of the steps matters to the derived reports. Fields, joins and order are
    // registered first; DoGatherSQL then may change the table, clear the order or replace the
    // whole gather; the parameter filters come last and so apply to whatever DoGatherSQL left
    // behind.
    TvqaGather gather(TSQLName("viewBokStates"));
    gather.RegisterField(std::vector<TSQLName>{
        "BkstUID", "BkstState", "BkstAccount", "BkstRoom", "BkstGuest", "BkstFromDate", "BkstToDate",
        "BkstCheckInDate", "BkstCheckOutDate", "BkstAdults", "BkstChildren", "BkstEscorts", "BkstNote", "BkstDays",
        "BkstPrice", "BkstDiscountRate", "BkgCode", "BokJournal", "BokCode", "BkstGuestName", "BkstCurName",
        "BkstRomName", "BkstRmcsName", "BkcsName", "Escorts", "BokItmDebit", "BokItmCredit", "RmstName"});
    // A left join keeps bookings whose journal has no balance row; their BokItmDebit and
    // BokItmCredit are then null.
    gather.RegisterJoin(TSQLText("left join \"viewBokBalances\" on \"BokItmJournal\" = \"BokJournal\""));
    // The escorts of a stay arrive as one JSON array in one column, so a stay with three escorts
    // is still one row of the report. A stay without escorts keeps its row as well, with a null in
    // "Escorts". DetailFetch passes the text to UpdateEscorts.
    gather.RegisterJoin(TSQLText("left join lateral (select jsonb_agg(\"viewEscorts\".*) \"Escorts\" from \"viewEscorts\" "
                                 "where \"EsctMaster\" = \"BkstUID\") x on true"));
    gather.RegisterJoin(TSQLText("left join \"viewRsdtStates\" on \"RmdtRoom\" = \"BkstRoom\""));
    // BokCreateDate settles the order of stays that begin at the same time; TrepBokEntries has to
    // clear this order before it sets its own.
    gather.RegisterOrder(std::vector<TSQLName>{"BkstFromDate", "BokCreateDate"}, false);
    DoGatherSQL(gather);
    ApplyBkstParams(gather);
    return gather;
}

// Adds a condition for each parameter that was given; 0, an empty text and an empty date add none.
// Texts and lists are bound through the gather and leave only placeholders in the SQL, so Start
// has to call Bind on the command before it executes.
void TrepBokStates::ApplyBkstParams(TvqaGather& vGather) {
    if (!prmBokUID.empty()) vGather.FilterCustom(TSQLText("\"BkstUID\" = ") + vGather.BindText(prmBokUID));
    // The tested column is asked from AccountsFld() instead of being written here. A list of
    // blanks counts as no list.
    if (!rtl::Trim(prmAccountsArr).empty())
        vGather.FilterCustom(prmSQL::GDBName(TSQLName(AccountsFld())) + TSQLText(" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(prmAccountsArr, "AccountsArr")) +
                             TSQLText(")"));
    // Since 0 stands for not given, these pairs cannot ask for a value of 0.
    const std::pair<const char*, Integer> equal[] = {{"BkstGuest", FBkstParams.Guest},
                                                     {"BkstRoom", FBkstParams.Room},
                                                     {"BkstBokClass", FBkstParams.BokClass},
                                                     {"BkstCur", FBkstParams.Cur},
                                                     {"BkstState", FBkstParams.State}};
    for (const auto& [column, value] : equal)
        if (value != 0) vGather.FilterData(TSQLName(column), value);
    if (!rtl::Trim(FBkstParams.States).empty())
        vGather.FilterCustom(TSQLText("\"BkstState\" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(FBkstParams.States, "BkstStates")) +
                             TSQLText(")"));
    // The code is matched anywhere in the column and in upper case: "ab1" looks for %AB1%. The
    // column itself is compared as stored. TrepBokActions treats the same parameter differently
    // and wants the whole code.
    if (!prmBokCode.empty())
        vGather.FilterCustom(TSQLText("\"BokCode\" like ") +
                             vGather.BindText("%" + rtl::UpperCase(prmBokCode) + "%"));
    // The stays that overlap the dates asked.
    if (FBkstParams.FromDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkstToDate\" >= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", FBkstParams.FromDate)) +
                             TSQLText("::date"));
    // With both dates set, a stay from 3 to 8 May is found for 5 to 6 May, because 8 >= 5 and 3 <=
    // 6. With one date alone the other side stays open.
    if (FBkstParams.ToDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkstFromDate\" <= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", FBkstParams.ToDate)) +
                             TSQLText("::date"));
    // Arrivals, departures and stays in the house on the reference day.
    if (!prmArrivals && !prmDepartures && !prmInHouse) return;
    // The day is today, unless arrivals or departures are asked together with a ToDate, which then
    // takes its place. The overlap conditions above still apply beside it.
    TSQLText day = TSQLText("current_date");
    if ((prmArrivals || prmDepartures) && FBkstParams.ToDate != TDateTime())
        day = vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", FBkstParams.ToDate)) + TSQLText("::date");
    // The chosen tests are alternatives: arrivals and departures together list a booking that
    // meets either one. They are collected into one text first, because separate filters would
    // have to hold at the same time.
    TSQLText any;
    const auto orAdd = [&any](const TSQLText& vCondition) {
        any = any.empty() ? vCondition : any + TSQLText(" or ") + vCondition;
    };
    if (prmArrivals) orAdd(TSQLText("\"BkstFromDate\"::date = ") + day);
    if (prmDepartures) orAdd(TSQLText("\"BkstToDate\"::date = ") + day);
    // In house is decided by state 100 alone; the day plays no part in it.
    if (prmInHouse) orAdd(TSQLText("\"BkstState\" = 100"));
    // The brackets hold the "or" parts together when this condition is combined with the other
    // filters.
    if (!any.empty()) vGather.FilterCustom(TSQLText("(") + any + TSQLText(")"));
}

// Runs the query once for the whole report. The text is set before Bind, since the parameters
// belong to the statement, and Execute comes last. Execute loads the first row, which is why the
// first fetch must not call Next. Without a command there is nothing to run on, and the report
// stops with an exception rather than printing empty.
void TrepBokStates::Start() {
    TrepCustomBookings::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the booking states report: not connected");
    const TvqaGather gather = MakeGather();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

// Finds a column of the cursor's current row. The result is nullptr without a command or after the
// last row, so most cell fillers are wrapped in a check that a row is current before they come
// here.
TkvcField* TrepBokStates::Field(const char* vName) const {
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// Moves the report one row on. Start has left the cursor on the first row, so the first fetch only
// tests for the end; a Next there would lose that row. On an accepted row it sets the state that
// the cells and the escorts sub-section use until the next fetch.
void TrepBokStates::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // A fetch that is not accepted has moved the cursor but leaves the account, the journal and
    // the escorts as they were.
    if (!Fetch.Accepted()) return;
    SetAccount(kvFields::ReadAsInteger(Field("BkstAccount")));
    SetSubAccount(kvFields::ReadAsInteger(Field("BkstGuest")));
    FBokJournal = kvFields::ReadAsInt64(Field("BokJournal"));
    UpdateEscorts(kvFields::ReadAsString(Field("Escorts")));
    // The stay's BkstUID is stored under the name "BokUID", because that is the member
    // DoPerformDefaultChain looks for.
    if (Fetch.Data != nullptr) Fetch.Data->Add("BokUID", kvFields::ReadAsString(Field("BkstUID")));
}

// The parsed escorts belong to the last row fetched and are freed with the run, so a later run
// does not start with them.
void TrepBokStates::Finish() {
    TrepCustomBookings::Finish();
    FEscorts.reset();
}

// Replaces the escorts by those of the current row. The old ones are dropped before the parse, so
// an empty text, a text that fails to parse or JSON that is not an array leaves none; otherwise
// the escorts of the previous booking would be printed under this one. When UseEscorts() is false
// nothing is parsed.
void TrepBokStates::UpdateEscorts(const std::string& vText) {
    if (!UseEscorts()) return;
    FEscorts.reset();
    if (rtl::Trim(vText).empty()) return;
    try {
        std::unique_ptr<TDON_Value> value = kvDON::JsonParseValueString(vText, {});
        if (dynamic_cast<TDON_Array*>(value.get()) != nullptr) FEscorts = std::move(value);
    } catch (const Exception&) {
        // A text that does not parse leaves no escorts.
    }
}

// The cast gives nullptr when nothing is held, so callers have one test for a booking without
// escorts.
const TDON_Array* TrepBokStates::Escorts() const {
    return dynamic_cast<const TDON_Array*>(FEscorts.get());
}

// SubPos is the index of the current escort; DoRequestDescriptor reads the array at the same
// position. Without escorts Step gets a count of 0.
void TrepBokStates::EscortsFetch(TkvrFetch& Fetch) {
    const TDON_Array* escorts = Escorts();
    (void)Fetch.Step(SubPos, escorts != nullptr ? static_cast<Integer>(escorts->Count()) : 0);
}

// Hangs the escorts under the "Detail" section, so they are listed for each booking row.
// FEscortsSection is cleared before the early returns, because DoRequestDescriptor compares
// sections with it and must not meet a pointer from an earlier set of sections.
void TrepBokStates::DoInitSections(TkvrSections* ASections) {
    TrepCustomBookings::DoInitSections(ASections);
    FEscortsSection = nullptr;
    if (!UseEscorts() || ASections == nullptr) return;
    TkvrSection* detail = ASections->Find("Detail");
    if (detail == nullptr) return;
    FEscortsSection = detail->Sections()->RegisterSection(
        "EscrortsDetails", prmLangs::_("المرافقين"), sciDetails, 80000, [this](TkvrFetch& vFetch) { EscortsFetch(vFetch); },
        slwAuto);
}

// Fills the descriptor cells of an escort. An escort's descriptors are a list of name and text
// pairs under "EsctRows", so the cell is found by name: layout number 5 looks for the entry named
// "_Dsc5", ignoring case, and shows its "EsctText". Cells outside the escorts section, or of
// another guid than "SubAccounts", go to the base report.
void TrepBokStates::DoRequestDescriptor(TkvrCell* Cell) {
    TkvrSection* section = Cell != nullptr && Cell->Row() != nullptr ? Cell->Row()->Section() : nullptr;
    if (Cell == nullptr || Cell->Layout() == nullptr || Cell->Layout()->Guid() != "SubAccounts" ||
        FEscortsSection == nullptr || section != FEscortsSection) {
        TrepCustomBookings::DoRequestDescriptor(Cell);
        return;
    }
    const TDON_Array* escorts = Escorts();
    // Without escorts, or with SubPos outside the array, the cell keeps what it had; Item must not
    // be called with such an index.
    if (escorts == nullptr || SubPos < 0 || SubPos >= escorts->Count()) return;
    const auto* rows = dynamic_cast<const TDON_Array*>(TDON_Value::Values(escorts->Item(SubPos), "EsctRows"));
    if (rows == nullptr) return;
    const std::string name = "_Dsc" + std::to_string(Cell->Layout()->Number());
    for (const TDON_Value* row : *rows) {
        const TDON_Value* cellName = TDON_Value::Values(row, "EsctName");
        // The first entry with the name wins. A missing or null text still sets the cell, to an
        // empty value, while an escort that lacks the entry leaves the cell untouched.
        if (cellName == nullptr || !rtl::SameText(cellName->GetAsString(), name)) continue;
        const TDON_Value* text = TDON_Value::Values(row, "EsctText");
        Cell->SetAsString(text != nullptr && !text->GetIsNull() ? text->GetAsString() : std::string());
        return;
    }
}

// Registers the cells of the booking state row. Fillers look their column up by name when the cell
// is asked, not now, so a layout added here needs its column among the fields of MakeGather. The
// accounts' and guests' layouts come from the base registrations, which work on the account and
// sub-account set in DetailFetch.
void TrepBokStates::DoInitLayouts(TpmrGroups* AGroups) {
    TrepCustomBookings::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("BokStates", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Wraps a filler so that it runs only while the cursor stands on a row; cells asked after the
    // last row stay as they are. The filler is moved into the closure because the layouts are used
    // long after this method has returned.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    // The closures copy the pointer, not the characters. That holds because the names are string
    // literals, which live as long as the program; a pointer into a temporary string would dangle.
    for (const char* name : {"BkstUID", "BkgCode", "BokCode", "BkstGuestName", "BkstRomName", "BkstRmcsName",
                             "BkcsName", "BkstCurName", "BkstNote", "RmstName"})
        add(text, name, onRow([this, name](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(name))); }));
    for (const char* name : {"BkstFromDate", "BkstToDate", "BkstCheckInDate", "BkstCheckOutDate"})
        add(date, name,
            onRow([this, name](TkvrCell* vCell) { vCell->SetAsDateTime(kvFields::ReadAsDateTime(Field(name))); }));
    for (const char* name : {"BkstAdults", "BkstChildren", "BkstDays", "BkstPrice", "BkstDiscountRate"})
        add(amount, name,
            onRow([this, name](TkvrCell* vCell) { vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field(name))); }));
    // The state's title in the user's language.
    add(text, "BkstState", onRow([this](TkvrCell* vCell) {
            const Integer state = kvFields::ReadAsInteger(Field("BkstState"));
            vCell->SetAsString(htlConsts::BokStateTitle(state));
            // The cell shows the title, while the number stays available as the cell's data id.
            vCell->SetDataID(state);
        }));
    // What the booking's journal owes: debit less credit, 0 without vouchers.
    add(amount, "BokBalance", onRow([this](TkvrCell* vCell) {
            vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field("BokItmDebit")) -
                                 kvFields::ReadAsCurrency(Field("BokItmCredit")));
        }));
}

// ============================================================================
// TrepBokEntries
// ============================================================================

void TrepBokEntries::DoGatherReportParams() {
    TrepBokStates::DoGatherReportParams();
    SetParam("BkenGuids", prmGuids);
    SetParam("BkenState", prmBkenState);
}

// Turns the query over stays into one over entries. The main table becomes viewBokEntries, and
// viewBokStates is joined back through BkenBooking, so the joins registered earlier still find
// BokJournal, BkstUID and BkstRoom; this join has to stand before them. The filters that
// ApplyBkstParams adds afterwards then select entries by their booking. A stay with five entries
// fills five rows.
void TrepBokEntries::DoGatherSQL(TvqaGather& vGather) {
    TrepBokStates::DoGatherSQL(vGather);
    vGather.TableName = TSQLName("viewBokEntries");
    for (const std::string_view field : sBokEntriesFields) vGather.RegisterField(TSQLName(std::string(field)));
    vGather.RegisterField(std::vector<TSQLName>{"BkenCurName", "BkenMunName", "SesUserName", "SesStateUserName"});
    // The states' columns and joins resolve against the entry's booking.
    vGather.RegisterJoin(TSQLText("left join \"viewBokStates\" on \"BkstUID\" = \"BkenBooking\""), true);
    // The kinds travel as one bound text that the database casts to text[], so the parameter has
    // to be written as an array literal such as {a,b}.
    if (!rtl::Trim(prmGuids).empty()) {
        std::string guids = prmGuids;
        vGather.FilterCustom(TSQLText("\"BkenGuid\" = any(cast(") + vGather.BindText(guids) + TSQLText(" as text[]))"));
    }
    // These dates limit the entry, while the dates in FBkstParams limit its stay. The column is
    // cut to its date, so an entry made at 23:30 on the last day is still included.
    if (prmFromDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkenDate\"::date >= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", prmFromDate)) + TSQLText("::date"));
    if (prmToDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkenDate\"::date <= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", prmToDate)) + TSQLText("::date"));
    if (prmBkenState >= 0) vGather.FilterCustom(TSQLText("\"BkenState\" = 0"));
    // MakeGather has already ordered by the start of the stay. Without clearing that, the entries
    // would be sorted by stay first and by their own date only within it.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"BkenDate", "BkenCreateDate"}, false);
}

// Adds the entry's marks to the row the states report has fetched. An entry with a state below 0
// is locked and struck out and gets no document. The others take the id and the kind of the
// document they refer to, which the row needs to lead there.
void TrepBokEntries::DetailFetch(TkvrFetch& Fetch) {
    TrepBokStates::DetailFetch(Fetch);
    if (!Fetch.Accepted() || Fetch.Data == nullptr) return;
    if (kvFields::ReadAsInteger(Field("BkenState")) < 0) {
        Fetch.Locked = true;
        Fetch.Data->Add("StrikeOut", true);
    } else {
        Fetch.ID = kvFields::ReadAsInt64(Field("BkenRefID"));
        pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(Field("BkenRefMuniment")), 0, 0, 0, clNone, clNone,
                                false);
    }
    Fetch.Data->Add("BokUID", kvFields::ReadAsString(Field("BkenBooking")));
}

// Adds the group "BokEntries" beside the groups of the states report, so one design can show an
// entry together with columns of its booking. The group name keeps the two sets apart.
void TrepBokEntries::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBokStates::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("BokEntries", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    // The entry's kind in the user's language.
    add(text, "BkenGuid", onRow([this](TkvrCell* vCell) {
            // BkenGuid is stored as a key; the title shown for it comes from the same function the
            // controls unit offers.
            vCell->SetAsString(htlDBCtrls::BkenGuidTitle(kvFields::ReadAsString(Field("BkenGuid"))));
        }));
    for (const char* name : {"SesUserName", "BkenNote", "BkenState", "SesStateUserName", "BkenMunName", "BkenCurName",
                             "BkenRefID"})
        add(text, name, onRow([this, name](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(name))); }));
    for (const char* name : {"BkenDate", "BkenCreateDate"})
        add(date, name,
            onRow([this, name](TkvrCell* vCell) { vCell->SetAsDateTime(kvFields::ReadAsDateTime(Field(name))); }));
    for (const char* name : {"BkenCurDebit", "BkenCurCredit", "BkenDiscountRate"})
        add(amount, name,
            onRow([this, name](TkvrCell* vCell) { vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field(name))); }));
}

// ============================================================================
// TrepBokAccEntries
// ============================================================================

namespace {

// The voucher lines of one business account in one booking's journal, the
// like lines of a voucher merged.
constexpr const char* cBaeItemsSQL =
    "with \"ItemsCTE\" as (select \"ItmMaster\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmAccDealer\", "
    "\"ItmMuniment\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", min(\"ItmNumber\") \"ItmNumber\", sum(\"ItmCurDebit\") "
    "\"ItmCurDebit\", sum(\"ItmCurCredit\") \"ItmCurCredit\", sum(\"ItmDebit\") \"ItmDebit\", sum(\"ItmCredit\") "
    "\"ItmCredit\", string_agg(distinct \"ItmDoc\", ' + ') \"ItmDoc\", string_agg(distinct \"ItmNote\", ' + ') "
    "\"ItmNote\" from \"VouItems\" where \"ItmAccount\" = ?Account and \"ItmJournal\" in (select \"JurID\" from "
    "\"Journals\" where \"JurID\" = ?Journal or \"JurParent\" = ?Journal) group by "
    "\"ItmMaster\", \"ItmAccount\", \"ItmBranch\", \"ItmSubAccount\", \"ItmAccDealer\", \"ItmMuniment\", \"ItmDate\", "
    "\"ItmCur\", \"ItmEqu\") "
    "select \"VouDate\", \"VouNote\", \"VouJournal\", \"VouRefID\", \"VouDoc\", \"VouCreateDate\", i.\"ItmMaster\", "
    "i.\"ItmNumber\", i.\"ItmCurDebit\", i.\"ItmCurCredit\", i.\"ItmBranch\", i.\"ItmSubAccount\", i.\"ItmAccDealer\", "
    "i.\"ItmMuniment\", i.\"ItmDate\", i.\"ItmCur\", i.\"ItmEqu\", i.\"ItmDebit\", i.\"ItmCredit\", i.\"ItmNote\", "
    "i.\"ItmDoc\", \"MunName\", \"CurName\", \"CurCode\", dlr.\"ElmName\" \"DlrName\", brn.\"ElmName\" \"BrnName\", "
    "sba.\"ElmName\" \"SbaName\" from \"ItemsCTE\" i "
    "left join \"Vouchers\" on \"VouID\" = i.\"ItmMaster\" "
    "left join \"Muniments\" on \"MunID\" = i.\"ItmMuniment\" "
    "left join \"Currencies\" on \"CurID\" = i.\"ItmCur\" "
    "left join \"Accounts\" dlr on dlr.\"ElmID\" = i.\"ItmAccDealer\" "
    "left join \"Branches\" brn on brn.\"ElmID\" = i.\"ItmBranch\" "
    "left join \"SubAccounts\" sba on sba.\"ElmID\" = i.\"ItmSubAccount\" "
    "order by i.\"ItmDate\", i.\"ItmMaster\", i.\"ItmNumber\"";

// The taxes of the booking's bills on the business account, in the local currency.
constexpr const char* cBaeTaxesSQL =
    "with \"BtxCTE\" as (select \"BtxTax\", sum(\"BtxTaxValue\" * \"BilEqu\")::numeric(19,4) \"BtxTaxValue\" from "
    "\"BtmTaxes\" join \"Bills\" on \"BilID\" = \"BtxMaster\" and \"BilAccount\" = ?Account and \"BilJournal\" in "
    "(select \"JurID\" from \"Journals\" where \"JurID\" = ?Journal or \"JurParent\" = ?Journal) group by "
    "\"BtxTax\") "
    "select \"BtxTaxValue\", \"MtxCode\", \"MtxName\" from \"BtxCTE\" left join \"MatTaxes\" on \"MtxID\" = \"BtxTax\" "
    "order by \"BtxTax\"";

constexpr Integer cBaeCurrenciesID = 10001;
constexpr Integer cBaeTaxesID = 20004;

} // namespace

TrepBokAccEntries::~TrepBokAccEntries() = default;

// Splits each booking by business account. The lateral join gives a row for each distinct account
// that has voucher lines in the booking's journal or in a journal directly under it. A booking
// with lines on two of the accounts becomes two headers; one without such lines drops out, because
// this is a cross join and not a left join.
void TrepBokAccEntries::DoGatherSQL(TvqaGather& vGather) {
    TrepBokStates::DoGatherSQL(vGather);
    // Without business accounts there is nothing to list.
    const std::string accounts = rtl::Trim(BusinessAccounts());
    // A false condition keeps the statement valid while it returns no rows. The fields ItmAccount
    // and BokItmName are then not registered, which does no harm as there is no row to read them
    // from.
    if (accounts.empty()) {
        vGather.FilterCustom(TSQLText("false"));
        return;
    }
    vGather.RegisterJoin(
        TSQLText("cross join lateral (select distinct(\"ItmAccount\") \"ItmAccount\", \"ElmdName\" from \"VouItems\" "
                 "left join \"viewElmdData\" on \"ElmdID\" = \"ItmAccount\" where \"ItmJournal\" in (select \"JurID\" from "
                 "\"Journals\" where \"JurID\" = \"BokJournal\" or \"JurParent\" = \"BokJournal\") and \"ItmAccount\" = "
                 "any(") +
        vGather.BindIntArray(vqaClasses::ReadIntArray(accounts, "BusinessAccounts")) + TSQLText(")) itm"));
    // The columns are given plain names, because HeaderDetailFetch and the "BokItmName" cell look
    // them up without the itm prefix.
    vGather.RegisterField(TSQLName(TSQLText("itm.\"ItmAccount\"")), false, "ItmAccount");
    vGather.RegisterField(TSQLName(TSQLText("itm.\"ElmdName\"")), false, "BokItmName");
}

// Runs a statement for the current header and copies its rows out, so the header's cursor on
// DetailCMD() keeps its place. Both parameters come from members: FBokItmAccount and FBokJournal
// have to be set for the new header before the call. The statement must contain ?Account and
// ?Journal. Without a transaction the result is empty.
std::vector<TManagedParams> TrepBokAccEntries::ReadRows(const std::string& vSQL) {
    std::vector<TManagedParams> rows;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return rows;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vSQL);
    kvFields::WriteAsInteger(command->Param("Account"), FBokItmAccount);
    kvFields::WriteAsInt64(command->Param("Journal"), FBokJournal);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // Values are kept as text under their column names and converted by whoever reads them, so
        // a column added to the statement needs no change here.
        TManagedParams& row = rows.emplace_back();
        for (Integer i = 0; i < command->Fields()->Count(); ++i) {
            TkvcField* field = command->Fields()->Items(i);
            row.Force(field->GetName()).SetAsString(kvFields::ReadAsString(field));
        }
    }
    return rows;
}

// Moves to the next pair of booking and account and rebuilds what the sections below it use. The
// cursor steps here and not in DetailFetch, because in this report a row of the query is a header;
// its voucher lines and taxes are read separately and walked in memory.
void TrepBokAccEntries::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    SetAccount(kvFields::ReadAsInteger(Field("BkstAccount")));
    SetSubAccount(kvFields::ReadAsInteger(Field("BkstGuest")));
    FBokJournal = kvFields::ReadAsInt64(Field("BokJournal"));
    UpdateEscorts(kvFields::ReadAsString(Field("Escorts")));
    if (Fetch.Data != nullptr) Fetch.Data->Add("BokUID", kvFields::ReadAsString(Field("BkstUID")));
    // The account and the journal above are the parameters of both ReadRows calls below, so they
    // must be current by then.
    FBokItmAccount = kvFields::ReadAsInteger(Field("ItmAccount"));
    // Both pointers point into the vectors that are replaced next. They are dropped first, so that
    // no cell can read through them into freed rows.
    PVouItem = nullptr;
    PBokTaxes = nullptr;
    FVouItems = ReadRows(cBaeItemsSQL);
    FBokTaxes = ReadRows(cBaeTaxesSQL);
    // The running balances start again with the header; otherwise the totals of one account would
    // go on into the next.
    TCurBalanceArrayHelper::Clear(CurBalances());
    FPayBalance = TBalance();
    FDebtBalance = TBalance();
    // The payment kinds are the same for the whole report, so they are read from the session once.
    // While the set is empty, the next header tries again.
    if (FPayKinds.empty())
        if (TvqeSession* session = vqeSession())
            for (const Integer kind : session->Muniments().EnumOption("MnoIsPayment")) FPayKinds.insert(kind);
}

// Walks the voucher lines loaded by the header, with BigPos as the index. The cursor is not
// touched. After the last line PVouItem becomes nullptr, and the cells of a line then show
// nothing.
void TrepBokAccEntries::DetailFetch(TkvrFetch& Fetch) {
    if (!Fetch.Step(BigPos, static_cast<Integer>(FVouItems.size()))) {
        PVouItem = nullptr;
        return;
    }
    // A fetch that is not accepted returns before the sums, so its line is not counted.
    if (!Fetch.Accepted()) return;
    TManagedParams& line = FVouItems[static_cast<size_t>(BigPos)];
    PVouItem = &line;
    const Integer kind = line.GetData("ItmMuniment").AsInteger();
    // The row's id is the voucher, not the line: ItmMaster is what the statement joins to VouID.
    // The line number goes into the row data instead.
    Fetch.ID = line.GetData("ItmMaster").AsInt64();
    if (Fetch.Data != nullptr) {
        pmrClasses::FillRowData(Fetch.Data, kind, line.GetData("VouJournal").AsInt64(), 0,
                                line.GetData("ItmNumber").AsInteger(), clNone, GetMunColor(kind), false);
        Fetch.Data->Add("RefID", line.GetData("VouRefID").AsString());
        Fetch.Data->Add("RefMun", kind);
    }
    // The line is added in the local currency and in its own. AddCurBalance keeps both, the totals
    // by currency for the currency section and the local total in entry 0.
    const TBalance local(line.GetData("ItmDebit").AsCurrency(), line.GetData("ItmCredit").AsCurrency());
    const TBalance cur(line.GetData("ItmCurDebit").AsCurrency(), line.GetData("ItmCurCredit").AsCurrency());
    const Integer currency = line.GetData("ItmCur").AsInteger();
    AddCurBalance(local, currency, cur);
    SubPos = currency;
    // A line goes to just one side: payment kinds to FPayBalance, the rest to FDebtBalance.
    // Together the two make up the header's local total. A debit of 500 of another kind and a
    // credit of 200 by a payment give a debt balance of 500, a payment balance of -200 and a total
    // of 300.
    TBalance& split = FPayKinds.count(kind) != 0 ? FPayBalance : FDebtBalance;
    split.Debit += local.Debit;
    split.Credit += local.Credit;
}

// Walks the taxes in the same way as DetailFetch walks the lines, with BigPos as the index and a
// null pointer after the last one. Nothing is summed here, since the statement has already added
// up each tax.
void TrepBokAccEntries::BokTaxesFetch(TkvrFetch& Fetch) {
    if (!Fetch.Step(BigPos, static_cast<Integer>(FBokTaxes.size()))) {
        PBokTaxes = nullptr;
        return;
    }
    PBokTaxes = &FBokTaxes[static_cast<size_t>(BigPos)];
}

// Places the currency and tax breakdowns under the header, where they run once for each booking
// and account. FBtxSection is cleared first, so a set of sections without "HeaderDetail" does not
// leave an old pointer behind.
void TrepBokAccEntries::DoInitSections(TkvrSections* ASections) {
    TrepBokStates::DoInitSections(ASections);
    FBtxSection = nullptr;
    TkvrSection* header = ASections != nullptr ? ASections->Find("HeaderDetail") : nullptr;
    if (header == nullptr) return;
    SetCurSection(header->Sections()->RegisterSection(
        "CurrencyDetails", prmLangs::_("تفصيل العملات"), sciDetails, cBaeCurrenciesID,
        [this](TkvrFetch& vFetch) { CurrenciesFetch(vFetch); }, slwAuto));
    FBtxSection = header->Sections()->RegisterSection(
        "BokTaxesDetails", prmLangs::_("تفصيل الضرائب"), sciDetails, cBaeTaxesID,
        [this](TkvrFetch& vFetch) { BokTaxesFetch(vFetch); }, slwAuto);
}

void TrepBokAccEntries::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBokStates::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const char* vGroup, const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass data = LayoutClassOf<TpmrDataLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    const TkvrLayoutClass number = LayoutClassOf<TpmrDoubleLayout>();
    const TkvrLayoutClass integer = LayoutClassOf<TpmrIntegerLayout>();
    add("BokStates", text, "BokItmName",
        [this](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field("BokItmName"))); });
    // A line's value, from the current line only.
    const auto line = [this](const char* vValue, char vKind) {
        // The closure reads PVouItem when the cell is asked, so the same layout follows the line
        // as DetailFetch moves it. The letter picks the conversion from the stored text: 'd' for a
        // date, 'm' for an amount, 'f' for a floating number, anything else for text.
        return [this, vValue, vKind](TkvrCell* vCell) {
            if (PVouItem == nullptr) return;
            PDataString value = PVouItem->GetData(vValue);
            switch (vKind) {
            case 'd': vCell->SetAsDateTime(value.AsDateTime()); break;
            case 'm': vCell->SetAsCurrency(value.AsCurrency()); break;
            case 'f': vCell->SetAsDouble(value.AsDouble()); break;
            default: vCell->SetAsString(value.AsString());
            }
        };
    };
    add("Vouchers", integer, "VouID", nullptr);
    add("Vouchers", date, "VouDate", line("VouDate", 'd'));
    add("Vouchers", text, "VouDoc", line("VouDoc", 't'));
    add("Vouchers", text, "VouNote", line("VouNote", 't'));
    add("Vouchers", text, "JurMunNumber", nullptr);
    add("Vouchers", date, "VouCreateDate", line("VouCreateDate", 'd'));
    add("Vouchers", amount, "ItmCurDebit", line("ItmCurDebit", 'm'));
    add("Vouchers", amount, "ItmCurCredit", line("ItmCurCredit", 'm'));
    // Several layouts carry the name of an id column but show the joined name: "ItmMuniment" shows
    // MunName, "ItmBranch" shows BrnName. The layout name is what a design refers to, so it must
    // not be changed to match the column.
    add("Vouchers", data, "ItmMuniment", line("MunName", 't'));
    add("Vouchers", data, "ItmBranch", line("BrnName", 't'));
    add("Vouchers", data, "ItmSubAccount", line("SbaName", 't'));
    add("Vouchers", data, "ItmAccDealer", line("DlrName", 't'));
    add("Vouchers", date, "ItmDate", line("ItmDate", 'd'));
    add("Vouchers", data, "ItmCurName", line("CurName", 't'));
    add("Vouchers", data, "ItmCurCode", line("CurCode", 't'));
    add("Vouchers", number, "ItmEqu", line("ItmEqu", 'f'));
    add("Vouchers", amount, "ItmDebit", line("ItmDebit", 'm'));
    add("Vouchers", amount, "ItmCredit", line("ItmCredit", 'm'));
    add("Vouchers", text, "ItmNote", line("ItmNote", 't'));
    add("Vouchers", text, "ItmDoc", line("ItmDoc", 't'));
    add("Vouchers", integer, "JurRefID", nullptr);
    add("Vouchers", data, "JurMuniment", nullptr);
    // The running local totals of the header's lines: entry 0 of the currencies.
    const auto total = [this](char vPart) {
        // The letter picks the part: 'd' the debit, 'c' the credit, anything else debit less
        // credit. The totals are read when the cell is asked, so on a line they include the lines
        // before it. After a debit of 500 and a credit of 200 the three cells show 500, 200 and
        // 300. With no balance started the cell is left alone.
        return [this, vPart](TkvrCell* vCell) {
            if (CurBalances().empty()) return;
            const TBalance& local = CurBalances()[0].Value;
            vCell->SetAsCurrency(vPart == 'd' ? local.Debit : vPart == 'c' ? local.Credit : local.Debit - local.Credit);
        };
    };
    add("Vouchers", amount, "TotalDebit", total('d'));
    add("Vouchers", amount, "TotalCredit", total('c'));
    add("Vouchers", amount, "TotalBalance", total('b'));
    // Works like the line filler, but on the current tax; the flag chooses between an amount and a
    // text.
    const auto tax = [this](const char* vValue, bool vMoney) {
        return [this, vValue, vMoney](TkvrCell* vCell) {
            if (PBokTaxes == nullptr) return;
            if (vMoney)
                vCell->SetAsCurrency(PBokTaxes->GetData(vValue).AsCurrency());
            else
                vCell->SetAsString(PBokTaxes->GetData(vValue).AsString());
        };
    };
    add("Taxes", data, "MtxName", tax("MtxName", false));
    add("Taxes", data, "MtxCode", tax("MtxCode", false));
    add("Taxes", amount, "BtxTaxValue", tax("BtxTaxValue", true));
    RegisterCurrenciesLayout(AGroups);
    // The layouts keep the addresses of the two balances. HeaderDetailFetch therefore resets them
    // by assignment, in place, and they must stay members of the report.
    RegisterBalanceLayouts("Vouchers", "Pay", &FPayBalance);
    RegisterBalanceLayouts("Vouchers", "Debt", &FDebtBalance);
}

// ============================================================================
// TrepBokMovement
// ============================================================================

namespace {

// The kinds by which the movement can be grouped. The number links three places: the filter list,
// the switch in GatherBokMovementSQL and the tag of a filter layout. Numbers above bmvDescriptor
// stand for descriptors, 64 plus the descriptor's number, so 67 is descriptor 3. A new fixed kind
// must stay below 64.
enum TBmvKind : Integer {
    bmvDate = 1,
    bmvAccount = 2,
    bmvGuest = 10,
    bmvUser = 13,
    bmvBooking = 14,
    bmvCurrency = 15,
    bmvRoom = 30,
    bmvRomClass = 31,
    bmvBokClass = 32,
    bmvState = 63,
    bmvDescriptor = 64,
};

} // namespace

TrepBokMovement::~TrepBokMovement() = default;

void TrepBokMovement::DoGatherReportParams() {
    TrepBokStates::DoGatherReportParams();
    // Both switches act on fetched rows in CurrentAccepted and do not change the SQL, so the sums
    // of the rows that remain are the same with and without them.
    SetParam("HideZeroAccounts", prmHideZeroAccounts, false);
    SetParam("HideZeroBookings", prmHideZeroBookings, false);
}

// Names the column under which each kind appears in the result. GatherBokMovementSQL asks for the
// same names as aliases, and the filters find their values in the row by them, so a name changed
// here changes both sides at once. The query is built from FMovements, so this has to run before
// it.
void TrepBokMovement::InitMovements() {
    FMovements.Setup(DescriptorsArr(), DetailCMD(),
                     {{bmvUser, "SesUser"},
                      {bmvDate, "BkstDate"},
                      {bmvAccount, "BkstAccount"},
                      {bmvGuest, "BkstGuest"},
                      {bmvRoom, "BkstRoom"},
                      {bmvRomClass, "BkstRomClass"},
                      {bmvBokClass, "BkstBokClass"},
                      {bmvCurrency, "BkstCur"},
                      {bmvState, "BkstState"}});
    FMovements.FillMovementFilters(*this);
    DoInitMovements();
}

void TrepBokMovement::InitCache() {
    TrepBokStates::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers, cciDescriptors});
    CacheData("Hotels", "ElmID", "ElmName");
    InitMovements();
}

// Builds one grouped query from the chosen filters. Each filter adds its key column and the join
// it needs, in the order of the filters; the group and the order are fixed on those columns; the
// sums are registered after that. The filter order therefore decides how the rows are sorted and
// nested. Without filters the result is a single row of totals.
TvqaGather htlReports::GatherBokMovementSQL(const TMovementsData& vMovements, TrepBokMovement& vReport) {
    TvqaGather gather(TSQLName("viewBokStates"));
    const std::string period = std::to_string(vReport.prmPeriod);
    bool nights = false;
    for (const TFilterData& data : vMovements.FiltersArr) {
        const Integer kind = data.ID;
        const TSQLName alias(vMovements.GetFilterFieldName(kind));
        switch (kind) {
        case bmvDate:
            // Splits a stay into a row for each night: check-in on 3 May and check-out on 6 May
            // give the 3rd, 4th and 5th. A stay without one of the two dates, or with both on the
            // same day, gives no night and drops out of the result. The flag changes the sums
            // below, which would otherwise count a stay once for each night.
            nights = true;
            gather.RegisterField(TSQLName(TSQLText::Trusted("fnSeasonOF(" + period + ", date(x))")), false, alias);
            gather.RegisterJoin(TSQLText("cross join lateral generate_series(\"BkstCheckInDate\"::date, "
                                         "\"BkstCheckOutDate\"::date - 1, '1 day') x"));
            break;
        case bmvAccount: {
            gather.RegisterField(TSQLName(TSQLText("aa.\"ElmID\"")), false, alias);
            // The right join lists the accounts themselves, so an account without bookings still
            // gets its row, with nulls in the booking columns. The business accounts, when there
            // are some, limit that list.
            gather.RegisterJoin(TSQLText("right join \"Accounts\" aa on aa.\"ElmID\" = \"BkstAccount\""));
            const std::string accounts = rtl::Trim(vReport.BusinessAccounts());
            if (!accounts.empty())
                gather.FilterCustom(TSQLText("aa.\"ElmID\" = any(") +
                                    gather.BindIntArray(vqaClasses::ReadIntArray(accounts, "BusinessAccounts")) +
                                    TSQLText(")"));
            break;
        }
        case bmvGuest: gather.RegisterField(TSQLName("BkstGuest"), false, alias); break;
        case bmvBooking: gather.RegisterField(TSQLName("BkstUID")); break;
        case bmvCurrency: gather.RegisterField(TSQLName("BkstCur"), false, alias); break;
        case bmvRoom: gather.RegisterField(TSQLName("BkstRoom"), false, alias); break;
        case bmvRomClass: gather.RegisterField(TSQLName("BkstRomClass"), false, alias); break;
        case bmvBokClass: gather.RegisterField(TSQLName("BkstBokClass"), false, alias); break;
        case bmvUser:
            gather.RegisterField(TSQLName("SesUser"), false, alias);
            gather.RegisterJoin(TSQLText("left join \"viewInSessions\" on \"SesID\" = \"BokSession\""));
            break;
        default: {
            // Past the fixed kinds the number itself says which descriptor is meant: kind 70 is
            // descriptor 6. The guid tells whose descriptor it is, the account's or the guest's;
            // with another guid the filter adds no column.
            if (kind <= bmvDescriptor) break;
            const Integer number = kind - bmvDescriptor;
            std::string idColumn;
            if (data.Guid == vqaClasses::DscGuidAccounts)
                idColumn = "\"BkstAccount\"";
            else if (data.Guid == "SubAccounts")
                idColumn = "\"BkstGuest\"";
            else
                break;
            // The same name serves as the alias of the join and as the name of the result column.
            // It is made from the number and the guid, so a report can group by several
            // descriptors with a join for each.
            const std::string d = vqeClasses::DscField(number, data.Guid, true);
            gather.RegisterField(TSQLName(TSQLText::Trusted(d + ".\"DscdText\" " + d)));
            gather.RegisterJoin(TSQLText::Trusted("left join \"viewDscData\" " + d + " on " + d +
                                                  ".\"DscdGuid\" = 'Elements' and " + d + ".\"DscdID\" = " +
                                                  idColumn + " and " + d + ".\"DscdDescriptor\" = " +
                                                  std::to_string(number)));
            break;
        }
        }
    }
    // This has to come before the sums are registered, while the fields are still just the keys.
    // With room and currency chosen the positions are 1 and 2; taken later they would include the
    // aggregates, which the database refuses in a group by.
    if (gather.FieldsCount() > 0) {
        gather.GroupBy = gather.FieldsAsNumbers();
        gather.OrderBy = gather.FieldsAsNumbers();
    }
    const auto field = [&gather](const std::string& vText) { gather.RegisterField(TSQLName(TSQLText::Trusted(vText))); };
    // With a row for each night, a sum of BkstDays would add the length of a five-day stay five
    // times. The average of fnSeasonDays over the rows of the group is used instead.
    if (nights)
        field("sum(fnSeasonDays(" + period + ", date(x))) / count(*) \"BkstDays\"");
    else
        field("sum(\"BkstDays\") \"BkstDays\"");
    // Grouped by currency, the prices of a group can be added as they are. Otherwise they are
    // converted first, with a missing rate taken as 1: a price of 100 at a rate of 3.75 adds
    // 375.0000.
    if (vMovements.GetIsFilter(bmvCurrency))
        field("sum(\"BkstPrice\") \"BkstPrice\"");
    else
        field("sum(\"BkstPrice\" * coalesce(\"BkstCurEqu\", 1))::numeric(19,4) \"BkstPrice\"");
    field("sum(\"BkstAdults\") \"BkstAdults\"");
    field("sum(\"BkstChildren\") \"BkstChildren\"");
    // A booking's balance once: under the nights, in the bucket of its first night only.
    const std::string once = nights ? " and x::date = \"BkstCheckInDate\"::date" : "";
    // This is a whole filter clause for the plain sums, while the text above extends the clause
    // the active sums already have. A stay of three nights whose journal holds a debit of 900 thus
    // adds 900, not 2700. The filter can leave a later group with nothing to add, and a sum of
    // nothing is null, hence the coalesce.
    const std::string onceAll = nights ? " filter (where x::date = \"BkstCheckInDate\"::date)" : "";
    field("coalesce(sum(\"BokItmDebit\")" + onceAll + ", 0) \"BokItmDebit\"");
    field("coalesce(sum(\"BokItmCredit\")" + onceAll + ", 0) \"BokItmCredit\"");
    // Active means state 100, the same state that the states report takes as in the house.
    field("coalesce(sum(\"BokItmDebit\") filter (where \"BkstState\" = 100" + once + "), 0) \"BokActiveItmDebit\"");
    field("coalesce(sum(\"BokItmCredit\") filter (where \"BkstState\" = 100" + once + "), 0) \"BokActiveItmCredit\"");
    field("min(\"BkstFromDate\") \"BkstFromDate\"");
    field("min(\"BkstCheckInDate\") \"BkstCheckInDate\"");
    field("max(\"BkstCheckOutDate\") \"BkstCheckOutDate\"");
    field("max(\"BkstToDate\") \"BkstToDate\"");
    // Counts bookings and not rows, so a stay split into nights counts once in a group. An account
    // that the right join brings without a booking counts 0, because count passes over nulls.
    field("count(distinct(\"BkstUID\")) \"BkstCount\"");
    gather.RegisterJoin(TSQLText("left join \"viewBokBalances\" on \"BokItmJournal\" = \"BokJournal\""));
    // The null has to be admitted for accounts without bookings, which would vanish again if only
    // the number were tested. Stays with a negative state are left out.
    gather.FilterCustom(TSQLText("(\"BkstState\" is null or \"BkstState\" > -1)"));
    return gather;
}

// Throws away the fields, joins and order that MakeGather has registered and puts the grouped
// query in their place. MakeGather passes its gather by reference, so the filters of
// ApplyBkstParams are then added to the new query.
void TrepBokMovement::DoGatherSQL(TvqaGather& vGather) {
    vGather = htlReports::GatherBokMovementSQL(FMovements, *this);
}

// Takes the filter values from the cursor's row and passes the account and the guest on, so that
// the base's account layouts and balances speak of this row. An id that does not fit 32 bits
// becomes 0 instead of being cut to some other account's number.
void TrepBokMovement::FillCurrentFilters() {
    FMovements.FillCurrentFilters();
    const auto asInteger = [](Int64 vID) { return vID >= INT32_MIN && vID <= INT32_MAX ? static_cast<Integer>(vID) : 0; };
    if (FMovements.GetIsFilter(bmvAccount)) SetAccount(asInteger(FMovements.GetIntFilterData(bmvAccount)));
    if (FMovements.GetIsFilter(bmvGuest)) SetSubAccount(asInteger(FMovements.GetIntFilterData(bmvGuest)));
}

// Copies the cursor's row into FData. The cells read the copy, because DetailFetch must step onto
// the first row of the next group to see that this one has ended, and the cells of the old group
// may still be asked then. FData is emptied first, so a finished cursor leaves no old values.
void TrepBokMovement::UpdateCurrentValues() {
    FillCurrentFilters();
    FData = TManagedParams();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) return;
    for (Integer i = 0; i < command->Fields()->Count(); ++i) {
        TkvcField* column = command->Fields()->Items(i);
        FData.Force(column->GetName()).SetAsString(kvFields::ReadAsString(column));
    }
}

// Decides whether a fetched row is shown. The account test applies only when the report is grouped
// by account; it needs the account that FillCurrentFilters has set. The booking test compares the
// sums in FData, so it hides a row with debit 300 and credit 300 just as one without vouchers.
bool TrepBokMovement::CurrentAccepted() {
    if (FMovements.GetIsFilter(bmvAccount) && prmHideZeroAccounts && ActBalance().GetValue() == Currency())
        return false;
    if (prmHideZeroBookings && FData.GetData("BokItmDebit").AsCurrency() == FData.GetData("BokItmCredit").AsCurrency())
        return false;
    return true;
}

// Opens a group without moving the cursor. The first group finds it on the first row, a later one
// on the row where DetailFetch stopped, so a Next here would lose a row.
void TrepBokMovement::HeaderDetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.Accepted()) return;
    // Remembers the master filter values of this row. DetailFetch compares with them to find where
    // the group ends, so they must be taken before its first call.
    FMovements.UpdateMasterFilterData();
    FillCurrentFilters();
    UpdateCurrentValues();
}

// Steps through the rows of one group. A change of the master filters ends the details just as the
// end of the cursor does, but leaves the cursor on the new row for the next header.
void TrepBokMovement::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done() || FMovements.MasterFilterChanged()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The header has already loaded the filters and values of the first row, so only later rows
    // are loaded and tested here.
    if (Fetch.IsFirst() || !Fetch.Accepted()) return;
    FillCurrentFilters();
    UpdateCurrentValues();
    // Skipping leaves out this row only; ending the fetch here would lose the rest of the group.
    if (!CurrentAccepted()) Fetch.AcceptMode = acmSkip;
}

// One filler serves the sums and dates of the movement. The layout's name is the name of the
// column in FData, and the class of the layout chooses the conversion from text. The two balances
// are not columns of the query and are computed first, as debit less credit.
void TrepBokMovement::RequestData(TkvrCell* Cell) {
    if (Cell == nullptr || Cell->Layout() == nullptr) return;
    const std::string& name = Cell->Layout()->Name();
    const auto money = [this](const char* vName) { return FData.GetData(vName).AsCurrency(); };
    if (name == "BokItmBalance") {
        Cell->SetAsCurrency(money("BokItmDebit") - money("BokItmCredit"));
        return;
    }
    if (name == "BokActiveItmBalance") {
        Cell->SetAsCurrency(money("BokActiveItmDebit") - money("BokActiveItmCredit"));
        return;
    }
    PDataString value = FData.GetData(name);
    if (dynamic_cast<const TpmrDateTimeLayout*>(Cell->Layout()) != nullptr)
        Cell->SetAsDateTime(value.AsDateTime());
    else if (dynamic_cast<const TpmrCurrencyLayout*>(Cell->Layout()) != nullptr)
        Cell->SetAsCurrency(value.AsCurrency());
    else if (dynamic_cast<const TpmrIntegerLayout*>(Cell->Layout()) != nullptr)
        Cell->SetAsInteger(static_cast<Integer>(value.AsInt64()));
    else
        Cell->SetAsString(value.AsString());
}

// Fills the cell of a grouping filter. The layout's tag holds the kind. The raw value is kept as
// the cell's data id, and the text is looked up in the names cached for the report, so no query
// runs for a cell.
void TrepBokMovement::RequestFilter(TkvrCell* Cell) {
    if (Cell == nullptr || Cell->Layout() == nullptr) return;
    const Integer kind = Cell->Layout()->Tag();
    const Int64 value = FMovements.GetIntCurrFilters(kind);
    Cell->SetDataID(value);
    switch (kind) {
    // The filter holds the date as a whole number of days, which as a TDateTime is the start of
    // that day.
    case bmvDate: Cell->SetAsDateTime(static_cast<TDateTime>(value)); break;
    case bmvUser:
    case bmvRoom: Cell->SetAsString(ElementsCacheItems(value)); break;
    // A booking is keyed by a text, so the value is taken from the text form of the filter.
    case bmvBooking: Cell->SetAsString(FMovements.CurrFilter(kind)); break;
    case bmvCurrency:
        // The currency's id is used directly as an index into CurrenciesArr. The range test covers
        // ids that have no place there, which give an empty name.
        Cell->SetAsString(value >= 0 && value < static_cast<Int64>(CurrenciesArr.size())
                              ? CurrenciesArr[static_cast<size_t>(value)].Name
                              : std::string());
        break;
    case bmvRomClass: Cell->SetAsString(CachedName("RomClasses", value)); break;
    case bmvBokClass: Cell->SetAsString(CachedName("BokClasses", value)); break;
    default: break;
    }
}

// The movement's own descriptors are tried first; a cell they do not answer goes on to the states
// report.
void TrepBokMovement::DoRequestDescriptor(TkvrCell* Cell) {
    if (!FMovements.RequestDescriptor(Cell)) TrepBokStates::DoRequestDescriptor(Cell);
}

// Registers a cell for each kind of grouping. The kind is passed as the tag, from which
// RequestFilter later tells the cells apart, so a layout with the wrong tag would show another
// filter's value. The descriptor layouts get bmvDescriptor as their base, the same offset that the
// query subtracts.
void TrepBokMovement::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterAccLayout(AGroups, bmvAccount);
    RegisterSbaLayout(AGroups, bmvGuest);
    using kvrClasses::LayoutClassOf;
    const TOnRequest filter = [this](TkvrCell* vCell) { RequestFilter(vCell); };
    AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDateTimeLayout>(), "cmfDate", filter, 0, bmvDate, nullptr, {},
                          {}, "", "cmfDate");
    const std::pair<const char*, Integer> kinds[] = {{"cmfUser", bmvUser},         {"cmfID", bmvBooking},
                                                     {"cmfCurrency", bmvCurrency}, {"cmfRoom", bmvRoom},
                                                     {"cmfRomClass", bmvRomClass}, {"cmfBokClass", bmvBokClass}};
    for (const auto& [name, kind] : kinds)
        AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDataLayout>(), name, filter, 0, kind, nullptr, {}, {}, "",
                              name);
    for (const char* guid : {vqaClasses::DscGuidAccounts, "SubAccounts"})
        RegisterDescLayouts(AGroups, "Filter", guid, bmvDescriptor);
}

void TrepBokMovement::DoInitLayouts(TpmrGroups* AGroups) {
    // None of the states report's layouts: the movement's own.
    if (AGroups == nullptr) return;
    // Calls the base of the states report directly. The cells of TrepBokStates read single
    // bookings from the cursor, and the grouped query has no such columns as BokCode or BkstNote.
    TrepCustomBookings::DoInitLayouts(AGroups);
    DoInitFilterLayouts(AGroups);
    using kvrClasses::LayoutClassOf;
    const TOnRequest data = [this](TkvrCell* vCell) { RequestData(vCell); };
    // All these layouts share RequestData, which goes by the layout's name. A new figure therefore
    // needs a field in GatherBokMovementSQL and a layout of the same name here, and no filler of
    // its own.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName) {
        AGroups->CreateLayout("General", vClass, vName, data, 0, 0, nullptr, {}, {}, "", vName);
    };
    for (const char* name : {"BkstFromDate", "BkstCheckInDate", "BkstCheckOutDate", "BkstToDate"})
        add(LayoutClassOf<TpmrDateTimeLayout>(), name);
    add(LayoutClassOf<TpmrIntegerLayout>(), "BkstCount");
    add(LayoutClassOf<TpmrIntegerLayout>(), "BkstDays");
    add(LayoutClassOf<TpmrCurrencyLayout>(), "BkstPrice");
    add(LayoutClassOf<TpmrIntegerLayout>(), "BkstAdults");
    add(LayoutClassOf<TpmrIntegerLayout>(), "BkstChildren");
    for (const char* name : {"BokItmDebit", "BokItmCredit", "BokItmBalance", "BokActiveItmDebit", "BokActiveItmCredit",
                             "BokActiveItmBalance"})
        add(LayoutClassOf<TpmrCurrencyLayout>(), name);
}

// ============================================================================
// TrepRomStates
// ============================================================================

std::string htlReports::PeriodText(Int64 vSeconds) {
    // Writes a length of time from its largest unit down; a negative one counts as 0. 93784
    // seconds are 1 day, 2 hours, 3 minutes and 4 seconds and give "1D:02H:03M:04S". Leading units
    // of 0 are left out, so 65 gives "01M:05S", but once a unit is written the smaller ones
    // follow: 86400 gives "1D:00H:00M:00S". The seconds are written even for 0, as "00S".
    if (vSeconds < 0) vSeconds = 0;
    const Int64 days = vSeconds / 86400;
    const Int64 hours = vSeconds % 86400 / 3600;
    const Int64 minutes = vSeconds % 3600 / 60;
    const Int64 seconds = vSeconds % 60;
    const auto two = [](Int64 vValue) { return (vValue < 10 ? "0" : "") + std::to_string(vValue); };
    std::string text;
    if (days > 0) text += std::to_string(days) + "D:";
    if (days > 0 || hours > 0) text += two(hours) + "H:";
    if (days > 0 || hours > 0 || minutes > 0) text += two(minutes) + "M:";
    text += two(seconds) + "S";
    return text;
}

void TrepRomStates::DoGatherReportParams() {
    ThtlDetailReport::DoGatherReportParams();
    SetParam("RmdtRoom", prmRoom);
    SetParam("RmdtState", prmState);
}

// Lists the history of the rooms' states, sorted by room and then by time, so the states of a room
// follow one another as they happened. The names come through left joins, which keep a state whose
// room or session has no match.
TvqaGather TrepRomStates::MakeSQL() {
    TvqaGather gather(TSQLName("viewRsdtDates"));
    gather.RegisterField(std::vector<TSQLName>{"RmdtUID", "RmdtSession", "RmdtRoom", "RmdtState", "RmdtNote",
                                               "RmdtCreateDate", "RmdtToState", "RmdtEndDate", "ElmName", "RmstName",
                                               "RmstColor", "RmstDenyRegister", "RmstDenyCheckIn", "SesUserName"});
    gather.RegisterJoin(TSQLText("left join \"viewHtlClasses\" on \"ElmID\" = \"RmdtRoom\""));
    gather.RegisterJoin(TSQLText("left join \"viewInSessions\" on \"SesID\" = \"RmdtSession\""));
    gather.RegisterOrder(std::vector<TSQLName>{"RmdtRoom", "RmdtCreateDate"}, false);
    if (prmRoom != 0) gather.FilterData(TSQLName("RmdtRoom"), prmRoom);
    if (prmState != 0) gather.FilterData(TSQLName("RmdtState"), prmState);
    if (prmFromDate != TDateTime())
        gather.FilterCustom(TSQLText("\"RmdtCreateDate\" >= ") +
                            gather.BindText(rtl::FormatDateTime("yyyy-mm-dd", prmFromDate)) + TSQLText("::date"));
    // The end is open at the start of the next day, so the whole last day counts: for 5 May a
    // state set at 23:59 is in and one set at midnight of the 6th is out.
    if (prmToDate != TDateTime())
        gather.FilterCustom(TSQLText("\"RmdtCreateDate\" < ") +
                            gather.BindText(rtl::FormatDateTime("yyyy-mm-dd", prmToDate)) +
                            TSQLText("::date + 1"));
    return gather;
}

// Follows the same steps as the booking states report: text, Bind, then Execute, which leaves the
// cursor on the first row for DetailFetch.
void TrepRomStates::Start() {
    ThtlDetailReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the room states report: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

TkvcField* TrepRomStates::Field(const char* vName) const {
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// Only moves the cursor. No values are set aside, because the cells read their columns straight
// from the current row.
void TrepRomStates::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) Fetch.AcceptMode = acmEof;
}

void TrepRomStates::DoInitLayouts(TpmrGroups* AGroups) {
    ThtlDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    // The check for a current row sits in this one wrapper, so the fillers passed to it may assume
    // that Field finds their column.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, std::function<void(TkvrCell*)> vFill) {
        AGroups->CreateLayout(
            "RomStates", vClass, vName,
            [this, vFill = std::move(vFill)](TkvrCell* vCell) {
                if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    const auto column = [this](const char* vName) {
        return [this, vName](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(vName))); };
    };
    add(LayoutClassOf<TpmrTextLayout>(), "ElmName", column("ElmName"));
    add(LayoutClassOf<TpmrTextLayout>(), "RmstName", column("RmstName"));
    for (const char* name : {"RmstDenyRegister", "RmstDenyCheckIn"})
        add(LayoutClassOf<TpmrBooleanLayout>(), name,
            [this, name](TkvrCell* vCell) { vCell->SetAsBoolean(kvFields::ReadAsBoolean(Field(name))); });
    // The state that followed, by its cached name.
    add(LayoutClassOf<TpmrTextLayout>(), "RmdtToState", [this](TkvrCell* vCell) {
        // The query brings the name of the row's own state only, so the next state is looked up in
        // the names that InitCache has loaded. While no state has followed, the cell stays empty
        // unless that id has a name.
        vCell->SetAsString(CachedName("RomStates", kvFields::ReadAsInteger(Field("RmdtToState"))));
    });
    add(LayoutClassOf<TpmrTextLayout>(), "SesUserName", column("SesUserName"));
    add(LayoutClassOf<TpmrTextLayout>(), "RmdtNote", [this](TkvrCell* vCell) {
        const std::string note = kvFields::ReadAsString(Field("RmdtNote"));
        // A note that already is a message key is translated as it stands; another one is looked
        // up with "msg" before it, so Repair becomes "msgRepair". An empty note is passed through,
        // since "msg" alone would name no message.
        vCell->SetAsString(note.empty() ? note : prmLangs::IsMsgText(note) ? prmLangs::_(note) : prmLangs::_("msg" + note));
    });
    for (const char* name : {"RmdtCreateDate", "RmdtEndDate"})
        add(LayoutClassOf<TpmrDateTimeLayout>(), name,
            [this, name](TkvrCell* vCell) { vCell->SetAsDateTime(kvFields::ReadAsDateTime(Field(name))); });
    // How long the state lasted; nothing while it lasts.
    add(LayoutClassOf<TpmrTextLayout>(), "RmdtPeriod", [this](TkvrCell* vCell) {
        const TDateTime from = kvFields::ReadAsDateTime(Field("RmdtCreateDate"));
        const TDateTime to = kvFields::ReadAsDateTime(Field("RmdtEndDate"));
        if (to == TDateTime() || from == TDateTime()) return;
        // Date values count days, so the difference times 86400 gives seconds: half a day is 43200
        // and prints as "12H:00M:00S". Rounding matters because the fraction of a day is rarely
        // exact, and cutting it off could lose a second.
        vCell->SetAsString(htlReports::PeriodText(std::llround((to - from) * 86400.0)));
    });
}

// ============================================================================
// TrepBokActions
// ============================================================================

TvqaGather TrepBokActions::MakeSQL() {
    // Lists the actions on bookings with the names of what they refer to. The joins are left
    // joins, so an action stays in the list when its account, guest, room or booking has no match.
    // viewElmdData is joined once for each of four different references, under the aliases aa, gg,
    // rr and en.
    TvqaGather gather(TSQLName("viewBokActions"));
    gather.RegisterField(std::vector<TSQLName>{
        "BkactUID", "BkactSession", "BkactMuniment", "BkactBooking", "BkactGuid", "BkactNote", "BkactCreateDate",
        "BokAccount", "BokClass", "BokRomClass", "BokRoom", "BokGuest", "BokDate", "BokInDate", "BokOutDate",
        "BokAdults", "BokChildren", "BokCur", "BokPrice", "BokDiscountRate"});
    // The escorts the action carried, a member of its data the view leaves out.
    gather.RegisterField(TSQLName(TSQLText("fnHtlText(fnHtlJsonObject(\"BkactData\"), 'BokEscorts')")), false,
                         TSQLName("BokEscorts"));
    gather.RegisterField(std::vector<TSQLName>{"BkenUID", "BkenElement", "SesUserName", "BkcsName", "RmcsName",
                                               "CurName", "MunName"});
    // The four joins each bring a column called ElmdName. Without separate result names Field
    // could not tell the account's name from the guest's or the room's.
    for (const auto& [alias, name] : std::vector<std::pair<const char*, const char*>>{
             {"aa", "BokAccName"}, {"gg", "BokGuestName"}, {"rr", "RomName"}, {"en", "BkenElmName"}})
        gather.RegisterField(TSQLName(TSQLText::Trusted(std::string(alias) + ".\"ElmdName\"")), false, TSQLName(name));
    gather.RegisterField(std::vector<TSQLName>{"BokCode", "BokJournal"});
    gather.RegisterJoin(TSQLText("left join \"viewElmdData\" aa on aa.\"ElmdID\" = \"BokAccount\""));
    gather.RegisterJoin(TSQLText("left join \"viewElmdData\" gg on gg.\"ElmdID\" = \"BokGuest\""));
    gather.RegisterJoin(TSQLText("left join \"viewElmdData\" rr on rr.\"ElmdID\" = \"BokRoom\""));
    gather.RegisterJoin(TSQLText("left join \"viewElmdData\" en on en.\"ElmdID\" = \"BkenElement\""));
    gather.RegisterJoin(TSQLText("left join \"RomClasses\" on \"RmcsID\" = \"BokRomClass\""));
    gather.RegisterJoin(TSQLText("left join \"BokClasses\" on \"BkcsID\" = \"BokClass\""));
    gather.RegisterJoin(TSQLText("left join \"Currencies\" on \"CurID\" = \"BokCur\""));
    gather.RegisterJoin(TSQLText("left join \"Muniments\" on \"MunID\" = \"BkactMuniment\""));
    gather.RegisterJoin(TSQLText("left join lateral (select \"BokCode\", \"BokJournal\" from \"Bookings\" where "
                                 "\"BokUID\" = \"BkactBooking\") x on true"));
    gather.RegisterJoin(TSQLText("left join \"viewInSessions\" on \"SesID\" = \"BkactSession\""));
    // The same filters as in the states report, but tested on the columns of the action's view.
    // Here the account is compared directly, not through a list.
    const std::pair<const char*, Integer> equal[] = {{"BokAccount", FBkstParams.Account},
                                                     {"BokGuest", FBkstParams.Guest},
                                                     {"BokClass", FBkstParams.BokClass},
                                                     {"BokRoom", FBkstParams.Room}};
    for (const auto& [column, value] : equal)
        if (value != 0) gather.FilterData(TSQLName(column), value);
    if (!prmBokUID.empty()) gather.FilterCustom(TSQLText("\"BkactBooking\" = ") + gather.BindText(prmBokUID));
    // The code must match as a whole and in its own case, unlike the partial match of the states
    // report.
    if (!prmBokCode.empty()) gather.FilterCustom(TSQLText("x.\"BokCode\" = ") + gather.BindText(prmBokCode));
    // Both ranges of the action's time apply.
    const auto range = [&gather](TDateTime vFrom, TDateTime vTo) {
        if (vFrom != TDateTime())
            gather.FilterCustom(TSQLText("\"BkactCreateDate\" >= ") +
                                gather.BindText(rtl::FormatDateTime("yyyy-mm-dd", vFrom)) + TSQLText("::date"));
        if (vTo != TDateTime())
            gather.FilterCustom(TSQLText("\"BkactCreateDate\" < ") +
                                gather.BindText(rtl::FormatDateTime("yyyy-mm-dd", vTo)) + TSQLText("::date + 1"));
    };
    // In this report the stay's dates are applied to the time of the action too, beside the
    // report's own dates. With 1 to 10 May here and 5 to 20 May below, the actions of 5 to 10 May
    // remain.
    range(FBkstParams.FromDate, FBkstParams.ToDate);
    gather.RegisterOrder(std::vector<TSQLName>{"BkactCreateDate"}, false);
    range(prmFromDate, prmToDate);
    return gather;
}

// Needs the gathered parameters, since MakeSQL reads the filters from them. A report without a
// command stops with an exception instead of showing an empty list.
void TrepBokActions::Start() {
    ThtlDetailReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the booking actions report: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

TkvcField* TrepBokActions::Field(const char* vName) const {
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// Steps the cursor as the other reports do and adds the booking of the action to the row as
// "BokUID", so that the row's default action in ThtlReport can lead to it.
void TrepBokActions::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (Fetch.Accepted() && Fetch.Data != nullptr)
        Fetch.Data->Add("BokUID", kvFields::ReadAsString(Field("BkactBooking")));
}

void TrepBokActions::DoInitLayouts(TpmrGroups* AGroups) {
    ThtlDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    // The letter chooses how the column is read: 'd' as a date, 'm' as an amount, anything else as
    // text. It has to suit the layout class given beside it. Field returns nullptr once no row is
    // current, and the cell is then left as it is.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, char vKind) {
        AGroups->CreateLayout(
            "BokActions", vClass, vName,
            [this, vName, vKind](TkvrCell* vCell) {
                TkvcField* field = Field(vName);
                if (field == nullptr) return;
                if (vKind == 'd')
                    vCell->SetAsDateTime(kvFields::ReadAsDateTime(field));
                else if (vKind == 'm')
                    vCell->SetAsCurrency(kvFields::ReadAsCurrency(field));
                else
                    vCell->SetAsString(kvFields::ReadAsString(field));
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    for (const char* name : {"BkactGuid", "BkactNote", "BokCode", "BokAccName", "BokGuestName", "RomName",
                             "BkenElmName", "SesUserName", "BkcsName", "RmcsName", "CurName", "MunName",
                             "BokAdults", "BokChildren"})
        add(LayoutClassOf<TpmrTextLayout>(), name, 't');
    for (const char* name : {"BkactCreateDate", "BokDate", "BokInDate", "BokOutDate"})
        add(LayoutClassOf<TpmrDateTimeLayout>(), name, 'd');
    for (const char* name : {"BokPrice", "BokDiscountRate"}) add(LayoutClassOf<TpmrCurrencyLayout>(), name, 'm');
}
