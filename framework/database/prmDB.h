#pragma once

// The helpers with which modules run their SQL over the database layer's
// connections, transactions and commands, and the conversions between rows,
// JSON, typed values and managed parameter sets. They are free routines of
// namespace prmDB taking the helped object as their first argument; they keep
// no state.
//
// Transaction scopes. TRExecute starts one level of a transaction, runs the
// caller's procedure, commits that level and, when anything raised, rolls the
// level back and raises the same error again. Levels nest on one transaction:
// only the outermost start and end reach the server, and a rollback anywhere
// in the nesting ends the server transaction with a rollback.
//
// Code and values. Table and field names are TSQLName (quoted by the default
// dialect); conditions, procedure calls and other SQL fragments are TSQLText,
// which only the program's own code makes; every text value (an uid, a guid,
// a name) travels as a bound parameter and numbers are written as numbers.
//
// Lookups never raise for a missing row: they answer no object, an empty set,
// an empty array or an empty JSON array. Database errors propagate.
//
// The processed SQL (TprmSQLProcessed), the query log, the connection file and
// the script runner are in prmDBProcessed.h, which this header includes.

#include "framework/database/prmDBProcessed.h"

#include "framework/params/pmpClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcConnections.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlRtti.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prmDB {

using TTRProc = std::function<void()>;
using TTRTransactionProc = std::function<void(TkvcSQLTransaction& Transaction)>;
using TTRCommandProc = std::function<void(TkvcSQLCommand& Command)>;
using TTRFailProc = std::function<void(const std::exception& E)>;
using TTypedValues = std::vector<TValue>;

// --- transaction scopes -------------------------------------------------------------

// Runs Proc inside one level of Transaction (see the header); timed in the log
// as "TRExecute". A start that fails raises at once, nothing rolled back.
void TRExecute(TkvcSQLTransaction& Transaction, const TTRProc& Proc);
// The same; Proc receives the transaction; timed only when Tick.
void TRExecuteTransaction(TkvcSQLTransaction& Transaction, const TTRTransactionProc& Proc, bool Tick);
template <std::same_as<bool> B>
void TRExecute(TkvcSQLTransaction& Transaction, const TTRTransactionProc& Proc, B Tick) {
    TRExecuteTransaction(Transaction, Proc, Tick);
}
// The same; Proc receives a new command of the transaction, freed after Proc
// returned or raised (before the level is committed).
void TRExecuteCommand(TkvcSQLTransaction& Transaction, const TTRCommandProc& Proc, bool Tick);
template <std::same_as<bool> B> void TRExecute(TkvcSQLTransaction& Transaction, const TTRCommandProc& Proc, B Tick) {
    TRExecuteCommand(Transaction, Proc, Tick);
}
// The command form untimed; when it fails, FailProc gets the error after the
// level was rolled back, and the same error propagates.
void TRExecute(TkvcSQLTransaction& Transaction, const TTRCommandProc& Proc, const TTRFailProc& FailProc);
// The transaction's connection.
TkvcSQLConnection* SQLConnection(const TkvcSQLTransaction& Transaction);

// On a new transaction of Connection, freed afterwards: the command form
// untimed.
void TRExecute(TkvcSQLConnection& Connection, const TTRCommandProc& Proc);
// Proc gets a new transaction, freed afterwards; nothing is started or
// committed here (a transaction freed while active stops as the layer says).
void TRExecute(TkvcSQLConnection& Connection, const TTRTransactionProc& Proc);
// The connection's own re-entrant lock, for code that shares a connection
// between threads. Every Enter is matched by one Leave on the same thread.
void Enter(const TkvcSQLConnection& Connection);
void Leave(const TkvcSQLConnection& Connection);

// The levels of an object bound to a transaction (a command): Start, Commit,
// Commit retaining, Rollback and Rollback retaining of its transaction.
void StartTransaction(TkvcLinkTransaction& Link);
void Commit(TkvcLinkTransaction& Link);
void CommitRetaining(TkvcLinkTransaction& Link);
void Rollback(TkvcLinkTransaction& Link);
void RollbackRetaining(TkvcLinkTransaction& Link);

// --- lookups (each makes its own command and frees it) --------------------------------

// "*" for no fields, else every name quoted by the default dialect, joined by ",".
TSQLText SelectFields(const std::vector<TSQLName>& Fields);

