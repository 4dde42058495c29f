/*
 * Runs SQL for callers who hand over a transaction or connection, and turns the answers into JSON,
 * managed parameter sets, typed values, text or numbers. The scope functions funnel into RunScope,
 * which starts a level, calls the body, then commits it or rolls it back and raises again. Lookups
 * and writes build a statement from quoted names, numbers written as literals and bound texts, put
 * it in a short-lived command, bind before executing, and read the result while the command still
 * lives. The one state kept between calls is the process-wide table of connection locks behind
 * Enter and Leave.
 */
#include "framework/database/prmDB.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmmd5.h"

#include "base/db/kvcCommons.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace prmDB {

namespace {

// --- scopes -------------------------------------------------------------------------------

// Ends the level after a failure. The error being raised is the one that
// counts: a rollback that fails too is logged, not raised over it.
void RollbackAfterFailure(TkvcTransaction& Transaction) noexcept {
    // Runs inside a catch handler and is noexcept, so an exception leaving it would terminate the
    // program; that is why both handlers are here. Active is tested first because the body may
    // already have ended the transaction.
    try {
        if (Transaction.Active()) Transaction.Rollback();
    } catch (const std::exception& e) {
        kvcCommons::LogFailure(std::string("Rollback after a failed TRExecute: ") + e.what());
    } catch (...) {
        kvcCommons::LogFailure("Rollback after a failed TRExecute: unknown error");
    }
}

// The end tick of a timed scope, written however the scope ends.
class TScopeTick {
public:
    explicit TScopeTick(bool Tick) : FTick(Tick) {
        if (FTick) prmClasses::LogBeginTick();
    }
    // A destructor must not let an exception out, least of all while another one is unwinding the
    // stack, so a failure to log the end tick is caught and only reported.
    ~TScopeTick() {
        if (!FTick) return;
        try {
            prmClasses::LogEndTick("TRExecute");
        } catch (...) {
            kvcCommons::LogFailure("TRExecute: the end tick could not be logged");
        }
    }
    // Not copyable: a copy would write a second end tick for the same scope.
    TScopeTick(const TScopeTick&) = delete;
    TScopeTick& operator=(const TScopeTick&) = delete;

private:
    bool FTick;
};

// The common path of the scopes that commit. FailProc is a pointer because most callers have none;
// both a null pointer and an empty function are skipped.
void RunScope(TkvcSQLTransaction& Transaction, const std::function<void()>& Body, bool Tick,
              const TTRFailProc* FailProc) {
    // Made before Start, so the measured time covers starting, the body and the commit or
    // rollback, and the end tick is written even when Start raises.
    TScopeTick tick(Tick);
    // Outside the try on purpose: when Start fails this scope owns no level, and a rollback here
    // would hit a level that belongs to an outer scope.
    Transaction.Start();
    try {
        Body();
        // The commit is inside the try, so a failing commit takes the same rollback path as a
        // failing body. It is skipped when the body has left the transaction inactive.
        if (Transaction.Active()) Transaction.Commit();
    } catch (const std::exception& e) {
        RollbackAfterFailure(Transaction);
        // The level is already rolled back here, so FailProc can't add work to it. Errors not
        // derived from std::exception go to the handler below and don't reach FailProc, whose
        // parameter couldn't take them.
        if (FailProc != nullptr && *FailProc) (*FailProc)(e);
        // A bare throw passes on the original exception object with its own type; "throw e" would
        // cut it down to std::exception.
        throw;
    } catch (...) {
        RollbackAfterFailure(Transaction);
        throw;
    }
}

// Called as the body of RunScope, so the command is destroyed when this returns or unwinds, before
// the level is committed or rolled back.
void RunWithCommand(TkvcSQLTransaction& Transaction, const TTRCommandProc& Proc) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand();
    Proc(*command);
}

// The re-entrant locks of connections, one per connection while in use.
class TConnectionLocks {
public:
    // Works in two steps: the short lock FLock finds or creates the entry, then the connection's
    // own mutex is taken. The key is only an address and is never dereferenced.
    void Enter(const void* Connection) {
        TLock* lock;
        {
            std::lock_guard guard(FLock);
            std::unique_ptr<TLock>& slot = FLocks[Connection];
            if (!slot) slot = std::make_unique<TLock>();
            // Counted before waiting, so the entry outlives the present holder. Example: thread A
            // holds (Users 1), B enters (2) and blocks; A leaves (1) and the entry stays for B; B
            // leaves (0) and it is erased.
            ++slot->Users;
            lock = slot.get();
        }
        // Taken after FLock is released. Waiting here with FLock held would block the holder's
        // Leave, which needs FLock, and neither thread could go on.
        lock->Mutex.lock();
    }

