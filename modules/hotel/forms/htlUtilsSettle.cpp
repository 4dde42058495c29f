// The settlement checks of a booking before it is cancelled or checked out
// (part of the unit htlUtils).

#include "modules/hotel/records/htlUtils.h"

#include "modules/hotel/forms/htlBokAccPayments.h"
#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/forms/htlGuestDues.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// The booking's journal and the journals of its bills under it.
constexpr const char* cHusJournals =
    "\"ItmJournal\" in (select \"JurID\" from \"Journals\" where \"JurID\" = ?Journal or \"JurParent\" = ?Journal)";

// An unknown booking gives a bag with Count() 0, which BookingPays tests before going on.
TManagedParams HusBooking(TkvcSQLTransaction& vTR, const std::string& vBooking) {
    return prmDB::LookupRowEx(vTR, TSQLName("Bookings"), TSQLName("BokUID"), vBooking,
                              {TSQLName("BokUID"), TSQLName("BokJournal"), TSQLName("BokMuniment"),
                               TSQLName("BokAccount")});
}

// Returned by value; without a hotel agent the callers get default-constructed options instead of
// a null to test.
ThtlOptions HusOptions() {
    ThtlAgent* hotel = htlClasses::htlAgent();
    return hotel != nullptr ? *hotel->Options() : ThtlOptions();
}

// Runs a statement whose first column is an amount and which names both ?Journal and ?Account.
// Journal 0, a statement that does not execute and an empty result all give zero.
Currency HusMoney(TkvcSQLTransaction& vTR, const std::string& vSQL, Int64 vJournal, Integer vAccount) {
    if (vJournal == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(vSQL);
    kvFields::WriteAsInt64(command->Param("Journal"), vJournal);
    kvFields::WriteAsInteger(command->Param("Account"), vAccount);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsCurrency(command->Fields()->Items(0));
}

// The account a booking is charged to: its own, else its state's (which a
// change of account moves); 0 for none.
Integer HusChargedAccount(TkvcSQLTransaction& vTR, const std::string& vBooking, TManagedParams& vRow) {
    const Integer account = vRow.GetData("BokAccount").AsInteger();
    if (account != 0) return account;
    // A booking's state row carries the booking's own UID as its key, hence the lookup by
    // vBooking.
    TManagedParams state = prmDB::LookupRowEx(vTR, TSQLName("BokStates"), TSQLName("BkstUID"), vBooking,
                                              {TSQLName("BkstAccount")});
    return state.GetData("BkstAccount").AsInteger();
}

// A cancellation's test: the charged account's remainder on the booking's
// journals within the tolerance; a booking charged to no account has each
// of its business accounts so.
bool CancelSettled(TkvcSQLTransaction& vTR, const std::string& vBooking) {
    TManagedParams booking = HusBooking(vTR, vBooking);
    const Int64 journal = booking.GetData("BokJournal").AsInt64();
    const Integer account = HusChargedAccount(vTR, vBooking, booking);
    // The remainder is signed, and IsSettled compares its absolute value, so an overpaid account
    // blocks the cancellation just as an unpaid one does.
    if (account != 0) return htlUtils::IsSettled(htlUtils::LookupBokRemain(vTR, journal, account));
    return !htlBokAccPayments::BokNeedsPays(htlUtils::LookupBokAccounts(vTR, journal, HusOptions().BusinessBook));
}

// A guest checked in who leaves after the stay's planned last day has
// stayed the nights up to his departure: the stay is lengthened to it so
// that those nights are listed and billed like the planned ones.
void StayUntilDeparture(TkvcSQLTransaction& vTR, const std::string& vBooking, TDateTime vDeparture) {
    TManagedParams state = prmDB::LookupRowEx(vTR, TSQLName("BokStates"), TSQLName("BkstUID"), vBooking,
                                              {TSQLName("BkstState"), TSQLName("BkstToDate")});
    const TDateTime planned = state.GetData("BkstToDate").AsDateTime();
    // Only state 100 with a planned end is lengthened, and whole days are compared: planned
    // 45000.5 against departure 45000.9 changes nothing, while 45001.1 lengthens the stay by a
    // day. An earlier departure never shortens it here.
    if (state.GetData("BkstState").AsInteger() != 100 || planned.Value == 0 ||
        std::floor(vDeparture.Value) <= std::floor(planned.Value))
        return;
    TBokActionsRec action;
    action.Booking = vBooking;
    action.Guid = "ChangeDate";
    action.Data = "{\"BokOutDate\":\"" + rtl::FormatDateTime("yyyy-mm-dd", vDeparture) + "\"}";
    // Runs in a transaction level of its own. ValidateAction calls this before it looks for open
    // dues, because the added nights must exist by then to be found.
    prmDB::TRExecute(vTR, [&] { (void)htlClasses::ExecuteAction(vTR, action); });
}

} // namespace

