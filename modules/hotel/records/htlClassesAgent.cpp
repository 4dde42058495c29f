/*
 * Answers the hotel screens' questions from the database and posts the cancelling of a due. The
 * look-ups state their SQL and hand it to two private readers: LookupValue turns the first row
 * into one value, LookupRows turns each row into a bag of texts. Both run on the agent's own
 * transaction and answer empty when there is none. The open agent sits in one static pointer, set
 * by DoOpen and cleared by DoClose or the destructor, so a caller of htlAgent() must expect null.
 * The information panel's provider takes its transaction from vqeSession() instead of the agent.
 */
#include "modules/hotel/records/htlClassesAgent.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpClassesPool.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <chrono>
#include <memory>

namespace {

// Returned by reference, so that opening and closing assign through it; null until the first agent
// opens.
ThtlAgent*& OpenHtlAgent() {
    static ThtlAgent* agent = nullptr;
    return agent;
}

// The steady clock does not jump when the computer's time is set, so the age of the cached options
// stays true. Its values mean something only as differences within one run.
UInt64 SteadyTick() {
    return static_cast<UInt64>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// A member's text; "" when it is missing or null.
std::string MemberText(const TJSONValue* vObject, std::string_view vName) {
    // A null object is accepted and gives "", like a missing member.
    const TJSONValue* member = vObject != nullptr ? vObject->FindItem(vName) : nullptr;
    const std::string text = member != nullptr ? pmpClasses::JsonValueText(member) : std::string();
    return text == "null" ? std::string() : text;
}

} // namespace

namespace htlClasses {

ThtlAgent* htlAgent() {
    return OpenHtlAgent();
}

} // namespace htlClasses

ThtlAgent::~ThtlAgent() {
    // Covers an agent destroyed without being closed. The comparison leaves the pointer alone when
    // another agent has opened since.
    if (OpenHtlAgent() == this) OpenHtlAgent() = nullptr;
}

void ThtlAgent::DoOpen(TvqeSession* vSession) {
    // The base opens first: if it throws, this agent is not published.
    TvqeAgent::DoOpen(vSession);
    OpenHtlAgent() = this;
}

void ThtlAgent::DoClose(TvqeSession* vSession) {
    // While the base closes, htlAgent() still answers this agent; the pointer is cleared after
    // that.
    TvqeAgent::DoClose(vSession);
    if (OpenHtlAgent() == this) OpenHtlAgent() = nullptr;
}

ThtlOptions* ThtlAgent::Options() {
    // The steady clock's 0 is the options' "never read", so the tick starts at 1.
    return Options(SteadyTick() + 1);
}

ThtlOptions* ThtlAgent::Options(UInt64 vNow) {
    // Without a transaction the record last read is returned, zeros if there was none, and its
    // tick is not renewed. The pointer is to the agent's own member, so it is not null, but a
    // later call may change what it points to.
    if (TkvcSQLTransaction* transaction = Transaction(); transaction != nullptr) FOptions.Hit(*transaction, vNow);
    return &FOptions;
}

// The text is set before vBind runs, since the parameters to bind are those the text names. vRead
// is called only when there is a row, and must return a value of its own because the command is
// gone once this returns. No transaction and no row both give T(), so a caller cannot tell them
// apart from a real 0 or false.
template <typename T>
T ThtlAgent::LookupValue(const std::string& vSQL, const std::function<void(TkvcSQLCommand&)>& vBind,
                         const std::function<T(TkvcSQLCommand&)>& vRead) const {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return T();
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(transaction);
    command->SetSQLText(vSQL);
    vBind(*command);
    if (!command->Execute(true) || command->Done()) return T();
    return vRead(*command);
}

bool ThtlAgent::BokHasDues(const std::string& vBooking) const {
    if (vBooking.empty()) return false;
    return LookupValue<bool>(
        "select fnHasDues(?UID)", [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("UID"), vBooking); },
        [](TkvcSQLCommand& Command) { return kvFields::ReadAsBoolean(Command.Fields()->Items(0)); });
}

bool ThtlAgent::BokHasDues(const std::string& vBooking, TDateTime vDeparture) const {
    if (vBooking.empty()) return false;
    // A separate database function takes the day, so the departure asked about need not be the one
    // stored with the booking.
    return LookupValue<bool>(
        "select fnHasDuesBefore(?UID, ?Departure)",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsString(Command.Param("UID"), vBooking);
            kvFields::WriteAsDateTime(Command.Param("Departure"), vDeparture);
        },
        [](TkvcSQLCommand& Command) { return kvFields::ReadAsBoolean(Command.Fields()->Items(0)); });
}

