#pragma once

// The SQL form of the model: the connection, transaction and command that the
// SQL engines (PostgreSQL, Firebird, SQLite) derive from, and the parameter
// parser.
//
// Parameters. A command's SQL text names its parameters with a marker (the
// command's ParamPrefix, "?" by default): "select * from t where id = ?id".
// Before the statement is prepared the text is scanned once; every marker
// becomes the engine's own marker (GetParamChar: "?", or "$" followed by the
// occurrence number with psoAddParamsID), every name a parameter (one per
// distinct name) and every occurrence a bind, in statement order. Values thus
// reach the engine as bind parameters only, never pasted into the text.
// Markers inside strings, quoted identifiers and block comments are text.
//
// Engines override the virtual database operations of TkvcSQLConnection, the
// command factory of TkvcSQLTransaction and the Do... operations of the
// command. An engine class that overrides one of a set of overloads adds a
// using declaration for the others (IsDatabaseExists, CreateDatabase,
// DropDatabase, Execute), as C++ hides them otherwise.

#include "base/db/kvcConnections.h"
#include "base/db/kvcSQLDispatchers.h"
#include "base/db/kvcSQLModes.h"

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStrings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;

enum TkvcParseSQLOption : int {
    psoNoParams,       // the text goes to the engine as written, as with ProcessSQL off
    psoGenerateParams, // a marker without a name gets the name "_Param_" + its number
    psoAddParamsID,    // the occurrence number follows the engine marker
    psoAddParamsNames  // the name follows the engine marker
};
using TkvcParseSQLOptions = TSet<TkvcParseSQLOption, 4>;

// A notification a database server sent on a channel.
struct TkvcNotification {
    std::string Channel;
    std::string Payload;
    // The server process of the sender.
    intptr_t PID = 0;
};
// In arrival order.
using TkvcNotifications = std::vector<TkvcNotification>;

class TkvcSQLConnection : public TkvcConnection {
public:
    std::string ClassName() const override { return "TkvcSQLConnection"; }

    // A new transaction of the engine; the caller owns it. It starts in its
    // constructor only when the connection's AutoStart is set.
    std::unique_ptr<TkvcSQLTransaction> CreateTransaction();

    // Runs a statement directly; "Connection is not connected" when not
    // connected.
    void Execute(const std::string& SQL);
    // The statement made by rtl::Format. Only for names and numbers the
    // program itself chose; values go as parameters of a command.
    void Execute(std::string_view Format, const std::vector<FormatArg>& Args);

    // The next value of a sequence: 0 when the engine has no sequences
    // (GetNextIDSQL is empty) or the statement gives no row; else the first
    // field of the first row.
    Int64 NextID(const std::string& Name, Integer Step = 1);

    // The database operations applied to Resource.
    bool IsDatabaseExists() { return IsDatabaseExists(Resource()); }
    void CreateDatabase(bool CheckExists) { CreateDatabase(Resource(), CheckExists); }
    void DropDatabase(bool CheckExists) { DropDatabase(Resource(), CheckExists); }

    // A new connection of the same class on Resource, with this one's host,
    // port, user name and password (not the role), connected when
    // AutoConnect; nullptr when any step fails (the error is not passed on).
    std::unique_ptr<TkvcSQLConnection> Clone(const std::string& Resource, bool AutoConnect);
    std::unique_ptr<TkvcSQLConnection> Clone(bool AutoConnect) { return Clone(Resource(), AutoConnect); }
    // Runs SQL on a clone on Resource, which is freed afterwards. Failures
    // are passed on.
    void CloneExecute(const std::string& Resource, const std::string& SQL);
    void CloneExecute(const std::string& Resource, std::string_view Format, const std::vector<FormatArg>& Args);

    // --- engine operations ---
    virtual std::string GetNextIDSQL(const std::string& /*Name*/, Integer /*Step*/) { return {}; }
    virtual std::string GetSequenceSQL() { return {}; }
    virtual bool IsDatabaseExists(const std::string& Name) = 0;
    virtual void CreateDatabase(const std::string& Name, bool CheckExists) = 0;
    virtual void DropDatabase(const std::string& Name, bool CheckExists) = 0;
    virtual std::string UniqueDBName(const std::string& /*Base*/) { return {}; }
    // nullptr when the engine cannot list its databases.
    virtual std::unique_ptr<TStringList> EnumDatabases() { return nullptr; }
    virtual void Vacuum() {}
    // The engine's parameter marker.
    virtual std::string GetParamChar() { return "?"; }
    // The file extension of a file engine's databases.
    virtual std::string GetExtension() { return {}; }
    // Whether the server session is still usable.
    virtual bool TestConnected() { return true; }
    virtual bool IsReconnecting() const { return FIsReconnecting; }
    void SetIsReconnecting(bool Value) { FIsReconnecting = Value; }
    // What arrived on the channels listened to since the last call.
    virtual TkvcNotifications ReceiveNotifications() { return {}; }
    // Nothing when TestConnected; otherwise marks the connection as
    // reconnecting and runs kvcSQL::ReconnectProc; the mark is cleared only
    // when the connection is usable again (also when the routine raised).
    virtual void Reconnect();
    virtual void RecoverConnection() {}
    virtual void StartListen(const std::string& /*Channel*/) {}
    virtual void StopListen(const std::string& /*Channel*/) {}

