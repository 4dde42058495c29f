/*
 * Runs the hotel's booking reports: parameters become one SQL select, whose rows are then stepped
 * through and shown in layouts. ThtlReport gathers the parameters, TrepBokStates builds and runs
 * the select over the stays, and TrepBokEntries reuses all of that with the entries' view as the
 * main table. The command behind DetailCMD() is the shared state: Start runs it, DetailFetch moves
 * it, and the layout callbacks read its current row. The parameters must therefore be gathered
 * before Start, and Start must come before the first fetch.
 */
#include "modules/hotel/htlReports.h"

#include "modules/hotel/htlConsts.h"
#include "modules/hotel/htlDBCtrls.h"

#include "modules/accounting/vqaClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkTypes.h"
#include "platform/rtl/rtlUnicode.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// ============================================================================
// ThtlReport
// ============================================================================

void ThtlReport::FixupParams() {
    TvqaReport::FixupParams();
    IMiscParams* params = Params();
    if (params == nullptr) return;
    // A single account is turned into the array form, because ApplyBkstParams filters accounts
    // only through prmAccountsArr. A nonzero account replaces an array already given, and 0 leaves
    // that array alone.
    const Integer account = prmClasses::ParamAsInteger(params->ItemOfName("BkstAccount"));
    if (account != 0)
        params->GetParam("AccountsArr")->SetAsString(vqaClasses::AccArrayAgg(account, 0, 0, 0, 0, false, false));
}

void ThtlReport::DoGatherReportParams() {
    TvqaReport::DoGatherReportParams();
    SetParam("BokID", prmBokID);
    SetParam("BokUID", prmBokUID);
    SetParam("BokCode", prmBokCode);
    SetParam("BokArrivals", prmArrivals, false);
    SetParam("BokDepartures", prmDepartures, false);
    SetParam("BokInHouse", prmInHouse, false);
    // ApplyBkstParams filters by BokUID and not by BokID, so a booking given only by number has
    // its BokUID looked up here. When both are given, the BokUID stands and no query is run.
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
    // The test for 0 works because FBkstParams has just been reset, so no value from an earlier
    // run is left. With BkstRoom 5 and Room 12 the result is 5; with BkstRoom missing or 0 it is
    // 12.
    const auto integer = [this](const char* vColumn, const char* vField, Integer& vValue) {
        SetParam(vColumn, vValue);
        if (vValue == 0) SetParam(vField, vValue);
    };
    // Same fallback for text, where an empty string counts as not given.
    const auto text = [this](const char* vColumn, const char* vField, std::string& vValue) {
        SetParam(vColumn, vValue);
        if (vValue.empty()) SetParam(vField, vValue);
    };
    // Same fallback for dates, where a default TDateTime counts as not given.
    const auto date = [this](const char* vColumn, const char* vField, TDateTime& vValue) {
        SetParam(vColumn, vValue);
        if (vValue == TDateTime()) SetParam(vField, vValue);
    };
    integer("BkstState", "State", FBkstParams.State);
    integer("BkstRoom", "Room", FBkstParams.Room);
    integer("BkstGuest", "Guest", FBkstParams.Guest);
    integer("BkstBokClass", "BokClass", FBkstParams.BokClass);
    integer("BkstCur", "Cur", FBkstParams.Cur);
    text("BkstStates", "States", FBkstParams.States);
    date("BkstFromDate", "FromDate", FBkstParams.FromDate);
    date("BkstToDate", "ToDate", FBkstParams.ToDate);
}