    // The whole step runs under FLock, so no Enter can pick up the entry between the count
    // reaching 0 and the erase. A connection without an entry is ignored.
    void Leave(const void* Connection) {
        std::lock_guard guard(FLock);
        const auto found = FLocks.find(Connection);
        if (found == FLocks.end()) return;
        // Unlocked before the erase, since destroying a mutex that is still held is undefined
        // behaviour. The calling thread must be the one that entered.
        found->second->Mutex.unlock();
        if (--found->second->Users == 0) FLocks.erase(found);
    }

private:
    struct TLock {
        // Recursive, so a thread already holding the connection can enter again; each entry adds
        // one to Users and needs its own Leave.
        std::recursive_mutex Mutex;
        int Users = 0; // entries held and waited for
    };
    // Guards the map and the Users counts, not the connections; held only for moments.
    std::mutex FLock;
    // Each lock sits in its own heap object, so the pointer Enter keeps stays valid while other
    // entries come and go.
    std::unordered_map<const void*, std::unique_ptr<TLock>> FLocks;
};

TConnectionLocks& ConnectionLocks() {
    // A function-local static is created on first use, and the language makes that creation
    // thread-safe.
    static TConnectionLocks locks;
    return locks;
}

// Turns an unbound link into an exception, so the five level functions below never dereference a
// null transaction.
TkvcTransaction& LinkedTransaction(const TkvcLinkTransaction& Link) {
    TkvcTransaction* transaction = Link.Transaction();
    if (transaction == nullptr) throw EkvcException("Transaction not assigned");
    return *transaction;
}

// --- statements ---------------------------------------------------------------------------

std::unique_ptr<TkvcSQLCommand> NewCommand(TkvcSQLTransaction& Transaction, const TSQLText& SQL) {
    return Transaction.CreateCommand(SQL.str());
}

// "select <fields> from <table> where <field> = <id>".
TSQLText SelectByID(const TSQLName& Table, const TSQLName& IDField, Int64 ID, const std::vector<TSQLName>& Fields) {
    // The number is part of the text, so the statement has no parameter to bind and can run at
    // once. With no fields and ID 42 it reads "select * from", the quoted table, "where", the
    // quoted field, "= 42".
    return "select " + SelectFields(Fields) + " from " + prmSQL::GDBName(Table) + " where " + prmSQL::GDBName(IDField) +
           " = " + prmSQL::SQLNumber(ID);
}

// Starts with " and ", so it can only follow an existing condition. Value must already be SQL: a
// number from SQLNumber or a parameter mark such as "?vName", not a raw text.
TSQLText AndEquals(const TSQLName& Field, const TSQLText& Value) {
    return " and " + prmSQL::GDBName(Field) + " = " + Value;
}

// The first row as a JSON object; nullptr when there is none.
std::unique_ptr<TJSONObject> FirstRowJson(TkvcSQLCommand& Command) {
    // This executes the command, so every parameter must be written beforehand. Further matching
    // rows are ignored.
    if (!Command.Execute(true)) return nullptr;
    return AsJsonObject(*Command.Fields());
}

TManagedParams FirstRowParams(TkvcSQLCommand& Command) {
    // A statement can also succeed without giving any fields; that too ends as an empty set
    // instead of a null dereference.
    if (!Command.Execute(true) || Command.Fields() == nullptr) return {};
    return AsManagedParams(*Command.Fields());
}

TManagedParams FirstRowParams(TkvcSQLTransaction& Transaction, const TSQLText& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, SQL);
    return FirstRowParams(*command);
}

TManagedParamsArray AllRowsParams(TkvcSQLTransaction& Transaction, const TSQLText& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, SQL);
    if (!command->Execute(true)) return {};
    return AsManagedParams(*command);
}

