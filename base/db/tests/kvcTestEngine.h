/*
 * Runs SQL text against in-memory tables behind the layer's connection, transaction and command
 * classes. A command or a direct execute first writes its line to the store's journal, then builds
 * a TTestStatement for that single run, which splits the text into tokens and parses and executes
 * them in one pass. Commands buffer the resulting rows and hand them out one at a time.
 * Transactions work by copying the store's tables and putting the copy back. A store must be
 * created before a connection can reach it, and the stores sit in one process-wide registry, so
 * they outlast the connections that use them.
 */
#pragma once

// A small SQL engine for the tests of the database layer (header only, so
// that every test file of the folder can include it).
//
// Databases ("stores") live in memory, named by the connection's Resource and
// shared by the connections that open the same name. Each store keeps a
// journal of what reached the engine ("connect", "start", "commit retaining",
// "prepare <text>", "execute <text>", "direct <text>", "listen <channel>"
// ...), so that a test sees exactly which calls the model made.
//
// The engine understands a handful of statements, enough for real round
// trips through the model (keywords in any case, names unquoted or in double
// quotes, values as literals 12, -1.5, 'it''s', null or as markers):
//
//   create table t (a integer, b string, c float, d currency, e boolean, f blob)
//   drop table t
//   insert into t [(a, b)] values (1, ?)
//   select * | a, b from t [where a = ? [or b = 2]]  -- rows in insertion order
//   select 1 as one, ?                        -- one row of values
//   delete from t [where a = 1 [or ...]]
//   next seq 5                                -- a sequence: one row "id"
//   fail 'message'                            -- raises EkvcException(message)
//
// Markers are "?" (the binds in order) or "$n" (bind n). Anything else raises
// "Test engine: syntax error at <token>". Transactions keep a copy of the
// tables when they start; a rollback puts it back.
//
// Connection classes: TkvcTestConnection (engine "Test", emulated nesting),
// TkvcTestMultiConnection ("TestMulti", one engine transaction per
// transaction object), TkvcTestStrictConnection ("TestStrict", strict checks)
// and TkvcTestPlainConnection ("TestPlain", no transactions).
//
// Careless on purpose: a wrong password is refused with an error that echoes
// the connection's settings, password included, as some servers do; the
// layer must hide it.

#include "base/db/kvcSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/rtl/rtlVariant.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvctest {

struct TTestColumn {
    std::string Name;
    TkvDataType DataType = dtString;
};

// Each row holds one cell per column, in the order of Columns. Insert builds rows that way, and
// the filters and Select index cells by column position without checking again.
struct TTestTable {
    std::vector<TTestColumn> Columns;
    std::vector<std::vector<Variant>> Rows;

    // The index of a column (any case), -1 when there is none.
    int IndexOf(const std::string& Name) const {
        for (size_t i = 0; i < Columns.size(); ++i)
            if (rtl::SameText(Columns[i].Name, Name)) return static_cast<int>(i);
        return -1;
    }
};

// Table names compare ignoring case.
struct TNameLess {
    // Used for tables and sequences alike, so "T1" and "t1" are one key. The registry of stores
    // has the default string order instead, where names that differ in case are different stores.
    bool operator()(const std::string& A, const std::string& B) const { return rtl::CompareText(A, B) < 0; }
};
using TTestTables = std::map<std::string, TTestTable, TNameLess>;

// One database.
class TTestStore {
public:
    // Transactions copy and restore this map as a whole. Sequences and the journal are not part of
    // that copy, so a rollback leaves them as they are.
    TTestTables Tables;
    // The last value given out for each sequence. A name not seen before starts at 0, so "next seq
    // 5" gives 5 the first time and 10 the second.
    std::map<std::string, Int64, TNameLess> Sequences;
    // What reached the engine, in order.
    std::vector<std::string> Journal;
    // Refused logins unless the connection gives it; empty: any password.
    std::string Password;