TManagedParamsArray ThtlAgent::LookupRows(const std::string& vSQL, const std::string& vUID) const {
    TManagedParamsArray rows;
    TkvcSQLTransaction* transaction = Transaction();
    // The transaction is asked for first, but an empty UID ends here as well, before a command is
    // made.
    if (vUID.empty() || transaction == nullptr) return rows;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(transaction);
    command->SetSQLText(vSQL);
    kvFields::WriteAsString(command->Param("UID"), vUID);
    // Execute answers whether there is a result, Done whether its rows are used up; both are
    // tested, so an empty result never enters the loop.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TManagedParams& row = *rows.Add();
        const TkvcFields* fields = command->Fields();
        // The bag's keys are the column names as the query gives them, and the callers read by
        // exactly those names. Values are kept as text: a BokID of 42 is held as "42" and turned
        // back into a number by AsInt64 in BokActivityData.
        for (Integer i = 0; i < fields->Count(); ++i)
            row.GetData(fields->Items(i)->GetName()).SetAsString(kvFields::ReadAsString(fields->Items(i)));
    }
    return rows;
}

TManagedParamsArray ThtlAgent::EnumBookings(const std::string& vGroup) const {
    // The parameter has to be called UID whatever it holds, here a group, because LookupRows binds
    // that name.
    return LookupRows("select \"BkstUID\", \"BkstState\", \"BokCode\", \"BokMuniment\", \"BkcsName\", \"BkstRmcsName\" "
                      "from \"viewBokStates\" where \"BkstGroup\" = ?UID order by \"BkstRmcsName\"",
                      vGroup);
}

TManagedParamsArray ThtlAgent::EnumEntries(const std::string& vBooking) const {
    // The UID is the second key, so entries created at the same moment keep a fixed order from one
    // call to the next.
    return LookupRows("select \"BkenUID\", \"BkenGuid\", \"BkenRefMuniment\", \"BkenRefID\", \"MunName\" from "
                      "\"viewBokEntries\" where \"BkenBooking\" = ?UID order by \"BkenCreateDate\", \"BkenUID\"",
                      vBooking);
}

TvqeActivityData ThtlAgent::BokActivityData(const std::string& vBooking) const {
    TvqeActivityData data;
    data.Guid = "Bookings";
    TManagedParamsArray rows =
        LookupRows("select \"BokUID\", \"BokID\", \"BokCode\", \"BokGuestName\" from \"viewBookings\" where "
                   "\"BokUID\" = ?UID",
                   vBooking);
    // The Guid is already set here; it is the missing UID that marks the record as not valid, and
    // BokManageActivity relies on that.
    if (rows.empty()) return data;
    TManagedParams& row = rows.front();
    data.UID = row.GetData("BokUID").AsString();
    // The booking's id too: the actions dialog and the information panel find its activities by it.
    data.ID = row.GetData("BokID").AsInt64();
    data.Text = prmStrings::MergeCode(row.GetData("BokCode").AsString(), row.GetData("BokGuestName").AsString());
    return data;
}

void ThtlAgent::BokManageActivity(const std::string& vBooking) const {
    const TvqeActivityData data = BokActivityData(vBooking);
    // The session is tested because it is dereferenced below. The procedure may be unset as well,
    // and then nothing opens.
    if (!data.IsValid() || Session() == nullptr) return;
    if (const vqeDBCtrls::TManageActivitiesProc& manage = vqeDBCtrls::ManageActivitiesProc()) manage(*Session(), data);
}

TManagedParams ThtlAgent::LookupContract(const std::string& vContract) const {
    TManagedParamsArray rows = LookupRows(
        "select \"BkcntUID\", \"BkcntSession\", \"BkcntCode\", \"BkcntAccount\", \"BkcntCur\", \"BkcntFromDate\", "
        "\"BkcntToDate\", \"BkcntNote\", \"BkcntCreateDate\", \"AccName\", \"CurName\" from \"viewBokContracts\" where "
        "\"BkcntUID\" = ?UID",
        vContract);
    // The UID picks the contract, so just the first row is taken; an empty bag stands for no
    // contract.
    return rows.empty() ? TManagedParams() : rows.front();
}