// The first row as a JSON object; nullptr when no row matches.
std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                       Int64 ID, const std::vector<TSQLName>& Fields = {});
// Nothing is run for an empty UID.
std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                       std::string_view UID, const std::vector<TSQLName>& Fields = {});
std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                       const TSQLName& NumberField, Int64 ID, Integer Number);
std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLGather& Gather);

// The first row as managed params; an empty set when none, or when the key
// that must be given is 0 or empty (then nothing is run).
TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField, Int64 ID,
                           const std::vector<TSQLName>& Fields = {});
TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                           std::string_view UID, const std::vector<TSQLName>& Fields = {});
// Runs only when ID and Number are both non-zero.
TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                           const TSQLName& NumberField, Int64 ID, Int64 Number,
                           const std::vector<TSQLName>& Fields = {});
TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& UIDField,
                           const TSQLName& NumberField, std::string_view UID, Int64 Number,
                           const std::vector<TSQLName>& Fields = {});
// Runs only when Guid is not empty.
TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& GuidField,
                           const TSQLName& NameField, std::string_view Guid, std::string_view Name,
                           const std::vector<TSQLName>& Fields = {});
TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLGather& Gather);
// Runs only when SQL is not empty.
TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLText& SQL);
TManagedParams LookupTableInfo(TkvcSQLTransaction& Transaction, const TSQLGather& Gather);

// Every row, in order; an empty array when none.
TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLGather& Gather);
// Proc once per row, read with Fetch.
void LookupRows(TkvcSQLTransaction& Transaction, const TSQLGather& Gather, const TManagedParamsProc& Proc);
// Filtered by the id field when it is given and ID is not 0; ordered by
// OrderField (a leading "-" orders descending).
TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                               const std::vector<TSQLName>& Fields, const TSQLName& IDField, Int64 ID,
                               const TSQLName& OrderField = {});
// Filtered by the uid field when both it and UID are given.
TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                               const std::vector<TSQLName>& Fields, const TSQLName& UIDField, std::string_view UID,
                               const TSQLName& OrderField = {});
TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                               const std::vector<TSQLName>& Fields, const TSQLName& OrderField = {});

// One JSON object per row; an empty array (never nullptr) when none.
std::unique_ptr<TJSONArray> LookupData(TkvcSQLTransaction& Transaction, const TSQLGather& Gather);
std::unique_ptr<TJSONArray> LookupData(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                       const std::vector<TSQLName>& Fields, const TSQLName& OrderField = {});
// The code and the name of the row joined by MergeCode; empty when none.
std::string LookupTableCodeName(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                const TSQLName& CodeField, const TSQLName& NameField, Integer ID);

// --- counts, writes and procedures ------------------------------------------------------

Integer CountTable(TkvcSQLTransaction& Transaction, const TSQLName& Table);
// Where is the caller's condition, written as it stands; the statement is
// logged before it runs.
Integer CountTable(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLText& Where);
// The id of the deleted row; 0 when none was deleted or ID is 0 (nothing run).
Int64 DeleteTableRows(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField, Int64 ID);
// Runs only when ID and Number are both non-zero.
Int64 DeleteTableRows(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                      const TSQLName& NumberField, Int64 ID, Integer Number);
// The uid of the deleted row; empty when none was deleted or UID is empty.
std::string DeleteTableRows(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                            std::string_view UID);
// The insert of the fields with Values by position; the returned row's fields
// as typed values when Returns asks for a row, else an empty array.
TTypedValues InsertTableData(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                             const std::vector<TSQLName>& Fields, const TTypedValues& Values,
                             const std::vector<TSQLName>& Returns = {});
// The update of the fields with Values by position, keyed by the id field.
void UpdateTableData(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField, Int64 ID,
                     const std::vector<TSQLName>& Fields, const TTypedValues& Values);
// Sets the data and number fields of the row; the returned key as text, empty
// when no row was updated or the key is 0 or empty (nothing run).
std::string UpdateDataNumber(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                             const TSQLName& DataField, const TSQLName& NumberField, Int64 ID, Int64 Data,
                             Integer Number);
std::string UpdateDataNumber(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& UIDField,
                             const TSQLName& DataField, const TSQLName& NumberField, std::string_view UID, Int64 Data,
                             Integer Number);
