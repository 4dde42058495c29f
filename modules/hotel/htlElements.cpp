/*
 * Reads single hotel rows by key and defines the column tables of the hotel's record types. The
 * two OpenRow overloads build a select from a column list, run it and return the command standing
 * on the row, or null. HTL_TABLE expands a record's column list twice: Table() pairs column names
 * with record members, and Fields() lists the names alone. The first name in a list matters,
 * because the select uses it as the key column.
 */
#include "modules/hotel/htlElements.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include <vector>

namespace htlElements {

namespace {

// Creates the command without running it. The first column doubles as the key, so vColumns must
// not be empty, and vCondition is only the right-hand side of the comparison. Columns A and B of
// table T with "?Key" give: select A, B from T where A = ?Key.
std::unique_ptr<TkvcSQLCommand> SelectRow(TkvcSQLTransaction& vTransaction, std::string_view vTable,
                                          std::span<const std::string_view> vColumns, const TSQLText& vCondition) {
    std::vector<TSQLName> fields;
    for (std::string_view column : vColumns)
        fields.emplace_back(std::string(column));
    const TSQLText sql = "select " + prmSQL::GDBNames(fields) + " from " + prmSQL::GDBName(TSQLName(std::string(vTable))) +
                         " where " + prmSQL::GDBName(fields.front()) + " = " + vCondition;
    return vTransaction.CreateCommand(sql.str());
}

// Runs the command and passes it on only when it stands on a row. A failed run and an empty result
// both give null, and the command is then destroyed here.
std::unique_ptr<TkvcSQLCommand> FirstRow(std::unique_ptr<TkvcSQLCommand> vCommand) {
    if (!vCommand->Execute(true) || vCommand->Done()) return nullptr;
    return vCommand;
}

} // namespace

std::unique_ptr<TkvcSQLCommand> OpenRow(TkvcSQLTransaction& vTransaction, std::string_view vTable,
                                        std::span<const std::string_view> vColumns, const std::string& vKey) {
    if (vKey.empty()) return nullptr;
    std::unique_ptr<TkvcSQLCommand> command = SelectRow(vTransaction, vTable, vColumns, TSQLText("?Key"));
    // The text key travels as a parameter value and never becomes part of the SQL text, so quotes
    // in it need no escaping.
    kvFields::WriteAsString(command->Param("Key"), vKey);
    return FirstRow(std::move(command));
}

std::unique_ptr<TkvcSQLCommand> OpenRow(TkvcSQLTransaction& vTransaction, std::string_view vTable,
                                        std::span<const std::string_view> vColumns, Int64 vKey) {
    // Zero means no key and costs no query. Other numbers, negative ones included, are written
    // straight into the SQL, so there is no parameter to bind.
    if (vKey == 0) return nullptr;
    return FirstRow(SelectRow(vTransaction, vTable, vColumns, prmSQL::SQLNumber(vKey)));
}

} // namespace htlElements

// --- the column tables -------------------------------------------------------------------------

#define HTL_NO_COLUMNS(C)
// R is the alias that HTL_TABLE declares inside Table(). The trailing comma lets several column
// lists, or an empty one, follow each other in one initializer.
#define HTL_TABLE_COLUMN(Column, Field, Type, Kind) {#Column, &R::Field},
#define HTL_FIELD_NAME(Column, Field, Type, Kind) std::string_view(#Column),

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
    std::span<const std::string_view> T##Name##Rec::Fields() {                                                         \
        static constexpr std::string_view names[] = {Lead(HTL_FIELD_NAME) HTL_##NAME##_COLUMNS(HTL_FIELD_NAME)};       \
        return names;                                                                                                  \
    }

// The third argument puts columns ahead of the table's own, in both Table() and Fields(). The
// fourth adds columns to Table() alone, so the extra columns of Bookings and BokStates are mapped
// to members but not listed by Fields().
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
