/*
 * Keeps the hotel's settings as a JSON text in one Registry row and posts booking actions. One
 * table of columns serves both directions: Create fills the fields from the JSON by it and AsJson
 * writes them back by it. Hit is the cached way in, going through Create when the held record is
 * too old, while Save writes the row and leaves the tick alone. The free functions keep an entry's
 * amount on one side, debit or credit, and insert an action as a row the database acts on.
 */
#include "modules/hotel/records/htlClasses.h"

#include "framework/params/pmpClassesJson.h"
#include "framework/params/pmpClassesParams.h"

#include "base/commons/kvFields.h"

#include <memory>

const vqeElements::TRecordTable<ThtlOptionsValues>& ThtlOptionsValues::Table() {
    using R = ThtlOptionsValues;
    // The names are the JSON members' names, so renaming one loses the value already stored under
    // the old name. A field left out of the list is not written by AsJson. The table is built
    // once, at the first call.
    static const vqeElements::TRecordTable<R> table{"Registry",
                                                    false,
                                                    {{"DcgRooms", &R::DcgRooms},
                                                     {"DcgGuests", &R::DcgGuests},
                                                     {"DcgEscorts", &R::DcgEscorts},
                                                     {"DscRoom", &R::DscRoom},
                                                     {"GuestAccount", &R::GuestAccount},
                                                     {"InhouseAccount", &R::InhouseAccount},
                                                     {"BusinessBook", &R::BusinessBook},
                                                     {"RomState", &R::RomState},
                                                     {"CheckOutState", &R::CheckOutState},
                                                     {"DueMuniment", &R::DueMuniment},
                                                     {"RomClass", &R::RomClass}}};
    return table;
}

ThtlOptions ThtlOptions::Create(std::string_view vJsonText) {
    ThtlOptions options;
    const std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vJsonText);
    // The cast assigns the settings' part alone, so FTick stays 0 in the new record.
    static_cast<ThtlOptionsValues&>(options) = ThtlOptionsValues::Create(json.get());
    return options;
}

ThtlOptions ThtlOptions::Create(TkvcSQLTransaction& vTransaction) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select \"RegValue\" from \"Registry\" where \"RegGuid\" = ?Guid and \"RegData\" = ?Data and \"RegName\" = "
        "?Name");
    kvFields::WriteAsString(command->Param("Guid"), "Hotels");
    kvFields::WriteAsInt64(command->Param("Data"), 0);
    kvFields::WriteAsString(command->Param("Name"), "Options");
    // No row is an ordinary case, a firm that has not saved its options yet, and gives a record of
    // zeros.
    if (!command->Execute(true) || command->Done()) return ThtlOptions();
    return Create(kvFields::ReadAsString(command->Fields()->Items(0)));
}

void ThtlOptions::Hit(TkvcSQLTransaction& vTransaction, UInt64 vNow) {
    // A record last used at 15000 is kept at 25000, as the difference of 10000 is not above the
    // limit, and read again at 25001. The tick is set after the assignment because the record from
    // Create brings FTick 0 with it.
    if (FTick == 0 || vNow - FTick > CacheMilliseconds) *this = Create(vTransaction);
    FTick = vNow;
}

std::string ThtlOptions::AsJson() const {
    std::string json = "{";
    // The text is longer than its opening brace from the second column on, and that is when a
    // comma goes in front: {"DcgRooms": 3, "DcgGuests": 0 and so on. The member is taken as an
    // Integer field, so a column of another type needs its own way of writing here.
    for (const auto& column : Table().Columns)
        json += (json.size() > 1 ? ", \"" : "\"") + std::string(column.Name) +
                "\": " + std::to_string(this->*std::get<Integer ThtlOptionsValues::*>(column.Member));
    return json + "}";
}

// An upsert: the row is one per firm, and a second save must not fail on its key.
void ThtlOptions::Save(TkvcSQLTransaction& vTransaction) const {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values (?Guid, ?Data, ?Name, "
        "?Value) on conflict (\"RegGuid\", \"RegData\", \"RegName\") do update set \"RegValue\" = excluded.\"RegValue\"");
    kvFields::WriteAsString(command->Param("Guid"), "Hotels");
    kvFields::WriteAsInt64(command->Param("Data"), 0);
    kvFields::WriteAsString(command->Param("Name"), "Options");
    kvFields::WriteAsString(command->Param("Value"), AsJson());
    (void)command->Execute(false);
}

namespace htlClasses {

std::vector<BokState> ActiveStates() {
    return {100, 200};
}

bool IsActive(BokState vState) {
    // Names the same states as ActiveStates; a change to one list has to be made in the other.
    return vState == 100 || vState == 200;
}

Currency CurValue(const TBokEntriesRec& vEntry) {
    return vEntry.CurDebit - vEntry.CurCredit;
}

void SetCurValue(TBokEntriesRec& vEntry, Currency vValue) {
    // One side is cleared whenever the other is set. A value of -50 gives debit 0 and credit 50,
    // and CurValue reads -50 back; an entry of debit 80 and credit 30, given its own value 50
    // again, becomes 50 and 0.
    if (vValue < Currency()) {
        vEntry.CurDebit = Currency();
        vEntry.CurCredit = -vValue;
    } else {
        vEntry.CurDebit = vValue;
        vEntry.CurCredit = Currency();
    }
}

// An empty booking is stored as null through nullif, as for an action whose booking does not exist
// yet. The returned column is the booking as it stands in the inserted row, and that is how the
// caller learns its UID.
std::string ExecuteAction(TkvcSQLTransaction& vTransaction, const TBokActionsRec& vAction) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "insert into \"BokActions\" (\"BkactMuniment\", \"BkactBooking\", \"BkactGuid\", \"BkactData\", "
        "\"BkactNote\") values (?Muniment, nullif(?Booking, ''), ?Guid, ?Data, ?Note) returning \"BkactBooking\"");
    kvFields::WriteAsForeign(command->Param("Muniment"), vAction.Muniment);
    kvFields::WriteAsString(command->Param("Booking"), vAction.Booking);
    kvFields::WriteAsString(command->Param("Guid"), vAction.Guid);
    kvFields::WriteAsString(command->Param("Data"), vAction.Data);
    kvFields::WriteAsString(command->Param("Note"), vAction.Note);
    if (!command->Execute(true) || command->Done()) return {};
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

std::string EntryActionData(const std::string& vEntry) {
    TManagedParams data;
    data.GetData("BkenUID").SetAsString(vEntry);
    return data.GetAsJson();
}

} // namespace htlClasses