// The first field of the first row; nullptr when there is no row.
TkvcField* FirstField(TkvcSQLCommand& Command) {
    // The field is reached through the command, so it must be read before the command is freed.
    // Callers do so by wrapping this call directly in a ReadAs function. Parameters must be bound
    // before, as this executes.
    if (!Command.Execute(true)) return nullptr;
    return kvcConnections::FieldAt(Command.Fields(), 0);
}

void WriteText(TkvcSQLCommand& Command, std::string_view Name, std::string_view Value) {
    kvFields::WriteAsString(Command.Param(Name), std::string(Value));
}

// A gather of the table's fields (all of them for none) in the order given.
TSQLGather TableGather(const TSQLName& Table, const std::vector<TSQLName>& Fields, const TSQLName& OrderField) {
    // OrderField is passed on without a test, so an empty name, the callers' default for no order,
    // reaches RegisterOrder as well.
    TSQLGather gather(Table);
    if (Fields.empty())
        gather.RegisterField(TSQLName("*"));
    else
        gather.RegisterField(Fields);
    gather.RegisterOrder(OrderField);
    return gather;
}

// A setting name of "show": letters, digits, "_" and ".", as the server's
// setting names are; anything else could change the statement.
void CheckSettingName(std::string_view Setting) {
    // Starting from "not empty" refuses the empty name, and one bad character keeps the flag false
    // to the end. "Server_Encoding" passes; "a b" and "a;b" raise. The explicit ranges accept
    // ASCII only, whatever the locale.
    bool plain = !Setting.empty();
    for (const char c : Setting)
        plain = plain &&
                ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.');
    if (!plain)
        throw ESQLTextError("Cannot show the setting \"" + std::string(Setting) + "\": it is not a setting name");
}

} // namespace

// --- transaction scopes -------------------------------------------------------------------

void TRExecute(TkvcSQLTransaction& Transaction, const TTRProc& Proc) {
    // The plain form is always timed and has no failure callback.
    RunScope(Transaction, Proc, true, nullptr);
}

void TRExecuteTransaction(TkvcSQLTransaction& Transaction, const TTRTransactionProc& Proc, bool Tick) {
    // The lambda captures by reference, which holds because RunScope calls it before returning.
    RunScope(
        Transaction, [&] { Proc(Transaction); }, Tick, nullptr);
}

void TRExecuteCommand(TkvcSQLTransaction& Transaction, const TTRCommandProc& Proc, bool Tick) {
    RunScope(
        Transaction, [&] { RunWithCommand(Transaction, Proc); }, Tick, nullptr);
}

void TRExecute(TkvcSQLTransaction& Transaction, const TTRCommandProc& Proc, const TTRFailProc& FailProc) {
    // Passes the address of FailProc; RunScope checks that the function isn't empty before calling
    // it.
    RunScope(
        Transaction, [&] { RunWithCommand(Transaction, Proc); }, false, &FailProc);
}

TkvcSQLConnection* SQLConnection(const TkvcSQLTransaction& Transaction) {
    return Transaction.Connection();
}

void TRExecute(TkvcSQLConnection& Connection, const TTRCommandProc& Proc) {
    // The transaction outlives the scope: the command is freed first, then the level is ended, and
    // only then is the transaction destroyed.
    std::unique_ptr<TkvcSQLTransaction> transaction = Connection.CreateTransaction();
    TRExecuteCommand(*transaction, Proc, false);
}

void TRExecute(TkvcSQLConnection& Connection, const TTRTransactionProc& Proc) {
    std::unique_ptr<TkvcSQLTransaction> transaction = Connection.CreateTransaction();
    // Doesn't go through RunScope, so Proc must start and commit its own work, for instance by
    // calling a TRExecute form on the transaction it receives.
    Proc(*transaction);
}

void Enter(const TkvcSQLConnection& Connection) {
    // The lock is found by the object's address, so Leave must be given the very same connection
    // object.
    ConnectionLocks().Enter(&Connection);
}

void Leave(const TkvcSQLConnection& Connection) {
    ConnectionLocks().Leave(&Connection);
}

void StartTransaction(TkvcLinkTransaction& Link) {
    LinkedTransaction(Link).Start();
}

void Commit(TkvcLinkTransaction& Link) {
    // The flag chooses between ending plainly (false) and the retaining form (true); Rollback
    // below uses the same convention.
    LinkedTransaction(Link).Commit(false);
}