    // The notification handlers registered on this connection.
    TDBDispatchers& Dispatchers() { return FDispatchers; }
    const TDBDispatchers& Dispatchers() const { return FDispatchers; }

protected:
    // Copies the engine's own settings into a clone.
    virtual void DoClone(TkvcSQLConnection* /*Target*/) {}
    // Raises Exception "Execute is not suported in <engine>".
    virtual void DoExecute(const std::string& SQL);
    virtual std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() = 0;

private:
    // A connection of this class with this one's settings on Resource.
    std::unique_ptr<TkvcSQLConnection> NewClone(const std::string& Resource);

    bool FIsReconnecting = false;
    TDBDispatchers FDispatchers{this};
};

class TkvcSQLTransaction : public TkvcTransaction {
public:
    using TkvcTransaction::TkvcTransaction;
    std::string ClassName() const override { return "TkvcSQLTransaction"; }

    TkvcSQLConnection* Connection() const;

    // A new command of the engine linked to this transaction, with SQL as its
    // text when SQL is not empty; the caller owns it.
    std::unique_ptr<TkvcSQLCommand> CreateCommand(const std::string& SQL = {});

    // Runs one statement on a command made for it.
    virtual void Execute(const std::string& SQL);
    void Execute(std::string_view Format, const std::vector<FormatArg>& Args);

    // Runs a script statement by statement. Lines are trimmed and empty ones
    // skipped; a line ending with Terminator (any case) ends a statement, an
    // empty Terminator makes every line one. The statements go to the engine
    // as written (no parameter parsing); with AutoCommit each one is committed
    // (retaining) after it ran. A failing statement raises its own error with
    // "\r on script number <n>" appended; the statements before it stay done.
    void ExecuteScript(const TStrings& Lines, bool AutoCommit, const std::string& Terminator);
    // The same over the lines of a UTF-8 file; the text appended to an error
    // starts with "\r\n".
    void ExecuteFile(const std::string& FileName, bool AutoCommit, const std::string& Terminator);

protected:
    virtual std::unique_ptr<TkvcSQLCommand> DoCreateCommand() = 0;

private:
    void RunScript(const TStrings& Lines, bool AutoCommit, const std::string& Terminator, std::string_view Break);
};

// One occurrence of a parameter in the processed text.
class TkvcSQLName : public TkvcObject {
public:
    TkvcSQLName(Integer AID, std::string AName, Integer APosition)
        : ID(AID), Name(std::move(AName)), Position(APosition) {}
    std::string ClassName() const override { return "TkvcSQLName"; }

    // The occurrence number (the engine's $n).
    Integer ID;
    std::string Name;
    // Where the marker ends in the processed text (UTF-16 units), -1 for a
    // quoted or generated name.
    Integer Position;
};

// The text a command hands its engine and the occurrences found in it.
class TkvcProcessedSQL : public TkvObjectList<TkvcSQLName> {
public:
    std::string ClassName() const override { return "TkvcProcessedSQL"; }

    std::string SQL() const { return GetSQL(); }
    virtual std::string GetSQL() const = 0;
    // Parses the command's SQL text, and makes its parameters and binds.
    virtual void ParseSQL(TkvcSQLCommand& Command, TkvcParseSQLOptions Options) = 0;
    // Forgets the occurrences (and the text).
    virtual void Clear() { TkvObjectList<TkvcSQLName>::Clear(); }

    using TkvObjectList<TkvcSQLName>::Add;
    TkvcSQLName* Add(Integer ID, const std::string& Name, Integer Position);
};