std::vector<TCustomMunimentItem*> ThtlAgent::EnumPayMuniments(const std::string& vPayments) const {
    std::vector<TCustomMunimentItem*> kinds;
    if (Session() == nullptr) return kinds;
    const TMuniments& all = Session()->Muniments();
    for (Integer i = 0; i < all.Count(); ++i) {
        TCustomMunimentItem* kind = all.Items(i);
        // The brackets are part of the text searched for, which keeps an id from matching inside a
        // longer one. Names in vPayments that fit no kind of the session are passed over.
        if (vPayments.find("[" + std::to_string(kind->ID()) + "]") == std::string::npos) continue;
        if (!kind->Options()->GetAsBoolean("MnoIsPayment") || !Session()->IsAllow(kind)) continue;
        kinds.push_back(kind);
    }
    return kinds;
}

Currency ThtlAgent::LookupAccPrice(Integer vAccount, Integer vCur, Integer vRomClass, Integer vBokClass) const {
    // Only four zeros together skip the query. A single 0 is no wildcard: its condition stays in
    // the where clause and is compared as it is.
    if (vAccount == 0 && vCur == 0 && vRomClass == 0 && vBokClass == 0) return Currency();
    return LookupValue<Currency>(
        "select \"BkcntPrice\" from \"viewBkcntItems\" where \"BkcntAccount\" = ?Account and \"BkcntCur\" = ?Cur and "
        "\"BkcntRomClass\" = ?RomClass and \"BkcntBokClass\" = ?BokClass and \"BkcntIsActive\" order by "
        "\"BkcntCreateDate\" desc limit 1",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
            kvFields::WriteAsInteger(Command.Param("Cur"), vCur);
            kvFields::WriteAsInteger(Command.Param("RomClass"), vRomClass);
            kvFields::WriteAsInteger(Command.Param("BokClass"), vBokClass);
        },
        [](TkvcSQLCommand& Command) { return kvFields::ReadAsCurrency(Command.Fields()->Items(0)); });
}

Currency ThtlAgent::LookupClassPrice(Integer vRomClass, Integer vBokClass, Integer vCur, Integer vAccount) const {
    // The account is left out of this test on purpose of the rule: an account alone, with no class
    // and no currency, names no price.
    if (vRomClass == 0 && vBokClass == 0 && vCur == 0) return Currency();
    return LookupValue<Currency>(
        "select fnRomPrice(?RomClass::integer, ?BokClass::integer, ?Account::integer, ?Cur::integer)",
        [&](TkvcSQLCommand& Command) {
            kvFields::WriteAsInteger(Command.Param("RomClass"), vRomClass);
            kvFields::WriteAsInteger(Command.Param("BokClass"), vBokClass);
            kvFields::WriteAsInteger(Command.Param("Account"), vAccount);
            kvFields::WriteAsInteger(Command.Param("Cur"), vCur);
        },
        [](TkvcSQLCommand& Command) { return kvFields::ReadAsCurrency(Command.Fields()->Items(0)); });
}

Currency ThtlAgent::LookupRoomPrice(Integer vRoom, Integer vBokClass, Integer vCur) const {
    if (vCur == 0) return Currency();
    // LookupValue returns one value, so the two columns travel together in this type. An unknown
    // room gives its defaults, class 0 and price 0.
    struct TRoomClass {
        Integer Class = 0;
        Currency Price;
    };
    const TRoomClass room = LookupValue<TRoomClass>(
        "select \"HtlClass\", \"RmcsPrice\" from \"viewHtlClasses\" where \"ElmID\" = ?Room",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsInteger(Command.Param("Room"), vRoom); },
        [](TkvcSQLCommand& Command) {
            return TRoomClass{kvFields::ReadAsInteger(Command.Fields()->Items(0)),
                              kvFields::ReadAsCurrency(Command.Fields()->Items(1))};
        });
    const Currency price = LookupClassPrice(room.Class, vBokClass, vCur, 0);
    // The price found for the class wins, and a base price of 0 leaves nothing to convert.
    // Otherwise a base price of 500 at a rate of 2.5 gives 200.
    if (price != Currency() || room.Price == Currency()) return price;
    // The class's base price is in the local currency: one unit of vCur is worth its rate of it.
    TAccAgent* accounts = vqaClasses::AccAgent();
    // Without an accounting agent there is no rate to ask for, and 1.0 leaves the base price as it
    // is.
    const double rate = accounts != nullptr ? vqaClasses::LookupEqu(*accounts, vCur) : 1.0;
    return room.Price / Currency::FromDouble(rate);
}

TDateTime ThtlAgent::MinDueDate() const {
    // An aggregate over no rows still returns one row, holding null, so the Done test in
    // LookupValue does not catch the case where everything is billed; the comparison with 0 below
    // does.
    const TDateTime first = LookupValue<TDateTime>(
        "select min(\"BesvDueDate\") from \"viewBesvBokDues\" where \"BesvDueUID\" is null", [](TkvcSQLCommand&) {},
        [](TkvcSQLCommand& Command) { return kvFields::ReadAsDateTime(Command.Fields()->Items(0)); });
    return first == TDateTime(0) ? rtl::Now() : first;
}