    // The store of that name, made when missing.
    static std::shared_ptr<TTestStore> Open(const std::string& Name) {
        // The index operator inserts a null pointer for a new name, which the next line replaces
        // with a real store. Find and Exists look up without inserting, so asking for a store does
        // not make one.
        auto& store = Stores()[Name];
        if (!store) store = std::make_shared<TTestStore>();
        return store;
    }
    static std::shared_ptr<TTestStore> Find(const std::string& Name) {
        auto found = Stores().find(Name);
        return found == Stores().end() ? nullptr : found->second;
    }
    static bool Exists(const std::string& Name) { return Stores().count(Name) > 0; }
    // Only the registry's reference goes. A connection that is still connected holds its own
    // shared_ptr and keeps working on the old store, while a later Open of the same name makes a
    // new one.
    static void Drop(const std::string& Name) { Stores().erase(Name); }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& [name, store] : Stores())
            names.push_back(name);
        return names;
    }

    void Log(const std::string& Line) { Journal.push_back(Line); }
    // The journal lines that start with Prefix.
    std::vector<std::string> JournalOf(const std::string& Prefix) const {
        // The search is pinned to position 0, so a match further inside a line does not count. A
        // short prefix also takes the longer lines: "commit" returns "commit" as well as "commit
        // retaining".
        std::vector<std::string> lines;
        for (const std::string& line : Journal)
            if (line.rfind(Prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

private:
    static std::map<std::string, std::shared_ptr<TTestStore>>& Stores() {
        // A static inside an inline member function is one object for the whole program, so all
        // the files that include this header see the same stores. It also means that a store left
        // by one test is still there for the next.
        static std::map<std::string, std::shared_ptr<TTestStore>> stores;
        return stores;
    }
};

// The rows a statement gives.
struct TTestResult {
    std::vector<TTestColumn> Columns;
    std::vector<std::vector<Variant>> Rows;
};

// --- the statement interpreter -------------------------------------------------------

struct TTestToken {
    enum TKind { Word, Name, Number, Text, Marker, Symbol, End };
    TKind Kind = End;
    std::string Value;
    int MarkerNumber = 0; // $n; 0 for "?"
};

// Splits the text into tokens and closes the list with an End token, so the parser can look at the
// current token without a bounds check. The order of the branches matters: a digit is tested
// before a word character, so a word cannot begin with a digit.
inline std::vector<TTestToken> TestTokens(const std::string& SQL) {
    std::vector<TTestToken> tokens;
    size_t i = 0;
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < SQL.size()) {
        const char c = SQL[i];
        // Blanks and control characters separate tokens. The cast keeps bytes above 127 from
        // turning negative where char is signed, which would make them count as blanks.
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
        } else if (c == '/' && i + 1 < SQL.size() && SQL[i + 1] == '*') {
            const size_t end = SQL.find("*/", i + 2);
            // A comment that is never closed swallows the rest of the text.
            i = end == std::string::npos ? SQL.size() : end + 2;
        } else if (c == '\'' || c == '"') {
            // A doubled quote stands for one quote character and does not end the literal. With
            // 'it''s' the loop adds i and t, meets a quote followed by another, adds one and skips
            // the second, adds s, then stops at the last quote with the value it's.
            std::string value;
            size_t j = i + 1;
            for (; j < SQL.size(); ++j) {
                if (SQL[j] != c) {
                    value += SQL[j];
                } else if (j + 1 < SQL.size() && SQL[j + 1] == c) {
                    value += c;
                    ++j;
                } else {
                    break;
                }
            }
            if (j >= SQL.size()) throw EkvcException("Test engine: unclosed quote");
            // Single quotes give a text value and double quotes a name. A Name token never matches
            // a keyword, so a table called "select" can be used when it is quoted.
            tokens.push_back({c == '\'' ? TTestToken::Text : TTestToken::Name, value, 0});
            i = j + 1;
        } else if (c == '?') {
            tokens.push_back({TTestToken::Marker, "?", 0});
            ++i;
        } else if (c == '$' && i + 1 < SQL.size() && std::isdigit(static_cast<unsigned char>(SQL[i + 1]))) {
            size_t j = i + 1;
            while (j < SQL.size() && std::isdigit(static_cast<unsigned char>(SQL[j])))
                ++j;
            // The digits after the dollar sign become the bind's number, counted from 1: "$12"
            // gives MarkerNumber 12. A dollar sign without a digit behind it falls through to the
            // symbols.
            tokens.push_back({TTestToken::Marker, SQL.substr(i, j - i), std::stoi(SQL.substr(i + 1, j - i - 1))});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '-' && i + 1 < SQL.size() && std::isdigit(static_cast<unsigned char>(SQL[i + 1])))) {
            // A minus sign belongs to the number only when a digit follows it directly: -1.5 is
            // one token, while "- 1" is a symbol and a number.
            size_t j = i + 1;
            while (j < SQL.size() && (std::isdigit(static_cast<unsigned char>(SQL[j])) || SQL[j] == '.'))
                ++j;
            tokens.push_back({TTestToken::Number, SQL.substr(i, j - i), 0});
            i = j;
        } else if (isWordChar(c)) {
            size_t j = i;
            while (j < SQL.size() && isWordChar(SQL[j]))
                ++j;
            tokens.push_back({TTestToken::Word, SQL.substr(i, j - i), 0});
            i = j;
        } else {
            // Other characters become one-character symbols here without complaint. It is the
            // parser that rejects those it has no use for.
            tokens.push_back({TTestToken::Symbol, std::string(1, c), 0});
            ++i;
        }
    }
    tokens.push_back({TTestToken::End, "", 0});
    return tokens;
}

