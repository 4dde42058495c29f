#pragma once

// What the tests of this folder share (header only): the test PostgreSQL
// database with a connection on it, a SQLite file with one, and a PostgreSQL
// transaction that records the transaction statements it sends.

#include "framework/sql/prmSQL.h"

#include "base/db/kvcPostgre.h"
#include "base/db/kvcSQLite.h"

#include "base/commons/kvFields.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace prmdbtest {

// Names are quoted as the system's PostgreSQL dialect quotes them.
inline void UsePostgreSQLDialect() {
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
}

// Sends "begin", "COMMIT" and "ROLLBACK" through Execute, which it records.
class TRecordingTransaction : public TkvcPGTransaction {
public:
    using TkvcPGTransaction::TkvcPGTransaction;
    ~TRecordingTransaction() override { BeforeDestruction(); }

    void Execute(const std::string& SQL) override {
        Sent.push_back(SQL);
        TkvcPGTransaction::Execute(SQL);
    }
    using TkvcPGTransaction::Execute;

    std::vector<std::string> Sent;
};

// A new connection to Database on the test cluster.
inline std::unique_ptr<TkvcPGConnection> ConnectTo(const kvtest::TestDatabase& Db, const std::string& Database) {
    auto connection = rtl::New<TkvcPGConnection>();
    connection->SetHost(Db.Host());
    connection->SetPort(std::to_string(Db.Port()));
    connection->SetUserName(Db.User());
    connection->SetResource(Database);
    connection->Connect();
    return connection;
}

// The test's own database and a connection on it.
struct TPGDatabase {
    TPGDatabase() {
        UsePostgreSQLDialect();
        Connection = Connect();
    }

    std::unique_ptr<TkvcPGConnection> Connect() const { return ConnectTo(Db, Db.Name()); }

    std::unique_ptr<TRecordingTransaction> Transaction() const {
        return rtl::New<TRecordingTransaction>(Connection.get());
    }

    void Execute(const std::string& SQL) const { Connection->Execute(SQL); }

    // The first value of the first row on a connection of its own (so only
    // what is committed counts); "<no row>" without a row.
    std::string Scalar(const std::string& SQL) const {
        std::unique_ptr<TkvcPGConnection> other = Connect();
        std::unique_ptr<TkvcSQLTransaction> transaction = other->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
        if (!command->Execute(true)) return "<no row>";
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }

    kvtest::TestDatabase Db;
    std::unique_ptr<TkvcPGConnection> Connection;
};

// A SQLite file in a temporary folder with a connection on it.
struct TSQLiteDatabase {
    TSQLiteDatabase() : Path(Dir.File("test.sqlite")) {
        UsePostgreSQLDialect();
        Connection = rtl::New<TkvcSQLiteConnection>();
        Connection->SetResource(Path);
        Connection->Connect();
    }

    void Execute(const std::string& SQL) const { Connection->Execute(SQL); }

    std::string Scalar(const std::string& SQL) const {
        std::unique_ptr<TkvcSQLTransaction> transaction = Connection->CreateTransaction();
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(SQL);
        if (!command->Execute(true)) return "<no row>";
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }

    kvtest::TempDir Dir;
    std::string Path;
    std::unique_ptr<TkvcSQLiteConnection> Connection;
};

} // namespace prmdbtest