namespace htlUtils {

// The one tolerance for the settlement checks here and for unforced payments. The limit is
// included on both sides: 1 and -1 are settled, 1.0001 is not.
bool IsSettled(Currency vAmount) {
    return vAmount.Abs() <= Currency(1);
}

// Gives one row per account with debit and credit totalled separately, leaving the balance to the
// caller. Book 0 takes the accounts of every book; otherwise an account counts only when the book
// is among its Parents. Bills' journals hang directly under the booking's, so the single level of
// JurParent in the filter reaches them.
TManagedParamsArray LookupBokAccounts(TkvcSQLTransaction& vTR, Int64 vJournal, Integer vBook) {
    if (vJournal == 0) return {};
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        std::string("select i.\"ItmAccount\", round(sum(i.\"ItmDebit\")::numeric, 4) as \"ItmDebit\", "
                    "round(sum(i.\"ItmCredit\")::numeric, 4) as \"ItmCredit\", t.\"ElmName\", t.\"ElmCode\" "
                    "from \"VouItems\" i join \"viewAccTree\" t on t.\"ElmID\" = i.\"ItmAccount\" where ") +
        cHusJournals +
        " and (?Book = 0 or ?Book = any(t.\"Parents\")) group by i.\"ItmAccount\", t.\"ElmName\", t.\"ElmCode\" "
        "order by t.\"ElmCode\", i.\"ItmAccount\"");
    kvFields::WriteAsInt64(command->Param("Journal"), vJournal);
    kvFields::WriteAsInteger(command->Param("Book"), vBook);
    if (!command->Execute(true)) return {};
    return prmDB::AsManagedParams(*command);
}

// Debit less credit as posted, so a positive result is still owed. A sum over no rows is null in
// SQL, and coalesce turns it into 0.
Currency LookupBokRemain(TkvcSQLTransaction& vTR, Int64 vJournal, Integer vAccount) {
    return HusMoney(vTR,
                    std::string("select round(coalesce(sum(\"ItmDebit\" - \"ItmCredit\"), 0)::numeric, 4) from "
                                "\"VouItems\" where \"ItmAccount\" = ?Account and ") +
                        cHusJournals,
                    vJournal, vAccount);
}

// Unlike LookupBokRemain, this converts each entry's currency amounts at its own rate: a debit of
// 100 and a credit of 30, both at rate 1.5, leave 105.
Currency LookupBokAccBalance(TkvcSQLTransaction& vTR, Int64 vJournal, Integer vAccount) {
    return HusMoney(vTR,
                    std::string("select round(coalesce(sum((\"ItmCurDebit\" - \"ItmCurCredit\") * \"ItmEqu\"), 0)::"
                                "numeric, 4) from \"VouItems\" where \"ItmAccount\" = ?Account and ") +
                        cHusJournals,
                    vJournal, vAccount);
}