inline TkvDataType TestTypeOf(const std::string& Name) {
    static const std::pair<const char*, TkvDataType> kTypes[] = {
        {"string", dtString},     {"integer", dtInteger}, {"float", dtFloat},
        {"currency", dtCurrency}, {"boolean", dtBoolean}, {"date", dtDate},
        {"blob", dtBlob},         {"memo", dtMemo},       {"datetime", dtDateTime},
    };
    for (const auto& [name, type] : kTypes)
        if (rtl::SameText(Name, name)) return type;
    throw EkvcException("Test engine: unknown type " + Name);
}

// Runs one statement on Store with the values of the binds.
class TTestStatement {
public:
    TTestStatement(TTestStore& Store, const std::string& SQL, const std::vector<Variant>& Binds)
        : FStore(Store), FTokens(TestTokens(SQL)), FBinds(Binds) {}

    TTestResult Run() {
        TTestResult result;
        if (Accept("create")) {
            CreateTable();
        } else if (Accept("drop")) {
            Expect("table");
            const std::string name = Identifier();
            if (FStore.Tables.erase(name) == 0) throw EkvcException("Test engine: no table " + name);
        } else if (Accept("insert")) {
            Insert();
        } else if (Accept("select")) {
            result = Select();
        } else if (Accept("delete")) {
            Expect("from");
            TTestTable& table = Table(Identifier());
            auto keep = WhereFilter(table);
            // The filter is true for the rows that match the where clause, and here those are the
            // rows to remove. Without a where clause it is true for each row, which empties the
            // table but keeps its columns.
            std::erase_if(table.Rows, keep);
        } else if (Accept("next")) {
            const std::string name = Identifier();
            const Int64 step = rtl::StrToInt64(Take().Value);
            result.Columns = {{"id", dtInteger}};
            // Adds the step to the stored value and returns the sum as the single row. The change
            // is made directly in the store, outside what a transaction restores.
            result.Rows = {{Variant(FStore.Sequences[name] += step)}};
        } else if (Accept("fail")) {
            throw EkvcException(Value().AsString());
        } else {
            SyntaxError();
        }
        // One closing semicolon is allowed. What follows it must be the end of the text, so two
        // statements in one call are refused.
        if (Peek().Kind == TTestToken::Symbol && Peek().Value == ";") Take();
        if (Peek().Kind != TTestToken::End) SyntaxError();
        return result;
    }

private:
    const TTestToken& Peek() const { return FTokens[FAt]; }
    // Does not move beyond the End token, so FAt stays a valid index however often this is called
    // at the end of the text.
    TTestToken Take() { return FTokens[FAt < FTokens.size() - 1 ? FAt++ : FAt]; }
    [[noreturn]] void SyntaxError() const { throw EkvcException("Test engine: syntax error at " + Peek().Value); }
    // Tests for a keyword and consumes it only on a match, which lets the callers try one
    // alternative after another. The End token is not a Word, so the increment cannot run past it.
    bool Accept(const char* Word) {
        if (Peek().Kind != TTestToken::Word || !rtl::SameText(Peek().Value, Word)) return false;
        ++FAt;
        return true;
    }
    bool AcceptSymbol(char Symbol) {
        if (Peek().Kind != TTestToken::Symbol || Peek().Value[0] != Symbol) return false;
        ++FAt;
        return true;
    }
    void Expect(const char* Word) {
        if (!Accept(Word)) SyntaxError();
    }
    void ExpectSymbol(char Symbol) {
        if (!AcceptSymbol(Symbol)) SyntaxError();
    }
    std::string Identifier() {
        if (Peek().Kind != TTestToken::Word && Peek().Kind != TTestToken::Name) SyntaxError();
        return Take().Value;
    }
    // Tells a value from a column name in a select list. The unquoted word null counts as a value;
    // "null" in double quotes is a name.
    bool AtValue() const {
        const auto kind = Peek().Kind;
        return kind == TTestToken::Number || kind == TTestToken::Text || kind == TTestToken::Marker ||
               (kind == TTestToken::Word && rtl::SameText(Peek().Value, "null"));
    }
    Variant Value() {
        const TTestToken token = Take();
        switch (token.Kind) {
        case TTestToken::Number:
            // The decimal point decides the type: 12 becomes an Int64 and 12.0 a float. The
            // invariant settings keep the point as separator whatever the machine's locale is.
            if (token.Value.find('.') != std::string::npos)
                return rtl::StrToFloat(token.Value, rtl::InvariantFormatSettings());
            return rtl::StrToInt64(token.Value);
        case TTestToken::Text:
            return token.Value;
        case TTestToken::Marker: {
            // A numbered marker does not move the counter of the plain ones. With the binds (10,
            // 20), "$2" gives 20 and a "?" after it gives 10, because FNextBind is still 0.
            const size_t index = token.MarkerNumber > 0 ? static_cast<size_t>(token.MarkerNumber - 1) : FNextBind++;
            if (index >= FBinds.size()) throw EkvcException("Test engine: no value for " + token.Value);
            return FBinds[index];
        }
        case TTestToken::Word:
            if (rtl::SameText(token.Value, "null")) return Variant::Null();
            break;
        default:
            break;
        }
        --FAt;
        SyntaxError();
    }
    TTestTable& Table(const std::string& Name) {
        auto found = FStore.Tables.find(Name);
        if (found == FStore.Tables.end()) throw EkvcException("Test engine: no table " + Name);
        return found->second;
    }
    int Column(const TTestTable& Table, const std::string& Name) {
        const int index = Table.IndexOf(Name);
        if (index < 0) throw EkvcException("Test engine: no column " + Name);
        return index;
    }