void CommitRetaining(TkvcLinkTransaction& Link) {
    LinkedTransaction(Link).Commit(true);
}

void Rollback(TkvcLinkTransaction& Link) {
    LinkedTransaction(Link).Rollback(false);
}

void RollbackRetaining(TkvcLinkTransaction& Link) {
    LinkedTransaction(Link).Rollback(true);
}

// --- lookups ------------------------------------------------------------------------------

TSQLText SelectFields(const std::vector<TSQLName>& Fields) {
    // An empty list means every column, which is why the lookups can pass {} when the caller names
    // no fields.
    if (Fields.empty()) return "*";
    TSQLText result;
    for (const TSQLName& field : Fields) {
        // The separator goes in only once something has been written, so fields A and B give the
        // two quoted names with one comma between them and none at either end.
        if (!result.empty()) result += ",";
        result += prmSQL::GDBName(field);
    }
    return result;
}

std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                       Int64 ID, const std::vector<TSQLName>& Fields) {
    // There is no test for 0 here: unlike LookupRowEx, this form does query for an ID of 0.
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, SelectByID(Table, IDField, ID, Fields));
    return FirstRowJson(*command);
}

std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                       std::string_view UID, const std::vector<TSQLName>& Fields) {
    if (UID.empty()) return nullptr;
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, "select " + SelectFields(Fields) + " from " + prmSQL::GDBName(Table) + " where " +
                                    prmSQL::GDBName(IDField) + " = ?vUID");
    // The text contains only the mark "?vUID"; the value is bound under the same name without the
    // question mark. This must come before FirstRowJson, which executes.
    WriteText(*command, "vUID", UID);
    return FirstRowJson(*command);
}

std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                       const TSQLName& NumberField, Int64 ID, Integer Number) {
    // Both numbers are literals and 0 is queried like any other value, whereas the matching
    // LookupRowEx answers an empty set for it.
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(
        Transaction, SelectByID(Table, IDField, ID, {}) + AndEquals(NumberField, prmSQL::SQLNumber(Int64(Number))));
    return FirstRowJson(*command);
}

std::unique_ptr<TJSONObject> LookupRow(TkvcSQLTransaction& Transaction, const TSQLGather& Gather) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, Gather.MakeSelectSQL());
    return FirstRowJson(*command);
}

TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField, Int64 ID,
                           const std::vector<TSQLName>& Fields) {
    // Zero stands for "no key", so the call returns before a command is created.
    if (ID == 0) return {};
    return FirstRowParams(Transaction, SelectByID(Table, IDField, ID, Fields));
}

TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                           std::string_view UID, const std::vector<TSQLName>& Fields) {
    if (UID.empty()) return {};
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, "select " + SelectFields(Fields) + " from " + prmSQL::GDBName(Table) + " where " +
                                    prmSQL::GDBName(IDField) + " = ?vUID");
    WriteText(*command, "vUID", UID);
    return FirstRowParams(*command);
}

TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                           const TSQLName& NumberField, Int64 ID, Int64 Number, const std::vector<TSQLName>& Fields) {
    // Either number being 0 means an incomplete key; running with only half of it could pick
    // another row.
    if (ID == 0 || Number == 0) return {};
    return FirstRowParams(Transaction,
                          SelectByID(Table, IDField, ID, Fields) + AndEquals(NumberField, prmSQL::SQLNumber(Number)));
}

TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& UIDField,
                           const TSQLName& NumberField, std::string_view UID, Int64 Number,
                           const std::vector<TSQLName>& Fields) {
    // Only the uid is required: a Number of 0 is a real value in this form and is compared as "=
    // 0".
    if (UID.empty()) return {};
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(
        Transaction, "select " + SelectFields(Fields) + " from " + prmSQL::GDBName(Table) + " where " +
                         prmSQL::GDBName(UIDField) + " = ?vUID" + AndEquals(NumberField, prmSQL::SQLNumber(Number)));
    WriteText(*command, "vUID", UID);
    return FirstRowParams(*command);
}

TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& GuidField,
                           const TSQLName& NameField, std::string_view Guid, std::string_view Name,
                           const std::vector<TSQLName>& Fields) {
    // An empty Name is not a reason to stop: it is bound as it is, and the query looks for a row
    // with that name.
    if (Guid.empty()) return {};
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, "select " + SelectFields(Fields) + " from " + prmSQL::GDBName(Table) + " where " +
                                    prmSQL::GDBName(GuidField) + " = ?vGuid" + AndEquals(NameField, "?vName"));
    WriteText(*command, "vGuid", Guid);
    WriteText(*command, "vName", Name);
    return FirstRowParams(*command);
}

TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLGather& Gather) {
    // Goes through the text form, so a gather that makes an empty text runs nothing.
    return LookupRowEx(Transaction, Gather.MakeSelectSQL());
}

TManagedParams LookupRowEx(TkvcSQLTransaction& Transaction, const TSQLText& SQL) {
    if (SQL.empty()) return {};
    return FirstRowParams(Transaction, SQL);
}

TManagedParams LookupTableInfo(TkvcSQLTransaction& Transaction, const TSQLGather& Gather) {
    return FirstRowParams(Transaction, Gather.MakeSelectSQL());
}

TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLGather& Gather) {
    return AllRowsParams(Transaction, Gather.MakeSelectSQL());
}

void LookupRows(TkvcSQLTransaction& Transaction, const TSQLGather& Gather, const TManagedParamsProc& Proc) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, Gather.MakeSelectSQL());
    // No Execute call comes first: the loop relies on Fetch for the first row as well. Proc runs
    // while the command is still open, and each row is converted separately, so the whole result
    // is never held here.
    while (command->Fetch())
        Proc(AsManagedParams(*command->Fields()));
}

TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                               const std::vector<TSQLName>& Fields, const TSQLName& IDField, Int64 ID,
                               const TSQLName& OrderField) {
    TSQLGather gather = TableGather(Table, Fields, OrderField);
    // When either half is missing the filter is dropped and the whole table is returned. So ID 0
    // means "all rows" here, the opposite of LookupRowEx, where it means none.
    if (!IDField.empty() && ID != 0) gather.FilterNumber(IDField, ID);
    return LookupRows(Transaction, gather);
}

TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                               const std::vector<TSQLName>& Fields, const TSQLName& UIDField, std::string_view UID,
                               const TSQLName& OrderField) {
    TSQLGather gather = TableGather(Table, Fields, OrderField);
    // Decided once and used twice: the mark in the text and the bound value must appear together,
    // or a parameter would be left unbound or written without existing.
    const bool filtered = !UIDField.empty() && !UID.empty();
    // FilterCustom is given finished SQL, so the field name is first turned into its database form
    // by the gather itself.
    if (filtered) gather.FilterCustom(gather.DBName(UIDField) + " = ?vUID");
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, gather.MakeSelectSQL());
    if (filtered) WriteText(*command, "vUID", UID);
    if (!command->Execute(true)) return {};
    return AsManagedParams(*command);
}

TManagedParamsArray LookupRows(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                               const std::vector<TSQLName>& Fields, const TSQLName& OrderField) {
    // The empty field name and the 0 each switch the id filter off, which leaves a plain ordered
    // read of the table.
    return LookupRows(Transaction, Table, Fields, TSQLName(), Int64(0), OrderField);
}

std::unique_ptr<TJSONArray> LookupData(TkvcSQLTransaction& Transaction, const TSQLGather& Gather) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, Gather.MakeSelectSQL());
    // Returns a new empty array and not nullptr, so callers can iterate without a test.
    if (!command->Execute(true)) return rtl::New<TJSONArray>(nullptr);
    return AsJsonArray(*command);
}

std::unique_ptr<TJSONArray> LookupData(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                       const std::vector<TSQLName>& Fields, const TSQLName& OrderField) {
    return LookupData(Transaction, TableGather(Table, Fields, OrderField));
}

std::string LookupTableCodeName(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                                const TSQLName& CodeField, const TSQLName& NameField, Integer ID) {
    // The values are fetched back under the names they were selected by. For an ID of 0 or a
    // missing row the set is empty, and the merge works on two values that aren't there.
    TManagedParams row = LookupRowEx(Transaction, Table, IDField, Int64(ID), {CodeField, NameField});
    return prmStrings::MergeCode(row.GetData(CodeField.View()).AsString(), row.GetData(NameField.View()).AsString());
}

// --- counts, writes and procedures --------------------------------------------------------