// Passes the row's booking to the "htlBookings" seed. The BokUID it reads is the one DetailFetch
// stored in the row data; rows without one, such as those with no data at all, keep the inherited
// behaviour.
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
    TvqaGather gather(TSQLName("viewBokStates"));
    // The layouts and DetailFetch read these columns by name, so a column used there has to be
    // selected here too.
    gather.RegisterField(std::vector<TSQLName>{
        "BkstUID", "BkstState", "BkstAccount", "BkstRoom", "BkstGuest", "BkstFromDate", "BkstToDate",
        "BkstCheckInDate", "BkstCheckOutDate", "BkstAdults", "BkstChildren", "BkstEscorts", "BkstNote", "BkstDays",
        "BkstPrice", "BkstDiscountRate", "BkgCode", "BokJournal", "BokCode", "BkstGuestName", "BkstCurName",
        "BkstRomName", "BkstRmcsName", "BkcsName", "BokItmDebit", "BokItmCredit", "RmstName"});
    // Left joins keep stays whose journal has no balance or whose room has no state; the joined
    // columns are then null.
    gather.RegisterJoin(TSQLText("left join \"viewBokBalances\" on \"BokItmJournal\" = \"BokJournal\""));
    gather.RegisterJoin(TSQLText("left join \"viewRsdtStates\" on \"RmdtRoom\" = \"BkstRoom\""));
    gather.RegisterOrder(std::vector<TSQLName>{"BkstFromDate", "BokCreateDate"}, false);
    // This hook comes after the fields, joins and order because TrepBokEntries changes the main
    // table and clears the order in it. Run earlier, its order would be mixed with the one
    // registered above.
    DoGatherSQL(gather);
    ApplyBkstParams(gather);
    return gather;
}

// Turns the parameters that are set into conditions; an unset one adds nothing. The Bind calls
// return the placeholder's SQL text and leave the value with the gather, which Start later hands
// to the command.
void TrepBokStates::ApplyBkstParams(TvqaGather& vGather) {
    if (!prmBokUID.empty()) vGather.FilterCustom(TSQLText("\"BkstUID\" = ") + vGather.BindText(prmBokUID));
    // Text of blanks only counts as no filter. The column comes from AccountsFld() instead of
    // being fixed here.
    if (!rtl::Trim(prmAccountsArr).empty())
        vGather.FilterCustom(prmSQL::GDBName(TSQLName(AccountsFld())) + TSQLText(" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(prmAccountsArr, "AccountsArr")) +
                             TSQLText(")"));
    const std::pair<const char*, Integer> equal[] = {{"BkstGuest", FBkstParams.Guest},
                                                     {"BkstRoom", FBkstParams.Room},
                                                     {"BkstBokClass", FBkstParams.BokClass},
                                                     {"BkstCur", FBkstParams.Cur},
                                                     {"BkstState", FBkstParams.State}};
    // Zero means not asked, so these filters cannot be used to find rows whose column holds 0.
    for (const auto& [column, value] : equal)
        if (value != 0) vGather.FilterData(TSQLName(column), value);
    if (!rtl::Trim(FBkstParams.States).empty())
        vGather.FilterCustom(TSQLText("\"BkstState\" = any(") +
                             vGather.BindIntArray(vqaClasses::ReadIntArray(FBkstParams.States, "BkstStates")) +
                             TSQLText(")"));
    // Finds the text anywhere in the code: "ab1" becomes "%AB1%". Only the search text is
    // upper-cased and LIKE respects case, so the match relies on codes being stored in capitals.
    if (!prmBokCode.empty())
        vGather.FilterCustom(TSQLText("\"BokCode\" like ") +
                             vGather.BindText("%" + rtl::UpperCase(prmBokCode) + "%"));
    // The stays that overlap the dates asked.
    if (FBkstParams.FromDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkstToDate\" >= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", FBkstParams.FromDate)) +
                             TSQLText("::date"));
    // The end of the asked period is compared with the start of the stay, and its start with the
    // stay's end. For the 10th to the 12th, a stay from the 8th to the 10th is kept, while one
    // from the 13th to the 15th is dropped because 13 is greater than 12.
    if (FBkstParams.ToDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkstFromDate\" <= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", FBkstParams.ToDate)) +
                             TSQLText("::date"));
    // Arrivals, departures and stays in the house on the reference day.
    if (!prmArrivals && !prmDepartures && !prmInHouse) return;
    // Arrivals and departures are tested against today unless ToDate is set; FromDate does not
    // move this day. The in-house condition goes by state alone, so ToDate is not bound when only
    // that flag is on, which would leave a value without a placeholder.
    TSQLText day = TSQLText("current_date");
    if ((prmArrivals || prmDepartures) && FBkstParams.ToDate != TDateTime())
        day = vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", FBkstParams.ToDate)) + TSQLText("::date");
    TSQLText any;
    // Joins the chosen conditions with "or", leaving the word out before the first one.
    const auto orAdd = [&any](const TSQLText& vCondition) {
        any = any.empty() ? vCondition : any + TSQLText(" or ") + vCondition;
    };
    // The cast drops the time of day, so an arrival at 14:30 still equals the plain date.
    if (prmArrivals) orAdd(TSQLText("\"BkstFromDate\"::date = ") + day);
    if (prmDepartures) orAdd(TSQLText("\"BkstToDate\"::date = ") + day);
    if (prmInHouse) orAdd(TSQLText("\"BkstState\" = 100"));
    // The brackets are needed because "or" binds more weakly than "and"; without them one
    // alternative could let rows past the other filters.
    if (!any.empty()) vGather.FilterCustom(TSQLText("(") + any + TSQLText(")"));
}