    void CreateTable() {
        Expect("table");
        const std::string name = Identifier();
        if (FStore.Tables.count(name)) throw EkvcException("Test engine: table " + name + " exists");
        TTestTable table;
        ExpectSymbol('(');
        do {
            // The type may be left out and is string then: "(a, b integer)" makes a string column
            // a and an integer column b.
            TTestColumn column{Identifier(), dtString};
            if (Peek().Kind == TTestToken::Word) column.DataType = TestTypeOf(Take().Value);
            table.Columns.push_back(column);
        } while (AcceptSymbol(','));
        ExpectSymbol(')');
        // The table enters the store only after its column list has been read to the closing
        // bracket, so an error in the list leaves no half-made table behind.
        FStore.Tables[name] = std::move(table);
    }

    void Insert() {
        Expect("into");
        TTestTable& table = Table(Identifier());
        // Holds, for each value to come, the position of its column in the table. For a table (a,
        // b), "insert into t (b, a)" gives {1, 0}, so the first value goes to cell 1 and the
        // second to cell 0.
        std::vector<int> columns;
        if (AcceptSymbol('(')) {
            do
                columns.push_back(Column(table, Identifier()));
            while (AcceptSymbol(','));
            ExpectSymbol(')');
        } else {
            for (size_t i = 0; i < table.Columns.size(); ++i)
                columns.push_back(static_cast<int>(i));
        }
        Expect("values");
        ExpectSymbol('(');
        // The row starts with null in each cell, and that is what columns missing from the
        // statement's list keep.
        std::vector<Variant> row(table.Columns.size(), Variant::Null());
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) ExpectSymbol(',');
            // Values are stored as they were parsed or bound, with no conversion to the column's
            // DataType. A later comparison therefore works on the type that was inserted.
            row[static_cast<size_t>(columns[i])] = Value();
        }
        ExpectSymbol(')');
        // The row is added only when the number of values fits the columns: too few fail at the
        // expected comma, too many at the closing bracket.
        table.Rows.push_back(std::move(row));
    }

    // A row filter from an optional "where column = value {or column = value}".
    std::function<bool(const std::vector<Variant>&)> WhereFilter(const TTestTable& Table) {
        // The values are read here, once, and not per row, so a marker in the where clause uses up
        // its bind a single time and in the order of the text.
        std::vector<std::pair<int, Variant>> terms;
        if (Accept("where")) {
            do {
                const int column = Column(Table, Identifier());
                ExpectSymbol('=');
                terms.emplace_back(column, Value());
            } while (Accept("or"));
        }
        // The terms are captured by copy because the filter is used after this method has returned
        // and its local list is gone.
        return [terms](const std::vector<Variant>& row) {
            if (terms.empty()) return true;
            for (const auto& [column, value] : terms) {
                const Variant& cell = row[static_cast<size_t>(column)];
                // Null equals nothing, not even null, as in SQL. "where a = null" therefore finds
                // no rows, and rows with an empty cell are skipped by that term.
                if (!cell.IsNull() && !value.IsNull() && cell == value) return true;
            }
            return false;
        };
    }

    TTestResult Select() {
        struct TItem {
            bool IsValue = false;
            std::string Name;
            Variant Value;
        };
        std::vector<TItem> items;
        bool all = false;
        if (AcceptSymbol('*')) {
            all = true;
        } else {
            do {
                TItem item;
                if (AtValue()) {
                    item.IsValue = true;
                    item.Value = Value();
                    // An unnamed value is called after its place in the list: "select 1 as one, ?"
                    // gives the columns "one" and "column2".
                    item.Name = "column" + std::to_string(items.size() + 1);
                } else {
                    item.Name = Identifier();
                }
                if (Accept("as")) item.Name = Identifier();
                items.push_back(std::move(item));
            } while (AcceptSymbol(','));
        }
        TTestResult result;
        if (!Accept("from")) {
            // Without a from clause the list may hold values only, since there is no table to take
            // columns from. The star is refused for the same reason.
            if (all) SyntaxError();
            std::vector<Variant> row;
            for (const TItem& item : items) {
                if (!item.IsValue) throw EkvcException("Test engine: no column " + item.Name);
                result.Columns.push_back({item.Name, DataTypeOf(item.Value)});
                row.push_back(item.Value);
            }
            result.Rows.push_back(std::move(row));
            return result;
        }
        const TTestTable& table = Table(Identifier());
        auto keep = WhereFilter(table);
        std::vector<int> columns;
        if (all) {
            for (size_t i = 0; i < table.Columns.size(); ++i)
                columns.push_back(static_cast<int>(i));
        } else {
            for (const TItem& item : items)
                columns.push_back(Column(table, item.Name));
        }
        // The column description is copied from the table, so the result keeps the table's own
        // spelling of the name and its declared type, whatever case the statement used.
        for (int column : columns)
            result.Columns.push_back(table.Columns[static_cast<size_t>(column)]);
        for (const auto& row : table.Rows) {
            if (!keep(row)) continue;
            std::vector<Variant> picked;
            for (int column : columns)
                picked.push_back(row[static_cast<size_t>(column)]);
            result.Rows.push_back(std::move(picked));
        }
        return result;
    }

    // Finds a column type for a bare value. Types not listed, null among them, are reported as
    // string.
    static TkvDataType DataTypeOf(const Variant& Value) {
        switch (Value.VarType()) {
        case varInteger:
        case varInt64:
            return dtInteger;
        case varDouble:
            return dtFloat;
        case varCurrency:
            return dtCurrency;
        case varBoolean:
            return dtBoolean;
        default:
            return dtString;
        }
    }

    TTestStore& FStore;
    std::vector<TTestToken> FTokens;
    // The caller's vector, not a copy. Passing a temporary works only while the statement is built
    // and run within the same expression.
    const std::vector<Variant>& FBinds;
    size_t FAt = 0;
    size_t FNextBind = 0;
};

} // namespace kvctest