Integer CountTable(TkvcSQLTransaction& Transaction, const TSQLName& Table) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, "select count(*) from " + prmSQL::GDBName(Table));
    // An aggregate without grouping gives one row even for an empty table, so an empty table is
    // counted as 0.
    return kvFields::ReadAsInteger(FirstField(*command));
}

Integer CountTable(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLText& Where) {
    // Where must hold a condition, as the word "where" is always written. Nothing is bound here,
    // so the condition has to carry its values in its own text.
    const TSQLText sql = "select count(*) from " + prmSQL::GDBName(Table) + " where " + Where;
    prmClasses::LogWriteln(sql.str());
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, sql);
    return kvFields::ReadAsInteger(FirstField(*command));
}

Int64 DeleteTableRows(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField, Int64 ID) {
    if (ID == 0) return 0;
    // "returning" makes the delete answer with rows, so the key can be read like a select's first
    // field. If several rows match, all are deleted but only the first key is returned.
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, "delete from " + prmSQL::GDBName(Table) + " where " + prmSQL::GDBName(IDField) + " = " +
                                    prmSQL::SQLNumber(ID) + " returning " + prmSQL::GDBName(IDField));
    return kvFields::ReadAsInt64(FirstField(*command));
}

Int64 DeleteTableRows(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                      const TSQLName& NumberField, Int64 ID, Integer Number) {
    // With Number 0 the delete doesn't run at all, so a half-given key can't remove rows.
    if (ID == 0 || Number == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, "delete from " + prmSQL::GDBName(Table) + " where " + prmSQL::GDBName(IDField) + " = " +
                                    prmSQL::SQLNumber(ID) + AndEquals(NumberField, prmSQL::SQLNumber(Int64(Number))) +
                                    " returning " + prmSQL::GDBName(IDField));
    return kvFields::ReadAsInt64(FirstField(*command));
}

std::string DeleteTableRows(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                            std::string_view UID) {
    // Returns before any statement is built, so an empty uid never reaches the delete.
    if (UID.empty()) return {};
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, "delete from " + prmSQL::GDBName(Table) + " where " + prmSQL::GDBName(IDField) +
                                    " = ?vUID returning " + prmSQL::GDBName(IDField));
    WriteText(*command, "vUID", UID);
    return kvFields::ReadAsString(FirstField(*command));
}

TTypedValues InsertTableData(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                             const std::vector<TSQLName>& Fields, const TTypedValues& Values,
                             const std::vector<TSQLName>& Returns) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, prmSQL::ForInsert(Table, Fields, Returns));
    // Values are matched to parameters by position, so they must stand in the same order as
    // Fields.
    LoadParams(*command, Values);
    // The insert has already run when this returns empty; an empty result only means that no row
    // came back, not that nothing was inserted.
    if (!command->Execute(true) || command->Fields() == nullptr) return {};
    return AsValueArray(*command->Fields());
}

void UpdateTableData(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField, Int64 ID,
                     const std::vector<TSQLName>& Fields, const TTypedValues& Values) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(Transaction, prmSQL::ForUpdate(Table, Fields, {IDField}));
    LoadParams(*command, Values);
    // The key is written by name after the positional values, so whatever the values put there,
    // the row updated is the one with ID. Values should hold just the entries for Fields, in
    // order.
    kvFields::WriteAsInt64(command->Param(IDField.ParamName()), ID);
    command->Execute(true);
}

namespace {

// The shared body of both UpdateDataNumber forms. They differ only in the key's type, so binding
// the key is left to WriteKey. Nothing checks for an empty key here; the callers do that first.
std::string UpdateDataNumberBy(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& KeyField,
                               const TSQLName& DataField, const TSQLName& NumberField, Int64 Data, Integer Number,
                               const std::function<void(TkvcParam* Key)>& WriteKey) {
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, prmSQL::ForUpdate(Table, {DataField, NumberField}, {KeyField}, {KeyField}));
    kvFields::WriteAsInt64(command->Param(DataField.ParamName()), Data);
    kvFields::WriteAsInteger(command->Param(NumberField.ParamName()), Number);
    WriteKey(command->Param(KeyField.ParamName()));
    // Executes the update, so it must follow the three writes above. The key is given as text in
    // both forms: a numeric key 15 comes back as "15".
    return kvFields::ReadAsString(FirstField(*command));
}

} // namespace

