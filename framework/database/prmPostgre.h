#pragma once

// The framework's PostgreSQL connection, the JSON command and the interval
// record of the framework's PostgreSQL unit.
//
// TprmPGConnection is the PostgreSQL connection that sessions, scriptors and
// side programs make (and derive from): the framework's engine
// (prmPostgreOriginal.h) with the session settings client encoding
// "UNICODE", bytea output "escape" and date style "iso, mdy" set from the
// start, per-session variables "globals.<name>", the large-object and
// notification interface IPGAPI, commands that process their SQL as the
// framework does ("?name" parameters), and every query result larger than a
// few blocks (16 KiB) freed on the pool's worker thread (a TFreeStatementPool
// job "PGStatment" per result), so that no caller waits on freeing a large
// answer; a smaller one is freed where it is let go, which costs less than
// waking the worker. The free routines of namespace
// prmPostgre take two-key advisory locks and count a database's sessions.
//
// The JSON command and the interval record of the framework's PostgreSQL unit.
//
// TprmJsonCommand runs no SQL: its text is a JSON document, served as rows.
// A top-level object is one row, a top-level array one row per element (each
// an object). The columns come from the first row, nested objects and arrays
// flattened into paths ("m", "m.a", "m[0].k"; an object also gets a column of
// its own, an array does not); each field reads the current row at its path.
// Numbers are dtFloat columns, true and false dtBoolean, everything else
// dtString. Text that is no JSON, a bare scalar and an empty array give no
// rows; nothing raises. The prmDB helpers (ExportCSV, RowMD5, AsJsonArray,
// AsManagedParams ...) work on it as on any command. A command made without a
// transaction keeps one of its own, which takes no part in any database.
//
// TpgInterval reads an interval as the server writes it ("1 year 2 mons 3
// days 04:05:06", "-1 years -2 mons") into years, months, days, hours,
// minutes and seconds (a time part such as 04:05:06 adds nothing), writes it
// back ("3 hour 15 minute", singular words) and gives its total months. A
// minus sign before a count is kept: the fields are signed.

#include "framework/database/prmDBAPI.h"
#include "framework/database/prmPostgreOriginal.h"
#include "framework/params/pmpClasses.h"

#include "base/db/kvcSQL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TkvcJsonField : public TkvcField {
public:
    using TkvcField::TkvcField;
    std::string ClassName() const override { return "TkvcJsonField"; }

    // The current row object (not owned); nullptr when there is none.
    const TJSONValue* Data() const { return FData; }
    void SetData(const TJSONValue* Value) { FData = Value; }
    // The column's name: the field's path in the row.
    std::string Path() const { return GetName(); }

    // The value's text (an object's or an array's JSON text); "" when missing.
    Variant GetValue() const override;
    // Raises Exception "msgErrorSetField".
    void SetValue(const Variant& Value) override;
    std::string GetAsText() const override;
    std::string GetAsString() const override;
    Integer GetAsInteger() const override;
    Int64 GetAsInt64() const override;
    // Rounded to four decimal places; dates and times are day numbers.
    double GetAsDouble() const override;
    bool GetAsBoolean() const override;
    Currency GetAsCurrency() const override;
    TDateTime GetAsDate() const override;
    TDateTime GetAsDateTime() const override;
    TDateTime GetAsTime() const override;
    // Always false: a JSON null reads as "" and 0.
    bool GetIsNull() const override { return false; }

private:
    const TJSONValue* FData = nullptr;
};

class TkvcJsonFields : public TkvcFields {
public:
    using TkvcFields::TkvcFields;
    std::string ClassName() const override { return "TkvcJsonFields"; }

protected:
    std::unique_ptr<TkvcField> DoCreateField(TkvcColumn* Column) override { return rtl::New<TkvcJsonField>(Column); }
};

class TprmJsonCommand : public TkvcSQLCommand {
public:
    // Without a transaction the command makes one of its own.
    explicit TprmJsonCommand(TkvcTransaction* Transaction = nullptr);
    ~TprmJsonCommand() override;
    std::string ClassName() const override { return "TprmJsonCommand"; }
    void Created() override;

    // A document is held.
    bool GetActive() const override { return FData != nullptr; }
    // The document when it is an object (an array); nullptr otherwise.
    TJSONObject* DataObject() const;
    TJSONArray* DataArray() const;
    // Frees the document and parses the command's text again.
    void UpdateData();
    // No current row: no document, or no row left.
    bool GetDone() const { return FData == nullptr || FEOF; }

    // The text is never scanned for parameters.
    TkvcParseSQLOptions GetParseOptions() override { return {psoNoParams}; }

protected:
    // Nothing to parse: the text is the document.
    void DoParse() override {}
    void DoPrepare() override { FBOF = true; }
    void DoExecute() override;
    void DoNext() override;
    void DoClose() override;
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override;
    // An empty list: the command has no parameters.
    std::unique_ptr<TkvcParams> CreateParams() override { return rtl::New<TkvcVariantParams>(); }

    // The columns of the first row, and the fields over them.
    void FetchFields();
    // Points the fields at row Row.
    void FetchValues(Integer Row);

private:
    class TOwnTransaction;
    // The row objects of the fields are gone.
    void DetachFields();

    Integer FTuple = 0;
    Integer FTuples = 0;
    std::unique_ptr<TJSONValue> FData;
    bool FEOF = true;
    bool FBOF = false;
    std::unique_ptr<TkvcSQLTransaction> FOwnTransaction;
};