// --- the engine classes --------------------------------------------------------------

class TkvcTestTransaction;

// Holds the store while connected, plus switches with which a test shapes the engine's behavior.
// The subclasses below change only identity and capabilities, so a change here reaches all of
// them.
class TkvcTestConnection : public TkvcSQLConnection {
public:
    // Called in the destructor of each class, because once this body is left, virtual calls on the
    // object no longer reach this class's overrides. For a subclass it runs once there and again
    // here.
    ~TkvcTestConnection() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcTestConnection"; }

    static std::string ClassEngineName() { return "Test"; }
    static TkvcCapabilities ClassCapabilities() { return {ccDB, ccCreate, ccDrop, ccSQL, ccTransaction}; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcTestConnection>(); }

    using TkvcSQLConnection::CreateDatabase;
    using TkvcSQLConnection::DropDatabase;
    using TkvcSQLConnection::IsDatabaseExists;

    // The store of the connection; nullptr while disconnected.
    kvctest::TTestStore* Store() const { return FStore.get(); }

    // What the commands of this connection parse with, and the marker
    // they write ("?" or "$").
    TkvcParseSQLOptions ParseOptions() const { return FParseOptions; }
    void SetParseOptions(TkvcParseSQLOptions Value) { FParseOptions = Value; }
    void SetParamChar(const std::string& Value) { FParamChar = Value; }
    // Whether NextID reaches a sequence (else the engine has none).
    void SetSequences(bool Value) { FSequences = Value; }
    // A broken session: TestConnected is false until RecoverConnection.
    void SetBroken(bool Value) { FBroken = Value; }
    // Every commit and rollback fails ("Test engine: stop failed"), as a
    // deferred constraint or a lost server would make it; the engine
    // transaction is over then, its work rolled back.
    bool FailStops() const { return FFailStops; }
    void SetFailStops(bool Value) { FFailStops = Value; }
    // Hands a notification to the connection, as the server would, when it
    // listens on the channel (any case).
    void Notify(const std::string& Channel, const std::string& Payload, intptr_t PID) {
        for (const std::string& listened : FListening)
            if (rtl::SameText(listened, Channel)) {
                // The return after this line means one delivery per call, even when the channel
                // was listened to twice. The entry carries the channel as the sender spelled it.
                FNotifications.push_back({Channel, Payload, PID});
                return;
            }
    }
    const std::vector<std::string>& Listening() const { return FListening; }
    // How often ReceiveNotifications was asked.
    int ReceiveCount() const { return FReceiveCount; }

