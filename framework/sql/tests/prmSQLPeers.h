/*
 * Runs a statement against a live server or file and hands back its result set as rows of strings,
 * so tests can compare the outcome from both dialects in one shape. Query in either peer first
 * passes the text through RewriteParams, then looks up a value for each collected name, executes,
 * and copies every cell out before releasing the result. Errors from either database surface as
 * std::runtime_error carrying the rewritten text. TScopedEngine is independent of the peers and
 * swaps the process-wide default engine while it lives.
 */
#pragma once

// Real databases for the SQL text tests: the run's PostgreSQL cluster (libpq)
// and SQLite 3 (loaded from libsqlite3.so.0). Statements carry "?Name"
// parameters; each peer rewrites them to its own form ($n, :Name) outside
// quoted text and binds the values as text.

#include "framework/sql/prmSQL.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <postgresql/libpq-fe.h>
#include <sqlite3.h>

#include <dlfcn.h>

#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Failures show the text.
inline void PrintTo(const TSQLText& Text, std::ostream* Out) {
    *Out << '"' << Text.View() << '"';
}

namespace sqltest {

using TBinds = std::map<std::string, std::optional<std::string>>;
using TRows = std::vector<std::vector<std::string>>;

// The statement with each "?Name" outside quotes replaced by Mark(name);
// Names receives each name once, in order of first use.
template <typename M> std::string RewriteParams(std::string_view SQL, std::vector<std::string>& Names, M Mark) {
    std::string result;
    // Holds the quote character that opened the current literal, or 0 outside one. A doubled quote
    // such as 'it''s' needs no special case: the first closes the literal and the second reopens
    // it at once.
    char quote = 0;
    for (size_t i = 0; i < SQL.size(); ++i) {
        const char c = SQL[i];
        if (quote) {
            if (c == quote) quote = 0;
            result += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            result += c;
            continue;
        }
        // For a '?', end stops just past the name; for other characters the loop does not run. A
        // '?' with no name after it leaves end at i + 1 and is copied unchanged.
        size_t end = i + 1;
        while (c == '?' && end < SQL.size() && (std::isalnum(static_cast<unsigned char>(SQL[end])) || SQL[end] == '_'))
            ++end;
        if (c != '?' || end == i + 1) {
            result += c;
            continue;
        }
        const std::string name(SQL.substr(i + 1, end - i - 1));
        // A repeated name reuses its first index: "?B, ?A, ?B" leaves Names as B, A and passes
        // Mark the indexes 0, 1, 0, which TPGPeer turns into $1, $2, $1.
        size_t index = 0;
        while (index < Names.size() && Names[index] != name)
            ++index;
        if (index == Names.size()) Names.push_back(name);
        result += Mark(name, index);
        // The loop's own ++i then lands on the first character after the name.
        i = end - 1;
    }
    return result;
}

// A fresh database of the test cluster, with quoting dialect rules of the client.
class TPGPeer {
public:
    TPGPeer() : FConn(PQconnectdb(FDb.ConnInfo().c_str())) {
        if (PQstatus(FConn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(FConn));
        // With this session setting on, a backslash inside a plain '...' literal is an ordinary
        // character.
        Exec("set standard_conforming_strings = on");
    }
    ~TPGPeer() { PQfinish(FConn); }

    void Exec(const std::string& SQL) { Query(SQL, {}); }

    TRows Query(std::string_view SQL, const TBinds& Binds = {}) {
        std::vector<std::string> names;
        const std::string text =
            RewriteParams(SQL, names, [](const std::string&, size_t index) { return "$" + std::to_string(index + 1); });
        // These pointers refer to strings inside Binds, which outlives the call below. A null
        // pointer sends SQL NULL, while an empty string stays an empty string.
        std::vector<const char*> values;
        for (const std::string& name : names) {
            const auto found = Binds.find(name);
            if (found == Binds.end()) throw std::runtime_error("no value for parameter " + name);
            values.push_back(found->second ? found->second->c_str() : nullptr);
        }
        // Null parameter types leave the server to infer each type from context, and the final 0
        // asks for results as text. This call accepts a single command, so Exec here cannot take
        // several statements separated by semicolons.
        PGresult* result = PQexecParams(FConn, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                        nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is copied before PQclear.
            const std::string error = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error(error + "in: " + text);
        }
        TRows rows;
        for (int r = 0; r < PQntuples(result); ++r) {
            rows.emplace_back();
            for (int c = 0; c < PQnfields(result); ++c)
                rows.back().push_back(PQgetisnull(result, r, c) ? "<null>" : PQgetvalue(result, r, c));
        }
        PQclear(result);
        return rows;
    }

    // SHOW takes no bound parameters, hence the name is joined into the text.
    std::string Setting(const std::string& Name) { return Query("show " + Name).at(0).at(0); }

private:
    // Declared before FConn because the connection is opened from its ConnInfo. It is also
    // destroyed after the destructor body, so the connection is finished before the database
    // object goes.
    kvtest::TestDatabase FDb;
    PGconn* FConn;
};

// A database file of SQLite 3 in a temp folder.
class TSQLitePeer {
public:
    // Nothing (with the reason) when the library is not installed.
    static std::unique_ptr<TSQLitePeer> Open(std::string& Missing) {
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            Missing = "libsqlite3.so.0 is not installed";
            return nullptr;
        }
        // The constructor is private, which std::make_unique could not reach.
        return std::unique_ptr<TSQLitePeer>(new TSQLitePeer(library));
    }
    ~TSQLitePeer() {
        // The close function lives in the loaded library, so it must run before dlclose.
        if (FDb) F.close(FDb);
        dlclose(FLibrary);
    }

