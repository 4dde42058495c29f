#pragma once

// What the SQLite tests of this folder share (header only): a database file
// in a temporary folder with a connection and a transaction on it.

#include "base/db/kvcSQLite.h"

#include "base/commons/kvFields.h"

#include "testing/kvTempDir.h"

#include <memory>
#include <string>

namespace kvctest {

// A connected SQLite file (made when missing) and a transaction on it, not
// started.
struct TSQLiteFile {
    explicit TSQLiteFile(const std::string& Name = "test.sqlite") : Path(Dir.File(Name)) { Open(); }

    // Connects a new connection (and transaction) on Path.
    void Open() {
        Transaction.reset();
        Connection = rtl::New<TkvcSQLiteConnection>();
        Connection->SetResource(Path);
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
    }

    void Execute(const std::string& SQL) { Connection->Execute(SQL); }

    // The first field of the first row of SQL; unassigned without a row.
    Variant Value(const std::string& SQL) {
        std::unique_ptr<TkvcSQLCommand> command = Transaction->CreateCommand(SQL);
        command->Execute();
        if (command->Done()) return Variant();
        return command->Fields()->Items(0)->GetValue();
    }
    std::string Text(const std::string& SQL) { return Value(SQL).AsString(); }

    kvtest::TempDir Dir;
    std::string Path;
    std::unique_ptr<TkvcSQLiteConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

} // namespace kvctest