    // The copy of the tables an emulated engine transaction rolls back to.
    std::optional<kvctest::TTestTables>& SharedSnapshot() { return FSnapshot; }

    std::string GetNextIDSQL(const std::string& Name, Integer Step) override {
        // For the name "seq" and step 5 this builds "next seq 5", a statement of the interpreter
        // above. An empty string reports that there is no sequence.
        return FSequences ? "next " + Name + " " + std::to_string(Step) : std::string();
    }
    bool IsDatabaseExists(const std::string& Name) override { return kvctest::TTestStore::Exists(Name); }
    void CreateDatabase(const std::string& Name, bool CheckExists) override {
        if (CheckExists && kvctest::TTestStore::Exists(Name))
            throw EkvcException("Test engine: database " + Name + " exists");
        kvctest::TTestStore::Open(Name);
    }
    void DropDatabase(const std::string& Name, bool CheckExists) override {
        if (CheckExists && !kvctest::TTestStore::Exists(Name)) throw EkvcException("Test engine: no database " + Name);
        kvctest::TTestStore::Drop(Name);
    }
    std::unique_ptr<TStringList> EnumDatabases() override {
        auto names = std::make_unique<TStringList>();
        for (const std::string& name : kvctest::TTestStore::Names())
            names->Add(name);
        return names;
    }
    std::string GetParamChar() override { return FParamChar; }
    // A broken session still holds its store, so GetConnected stays true while this gives false.
    // RecoverConnection only clears the flag and does not connect again or add to the journal.
    bool TestConnected() override { return FStore != nullptr && !FBroken; }
    void RecoverConnection() override { FBroken = false; }
    kvctest::TTestStore& CheckedStore() const {
        if (!FStore) throw EkvcException("Connection is not connected");
        return *FStore;
    }
    TkvcNotifications ReceiveNotifications() override {
        ++FReceiveCount;
        TkvcNotifications received;
        // The swap empties the queue, so each notification is handed out once. The count above
        // goes up even when nothing is waiting.
        received.swap(FNotifications);
        return received;
    }
    void StartListen(const std::string& Channel) override {
        CheckedStore().Log("listen " + Channel);
        FListening.push_back(Channel);
    }
    void StopListen(const std::string& Channel) override {
        CheckedStore().Log("unlisten " + Channel);
        // Removes each entry spelled exactly like Channel, including repeated ones.
        std::erase(FListening, Channel);
    }

protected:
    void DoConnect() override {
        // Looks the store up without making it, so connecting to an unknown name is an error and
        // not a new empty database.
        std::shared_ptr<kvctest::TTestStore> store = kvctest::TTestStore::Find(Resource());
        if (!store) throw EkvcException("Test engine: database " + Resource() + " does not exist");
        if (!store->Password.empty() && store->Password != Password())
            throw EkvcException("Test engine: login refused for user=" + UserName() + " password=" + Password());
        // Set only after the checks have passed. A refused login leaves the connection without a
        // store and writes nothing to the journal.
        FStore = store;
        FStore->Log("connect");
    }
    void DoDisconnect() override {
        // Logged before the reference is let go, since there is no journal to reach afterwards.
        FStore->Log("disconnect");
        FStore.reset();
    }
    bool GetConnected() const override { return FStore != nullptr; }
    void DoExecute(const std::string& SQL) override {
        CheckedStore().Log("direct " + SQL);
        // The empty bind list lives until the end of this expression, long enough for Run. There
        // are no values here, so a marker in the text raises "no value for". Rows the statement
        // gives are dropped.
        kvctest::TTestStatement(*FStore, SQL, {}).Run();
    }
    void DoClone(TkvcSQLConnection* Target) override {
        // The target has to be a TkvcTestConnection or a subclass, since the cast's result is used
        // unchecked. The broken and failing-stop switches are not carried over.
        auto* target = dynamic_cast<TkvcTestConnection*>(Target);
        target->FParseOptions = FParseOptions;
        target->FParamChar = FParamChar;
        target->FSequences = FSequences;
    }
    std::unique_ptr<TkvcSQLTransaction> DoCreateTransaction() override;

private:
    std::shared_ptr<kvctest::TTestStore> FStore;
    TkvcParseSQLOptions FParseOptions;
    std::string FParamChar = "?";
    bool FSequences = true;
    bool FBroken = false;
    bool FFailStops = false;
    std::vector<std::string> FListening;
    TkvcNotifications FNotifications;
    int FReceiveCount = 0;
    std::optional<kvctest::TTestTables> FSnapshot;
};

