#pragma once

// What the Firebird tests of this folder share (header only): a database
// file made in a temporary folder through the embedded engine, with a
// connection and a started transaction on it, and isql-fb as the peer.

#include "base/db/kvcFirebird.h"

#include "platform/rtl/rtlUnicode.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kvctest {

// The embedded engine keeps its lock files in FIREBIRD_LOCK: a folder of the
// test process, set before the engine first starts.
inline void UseOwnFirebirdLockFolder() {
    static kvtest::TempDir lockDir;
    static const bool set = [] {
        ::setenv("FIREBIRD_LOCK", lockDir.Path().c_str(), 1);
        ::setenv("FIREBIRD_TMP", lockDir.Path().c_str(), 1);
        return true;
    }();
    (void)set;
}

inline bool HaveIsql() {
    return std::filesystem::exists("/usr/bin/isql-fb");
}

// Runs a script through isql-fb (embedded, as sysdba); its output.
inline std::string Isql(const std::string& Script, const std::string& Database = {}) {
    UseOwnFirebirdLockFolder();
    std::vector<std::string> args = {"isql-fb", "-q", "-user", "sysdba"};
    if (!Database.empty()) args.push_back(Database);
    int status = 0;
    return kvtest::RunTool(args, Script, status);
}

// isql-fb's answer to the statements in list mode ("NAME   value" lines),
// each line trimmed, blank lines left out.
inline std::string IsqlList(const std::string& Statements, const std::string& Database) {
    const std::string out = Isql("set list on;\n" + Statements + "\n", Database);
    std::string lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = rtl::Trim(out.substr(start, end - start));
        if (!line.empty()) lines += (lines.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return lines;
}

// A new database file, a connection on it and a started transaction.
struct TFBFile {
    explicit TFBFile(const std::string& Name = "test.fdb") : Path(Dir.File(Name)) {
        UseOwnFirebirdLockFolder();
        Connection = rtl::New<TkvcFBConnection>();
        Connection->SetUserName("sysdba");
        Connection->CreateDatabase(Path, false);
        Connection->SetResource(Path);
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        Transaction->Start();
    }

    // Runs a statement in the transaction and commits (retaining).
    void Execute(const std::string& SQL) {
        Transaction->Execute(SQL);
        Transaction->CommitRetaining();
    }

    std::unique_ptr<TkvcFBCommand> Command(const std::string& SQL) {
        std::unique_ptr<TkvcSQLCommand> command = Transaction->CreateCommand(SQL);
        return std::unique_ptr<TkvcFBCommand>(static_cast<TkvcFBCommand*>(command.release()));
    }

    kvtest::TempDir Dir;
    std::string Path;
    std::unique_ptr<TkvcFBConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

} // namespace kvctest