// Decides whether an action may go ahead, and may change the booking while doing so. A
// cancellation needs settled accounts, and other actions except a check-out pass at once. A
// check-out goes through three steps whose order matters: the stay is extended to the departure,
// its open nights are billed, and then the accounts, which now include those bills, are paid.
bool ValidateAction(TkvcSQLTransaction& vTR, const std::string& vAction, TManagedParams& vParams) {
    if (vAction.empty()) return false;
    const std::string uid = vParams.GetData("BokUID").AsString();
    if (htlClasses::IsCancel(vAction)) {
        if (CancelSettled(vTR, uid)) return true;
        (void)prmEngines::MsgError("msgHasBalance");
        return false;
    }
    if (!htlClasses::IsCheckOut(vAction)) return true;
    if (uid.empty()) return false;
    const TDateTime departure = vParams.GetData("BkstCheckOutDate").AsDateTime();
    if (departure.Value != 0) StayUntilDeparture(vTR, uid, departure);
    // The nights not yet on a due document go on one first.
    if (ThtlAgent* hotel = htlClasses::htlAgent(); hotel != nullptr) {
        // Asked again after the dialog, whose own result is ignored: if three of five open nights
        // are ticked and saved, a document was written, yet two nights remain and the check-out is
        // refused.
        const auto open = [&] {
            return departure.Value != 0 ? hotel->BokHasDues(uid, departure) : hotel->BokHasDues(uid);
        };
        if (open()) {
            (void)htlGuestDues::DoCheckBokDues(vParams.GetData("SeedName").AsString(), uid, departure);
            if (open()) return false;
        }
    }
    // Then the accounts, paid one by one.
    TManagedParams booking = HusBooking(vTR, uid);
    const ThtlOptions options = HusOptions();
    const Int64 journal = booking.GetData("BokJournal").AsInt64();
    if (!htlBokAccPayments::BokNeedsPays(LookupBokAccounts(vTR, journal, options.BusinessBook))) return true;
    (void)htlBokAccPayments::DoBokAccPayments(vTR, uid);
    // Read afresh, since the payments just made have changed the totals; whether the user finished
    // the payment dialog is judged from these alone.
    TManagedParamsArray accounts = LookupBokAccounts(vTR, journal, options.BusinessBook);
    Currency total;
    for (TManagedParams& row : accounts) {
        const Currency balance = row.GetData("ItmDebit").AsCurrency() - row.GetData("ItmCredit").AsCurrency();
        // The guest account has to be settled by itself, unless the options name none. Other
        // accounts may offset each other: balances of 50 and -50 add up to 0 and pass the test on
        // the total.
        if (options.GuestAccount != 0 && row.GetData("ItmAccount").AsInteger() == options.GuestAccount &&
            !IsSettled(balance))
            return false;
        total += balance;
    }
    if (!IsSettled(total)) return prmEngines::MsgWarning("msgBilDebt");
    return true;
}

bool BookingPays(TkvcSQLTransaction& vTR, const std::string& vBooking) {
    TManagedParams booking = HusBooking(vTR, vBooking);
    if (booking.Count() == 0 || booking.GetData("BokUID").AsString().empty()) return false;
    return BookingPays(vTR, booking);
}

// Repeats the payment dialog until the accounts need no more payment (true) or the dialog returns
// false. The accounts must be looked up inside the loop, since each round's payments change them.
bool BookingPays(TkvcSQLTransaction& vTR, TManagedParams& vBooking) {
    for (;;) {
        const TManagedParamsArray accounts =
            LookupBokAccounts(vTR, vBooking.GetData("BokJournal").AsInt64(), HusOptions().BusinessBook);
        if (!htlBokAccPayments::BokNeedsPays(accounts)) return true;
        if (!htlBokAccPayments::DoBokAccPayments(vTR, vBooking.GetData("BokUID").AsString())) return false;
    }
}

// Runs the capsule repBokAccEntries for one account of the booking. Names and values are matched
// by position, so the two lists must keep the same order and length. Without a session or its
// capsules nothing happens.
void BokAccEntire(TkvcSQLTransaction& /*vTR*/, const std::string& vBooking, Integer vAccount) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute("repBokAccEntries", {"BokUID", "Run", "_IsInternal", "BkstAccount"},
                                       {TValue::From(vBooking), TValue::From(true), TValue::From(true),
                                        TValue::From(vAccount)});
}

} // namespace htlUtils