std::string UpdateDataNumber(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& IDField,
                             const TSQLName& DataField, const TSQLName& NumberField, Int64 ID, Int64 Data,
                             Integer Number) {
    if (ID == 0) return {};
    return UpdateDataNumberBy(Transaction, Table, IDField, DataField, NumberField, Data, Number,
                              [ID](TkvcParam* Key) { kvFields::WriteAsInt64(Key, ID); });
}

std::string UpdateDataNumber(TkvcSQLTransaction& Transaction, const TSQLName& Table, const TSQLName& UIDField,
                             const TSQLName& DataField, const TSQLName& NumberField, std::string_view UID, Int64 Data,
                             Integer Number) {
    if (UID.empty()) return {};
    return UpdateDataNumberBy(Transaction, Table, UIDField, DataField, NumberField, Data, Number,
                              [UID](TkvcParam* Key) { kvFields::WriteAsString(Key, std::string(UID)); });
}

TManagedParams ExecuteProcedure(TkvcSQLTransaction& Transaction, const TSQLText& Call) {
    // Must be tested before the prefix is added; "select * from " plus nothing would no longer be
    // empty and would be sent.
    if (Call.empty()) return {};
    // Only the first row is kept, so a call that yields several rows loses the others here.
    return FirstRowParams(Transaction, "select * from " + Call);
}

TManagedParams ExecuteProcedure(TkvcSQLTransaction& Transaction, const TSQLText& Format, TSQLArgs Args) {
    return ExecuteProcedure(Transaction, prmSQL::FormatSQL(Format, Args));
}

std::string ShowConfig(TkvcSQLTransaction& Transaction, std::string_view Setting) {
    // Must come first: the name is written straight into the statement, with no quoting or
    // binding, so this check is what keeps it to a single name.
    CheckSettingName(Setting);
    std::unique_ptr<TkvcSQLCommand> command =
        NewCommand(Transaction, "show " + TSQLText::Trusted(std::string(Setting)));
    // "show" takes no parameters: the text goes as it stands.
    command->SetProcessSQL(false);
    return kvFields::ReadAsString(FirstField(*command));
}

std::string ServerEncoding(TkvcSQLTransaction& Transaction) {
    return ShowConfig(Transaction, "Server_Encoding");
}

std::string ClientEncoding(TkvcSQLTransaction& Transaction) {
    return ShowConfig(Transaction, "Client_Encoding");
}

// --- command helpers ----------------------------------------------------------------------

void Add(TkvcSQLCommand& Command, const TSQLText& SQL) {
    Command.SQL().Add(SQL.str());
}

void Add(TkvcSQLCommand& Command, const TSQLText& Format, TSQLArgs Args) {
    Add(Command, prmSQL::FormatSQL(Format, Args));
}

bool Eof(const TkvcCommand& Command) {
    return Command.Done();
}

void ForSelect(TkvcSQLCommand& Command, const TSQLName& Table, const std::vector<TSQLName>& Fields,
               const std::vector<TSQLName>& Keys, const std::vector<TSQLName>& Order) {
    Command.SetSQLText(prmSQL::ForSelect(Table, Fields, Keys, Order).View());
}

std::string ExportCSV(TkvcSQLCommand& Command) {
    const TkvcFields* fields = Command.Fields();
    // Checked before the header is written, so a result without rows gives no header line either.
    if (!Command.Active() || Command.Done() || fields == nullptr) return {};
    std::string text;
    for (const TkvcField* field : *fields)
        text += kvcCommons::DelimitedCell(field->GetName(), ';', '"') + ";";
    while (!Command.Done()) {
        // The break comes before each row, which ends the header line and leaves none after the
        // last row. Columns ID and Name with the row 7 and "a;b" give ID;Name; then 7;"a;b"; on
        // the next line.
        text += "\r\n";
        for (const TkvcField* field : *Command.Fields())
            text += kvcCommons::DelimitedCell(kvFields::ReadAsString(field), ';', '"') + ";";
        // Moves the command on, so after the export it is at its end and a second call returns an
        // empty text.
        Command.Next();
    }
    return text;
}