class TkvcTestMultiConnection : public TkvcTestConnection {
public:
    ~TkvcTestMultiConnection() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcTestMultiConnection"; }
    static std::string ClassEngineName() { return "TestMulti"; }
    static TkvcCapabilities ClassCapabilities() {
        return {ccDB, ccCreate, ccDrop, ccSQL, ccTransaction, ccMultiTransaction};
    }
    // Needed in each subclass: the static name and capabilities are not virtual, so without this
    // override the object would report the class type of TkvcTestConnection.
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcTestMultiConnection>(); }
};

class TkvcTestStrictConnection : public TkvcTestConnection {
public:
    ~TkvcTestStrictConnection() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcTestStrictConnection"; }
    static std::string ClassEngineName() { return "TestStrict"; }
    static TkvcCapabilities ClassCapabilities() { return {ccDB, ccCreate, ccDrop, ccSQL, ccStrict, ccTransaction}; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcTestStrictConnection>(); }
};

class TkvcTestPlainConnection : public TkvcTestConnection {
public:
    ~TkvcTestPlainConnection() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcTestPlainConnection"; }
    static std::string ClassEngineName() { return "TestPlain"; }
    static TkvcCapabilities ClassCapabilities() { return {ccDB, ccSQL}; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcTestPlainConnection>(); }
};

class TkvcTestCommand;

class TkvcTestTransaction : public TkvcSQLTransaction {
public:
    explicit TkvcTestTransaction(TkvcConnection* Connection) : TkvcSQLTransaction(Connection) {}
    ~TkvcTestTransaction() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcTestTransaction"; }

    TkvcTestConnection* TestConnection() const { return dynamic_cast<TkvcTestConnection*>(Connection()); }

protected:
    void DoStart() override {
        kvctest::TTestStore& store = TestConnection()->CheckedStore();
        store.Log("start");
        // Copies all tables of the store, not only those the transaction will touch. Rolling back
        // therefore also undoes what was changed through other connections to that store since the
        // start.
        Snapshot() = store.Tables;
    }
    void DoStop(TkvcTransactionAction Action, bool Retaining) override {
        kvctest::TTestStore& store = TestConnection()->CheckedStore();
        // Written before the failure switch is looked at, so the journal shows the attempt even
        // when the stop then raises.
        store.Log(std::string(Action == sdaCommit ? "commit" : "rollback") + (Retaining ? " retaining" : ""));
        if (TestConnection()->FailStops()) {
            // The tables go back even when a commit was asked for, and the copy is dropped before
            // the error is raised, so no engine transaction stays open behind it.
            if (Snapshot()) store.Tables = *Snapshot();
            Snapshot().reset();
            throw EkvcException("Test engine: stop failed");
        }
        if (Action == sdaRollback && Snapshot()) store.Tables = *Snapshot();
        // With retaining the work goes on in a new engine transaction, which needs a copy of the
        // present state. After "commit retaining" and one more insert, a rollback undoes that
        // insert only.
        if (Retaining)
            Snapshot() = store.Tables;
        else
            Snapshot().reset();
    }
    std::unique_ptr<TkvcSQLCommand> DoCreateCommand() override;

private:
    // Emulated nesting has one engine transaction per connection; otherwise
    // each transaction object is one.
    std::optional<kvctest::TTestTables>& Snapshot() {
        return Behaviors().Contains(sbhMultiple) ? FSnapshot : TestConnection()->SharedSnapshot();
    }

    // Used only when the behaviors contain sbhMultiple; otherwise the connection's shared copy
    // serves and this one stays empty.
    std::optional<kvctest::TTestTables> FSnapshot;
};

class TkvcTestCommand : public TkvcSQLCommand {
public:
    ~TkvcTestCommand() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcTestCommand"; }