// The processed text kept as text, and the parser of the SQL layer:
//
// - The text is trimmed and one space appended. Single and double quotes open
//   strings (a doubled quote stays inside); "/*" opens a comment up to "*/";
//   there are no line comments. "Done in string detected: <position>" and
//   "Done in comment detected: <position>" when one is not closed.
// - The marker is followed by a name: a first character that is a space, an
//   ASCII letter, digit or underscore, then letters, digits and underscores;
//   or a name in double quotes. Without a name: "Parameter name expected", or
//   with psoGenerateParams the name "_Param_<n>". An empty quoted name raises
//   "Parameter name expected: the quoted name of the marker at <position> is
//   empty" (no value could reach it).
// - The character right after a name is copied without being examined.
// - With ProcessSQL off, or psoNoParams among the options, the text is taken
//   as it is and the parameters and binds stay as they were.
class TkvcProcessedSQLText : public TkvcProcessedSQL {
public:
    std::string ClassName() const override { return "TkvcProcessedSQLText"; }

    const std::string& Text() const { return FText; }
    std::string GetSQL() const override { return FText; }
    void ParseSQL(TkvcSQLCommand& Command, TkvcParseSQLOptions Options) override;
    void Clear() override;

private:
    std::string FText;
};

class TkvcSQLCommand : public TkvcCommand {
public:
    using TkvcCommand::TkvcCommand;
    std::string ClassName() const override { return "TkvcSQLCommand"; }

    // The command of TkvcCommand, then ProcessedSQL.
    void Created() override;

    TkvcSQLTransaction* Transaction() const;
    // The transaction's connection; nullptr without either.
    TkvcSQLConnection* Connection() const;

    // The SQL text; changing it closes the command and forgets the parse.
    TStrings& SQL() { return Request(); }
    const TStrings& SQL() const { return Request(); }
    void SetSQL(const TStrings& Value) { SetRequest(Value); }
    void SetSQLText(std::string_view Text) { Request().SetText(Text); }

    using TkvcCommand::Prepare;
    // Sets the SQL text and prepares.
    void Prepare(const std::string& SQL);

    // Carried for the engines.
    bool FetchBlobs() const { return FFetchBlobs; }
    void SetFetchBlobs(bool Value) { FFetchBlobs = Value; }
    // The character that marks a parameter in the SQL text.
    char ParamPrefix() const { return FParamPrefix; }
    void SetParamPrefix(char Value) { FParamPrefix = Value; }
    // Off: the text goes to the engine as written.
    bool ProcessSQL() const { return FProcessSQL; }
    void SetProcessSQL(bool Value) { FProcessSQL = Value; }
    TkvcProcessedSQL& ProcessedSQL() { return *FProcessedSQL; }
    const TkvcProcessedSQL& ProcessedSQL() const { return *FProcessedSQL; }

    void ParseSQL(TkvcParseSQLOptions Options);
    // The text the engine prepares (from its DoPrepare). Values are never
    // put into the text: with cmoReplaceParams among the options it raises.
    std::string GetProcessedSQL() const;

    // Runs a script on this command, statement by statement: lines are taken
    // as they are (empty ones too) until one ends with Terminator (any case);
    // nothing is committed and ProcessSQL is left as it is. A failing
    // statement raises its own error with "\r on script number <n>" appended.
    void ExecuteScript(const TStrings& Lines, const std::string& Terminator);

    virtual TkvcParseSQLOptions GetParseOptions() { return {}; }
    virtual Int64 GetLastRowID() { return 0; }
    virtual Integer GetRowsChanged() { return 0; }

protected:
    virtual std::unique_ptr<TkvcProcessedSQL> CreateProcessedSQL() { return rtl::New<TkvcProcessedSQLText>(); }
    void DoParse() override;
    void DoRequestChanged(TObject* Sender) override;

private:
    bool FFetchBlobs = false;
    char FParamPrefix = '?';
    bool FProcessSQL = true;
    std::unique_ptr<TkvcProcessedSQL> FProcessedSQL;
};

// A named SQL text.
class TkvcSQLText : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvcSQLText"; }

    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }

private:
    std::string FText;
};

// Named SQL texts (owned), found by name ignoring case.
class TkvcSQLResource : public TkvNamedObjectList<TkvcSQLText> {
public:
    std::string ClassName() const override { return "TkvcSQLResource"; }

    using TkvNamedObjectList<TkvcSQLText>::Add;
    TkvcSQLText* Add(const std::string& Name, const std::string& Text);
};

namespace kvcSQL {

// The host's routine that brings a lost connection back (installed once at
// start-up); empty until then.
extern std::function<void(TkvcSQLConnection& Connection)> ReconnectProc;

} // namespace kvcSQL