struct TpgInterval {
    int32_t Minutes = 0;
    int32_t Seconds = 0;
    int32_t Hours = 0;
    int32_t Days = 0;
    int32_t Months = 0;
    int32_t Years = 0;

    TpgInterval() = default;
    explicit TpgInterval(std::string_view vInterval) { SetAsInterval(vInterval); }
    static TpgInterval Create(std::string_view vInterval) { return TpgInterval(vInterval); }

    // Every match of a signed count and a unit word (year(s), mon(s), month(s),
    // day(s), hour(s), minute(s), second(s); letter case significant) adds the
    // count to its field; other text is skipped. Never raises.
    void SetAsInterval(std::string_view Text);
    // The non-zero fields from years to seconds, "<n> year", "<n> mon" ...
    // joined by blanks; empty for a zero interval.
    std::string GetAsInterval() const;
    Integer TotalMonths() const { return Years * 12 + Months; }
};

// --- the framework's PostgreSQL connection ---------------------------------------------------

class TprmPGTransaction;

// Frees one query result on the pool's worker (it owns the result from its
// construction on; a job dropped unprocessed frees it too). Its setting
// "Statement" holds the result's address as a 64-bit integer.
class TFreeStatementPool : public TPoolObject {
public:
    explicit TFreeStatementPool(PGresult* Statement);
    std::string ClassName() const override { return "TFreeStatementPool"; }

protected:
    void DoProcess() override { Free(); }
    void DoUnprepare() override { Free(); }

private:
    void Free();
    PGresult* FStatement;
};

class TprmPGConnection : public prmPostgreOriginal::TkvcPGConnection, public IPGAPI {
public:
    // ClientEncoding "UNICODE", ByteaOutput "escape", DateStyle "iso, mdy".
    TprmPGConnection();
    ~TprmPGConnection() override;
    std::string ClassName() const override { return "TprmPGConnection"; }

    // A new transaction of this connection, typed.
    std::unique_ptr<TprmPGTransaction> CreateTransaction();

    // Sets the session's run-time parameter "globals.<vName>" to vData for
    // the rest of the session (set_config with both bound as values, so any
    // text is stored exactly). Only while connected: raises otherwise.
    void SetVariable(const std::string& vName, const std::string& vData);

    // --- IPGAPI
    Oid loImport(const std::string& FileName) override { return TkvcPGConnection::loImport(FileName); }
    Oid loImport(TStream& Stream, Oid AOid) override { return TkvcPGConnection::loImport(Stream, AOid); }
    Int64 loExport(Oid AOid, const std::string& FileName) override {
        return TkvcPGConnection::loExport(AOid, FileName);
    }
    Int64 loExport(Oid AOid, TStream& Stream) override { return TkvcPGConnection::loExport(AOid, Stream); }
    int loUnlink(Oid AOid) override { return TkvcPGConnection::loUnlink(AOid); }
    Oid loCopy(Oid AOid) override { return TkvcPGConnection::loCopy(AOid); }
    void AssignParams(IMiscParams& vParams) override;
    using TkvcPGConnection::ReceiveNotifications;
    void ReceiveNotifications(TStrings& List) override;

protected:
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() override;
    // Frees a small result at once; hands a larger one to a TFreeStatementPool job.
    void DoClearStatement(PGresult*& Result) override;
};

class TprmPGTransaction : public prmPostgreOriginal::TkvcPGTransaction {
public:
    using prmPostgreOriginal::TkvcPGTransaction::TkvcPGTransaction;
    ~TprmPGTransaction() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TprmPGTransaction"; }

protected:
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override;
};

// A command whose SQL is processed by the framework (TprmSQLProcessed).
class TprmPGCommand : public prmPostgreOriginal::TkvcPGCommand {
public:
    explicit TprmPGCommand(TkvcTransaction* vTransaction = nullptr) : prmPostgreOriginal::TkvcPGCommand(vTransaction) {}
    ~TprmPGCommand() override { BeforePGDestruction(); }
    std::string ClassName() const override { return "TprmPGCommand"; }

    TprmPGTransaction* Transaction() const;

protected:
    std::unique_ptr<TkvcProcessedSQL> CreateProcessedSQL() override;
};

namespace prmPostgre {

// Two-key session advisory locks: "select pg_advisory_lock(k1, k2)" and its
// try, transaction-level try and unlock forms, each on a command of the
// transaction that is freed in every case. pgAdvisoryLock answers whether
// the statement ran (false when it raised; the error is not passed on); the
// others answer the server's Boolean (false without a row) and let server
// errors through. The one-key forms lock the two keys (vKey, -1).
bool pgAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2);
bool pgTryAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2);
bool pgTryAdvisoryXactLock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2);
bool pgAdvisoryUnlock(TkvcSQLTransaction& vTransaction, Integer vKey1, Integer vKey2);
bool pgAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey);
bool pgTryAdvisoryLock(TkvcSQLTransaction& vTransaction, Integer vKey);
bool pgTryAdvisoryXactLock(TkvcSQLTransaction& vTransaction, Integer vKey);
bool pgAdvisoryUnlock(TkvcSQLTransaction& vTransaction, Integer vKey);

// The number of server sessions on database vDatabase, whose name is
// compared ignoring letter case; counted from "postgres" on a connection of
// its own. Connection and server errors propagate.
Integer pgConnectionCount(const std::string& vHost, const std::string& vPort, const std::string& vUserName,
                          const std::string& vPassword, const std::string& vDatabase);
// The same for the connection's host, port, login and database.
Integer pgConnectionCount(const TkvcSQLConnection& vConnection);

} // namespace prmPostgre
