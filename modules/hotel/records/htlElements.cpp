/*
 * Opens a table row by its text key and defines the two static tables behind the hotel records:
 * Table() pairs column names with struct members, Fields() lists the columns a read by key
 * selects. A record's Create with a text key hands its SourceName and Fields() to OpenRow and is
 * filled from the command that comes back. Both tables grow from the same column macros that
 * declare the members in the header, so names, members and order agree.
 */
#include "modules/hotel/records/htlElements.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <vector>

namespace htlElements {

std::unique_ptr<TkvcSQLCommand> OpenRow(TkvcSQLTransaction& vTransaction, const std::string& vTable,
                                        const std::vector<std::string>& vColumns, const std::string& vKey) {
    if (vKey.empty()) return nullptr;
    // The first name is also the key column of the where clause, so vColumns must not be empty and
    // must start with the key.
    const std::vector<TSQLName> fields(vColumns.begin(), vColumns.end());
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        ("select " + prmSQL::GDBNames(fields) + " from " + prmSQL::GDBName(TSQLName(vTable)) + " where " +
         prmSQL::GDBName(fields.front()) + " = ?Key")
            .str());
    kvFields::WriteAsString(command->Param("Key"), vKey);
    // Returning nullptr here frees the command; otherwise the caller owns it, already standing on
    // its row.
    if (!command->Execute(true) || command->Done()) return nullptr;
    return command;
}

} // namespace htlElements

// --- the column tables -------------------------------------------------------------------------

#define HTL_NO_COLUMNS(C)
// R is the alias declared inside Table(), so this macro can expand only there.
#define HTL_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
#define HTL_FIELD_NAME(Column, Field, Type, Kind) #Column,

// Fields(): the table's own columns, which a read by key selects; for the
// sub-account tables the element and sub-account columns first.
#define HTL_TABLE(Name, NAME, Lead, More)                                                                              \
    const vqeElements::TRecordTable<T##Name##Rec>& T##Name##Rec::Table() {                                             \
        using R = T##Name##Rec;                                                                                        \
        static const vqeElements::TRecordTable<R> table{                                                               \
            R::SourceName, R::IsKeyed,                                                             \
            {Lead(HTL_TABLE_COLUMN) HTL_##NAME##_COLUMNS(HTL_TABLE_COLUMN) More(HTL_TABLE_COLUMN)}};                   \
        return table;                                                                                                  \
    }                                                                                                                  \
    const std::vector<std::string>& T##Name##Rec::Fields() {                                                           \
        static const std::vector<std::string> names{Lead(HTL_FIELD_NAME) HTL_##NAME##_COLUMNS(HTL_FIELD_NAME)};        \
        return names;                                                                                                  \
    }

// The last argument reaches Table() but not Fields(): rows of Bookings and BokStates can be filled
// by those names when a query supplies them, while a read by key does not ask the table for
// columns it lacks. Both tables are function statics, built on the first call.
HTL_TABLE(Hotels, HOTELS, HTL_SUBACCOUNT_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(Guests, GUESTS, HTL_SUBACCOUNT_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(RomStates, ROMSTATES, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(RomClasses, ROMCLASSES, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(RomData, ROMDATA, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(BokGroups, BOKGROUPS, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(Bookings, BOOKINGS, HTL_NO_COLUMNS, HTL_BOOKINGS_MORE)
HTL_TABLE(BokStates, BOKSTATES, HTL_NO_COLUMNS, HTL_BOKSTATES_MORE)
HTL_TABLE(BokActions, BOKACTIONS, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(BokClasses, BOKCLASSES, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(BokPrices, BOKPRICES, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(BokContracts, BOKCONTRACTS, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(BokEntries, BOKENTRIES, HTL_NO_COLUMNS, HTL_NO_COLUMNS)
HTL_TABLE(BokDues, BOKDUES, HTL_NO_COLUMNS, HTL_NO_COLUMNS)

#undef HTL_TABLE
#undef HTL_FIELD_NAME
#undef HTL_TABLE_COLUMN
#undef HTL_NO_COLUMNS
