#pragma once

// What the benchmarks of the framework's PostgreSQL classes share (header
// only): a throw-away database of the bench cluster made by psql statements,
// and the framework's connection and transaction on it.

#include "framework/database/prmPostgre.h"

#include "bench/benchPostgre.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace benchPGSession {

// A database named Prefix + the process ID, made by psql running the
// statements in it; dropped when the object goes.
struct TBenchDatabase {
    TBenchDatabase(const std::string& Prefix, const std::vector<std::string>& Statements)
        : Name(Prefix + std::to_string(getpid())) {
        benchPostgre::Psql(benchPostgre::ClusterInfo(), {"-c", "create database " + Name});
        std::vector<std::string> args;
        for (const std::string& statement : Statements) {
            args.push_back("-c");
            args.push_back(statement);
        }
        if (!args.empty()) benchPostgre::Psql(benchPostgre::DatabaseInfo(Name), args);
    }
    ~TBenchDatabase() {
        try {
            benchPostgre::Psql(benchPostgre::ClusterInfo(), {"-c", "drop database if exists " + Name});
        } catch (const std::exception&) {
        }
    }
    TBenchDatabase(const TBenchDatabase&) = delete;
    TBenchDatabase& operator=(const TBenchDatabase&) = delete;
    std::string Name;
};

// The framework's connection on Database of the cluster and a transaction,
// started when Start.
struct TFrameworkSession {
    TFrameworkSession(const std::string& Database, bool Start) {
        const std::string info = benchPostgre::ClusterInfo();
        Connection = rtl::New<TprmPGConnection>();
        Connection->SetHost(benchPostgre::InfoValue(info, "host"));
        Connection->SetPort(benchPostgre::InfoValue(info, "port"));
        Connection->SetUserName(benchPostgre::InfoValue(info, "user"));
        Connection->SetResource(Database);
        Connection->Connect();
        Transaction = Connection->CreateTransaction();
        if (Start) Transaction->Start();
    }
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

} // namespace benchPGSession