void ThtlAgent::ShowBokInfo(const std::string& vBooking) const {
    // The booking is captured by value because the queued call runs later, when the caller's
    // string may be gone. The agent itself is not captured, so closing it in the meantime does no
    // harm to the call.
    pmpClasses::ForceQueue([vBooking] {
        // The two lists run in parallel: the first name goes with the first value, the second with
        // the second.
        prmEngines::Eventer()->Process("evntShowInfo", {"Name", "UID"},
                                       {TValue::From(std::string("Bookings")), TValue::From(vBooking)});
    });
}

std::string ThtlAgent::CancelDue(TkvcSQLTransaction& /*vTR*/, const std::string& vEntry, const std::string& vNote) {
    TkvcSQLTransaction* transaction = Transaction();
    if (vEntry.empty() || transaction == nullptr) return {};
    // The action row carries the booking as well as the entry, and the caller knows just the
    // entry. An entry that is not found ends the call before anything is inserted.
    const std::string booking = LookupValue<std::string>(
        "select \"BkenBooking\" from \"BokEntries\" where \"BkenUID\" = ?UID",
        [&](TkvcSQLCommand& Command) { kvFields::WriteAsString(Command.Param("UID"), vEntry); },
        [](TkvcSQLCommand& Command) { return kvFields::ReadAsString(Command.Fields()->Items(0)); });
    if (booking.empty()) return {};
    TBokActionsRec action;
    action.Booking = booking;
    action.Guid = "CancelEntry";
    // The entry travels inside the action's data, while the row's own booking column holds the
    // booking found above.
    action.Data = htlClasses::EntryActionData(vEntry);
    action.Note = vNote;
    return htlClasses::ExecuteAction(*transaction, action);
}

// ---- the information panel ----------------------------------------------------------------------

void TBokInfoProvider::DoFillInfo(const std::string& vKey, TManagedParams& /*vParams*/, TInfoItems& vItems) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) return;
    std::string text;
    {
        // The block ends the command as soon as its text is copied out, before the panel is
        // filled.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("select fnBokInfo(?UID)");
        kvFields::WriteAsString(command->Param("UID"), vKey);
        if (command->Execute(true) && !command->Done()) text = kvFields::ReadAsString(command->Fields()->Items(0));
    }
    TManagedParams info(text);
    // No row leaves the text empty, and a bag without members adds no lines at all instead of a
    // panel of empty ones.
    if (info.Count() == 0) return;
    // Pairs a caption's key with a member of fnBokInfo's answer, in the order the lines appear.
    // The first pair is written out in full because the list's element type is deduced from it;
    // the bare braces after it depend on that.
    for (const auto& [name, member] : {std::pair{"Code", "BokCode"},
                                       {"msgGuestName", "BkstGuestName"},
                                       {"msgAccName", "BkstAccName"},
                                       {"msgBokClass", "BkcsName"},
                                       {"msgRomClass", "BkstRomClass"},
                                       {"msgFromDate", "BkstFromDate"},
                                       {"msgToDate", "BkstToDate"}})
        vItems.RegisterItem(prmLangs::_(name), info.GetData(member).AsString());
    vItems.RegisterItem(prmLangs::_("msgAdults"), info.GetData("BkstAdults").AsInteger());
    vItems.RegisterItem(prmLangs::_("msgChildren"), info.GetData("BkstChildren").AsInteger());

    // The same text is parsed a second time, because the activities are an array of objects and
    // are walked as JSON. The array belongs to this value, which therefore has to outlive the loop
    // below.
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(text);
    // A missing member and one that is not an array both give null here, and the panel then ends
    // without the activities' caption. An array that is present but empty still gets the caption.
    const auto* activities = json != nullptr ? dynamic_cast<const TJSONArray*>(json->FindItem("Activities")) : nullptr;
    if (activities == nullptr) return;
    // 0x00BBGGRR: a pale cyan.
    vItems.RegisterCaption(prmLangs::_("msgActivities"), 0xe0ffff);
    for (const TJSONValue* activity : *activities) {
        // An activity named "Call" with a null note is listed as "Call" with "-", so that its line
        // is not left without a value.
        const std::string note = MemberText(activity, "ActvNote");
        vItems.RegisterItem(MemberText(activity, "ActvName"), note.empty() ? std::string("-") : note);
    }
}