    // True as soon as a statement has given a result set, even one without rows, and until the
    // command is closed or runs a statement that gives none.
    bool GetActive() const override { return FResult.has_value(); }
    TkvcParseSQLOptions GetParseOptions() override {
        const auto* connection = dynamic_cast<const TkvcTestConnection*>(Connection());
        return connection ? connection->ParseOptions() : TkvcParseSQLOptions();
    }
    // The values the last execution sent, in bind order.
    const std::vector<Variant>& LastBinds() const { return FLastBinds; }
    // The text the engine prepared.
    const std::string& PreparedSQL() const { return FPreparedSQL; }

protected:
    void DoPrepare() override {
        // Only stores and logs the text. It is not parsed before DoExecute, so a syntax error
        // shows up on execution and not on prepare.
        FPreparedSQL = GetProcessedSQL();
        Store().Log("prepare " + FPreparedSQL);
    }
    void DoUnprepare() override { Store().Log("unprepare"); }
    void DoExecute() override {
        // Kept in a member and not a local list, so that a test can read the values afterwards
        // through LastBinds. A bind without a parameter sends an unassigned Variant.
        FLastBinds.clear();
        for (const TkvcBind* bind : Binds())
            FLastBinds.push_back(bind->Param() ? bind->Param()->GetValue() : Variant());
        Store().Log("execute " + FPreparedSQL);
        // Runs before the old fields, columns and rows are cleared, so a statement that raises
        // leaves the previous result in place. The journal line above is written in either case.
        kvctest::TTestResult result = kvctest::TTestStatement(Store(), FPreparedSQL, FLastBinds).Run();
        // The fields were created over these columns, so they are released before the columns are
        // cleared. DoNext makes new ones for the new result.
        SetFields(nullptr);
        Columns().Clear();
        FRow = 0;
        if (result.Columns.empty()) {
            FResult.reset();
            HitDone();
            return;
        }
        for (const kvctest::TTestColumn& column : result.Columns)
            Columns().Add(column.Name, column.DataType);
        FResult = std::move(result);
        HitDone(FResult->Rows.empty());
    }
    void DoNext() override {
        // FRow is the index of the next row to hand out. With two rows the first two calls read
        // rows 0 and 1; the third finds FRow at 2 and reports the end, leaving the field values as
        // they were.
        if (!FResult || FRow >= FResult->Rows.size()) {
            HitDone();
            return;
        }
        // The fields are made at the first row after an execution and reused for the later rows,
        // which only replace the values.
        if (Fields() == nullptr) {
            auto fields = CreateFields(&Columns());
            for (Integer i = 0; i < Columns().Count(); ++i) {
                TkvcField* field = fields->Add(Columns().Items(i));
                field->SetDataType(Columns().Items(i)->DataType());
            }
            SetFields(std::move(fields));
        }
        const std::vector<Variant>& row = FResult->Rows[FRow++];
        for (size_t i = 0; i < row.size(); ++i)
            Fields()->Items(static_cast<Int64>(i))->SetValue(row[i]);
    }
    void DoClose() override { FResult.reset(); }
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override {
        return rtl::New<TkvcVariantFields>(Columns);
    }
    std::unique_ptr<TkvcParams> CreateParams() override { return rtl::New<TkvcVariantParams>(); }

private:
    kvctest::TTestStore& Store() const {
        const auto* connection = dynamic_cast<const TkvcTestConnection*>(Connection());
        if (connection == nullptr) throw EkvcException("Connection is not connected");
        return connection->CheckedStore();
    }

    std::optional<kvctest::TTestResult> FResult;
    size_t FRow = 0;
    std::vector<Variant> FLastBinds;
    std::string FPreparedSQL;
};

// Defined down here because creating the object needs the complete transaction class, which is
// only declared when the connection class is read. It is inline because several files include this
// header.
inline std::unique_ptr<TkvcSQLTransaction> TkvcTestConnection::DoCreateTransaction() {
    return rtl::New<TkvcTestTransaction>(this);
}

inline std::unique_ptr<TkvcSQLCommand> TkvcTestTransaction::DoCreateCommand() {
    return rtl::New<TkvcTestCommand>();
}

namespace kvctest {

// A connection of class T on a fresh, empty store named Resource (an older
// store of that name is dropped), connected unless told otherwise.
template <typename T = TkvcTestConnection>
std::unique_ptr<T> NewTestConnection(const std::string& Resource, bool Connect = true) {
    // Dropping first gives a store with no tables, password or old journal. Opening it is required
    // as well, since Connect does not create one. With Connect false a test can still prepare the
    // store, for example set its Password, before it connects.
    TTestStore::Drop(Resource);
    TTestStore::Open(Resource);
    auto connection = rtl::New<T>();
    connection->SetResource(Resource);
    if (Connect) connection->Connect();
    return connection;
}

} // namespace kvctest