// Reads the current row without moving. Column names aren't part of the digest, but the column
// order is: the same values in another order give another result.
std::string RowMD5(const TkvcSQLCommand& Command, std::string_view Ext) {
    static constexpr char LF = '\n';
    TMD5Context context;
    prmmd5::MD5Init(context);
    prmmd5::MD5Update(context, Ext.data(), static_cast<Cardinal>(Ext.size()));
    // Written even for an empty Ext. The separators keep neighbouring texts apart: without them
    // "ab","c" and "a","bc" would give the same digest.
    prmmd5::MD5Update(context, &LF, 1);
    // Without fields the digest covers only Ext and its line feed.
    if (const TkvcFields* fields = Command.Fields()) {
        for (const TkvcField* field : *fields) {
            const std::string value = kvFields::ReadAsString(field);
            prmmd5::MD5Update(context, value.data(), static_cast<Cardinal>(value.size()));
            prmmd5::MD5Update(context, &LF, 1);
        }
    }
    TMD5Digest digest;
    prmmd5::MD5Final(context, digest);
    return prmmd5::MD5ToStr(digest);
}

std::unique_ptr<TJSONArray> AsJsonArray(TkvcSQLCommand& Command) {
    auto result = rtl::New<TJSONArray>(nullptr);
    // Rows already passed aren't included, and the command is left at its end. A missing field
    // list also stops the loop, as there would be nothing to convert.
    while (!Command.Done() && Command.Fields() != nullptr) {
        result->Add(AsJsonObject(*Command.Fields()));
        Command.Next();
    }
    return result;
}

TManagedParamsArray AsManagedParams(TkvcSQLCommand& Command) {
    TManagedParamsArray result;
    while (!Command.Done() && Command.Fields() != nullptr) {
        // Converted before Next, because the fields show only the current row.
        result.push_back(AsManagedParams(*Command.Fields()));
        Command.Next();
    }
    return result;
}

void LoadParams(TkvcCommand& Command, const TJSONValue* Data) {
    // The values go into the command's parameter list, so preparing comes first. A command that is
    // already prepared isn't prepared again.
    if (!Command.Prepared()) Command.Prepare();
    LoadParams(Command.Params(), Data);
}

void LoadParams(TkvcCommand& Command, const TTypedValues& Data) {
    if (!Command.Prepared()) Command.Prepare();
    LoadParams(Command.Params(), Data);
}

namespace {

// A command with the text Build makes; nullptr when building raises (the
// failure is only logged: callers test for nullptr).
std::unique_ptr<TkvcSQLCommand> CommandOf(TkvcSQLTransaction& Transaction, const std::function<TSQLText()>& Build) {
    // Created outside the try: a failure to create the command propagates, and only a failure to
    // build the text becomes nullptr.
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand();
    try {
        // The text is built through a callback so that the builder's exception is raised inside
        // this try and not in the caller's argument list.
        command->SetSQLText(Build().View());
    } catch (const std::exception& e) {
        prmClasses::LogErr(std::string("Cannot build the statement: ") + e.what());
        return nullptr;
    }
    return command;
}

} // namespace

std::unique_ptr<TkvcSQLCommand> ForInsert(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                          const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Returns,
                                          const std::vector<std::string>& ExFields) {
    // The default for ExFields is empty, so the shorter form below reaches the same builder with
    // no returned and no extra fields.
    return CommandOf(Transaction, [&] { return prmSQL::ForInsert(Table, Fields, Returns, ExFields); });
}

std::unique_ptr<TkvcSQLCommand> ForInsert(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                          const std::vector<TSQLName>& Fields) {
    return ForInsert(Transaction, Table, Fields, {}, {});
}

std::unique_ptr<TkvcSQLCommand> ForUpsert(TkvcSQLTransaction& Transaction, const TSQLName& Table,
                                          const std::vector<TSQLName>& Fields, const std::vector<TSQLName>& Keys,
                                          bool DoNothing, const std::vector<TSQLName>& UpdateFields,
                                          const std::vector<TSQLName>& Returns) {
    // The builder takes Returns before UpdateFields, the reverse of this function's own order.
    // Both are lists of names, so the compiler wouldn't notice a swap.
    return CommandOf(Transaction,
                     [&] { return prmSQL::ForUpsert(Table, Fields, Keys, DoNothing, Returns, UpdateFields); });
}

} // namespace prmDB