void TrepBokStates::Start() {
    TrepCustomBookings::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the booking states report: not connected");
    const TvqaGather gather = MakeGather();
    // The text goes in before the values because it is what names the parameters. Both come from
    // the same gather, so placeholders and values match.
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
}

// Gives null when there is no command or it has run past the last row, so a column is never looked
// up without a current row.
TkvcField* TrepBokStates::Field(const char* vName) const {
    TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// Supplies one row per call and ends the report when the command is done.
void TrepBokStates::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Start has already put the command on the first row, so moving on the first fetch would lose
    // it. With three rows, fetches one to three read them and the fourth moves to the end and
    // reports acmEof.
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // The command has already moved by now, so leaving early for an unaccepted fetch does not
    // upset the next one.
    if (!Fetch.Accepted()) return;
    // The guest serves as the sub-account of the row's account.
    SetAccount(kvFields::ReadAsInteger(Field("BkstAccount")));
    SetSubAccount(kvFields::ReadAsInteger(Field("BkstGuest")));
    // DoPerformDefaultChain looks for this key to find the row's booking.
    if (Fetch.Data != nullptr) Fetch.Data->Add("BokUID", kvFields::ReadAsString(Field("BkstUID")));
}

void TrepBokStates::DoInitLayouts(TpmrGroups* AGroups) {
    TrepCustomBookings::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterSbaLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    // Capturing by reference is fine here because this helper is called only while DoInitLayouts
    // runs. The callbacks it passes on live longer and capture by value.
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        AGroups->CreateLayout("BokStates", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Wraps a fill function so that it runs only while the command stands on a row; otherwise the
    // cell is left as it is. The function is moved into the returned lambda because the parameter
    // is gone by the time a cell is filled.
    const auto onRow = [this](std::function<void(TkvrCell*)> vFill) {
        return [this, vFill = std::move(vFill)](TkvrCell* vCell) {
            if (DetailCMD() != nullptr && !DetailCMD()->Done()) vFill(vCell);
        };
    };
    const TkvrLayoutClass text = LayoutClassOf<TpmrTextLayout>();
    const TkvrLayoutClass date = LayoutClassOf<TpmrDateTimeLayout>();
    const TkvrLayoutClass amount = LayoutClassOf<TpmrCurrencyLayout>();
    // The name is captured by value since the loop variable no longer exists when the callback
    // runs; the pointer stays valid because it refers to a string literal.
    for (const char* name : {"BkstUID", "BkgCode", "BokCode", "BkstGuestName", "BkstRomName", "BkstRmcsName",
                             "BkcsName", "BkstCurName", "BkstNote", "RmstName"})
        add(text, name, onRow([this, name](TkvrCell* vCell) { vCell->SetAsString(kvFields::ReadAsString(Field(name))); }));
    for (const char* name : {"BkstFromDate", "BkstToDate", "BkstCheckInDate", "BkstCheckOutDate"})
        add(date, name,
            onRow([this, name](TkvrCell* vCell) { vCell->SetAsDateTime(kvFields::ReadAsDateTime(Field(name))); }));
    // Plain counts such as adults and days go through the currency layout as well, together with
    // the price and the rate.
    for (const char* name : {"BkstAdults", "BkstChildren", "BkstDays", "BkstPrice", "BkstDiscountRate"})
        add(amount, name,
            onRow([this, name](TkvrCell* vCell) { vCell->SetAsCurrency(kvFields::ReadAsCurrency(Field(name))); }));
    // The state's title in the user's language.
    add(text, "BkstState", onRow([this](TkvrCell* vCell) {
            // The cell shows the title but keeps the state's number as its data ID, so code
            // working with the cell need not parse translated text.
            const Integer state = kvFields::ReadAsInteger(Field("BkstState"));
            vCell->SetAsString(htlConsts::BokStateTitle(state));
            vCell->SetDataID(state);
        }));
    // What the booking's journal owes: debit less credit, 0 without vouchers.
    add(amount, "BokBalance", onRow([this](TkvrCell* vCell) {
            // A debit of 500 and a credit of 350 show 150; a credit above the debit gives a
            // negative balance.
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

// Changes the select built for stays into one over entries. The stays' columns remain in the field
// list, so the inherited layouts and fetch still find what they read.
void TrepBokEntries::DoGatherSQL(TvqaGather& vGather) {
    TrepBokStates::DoGatherSQL(vGather);
    // The stays' view stops being the main table and is joined instead. The balance and room joins
    // use its BokJournal and BkstRoom columns, so in the SQL it has to stand before them.
    vGather.TableName = TSQLName("viewBokEntries");
    for (const std::string_view field : sBokEntriesFields) vGather.RegisterField(TSQLName(std::string(field)));
    vGather.RegisterField(std::vector<TSQLName>{"BkenCurName", "BkenMunName", "SesUserName", "SesStateUserName"});
    // The states' columns and joins resolve against the entry's booking.
    vGather.RegisterJoin(TSQLText("left join \"viewBokStates\" on \"BkstUID\" = \"BkenBooking\""), true);
    // The guids arrive as one text holding a PostgreSQL array, such as {a,b}, which is bound as a
    // single value and cast to text[] by the server.
    if (!rtl::Trim(prmGuids).empty()) {
        std::string guids = prmGuids;
        vGather.FilterCustom(TSQLText("\"BkenGuid\" = any(cast(") + vGather.BindText(guids) + TSQLText(" as text[]))"));
    }
    // These dates limit the entries themselves, while those in FBkstParams limit the stays they
    // belong to. Both ends are included, and the cast keeps an entry made at 18:30 on the last
    // day.
    if (prmFromDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkenDate\"::date >= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", prmFromDate)) + TSQLText("::date"));
    if (prmToDate != TDateTime())
        vGather.FilterCustom(TSQLText("\"BkenDate\"::date <= ") +
                             vGather.BindText(rtl::FormatDateTime("yyyy-mm-dd", prmToDate)) + TSQLText("::date"));
    if (prmBkenState >= 0) vGather.FilterCustom(TSQLText("\"BkenState\" = 0"));
    // Clears the order by stay that MakeGather registered, so that entries are sorted by their own
    // date first and by creation time within it.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"BkenDate", "BkenCreateDate"}, false);
}

// The inherited fetch moves the command and sets the end of the report, so it has to run before
// any entry column is read.
void TrepBokEntries::DetailFetch(TkvrFetch& Fetch) {
    TrepBokStates::DetailFetch(Fetch);
    if (!Fetch.Accepted() || Fetch.Data == nullptr) return;
    // A negative state locks the row and marks it struck out, and it gets no reference. Other rows
    // carry the ID and kind of the document they refer to.
    if (kvFields::ReadAsInteger(Field("BkenState")) < 0) {
        Fetch.Locked = true;
        Fetch.Data->Add("StrikeOut", true);
    } else {
        Fetch.ID = kvFields::ReadAsInt64(Field("BkenRefID"));
        pmrClasses::FillRowData(Fetch.Data, kvFields::ReadAsInteger(Field("BkenRefMuniment")), 0, 0, 0, clNone, clNone,
                                false);
    }
    // BkenBooking belongs to the entry, so it has a value even where the left join finds no stay.
    Fetch.Data->Add("BokUID", kvFields::ReadAsString(Field("BkenBooking")));
}

void TrepBokEntries::DoInitLayouts(TpmrGroups* AGroups) {
    TrepBokStates::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    using kvrClasses::LayoutClassOf;
    const auto add = [&](const TkvrLayoutClass& vClass, const char* vName, TOnRequest vRequest) {
        // Entry layouts are created under "BokEntries", apart from the inherited ones under
        // "BokStates".
        AGroups->CreateLayout("BokEntries", vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
    };
    // Same guard as in TrepBokStates, repeated because that one is local to its method.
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
            // Only the display is translated; the guid filter in DoGatherSQL compares the stored
            // value.
            vCell->SetAsString(htlDBCtrls::BkenGuidTitle(kvFields::ReadAsString(Field("BkenGuid"))));
        }));
    // The state and reference number are read as text too, so they appear as plain digits without
    // amount formatting.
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
