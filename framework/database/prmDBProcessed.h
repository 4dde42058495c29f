#pragma once

// Part of the unit prmDB (include "framework/database/prmDB.h"): the processed
// SQL of the framework's commands, the query log, the connection-parameter
// file and the script runner.

#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmClassesParams.h"

#include "base/db/kvcSQL.h"

#include "base/commons/kvTypes.h"

#include <memory>
#include <string>
#include <string_view>

// The processed form of a command's SQL text: every parameter written "?name"
// becomes the connection's parameter mark ("$" for PostgreSQL, "?" by
// default), followed by its occurrence number with psoAddParamsID and by its
// name with psoAddParamsNames; the names become the command's parameters (one
// per name) and binds (one per occurrence), in order.
//
// - The text is trimmed and one blank appended; positions count from 1 in
//   UTF-16 units.
// - Single and double quotes open strings (a doubled quote stays inside), "/*"
//   a comment up to "*/"; a "?" inside them is text. One not closed raises
//   "EOF in string detected: <position>" or "EOF in comment detected:
//   <position>"; an empty text raises "Empty SQL to parse!".
// - A name is the character after "?" (which may be a blank), then letters,
//   digits and "_"; or a name in double quotes ('?"a b"'), which must not be
//   empty ('?""' raises "Parameter name expected: ..."). The character right
//   after a name is copied unexamined. A "?" without a name raises "Parameter
//   name expected", or with psoGenerateParams gets the name "_Param_<n>".
// - With psoNoParams, or the command's ProcessSQL off, the text is taken as it
//   is and the parameters stay as they were.
// The text is built in a buffer that grows geometrically.
class TprmSQLProcessed : public TkvcProcessedSQL {
public:
    std::string ClassName() const override { return "TprmSQLProcessed"; }

    // Appends text to the buffer.
    void AddSQL(std::string_view vSQL);
    // The first FPos bytes of the buffer.
    std::string GetSQL() const override;
    void ParseSQL(TkvcSQLCommand& Command, TkvcParseSQLOptions Options) override;
    // Forgets the names and the text; the buffer keeps its capacity.
    void Clear() override;

private:
    // Parses Text (trimmed, with the blank appended) into the buffer and the
    // list of names.
    void Scan(const std::string& Text, const std::string& ParamChar, TkvcParseSQLOptions Options);
    Integer FPos = 0;
    std::string FBuffer;
};

// The published profile of the connection-parameter file.
class TDataConnectionParams : public TVQLProfile {
public:
    std::string ClassName() const override { return "TDataConnectionParams"; }
    static const TPropTable Table;

    const std::string& DBName() const { return FDBName; }
    void SetDBName(const std::string& Value) { FDBName = Value; }
    const std::string& DBHost() const { return FDBHost; }
    void SetDBHost(const std::string& Value) { FDBHost = Value; }
    const std::string& DBPort() const { return FDBPort; }
    void SetDBPort(const std::string& Value) { FDBPort = Value; }
    const std::string& DBUser() const { return FDBUser; }
    void SetDBUser(const std::string& Value) { FDBUser = Value; }
    const std::string& DBPass() const { return FDBPass; }
    void SetDBPass(const std::string& Value) { FDBPass = Value; }
    const std::string& SVPort() const { return FSVPort; }
    void SetSVPort(const std::string& Value) { FSVPort = Value; }

    void Clear() override;

private:
    std::string FDBPort;
    std::string FDBPass;
    std::string FDBHost;
    std::string FDBUser;
    std::string FDBName;
    std::string FSVPort;
};

// Runs a script of statements separated by "^" lines on a transaction (not
// owned), statement by statement; nothing is started or committed.
class TprmDBScript : public TprmObject {
public:
    explicit TprmDBScript(TkvcSQLTransaction* vTR) : FTransaction(vTR) {}
    std::string ClassName() const override { return "TprmDBScript"; }

    TkvcSQLTransaction* Transaction() const { return FTransaction; }
    // A failing statement raises Exception "Error [<message>]: <statement>";
    // the statements before it stay done.
    void Execute(const std::string& vScript, const std::string& vName);

protected:
    virtual void DoExecute(TkvcSQLTransaction* vTR, const std::string& vScript, const std::string& vName);

private:
    TkvcSQLTransaction* FTransaction;
};

namespace prmDB {

// Writes the command's SQL text to the log and, once it is prepared, its
// parameters and fields as "name = value" lines. Values are written only in
// debug mode, and never those of names that look like secrets (password,
// secret, token ...): elsewhere they read "***".
void LogQuery(const TkvcSQLCommand& Command);
// Whether a parameter or field of that name holds a secret (its name holds
// "pass", "pwd", "secret" or "token", any case).
bool IsSecretName(std::string_view Name);
// "date", "time", "timestamp": dtDateTime; "integer", "bigint", "int":
// dtInteger; anything else (other letter cases too): dtUnknown.
TkvDataType TypeToDBDataType(std::string_view Text);

// Writes DBName, DBHost, DBPort, DBUser and DBPass from the values "DBName",
// "DBHost", "DBPort", "DBUserName" and "DBPassword" of the bag, enciphered
// (prmTextEncrypt) as UTF-16LE without a byte-order mark, into a file that
// only its owner may read or write (mode 0600, also when it existed before).
void SaveConnectionParams(const std::string& FileName, IMiscParams& vParams);
// A new profile from the file (from the enciphered text); an empty profile
// when the file is missing or damaged. Never raises.
std::unique_ptr<TDataConnectionParams> LoadConnectionParams(const std::string& FileName);
std::unique_ptr<TDataConnectionParams> CreateConnectionParams(const std::string& Text);

} // namespace prmDB
