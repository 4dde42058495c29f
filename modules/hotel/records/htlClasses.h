#pragma once

// The hotel's options and the helpers of its action names and entries (unit
// htlClasses).
//
// ThtlOptions: the module's settings, one row of the firm's Registry
// ("Hotels", 0, "Options") whose value is a JSON object of one member per
// field, named as the field, integers as numbers. A missing row, an empty or
// unreadable text gives zeros; a missing member leaves its field 0. Hit
// keeps the record for ten seconds after its last use, the tick renewed on
// every use, so a screen that asks often reads the row once.

#include "modules/hotel/records/htlElements.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"

#include <string>
#include <string_view>

struct ThtlOptionsValues : TvqeRecord<ThtlOptionsValues> {
    Integer DcgRooms = 0;
    Integer DcgGuests = 0;
    Integer DcgEscorts = 0;
    Integer DscRoom = 0;
    Integer GuestAccount = 0;
    Integer InhouseAccount = 0;
    Integer BusinessBook = 0;
    Integer RomState = 0;
    Integer CheckOutState = 0;
    Integer DueMuniment = 0;
    Integer RomClass = 0;
    static const vqeElements::TRecordTable<ThtlOptionsValues>& Table();
};

struct ThtlOptions : ThtlOptionsValues {
    // The moment (ms) of the record's last use; not a setting.
    UInt64 FTick = 0;

    static constexpr UInt64 CacheMilliseconds = 10000;

    static ThtlOptions Create(std::string_view JsonText);
    // The Registry row's value, its keys bound, read through the transaction.
    static ThtlOptions Create(TkvcSQLTransaction& Transaction);
    // Reads the row again when the last use lies more than ten seconds
    // before Now (and at the first use); Now becomes the last use.
    void Hit(TkvcSQLTransaction& Transaction, UInt64 Now);
    // Writes the record as the row's value, replacing the row that is there.
    void Save(TkvcSQLTransaction& Transaction) const;
    // The JSON object the row holds.
    std::string AsJson() const;
};

using BokActionGuid = std::string;

namespace htlClasses {

// The booking actions by their stored names (exact, case-sensitive).
inline bool IsRegister(std::string_view Guid) { return Guid == "Register"; }
inline bool IsCheckIn(std::string_view Guid) { return Guid == "CheckIn"; }
inline bool IsCheckOut(std::string_view Guid) { return Guid == "CheckOut"; }
inline bool IsChangeRoom(std::string_view Guid) { return Guid == "ChangeRoom"; }
inline bool IsChangeAccount(std::string_view Guid) { return Guid == "ChangeAccount"; }
inline bool IsChangeDate(std::string_view Guid) { return Guid == "ChangeDate"; }
inline bool IsChangeEscorts(std::string_view Guid) { return Guid == "ChangeEscorts"; }
inline bool IsChangeNote(std::string_view Guid) { return Guid == "ChangeNote"; }
// The cancellation, stored under the spelling "Cnacel".
inline bool IsCancel(std::string_view Guid) { return Guid == "Cnacel"; }

// The states of a booking in the house: 100 and 200.
std::vector<BokState> ActiveStates();
bool IsActive(BokState State);

// An entry's amount: debit less credit. Setting a negative value credits
// it, any other debits it.
Currency CurValue(const TBokEntriesRec& Entry);
void SetCurValue(TBokEntriesRec& Entry, Currency Value);

// Inserts the action row (BkactMuniment null for 0, the booking, kind, data
// and note bound), which the database carries out in the same statement; the
// booking's UID it returns.
std::string ExecuteAction(TkvcSQLTransaction& Transaction, const TBokActionsRec& Action);
// The data of an action on one entry: {"BkenUID": the entry's UID}.
std::string EntryActionData(const std::string& Entry);

} // namespace htlClasses
