#pragma once

// What the lookup tests share (header only): one lookup table of accounts,
// on the test PostgreSQL cluster or in a SQLite file, with 64-bit keys, codes,
// a tree of groups ("books") and names in Arabic and Latin, some of them
// holding quotes, like wildcards and backslashes.

#include "framework/database/prmPostgre.h"
#include "framework/database/prmSQLite.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace prmlookuptest {

struct TAccount {
    Int64 ID;
    std::string Code;
    std::string Name;
    Int64 Parent;
    bool IsBook;
};

// Keys past 2^31, so a key cut to 32 bits would miss.
inline constexpr Int64 Base = 5000000000;

inline const std::vector<TAccount>& Accounts() {
    static const std::vector<TAccount> accounts = {
        {Base + 1, "1", "الأصول", 0, true},
        {Base + 11, "11", "النقدية", Base + 1, true},
        {Base + 111, "111", "الصندوق الرئيسي", Base + 11, false},
        {Base + 112, "112", "cash box", Base + 11, false},
        {Base + 12, "12", "البنوك", Base + 1, false},
        {Base + 2, "2", "الخصوم", 0, true},
        {Base + 21, "21", "o'brien supplies", Base + 2, false},
        {Base + 22, "22", "discount 50% off", Base + 2, false},
        {Base + 23, "23", "discount 50 off", Base + 2, false},
        {Base + 24, "24", "under_score", Base + 2, false},
        {Base + 25, "25", "underXscore", Base + 2, false},
        {Base + 26, "26", "back\\slash", Base + 2, false},
        {Base + 27, "27", "'); drop table t; --", Base + 2, false},
        {Base + 3, "3", "الإيرادات", 0, false},
        {Base + 4, "1%", "percent code", 0, false},
        {Base + 5, "1x", "plain code", 0, false},
    };
    return accounts;
}

// The accounts table, its columns AccID, AccCode, AccName, AccParent, AccIsBook.
struct TLookupDB {
    std::unique_ptr<TkvcSQLConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    std::string Table;
    bool SQLite = false;

    void Exec(const std::string& SQL) {
        Transaction->Start();
        Transaction->Execute(SQL);
        Transaction->Commit();
    }
    void Create(const std::string& vTable, const std::string& vBool) {
        Table = vTable;
        Transaction = Connection->CreateTransaction();
        const TSQLText table = prmSQL::GDBName(TSQLName(Table));
        Exec("create table " + table.str() +
             " (\"AccID\" bigint primary key, \"AccCode\" varchar(20), \"AccName\" varchar(100), "
             "\"AccParent\" bigint, \"AccIsBook\" " + vBool + ")");
        Transaction->Start();
        auto command = Transaction->CreateCommand("insert into " + table.str() +
                                                  " values (?ID, ?Code, ?Name, ?Parent, ?IsBook)");
        for (const TAccount& account : Accounts()) {
            command->Param("ID")->SetAsInt64(account.ID);
            command->Param("Code")->SetAsString(account.Code);
            command->Param("Name")->SetAsString(account.Name);
            command->Param("Parent")->SetAsInt64(account.Parent);
            command->Param("IsBook")->SetAsBoolean(account.IsBook);
            command->Execute(false);
        }
        command.reset();
        Transaction->Commit();
    }
    // The derived databases call it first: their database goes after.
    void Close() {
        Transaction.reset();
        Connection.reset();
    }
};

// PostgreSQL, table "الحسابات" (quoted names).
struct TPGLookupDB : TLookupDB {
    explicit TPGLookupDB(const std::string& vTable = "\xD8\xA7\xD9\x84\xD8\xAD\xD8\xB3\xD8\xA7\xD8\xA8\xD8\xA7\xD8\xAA") {
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
        auto connection = rtl::New<TprmPGConnection>();
        connection->SetHost(Db.Host());
        connection->SetPort(std::to_string(Db.Port()));
        connection->SetUserName(Db.User());
        connection->SetResource(Db.Name());
        connection->Connect();
        Connection = std::move(connection);
        Create(vTable, "boolean");
    }
    ~TPGLookupDB() {
        Close();
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true)); }
    kvtest::TestDatabase Db;
};

// SQLite file, table Accounts.
struct TSQLiteLookupDB : TLookupDB {
    TSQLiteLookupDB() {
        SQLite = true;
        prmSQL::SetDefault_SQL_Engine(prmSQL::sqliteSQLEngine());
        auto connection = rtl::New<TprmSQLiteConnection>();
        connection->SetResource(Dir.File("lookups.sqlite"));
        connection->Connect();
        Connection = std::move(connection);
        Create("Accounts", "integer");
    }
    ~TSQLiteLookupDB() {
        Close();
        prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true)); }
    kvtest::TempDir Dir;
};

} // namespace prmlookuptest