    void Exec(const std::string& SQL) {
        char* error = nullptr;
        // Without a callback, rows are discarded. Unlike Query, this runs every statement in the
        // string.
        if (F.exec(FDb, SQL.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "error";
            // SQLite allocated the message, so its own free releases it, after the copy above.
            F.free(error);
            throw std::runtime_error(message + " in: " + SQL);
        }
    }

    TRows Query(std::string_view SQL, const TBinds& Binds = {}) {
        std::vector<std::string> names;
        const std::string text = RewriteParams(SQL, names, [](const std::string& name, size_t) { return ":" + name; });
        // Only the first statement of the text is compiled, as no tail pointer is requested.
        sqlite3_stmt* statement = nullptr;
        if (F.prepare(FDb, text.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(F.errmsg(FDb)) + " in: " + text);
        for (const std::string& name : names) {
            const auto found = Binds.find(name);
            if (found == Binds.end()) throw std::runtime_error("no value for parameter " + name);
            // SQLite gives repeated uses of one name a single index, and the lookup needs the
            // leading colon.
            const int index = F.bind_index(statement, (":" + name).c_str());
            // SQLITE_TRANSIENT makes SQLite take its own copy of the value.
            if (found->second)
                F.bind_text(statement, index, found->second->c_str(), -1, SQLITE_TRANSIENT);
            else
                F.bind_null(statement, index);
        }
        TRows rows;
        int step = 0;
        while ((step = F.step(statement)) == SQLITE_ROW) {
            rows.emplace_back();
            for (int c = 0; c < F.column_count(statement); ++c) {
                // The pointer is null for SQL NULL and is valid only until the next step, so the
                // text is copied into the row.
                const unsigned char* value = F.column_text(statement, c);
                rows.back().push_back(value ? reinterpret_cast<const char*>(value) : "<null>");
            }
        }
        F.finalize(statement);
        // The loop ends on any code other than SQLITE_ROW; SQLITE_DONE alone means the statement
        // ran to completion.
        if (step != SQLITE_DONE) throw std::runtime_error(std::string(F.errmsg(FDb)) + " in: " + text);
        return rows;
    }

private:
    // decltype takes the signatures from sqlite3.h without calling the functions, so the pointers
    // stay typed while the symbols are resolved at run time.
    struct TFunctions {
        decltype(&sqlite3_open) open;
        decltype(&sqlite3_close) close;
        decltype(&sqlite3_exec) exec;
        decltype(&sqlite3_free) free;
        decltype(&sqlite3_prepare_v2) prepare;
        decltype(&sqlite3_bind_parameter_index) bind_index;
        decltype(&sqlite3_bind_text) bind_text;
        decltype(&sqlite3_bind_null) bind_null;
        decltype(&sqlite3_step) step;
        decltype(&sqlite3_column_count) column_count;
        decltype(&sqlite3_column_text) column_text;
        decltype(&sqlite3_finalize) finalize;
        decltype(&sqlite3_errmsg) errmsg;
    };

    explicit TSQLitePeer(void* Library) : FLibrary(Library) {
        auto load = [&](auto& function, const char* name) {
            // The pointer type is deduced from the field passed in, so each name must match its
            // field.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(FLibrary, name));
            if (!function) throw std::runtime_error(std::string("libsqlite3 lacks ") + name);
        };
        load(F.open, "sqlite3_open");
        load(F.close, "sqlite3_close");
        load(F.exec, "sqlite3_exec");
        load(F.free, "sqlite3_free");
        load(F.prepare, "sqlite3_prepare_v2");
        load(F.bind_index, "sqlite3_bind_parameter_index");
        load(F.bind_text, "sqlite3_bind_text");
        load(F.bind_null, "sqlite3_bind_null");
        load(F.step, "sqlite3_step");
        load(F.column_count, "sqlite3_column_count");
        load(F.column_text, "sqlite3_column_text");
        load(F.finalize, "sqlite3_finalize");
        load(F.errmsg, "sqlite3_errmsg");
        if (F.open(FDir.File("test.db").c_str(), &FDb) != SQLITE_OK) throw std::runtime_error("sqlite open");
    }

    void* FLibrary;
    TFunctions F{};
    // Removed only after the destructor body has closed the database file inside it.
    kvtest::TempDir FDir;
    sqlite3* FDb = nullptr;
};

// The process's dialect for a scope.
class TScopedEngine {
public:
    // The previous engine is saved before the new one is set, so nested scopes unwind to the outer
    // engine in turn.
    explicit TScopedEngine(const TSQLEngine& Engine) : FSaved(prmSQL::Default_SQL_Engine()) {
        prmSQL::SetDefault_SQL_Engine(Engine);
    }
    ~TScopedEngine() { prmSQL::SetDefault_SQL_Engine(FSaved); }

private:
    TSQLEngine FSaved;
};

} // namespace sqltest