// "select * from " and the call; the first row, an empty set when there is no
// row or no field, or when the call is empty (nothing run).
TManagedParams ExecuteProcedure(TkvcSQLTransaction& Transaction, const TSQLText& Call);
TManagedParams ExecuteProcedure(TkvcSQLTransaction& Transaction, const TSQLText& Format, TSQLArgs Args);
// "show <setting>"; the setting must be a name (letters, digits, "_", ".").
std::string ShowConfig(TkvcSQLTransaction& Transaction, std::string_view Setting);
std::string ServerEncoding(TkvcSQLTransaction& Transaction);
std::string ClientEncoding(TkvcSQLTransaction& Transaction);

// --- command helpers ----------------------------------------------------------------------

// Appends a line to the command's SQL text.
void Add(TkvcSQLCommand& Command, const TSQLText& SQL);
void Add(TkvcSQLCommand& Command, const TSQLText& Format, TSQLArgs Args);
// No current row.
bool Eof(const TkvcCommand& Command);
// Replaces the SQL text with the keyed select.
void ForSelect(TkvcSQLCommand& Command, const TSQLName& Table, const std::vector<TSQLName>& Fields,
               const std::vector<TSQLName>& Keys, const std::vector<TSQLName>& Order = {});
// The remaining rows as ";"-separated text: a header of the column names, then
// CR LF and one line per row, each cell followed by ";", no line break after
// the last row. A cell holding ";", a quote, a line break, or blanks at its
// edges is written between double quotes (inner ones doubled), so that every
// value reads back whole. Empty text when there is no row; the rows are
// consumed.
std::string ExportCSV(TkvcSQLCommand& Command);
// The MD5 (lower-case hex) of Ext, LF, then each field's text and LF.
std::string RowMD5(const TkvcSQLCommand& Command, std::string_view Ext = {});
// From the current row to the end, moving with Next; the command must be
// executed.
std::unique_ptr<TJSONArray> AsJsonArray(TkvcSQLCommand& Command);
TManagedParamsArray AsManagedParams(TkvcSQLCommand& Command);
// Prepares the command when it is not, then fills its parameters.
void LoadParams(TkvcCommand& Command, const TJSONValue* Data);
void LoadParams(TkvcCommand& Command, const TTypedValues& Data);

// A command of the transaction with the builder's insert (upsert) text, owned
// by the caller; nullptr when the text cannot be built.
std::unique_ptr<TkvcSQLCommand> ForInsert(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                          const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Returns,
                                          const std::vector<std::string>& ExFields = {});
std::unique_ptr<TkvcSQLCommand> ForInsert(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                          const std::vector<TSQLName>& Fields);
std::unique_ptr<TkvcSQLCommand> ForUpsert(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                          const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                                          bool DoNothing, const std::vector<TSQLName>& UpdateFields,
                                          const std::vector<TSQLName>& Returns);

// --- conversions of fields, rows and parameters ----------------------------------------------

// Whole seconds since 1970-01-01 of the date-time taken as UTC, fractions
// dropped; the date-time 0 is -2209161600.
Int64 UnixSeconds(TDateTime Value);

// Null as JSON null; Booleans, integers, amounts and floats as JSON values;
// dates and times as Unix seconds; other kinds as text: empty text is null,
// text starting with "[" or "{" that parses is that JSON, anything else a
// string.
std::unique_ptr<TJSONValue> AsJsonValue(const TkvcField& Field);
// Null as the empty value; dates as date-times; text (empty text: empty).
TValue AsValue(const TkvcField& Field);
// When the field's text parses as JSON: Proc(value), the value freed, true.
bool JsonDelegate(const TkvcField& Field, const std::function<void(TJSONValue* Value)>& Proc);
// One member per field in column order.
std::unique_ptr<TJSONObject> AsJsonObject(const TkvcFields& Fields);
TTypedValues AsValueArray(const TkvcFields& Fields);
// One pair per field: dates and times as Unix seconds, others as text.
TManagedParams AsManagedParams(const TkvcFields& Fields);
// Each parameter from the member of its name (a path: "a.b", "a[0]"): missing
// or null clears it, objects and arrays give their JSON text, Booleans a
// Boolean, a number into a date or time parameter is Unix seconds, anything
// else its text.
void LoadParams(TkvcParams& Params, const TJSONValue* Data);
// Parameter i from value i; more values than parameters raise the list's
// index error at the first missing one.
void LoadParams(TkvcParams& Params, const TTypedValues& Data);
// Empty clears; integers, Booleans, enumerations by name, dates, amounts,
// floats, Int64 and everything else as text.
void Load(TkvcParam& Param, const TValue& Data);

} // namespace prmDB
